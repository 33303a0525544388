/*
 * Pins the engine's run data and the control calls around it: a reset empties what a run loaded or
 * computed but leaves the settings, and a stop shows the logged errors, resets and throws
 * PlaneRunStopped. The run tests bind a SharedAdjustmentData, a PlaneAdjustmentState and a
 * ScriptedPlaneHost into a PlaneRun and read the effects back from them. The host plays the user:
 * it hands out prepared answers and keeps the questions and error texts it was given. The azimuth
 * and file name tests call plain functions and need no run.
 */
#include "network/plane_engine/result_files.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "scripted_plane_host.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace plane_engine;
using plane_engine::testing::ScriptedPlaneHost;

namespace {

// Puts values both into what a reset must clear and into what it must keep. Items are numbered
// from 1 and entry 0 is a filler, so a full list for n items has n + 1 entries: 4 points, 5 names.
void fillSomething(SharedAdjustmentData& d, PlaneAdjustmentState& s)
{
    d.NewCount = 2;
    d.FixedCount = 2;
    d.PointCount = 4;
    d.PointName = {"", "P1", "P2", "A", "B"};
    d.PointX.assign(5, 1.0);
    d.PointY.assign(5, 2.0);
    d.AngleCount = 1;
    d.AngleLeft = {0, 3};
    d.AngleSec = {0, 12.5};
    d.DistanceCount = 1;
    d.DistanceValue = {0, 100.0};
    d.AzimuthCount = 1;
    d.AzimuthSec = {0, 3.0};
    d.AngleError = 5;
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AzimuthError = 1.5;
    d.NoGridReduction = 1;
    d.AngleDecimals = 1;
    d.Thongso1Current.Check = false;
    d.RouteCount = 3;
    d.StationAngleCount = 4;
    d.LocalOriginX = 10;
    s.NormalMatrix.assign(10, 1.0);
    s.NormalMatrixSize = 10;
    s.StabilityLimit = 7;
}

} // namespace

TEST(PlaneDataModel, ResetEmptiesTheRunButKeepsSettings)
{
    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    fillSomething(d, s);
    int hookCalls = 0;
    // The hook captures a local by reference, so it is removed again before the test ends; left
    // registered, a later reset would write to a dead variable.
    const int hook = addResetHook([&] { ++hookCalls; });
    ResetPlaneAdjustment(d, s);
    removeResetHook(hook);

    EXPECT_EQ(hookCalls, 1);
    for (int count : {d.NewCount, d.FixedCount, d.PointCount, d.AngleCount, d.DistanceCount, d.AzimuthCount,
                      d.RouteCount, d.StationAngleCount, d.ObservationCount})
        EXPECT_EQ(count, 0);
    EXPECT_EQ(s.NormalMatrixSize, 0);
    EXPECT_TRUE(d.PointName.empty());
    EXPECT_TRUE(d.PointX.empty());
    EXPECT_TRUE(d.AngleLeft.empty());
    EXPECT_TRUE(d.AngleSec.empty());
    EXPECT_TRUE(d.DistanceValue.empty());
    EXPECT_TRUE(d.AzimuthSec.empty());
    EXPECT_TRUE(s.NormalMatrix.empty());
    EXPECT_EQ(d.AngleError, 0);
    EXPECT_EQ(d.DistanceErrorA, 0);
    EXPECT_EQ(d.DistanceErrorB, 0);
    // The origin goes back to the marker kNotComputed and not to 0, which could be a real
    // coordinate.
    EXPECT_EQ(d.LocalOriginX, kNotComputed);
    // Kept: the azimuth error and the settings.
    EXPECT_EQ(d.AzimuthError, 1.5);
    EXPECT_EQ(d.NoGridReduction, 1);
    EXPECT_EQ(d.AngleDecimals, 1);
    EXPECT_FALSE(d.Thongso1Current.Check);
    EXPECT_EQ(s.StabilityLimit, 7);
}

TEST(PlaneDataModel, StopBsShowsTheLogResetsAndThrows)
{
    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    fillSomething(d, s);
    ScriptedPlaneHost host;
    PlaneRun run(d, s, host);
    run.logError("Lỗi một");
    try {
        run.StopBS();
        FAIL();
    } catch (const PlaneRunStopped& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dừng bình sai mặt bằng"));
    }
    EXPECT_EQ(host.shownErrors, QStringList{"Lỗi một"});
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(d.PointCount, 0);
    EXPECT_TRUE(s.EngineErrorLog.isEmpty());

    // The setting is read when the stop happens, so the same run, already reset by the first stop,
    // now ends with the checking message.
    host.config.checkOnlyRun = true;
    try {
        run.StopBS();
    } catch (const PlaneRunStopped& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dừng kiểm tra mặt bằng"));
    }
    // The stop is an Abort: the command's guard ends it quietly.
    EXPECT_THROW(run.StopBS(), platform::Abort);
}

TEST(PlaneDataModel, QuestionsAndStopTest)
{
    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    ScriptedPlaneHost host;
    PlaneRun run(d, s, host);
    // Answers are used up in order: the No makes the first question return false (go on), the Yes
    // makes the second return true (stop).
    host.answers = {platform::DialogAnswer::No, platform::DialogAnswer::Yes};
    EXPECT_FALSE(run.AskStopRun("Thiếu cạnh"));
    EXPECT_TRUE(run.MarkCellAndAskStop(PlaneGrid::Distances, "Cạnh 3", 3, 2));
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].caption, QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG"));
    EXPECT_EQ(host.asked[0].text, QStringLiteral("Thiếu cạnh \"Dừng chạy\"?"));
    EXPECT_EQ(host.asked[0].icon, platform::DialogIcon::Question);
    EXPECT_EQ(host.asked[1].text, QStringLiteral("Cạnh 3 \"Dừng kiểm tra điểm\"?"));

    run.StopTest("cảnh báo"); // no stop yet
    host.stopFlag.request();
    EXPECT_THROW(run.StopTest("cảnh báo"), PlaneRunStopped);
    EXPECT_EQ(host.errorText(), QStringLiteral("cảnh báo"));
}

TEST(PlaneDataModel, AzimuthQuadrants)
{
    constexpr double pi = std::numbers::pi;
    // Angles run from the x axis towards y and must lie in [0, 2 pi). In the last case 20 - 1e-300
    // rounds to 20, so the y difference is exactly 0 and the azimuth must be 0, not a full turn.
    struct Case { double dx, dy, expected; } cases[] = {
        {1, 0, 0}, {0, 1, pi / 2}, {-1, 0, pi}, {0, -1, 3 * pi / 2}, {1, 1, pi / 4},
        {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}, {0, 0, 0}, {1, -1e-300, 0}};
    for (const Case& c : cases) {
        const double a = Azimuth(10, 20, 10 + c.dx, 20 + c.dy);
        EXPECT_NEAR(a, c.expected, 1e-15) << c.dx << " " << c.dy;
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * pi);
    }
}

TEST(PlaneResultFiles, StripFileExtOnlyInTheLastComponent)
{
    // The folder name has a dot of its own; cutting at the last dot of the whole path would turn
    // the second case into "/d/Luoi".
    EXPECT_EQ(StripFileExt("/d/Luoi.2024/Cau.mb"), QStringLiteral("/d/Luoi.2024/Cau"));
    EXPECT_EQ(StripFileExt("/d/Luoi.2024/Cau"), QStringLiteral("/d/Luoi.2024/Cau"));
    EXPECT_EQ(StripFileExt("Cau"), QStringLiteral("Cau"));
}
