// The terrain model: vertices, limits, triangulation, elevation, edits, files.
#include "terrain/dtm.h"
#include "terrain/dtm_files.h"
#include "terrain/surface_limits.h"

#include "platform/core/dialogs.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

using namespace terrain;

namespace {

struct LimitsReset {
    LimitsReset() { clear(); }
    ~LimitsReset() { clear(); }
    static void clear()
    {
        SurfaceBoundaryList.clear();
        SurfaceHoleList.clear();
        SurfaceLimitsChanged();
        SurfaceRebuildFlag = false;
        BreaklineList.clear();
    }
};

TPlines poly(std::initializer_list<std::pair<double, double>> pts)
{
    TPlines p;
    for (auto [x, y] : pts) { p.x.push_back(x); p.y.push_back(y); }
    return p;
}

// The triangles as sets of plan corners, so renumbering does not matter.
std::set<std::set<std::pair<double, double>>> corners(const TDTM& m)
{
    std::set<std::set<std::pair<double, double>>> s;
    for (size_t t = 1; t < m.Triangle.size(); ++t) {
        const auto& r = m.Triangle[t];
        std::set<std::pair<double, double>> c;
        for (int v : {r.vv0, r.vv1, r.vv2}) c.insert({m.Vertex[size_t(v)].x, m.Vertex[size_t(v)].y});
        s.insert(c);
    }
    return s;
}

bool hasEdge(const TDTM& m, std::pair<double, double> a, std::pair<double, double> b)
{
    for (const auto& c : corners(m))
        if (c.count(a) && c.count(b)) return true;
    return false;
}

SurfaceSettings noLimits()
{
    SurfaceSettings s;
    s.LimitTriangleEdges = false;
    return s;
}

} // namespace

TEST(Model, EmptyStateAndOneReset)
{
    TDTM m;
    EXPECT_EQ(m.tPoints, 1);
    EXPECT_EQ(m.Vertex.size(), 2u);
    EXPECT_FALSE(m.hasTriangles());
    m.AddPoint(1, 2, 3);
    m.AddPoint(4, 5, 6);
    m.Vertex.clear(); // a caller that empties the lists by hand
    m.Triangle.clear();
    m.Reset();
    EXPECT_TRUE(m.AddPoint(7, 8, 9));
    EXPECT_EQ(m.tPoints, 2);
    EXPECT_EQ(m.ZMin, 9);
    EXPECT_EQ(m.ZMax, 9);
}

TEST(Model, DuplicatesWithinOneMicrometreKeepTheFirstElevation)
{
    LimitsReset limits;
    TDTM m;
    EXPECT_TRUE(m.AddPoint(1000, 2000, 5));
    EXPECT_FALSE(m.AddPoint(1000 + 0.9e-6, 2000 - 0.9e-6, 7));
    EXPECT_TRUE(m.AddPoint(1000 + 2e-6, 2000, 8));
    EXPECT_EQ(m.vertexCount(), 2);
    EXPECT_EQ(m.Vertex[1].z, 5);
    // Many points on a fine grid: every one is new, and repeating them adds none.
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 50; ++j) m.AddPoint(i * 3e-6, j * 3e-6, 1);
    EXPECT_EQ(m.vertexCount(), 2 + 10000);
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 50; ++j) EXPECT_FALSE(m.AddPoint(i * 3e-6 + 5e-7, j * 3e-6, 2));
}

TEST(Model, SegmentsAreDensified)
{
    LimitsReset limits;
    struct Case { double length, Ds; int CC; std::vector<double> at; };
    const std::vector<Case> cases = {
        {10, 3, 0, {0, 10.0 / 3, 20.0 / 3}},
        {10, 3, 1, {0, 10.0 / 3, 20.0 / 3, 10}},
        {0.5, 1, 0, {0}},
        {0.5, 1, 1, {0, 0.5}},
        {3.5, 1, 1, {0, 0.875, 1.75, 2.625, 3.5}}, // 3.5 rounds to 4, the even neighbour
    };
    for (const Case& c : cases) {
        TDTM m;
        // Along a direction that is neither axis: x = 0.6 s, y = 0.8 s.
        m.AddPointLine(100, 200, 10, 100 + 0.6 * c.length, 200 + 0.8 * c.length, 20, c.Ds, c.CC);
        ASSERT_EQ(m.vertexCount(), int(c.at.size())) << c.length << " " << c.Ds;
        for (size_t i = 0; i < c.at.size(); ++i) {
            EXPECT_NEAR(m.Vertex[i + 1].x, 100 + 0.6 * c.at[i], 1e-9);
            EXPECT_NEAR(m.Vertex[i + 1].y, 200 + 0.8 * c.at[i], 1e-9);
            EXPECT_NEAR(m.Vertex[i + 1].z, 10 + 10 * c.at[i] / c.length, 1e-9);
        }
    }
}

