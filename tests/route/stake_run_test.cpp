// Stake-list routes: curve elements over the apex table, the apex file, the
// stake grid reader, the stake placement and its files, the side points and
// their files, and what they draw (read back by ezdxf).
#include "route/alignment/apex_elements.h"
#include "route/alignment/apex_file.h"
#include "route/alignment/centerline.h"
#include "route/alignment/side_points.h"
#include "route/alignment/stake_run.h"

#include "common/a_string_list.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/shell_ops.h"
#include "tests/route/ezdxf_script.h"
#include "tests/support/counted_heap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace route_alignment;
using namespace std::chrono_literals;

namespace {

// Folder under the build's binary directory that is handed to runs and to PlotPointFile as their
// support folder.
const QString kSupport = QString(BRELKO_BIN_DIR) + "/Support";

// Returns the non-empty CRLF lines of an output file. A file that cannot be opened gives an empty
// list, so a missing file shows up as a wrong line count in the caller's ASSERT on size. The bytes
// are read as Latin-1, so compare ASCII text here; a UTF-8 letter outside ASCII would come back as
// several characters.
QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Writes the text as UTF-8, with line ends exactly as given. The ASSERT needs a void function and
// leaves this helper alone when it fails: the calling test goes on.
void writeText(const QString& file, const QString& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Leaves the side tables and side distances at their defaults; tests that need them set them on
// the list entry afterwards.
StakeEntry stake(const QString& name, real lt, real h = 0)
{
    StakeEntry s;
    s.Ten = name;
    s.LT = lt;
    s.H = h;
    return s;
}

// Builds an apex from its chainage and curve data without coordinates, as a stake list knows it.
// gamma is the angle between the two legs in radians, so straight on is pi and a turn of 60° is
// 120 * kPi / 180. side is "T" for a left turn and "P" for a right one.
RouteApexEntry curve(const QString& name, real mid, real R, real L, real gamma, const char* side)
{
    RouteApexEntry e;
    e.ApexName = name;
    e.MidChainage = mid;
    e.Radius = R;
    e.TransitionLength = L;
    e.VertexAngle = gamma;
    e.TurnSide = QString::fromLatin1(side);
    return e;
}

// A run that draws nothing and so needs no document. start1 is where the route begins and start2
// gives the heading of the first leg, not its length: stakes far beyond these 200 m are placed
// along the same direction. X is north and Y is east, so this route sets out due east, with left
// towards greater X.
StakeRun plainRun()
{
    StakeRun run;
    run.options.createDrawing = run.options.drawStakeNames = run.options.drawStakePoints = run.options.plotAllPoints = false;
    run.start1 = {2100000, 500000};
    run.start2 = {2100000, 500200};
    run.supportFolder = kSupport;
    return run;
}


} // namespace

// ---- Curve elements over the apex table

TEST(ApexTable, CircularCurveAndAngleApex)
{
    // Takes the place of the message boxes and records them, so the test can check below that an
    // apex without a curve raises none.
    platform::ScriptedDialogs dialogs;
    RouteApexTable t;
    t.StartPoint = {0, 0};
    t.EndPoint = {1000, 1000};
    RouteApexEntry e;
    e.ApexName = QStringLiteral("D1");
    e.Apex = {1000, 0};
    t.apexes = {e};
    // The route runs north to (1000, 0), then east to (1000, 1000): the legs meet at a right angle
    // and the turn is to the right, "P".
    const VertexAngleResult v = ApexVertexAngle(t.StartPoint, e.Apex, t.EndPoint);
    EXPECT_NEAR(double(v.gamma), M_PI / 2, 1e-15);
    EXPECT_EQ(v.side, QStringLiteral("P"));
    Apex(t, 1).VertexAngle = v.gamma;
    Apex(t, 1).TurnSide = v.side;
    Apex(t, 1).Radius = 100;
    // The later steps build on the earlier ones: the elements come from radius and angle, and the
    // points on the legs are then set off by the tangent length. For R = 100 and a turn of 90°:
    // tangent 100 · tan 45° = 100, external distance 100 · (1/cos 45° − 1) = 41.421, arc 100 · π/2
    // = 157.080.
    ComputeCurveElements(t, 1);
    ComputeCurveCentre(t, 1);
    ComputeCurveMainPoints(t, 1);
    // A reference into the table, not a copy, so the checks after the second computation below see
    // the new values.
    const RouteApexEntry& a = Apex(t, 1);
    EXPECT_NEAR(double(a.TangentLength), 100, 1e-9);
    EXPECT_NEAR(double(a.ExternalDistance), 41.421, 5e-4);
    EXPECT_NEAR(double(a.CurveLength), 157.080, 5e-4);
    EXPECT_NEAR(double(a.TD.X), 900, 1e-9);
    EXPECT_NEAR(double(a.TD.Y), 0, 1e-9);
    EXPECT_NEAR(double(a.TC.X), 1000, 1e-9);
    EXPECT_NEAR(double(a.TC.Y), 100, 1e-9);
    EXPECT_NEAR(double(a.Centre.X), 900, 1e-9); // a right turn: centre inside, south-east of the apex
    EXPECT_NEAR(double(a.Centre.Y), 100, 1e-9);
    EXPECT_NEAR(double(PlaneDistance(a.P, a.Apex)), 41.421, 5e-4);

    // R = 0 (also with L ≠ 0): no curve, no warning, centre 200 m out on the bisector.
    Apex(t, 1).Radius = 0;
    Apex(t, 1).TransitionLength = 40;
    ComputeCurveElements(t, 1);
    ComputeCurveCentre(t, 1);
    ComputeCurveMainPoints(t, 1);
    EXPECT_EQ(double(a.TangentLength + a.ExternalDistance + a.CurveLength), 0.0);
    // With no curve the five points must all fall back on the apex itself, not keep the values of
    // the curve computed just before.
    for (const RoutePoint& p : {a.ND, a.TD, a.P, a.TC, a.NC})
        EXPECT_TRUE(p.X == 1000 && p.Y == 0);
    EXPECT_NEAR(double(PlaneDistance(a.Centre, a.Apex)), 200, 1e-9);
    // The directions from the apex back to the start (π) and on to the end (π/2) have their
    // bisector at 3π/4.
    EXPECT_NEAR(double(PlaneAzimuth(a.Apex, a.Centre)), 3 * M_PI / 4, 1e-12);
    EXPECT_TRUE(dialogs.asked().empty());
    // Two equal points have no direction; this pins the value that PlaneAzimuth gives for them,
    // 3π/2, so that callers meeting a zero-length leg get a stable result.
    EXPECT_DOUBLE_EQ(double(PlaneAzimuth(5, 5, 5, 5)), 3 * M_PI / 2);
}

TEST(ApexTable, ClothoidShorterThanItsTransitionsIsReportedAndMarked)
{
    platform::ScriptedDialogs dialogs;
    RouteApexTable t;
    t.StartPoint = {0, 0};
    t.EndPoint = {2000, 0};
    // The turn is 0, so the curve length is 300 · 0 + 60 = 60, while its two transitions alone
    // need 120.
    RouteApexEntry e = curve(QStringLiteral("D4"), 0, 300, 60, kPi, "T"); // straight on: K = L < 2L
    e.Apex = {1000, 0};
    t.apexes = {e};
    ComputeCurveElements(t, 1);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("D4 Không thể đóng cong Clothoid với thông số này"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Tính tọa độ trắc ngang"));
    // The apex must also stay marked in the table, so that a later step can name it without
    // computing the curve again.
    EXPECT_EQ(NonClosingApexes(t), QStringList{QStringLiteral("D4")});
}

// ---- Apex file

// A line's fields as views give what the list of them gives, tabs or
// columns.
TEST(ApexFile, LineFieldViewsAreTheLineFields)
{
    // Cases that separate the two splitters: empty fields between tabs and at the line's end,
    // blanks around a field, a leading blank, an empty line, and lines with fewer or more fields
    // than the four views offered.
    for (const QString& line : {QStringLiteral("A\t1 \t 2\t\t"), QStringLiteral("\t\t"), QStringLiteral(" D1  2000 1000 300 40 x"),
                               QStringLiteral(""), QStringLiteral("GPS1 2100010 500010 5 *"), QStringLiteral("a\t\tb"),
                               QStringLiteral("one")}) {
        const QStringList want = LineFields(line);
        QStringView got[4];
        // The returned number is that of the line's fields, not of the views filled: a line with
        // more than four fields still reports them all. Views past the last field must be empty,
        // which want.value(k) gives for an index out of range.
        ASSERT_EQ(LineFieldViews(line, got, 4), want.size()) << line.toStdString();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(got[k].toString(), want.value(k)) << line.toStdString() << " " << k;
    }
}

// Apex files flooded with empty and one-word lines: the start, apexes and
// end among them are read as from the file without the flood, and the read
// holds little beside the file's text (its line list was some 25 times it).
TEST(ApexFile, AFloodOfEmptyAndOneWordLinesReadsInLittleMoreThanItsText)
{
    // 250,000 bare line ends and 250,000 lines "K", 1.25 MB in all. The file below holds this
    // three times, before each line but the title, so about 3.75 MB.
    QByteArray flood;
    for (int i = 0; i < 500000; ++i)
        flood += i % 2 ? "K\r\n" : "\r\n";
    const QByteArray lines[] = {"TOA DO DINH", "DD\t1000\t1000", "D1\t2000\t1000\t300\t40", "DC\t3000\t2500"};
    QByteArray plain, flooded;
    // (the end point's line is the last: a point line before the last one
    // is read as the start)
    for (const QByteArray& l : lines) {
        plain += l + "\r\n";
        flooded += (flooded.isEmpty() ? QByteArray() : flood) + l + "\r\n";
    }
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("plain.tdd")), b = dir.filePath(QStringLiteral("flood.tdd"));
    for (const auto& [path, bytes] : {std::pair{a, plain}, std::pair{b, flooded}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    RouteApexTable want, got;
    // The plain file is read before the peak is started afresh, so its cost stays out of the
    // measurement and its table serves as the expected result.
    ReadApexFile(a, want);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Taken straight after the restart, so the difference further down is what this one read added
    // at its highest point, in KB turned into bytes.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadApexFile(b, got);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // Measured against the file's size rather than as a fixed amount, so the limit still holds its
    // meaning when the flood is made longer.
    EXPECT_LT(peak / double(flooded.size()), 6.0) << peak / 1048576 << " MB";
    EXPECT_EQ(got.StartName, want.StartName);
    EXPECT_EQ(got.EndName, QStringLiteral("DC"));
    ASSERT_EQ(got.ApexCount(), 1);
    EXPECT_EQ(Apex(got, 1).ApexName, QStringLiteral("D1"));
    EXPECT_EQ(Apex(got, 1).TangentLength, Apex(want, 1).TangentLength);
    EXPECT_EQ(Apex(got, 1).TurnSide, Apex(want, 1).TurnSide);
}

TEST(ApexFile, ProfileLayoutTitlesAndBadNumbers)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("road.tdd"));
    // A title and a row of two numbers stand before the first point and must not be taken for one.
    // The second apex has a radius of 0 and no transition field. The names hold a letter outside
    // ASCII, so this also covers the reading of UTF-8.
    writeText(file, QStringLiteral("TOA DO DINH\r\n0\t20\r\nDD\t1000\t1000\r\nĐ1\t2000\t1000\t300\t40\r\nĐ2\t2000\t2500\t0\r\nDC\t3000\t2500\r\n"));
    RouteApexTable t;
    ReadApexFile(file, t);
    EXPECT_EQ(t.StartName, QStringLiteral("DD"));
    EXPECT_EQ(t.EndName, QStringLiteral("DC"));
    ASSERT_EQ(t.ApexCount(), 2);
    EXPECT_EQ(Apex(t, 1).ApexName, QStringLiteral("Đ1"));
    EXPECT_EQ(Apex(t, 1).TurnSide, QStringLiteral("P"));
    // The point on the incoming leg must lie one tangent length from the apex, which ties the
    // placed points to the computed elements with a transition of 40 present.
    EXPECT_NEAR(double(PlaneDistance(Apex(t, 1).ND, Apex(t, 1).Apex)), double(Apex(t, 1).TangentLength), 1e-9);
    EXPECT_EQ(Apex(t, 2).Radius, 0);

    // A radius that is not a number is reported, never read as 0.
    writeText(file, QStringLiteral("DD 1000 1000\r\nD1 2000 1000 3OO 40\r\nDC 3000 2500\r\n"));
    try {
        ReadApexFile(file, t);
        // Reached when the reader did not throw; without it a bad radius that was accepted would
        // let the test pass.
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("bán kính của đỉnh D1 không đúng số thực"))) << f.message().toStdString();
    }
    // A file without an end point is refused (nothing drawn from an older run).
    writeText(file, QStringLiteral("DD 1000 1000\r\nD1 2000 1000 300 40\r\n"));
    EXPECT_THROW(ReadApexFile(file, t), platform::Failure);

    // The drawing: nothing when the file is missing and the choice cancelled.
    platform::cad::CadDocument doc;
    doc.FileNew();
    EXPECT_FALSE(DrawCenterlineFromApexFile(&doc, dir.filePath(QStringLiteral("none.dwg")), StakeSettings{}, [] { return QString(); }));
}

