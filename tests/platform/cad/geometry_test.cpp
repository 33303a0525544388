// The geometric routines at national coordinates (10^6 m) give the figures
// they give near the origin: circles through three points, arcs by three
// points, areas of polylines with and without bulges.

#include "platform/cad/document.h"
#include "platform/cad/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::cad;

namespace {

// An offset added to the points of a case, so that one table of small shapes can be tried at each
// place.
struct Far {
    double x, y;
};
// near the origin, a VN2000 point of the north, and 10^6 m either way
const Far kOrigins[] = {{0, 0}, {684296.614, 2287467.628}, {1e6, 1e6}, {-1e6, 3e6}};

// Three points in their order along the arc, given near the origin; what names the case in a
// failure message.
struct Three {
    const char* what;
    double x1, y1, x2, y2, x3, y3;
};
// No radius is stated here, since the tests compute their reference from the points themselves. In
// the second case the points stand at 0, 1.5 and 3 degrees, so the middle one is only 0.00017 m
// off the chord.
const Three kThrees[] = {
    {"0.1 m circle", 0.1, 0, 0, 0.1, -0.1, 0},
    {"0.5 m arc of 3 degrees", 0.5, 0, 0.5 * 0.99965732, 0.5 * 0.02617695, 0.5 * 0.99862953, 0.5 * 0.05233596},
    {"30 m quarter", 30, 0, 21.2132034356, 21.2132034356, 0, 30},
    {"5 km bend", 5000, 0, 4999.84769, 39.2697, 4999.39077, 78.5384},
    {"skew small", 0.37, -0.12, 0.81, 0.44, 0.05, 0.93},
};

} // namespace

// Compares three results: r0 from the table's points, nr from the points rounded far out and moved
// back, and r from the far points directly. Near 2287467 doubles lie about 4.7e-10 apart, so
// adding an offset already shifts the points a little. Setting r against nr leaves that shift out
// and measures the routine alone.
TEST(GeometryFarOut, CircleThroughThreePointsIsTheOneNearTheOrigin)
{
    for (const Three& t : kThrees) {
        double cx0, cy0, r0;
        ASSERT_TRUE(circleThrough(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, &cx0, &cy0, &r0)) << t.what;
        for (const Far& o : kOrigins) {
            // the points as they stand far out, and the same points moved
            // back to the origin (the differences are exact)
            const double p[6] = {o.x + t.x1, o.y + t.y1, o.x + t.x2, o.y + t.y2, o.x + t.x3, o.y + t.y3};
            double nx, ny, nr, cx, cy, r;
            ASSERT_TRUE(circleThrough(p[0] - o.x, p[1] - o.y, p[2] - o.x, p[3] - o.y, p[4] - o.x, p[5] - o.y, &nx,
                                      &ny, &nr));
            ASSERT_TRUE(circleThrough(p[0], p[1], p[2], p[3], p[4], p[5], &cx, &cy, &r)) << t.what;
            // Absolute up to a radius of 1 m and relative beyond it: 1e-9 for the 0.1 m circle,
            // 5e-6 for the 5 km bend.
            const double tol = 1e-9 * std::max(1.0, r0);
            EXPECT_NEAR(cx - o.x, nx, tol) << t.what << " at " << o.x;
            EXPECT_NEAR(cy - o.y, ny, tol) << t.what << " at " << o.x;
            EXPECT_NEAR(r, nr, tol) << t.what << " at " << o.x;
            // Looser, because r0 comes from points that were never rounded, and a short flat arc
            // magnifies the rounding into its radius.
            EXPECT_NEAR(r, r0, 1e-3 * r0) << t.what << " at " << o.x;
        }
    }
}