TEST(Limits, BoundaryAndHoles)
{
    LimitsReset limits;
    // A square with a notch from the top, and a hole.
    SurfaceBoundaryList.push_back(poly({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 5}, {4, 10}, {0, 10}}));
    SurfaceHoleList.push_back(poly({{1, 1}, {3, 1}, {3, 3}, {1, 3}}));
    SurfaceLimitsChanged();
    struct Case { double x, y; bool accepted; };
    const std::vector<Case> cases = {
        {8, 2, true},     // inside
        {5, 8, false},    // in the notch
        {11, 5, false},   // outside
        {2, 2, false},    // in the hole
        {1, 1, true},     // on a hole vertex
        {2, 1, true},     // on a hole edge
        {10, 10, true},   // on a boundary vertex
        {10, 4, true},    // on a boundary edge
        {8, 5, true},     // the ray to the right runs along y = 5 through nothing but...
        {2, 5, true},     // ...the ray from here passes exactly through the notch vertex (5, 5)
        {5, 4.999, true}, // just below the notch vertex
        {5, 5.001, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Timmotdiemtrongduongbao(c.x, c.y), c.accepted) << c.x << ", " << c.y;
    // A polyline closed by repeating its first vertex answers the same.
    SurfaceBoundaryList.back().x.push_back(0);
    SurfaceBoundaryList.back().y.push_back(0);
    for (const Case& c : cases) EXPECT_EQ(Timmotdiemtrongduongbao(c.x, c.y), c.accepted) << c.x << ", " << c.y;
}

TEST(Limits, UnusablePolylines)
{
    LimitsReset limits;
    SurfaceHoleList.push_back(poly({{0, 0}, {10, 10}})); // two vertices: no hole
    SurfaceLimitsChanged();
    EXPECT_TRUE(Timmotdiemtrongduongbao(5, 5));
    SurfaceBoundaryList.push_back(poly({{0, 0}, {10, 0}}));
    SurfaceLimitsChanged();
    EXPECT_FALSE(Timmotdiemtrongduongbao(5, 5)); // a boundary list of no usable polyline takes nothing
    SurfaceRebuildFlag = false;
    FreeBao();
    EXPECT_TRUE(SurfaceRebuildFlag);
    SurfaceRebuildFlag = false;
    FreeBao();
    EXPECT_FALSE(SurfaceRebuildFlag);
}

TEST(Geometry, StrictCrossing)
{
    EXPECT_FALSE(Giaocat(0, 0, 1, 1, 1, 1, 2, 0, 1e-6)); // meet at a shared end
    EXPECT_TRUE(Giaocat(0, 0, 1, 1, 0, 1, 1, 0, 1e-6));  // the diagonals of a square
    EXPECT_FALSE(Giaocat(0, 0, 1, 0, 0, 1, 1, 1, 1e-6)); // parallel
}

TEST(Geometry, CrossingsFarOutAreTheOnesNearTheOrigin)
{
    // the same two segments near the origin and at national coordinates (the
    // points as they stand far out moved back: the differences are exact)
    struct Pair {
        double x1, y1, x2, y2, x3, y3, x4, y4;
    };
    const Pair pairs[] = {{0, 0, 0.3, 0.1, 0.1, -0.2, 0.12, 0.4}, {-2.5, 1, 7.5, 1.5, 3, -4, 3.5, 6},
                          {0, 0, 40, 0.02, 20, -3, 20.01, 5}};
    const double origins[][2] = {{684296.614, 2287467.628}, {1e6, 1e6}, {-1e6, 3e6}};
    for (const Pair& p : pairs)
        for (const auto& o : origins) {
            const double f[8] = {o[0] + p.x1, o[1] + p.y1, o[0] + p.x2, o[1] + p.y2,
                                 o[0] + p.x3, o[1] + p.y3, o[0] + p.x4, o[1] + p.y4};
            double x0, y0, x, y;
            ASSERT_TRUE(Timdiemgiaocat(f[0] - o[0], f[1] - o[1], f[2] - o[0], f[3] - o[1], f[4] - o[0], f[5] - o[1],
                                       f[6] - o[0], f[7] - o[1], x0, y0));
            ASSERT_TRUE(Timdiemgiaocat(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], x, y));
            EXPECT_NEAR(x - o[0], x0, 1e-8) << p.x2 << " at " << o[0];
            EXPECT_NEAR(y - o[1], y0, 1e-8) << p.x2 << " at " << o[0];
        }
}