// ---- Stake grid reader

TEST(StakeGrid, AnglesSidesSortingAndBadCells)
{
    // Eight columns by five rows; cells are addressed column first, and row 0 holds the headings.
    // Grid row n becomes stake n.
    platform::GridModel g(8, 5);
    const QStringList heads{"TT", "Tên cọc", "Lý trình", "Độ cao", "Góc đỉnh cong", "Bán kính", "Đoạn nối", "Tên đỉnh"};
    for (int c = 0; c < heads.size(); ++c)
        g.setCell(c, 0, heads[c]);
    g.setRowCells(1, {"1", "C1", "0", "10", "", "", "", ""});
    // The angle cell holds degrees, minutes and seconds run together: 2100000 is 210°00'00". Above
    // 180° the turn is to "P" and the stored angle is 360 − 210 = 150°. 1500000 in row 4 gives
    // 150° as well, but to "T". 1800000 in row 3 is straight on and makes no apex.
    g.setRowCells(2, {"2", "P1", "500", "11", "2100000", "300", "40", "D 1"});
    g.setRowCells(3, {"3", "C3", "800", "12", "1800000", "", "", ""});
    g.setRowCells(4, {"4", "P2", "1200", "13", "1500000", "400", "0", "D2"});
    StakeList stakes;
    StakeListState st;
    const std::vector<CurveListEntry> extra{{100, 250, 0, 1.0 * kPi / 2, QStringLiteral("DX")}};
    ReadStakeGrid(g, stakes, extra, {}, st);
    EXPECT_EQ(st.FirstNamedStake, 1);
    EXPECT_EQ(st.LastNamedStake, 4);
    // Two apexes from the grid and one from the extra list. The merged table runs by chainage, so
    // the curve at 100 comes before those at 500 and 1200 and shifts the grid's apexes to 2 and 3.
    ASSERT_EQ(st.table.ApexCount(), 3);
    EXPECT_EQ(Apex(st.table, 1).ApexName, QStringLiteral("DX")); // the page's curve, below every grid apex
    EXPECT_EQ(Apex(st.table, 2).TurnSide, QStringLiteral("P"));
    EXPECT_NEAR(double(Apex(st.table, 2).VertexAngle), 150 * M_PI / 180, 1e-12);
    EXPECT_EQ(Apex(st.table, 3).TurnSide, QStringLiteral("T"));
    EXPECT_NEAR(double(Apex(st.table, 3).VertexAngle), 150 * M_PI / 180, 1e-12);
    EXPECT_EQ(stakes[3].H, 12);

    // Side distances, fixed.
    g.setCell(0, 0, "TT");
    StakeGridOptions o;
    // With both options set, the two fixed values go to the stakes as left and right distances,
    // the grid here having no columns for them.
    o.sideDistances = o.fixedSideDistance = true;
    o.fixedLeft = 7, o.fixedRight = 9;
    ReadStakeGrid(g, stakes, {}, o, st);
    EXPECT_EQ(stakes[2].offsetT, 7);
    EXPECT_EQ(stakes[4].offsetP, 9);

    // A decimal comma stops the reader at its cell.
    bool tab = false;
    // The reader calls this when it meets a bad cell, so that the page with the grid is in front
    // when the message appears.
    st.showStakeTab = [&] { tab = true; };
    g.setCell(3, 3, "12,5");
    try {
        ReadStakeGrid(g, stakes, {}, {}, st);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Cao độ tim nhập không đúng số thực"));
    }
    // Besides throwing, the reader leaves the cell findable: coloured, with the message as its
    // comment, and its row made the current one.
    EXPECT_EQ(g.cellColor(3, 3), platform::kGridRed);
    EXPECT_EQ(g.comment(3, 3), QStringLiteral("Cao độ tim nhập không đúng số thực"));
    EXPECT_EQ(g.row(), 3);
    EXPECT_TRUE(st.InputErrorFlag && tab);
}

