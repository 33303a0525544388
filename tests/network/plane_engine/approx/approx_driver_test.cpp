// The driver: pass order on an over-determined noisy network, local systems,
// the free solution, the ".xy" input and the failure report.

#include "network/plane_engine/approx/approx_solver.h"
#include "tests/network/plane_engine/approx/approx_test_network.h"

#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plane_engine::approx::testing {
namespace {

using M = ApproxMethod;

// Ten new points, each reachable first by a different member; measured with
// noise (2" angles, 5 mm distances) so the network is not exact.
TrueNetwork goldenNetwork()
{
    TrueNetwork n(
        {
            at(-300, 400),    // 1 azimuth from F1
            at(600, 700),     // 2 forward intersection from F2, F3
            at(-1000, -100),  // 3 Hansen station M (F1, F5)
            at(-1000, -500),  // 4 Hansen station N
            at(-600, 1300),   // 5 angle and distance (F3, F4)
            at(-1500, 700),   // 6 three angles (F6, F7, F8)
            at(500, -600),    // 7 distance intersection (F1, F2, F5)
            at(500, 2000),    // 8 triangle with F3, F4
            at(-300, 800),    // 9 polar from point 1
            at(900, 2600),    // 10 polar from point 8, second pass
        },
        {
            at(0, 0),         // 11 F1
            at(1000, 0),      // 12 F2
            at(1000, 1500),   // 13 F3
            at(0, 1500),      // 14 F4
            at(0, 400),       // 15 F5
            at(-540, 325),    // 16 F6
            at(-390, 1045),   // 17 F7
            at(560, 785),     // 18 F8
        });
    n.angleNoise = 2.0 / 206264.806;
    n.distanceNoise = 0.005;
    const int F1 = 11, F2 = 12, F3 = 13, F4 = 14, F5 = 15, F6 = 16, F7 = 17, F8 = 18;
    // 1: azimuth with its distance.
    n.azimuth(F1, 1);
    n.distance(F1, 1);
    // 2: station angles at F2 and F3, no distance.
    n.angleAndStation(F3, F2, 2);
    n.angleAndStation(2, F3, F2);
    // 3, 4: Hansen.
    n.angleAndStation(F1, 3, F5);
    n.angleAndStation(4, 3, F1);
    n.angleAndStation(F5, 4, 3);
    n.angleAndStation(F1, 4, F5);
    // 5: angle at 5 and the distance to the right point.
    n.angleAndStation(F3, 5, F4);
    n.distance(5, F4);
    // 6: three angles.
    n.angleAndStation(F6, 6, F7);
    n.angleAndStation(F8, F6, 6);
    n.angleAndStation(6, F7, F8);
    // 7: distances only.
    n.distance(F1, 7);
    n.distance(F2, 7);
    n.distance(7, F5);
    // 8: a closed triangle; its station angles would also allow a forward
    // intersection, but the sine rule comes first in a pass.
    n.triangle(F4, 8, F3);
    n.station(F3, F4, 8);
    n.station(8, F3, F4);
    // 9: polar from 1.
    n.angleAndStation(F1, 1, 9);
    n.distance(1, 9);
    // 10: polar from 8, possible only after the triangle placed 8.
    n.angleAndStation(F4, 8, 10);
    n.distance(8, 10);
    n.d.RouteCount = 1;
    return n;
}

TEST(ApproxDriver, NoisyNetworkPlacesEachPointByTheFirstMemberInPassOrder)
{
    platform::ScriptedDialogs dialogs;
    TrueNetwork n = goldenNetwork();
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    const std::vector<M> golden = {M::None,
                                   M::FromAzimuths,
                                   M::ForwardIntersectionStation,
                                   M::TwoStationResection,
                                   M::TwoStationResection,
                                   M::StationByAngleAndDistance,
                                   M::StationByThreeAngles,
                                   M::DistanceIntersection,
                                   M::TriangleSineRule,
                                   M::PolarFromStationAngles,
                                   M::PolarFromStationAngles};
    for (int p = 1; p <= 10; ++p) {
        EXPECT_STREQ(methodName(state.PlacedBy[p]), methodName(golden[p])) << "point " << p;
        EXPECT_LT(n.error(p), 0.5) << "point " << p;
    }
    for (int p = 11; p <= 18; ++p) {
        EXPECT_EQ(n.d.PointX[p], n.d.FixedX[p]);
        EXPECT_EQ(n.d.PointY[p], n.d.FixedY[p]);
    }
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_FALSE(state.ApproxFailed);
    EXPECT_TRUE(state.PointStatus.empty()); // never went into a local system
}

TEST(ApproxDriver, TailReducesDistancesToTheGridAndRestoresThem)
{
    TrueNetwork n = goldenNetwork();
    n.d.grid.off = false;
    n.d.grid.scaleFactor = 0.9996;
    for (int k = 1; k <= n.d.distanceCount(); ++k) {
        n.d.DistanceHeightCorrection[k] = -0.01;
        n.d.HeightReducedDistance[k] = n.d.DistanceValue[k];
    }
    const auto reduced = n.d.DistanceValue;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    for (int k = 1; k <= n.d.distanceCount(); ++k) {
        const double ym = (n.d.PointY[n.d.DistanceFrom[k]] + n.d.PointY[n.d.DistanceTo[k]]) / 2;
        const double c = reduced[k] * ((ym - 500000) * (ym - 500000) / (2 * 6371000.0 * 6371000.0) - 0.0004);
        EXPECT_NEAR(n.d.DistanceGridCorrection[k], c, 1e-12);
        EXPECT_NEAR(n.d.DistanceGridValue[k], reduced[k] + c, 1e-12);
        EXPECT_NEAR(n.d.DistanceValue[k], reduced[k] + 0.01, 1e-12);
    }
}

TEST(ApproxDriver, LocalSystemSeededByDistanceIsTurnedOntoTheFixedPoints)
{
    // A traverse F1 - 1 - 2 - F2 without orientation at either end.
    TrueNetwork n({at(400, 300), at(500, 900)}, {at(0, 0), at(100, 1400)});
    n.distance(3, 1);
    n.distance(1, 2);
    n.distance(2, 4);
    n.angleAndStation(3, 1, 2);
    n.angleAndStation(1, 2, 4);
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    EXPECT_LT(n.error(1), 1e-6);
    EXPECT_LT(n.error(2), 1e-6);
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(n.d.PointX[3], n.d.FixedX[3]);
    EXPECT_EQ(n.d.PointY[4], n.d.FixedY[4]);
}

TEST(ApproxDriver, LocalSystemSeededByAnglesIsScaled)
{
    // Angles only: the neighbour goes 100 m north of the origin, and the
    // transformation scales by given over local distance of the fixed points.
    TrueNetwork n({at(700, 500)}, {at(0, 0), at(100, 1200)});
    n.angleAndStation(1, 2, 3);
    n.angleAndStation(2, 3, 1);
    n.angleAndStation(3, 1, 2);
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    EXPECT_LT(n.error(1), 1e-6);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(ApproxDriver, SeedPutsTheNeighbourDueNorthAtTheMeasuredDistance)
{
    TrueNetwork n({at(400, 300), at(500, 900)}, {at(0, 0), at(100, 1400)});
    n.distance(3, 1);
    ApproxState state;
    state.PointStatus.assign(5, 0);
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.startFromFixedPoints();
    EXPECT_TRUE(solver.SeedLocalSystem(3));
    EXPECT_TRUE(state.LocalMode);
    EXPECT_EQ(state.LocalOrigin, 3);
    EXPECT_EQ(n.d.PointX[1], n.d.FixedX[3] + n.d.DistanceValue[1]);
    EXPECT_EQ(n.d.PointY[1], n.d.FixedY[3]);
    EXPECT_FALSE(solver.known(4)); // every other fixed point is cleared
    EXPECT_EQ(state.ComputedCount, 2);
}

TEST(ApproxDriver, NetworkWithoutFixedPointsStaysInTheSeedFrame)
{
    TrueNetwork n({at(0, 0), at(300, 400), at(800, -100)}, {});
    n.distance(1, 2);
    n.distance(1, 3);
    n.distance(2, 3);
    n.angleAndStation(2, 1, 3);
    n.angleAndStation(3, 2, 1);
    n.angleAndStation(1, 3, 2);
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    EXPECT_EQ(n.d.PointX[1], 2000000.0);
    EXPECT_EQ(n.d.PointY[1], 500000.0);
    EXPECT_EQ(n.d.PointX[2], 2000000.0 + n.d.DistanceValue[1]);
    EXPECT_EQ(n.d.PointY[2], 500000.0);
    ASSERT_TRUE(solver.known(3));
    EXPECT_NEAR(PlaneDistance({n.d.PointX[1], n.d.PointY[1]}, {n.d.PointX[3], n.d.PointY[3]}),
                PlaneDistance(n.truth[1], n.truth[3]), 1e-6);
    EXPECT_NEAR(PlaneDistance({n.d.PointX[2], n.d.PointY[2]}, {n.d.PointX[3], n.d.PointY[3]}),
                PlaneDistance(n.truth[2], n.truth[3]), 1e-6);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(ApproxDriver, FreeSolutionIsMovedOntoTheFixedPointsItReached)
{
    // One fixed end distance only: the free solution, then a similarity
    // transformation on the two fixed points it reached.
    TrueNetwork n({at(400, 300), at(600, 1100)}, {at(0, 0), at(150, 1500)});
    n.distance(3, 1);
    n.distance(1, 2);
    n.angleAndStation(3, 1, 2);
    n.angleAndStation(1, 2, 4);
    n.angleAndStation(2, 4, 3); // no distance to F2: reached by the triangle pass
    n.angleAndStation(4, 3, 1);
    n.d.FixedCount = 2;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.CountFixedEndDistances();
    EXPECT_EQ(state.FixedEndDistanceCount, 1);
    solver.FreeNetworkSolution();
    EXPECT_LT(n.error(1), 1e-6);
    EXPECT_LT(n.error(2), 1e-6);
}

// The free solution is moved onto the fixed points it reached although one
// stays unreached; a run that fails names the unreached fixed points too; a
// free solution on fewer than two fixed points is no approximation.
TEST(ApproxDriver, FreeSolutionWithAnUnreachedPoint)
{
    platform::ScriptedDialogs dialogs;
    const auto build = [](bool unreachedNew) {
        std::vector<PlanePoint> news{at(400, 300), at(600, 1100)};
        if (unreachedNew)
            news.push_back(at(1000, 300));
        TrueNetwork n(news, {at(0, 0), at(150, 1500), at(900, 700)});
        const int F1 = n.d.NewCount + 1, F2 = F1 + 1, F3 = F1 + 2;
        n.distance(F1, 1);
        n.distance(1, 2);
        n.angleAndStation(F1, 1, 2);
        n.angleAndStation(1, 2, F2);
        n.angleAndStation(2, F2, F1);
        n.angleAndStation(F2, F1, 1);
        n.angleAndStation(2, 1, F3); // one ray only
        if (unreachedNew)
            n.angleAndStation(2, 1, 3);
        n.d.PointName = unreachedNew ? std::vector<QString>{"", "M1", "M2", "M3", "A", "B", "C"}
                                     : std::vector<QString>{"", "M1", "M2", "A", "B", "C"};
        return n;
    };
    {
        TrueNetwork n = build(false);
        ApproxState state;
        TestApproxHost host;
        ApproxSolver solver(n.d, state, host);
        solver.CountFixedEndDistances();
        state.PointStatus.assign(6, 0); // as the local-system stage holds it
        solver.FreeNetworkSolution();
        EXPECT_LT(n.error(1), 1e-6);
        EXPECT_LT(n.error(2), 1e-6);
        EXPECT_FALSE(solver.known(5));
        // In the fixed system now: no later local system starts from them or turns them.
        EXPECT_EQ(state.PointStatus, (std::vector<int>{0, 1, 1, 1, 1, 0}));
        solver.ReportApproxFailures(); // the fixed point alone fails nothing
        EXPECT_TRUE(host.errors.isEmpty());
        EXPECT_EQ(host.stops, 0);
    }
    {
        TrueNetwork n = build(true);
        ApproxState state;
        TestApproxHost host;
        ApproxSolver solver(n.d, state, host);
        solver.CountFixedEndDistances();
        solver.FreeNetworkSolution();
        EXPECT_THROW(solver.ReportApproxFailures(), ApproxRunStopped);
        const QString reason = QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc...");
        EXPECT_TRUE(host.errors.contains("Điểm: M3" + reason)) << host.errors.join('\n').toStdString();
        EXPECT_TRUE(host.errors.contains("Điểm gốc: C" + reason)) << host.errors.join('\n').toStdString();
        EXPECT_TRUE(host.errors.contains("1.Điểm gốc: C, chưa tính được tọa độ gần đúng."));
        EXPECT_LT(n.error(1), 1e-6);
    }
    {
        TrueNetwork n({at(400, 300), at(600, 1100)}, {at(0, 0), at(5000, 5000)});
        n.distance(3, 1);
        n.distance(1, 2);
        n.angleAndStation(3, 1, 2);
        n.d.PointName = {"", "M1", "M2", "A", "B"};
        ApproxState state;
        TestApproxHost host;
        ApproxSolver solver(n.d, state, host);
        solver.CountFixedEndDistances();
        solver.FreeNetworkSolution();
        EXPECT_THROW(solver.ReportApproxFailures(), ApproxRunStopped);
        EXPECT_TRUE(host.errors.contains(QStringLiteral("Lưới tự do chỉ nối được tới 1 điểm gốc, không chuyển được tọa độ gần "
                                                        "đúng về hệ tọa độ của các điểm gốc (cần ít nhất 2 điểm gốc)")))
            << host.errors.join('\n').toStdString();
        EXPECT_TRUE(host.errors.contains(
            QStringLiteral("Điểm gốc: B Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc...")));
    }
}

TEST(ApproxDriver, FailureReportNamesEveryPointAndTheOthers)
{
    // One fixed point, three new points joined to it by one distance each and
    // no angle at any of them.
    platform::ScriptedDialogs dialogs;
    TrueNetwork n({at(400, 300), at(500, -900), at(-300, 200)}, {at(0, 0)});
    n.distance(4, 1);
    n.distance(4, 2);
    n.distance(4, 3);
    n.d.RouteCount = 1;
    n.d.PointName = {"", "P1", "P2", "P3", "A"};
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped);
    const QString reason = QStringLiteral(" Không tính được tọa độ gần đúng, với lý do tại điểm này không đo góc...");
    const QString header = QStringLiteral("CÁC ĐIỂM KHÁC LIÊN QUAN CŨNG CHƯA TÍNH ĐƯỢC TỌA ĐỘ GẦN ĐÚNG SAU:");
    const QStringList expected = {
        "Điểm: P1" + reason, header, "1.Điểm: P2, chưa tính được tọa độ gần đúng.",
        "2.Điểm: P3, chưa tính được tọa độ gần đúng.",
        "Điểm: P2" + reason, header, "1.Điểm: P1, chưa tính được tọa độ gần đúng.",
        "2.Điểm: P3, chưa tính được tọa độ gần đúng.",
        "Điểm: P3" + reason, header, "1.Điểm: P1, chưa tính được tọa độ gần đúng.",
        "2.Điểm: P2, chưa tính được tọa độ gần đúng.",
    };
    EXPECT_EQ(host.errors, expected);
    EXPECT_TRUE(state.ApproxFailed);
    EXPECT_EQ(host.stops, 1);
}

TEST(ApproxDriver, FailureReportReasonsByAnglesAndDistances)
{
    platform::ScriptedDialogs dialogs;
    // 1, 2: an angle and one distance each; 3: an angle and no distance. Two
    // distances reach the fixed point, so there is no free solution either.
    TrueNetwork n({at(400, 300), at(500, -900), at(900, 100)}, {at(0, 0)});
    n.angle(4, 1, 2);
    n.angle(1, 2, 4);
    n.angle(1, 3, 2);
    n.distance(4, 1);
    n.distance(4, 2);
    n.d.PointName = {"", "M1", "M2", "M3", "A"};
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped);
    const QString header = QStringLiteral("CÁC ĐIỂM KHÁC LIÊN QUAN CŨNG CHƯA TÍNH ĐƯỢC TỌA ĐỘ GẦN ĐÚNG SAU:");
    const auto other = [](int no, const char* name) {
        return QString::number(no) + QStringLiteral(".Điểm: ") + name + QStringLiteral(", chưa tính được tọa độ gần đúng.");
    };
    const QStringList expected = {
        QStringLiteral("Điểm: M1 Không tính được tọa độ gần đúng, với lý do tại điểm này chỉ có 01 cạnh đo..."),
        header, other(1, "M2"), other(2, "M3"),
        QStringLiteral("Điểm: M2 Không tính được tọa độ gần đúng, với lý do tại điểm này chỉ có 01 cạnh đo..."),
        header, other(1, "M1"), other(2, "M3"),
        QStringLiteral("Điểm: M3 Không tính được tọa độ gần đúng, với lý do tại điểm này không có cạnh đo và các góc đo "
                       "chưa đủ xác định điểm (cần hai trạm đã biết tọa độ ngắm tới điểm, mỗi trạm có hướng tới một "
                       "điểm đã biết, hoặc tại điểm ngắm tới ba điểm đã biết)..."),
        header, other(1, "M1"), other(2, "M2"),
    };
    EXPECT_EQ(host.errors, expected);
}

TEST(ApproxDriver, SingleUnknownPointGivesNoHeader)
{
    platform::ScriptedDialogs dialogs;
    // The distance measured twice: two fixed-end distances, so no free solution.
    TrueNetwork n({at(400, 300)}, {at(0, 0)});
    n.distance(2, 1);
    n.distance(1, 2);
    n.d.RouteCount = 1;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped);
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith(QStringLiteral("Điểm: P1 Không tính được")));
}

