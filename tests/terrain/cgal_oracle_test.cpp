// The triangulation against an independent Delaunay triangulation (a
// library's, used here as a check only) on sets in general position.
#include "terrain/delaunay.h"
#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
