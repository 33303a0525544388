#pragma once
// Structure checks of RTF written by the report writers: balanced groups and
// the skeleton of groups and control words without the text.

#include <QString>

#include <algorithm>

namespace report_test {

// True when every "{" has its "}" (escaped braces and backslashes are text)
// and the depth never drops below zero; `maxDepth` gets the deepest nesting.
inline bool bracesBalance(const QString& rtf, int* maxDepth = nullptr)
{
    int depth = 0, deepest = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        if (c == u'\\') {
            ++i; // the escaped character, or the first letter of a word
            continue;
        }
        if (c == u'{')
            deepest = std::max(deepest, ++depth);
        else if (c == u'}' && --depth < 0)
            return false;
    }
    if (maxDepth)
        *maxDepth = deepest;
    return depth == 0;
}

// The document's structure: its groups and control words, without the text
// (and without control symbols such as \{, \} and \\, which are text).
inline QString skeleton(const QString& rtf)
{
    QString out;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        if (c == u'{' || c == u'}') {
            out += c;
        } else if (c == u'\\' && i + 1 < rtf.size()) {
            if (rtf[i + 1].isLetter()) {
                qsizetype j = i + 1;
                while (j < rtf.size() && rtf[j].isLetter())
                    ++j;
                if (j < rtf.size() && (rtf[j] == u'-' || rtf[j].isDigit())) {
                    ++j;
                    while (j < rtf.size() && rtf[j].isDigit())
                        ++j;
                }
                const QString word = rtf.mid(i, j - i);
                // \u escapes are text too: a different name has different ones.
                if (!word.startsWith(u"\\u") || word == u"\\ul" || word.startsWith(u"\\uc"))
                    out += word;
                i = j - 1;
            } else {
                ++i; // control symbol
            }
        }
    }
    return out;
}

} // namespace report_test
