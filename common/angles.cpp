/*
 * Converts angles between radians, decimal degrees and the packed form whose digits run degrees,
 * two of minutes, two of seconds (1053000 is 105°30'00"), along with D.MMSS numbers, spaced
 * columns and texts with marks. Reading splits a number by arithmetic or a text by its digit
 * positions, then sums the parts to radians. Writing goes the other way: the angle is cut into
 * whole parts without carries, and each caller then carries seconds into minutes and minutes into
 * degrees by its own threshold, in that order. Most splitting works on the magnitude, so the
 * caller puts the sign back or turns the angle by 360 degrees. Degrees too large for an int travel
 * as NaN seconds.
 */
#include "angles.h"

#include "common/column_rules.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Showing the box does not stop the calculation: callers go on with the value they complained
// about.
void box(const QString& text) { platform::showError(QStringLiteral("BRELKO"), text); }

QString num(double x) { return platform::formatGeneral(x); }

double roundEven(double x) { return std::nearbyint(x); } // the default rounding mode: halves to even

// Pads only 0 to 9, so 5 gives "05" while -5 stays "-5".
QString two(int v) { return v < 10 && v >= 0 ? QLatin1Char('0') + QString::number(v) : QString::number(v); }

// Seconds with n decimals, padded to two integer digits.
QString secText(double s, int n)
{
    QString t = platform::formatFixed(s, n);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const qsizetype whole = dot < 0 ? t.size() : dot;
    // Only the characters before the point count: 3.5 with two decimals is "3.50" and becomes
    // "03.50". A negative text is left alone, since zeros in front of its sign would spoil it.
    if (whole < 2 && !t.startsWith(QLatin1Char('-')))
        t.prepend(QString(2 - whole, QLatin1Char('0')));
    return t;
}

// The output is written even when parsing fails, so callers must test the result before they use
// the value.
bool parse(QStringView text, double* v)
{
    bool ok = false;
    *v = ParseColumnDouble(text, &ok);
    return ok;
}

// Callers use their parsed value right after this call without a further test, which is sound only
// because it does not return.
[[noreturn]] void conversionFailure(QStringView text)
{
    platform::fail(QLatin1Char('"') + text.toString() + QStringLiteral("\" không phải là số thực"));
}

// Whole degrees that an int holds with room for the one carry of a minute;
// false for NaN, infinities and |d| >= 2^31 - 1, whose conversion to int (or
// carry) would be undefined.
bool fitsInt(double wholeDegrees) { return wholeDegrees > -2147483647.0 && wholeDegrees < 2147483647.0; }

// Comparisons with NaN are false, so the threshold tests for a carry skip it, and DmsToRad turns
// it into a NaN angle instead of a plausible wrong one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Degrees -> D, M, S by trunc, no carries. Degrees an int cannot hold give
// 0, 0 and NaN seconds, which every carry below leaves alone.
void truncParts(double deg, int* D, int* M, double* S)
{
    const double d = std::trunc(deg);
    if (!fitsInt(d)) {
        *D = 0;
        *M = 0;
        *S = kNaN;
        return;
    }
    // Works on what is left after the whole degrees: 21.5 leaves 0.5, which is 30 minutes and 0
    // seconds. Truncation is toward zero, so a negative angle gives parts that are negative or
    // zero.
    const double mm = (deg - d) * 60.0;
    const double m = std::trunc(mm);
    *D = int(d);
    *M = int(m);
    *S = (mm - m) * 60.0;
}

// The packed digits with the exact-60 carries; the angle in radians of the
// magnitude.
double byDigits(PackedDigits p, int* D, int* M, double* S, bool carry)
{
    // Only an exact 60 is carried, seconds first so that the carry can run on: 105960 splits to
    // 10, 59, 60 and ends as 11, 0, 0. Seconds of 61 or minutes of 75 stay in their place and
    // count by their value in the sum. Without the carry the parts come out as typed.
    if (carry) {
        if (p.S == 60.0) {
            p.S = 0.0;
            ++p.M;
        }
        if (p.M == 60) {
            p.M = 0;
            ++p.D;
        }
        // A full circle becomes 0, so 3600000 gives 0 radians and not 2 pi. Degrees above 360 are
        // left as they are.
        if (p.D == 360)
            p.D = 0;
    }
    *D = p.D;
    *M = p.M;
    *S = p.S;
    return DmsToRad(p.D, p.M, p.S);
}

// A typed text's digits where it shows them, else the number's.
double byTextMagnitude(QStringView magnitude, int* D, int* M, double* S, bool carry)
{
    // The split drops the sign of the text, so the caller must put it back on the radians and the
    // parts.
    return byDigits(SplitPackedDigits(magnitude), D, M, S, carry);
}

double byNumberMagnitude(double packed, int* D, int* M, double* S, bool carry)
{
    return byDigits(SplitPackedNumber(packed), D, M, S, carry);
}

// The magnitude's decimal text, fixed-point, for the decimals it shows.
QString magnitudeText(double x) { return platform::formatPlain(std::fabs(x), 15); }

