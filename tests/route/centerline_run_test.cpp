/*
 * Checks the centreline computation from the typed grids to the files on disk. Most tests fill a
 * grid of apexes and one of special stakes, run RunCenterlineComputation on them, and look at the
 * stakes, the route files and the RTF report it leaves. The fixture gives each test its own
 * folder, options and scripted answers, and an answer must be queued before the run that asks for
 * it. The tests on large routes skip the grids: they pass apex rows to ComputeCenterline, then
 * check RouteFileLines or SaveRouteLists against limits on heap use. The remaining tests cover the
 * start point file, the stake table and the drawing settings.
 */
#include "route/alignment/centerline_run.h"
#include "route/alignment/stake_settings.h"

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "support/oracles.h"
#include "tests/support/counted_heap.h"
#include "tests/platform/report/rtf_structure.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <iostream>

using namespace route_alignment;
using platform::GridModel;

namespace {

// The two input tables as a user would type them. Row 0 and column 0 are left alone, so data
// starts at row 1 and column 1.
struct RouteGrids {
    GridModel apexes{6, 20};
    GridModel specials{4, 20};
    // An omitted R and L are written as empty cells, as for the first and last points, which have
    // no curve.
    void row(int r, const QString& name, const QString& X, const QString& Y, const QString& R = {}, const QString& L = {})
    {
        apexes.setCell(1, r, name);
        apexes.setCell(2, r, X);
        apexes.setCell(3, r, Y);
        apexes.setCell(4, r, R);
        apexes.setCell(5, r, L);
    }
    // The second column is a chainage or an X, depending on the mode of the run; y is only given
    // for a point. Writing the same row again replaces all three cells, so a stake can be retyped.
    void special(int r, const QString& name, const QString& v, const QString& y = {})
    {
        specials.setCell(1, r, name);
        specials.setCell(2, r, v);
        specials.setCell(3, r, y);
    }
};

// A long straight north, a right curve, then east.
void straightRoute(RouteGrids& g)
{
    // The turn is 90 degrees with a radius of 500 and no transitions, so the tangent is 500 * tan
    // 45 = 500. The arc starts at chainage 3000 - 500 = 2500 around the centre (2500, 500), which
    // the tests below count on.
    g.row(1, "A", "0", "0");
    g.row(2, "D1", "3000", "0", "500", "0");
    g.row(3, "B", "3000", "3000");
}

QStringList readLines(const QString& path)
{
    aStringList l;
    l.LoadFromFile(path);
    return l;
}

std::vector<real> chainages(const CenterlineResult& r)
{
    std::vector<real> v;
    for (const StakeRecord& s : r.stakes)
        v.push_back(s.L);
    return v;
}

const StakeRecord* stakeNamed(const CenterlineResult& r, const QString& name)
{
    // Names are stored with blanks around them, so they are compared trimmed, and the first match
    // wins. The pointer leads into r.stakes and is good only while that result lives and is not
    // assigned again.
    for (const StakeRecord& s : r.stakes)
        if (s.name.trimmed() == name)
            return &s;
    return nullptr;
}

} // namespace

class CenterlineRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    platform::RunHost host;
    CenterlineRunOptions o;
    void SetUp() override
    {
        // The host only points at the scripted dialogs, so questions of the run are answered from
        // the queue and recorded in asked().
        host.questions = &dialogs;
        // No such file is made. Its name only gives the folder and base name of what the run
        // writes, so Route.tdd leads to Route.tdt, Route.rtf and so on.
        o.apexFileName = dir.filePath("Route.tdd");
        o.dateText = "17/12/2026";
    }
};

TEST_F(CenterlineRun, FirstStakesAndFiles)
{
    RouteGrids g;
    straightRoute(g);
    // Regular stakes stand at multiples of the interval, not at steps from the start. After 5
    // comes 20, not 25.
    o.startChainage = 5;
    CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.result.errorCount, 0);
    ASSERT_GE(r.result.stakes.size(), 3u);
    EXPECT_DOUBLE_EQ(double(r.result.stakes[0].L), 5.0);
    EXPECT_DOUBLE_EQ(double(r.result.stakes[1].L), 20.0);
    for (const QString& f : {r.files.tdt, r.files.bdc, r.files.ytc, r.files.dpf, r.files.asc, r.files.ofsT, r.files.ofsP, r.files.report})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(r.files.ofsT.endsWith("RouteT.ofs"));
    // Start 0: the start stake at 0, the first regular one at 20 as "Km0+20.000", six blanks, "20.000".
    o.startChainage = 0;
    r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    const QStringList tdt = readLines(r.files.tdt);
    ASSERT_GE(tdt.size(), 2);
    EXPECT_TRUE(tdt[1].startsWith("Km0+20.000      20.000")) << tdt[1].toStdString();
    // The last eleven characters of a line are one blank and the name filled up to ten. The
    // stake's name itself carries two blanks before the A.
    EXPECT_EQ(tdt[0].right(11), "   A       ");
    // The result grid from the .tdt.
    GridModel result(9, 2);
    // The grid starts with two rows and takes one row for each line of the table, with the line
    // number in column 0. Columns 2 and 3 are X and Y and column 5 is the trimmed name.
    ASSERT_TRUE(LoadStakeTableIntoGrid(result, r.files.tdt));
    EXPECT_EQ(result.cell(0, 2), "2");
    EXPECT_EQ(result.cell(2, 2), "20.000");
    EXPECT_EQ(result.cell(3, 2), "0.000");
    EXPECT_EQ(result.cell(5, 1), "A");
    // The circular curve's .bdc L field.
    const QStringList bdc = readLines(r.files.bdc);
    ASSERT_EQ(bdc.size(), 1);
    // The field is eight characters wide and begins 35 characters before the line's end. It is
    // found from the end so that the check does not depend on the columns before it.
    EXPECT_EQ(bdc[0].mid(bdc[0].size() - 35, 8), "    0.00");
    EXPECT_EQ(readLines(r.files.ytc).size(), 1);
    // A P falling exactly on a regular chainage is written once.
    int midpoints = 0;
    for (const StakeRecord& s : r.result.stakes)
        midpoints += s.name.startsWith(" P1") ? 1 : 0;
    EXPECT_EQ(midpoints, 1);
}

