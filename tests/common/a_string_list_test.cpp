/*
 * Holds the column rules, the string list and the line text to fixed cases and to slow, plain
 * reference readers. Lines, or files written to a temporary folder, go through the fast code, and
 * the result is compared with the same input cut one character at a time by plainLayout or
 * plainLines, or with bytes and texts spelled out. Questions are answered from the queue of a
 * ScriptedDialogs and window requests land in a RecordingWindow, so a test queues its answer
 * before the read that asks. The log file name, list flavour, legacy code page and save hooks are
 * shared by the whole program, so a test that changes one sets it back before it ends.
 */
#include "common/a_string_list.h"
#include "common/list_text.h"
#include "common/line_text.h"
#include "common/column_rules.h"
#include "common/input_error_window.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"
#include "platform/core/text_lines.h"
#include "support/test_paths.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::DialogAnswer;
using platform::ScriptedDialogs;
using platform::TextEncoding;

namespace {

// Records what the readers ask of the input-error window.
struct RecordingWindow : InputErrorWindow {
    // One request to open a file: the path, the line counted from 1, the text to mark (empty when
    // nothing is marked) and whether the window was to block.
    struct Call {
        QString file;
        int line;
        QString marker;
        bool modal;
    };
    std::vector<Call> calls;
    InputErrorWindow* previous;
    // Takes the place of the installed window for the lifetime of the object and keeps the one it
    // replaced; the destructor puts that one back. Two of these must therefore end in the reverse
    // order of their creation.
    RecordingWindow() { previous = installInputErrorWindow(this); }
    ~RecordingWindow() override { installInputErrorWindow(previous); }
    // Just the requests to show a file are kept. The two message calls below are accepted and
    // dropped, so a test cannot learn from this window that messages were sent.
    void showFileAtLine(const QString& f, int l, const QString& m, bool modal) override { calls.push_back({f, l, m, modal}); }
    void addMessages(const QStringList&) override {}
    void showMessages(const QStringList&) override {}
};

// Gives the text of each span of the layout, the extra leading one included. That is why the list
// can be longer than the column count: ",a,b" gives ",a", "a" and "b" although it counts two
// columns.
QStringList columns(const QString& line, ColumnRule rule)
{
    ColumnLayout l;
    ComputeColumns(line, rule, l);
    QStringList out;
    for (int k = 0; k < int(l.spans.size()); ++k)
        out << l.column(line, k).toString();
    return out;
}

// The Windows-1258 code page writes many Vietnamese letters as a base letter and a separate tone
// mark, so decoded text may be decomposed while the literals here are precomposed. Both forms
// become equal after composing.
QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

} // namespace

