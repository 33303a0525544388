// Each point-fixing member on its smallest configuration, built from true
// coordinates with reductions off: the member must reproduce the truth.

#include "network/plane_engine/approx/approx_solver.h"
#include "tests/network/plane_engine/approx/approx_test_network.h"

#include "platform/core/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace plane_engine::approx::testing {
namespace {

constexpr double kTol = 1e-9;

struct Solve {
    explicit Solve(TrueNetwork& n) : net(n), solver(n.d, state, host) { solver.startFromFixedPoints(); }
    TrueNetwork& net;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver;
};

TEST(PointFixingMethods, AzimuthPlacesItsEndAndTheAnglesAtItsStart)
{
    // A fixed; B by the azimuth and its distance; R by the angle (B, A, R);
    // L by the angle (L, A, B); R2 chained through (R, A, R2) when d(A, R) is missing.
    TrueNetwork n({at(500, 100), at(300, 600), at(-200, 400), at(-400, -300)}, {at(0, 0)});
    const int B = 1, R = 2, L = 3, R2 = 4, A = 5;
    n.azimuth(A, B);
    n.distance(A, B);
    n.distance(A, R);
    n.distance(A, L);
    n.angle(B, A, R);
    n.angle(L, A, B);
    Solve run(n);
    run.solver.ApproxFromAzimuths();
    // The angle scan ends at the first point placed: B and R. Once B is
    // known the azimuth no longer applies, so L is left to the other members.
    EXPECT_LT(n.error(B), kTol);
    EXPECT_LT(n.error(R), kTol);
    EXPECT_FALSE(run.solver.known(L));
    run.solver.ApproxFromAzimuths();
    EXPECT_FALSE(run.solver.known(L));
    EXPECT_FALSE(run.solver.known(R2));

    // The angle (L, A, B) alone places L.
    TrueNetwork l({at(500, 100), at(300, 600), at(-200, 400), at(-400, -300)}, {at(0, 0)});
    l.azimuth(A, B);
    l.angle(L, A, B);
    l.distance(A, L);
    Solve runL(l);
    runL.solver.ApproxFromAzimuths();
    EXPECT_FALSE(runL.solver.known(B));
    EXPECT_LT(l.error(L), kTol);

    // Without d(A, B) and d(A, R): B stays unknown, R2 is reached through R.
    TrueNetwork m({at(500, 100), at(300, 600), at(-200, 400), at(-400, -300)}, {at(0, 0)});
    m.azimuth(A, B);
    m.angle(B, A, R);
    m.angle(R, A, R2);
    m.distance(A, R2);
    Solve run2(m);
    run2.solver.ApproxFromAzimuths();
    EXPECT_FALSE(run2.solver.known(B));
    EXPECT_FALSE(run2.solver.known(R));
    EXPECT_LT(m.error(R2), kTol);

    // The azimuth read backwards: known end second.
    TrueNetwork r({at(500, 100), at(300, 600)}, {at(0, 0)});
    r.azimuth(1, 3);
    r.distance(1, 3);
    r.angle(1, 3, 2);
    r.distance(3, 2);
    Solve run3(r);
    run3.solver.ApproxFromAzimuths();
    EXPECT_LT(r.error(1), kTol);
    EXPECT_LT(r.error(2), kTol);
}

TEST(PointFixingMethods, PolarFromStationAnglesBothSenses)
{
    TrueNetwork n({at(820, 310), at(-150, 640)}, {at(0, 0), at(600, -50)});
    n.station(4, 3, 1); // (L, M, R): R unknown
    n.distance(3, 1);
    n.station(2, 3, 4); // (L, M, R): L unknown
    n.distance(2, 3);
    Solve run(n);
    run.solver.PolarFromStationAngles(2);
    EXPECT_LT(n.error(1), kTol);
    EXPECT_LT(n.error(2), kTol);
    EXPECT_EQ(run.state.ComputedCount, 2);
}

TEST(PointFixingMethods, TriangleSineRuleEachCaseOnePointPerCall)
{
    const std::vector<PlanePoint> pts = {at(0, 0), at(350, 900), at(-420, 610)};
    for (int unknownVertex = 0; unknownVertex < 3; ++unknownVertex) {
        // Point 1 is the unknown vertex; 2 and 3 are fixed.
        std::vector<PlanePoint> fixed;
        for (int v = 0; v < 3; ++v)
            if (v != unknownVertex)
                fixed.push_back(pts[v]);
        TrueNetwork n({pts[unknownVertex]}, fixed);
        int vertex[3];
        vertex[unknownVertex] = 1;
        for (int v = 0, f = 2; v < 3; ++v)
            if (v != unknownVertex)
                vertex[v] = f++;
        n.triangle(vertex[0], vertex[1], vertex[2]);
        n.triangle(vertex[0], vertex[1], vertex[2]);
        Solve run(n);
        run.solver.TriangleSineRule(5);
        EXPECT_LT(n.error(1), kTol) << "unknown vertex " << unknownVertex;
        EXPECT_EQ(run.state.ComputedCount, 1);
    }
}

TEST(PointFixingMethods, ForwardIntersectionStationAndMeasured)
{
    // Base M (3) - L (4); R (1) on the right of M->L; L2 (2) found through (M, R, L).
    TrueNetwork n({at(300, 700), at(700, -500)}, {at(0, 0), at(1000, 100)});
    n.station(4, 3, 1);
    n.station(1, 4, 3);
    Solve run(n);
    run.solver.ForwardIntersectionStation(5);
    EXPECT_LT(n.error(1), kTol);

    TrueNetwork m({at(300, 700)}, {at(0, 0), at(1000, 100)});
    m.angle(3, 2, 1);
    m.angle(1, 3, 2);
    Solve run2(m);
    run2.solver.ForwardIntersectionMeasured(5);
    EXPECT_LT(m.error(1), kTol);

    // Second case: M and R known, L unknown; gamma = angle at R from M to L.
    TrueNetwork k({at(-300, 700)}, {at(0, 0), at(1000, 100)});
    k.angle(1, 2, 3);
    k.angle(2, 3, 1);
    Solve run3(k);
    run3.solver.ForwardIntersectionMeasured(5);
    EXPECT_LT(k.error(1), kTol);
}

TEST(PointFixingMethods, TwoStationResectionBothArrangements)
{
    // Hansen: stations M and N sight the fixed L and R and each other.
    {
        TrueNetwork n({at(0, 0), at(0, -400)}, {at(1000, 100), at(1000, 500)});
        const int M = 1, N = 2, L = 3, R = 4;
        n.angle(L, M, R);
        n.angle(N, M, L);
        n.angle(R, N, M);
        n.angle(L, N, R);
        Solve run(n);
        run.solver.TwoStationResection(5);
        EXPECT_LT(n.error(M), kTol);
        EXPECT_LT(n.error(N), kTol);
    }
    {
        TrueNetwork n({at(0, -400), at(0, 0)}, {at(1000, 100), at(1000, 500)});
        const int M = 1, N = 2, L = 3, R = 4;
        n.angle(L, M, R);
        n.angle(R, M, N);
        n.angle(M, N, L);
        n.angle(L, N, R);
        Solve run(n);
        run.solver.TwoStationResection(5);
        EXPECT_LT(n.error(M), kTol);
        EXPECT_LT(n.error(N), kTol);
    }
}

TEST(PointFixingMethods, StationByAngleAndDistanceTakesTheRootTheOtherObservationsAgreeWith)
{
    // M (1) by the angle L-M-R and a distance; L (2) and R (3) fixed.
    // Ambiguous: M at (0, 0) seeing L (1000, -300) and R (1000, 400): the sine
    // rule has two roots. Unambiguous: L (300, -500), R (300, 500), an obtuse
    // angle at M. The obtuse case: the true angle at L is obtuse, so the
    // acute arcsine root lands far off.
    const std::vector<PlanePoint> ambiguous = {at(1000, -300), at(1000, 400)};
    const std::vector<PlanePoint> unambiguous = {at(300, -500), at(300, 500)};
    const std::vector<PlanePoint> obtuseAtL = {at(300, -400), at(1300, -400)};
    const struct {
        const char* what;
        std::vector<PlanePoint> fixed;
        std::function<void(TrueNetwork&)> observe;
        bool placed;
        double tolerance; // m
    } cases[] = {
        {"unambiguous, d(M,R) alone", unambiguous, [](TrueNetwork& n) { n.distance(1, 3); }, true, kTol},
        {"unambiguous, d(M,L) alone", unambiguous, [](TrueNetwork& n) { n.distance(2, 1); }, true, kTol},
        {"two roots, d(M,R) alone: waits", ambiguous, [](TrueNetwork& n) { n.distance(1, 3); }, false, 0},
        {"two roots, d(M,L) alone: waits", ambiguous, [](TrueNetwork& n) { n.distance(2, 1); }, false, 0},
        {"two roots, d(M,L) decides", obtuseAtL,
         [](TrueNetwork& n) {
             n.distance(1, 3);
             n.distance(1, 2);
         },
         true, kTol},
        // Near the tangent case the station multiplies the errors of L and R
        // more than threefold: it waits, even though d(M,L) would decide.
        {"weak geometry waits", ambiguous,
         [](TrueNetwork& n) {
             n.distance(1, 3);
             n.distance(1, 2);
         },
         false, 0},
        // Both present: d(M, R) places the point; a d(M, L) 0.4 m off still
        // agrees, and the point is fitted to all three observations.
        {"d(M,R) first", obtuseAtL,
         [](TrueNetwork& n) {
             n.d.addDistance(1, 2, n.distanceValue(1, 2) + 0.4);
             n.distance(1, 3);
         },
         true, 1.0},
        // A d(M, L) grossly off agrees with neither root: not placed here.
        {"d(M,L) grossly off", obtuseAtL,
         [](TrueNetwork& n) {
             n.d.addDistance(1, 2, 5000.0);
             n.distance(1, 3);
         },
         false, 0},
        {"obtuse root, d(M,L) decides", obtuseAtL,
         [](TrueNetwork& n) {
             n.distance(1, 3);
             n.distance(2, 1);
         },
         true, kTol},
        {"obtuse root, an angle at R decides", obtuseAtL,
         [](TrueNetwork& n) {
             n.distance(1, 3);
             n.angle(2, 3, 1);
         },
         true, kTol},
        {"obtuse root, an azimuth decides", obtuseAtL,
         [](TrueNetwork& n) {
             n.distance(1, 3);
             n.azimuth(2, 1);
         },
         true, kTol},
    };
    for (const auto& c : cases) {
        TrueNetwork n({at(0, 0)}, c.fixed);
        n.angle(2, 1, 3);
        c.observe(n);
        Solve run(n);
        run.solver.StationByAngleAndDistance(5);
        ASSERT_EQ(run.solver.known(1), c.placed) << c.what;
        if (c.placed) {
            EXPECT_LT(n.error(1), c.tolerance) << c.what;
        }
    }
}

TEST(PointFixingMethods, TheObtuseStationIsPlacedRightByTheWholeDriver)
{
    // The configuration that went wrong: P1 is reached first by the angle at
    // it and its distance to R, with the true angle at L obtuse; P2 is then
    // fixed from P1. Exact data: every point lands on the truth.
    TrueNetwork n({at(0, 0), at(-600, 350)}, {at(300, -400), at(1300, -400)});
    n.angle(3, 1, 4);
    n.distance(1, 4);
    n.distance(3, 1);
    n.angle(3, 1, 2); // P2 polar from P1, oriented on L
    n.distance(1, 2);
    n.station(3, 1, 2);
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    solver.computeAll();
    ASSERT_TRUE(solver.known(1));
    ASSERT_TRUE(solver.known(2));
    EXPECT_LT(n.error(1), 1e-6);
    EXPECT_LT(n.error(2), 1e-6);
    EXPECT_EQ(state.PlacedBy[1], ApproxMethod::StationByAngleAndDistance);
}

TEST(PointFixingMethods, APlacementThatAnObservationDisagreesWithIsRefused)
{
    // P1 polar from the station angle at L with d(L,P1); a distance from R
    // that is far off refuses it, one that agrees lets it be.
    for (double off : {0.0, 0.8, 60.0}) {
        TrueNetwork n({at(500, 200)}, {at(0, 0), at(100, 900)});
        n.station(3, 2, 1);
        n.distance(2, 1);
        n.d.addDistance(3, 1, n.distanceValue(3, 1) + off);
        Solve run(n);
        run.solver.PolarFromStationAngles(5);
        EXPECT_EQ(run.solver.known(1), off < 1.0) << off;
        EXPECT_EQ(run.state.rejectedByCheck, off < 1.0 ? 0 : 1) << off;
        if (off < 1.0) {
            EXPECT_LT(n.error(1), kTol);
        }
    }
}

TEST(PointFixingMethods, StationByThreeAnglesWithAndWithoutTheSide)
{
    for (bool withSide : {false, true}) {
        TrueNetwork n({at(40, 75)}, {at(1000, -300), at(1150, 420), at(2100, 160)});
        const int M = 1, L = 2, R = 3, C = 4;
        n.angle(L, M, R);
        n.angle(C, L, M);
        n.angle(M, R, C);
        if (withSide)
            n.distance(L, M);
        Solve run(n);
        run.solver.StationByThreeAngles(5);
        EXPECT_LT(n.error(M), kTol) << "with side " << withSide;
    }
}

TEST(PointFixingMethods, DistanceIntersectionThirdDistanceDecidesTheSide)
{
    // K (2), K2 (3), S (4) fixed; U (1) from d(K,U), d(U,K2) and d(U,S).
    for (bool caseB : {false, true}) {
        TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100), at(200, 900)});
        n.distance(2, 1);
        n.distance(1, 3);
        if (caseB)
            n.distance(4, 1);
        else
            n.distance(1, 4);
        Solve run(n);
        run.solver.DistanceIntersection(5);
        EXPECT_LT(n.error(1), kTol) << "case B " << caseB;
    }
}

