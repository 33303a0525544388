#include "network/plane_engine/accuracy_text.h"

#include "platform/core/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plane_engine {

AccuracyText& AccuracyText::add(QStringView s)
{
    chars_.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
    return *this;
}

AccuracyText& AccuracyText::add(char16_t c, int count)
{
    for (int k = 0; k < count; ++k)
        chars_.append(c);
    return *this;
}

AccuracyText& AccuracyText::addSlow(double x, int decimals, int width)
{
    return add(platform::formatFixed(x, decimals, width));
}

AccuracyText& AccuracyText::addInt(int64_t value, int width)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int n = int(end - digits);
    add(u' ', width - n);
    for (const char* c = digits; c < end; ++c)
        chars_.append(char16_t(*c));
    return *this;
}

// formatFixed's rounding on the shortest digits of x (a decimal half is a
// half, and goes to the even neighbour), done in place without strings.
AccuracyText& AccuracyText::addFixed(double x, int decimals, int width)
{
    if (!std::isfinite(x) || decimals < 0 || decimals > 20)
        return addSlow(x, decimals, width);
    char sci[48];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific);
    const char* e = std::find(sci, res.ptr, 'e');
    int exp10 = 0;
    const char* expStart = e + 1;
    if (expStart < res.ptr && *expStart == '+')
        ++expStart;
    std::from_chars(expStart, res.ptr, exp10);
    int point = exp10 + 1;
    constexpr int kDigits = 80;
    if (e == res.ptr || point < -30 || point > 30)
        return addSlow(x, decimals, width);
    // digits[1..]: the digits with the decimal point after `point` of them;
    // digits[0] is room for a carry.
    char digits[kDigits + 2];
    char* d = digits + 1;
    int nd = 0;
    if (point < 0) {
        for (; nd < -point; ++nd)
            d[nd] = '0';
        point = 0;
    }
    for (const char* c = sci; c < e; ++c)
        if (*c != '.')
            d[nd++] = *c;
    const int need = point + decimals;
    if (need + 1 > kDigits)
        return addSlow(x, decimals, width);
    for (; nd < need + 1; ++nd)
        d[nd] = '0';
    const char next = d[need];
    bool restNonZero = false;
    for (int k = need + 1; k < nd && !restNonZero; ++k)
        restNonZero = d[k] != '0';
    bool up = next > '5' || (next == '5' && restNonZero);
    if (!up && next == '5')
        up = need > 0 && (d[need - 1] - '0') % 2 == 1;
    if (up) {
        int i = need - 1;
        while (i >= 0 && d[i] == '9')
            d[i--] = '0';
        if (i >= 0) {
            ++d[i];
        } else {
            --d;
            d[0] = '1';
            ++point;
        }
    }
    const int kept = point + decimals;
    int lead = 0;
    while (lead < point && d[lead] == '0')
        ++lead;
    bool allZero = true;
    for (int k = 0; k < kept && allZero; ++k)
        allZero = d[k] == '0';
    const bool minus = std::signbit(x) && !allZero;
    const int wholeLength = std::max(point - lead, 1);
    const int length = int(minus) + wholeLength + (decimals > 0 ? 1 + decimals : 0);
    add(u' ', width - length);
    if (minus)
        chars_.append(u'-');
    if (point - lead <= 0)
        chars_.append(u'0');
    for (int k = lead; k < point; ++k)
        chars_.append(char16_t(d[k]));
    if (decimals > 0) {
        chars_.append(u'.');
        for (int k = point; k < kept; ++k)
            chars_.append(char16_t(d[k]));
    }
    return *this;
}

} // namespace plane_engine