TEST_F(CenterlineRun, SpecialStakesByChainage)
{
    RouteGrids g;
    straightRoute(g);
    o.mode = SpecialStakeMode::OwnChainage;
    // The number in the name gives the chainage to go on from: after K2 the count continues at
    // 2000, wherever the stake really stands.
    g.special(1, "K2", "1985.4");
    CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    const StakeRecord* k2 = stakeNamed(r.result, "K2_Ltdb");
    ASSERT_TRUE(k2);
    EXPECT_NEAR(double(k2->L), 1985.4, 1e-9);
    EXPECT_NEAR(double(k2->centre.X), 1985.4, 1e-9);
    const std::vector<real> ch = chainages(r.result);
    const auto at = std::find_if(ch.begin(), ch.end(), [](real v) { return std::fabs(double(v) - 1985.4) < 1e-9; });
    ASSERT_NE(at, ch.end());
    EXPECT_NEAR(double(*(at + 1)), 2020.0, 1e-9); // no stake at 2000
    // On the ground the next stake is 20 m past K2, at 1985.4 + 20 = 2005.4, although its chainage
    // reads 2020.
    EXPECT_NEAR(double((at + 1) - ch.begin() >= 0 ? r.result.stakes[size_t(at + 1 - ch.begin())].centre.X : 0), 2005.4, 1e-9);

    // Through chainage: K1 995.2, H2 1195.2 → H2 at 1200.
    RouteGrids t;
    straightRoute(t);
    o.mode = SpecialStakeMode::ThroughChainage;
    // Here the names set the chainage that is shown. K1 at 995.2 counts as 1000, and H2 lies
    // 1195.2 - 995.2 = 200 m on, so it reads 1200 while its point stays at 1195.2.
    t.special(1, "K1", "995.2");
    t.special(2, "H2", "1195.2");
    // A stake without a chainage is passed over. It must not bring up a question, which the empty
    // asked() confirms.
    t.special(3, "bad", "");
    r = RunCenterlineComputation(t.apexes, t.specials, o, host);
    const StakeRecord* h2 = stakeNamed(r.result, "H2_Ltdb");
    ASSERT_TRUE(h2);
    EXPECT_NEAR(double(h2->L), 1200.0, 1e-9);
    EXPECT_NEAR(double(h2->centre.X), 1195.2, 1e-9);
    EXPECT_EQ(dialogs.asked().size(), 0u);
}

TEST_F(CenterlineRun, SpecialStakeByPointAndANameWithoutChainage)
{
    RouteGrids g;
    straightRoute(g);
    o.mode = SpecialStakeMode::Coordinates;
    // No chainage can be read from the name A1, so the run asks. No ends it with Abort before the
    // stake table is written.
    g.special(1, "A1", "105", "0");
    dialogs.queue(platform::DialogAnswer::No);
    EXPECT_THROW(RunCenterlineComputation(g.apexes, g.specials, o, host), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("A1"));
    EXPECT_FALSE(QFile::exists(dir.filePath("Route.tdt")));
    // A point 5 m ahead of the stake at 100: that stake first, then the special one.
    g.special(1, "K0", "105", "0");
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    const StakeRecord* k0 = stakeNamed(r.result, "K0_Ltdb");
    ASSERT_TRUE(k0);
    EXPECT_NEAR(double(k0->L), 105.0, 1e-6);
    const StakeRecord* h1 = stakeNamed(r.result, "H1");
    ASSERT_TRUE(h1);
    // Both pointers lead into the same stakes vector, so a difference of 1 means that K0 comes
    // straight after H1.
    EXPECT_EQ(k0 - h1, 1);
    // On a curve: the arc point at chainage 3000 - 500 + 100 of a circle of 500.
    RouteGrids c;
    straightRoute(c);
    // 100 m along an arc of radius 500 is an angle of 0.2 radians. The point is about (2599.335,
    // 9.967), and its chainage must come back as 2500 + 100 = 2600.
    const real phi = 100.0L / 500;
    c.special(1, "K9", QString::number(double(2500 + 500 * std::sin(phi)), 'f', 9), QString::number(double(500 - 500 * std::cos(phi)), 'f', 9));
    const CenterlineRunResult rc = RunCenterlineComputation(c.apexes, c.specials, o, host);
    const StakeRecord* k9 = stakeNamed(rc.result, "K9_Ltdb");
    ASSERT_TRUE(k9);
    EXPECT_NEAR(double(k9->L), 2600.0, 1e-5);
}

