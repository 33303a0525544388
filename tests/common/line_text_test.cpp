#include "common/a_string_list.h"
#include "common/line_text.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "tests/support/counted_heap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

using platform::DialogAnswer;
using platform::ScriptedDialogs;

namespace {

// Every column read of a list, by name, as text (numbers to full precision).
using Read = std::function<QString(int line, int column)>;

template <typename Lines>
std::vector<std::pair<const char*, Read>> readsOf(Lines& l)
{
    return {
        {"GetString", [&](int m, int c) { return l.GetString(m, c); }},
        {"GetString1", [&](int m, int c) { return l.GetString1(m, c); }},
        {"GetStringDC", [&](int m, int c) { return l.GetStringDC(m, c); }},
        {"GetDouble", [&](int m, int c) { return QString::number(l.GetDouble(m, c), 'g', 17); }},
        {"GetDoubleDC", [&](int m, int c) { return QString::number(l.GetDoubleDC(m, c), 'g', 17); }},
        {"GetInteger", [&](int m, int c) { return QString::number(l.GetInteger(m, c)); }},
        {"GetInteger64", [&](int m, int c) { return QString::number(l.GetInteger64(m, c)); }},
        {"GetIntegerDC", [&](int m, int c) { return QString::number(l.GetIntegerDC(m, c)); }},
        {"NumberOfColumn", [&](int m, int) { return QString::number(l.NumberOfColumn(m)); }},
        {"NumberOfColumnDC", [&](int m, int) { return QString::number(l.NumberOfColumnDC(m)); }},
    };
}

// What one read gives: its value (null and empty told apart) and the
// questions it asked.
std::string outcome(const Read& read, int m, int c, ScriptedDialogs& dialogs)
{
    std::string out;
    try {
        const QString v = read(m, c);
        out = v.isNull() ? "<null>" : "[" + v.toStdString() + "]";
    } catch (const platform::Failure& f) {
        out = "failed: " + f.message().toStdString();
    }
    for (const auto& a : dialogs.asked())
        out += " | asked: " + a.text.toStdString();
    dialogs.clear();
    return out;
}

QString longLine(int words, const QString& word)
{
    QString s;
    for (int k = 0; k < words; ++k)
        s += word.arg(k);
    return s;
}

} // namespace

// The reads on a view of the line, laid out only as far as they ask, give what
// the line list gives: the same cuts, numbers and questions, in any order of
// reads on a line, past the end of a line's columns too.
TEST(ALineText, ColumnReadsAgreeWithTheLineList)
{
    const QStringList lines = {
        "P1  12.5\t7,3",
        "",
        "   \t ",
        ",a,b",
        ",;",
        "(5)",
        "A(1) (2.5) x",
        "  \"Mốc 1\"  \"\" 2 ",
        "K1,,,3;;4;",
        "1.5;",
        "\t\tA\t\tB\t",
        "12°30'15\" 99999999999 -7",
        "1e3 +2 0x1F 12.0",
        longLine(300, QStringLiteral("W%1 ")),
        longLine(200, QStringLiteral(";%1,(x)")),
        longLine(97, QStringLiteral("\t%1.25 ")) + "  ",
        QString(130, u'.') + " " + QString(63, u'x'),
        QString(64, u'9'),
    };
    aStringList list(lines);
    aLineText text(lines.join(u'\n'));
    ASSERT_EQ(text.Count(), list.Count());
    ScriptedDialogs dialogs;
    platform::Dialogs* previous = platform::Dialogs::install(&dialogs);
    const auto want = readsOf(list);
    const auto got = readsOf(text);
    // Columns read upward, downward and jumping, each read in between by
    // all accessors: the lazy layout must not depend on what came before.
    const std::vector<std::vector<int>> orders = {
        {-1, 0, 1, 2, 3, 4, 5, 6},
        {305, 299, 250, 64, 63, 2, 0, 1, 210, 201, 200, 199},
        {3, 0, 98, 97, 96, 1},
    };
    for (int m = 0; m < list.Count(); ++m) {
        for (const auto& order : orders) {
            for (size_t r = 0; r < want.size(); ++r) {
                for (const int c : order) {
                    const std::string w = outcome(want[r].second, m, c, dialogs);
                    const std::string g = outcome(got[r].second, m, c, dialogs);
                    ASSERT_EQ(g, w) << want[r].first << " line " << m << " column " << c;
                }
            }
            // one accessor after another on the same column, the line's
            // count between them
            for (const int c : order) {
                for (size_t r = 0; r < want.size(); ++r) {
                    const std::string w = outcome(want[r].second, m, c, dialogs);
                    const std::string g = outcome(got[r].second, m, c, dialogs);
                    ASSERT_EQ(g, w) << want[r].first << " line " << m << " column " << c << " (by column)";
                }
            }
        }
    }
    // A line outside the text fails as the list's does.
    EXPECT_EQ(outcome(got[0].second, list.Count(), 0, dialogs), outcome(want[0].second, list.Count(), 0, dialogs));
    EXPECT_EQ(outcome(got[8].second, -1, 0, dialogs), outcome(want[8].second, -1, 0, dialogs));
    platform::Dialogs::install(previous);
}

