// The triangulation against the properties that define it, checked by brute
// force on small sets and by sampling on large ones.
#include "terrain/delaunay.h"
#include "terrain/predicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

using terrain::Triangulation;

namespace {

// The index of a point here is the vertex number the triangulation reports for it, so the tests
// look up corners by position in these two parallel vectors. Points go in through add, which keeps
// the vectors equally long.
struct Points {
    std::vector<double> x, y;
    void add(double a, double b) { x.push_back(a); y.push_back(b); }
};

// Twice the area of the convex hull (monotone chain), with the exact predicate.
double hullArea2(const Points& p)
{
    std::vector<std::pair<double, double>> v;
    for (size_t i = 0; i < p.x.size(); ++i) v.push_back({p.x[i], p.y[i]});
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // Fewer than three distinct points span no area, and the chains below would have nothing to
    // turn around.
    if (v.size() < 3) return 0;
    std::vector<std::pair<double, double>> h(2 * v.size());
    size_t k = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // A turn of zero pops as well, so points along a hull side are dropped and only true
        // corners stay.
        while (k >= 2 && terrain::orient2d(h[k - 2].first, h[k - 2].second, h[k - 1].first, h[k - 1].second,
                                           v[i].first, v[i].second) <= 0)
            --k;
        h[k++] = v[i];
    }
    // The upper chain runs back from the last point. The bound t = k + 1 keeps its pops from
    // eating into the finished lower chain. The last point pushed is the first one again, which
    // closes the ring.
    for (size_t i = v.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && terrain::orient2d(h[k - 2].first, h[k - 2].second, h[k - 1].first, h[k - 1].second,
                                           v[i - 1].first, v[i - 1].second) <= 0)
            --k;
        h[k++] = v[i - 1];
    }
    double a = 0;
    // The ring already repeats its first point, so the shoelace sum needs no wrap-around. At
    // 2300000 by 500000 each product is about 1.15e12, where doubles lie some 0.0002 apart, hence
    // the relative tolerance in the callers.
    for (size_t i = 0; i + 1 < k; ++i) a += h[i].first * h[i + 1].second - h[i + 1].first * h[i].second;
    return a;
}

// Findings about one triangulation. They work together: with counter-clockwise triangles and no
// directed edge used twice, an area2 equal to that of the hull leaves no room for gaps or
// overlaps.
struct Check {
    int triangles = 0;
    bool allCcw = true;
    int circleViolations = 0;
    double area2 = 0;
    bool edgesOnce = true;
};

// Measures t against p, which must hold a point for each vertex number t reports, including
// vertices made by crossings. With exhaustive set, each triangle's circle is tried against each
// point; otherwise against that many random ones. Zero samples skip the circle test, as triangles
// beside a constraint need not have empty circles.
Check check(const Triangulation& t, const Points& p, bool exhaustive, size_t samples = 0)
{
    Check c;
    std::vector<std::array<int, 3>> tris;
    t.forEachTriangle([&](int a, int b, int d) { tris.push_back({a, b, d}); });
    c.triangles = int(tris.size());
    std::vector<uint64_t> directed;
    // The fixed seed makes a sampled failure come back on the next run.
    std::mt19937 rng(7);
    for (const auto& r : tris) {
        const double o = terrain::orient2d(p.x[r[0]], p.y[r[0]], p.x[r[1]], p.y[r[1]], p.x[r[2]], p.y[r[2]]);
        if (o <= 0) c.allCcw = false;
        // Taking differences from the first corner before multiplying keeps the digits that
        // products of large survey coordinates would lose.
        c.area2 += (p.x[r[1]] - p.x[r[0]]) * (p.y[r[2]] - p.y[r[0]]) - (p.x[r[2]] - p.x[r[0]]) * (p.y[r[1]] - p.y[r[0]]);
        // An edge is packed with its start in the high half and its end in the low half. Side 3 to
        // 5 gives (3 << 32) | 5, while the neighbour across it runs 5 to 3 and gives another key.
        // An equal key therefore means two triangles on the same side of one edge.
        for (int k = 0; k < 3; ++k) directed.push_back((uint64_t(uint32_t(r[k])) << 32) | uint32_t(r[(k + 1) % 3]));
        auto test = [&](size_t v) {
            // Only a point strictly inside counts. Points on the circle give zero, and so must the
            // triangle's own corners, which the exhaustive loop tries too.
            if (terrain::incircle(p.x[r[0]], p.y[r[0]], p.x[r[1]], p.y[r[1]], p.x[r[2]], p.y[r[2]], p.x[v], p.y[v]) > 0)
                ++c.circleViolations;
        };
        if (exhaustive)
            for (size_t v = 0; v < p.x.size(); ++v) test(v);
        else
            for (size_t s = 0; s < samples; ++s) test(rng() % p.x.size());
    }
    std::sort(directed.begin(), directed.end());
    if (std::adjacent_find(directed.begin(), directed.end()) != directed.end()) c.edgesOnce = false;
    return c;
}

} // namespace