TEST_F(CenterlineRun, ShortLegIsShownNotHidden)
{
    RouteGrids g;
    g.row(1, "A", "0", "0");
    // The leg from A is 100 m, but a radius of 300 at a right angle needs a tangent of 300 m. The
    // run counts one error and names the leg, and still writes its files.
    g.row(2, "D1", "100", "0", "300", "0");
    g.row(3, "B", "100", "500");
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    EXPECT_EQ(r.result.errorCount, 1);
    EXPECT_EQ(r.result.messages.value(0), "D1 Cánh tuyến: A - D1 Không đủ đoạn nối");
    EXPECT_TRUE(QFile::exists(r.files.tdt));
    EXPECT_TRUE(QFile::exists(r.files.report));
}

TEST_F(CenterlineRun, BadCellsStopBeforeAnythingIsWritten)
{
    // One bad cell for each turn, with the message it must give. A decimal comma and an empty cell
    // are refused like letters, and the first row has its own wording for the start point.
    struct Case {
        int row, col;
        QString text, message;
    } cases[] = {
        {4, 2, "12a", "Dòng 4 cột 2, tọa độ đỉnh (X), không đúng số thực."},
        {1, 3, "x", "Dòng 1 cột 3, tọa độ Y, điểm đầu, không đúng số thực."},
        {3, 4, "5,5", "Dòng 3 cột 4, bán kính (R), không đúng số thực."},
        {2, 3, "", "Dòng 2 cột 3, tọa độ đỉnh (Y), không đúng số thực."},
    };
    for (const Case& c : cases) {
        // Fresh grids for each case, so that the cell changed below is the only bad one.
        RouteGrids g;
        g.row(1, "A", "0", "0");
        g.row(2, "D1", "1000", "0", "300", "0");
        g.row(3, "D2", "1000", "1000", "300", "50");
        g.row(4, "D3", "2000", "1000", "300", "0");
        g.row(5, "B", "2000", "2000");
        g.apexes.setCell(c.col, c.row, c.text);
        int shownCol = -1, shownRow = -1;
        // The callback gets the column first, then the row. It refers to variables of this turn of
        // the loop and is therefore set anew for each case.
        o.showBadApexCell = [&](int col, int row) {
            shownCol = col;
            shownRow = row;
        };
        try {
            RunCenterlineComputation(g.apexes, g.specials, o, host);
            ADD_FAILURE() << "no failure for " << c.message.toStdString();
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), c.message);
        }
        EXPECT_EQ(shownCol, c.col);
        EXPECT_EQ(shownRow, c.row);
        // All cells are checked before the first file is opened, so a bad cell in the last rows
        // leaves no half-written set behind.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(CenterlineRun, LockedReportAsksForAnotherName)
{
    RouteGrids g;
    straightRoute(g);
    // A folder of that name stops the file from being created on any platform, which stands in for
    // a report held open by Word.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Route.rtf")); // the report's name cannot be written
    dialogs.queue(platform::DialogAnswer::Yes);
    CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("Word đang mở không ghi đè lên được  \"Ghi sang tên khác: ["));
    EXPECT_TRUE(r.reportShown);
    EXPECT_TRUE(r.files.report.endsWith("Route1.rtf"));
    EXPECT_TRUE(QFile::exists(r.files.report));
    // The folder is still there, so the second run meets the same obstacle. With No the run stops
    // and shows no report.
    dialogs.queue(platform::DialogAnswer::No);
    r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.reportShown);
}

TEST_F(CenterlineRun, AFailedRouteFileWriteReachesTheRun)
{
    RouteGrids g;
    straightRoute(g);
    // A folder in the way again, this time for one of the route files.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Route.bdc"));
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    // The failure comes back in the result, not as an exception: stopped is set and writeError
    // names the file. The report comes after the route files, so Route.rtf must not exist.
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.reportShown);
    EXPECT_TRUE(r.writeError.contains("Route.bdc")) << r.writeError.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("Route.rtf")));
}

// The first leg's azimuth is the way the route goes (30 degrees, never the
// back azimuth 210), every angle text carries a rounded 60 seconds into the
// minutes and degrees (report, .bdc and .ytc alike), and the report is signed
// by the calculator typed.
TEST_F(CenterlineRun, ReportAnglesGoForwardAndCarryRoundedSeconds)
{
    RouteGrids g;
    // The first leg runs at 30 degrees and the second at 90, so the route turns by 60 and the
    // angle at the apex is 180 - 60 = 120. Coordinates cut to 12 decimals can put an angle a hair
    // below the full degree, which is where 59.99 seconds must not be printed as 60.0.
    const double x1 = 1000 * std::cos(kPi / 6), y1 = 1000 * std::sin(kPi / 6);
    g.row(1, "A", "0", "0");
    g.row(2, "D1", QString::number(x1, 'f', 12), QString::number(y1, 'f', 12), "300", "0");
    g.row(3, "B", QString::number(x1, 'f', 12), QString::number(y1 + 1000, 'f', 12));
    o.calculator = QStringLiteral("Nguyễn Văn Đức");
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    ASSERT_TRUE(r.computed);
    QFile f(r.files.report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(rtf.contains(QStringLiteral(" 30  0  0.0\\cell"))) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QStringLiteral("210  0  0.0")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("120  0  0.0\\cell")));
    EXPECT_TRUE(rtf.contains(QStringLiteral(" 90  0  0.0\\cell")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("60.0\\cell")));
    // "Người tính: " with the name after it (its letters escaped).
    EXPECT_TRUE(rtf.contains(QStringLiteral("nh: Nguy\\u7877"))) << rtf.right(700).toStdString();
    const QStringList bdc = readLines(r.files.bdc), ytc = readLines(r.files.ytc);
    ASSERT_EQ(bdc.size(), 1);
    ASSERT_EQ(ytc.size(), 1);
    // The two files pad the same angle differently, so each is searched for its own spacing.
    EXPECT_TRUE(bdc[0].contains(QStringLiteral(" P  120   0   0.0"))) << bdc[0].toStdString();
    EXPECT_TRUE(ytc[0].contains(QStringLiteral(" 120  0  0.0"))) << ytc[0].toStdString();
}