// ---- Stake placement

TEST(StakeRun, StraightRouteWritesStakesAndNoApexFile)
{
    QTemporaryDir dir;
    // The project file itself is not created; the run takes its folder and base name from this
    // path and writes Road.tdt and Road.tdd beside it.
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    StakeRun run = plainRun();
    // Stakes count from 1, so slot 0 is an empty filler. Leaving it out would shift the numbers of
    // all the stakes.
    StakeList stakes{{}, stake("K0", 0, 5), stake("C1", 150, 6.25)};
    ComputeCenterlineStakes(run, project, stakes);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Road.tdd"))));
    const QStringList tdt = readLines(dir.filePath(QStringLiteral("Road.tdt")));
    ASSERT_EQ(tdt.size(), 2);
    // Tab-separated number, X, Y, height and name. The route heads east from Y 500000, so the
    // stake at 150 gets Y 500150.
    EXPECT_EQ(tdt[1], QStringLiteral("2\t2100000.000\t500150.000\t6.250\tC1"));
}

TEST(StakeRun, NamesOfStartAndEndPointsOnTheArcs)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    StakeRun run = plainRun();
    // Each arc is 300 · π/3 = 314.16 long, half on either side of its chainage: the first covers
    // 342.9 to 657.1, the second 1342.9 to 1657.1. The stakes at 480 and 1510 therefore fall
    // inside them.
    run.st.table.apexes = {curve(QStringLiteral("D 1"), 500, 300, 0, 120 * kPi / 180, "P"),
                           curve(QStringLiteral("D 12"), 1500, 300, 0, 120 * kPi / 180, "T")};
    // The first stake lies past curve 1's arc start, the last before curve 2's arc end.
    StakeList stakes{{}, stake("A", 480), stake("B", 1000), stake("C", 1510)};
    ComputeCenterlineStakes(run, project, stakes);
    const QStringList tdd = readLines(dir.filePath(QStringLiteral("Road.tdd")));
    // Start point, two apexes and end point. As the route begins and ends on arcs, its end lines
    // are named after them, with the number taken from the apex name: "D 1" gives TD1 and "D 12"
    // gives TC12.
    ASSERT_EQ(tdd.size(), 4);
    EXPECT_TRUE(tdd[0].startsWith(QStringLiteral("TD1\t")));
    EXPECT_TRUE(tdd[3].startsWith(QStringLiteral("TC12\t"))) << tdd[3].toStdString();
    EXPECT_TRUE(tdd[2].startsWith(QStringLiteral("D 12\t"))); // the apex keeps its name
}