// A line outside the text fails before any line was read; a new text drops
// the columns of the old one's lines.
TEST(ALineText, ANewTextIsReadAfresh)
{
    aLineText text(QStringLiteral("A 1 2\nB 3"));
    EXPECT_THROW(text.GetString(-1, 0), platform::Failure);
    EXPECT_THROW(text.NumberOfColumnDC(-1), platform::Failure);
    EXPECT_EQ(text.GetString(1, 1), "3");
    EXPECT_EQ(text.NumberOfColumn(0), 3);
    text.SetText(QStringLiteral("C 7\nD 8 9 10"));
    EXPECT_EQ(text.GetString(1, 1), "8");
    EXPECT_EQ(text.NumberOfColumn(0), 2);
    EXPECT_EQ(text.GetString1(1, 2), "9 10");
}

// Lines dropped from the end: the lines before read as they did, by every
// line break, the column reads of a line read last made afresh.
TEST(ALineText, DroppedLastLinesLeaveTheOthersAsTheyRead)
{
    const QString whole = QStringLiteral("A 1 2\r\nB 3\rC 4 5 6\n\nD 7\r\n");
    for (const int from : {-1, 0, 1, 2, 3, 4, 5, 9}) {
        aLineText text(whole);
        aLineText all(whole);
        EXPECT_EQ(text.NumberOfColumn(3), 0);
        EXPECT_EQ(text.GetString(2, 3), "6"); // laid out before the drop
        text.DropFrom(from);
        const int kept = std::clamp(from, 0, all.Count());
        ASSERT_EQ(text.Count(), kept) << from;
        qsizetype characters = 0;
        for (int i = 0; i < kept; ++i) {
            EXPECT_EQ(text.line(i), all.line(i)) << from << " " << i;
            EXPECT_EQ(text.NumberOfColumn(i), all.NumberOfColumn(i)) << from << " " << i;
            EXPECT_EQ(text.GetString1(i, 0), all.GetString1(i, 0)) << from << " " << i;
            characters += all.line(i).size();
        }
        EXPECT_EQ(text.characters(), characters) << from;
        EXPECT_THROW(text.line(kept), platform::Failure);
    }
}

// A figure file of one 2 MB line: its first columns are read on the text
// itself, not on a copy of the line with all of its million columns laid out.
TEST(ALineText, ColumnReadsOfAOneLineFileHoldNoCopyOfTheLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mot_dong.vel"));
    QByteArray bytes;
    while (bytes.size() < 2 * 1024 * 1024)
        bytes += "A 1 2 3 ";
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
    aLineText text;
    ASSERT_TRUE(text.LoadFromFile(path));
    ScriptedDialogs dialogs;
    platform::Dialogs* previous = platform::Dialogs::install(&dialogs);
    int columns = 0, first = 0, second = 0;
    QString last;
    const double peak = test_support::peakBytesOf([&] {
        // as the figure reader reads its first line
        columns = text.NumberOfColumnDC(0);
        first = text.GetIntegerDC(0, 0);
        second = text.GetIntegerDC(0, 1);
        last = text.GetStringDC(0, 3);
    });
    platform::Dialogs::install(previous);
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_EQ(columns, int(bytes.size() / 2));
    EXPECT_EQ(first, 0);  // "A" is not a number: asked, No
    EXPECT_EQ(second, 1);
    EXPECT_EQ(last, "3");
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // The line is 4 MB as text and has a million columns: a copy of it and
    // their layout were 6 times the file.
    EXPECT_LT(peak / double(bytes.size()), 1.0) << peak / 1048576 << " MB";
}