// A route block goes to one page: its title, the table's head and every row
// but the last keep with the next; the stakes' table keeps only its head; the
// closing lines stay together.
TEST_F(CenterlineRun, ReportBlocksAndTitlesKeepWithWhatFollows)
{
    RouteGrids g;
    const double x1 = 1000 * std::cos(kPi / 6), y1 = 1000 * std::sin(kPi / 6);
    g.row(1, "A", "0", "0");
    g.row(2, "D1", QString::number(x1, 'f', 12), QString::number(y1, 'f', 12), "300", "0");
    g.row(3, "B", QString::number(x1, 'f', 12), QString::number(y1 + 1000, 'f', 12));
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    ASSERT_TRUE(r.computed);
    QFile f(r.files.report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The report is taken apart into paragraphs that know whether they are in a table and whether
    // they keep with the next one.
    const auto list = report_test::paragraphs(QString::fromLatin1(f.readAll()));
    for (const QString& title : {QStringLiteral("KẾT QUẢ TÍNH TỌA ĐỘ TIM TUYẾN"), QStringLiteral("Bảng cánh khởi tuyến đầu"),
                                 QStringLiteral("Bảng các thông số tuyến tại đỉnh"), QStringLiteral("Bảng tọa độ các cọc tim tuyến")})
        EXPECT_EQ(report_test::keptWithWhatFollows(list, report_test::paragraphStarting(list, title)), QString());
    // The apex block: 12 head cells and 12 cells of its first two rows keep, its last row's 6 do not.
    const int apex = report_test::paragraphStarting(list, QStringLiteral("Bảng các thông số tuyến tại đỉnh"));
    std::vector<bool> cells;
    // Counting starts after the block's title, takes table paragraphs only and stops at 30, which
    // is 12 + 12 + 6. The tables further down are not reached.
    for (size_t k = size_t(apex) + 1; k < list.size() && cells.size() < 30; ++k)
        if (list[k].inTable)
            cells.push_back(list[k].keepNext);
    ASSERT_EQ(cells.size(), 30u);
    // All of the first 24 must keep and none of the last 6. If the last row kept too, the block
    // would be tied to what follows it.
    EXPECT_EQ(std::count(cells.begin(), cells.begin() + 24, true), 24);
    EXPECT_EQ(std::count(cells.begin() + 24, cells.end(), true), 0);
    // The closing part is three paragraphs. The first two hold on to the next, and the third ends
    // the chain.
    const int signature = report_test::paragraphStarting(list, QStringLiteral("Người tính"));
    ASSERT_GE(signature, 0);
    ASSERT_LT(signature + 2, int(list.size()));
    EXPECT_TRUE(list[size_t(signature)].keepNext && list[size_t(signature) + 1].keepNext);
    EXPECT_FALSE(list[size_t(signature) + 2].keepNext);
}

TEST_F(CenterlineRun, ReportReadsBackInUnrtfAndLibreOffice)
{
    RouteGrids g;
    g.row(1, "A", "0", "0");
    g.row(2, "D1", "1000", "0", "500", "0");
    // The second leg turns by 30 degrees, so the apex angle is 150. The extra 1e-6 m on a leg of
    // 1000 m takes about 0.0002 seconds off it, giving 149 degrees 59 minutes 59.9998 seconds,
    // which must still be printed as 150 0 0.0.
    g.row(3, "B", QString::number(1000 + 1000 * std::cos(kPi / 6), 'f', 12), QString::number(1000 * std::sin(kPi / 6) + 1e-6, 'f', 12));
    // Braces open and close groups in RTF, so a name that holds them shows whether the text is
    // escaped.
    o.projectName = QStringLiteral("Đường Cố Á {km}");
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    ASSERT_TRUE(r.reportShown);
    // With ROUTE_KEEP set in the environment the folder is left on disk and the report's path
    // printed, so the report can be opened by hand.
    if (qEnvironmentVariableIsSet("ROUTE_KEEP")) {
        dir.setAutoRemove(false);
        std::cout << r.files.report.toStdString() << std::endl;
    }
    QFile f(r.files.report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.contains("\\{km\\}"));
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so an escaped brace is not counted as a
        // group. For a control word this drops only its first letter, which does not change the
        // depth.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // A closing brace too many would take the depth below 0 even if the total came out right,
        // so it is checked at each step.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // Runs a program and gives its text, from standard output when out is empty and from that file
    // otherwise. A failed program gives an empty string, which the loop over the texts reports.
    const auto text = [&](const QString& program, const QStringList& args, const QString& out) -> QString {
        const auto p = platform::runProgram(program, args, dir.path(), std::chrono::seconds(120));
        if (p.exitCode != 0)
            return {};
        if (out.isEmpty())
            return QString::fromUtf8(p.standardOutput);
        QFile t(out);
        return t.open(QIODevice::ReadOnly) ? QString::fromUtf8(t.readAll()) : QString();
    };
    // unrtf's HTML, its character references decoded.
    QString viaUnrtf = text("/usr/bin/unrtf", {"--html", r.files.report}, {});
    static const QRegularExpression ref(QStringLiteral("&#([0-9]+);"));
    // Each turn replaces one reference by its character and searches again from the start, since
    // the positions of the old match no longer fit. It ends when no reference is left.
    for (auto m = ref.match(viaUnrtf); m.hasMatch(); m = ref.match(viaUnrtf))
        viaUnrtf.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    // Some Latin letters come as named entities, not numbers, and have to be put back before the
    // Vietnamese titles can be found.
    for (const auto& [entity, letter] : {std::pair{"&Aacute;", u'Á'}, {"&ecirc;", u'ê'}, {"&oacute;", u'ó'}, {"&agrave;", u'à'},
                                          {"&aacute;", u'á'}, {"&ocirc;", u'ô'}, {"&igrave;", u'ì'}, {"&iacute;", u'í'},
                                          {"&Iacute;", u'Í'}, {"&yacute;", u'ý'}, {"&uacute;", u'ú'}, {"&atilde;", u'ã'},
                                          {"&quot;", u'"'}})
        viaUnrtf.replace(QLatin1String(entity), QChar(letter));
    testing_support::convertWithOffice({r.files.report}, "txt:Text (encoded):UTF8", dir.filePath("txt"), {}, std::chrono::seconds(120));
    const QString viaOffice = testing_support::convertedTexts({r.files.report}, dir.filePath("txt"), "txt").value(0);
    for (const QString& t : {viaUnrtf, viaOffice}) {
        ASSERT_FALSE(t.isEmpty());
        EXPECT_TRUE(t.contains(QStringLiteral("KẾT QUẢ TÍNH TỌA ĐỘ TIM TUYẾN"))) << t.left(3000).toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("KẾT QUẢ TÍNH TỌA ĐỘ TIM TUYẾN")));
        EXPECT_TRUE(t.contains(QStringLiteral("Đường Cố Á {km}")));
        EXPECT_TRUE(t.contains(QStringLiteral("Bảng cánh khởi tuyến đầu")));
        EXPECT_TRUE(t.contains(QStringLiteral("Bảng các thông số tuyến tại đỉnh")));
        EXPECT_TRUE(t.contains(QStringLiteral("Bảng tọa độ các cọc tim tuyến")));
        // Runs of blanks are folded into one first, because the two programs space the columns in
        // their own ways.
        EXPECT_TRUE(t.simplified().contains(QStringLiteral("150 0 0.0")));
        EXPECT_TRUE(t.contains(QStringLiteral("không cải chính Gauss - UTM")));
        EXPECT_TRUE(t.contains(QStringLiteral("Rẽ phải")));
    }
}

