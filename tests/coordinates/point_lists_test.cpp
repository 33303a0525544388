/*
 * Checks how point lists in text files become grid rows. LoadFiletoado reads a result list with
 * its station legs into a grid laid out beforehand by SetResultGridLayout, and LoadXYHgoc reads
 * known points and counts the lines it passes over. Row 0 is the heading in both, so a list of n
 * kept lines gives n + 1 rows. One test also bounds the heap used on a very large file, and is
 * skipped where the heap cannot be counted.
 */
#include "coordinates/point_lists.h"
#include "coordinate_test_util.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

using namespace coordinates;

TEST(PointLists, ControlPointClassesByName)
{
    // The near misses matter most here: DC without a number is class 0 while DC12 is class 1, and
    // 12 is class 0 while 105 and 12A are class 2.
    const struct {
        const char* name;
        int cls;
    } cases[] = {{"DC12", 1}, {"GPS7", 2}, {"105", 2}, {"12", 0}, {"12A", 2}, {"K1", 0}, {"DC", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ControlPointClass(QString::fromLatin1(c.name)), c.cls) << c.name;
}

TEST(PointLists, ResultFileIntoTheGridOldRowsCleared)
{
    QTemporaryDir dir;
    const QString xyz = dir.filePath(QStringLiteral("a.xyz"));
    // Fields are split at tabs here, so a code with blanks such as NHA CAP 4 stays in one cell,
    // and the padding after P1 has to be trimmed off.
    coordtest::writeText(xyz, QStringLiteral("P1        \t1000.000\t2100.000\t10.000\tNHA CAP 4\r\n"
                                             "13\t1000.000\t2000.000\t10.000\tDC12\t*\r\n"
                                             "NOI TRAM MAY\r\n"
                                             "K1\tK2\t1000.000\t2000.000\t1100.000\t2000.000\r\n"));
    platform::GridModel g(9, 100);
    SetResultGridLayout(g);
    // Row 50 lies beyond the four lines of the file, so this text must go when the grid shrinks to
    // 5 rows.
    g.setCell(1, 50, QStringLiteral("stale"));
    ASSERT_TRUE(LoadFiletoado(g, xyz));
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("10.000"));
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("NHA CAP 4"));
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("DC12"));
    bool ticked = false;
    // DC12 is a class 1 name, and its tick is expected in column 7.
    EXPECT_TRUE(g.getCheckBoxState(7, 2, &ticked));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("NOI TRAM MAY"));
    // A leg row uses column 6 for its sixth field, the Y of the second station, where point rows
    // have a check box.
    EXPECT_EQ(g.cell(6, 4), QStringLiteral("2000.000"));
    EXPECT_FALSE(LoadFiletoado(g, dir.filePath(QStringLiteral("none.xyz"))));

    const QString xy = dir.filePath(QStringLiteral("b.xy"));
    // This list has no height: the fourth field is the code and goes to column 5, and column 4
    // must not keep the 10.000 of the load before.
    coordtest::writeText(xy, QStringLiteral("P1 1 2 COT\n"));
    ASSERT_TRUE(LoadFiletoado(g, xy));
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("COT"));
    EXPECT_TRUE(g.cell(4, 1).isEmpty());
}

// A short list shows every line as its row, the blank and one-word lines too.
TEST(PointLists, AShortListKeepsARowForEachLine)
{
    QTemporaryDir dir;
    const QString xyz = dir.filePath(QStringLiteral("s.xyz"));
    coordtest::writeText(xyz, QStringLiteral("P1 1000 2000 10\r\n\r\nw\r\nP2 1100 2000 11\r\n\r\n"));
    platform::GridModel g(9, 2);
    SetResultGridLayout(g);
    ASSERT_TRUE(LoadFiletoado(g, xyz));
    ASSERT_EQ(g.rowCount(), 6);
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(g.cell(0, r), QString::number(r));
        bool ticked = true;
        // The return value tells whether the cell has a check box at all, so blank lines must get
        // one too; the tick itself is not checked.
        EXPECT_TRUE(g.getCheckBoxState(6, r, &ticked)) << r;
    }
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("w"));
    EXPECT_EQ(g.cell(1, 4), QStringLiteral("P2"));
}

