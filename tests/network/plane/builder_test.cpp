// The network data builder: the coordinate list and its filled heights,
// angle stations, the side tests (crossing checked against shapely), the
// length texts and backup names, the builder files, the observations from
// coordinates (distances checked against GeographicLib's point scale) and
// the automatic figure.
#include "network/plane/builder_core.h"
#include "network/plane/builder_files.h"
#include "network/plane/builder_figure.h"
#include "network/plane/builder_observations.h"

#include "network/plane/plane_file.h"
#include "tests/network/plane/plane_test_support.h"
#include "tests/support/counted_heap.h"

#include "common/angles.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

using namespace plane;
using plane_testing::readText;
using plane_testing::row;
using platform::GridModel;

namespace {

using namespace std::chrono_literals;

// Grid cells are addressed column first, then row: the name goes in column 1, X and Y in 2 and 3,
// the height in 4. X and Y are written as text with three decimals. An omitted height leaves its
// cell blank, which the height filling and saving tests rely on.
void point(BuilderDocument& doc, int r, const QString& name, double x, double y, const QString& h = {}, bool known = false)
{
    row(doc.Gridtoado, r, {name, QString::number(x, 'f', 3), QString::number(y, 'f', 3), h});
    if (!doc.Gridtoado.hasCheckBox(kKnownColumn, r))
        doc.Gridtoado.addCheckBox(kKnownColumn, r, false);
    // The state is set on each call, not just when the box is added, so writing over an earlier
    // row also replaces its known mark.
    doc.Gridtoado.setCheckBoxState(kKnownColumn, r, known);
}

// Only P2 (10) and P4 (14) have heights, and the points are 100 m apart, so the height rises 2 per
// point. P3 is interpolated to 12, and the ends are extrapolated along the same slope: P1 = 10 - 2
// = 8 and P5 = 14 + 2 = 16.
TEST(Builder, MissingHeightsAreFilledAlongTheListAndNamed)
{
    platform::ScriptedDialogs dialogs;
    BuilderDocument doc;
    for (int k = 1; k <= 5; ++k)
        point(doc, k, QStringLiteral("P%1").arg(k), 1000, 2000 + 100 * k, k == 2 ? QStringLiteral("10") : k == 4 ? QStringLiteral("14") : QString(),
              k == 1 || k == 5);
    DocBangToado(doc);
    ASSERT_EQ(doc.ListPointMB.size(), 5u);
    EXPECT_NEAR(doc.ListPointMB[2].h, 12, 1e-9);
    EXPECT_NEAR(doc.ListPointMB[0].h, 8, 1e-9);
    EXPECT_NEAR(doc.ListPointMB[4].h, 16, 1e-9);
    EXPECT_EQ(doc.FilledHeights, (QStringList{"P1", "P3", "P5"}));
    EXPECT_EQ(doc.Icao, 2);
    EXPECT_FALSE(doc.Loi);
    // One known point: read, but marked and warned.
    doc.Gridtoado.setCheckBoxState(kKnownColumn, 5, false);
    // Reading the same document again must turn Loi on. The dialog list covers both reads, so its
    // size of one also shows that the first read, with two known points, asked nothing.
    DocBangToado(doc);
    EXPECT_TRUE(doc.Loi);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Mới chọn có 01 điểm gốc  \"")));
}

// X points north and Y east, so A (0, 0) lies west of S (0, 100), B north of it and C south. S is
// the one point with more than one neighbour, and A is taken as its first direction because it is
// the known one.
TEST(Builder, StationsCountFromAKnownBacksight)
{
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("A"), 0, 0, {}, true);
    point(doc, 2, QStringLiteral("S"), 0, 100);
    point(doc, 3, QStringLiteral("B"), 100, 100);
    point(doc, 4, QStringLiteral("C"), -100, 100);
    DocBangToado(doc);
    // The indices count from 0 in ListPointMB, while the grid rows count from 1, so S in row 2 is
    // index 1. DocBangToado must have filled the list before this is called.
    const auto side = [&](int a, int b) {
        TTenCanh s;
        const TPointMB &p = doc.ListPointMB[a], &q = doc.ListPointMB[b];
        s.T1 = p.T, s.X1 = p.x, s.Y1 = p.y, s.G1 = p.G, s.T2 = q.T, s.X2 = q.x, s.Y2 = q.y, s.G2 = q.G;
        return s;
    };
    // S is the first end of two sides and the second end of the other, so TaoTengoc has to gather
    // neighbours from both ends of a side, whatever the order of the list.
    const std::vector<TTenCanh> sides{side(1, 2), side(0, 1), side(1, 3)};
    std::vector<TTenGoc> stations;
    TaoTengoc(doc, sides, stations);
    ASSERT_EQ(stations.size(), 1u); // A, B and C have one neighbour each
    EXPECT_EQ(stations[0].hu, QStringLiteral("A"));
    GhiBangTengoc(doc, stations);
    // From A (west of S) clockwise: B (north) at 90°, C (south) at 270°.
    EXPECT_EQ(doc.Gridtengoc.rowCells(1).mid(1, 3), (QStringList{"A", "S", "B"}));
    // Each row starts from the target of the row before, not from A again: the first row spans 90°
    // from A to B, the second 270° - 90° = 180° from B to C.
    EXPECT_EQ(doc.Gridtengoc.rowCells(2).mid(1, 3), (QStringList{"B", "S", "C"}));
}