TEST(ApproxDriver, LocalSystemWithoutSecondFixedPointIsReported)
{
    // A spur from F1 (with a distance, no orientation) that never reaches F2.
    platform::ScriptedDialogs dialogs;
    TrueNetwork n({at(400, 300), at(500, 900)}, {at(0, 0), at(-2000, -2000)});
    n.distance(3, 1);
    n.distance(1, 2);
    n.angleAndStation(3, 1, 2);
    n.d.PointName = {"", "P1", "P2", "A", "B"};
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped);
    ASSERT_FALSE(host.errors.isEmpty());
    EXPECT_EQ(host.errors[0],
              QStringLiteral("Điểm: P1 , Tính được tọa độ gần đúng, nhưng không tìm được điểm gốc thứ 2 để xoay tọa độ"));
    EXPECT_TRUE(state.ApproxFailed);
}

TEST(ApproxDriver, StopButtonEndsTheRun)
{
    TrueNetwork n = goldenNetwork();
    ApproxState state;
    TestApproxHost host;
    host.stopFlag.request();
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped);
    EXPECT_EQ(host.stops, 1);
}

class ApproxFileTest : public ::testing::Test {
protected:
    void write(const QString& text)
    {
        ASSERT_TRUE(platform::writeTextFile(dir.filePath("net.xy"), text, platform::TextEncoding::Utf8));
    }
    QTemporaryDir dir;
};