TEST(ColumnRules, ColumnsOfLines)
{
    struct Case {
        QString line;
        ColumnRule rule;
        QStringList columns;
        // Kept apart from the texts because the two differ when a line starts with a separator.
        // ",;" has one span, the whole text, but a count of 0.
        int count;
    };
    const Case cases[] = {
        {"P1  12.5\t7,3", ColumnRule::Normal, {"P1", "12.5", "7", "3"}, 4},
        {"12°30'15", ColumnRule::Normal, {"12", "30", "15"}, 3},
        {"12°30'15\"", ColumnRule::Normal, {"12", "30", "15\""}, 3},
        // Vietnamese letters are column characters, precomposed or decomposed.
        {"Mốc 1", ColumnRule::Normal, {"Mốc", "1"}, 2},
        {QString::fromUtf16(u"M\u00F4\u0301c 1"), ColumnRule::Normal, {QString::fromUtf16(u"M\u00F4\u0301c"), "1"}, 2},
        {"Đ1 2", ColumnRule::Normal, {"Đ1", "2"}, 2},
        {"ĐC1 2", ColumnRule::DC, {"ĐC1", "2"}, 2},
        {"ĐC1 2", ColumnRule::Normal, {"ĐC1", "2"}, 2},
        {"(5)", ColumnRule::DC, {"(5)"}, 1},
        {"(5)", ColumnRule::Normal, {"(5", "5)"}, 1},
        {",a,b", ColumnRule::Normal, {",a", "a", "b"}, 2},
        {",;", ColumnRule::Normal, {",;"}, 0},
        {"", ColumnRule::Normal, {}, 0},
        {"  \t ", ColumnRule::Normal, {}, 0},
        {"A 1.5;", ColumnRule::Normal, {"A", "1.5;"}, 2},
        {"  x  ", ColumnRule::Normal, {"x"}, 1},
        {"1,5", ColumnRule::Normal, {"1", "5"}, 2},
        // The ordinal sign typed as a degree mark separates.
        {"12º30", ColumnRule::Normal, {"12", "30"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(columns(c.line, c.rule), c.columns);
        // The count functions are asked by themselves, under the same rule as the spans above, so
        // a count that disagrees with the layout shows up even when the texts are right.
        EXPECT_EQ(c.rule == ColumnRule::DC ? ColumnCountDC(c.line) : ColumnCount(c.line), c.count);
    }
}

// The columns of a line by the rule's words, one character at a time.
ColumnLayout plainLayout(QStringView line, ColumnRule rule)
{
    // Each UTF-16 unit is judged alone: a combining mark is a step of its own, and so is half of a
    // surrogate pair.
    auto in = [&](qsizetype i) { return IsColumnChar(line[i].unicode(), rule); };
    ColumnLayout l;
    qsizetype b = 0, e = line.size();
    // Everything up to and including the space (0x20) is trimmed at both ends, so tabs and other
    // control characters go too. A blank line leaves b equal to e, and then no span is made at
    // all.
    while (b < e && line[b].unicode() <= 0x20)
        ++b;
    while (e > b && line[e - 1].unicode() <= 0x20)
        --e;
    l.trimBegin = int(b);
    l.trimEnd = int(e);
    // A run starts at a column character that is first in the trimmed text or follows a separator.
    // The test for i == b comes first because at b = 0 the look back would read before the line.
    for (qsizetype i = b; i < e; ++i)
        if (in(i) && (i == b || !in(i - 1))) {
            qsizetype t = i;
            while (t < e && in(t))
                ++t;
            l.spans.push_back({int(i), int(t)});
        }
    // Counted before the leading span is added below, so that span is readable as column 0 but is
    // not part of the count.
    l.count = int(l.spans.size());
    // Text that opens with a separator gets an extra first span, from the trimmed start to the end
    // of the first run, or over the whole text when there is no run. In "(5)" under the Normal
    // rule the run is 1 to 2, so the extra span is 0 to 2, "(5".
    if (b < e && !in(b))
        l.spans.insert(l.spans.begin(), {int(b), l.spans.empty() ? int(e) : l.spans.front().end});
    // The last span is stretched over trailing separators, so "A 1.5;" ends in "1.5;". This must
    // come after the insertion above: in "(5)" the stretched run would end at 3 and the leading
    // span would take that end, giving "(5)" in place of "(5".
    if (!l.spans.empty())
        l.spans.back().end = int(e);
    return l;
}

TEST(ColumnRules, LongAndRandomLinesLaidOutAsCharacterByCharacter)
{
    // lines of every length about the 64-character steps, of runs and
    // separators of every length, brackets, blanks, letters with marks; each
    // by both rules, straight and through the list (which lays a line without
    // brackets out once for both)
    const QString alphabet = QString::fromUtf8("a1.-(), ;\t\"'°º") + QChar(0x0301) + QChar(0x1EA1) + QChar(0xD835)
                           + QChar(0x2028) + QChar(0x7F);
    uint32_t seed = 2024;
    // A small generator with a fixed seed, so a failing line comes back on each run. The low 8
    // bits are dropped because the low bits of such a generator repeat after a few steps.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    aStringList list;
    for (int k = 0; k < 3000; ++k) {
        QString line;
        // The first 300 lines have the lengths 0 to 299 in turn, which meets each length around
        // the 64-character steps; the later ones have a random length below 700.
        const int length = k < 300 ? k : int(next() % 700);
        const int runs = 1 + int(next() % 12); // how long a character repeats
        while (line.size() < length) {
            const QChar c = alphabet[int(next() % alphabet.size())];
            line += QString(1 + int(next() % runs), c);
        }
        line.truncate(length);
        // Even lines lose their brackets and so take the list's shared layout, while odd lines may
        // keep theirs and need a layout for each rule.
        if (k % 2 == 0)
            line.replace(u'(', u'x').replace(u')', u'y');
        list.Add(line);
    }
    for (int k = 0; k < list.Count(); ++k) {
        const QString line = list[k];
        SCOPED_TRACE(k);
        for (ColumnRule rule : {ColumnRule::Normal, ColumnRule::DC}) {
            const ColumnLayout want = plainLayout(line, rule);
            ColumnLayout got;
            ComputeColumns(line, rule, got);
            ASSERT_EQ(got.trimBegin, want.trimBegin);
            ASSERT_EQ(got.trimEnd, want.trimEnd);
            ASSERT_EQ(got.count, want.count);
            ASSERT_EQ(got.spans.size(), want.spans.size());
            // The bounds are compared as well as the texts, since a shifted span over repeated
            // characters could still give the same text.
            for (size_t s = 0; s < want.spans.size(); ++s) {
                ASSERT_EQ(got.spans[s].begin, want.spans[s].begin) << s;
                ASSERT_EQ(got.spans[s].end, want.spans[s].end) << s;
            }
        }
        // through the list: one rule, then the other, then back
        const ColumnLayout normal = plainLayout(line, ColumnRule::Normal);
        const ColumnLayout dc = plainLayout(line, ColumnRule::DC);
        const bool normalFirst = k % 2 == 0;
        for (int pass = 0; pass < 3; ++pass) {
            // The middle pass uses the other rule. For an even line the passes read Normal, DC,
            // Normal; for an odd one DC, Normal, DC. A layout kept from one rule and handed out
            // for the other would fail here.
            const bool useNormal = (pass == 1) != normalFirst;
            const ColumnLayout& want = useNormal ? normal : dc;
            ASSERT_EQ(useNormal ? list.NumberOfColumn(k) : list.NumberOfColumnDC(k), want.count);
            // The bound is one past the spans so that a line without spans is read once too. The
            // index is clamped to lastIndex() because a column beyond it would raise a question,
            // and no scripted answer is set up in this test.
            for (int s = 0; s <= int(want.spans.size()); ++s)
                ASSERT_EQ(useNormal ? list.GetString(k, std::min(s, want.lastIndex()))
                                    : list.GetStringDC(k, std::min(s, want.lastIndex())),
                          want.column(line, std::min(s, want.lastIndex())).toString());
        }
    }
    // lines and rules read in a random order, each the rule's own columns
    for (int pick = 0; pick < 4000; ++pick) {
        // A hundred picks in a row stay on three neighbouring lines, so the same line is met again
        // under both rules before the group moves on by 7. The highest index is 39 * 7 + 2 = 275,
        // well inside the 3000 lines.
        const int k = int(next() % 3) + (pick / 100) * 7;
        const ColumnRule rule = next() % 2 ? ColumnRule::DC : ColumnRule::Normal;
        const ColumnLayout want = plainLayout(list[k], rule);
        const int c = int(next() % unsigned(want.lastIndex() + 1));
        SCOPED_TRACE(k);
        ASSERT_EQ(rule == ColumnRule::DC ? list.NumberOfColumnDC(k) : list.NumberOfColumn(k), want.count);
        ASSERT_EQ(rule == ColumnRule::DC ? list.GetStringDC(k, c) : list.GetString(k, c),
                  want.column(list[k], c).toString());
    }
}

TEST(ColumnRules, FreeFunctionsCountFromOne)
{
    // The free functions number columns from 1 while the list numbers them from 0, so column 2 of
    // "P1 12.5 7" is "12.5". Number reads give 0 for text that is no number of the asked kind
    // ("12a", or "12.0" for an integer) and skip trailing separators ("12.5;"). None of these may
    // open a box, which the empty asked() confirms.
    ScriptedDialogs dialogs;
    EXPECT_EQ(GetStrColumn(u"P1 12.5 7", 2), "12.5");
    EXPECT_EQ(GetStrColumnToEnd(u"P1 12.5 ghi chú dài", 3), "ghi chú dài");
    EXPECT_EQ(GetStrColumnDC(u"(5) 7", 1), "(5)");
    EXPECT_DOUBLE_EQ(GetFloatColumn(u"P1 12.5 7", 2), 12.5);
    EXPECT_DOUBLE_EQ(GetFloatColumn(u"P1 12a 7", 2), 0.0);
    EXPECT_DOUBLE_EQ(GetFloatColumn(u"P1 12.5;", 2), 12.5);
    EXPECT_EQ(GetIntColumn(u"P1 12 7", 3), 7);
    EXPECT_EQ(GetIntColumn(u"P1 12.0 7", 2), 0);
    EXPECT_TRUE(dialogs.asked().empty());

    // A missing column: a box for the text functions, a failure for numbers.
    EXPECT_EQ(GetStrColumn(u"P1 12.5", 3), QString());
    // Stops the test here if no box was shown, because the next lines index the first one.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, "BRELKO");
    EXPECT_EQ(dialogs.asked()[0].text, "Cột nhập vào lớn hơn số cột của chuỗi \"P1 12.5\"");
    // Caught by hand rather than with EXPECT_THROW because the message is checked as well: it must
    // be the text the box showed for the same missing column.
    try {
        GetFloatColumn(u"P1 12.5", 3);
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Cột nhập vào lớn hơn số cột của chuỗi \"P1 12.5\"");
    }
    EXPECT_THROW(GetIntColumnDC(u"P1", 2), platform::Failure);
}

// The one-line reads keep their layout's room for the next line, but not
// the room of a line of a million columns once they are done with it; a
// short line after it reads as before.
TEST(ColumnRules, ALineOfManyColumnsLeavesNoLayoutBehind)
{
    // The unit has 8 characters and 4 columns, and 2,097,152 divides by 8, so the line has exactly
    // 1,048,576 columns, half its length. Column 1,000,000 is the fourth of its unit, "3", and
    // column 999,999 the third, "2".
    QString line;
    while (line.size() < 2 * 1024 * 1024)
        line += QStringLiteral("A 1 2 3 ");
    const auto inUse = [] { return test_support::heapHeld(); };
    ColumnCount(u"P1 12.5 7"); // the layout's room for short lines is made
    // Taken after the long line is built, so the line's own memory is in the baseline and the
    // differences below show the layout alone.
    const double before = inUse();
    EXPECT_EQ(ColumnCount(line), int(line.size() / 2));
    EXPECT_EQ(ColumnCountDC(line), int(line.size() / 2));
    EXPECT_EQ(GetStrColumn(line, 1000000), "3");
    EXPECT_DOUBLE_EQ(GetFloatColumnDC(line, 999999), 2.0);
    // Unlike the reads above, this one counts from 0: index 2 is the "2" of "A 1 2 3", one
    // character long.
    EXPECT_EQ(ColumnLength(line, 2), 1);
    // the reads of the long line's columns share the room of its layout
    EXPECT_GT(inUse() - before, 4.0 * 1024 * 1024);
    // the next short line gives it back: a million columns' layout is 8 MB,
    // the line itself 4 MB
    EXPECT_EQ(ColumnCount(u"P1 12.5 7"), 3);
    const double held = inUse() - before;
    EXPECT_LT(held, 256.0 * 1024) << held / 1048576 << " MB";
    EXPECT_EQ(GetStrColumn(u"P1 12.5 7", 3), "7");
}

TEST(ColumnRules, TabLinesSplitOnTabs)
{
    // With a tab in the line only tabs separate: the empty field stays, "ghi chú" keeps its space
    // and the trailing CR is dropped. Without a tab the line is cut by the column characters, and
    // separators at its start add no field, so ",a,b" gives two fields here but three spans in a
    // layout.
    EXPECT_EQ(SplitFields(u"P1\t\tghi chú\t12.5\r"), QStringList({"P1", "", "ghi chú", "12.5"}));
    EXPECT_EQ(SplitFields(u"  Mốc 1 ; 12.5;"), QStringList({"Mốc", "1", "12.5"}));
    EXPECT_EQ(SplitFields(u",a,b"), QStringList({"a", "b"}));
}

TEST(ColumnRules, LayoutHelpers)
{
    QString col;
    int first = 0, last = 0;
    // The column index counts from 0, but the positions it returns count from 1 in the line
    // without its two leading blanks. "12.5" follows "P1" and three blanks there, so it runs from
    // 6 to 9, the last position included.
    ASSERT_TRUE(ColumnSpan(u"  P1   12.5", 1, &col, &first, &last));
    EXPECT_EQ(col, "12.5");
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 9);
    EXPECT_FALSE(ColumnSpan(u"P1", 3, &col, &first, &last));
    EXPECT_EQ(PadColumn(u"ab", 4), "ab  ");
    // Padding only fills up; a text longer than the width comes back whole and is not cut.
    EXPECT_EQ(PadColumn(u"abcdef", 4), "abcdef");
    EXPECT_EQ(ColumnLength(u"P1 12.5", 1), 4);
}