TEST(Mesh, SquaresAndLimits)
{
    LimitsReset limits;
    TDTM m;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) m.AddPoint(x, y, 1);
    m.Mesh();
    EXPECT_EQ(m.Triangle.size(), 3u); // placeholder and two triangles
    m.AddPoint(0.5, 0.5, 2);
    m.Mesh();
    EXPECT_EQ(m.Triangle.size(), 5u);
    EXPECT_EQ(m.Vertex.size(), size_t(m.tPoints) + 3); // the super-triangle above the open slot

    // A triangle with a 100.5 m edge goes with the limits on, stays with them off.
    TDTM big;
    big.AddPoint(0, 0, 0);
    big.AddPoint(100.5, 0, 0);
    big.AddPoint(50, 30, 0);
    big.Mesh();
    EXPECT_FALSE(big.hasTriangles());
    big.Mesh(noLimits());
    EXPECT_EQ(big.Triangle.size(), 2u);

    // Two vertices after removals: no triangles.
    TDTM two;
    two.AddPoint(0, 0, 0);
    two.AddPoint(1, 0, 0);
    two.AddPoint(0, 1, 0);
    EXPECT_TRUE(two.ReMovePoint(1, 0));
    two.Mesh();
    EXPECT_FALSE(two.hasTriangles());
}