TEST(Triangulation, SmallSetsAreDelaunayAndCoverTheHull)
{
    std::vector<std::pair<const char*, Points>> cases;
    {
        Points g; // a grid: every cell's corners are cocircular
        // Either diagonal of a cell is a valid answer, so the checks test properties and do not
        // name particular triangles.
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 7; ++j) g.add(1000 + i * 5.0, 2000 + j * 5.0);
        cases.push_back({"grid", g});
    }
    {
        Points c; // points on one circle and its centre
        for (int i = 0; i < 24; ++i) c.add(std::cos(i * M_PI / 12) * 10, std::sin(i * M_PI / 12) * 10);
        c.add(0, 0);
        cases.push_back({"cocircular", c});
    }
    {
        Points l; // a line of points with two off it
        // Steps of 1 and 0.5 are exact in binary, so the twenty points are truly collinear. The
        // two extra points lie on opposite sides: the line is at 1.5 below (3, 10) and at 7.5
        // above (15, -4).
        for (int i = 0; i < 20; ++i) l.add(i * 1.0, i * 0.5);
        l.add(3, 10);
        l.add(15, -4);
        cases.push_back({"collinear run", l});
    }
    {
        Points d; // repeated points
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 100);
        for (int i = 0; i < 60; ++i) d.add(u(rng), u(rng));
        // Points 60 to 79 repeat 0 to 19. A triangle with both copies as corners would have no
        // area and clear allCcw.
        for (int i = 0; i < 20; ++i) d.add(d.x[size_t(i)], d.y[size_t(i)]);
        cases.push_back({"duplicates", d});
    }
    {
        Points r; // random, large coordinates (survey grid)
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(0, 500);
        for (int i = 0; i < 400; ++i) r.add(2300000 + u(rng), 500000 + u(rng));
        cases.push_back({"random", r});
    }
    for (auto& [name, p] : cases) {
        SCOPED_TRACE(name);
        Triangulation t;
        t.build(p.x, p.y);
        const Check c = check(t, p, true);
        EXPECT_TRUE(c.allCcw);
        EXPECT_TRUE(c.edgesOnce);
        EXPECT_EQ(c.circleViolations, 0);
        EXPECT_NEAR(c.area2, hullArea2(p), 1e-6 * std::fabs(hullArea2(p)));
    }
}

TEST(Triangulation, SquareAndCentre)
{
    Points p;
    p.add(0, 0); p.add(1, 0); p.add(1, 1); p.add(0, 1);
    Triangulation t;
    t.build(p.x, p.y);
    EXPECT_EQ(t.triangleCount(), 2);
    p.add(0.5, 0.5);
    // Building again on the same object must replace the earlier result. With n points and h on
    // the hull there are 2n - h - 2 triangles, here 10 - 4 - 2 = 4.
    t.build(p.x, p.y);
    EXPECT_EQ(t.triangleCount(), 4);
}

TEST(Triangulation, CollinearInputHasNoTriangles)
{
    Points p;
    for (int i = 0; i < 10; ++i) p.add(i, 2 * i);
    Triangulation t;
    t.build(p.x, p.y);
    EXPECT_EQ(t.triangleCount(), 0);
}