// The number of decimals of a number's own text.
int decimalsOf(QStringView text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    // The decimals end at an exponent if there is one: "1.25e+06" has 2, "12.50" has 2, and a text
    // without a point has 0.
    qsizetype e = text.size();
    const qsizetype exp = text.indexOf(QLatin1Char('e'), dot);
    if (exp >= 0)
        e = exp;
    return int(e - dot - 1);
}

// Parts on their way to a text. For degrees an int cannot hold, D and M are 0 and S is NaN.
struct Parts {
    int D;
    int M;
    double S;
};

// Mark text and packed text from parts.
QString markText(const Parts& p, int n)
{
    // Parts 21, 2 and 3.5 with two decimals give 21°02'03.50".
    return QString::number(p.D) + QStringLiteral("°") + two(p.M) + QLatin1Char('\'') + secText(p.S, n)
         + QLatin1Char('"');
}

// The same parts give 210203.50. The degrees are not padded, which is harmless because the fields
// are counted from the point leftwards.
QString packedText(const Parts& p, int n) { return QString::number(p.D) + two(p.M) + secText(p.S, n); }

// Radians -> parts, seconds carried when, rounded to n decimals, they reach 60.
Parts radParts(double radians, int n)
{
    Parts p;
    truncParts(radians * 180.0 / kPi, &p.D, &p.M, &p.S);
    // Rounding comes before the carry test: 59.996 with two decimals becomes 60 here and moves
    // into the minutes, where a later rounding would have printed "60.00".
    p.S = platform::roundHalfEven(p.S, n);
    if (p.S >= 60.0) {
        p.S -= 60.0;
        ++p.M;
    }
    if (p.M >= 60) {
        p.M -= 60;
        ++p.D;
    }
    // Takes off one turn only, so 750 degrees comes out as 390.
    if (p.D >= 360)
        p.D -= 360;
    return p;
}

// Degrees -> parts, seconds carried at 60 before rounding, and again when
// rounding reaches 60 (else "59.9999" seconds would print as "60.00").
Parts degParts(double degrees, int n)
{
    Parts p;
    truncParts(degrees, &p.D, &p.M, &p.S);
    if (p.S >= 60.0) {
        p.S -= 60.0;
        ++p.M;
    }
    // The rounded value serves only the test. The seconds kept in the parts stay unrounded, and
    // secText rounds them when they are printed.
    if (platform::roundHalfEven(p.S, n) >= 60.0) {
        p.S = 0.0;
        ++p.M;
    }
    if (p.M >= 60) {
        p.M -= 60;
        ++p.D;
    }
    if (p.D >= 360)
        p.D -= 360;
    return p;
}

} // namespace

// Splits by arithmetic and carries nothing: 1053000.5 gives 105, 30 and 0.5, and 109999 gives 10,
// 99 and 99. The sign is dropped.
void SplitPackedMagnitude(double magnitude, double* D, double* M, double* S)
{
    const double x = std::fabs(magnitude);
    // Minutes and seconds are taken from the remainder x - 10000 D, which is
    // exact, rather than from the fraction of x / 10000, which is not
    // (1053000 would come back as 105° 29' 99.99999").
    double d = std::trunc(x / 10000.0);
    // The quotient may round up to the next whole number, which would leave a negative remainder;
    // stepping back by one keeps the remainder at 0 or more. The minutes below get the same
    // correction.
    if (x - 10000.0 * d < 0.0)
        d -= 1.0;
    const double rest = x - 10000.0 * d;
    double m = std::trunc(rest / 100.0);
    if (rest - 100.0 * m < 0.0)
        m -= 1.0;
    *D = d;
    *M = m;
    *S = rest - 100.0 * m;
}

namespace {

// The texts of the parts as a packed text shows them: degrees of two digits
// at least, minutes of two, seconds of two before the point.
void partTexts(PackedDigits& p, double D, double M, double S)
{
    const auto padded = [](QString t) {
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        const qsizetype whole = dot < 0 ? t.size() : dot;
        return whole < 2 ? QString(2 - whole, QLatin1Char('0')) + t : t;
    };
    p.dText = padded(platform::formatPlain(D, 0));
    p.mText = padded(platform::formatPlain(M, 0));
    p.sText = padded(platform::formatPlain(S, 0));
}

} // namespace

PackedDigits SplitPackedNumber(double packed)
{
    PackedDigits p;
    const double x = std::fabs(packed);
    double D, M, S;
    SplitPackedMagnitude(x, &D, &M, &S);
    // The seconds carry the binary value's noise below its 15th significant
    // digit (895959.99 leaves 59.98999999999069): rounded there, they are the
    // seconds the number's decimal text shows. A rounding that reaches 100
    // is a digit carry, as the text's digits have it.
    if (x > 0 && std::isfinite(x)) {
        // The power of ten of the leading digit tells how many decimals fit in 15 significant
        // digits: 895959.99 has power 5, so the seconds are rounded to 9 decimals.
        const int exp10 = int(std::floor(std::log10(x)));
        const int decimals = 14 - exp10;
        // From 1e15 up no decimals remain within 15 digits, and very small numbers would ask for
        // more than 15, so in both cases the seconds are left unrounded.
        if (decimals >= 0 && decimals <= 15) {
            const double scale = std::pow(10.0, decimals);
            S = std::nearbyint(S * scale) / scale;
        }
        if (S >= 100.0) {
            S -= 100.0;
            M += 1.0;
        }
        if (M >= 100.0) {
            M -= 100.0;
            D += 1.0;
        }
    }
    // The texts are made before the range test, so they keep degrees that the int fields cannot
    // hold.
    partTexts(p, D, M, S);
    if (!fitsInt(D)) {
        p.S = kNaN;
        return p;
    }
    p.D = int(D);
    p.M = int(M);
    p.S = S;
    return p;
}

