#include "numtext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace platform {
namespace {

QString nonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString padLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

// Rounds the decimal digits of |x| at `decimals` places. The digits come from
// the shortest exact representation, so a decimal half is seen as a half.
// Returns the rounded magnitude as text with exactly `decimals` places.
std::string roundDecimalText(double x, int decimals, bool halfEven)
{
    char buf[64];
    // Shortest round-trip digits in scientific form: d.ddddde±XX
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mant = sci.substr(0, ePos);
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits.push_back(c);
    // value = 0.digits * 10^(exp10 + 1); position of the decimal point in digits:
    int point = exp10 + 1;
    // Make sure there are enough digits on both sides.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    const int need = point + decimals;
    if (int(digits.size()) < need + 1)
        digits.append(size_t(need + 1 - int(digits.size())), '0');
    std::string kept = digits.substr(0, size_t(need));
    const char next = digits[size_t(need)];
    const bool restNonZero = digits.find_first_not_of('0', size_t(need) + 1) != std::string::npos;
    bool up = false;
    if (next > '5' || (next == '5' && restNonZero))
        up = true;
    else if (next == '5') {
        if (halfEven) {
            const int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        } else {
            up = true;
        }
    }
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[size_t(i)];
        else {
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    std::string intPart = point > 0 ? kept.substr(0, size_t(point)) : std::string();
    std::string fracPart = kept.substr(size_t(point));
    // Drop leading zeros of the integer part.
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

QString formatFixedImpl(double x, int decimals, int width, bool halfEven)
{
    if (!std::isfinite(x))
        return padLeft(nonFinite(x), width);
    decimals = std::clamp(decimals, 0, 30);
    std::string magnitude = roundDecimalText(x, decimals, halfEven);
    const bool allZero = magnitude.find_first_not_of("0.") == std::string::npos;
    QString s = QString::fromLatin1(magnitude);
    if (std::signbit(x) && !allZero)
        s.prepend(QLatin1Char('-'));
    return padLeft(s, width);
}

double roundImpl(double x, int decimals, bool halfEven)
{
    if (!std::isfinite(x))
        return x;
    const std::string text = roundDecimalText(x, std::clamp(decimals, 0, 30), halfEven);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return std::signbit(x) ? -v : v;
}

} // namespace

double roundHalfEven(double x, int decimals) { return roundImpl(x, decimals, true); }

double roundHalfAway(double x, int decimals) { return roundImpl(x, decimals, false); }

bool roundsToInt(double x)
{
    // 2^63 is exactly representable; every double below it in magnitude rounds into range.
    return std::isfinite(x) && std::fabs(x) < 9223372036854775808.0;
}

int64_t roundToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (!roundsToInt(x))
        return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return int64_t(std::nearbyint(x)); // default rounding mode: halves to even
}

QString formatFixed(double x, int decimals, int width) { return formatFixedImpl(x, decimals, width, true); }

QString formatFixedAway(double x, int decimals, int width) { return formatFixedImpl(x, decimals, width, false); }

QString formatInt(int64_t value, int width) { return padLeft(QString::number(value), width); }

QString formatShortest(double x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString formatGeneral(double x, int significantDigits)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general,
                             std::clamp(significantDigits, 1, 17));
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

namespace {

// Copies `text` (trimmed) into `buffer` as ASCII; false when it holds anything
// else or does not fit. Numbers are short, so no allocation is needed.
bool toAsciiBuffer(QStringView text, char* buffer, qsizetype capacity, qsizetype* length)
{
    const QStringView t = text.trimmed();
    if (t.size() > capacity)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c > 0x7F)
            return false;
        buffer[i] = char(c);
    }
    *length = t.size();
    return true;
}

// The plain decimals that files hold by the million, [-]digits[.digits]
// with at most 15 significant digits: their value is a whole number below
// 2^53 over a power of ten up to 10^22, both held exactly as doubles, so
// their quotient is the correctly rounded value from_chars gives. False
// for any other text, which from_chars reads.
bool plainDecimal(QStringView t, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const qsizetype n = t.size();
    if (n == 0 || n > 22)
        return false;
    qsizetype i = t[0] == u'-' ? 1 : 0;
    const bool minus = i == 1;
    uint64_t whole = 0;
    int significant = 0, fraction = 0, before = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (whole != 0 || c != u'0')
                ++significant;
            whole = whole * 10 + uint64_t(c - u'0');
            if (point)
                ++fraction;
            else
                ++before;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (before == 0 || (point && fraction == 0) || significant > 15)
        return false;
    value = double(whole) / kPowers[fraction];
    if (minus)
        value = -value;
    return true;
}

} // namespace

double parseDouble(QStringView text, bool* ok)
{
    if (double value; plainDecimal(text.trimmed(), value)) {
        if (ok)
            *ok = true;
        return value;
    }
    char buffer[128];
    qsizetype length = 0;
    if (!toAsciiBuffer(text, buffer, sizeof buffer, &length)) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    const char* begin = buffer;
    const char* end = buffer + length;
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            begin = end; // "+-5" is no number
    }
    double value = 0.0;
    auto res = std::from_chars(begin, end, value, std::chars_format::general);
    const bool good = begin != end && res.ec == std::errc() && res.ptr == end && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

double parseDoubleOr(QStringView text, double fallback)
{
    bool ok = false;
    const double v = parseDouble(text, &ok);
    return ok ? v : fallback;
}

int64_t parseInt(QStringView text, bool* ok)
{
    char buffer[64];
    qsizetype length = 0;
    bool good = toAsciiBuffer(text, buffer, sizeof buffer, &length);
    int64_t value = 0;
    if (good) {
        const char* begin = buffer;
        const char* end = buffer + length;
        if (begin != end && *begin == '+') {
            ++begin;
            if (begin != end && (*begin == '-' || *begin == '+'))
                begin = end;
        }
        auto res = std::from_chars(begin, end, value);
        good = begin != end && res.ec == std::errc() && res.ptr == end;
    }
    if (ok)
        *ok = good;
    return good ? value : 0;
}

} // namespace platform
