#include "numtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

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

QString formatPlain(double x, int significantDigits)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0.0)
        return QStringLiteral("0");
    if (significantDigits <= 0) {
        char fixed[400];
        const auto r = std::to_chars(fixed, fixed + sizeof fixed, x, std::chars_format::fixed);
        return QString::fromLatin1(fixed, int(r.ptr - fixed));
    }
    // The rounded digits and their decimal exponent, placed by hand.
    const int digitsWanted = std::clamp(significantDigits, 1, 17);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, digitsWanted - 1);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = x < 0 ? "-" : "";
    if (exp10 < 0) {
        out += "0.";
        out.append(size_t(-exp10 - 1), '0');
        out += digits;
    } else if (int(digits.size()) <= exp10 + 1) {
        out += digits;
        out.append(size_t(exp10 + 1 - int(digits.size())), '0');
    } else {
        out += digits.substr(0, size_t(exp10 + 1));
        out += '.';
        out += digits.substr(size_t(exp10 + 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

bool isPlainDecimal(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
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

namespace {

using u128 = unsigned __int128;

constexpr auto kPowersOf10 = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10;
    return p;
}();
inline uint64_t powerOf10(int n) { return kPowersOf10[size_t(n)]; }

// "00" .. "99".
constexpr auto kDigitPairs = [] {
    std::array<char16_t, 200> d{};
    for (int k = 0; k < 100; ++k) {
        d[size_t(2 * k)] = char16_t(u'0' + k / 10);
        d[size_t(2 * k + 1)] = char16_t(u'0' + k % 10);
    }
    return d;
}();

// The number of decimal digits of v, 1 for 0.
inline int decimalLength(uint64_t v)
{
    const uint64_t u = v | 1;  // the same length; 10^t is even from t = 1 on
    const int t = (std::bit_width(u) * 1233) >> 12;  // about log10 of 2^bits, at most 19
    return t - int(u < powerOf10(t)) + 1;
}

// The decimal digits of v written backwards from `end`, two at a time.
inline void writeDigitsBackwards(uint64_t v, char16_t* end)
{
    while (v >= 100) {
        const size_t pair = size_t(v % 100) * 2;
        v /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    if (v >= 10) {
        end[-2] = kDigitPairs[size_t(v) * 2];
        end[-1] = kDigitPairs[size_t(v) * 2 + 1];
    } else {
        end[-1] = char16_t(u'0' + v);
    }
}

// q as its whole part and its `decimals` last digits, each divisor a
// constant the compiler divides by without a division.
template <int D>
void splitAt(uint64_t q, uint64_t& whole, uint64_t& fraction)
{
    constexpr uint64_t p = kPowersOf10[D];
    whole = q / p;
    fraction = q - whole * p;
}
template <int... D>
void splitAtPlace(uint64_t q, int decimals, uint64_t& whole, uint64_t& fraction, std::integer_sequence<int, D...>)
{
    ((decimals == D ? splitAt<D>(q, whole, fraction) : void()), ...);
}
void splitAtPlace(uint64_t q, int decimals, uint64_t& whole, uint64_t& fraction)
{
    splitAtPlace(q, decimals, whole, fraction, std::make_integer_sequence<int, 18>());
}

// Pads `out` with blanks on the left up to `width` for a text of `length`
// characters and writes its sign; where the digits go next, or null when the
// text would not fit the room.
inline char16_t* startFixedText(char16_t* out, int length, int width, bool minus)
{
    const int pad = std::max(0, width - length);
    if (pad + length > kFixedTextRoom)
        return nullptr;
    for (int k = 0; k < pad; ++k)
        *out++ = u' ';
    if (minus)
        *out++ = u'-';
    return out;
}

// fixedTextChars for the numbers a conversion writes by the million, from the
// binary value itself: x rounded to `decimals` places, halves to even. The
// shortest digits of x round to the same text unless a number of
// decimals + 1 places (a half of the last place among them) lies in the
// range of numbers that read back as x, so such an x is left to the digits
// (-1), as are values outside the sizes handled here.
int fixedTextCharsDirect(double x, int decimals, int width, char16_t* out)
{
    if (decimals > 17)
        return -1;
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return -1;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = 1075 - biased;  // |x| = m / 2^shift
    if (shift < 1 || shift > 100)
        return -1;
    // Every number that reads back as x lies in [(2m - 1), (2m + 1)] / 2^(shift + 1).
    const u128 scale = powerOf10(decimals + 1);
    const u128 low = (u128(2 * m - 1) * scale), high = (u128(2 * m + 1) * scale);
    const int s = shift + 1;
    const u128 lowUp = (low + ((u128(1) << s) - 1)) >> s;
    if (lowUp <= (high >> s))
        return -1;
    // |x| * 10^decimals, rounded half to even.
    const u128 n = u128(m) * powerOf10(decimals);
    u128 q = n >> shift;
    const u128 rest = n - (q << shift), half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    if (q >> 63)
        return -1;
    uint64_t whole = 0, fraction = 0;
    splitAtPlace(uint64_t(q), decimals, whole, fraction);
    const int wholeLength = decimalLength(whole);
    const bool minus = std::signbit(x) && q != 0;
    const int length = int(minus) + wholeLength + (decimals > 0 ? 1 + decimals : 0);
    char16_t* o = startFixedText(out, length, width, minus);
    if (!o)
        return -1;
    o += wholeLength;
    writeDigitsBackwards(whole, o);
    if (decimals > 0) {
        *o++ = u'.';
        uint64_t f = fraction;
        int k = decimals;
        for (; k >= 2; k -= 2) {
            const size_t pair = size_t(f % 100) * 2;
            f /= 100;
            o[k - 2] = kDigitPairs[pair];
            o[k - 1] = kDigitPairs[pair + 1];
        }
        if (k == 1)
            o[0] = char16_t(u'0' + f % 10);
        o += decimals;
    }
    return int(o - out);
}

} // namespace

namespace {

// The places of x's first `significant` digits, at most `decimals`.
int significantPlaces(double x, int decimals, int significant)
{
    double a = std::fabs(x);
    int whole = 0;
    for (; a >= 1.0 && whole < 400; ++whole)
        a /= 10.0;
    return std::clamp(significant - whole, 0, decimals);
}

} // namespace

int fixedTextCharsSignificant(double x, int decimals, int significant, char16_t* out)
{
    if (!std::isfinite(x) || decimals < 0 || decimals > 30)
        return -1;
    const int places = significantPlaces(x, decimals, significant);
    const int n = fixedTextChars(x, places, 0, out);
    const int pad = decimals - places + (places == 0 && decimals > 0 ? 1 : 0);
    if (n < 0 || n + pad > kFixedTextRoom)
        return -1;
    char16_t* o = out + n;
    if (places == 0 && decimals > 0)
        *o++ = u'.';
    for (int k = places; k < decimals; ++k)
        *o++ = u'0';
    return int(o - out);
}

QString formatFixedSignificant(double x, int decimals, int significant)
{
    if (!std::isfinite(x))
        return formatFixed(x, decimals);
    const int places = significantPlaces(x, decimals, significant);
    QString s = formatFixed(x, places);
    if (places < decimals) {
        if (places == 0 && decimals > 0)
            s += u'.';
        s += QString(decimals - places, u'0');
    }
    return s;
}

int fixedTextChars(double x, int decimals, int width, char16_t* out)
{
    if (!std::isfinite(x) || decimals < 0 || decimals > 30)
        return -1;
    if (const int n = fixedTextCharsDirect(x, decimals, width, out); n >= 0)
        return n;
    // The shortest digits in scientific form: d[.ddd]e±XX.
    char sci[48];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific);
    const char* e = std::find(sci, res.ptr, 'e');
    if (e == res.ptr)
        return -1;
    int exp10 = 0;
    const char* expStart = e + 1;
    if (expStart < res.ptr && *expStart == '+')
        ++expStart;
    std::from_chars(expStart, res.ptr, exp10);
    // The digits with the decimal point after `point` of them.
    int point = exp10 + 1;
    constexpr int kRoom = 96;
    if (point < -40 || point > 40)
        return -1;
    char digits[kRoom + 2];
    int nd = 0;
    if (point < 0) {
        for (; nd < -point; ++nd)
            digits[nd] = '0';
        point = 0;
    }
    for (const char* c = sci; c < e; ++c)
        if (*c != '.')
            digits[nd++] = *c;
    const int need = point + decimals;
    if (need + 1 > kRoom)
        return -1;
    for (; nd < need + 1; ++nd)
        digits[nd] = '0';
    const char next = digits[need];
    bool restNonZero = false;
    for (int k = need + 1; k < nd && !restNonZero; ++k)
        restNonZero = digits[k] != '0';
    bool up = next > '5' || (next == '5' && restNonZero);
    if (!up && next == '5')
        up = need > 0 && (digits[need - 1] - '0') % 2 == 1;
    // kept: digits[first .. first + keptLength)
    int first = 1, keptLength = need;
    std::memmove(digits + 1, digits, size_t(need));
    if (up) {
        int i = need;
        while (i >= 1 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 1) {
            ++digits[i];
        } else {
            digits[0] = '1';
            first = 0;
            ++keptLength;
            ++point;
        }
    }
    const char* kept = digits + first;
    // The whole part without its leading zeros, "0" when none is left.
    int lead = 0;
    while (lead < point && kept[lead] == '0')
        ++lead;
    const int wholeLength = point - lead;
    const int fracLength = keptLength - point;
    bool allZero = true;
    for (int k = 0; k < keptLength && allZero; ++k)
        allZero = kept[k] == '0';
    const bool minus = std::signbit(x) && !allZero;
    const int length = int(minus) + std::max(wholeLength, 1) + (decimals > 0 ? 1 + fracLength : 0);
    char16_t* o = startFixedText(out, length, width, minus);
    if (!o)
        return -1;
    if (wholeLength <= 0)
        *o++ = u'0';
    for (int k = lead; k < point; ++k)
        *o++ = char16_t(kept[k]);
    if (decimals > 0) {
        *o++ = u'.';
        for (int k = point; k < keptLength; ++k)
            *o++ = char16_t(kept[k]);
    }
    return int(o - out);
}

QString fixedText(double x, int decimals, int width)
{
    char16_t chars[kFixedTextRoom];
    const int n = fixedTextChars(x, decimals, width, chars);
    if (n < 0)
        return formatFixed(x, decimals, width);
    return QString(reinterpret_cast<const QChar*>(chars), n);
}

} // namespace platform
