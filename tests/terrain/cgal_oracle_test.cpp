// The triangulation against an independent Delaunay triangulation (a
// library's, used here as a check only) on sets in general position.
#include "terrain/delaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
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
