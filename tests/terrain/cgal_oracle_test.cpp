// The triangulation against an independent Delaunay triangulation (a
// library's, used here as a check only) on sets in general position.
#include "terrain/delaunay.h"
#include "terrain/dtm.h"
#include "terrain/dtm_files.h"
#include "terrain/surface_limits.h"

#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Reference = CGAL::Delaunay_triangulation_2<K, Tds>;
// Crossings computed from the constraints as given, not from pieces of them
// that earlier crossings cut off.
using KE = K;
using ConstrainedReference = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_intersections_tag>>;
} // namespace

TEST(ReferenceTriangulation, SameTriangles)
{
    for (int n : {10, 1000, 50000}) {
        std::mt19937_64 rng(static_cast<uint64_t>(n) + 17);
        std::uniform_real_distribution<double> u(0, 3000);
        std::vector<double> x, y;
        std::vector<std::pair<K::Point_2, int>> pts;
        for (int i = 0; i < n; ++i) {
            x.push_back(2300000 + u(rng));
            y.push_back(500000 + u(rng));
            pts.push_back({K::Point_2(x.back(), y.back()), i});
        }
        Reference ref(pts.begin(), pts.end());
        std::set<std::array<int, 3>> theirs, ours;
        for (auto f = ref.finite_faces_begin(); f != ref.finite_faces_end(); ++f) {
            std::array<int, 3> t{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
            std::sort(t.begin(), t.end());
            theirs.insert(t);
        }
        terrain::Triangulation tin;
        tin.build(x, y);
        tin.forEachTriangle([&](int a, int b, int c) {
            std::array<int, 3> t{a, b, c};
            std::sort(t.begin(), t.end());
            ours.insert(t);
        });
        EXPECT_EQ(ours, theirs) << n;
    }
}

// The terrain model with breaklines (crossing, given twice, collinear with
// vertices and with each other) added in batches, each batch a rebuild,
// against the library's constrained Delaunay triangulation of all of them
// at once: the same triangles, corners matched within a micrometre.
TEST(ReferenceTriangulation, SameTrianglesWithBreaklinesAddedInBatches)
{
    terrain::SurfaceSettings settings;
    settings.LimitTriangleEdges = false;
    terrain::SurfaceBoundaryList.clear();
    terrain::SurfaceHoleList.clear();
    terrain::SurfaceLimitsChanged();
    for (unsigned seed : {3u, 4u, 5u}) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0, 1000);
        std::vector<std::array<double, 3>> pts;
        for (int i = 0; i < 300; ++i) pts.push_back({560000 + u(rng), 2300000 + u(rng), u(rng) / 10});
        // Points on one line, with breaklines along it and across it.
        for (int k = 0; k <= 10; ++k) pts.push_back({560100 + 70.0 * k, 2300500, 1.0 * k});
        std::vector<terrain::TBreakline> lines;
        auto line = [&](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            lines.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
        };
        std::uniform_int_distribution<int> pick(0, 299);
        for (int k = 0; k < 24; ++k) line(pts[size_t(pick(rng))], pts[size_t(pick(rng))]);
        line(pts[300], pts[310]);     // through nine vertices
        line(pts[303], pts[307]);     // on the one before
        line(pts[5], pts[6]);         // given again, reversed
        line(pts[6], pts[5]);
        line(lines[0].x == lines[0].x1 ? pts[7] : std::array<double, 3>{lines[0].x, lines[0].y, lines[0].z},
             {lines[0].x1, lines[0].y1, lines[0].z1}); // the first one again
        std::erase_if(lines, [](const terrain::TBreakline& b) { return b.x == b.x1 && b.y == b.y1; });

        terrain::TDTM model;
        for (const auto& p : pts) model.AddPoint(p[0], p[1], p[2]);
        model.Mesh(settings);
        for (size_t from = 0; from < lines.size(); from += 7) {
            const std::vector<terrain::TBreakline> batch(lines.begin() + long(from),
                                                         lines.begin() + long(std::min(lines.size(), from + 7)));
            ASSERT_TRUE(model.AddLines(batch, settings));
        }
        model.Mesh(settings);
        model.Mesh(settings);

        ConstrainedReference ref;
        for (const auto& p : pts) ref.insert(KE::Point_2(p[0], p[1]));
        // The library takes each breakline once (its rounded crossings do not
        // stand a segment given again): ours must give the same for both.
        std::vector<terrain::TBreakline> once;
        for (const auto& b : lines) {
            const auto same = [&](const terrain::TBreakline& c) {
                return (c.x == b.x && c.y == b.y && c.x1 == b.x1 && c.y1 == b.y1) ||
                       (c.x == b.x1 && c.y == b.y1 && c.x1 == b.x && c.y1 == b.y);
            };
            if (std::none_of(once.begin(), once.end(), same)) once.push_back(b);
        }
        for (const auto& b : once) ref.insert_constraint(KE::Point_2(b.x, b.y), KE::Point_2(b.x1, b.y1));
        ASSERT_EQ(int(ref.number_of_vertices()), model.vertexCount()) << seed;
        // Our vertex at a plan point (within 1e-6 m), 0 when none.
        auto ours = [&](double x, double y) {
            for (int v = 1; v < model.tPoints; ++v)
                if (std::fabs(model.Vertex[size_t(v)].x - x) < 1e-6 && std::fabs(model.Vertex[size_t(v)].y - y) < 1e-6)
                    return v;
            return 0;
        };
        std::set<std::array<int, 3>> theirs, mine;
        for (auto f = ref.finite_faces_begin(); f != ref.finite_faces_end(); ++f) {
            std::array<int, 3> t{};
            for (int k = 0; k < 3; ++k) t[size_t(k)] = ours(CGAL::to_double(f->vertex(k)->point().x()),
                                                            CGAL::to_double(f->vertex(k)->point().y()));
            std::sort(t.begin(), t.end());
            theirs.insert(t);
        }
        for (size_t i = 1; i < model.Triangle.size(); ++i) {
            const auto& r = model.Triangle[i];
            std::array<int, 3> t{r.vv0, r.vv1, r.vv2};
            std::sort(t.begin(), t.end());
            mine.insert(t);
        }
        EXPECT_NE(theirs.begin()->at(0), 0) << seed; // every corner of theirs is a vertex of ours
        EXPECT_EQ(mine, theirs) << seed;
    }
}