TEST(StartPointsFile, ReadsLineByLineAndNamesTheFileWhenShort)
{
    QTemporaryDir dir;
    GridModel grid(4, 3);
    const QString two = dir.filePath("Doc.dau");
    // The grid is static inside the lambda because only a reference to it is handed out; a plain
    // local would be gone before the write. The blank in front of the first number must not come
    // back on reading.
    ASSERT_TRUE(WriteStartPoints([] {
        static GridModel g(4, 3);
        g.setCell(2, 1, " 2100000.000");
        g.setCell(3, 1, "500000.000");
        g.setCell(2, 2, "2100000.000");
        g.setCell(3, 2, "500200.000");
        return std::cref(g);
    }(),
                                 two));
    LoadStartPoints(grid, two);
    EXPECT_EQ(grid.cell(2, 1), "2100000.000");
    EXPECT_EQ(grid.cell(3, 2), "500200.000");
    const QString one = dir.filePath("One.dau");
    QFile f(one);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One point only, where two are needed.
    f.write("7.5\t8.5\r\n");
    f.close();
    GridModel g2(4, 3);
    try {
        LoadStartPoints(g2, one);
        ADD_FAILURE();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), "Không mở được tệp tin \"" + one + "\"");
    }
    // Lines are put into the grid as they are read, so the first point stays there although the
    // read then fails. A caller cannot take the grid as untouched after an exception.
    EXPECT_EQ(g2.cell(2, 1), "7.5");
    EXPECT_EQ(g2.cell(3, 1), "8.5");
    EXPECT_THROW(LoadStartPoints(g2, dir.filePath("missing.dau")), platform::Failure);
    EXPECT_EQ(StartPointsFileName("/a/b/Route.dcfx"), "/a/b/Route.dau");
    // Toado is the name of a document not yet saved; another base name in the same folder is not.
    EXPECT_TRUE(IsUnsavedDocumentName("/x/Toado.slk"));
    EXPECT_FALSE(IsUnsavedDocumentName("/x/Road.slk"));
}

