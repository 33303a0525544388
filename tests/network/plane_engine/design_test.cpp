// The network designs: counts and held points, planned observations, the
// accuracy against numpy's cofactors, the weights of both distance error
// formulas, the matrix files and the design report.
#include "network/plane_engine/design_matrix_files.h"
#include "network/plane_engine/network_design.h"
#include "network/plane_engine/reports/design_report.h"
#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "network/plane_engine/run/plane_run.h"

#include "free_network_support.h"
#include "platform/core/file_io.h"
#include "tests/network/plane_engine/reports/report_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace plane_engine;
using namespace plane_engine::testing;

namespace {

// A planned network of five points about 500 m apart: names, coordinates,
// which rows are ticked, and the names of the planned observations.
struct PlannedPoint {
    const char* name;
    double x, y;
    bool ticked;
};
// The order matters: tick lists are matched to these rows by position, and with the ticks given
// here D and E are the held points.
const PlannedPoint kPlanned[] = {
    {"A", 2300000.0, 560000.0, false}, {"B", 2300520.0, 560110.0, false}, {"C", 2300180.0, 560640.0, false},
    {"D", 2299700.0, 560380.0, true},  {"E", 2300650.0, 560700.0, true},
};

// Builds the input tables of the planned network. Ticks, if given, replace those of kPlanned row
// by row, so a non-empty list must have one entry for each of the five rows; a shorter one would
// be read past its end. An empty list keeps the rows' own ticks.
run::PlaneNetworkTables plannedTables(std::initializer_list<bool> ticks = {})
{
    run::PlaneNetworkTables t;
    int i = 0;
    for (const PlannedPoint& p : kPlanned) {
        run::FixedPointRow row{p.name, p.x, p.y, p.ticked};
        if (ticks.size() > 0)
            row.ticked = *(ticks.begin() + i);
        t.fixedPoints.push_back(row);
        ++i;
    }
    const char* sides[][2] = {{"A", "B"}, {"B", "C"}, {"C", "A"}, {"A", "D"}, {"D", "C"}, {"B", "E"}, {"E", "C"}, {"B", "D"}};
    // Distances, angles and the azimuth go in as 0.0: in a design by coordinates the engine
    // computes the planned values from the points, so only the names count here.
    for (const auto& s : sides)
        t.distances.push_back({s[0], s[1], 0.0});
    const char* angles[][3] = {{"B", "A", "C"}, {"C", "B", "A"}, {"A", "C", "B"}, {"D", "A", "B"},
                               {"E", "B", "C"}, {"C", "D", "A"}, {"B", "E", "C"}};
    for (const auto& a : angles)
        t.angles.push_back({a[0], a[1], a[2], 0.0});
    t.azimuths.push_back({"A", "B", 0.0});
    return t;
}

// A run set up for design, with its data, state, host and a temporary folder for the files it
// writes. The run refers to data, state and host, so it is declared after them: they are built
// before it and outlive it.
struct DesignFixture {
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    QTemporaryDir dir;
    PlaneRun run{data, state, host};
    int designReports = 0;

    DesignFixture(PlaneMethod method, DesignInput input = DesignInput::ByCoordinates)
    {
        host.config.fileName = dir.filePath("plan.mb");
        host.config.task = PlaneTask::Design;
        host.config.designMethod = method;
        host.config.designInput = input;
        host.config.angleGridCorrection = false;
        host.config.projection = ProjectionChoice::None;
        host.config.lengthDecimals = 4;
        // The real design routine is plugged in, but the report writer is replaced by a counter,
        // so a test can tell whether the run got as far as its report without a file being
        // written. The lambda keeps this fixture's address, so the fixture must stay where it was
        // built.
        host.host.designPlaneNetwork = DesignPlaneNetwork;
        host.host.writeDesignReport = [this](PlaneRun&) { ++designReports; };
    }
};

} // namespace