TEST(AStringList, TypedAccess)
{
    ScriptedDialogs dialogs;
    aStringList list;
    // The five lines are read by index below: mixed separators, an empty line, a comma between
    // digits, a bad number, and a line with brackets and an integer beyond 32 bits.
    list << "P1  12.5\t7,3"
         << ""
         << "1,5"
         << "K1 12a 7"
         << "ĐC1 (5) 99999999999";
    EXPECT_EQ(list.NumberOfColumn(0), 4);
    EXPECT_EQ(list.GetString(0, 0), "P1");
    EXPECT_DOUBLE_EQ(list.GetDouble(0, 1), 12.5);
    EXPECT_EQ(list.GetInteger(0, 3), 3);
    EXPECT_EQ(list.GetString1(0, 1), "12.5\t7,3");
    // Empty line: column 0 exists, is empty, and asks nothing.
    EXPECT_EQ(list.GetString(1, 0), QString());
    EXPECT_DOUBLE_EQ(list.GetDouble(1, 0), 0.0);
    EXPECT_EQ(list.NumberOfColumn(1), 0);
    // A comma is never a decimal point.
    EXPECT_DOUBLE_EQ(list.GetDouble(2, 0), 1.0);
    EXPECT_DOUBLE_EQ(list.GetDouble(2, 1), 5.0);
    // The lenient reads give 0 silently.
    EXPECT_DOUBLE_EQ(list.GetDouble(3, 1), 0.0);
    EXPECT_EQ(list.GetInteger(3, 1), 0);
    EXPECT_EQ(list.GetStringDC(4, 0), "ĐC1");
    EXPECT_EQ(list.GetStringDC(4, 1), "(5)");
    // Both rules find three columns here and differ just in the middle one, "(5)" under DC and "5"
    // under Normal, so index 2 is the long integer for either reader.
    EXPECT_EQ(list.NumberOfColumnDC(4), 3);
    EXPECT_EQ(list.GetInteger64(4, 2), 99999999999LL);
    EXPECT_EQ(list.GetInteger(4, 2), 0); // outside 32 bits
    EXPECT_TRUE(dialogs.asked().empty());

    // A last column keeps its trailing separators as text, not as number.
    list << "P9 1.5;" << "P8 (12) 7,";
    EXPECT_EQ(list.GetString(5, 1), "1.5;");
    EXPECT_DOUBLE_EQ(list.GetDouble(5, 1), 1.5);
    EXPECT_DOUBLE_EQ(list.GetDoubleDC(5, 1), 1.5);
    // Under the Normal rule the brackets separate, so the columns are "P8", "12" and "7,". Under
    // DC the middle one is "(12)", which the strict read below refuses with a question, while the
    // comma after 7 bothers neither reader.
    EXPECT_EQ(list.GetInteger(6, 2), 7);
    EXPECT_EQ(list.GetIntegerDC(6, 2), 7);
    EXPECT_EQ(list.GetIntegerDC(6, 1), 0); // "(12)" is no number; asked
    ASSERT_EQ(dialogs.asked().size(), 1u);
    dialogs.clear();
    // The two extra lines are taken off again so that the next line added has index 5, the one
    // read below.
    list.removeLast();
    list.removeLast();

    // Full precision, as written.
    list << "X 2345678.123456789";
    // Compared exactly, not within a few units in the last place as EXPECT_DOUBLE_EQ does, since
    // the point is that no digit of the number is lost.
    EXPECT_EQ(list.GetDouble(5, 1), 2345678.123456789);

    // A changed line is read afresh.
    list[0] = "P2 99";
    EXPECT_EQ(list.GetString(0, 0), "P2");
    EXPECT_DOUBLE_EQ(list.GetDouble(0, 1), 99.0);

    EXPECT_THROW(list.GetString(42, 0), platform::Failure);
}