TEST(PointFixingMethods, DistanceIntersectionThirdDistanceLimits)
{
    // A third distance far off does not decide.
    for (double off : {0.0, 0.5, 50.0}) {
        TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100), at(200, 900)});
        n.distance(2, 1);
        n.distance(1, 3);
        n.d.addDistance(1, 4, n.distanceValue(1, 4) + off);
        n.d.RouteCount = 1; // no orientation question
        Solve run(n);
        run.solver.DistanceIntersection(5);
        EXPECT_EQ(run.solver.known(1), off < 1.0) << off;
    }
}

TEST(PointFixingMethods, DistanceIntersectionCaseBRejectsNearlyCollinearBases)
{
    // Three fixed points on one line, every distance measured towards U:
    // only case B applies, and its bases are collinear (h = 0 or pi).
    TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 0), at(-900, 0)});
    n.distance(2, 1);
    n.distance(3, 1);
    n.distance(4, 1);
    n.d.RouteCount = 1;
    Solve run(n);
    run.solver.DistanceIntersection(5);
    EXPECT_FALSE(run.solver.known(1));
}

TEST(PointFixingMethods, DistanceRingAsksTheOrientationWithoutRoutes)
{
    // Two distances only: no third distance decides, so the user is asked.
    for (auto answer : {platform::DialogAnswer::Yes, platform::DialogAnswer::No}) {
        platform::ScriptedDialogs dialogs;
        dialogs.queue(answer);
        TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100)});
        n.distance(2, 1);
        n.distance(1, 3);
        Solve run(n);
        run.solver.DistanceIntersection(5);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("TÍNH TỌA ĐỘ GẦN ĐÚNG THEO PP GIAO HỘI CẠNH"));
        EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNoCancel);
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("Xác định chiều của ba điểm sau: P2 -> P3 -> P1 ?\n\n"
                                 "Yes:       Cùng chiều kim đồng hồ.\n"
                                 "No:       Ngược chiều kim đồng hồ.\n"
                                 "Cancel: Dừng tính."));
        ASSERT_TRUE(run.solver.known(1));
        // K=(0,0) -> K2=(900,100) -> U=(400,300) runs clockwise: Yes is the truth.
        if (answer == platform::DialogAnswer::Yes)
            EXPECT_LT(n.error(1), kTol);
        else
            EXPECT_GT(n.error(1), 1.0);
    }
    {
        platform::ScriptedDialogs dialogs;
        dialogs.queue(platform::DialogAnswer::Cancel);
        TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100)});
        n.distance(2, 1);
        n.distance(1, 3);
        Solve run(n);
        EXPECT_THROW(run.solver.DistanceIntersection(5), ApproxRunStopped);
    }
    {
        // With closure routes nothing is asked and the point stays unknown.
        platform::ScriptedDialogs dialogs;
        TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100)});
        n.distance(2, 1);
        n.distance(1, 3);
        n.d.RouteCount = 2;
        Solve run(n);
        run.solver.DistanceIntersection(5);
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_FALSE(run.solver.known(1));
    }
}