// The engine numbers the new points first and the held ones after them, whatever the order of the
// rows. With two of five rows ticked, points 1 to 3 are new and 4 and 5 are held, in row order.
// The second case ticks A and C, so an engine that simply took the last two rows would fail it.
TEST(NetworkDesign, ByCoordinatesHoldsTheTickedRows)
{
    struct Case {
        std::initializer_list<bool> ticks;
        std::vector<QString> held;
    };
    const Case cases[] = {
        {{false, false, false, true, true}, {"D", "E"}},
        {{true, false, true, false, false}, {"A", "C"}}, // not the last rows: still the ticked ones
    };
    for (const Case& c : cases) {
        DesignFixture f(PlaneMethod::Constrained);
        try {
            run::RunPlaneNetwork(f.run, plannedTables(c.ticks));
        } catch (const PlaneRunStopped&) {
            FAIL() << f.host.questionTexts().join("\n").toStdString() << f.host.shownErrors.join("\n").toStdString();
        }
        const SharedAdjustmentData& d = f.data;
        EXPECT_EQ(d.NewCount, 3);
        EXPECT_EQ(d.FixedCount, 2);
        EXPECT_EQ(d.PointName[4], c.held[0]);
        EXPECT_EQ(d.PointName[5], c.held[1]);
        EXPECT_EQ(f.designReports, 1);
        // The coordinates are those planned.
        for (int p = 1; p <= d.PointCount; ++p)
            for (const PlannedPoint& q : kPlanned)
                if (d.PointName[p] == QString::fromUtf8(q.name)) {
                    // Points are matched by name because the engine's numbering differs from the
                    // row order. The comparison is exact: a design must hand the planned
                    // coordinates through unchanged, not adjust them.
                    EXPECT_EQ(d.PointX[p], q.x);
                    EXPECT_EQ(d.PointY[p], q.y);
                }
        // The planned values come from the coordinates.
        for (int k = 1; k <= d.DistanceCount; ++k)
            EXPECT_NEAR(d.DistanceValue[k], DistanceByIndex(d, d.DistanceFrom[k], d.DistanceTo[k]), 1e-9);
        // This network has angles, so the unit weight error is printed in seconds; the design from
        // distances alone further down prints it in metres.
        EXPECT_TRUE(d.AccuracySummaryText[1].startsWith(QStringLiteral("Mo = ")));
        EXPECT_TRUE(d.AccuracySummaryText[1].endsWith(kSecondsUnit));
    }
}

// With every row ticked no new point is left to design, so the engine asks whether to go on as a
// free network. The scripted Yes switches the method to 3, where all five points count as both new
// and fixed, and the run goes through to its report.
TEST(NetworkDesign, EveryRowTickedOffersTheFreeDesign)
{
    DesignFixture f(PlaneMethod::Constrained);
    f.host.answers = {platform::DialogAnswer::Yes};
    run::RunPlaneNetwork(f.run, plannedTables({true, true, true, true, true}));
    ASSERT_FALSE(f.host.asked.empty());
    EXPECT_TRUE(f.host.asked.front().text.contains(QStringLiteral("số điểm mới lập = 0")));
    EXPECT_EQ(f.state.EngineMethod, 3);
    EXPECT_EQ(f.data.NewCount, 5);
    EXPECT_EQ(f.data.FixedCount, 5);
    EXPECT_EQ(f.designReports, 1);
}

// X9 is in no row of the point table. The run must stop before the report, and the last question
// must carry the unknown name so that the user can find the observation.
TEST(NetworkDesign, AnObservationNamingNoPlannedPointIsRefused)
{
    DesignFixture f(PlaneMethod::Constrained);
    run::PlaneNetworkTables t = plannedTables();
    t.distances.push_back({"A", "X9", 0.0});
    EXPECT_THROW(run::RunPlaneNetwork(f.run, t), PlaneRunStopped);
    ASSERT_FALSE(f.host.asked.empty());
    EXPECT_TRUE(f.host.asked.back().text.contains(QStringLiteral("X9"))) << f.host.asked.back().text.toStdString();
    EXPECT_EQ(f.designReports, 0);
}

TEST(NetworkDesign, PlannedFullTurnIsStoredAsZero)
{
    DesignFixture f(PlaneMethod::Constrained);
    SharedAdjustmentData& d = f.data;
    d.PointCount = 3;
    d.PointName = {QString(), "L", "M", "R"};
    // The left ray a hair clockwise of the right one: the angle rounds to a full turn.
    d.PointX = {0, 100.0, 0.0, 100.0};
    // Over 100 m this offset is an angle of 1e-16, less than half the gap between doubles near 2
    // pi (about 8.9e-16). Adding 2 pi to the tiny negative difference therefore gives 2 pi itself,
    // which would be stored as 360 degrees unless it is brought back to 0 00 00.
    d.PointY = {0, 1e-14, 0.0, 0.0};
    d.AngleCount = 1;
    d.AngleLeftName = {QString(), "L"};
    d.AngleMiddleName = {QString(), "M"};
    d.AngleRightName = {QString(), "R"};
    PlannedObservationsFromCoordinates(f.run);
    EXPECT_EQ(d.AngleDeg[1], 0);
    EXPECT_EQ(d.AngleMin[1], 0);
    EXPECT_EQ(d.AngleSec[1], 0.0);
}