TEST(StakeRun, ApexFileWithOneApexTooMany)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    const QString tdd = dir.filePath(QStringLiteral("Road.tdd"));
    // One curve needs three point lines: start, apex, end. The title is no point line and X is the
    // fourth, one too many. The legs fit the curve given below: east for 400, then north-east,
    // which is a left turn of 45° and an angle of 135°.
    writeText(tdd, QStringLiteral("Tọa độ đỉnh\r\nA\t2100000\t500000\r\nD1\t2100000\t500400\t300\t0\r\nB\t2100300\t500700\r\nX\t2100900\t500900\r\n"));
    StakeRun run = plainRun();
    run.st.TakeApexesFromFile = true;
    QString shown;
    // Stands in for the page's memo and records which file the run wants the user to see.
    run.showApexFileInMemo = [&](const QString& f) { shown = f; };
    run.st.table.apexes = {curve(QStringLiteral("D1"), 400, 300, 0, 135 * kPi / 180, "T")};
    StakeList stakes{{}, stake("A", 0), stake("B", 800)};
    ComputeCenterlineStakes(run, project, stakes);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, ApexCountMismatchText(tdd, true));
    EXPECT_TRUE(dialogs.asked()[0].text.endsWith(QStringLiteral(" Lớn hơn đường cong trong bảng đường cong")));
    EXPECT_EQ(shown, tdd);
    // The apex of the file was used (N + 2 lines by position), not the rebuilt one.
    EXPECT_EQ(double(run.st.table.EndPoint.X), 2100300.0);
    EXPECT_EQ(double(Apex(run.st.table, 1).Apex.Y), 500400.0);
}

// A stake-list run of one curve from A to B taking its apexes from the
// project's ".tdd", written with `bytes` first: the bytes its peak rose by,
// -1 where the peak cannot be started afresh.
namespace {
double PeakOfACurveRunTakingItsApexesFromFile(StakeRun& run, const QString& project, const QByteArray& bytes)
{
    QFile f(QFileInfo(project).path() + QStringLiteral("/Road.tdd"));
    // Writing trouble gives -2, apart from the -1 of a heap that is not counted. Callers must test
    // for -2 first, since both are negative and the other one skips the test.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return -2;
    // The run opens the file by its name, so the buffered bytes have to be on disk before it
    // starts.
    f.close();
    // The run belongs to the caller and is filled outside the measured call: its setup does not
    // count towards the peak, and its table can be checked afterwards.
    run = plainRun();
    run.st.TakeApexesFromFile = true;
    run.st.table.apexes = {curve(QStringLiteral("D1"), 400, 300, 0, 135 * kPi / 180, "T")};
    StakeList stakes{{}, stake("A", 0), stake("B", 800)};
    return test_support::peakBytesOf([&] { ComputeCenterlineStakes(run, project, stakes); });
}
} // namespace

// The apex file of a stake-list run flooded with empty and one-word lines:
// its point lines are taken by position as without the flood, and the read
// keeps two numbers a point line beside the file's text (its line list and
// a field list for each point line were some 20 times the file).
TEST(StakeRun, ApexFileFloodedWithEmptyAndOneWordLines)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    QByteArray flood;
    for (int i = 0; i < 500000; ++i)
        flood += i % 2 ? "K\r\n" : "\r\n";
    // Four floods of 1.25 MB, one of them after the end point. Taking the points by position
    // allows that here, unlike in the flood for ReadApexFile, where the end point has to be the
    // last line.
    const QByteArray bytes = "Toa do dinh\r\n" + flood + "A\t2100000\t500000\r\n" + flood + "D1\t2100000\t500400\t300\t0\r\n" + flood
                           + "B\t2100300\t500700\r\n" + flood;
    StakeRun run;
    const double peak = PeakOfACurveRunTakingItsApexesFromFile(run, project, bytes);
    ASSERT_NE(peak, -2) << "the apex file cannot be written";
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    // No message about the number of apexes: the one-word lines must not be counted as points, or
    // the file would seem to hold far too many.
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(double(run.st.table.StartPoint.Y), 500000.0);
    EXPECT_EQ(double(run.st.table.EndPoint.X), 2100300.0);
    EXPECT_EQ(double(Apex(run.st.table, 1).Apex.Y), 500400.0);
}

