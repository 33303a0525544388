// Chains of triangles: intersected from measured sides (both mirror images,
// forward, backward and between one known point at each end), and the
// reduction of an angle misclosure by whole turns.
#include "network/plane_engine/closure/route_closer.h"
#include "tests/network/plane_engine/closure/closure_test_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using plane_engine::testing::ClosureTestNetwork;
using Point = ClosureTestNetwork::Point;

// The strip P1..P6 with the sides between points one or two positions apart;
// `known` the fixed ones.
std::unique_ptr<ClosureTestNetwork> strip(const std::set<QString>& known)
{
    // The points zigzag, so triangles of three consecutive points turn alternately left and right.
    // Each new point has two possible places, mirrored across the line of the two before it, and
    // the odd and even solvers start with opposite choices.
    const std::vector<std::pair<double, double>> xy = {{0, 0}, {120, 90}, {10, 210}, {110, 320}, {-10, 400}, {100, 510}};
    std::vector<Point> points;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("P%1").arg(i + 1);
        // Fixed points are numbered after the new ones, so P1 need not be number 1. Everything
        // below goes through id() for that reason.
        points.push_back({name, xy[i].first, xy[i].second, known.count(name) > 0});
    }
    auto network = std::make_unique<ClosureTestNetwork>(points);
    ClosureTestNetwork& n = *network;
    // Gives nine sides, enough for each triangle of three consecutive points to have all three of
    // its sides measured.
    for (int i = 1; i <= 6; ++i)
        for (int j = i + 1; j <= std::min(6, i + 2); ++j)
            n.observedDistance(QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(j));
    // These tests call the solver directly and not through close(), so the coordinate arrays, the
    // route and its number are set up by hand. Arrays have one extra slot because points count
    // from 1.
    n.data.TraverseX.assign(n.data.PointCount + 1, 0.0);
    n.data.TraverseY.assign(n.data.PointCount + 1, 0.0);
    n.closure.RoutePoints = {0};
    for (int i = 1; i <= 6; ++i)
        n.closure.RoutePoints.push_back(n.id(QStringLiteral("P%1").arg(i)));
    n.closure.RouteLength = 6;
    n.closure.RouteNo = 1;
    // Comes last, when all the sides are already in the data it indexes.
    plane_engine::closure::IndexClosureObservations(n.data, n.closure);
    return network;
}

void expectAt(const ClosureTestNetwork& n, const QString& name, double x, double y, double tolerance = 1e-6)
{
    EXPECT_NEAR(n.data.TraverseX[n.id(name)], x, tolerance) << name.toStdString();
    EXPECT_NEAR(n.data.TraverseY[n.id(name)], y, tolerance) << name.toStdString();
}

TEST(DistanceChains, ForwardFromTwoKnownPoints)
{
    auto oddNetwork = strip({"P1", "P2"});
    ClosureTestNetwork& odd = *oddNetwork;
    // With P1 and P2 known at the start, the odd choice reproduces the true strip.
    plane_engine::closure::RouteCloser(odd.run, odd.closure).SolveDistanceRouteOdd();
    for (int i = 3; i <= 6; ++i) {
        const auto& p = odd.truth[odd.id(QStringLiteral("P%1").arg(i))];
        expectAt(odd, p.name, p.x, p.y);
    }
    // Equal to the four points placed from the known pair, P3 to P6.
    EXPECT_EQ(odd.closure.RouteSideCount, 4);
    auto evenNetwork = strip({"P1", "P2"});
    ClosureTestNetwork& even = *evenNetwork;
    plane_engine::closure::RouteCloser(even.run, even.closure).SolveDistanceRouteEven();
    // The mirror image of P3 (10, 210) across the line P1-P2, whose direction is (0.8, 0.6). The
    // foot of the perpendicular is (107.2, 80.4), and doubling it less P3 gives (204.4, -49.2).
    expectAt(even, "P3", 204.4, -49.2);
}

TEST(DistanceChains, BackwardFromTwoKnownPointsAtTheEnd)
{
    // P1 is fixed as well, but a single point at the start cannot carry a triangle, so the chain
    // runs back from P5 and P6. Its last step computes P1 again, where it can be compared with the
    // fixed place.
    auto evenNetwork = strip({"P1", "P5", "P6"});
    ClosureTestNetwork& even = *evenNetwork;
    plane_engine::closure::RouteCloser(even.run, even.closure).SolveDistanceRouteEven();
    for (const char* name : {"P4", "P3", "P2", "P1"}) {
        const auto& p = even.truth[even.id(name)];
        expectAt(even, name, p.x, p.y);
    }
    auto oddNetwork = strip({"P1", "P5", "P6"});
    ClosureTestNetwork& odd = *oddNetwork;
    plane_engine::closure::RouteCloser(odd.run, odd.closure).SolveDistanceRouteOdd();
    // The whole chain is mirrored across the line P5-P6, which runs at 45°. From P5 (-10, 400), P1
    // lies at (10, -400); the mirror swaps the two differences to (-400, 10), which leads to
    // (-410, 410).
    expectAt(odd, "P1", -410, 410);
}