TEST_F(ApproxFileTest, ReadsNamesInAnyCaseFirstLineWins)
{
    platform::ScriptedDialogs dialogs;
    TrueNetwork n({at(1, 1), at(2, 2)}, {at(0, 0)});
    n.d.PointName = {"", "M1", "Đ2", "A"};
    write(QStringLiteral("m1 100\n"          // fewer than three columns: skipped
                         "m1 1000.5 2000.25\n"
                         "đ2 3000 4000 12.5\n"
                         "M1 9 9\n"));       // a later line for M1 is not used
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    ApproxOptions options;
    options.useFile = true;
    options.dataFileName = dir.filePath("net.mb");
    solver.run(options);
    EXPECT_EQ(n.d.PointX[1], 1000.5);
    EXPECT_EQ(n.d.PointY[1], 2000.25);
    EXPECT_EQ(n.d.PointX[2], 3000.0);
    EXPECT_EQ(n.d.PointY[2], 4000.0);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(n.d.PointX[3], n.d.FixedX[3]); // the tail ran
}

TEST_F(ApproxFileTest, MissingPointAsksOnceAndNoGoesOn)
{
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::No);
    TrueNetwork n({at(1, 1), at(2, 2)}, {at(0, 0)});
    n.d.PointName = {"", "M1", "M2", "A"};
    n.d.PointX[2] = 0, n.d.PointY[2] = 0;
    write(QStringLiteral("M1 1000.5 2000.25\n"));
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    ApproxOptions options;
    options.useFile = true;
    options.dataFileName = dir.filePath("net.mb");
    solver.run(options);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Số điểm trong tệp ") + dir.filePath("net.xy")
                                           + QStringLiteral(" không bằng số điểm tính  \" Dừng tính toán\"?"));
    EXPECT_EQ(n.d.PointX[1], 1000.5);
    EXPECT_EQ(n.d.PointX[2], 0.0);

    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::Yes);
    ApproxState state2;
    ApproxSolver solver2(n.d, state2, host);
    EXPECT_THROW(solver2.run(options), ApproxRunStopped);
}