// Checks the point errors and the errors of the sides between points against an independent
// calculation. A design has no measured residuals, so the accuracy is the assumed unit weight
// error mu times the square root of a cofactor, which depends only on the geometry and the
// weights.
TEST(NetworkDesign, AccuracyIsMuTimesNumpysCofactors)
{
    for (PlaneMethod method : {PlaneMethod::Constrained, PlaneMethod::Free}) {
        SCOPED_TRACE(method == PlaneMethod::Free ? "free" : "constrained");
        DesignFixture f(method);
        run::RunPlaneNetwork(f.run, plannedTables());
        const SharedAdjustmentData& d = f.data;
        const bool free = method == PlaneMethod::Free;
        // Free design by coordinates: every point a base point.
        const FreeReference ref = RunFreeReference(d, f.dir.path(), free ? "position" : "constrained", false, d.FigureNewCount);
        ASSERT_TRUE(ref.ok) << ref.error.toStdString();
        // With angles in the network the unit weight error is the angle error set beforehand, and
        // the result must be that very number, not an estimate.
        const double mu = d.AngleError;
        EXPECT_EQ(f.state.UnitWeightErrorResult, mu);
        // The free design gives an error for all five points, the constrained one only for the
        // three new ones, the held points having none.
        ASSERT_EQ(int(ref.points.size()), free ? 5 : 3);
        for (const auto& [p, r] : ref.points) {
            EXPECT_NEAR(d.PointErrorX[p], mu * std::sqrt(r.qxx), 1e-9 * d.PointErrorX[p]);
            EXPECT_NEAR(d.PointErrorY[p], mu * std::sqrt(r.qyy), 1e-9 * d.PointErrorY[p]);
        }
        int compared = 0;
        for (int k = 1; k <= d.ReciprocalCount; ++k) {
            // Dashes stand where the table has no error for the pair, so there is nothing to
            // compare.
            if (d.ReciprocalMsText[k].contains(QStringLiteral("----")))
                continue;
            // The table names its points while the reference is keyed by their numbers, so the
            // names are looked up first. The key holds the smaller number first, whichever way the
            // table lists the side.
            int a = 0, b = 0;
            for (int p = 1; p <= d.PointCount; ++p) {
                if (d.PointName[p] == d.ReciprocalFromName[k])
                    a = p;
                if (d.PointName[p] == d.ReciprocalToName[k])
                    b = p;
            }
            const auto it = ref.sides.find({std::min(a, b), std::max(a, b)});
            ASSERT_NE(it, ref.sides.end());
            // The error is read back from printed text, so the red mark is taken off first. With
            // four decimals the text may be off by half a unit of the last one, 0.00005, and the
            // tolerance allows just that.
            EXPECT_NEAR(QString(d.ReciprocalMsText[k]).remove(kRedMark).toDouble(), mu * std::sqrt(it->second.first), 0.5e-4 + 1e-9);
            ++compared;
        }
        // Guards against a table of nothing but dashes, which would skip every comparison and
        // still pass.
        EXPECT_GT(compared, 10);
    }
}

