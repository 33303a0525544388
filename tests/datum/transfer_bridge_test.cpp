// The bridge to the outside coordinate-transfer program: its files, the
// VN2000 -> HN72 iteration, and the wait for a test program's report.

#include "datum/transfer_bridge.h"

#include "datum/geodesy.h"
#include "datum/projection/transverse_mercator.h"

#include "page_grids.h"
#include "platform/core/errors.h"
#include "tests/support/counted_heap.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace datum;
using namespace testing_support;

namespace {

TIterationSettings settings3()
{
    TIterationSettings s;
    s.K = 0.9999;
    s.L0CuLap = 105.0 * kRadiansPerDegree;
    s.L0MoiLap = 105.5 * kRadiansPerDegree;
    s.oldDegrees = "105";
    s.oldMinutes = "00";
    s.newDegrees = "105";
    s.newMinutes = "30";
    return s;
}

std::unique_ptr<platform::GridModel> vn2000Grid()
{
    auto g = pageGrid(6);
    g->setRowCells(2, {"1", "A", "2300000.000", "550000.000", "", "A"});
    g->setRowCells(4, {"3", "B", "2310000.000", "560000.000", "", "B"});  // after an empty row
    return g;
}

// A report of the program for the guesses: it "computed" back exactly the
// points the iteration aims at, to within `miss` metres.
QString reportFor(const TIterationStep& first, const std::vector<std::pair<double, double>>& aims, double miss)
{
    QString r = QStringLiteral("CIDALA\n\nOld central meridian 105 00 k0 0.9999 new 0 0 0 0 105 30 1.0000 x\n\n"
                               "Name ID X72 Y72\n");
    for (size_t k = 0; k < aims.size(); ++k) {
        const QStringList f = first.t72[qsizetype(k)].split(u'\t');
        r += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                 .arg(k + 1)
                 .arg(f[1], f[2].trimmed(), f[3].trimmed())
                 .arg(aims[k].first + miss, 0, 'f', 4)
                 .arg(aims[k].second, 0, 'f', 4);
    }
    return r + QStringLiteral("\nThe result is final\n");
}

} // namespace

TEST(TransferBridge, WorkFilesAreNamedApartFromTheJobs)
{
    EXPECT_EQ(iterationGuessFile("/d/A.vn2"), QStringLiteral("/d/A_trans.t72"));
    EXPECT_EQ(iterationReportFile("/d/A.vn2"), QStringLiteral("/d/A_trans.rpt"));
    EXPECT_EQ(finalReportFile("/d/A.vn2"), QStringLiteral("/d/A.tpt"));
    EXPECT_EQ(datFileOf("Transfer.sl", "/opt/p"), QStringLiteral("/opt/p/Trans1.dat"));
    EXPECT_EQ(datFileOf("/d/J.sl", "/opt/p"), QStringLiteral("/d/J.dat"));
}

TEST(TransferBridge, GuessesAndExportsArePadded)
{
    EXPECT_EQ(t72Line(1, {"A", 987654.3214, 45678.9}), QStringLiteral("1\tA\t0987654.321\t045678.900"));
    EXPECT_EQ(t72Line(2, {"B", 12345.6, 512345.678}), QStringLiteral("2\tB\t0012345.600\t512345.678"));
    auto g = pageGrid(6);
    g->setRowCells(2, {"1", "", "12345.6", "512345"});
    g->setRowCells(3, {"2", "B"});
    g->setRowCells(4, {"3", "C", "2300000.5", "5678.25"});
    EXPECT_EQ(transferDatLines(*g), (QStringList{"1\tDiem1\t0012345.6\t512345.000", "", "2\tC\t2300000.5\t005678.25"}));
}

