// Report texts stand in the source as plain UTF-8 and are escaped once, when
// they are written: no string literal of the subsystems' sources may hold a
// letter already escaped for RTF ("\'hh" or "\uN" followed by a blank or the
// "?" fallback). The check reads every C++ source under network/ and shell/.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Literal {
    QString text; // as written between the quotes
    bool raw;
    int line;
};

// The string literals of a C++ source, comments and character literals skipped.
std::vector<Literal> stringLiterals(const QString& source)
{
    std::vector<Literal> out;
    const qsizetype n = source.size();
    int line = 1;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            ++line;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(source.mid(i, stop - i).count(u'\n'));
            i = stop - 1;
        } else if (c == u'\'') {
            // A character literal ('x', u'_', '\''), or a digit separator (1'000).
            if (i > 0 && source[i - 1].isDigit() && i + 1 < n && source[i + 1].isLetterOrNumber())
                continue;
            for (++i; i < n && source[i] != u'\''; ++i)
                if (source[i] == u'\\')
                    ++i;
        } else if (c == u'"') {
            const bool raw = i > 0 && source[i - 1] == u'R';
            if (raw) {
                const qsizetype open = source.indexOf(u'(', i);
                const QString closing = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(closing, open);
                const qsizetype stop = end < 0 ? n : end;
                out.push_back({source.mid(open + 1, stop - open - 1), true, line});
                line += int(source.mid(i, stop - i).count(u'\n'));
                i = stop + closing.size() - 1;
            } else {
                qsizetype j = i + 1;
                while (j < n && source[j] != u'"' && source[j] != u'\n')
                    j += source[j] == u'\\' ? 2 : 1;
                out.push_back({source.mid(i + 1, j - i - 1), false, line});
                i = j;
            }
        }
    }
    return out;
}

// An RTF letter escape as it reads in the literal's source: one backslash in
// a raw literal, two in an ordinary one.
bool holdsPreEscapedLetter(const Literal& literal)
{
    static const QRegularExpression raw(QStringLiteral(R"(\\'[0-9A-Fa-f]{2}|\\u-?[0-9]+[ ?])"));
    static const QRegularExpression cooked(QStringLiteral(R"(\\\\'[0-9A-Fa-f]{2}|\\\\u-?[0-9]+[ ?])"));
    return (literal.raw ? raw : cooked).match(literal.text).hasMatch();
}

} // namespace

TEST(ReportTexts, TheCheckFindsEveryFormOfAnEscapedLetter)
{
    const QString source = QStringLiteral(
        "const QString a = uR\"x(\\plain T\\'EAn)x\"_s;  // a raw literal\n"
        "const QString b = QStringLiteral(\"\\\\u273 ?i\\u1EC3m\");\n"
        "const QString c = u\"Ph\\\\u432?\"_s; char q = '\"'; QString r(56, u'_'); int m = 1'000;\n"
        "// a comment may say \\u273 ? freely: \"T\\\\'EAn\"\n"
        "const QString d = QStringLiteral(\"T\u00EAn \\\\tab \\\\u-4064?\");\n"
        "const QString e = QStringLiteral(\"plain \\\\ul\\\\uc1 words\\u0103 \");\n");
    std::vector<int> flagged;
    for (const Literal& l : stringLiterals(source))
        if (holdsPreEscapedLetter(l))
            flagged.push_back(l.line);
    EXPECT_EQ(flagged, (std::vector<int>{1, 2, 3, 5}));
}

TEST(ReportTexts, NoLiteralOfTheSourcesHoldsAPreEscapedLetter)
{
    QStringList found;
    int files = 0;
    for (const char* folder : {"network", "shell"}) {
        QDirIterator it(QString(BRELKO_SOURCE_DIR) + "/" + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const Literal& l : stringLiterals(QString::fromUtf8(f.readAll())))
                if (holdsPreEscapedLetter(l))
                    found << path.mid(int(qstrlen(BRELKO_SOURCE_DIR) + 1)) + u':' + QString::number(l.line) + u' '
                                 + l.text.left(80);
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
