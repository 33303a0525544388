/*
 * Turns MTEXT content into plain lines in one left-to-right scan. Ordinary characters collect in
 * the current line; a backslash selects an action by the character after it, and each branch must
 * move the index past what it consumed, or the loop would not end.
 */
#include "platform/cad/dxf_mtext.h"

namespace platform::cad::dxf_detail {

QStringList mtextLines(const QString& text)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    // the end of a code that runs to its ';' (or the end of the text)
    auto codeEnd = [&](qsizetype from) {
        const qsizetype semi = text.indexOf(QLatin1Char(';'), from);
        return semi < 0 ? n : semi + 1;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            ++i;
            continue;
        }
        // A backslash that ends the text has no code after it and stays as a plain character; the
        // test also keeps the read of text[i + 1] in range.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            line.append(c);
            ++i;
            continue;
        }
        const char16_t d = text[i + 1].unicode();
        switch (d) {
        case u'\\': case u'{': case u'}':
            line.append(QChar(d));
            i += 2;
            break;
        case u'P': case u'N':
            lines.append(line);
            line.clear();
            i += 2;
            break;
        case u'~':
            line.append(QLatin1Char(' '));
            i += 2;
            break;
        // These codes take no argument, so only two characters go; looking for a ';' here would
        // swallow the words that follow.
        case u'L': case u'l': case u'O': case u'o': case u'K': case u'k': case u'X':
            i += 2;
            break;
        case u'S': {
            // stacked: "top^bottom", "top/bottom" or "top#bottom"
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 2);
            const QString part = semi < 0 ? text.mid(i + 2) : text.mid(i + 2, semi - (i + 2));
            i = semi < 0 ? n : semi + 1;
            QString top, bottom;
            qsizetype cut = -1;
            for (qsizetype k = 0; k < part.size(); ++k) {
                // An escaped separator does not split: "1\/2/3" is cut at index 4, giving "1/2"
                // and "3".
                if (part[k] == QLatin1Char('\\') && k + 1 < part.size()) { ++k; continue; }
                if (part[k] == QLatin1Char('^') || part[k] == QLatin1Char('/') || part[k] == QLatin1Char('#')) { cut = k; break; }
            }
            top = cut < 0 ? part : part.left(cut);
            bottom = cut < 0 ? QString() : part.mid(cut + 1);
            top.remove(QLatin1Char('\\'));
            bottom.remove(QLatin1Char('\\'));
            line.append(top.trimmed());
            if (!top.trimmed().isEmpty() && !bottom.trimmed().isEmpty()) line.append(QLatin1Char('/'));
            line.append(bottom.trimmed());
            break;
        }
        case u'A': case u'C': case u'c': case u'F': case u'f': case u'H': case u'h': case u'Q': case u'q':
        case u'T': case u't': case u'W': case u'w': case u'p':
            // "\H2.5;abc" resumes at "abc"; without a ';' the rest of the text is dropped.
            i = codeEnd(i + 2);
            break;
        default:
            // an escape this reader does not know: the sign itself
            line.append(QChar(d));
            i += 2;
            break;
        }
    }
    // Appended even when empty, so the result has at least one line: "a\P" gives "a" and "".
    lines.append(line);
    return lines;
}

} // namespace platform::cad::dxf_detail