TEST(AStringList, QuestionTextsAndYesAbandons)
{
    // The questions name this file and the window is asked to open it. The name is shared by the
    // whole program and is cleared at the end of the test.
    SetLogFileName("/data/luoi.mb");
    ScriptedDialogs dialogs;
    RecordingWindow window;
    aStringList list;
    list << "A 1 2"
         << "K1 12a 7";

    // Missing column, answered No: the reader goes on with empty text or 0.
    dialogs.queue(DialogAnswer::No);
    EXPECT_DOUBLE_EQ(list.GetDouble(0, 3), 0.0);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, "UASTRINGLIST");
    EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNo);
    EXPECT_EQ(dialogs.asked()[0].icon, platform::DialogIcon::Question);
    EXPECT_EQ(dialogs.asked()[0].text,
              "Đang đọc tệp: /data/luoi.mb, lỗi đọc số thực tại dòng 1, cột 4. Số cột của dòng chỉ là 3 cột, "
              "chuỗi như sau: \"A 1 2\" \" Dừng để xem và sửa không\"?");
    EXPECT_TRUE(window.calls.empty());

    // Strict number, answered No.
    dialogs.queue(DialogAnswer::No);
    // The DC number reads are strict: "12a" raises a question here, where GetDouble gives 0
    // without asking.
    EXPECT_DOUBLE_EQ(list.GetDoubleDC(1, 1), 0.0);
    EXPECT_EQ(dialogs.asked()[1].text,
              "Đang dọc tệp: /data/luoi.mb, dòng 2, cột 2, chuỗi như sau: \"K1 12a 7\", trong đó đọc phần tử :  "
              "[ 12a ] không phải là số thực \" Dừng để xem và sửa không\"?");

    dialogs.queue(DialogAnswer::No);
    list.GetString(0, 5);
    EXPECT_EQ(dialogs.asked()[2].text,
              "Đang đọc tệp: /data/luoi.mb, lỗi đọc chuỗi ký tự tại dòng 1, cột 6. Số cột của dòng chỉ là 3 cột, "
              "chuỗi như sau: \"A 1 2\" \" Dừng để xem và sửa không\"?");
    dialogs.queue(DialogAnswer::No);
    list.GetIntegerDC(1, 1);
    EXPECT_EQ(dialogs.asked()[3].text,
              "Đang dọc tệp: /data/luoi.mb, dòng 2, cột 2, chuỗi như sau: \"K1 12a 7\", trong đó đọc phần tử :  "
              "[ 12a ] không phải là số nguyên \" Dừng để xem và sửa không\"?");

    // Yes: the window shows the file at the line, marked or not, modal or
    // not, by accessor, and the read is abandoned.
    struct Case {
        const char* name;
        std::function<void()> read;
        // Whether a text to mark goes with the request, and whether the window blocks. Both depend
        // on the accessor: the real-number reads and the plain integer reads mark and block, the
        // plain text reads mark without blocking, and the DC integer and DC text reads do neither.
        bool marker;
        bool modal;
    };
    const Case cases[] = {
        {"GetDouble missing", [&] { list.GetDouble(0, 3); }, true, true},
        {"GetDoubleDC bad", [&] { list.GetDoubleDC(1, 1); }, true, true},
        {"GetInteger missing", [&] { list.GetInteger(0, 3); }, true, true},
        {"GetInteger64 missing", [&] { list.GetInteger64(0, 3); }, true, true},
        {"GetIntegerDC missing", [&] { list.GetIntegerDC(0, 3); }, false, false},
        {"GetIntegerDC bad", [&] { list.GetIntegerDC(1, 1); }, false, false},
        {"GetString missing", [&] { list.GetString(1, 3); }, true, false},
        {"GetString1 missing", [&] { list.GetString1(1, 3); }, true, false},
        {"GetStringDC missing", [&] { list.GetStringDC(1, 3); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied on each turn, so the size check below means that this one read opened the window
        // exactly once.
        window.calls.clear();
        dialogs.queue(DialogAnswer::Yes);
        try {
            c.read();
            ADD_FAILURE() << "not abandoned";
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), "Đã dừng và mở lại");
        }
        ASSERT_EQ(window.calls.size(), 1u);
        EXPECT_EQ(window.calls[0].file, "/data/luoi.mb");
        EXPECT_EQ(window.calls[0].marker.isEmpty(), !c.marker);
        EXPECT_EQ(window.calls[0].modal, c.modal);
    }
    EXPECT_EQ(window.calls[0].line, 2);
    EXPECT_EQ(dialogs.unexpected(), 0);
    SetLogFileName(QString());
}