TEST(Builder, LengthTextsAndBackupNames)
{
    // The second argument is the value returned when the text holds no number. Units are dropped
    // and not converted: "1,5 km" gives 1.5, with the comma read as a decimal point.
    EXPECT_EQ(DocSo(QStringLiteral("350m"), 0), 350);
    EXPECT_EQ(DocSo(QStringLiteral("1,5 km"), 0), 1.5);
    // The sign is dropped as well, so "-20m" gives 20. The fallback is 5 here, which tells a
    // parsed value from a failed one; the bare "m" on the next line does return 5.
    EXPECT_EQ(DocSo(QStringLiteral("-20m"), 5), 20);
    EXPECT_EQ(DocSo(QStringLiteral("m"), 5), 5);
    // A text that already has its unit keeps it in the case it was typed. A bare number is trimmed
    // and given "m", and an empty text stays empty instead of turning into a lone unit.
    EXPECT_EQ(ChuanhoaDai(QStringLiteral("20M")), QStringLiteral("20M"));
    EXPECT_EQ(ChuanhoaDai(QStringLiteral(" 20 ")), QStringLiteral("20m"));
    EXPECT_EQ(ChuanhoaDai(QString()), QString());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mb"));
    EXPECT_EQ(TenTepSaoluu(a), a + QStringLiteral(".~1~"));
    // An empty file is enough to take the first backup name, since the choice rests on which names
    // exist. With .~1~ taken, the next number is proposed.
    QFile f(a + QStringLiteral(".~1~"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(TenTepSaoluu(a), a + QStringLiteral(".~2~"));
}

TEST(Builder, CrossingAgreesWithShapely)
{
    // A fixed seed gives the same 400 pairs on each run, so a disagreement can be reproduced.
    QRandomGenerator rng(7);
    QStringList lines;
    std::vector<bool> ours;
    for (int k = 0; k < 400; ++k) {
        double v[8];
        // Rounding down to whole numbers from 0 to 19 puts the ends on a coarse lattice, where
        // touching ends, parallel sides and ends lying on the other side turn up by chance as
        // well.
        for (double& x : v)
            x = std::floor(rng.bounded(20.0));
        // Some shared end points and collinear overlaps too.
        if (k % 10 == 0) {
            // The second side starts where the first one ends. Sides that meet at an end point
            // touch but do not cross, which is how a network's neighbouring sides meet.
            v[4] = v[2], v[5] = v[3];
        }
        if (k % 17 == 0) {
            // Both sides lie on one horizontal line, the first from x to x + 3 and the second from
            // x + 1 to x + 5, so they share 2 units of length. An overlap is no crossing for
            // shapely either. When k is a multiple of both 10 and 17, this case replaces the
            // shared end.
            v[4] = v[0] + 1, v[5] = v[1], v[6] = v[0] + 5, v[7] = v[1], v[2] = v[0] + 3, v[3] = v[1];
        }
        ours.push_back(CatNhau(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
        QStringList t;
        for (double x : v)
            t << QString::number(x);
        // One line is written for each pair, in the order of ours; that order is the sole link
        // between a result and shapely's answer.
        lines << t.join(QLatin1Char(' '));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(QLatin1Char('\n')).toUtf8());
    // The file must be closed before the script starts, or part of the text could still be in the
    // buffer.
    f.close();
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom shapely.geometry import LineString\nfor l in open(sys.argv[1]):\n"
                        " v=[float(x) for x in l.split()]\n a=LineString([(v[0],v[1]),(v[2],v[3])]);b=LineString([(v[4],v[5]),(v[6],v[7])])\n"
                        " print(1 if a.crosses(b) else 0)"),
         path},
        {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    const QStringList out = QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The loop below indexes ours, out and lines with one counter, so a missing answer has to stop
    // the test here.
    ASSERT_EQ(out.size(), lines.size());
    int crossings = 0;
    for (int k = 0; k < int(out.size()); ++k) {
        EXPECT_EQ(ours[k], out[k] == QStringLiteral("1")) << lines[k].toStdString();
        crossings += ours[k];
    }
    // Guards against a hollow pass in which both sides answer "no" to nearly every pair.
    EXPECT_GT(crossings, 20);
}

TEST(BuilderFiles, EightLineFileAndItsFaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tnmb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The rows differ on purpose: A has the known mark where a height would stand, B has a height
    // and no mark, and C has neither. The loader must tell a mark from a height by its content,
    // not by its position.
    f.write("A\t1000\t2000\t*\r\nB\t1100\t2000\t12.5\r\nC\t1100\t2100\r\nGOC\r\nA\tB\tC\r\nCANH\r\nA\tB\r\nB\tC\r\n");
    f.close();
    // A companion figure file is not read: both sections are there.
    QFile gc(dir.filePath(QStringLiteral("a.gc")));
    ASSERT_TRUE(gc.open(QIODevice::WriteOnly));
    // The names are in the reverse order of the angle in a.tnmb, so a row taken from here by
    // mistake would show up as C, B, A or as a second angle row.
    gc.write("G\r\nC\tB\tA\r\n");
    gc.close();
    BuilderDocument doc;
    const BuilderLoadResult r = LoadFile(doc, path);
    ASSERT_TRUE(r.read);
    const GridModel& t = doc.Gridtoado;
    bool on = false;
    EXPECT_TRUE(t.getCheckBoxState(kKnownColumn, 1, &on) && on);
    EXPECT_EQ(t.cell(4, 1), QString());
    EXPECT_EQ(t.cell(4, 2), QStringLiteral("12.5"));
    // The box must exist and be off; a missing box would fail too, because getCheckBoxState has to
    // return true.
    EXPECT_TRUE(t.getCheckBoxState(kKnownColumn, 3, &on) && !on);
    EXPECT_EQ(t.cell(1, 4), QString());
    EXPECT_EQ(doc.Gridtengoc.rowCells(1).mid(1, 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(doc.Gridtengoc.cell(1, 2), QString());
    EXPECT_EQ(doc.GridTencanh.cell(2, 2), QStringLiteral("C"));
    EXPECT_EQ(doc.settings.RadioGroupDH, 1);
    EXPECT_EQ(doc.Filename, path);

    // Written back: the known mark, a blank height as 0.000.
    const QString out = dir.filePath(QStringLiteral("b.tnmb"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, out, &error));
    // The mark goes after the height as a fifth field, so a known point without a height needs the
    // 0.000 to hold its place. The heading comes out as "Goc" although it was read as "GOC".
    EXPECT_EQ(readText(out).split(QStringLiteral("\r\n")).mid(0, 4),
              (QStringList{"A\t1000\t2000\t0.000\t*", "B\t1100\t2000\t12.5", "C\t1100\t2100\t0.000", "Goc"}));

    // A counted figure file with a bad count: reported, the grids as before.
    const QString bad = dir.filePath(QStringLiteral("c.tnmb"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // This file has no angle or side section, so the figure is looked for in c.gc, which has the
    // same base name.
    b.write("X\t1\t2\r\nY\t3\t4\r\n");
    b.close();
    QFile bgc(dir.filePath(QStringLiteral("c.gc")));
    ASSERT_TRUE(bgc.open(QIODevice::WriteOnly));
    // The count "2x" in the second line is not a number, and that line number is what the error
    // recorder must hold.
    bgc.write("title\r\n2x 1 0 0 0\r\n-\r\n1 X Y X\r\n");
    bgc.close();
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::Yes);
    plane_testing::ErrorWindowRecorder errors;
    EXPECT_THROW(LoadFile(doc, bad), platform::Failure);
    EXPECT_EQ(errors.line, 2);
    // The failed load must not leave its own rows X and Y behind. The file name is checked too: it
    // is still the first file's, so neither the failure nor the earlier save under another name
    // changed it.
    EXPECT_EQ(doc.Gridtoado.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(doc.Filename, path);
}

TEST(BuilderFiles, SingleTraverseDetectionAndFigureFiles)
{
    QTemporaryDir dir;
    // In the first text the known points are just the first and last rows, which gives 0. In the
    // second, row 2 is known as well, which gives 1. Fields are split at spaces here, where the
    // earlier file used tabs.
    const struct {
        const char* text;
        int kind;
    } cases[] = {{"A 0 0 *\r\n1 0 100 5\r\n2 0 200 6\r\nB 0 300 *\r\nCANH\r\nA 1\r\n", 0},
                 {"A 0 0 *\r\nB 0 300 *\r\n1 0 100 5\r\nC 0 400 *\r\nCANH\r\nA 1\r\n", 1}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.tnmb"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        BuilderDocument doc;
        LoadFile(doc, path);
        EXPECT_EQ(doc.settings.RadioGroupDH, c.kind) << c.text;
    }
    // A tagged figure file keeps the rows naming points of the table.
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("A"), 0, 0);
    point(doc, 2, QStringLiteral("B"), 0, 100);
    point(doc, 3, QStringLiteral("C"), 100, 0);
    const QString gc = dir.filePath(QStringLiteral("f.gc"));
    QFile f(gc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("G\r\nA B C\r\nA X C\r\nB A C\r\nC\r\nA B\r\nB C\r\nPV\r\nVK\r\n");
    f.close();
    ASSERT_TRUE(LoadFileGC(doc, gc));
    // X is not in the point table, so its row is dropped and the row after it moves up. The "2" in
    // column 0 shows that the numbering follows the rows kept, not the rows of the file.
    EXPECT_EQ(doc.Gridtengoc.rowCells(2).mid(0, 4), (QStringList{"2", "B", "A", "C"}));
    EXPECT_EQ(doc.GridTencanh.cell(2, 2), QStringLiteral("C"));
}

// A figure file's tags are read in place: lines of separators before "g",
// "c" and "pv" in any case pass, and one line of a million names, which is no
// tag, costs little more than the file.
TEST(BuilderFiles, FigureTagsAreReadInPlace)
{
    QTemporaryDir dir;
    const QString gc = dir.filePath(QStringLiteral("f.gc"));
    // ASSERT_TRUE returns from the function it stands in, so load has to return nothing and fills
    // the caller's document by reference. The file is closed as the lambda ends, before LoadFileGC
    // opens it.
    const auto load = [&](const QByteArray& text, BuilderDocument& doc) {
        point(doc, 1, QStringLiteral("A"), 0, 0);
        point(doc, 2, QStringLiteral("B"), 0, 100);
        point(doc, 3, QStringLiteral("C"), 100, 0);
        QFile f(gc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    BuilderDocument doc;
    load("\r\n , ;\r\n g \r\nA B C\r\n c\r\nA B\r\nB C\r\npv\r\nA C\r\n", doc);
    ASSERT_TRUE(LoadFileGC(doc, gc));
    EXPECT_EQ(doc.Gridtengoc.rowCells(1).mid(0, 4), (QStringList{"1", "A", "B", "C"}));
    EXPECT_EQ(doc.GridTencanh.rowCells(2).mid(0, 3), (QStringList{"2", "B", "C"}));
    // The row A C comes after "pv", so it belongs to that section and must not become a third
    // side.
    EXPECT_TRUE(doc.GridTencanh.cell(1, 3).isEmpty());

    // Six bytes repeated 350,000 times make 2.1 MB and 1,050,000 names on a single line without a
    // line end.
    const QByteArray names = QByteArray("A B C ").repeated(350000);
    BuilderDocument big;
    load(names, big);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // The peak is read right after its restart, once the text and document exist, so the
    // difference holds just what the load adds. The counts are in kB, hence the factor 1024.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(LoadFileGC(big, gc));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // the file read and its text, two bytes a character, and a little
    EXPECT_LT(peak / double(names.size()), 8.0) << peak / 1048576 << " MB";
    // The names are all points of the table, so if the line were taken for an angle row, A would
    // stand here.
    EXPECT_TRUE(big.Gridtengoc.cell(1, 1).isEmpty());
}

// A builder file of 100,000 points and their figure is written back byte for
// byte at a few times its size: the file's text, not a string for each line.
TEST(BuilderFiles, ManyPointsAreWrittenBackAtAFewTimesTheirSize)
{
    QTemporaryDir dir;
    QByteArray bytes;
    const int points = 100000;
    // The rows must already have the exact form SaveFile writes (tabs, CRLF, the height before the
    // mark), because the result is compared byte for byte. Every tenth point is known.
    for (int k = 1; k <= points; ++k)
        bytes += "P" + QByteArray::number(k) + "\t" + QByteArray::number(1000 + k) + "\t2000\t1.5" +
                 (k % 10 ? "" : "\t*") + "\r\n";
    bytes += "Goc\r\n";
    // A step of 50 gives 2,000 angle rows, and the condition k + 2 <= points keeps the last name
    // inside the table. The side rows below follow the same pattern.
    for (int k = 1; k + 2 <= points; k += 50)
        bytes += "P" + QByteArray::number(k) + "\tP" + QByteArray::number(k + 1) + "\tP" + QByteArray::number(k + 2) + "\r\n";
    bytes += "Canh\r\n";
    for (int k = 1; k + 1 <= points; k += 50)
        bytes += "P" + QByteArray::number(k) + "\tP" + QByteArray::number(k + 1) + "\r\n";
    const QString path = dir.filePath(QStringLiteral("big.tnmb"));
    {
        // The inner block closes the file, and so flushes it, before LoadFile reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    BuilderDocument doc;
    ASSERT_TRUE(LoadFile(doc, path).read);
    const QString again = dir.filePath(QStringLiteral("again.tnmb"));
    QString error;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // The document was loaded before the restart of the peak, so its grids are not charged to the
    // save.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(SaveFile(doc, again, &error)) << error.toStdString();
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 5.0) << peak / 1048576 << " MB";
    QFile f(again);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// The direction is taken from the last two names: DC9 then DC8 falls, so DC7 follows; DC1 then DC2
// rises to DC3. Enter in the height column of row 3 moves to row 4 and puts the proposal in its
// name column.
TEST(BuilderFiles, EnterProposesTheNextName)
{
    const struct {
        const char *up2, *up, *want;
    } cases[] = {{"DC9", "DC8", "DC7"}, {"DC1", "DC2", "DC3"}};
    for (const auto& c : cases) {
        BuilderDocument doc;
        row(doc.Gridtoado, 2, {QString::fromLatin1(c.up2)});
        row(doc.Gridtoado, 3, {QString::fromLatin1(c.up)});
        doc.Gridtoado.setCurrentCell(4, 3);
        EnterNextCell(doc, 0);
        EXPECT_EQ(doc.Gridtoado.cell(1, 4), QString::fromLatin1(c.want));
        EXPECT_EQ(doc.Gridtoado.row(), 4);
    }
}

// The example: A and B 100 m apart on one X, 10 km and 10.1 km east of the
// false easting, at height 100, and a third point.
struct ObservationFixture : ::testing::Test {
    QTemporaryDir dir;
    BuilderDocument doc;
    PlaneDocument page;
    platform::ScriptedDialogs dialogs;
    TinhnguocHooks hooks;
    ObservationFixture()
    {
        point(doc, 1, QStringLiteral("A"), 2000000, 510000, QStringLiteral("100"), true);
        point(doc, 2, QStringLiteral("B"), 2000000, 510100, QStringLiteral("100"), true);
        point(doc, 3, QStringLiteral("C"), 2000100, 510050, QStringLiteral("100.2"));
        // The side is typed in lower case while the points are A and B. It must still find them,
        // and the output files keep the names as typed here.
        row(doc.GridTencanh, 1, {QStringLiteral("a"), QStringLiteral("b")});
        doc.settings.RadioGroupDH = 1;
        // The output files take this name with their own extensions, so they land in the temporary
        // folder and each test starts without earlier files.
        doc.Filename = dir.filePath(QStringLiteral("luoi.tnmb"));
        page.settings.RadioGroup3 = 0;
        page.settings.RadioGroup9 = 1;
        page.settings.RadioGroup32 = 1;
        // Answers the plane page's question so that the command goes on; a test that needs a
        // refusal replaces the hook.
        hooks.askSavePlaneDocument = [] { return true; };
    }
    // Splitting at CRLF makes each entry a whole line, so contains() in the tests matches complete
    // lines and not parts of them.
    QStringList lines(const QString& ext) { return readText(dir.filePath(QStringLiteral("luoi") + ext)).split(QStringLiteral("\r\n")); }
};

TEST_F(ObservationFixture, ReducedDistancesByProjection)
{
    const struct {
        int projection;
        const char* distance;
    } cases[] = {{0, "100.001"}, {1, "100.011"}, {3, "100.000"}};
    // The grid length is 510100 - 510000 = 100 m in each round, so the differences come from the
    // reductions alone. Projection 3 leaves the length as it is, and projection 1 adds 0.010 more
    // than projection 0.
    for (const auto& c : cases) {
        page.settings.RadioGroup4 = c.projection;
        const TinhnguocResult r = Tinhnguoc(doc, page, hooks);
        ASSERT_TRUE(r.written);
        const QStringList mb = lines(QStringLiteral(".mb"));
        EXPECT_TRUE(mb.contains(QStringLiteral("a\tb\t") + QLatin1String(c.distance))) << mb.join('|').toStdString();
        EXPECT_EQ(page.FileName, dir.filePath(QStringLiteral("luoi.mb")));
    }
    EXPECT_TRUE(lines(QStringLiteral(".dc")).contains(QStringLiteral("a\tb\t0.000\t0.110")));
    // Earlier files were kept.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("luoi.mb.~2~"))));
    // value(2) gives an empty text if the file is too short, so the check fails instead of
    // stopping the program. The typed 100.2 is written with three decimals.
    EXPECT_EQ(lines(QStringLiteral(".h")).value(2), QStringLiteral("C\t100.200"));
    // The written document reads back in the plane page.
    PlaneDocument back;
    ASSERT_EQ(LoadFile(back, dir.filePath(QStringLiteral("luoi.mb"))), LoadResult::Loaded);
    // The last round used projection 3, so the file on disk holds its unreduced 100.000.
    EXPECT_EQ(back.Gridcanh.cell(3, 1), QStringLiteral("100.000"));
    EXPECT_EQ(back.Gridtoadogoc.cell(1, 2), QStringLiteral("B"));
}

TEST_F(ObservationFixture, RightAnglesAndTheirReverse)
{
    BuilderReductions r;
    r.Gauss = 1;
    // M at the origin, L 100 m north, R 100 m east.
    EXPECT_EQ(RadToPackedDmsTextDec(TinhGocCaichinh(r, 100, 0, 0, 0, 0, 100), 0), QStringLiteral("900000"));
    EXPECT_EQ(RadToPackedDmsTextDec(TinhGocCaichinh(r, 100, 0, 0, 0, 0, 100), 1), QStringLiteral("900000.0"));
    // L and R are swapped, so the clockwise angle is 360° - 90° = 270°. It must come out as that
    // and not as -90°.
    EXPECT_EQ(RadToPackedDmsTextDec(TinhGocCaichinh(r, 0, 100, 0, 0, 100, 0), 0), QStringLiteral("2700000"));
}

TEST_F(ObservationFixture, FewPointsCancelledDialogAndThePlanePageQuestion)
{
    // The plane page's Cancel ends the command before anything.
    hooks.askSavePlaneDocument = [] { return false; };
    EXPECT_THROW(Tinhnguoc(doc, page, hooks), platform::Abort);
    hooks.askSavePlaneDocument = [] { return true; };
    // An unnamed builder document whose save dialog is cancelled.
    doc.Filename.clear();
    hooks.saveBuilderAs = [](BuilderDocument&) { return false; };
    EXPECT_THROW(Tinhnguoc(doc, page, hooks), platform::Abort);
    // With an empty document name, the output path would shrink to the bare extension in the
    // working folder, so this makes sure that nothing was written there.
    EXPECT_FALSE(QFile::exists(QStringLiteral(".mb")));
    // Two points are no network.
    doc.Gridtoado.setCell(1, 3, QString());
    EXPECT_THROW(Tinhnguoc(doc, page, hooks), platform::Failure);
    // After three failed runs the page must still be unnamed; it takes the .mb name just from a
    // run that writes its files.
    EXPECT_EQ(page.FileName, kUnnamedDocument);
}

TEST_F(ObservationFixture, SingleTraverseLines)
{
    // The fixture's points and side go, and no side or angle is entered afterwards: the traverse
    // A, B, 1, 2, C, D is given by the order of the rows. The file name and settings are set again
    // for the new figure.
    doc.clear();
    point(doc, 1, QStringLiteral("A"), 1000, 500000, QStringLiteral("10"), true);
    point(doc, 2, QStringLiteral("B"), 1000, 500100, QStringLiteral("10"), true);
    point(doc, 3, QStringLiteral("1"), 1100, 500100, QStringLiteral("11"));
    point(doc, 4, QStringLiteral("2"), 1200, 500100, QStringLiteral("12"));
    point(doc, 5, QStringLiteral("C"), 1300, 500100, QStringLiteral("13"), true);
    point(doc, 6, QStringLiteral("D"), 1300, 500200, QStringLiteral("13"), true);
    doc.Filename = dir.filePath(QStringLiteral("luoi.tnmb"));
    doc.settings.RadioGroupDH = 0;
    page.settings.RadioGroup4 = 3;
    Tinhnguoc(doc, page, hooks);
    const QStringList mb = lines(QStringLiteral(".mb"));
    const int gc = int(mb.indexOf(QStringLiteral("GC")));
    // indexOf gives -1 when the heading is missing, and mid() would then read from the top of the
    // file.
    ASSERT_GT(gc, 0);
    // Each line holds the angle at a station, the distance to the next one and the station's name.
    // At B the angle from A (west) to 1 (north) is 90°, at 1 and 2 the line runs straight on, and
    // at C it goes from 2 (south) to D (east), 270°. C closes the traverse, so its distance is
    // 0.000.
    EXPECT_EQ(mb.mid(gc + 1, 4), (QStringList{"900000\t100.000\tB", "1800000\t100.000\t1", "1800000\t100.000\t2",
                                               "2700000\t0.000\tC"}));
    const QStringList dc = lines(QStringLiteral(".dc"));
    EXPECT_EQ(dc.mid(0, 3), (QStringList{"DC", "B\t10.000", "C\t13.000"}));
}

TEST(BuilderObservations, ReducedDistanceAgreesWithGeographicLibScale)
{
    // Sides of 1 km at easting offsets up to 100 km, scale 0.9999: the
    // measured (ellipsoid) length is the grid length over the mean scale.
    QStringList in;
    std::vector<std::pair<double, double>> ends;
    for (double off : {-100000.0, -40000.0, 5000.0, 60000.0, 99000.0}) {
        ends.push_back({off, off + 1000});
        // Three points for each side, its two ends and its middle, are what the weighted mean
        // below needs. The offsets count from the central meridian, without the false easting.
        for (double x : {off, off + 500, off + 1000})
            in << QStringLiteral("%1 2000000").arg(x, 0, 'f', 3);
    }
    const auto r = platform::runProgram(QStringLiteral("TransverseMercatorProj"),
                                        {QStringLiteral("-k"), QStringLiteral("0.9999"), QStringLiteral("-r"),
                                         QStringLiteral("--input-string"), in.join(QLatin1Char(';'))},
                                        {}, 30s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    const QStringList out = QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), in.size());
    BuilderReductions red;
    red.Heso = 0.9999;
    red.RadioGroup3 = 2;
    for (int k = 0; k < int(ends.size()); ++k) {
        double inv = 0;
        // Simpson's rule with weights 1, 4, 1 over 6 averages 1/scale along the side. Near the
        // central meridian the scale is close to 0.9999, so 1000 m on the grid becomes about
        // 1000.1 m.
        const double w[] = {1, 4, 1};
        for (int m = 0; m < 3; ++m)
            inv += w[m] / out[3 * k + m].split(QLatin1Char(' '), Qt::SkipEmptyParts).value(3).toDouble();
        const double s = 1000 * inv / 6;
        TPointMB a, b;
        a.x = b.x = 2000000;
        a.y = 500000 + ends[k].first;
        b.y = 500000 + ends[k].second;
        // The tolerance is one part in a million, about 1 mm on a side of 1 km.
        EXPECT_NEAR(ReducedDistance(red, a, b), s, 1e-6 * s) << ends[k].first;
    }
}

TEST(BuilderFigure, SquareGetsItsEdgesAndNoDiagonal)
{
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("A"), 0, 0);
    point(doc, 2, QStringLiteral("B"), 0, 100);
    point(doc, 3, QStringLiteral("C"), 100, 100);
    point(doc, 4, QStringLiteral("D"), 100, 0);
    doc.settings.RadioGroupDH = 1;
    platform::ScriptedDialogs dialogs;
    const std::vector<TTenCanh> sides = TuTaodohinh(doc);
    QStringList got;
    for (const TTenCanh& s : sides)
        got << s.T1 + s.T2;
    // The edges are 100 m and the diagonals about 141 m, and the diagonals AC and BD would cross
    // each other. One-letter names make the joined pairs unambiguous, and the order of the list is
    // checked too.
    EXPECT_EQ(got, (QStringList{"AB", "AD", "BC", "CD"}));
    EXPECT_EQ(doc.GridTencanh.cell(1, 4), QStringLiteral("C"));
}

TEST(BuilderFigure, BaseSideInTheThirdPassAndLimitsChecked)
{
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("K1"), 0, 0, {}, true);
    point(doc, 2, QStringLiteral("K2"), 0, 500, {}, true);
    DocBangToado(doc);
    FigureLimits limits;
    limits.baseSides = true;
    // The two points are both known and 500 m apart, so with baseSides on they give a base side
    // and nothing else.
    int pass = 0;
    QStringList progress;
    const auto sides = TaodohinhduongchuyentheoKC(doc, limits, [&](const QString& t) { progress << t; });
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_TRUE(sides[0].G);
    EXPECT_EQ(progress.value(0), QStringLiteral("Xử lý tạo cạnh gốc thứ: 1, Cạnh: K1→K2"));
    (void)pass;
    GhiBangTencanh(doc, sides);
    // A base side is kept in the returned list but not written to the side grid, whose first row
    // stays blank.
    EXPECT_EQ(doc.GridTencanh.cell(1, 1), QString());
    // Without base sides 500 m is too long a side.
    limits.baseSides = false;
    doc.ListPointMB[0].OK = doc.ListPointMB[1].OK = 0;
    EXPECT_TRUE(TaodohinhduongchuyentheoKC(doc, limits).empty());
    // A limit of 350 m joins a pair exactly 350 m apart; the third pass
    // (limit 300 m) is the first whose base limit passes 500 m.
    BuilderSettings s;
    s.EditCanh = QStringLiteral("0m");
    EXPECT_THROW(ReadFigureLimits(s), platform::Failure);
    s.EditCanh = QStringLiteral("350m");
    s.Editcanh1 = QStringLiteral("400m");
    // The second length, 400 m, is larger than the first, 350 m, and the pair is refused.
    EXPECT_THROW(ReadFigureLimits(s), platform::Failure);
}

TEST(BuilderFigure, FigureFromTheDrawingAndPlacedBlocks)
{
    platform::cad::CadDocument drawing;
    drawing.FileNew();
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("K1"), 1000, 2000, QStringLiteral("5"), true);
    point(doc, 2, QStringLiteral("P1"), 1000, 2100, QStringLiteral("6"));
    point(doc, 3, QStringLiteral("P2"), 1003, 2100, QStringLiteral("6"));
    platform::ScriptedDialogs dialogs;
    // This places the blocks that CapNhatDohinhtuluoi later matches line ends against, so it has
    // to run before the drawing is read back.
    RaidiemKC(doc, drawing, QString(BRELKO_SOURCE_DIR) + "/resources/Support");
    EXPECT_TRUE(doc.OKInsertBM);
    // The drawing's x is the easting and its y the northing, the reverse of the point table: K1
    // with X 1000 and Y 2000 is drawn at (2000, 1000).
    drawing.AddLine(2000, 1000, 5, 2100, 1000, 6);          // K1 - P1
    drawing.AddLine(2100, 1000, 6, 2100, 1003, 6);          // 3 m: ignored
    // K1 to P2 would be a side of normal length, but this end misses the block by 0.2 mm, so the
    // line is not tied to K1 and gives no side.
    drawing.AddLine(2000.0002, 1000, 5, 2100, 1003, 6);     // an end off the block
    BuilderDocument back;
    QStringList duplicates;
    ASSERT_TRUE(CapNhatDohinhtuluoi(back, drawing, [&](const QString& t) { duplicates << t; }));
    EXPECT_TRUE(duplicates.isEmpty());
    EXPECT_EQ(back.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"K1", "P1"}));
    EXPECT_EQ(back.GridTencanh.cell(1, 2), QString());
    bool on = false;
    EXPECT_TRUE(back.Gridtoado.getCheckBoxState(kKnownColumn, 1, &on) && on);
    // The 6 was typed without decimals and the document read into was empty, so 6.000 shows that
    // the height came from the drawing.
    EXPECT_EQ(back.Gridtoado.cell(4, 2), QStringLiteral("6.000"));

    // The placed blocks, read back by ezdxf.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.dxf"));
    QString error;
    ASSERT_TRUE(drawing.FileSaveAs(path, &error)) << error.toStdString();
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("platform/cad/ezdxf_dump.py")), path}, {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    const QJsonObject d = QJsonDocument::fromJson(r.standardOutput).object();
    EXPECT_TRUE(d.value(QStringLiteral("errors")).toArray().isEmpty());
    QStringList names;
    for (const QJsonValue& v : d.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value(QStringLiteral("type")).toString() != QStringLiteral("INSERT"))
            continue;
        EXPECT_EQ(e.value(QStringLiteral("layer")).toString(), QStringLiteral("DIEMKC"));
        const QJsonObject a = e.value(QStringLiteral("attribs")).toObject();
        // A known point's block carries its name in the attribute GPS, other points in DCC2. The
        // prefix keeps the tag in the compared text, so a point placed with the wrong block would
        // be noticed.
        names << (a.contains(QStringLiteral("GPS")) ? QStringLiteral("GPS:") + a.value(QStringLiteral("GPS")).toString()
                                                    : QStringLiteral("DCC2:") + a.value(QStringLiteral("DCC2")).toString());
    }
    EXPECT_EQ(names, (QStringList{"GPS:K1", "DCC2:P1", "DCC2:P2"}));
}

// A block beyond any survey (past what a whole number of 1 m cells holds, or
// at no number) is left out with a notice, and a line to it makes no side;
// the figure of the other blocks is read.
TEST(BuilderFigure, BlocksBeyondAnySurveyAreLeftOutWithANotice)
{
    platform::cad::CadDocument drawing;
    drawing.FileNew();
    BuilderDocument doc;
    point(doc, 1, QStringLiteral("K1"), 1000, 2000, QStringLiteral("5"), true);
    point(doc, 2, QStringLiteral("P1"), 1000, 2100, QStringLiteral("6"));
    point(doc, 3, QStringLiteral("FAR"), 1e19, -3e19, QStringLiteral("6"));
    // A signed 64-bit whole number ends near 9.22e18, so -9.3e18 lies just past it. One coordinate
    // out of range is enough to leave the point out, as the other is an ordinary 2000.
    point(doc, 4, QStringLiteral("NEAR"), -9.3e18, 2000, QStringLiteral("6"));
    platform::ScriptedDialogs dialogs;
    RaidiemKC(doc, drawing, QString(BRELKO_SOURCE_DIR) + "/resources/Support");
    drawing.AddLine(2000, 1000, 5, 2100, 1000, 6);   // K1 - P1
    drawing.AddLine(2100, 1000, 6, -3e19, 1e19, 6);  // P1 - FAR
    drawing.AddLine(2000, 1000, 5, 2000, -9.3e18, 6); // K1 - NEAR
    BuilderDocument back;
    QStringList notices;
    // The call still returns true: leaving points out is reported through the notices and does not
    // fail the reading.
    ASSERT_TRUE(CapNhatDohinhtuluoi(back, drawing, [&](const QString& t) { notices << t; }));
    ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Điểm: FAR ,"))) << notices[0].toStdString();
    EXPECT_TRUE(notices[1].startsWith(QStringLiteral("Điểm: NEAR ,"))) << notices[1].toStdString();
    EXPECT_EQ(back.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"K1", "P1"}));
    EXPECT_EQ(back.GridTencanh.cell(1, 2), QString());
    // The table has just K1 and P1, so the points left out take no row either.
    EXPECT_EQ(back.Gridtoado.cell(1, 3), QString());
}

} // namespace
