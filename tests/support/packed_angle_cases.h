#pragma once
// One table of packed angles (DDDMMSS.s) for every reader of them: each
// reader's test runs the whole table through it. The cases are those a
// number's shortest text spells with an exponent (900000 is "9e+05"), the
// fractions binary holds below their text (1053000 / 10000 is 105.2999...),
// seconds just below a minute, decimals, signs, and texts typed with ".0" or
// as an exponent.

#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

namespace packedcases {

struct Case {
    QString text; // as typed in a cell or written in a file
    double value; // the number the text reads as
    int d, m;     // the parts of the magnitude, as the digits stand
    double s;
    bool negative;
    double degrees() const { return (negative ? -1 : 1) * (d + m / 60.0 + s / 3600.0); }
};

inline Case make(const char* text, int d, int m, double s)
{
    const QString t = QString::fromLatin1(text);
    return {t, t.toDouble(), d, m, s, t.trimmed().startsWith(u'-')};
}

inline std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back(make("0", 0, 0, 0));
    // every multiple of 10 degrees up to and with 360
    for (int d = 10; d <= 360; d += 10)
        c.push_back(make(QString::number(d * 10000).toLatin1().constData(), d, 0, 0));
    for (const char* t : {"100000.0", "900000.0", "1000000.0", "2000000.0", "3000000.0", "3600000.0"})
        c.push_back(make(t, int(std::atof(t) / 10000), 0, 0));
    const Case more[] = {
        make("5959.99", 0, 59, 59.99),      make("895959.99", 89, 59, 59.99), make("3595959.99", 359, 59, 59.99),
        make("1053000", 105, 30, 0),        make("453000", 45, 30, 0),        make("1234500", 123, 45, 0),
        make("2703000", 270, 30, 0),        make("450000", 45, 0, 0),         make("1200000", 120, 0, 0),
        make("1234530.5", 123, 45, 30.5),   make("453000.25", 45, 30, 0.25),  make("530", 0, 5, 30),
        make("12.5", 0, 0, 12.5),           make("1000000.5", 100, 0, 0.5),   make("-900000", 90, 0, 0),
        make("-1000000.0", 100, 0, 0),      make("-1234530.5", 123, 45, 30.5), make("-5959.99", 0, 59, 59.99),
        make("9e5", 90, 0, 0),              make("1.2E6", 120, 0, 0),         make("+2000000", 200, 0, 0),
    };
    c.insert(c.end(), std::begin(more), std::end(more));
    return c;
}

// The difference of two angles in radians, brought into [-pi, pi]: readers
// differ in how they show 360 degrees and a negative angle (minus the
// angle, or 2 pi less it), not in the direction they mean.
inline double turnDifference(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

inline double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A tenth of a micro-second of arc.
inline constexpr double kTolerance = 1e-7 * std::numbers::pi / 648000.0;

} // namespace packedcases