TEST(AStringList, AQuestionAboutALongLineShowsThePartAroundTheColumn)
{
    // 20,000 numbered columns with a bad number at column 10,001
    QStringList words;
    // Each word is its own index, which makes the neighbours of the bad number known: index 10000
    // holds "12a", so the text around it reads 9999 12a 10001.
    for (int k = 0; k < 20000; ++k) words << (k == 10000 ? QStringLiteral("12a") : QString::number(k));
    aStringList list;
    list << words.join(u' ');
    SetLogFileName("/data/dai.dc");
    ScriptedDialogs dialogs;
    dialogs.queue(DialogAnswer::No);
    dialogs.queue(DialogAnswer::No);
    EXPECT_DOUBLE_EQ(list.GetDoubleDC(0, 10000), 0.0);
    // One past the last index, 19999, so this is the question about a missing column; it names
    // column 20001 of 20000 and shows the line from its start.
    EXPECT_DOUBLE_EQ(list.GetDouble(0, 20000), 0.0);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    struct Case {
        QString head, tail;   // around the line shown
        QString inside;       // what the shown part holds
        bool cutBefore, cutAfter;
    };
    const Case cases[] = {
        {"Đang dọc tệp: /data/dai.dc, dòng 1, cột 10001, chuỗi như sau: \"",
         "\", trong đó đọc phần tử :  [ 12a ] không phải là số thực \" Dừng để xem và sửa không\"?",
         " 9999 12a 10001 ", true, true},
        {"Đang đọc tệp: /data/dai.dc, lỗi đọc số thực tại dòng 1, cột 20001. Số cột của dòng chỉ là 20000 cột, "
         "chuỗi như sau: \"",
         "\" \" Dừng để xem và sửa không\"?", "0 1 2 3 ", false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const QString& text = dialogs.asked()[i].text;
        ASSERT_TRUE(text.startsWith(cases[i].head)) << text.left(200).toStdString();
        ASSERT_TRUE(text.endsWith(cases[i].tail)) << text.right(200).toStdString();
        // What is left between the fixed head and tail is the shown part of the line.
        const QString part = text.mid(cases[i].head.size(), text.size() - cases[i].head.size() - cases[i].tail.size());
        // At most 1000 characters of the line are shown, with one ellipsis character for each side
        // that was cut: 1002 for the number in the middle, 1001 for the missing column, whose part
        // starts at the line's beginning.
        EXPECT_EQ(part.size(), 1000 + int(cases[i].cutBefore) + int(cases[i].cutAfter));
        EXPECT_EQ(part.startsWith(u'…'), cases[i].cutBefore);
        EXPECT_EQ(part.endsWith(u'…'), cases[i].cutAfter);
        EXPECT_TRUE(part.contains(cases[i].inside));
    }
    SetLogFileName(QString());
}

TEST(AStringList, CompanionQuestionsHaveNoFilePartAndOpenNoWindow)
{
    // The flavour is shared by the whole program. It is set just around the calls that need it and
    // set back before the checks, so a failed check cannot leave it changed.
    SetStringListFlavour(StringListFlavour::Companion);
    ScriptedDialogs dialogs;
    RecordingWindow window;
    aStringList list;
    list << "A 1 2";
    dialogs.queue(DialogAnswer::Yes);
    // Yes abandons the read in this flavour as well; the difference is that no window is asked to
    // show the file, which the empty calls confirm below.
    EXPECT_THROW(list.GetDouble(0, 3), platform::Failure);
    SetStringListFlavour(StringListFlavour::Brelko);
    EXPECT_EQ(dialogs.asked()[0].text,
              "Lỗi đọc số thực tại dòng 1, cột 4. Số cột của dòng chỉ là 3 cột, chuỗi như sau: \"A 1 2\" \" Dừng để "
              "xem và sửa không\"?");
    EXPECT_TRUE(window.calls.empty());

    // Its drawing loads report in its status bar, also after the fallback.
    platform::RecordingStatusSink status;
    SetStringListFlavour(StringListFlavour::Companion);
    aStringList dxf;
    dxf.LoadFromFile(testing_support::fixture("common/invalid_utf8.dxf"));
    SetStringListFlavour(StringListFlavour::Brelko);
    EXPECT_FALSE(dxf.UNicode);
    EXPECT_EQ(status.panel(0), "Đã đọc xong tệp tin: " + testing_support::fixture("common/invalid_utf8.dxf"));
}

TEST(AStringList, AutoFormat)
{
    aStringList list;
    list << "P1 1.5 2" << "Point22 10.25 3" << "" << "K 7";
    // The end, 99, lies far past the last line and is cut to the list. Each column is padded to
    // its widest text plus the gap: "Point22" has 7 characters, so the second column starts at 9,
    // and "10.25" puts the third one 7 further on. Empty lines stay, and the last column gets no
    // padding.
    list.AutoFormatSection(0, 99, 2, true);
    EXPECT_EQ(list[0], "P1       1.5    2");
    EXPECT_EQ(list[1], "Point22  10.25  3");
    EXPECT_EQ(list[2], "");
    EXPECT_EQ(list[3], "K        7");

    // 256 columns or more: left as it is.
    QStringList many;
    for (int i = 0; i < 257; ++i)
        many << QString::number(i);
    aStringList wide;
    wide << many.join(' ') << "a  b";
    const QStringList before = wide;
    // One line with too many columns holds back the whole section: "a  b" keeps its two blanks
    // although it could be formatted with a gap of 1. The negative start counts as the first line.
    wide.AutoFormatSection(-5, 10, 1, false);
    EXPECT_EQ(QStringList(wide), before);

    aStringList whole;
    whole << "" << "a 1" << "bb 2" << "";
    // Formatting the whole list also removes the empty lines at its start and end, which the
    // section form leaves in place.
    whole.AutoFormat(1, true);
    EXPECT_EQ(QStringList(whole), QStringList({"a  1", "bb 2"}));
}

TEST(AStringList, EncodingsReadRight)
{
    const QStringList expected = {"Mốc 1  2345.678  1234.5", "Đ1\t12.5\t7,3", "Điểm cao độ 15.20"};
    struct Case {
        const char* file;
        TextEncoding encoding;
    };
    for (const Case& c : {Case{"points_cp1258.txt", TextEncoding::Legacy}, Case{"points_utf8.txt", TextEncoding::Utf8},
                          Case{"points_utf16le.txt", TextEncoding::Utf16LE},
                          Case{"points_utf16be.txt", TextEncoding::Utf16BE}}) {
        SCOPED_TRACE(c.file);
        aStringList list;
        ASSERT_TRUE(list.LoadFromFile(testing_support::fixture(QStringLiteral("common/") + c.file)));
        // True for the code page file too, so for a text file this flag does not tell which
        // encoding was read; Encoding() does. A drawing file that falls back to the code page has
        // it false.
        EXPECT_TRUE(list.UNicode);
        EXPECT_EQ(list.Encoding(), c.encoding);
        ASSERT_EQ(list.Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(nfc(list[i]), expected[i]);
        // Decoded names are whole columns, whatever the encoding.
        EXPECT_EQ(nfc(list.GetString(0, 0)), "Mốc");
        EXPECT_EQ(nfc(list.GetString(1, 0)), "Đ1");
        EXPECT_DOUBLE_EQ(list.GetDouble(0, 2), 2345.678);
        EXPECT_DOUBLE_EQ(list.GetDouble(2, 3), 15.20);
    }
}

TEST(AStringList, SavesBackInTheEncodingItWasReadIn)
{
    QTemporaryDir dir;
    for (const char* name : {"points_cp1258.txt", "points_utf8.txt", "points_utf16le.txt", "points_utf16be.txt"}) {
        SCOPED_TRACE(name);
        const QString source = testing_support::fixture(QStringLiteral("common/") + name);
        aStringList list;
        list.LoadFromFile(source);
        const QString target = dir.filePath(name);
        list.SaveToFile(target);
        QByteArray a, b;
        ASSERT_TRUE(platform::readFile(source, &a));
        ASSERT_TRUE(platform::readFile(target, &b));
        // Equal to the last byte, so the encoding, a byte-order mark if there is one, and the line
        // breaks must all survive the trip through the list.
        EXPECT_EQ(a, b);
    }

    // Text the code page cannot hold goes out as UTF-8 with a mark and reads back equal.
    aStringList list;
    list.LoadFromFile(testing_support::fixture("common/points_cp1258.txt"));
    // The Greek and the Chinese letter have no place in the code page, so this one line changes
    // the encoding of the whole file. SavedEncoding() reports what was written.
    list[2] = "Điểm Ω 北 15.20";
    const QString target = dir.filePath("mixed.txt");
    list.SaveToFile(target);
    EXPECT_EQ(list.SavedEncoding(), TextEncoding::Utf8Bom);
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(target, &bytes));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    aStringList back;
    back.LoadFromFile(target);
    EXPECT_EQ(back[2], "Điểm Ω 北 15.20");
    EXPECT_EQ(nfc(back[0]), "Mốc 1  2345.678  1234.5");

    // A new list writes the code page, with CR LF breaks.
    aStringList fresh;
    fresh << "Mốc 1";
    fresh.SaveToFile(dir.filePath("new.txt"));
    ASSERT_TRUE(platform::readFile(dir.filePath("new.txt"), &bytes));
    // The composed letter goes out as two bytes, the base letter and its tone mark. The literal is
    // split because the following c is a hex digit and would be read into the escape.
    EXPECT_EQ(bytes, QByteArray("M\xF4\xEC" "c 1\r\n"));
}

TEST(AStringList, DxfIsStrictUtf8ThenFallsBack)
{
    aStringList list;
    ASSERT_TRUE(list.LoadFromFile(testing_support::fixture("common/invalid_utf8.dxf")));
    EXPECT_FALSE(list.UNicode);
    EXPECT_EQ(list.Encoding(), TextEncoding::Legacy);
    EXPECT_EQ(nfc(list[5]), "Mốc 1");

    QTemporaryDir dir;
    const QString good = dir.filePath("ok.DXF");
    ASSERT_TRUE(platform::writeFileAtomically(good, "\xEF\xBB\xBF" "0\r\nSECTION\r\n999\r\nM\xE1\xBB\x91" "c\r\n"));
    // The same list object is loaded again after the fallback above, so the flag must return to
    // true and no line of the first file may remain. The byte-order mark is not part of the first
    // line, which reads "0".
    ASSERT_TRUE(list.LoadFromFile(good));
    EXPECT_TRUE(list.UNicode);
    EXPECT_EQ(list[0], "0");
    EXPECT_EQ(list[3], "Mốc");

    // Asked for UTF-16: read as such.
    aStringList u16;
    ASSERT_TRUE(u16.LoadFromFile(testing_support::fixture("common/points_utf16le.txt"), TextEncoding::Utf16LE));
    EXPECT_TRUE(u16.UNicode);
    EXPECT_EQ(u16[1], "Đ1\t12.5\t7,3");

    EXPECT_THROW(list.LoadFromFile(dir.filePath("missing.txt")), platform::Failure);
}

TEST(AStringList, FailedSaveGoesToTheSubstituteAndSaysSoOnce)
{
    QTemporaryDir dir;
    const QString blocked = dir.filePath("no-such-folder/out.txt"); // its folder does not exist
    // The folder "user" does not exist yet in the fresh temporary folder, so the redirected save
    // has to make it before it can write.
    const QString substitute = dir.filePath("user/out.txt");
    QStringList redirected;
    // Both hooks refer to local variables of this test, so the earlier ones are kept here and must
    // be back in place before the test ends.
    auto oldProvider = SetSubstitutePathProvider([&](const QString&) { return substitute; });
    auto oldListener = SetRedirectedSaveListener([&](const QString& s) { redirected << s; });
    // The count decides whether a redirected save is announced, and it outlives a single list, so
    // it starts from a known value here.
    RedirectedSaveCount = 0;
    ScriptedDialogs dialogs;

    aStringList list;
    list << "P1 1 2";
    list.SaveToFile(blocked);
    EXPECT_TRUE(QFile::exists(substitute));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith("Không thể ghi vào tệp: [" + blocked
                                                    + "], Có thể Windows không cho phép ghi vào thư mục: "));
    EXPECT_TRUE(dialogs.asked()[0].text.endsWith("\"Chuyển ghi vào thư mục: " + QDir::toNativeSeparators(dir.filePath("user"))
                                                 + "\"!"));
    EXPECT_EQ(redirected, QStringList({substitute}));

    // The next redirected save in the run is not announced again.
    list.SaveToFile(blocked);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(RedirectedSaveCount, 2);

    // A report redirected becomes the current report.
    const QString rtfSubstitute = dir.filePath("user/report.rtf");
    SetSubstitutePathProvider([&](const QString&) { return rtfSubstitute; });
    list.SaveToFile(dir.filePath("no-such-folder/report.rtf"));
    EXPECT_EQ(CurrentReportPath, rtfSubstitute);

    // A good save resets the count.
    list.SaveToFile(dir.filePath("good.txt"));
    EXPECT_EQ(RedirectedSaveCount, 0);

    // No substitute: nothing is written, the user is told every time and the
    // command ends.
    SetSubstitutePathProvider([](const QString&) { return QString(); });
    // Without a substitute the save ends the command with an Abort instead of counting silently:
    // two tries add two boxes to the one shown for the first redirected save, three in all.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(list.SaveToFile(blocked), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 3u);
    EXPECT_TRUE(dialogs.asked()[2].text.endsWith("\"Xem lại trước khi thực hiện lại\"!"));

    // The two-argument save reports to its caller.
    EXPECT_THROW(list.SaveToFile(blocked, TextEncoding::Utf8), platform::Failure);

    SetSubstitutePathProvider(oldProvider);
    SetRedirectedSaveListener(oldListener);
}