// An apex file of far more point lines than the route has apexes: the run
// takes the first N + 2 by position and counts the rest for its message,
// keeping no point of them (two numbers a point line were some 13 times the
// file).
TEST(StakeRun, AnApexFileOfManyMorePointsKeepsThoseTheRouteTakes)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    const QString tdd = dir.filePath(QStringLiteral("Road.tdd"));
    QByteArray bytes = "Toa do dinh\r\nA\t2100000\t500000\r\nD1\t2100000\t500400\t300\t0\r\nB\t2100300\t500700\r\n";
    // These lines have two numbers after the name, so they do count as points. At 7 bytes a line
    // they make 4.2 MB, and the file holds 600,003 points for a route that takes three.
    for (int i = 0; i < 600000; ++i)
        bytes += "P 1 2\r\n";
    StakeRun run;
    const double peak = PeakOfACurveRunTakingItsApexesFromFile(run, project, bytes);
    ASSERT_NE(peak, -2) << "the apex file cannot be written";
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_LT(peak / double(bytes.size()), 4.0) << peak / 1048576 << " MB";
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // The message is the same as for a single point too many: it says that the file has more, not
    // how many more.
    EXPECT_EQ(dialogs.asked()[0].text, ApexCountMismatchText(tdd, true));
    EXPECT_EQ(double(run.st.table.StartPoint.Y), 500000.0);
    EXPECT_EQ(double(Apex(run.st.table, 1).Apex.Y), 500400.0);
    EXPECT_EQ(double(run.st.table.EndPoint.X), 2100300.0);
}

TEST(StakeRun, RefusesUnsortedStakesOverlappingCurvesAndOpenClothoids)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    {
        StakeRun run = plainRun();
        // 200 after 300: the chainages must not fall from one stake to the next.
        StakeList stakes{{}, stake("A", 0), stake("B", 300), stake("C", 200)};
        EXPECT_THROW(ComputeCenterlineStakes(run, project, stakes), platform::Failure);
    }
    {
        StakeRun run = plainRun();
        // With R = 300 and turns of 90° each arc is 471.2 long, 235.6 on either side of its
        // chainage. The first ends at 635.6, but the second already begins at 264.4.
        run.st.table.apexes = {curve("D1", 400, 300, 0, 90 * kPi / 180, "T"), curve("D2", 500, 300, 0, 90 * kPi / 180, "P")};
        StakeList stakes{{}, stake("A", 0), stake("B", 900)};
        EXPECT_THROW(ComputeCenterlineStakes(run, project, stakes), platform::Failure);
    }
    {
        StakeRun run = plainRun();
        // A turn of 5° gives 300 · 0.0873 + 100 = 126.2 of curve, less than the 200 its two
        // transitions take.
        run.st.table.apexes = {curve("D1", 400, 300, 100, 175 * kPi / 180, "T")};
        StakeList stakes{{}, stake("A", 0), stake("B", 900)};
        EXPECT_THROW(ComputeCenterlineStakes(run, project, stakes), platform::Failure);
    }
    // All three refusals come before the stake file is written, so a refused run leaves no
    // half-made output in the project's folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Road.tdt"))));
}