TEST(TransferBridge, ReportLinesBetweenItsHeadingAndEnd)
{
    const TTransferReport r = parseTransferReport(QStringLiteral(
        "x\nOld central meridian 105 45 k 0.9996 New a b 106 30 0.9996 end\nName ID X Y\n1 A 1 2 3 4\n2 B 5 6 7 8\n\n"
        "The result above\n"));
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.hasMeridian);
    EXPECT_EQ(r.oldDegrees, QStringLiteral("105"));
    EXPECT_EQ(r.newDegrees, QStringLiteral("106"));
    EXPECT_EQ(r.newMinutes, QStringLiteral("30"));
    EXPECT_EQ(r.newZoneId, 1);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[1].X, QStringLiteral("7"));
    // Without an end line nothing is read into the grid.
    auto g = pageGrid(4);
    EXPECT_EQ(TinhchuyenHN72toVN2000(*g, parseTransferReport("Name ID\n1 A 1 2 3 4\n")), 0);
    g->setRowCells(2, {"1", "A"});
    EXPECT_EQ(TinhchuyenHN72toVN2000(*g, r), 3);
    EXPECT_EQ(g->rowCells(2).mid(5, 3), (QStringList{"A", "3", "4"}));
}

TEST(TransferBridge, IterationStartsWithScaledGuessesAndEndsWithinTheTolerance)
{
    auto g = vn2000Grid();
    TCellMarks marks;
    const TIterationSettings s = settings3();
    const TIterationStep first = TranVN2000toHN72(*g, "/d/A.vn2", nullptr, s, marks);
    EXPECT_FALSE(first.finished);
    EXPECT_TRUE(first.tpt.isEmpty());
    ASSERT_EQ(first.t72.size(), 2);
    // The first guesses are Xn/K and Yn/K of the points on the new meridian.
    double B, L, Xn, Yn;
    XYtoBL(kWgs84.a, kWgs84.e2(), 2300000.0, 550000.0, s.L0CuLap, s.K, 0, B, L);
    BLtoXY(kWgs84.a, kWgs84.e2(), B * kRadiansPerDegree, L * kRadiansPerDegree, s.L0MoiLap, s.K, 0, Xn, Yn);
    Xn = std::round(Xn * 1000) / 1000;
    Yn = std::round(Yn * 1000) / 1000;
    const QStringList f = first.t72[0].split(u'\t');
    EXPECT_NEAR(f[2].toDouble(), Xn / s.K, 6e-4);
    EXPECT_NEAR(f[3].toDouble(), Yn / s.K, 6e-4);
    XYtoBL(kWgs84.a, kWgs84.e2(), 2310000.0, 560000.0, s.L0CuLap, s.K, 0, B, L);
    double Xn2, Yn2;
    BLtoXY(kWgs84.a, kWgs84.e2(), B * kRadiansPerDegree, L * kRadiansPerDegree, s.L0MoiLap, s.K, 0, Xn2, Yn2);
    const std::vector<std::pair<double, double>> aims{{Xn, Yn}, {std::round(Xn2 * 1000) / 1000, std::round(Yn2 * 1000) / 1000}};

    // The program's answer misses by 1 mm: one more round.
    const TTransferReport off = parseTransferReport(reportFor(first, aims, 0.001));
    ASSERT_GE(off.lineCount, 9);
    const TIterationStep again = TranVN2000toHN72(*g, "/d/A.vn2", &off, s, marks);
    EXPECT_FALSE(again.finished);
    EXPECT_TRUE(g->cell(6, 2).isEmpty());
    // Within 0.0004 m: the iteration ends and each result stands in its own row.
    const TTransferReport close = parseTransferReport(reportFor(first, aims, 0.0002));
    const TIterationStep last = TranVN2000toHN72(*g, "/d/A.vn2", &close, s, marks);
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.message, kIterationFinished);
    EXPECT_FALSE(g->cell(6, 2).isEmpty());
    EXPECT_TRUE(g->cell(6, 3).isEmpty());
    EXPECT_FALSE(g->cell(6, 4).isEmpty()) << "the point after the empty row keeps its row";
    ASSERT_GT(last.tpt.size(), 12);
    EXPECT_EQ(last.tpt[10], QStringLiteral("\tName\tID\tX2000\t\tY2000\t\tX72\t\tY72"));
    EXPECT_TRUE(last.tpt[6].contains(QStringLiteral("k0 = 0.9999. New central meridian 105 30")));
    // A report for other points than the grid's ends the iteration with the count message.
    const TIterationStep mismatch =
        TranVN2000toHN72(*g, "/d/A.vn2", &close, s, marks);  // the grid still has two points: same count
    EXPECT_FALSE(mismatch.countMismatch);
    g->setRowCells(5, {"4", "C", "2320000", "570000"});
    const TIterationStep more = TranVN2000toHN72(*g, "/d/A.vn2", &close, s, marks);
    EXPECT_TRUE(more.countMismatch);
    EXPECT_TRUE(more.message.startsWith(QStringLiteral("Số điểm trong File: /d/A.vn2 Khác trong file: ")));
}