TEST(Triangulation, UnusablePointsStayOut)
{
    Points p;
    p.add(0, 0); p.add(1, 0); p.add(0, 1);
    // These are points 3, 4 and 5. Only the last is usable, and it completes the unit square, so
    // two triangles remain. The skipped points keep their numbers, which is why the corners are
    // compared with 3 and 4.
    p.add(std::nan(""), 5); p.add(1e300, 0); p.add(1, 1);
    Triangulation t;
    t.build(p.x, p.y);
    EXPECT_EQ(t.triangleCount(), 2);
    t.forEachTriangle([](int a, int b, int c) {
        for (int v : {a, b, c}) EXPECT_TRUE(v != 3 && v != 4);
    });
}

TEST(Triangulation, SameInputSameTriangles)
{
    Points p;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) p.add(i, j);
    std::vector<std::tuple<int, int, int>> first, second;
    Triangulation a, b;
    a.build(p.x, p.y);
    b.build(p.x, p.y);
    a.forEachTriangle([&](int u, int v, int w) { first.emplace_back(u, v, w); });
    b.forEachTriangle([&](int u, int v, int w) { second.emplace_back(u, v, w); });
    // The vectors compare order and starting corner as well as the triangles themselves. Each of
    // the 25 cells has a tie between its diagonals, so the tie has to be broken alike in both
    // builds: 25 * 2 = 50.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 50u);
}

TEST(Triangulation, ConstraintsBecomeEdges)
{
    Points p;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < 2000; ++i) p.add(u(rng), u(rng));
    p.add(5, 50);   // 2000
    p.add(95, 50);  // 2001
    p.add(50, 5);   // 2002
    p.add(50, 95);  // 2003
    p.add(20, 20);  // 2004
    p.add(80, 80);  // 2005: on the diagonal with 2006 between
    p.add(50.0000001, 50.0000001); // 2006: on the diagonal
    Triangulation t;
    t.build(p.x, p.y);
    std::vector<Triangulation::SplitVertex> splits;
    EXPECT_TRUE(t.insertConstraint(2000, 2001, &splits));
    // The two lines meet at (50, 50), where no input point lies, so a vertex has to be made and is
    // reported in splits.
    EXPECT_TRUE(t.insertConstraint(2002, 2003, &splits)); // crosses the first
    EXPECT_EQ(splits.size(), 1u);
    EXPECT_TRUE(t.insertConstraint(2004, 2005, &splits));
    const int X = splits.front().vertex;
    EXPECT_NEAR(t.x(X), 50, 1e-9);
    EXPECT_NEAR(t.y(X), 50, 1e-9);
    EXPECT_TRUE(t.isConstrained(2000, X));
    EXPECT_TRUE(t.isConstrained(X, 2001));
    EXPECT_TRUE(t.isConstrained(2002, X));
    EXPECT_TRUE(t.isConstrained(X, 2003));
    // From (20, 20) the diagonal reaches X about 1e-7 before 2006. Where X lies on it, the piece
    // into 2006 starts at X and not at 2004.
    EXPECT_TRUE(t.isConstrained(2004, 2006) || t.isConstrained(X, 2006));
    // Triangles now refer to vertices beyond the input, so their coordinates are appended in
    // number order before anything is looked up by index.
    Points q = p;
    for (int v = int(q.x.size()); v < t.vertexCount(); ++v) q.add(t.x(v), t.y(v));
    // No edge crosses a constraint.
    const int ends[3][2] = {{2000, 2001}, {2002, 2003}, {2004, 2005}};
    int crossings = 0;
    t.forEachTriangle([&](int a, int b, int d) {
        const int v[3] = {a, b, d};
        for (int k = 0; k < 3; ++k)
            for (const auto& e : ends) {
                const int u = v[k], w = v[(k + 1) % 3];
                const double o1 = terrain::orient2d(q.x[e[0]], q.y[e[0]], q.x[e[1]], q.y[e[1]], q.x[u], q.y[u]);
                const double o2 = terrain::orient2d(q.x[e[0]], q.y[e[0]], q.x[e[1]], q.y[e[1]], q.x[w], q.y[w]);
                const double o3 = terrain::orient2d(q.x[u], q.y[u], q.x[w], q.y[w], q.x[e[0]], q.y[e[0]]);
                const double o4 = terrain::orient2d(q.x[u], q.y[u], q.x[w], q.y[w], q.x[e[1]], q.y[e[1]]);
                // Both products must be negative: each segment has its ends strictly on either
                // side of the other. An edge that merely touches a constraint or runs along it
                // gives a zero and is not counted.
                if (o1 * o2 < 0 && o3 * o4 < 0) ++crossings;
            }
    });
    EXPECT_EQ(crossings, 0);
    const Check c = check(t, q, false, 0);
    EXPECT_TRUE(c.allCcw);
    EXPECT_TRUE(c.edgesOnce);
    EXPECT_NEAR(c.area2, hullArea2(q), 1e-6 * hullArea2(q));
}