// Routes set out from their stake lists agree with the apex-grid run and with
// numpy's integration of their curvature (tests/route/route_oracle.py).
TEST(StakeRun, GeneratedRoutesAgreeWithTheApexRunAndTheIntegratedCurvature)
{
    platform::ScriptedDialogs dialogs;
    // A fixed seed, so that a failing route comes back on the next run.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    for (int route = 0; route < 6; ++route) {
        std::vector<ApexRow> rows;
        real X = 2100000, Y = 500000, heading = unit(random) * 2 * kPi;
        rows.push_back({QStringLiteral("A"), X, Y});
        for (int i = 0; i < 3 + route % 2; ++i) {
            const real leg = 900 + 600 * unit(random);
            X += leg * std::cos(heading);
            Y += leg * std::sin(heading);
            const real alpha = (10 + 60 * unit(random)) * kPi / 180, R = std::round(200 + 900 * unit(random));
            // One apex in three gets no transition. Elsewhere 0.4 · R · alpha keeps the transition
            // below the turn's arc, so the curve can close: R = 200 and 10° give 34.9, L at most
            // 13, and a curve of 47.9 against the 26 that two transitions need.
            const real L = (i + route) % 3 == 0 ? 0 : std::floor(std::min<real>(R * alpha * 0.4L, 40 + 120 * unit(random)));
            rows.push_back({QStringLiteral("D%1").arg(i + 1), X, Y, R, L});
            // The turn is applied after the apex is stored, so it bends the next leg and not the
            // one that led here.
            heading += (unit(random) < 0.5 ? 1 : -1) * alpha;
        }
        rows.push_back({QStringLiteral("B"), X + 1000 * std::cos(heading), Y + 1000 * std::sin(heading)});
        CenterlineOptions o;
        const CenterlineResult r = ComputeCenterline(rows, {}, o);
        // Random radii and turns can give a route that ComputeCenterline reports errors for. Such
        // a route has no reference to compare with and is passed over; the count at the end makes
        // sure that enough were compared.
        if (r.errorCount > 0)
            continue;
        StakeRun run = plainRun();
        // The stake run gets the position and heading of the first leg only. Everything after it
        // has to be rebuilt from mid chainages, radii and angles, which is what the comparison
        // tests.
        run.start1 = {rows[0].X, rows[0].Y};
        run.start2 = {rows[1].X, rows[1].Y};
        for (size_t i = 0; i < r.apexes.size(); ++i) {
            // Row 0 is the start point, so apex i of the result is row i + 1, with its neighbours
            // in rows i and i + 2.
            const VertexAngleResult v = ApexVertexAngle({rows[i].X, rows[i].Y}, {rows[i + 1].X, rows[i + 1].Y}, {rows[i + 2].X, rows[i + 2].Y});
            run.st.table.apexes.push_back(curve(rows[i + 1].name, r.apexes[i].chP, rows[i + 1].R, rows[i + 1].L, v.gamma,
                                                v.side.toLatin1().constData()));
        }
        StakeList stakes{{}};
        // The filler in slot 0 makes the size 1 before the first push, so the names begin at S1
        // and record i of the apex run becomes stake i + 1.
        for (const StakeRecord& s : r.stakes)
            stakes.push_back(stake(QStringLiteral("S%1").arg(stakes.size()), s.L));
        QTemporaryDir dir;
        ComputeCenterlineStakes(run, dir.filePath(QStringLiteral("r.dcfx")), stakes);
        QFile f(dir.filePath(QStringLiteral("route.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        // 17 significant digits carry a double through text unchanged, so the file adds no
        // rounding error to the comparison.
        out.setRealNumberPrecision(17);
        out << "start 0\n";
        for (size_t i = 0; i < rows.size(); ++i)
            out << (i == 0 ? "point" : i + 1 == rows.size() ? "end" : "apex") << ' ' << double(rows[i].X) << ' '
                << double(rows[i].Y) << ' ' << double(rows[i].R) << ' ' << double(rows[i].L) << "\n";
        real worst = 0;
        for (size_t i = 0; i < r.stakes.size(); ++i) {
            const int s = int(i) + 1;
            const RoutePoint P{run.st.StakeX[size_t(s)], run.st.StakeY[size_t(s)]};
            worst = std::max(worst, PlaneDistance(P, r.stakes[i].centre));
            ElementOf el;
            // The element found here is what ComputeSideNamePoint needs to know the route's
            // direction at the stake. Both read the run's state, which is still there because
            // ComputeSectionPointCoordinates, which releases it, is not called.
            ASSERT_TRUE(ClassifyStake(run.st, stakes[size_t(s)].LT, &el));
            const RoutePoint left = ComputeSideNamePoint(run.st, stakes, el, RouteSide::Left, s, 50);
            const RoutePoint right = ComputeSideNamePoint(run.st, stakes, el, RouteSide::Right, s, 50);
            out << "stake " << double(stakes[size_t(s)].LT) << ' ' << double(P.X) << ' ' << double(P.Y) << ' ' << double(left.X)
                << ' ' << double(left.Y) << ' ' << double(right.X) << ' ' << double(right.Y) << "\n";
        }
        // Closing flushes the stream's device; the script opens the file by name and would
        // otherwise read a part of it.
        f.close();
        EXPECT_LT(double(worst), 1e-4) << "route " << route;
        const auto o2 = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                             {QString(BRELKO_SOURCE_DIR) + "/tests/route/route_oracle.py", QStringLiteral("route"), f.fileName()}, {}, 120s);
        ASSERT_EQ(o2.exitCode, 0) << o2.standardError.toStdString();
        EXPECT_LT(QString::fromLatin1(o2.standardOutput).split(' ')[0].toDouble(), 1e-4) << "route " << route << " " << o2.standardOutput.toStdString();
        ++checked;
    }
    // Keeps the test from passing on skipped routes alone.
    EXPECT_GE(checked, 3);
}

// ---- Side points and their files

TEST(SidePoints, FastFixedFieldsMatchTheSharedFormat)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Values where a quick formatter goes wrong most easily: negative numbers that round to zero,
    // ties at the third decimal that binary cannot hold exactly, a carry that adds a digit
    // (999.9995), a number filling the field width, and 1e20, which is beyond a 64-bit integer.
    std::vector<double> values{0, -0.0, -0.0004, 0.0005, 0.0015, 0.0025, 2.675, 999.9995, -999.9995, 1e20, 123456789012.3456,
                               2345678.901, 567890.123, 12.345, 0.5e-3, 9.9999, -5};
    // Spreads the magnitudes over many powers of two, from tiny fractions to around 5e11, with
    // both signs.
    for (int k = 0; k < 20000; ++k)
        values.push_back(std::ldexp(unit(random), int(unit(random) * 40)));
    for (int k = 0; k < 2000; ++k)
        values.push_back(std::round(unit(random) * 1e7) / 1e4 + 0.0005); // halves at the fourth place
    for (double v : values) {
        QString s;
        AppendFixed3(s, v, 12);
        ASSERT_EQ(s, platform::formatFixed(v, 3, 12)) << v;
    }
}