TEST(PointFixingMethods, RaysFromStationsOrientedOnKnownPoints)
{
    // P (1) sighted from A (3) and B (4), which do not sight each other: A
    // oriented on K (5) with P as the right point, B on K2 (6) with P as the
    // left one.
    const std::vector<PlanePoint> news{at(520, 480), at(900, 1300)};
    const std::vector<PlanePoint> fixed{at(0, 0), at(1100, -50), at(-600, 200), at(1700, 400), at(300, 1500)};
    TrueNetwork n(news, fixed);
    n.angle(5, 3, 1);
    n.angle(1, 4, 6);
    Solve run(n);
    run.solver.RayIntersection(5);
    EXPECT_LT(n.error(1), kTol);
    EXPECT_EQ(run.state.PlacedBy[1], ApproxMethod::RayIntersection);

    // One station alone places nothing; C (7), oriented on K through the
    // direction to the unknown U (2) of its round, is the second ray.
    TrueNetwork m(news, fixed);
    m.angle(5, 3, 1);
    {
        Solve alone(m);
        alone.solver.RayIntersection(5);
        EXPECT_FALSE(alone.solver.known(1));
    }
    m.angle(5, 7, 2);
    m.angle(2, 7, 1);
    Solve chained(m);
    chained.solver.RayIntersection(5);
    EXPECT_LT(m.error(1), 1e-6);

    // Rays that would meet behind their stations place nothing.
    TrueNetwork behind({at(-500, -500)}, {at(0, 0), at(1000, 0), at(0, -800), at(1000, 800)});
    behind.d.addAngle(4, 2, 1, behind.angleValue(4, 2, 1) + kPi);
    behind.d.addAngle(5, 3, 1, behind.angleValue(5, 3, 1) + kPi);
    Solve back(behind);
    back.solver.RayIntersection(5);
    EXPECT_FALSE(back.solver.known(1));
}