TEST(GeometryFarOut, CollinearPointsHaveNoCircleAnywhere)
{
    for (const Far& o : kOrigins) {
        double cx, cy, r;
        // The steps of 0.25, 0.5 and 1 are binary fractions that add exactly at these origins, so
        // the points stay exactly on one line.
        EXPECT_FALSE(circleThrough(o.x, o.y, o.x + 0.25, o.y + 0.5, o.x + 0.5, o.y + 1, &cx, &cy, &r)) << o.x;
        // Two of the points coincide, which leaves no single circle to find.
        EXPECT_FALSE(circleThrough(o.x, o.y, o.x, o.y, o.x + 1, o.y, &cx, &cy, &r)) << o.x;
    }
}

TEST(GeometryFarOut, ArcByThreePointsIsTheOneNearTheOrigin)
{
    for (const Three& t : kThrees) {
        CadDocument near;
        const Entity* a0 = near.entity(near.AddArc3P(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, 0));
        ASSERT_TRUE(a0) << t.what;
        for (const Far& o : kOrigins) {
            const double p[6] = {o.x + t.x1, o.y + t.y1, o.x + t.x2, o.y + t.y2, o.x + t.x3, o.y + t.y3};
            CadDocument back, far;
            const Entity* n = back.entity(back.AddArc3P(p[0] - o.x, p[1] - o.y, p[2] - o.x, p[3] - o.y, p[4] - o.x, p[5] - o.y, 0));
            const Entity* a = far.entity(far.AddArc3P(p[0], p[1], p[2], p[3], p[4], p[5], 0));
            ASSERT_TRUE(a && n) << t.what;
            const double tol = 1e-9 * std::max(1.0, a0->shape().radius);
            EXPECT_NEAR(a->v[0].x - o.x, n->v[0].x, tol) << t.what << " at " << o.x;
            EXPECT_NEAR(a->v[0].y - o.y, n->v[0].y, tol) << t.what << " at " << o.x;
            EXPECT_NEAR(a->shape().radius, n->shape().radius, tol) << t.what << " at " << o.x;
            // The remainder folds the difference into -180 to 180, so starts of 359.9999999 and 0
            // degrees count as equal.
            EXPECT_NEAR(std::remainder(a->shape().startAngle - n->shape().startAngle, 360.0), 0, 1e-6)
                << t.what << " at " << o.x;
            EXPECT_NEAR(a->shape().sweep, n->shape().sweep, 1e-6) << t.what << " at " << o.x;
            EXPECT_NEAR(a->shape().sweep, a0->shape().sweep, 0.1) << t.what << " at " << o.x;
        }
    }
}

TEST(GeometryFarOut, PolylineAreaIsTheOneNearTheOrigin)
{
    struct Ring {
        const char* what;
        std::vector<PolyVertex> v;
        double area;
    };
    // The areas are worked out by hand and the rings run anticlockwise. The lot is 250 long and 1
    // high at each x, hence 250. A bulge of 1 is a half circle, so two of them over a 0.6 chord
    // make a disc of radius 0.3.
    const Ring rings[] = {
        {"0.2 m square", {{0, 0}, {0.2, 0}, {0.2, 0.2}, {0, 0.2}}, 0.04},
        {"thin lot", {{0, 0}, {250, 0.5}, {250, 1.5}, {0, 1}}, 250},
        {"disc of two bulges", {{-0.3, 0, 0, 1}, {0.3, 0, 0, 1}}, M_PI * 0.09},
        {"triangle", {{0.1, 0.1}, {0.7, 0.2}, {0.3, 0.9}}, 0.5 * (0.6 * 0.8 - 0.1 * 0.2)},
    };
    for (const Ring& ring : rings)
        for (const Far& o : kOrigins) {
            Entity e;
            e.type = EntityType::Polyline;
            e.closed = true;
            // Taken by value: moving the copy leaves the ring as it was for the next origin.
            for (PolyVertex p : ring.v) {
                p.x += o.x;
                p.y += o.y;
                e.v.push_back(p);
            }
            EXPECT_NEAR(polylineArea(e), ring.area, 1e-9 * std::max(1.0, ring.area)) << ring.what << " at " << o.x;
        }
}