TEST(SidePoints, OffsetsThinningLinesAndEdges)
{
    EXPECT_EQ(SectionPointLine(1, 2345678.901L, 567890.123L, 12.345L, QStringLiteral("MT")),
              QStringLiteral("1   2345678.901  567890.123    12.345 MT"));
    // Other programs may read such files by column, so the width counts as well as the values: a
    // one-digit number and a two-letter description give 40 characters.
    EXPECT_EQ(SectionPointLine(1, 2345678.901L, 567890.123L, 12.345L, QStringLiteral("MT")).size(), 40);

    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.dcfx"));
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run = plainRun();
    run.doc = &doc;
    run.options.createDrawing = true;
    run.start2 = {2100200, 500000}; // heading north
    StakeList stakes{{}, stake("K0", 0), stake("K1", 100)};
    // Builds a side table as the grid holds it: a heading row, then number, distance, a height of
    // 5 and the description. Readers of the table must skip row 0.
    const auto rows = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        std::vector<QStringList> r{{"TT", "K/cách", "Độ cao", "Mô tả"}};
        int n = 1;
        for (auto [d, desc] : entries)
            r.push_back({QString::number(n++), d, "5", desc});
        return r;
    };
    stakes[1].LIP = rows({{"3.5", ""}, {"2.0", "MP"}});
    // Distances are steps from the point before, not from the centre: 3, 4, 5, 2, 8 put the left
    // points at 3, 7, 12, 14 and 22. The blank in " mt" has to be trimmed before it is compared or
    // written.
    stakes[1].LIT = rows({{"3", ""}, {"4", ""}, {"5", " mt"}, {"2", "MTx"}, {"8", ""}});
    stakes[2].LIP = rows({{"3", "MT"}});
    ComputeCenterlineStakes(run, project, stakes);
    // Needs the stake positions of the call before, and releases them at its end. The two calls go
    // in this order, and a second pass needs a new run.
    ComputeSectionPointCoordinates(run, project, stakes);
    const QStringList tdcn = readLines(dir.filePath(QStringLiteral("Road.tdcn")));
    // Five left and two right points at K0 and one at K1, numbered through with the left side
    // first. That makes the right points of K0 numbers 6 and 7, at 3.5 and 3.5 + 2.0 = 5.5.
    ASSERT_EQ(tdcn.size(), 8);
    EXPECT_EQ(tdcn[5], SectionPointLine(6, 2100000, 500003.5L, 5, QString()));
    EXPECT_EQ(tdcn[6], SectionPointLine(7, 2100000, 500005.5L, 5, QStringLiteral("MP")));
    const QStringList lbd = readLines(dir.filePath(QStringLiteral("Road.lbd")));
    ASSERT_EQ(lbd.size(), 2); // points 3 and 5 of K0's left side
    // The thinned file numbers its points anew from 1 instead of keeping the numbers of the full
    // list.
    EXPECT_EQ(lbd[0], SectionPointLine(1, 2100000, 500000 - 12, 5, QStringLiteral("mt")));
    EXPECT_EQ(lbd[1], SectionPointLine(2, 2100000, 500000 - 22, 5, QString()));
    EXPECT_TRUE(run.st.table.apexes.empty() && run.st.StakeX.empty()); // the run's state is released
    // Edges by description: "mt" and the right side's "MT" join the left edge, "MTx" none.
    std::vector<const platform::cad::Entity*> md;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Line && doc.LayerGetName(e.layer) == QLatin1String("MD"))
            md.push_back(&e);
    });
    ASSERT_EQ(md.size(), 1u);
    // Drawing x is the route's Y and drawing y its X. The edge therefore runs from 12 left of the
    // centre at K0 to 3 right of it at K1.
    EXPECT_DOUBLE_EQ(md[0]->v[0].x, 500000 - 12);
    EXPECT_DOUBLE_EQ(md[0]->v[1].x, 500003);

    // A bad distance is refused, naming the stake.
    StakeRun again = plainRun();
    stakes[2].LIP = rows({{"3,5", ""}});
    // Placing the stakes does not stop at the bad side distance; it is refused when the side
    // points are computed.
    ComputeCenterlineStakes(again, project, stakes);
    EXPECT_THROW(ComputeSectionPointCoordinates(again, project, stakes), platform::Failure);
}

TEST(SidePoints, OffsetStakeFileWritesAJunctionStakeOnce)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    StakeRun run = plainRun();
    run.kind = StakeProjectKind::TwoSide;
    StakeList stakes{{}, stake("K1", 0, 12.5), stake("K2", 100, 12.5)};
    stakes[1].offsetT = 10, stakes[1].offsetP = 12;
    ComputeCenterlineStakes(run, project, stakes);
    WriteOffsetStakeFile(run, project, stakes);
    const QStringList os = readLines(dir.filePath(QStringLiteral("RoadOS.tdt")));
    // Two lines a stake, left before right; K2 gets its pair too, though no distances were set for
    // it.
    ASSERT_EQ(os.size(), 4);
    // Heading east, left is towards greater X: 2100000 + 10, and the right stake lies at 2100000 −
    // 12.
    EXPECT_EQ(os[0], SectionPointLine(1, 2100010, 500000, 12.5L, QStringLiteral("K1-T")));
    EXPECT_TRUE(os[0].endsWith(QStringLiteral("    12.500 K1-T")));
    EXPECT_EQ(os[1], SectionPointLine(2, 2099988, 500000, 12.5L, QStringLiteral("K1-P")));

    // Two curves that touch: the stake at the junction gives two side stakes, once.
    StakeRun touching = plainRun();
    touching.kind = StakeProjectKind::TwoSide;
    // The second curve's chainage is a filler until the end of the first one is known.
    touching.st.table.apexes = {curve("D1", 400, 300, 0, 150 * kPi / 180, "T"), curve("D2", 0, 300, 0, 150 * kPi / 180, "P")};
    RouteApexTable& t = touching.st.table;
    ComputeCurveElementsAndChainages(t, 1);
    const real nc1 = Apex(t, 1).NCChainage, k = Apex(t, 1).CurveLength;
    // Both curves have the same radius and angle and so the same length, 157.08. The first ends at
    // 478.54, so a middle half a length further on, at 557.08, makes the second begin exactly
    // there. The values are used unrounded, so that stake J falls on both curves at once.
    Apex(t, 2).MidChainage = nc1 + k / 2;
    StakeList s2{{}, stake("A", 0), stake("J", nc1), stake("B", double(nc1 + k + 300))};
    ComputeCenterlineStakes(touching, project, s2);
    WriteOffsetStakeFile(touching, project, s2);
    // Three stakes with two lines each. Taking J once for either curve would give 8. The file
    // replaces the one of the run above.
    EXPECT_EQ(readLines(dir.filePath(QStringLiteral("RoadOS.tdt"))).size(), 6);
}