PackedDigits SplitPackedDigits(QStringView magnitudeText)
{
    // A number typed in another form than plain digits ("9e5", "1.2E+06")
    // holds no digits in their places: it is split as the number it is.
    if (!platform::isPlainDecimal(magnitudeText)) {
        bool ok = false;
        const double v = ParseColumnDouble(magnitudeText.trimmed(), &ok);
        if (ok)
            return SplitPackedNumber(v);
    }
    QString t = magnitudeText.trimmed().toString();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    qsizetype dot = t.indexOf(QLatin1Char('.'));
    const qsizetype whole = dot < 0 ? t.size() : dot;
    // At least six digits before the point guarantee that all three fields exist: "12.5" becomes
    // "000012.5" and reads as 00, 00 and 12.5.
    if (whole < 6)
        t.prepend(QString(6 - whole, QLatin1Char('0')));
    dot = t.indexOf(QLatin1Char('.'));
    const QString I = dot < 0 ? t : t.left(dot);
    PackedDigits p;
    // The fields are cut from the right: "1053000.25" gives seconds "00.25", minutes "30" and
    // degrees "105". Working on the digits spares the seconds the binary noise of the whole
    // number.
    p.sText = I.right(2) + (dot < 0 ? QString() : t.mid(dot));
    if (I.size() > 3)
        p.mText = I.mid(I.size() - 4, 2);
    if (I.size() > 4)
        p.dText = I.left(I.size() - 4);
    bool ok = false;
    const int64_t d = platform::parseInt(p.dText, &ok);
    // A plain run of digits that fails to parse as an integer can only be too long, so it is
    // treated like degrees beyond an int.
    if (!p.dText.isEmpty() && platform::isPlainDecimal(p.dText) && (!ok || !fitsInt(double(d)))) {
        p.S = kNaN; // degrees an int cannot hold: the texts keep them
        return p;
    }
    p.D = int(d);
    p.M = int(platform::parseInt(p.mText));
    p.S = ParseColumnDouble(p.sText, nullptr);
    return p;
}

// Checks no ranges: 75 minutes simply count as 1.25 degrees. For a negative angle the parts must
// all carry the sign, or the magnitude must be negated afterwards as most callers do.
double DmsToRad(double D, double M, double S) { return (D + M / 60.0 + S / 3600.0) * kPi / 180.0; }

double PackedDmsToRad(double packed)
{
    double D, M, S;
    SplitPackedMagnitude(packed, &D, &M, &S);
    // The rounded seconds only choose the carry. From 60 up the sum does not change: 59.7 becomes
    // -0.3 of the next minute. At 100 the carry is one of digits, so 99.9999 left by noise counts
    // as the next minute digit and not as 100 seconds.
    const double R = roundEven(S);
    if (R == 100.0) {
        S -= 100.0;
        M += 1;
    } else if (R >= 60.0 && R < 100.0) {
        S -= 60.0;
        M += 1;
    }
    // Runs after the seconds because their carry may raise the minutes. 60 to 99 keep the same
    // sum, while exactly 100 is again a carry of digits into the degrees.
    if (M >= 60.0 && M <= 99.0) {
        M -= 60.0;
        D += 1;
    } else if (M == 100.0) {
        M = 0;
        D += 1;
    }
    if (D >= 360.0)
        D -= 360.0;
    const double r = DmsToRad(D, M, S);
    // The split worked on the magnitude, so the sign is put back here.
    return packed < 0 ? -r : r;
}

double PackedOrDegToRad(double value)
{
    // The unit is told by size alone: 453000 is read as packed 45°30', 90 as degrees, and 3 is
    // returned as radians. A packed value up to 360 or degrees up to 2 pi therefore cannot be
    // passed in, and negative values come back unchanged.
    if (value > 360.0)
        return PackedDmsToRad(value);
    if (value > 2.0 * kPi)
        return value * kPi / 180.0;
    return value;
}

namespace {

// The vertical-angle reading with only the R = 100 carry of the packed form.
void readVertical(double x, double* D, double* M, double* S)
{
    // The form is chosen by size: 893000 is degrees, minutes and seconds, 8930 is degrees and
    // minutes, and 89 is degrees alone. The limits are 180 degrees written in the two shorter
    // forms.
    if (x > 18000.0) {
        SplitPackedMagnitude(x, D, M, S);
        if (roundEven(*S) == 100.0) {
            *S -= 100.0;
            *M += 1;
        }
    } else if (x > 180.0) {
        *D = std::trunc(x / 100.0);
        *M = x - 100.0 * *D;
        *S = 0.0;
    } else {
        *D = std::trunc(x);
        *M = 0.0;
        *S = 0.0;
    }
}

} // namespace