TEST(AStringList, SaveWithoutByteOrderMarkReportsProgress)
{
    platform::RecordingStatusSink status;
    QTemporaryDir dir;
    aStringList list;
    list << "Điểm 1" << "P2";
    const QString path = dir.filePath("a.txt");
    list.SaveToFileNoBOM(path);
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(path, &bytes));
    // A new list would otherwise write the code page; this save writes UTF-8 in any case, with no
    // mark in front and a CR LF after the last line too.
    EXPECT_EQ(bytes, QString("Điểm 1\r\nP2\r\n").toUtf8());
    EXPECT_EQ(status.panel(3), "Quá trình ghi dữ liệu đã kết thúc");
    EXPECT_EQ(status.maximum(), 0);
    EXPECT_GE(status.pumps(), 2);
    EXPECT_THROW(list.SaveToFileNoBOM(dir.filePath("none/a.txt")), platform::Failure);
    EXPECT_EQ(status.panel(3), "Quá trình ghi dữ liệu đã kết thúc");
}

TEST(AStringList, TextKeepsLineBreaksAsRead)
{
    aStringList list;
    list.SetText(u"a\nb");
    EXPECT_EQ(list.Count(), 2);
    // No break is added after the last line when the text had none, so a text of one break style
    // comes back unchanged.
    EXPECT_EQ(list.Text(), "a\nb");
    list.SetText(u"a\r\nb\r\n");
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");
    list.SetText(u"x\ry");
    EXPECT_EQ(QStringList(list), QStringList({"x", "y"}));
    // every break style in one text, empty lines between
    list.SetText(u"a\r\rb\r\n\nc\n\rd\r");
    // A CR LF is one break, but LF CR is two, so the text after c gives an empty line before d.
    // The list does not keep a break for each line: the text below is joined with CR, the first
    // break met.
    EXPECT_EQ(QStringList(list), QStringList({"a", "", "b", "", "c", "", "d"}));
    EXPECT_EQ(list.Text(), "a\r\rb\r\rc\r\rd\r");
    list.SetText(u"\n\r\n");
    EXPECT_EQ(QStringList(list), QStringList({"", ""}));
    // No text means no lines at all, not one empty line.
    list.SetText(u"");
    EXPECT_EQ(list.Count(), 0);
}

TEST(AStringList, CodePageLinesOfPlainLettersReadAsTheOthers)
{
    // plain ASCII lines and lines with the code page's tone marks, in each
    // break style, through the UTF-16 reading too
    QTemporaryDir dir;
    const QByteArray bytes = "P1 12.5 7\r\nM\xF4\xEC" "c 3\nabcdefgh ijklmnop\rx\xD2y\n";
    const QString path = dir.filePath("cp.txt");
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
    aStringList list;
    ASSERT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.Encoding(), TextEncoding::Legacy);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], "P1 12.5 7");
    EXPECT_EQ(nfc(list[1]), QString::fromUtf8("Mốc 3"));
    EXPECT_EQ(list[2], "abcdefgh ijklmnop");
    EXPECT_EQ(list[3], platform::decodeWindows1258("x\xD2y"));
    EXPECT_EQ(list.Text().toLatin1().left(11), "P1 12.5 7\r\n");
    // lines of scattered high bytes and tone marks, at the start, after
    // ASCII runs of every length about the copying step, read as the code
    // page's decoder reads each line whole
    QByteArray mixed;
    QList<QByteArray> lines;
    uint32_t seed = 12345;
    for (int k = 0; k < 400; ++k) {
        QByteArray line;
        const int length = k % 70;
        for (int c = 0; c < length; ++c) {
            seed = seed * 1103515245u + 12345u;
            // Six picks in ten are a plain letter, two a tone mark and two a byte with the high
            // bit set. The shift leaves 16 bits, so the value stays positive as an int.
            const int pick = int(seed >> 16) % 10;
            const char tones[] = "\xCC\xEC\xD2\xDE\xF2";
            line += pick < 6 ? char('a' + (seed >> 8) % 26)
                  : pick < 8 ? tones[(seed >> 20) % 5]
                             : char(0x80 | ((seed >> 12) & 0x7F));
            if (line.endsWith('\r') || line.endsWith('\n'))
                line.chop(1);
        }
        // Every seventh line is replaced by a mark after a run of 0 to 39 plain letters, then a
        // second mark after a run of 0 to 18. With a run of 0 the mark stands at the very start of
        // the line, where there is no letter before it to join.
        if (k % 7 == 0)
            line = QByteArray(k % 40, 'x') + "\xEC" + QByteArray(k % 19, 'y') + "\xCC";
        lines << line;
        mixed += line + "\n";
    }
    const QString mixedPath = dir.filePath("mixed.txt");
    ASSERT_TRUE(platform::writeFileAtomically(mixedPath, mixed));
    aStringList read;
    ASSERT_TRUE(read.LoadFromFile(mixedPath));
    ASSERT_EQ(read.Encoding(), TextEncoding::Legacy);
    ASSERT_EQ(read.Count(), lines.size());
    for (int k = 0; k < lines.size(); ++k)
        EXPECT_EQ(read[k], platform::decodeWindows1258(lines[k])) << k;

    aStringList wide;
    QByteArray utf16;
    // Low byte first and no mark in front, so nothing in the file tells its encoding and the load
    // below has to name it.
    for (QChar c : QString::fromLatin1("a\r\nb\rc\n\nd"))
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    const QString widePath = dir.filePath("wide.txt");
    ASSERT_TRUE(platform::writeFileAtomically(widePath, utf16));
    ASSERT_TRUE(wide.LoadFromFile(widePath, TextEncoding::Utf16LE));
    EXPECT_EQ(QStringList(wide), QStringList({"a", "b", "c", "", "d"}));
}