// A constraint given again, and the crossings of one build given back as
// vertices of the next, leave the triangulation as one build made it.
TEST(Triangulation, RepeatedConstraintsAndKeptCrossingsChangeNothing)
{
    Points p;
    // Constraint 0-1 runs from (0, 0) to (7, 3) and 2-3 from (0, 3) to (10, 1). They cross at
    // (105/22, 45/22), which no double holds exactly, so the stored crossing is a rounded one.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {7.0, 3.0}, {0.0, 3.0}, {10.0, 1.0}, {-2.0, -2.0}, {12.0, -2.0},
                        {12.0, 6.0}, {-2.0, 6.0}, {5.0, 5.0}, {4.0, -1.0}})
        p.add(x, y);
    using Tris = std::set<std::set<std::pair<double, double>>>;
    // Sets of corner coordinates ignore vertex numbers, triangle order and starting corner, but
    // still demand bit-equal coordinates.
    auto triangles = [](const Triangulation& t) {
        Tris s;
        t.forEachTriangle([&](int a, int b, int c) {
            s.insert(std::set<std::pair<double, double>>{
                std::pair{t.x(a), t.y(a)}, std::pair{t.x(b), t.y(b)}, std::pair{t.x(c), t.y(c)}});
        });
        return s;
    };
    Triangulation once;
    once.build(p.x, p.y);
    EXPECT_TRUE(once.insertConstraint(0, 1));
    EXPECT_TRUE(once.insertConstraint(2, 3));
    Triangulation twice;
    twice.build(p.x, p.y);
    for (auto [a, b] : {std::pair{0, 1}, {2, 3}, {0, 1}, {2, 3}, {1, 0}}) EXPECT_TRUE(twice.insertConstraint(a, b));
    EXPECT_EQ(twice.vertexCount(), 11);
    // Eleven vertices with four on the hull give 22 - 4 - 2 = 16.
    EXPECT_EQ(twice.triangleCount(), 16);
    EXPECT_EQ(triangles(twice), triangles(once));

    // The crossing as a vertex of its own, then both constraints once more.
    Points q = p;
    // The ten inputs are 0 to 9, so the crossing is vertex 10. Despite its rounding, both
    // constraints must pass through it and make no second vertex beside it, even when inserted in
    // the other order.
    q.add(once.x(10), once.y(10));
    Triangulation again;
    again.build(q.x, q.y);
    std::vector<Triangulation::SplitVertex> splits;
    EXPECT_TRUE(again.insertConstraint(2, 3, &splits));
    EXPECT_TRUE(again.insertConstraint(0, 1, &splits));
    EXPECT_TRUE(splits.empty());
    EXPECT_TRUE(again.isConstrained(0, 10) && again.isConstrained(10, 1));
    EXPECT_TRUE(again.isConstrained(2, 10) && again.isConstrained(10, 3));
    EXPECT_EQ(triangles(again), triangles(once));

    // At survey magnitudes a vertex exactly on a constraint splits it, and
    // one a nanometre or one unit in the last place beside it stays beside it.
    Points g;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {50.0, 40.0}, {50.0, -40.0}}) g.add(2300000 + x, 560000 + y);
    g.add(2300050, 560000 + 1e-9);                       // 4
    g.add(2300025, 560000);                              // 5: on it
    // Near 560000 neighbouring doubles are about 1.2e-10 apart, so this point is closer to the
    // line than point 4, yet still not on it.
    g.add(2300075, std::nextafter(560000.0, 1e9));       // 6
    Triangulation near;
    near.build(g.x, g.y);
    EXPECT_TRUE(near.insertConstraint(0, 1));
    EXPECT_TRUE(near.isConstrained(0, 5) && near.isConstrained(5, 1));
    for (auto [a, b] : {std::pair{5, 4}, {4, 1}, {5, 6}, {6, 1}}) EXPECT_FALSE(near.isConstrained(a, b)) << a << "-" << b;

    // A long constraint across many earlier ones is not cut short.
    Points m;
    // Upright i joins vertex 2i at the bottom to 2i + 1 at the top, which makes 0 to 801. The ends
    // of the long line follow as 802 and 803.
    for (int i = 0; i <= 400; ++i) {
        m.add(i, 0);
        m.add(i, 10);
    }
    m.add(-1, 5);
    m.add(401, 5);
    Triangulation many;
    many.build(m.x, m.y);
    for (int i = 0; i <= 400; ++i) ASSERT_TRUE(many.insertConstraint(2 * i, 2 * i + 1));
    EXPECT_TRUE(many.insertConstraint(802, 803));
    int pieces = 0;
    many.forEachTriangle([&](int a, int b, int c) {
        const int v[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
            if (many.isConstrained(v[k], v[(k + 1) % 3]) && many.y(v[k]) == 5 && many.y(v[(k + 1) % 3]) == 5) ++pieces;
    });
    // 401 crossings cut the line into 402 pieces, and the triangle on each side counts a piece
    // once.
    EXPECT_EQ(pieces, 2 * 402); // each piece of the long line seen from both sides
}