// Breaklines whose ends and quarter points are survey points (exact dyadic
// coordinates, so the points lie exactly on the line) at survey coordinates:
// each breakline is the chain of its pieces between them, as the library's
// constrained triangulation has it: the same triangles, the same constrained edges.
TEST(ReferenceTriangulation, BreaklinesThroughSurveyPointsAreChainsOfTheirPieces)
{
    terrain::SurfaceSettings settings;
    settings.LimitTriangleEdges = false;
    terrain::SurfaceBoundaryList.clear();
    terrain::SurfaceHoleList.clear();
    terrain::SurfaceLimitsChanged();
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        std::mt19937_64 rng(seed);
        // eighths of a metre: every sum below is exact
        std::uniform_int_distribution<int> u(0, 8 * 800);
        const auto at = [&] { return std::array<double, 2>{684000 + u(rng) / 8.0, 2287000 + u(rng) / 8.0}; };
        std::vector<std::array<double, 3>> pts;
        for (int i = 0; i < 200; ++i) {
            const auto p = at();
            pts.push_back({p[0], p[1], double(i % 17)});
        }
        // each breakline in a strip of its own, 50 m high: none crosses another
        std::vector<terrain::TBreakline> lines;
        std::uniform_int_distribution<int> step(-8 * 40, 8 * 40), rise(1, 8 * 10);
        for (int k = 0; k < 12; ++k) {
            auto a = at();
            a[1] = 2287000 + 60 * k + std::fmod(a[1], 8);
            const double dx = step(rng) / 8.0, dy = rise(rng) / 8.0;
            for (int j = 0; j <= 4; ++j) pts.push_back({a[0] + j * dx, a[1] + j * dy, 100.0 + j});
            lines.push_back({a[0], a[1], 100, a[0] + 4 * dx, a[1] + 4 * dy, 104});
        }
        terrain::TDTM model;
        for (const auto& p : pts) model.AddPoint(p[0], p[1], p[2]);
        model.Mesh(settings);
        ASSERT_TRUE(model.AddLines(lines, settings));

        ConstrainedReference ref;
        for (size_t i = 1; i < size_t(model.tPoints); ++i) ref.insert(KE::Point_2(model.Vertex[i].x, model.Vertex[i].y));
        for (const auto& b : lines) ref.insert_constraint(KE::Point_2(b.x, b.y), KE::Point_2(b.x1, b.y1));
        ASSERT_EQ(int(ref.number_of_vertices()), model.vertexCount()) << seed;
        auto ours = [&](double x, double y) {
            for (int v = 1; v < model.tPoints; ++v)
                if (model.Vertex[size_t(v)].x == x && model.Vertex[size_t(v)].y == y) return v;
            return 0;
        };
        std::set<std::array<int, 3>> theirs, mine;
        for (auto f = ref.finite_faces_begin(); f != ref.finite_faces_end(); ++f) {
            std::array<int, 3> t{};
            for (int k = 0; k < 3; ++k) t[size_t(k)] = ours(f->vertex(k)->point().x(), f->vertex(k)->point().y());
            std::sort(t.begin(), t.end());
            theirs.insert(t);
        }
        for (size_t i = 1; i < model.Triangle.size(); ++i) {
            const auto& r = model.Triangle[i];
            std::array<int, 3> t{r.vv0, r.vv1, r.vv2};
            std::sort(t.begin(), t.end());
            mine.insert(t);
        }
        EXPECT_EQ(mine, theirs) << seed;
    }
}