// Fills the engine's data by hand and calls the constrained design directly, without the tables.
// With no angles there is no angle error to serve as mu, so the distance error at 1 km takes its
// place: 0.3 cm + 0.2 cm per km gives 0.005 m, although an angle error of 5 is set.
TEST(NetworkDesign, DistanceOnlyDesignByAnglesAndSidesUsesTheKilometreError)
{
    DesignFixture f(PlaneMethod::Constrained, DesignInput::ByAnglesAndSides);
    SharedAdjustmentData& d = f.data;
    d.NewCount = 1;
    d.FixedCount = d.FixedRowCount = 2;
    d.PointCount = 3;
    d.PointName = {QString(), "P", "A", "B"};
    d.PointX = {0, 2300400.0, 2300000.0, 2300000.0};
    d.PointY = {0, 560300.0, 560000.0, 560600.0};
    d.FixedName = {QString(), "A", "B"};
    d.FixedX = {0, 2300000.0, 2300000.0};
    d.FixedY = {0, 560000.0, 560600.0};
    d.DistanceCount = 2;
    d.DistanceFrom = {0, 1, 1};
    d.DistanceTo = {0, 2, 3};
    // The lengths agree with the coordinates: P lies 400 m and 300 m off both A and B along the
    // axes, which makes 500 m to each.
    d.DistanceValue = d.DistanceGridValue = {0.0, 500.0, 500.0};
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AngleError = 5;
    d.AzimuthError = 1;
    d.LengthDecimals = 3;
    DesignPlaneNetworkConstrained(f.run);
    EXPECT_EQ(d.AccuracySummaryText[1], QStringLiteral("Mo = 0.005(m)"));
    EXPECT_NEAR(f.state.UnitWeightErrorResult, 0.005, 1e-15);
    // The weights of the 500 m sides: (0.005 / (0.003 + 0.001))^2.
    EXPECT_NEAR(d.DistanceWeight[1], 1.5625, 1e-12);
}

// Runs the same free design under both distance error formulas and works the error of one side
// back from its weight. At 1 km the two parts are 0.003 m and 0.002 m, which give about 0.0036 m
// as a root sum of squares and 0.005 m as a plain sum, so a formula ignored by the free design
// would show.
TEST(NetworkDesign, FreeDesignHonoursTheErrorFormula)
{
    for (auto [formula, ms] : {std::pair{DistanceErrorFormula::RootSumSquare, std::sqrt(0.003 * 0.003 + 0.002 * 0.002)},
                               std::pair{DistanceErrorFormula::Linear, 0.005}}) {
        DesignFixture f(PlaneMethod::Free);
        f.host.config.distanceFormula = formula;
        run::PlaneNetworkTables t = plannedTables();
        // B is moved so that the first side, A to B, is 1000 m long (600 and 800 along the axes);
        // the part per kilometre then counts exactly once.
        t.fixedPoints[1].x = 2300000.0 + 600.0; // B 1000 m from A
        t.fixedPoints[1].y = 560000.0 + 800.0;
        run::RunPlaneNetwork(f.run, t);
        const SharedAdjustmentData& d = f.data;
        ASSERT_NEAR(d.DistanceValue[1], 1000.0, 1e-9);
        // The weight is (mu / ms) squared with mu = 5, so ms = 5 / sqrt(weight). For the plain sum
        // the weight is (5 / 0.005) squared, or 1000000.
        EXPECT_NEAR(5.0 / std::sqrt(d.DistanceWeight[1]), ms, 1e-12);
    }
    EXPECT_NEAR(std::sqrt(0.003 * 0.003 + 0.002 * 0.002), 0.0036, 0.00005);
}