TEST(SidePoints, DrawnNamesTicksBoundaryAndEdgesReadByEzdxf)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.dcfx"));
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run = plainRun();
    run.doc = &doc;
    run.options.createDrawing = run.options.drawStakeNames = run.options.drawStakePoints = true;
    run.settings.edgeJoining = 0;
    run.start2 = {2100200, 500000}; // due north
    // The first named stake sits in slot 4, with blank entries before it, because the side of a
    // name follows the stake's index: even to the right, odd to the left.
    StakeList stakes{{}, {}, {}, {}, stake("C4", 0), stake("C5", 20), stake("C6", 40)};
    for (int i = 4; i <= 6; ++i) {
        stakes[size_t(i)].LIT = {{"TT", "K/cách", "Độ cao", "Mô tả"}, {"1", "5", "1", ""}};
        // Right distances 4 and 3 add up to 7, the left side reaches 5. The outermost points are
        // then at Y 500007 and 499995.
        stakes[size_t(i)].LIP = {{"TT", "K/cách", "Độ cao", "Mô tả"}, {"1", "4", "1", ""}, {"2", "3", "1", ""}};
    }
    ComputeCenterlineStakes(run, project, stakes);
    ComputeSectionPointCoordinates(run, project, stakes);
    const QString file = dir.filePath(QStringLiteral("road.dxf"));
    QString error;
    ASSERT_TRUE(doc.FileSaveAs(file, &error)) << error.toStdString();
    // The saved drawing is read by a second DXF library, so the test covers the written file and
    // not just the document in memory. In its output insert.y is the route's X, which tells the
    // stakes apart: 2100000, 2100020 and 2100040.
    const QStringList out = RunEzdxf(file, R"(
import sys, math, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
print("errors %d" % len(doc.audit().errors))
for i in msp.query("INSERT"):
    if i.dxf.layer in ("Tencoc", "Gachtim"):
        print("%s %s %.3f %.6f %.1f" % (i.dxf.layer, i.dxf.name, i.dxf.xscale, math.radians(i.dxf.rotation), i.dxf.insert.y))
for p in msp.query("LWPOLYLINE POLYLINE"):
    if p.dxf.layer == "Bao":
        pts = [tuple(v[:2]) for v in (p.get_points("xy") if p.dxftype() == "LWPOLYLINE" else [v.dxf.location for v in p.vertices])]
        print("bao %d %d %.3f %.3f" % (p.closed, len(pts), min(x for x, y in pts), max(x for x, y in pts)))
print("md %d" % len(msp.query('LINE[layer=="MD"]')))
)");
    const QString all = out.join('\n');
    EXPECT_TRUE(out.contains(QStringLiteral("errors 0"))) << all.toStdString();
    // 4 right, 5 left, 6 right; ticks at half the text size, turned −π/2 on a northward route.
    EXPECT_TRUE(out.contains(QStringLiteral("Tencoc TimP 2.000 -1.570796 2100000.0"))) << all.toStdString();
    // The left name is turned half a circle further than the right ones: −π/2 − π = −4.712389.
    EXPECT_TRUE(out.contains(QStringLiteral("Tencoc TimT 2.000 -4.712389 2100020.0"))) << all.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Tencoc TimP 2.000 -1.570796 2100040.0"))) << all.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Gachtim gachtim 1.000 -1.570796 2100020.0"))) << all.toStdString();
    // Closed, with two corners for each of the three stakes, and 0.1 outside the outermost points
    // on both sides: 499995 − 0.1 and 500007 + 0.1.
    EXPECT_TRUE(out.contains(QStringLiteral("bao 1 6 499994.900 500007.100"))) << all.toStdString();
    // One edge a side over the two gaps between three stakes, 2 · 2 = 4; the inner right points
    // are not joined.
    EXPECT_TRUE(out.contains(QStringLiteral("md 4"))) << all.toStdString();
}

TEST(SidePoints, PlottedPointFileSkipsShortLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("RoadOS.tdt"));
    // One full line, one cut off after its first coordinate and one empty line; the last two must
    // neither draw a point nor stop the reading.
    writeText(file, QStringLiteral("7  2100000.000  500000.000    12.340 K1-T\r\n8  2100001.000\r\n\r\n"));
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeSettings s;
    PlotPointFile(&doc, file, s, kSupport);
    std::vector<platform::cad::EntityId> inserts;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Insert)
            inserts.push_back(e.id);
    });
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(doc.insertAttribValue(inserts[0], QStringLiteral("POINT")), QStringLiteral("7"));
    // The height is written as a number, not copied as text: 12.340 in the file loses its last
    // zero.
    EXPECT_EQ(doc.insertAttribValue(inserts[0], QStringLiteral("ELEV")), QStringLiteral("12.34"));
    EXPECT_EQ(doc.insertAttribValue(inserts[0], QStringLiteral("DESC")), QStringLiteral("K1-T"));
    EXPECT_EQ(doc.LayerGetName(doc.entity(inserts[0])->layer), QStringLiteral("DiemBD"));
}

TEST(SidePoints, StakeAtTheOuterEndOfATransitionTakesItsLeg)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    StakeRun run = plainRun();
    run.start2 = {2100200, 500000}; // north
    run.st.table.apexes = {curve("D1", 500, 300, 60, 120 * kPi / 180, "P")};
    // Worked out ahead of the run to learn the chainages of the curve's two ends, so that stakes
    // can be set exactly on them. The curve is 300 · π/3 + 60 = 374.16 long, which puts them at
    // 312.92 and 687.08.
    ComputeCurveElementsAndChainages(run.st.table, 1);
    const real nd = Apex(run.st.table, 1).NDChainage, nc = Apex(run.st.table, 1).NCChainage;
    StakeList stakes{{}, stake("A", 0), stake("ND", nd), stake("NC", nc), stake("B", nc + 300)};
    ComputeCenterlineStakes(run, dir.filePath(QStringLiteral("r.dcfx")), stakes);
    ElementOf el;
    ASSERT_TRUE(ClassifyStake(run.st, nd, &el));
    // A stake right on the border of straight and transition counts as part of the transition. The
    // curvature is still zero there, so the side point must stand square to the incoming leg:
    // heading north, 50 to the right is 50 more in Y and nothing in X.
    EXPECT_EQ(el.kind, ElementKind::EntryTransition);
    const RoutePoint P{run.st.StakeX[2], run.st.StakeY[2]};
    const RoutePoint r = ComputeSideNamePoint(run.st, stakes, el, RouteSide::Right, 2, 50);
    EXPECT_NEAR(double(r.X - P.X), 0, 1e-9);
    EXPECT_NEAR(double(r.Y - P.Y), 50, 1e-9);
    // At NC the outgoing leg (turned 60° right) gives the direction.
    ASSERT_TRUE(ClassifyStake(run.st, nc, &el));
    EXPECT_EQ(el.kind, ElementKind::ExitTransition);
    const RoutePoint Q{run.st.StakeX[3], run.st.StakeY[3]};
    const RoutePoint q = ComputeSideNamePoint(run.st, stakes, el, RouteSide::Right, 3, 50);
    EXPECT_NEAR(double(PlaneAzimuth(Q, q)), double(60 * kPi / 180 + kPi / 2), 1e-9);
}
