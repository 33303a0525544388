// The approximate coordinates as a step of a plane run on SharedAdjustmentData.

#include "network/plane_engine/approx/approx_engine_bridge.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include <gtest/gtest.h>

namespace plane_engine::approx {
namespace {

using plane_engine::kNotComputed;

// Two new points by polar from F1 (oriented on F2), as the closure check
// leaves the data: angles in radians, FixedX by point number, height-reduced
// distances with their corrections.
void polarRun(plane_engine::SharedAdjustmentData& d, bool reachable)
{
    const PlanePoint truth[5] = {{}, {2300400, 500300}, {2300500, 500900}, {2300000, 500000}, {2301000, 500100}};
    d.NewCount = 2;
    d.FixedCount = 2;
    d.PointCount = 4;
    d.PointName = {"", "P1", "P2", "F1", "F2"};
    d.PointX = {0, 0, 0, truth[3].x, truth[4].x};
    d.PointY = {0, 0, 0, truth[3].y, truth[4].y};
    d.FixedX = {0, 0, 0, truth[3].x, truth[4].x};
    d.FixedY = {0, 0, 0, truth[3].y, truth[4].y};
    const auto ang = [&](int l, int m, int r) {
        double a = Azimuth(truth[m], truth[r]) - Azimuth(truth[m], truth[l]);
        return a < 0 ? a + kTwoPi : a;
    };
    d.AngleCount = 2;
    d.AngleLeft = {0, 4, 3};
    d.AngleMiddle = {0, 3, 1};
    d.AngleRight = {0, 1, 2};
    d.AngleValue = {0, ang(4, 3, 1), ang(3, 1, 2)};
    d.DistanceCount = reachable ? 2 : 1;
    d.DistanceFrom = {0, 3, 1};
    d.DistanceTo = {0, 1, 2};
    const double d1 = PlaneDistance(truth[3], truth[1]), d2 = PlaneDistance(truth[1], truth[2]);
    d.DistanceValue = {0, d1, d2};
    d.HeightReducedDistance = {0, d1, d2};
    d.DistanceHeightCorrection = {0, -0.002, -0.003};
    d.DistanceGridCorrection = {0, 0, 0};
    d.NoGridReduction = 1;
    if (!reachable) {
        d.DistanceFrom.resize(2);
        d.DistanceTo.resize(2);
        d.DistanceValue.resize(2);
        d.HeightReducedDistance.resize(2);
        d.DistanceHeightCorrection.resize(2);
    }
}

TEST(ApproxEngineBridge, RunPlacesPointsAndLeavesTheDataForTheAdjustment)
{
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::PlaneRun run(data, state, host);
    polarRun(data, true);
    const auto placed = ComputeApproximateCoordinates(run);
    EXPECT_NEAR(data.PointX[1], 2300400, 1e-9);
    EXPECT_NEAR(data.PointY[1], 500300, 1e-9);
    EXPECT_NEAR(data.PointX[2], 2300500, 1e-9);
    EXPECT_NEAR(data.PointY[2], 500900, 1e-9);
    EXPECT_EQ(placed[1], ApproxMethod::PolarFromStationAngles);
    EXPECT_EQ(placed[2], ApproxMethod::PolarFromStationAngles);
    // Fixed points back in fixed-point numbering.
    ASSERT_EQ(data.FixedX.size(), 3u);
    EXPECT_EQ(data.FixedX[1], 2300000);
    EXPECT_EQ(data.FixedY[2], 500100);
    // Distances: grid value = height-reduced one (no grid reduction), value
    // back to the height-reduced distance minus its correction.
    EXPECT_NEAR(data.DistanceGridValue[1], PlaneDistance({2300000, 500000}, {2300400, 500300}), 1e-9);
    EXPECT_NEAR(data.DistanceValue[1] - data.DistanceGridValue[1], 0.002, 1e-12);
    EXPECT_TRUE(data.HeightReducedDistance.empty());
    EXPECT_EQ(data.StationAngleCount, 0);
    EXPECT_FALSE(state.ApproxFailed);
    EXPECT_TRUE(host.asked.empty());
}

TEST(ApproxEngineBridge, FailureStopsTheRunWithTheReasons)
{
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::PlaneRun run(data, state, host);
    polarRun(data, false);
    data.RouteCount = 1;
    EXPECT_THROW(ComputeApproximateCoordinates(run), plane_engine::PlaneRunStopped);
    ASSERT_FALSE(host.shownErrors.isEmpty());
    EXPECT_EQ(host.shownErrors[0],
              QStringLiteral("Điểm: P2 Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc..."));
    EXPECT_TRUE(state.ApproxFailed);
    EXPECT_EQ(host.stops, 1);
}

TEST(ApproxEngineBridge, BeforeAnAdjustmentKnownCoordinatesAreKept)
{
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::PlaneRun run(data, state, host);
    polarRun(data, true);
    ComputeApproximateCoordinates(run); // the closure check's call
    ASSERT_FALSE(inClosurePhase(data));
    const auto x = data.PointX;
    const auto distances = data.DistanceValue;
    const auto grid = data.DistanceGridValue;
    data.PointX[1] += 0.25; // an edited approximation stays as it is
    ComputeApproximateCoordinates(run);
    EXPECT_EQ(data.PointX[1], x[1] + 0.25);

    // Without coordinates they are computed, and the distances the closure
    // check left are not touched.
    data.PointX[2] = kNotComputed;
    data.PointX[1] = x[1];
    ComputeApproximateCoordinates(run);
    EXPECT_NEAR(data.PointX[2], x[2], 0.01); // from the distances as measured
    EXPECT_EQ(data.DistanceValue, distances);
    EXPECT_EQ(data.DistanceGridValue, grid);
    ASSERT_EQ(data.FixedX.size(), 3u);
    EXPECT_EQ(data.FixedX[1], 2300000);
}

} // namespace
} // namespace plane_engine::approx