TEST(Mesh, ClippedByTheBoundaryNotchAndHoles)
{
    LimitsReset limits;
    SurfaceBoundaryList.push_back(poly({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 5}, {4, 10}, {0, 10}}));
    SurfaceLimitsChanged();
    const std::vector<std::pair<double, double>> ring = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 5},
                                                         {4, 10}, {0, 10}, {2, 2}, {8, 2}};
    TDTM n;
    for (auto [x, y] : ring) n.AddPoint(x, y, 1);
    n.Mesh();
    // The triangle of three boundary corners in the notch crosses no edge: it stays.
    EXPECT_TRUE(corners(n).count({{4, 10}, {6, 10}, {5, 5}}));
    TDTM m;
    for (auto [x, y] : ring) m.AddPoint(x, y, 1);
    m.AddPoint(3, 9, 1);
    m.AddPoint(7, 9, 1);
    m.Mesh();
    EXPECT_FALSE(hasEdge(m, {3, 9}, {7, 9})); // the triangles that bridge the notch are gone
    double z;
    EXPECT_TRUE(m.ElevationAt(5, 2, z));

    // Ten holes from a thousand points: no triangle is left inside a hole.
    LimitsReset again;
    SurfaceBoundaryList.push_back(poly({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
    for (int k = 0; k < 10; ++k) {
        const double cx = 100 + 80 * k, cy = 500;
        SurfaceHoleList.push_back(poly({{cx - 20, cy - 20}, {cx + 20, cy - 20}, {cx + 20, cy + 20}, {cx - 20, cy + 20}}));
    }
    SurfaceLimitsChanged();
    TDTM r;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < 20000; ++i) r.AddPoint(u(rng), u(rng), 0);
    r.Mesh(noLimits());
    EXPECT_GT(r.Triangle.size(), 30000u);
    for (int k = 0; k < 10; ++k) EXPECT_FALSE(r.ElevationAt(100 + 80 * k, 500, z)) << k;
}

TEST(Elevation, CornersEdgesInsideOutside)
{
    const double x0 = 500000, y0 = 2300000;
    double z = -1;
    EXPECT_TRUE(TDTM::Diemtrongtamgiac(x0, y0, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
    EXPECT_EQ(z, 10);
    EXPECT_TRUE(TDTM::Diemtrongtamgiac(x0 + 30, y0, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
    EXPECT_EQ(z, 13);
    EXPECT_TRUE(TDTM::Diemtrongtamgiac(x0 + 15, y0 + 20, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
    EXPECT_NEAR(z, 15, 1e-12);
    EXPECT_TRUE(TDTM::Diemtrongtamgiac(x0 + 10, y0 + 40.0 / 3, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
    EXPECT_NEAR(z, 40.0 / 3, 1e-9);
    z = -1;
    EXPECT_FALSE(TDTM::Diemtrongtamgiac(x0 + 15, y0 - 1e-3, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
    EXPECT_EQ(z, -1);
    // Clockwise corners answer the same.
    EXPECT_TRUE(TDTM::Diemtrongtamgiac(x0 + 15, y0, x0, y0, 10, x0, y0 + 40, 17, x0 + 30, y0, 13, z));
    EXPECT_NEAR(z, 11.5, 1e-12);
    // A point just outside an edge, beyond any tolerance of areas, is outside.
    EXPECT_FALSE(TDTM::Diemtrongtamgiac(x0 + 15, y0 - 1e-9, x0, y0, 10, x0 + 30, y0, 13, x0, y0 + 40, 17, z));
}

TEST(Elevation, WalkFindsThePlaneEverywhere)
{
    LimitsReset limits;
    TDTM m;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1000);
    auto plane = [](double x, double y) { return 100 + 0.01 * x - 0.02 * y; };
    for (int i = 0; i < 5000; ++i) {
        const double x = u(rng), y = u(rng);
        m.AddPoint(x, y, plane(x, y));
    }
    m.Mesh(noLimits());
    for (int i = 0; i < 2000; ++i) {
        const double x = u(rng), y = u(rng);
        double z;
        if (m.ElevationAt(x, y, z)) {
            EXPECT_NEAR(z, plane(x, y), 1e-9);
        }
    }
    double z;
    EXPECT_FALSE(m.ElevationAt(-5, 500, z));
}

TEST(Breaklines, ForcedAsEdgesWithTheirEnds)
{
    LimitsReset limits;
    platform::ScriptedDialogs dialogs;
    // The quadrilateral P, A, Q, B whose Delaunay diagonal is A-B.
    const std::pair<double, double> P{0, 0}, A{5, -1}, Q{10, 0}, B{5, 1};
    TDTM m;
    for (auto [x, y] : {P, A, Q, B}) m.AddPoint(x, y, 1);
    m.Mesh();
    EXPECT_TRUE(hasEdge(m, A, B));
    EXPECT_TRUE(m.AddLine(nullptr, 0, 0, 1, 10, 0, 1));
    EXPECT_TRUE(m.AddLines());
    EXPECT_TRUE(BreaklineList.empty());
    const std::set<std::set<std::pair<double, double>>> expected = {{P, A, Q}, {P, B, Q}};
    EXPECT_EQ(corners(m), expected);

    // Length limits: exactly the maximum is taken, 1 mm more refused with the message.
    TDTM g;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) g.AddPoint(i * 30.0, j * 30.0, 0);
    g.Mesh();
    EXPECT_TRUE(g.AddLine(nullptr, 0, 0, 0, 100, 0, 0));
    EXPECT_FALSE(g.AddLine(nullptr, 0, 0, 0, 100.001, 0, 0));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chiều dài cạnh nằm ngoài giới hạn cho phép !"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("THÊM ĐƯỜNG"));
    BreaklineList.clear();

    // Ends that are no vertices become vertices at the clicked elevations, and
    // the model has no gap along the line.
    const size_t before = g.Triangle.size();
    EXPECT_TRUE(g.AddLines({{7, 13, 50, 71, 57, 60}}));
    EXPECT_GT(g.Triangle.size(), before);
    EXPECT_TRUE(hasEdge(g, {7, 13}, {71, 57}));
    EXPECT_TRUE(std::any_of(g.Vertex.begin() + 1, g.Vertex.begin() + g.tPoints, [](const dVertex& v) {
        return v.x == 7 && v.y == 13 && v.z == 50;
    }));
    double z;
    for (double t = 0.01; t < 1; t += 0.01) EXPECT_TRUE(g.ElevationAt(7 + 64 * t, 13 + 44 * t, z)) << t;
    EXPECT_TRUE(g.ElevationAt(7 + 32, 13 + 22, z));
    EXPECT_NEAR(z, 55, 1e-9); // along the breakline, its own interpolation

    // A model without triangles refuses and keeps nothing.
    TDTM empty;
    EXPECT_FALSE(empty.AddLine(nullptr, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Chưa có dữ liệu bề mặt !"));
    EXPECT_TRUE(BreaklineList.empty());
}

// Every rebuild of a model with crossing breaklines gives the model of one build.
TEST(Breaklines, CrossingBreaklinesSurviveEveryRebuild)
{
    LimitsReset limits;
    const SurfaceSettings s = noLimits();
    TDTM m;
    for (auto [x, y, z] : {std::tuple{56.0, 10.0, 1.0}, {30.0, 18.0, 2.0}, {46.0, 1.0, 3.0}, {20.0, 77.0, 4.0},
                           {43.0, 90.0, 5.0}})
        m.AddPoint(x, y, z);
    m.Mesh(s);
    ASSERT_TRUE(m.AddLines({{56, 10, 1, 20, 77, 4}, {43, 90, 5, 46, 1, 3}}, s));
    const auto built = corners(m);
    const int vertices = m.vertexCount();
    EXPECT_EQ(vertices, 6);
    double z0 = 0;
    ASSERT_TRUE(m.ElevationAt(45.5035, 15.7296, z0));
    EXPECT_NEAR(z0, 2.4580, 5e-5);
    for (int k = 0; k < 6; ++k) {
        m.Mesh(s);
        EXPECT_EQ(m.vertexCount(), vertices) << k;
        EXPECT_EQ(corners(m), built) << k;
        double z = 0;
        EXPECT_TRUE(m.ElevationAt(45.5035, 15.7296, z));
        EXPECT_EQ(z, z0) << k;
    }
    // A point added and taken away again, and a breakline given twice.
    ASSERT_TRUE(m.AddPoint(35, 40, 9));
    m.Mesh(s);
    ASSERT_TRUE(m.ReMovePoint(35, 40));
    m.Mesh(s);
    EXPECT_EQ(corners(m), built);
    ASSERT_TRUE(m.AddLines({{56, 10, 1, 20, 77, 4}}, s));
    EXPECT_EQ(m.vertexCount(), vertices);
    EXPECT_EQ(corners(m), built);
}

TEST(Edits, FlipEditAndRemove)
{
    LimitsReset limits;
    const std::pair<double, double> P{0, 0}, A{5, -1}, Q{10, 0}, B{5, 1};
    TDTM m;
    m.AddPoint(P.first, P.second, 1);
    m.AddPoint(A.first, A.second, 2);
    m.AddPoint(Q.first, Q.second, 3);
    m.AddPoint(B.first, B.second, 4);
    m.Mesh();
    QString message;
    EXPECT_EQ(m.FlipEdge(5, -1, 5, 1, &message), 1);
    const std::set<std::set<std::pair<double, double>>> flipped = {{A, P, Q}, {B, P, Q}};
    EXPECT_EQ(corners(m), flipped);
    for (size_t t = 1; t < m.Triangle.size(); ++t) {
        // The cache holds each new triangle's own circle.
        const auto& r = m.Triangle[t];
        EXPECT_EQ(r.PreCalc, 1);
        for (int v : {r.vv0, r.vv1, r.vv2})
            EXPECT_NEAR(std::hypot(m.Vertex[size_t(v)].x - r.xc, m.Vertex[size_t(v)].y - r.yc), r.r, 1e-9);
    }
    EXPECT_EQ(m.FlipEdge(0, 0, 5, -1, nullptr), 2); // on the border: nothing, no message

    // A concave quadrilateral is refused with the message and "!".
    TDTM c;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {2.0, 1.0}, {0.0, 10.0}}) c.AddPoint(x, y, 0);
    c.Mesh();
    const auto before = corners(c);
    EXPECT_EQ(c.FlipEdge(0, 0, 2, 1, &message), -1);
    EXPECT_EQ(message, QStringLiteral("Tứ giác tạo bởi hai tam giác là tứ giác lõm, nên không thể lật cạnh đối với cạnh này!"));
    EXPECT_EQ(corners(c), before);

    // A new elevation moves the range with it.
    EXPECT_TRUE(m.EditPoint(5, 1, 40));
    EXPECT_EQ(m.ZMax, 40);
    EXPECT_TRUE(m.EditPoint(5, 1, -3));
    EXPECT_EQ(m.ZMax, 3);
    EXPECT_EQ(m.ZMin, -3);

    EXPECT_TRUE(m.RemoveTriangleWithEdge(0, 0, 1, 10, 0, 3));
    EXPECT_EQ(m.Triangle.size(), 2u);
}

// A rebuild keeps the hand flips and removals it does not touch, and names
// the ones it cannot keep before they are gone.
TEST(Edits, HandEditsOutliveRebuildsThatDoNotTouchThem)
{
    LimitsReset limits;
    platform::ScriptedDialogs dialogs;
    const SurfaceSettings s = noLimits();
    TDTM m;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-3, 3);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) m.AddPoint(10 * i + jitter(rng), 10 * j + jitter(rng), jitter(rng));
    m.Mesh(s);
    auto central = [&](const dTriangle& r, double lo, double hi) {
        for (int v : {r.vv0, r.vv1, r.vv2})
            if (m.Vertex[size_t(v)].x < lo || m.Vertex[size_t(v)].x > hi || m.Vertex[size_t(v)].y < 30 ||
                m.Vertex[size_t(v)].y > 70)
                return false;
        return true;
    };
    // A flip in the left middle, a removal in the right middle.
    bool flipped = false;
    for (size_t t = 1; t < m.Triangle.size() && !flipped; ++t) {
        if (!central(m.Triangle[t], 20, 45)) continue;
        const dTriangle r = m.Triangle[t];
        const int ends[3][2] = {{r.vv0, r.vv1}, {r.vv1, r.vv2}, {r.vv2, r.vv0}};
        for (const auto& e : ends) {
            const dVertex a = m.Vertex[size_t(e[0])], b = m.Vertex[size_t(e[1])];
            TDTM trial = m;
            int edge[2];
            if (trial.FlipEdge(a.x, a.y, b.x, b.y, nullptr, edge) != 1) continue;
            const dVertex c = trial.Vertex[size_t(edge[0])], d = trial.Vertex[size_t(edge[1])];
            if (c.x < 20 || c.x > 45 || d.x < 20 || d.x > 45 || c.y < 30 || c.y > 70 || d.y < 30 || d.y > 70) continue;
            flipped = m.FlipEdge(a.x, a.y, b.x, b.y, nullptr) == 1;
            break;
        }
    }
    ASSERT_TRUE(flipped);
    bool removed = false;
    for (size_t t = 1; t < m.Triangle.size() && !removed; ++t) {
        if (!central(m.Triangle[t], 60, 85)) continue;
        const dVertex a = m.Vertex[size_t(m.Triangle[t].vv0)], b = m.Vertex[size_t(m.Triangle[t].vv1)];
        removed = m.RemoveTriangleWithEdge(a.x, a.y, a.z, b.x, b.y, b.z);
    }
    ASSERT_TRUE(removed);
    const auto edited = corners(m);
    ASSERT_EQ(m.HandEdits.size(), 2u);

    // A rebuild, and a point added far away and taken back, keep both.
    m.Mesh(s);
    EXPECT_EQ(corners(m), edited);
    ASSERT_TRUE(m.AddPoint(50, -60, 0));
    m.Mesh(s);
    ASSERT_TRUE(m.ReMovePoint(50, -60));
    m.Mesh(s);
    EXPECT_EQ(corners(m), edited);
    EXPECT_TRUE(m.DroppedEdits.isEmpty());
    EXPECT_TRUE(dialogs.asked().empty());

    // A point inside the flipped pair: that flip is named and dropped, the removal stays.
    const TTinEdit flip = m.HandEdits[0];
    ASSERT_EQ(flip.kind, TTinEdit::Flip);
    ASSERT_TRUE(m.AddPoint((flip.x[0] + flip.x[1] + flip.x[2] + flip.x[3]) / 4,
                           (flip.y[0] + flip.y[1] + flip.y[2] + flip.y[3]) / 4, 5));
    m.Mesh(s);
    ASSERT_EQ(m.DroppedEdits.size(), 1);
    EXPECT_TRUE(m.DroppedEdits[0].startsWith(QStringLiteral("Lật cạnh ")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("XÂY DỰNG BỀ MẶT"));
    EXPECT_TRUE(dialogs.asked()[0].text.contains(m.DroppedEdits[0]));
    ASSERT_EQ(m.HandEdits.size(), 1u);
    EXPECT_EQ(m.HandEdits[0].kind, TTinEdit::Remove);

    // A breakline whose end is taken away is named too, not dropped in silence.
    ASSERT_TRUE(m.AddLines({{10, 10, 1, 90, 90, 2}}, s));
    ASSERT_TRUE(m.ReMovePoint(10, 10));
    m.Mesh(s);
    ASSERT_EQ(m.DroppedEdits.size(), 1);
    EXPECT_TRUE(m.DroppedEdits[0].startsWith(QStringLiteral("Đường ràng buộc (10.000, 10.000)-(90.000, 90.000)")));
    EXPECT_TRUE(m.Breaklines.empty());
}

TEST(Files, SavedLineForLineAndReadBack)
{
    LimitsReset limits;
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("plan.dxf"));
    TDTM m;
    for (auto [x, y, z] : {std::tuple{500000.125, 2300000.5, 12.3}, {500010.0, 2300000.0, 1e-7},
                          {500005.0, 2300008.0, -4.25}, {500003.0, 2300003.0, 7.0}})
        m.AddPoint(x, y, z);
    m.Mesh();
    ASSERT_TRUE(SaveDTM(m, drawing));
    QFile vf(dir.filePath(QStringLiteral("plan.Vertex")));
    ASSERT_TRUE(vf.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = vf.readAll().split('\n');
    EXPECT_EQ(lines[0], QByteArray("East-Y(m)  North-X(m)  Elevation-Z(m)\r"));
    EXPECT_EQ(lines.size(), 1 + 4 + 1 + 1); // header, 4 vertices, the open slot, the end
    QFile tf(dir.filePath(QStringLiteral("plan.Triangle")));
    ASSERT_TRUE(tf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tf.readAll().startsWith("VV0  VV1  VV2 XC YC R PRE\r\n"));

    TDTM back;
    ASSERT_TRUE(LoadDTM(back, drawing));
    EXPECT_EQ(back.tPoints, 5);
    EXPECT_EQ(back.ZMin, -4.25);
    EXPECT_EQ(back.ZMax, 12.3);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(back.Vertex[size_t(i)].x, m.Vertex[size_t(i)].x);
        EXPECT_EQ(back.Vertex[size_t(i)].z, m.Vertex[size_t(i)].z);
    }
    EXPECT_EQ(corners(back), corners(m));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plan.Vertex")))); // loading deletes nothing
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plan.Triangle"))));

    // Another drawing in the folder has its own pair; older bare names are read when it has none.
    EXPECT_FALSE(HasDTMFiles(dir.filePath(QStringLiteral("other.dxf"))));
    QFile::copy(dir.filePath(QStringLiteral("plan.Vertex")), dir.filePath(QStringLiteral("Vertex")));
    QFile::copy(dir.filePath(QStringLiteral("plan.Triangle")), dir.filePath(QStringLiteral("Triangle")));
    TDTM old;
    EXPECT_TRUE(LoadDTM(old, dir.filePath(QStringLiteral("other.dxf"))));
    EXPECT_EQ(corners(old), corners(m));
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(Files, BreaklinesAndHandEditsAreReadBackAndRebuiltTheSame)
{
    LimitsReset limits;
    platform::ScriptedDialogs dialogs;
    const SurfaceSettings s = noLimits();
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("plan.dxf"));
    TDTM m;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(-3, 3);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)   // sixty-fourths: the files keep every digit
            m.AddPoint(684200.375 + 10 * i + std::round(64 * jitter(rng)) / 64,
                       2287400.625 + 10 * j + std::round(64 * jitter(rng)) / 64, std::round(64 * jitter(rng)) / 64);
    m.Mesh(s);
    const dVertex a = m.Vertex[3], b = m.Vertex[size_t(m.vertexCount() - 4)];
    const dVertex c = m.Vertex[9], d = m.Vertex[size_t(m.vertexCount() - 12)];
    ASSERT_TRUE(m.AddLines({{a.x, a.y, a.z, b.x, b.y, b.z}, {c.x, c.y, c.z, d.x, d.y, d.z}}, s));
    // a flip and a removal somewhere inside
    for (size_t t = 1; t < m.Triangle.size() && m.HandEdits.empty(); ++t) {
        const dTriangle r = m.Triangle[t];
        const dVertex p = m.Vertex[size_t(r.vv0)], q = m.Vertex[size_t(r.vv1)];
        m.FlipEdge(p.x, p.y, q.x, q.y, nullptr);
    }
    const dTriangle r = m.Triangle[m.Triangle.size() / 2];
    const dVertex p = m.Vertex[size_t(r.vv1)], q = m.Vertex[size_t(r.vv2)];
    ASSERT_TRUE(m.RemoveTriangleWithEdge(p.x, p.y, p.z, q.x, q.y, q.z));
    ASSERT_EQ(m.HandEdits.size(), 2u);
    ASSERT_GE(m.Breaklines.size(), 1u);
    ASSERT_TRUE(SaveDTM(m, drawing));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plan.TinEdit"))));

    TDTM back;
    ASSERT_TRUE(LoadDTM(back, drawing));
    EXPECT_EQ(corners(back), corners(m));
    m.Mesh(s);
    back.Mesh(s);
    EXPECT_TRUE(back.DroppedEdits.isEmpty()) << back.DroppedEdits.join('\n').toStdString();
    EXPECT_EQ(back.HandEdits.size(), m.HandEdits.size());
    EXPECT_EQ(back.Breaklines.size(), m.Breaklines.size());
    EXPECT_EQ(corners(back), corners(m));
    EXPECT_TRUE(dialogs.asked().empty());

    // The pair of older data, without its third file, reads as before: no breaklines, no edits.
    QFile::remove(dir.filePath(QStringLiteral("plan.TinEdit")));
    TDTM old;
    old.Breaklines = m.Breaklines;
    ASSERT_TRUE(LoadDTM(old, drawing));
    EXPECT_EQ(corners(old), corners(m));
    EXPECT_TRUE(old.Breaklines.empty());
    EXPECT_TRUE(old.HandEdits.empty());

    // Lines of another form are passed over.
    ReadTinEditLines(old, u"h\nBREAKLINE 1 2 3 4 5\nFLIP 1 2 3 4 5 6 7 x\nREMOVE 1 2 3 4 5 nan\nOTHER 1\n\n"
                          u"REMOVE 1 2 3 4 5 6 7\nREMOVE 1 2 3 4 5 6\n");
    EXPECT_TRUE(old.Breaklines.empty());
    ASSERT_EQ(old.HandEdits.size(), 1u);
    EXPECT_EQ(old.HandEdits[0].kind, TTinEdit::Remove);
    EXPECT_EQ(old.HandEdits[0].y[2], 6);
}

TEST(Files, DamagedTrianglesAndFailures)
{
    platform::ScriptedDialogs dialogs;
    TDTM m;
    ReadVertexLines(m, u"h\r\n0 0 1\r\n1 0 2\r\nx\r\n0 1 3\r\n1 1 4\r\n9 9 9\r\n");
    EXPECT_EQ(m.tPoints, 5);
    EXPECT_EQ(ReadTriangleLines(m, u"h\n1 2 3 0 0 0 1\n2 4 3 0 0 0 1\n1 2 99 0 0 0 1\n1 2 3 0 0 0 1\n1 2 3 0 0 0\n2 3 4 0 0 0 1\n"),
              1);                                // the one naming vertex 99 is left out
    EXPECT_EQ(m.Triangle.size(), 1u + 3u);       // the 6-field line ends the reading
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("x.dxf"));
    QFile bad(dir.filePath(QStringLiteral("x.Vertex")));
    bad.open(QIODevice::WriteOnly);
    bad.write("h\r\n0 0 0\r\n");
    bad.close();
    QFile tri(dir.filePath(QStringLiteral("x.Triangle")));
    tri.open(QIODevice::WriteOnly);
    tri.write("h\r\n1 2 3 0 0 0 0\r\n");
    tri.close();
    TDTM n;
    EXPECT_FALSE(LoadDTM(n, drawing));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Quá trình mở tệp có lỗi"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BRELKO2019"));
    // A folder that cannot be written: the save says so.
    TDTM s;
    s.AddPoint(0, 0, 0); s.AddPoint(1, 0, 0); s.AddPoint(0, 1, 0);
    s.Mesh();
    EXPECT_FALSE(SaveDTM(s, QStringLiteral("/proc/no-such-folder/plan.dxf")));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Ghi các thông số lỗi"));
}

TEST(Files, AModelFloodedWithEmptyAndOneWordLinesCostsLittleMoreThanItsFiles)
{
    // Each file of a small model with two floods of 400,000 empty and
    // one-word lines around its second line: read as views of the text, the
    // three files cost their text; a string a line was 25 times the file.
    platform::ScriptedDialogs dialogs;
    TDTM m;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            m.AddPoint(100 + 10 * i + 0.25 * j, 200 + 10 * j, i + j);
    SurfaceSettings s;
    m.Mesh(s);
    const dVertex a = m.Vertex[1], b = m.Vertex[size_t(m.vertexCount() - 1)];
    ASSERT_TRUE(m.AddLines({{a.x, a.y, a.z, b.x, b.y, b.z}}, s));
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.dxf")), flooded = dir.filePath(QStringLiteral("flood.dxf"));
    ASSERT_TRUE(SaveDTM(m, plain));
    QByteArray flood;
    for (int i = 0; i < 200000; ++i)
        flood += i % 2 ? "\r\n" : "w\r\n";
    flood = flood + flood;
    qint64 largest = 0;
    for (const QString& kind : {QStringLiteral("Vertex"), QStringLiteral("Triangle"), QStringLiteral("TinEdit")}) {
        QFile in(dir.filePath(QStringLiteral("plain.") + kind));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = in.readAll().split('\n');
        // The triangles end at their first line of another form: the flood follows them.
        const qsizetype at = kind == QLatin1String("Triangle") ? lines.size() - 1 : 2;
        QByteArray bytes;
        for (qsizetype i = 0; i < lines.size(); ++i)
            bytes += (i == at ? flood : QByteArray()) + lines[i] + (i + 1 < lines.size() ? "\n" : "");
        bytes += flood;
        QFile out(dir.filePath(QStringLiteral("flood.") + kind));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        largest = std::max(largest, qint64(bytes.size()));
    }
    TDTM want, got;
    ASSERT_TRUE(LoadDTM(want, plain));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(LoadDTM(got, flooded));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(largest), 6.0) << peak / 1048576 << " MB";
    EXPECT_EQ(got.tPoints, want.tPoints);
    EXPECT_EQ(got.Triangle.size(), want.Triangle.size());
    EXPECT_EQ(corners(got), corners(want));
    EXPECT_EQ(got.Breaklines.size(), want.Breaklines.size());
    EXPECT_EQ(VertexFileText(got), VertexFileText(want));
    EXPECT_EQ(TinEditFileText(got), TinEditFileText(want));
    EXPECT_TRUE(dialogs.asked().empty());
}