// The lines of a decoded text, cut a character at a time at CR LF, LF and CR.
QStringList plainLines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        out << text.mid(start, i - start);
        // The LF of a CR LF is stepped over, so the pair ends one line and leaves no empty one
        // behind it.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own, but a text that ends in a break gets no
    // empty line added: "a\n" is one line, "a\n\n" is two.
    if (start < text.size())
        out << text.mid(start);
    return out;
}

TEST(AStringList, EveryEncodingReadsRandomBytesAsTheWholeTextDecoded)
{
    // Random files (plain letters, high bytes, the code page's tone marks,
    // UTF-8 letters, breaks of every style) read by the rule and forced into
    // each encoding, under each code page setting: every line is the line of
    // the whole file decoded in the encoding the list took.
    QTemporaryDir dir;
    const QString path = dir.filePath("random.txt");
    uint32_t seed = 77;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    // The first eight pieces are plain ASCII; the files meant to be valid UTF-8 draw from those
    // alone, so the order of this table matters.
    const QByteArray pieces[] = {"a", "Z", "7", " ", ".", "\r", "\n", "\r\n", "\xCC", "\xEC", "\xD2", "\xDE", "\xF2",
                                 "\xC3", "\xF4", "\xD0", "\x80", "\xFF", "\x00", "\xE1\xBB\x91", "\xC3\xA9", "\xEF\xBB\xBF"};
    const QString saved = platform::legacyCodePage();
    for (const char* codePage : {"windows-1258", "cp1258", "windows-1252", "no-such-page"}) {
        platform::setLegacyCodePage(QString::fromLatin1(codePage));
        for (int file = 0; file < 40; ++file) {
            QByteArray bytes;
            const bool plain = file % 4 == 0;   // valid UTF-8 by the rule
            const int length = file % 10 == 9 ? 20000 : int(next() % 600);
            const int run = 1 + int(next() % 40); // plain letters between others
            while (bytes.size() < length) {
                // A piece comes once in `run` steps on average: a run of 1 gives pieces only, a
                // run of 40 long stretches of plain letters with a piece now and then.
                if (next() % unsigned(run) != 0)
                    bytes += char('a' + next() % 26);
                else
                    bytes += plain ? pieces[next() % 8] : pieces[next() % std::size(pieces)];
            }
            if (file % 8 == 3)
                bytes.prepend("\xEF\xBB\xBF");
            ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
            for (int mode = 0; mode < 6; ++mode) {
                SCOPED_TRACE(std::string(codePage) + " file " + std::to_string(file) + " mode " + std::to_string(mode));
                aStringList list;
                const TextEncoding forced[] = {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                                               TextEncoding::Utf16BE, TextEncoding::Legacy};
                ASSERT_TRUE(mode == 0 ? list.LoadFromFile(path) : list.LoadFromFile(path, forced[mode - 1]));
                // The reference is decoded in the encoding the list reports after the load, not in
                // the one asked for, so the same check serves mode 0, where the rule chooses. The
                // legacy code page set above applies to both sides.
                const QStringList want = plainLines(platform::decodeAs(bytes, list.Encoding()));
                ASSERT_EQ(list.Count(), want.size());
                for (int k = 0; k < want.size(); ++k)
                    ASSERT_EQ(list[k], want[k]) << k;
            }
        }
    }
    // The code page setting is shared by the whole program, and later tests decode by it.
    platform::setLegacyCodePage(saved);
}

TEST(AStringList, BigFilesReadInBlocksAsWhole)
{
    // Over the block size, with lines of every break style and a long line
    // that spans blocks; the same lines as when read whole.
    QTemporaryDir dir;
    QByteArray bytes;
    QStringList expected;
    // The line is 9 MiB and the file at least 12 MiB, both larger than the blocks a load reads.
    const QByteArray longLine(9 << 20, 'x');
    int i = 0;
    while (bytes.size() < (12 << 20)) {
        const QByteArray line = "P" + QByteArray::number(i) + " M\xF4\xEC" "c " + QByteArray::number(i * 0.25);
        bytes += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        expected << QString::fromUtf8("P%1 Mốc %2").arg(i).arg(i * 0.25);
        if (i == 1000) {
            bytes += longLine + "\r\n";
            expected << QString::fromLatin1(longLine);
        }
        ++i;
    }
    // Without a break at its end, so the last line must come from what is left over after the
    // final block.
    bytes += "last";
    expected << "last";
    const QString path = dir.filePath("big.txt");
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
    aStringList list;
    ASSERT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.Encoding(), TextEncoding::Legacy);
    ASSERT_EQ(list.Count(), expected.size());
    // A sample of every 997th line keeps the comparison short. The long line at 1001 is not among
    // them and is checked by its length below.
    for (int k = 0; k < list.Count(); k += 997)
        EXPECT_EQ(nfc(list[k]), expected[k]) << k;
    EXPECT_EQ(list[1001].size(), longLine.size());
    EXPECT_EQ(list.last(), "last");

    // UTF-8 of the same size, with a mark.
    const QByteArray utf8 = "\xEF\xBB\xBF" + QString("Điểm 1\r\n").repeated(1 << 20).toUtf8();
    ASSERT_TRUE(platform::writeFileAtomically(path, utf8));
    ASSERT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.Encoding(), TextEncoding::Utf8Bom);
    EXPECT_EQ(list.Count(), 1 << 20);
    // held at its count of lines, not grown by doubling from a guess
    EXPECT_LE(list.capacity(), list.size() + 1);
    EXPECT_EQ(list[0], "Điểm 1");
    list.SaveToFile(path);
    QByteArray back;
    ASSERT_TRUE(platform::readFile(path, &back));
    // Compared inside EXPECT_TRUE so that a failure does not print both arrays, each about 11 MB.
    EXPECT_TRUE(back == utf8);
}

TEST(AStringList, ListTextCutsIntoTheLinesALoadHolds)
{
    // Random files as above, with every byte-order mark and under each code
    // page setting, named as text and as ".DXF", and one over the size a
    // load reads in blocks: the list text's lines are the loaded list's.
    QTemporaryDir dir;
    uint32_t seed = 1234;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    const QByteArray pieces[] = {"a", "Z", "7", " ", ".", "\r", "\n", "\r\n", "\xCC", "\xEC", "\xD2", "\xDE", "\xF2",
                                 "\xC3", "\xF4", "\xD0", "\x80", "\xFF", "\x00", "\xE1\xBB\x91", "\xC3\xA9", "\xEF\xBB\xBF"};
    const QByteArray marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    // Loads one file both ways, into the list and as a single text cut by forEachLine, and
    // compares line by line. A failed ASSERT leaves just this lambda, so the loops that call it go
    // on with the next file.
    auto same = [&](const QString& path) {
        aStringList list;
        ASSERT_TRUE(list.LoadFromFile(path));
        QString text;
        ASSERT_TRUE(LoadListText(path, &text));
        QStringList got;
        platform::forEachLine(text, [&](int, QStringView line) { got << line.toString(); });
        ASSERT_EQ(got.size(), list.Count());
        for (int k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k], list[k]) << k;
    };
    const QString saved = platform::legacyCodePage();
    for (const char* codePage : {"windows-1258", "cp1258", "windows-1252", "no-such-page"}) {
        platform::setLegacyCodePage(QString::fromLatin1(codePage));
        for (int file = 0; file < 48; ++file) {
            QByteArray bytes = marks[file % 4];
            const bool plain = file % 5 == 0;
            const int length = file % 12 == 11 ? 20000 : int(next() % 600);
            const int run = 1 + int(next() % 40);
            while (bytes.size() < length) {
                if (next() % unsigned(run) != 0)
                    bytes += char('a' + next() % 26);
                else
                    bytes += plain ? pieces[next() % 8] : pieces[next() % std::size(pieces)];
            }
            for (const char* name : {"random.txt", "random.DXF"}) {
                SCOPED_TRACE(std::string(codePage) + " file " + std::to_string(file) + " " + name);
                const QString path = dir.filePath(QString::fromLatin1(name));
                ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
                same(path);
            }
        }
        // The smallest files: nothing, one break, two breaks of different styles, and a line
        // followed by an empty one.
        for (const QByteArray& empty : {QByteArray(), QByteArray("\n"), QByteArray("\r\n\r"), QByteArray("a\n\n")}) {
            ASSERT_TRUE(platform::writeFileAtomically(dir.filePath("edge.txt"), empty));
            same(dir.filePath("edge.txt"));
        }
    }
    platform::setLegacyCodePage(saved);
    QByteArray big;
    // Each round adds a line with a tone mark and two empty lines, so breaks of all three styles
    // are spread over the whole file and can fall on the edge of a block.
    while (big.size() < (9 << 20))
        big += "P" + QByteArray::number(big.size()) + " M\xF4\xEC" "c\r\n\n\r";
    ASSERT_TRUE(platform::writeFileAtomically(dir.filePath("big.txt"), big));
    same(dir.filePath("big.txt"));
}

