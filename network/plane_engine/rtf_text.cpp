/*
 * Turns data text into plain ASCII RTF, one UTF-16 unit at a time, after composing it.
 */
#include "network/plane_engine/rtf_text.h"

namespace plane_engine {

QString rtfEscape(QStringView text)
{
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size() + 8);
    for (QChar c : composed) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 32 || u == 127) {
            out += QLatin1Char(' ');
        } else if (u > 127) {
            int n = u;
            // The number is signed 16-bit: U+FF01 is 65281 and is written as -255, while U+1EBF
            // stays 7871.
            if (n > 32767)
                n -= 65536;
            out += QStringLiteral("\\u");
            out += QString::number(n);
            out += QStringLiteral(" ?");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace plane_engine