TEST(TransferBridge, ABadCoordinateIsMarkedAndStopsTheIteration)
{
    auto g = vn2000Grid();
    g->setCell(3, 4, "56O000");
    TCellMarks marks;
    EXPECT_THROW(TranVN2000toHN72(*g, "/d/A.vn2", nullptr, settings3(), marks), platform::Failure);
    ASSERT_EQ(marks.list.size(), 1);
    EXPECT_EQ(marks.list[0].row, 4);
}

namespace {

// A program of the test's own: it writes its report, or stays silent.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    writeAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TransferRun::State waitFor(TransferRun& run, int seconds)
{
    for (int i = 0; i < seconds * 10 && run.poll() == TransferRun::State::Waiting; ++i)
        QThread::msleep(100);
    return run.state();
}

} // namespace

TEST(TransferBridge, TheProgramIsAwaitedWithATimeoutAndACancel)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("A_trans.t72");
    writeAll(input, "1\tA\t2300000.000\t550000.000\n");
    // One that answers: the report appears and the wait ends.
    const QString answers = script(dir, "answers.sh", "printf 'Name ID\\n' > \"${1%.*}.rpt\"\n");
    TransferRun run;
    ASSERT_TRUE(run.start(answers, input, reportOfInput(input), 30));
    EXPECT_EQ(waitFor(run, 10), TransferRun::State::ReportReady);
    // A silent one ends at the timeout, and it is ended with it.
    const QString silent = script(dir, "silent.sh", "sleep 60\n");
    ASSERT_TRUE(run.start(silent, input, dir.filePath("none.rpt"), 1));
    EXPECT_EQ(waitFor(run, 5), TransferRun::State::TimedOut);
    // Or on cancel.
    ASSERT_TRUE(run.start(silent, input, dir.filePath("none.rpt"), 30));
    EXPECT_EQ(run.poll(), TransferRun::State::Waiting);
    run.cancel();
    EXPECT_EQ(run.state(), TransferRun::State::Cancelled);
    // Without a program set the bridge says so; a missing one is named.
    EXPECT_FALSE(run.start(QString(), input, {}, 5));
    EXPECT_EQ(run.error(), kNoTransferProgram);
    EXPECT_FALSE(run.start(dir.filePath("gone"), input, {}, 5));
    EXPECT_EQ(run.error(), notFoundMessage(dir.filePath("gone")));
}

TEST(TransferBridge, CommonPointsFromTheReportOfThePointExport)
{
    auto points = pageGrid(5), common = pageGrid(5);
    points->setRowCells(2, {"1", "A", "2300000.5", "550000", "", "A"});
    points->setRowCells(3, {"2", "B", "2300010", "550010", "", "B"});
    const int read = OpenGeoTooldao(*common, *points, QStringLiteral(
        "CIDALA\nName ID X72 Y72\n1 a 2300000.500 550000.000 2299900.1 549800.2\n2 B 2300099 550010 1 2\n\nignored\n"));
    EXPECT_EQ(read, 1) << "the second line does not give the grid's coordinates";
    EXPECT_EQ(common->rowCells(2).mid(0, 8), (QStringList{"1", "a'", "2299900.1", "549800.2", "", "a", "2300000.500", "550000.000"}));
    EXPECT_TRUE(common->cell(1, 3).isEmpty());
    EXPECT_EQ(common->cell(1, 0), QStringLiteral("Hệ tọa độ phẳng HN-72"));
}