// ---- survey sets against the library's exact constrained triangulation
//
// A surveyor's set: points on a lattice (rows, columns and diagonals of
// exactly collinear points), points at millimetre decimals between them, and
// breaklines that run through collinear points, end on points, chain point to
// point, cross each other, overlap along another's piece, meet another in its
// middle, are given twice, and pass a nanometre beside a point. The library
// computes with exact numbers throughout (crossings included), so its answer
// is the one constrained Delaunay triangulation of the set; where four corners
// are cocircular two answers can both be right, so triangles are also
// compared as the cells they merge into across such ties.
namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactCdt = CGAL::Constrained_Delaunay_triangulation_2<EK, CGAL::Default, CGAL::Exact_intersections_tag>;

struct SurveySet {
    std::vector<std::array<double, 3>> pts; // x east, y north, z
    std::vector<std::array<int, 2>> lines;  // ends, as point numbers
};

SurveySet surveySet(unsigned seed)
{
    std::mt19937_64 rng(seed);
    SurveySet s;
    const double x0 = 584000 + 100 * (seed % 7), y0 = 2300000 + 100 * (seed % 5);
    const double step = seed % 3 == 0 ? 2.5 : seed % 3 == 1 ? 5.0 : 4.0;
    constexpr int kN = 18;
    const auto zAt = [&](double x, double y) {
        return std::round(1000 * (20 + 3 * std::sin((x - x0) / 17) + 2 * std::cos((y - y0) / 23))) / 1000;
    };
    const auto add = [&](double x, double y) {
        s.pts.push_back({x, y, zAt(x, y)});
        return int(s.pts.size()) - 1;
    };
    std::map<std::pair<int, int>, int> node;
    std::bernoulli_distribution keep(0.55);
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
            if (keep(rng)) node[{i, j}] = add(x0 + i * step, y0 + j * step);
    // the lattice point (i, j), surveyed when it was not
    const auto at = [&](int i, int j) {
        const auto f = node.find({i, j});
        return f != node.end() ? f->second : node[{i, j}] = add(x0 + i * step, y0 + j * step);
    };
    // millimetre decimals, kept a centimetre from every other point
    std::uniform_int_distribution<int> mm(0, int(1000 * step) * (kN - 1));
    const auto clear = [&](double x, double y) {
        return std::none_of(s.pts.begin(), s.pts.end(),
                            [&](const auto& p) { return std::hypot(p[0] - x, p[1] - y) < 0.01; });
    };
    for (int k = 0; k < 60; ++k) {
        const double x = x0 + mm(rng) / 1000.0, y = y0 + mm(rng) / 1000.0;
        if (clear(x, y)) add(x, y);
    }
    const auto line = [&](int a, int b) { s.lines.push_back({a, b}); };
    std::uniform_int_distribution<int> cell(1, kN - 8);
    const int r = cell(rng), c = cell(rng), a = cell(rng);
    // a row run through three or more points, and one overlapping it
    at(a + 1, r), at(a + 3, r);
    line(at(a, r), at(a + 5, r));
    line(at(a + 3, r), at(a + 7, r));
    // a column run, a diagonal run, and a line ending in the middle of the row
    at(c, 2), at(c, 4);
    line(at(c, 1), at(c, 6));
    line(at(2, 3), at(7, 8));
    at(4, 5), at(5, 6);
    line(at(a + 1, kN - 1), at(a + 1, r));
    line(add(x0 + (a + 2.5) * step, y0 + r * step), at(a + 2, kN - 1));
    // a chain point to point through random survey points
    std::uniform_int_distribution<int> any(0, int(s.pts.size()) - 1);
    int from = any(rng);
    for (int k = 0; k < 5; ++k) {
        const int to = any(rng);
        if (to != from) line(from, to);
        from = to;
    }
    // long lines across the others
    for (int k = 0; k < 9; ++k) {
        const int p = any(rng), q = any(rng);
        if (p != q) line(p, q);
    }
    // two lines crossing at a lattice point nobody surveyed
    {
        int i = cell(rng), j = cell(rng);
        while (node.count({i + 2, j + 2})) i = cell(rng), j = cell(rng);
        line(at(i, j), at(i + 4, j + 4));
        line(at(i, j + 4), at(i + 4, j));
    }
    // given twice, the second time reversed
    line(s.lines[3][1], s.lines[3][0]);
    // points a nanometre and one unit in the last place beside a line along x
    {
        const int i = cell(rng) + 2, j = cell(rng);
        const int p = at(i, j), q = at(i, j + 4);
        const double xi = x0 + i * step;
        add(xi + 1e-9, y0 + (j + 1.5) * step);
        add(xi - 1e-9, y0 + (j + 2.5) * step);
        add(std::nextafter(xi, 1e9), y0 + (j + 3.5) * step);
        line(p, q);
    }
    // points staked along a line at decimal coordinates: collinear as
    // written, not always in binary
    {
        const int p = add(x0 + 3.1, y0 + 5.2);
        for (int k = 1; k < 4; ++k) add(x0 + (31 + 3 * k) / 10.0, y0 + (52 + 7 * k) / 10.0);
        const int q = add(x0 + (31 + 12) / 10.0, y0 + (52 + 28) / 10.0);
        line(p, q);
    }
    return s;
}

