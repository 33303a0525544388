/*
 * Turns text into RTF in one pass over its composed form, handing each unit above ASCII to
 * unicodeEscape.
 */
#include "platform/report/rtf_escape.h"

#include <cstdio>

namespace platform::report {

int unicodeEscape(char16_t unit, char* buffer, UnicodeEscape spelling)
{
    // RTF reads N as a signed 16-bit number: U+FFFD is 65533 and goes out as -3.
    int n = unit;
    if (n > 32767)
        n -= 65536;
    return std::snprintf(buffer, 12, spelling == UnicodeEscape::Spaced ? "\\u%d ?" : "\\u%d?", n);
}

QString rtfEscape(QStringView text, UnicodeEscape spelling)
{
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size() + 8);
    char buffer[12];
    for (QChar c : composed) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u == '\n' || u == 0x2028) {
            out += QLatin1String("\\line ");
        } else if (u < 32 || u == 127) {
            continue;
        } else if (u > 127) {
            out += QLatin1String(buffer, unicodeEscape(u, buffer, spelling));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace platform::report