// Floods of 400,000 empty and 400,000 one-word lines, inside the points, among
// the station legs and at the end: the grid holds the rows of the file without
// them, each point with its line's number, and the read holds little more
// than the file's text (a list entry and a grid row with three check boxes
// for each line were 40 times the file).
TEST(PointLists, AFloodOfEmptyAndOneWordLinesGrowsNoRows)
{
    const QByteArray flood = coordtest::emptyAndOneWordFlood();
    const QStringList lines{"P1\t1000.000\t2100.000\t10.000\tNHA CAP 4", "13\t1000.000\t2000.000\t10.000\tDC12\t*",
                            "NOI TRAM MAY", "K1\tK2\t1000.000\t2000.000\t1100.000\t2000.000",
                            "K2\tK3\t1100.000\t2000.000\t1200.000\t2000.000"};
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.xyz")), flooded = dir.filePath(QStringLiteral("flood.xyz"));
    coordtest::writeText(plain, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QByteArray bytes;
    // The flood goes in before the second point and before the second leg, and once more after the
    // last line.
    for (int i = 0; i < lines.size(); ++i)
        bytes += (i == 1 || i == 4 ? flood : QByteArray()) + lines[i].toUtf8() + "\r\n";
    bytes += flood;
    {
        QFile f(flooded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    platform::GridModel want(9, 2), got(9, 2);
    SetResultGridLayout(want);
    SetResultGridLayout(got);
    ASSERT_TRUE(LoadFiletoado(want, plain));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Read straight after the restart, this is the level already in use, including both grids and
    // the test's own bytes; the difference is what the load added.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(LoadFiletoado(got, flooded));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    ASSERT_EQ(got.rowCount(), want.rowCount());
    const int F = 800000;
    const int lineNumbers[] = {1, F + 2, F + 3, F + 4, 2 * F + 5};
    for (int r = 1; r < want.rowCount(); ++r) {
        EXPECT_EQ(got.cell(0, r), QString::number(lineNumbers[r - 1])) << r;
        for (int c = 1; c < want.columnCount(); ++c)
            EXPECT_EQ(got.cell(c, r), want.cell(c, r)) << c << ", " << r;
        // The return values are compared as well as the ticks, since leg rows need not have check
        // boxes where point rows do.
        for (int c = 6; c < 9; ++c) {
            bool a = false, b = false;
            EXPECT_EQ(got.getCheckBoxState(c, r, &a), want.getCheckBoxState(c, r, &b)) << c << ", " << r;
            EXPECT_EQ(a, b) << c << ", " << r;
        }
    }
    bool dc = false;
    EXPECT_TRUE(got.getCheckBoxState(7, 2, &dc));
    EXPECT_TRUE(dc);

    // The same file as known points: its lines of three fields or more.
    platform::GridModel known(6, 2);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long start = test_support::heapKb(test_support::Heap::Peak);
    int skipped = 0;
    ASSERT_TRUE(LoadXYHgoc(known, flooded, &skipped));
    const double knownPeak = double(test_support::heapKb(test_support::Heap::Peak) - start) * 1024;
    EXPECT_LT(knownPeak / double(bytes.size()), 6.0) << knownPeak / 1048576 << " MB";
    // The heading and five lines: the marker has three words and so counts as a line of three
    // fields.
    EXPECT_EQ(known.rowCount(), 6);
    EXPECT_EQ(known.cell(1, 5), QStringLiteral("K2"));
    // Each of the three floods adds its 400,000 one-word lines to the count; empty lines are not
    // counted.
    EXPECT_EQ(skipped, 3 * 400000);
}

TEST(PointLists, KnownPointsFromCommaSeparatedText)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("k.csv"));
    coordtest::writeText(csv, QStringLiteral("K1,1000.5,2000.25,12.3\nbad line\n\nK2,1100,2000\n"));
    platform::GridModel g(6, 30);
    // Set beforehand so that the false expected below can come from nothing but the load.
    g.setModified(true);
    int skipped = 0;
    ASSERT_TRUE(LoadXYHgoc(g, csv, &skipped));
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("12.3"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("K2"));
    // The two-word line is counted, the empty one is not, and K2 is accepted without a height.
    EXPECT_EQ(skipped, 1);
    EXPECT_FALSE(g.modified());
    coordtest::writeText(csv, QStringLiteral("a b\n"));
    ASSERT_TRUE(LoadXYHgoc(g, csv));
    // A file with no usable line still loads with success, and the grid keeps one row under the
    // heading.
    EXPECT_EQ(g.rowCount(), 2);
}