// A stake table flooded with empty and one-word lines among its stakes: each
// stake keeps its row, numbered by its line, and the flood makes no rows; the
// read holds little more than the file's text (a list entry and a grid row
// for each line were some 70 times the file).
TEST(StakeTableFile, AFloodOfEmptyAndOneWordLinesGrowsNoRows)
{
    // The second stake has a chainage text in place of a number and a name with a blank in it, and
    // the third has no name.
    const QByteArray stakes[] = {"  1       0.000 2100000.000 500000.000   A        ",
                                 "Km0+20.000      20.000 2100020.000 500000.000   KM0 T",
                                 "  3      40.000 2100040.000 500000.000"};
    QByteArray flood;
    // Half the lines are empty and half hold one word. Each block is 200000 * 2 + 200000 * 3 =
    // 1000000 bytes, so the three of them make a file of about 3 MB.
    for (int i = 0; i < 400000; ++i)
        flood += i % 2 ? "K\r\n" : "\r\n";
    const QByteArray bytes = stakes[0] + "\r\n" + flood + stakes[1] + "\r\n" + flood + stakes[2] + "\r\n" + flood;
    QTemporaryDir dir;
    const QString path = dir.filePath("flood.tdt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    GridModel grid(9, 2);
    // The peak is set back to the present level first. The file's text built above is then part of
    // the starting value and does not count for the read.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(LoadStakeTableIntoGrid(grid, path));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    ASSERT_EQ(grid.rowCount(), 4);
    const QString lines[] = {"1", "400002", "800003"};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(grid.cell(0, r), lines[r - 1]);
        EXPECT_EQ(grid.cell(1, r), lines[r - 1]);
    }
    EXPECT_EQ(grid.cell(2, 2), "2100020.000");
    EXPECT_EQ(grid.cell(3, 2), "500000.000");
    // Everything after the coordinates is the name, so its inner blank stays. The third stake ends
    // at its Y and gets an empty name cell.
    EXPECT_EQ(grid.cell(5, 2), "KM0 T");
    EXPECT_EQ(grid.cell(5, 1), "A");
    EXPECT_EQ(grid.cell(3, 3), "500000.000");
    EXPECT_EQ(grid.cell(5, 3), "");

    // A few empty lines are no flood: every line keeps its row.
    const QString few = dir.filePath("few.tdt");
    {
        QFile f(few);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four lines: a stake, an empty one, a single word and another stake. They give four rows
        // below the head, and the two without coordinates carry just their number.
        f.write(stakes[0] + "\r\n\r\nK\r\n" + stakes[2] + "\r\n");
    }
    GridModel small(9, 2);
    ASSERT_TRUE(LoadStakeTableIntoGrid(small, few));
    ASSERT_EQ(small.rowCount(), 5);
    EXPECT_EQ(small.cell(1, 2), "2");
    EXPECT_EQ(small.cell(2, 2), "");
    EXPECT_EQ(small.cell(0, 4), "4");
    EXPECT_EQ(small.cell(2, 4), "2100040.000");
}

// Start points read from the file's first two lines alone: a flood after
// them costs no line of the list (it was some 25 times the file).
TEST(StartPointsFile, ReadsTheFirstTwoLinesOfAFlood)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("flood.dau");
    // The two points are parted once by a tab and once by a blank, and both must be read. Four
    // million line ends follow, nearly the whole size of the file.
    const QByteArray bytes = "2100000.000\t500000.000\r\n2100000.000 500200.000\r\n" + QByteArray(4000000, '\n');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    GridModel grid(4, 3);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Taken straight after the restart, so the difference below is what the read itself adds. The
    // readings are in KB and are turned into bytes.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    LoadStartPoints(grid, path);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    EXPECT_EQ(grid.cell(2, 1), "2100000.000");
    EXPECT_EQ(grid.cell(3, 2), "500200.000");
}

TEST(StakeSettings, ScaleChangeAndDrawingChecks)
{
    StakeSettings s;
    // On a drawing at 1:500 a grid of 50 m is 10 cm of paper, a cross of 2.5 m is 5 mm and a text
    // of 1 m is 2 mm.
    ApplyDrawingScale(s, 500);
    EXPECT_EQ(s.gridSpacingX, 50);
    EXPECT_EQ(s.gridSpacingY, 50);
    EXPECT_EQ(s.gridCross, 2.5);
    EXPECT_EQ(s.textHeight, 1);
    EXPECT_TRUE(CheckDrawingSettings(s).isEmpty());
    // One value is spoiled at a time. The step is put back before the spacing is made negative, so
    // each refusal has a single cause. Zero is refused as well as a negative value.
    s.transitionStep = 0;
    EXPECT_FALSE(CheckDrawingSettings(s).isEmpty());
    s.transitionStep = 0.1;
    s.gridSpacingY = -1;
    EXPECT_FALSE(CheckDrawingSettings(s).isEmpty());
}