using EdgeSet = std::set<std::pair<int, int>>;
using TriangleSet = std::set<std::array<int, 3>>;

std::pair<int, int> edgeOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// A triangulation reduced to what can be compared: vertices by plan position,
// triangles by vertex number, the constrained edges when known.
struct Triangles {
    std::vector<std::array<double, 2>> v;
    TriangleSet tris;
    EdgeSet fixed;
    bool fixedKnown = true;
};

Triangles fromReference(const ExactCdt& cdt)
{
    Triangles t;
    std::map<ExactCdt::Vertex_handle, int> number;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        number[v] = int(t.v.size());
        t.v.push_back({CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y())});
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        std::array<int, 3> r{number[f->vertex(0)], number[f->vertex(1)], number[f->vertex(2)]};
        std::sort(r.begin(), r.end());
        t.tris.insert(r);
    }
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e)
        if (cdt.is_constrained(*e))
            t.fixed.insert(edgeOf(number[e->first->vertex(cdt.cw(e->second))],
                                  number[e->first->vertex(cdt.ccw(e->second))]));
    return t;
}

Triangles fromOurs(const terrain::Triangulation& tin)
{
    Triangles t;
    std::vector<int> number(size_t(tin.vertexCount()), -1);
    const auto numberOf = [&](int v) {
        if (number[size_t(v)] < 0) {
            number[size_t(v)] = int(t.v.size());
            t.v.push_back({tin.x(v), tin.y(v)});
        }
        return number[size_t(v)];
    };
    tin.forEachTriangle([&](int a, int b, int c) {
        std::array<int, 3> r{numberOf(a), numberOf(b), numberOf(c)};
        for (int k = 0; k < 3; ++k) {
            const int u = k == 0 ? a : k == 1 ? b : c, w = k == 0 ? b : k == 1 ? c : a;
            if (tin.isConstrained(u, w)) t.fixed.insert(edgeOf(numberOf(u), numberOf(w)));
        }
        std::sort(r.begin(), r.end());
        t.tris.insert(r);
    });
    return t;
}

Triangles fromModel(const terrain::TDTM& m)
{
    Triangles t;
    t.fixedKnown = false;
    std::map<int, int> number;
    for (size_t i = 1; i < m.Triangle.size(); ++i) {
        const auto& r = m.Triangle[i];
        std::array<int, 3> k{};
        int j = 0;
        for (int v : {r.vv0, r.vv1, r.vv2}) {
            const auto f = number.find(v);
            if (f == number.end()) {
                number[v] = int(t.v.size());
                t.v.push_back({m.Vertex[size_t(v)].x, m.Vertex[size_t(v)].y});
            }
            k[size_t(j++)] = number[v];
        }
        std::sort(k.begin(), k.end());
        t.tris.insert(k);
    }
    return t;
}

