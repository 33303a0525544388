// The report sections a plane run does not reach yet (the free adjustment's
// stability tables, the design title, the closure lists, one fixed point
// oriented by one azimuth), byte for byte against their golden files
// (tests/fixtures/network/plane_engine/golden/sections/), in both languages,
// on the sample network with Vietnamese names and names holding "{", "}"
// and "\".
#include "network/plane_engine/reports/adjusted_coordinate_report.h"
#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "network/plane_engine/reports/plane_report_sections.h"
#include "report_test_support.h"
#include "tests/network/plane_engine/golden_files.h"

#include <gtest/gtest.h>

using namespace plane_engine::reports;
using plane_engine::testing::expectGolden;

namespace {

plane_engine::SharedAdjustmentData goldenNetwork()
{
    auto d = report_test::sampleNetwork();
    // Index 4 is the sample's fixed point A, so both new and fixed points carry awkward names.
    d.PointName[1] = QStringLiteral("MỐC{Đ1}");
    d.PointName[2] = QStringLiteral("ĐIỂM\\2");
    d.PointName[4] = QStringLiteral("GÓC}Ư{");
    // The reciprocal and triangle tables hold names as text of their own, not point numbers, so
    // renaming a point above does not reach them.
    d.ReciprocalFromName[1] = d.PointName[1];
    d.ReciprocalToName[1] = d.PointName[2];
    d.TriangleRowNameA[1] = d.PointName[4];
    d.TriangleRowNameB[1] = d.PointName[1];
    // The spaces at both ends are deliberate input too: the golden files fix what becomes of them.
    d.ProjectName = QStringLiteral("  Cầu {Rồng} \\ Đà Nẵng ");
    // The sample has no such check. Count and lines are set together, and the empty first entry
    // keeps the lines counted from 1.
    d.RoundPointCheckCount = 1;
    d.RoundPointCheckLines = QStringList{QString(), QStringLiteral("\\pard\\plain\\fs24 Round P2: 3.6\\par")};
    return d;
}

// The slash belongs to the result because callers append the file name directly. Item 1 is
// English; any other value falls to Vietnamese.
QString languageFolder(int languageItem) { return languageItem == 1 ? QStringLiteral("en/") : QStringLiteral("vi/"); }

} // namespace

TEST(ReportGolden, AdjustmentReportSections)
{
    struct Case {
        const char* name;
        int method, task, correction;
        bool direction;
    } cases[] = {
        {"free_by_position.rtf", 1, 0, 0, false},
        {"free_by_direction.rtf", 1, 0, 1, true},
        {"design.rtf", 0, 1, 1, false},
    };
    // Three cases in two languages make six golden files.
    for (int language : {0, 1})
        for (const Case& c : cases) {
            // The network is rebuilt for each report, so a change to the data in one case cannot
            // reach the next.
            auto data = goldenNetwork();
            PlaneReportSettings s;
            s.languageItem = language;
            s.methodItem = c.method;
            s.taskItem = c.task;
            s.angleGridCorrectionItem = c.correction;
            s.locatedByDirection = c.direction;
            s.distanceReductionItem = 1;
            s.projectionItem = 1;
            expectGolden(QStringLiteral("sections/") + languageFolder(language) + QLatin1String(c.name),
                         BuildPlaneAdjustmentReport(data, s, 3).toBytes());
        }
}

TEST(ReportGolden, OneFixedPointOrientedByOneAzimuth)
{
    for (int language : {0, 1}) {
        auto data = goldenNetwork();
        data.FixedCount = 1;
        // One fixed and four new points keep the total of five. New points are numbered first, so
        // point 4 now counts as new and point 5, B, is the fixed one.
        data.NewCount = data.FigureNewCount = 4;
        data.OrientationAzimuthOnly = 1;
        data.OrientationAzimuthText = QStringLiteral("(GÓC}Ư{-B): 45°00'09.12\"");
        PlaneReportSettings s;
        s.languageItem = language;
        s.projectionItem = 2;
        expectGolden(QStringLiteral("sections/") + languageFolder(language) + QStringLiteral("one_fixed_point.rtf"),
                     BuildPlaneAdjustmentReport(data, s, 4).toBytes());
        // The closure report gets its own copy, in which FigureNewCount stays 3 and
        // OrientationAzimuthOnly is not set; its golden file belongs to that input.
        auto closure = goldenNetwork();
        closure.FixedCount = 1;
        closure.NewCount = 4;
        closure.OrientationAzimuthText = data.OrientationAzimuthText;
        expectGolden(QStringLiteral("sections/") + languageFolder(language) + QStringLiteral("one_fixed_point_kl.rtf"),
                     BuildPlaneClosureReport(closure, s).toBytes());
    }
}

TEST(ReportGolden, ClosureReportWithEveryList)
{
    for (int language : {0, 1}) {
        // The sample brings the checklist, a triangle and a fixed-angle check, and goldenNetwork
        // adds the round-point check, so these four lists each have a line to print.
        auto data = goldenNetwork();
        PlaneReportSettings s;
        s.languageItem = language;
        s.distanceReductionItem = 0;
        expectGolden(QStringLiteral("sections/") + languageFolder(language) + QStringLiteral("closure_kl.rtf"),
                     BuildPlaneClosureReport(data, s).toBytes());
    }
}

TEST(ReportGolden, AdjustedCoordinateSheet)
{
    for (int language : {0, 1}) {
        const auto data = goldenNetwork();
        // The sheet takes a language value instead of settings. reportLanguageFromItem has to read
        // 0 and 1 as languageFolder does, or the sheet would be compared with the other language's
        // file.
        expectGolden(QStringLiteral("sections/") + languageFolder(language) + QStringLiteral("sheet_THTD.rtf"),
                     BuildAdjustedCoordinateReport(data, reportLanguageFromItem(language)).toBytes());
    }
}