TEST(Triangulation, MillionPointsSampled)
{
    Points p;
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0, 10000);
    for (int i = 0; i < 1000000; ++i) p.add(u(rng), u(rng));
    Triangulation t;
    t.build(p.x, p.y);
    // Trying each point against about two million triangles would take some 2e12 circle tests; two
    // samples per triangle keep it near four million.
    const Check c = check(t, p, false, 2);
    EXPECT_TRUE(c.allCcw);
    EXPECT_TRUE(c.edgesOnce);
    EXPECT_EQ(c.circleViolations, 0);
    EXPECT_NEAR(c.area2, hullArea2(p), 1e-6 * hullArea2(p));
}

// A constraint crossing another along which a point lies one unit in the
// last place beside it (a sliver on it): the crossing, rounded to doubles,
// may fall outside the sliver; it still goes in, and every triangle turns
// the right way.
TEST(Triangulation, CrossingBesideASliverTurnsEveryTriangleTheRightWay)
{
    int refused = 0, bad = 0, crossings = 0;
    // Each round shifts the second constraint by a thousandth, so its crossing with the first,
    // near 18.2 east and 15.2 south of point 0, rounds differently.
    for (int k = 0; k < 200; ++k) {
        Points p;
        const double x0 = 584120, y0 = 2300045;
        p.add(x0, y0);                 // 0: the first constraint, 30 east and 25 south
        p.add(x0 + 30, y0 - 25);       // 1
        const double t = 0.5;          // a point a unit in the last place off it
        p.add(std::nextafter(x0 + 30 * t, 1e9), y0 - 25 * t); // 2
        p.add(x0 + 16.184 + 0.001 * k, y0 - 16.616);          // 3: the second, across it
        p.add(x0 + 55.942, y0 + 11.986 - 0.001 * k);          // 4
        p.add(x0 - 10, y0 - 40);
        p.add(x0 + 60, y0 + 30);
        p.add(x0 + 10, y0 + 20);
        Triangulation tr;
        tr.build(p.x, p.y);
        ASSERT_TRUE(tr.insertConstraint(0, 1));
        std::vector<Triangulation::SplitVertex> splits;
        if (!tr.insertConstraint(3, 4, &splits)) ++refused;
        crossings += int(splits.size());
        Points q = p;
        for (int v = int(q.x.size()); v < tr.vertexCount(); ++v) q.add(tr.x(v), tr.y(v));
        const Check c = check(tr, q, false, 0);
        // A round adds at most one here, even if both checks fail.
        bad += !c.allCcw || !c.edgesOnce;
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(crossings, 200);
}
