// The closure-check driver: the point table and the location of the
// network, the height and grid reductions (the grid one against
// GeographicLib's line scale), the approximate-coordinate file and its
// failures, and a stop asked for during the route closures.
#include "network/plane_engine/approx/approx_engine_bridge.h"
#include "network/plane_engine/closure/closure_check.h"
#include "tests/network/plane_engine/closure/closure_test_network.h"

#include "platform/core/file_io.h"

#include <GeographicLib/TransverseMercator.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plane_engine::testing::ClosureTestNetwork;
using Point = ClosureTestNetwork::Point;

// The network as the page hands it to the driver: packed angles, the given
// coordinates by fixed-point number.
void asFromThePage(ClosureTestNetwork& n, bool fixedByPointNumber = false)
{
    // Radians are turned into seconds and then into packed degrees, minutes and seconds. An angle
    // of 45°30'15" is 163815 seconds, which gives D = 45, M = 30 and 15 seconds left, so 453015.
    for (int k = 1; k <= n.data.AngleCount; ++k) {
        const double s = n.data.AngleValue[k] / plane_engine::testing::kSecond;
        const double D = std::floor(s / 3600), M = std::floor((s - D * 3600) / 60);
        n.data.AngleValue[k] = D * 10000 + M * 100 + (s - D * 3600 - M * 60);
    }
    if (fixedByPointNumber)
        return;
    plane_engine::RealList x{0.0}, y{0.0};
    // Fixed points are numbered after the new ones, so the copy starts at NewCount + 1 and puts
    // them from 1 on. With two new points, entry 3 moves to 1. Callers whose next step reads the
    // coordinates by point number pass true and skip this.
    for (int p = n.data.NewCount + 1; p <= n.data.PointCount; ++p) {
        x.push_back(n.data.FixedX[p]);
        y.push_back(n.data.FixedY[p]);
    }
    n.data.FixedX = x;
    n.data.FixedY = y;
}

TEST(ClosureDriver, OneFixedPointAndOneAzimuthAreLocatedByTheAzimuth)
{
    ClosureTestNetwork n({{"A", 1000, 1000, true}, {"1", 1100, 1000, false}});
    n.observedDistance("A", "1");
    // A single fixed point cannot orient the network, so this azimuth from A to 1 is the only
    // direction given. Its value 0 agrees with the coordinates, where 1 lies 100 m from A along x.
    n.data.AzimuthFrom = {0, n.id("A")};
    n.data.AzimuthTo = {0, n.id("1")};
    n.data.AzimuthValue = {0.0, 0.0};
    n.data.AzimuthCount = 1;
    asFromThePage(n, true);
    int switched = 0;
    n.host.host.locationSwitchedToDirection = [&] { ++switched; };
    // The test starts in the mode that has to be given up, with a six-column grid and a blank
    // direction, so each setting that the switch changes can be seen to change.
    n.host.host.settings.location = plane_engine::LocationMode::ByPosition;
    n.host.host.settings.fixedGridDirections = {QStringLiteral("  ")};
    n.host.host.settings.fixedGridColumns = 6;
    n.data.NoGridReduction = 0;
    plane_engine::closure::ClosureState st;
    plane_engine::closure::RunClosureChecks(n.run, st);
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(n.host.config.location, plane_engine::LocationMode::ByDirection);
    // The switch also adjusts the grid settings: six columns become five, the blank direction
    // becomes "0", and the grid reduction is turned off.
    EXPECT_EQ(n.host.config.fixedGridColumns, 5);
    EXPECT_EQ(n.host.config.fixedGridDirections[0], QStringLiteral("0"));
    EXPECT_EQ(n.data.NoGridReduction, 1);
    ASSERT_EQ(int(n.data.LocationDirection.size()), n.data.PointCount + 1);
    EXPECT_EQ(n.data.LocationDirection[n.id("A")], 0.0);
}