TEST_F(ApproxFileTest, NoFileAsksNothing)
{
    platform::ScriptedDialogs dialogs;
    TrueNetwork n({at(1, 1)}, {at(0, 0)});
    n.d.PointX[1] = 7, n.d.PointY[1] = 8;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    ApproxOptions options;
    options.useFile = true;
    options.dataFileName = dir.filePath("none.mb");
    solver.run(options);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(n.d.PointX[1], 7.0);
}

// Files of 2 MB: 400,000 one-word lines before the points' lines, and one
// line of 300,000 words naming M1 whose third word is no number. The points
// are read from their lines, the question shows the long line's words one
// blank apart, and the read holds a small multiple of the file (each line was
// a string and a list of its words, 60 to 70 times the file; the question
// made in pieces held eleven copies of the long line).
TEST_F(ApproxFileTest, BigFilesHoldASmallMultipleOfTheirText)
{
    QString many;
    for (int i = 0; i < 400000; ++i)
        many += QStringLiteral("w\n");
    many += QStringLiteral("M1 1000.5 2000.25\nĐ2 3000 4000\n");
    QString longLine = QStringLiteral("M1 1000.5 x");
    for (int i = 0; i < 300000; ++i)
        longLine += QStringLiteral(" 12");
    longLine += QStringLiteral("\n");
    for (const bool isLong : {false, true}) {
        const QString& text = isLong ? longLine : many;
        write(text);
        platform::ScriptedDialogs dialogs;
        dialogs.queue(platform::DialogAnswer::No);
        dialogs.queue(platform::DialogAnswer::No);
        TrueNetwork n({at(1, 1), at(2, 2)}, {at(0, 0)});
        n.d.PointName = {"", "M1", "Đ2", "A"};
        ApproxState state;
        TestApproxHost host;
        ApproxSolver solver(n.d, state, host);
        ApproxOptions options;
        options.useFile = true;
        options.dataFileName = dir.filePath("net.mb");
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        solver.run(options);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        const double bytes = double(text.toUtf8().size());
        EXPECT_LT(peak / bytes, 8.0) << peak / 1048576 << " MB";
        if (!isLong) {
            EXPECT_TRUE(dialogs.asked().empty());
            EXPECT_EQ(n.d.PointX[1], 1000.5);
            EXPECT_EQ(n.d.PointY[2], 4000.0);
        } else {
            ASSERT_GE(dialogs.asked().size(), 1u);
            const QString& q = dialogs.asked()[0].text;
            EXPECT_TRUE(q.contains(QStringLiteral(", dòng 1, cột 3, chuỗi như sau: \"M1 1000.5 x 12 12 ")));
            EXPECT_TRUE(q.endsWith(QStringLiteral(" 12 12\", trong đó đọc phần tử :  [ x ] không phải là số thực \" Dừng để "
                                                  "xem và sửa không\"?")));
        }
    }
}

} // namespace
} // namespace plane_engine::approx::testing