TEST_F(CenterlineRun, SpecialStakeOnATransitionIsFoundByItsPoint)
{
    // A point of the entry transition, 37.3 m after ND: its chainage, not the scan's 0.4 mm grid.
    const std::vector<ApexRow> rows{{"A", 0, 0}, {"D1", 1000, 0, 300, 100}, {"B", 1000, 1000}};
    // A first walk without special stakes gives the place and chainage of ND, from which the test
    // point is built.
    const CenterlineResult plain = ComputeCenterline(rows, {}, o);
    ASSERT_EQ(plain.apexes.size(), 1u);
    const ApexResult& a = plain.apexes[0];
    // The second argument is the radius times the transition length, 300 * 100. The first leg runs
    // along X and the route turns towards Y, so x and y can be added to ND without a rotation.
    const ClothoidPoint c = ClothoidXY(37.3L, 300 * 100);
    RouteGrids g;
    g.row(1, "A", "0", "0");
    g.row(2, "D1", "1000", "0", "300", "100");
    g.row(3, "B", "1000", "1000");
    g.special(1, "K7", QString::number(double(a.ND.X + c.x), 'f', 10), QString::number(double(a.ND.Y + c.y), 'f', 10));
    const CenterlineRunResult r = RunCenterlineComputation(g.apexes, g.specials, o, host);
    const StakeRecord* k7 = stakeNamed(r.result, "K7_Ltdb");
    ASSERT_TRUE(k7);
    EXPECT_NEAR(double(k7->L), double(a.chND + 37.3L), 1e-6);
    EXPECT_NEAR(double(k7->centre.X), double(a.ND.X + c.x), 1e-6);
    // The chainage goes on from 7000 after it.
    const size_t at = size_t(k7 - r.result.stakes.data());
    ASSERT_LT(at + 1, r.result.stakes.size());
    // K7 keeps its own chainage from the walk, while the stake after it counts on from 7000 by one
    // interval of 20.
    EXPECT_NEAR(double(r.result.stakes[at + 1].L), 7020.0, 1e-9);
}

// A walk of many apexes holds its stake and apex records; the seven route
// files' lines are made as each file is written (the walk held them all, some
// 900 B a stake beside its 190 B record), and they are the lines of before.
TEST_F(CenterlineRun, AWalkOfManyApexesHoldsItsRecordsAndWritesTheSameFiles)
{
    // The apexes zigzag between Y 0 and Y 1000, so a leg is about 1414 m and has room for the
    // curves at both ends. One apex in three has no transitions, so both kinds of curve are
    // walked.
    std::vector<ApexRow> rows{{"A", 0, 0}};
    const int apexes = 20000;
    for (int i = 1; i <= apexes; ++i)
        rows.push_back({QStringLiteral("D%1").arg(i), real(1000) * i, real(1000) * (i % 2), 300, real(i % 3 ? 40 : 0)});
    rows.push_back({"B", real(1000) * (apexes + 1), 0});
    // A wide interval keeps regular stakes few, so most of the records belong to the curves.
    o.interval = 500;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const CenterlineResult r = ComputeCenterline(rows, {}, o);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(r.apexes.size(), size_t(apexes));
    ASSERT_GT(r.stakes.size(), size_t(4 * apexes));
    // The yardstick is the size of the records themselves. A stake gets 48 bytes on top because a
    // QString keeps its text outside the struct.
    const double records = double(r.apexes.size() * sizeof(ApexResult) + r.stakes.size() * (sizeof(StakeRecord) + 48));
    // The limit leaves room above the records since a vector that grows holds its old and new
    // storage together for a moment.
    EXPECT_LT(peak / records, 2.2) << peak / 1048576 << " MB for " << r.stakes.size() << " stakes";

    // the lines as the walk wrote them
    const StakeRecord& s = r.stakes[1];
    // A line is the chainage text, then the chainage and X in 12 places, Y in 11, one blank and
    // the name cut or filled to ten. Other code reads these columns back, so a changed width shows
    // here.
    EXPECT_EQ(RouteFileLines(r, RouteList::Tdt)[1], ChainageText(s.L) + Str(s.L, 12, 3) + Str(s.centre.X, 12, 3)
                                                        + Str(s.centre.Y, 11, 3) + QLatin1Char(' ')
                                                        + s.name.left(10).leftJustified(10, QLatin1Char(' ')));
    const QStringList ytc = RouteFileLines(r, RouteList::Ytc), bdc = RouteFileLines(r, RouteList::Bdc);
    ASSERT_EQ(ytc.size(), apexes);
    ASSERT_EQ(bdc.size(), apexes);
    EXPECT_TRUE(bdc[0].startsWith("D1")) << bdc[0].toStdString();
    // D1 is the first apex, and 1 is no multiple of 3, so its transition is 40 beside the radius
    // of 300.
    EXPECT_EQ(ytc[0], YtcLine(r.apexes[0].side, r.apexes[0].chP, r.apexes[0].apexAngle(), 300, 40, "D1"));
    // These four lists have one line for each stake, while the two above have one for each apex.
    for (RouteList l : {RouteList::Dpf, RouteList::Asc, RouteList::OfsT, RouteList::OfsP})
        EXPECT_EQ(RouteFileLines(r, l).size(), qsizetype(r.stakes.size()));
}