TEST(ClosureDriver, MeanEastingOfTheFixedPointsAndDirectionsOfASixColumnGrid)
{
    ClosureTestNetwork n({{"1", 0, 500000, false}, {"A", 0, 500100, true}, {"B", 100, 500200, true},
                          {"C", 200, 500600, true}});
    n.observedDistance("A", "1");
    asFromThePage(n, true);
    n.data.NoGridReduction = 0;
    n.host.config.location = plane_engine::LocationMode::ByDirection;
    n.host.config.fixedGridColumns = 6;
    n.host.config.fixedGridDirections = {QStringLiteral("900000"), QString(), QStringLiteral("-10")};
    plane_engine::closure::ClosureState st;
    plane_engine::closure::RunClosureChecks(n.run, st);
    // Only the fixed points count: (500100 + 500200 + 500600) / 3 = 500300. The new point at
    // 500000 would pull the mean down.
    EXPECT_DOUBLE_EQ(n.data.FixedMeanY, 500300);
    // The directions are packed angles in the order of the fixed points. "900000" is 90°, an empty
    // cell counts as 0, and "-10", minus ten seconds, is brought into the full circle as 2π less
    // ten seconds.
    EXPECT_NEAR(n.data.LocationDirection[n.id("A")], std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(n.data.LocationDirection[n.id("B")], 0.0);
    EXPECT_NEAR(n.data.LocationDirection[n.id("C")], 2 * std::numbers::pi - 10 * plane_engine::testing::kSecond, 1e-12);
}

TEST(ClosureDriver, HeightReductionOfTheDistances)
{
    // Each row gives the source of the heights, the rule for a side, the heights of both ends, the
    // survey mean and the height the reduction should use. In the last row the start point has
    // height 0, which counts as missing, so the other end's 30 is used.
    struct Case {
        plane_engine::HeightSource source;
        plane_engine::SideHeight side;
        double h1, h2, mean;
        double Hs;
    } cases[] = {
        {plane_engine::HeightSource::SurveyMean, plane_engine::SideHeight::Mean, 0, 0, 637.1, 637.1},
        {plane_engine::HeightSource::PerPoint, plane_engine::SideHeight::Mean, 10, 30, 0, 20},
        {plane_engine::HeightSource::PerPoint, plane_engine::SideHeight::StartPoint, 10, 30, 0, 10},
        {plane_engine::HeightSource::PerPoint, plane_engine::SideHeight::StartPoint, 0, 30, 0, 30},
    };
    for (const Case& c : cases) {
        ClosureTestNetwork n({{"P1", 0, 0, false}, {"P2", 1000, 0, false}});
        n.distance("P1", "P2", 1000);
        n.host.config.heightSource = c.source;
        n.host.config.sideHeight = c.side;
        n.host.config.surveyMeanHeight = c.mean;
        // A height of 0 is missing: the next row of the name gives it.
        n.host.config.heightRows = {{"P1", "0"}, {" p1 ", QString::number(c.h1)}, {"P2", QString::number(c.h2)}, {"", "7"}};
        n.data.EarthRadius = 6371000;
        // The slot for the one distance must exist before the call, beside the placeholder in slot
        // 0.
        n.data.DistanceHeightCorrection.assign(2, 0.0);
        plane_engine::closure::ReduceDistancesForHeight(n.run, n.data.PointCount, 1, 0.0);
        // The correction is minus height times length over earth radius. At 637.1 m a side of 1000
        // m loses 637.1 · 1000 / 6371000 = 0.1 m and becomes 999.9 m.
        EXPECT_NEAR(n.data.DistanceHeightCorrection[1], -c.Hs * 1000 / 6371000, 1e-12) << c.Hs;
        EXPECT_NEAR(n.data.DistanceValue[1], 1000 - c.Hs * 1000 / 6371000, 1e-9);
    }
    // A height that is no number marks its cell and stops the run.
    ClosureTestNetwork bad({{"P1", 0, 0, false}, {"P2", 1000, 0, false}});
    bad.distance("P1", "P2", 1000);
    bad.host.config.heightSource = plane_engine::HeightSource::PerPoint;
    // The second height ends in the letter O, not a zero, so it cannot be read as a number. The
    // mark expected below points at that cell: row 2, column 2.
    bad.host.config.heightRows = {{"P1", "12"}, {"P2", "1O"}};
    EXPECT_THROW(plane_engine::closure::ReduceDistancesForHeight(bad.run, bad.data.PointCount, 1, 0.0),
                 plane_engine::PlaneRunStopped);
    ASSERT_EQ(bad.host.marks.size(), 1u);
    EXPECT_EQ(bad.host.marks[0], (plane_engine::testing::MarkedCell{plane_engine::PlaneGrid::Heights, 2, 2}));
}

TEST(ClosureDriver, GridReductionAgreesWithTheLineScaleOfTheProjection)
{
    DistanceReductionSettings grid;
    grid.K = 0.9996;
    // An easting of 500000 is the central meridian, where the side is scaled by 0.9996 alone: 1000
    // m becomes 999.6 m.
    EXPECT_NEAR(ReduceDistanceToGrid(1000, 500000, grid) - 1000, -0.4, 1e-12);
    // Sides up to 2 km within 100 km of the central meridian, near 16° N:
    // the reduced side against the projected chord (Simpson's line scale).
    const GeographicLib::TransverseMercator tm(6378137, 1 / 298.257223563, 0.9996);
    const double lon0 = 105, lat = 16;
    for (double ym : {400000.0, 450000.0, 500000.0, 560000.0, 600000.0}) {
        for (double side : {500.0, 2000.0}) {
            // A side along the easting: k at both ends and the middle.
            double k[3];
            for (int i = 0; i < 3; ++i) {
                // The library counts eastings from the central meridian, so the false easting of
                // 500000 comes off. For a side of 2000 m the three positions are 1000 m before the
                // middle, the middle, and 1000 m after it.
                const double y = ym - 500000 + (i - 1) * side / 2;
                double la, lo, gamma;
                // Reverse takes the easting before the northing and returns the point scale as its
                // last result, which is the one used here.
                tm.Reverse(lon0, y, 1770000, la, lo, gamma, k[i]);
            }
            // Simpson's rule weights the two ends once and the middle four times, which gives the
            // mean scale along the side.
            const double lineScale = (k[0] + 4 * k[1] + k[2]) / 6;
            const double reduced = ReduceDistanceToGrid(side, ym, grid);
            // Comparing ratios makes the limit independent of the length: 1e-6 is 2 mm on a side
            // of 2 km.
            EXPECT_NEAR(reduced / side, lineScale, 1e-6) << ym << " " << side;
        }
    }
    (void)lat;
}

TEST(ClosureDriver, ApproximateCoordinateFileLinesBackupAndFailures)
{
    // Coordinates are written with four decimals. A number too wide for its column makes the line
    // longer instead of losing digits, and a blank still parts it from the field before.
    EXPECT_EQ(plane_engine::closure::ApproxCoordinateLine(QStringLiteral("M5"), 1000.5, 2000.25),
              QStringLiteral("M5     1000.5000    2000.2500"));
    // Fields wider than their columns are still parted.
    EXPECT_EQ(plane_engine::closure::ApproxCoordinateLine(QStringLiteral("LONGNAME"), 12345678901.5, 123456789.25),
              QStringLiteral("LONGNAME 12345678901.5000 123456789.2500"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClosureTestNetwork n({{"M5", 1000.5, 2000.25, false}, {"A", 0, 0, true}});
    // The lists go by point number with a placeholder in slot 0: M5 is 1 and the fixed point A is
    // 2.
    n.data.PointX = {0, 1000.5, 0};
    n.data.PointY = {0, 2000.25, 0};
    n.host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    // The file takes the data file's folder and base name, with xy in place of mb.
    const QString xy = dir.filePath(QStringLiteral("luoi.xy"));
    // A file the user prepared and the run read is kept.
    ASSERT_TRUE(platform::writeFileAtomically(xy, "M5 1 2\r\n"));
    n.host.config.useApproxFile = true;
    plane_engine::closure::WriteApproxCoordinatesFile(n.run);
    QByteArray bytes;
    // With useApproxFile set, the old file was input to the run, so its contents must turn up
    // unchanged under the added .bak ending before the new lines take its place.
    ASSERT_TRUE(platform::readFile(xy + QStringLiteral(".bak"), &bytes));
    EXPECT_EQ(bytes, QByteArray("M5 1 2\r\n"));
    ASSERT_TRUE(platform::readFile(xy, &bytes));
    // Fixed points are written along with the new ones, one line for each point.
    EXPECT_EQ(bytes, QByteArray("M5     1000.5000    2000.2500\r\nA        0.0000       0.0000\r\n"));
    EXPECT_TRUE(n.host.asked.empty());
    // A file that cannot be written is said, and the run goes on.
    n.host.config.useApproxFile = false;
    n.host.config.fileName = dir.filePath(QStringLiteral("no/such/folder/luoi.mb"));
    plane_engine::closure::WriteApproxCoordinatesFile(n.run);
    ASSERT_EQ(n.host.asked.size(), 1u);
    EXPECT_TRUE(n.host.asked[0].text.startsWith(QStringLiteral("Không ghi được tệp tọa độ gần đúng: [")))
        << n.host.asked[0].text.toStdString();
    // The only button is Ok: this is a notice, not a question, and the call returns normally
    // without stopping the run.
    EXPECT_EQ(n.host.asked[0].buttons, platform::DialogButtons::Ok);
}

TEST(ClosureDriver, YesToAQuestionOfTheRoutesStopsTheCheckBeforeTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClosureTestNetwork n({{"A", 0, 0, true}, {"B", 1000, 0, true}, {"X", 1000, 500, false}, {"1", 1000, 1000, false},
                          {"C", 1000, 2000, true}, {"D", 0, 2000, true}});
    // Two routes lead from B to C, one straight through 1 and one by way of X, so the route
    // closures have more than one path to examine.
    n.observeTraverse({"A", "B", "1", "C", "D"});
    n.observedAngle("A", "B", "X");
    n.observedAngle("B", "X", "1");
    n.observedAngle("X", "1", "C");
    n.observedDistance("B", "X");
    n.observedDistance("X", "1", 100.01);
    n.route({"A", "B", "1", "C", "D"});
    n.route({"A", "B", "X", "1", "C", "D"});
    // This test enters through CheckClosuresAndApproximateCoords, so the fixed coordinates are
    // packed from 1. The tests above that call RunClosureChecks directly keep them by point
    // number.
    asFromThePage(n);
    n.host.config.checkDuplicateNames = true;
    n.host.config.checkOnlyRun = true;
    n.host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    n.host.answers = {platform::DialogAnswer::Yes};
    plane_engine::approx::PlugApproximateCoordinates(n.host.host, *new std::vector<plane_engine::approx::ApproxMethod>);
    // A try block is used instead of EXPECT_THROW because the message of the stop is compared too.
    // FAIL leaves the test if nothing was thrown.
    try {
        plane_engine::closure::CheckClosuresAndApproximateCoords(n.run);
        FAIL() << "the run went on";
    } catch (const plane_engine::PlaneRunStopped& stop) {
        EXPECT_EQ(stop.message(), QStringLiteral("Dừng kiểm tra mặt bằng"));
    }
    // The missing file shows where the stop took effect: the approximate coordinates come after
    // the route closures and were not reached.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("luoi.xy"))));
    EXPECT_EQ(n.host.stops, 1);
}

} // namespace