// A report whose rows are followed by a flood of empty lines gives the grid
// its rows and no more, and the read holds about the report's lines.
TEST(TransferBridge, CommonPointsOfAReportFloodedWithEmptyLinesHoldItsRowsOnly)
{
    auto points = pageGrid(5), common = pageGrid(5);
    points->setRowCells(2, {"1", "A", "2300000.5", "550000", "", "A"});
    QString text = QStringLiteral("Name ID X72 Y72\n1 A 2300000.500 550000.000 2299900.1 549800.2\n");
    text += QString(1000000, QChar(u'\n'));
    ASSERT_TRUE(test_support::restartHeapPeak());
    const long rss = test_support::heapKb(test_support::Heap::Held);
    EXPECT_EQ(OpenGeoTooldao(*common, *points, text), 1);
    const double peakMb = double(test_support::heapKb(test_support::Heap::Peak) - rss) / 1024;
    EXPECT_EQ(common->rowCount(), 5);
    EXPECT_EQ(common->rowCells(2).mid(0, 3), (QStringList{"1", "A'", "2299900.1"}));
    // The list of lines is 24 MB; a grid row for each line was 48 MB more.
    EXPECT_LT(peakMb, 50.0);
}

// A transfer report with a line of 200,000 words before its heading and
// 400,000 one-word and 400,000 empty lines among its points: the report and the common points of
// the point export are read as from the report without them, holding little
// beside the text (a list entry for each line was 24 bytes a line, and the
// long line's words a string each).
TEST(TransferBridge, AReportFloodedWithOneWordEmptyAndLongLinesIsReadWithinItsText)
{
    QString oneWord, longLine, empty(400000, QChar(u'\n'));
    for (int k = 0; k < 400000; ++k)
        oneWord += QStringLiteral("W\n");
    for (int k = 0; k < 200000; ++k)
        longLine += QStringLiteral("1.5 ");
    longLine += u'\n';
    const QString head = QStringLiteral("x\nOld central meridian 105 45 k 0.9996 New a b 106 30 0.9996 end\nName ID X72 Y72\n");
    const QString first = QStringLiteral("1 A 2300000.500 550000.000 2299900.1 549800.2\n"),
                  second = QStringLiteral("2 B 2300010 550010 2299910 549810\n"), tail = QStringLiteral("\nThe result above\n");
    const QString plain = head + first + second + tail;
    const QString flooded = longLine + head + first + oneWord + second + empty + tail;
    const auto mb = [](long kb) { return double(kb) / 1024; };
    ASSERT_TRUE(test_support::restartHeapPeak());
    long rss = test_support::heapKb(test_support::Heap::Held);
    const TTransferReport r = parseTransferReport(flooded);
    EXPECT_LT(mb(test_support::heapKb(test_support::Heap::Peak) - rss), 4.0);
    const TTransferReport want = parseTransferReport(plain);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.hasMeridian);
    EXPECT_EQ(r.newDegrees, want.newDegrees);
    EXPECT_EQ(r.lineCount, 800008);
    ASSERT_EQ(r.points.size(), want.points.size());
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[1].X, QStringLiteral("2299910"));

    // The point export's rows run to the first empty line.
    auto points = pageGrid(5), common = pageGrid(5);
    points->setRowCells(2, {"1", "A", "2300000.5", "550000", "", "A"});
    const QString rows = longLine + head + first + oneWord + QStringLiteral("1 A 2300000.500 550000.000 1 2\n") + empty;
    ASSERT_TRUE(test_support::restartHeapPeak());
    rss = test_support::heapKb(test_support::Heap::Held);
    EXPECT_EQ(OpenGeoTooldao(*common, *points, rows), 1);
    EXPECT_LT(mb(test_support::heapKb(test_support::Heap::Peak) - rss), 4.0);
    EXPECT_EQ(common->rowCount(), 5);
    EXPECT_EQ(common->rowCells(2).mid(0, 4), (QStringList{"1", "A'", "2299900.1", "549800.2"}));
}