// The triangles' cells: neighbours across an unconstrained edge whose four
// corners lie exactly on one circle merge into one cell (its corners).
std::set<std::vector<int>> cells(const Triangles& t, const EdgeSet& fixed)
{
    const std::vector<std::array<int, 3>> list(t.tris.begin(), t.tris.end());
    std::vector<int> parent(list.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = int(i);
    const std::function<int(int)> root = [&](int i) { return parent[size_t(i)] == i ? i : parent[size_t(i)] = root(parent[size_t(i)]); };
    std::map<std::pair<int, int>, int> side;
    const K::Side_of_oriented_circle_2 circle;
    const auto P = [&](int v) { return K::Point_2(t.v[size_t(v)][0], t.v[size_t(v)][1]); };
    for (size_t i = 0; i < list.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const auto e = edgeOf(list[i][size_t(k)], list[i][size_t((k + 1) % 3)]);
            const auto f = side.find(e);
            if (f == side.end()) {
                side[e] = int(i);
                continue;
            }
            if (fixed.count(e)) continue;
            const auto& o = list[size_t(f->second)];
            const int far = o[0] + o[1] + o[2] - e.first - e.second;
            const auto& r = list[i];
            K::Point_2 a = P(r[0]), b = P(r[1]), c = P(r[2]);
            if (CGAL::orientation(a, b, c) == CGAL::NEGATIVE) std::swap(b, c);
            if (circle(a, b, c, P(far)) == CGAL::ON_ORIENTED_BOUNDARY) parent[size_t(root(int(i)))] = root(f->second);
        }
    std::map<int, std::set<int>> corners;
    for (size_t i = 0; i < list.size(); ++i) corners[root(int(i))].insert(list[i].begin(), list[i].end());
    std::set<std::vector<int>> out;
    for (const auto& [r, c] : corners) out.insert(std::vector<int>(c.begin(), c.end()));
    return out;
}

// Unconstrained edges whose far corner lies strictly inside the circle of
// the triangle on the other side: each is a place where the result is not
// the constrained Delaunay triangulation of its constraints.
int notDelaunay(const Triangles& t, const EdgeSet& fixed)
{
    std::map<std::pair<int, int>, std::vector<int>> apex;
    for (const auto& r : t.tris)
        for (int k = 0; k < 3; ++k) apex[edgeOf(r[size_t(k)], r[size_t((k + 1) % 3)])].push_back(r[size_t((k + 2) % 3)]);
    const K::Side_of_oriented_circle_2 circle;
    const auto P = [&](int v) { return K::Point_2(t.v[size_t(v)][0], t.v[size_t(v)][1]); };
    int bad = 0;
    for (const auto& [e, ap] : apex) {
        if (ap.size() != 2 || fixed.count(e)) continue;
        K::Point_2 a = P(e.first), b = P(e.second), c = P(ap[0]);
        if (CGAL::orientation(a, b, c) == CGAL::NEGATIVE) std::swap(a, b);
        if (circle(a, b, c, P(ap[1])) == CGAL::ON_POSITIVE_SIDE) ++bad;
    }
    return bad;
}

struct Differences {
    int verticesOnlyOurs = 0, verticesOnlyTheirs = 0;
    // against the exact reference: raw, and across exact cocircular ties
    int trianglesOnlyOurs = 0, trianglesOnlyTheirs = 0, cellsOnlyOurs = 0, cellsOnlyTheirs = 0;
    // against the library's triangulation of our vertices (crossings as
    // rounded to doubles) with the exact reference's constrained edges
    int roundedOnlyOurs = 0, roundedOnlyTheirs = 0;
    int constrained = 0, missing = 0, extra = 0; // theirs, and ours measured against them
    int oursNotDelaunay = 0;
    // pairs of reference vertices within a micrometre: a crossing the library
    // makes beside a point, which the model takes for that point
    int referenceTwins = 0;
    bool none() const
    {
        return !verticesOnlyOurs && !verticesOnlyTheirs && !roundedOnlyOurs && !roundedOnlyTheirs && !missing &&
               !extra && !oursNotDelaunay;
    }
    Differences& operator+=(const Differences& o)
    {
        verticesOnlyOurs += o.verticesOnlyOurs; verticesOnlyTheirs += o.verticesOnlyTheirs;
        trianglesOnlyOurs += o.trianglesOnlyOurs; trianglesOnlyTheirs += o.trianglesOnlyTheirs;
        cellsOnlyOurs += o.cellsOnlyOurs; cellsOnlyTheirs += o.cellsOnlyTheirs;
        roundedOnlyOurs += o.roundedOnlyOurs; roundedOnlyTheirs += o.roundedOnlyTheirs;
        constrained += o.constrained; missing += o.missing; extra += o.extra;
        oursNotDelaunay += o.oursNotDelaunay;
        referenceTwins += o.referenceTwins;
        return *this;
    }
};

std::ostream& operator<<(std::ostream& o, const Differences& d)
{
    return o << "vertices only ours " << d.verticesOnlyOurs << ", only reference " << d.verticesOnlyTheirs
             << "; triangles only ours " << d.trianglesOnlyOurs << ", only reference " << d.trianglesOnlyTheirs
             << "; cells across cocircular ties " << d.cellsOnlyOurs << ", " << d.cellsOnlyTheirs
             << "; at the rounded crossings " << d.roundedOnlyOurs << ", " << d.roundedOnlyTheirs
             << "; constrained edges " << d.constrained << " in the reference, missing " << d.missing << ", extra "
             << d.extra << "; ours not Delaunay " << d.oursNotDelaunay << "; reference vertices within 1e-6 m of another "
             << d.referenceTwins;
}

template <class A, class B> std::pair<int, int> onlyEach(const A& a, const B& b)
{
    int x = 0, y = 0;
    for (const auto& e : a) x += !b.count(e);
    for (const auto& e : b) y += !a.count(e);
    return {x, y};
}

// The library's constrained Delaunay triangulation of our vertices, exactly
// as they stand, with the given edges constrained.
Triangles roundedReference(const Triangles& ours, const EdgeSet& fixed)
{
    using RoundedCdt = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    RoundedCdt cdt;
    std::map<std::pair<double, double>, int> number;
    for (size_t i = 0; i < ours.v.size(); ++i) {
        cdt.insert(K::Point_2(ours.v[i][0], ours.v[i][1]));
        number[{ours.v[i][0], ours.v[i][1]}] = int(i);
    }
    for (const auto& e : fixed)
        if (size_t(e.first) < ours.v.size() && size_t(e.second) < ours.v.size())
            cdt.insert_constraint(K::Point_2(ours.v[size_t(e.first)][0], ours.v[size_t(e.first)][1]),
                                  K::Point_2(ours.v[size_t(e.second)][0], ours.v[size_t(e.second)][1]));
    Triangles t;
    t.v = ours.v;
    const auto at = [&](RoundedCdt::Vertex_handle v) {
        const auto f = number.find({v->point().x(), v->point().y()});
        if (f != number.end()) return f->second;
        number[{v->point().x(), v->point().y()}] = int(t.v.size());
        t.v.push_back({v->point().x(), v->point().y()});
        return int(t.v.size()) - 1;
    };
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        std::array<int, 3> r{at(f->vertex(0)), at(f->vertex(1)), at(f->vertex(2))};
        std::sort(r.begin(), r.end());
        t.tris.insert(r);
    }
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e)
        if (cdt.is_constrained(*e))
            t.fixed.insert(edgeOf(at(e->first->vertex(cdt.cw(e->second))), at(e->first->vertex(cdt.ccw(e->second)))));
    return t;
}

