/*
 * Builds one line of text in a character buffer; each adding call returns the builder, so pieces
 * chain in reading order. Numbers are formatted in small stack arrays first, and only a real
 * number that does not fit this path goes through a separate string.
 */
#include "network/plane_engine/accuracy_text.h"

#include "platform/core/numtext.h"

#include <charconv>

namespace plane_engine {

AccuracyText& AccuracyText::add(QStringView s)
{
    chars_.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
    return *this;
}

AccuracyText& AccuracyText::add(char16_t c, int count)
{
    // A count of zero or less adds nothing; addInt relies on this when the number already fills
    // its width.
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
    // With value -42 and width 6, n is 3, so three blanks come first; a number longer than the
    // width is kept whole.
    add(u' ', width - n);
    for (const char* c = digits; c < end; ++c)
        chars_.append(char16_t(*c));
    return *this;
}

// formatFixed's text without a string of its own (the numbers of the
// accuracy tables are written by the hundred thousand).
AccuracyText& AccuracyText::addFixed(double x, int decimals, int width)
{
    char16_t chars[platform::kFixedTextRoom];
    const int n = platform::fixedTextChars(x, decimals, width, chars);
    if (n < 0)
        return addSlow(x, decimals, width);
    chars_.append(chars, n);
    return *this;
}

} // namespace plane_engine