TEST(DistanceChains, OneKnownPointAtEachEnd)
{
    auto oddNetwork = strip({"P1", "P6"});
    ClosureTestNetwork& odd = *oddNetwork;
    plane_engine::closure::RouteCloser(odd.run, odd.closure).SolveDistanceRouteOdd();
    // P6 is included: with exact sides, the computed end must fall on the fixed point.
    for (int i = 2; i <= 6; ++i) {
        const auto& p = odd.truth[odd.id(QStringLiteral("P%1").arg(i))];
        expectAt(odd, p.name, p.x, p.y);
    }
    auto evenNetwork = strip({"P1", "P6"});
    ClosureTestNetwork& even = *evenNetwork;
    plane_engine::closure::RouteCloser(even.run, even.closure).SolveDistanceRouteEven();
    // The other solution is the strip mirrored across the line P1-P6. P2 moves to its image there,
    // while P6 lies on the mirror line and keeps its place.
    expectAt(even, "P2", -77.127, 128.652, 1e-3);
    expectAt(even, "P6", 100, 510);
}

TEST(DistanceChains, ADegenerateTriangleIsReportedLikeAMissingSide)
{
    // P3 is 1000 m from P1 and 10 m from P2: no triangle has these sides.
    // P4 has no sides at all.
    ClosureTestNetwork n({{"P1", 0, 0, true}, {"P2", 100, 0, true}, {"P3", 50, 50, false}, {"P4", 90, 90, false}});
    // The base P1-P2 is 100 m, so with a side of 10 m the third could be 110 m at most.
    n.distance("P1", "P3", 1000);
    n.distance("P2", "P3", 10);
    n.data.TraverseX.assign(n.data.PointCount + 1, 0.0);
    n.data.TraverseY.assign(n.data.PointCount + 1, 0.0);
    n.closure.RoutePoints = {0, n.id("P1"), n.id("P2"), n.id("P3"), n.id("P4")};
    n.closure.RouteLength = 4;
    n.closure.RouteNo = 1;
    plane_engine::closure::IndexClosureObservations(n.data, n.closure);
    plane_engine::closure::RouteCloser(n.run, n.closure).SolveDistanceRouteOdd();
    EXPECT_EQ(n.data.TraverseX[n.id("P3")], 0.0);
    // Intersecting these sides would take the root of a negative number, and the NaN would spread
    // to later points.
    EXPECT_TRUE(std::isfinite(n.data.TraverseY[n.id("P3")]));
    ASSERT_EQ(n.host.asked.size(), 2u);
    // The column is the route position of the point that could not be placed, 3 for P3. The second
    // question shows that the walk goes on to P4 after the first.
    EXPECT_EQ(n.host.asked[0].text, QStringLiteral(" Cạnh  : P2 P3 (không tìm thấy cạnh đo), dòng:1, cột:3 \"Dừng chạy\"?"));
    EXPECT_EQ(n.host.asked[1].text, QStringLiteral(" Cạnh  : P3 P4 (không tìm thấy cạnh đo), dòng:1, cột:4 \"Dừng chạy\"?"));
    ASSERT_EQ(n.host.marks.size(), 2u);
    EXPECT_EQ(n.host.marks[0], (plane_engine::testing::MarkedCell{plane_engine::PlaneGrid::Routes, 1, 3}));
}

TEST(TriangleChains, AnAngleMisclosureByWholeTurns)
{
    // Brings an angle to within half a turn of zero: 6.0 becomes about -0.283, and 13.0 needs two
    // turns to reach about 0.434. 3.0 is below π and must come back unchanged, hence the exact
    // comparison.
    EXPECT_NEAR(plane_engine::closure::ReduceAngleByTurns(6.0), 6.0 - 2 * std::numbers::pi, 1e-15);
    EXPECT_NEAR(plane_engine::closure::ReduceAngleByTurns(-6.0), -6.0 + 2 * std::numbers::pi, 1e-15);
    EXPECT_EQ(plane_engine::closure::ReduceAngleByTurns(3.0), 3.0);
    EXPECT_NEAR(plane_engine::closure::ReduceAngleByTurns(13.0), 13.0 - 4 * std::numbers::pi, 1e-14);
}

TEST(TriangleChains, AChainOfMeasuredTrianglesClosesOnItsLastFixedDirection)
{
    // A, B fixed; 1, 2 new; C, D fixed; every triangle of three consecutive
    // points measured, one angle 10" off.
    ClosureTestNetwork n({{"A", 0, 0, true}, {"B", 0, 500, true}, {"1", 400, 250, false}, {"2", 400, 750, false},
                          {"C", 800, 500, true}, {"D", 800, 1000, true}});
    const QStringList route{"A", "B", "1", "2", "C", "D"};
    // Takes the four triangles A B 1, B 1 2, 1 2 C and 2 C D in turn. The three angles of each are
    // observed in one turning sense. The 10" goes to the angle at point 1 in the second triangle.
    for (int k = 2; k < route.size(); ++k) {
        const QString r = route[k - 2], u = route[k - 1], h = route[k];
        n.observedAngle(r, u, h, k == 3 ? 10.0 : 0.0);
        n.observedAngle(h, r, u);
        n.observedAngle(u, h, r);
    }
    n.route(route);
    n.close();
    const QString lines = n.checklist();
    EXPECT_TRUE(lines.contains(QStringLiteral("1. Sai số khép tọa độ:\\par"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2. Sai số khép góc: Wg = ")));
    // No distance was observed, so there is no sum of measured sides to print.
    EXPECT_FALSE(lines.contains(QStringLiteral("[S]=")));
}

} // namespace