// One new point held by two sides gives the smallest matrix worth checking: two unknowns and the
// column of absolute terms, so three columns printed as an upper triangle. The loop runs once with
// saving on and once with it off, when none of the three files may appear.
TEST(DesignMatrixFiles, OneNewPointAndTheSwitch)
{
    for (bool save : {true, false}) {
        DesignFixture f(PlaneMethod::Constrained);
        f.host.config.saveMatrices = save;
        run::PlaneNetworkTables t;
        t.fixedPoints = {{"P", 2300300.0, 560200.0, false}, {"A", 2300000.0, 560000.0, true},
                         {"B", 2300000.0, 560600.0, true}};
        t.distances = {{"P", "A", 0.0}, {"P", "B", 0.0}};
        run::RunPlaneNetwork(f.run, t);
        const QString R = f.dir.filePath("plan.R");
        EXPECT_EQ(QFileInfo::exists(R), save);
        EXPECT_EQ(QFileInfo::exists(f.dir.filePath("plan.Q")), save);
        EXPECT_EQ(QFileInfo::exists(f.dir.filePath("plan.PC")), save);
        if (!save)
            continue;
        platform::DecodedText text;
        ASSERT_TRUE(platform::readTextFile(R, &text));
        QStringList lines = text.text.split(QStringLiteral("\r\n"));
        // The column width depends on the numbers, so it is worked out from the last line: an
        // indent of 2w + 4 and one number of width w make 3w + 4 characters. The other two lines
        // must come to the same length, or the columns would not stand under each other.
        ASSERT_EQ(lines.size(), 4); // three lines and the last line break
        // Column c starts 2 + (c-1)(w+1) characters from the line start.
        const int w = (int(lines[2].size()) - 4) / 3;
        // The shortest number with nine decimals, such as 0.000000000, already takes 11
        // characters.
        EXPECT_GE(w, 11);
        EXPECT_EQ(lines[0].size(), 2 + 3 * w + 2);
        EXPECT_EQ(lines[1].size(), (w + 3) + 2 * w + 1);
        EXPECT_EQ(lines[2].size(), (2 * w + 4) + w);
        EXPECT_TRUE(lines[0].left(2).trimmed().isEmpty() && lines[0][2] != QLatin1Char('\n'));
        EXPECT_TRUE(lines[1].left(w + 3).trimmed().isEmpty());
        EXPECT_TRUE(lines[2].left(2 * w + 4).trimmed().isEmpty());
        // The rows shrink by one number each, as only the diagonal and what lies right of it is
        // written.
        EXPECT_EQ(lines[0].split(' ', Qt::SkipEmptyParts).size(), 3);
        EXPECT_EQ(lines[1].split(' ', Qt::SkipEmptyParts).size(), 2);
        // The absolute terms of planned observations vanish.
        EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral(" 0.000000000")) ||
                    lines[0].trimmed().endsWith(QStringLiteral("-0.000000000")));
        EXPECT_EQ(MatrixRowIndent(1, 11), QStringLiteral("  "));
        // The indent is 2 + 11 = 13, one blank short of the 14 characters before column 2 at this
        // width.
        EXPECT_EQ(MatrixRowIndent(2, 11).size(), 13);
        EXPECT_EQ(PadLeftToWidth(QStringLiteral("1.5"), 5), QStringLiteral("  1.5"));
        ASSERT_TRUE(platform::readTextFile(f.dir.filePath("plan.PC"), &text));
        EXPECT_TRUE(text.text.startsWith(QStringLiteral("P\tA\t"))) << text.text.toStdString();
    }
}

namespace {

// Makes finished design data for the report tests without running the engine. The points number
// figureNew + fixed, while newCount is only the figure to be printed: a free design may count its
// base points as new too, so 2 fixed, 5 new and 3 figure-new still means 5 points. The angles use
// points 1 to 3, so at least three are needed.
SharedAdjustmentData reportNetwork(int fixed, int newCount, int figureNew)
{
    SharedAdjustmentData d;
    d.FixedCount = fixed;
    d.NewCount = newCount;
    d.FigureNewCount = figureNew;
    d.PointCount = figureNew + fixed;
    d.PointName.assign(d.PointCount + 1, QString());
    d.PointX.assign(d.PointCount + 1, 2300000.0);
    d.PointY.assign(d.PointCount + 1, 560000.0);
    for (int p = 1; p <= d.PointCount; ++p)
        d.PointName[p] = QStringLiteral("M%1").arg(p);
    d.AngleCount = 2;
    d.AngleLeft = {0, 1, 2};
    d.AngleMiddle = {0, 2, 3};
    d.AngleRight = {0, 3, 1};
    d.AngleDeg = {0, 45, 120};
    d.AngleMin = {0, 3, 0};
    // Chosen for the rounding to one decimal: 9.96 must print as 10.0 and 9.94 as 09.9 with its
    // leading zero.
    d.AngleSec = {0.0, 9.96, 9.94};
    d.DistanceCount = 1;
    d.DistanceFrom = {0, 1};
    d.DistanceTo = {0, 2};
    d.DistanceValue = {0.0, 512.3456};
    d.AngleDecimals = 1;
    d.LengthDecimals = 3;
    d.ProjectName = QStringLiteral("Lưới thiết kế");
    d.ReportDate = QStringLiteral("05/09/2024");
    d.AccuracySummaryText.assign(8, QStringLiteral("x"));
    return d;
}

} // namespace