TEST(PointFixingMethods, ResectionFromThePointsOwnAngles)
{
    // P (1) measured angles to A, B, C (3, 4, 5), the first two chained
    // through the unknown U (2) of its round; nobody sights P.
    TrueNetwork n({at(400, 350), at(2000, 2000)}, {at(0, 0), at(1200, 100), at(300, 1400)});
    n.angle(3, 1, 2);
    n.angle(2, 1, 4);
    n.angle(4, 1, 5);
    Solve run(n);
    run.solver.ResectionFromOwnAngles(5);
    EXPECT_LT(n.error(1), 1e-6);
    EXPECT_EQ(run.state.PlacedBy[1], ApproxMethod::OwnAngleResection);

    // Two known points are no resection; a station on the circle through the
    // three known points is none either.
    TrueNetwork two({at(400, 350)}, {at(0, 0), at(1200, 100), at(300, 1400)});
    two.angle(2, 1, 3);
    Solve few(two);
    few.solver.ResectionFromOwnAngles(5);
    EXPECT_FALSE(few.solver.known(1));
    TrueNetwork circle({at(0, -1000)}, {at(1000, 0), at(-1000, 0), at(0, 1000)});
    circle.angle(2, 1, 3);
    circle.angle(3, 1, 4);
    Solve danger(circle);
    danger.solver.ResectionFromOwnAngles(5);
    EXPECT_FALSE(danger.solver.known(1));
}