// The text list reads a file as a loaded list does: every accessor on every
// line and column gives the same value and asks the same question (No goes
// on, Yes shows the file at the same line and abandons); a line outside
// fails; a flood of empty lines costs its text and little more.
// The encoding a load takes (a reader's later save writes in it) is the one
// a loaded list takes: a byte-order mark, then valid UTF-8, then the code page.
TEST(ALineText, TakesTheEncodingALoadedListTakes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("coded.txt");
    // In order: valid UTF-8, a byte that is not valid UTF-8, a UTF-8 mark, a UTF-16 mark, plain
    // ASCII and an empty file. The UTF-16 case gives its length, 10, because its zero bytes would
    // otherwise end the literal.
    const QByteArray cases[] = {"K1 1.5\r\n\xC4\x90" "C1 2\r\n", "K1 1.5\r\n\xD0" "C1 2\r\n", "\xEF\xBB\xBF" "K1 1.5\r\n",
                                QByteArray("\xFF\xFEK\0001\0\r\0\n\0", 10), "plain 1 2\n", ""};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
        aStringList list;
        ASSERT_TRUE(list.LoadFromFile(path));
        aLineText text;
        ASSERT_TRUE(text.LoadFromFile(path));
        EXPECT_EQ(text.Encoding(), list.Encoding());
        EXPECT_EQ(text.Count(), list.Count());
        // Text set directly comes from no file, so the encoding of the previous load must not stay
        // behind.
        text.SetText(QStringLiteral("a\nb"));
        EXPECT_EQ(text.Encoding(), platform::TextEncoding::Legacy);
    }
}

TEST(ALineText, ReadsAsALoadedListWithoutAStringALine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.txt");
    const QByteArray bytes = "P1  12.5\t7,3\r\n\r\n1,5\nK1 12a 7\r\xC4\x90" "C1 (5) 99999999999\r\nP9 1.5;\r\n"
                             "P8 (12) 7,\r\n\r\r\n  X 2345678.123456789  \n\t\n(a b) [c] 1e3";
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
    SetLogFileName(QString());
    aStringList list;
    ASSERT_TRUE(list.LoadFromFile(path));
    aLineText text;
    ASSERT_TRUE(text.LoadFromFile(path));
    ASSERT_EQ(text.Count(), list.Count());
    struct Read {
        std::vector<QString> values;
        std::vector<QString> asked;
        std::vector<int> shownAt;
    };
    // Runs the same reads on either class, which works because both have the same accessor names.
    // The dialogs and the window are made anew for each run, so the questions of one class cannot
    // mix with those of the other.
    const auto readAll = [&](auto& l, bool yes) {
        Read r;
        ScriptedDialogs dialogs;
        RecordingWindow window;
        for (int m = 0; m < l.Count(); ++m) {
            r.values.push_back(l.at(m));
            r.values.push_back(QString::number(l.NumberOfColumn(m)) + "/" + QString::number(l.NumberOfColumnDC(m)));
            // Five columns go past the end of most of these lines, so the questions about missing
            // columns are compared as well as the values.
            for (int c = 0; c < 5; ++c) {
                const auto each = [&](auto read) {
                    if (yes)
                        dialogs.queue(DialogAnswer::Yes);
                    try {
                        // An abandoned read is recorded as a value too, so both classes must fail
                        // at the same place with the same message.
                        r.values.push_back(read());
                    } catch (const platform::Failure& f) {
                        r.values.push_back("abandoned: " + f.message());
                    }
                    // A Yes that was not used, because the read asked nothing, is dropped here;
                    // otherwise it would answer the question of a later read.
                    while (dialogs.pending())
                        dialogs.clear();
                };
                each([&] { return l.GetString(m, c); });
                each([&] { return l.GetString1(m, c); });
                each([&] { return l.GetStringDC(m, c); });
                // Seventeen significant digits tell any two doubles apart, so equal texts mean
                // equal values.
                each([&] { return QString::number(l.GetDouble(m, c), 'g', 17); });
                each([&] { return QString::number(l.GetDoubleDC(m, c), 'g', 17); });
                each([&] { return QString::number(l.GetInteger(m, c)); });
                each([&] { return QString::number(l.GetInteger64(m, c)); });
                each([&] { return QString::number(l.GetIntegerDC(m, c)); });
                for (const auto& a : dialogs.asked())
                    r.asked.push_back(a.text);
                dialogs.clear();
            }
        }
        for (const auto& call : window.calls)
            r.shownAt.push_back(call.line);
        return r;
    };
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "answered Yes" : "answered No");
        const Read want = readAll(list, yes), got = readAll(text, yes);
        ASSERT_EQ(got.values.size(), want.values.size());
        for (size_t k = 0; k < want.values.size(); ++k)
            EXPECT_EQ(got.values[k].toStdString(), want.values[k].toStdString()) << k;
        EXPECT_EQ(got.asked, want.asked);
        EXPECT_EQ(got.shownAt, want.shownAt);
        // Guards against an empty comparison: questions must have been asked, and the window must
        // have been used exactly when the answer was Yes.
        EXPECT_FALSE(want.asked.empty());
        EXPECT_EQ(yes, !want.shownAt.empty());
    }
    EXPECT_THROW(text.at(text.Count()), platform::Failure);
    EXPECT_THROW(text.GetString(-1, 0), platform::Failure);

    // A line, then 2,000,000 breaks that each end an empty line, then a line without a break:
    // 2,000,002 lines in 2,000,012 bytes, the last at index 2,000,001.
    QByteArray flood = "A 1 2\r\n";
    flood += QByteArray(2000000, '\n');
    flood += "B 3 4";
    ASSERT_TRUE(platform::writeFileAtomically(path, flood));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Read after the flood is built, so the difference below covers the load and not the test's
    // own data.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    aLineText big;
    ASSERT_TRUE(big.LoadFromFile(path));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // Eight bytes for each byte of the file, about 16 MB here. Text in UTF-16 takes two of them,
    // and the rest must cover the line positions and the reading itself.
    EXPECT_LT(peak / double(flood.size()), 8.0) << peak / 1048576 << " MB";
    ASSERT_EQ(big.Count(), 2000002);
    EXPECT_DOUBLE_EQ(big.GetDoubleDC(2000001, 2), 4.0);
    EXPECT_EQ(big.GetString(0, 0), "A");
}