double AngleNumberToRad(double value)
{
    double D, M, S;
    readVertical(value, &D, &M, &S);
    if (S > 59.9999) {
        M += 1;
        S = 0.0;
    }
    // The sum is unchanged by this step: 59.5 minutes become -0.5 of the next degree.
    if (M > 59.0) {
        M -= 60.0;
        D += 1;
    }
    return DmsToRad(D, M, S);
}

double VerticalAngleToRad(double value, int* Dout, int* Mout, double* Sout)
{
    double D, M, S;
    readVertical(value, &D, &M, &S);
    // The checks only report. The parts are returned as read, without a carry, and still enter the
    // angle, so a box does not mean the value was refused.
    if (S > 59.9999)
        box(QStringLiteral("Góc đứng phần giây là: ") + num(S) + QStringLiteral(" quy định nhỏ hơn 60"));
    if (M >= 60.0)
        box(QStringLiteral("Góc đứng phần phut là: ") + num(M) + QStringLiteral(" quy định nhỏ hơn 60"));
    if (D >= 180.0)
        box(QStringLiteral("Góc đứng nhập vào phần độ: \"") + num(D) + QStringLiteral("\", quy định nhỏ hơn 180 độ"));
    // Converting degrees beyond an int would be undefined, so the int outputs become 0 and the
    // seconds NaN, while the returned angle still uses the doubles.
    const bool fits = fitsInt(D);
    if (Dout)
        *Dout = fits ? int(D) : 0;
    if (Mout)
        *Mout = fits ? int(M) : 0;
    if (Sout)
        *Sout = fits ? S : kNaN;
    return DmsToRad(D, M, S);
}

double DotDmsTextToRad(QStringView text)
{
    double v;
    if (!parse(text, &v))
        conversionFailure(text);
    // D.MMSS is read by its digits: the two after the point are the minutes,
    // the rest the seconds, so 0.29 is 29' and not 28'99.99" as the binary
    // fraction 0.28999... would give.
    QString t = platform::formatFixed(std::fabs(v), 12);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString digits = dot < 0 ? QString() : t.mid(dot + 1);
    // Missing places count as zeros, so 0.5 reads as 50 minutes and not 5.
    while (digits.size() < 4)
        digits += QLatin1Char('0');
    const double D = std::trunc(std::fabs(v));
    const double M = digits.left(2).toDouble();
    // Digits three and four are the whole seconds and the rest their decimals: 1.234567 gives 23'
    // and 45.67". The added zero means there is a digit after the point.
    const double S = (digits.mid(2, 2) + QLatin1Char('.') + digits.mid(4) + QLatin1Char('0')).toDouble();
    const double r = DmsToRad(D, M, S);
    return v < 0 ? -r : r;
}