// Ours against theirs, vertices matched by plan position within a micrometre.
Differences compare(const Triangles& ours, const Triangles& theirs)
{
    Differences d;
    std::map<std::pair<int64_t, int64_t>, std::vector<int>> grid;
    const auto key = [](const std::array<double, 2>& p) {
        return std::pair{int64_t(std::floor(p[0] * 1e6)), int64_t(std::floor(p[1] * 1e6))};
    };
    for (size_t i = 0; i < ours.v.size(); ++i) grid[key(ours.v[i])].push_back(int(i));
    {
        std::map<std::pair<int64_t, int64_t>, std::vector<int>> theirGrid;
        for (size_t i = 0; i < theirs.v.size(); ++i) theirGrid[key(theirs.v[i])].push_back(int(i));
        for (size_t i = 0; i < theirs.v.size(); ++i) {
            const auto [kx, ky] = key(theirs.v[i]);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    const auto f = theirGrid.find({kx + dx, ky + dy});
                    if (f == theirGrid.end()) continue;
                    for (int v : f->second)
                        d.referenceTwins += size_t(v) > i && std::fabs(theirs.v[size_t(v)][0] - theirs.v[i][0]) <= 1e-6 &&
                                            std::fabs(theirs.v[size_t(v)][1] - theirs.v[i][1]) <= 1e-6;
                }
        }
    }
    std::vector<int> mine(theirs.v.size(), -1);
    std::vector<bool> taken(ours.v.size(), false);
    for (size_t i = 0; i < theirs.v.size(); ++i) {
        const auto [kx, ky] = key(theirs.v[i]);
        for (int64_t dx = -1; dx <= 1 && mine[i] < 0; ++dx)
            for (int64_t dy = -1; dy <= 1 && mine[i] < 0; ++dy) {
                const auto f = grid.find({kx + dx, ky + dy});
                if (f == grid.end()) continue;
                for (int v : f->second)
                    if (!taken[size_t(v)] && std::fabs(ours.v[size_t(v)][0] - theirs.v[i][0]) <= 1e-6 &&
                        std::fabs(ours.v[size_t(v)][1] - theirs.v[i][1]) <= 1e-6) {
                        mine[i] = v;
                        taken[size_t(v)] = true;
                        break;
                    }
            }
        d.verticesOnlyTheirs += mine[i] < 0;
    }
    d.verticesOnlyOurs = int(std::count(taken.begin(), taken.end(), false));
    // their triangles and constraints in our numbers (unmatched corners get numbers of their own)
    Triangles mapped;
    mapped.v = ours.v;
    for (size_t i = 0; i < theirs.v.size(); ++i)
        if (mine[i] < 0) {
            mine[i] = int(mapped.v.size());
            mapped.v.push_back(theirs.v[i]);
        }
    for (const auto& r : theirs.tris) {
        std::array<int, 3> m{mine[size_t(r[0])], mine[size_t(r[1])], mine[size_t(r[2])]};
        std::sort(m.begin(), m.end());
        mapped.tris.insert(m);
    }
    for (const auto& e : theirs.fixed) mapped.fixed.insert(edgeOf(mine[size_t(e.first)], mine[size_t(e.second)]));
    std::tie(d.trianglesOnlyOurs, d.trianglesOnlyTheirs) = onlyEach(ours.tris, mapped.tris);
    const EdgeSet& ourFixed = ours.fixedKnown ? ours.fixed : mapped.fixed;
    const auto ourCells = cells(ours, ourFixed);
    std::tie(d.cellsOnlyOurs, d.cellsOnlyTheirs) = onlyEach(ourCells, cells(mapped, mapped.fixed));
    const Triangles rounded = roundedReference(ours, mapped.fixed);
    std::tie(d.roundedOnlyOurs, d.roundedOnlyTheirs) = onlyEach(ourCells, cells(rounded, rounded.fixed));
    d.constrained = int(mapped.fixed.size());
    EdgeSet ourEdges;
    for (const auto& r : ours.tris)
        for (int k = 0; k < 3; ++k) ourEdges.insert(edgeOf(r[size_t(k)], r[size_t((k + 1) % 3)]));
    for (const auto& e : mapped.fixed) d.missing += !(ours.fixedKnown ? ours.fixed : ourEdges).count(e);
    if (ours.fixedKnown)
        for (const auto& e : ours.fixed) d.extra += !mapped.fixed.count(e);
    d.oursNotDelaunay = notDelaunay(ours, ourFixed);
    return d;
}

