#pragma once
// Structure checks of RTF written by the report writers: balanced groups and
// the skeleton of groups and control words without the text.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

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

// One paragraph of a document as a reader lays it out: its text (escapes
// read, table cells ended by \cell count as paragraphs) and the keep flags in
// force at its end. Paragraph words hold until \pard and are restored at the
// end of a group, as in every RTF reader.
struct Paragraph {
    QString text;
    bool keepNext = false;  // \keepn
    bool keep = false;      // \keep
    bool inTable = false;   // \intbl
};

inline std::vector<Paragraph> paragraphs(const QString& rtf)
{
    struct State {
        bool keepNext = false, keep = false, inTable = false;
        bool skip = false;
    };
    std::vector<State> stack{State{}};
    std::vector<Paragraph> out;
    QString text;
    bool groupStart = false;
    auto end = [&] {
        const State& s = stack.back();
        out.push_back({text, s.keepNext, s.keep, s.inTable});
        text.clear();
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            stack.push_back(stack.back());
            groupStart = true;
            continue;
        }
        if (c == u'}') {
            if (stack.size() > 1)
                stack.pop_back();
            groupStart = false;
            continue;
        }
        const bool first = groupStart;
        groupStart = false;
        if (c == u'\r' || c == u'\n')
            continue;
        if (c != u'\\') {
            if (!stack.back().skip)
                text += c;
            continue;
        }
        if (i + 1 >= rtf.size())
            break;
        const QChar n = rtf[i + 1];
        if (!n.isLetter()) {
            ++i;
            if (n == u'*' && first)
                stack.back().skip = true;
            else if (n == u'\'' && i + 2 < rtf.size()) {
                if (!stack.back().skip)
                    text += QChar(rtf.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else if (!stack.back().skip && n != u'*')
                text += n;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rtf.size() && rtf[j].isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < rtf.size() && (rtf[k] == u'-' || rtf[k].isDigit())) {
            ++k;
            while (k < rtf.size() && rtf[k].isDigit())
                ++k;
        }
        const QString number = rtf.mid(j, k - j);
        if (k < rtf.size() && rtf[k] == u' ')
            ++k;
        i = k - 1;
        State& s = stack.back();
        if (first && (word == u"fonttbl" || word == u"colortbl" || word == u"stylesheet" || word == u"info"
                      || word == u"listtable" || word == u"listoverridetable" || word == u"listtext"))
            s.skip = true;
        if (s.skip)
            continue;
        if (word == u"pard") {
            s.keepNext = s.keep = s.inTable = false;
        } else if (word == u"keepn") {
            s.keepNext = number != u"0";
        } else if (word == u"keep") {
            s.keep = number != u"0";
        } else if (word == u"intbl") {
            s.inTable = true;
        } else if (word == u"par" || word == u"cell") {
            end();
        } else if (word == u"tab") {
            text += u'\t';
        } else if (word == u"u") {
            text += QChar(char16_t(number.toInt()));
            // The one character read in its place (\uc1): "?" or a \'hh escape.
            if (i + 1 < rtf.size() && rtf[i + 1] == u'?')
                ++i;
            else if (i + 4 < rtf.size() && rtf[i + 1] == u'\\' && rtf[i + 2] == u'\'')
                i += 4;
        }
    }
    return out;
}

// The paragraph whose text, trimmed, starts with `start`; -1 when none does.
inline int paragraphStarting(const std::vector<Paragraph>& list, const QString& start, int from = 0)
{
    for (int k = std::max(from, 0); k < int(list.size()); ++k)
        if (list[size_t(k)].text.trimmed().startsWith(start))
            return k;
    return -1;
}

// Empty when the heading at `at` goes to the page of the first text after it:
// it and every paragraph up to that text keep with the next. Else what fails.
inline QString keptWithWhatFollows(const std::vector<Paragraph>& list, int at)
{
    if (at < 0 || at >= int(list.size()))
        return QStringLiteral("no such heading");
    const QString name = list[size_t(at)].text.trimmed();
    for (int k = at; k + 1 < int(list.size()); ++k) {
        if (!list[size_t(k)].keepNext)
            return QStringLiteral("\"%1\": \"%2\" does not keep with the next").arg(name, list[size_t(k)].text.trimmed());
        const Paragraph& next = list[size_t(k) + 1];
        if (next.inTable || !next.text.trimmed().isEmpty())
            return {};
    }
    return QStringLiteral("\"%1\" ends the document").arg(name);
}

} // namespace report_test