namespace plane_engine::approx::testing {
namespace {

// A 6 x 6 grid, first row fixed, angles between consecutive neighbours at the
// new points only and distances along rows and columns: nothing starts from
// the fixed points, so the grid is built in a local system and turned.
TEST(ApproxDriver, UnorientedGridThroughALocalSystem)
{
    const int W = 6, H = 6, NC = W * (H - 1);
    const auto no = [&](int r, int c) { return r == 0 ? NC + 1 + c : (r - 1) * W + c + 1; };
    std::vector<PlanePoint> newPts(NC), fixedPts(W);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const PlanePoint p = at(-180.0 * r + 7.0 * c, 210.0 * c + 11.0 * r * (c % 2));
            if (r == 0)
                fixedPts[c] = p;
            else
                newPts[no(r, c) - 1] = p;
        }
    TrueNetwork n(newPts, fixedPts);
    for (int r = 1; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const int p = no(r, c);
            const int nb[4] = {no(r - 1, c), c + 1 < W ? no(r, c + 1) : 0, r + 1 < H ? no(r + 1, c) : 0,
                               c > 0 ? no(r, c - 1) : 0};
            for (int k = 0; k < 4; ++k)
                if (nb[k] && nb[(k + 1) % 4])
                    n.angleAndStation(nb[k], p, nb[(k + 1) % 4]);
            n.distance(p, nb[0]);
            if (nb[1])
                n.distance(p, nb[1]);
        }
    n.d.RouteCount = 1;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.run({});
    EXPECT_TRUE(host.errors.isEmpty());
    for (int p = 1; p <= NC; ++p)
        EXPECT_LT(n.error(p), 1e-6) << "point " << p;
}

} // namespace
} // namespace plane_engine::approx::testing