TEST(PointFixingMethods, NonFiniteCoordinatesAreNeverPlaced)
{
    // Coincident fixed points: the triangle's base has no direction and the
    // sine rule divides by zero.
    TrueNetwork n({at(300, 300)}, {at(0, 0), at(0, 0)});
    n.d.addFoundTriangle(2, 1, 3, 0.0, 0.0, 0.0);
    Solve run(n);
    run.solver.TriangleSineRule(5);
    EXPECT_FALSE(run.solver.known(1));
    EXPECT_EQ(run.state.ComputedCount, 0);
    EXPECT_GE(run.state.rejectedNonFinite, 1);
}

TEST(PointFixingMethods, PointNumbersOutsideTheTablePlaceNothing)
{
    // Observations left with 0 or a number past the table (names that were
    // never found) neither crash nor count as placed points.
    platform::ScriptedDialogs dialogs;
    TrueNetwork n({at(400, 300)}, {at(0, 0), at(900, 100)});
    n.d.addStationAngle(3, 2, 0, 1.0);
    n.d.addDistance(2, 0, 100.0);
    n.d.addDistance(2, 1, 500.0);
    n.d.addDistance(1, 99, 400.0);
    n.d.addAngle(0, 1, 99, 1.0);
    n.d.RouteCount = 1;
    ApproxState state;
    TestApproxHost host;
    ApproxSolver solver(n.d, state, host);
    EXPECT_THROW(solver.run({}), ApproxRunStopped); // point 1 cannot be fixed
    EXPECT_FALSE(solver.known(0));
    EXPECT_FALSE(solver.known(99));
}

} // namespace
} // namespace plane_engine::approx::testing