// Builds the report in memory and looks for pieces of its RTF source. The expected counts end in
// the paragraph mark, so ": 2" cannot match a longer number such as 25.
TEST(DesignReport, CountsTablesAndSeconds)
{
    struct Case {
        int fixed, newCount, figureNew;
        const char* fixedText;
        const char* newText;
    };
    // Constrained 2 + 3; free by angles and sides 2 and 5; free by coordinates 5 and 5.
    const Case cases[] = {{2, 3, 3, ": 2\\par", ": 3\\par"}, {2, 5, 3, ": 2\\par", ": 5\\par"}, {5, 5, 0, ": 5\\par", ": 5\\par"}};
    for (const Case& c : cases) {
        const SharedAdjustmentData d = reportNetwork(c.fixed, c.newCount, c.figureNew);
        reports::PlaneReportSettings s;
        s.languageItem = 1;
        const QString text = reports::BuildDesignReport(d, s).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Number of control points\\tab\\tab") + c.fixedText));
        EXPECT_TRUE(text.contains(QStringLiteral("Number of new points\\tab\\tab\\tab") + c.newText));
        EXPECT_TRUE(text.contains(QStringLiteral("Table of designable distance value")));
        EXPECT_TRUE(text.contains(QStringLiteral("Table of design coordinate and position error")));
        // The data has no azimuths, so their table must be left out altogether, heading included.
        EXPECT_FALSE(text.contains(QStringLiteral("Table of designable azimuthal value")));
        EXPECT_TRUE(text.contains(QStringLiteral("   45 03 10.0")));
        EXPECT_TRUE(text.contains(QStringLiteral("  120 00 09.9")));
        EXPECT_TRUE(text.contains(QStringLiteral("512.346")));
        EXPECT_TRUE(text.contains(QStringLiteral("RESULT ON ESTIMATIVE AND APPRECIATE ACCURACY OF HORIZONAL NETWORK")));
        EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("}}")));
    }
}

// Writes the report to disk and checks that it takes the document's name with the ending changed
// to rtf and is shown in the report tab. The recording tab is set up before the write so that it
// can catch the path.
TEST(DesignReport, WrittenBesideTheDocumentAndReadByLibreOffice)
{
    QTemporaryDir dir;
    SharedAdjustmentData d = reportNetwork(2, 3, 3);
    reports::PlaneReportSettings s;
    s.documentPath = dir.filePath("plan.mb");
    report_test::RecordingReportTab tab;
    const reports::SaveOutcome outcome = reports::WriteDesignReport(d, s);
    ASSERT_TRUE(outcome.written());
    EXPECT_EQ(outcome.path, dir.filePath("plan.rtf"));
    EXPECT_EQ(tab.shown, QStringList{dir.filePath("plan.rtf")});
    EXPECT_EQ(d.ReciprocalCount, 0);
    // Only the reading by LibreOffice is optional: by now the checks on the path and the tab have
    // run, and a machine without the program skips just the rest.
    if (!report_test::haveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    QTemporaryDir out;
    const QStringList texts = report_test::libreOfficeTexts({outcome.path}, out.path());
    if (texts.isEmpty() || texts[0].isEmpty())
        GTEST_SKIP() << "LibreOffice did not convert the report in time";
    for (const char* expected : {"KẾT QUẢ ĐÁNH GIÁ ĐỘ CHÍNH XÁC LƯỚI MẶT BẰNG", "Lưới thiết kế", "Số liệu tọa độ khởi tính",
                                 "Bảng giá trị góc ngang thiết kế", "Bảng giá trị chiều dài thiết kế", "Ngày 05 Tháng 09 Năm 2024",
                                 "Người tính toán"})
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8(expected))) << expected << "\n" << texts[0].toStdString();
}

// The same data is reported first without a failed iteration count, as a control, and then with
// 100. The Vietnamese search texts break off before the first accented letter, since RTF source
// writes such letters as escapes and plain text would not match them.
TEST(FreeAdjustmentReport, SaysWhenTheIterationsDidNotConverge)
{
    SharedAdjustmentData d = reportNetwork(2, 5, 3);
    reports::PlaneReportSettings s;
    s.methodItem = 1;
    EXPECT_FALSE(reports::BuildPlaneAdjustmentReport(d, s, 5).text().contains(QStringLiteral("sau 100 l")));
    d.NotConvergedIterations = 100;
    const QString vietnamese = reports::BuildPlaneAdjustmentReport(d, s, 5).text();
    EXPECT_TRUE(vietnamese.contains(QStringLiteral("\\cf1 C"))); // red, "Cảnh báo: ..."
    EXPECT_TRUE(vietnamese.contains(QStringLiteral("sau 100 l")));
    s.languageItem = 1;
    EXPECT_TRUE(reports::BuildPlaneAdjustmentReport(d, s, 5).text().contains(
        QStringLiteral("did not converge after 100 iterations")));
}