// An apex result holds its angles in degrees alone (split into degrees,
// minutes and seconds when they are read) and not its neighbours' points and
// names (the walk's result gives them): some 660 B an apex, not 910 B. Angle
// points a long leg apart give a stake or two an apex beside it: the walk's
// peak was some 1,256 B an apex, and is some 1,000 B.
TEST_F(CenterlineRun, AWalkOfManyAnglePointsHoldsLittleMoreThanTheirRecords)
{
    // No radius is given, so the route only turns at the points and makes no curve stakes.
    std::vector<ApexRow> rows{{"A", 0, 0}};
    const int apexes = 100000;
    for (int i = 1; i <= apexes; ++i)
        rows.push_back({QStringLiteral("D%1").arg(i), real(1000) * i, real(1000) * (i % 2)});
    rows.push_back({"B", real(1000) * (apexes + 1), 0});
    // The interval is longer than a leg of about 1414 m, so regular stakes are rare and the cost
    // of an apex record shows in the total.
    o.interval = 5000;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const CenterlineResult r = ComputeCenterline(rows, {}, o);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(r.apexes.size(), size_t(apexes));
    EXPECT_LT(r.stakes.size(), size_t(3 * apexes));
    // The limit is for each apex and covers its record together with the stakes beside it.
    EXPECT_LT(peak / apexes, 1120.0) << peak / 1048576 << " MB for " << r.stakes.size() << " stakes";
}

// The route files are written a piece at a time as their lines are made: the
// save holds a piece beside the walk's records, not a file's lines, its text
// and its bytes (a peak of some 7.8 times the bytes of the biggest file, now
// under 0.02), and the files are the bytes of before.
TEST_F(CenterlineRun, TheRouteFilesOfAWalkOfManyStakesAreWrittenAsTheirLinesAreMade)
{
    std::vector<ApexRow> rows{{"A", 0, 0}};
    const int apexes = 5000;
    for (int i = 1; i <= apexes; ++i)
        rows.push_back({QStringLiteral("Đ%1").arg(i), real(1000) * i, real(1000) * (i % 2), 300, real(i % 3 ? 40 : 0)});
    rows.push_back({"B", real(1000) * (apexes + 1), 0});
    // An interval of 20 on legs of about 1414 m gives some tens of stakes an apex, enough for
    // files of many megabytes.
    o.interval = 20;
    const CenterlineResult r = ComputeCenterline(rows, {}, o);
    ASSERT_GT(r.stakes.size(), size_t(200000));
    const RouteFileNames names = SetRouteFileNames(o.apexFileName);
    // Restarted after the walk, so its records belong to the starting level and only the save is
    // measured.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    SaveRouteLists(r, names);
    // Taken before the files are read back, since readAll holds a whole file and would hide the
    // peak of the save.
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    const std::pair<RouteList, QString> files[] = {{RouteList::Tdt, names.tdt}, {RouteList::Bdc, names.bdc},
                                                   {RouteList::Ytc, names.ytc}, {RouteList::Dpf, names.dpf},
                                                   {RouteList::Asc, names.asc}, {RouteList::OfsT, names.ofsT},
                                                   {RouteList::OfsP, names.ofsP}};
    qint64 biggest = 0;
    for (const auto& [which, name] : files) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        biggest = std::max<qint64>(biggest, bytes.size());
        // The expected bytes are built the plain way, as one text encoded in one go. A piece cut
        // at the wrong place, even inside a letter, would show as a difference.
        EXPECT_EQ(bytes, platform::encodeForWrite(aStringList(RouteFileLines(r, which)).Text(), platform::TextEncoding::Legacy))
            << name.toStdString();
    }
    // The ratio below only says something for a big file, where fixed buffers no longer weigh, so
    // at least 10 MiB is asked for.
    EXPECT_GT(biggest, 10 << 20);
    EXPECT_LT(peak / double(biggest), 0.25) << peak / 1048576 << " MB for a file of " << biggest / 1048576 << " MB";
}

// A name the code page has no letters for: that file is UTF-8 with its mark,
// as the list was; the others stay in the code page.
TEST_F(CenterlineRun, ARouteFileWithALetterTheCodePageLacksIsWrittenInUtf8)
{
    // The apex name holds a Chinese character, and the .bdc line starts with the apex name. That
    // one letter decides the encoding of the whole file.
    const std::vector<ApexRow> rows{{"A", 0, 0}, {QString::fromUtf8("Đỉnh中"), 1000, 0, 300, 40}, {"B", 1000, 1000}};
    const CenterlineResult r = ComputeCenterline(rows, {}, o);
    const RouteFileNames names = SetRouteFileNames(o.apexFileName);
    SaveRouteLists(r, names);
    for (const auto& [which, name] : {std::pair{RouteList::Bdc, names.bdc}, std::pair{RouteList::Tdt, names.tdt}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = aStringList(RouteFileLines(r, which)).Text();
        EXPECT_EQ(f.readAll(), platform::encodeForWrite(text, platform::TextEncoding::Legacy)) << name.toStdString();
    }
    QFile bdc(names.bdc);
    ASSERT_TRUE(bdc.open(QIODevice::ReadOnly));
    // The three bytes are the UTF-8 mark. It has to stand at the start, so the choice of encoding
    // must be made before the first piece is written.
    EXPECT_TRUE(bdc.readAll().startsWith("\xEF\xBB\xBF"));
    // a file that cannot be written ends the run's save with its message
    try {
        // Called directly, the save throws a Failure. RunCenterlineComputation, by contrast, hands
        // a failed write back to its caller in writeError.
        SaveRouteLists(r, SetRouteFileNames(dir.filePath("no/such/Route.tdd")));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().endsWith("], kết quả tính tọa độ tim tuyến chưa được ghi đủ.")) << f.message().toStdString();
    }
}