double PackedDmsToRadSigned(double packed, int* D, int* M, double* S)
{
    int d, m;
    double s;
    double r = byNumberMagnitude(packed, &d, &m, &s, true);
    // Every part takes the sign, because zero degrees cannot show it: -1530 gives 0, -15 and -30.
    if (packed < 0) {
        r = -r;
        d = -d;
        m = -m;
        s = -s;
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    return r;
}

double PackedDmsToRadFromNorth(double packed, int* D, int* M, double* S)
{
    int d, m;
    double s;
    double r = byNumberMagnitude(packed, &d, &m, &s, true);
    // A negative angle is turned by one full circle, so -900000 gives 270 degrees. The parts are
    // cut again from the new radians, so that they describe the turned angle and not the typed
    // one.
    if (packed < 0) {
        r = 2.0 * kPi - r;
        truncParts(r * 180.0 / kPi, &d, &m, &s);
        if (s >= 60.0) {
            s -= 60.0;
            ++m;
        }
        if (m >= 60) {
            m -= 60;
            ++d;
        }
        if (d >= 360)
            d -= 360;
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    return r;
}

double PackedDmsTextToRad(QStringView text, int* D, int* M, double* S)
{
    double v;
    const QStringView t = text.trimmed();
    // On unreadable text the result is 0 and the outputs keep their old values, so callers should
    // initialise them.
    if (!parse(t, &v))
        return 0.0;
    int d, m;
    double s;
    double r = byTextMagnitude(t, &d, &m, &s, true);
    if (v < 0 || t.startsWith(QLatin1Char('-'))) {
        r = -r;
        d = -d;
        m = -m;
        s = -s;
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    return r;
}

namespace {

// Tests upper limits only, and shows one box for each part at fault, so a single angle can raise
// up to three. NaN seconds pass the test.
int checkParts(int d, int m, double s)
{
    int faults = 0;
    if (d >= 360) {
        box(QStringLiteral("Góc nhập vào phần độ = ") + QString::number(d) + QStringLiteral(" (≥ 360 độ)"));
        ++faults;
    }
    if (m >= 60) {
        box(QStringLiteral("Góc nhập vào phần phút = ") + QString::number(m) + QStringLiteral(" (≥ 60 phút)"));
        ++faults;
    }
    if (s >= 60.0) {
        box(QStringLiteral("Góc nhập vào phần giây = ") + num(s) + QStringLiteral(" (≥ 60 giây)"));
        ++faults;
    }
    return faults;
}

} // namespace

double PackedDmsToRadChecked(double packed, int* D, int* M, double* S, int* faults)
{
    int d, m;
    double s;
    double r = byNumberMagnitude(packed, &d, &m, &s, false);
    // The check must see the parts as typed, which is why the split ran without carries; turning a
    // negative angle below replaces them with freshly cut ones.
    const int f = checkParts(d, m, s);
    if (packed < 0) {
        r = 2.0 * kPi - r;
        truncParts(r * 180.0 / kPi, &d, &m, &s);
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    if (faults)
        *faults = f;
    return r;
}

namespace {

void normalize(double packed, int* D, int* M, double* S, QString* text, bool carry, int* faults)
{
    const QString mag = magnitudeText(packed);
    int d, m;
    double s;
    byNumberMagnitude(packed, &d, &m, &s, carry);
    // The fault pointer also decides whether boxes appear: without it nothing is checked.
    if (faults)
        *faults = checkParts(d, m, s);
    if (packed < 0) {
        // A negative value is measured back from 360 degrees: -453000 is 45.5 degrees, which gives
        // 314.5 and the parts 314, 30 and 0.
        const double deg = 360.0 - (d + m / 60.0 + s / 3600.0);
        truncParts(deg, &d, &m, &s);
        if (carry) {
            if (s == 60.0) {
                s = 0;
                ++m;
            }
            if (m == 60) {
                m = 0;
                ++d;
            }
            if (d == 360)
                d = 0;
        }
    }
    if (D)
        *D = d;
    if (M)
        *M = m;
    if (S)
        *S = s;
    // The text shows as many decimals of a second as the number's own decimal text has.
    if (text)
        *text = packedText({d, m, s}, decimalsOf(mag));
}

} // namespace

void NormalizePackedDms(double packed, int* D, int* M, double* S, QString* text)
{
    // Carries an exact 60 silently; with no fault pointer there are no boxes.
    normalize(packed, D, M, S, text, true, nullptr);
}

void CheckPackedDms(double packed, int* D, int* M, double* S, QString* text, int* faults)
{
    // Leaves an exact 60 in its place so that the check can report it.
    normalize(packed, D, M, S, text, false, faults);
}

void DegToDms(double degrees, int* D, int* M, double* S)
{
    int d, m;
    double s;
    truncParts(degrees, &d, &m, &s);
    // From 59.995 up the seconds would show as 60.00 with two decimals, so they move to the next
    // minute.
    if (s >= 59.995) {
        // The absolute value avoids negative seconds: 59.997 becomes 0.003 of the next minute,
        // which shifts the angle by at most a hundredth of a second.
        s = std::fabs(s - 60.0);
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    if (d >= 360)
        d -= 360;
    *D = d;
    *M = m;
    *S = s;
}

void DegToDmsSigned(double degrees, int* D, int* M, double* S, double* radians)
{
    const double mag = std::fabs(degrees);
    const double d0 = std::trunc(mag);
    if (!fitsInt(d0)) {
        *D = 0;
        *M = 0;
        *S = kNaN;
        // Radians need no int, so they are still given when the parts cannot be.
        if (radians)
            *radians = degrees * kPi / 180.0;
        return;
    }
    const double mm = (mag - d0) * 60.0;
    const double m0 = std::trunc(mm);
    int d = int(d0);
    int m = int(m0);
    // A remainder of minutes below 1e-14 is taken as noise and gives exactly 0 seconds.
    double s = std::fabs(mm - m0) < 1e-14 ? 0.0 : (mm - m0) * 60.0;
    if (s >= 60.0) {
        s -= 60.0;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    // Only the parts lose the full turn; 370 degrees gives 10 here, but the radians below remain
    // those of 370.
    if (d >= 360)
        d -= 360;
    double r = mag * kPi / 180.0;
    // The parts were cut from the magnitude, so each gets the sign: -0.5 degrees gives 0, -30 and
    // 0.
    if (degrees < 0) {
        d = -d;
        m = -m;
        s = -s;
        r = -r;
    }
    *D = d;
    *M = m;
    *S = s;
    if (radians)
        *radians = r;
}

void RadToDms(double radians, int* D, int* M, double* S) { DegToDms(radians * 180.0 / kPi, D, M, S); }

void RadToDmsRounded(double radians, int* D, int* M, double* S)
{
    int d, m;
    double s;
    truncParts(radians * 180.0 / kPi, &d, &m, &s);
    // Whole-second rounding decides the carry, but the seconds themselves stay unrounded: 59.7
    // becomes -0.3 of the next minute. Callers must expect slightly negative seconds, which round
    // to 0.
    if (roundEven(s) >= 60.0) {
        s -= 60.0;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    if (d >= 360)
        d -= 360;
    *D = d;
    *M = m;
    *S = s;
}

void RadToDmsTexts(double radians, int n, QString* D, QString* M, QString* S)
{
    const Parts p = radParts(std::fabs(radians), n);
    // The minus goes on the degrees text alone, so half a degree below zero reads "-0" and "30".
    if (D)
        *D = (radians < 0 ? QStringLiteral("-") : QString()) + QString::number(p.D);
    if (M)
        *M = two(p.M);
    if (S)
        *S = secText(p.S, n);
}

QString RadToPackedDmsTextDec(double radians, int n)
{
    // Cutting the magnitude and adding the sign to the finished text keeps the minus for angles
    // smaller than one degree.
    const QString t = packedText(radParts(std::fabs(radians), n), n);
    return radians < 0 ? QLatin1Char('-') + t : t;
}

QString RadToPackedDmsText(double radians) { return RadToPackedDmsTextDec(radians, 2); }

QString RadTextToPackedDmsText(QStringView radians, int n)
{
    double v;
    // Text that is not a number is handed back unchanged, as in the other conversions between
    // texts that return their input on failure.
    if (!parse(radians, &v))
        return radians.toString();
    return RadToPackedDmsTextDec(v, n);
}

QString RadTextToDmsSignText(QStringView radians, int n)
{
    double v;
    if (!parse(radians, &v))
        return radians.toString();
    const QString t = markText(radParts(std::fabs(v), n), n);
    return v < 0 ? QLatin1Char('-') + t : t;
}

QString RadTextToDegText(QStringView radians, int n)
{
    double v;
    if (!parse(radians, &v))
        return radians.toString();
    return platform::formatFixed(v * 180.0 / kPi, n);
}

QString DegTextToRadText(QStringView degrees, int n)
{
    double v;
    if (!parse(degrees, &v))
        return degrees.toString();
    return platform::formatFixed(v * kPi / 180.0, n);
}

QString DegTextToPackedDmsText(QStringView degrees, int n)
{
    double v;
    if (!parse(degrees, &v))
        return degrees.toString();
    // Uses the degree variant of the carries, which tests the seconds both before and after
    // rounding.
    const QString t = packedText(degParts(std::fabs(v), n), n);
    return v < 0 ? QLatin1Char('-') + t : t;
}

QString DegTextToDmsSignText(QStringView degrees, int n)
{
    double v;
    if (!parse(degrees, &v))
        return degrees.toString();
    const QString t = markText(degParts(std::fabs(v), n), n);
    return v < 0 ? QLatin1Char('-') + t : t;
}

QString PackedDmsTextToRadText(QStringView packed, int n)
{
    double v;
    const QStringView t = packed.trimmed();
    if (!parse(t, &v))
        return packed.toString();
    int d, m;
    double s;
    double r = byTextMagnitude(t, &d, &m, &s, true);
    // The sign comes from the text because the split dropped it; the parsed value serves only to
    // prove that the text is a number.
    if (t.startsWith(QLatin1Char('-')))
        r = -r;
    return platform::formatFixed(r, n);
}

namespace {

// A marked text d°m's" (the degree sign or the ring U+02DA the conversion
// page writes) as the packed text its marks mean, so unpadded minutes and
// seconds ("21˚2'3.50\"") read as 21°02'03.50" rather than by position.
// Empty when the text is not of that form.
QString packedOfMarks(const QString& t)
{
    static const QRegularExpression degreeMark(QStringLiteral("[°˚]"));
    const qsizetype deg = t.indexOf(degreeMark);
    if (deg < 0)
        return {};
    const QString rest = t.mid(deg + 1);
    const qsizetype min = rest.indexOf(QLatin1Char('\''));
    const QString d = t.left(deg).trimmed();
    // Without a minute mark everything after the degree mark counts as minutes, and the seconds
    // are empty: "21°30" gives "213000".
    QString m = (min < 0 ? rest : rest.left(min)).trimmed();
    QString sec = min < 0 ? QString() : rest.mid(min + 1).trimmed();
    if (sec.endsWith(QLatin1Char('"')))
        sec.chop(1);
    sec = sec.trimmed();
    // The degrees must be whole. A text such as "21.5°" yields an empty result, and the caller
    // falls back to its own reading.
    static const QRegularExpression wholeDegrees(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression minutes(QStringLiteral("^[0-9]{0,2}$"));
    static const QRegularExpression seconds(QStringLiteral("^([0-9]{0,2})(\\.[0-9]*)?$"));
    const QRegularExpressionMatch s = seconds.match(sec);
    if (!wholeDegrees.match(d).hasMatch() || !minutes.match(m).hasMatch() || !s.hasMatch())
        return {};
    // Padding restores the fixed places the positional split relies on: 21°2'3.5" becomes
    // "210203.5".
    return d + m.rightJustified(2, QLatin1Char('0')) + s.captured(1).rightJustified(2, QLatin1Char('0'))
         + s.captured(2);
}

} // namespace

QString PackedDmsTextToDegText(QStringView packed, int n)
{
    QString t = packed.trimmed().toString();
    // These letters must go before the marks are read, since a letter after the seconds mark would
    // not match the pattern for seconds.
    for (const QString& mark : {QStringLiteral("E"), QStringLiteral("N")})
        t.remove(mark);
    if (const QString byMarks = packedOfMarks(t); !byMarks.isEmpty())
        t = byMarks;
    // Reached with marks still in the text when they did not form a complete reading: "21°0203"
    // loses its sign and is then read by position as 210203.
    for (const QString& mark : {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("°"), QStringLiteral("˚")})
        t.remove(mark);
    t = t.trimmed();
    double v;
    // Unlike its neighbours, this conversion gives an empty text and not the input when there is
    // no number.
    if (!parse(t, &v))
        return {};
    int d, m;
    double s;
    const double r = byTextMagnitude(t, &d, &m, &s, true);
    double deg = r * 180.0 / kPi;
    if (t.startsWith(QLatin1Char('-')))
        deg = -deg;
    return platform::formatFixed(deg, n, 3);
}

QString PackedDmsTextToSignText(QStringView packed, int n)
{
    QString t = packed.trimmed().toString();
    double v;
    if (!parse(t, &v))
        return packed.toString();
    // A number not typed as plain digits is cut as its parts write it.
    if (!platform::isPlainDecimal(t)) {
        // A form such as "1.053e+06" has no digits in their places, so it is first rewritten as
        // "1053000".
        const PackedDigits p = SplitPackedNumber(v);
        t = (v < 0 ? QStringLiteral("-") : QString()) + QString::number(p.D) + p.mText + p.sText;
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // The fields are cut by position, so nothing is carried: "1053000.5" with two decimals gives
    // 105°30'00.50". The lower bound of 0 keeps a short text from giving a negative index; fields
    // it does not reach stay empty.
    const qsizetype sBegin = std::max<qsizetype>(0, (dot < 0 ? t.size() : dot) - 2);
    const QString sPart = t.mid(sBegin);
    const qsizetype mBegin = std::max<qsizetype>(0, sBegin - 2);
    const QString mPart = t.mid(mBegin, sBegin - mBegin);
    const QString dPart = t.left(mBegin);
    const double s = std::fabs(ParseColumnDouble(sPart, nullptr));
    return dPart + QStringLiteral("°") + mPart + QLatin1Char('\'') + secText(s, n) + QLatin1Char('"');
}

QString PackedDmsToSpacedText(QStringView packed)
{
    const QString t = packed.trimmed().toString();
    double v;
    if (!parse(t, &v))
        return {};
    // "1053000.5" comes out as "105 30 00.5", with the decimals as typed.
    const PackedDigits p = SplitPackedDigits(t);
    QString out;
    for (const QString& part : {p.dText, p.mText, p.sText})
        if (!part.isEmpty())
            out += QLatin1Char(' ') + part;
    out = out.trimmed();
    // The split dropped the sign, so it goes back in front of the first field.
    return t.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + out : out;
}

QString SpacedDmsToPacked(QStringView spaced)
{
    ColumnLayout l;
    ComputeColumns(spaced, ColumnRule::Normal, l);
    // A text with a single column is taken as already packed, or as nothing to join, and is
    // returned as it came.
    if (l.count < 2)
        return spaced.toString();
    // The layout may hold more spans than it counts as columns; the counted ones are the last of
    // them.
    const int first = int(l.spans.size()) - l.count;
    const QString d = l.column(spaced, first).toString();
    QString m = l.column(spaced, first + 1).toString();
    bool ok = false;
    const int64_t mv = platform::parseInt(m, &ok);
    // A minute below ten needs its zero or the digits would shift: "105 3 7.5" becomes
    // "1050307.5". Other minutes, readable or not, are joined as typed.
    if (ok && mv >= 0 && mv < 10)
        m = QLatin1Char('0') + QString::number(mv);
    QString out = d + m;
    if (l.count >= 3) {
        double s = 0;
        if (parse(l.column(spaced, first + 2), &s)) {
            QString st = platform::formatPlain(s, 0);
            if (s >= 0 && s < 10)
                st.prepend(QLatin1Char('0'));
            out += st;
        } else {
            // Seconds that are not a number are appended as typed, without an error.
            out += l.column(spaced, first + 2);
        }
    }
    return out;
}

QString JoinDmsParts(QStringView D, QStringView M, QStringView S)
{
    QString m = M.trimmed().toString();
    if (m.size() == 1)
        m.prepend(QLatin1Char('0'));
    const QStringView st = S.trimmed();
    double s;
    // Only the seconds are checked, and unreadable ones raise a failure; degrees and minutes are
    // joined as given.
    if (!parse(st, &s))
        conversionFailure(S);
    QString sOut;
    // Seconds from ten up already fill two places and keep their typed form. Smaller ones are
    // printed again with their typed number of decimals, so "5.20" gives "05.20" and "05.2" does
    // not gain a second zero.
    if (s >= 10.0)
        sOut = st.toString();
    else
        sOut = QLatin1Char('0') + platform::formatFixed(s, decimalsOf(st));
    return D.trimmed().toString() + m + sOut;
}

QString DotDmsComplementText(QStringView dotted)
{
    double v;
    // Only a negative number has a complement to take; other text, readable or not, goes back
    // unchanged.
    if (!parse(dotted, &v) || !(v < 0))
        return dotted.toString();
    const double a = std::fabs(v);
    const double D = std::trunc(a);
    const double f = a - D;
    const double M = std::trunc(100.0 * f);
    const double S = (100.0 * f - M) * 100.0;
    const double deg = 360.0 - (D + M / 60.0 + S / 3600.0);
    int d, m;
    double s;
    truncParts(deg, &d, &m, &s);
    // Subtracting in binary can leave 59.99999 seconds where a whole minute is meant, so values
    // this close to 60 are carried.
    if (s > 59.9999) {
        s = 0;
        ++m;
    }
    if (m > 59) {
        m -= 60;
        ++d;
    }
    if (d >= 360)
        d -= 360;
    if (std::isnan(s))
        return QStringLiteral("NAN"); // degrees beyond an int: no complement
    // The seconds are written as three digits of tenths, so 12.3 is 123. Rounding can itself reach
    // 600, as 59.96 does, and then needs the second round of carries below. The NaN test must come
    // first, since converting NaN to an int is undefined.
    int tenths = int(roundEven(10.0 * s));
    if (tenths >= 600) {
        tenths = 0;
        if (++m > 59) {
            m -= 60;
            if (++d >= 360)
                d -= 360;
        }
    }
    return QString::number(d) + QLatin1Char('.') + two(m) + QStringLiteral("%1").arg(tenths, 3, 10, QLatin1Char('0'));
}

QString DotDmsToPackedText(QStringView dotted)
{
    double v;
    if (!parse(dotted, &v))
        return {};
    // Negative input is first turned into its complement, so the value parsed next is the turned
    // angle; other numbers pass through.
    const QString c = DotDmsComplementText(dotted).trimmed();
    if (!parse(c, &v))
        return {};
    // Four places to the left of the point turn D.MMSS into the packed form: 314.35 becomes
    // 3143500.
    QString t = platform::formatPlain(v * 10000.0, 15);
    if (t.size() < 6)
        t.prepend(QString(6 - t.size(), QLatin1Char('0')));
    return t;
}

QString ShiftDecimalPoint(QStringView text, int places)
{
    QString t = text.trimmed().toString();
    // A number not written as plain digits has no point to move, so it is multiplied instead; text
    // that is no number comes back trimmed.
    if (!platform::isPlainDecimal(t)) {
        double v;
        if (!parse(t, &v))
            return t;
        return platform::formatPlain(v * std::pow(10.0, places), 15);
    }
    // A minus is kept for the result, while a plus is dropped.
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        if (t.startsWith(QLatin1Char('-')))
            sign = QStringLiteral("-");
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Zeros fill the places the fraction lacks, so "105.3" moved by 4 gives "1053000" with no
    // binary rounding. The number of places must not be negative, as the point moves only to the
    // right.
    if (frac.size() < places)
        frac = frac.leftJustified(places, QLatin1Char('0'));
    whole += frac.left(places);
    const QString rest = frac.mid(places);
    // The point is written only if decimals remain. Leading zeros stay, so "0.5" moved by 2 is
    // "050".
    return sign + whole + (rest.isEmpty() ? QString() : QLatin1Char('.') + rest);
}

double DeltaToDmsTexts(double dX, double dY, int n, QString* D, QString* M, QString* S)
{
    double a;
    // Must come before the test for zero: with dX 0 and dY missing, that branch would give a right
    // angle.
    if (std::isnan(dX) || std::isnan(dY))
        a = kNaN; // a missing coordinate has no direction
    else if (dX == 0)
        a = kPi / 2.0;
    else {
        // The arctangent covers only the half plane of positive dX; for negative dX half a turn is
        // added. dX -1 and dY 1 give -45 + 180 = 135 degrees, while dX 1 and dY -1 stay at -45.
        a = std::atan(dY / dX);
        if (dX < 0)
            a += kPi;
    }
    Parts p;
    truncParts(std::fabs(a) * 180.0 / kPi, &p.D, &p.M, &p.S);
    p.S = platform::roundHalfEven(p.S, n);
    if (p.S >= 60.0) {
        p.S -= 60.0;
        ++p.M;
    }
    // No reduction by 360 is needed, since the magnitude of the angle does not exceed 270 degrees.
    if (p.M > 59) {
        p.M -= 60;
        ++p.D;
    }
    if (D)
        *D = (a < 0 ? QStringLiteral("-") : QString()) + two(p.D);
    if (M)
        *M = two(p.M);
    if (S)
        *S = secText(p.S, n);
    // The angle goes back unrounded and may be negative; only the texts are rounded.
    return a;
}

QString DeltaToDegText(double dX, double dY, int width, int decimals)
{
    double a;
    // Takes the direction by the same cases as DeltaToDmsTexts, so both give the same angle for
    // the same differences.
    if (std::isnan(dX) || std::isnan(dY))
        a = kNaN; // a missing coordinate has no direction
    else if (dX == 0)
        a = kPi / 2.0;
    else {
        a = std::atan(dY / dX);
        if (dX < 0)
            a += kPi;
    }
    const double deg = a * 180.0 / kPi;
    QString t = platform::formatFixed(deg, decimals);
    if (deg >= 0 && deg < 10)
        t.prepend(QLatin1Char('0'));
    // The width is a minimum: shorter texts are aligned to the right with blanks, longer ones are
    // not cut.
    if (t.size() < width)
        t.prepend(QString(width - t.size(), QLatin1Char(' ')));
    return t;
}