ExactCdt reference(const SurveySet& s)
{
    ExactCdt cdt;
    for (const auto& p : s.pts) cdt.insert(EK::Point_2(p[0], p[1]));
    for (const auto& l : s.lines)
        cdt.insert_constraint(EK::Point_2(s.pts[size_t(l[0])][0], s.pts[size_t(l[0])][1]),
                              EK::Point_2(s.pts[size_t(l[1])][0], s.pts[size_t(l[1])][1]));
    return cdt;
}

} // namespace

// Every breakline piece is an edge, split exactly at the points it passes
// through and nowhere else, and the rest is Delaunay: the triangulation, and
// the terrain model built from it, built again, and written and read back and
// built again, against the library. The figures of each set are printed.
TEST(ReferenceTriangulation, SurveySetsWithBreaklinesThroughCollinearPoints)
{
    terrain::SurfaceSettings settings;
    settings.LimitTriangleEdges = false;
    terrain::SurfaceBoundaryList.clear();
    terrain::SurfaceHoleList.clear();
    terrain::SurfaceLimitsChanged();
    platform::ScriptedDialogs dialogs;
    Differences total[4];
    const char* const stage[4] = {"triangulation", "model", "model built again", "model read back"};
    // TERRAIN_REFERENCE_SETS=n runs n sets instead of 12 (a longer look, by hand)
    const char* const more = std::getenv("TERRAIN_REFERENCE_SETS");
    const unsigned sets = more ? unsigned(std::max(1, std::atoi(more))) : 12u;
    int twinned = 0;
    for (unsigned seed = 1; seed <= sets; ++seed) {
        const SurveySet s = surveySet(seed);
        const Triangles theirs = fromReference(reference(s));
        Differences d[4];

        terrain::Triangulation tin;
        std::vector<double> x, y;
        for (const auto& p : s.pts) {
            x.push_back(p[0]);
            y.push_back(p[1]);
        }
        tin.build(x, y);
        for (const auto& l : s.lines) EXPECT_TRUE(tin.insertConstraint(l[0], l[1])) << seed;
        d[0] = compare(fromOurs(tin), theirs);

        terrain::TDTM model;
        for (const auto& p : s.pts) model.AddPoint(p[0], p[1], p[2]);
        model.Mesh(settings);
        std::vector<terrain::TBreakline> lines;
        for (const auto& l : s.lines) {
            const auto &a = s.pts[size_t(l[0])], &b = s.pts[size_t(l[1])];
            lines.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
        }
        ASSERT_TRUE(model.AddLines(lines, settings));
        d[1] = compare(fromModel(model), theirs);
        model.Mesh(settings);
        d[2] = compare(fromModel(model), theirs);
        EXPECT_TRUE(model.DroppedEdits.isEmpty()) << model.DroppedEdits.join('\n').toStdString();

        // The model's vertices (its kept crossings, rounded beside their
        // lines, among them) and the breaklines given again one by one, not
        // as the chains the model makes of them: a breakline may be refused
        // where a kept crossing lies beyond a sliver, but every triangle
        // still turns the right way and no vertex is made twice.
        {
            terrain::Triangulation again;
            std::vector<double> vx, vy;
            for (int v = 1; v < model.tPoints; ++v) {
                vx.push_back(model.Vertex[size_t(v)].x);
                vy.push_back(model.Vertex[size_t(v)].y);
            }
            again.build(vx, vy);
            const auto at = [&](double x, double y) {
                for (size_t v = 0; v < vx.size(); ++v)
                    if (vx[v] == x && vy[v] == y) return int(v);
                return -1;
            };
            for (const auto& b : model.Breaklines) again.insertConstraint(at(b.x, b.y), at(b.x1, b.y1));
            int wrongWay = 0;
            again.forEachTriangle([&](int a, int b, int c) {
                wrongWay += CGAL::orientation(K::Point_2(again.x(a), again.y(a)), K::Point_2(again.x(b), again.y(b)),
                                              K::Point_2(again.x(c), again.y(c))) != CGAL::LEFT_TURN;
            });
            EXPECT_EQ(wrongWay, 0) << seed;
            std::set<std::pair<double, double>> places;
            for (int v = 0; v < again.vertexCount(); ++v) places.insert({again.x(v), again.y(v)});
            EXPECT_EQ(int(places.size()), again.vertexCount()) << seed;
        }

        // The files keep 15 digits: the reference takes the set as they keep it.
        terrain::TDTM back;
        terrain::ReadVertexLines(back, terrain::VertexFileText(model));
        terrain::ReadTinEditLines(back, terrain::TinEditFileText(model));
        back.Mesh(settings);
        EXPECT_TRUE(back.DroppedEdits.isEmpty()) << back.DroppedEdits.join('\n').toStdString();
        SurveySet kept = s;
        for (auto& p : kept.pts)
            for (int k = 0; k < 2; ++k) p[size_t(k)] = platform::formatGeneral(p[size_t(k)], 15).toDouble();
        d[3] = compare(fromModel(back), fromReference(reference(kept)));

        // A set where the library makes a crossing within a micrometre of a
        // point cannot be held by the model, which takes one for the other.
        if (d[0].referenceTwins) {
            ++twinned;
            std::cout << "set " << seed << ": a crossing of the reference lies within 1e-6 m of a point, left out\n";
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            std::cout << "set " << seed << ", " << stage[k] << ": " << d[k] << "\n";
            EXPECT_TRUE(d[k].none()) << "set " << seed << ", " << stage[k] << ": " << d[k];
            total[k] += d[k];
        }
    }
    for (int k = 0; k < 4; ++k) std::cout << sets - unsigned(twinned) << " sets, " << stage[k] << ": " << total[k] << "\n";
    EXPECT_LE(twinned, int(sets) / 4);
    EXPECT_TRUE(dialogs.asked().empty());
}
