// The peer of the terrain benchmark: a library's constrained Delaunay
// triangulation of the same 10^6 points and segments (100 breaklines, the
// boundary and the 10 holes as segments), timed alike. Run it interleaved
// with bench_terrain to compare on the same machine.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <sys/resource.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;

// Generates points and segments in memory, then triangulates them three times with CGAL, once
// plain and once with constraints, and prints both times. The seed and the order of the random
// draws match Scene in terrain_bench.cpp, so both programs work on identical points and
// breaklines; a change to one needs the same change in the other.
int main()
{
    const double x0 = 500000, y0 = 2300000, side = 10000;
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0, side);
    std::vector<K::Point_2> pts;
    pts.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        const double x = x0 + u(rng), y = y0 + u(rng);
        pts.emplace_back(x, y);
    }
    std::vector<std::pair<K::Point_2, K::Point_2>> segs;
    std::uniform_real_distribution<double> a(0, 2 * M_PI), len(20, 90);
    for (int k = 0; k < 100; ++k) {
        // Starts fall 1000 to 9000 into the square and lengths stay under 90, so no breakline
        // leaves it.
        const double bx = x0 + 1000 + u(rng) * 0.8, by = y0 + 1000 + u(rng) * 0.8;
        const double t = a(rng), l = len(rng);
        segs.push_back({K::Point_2(bx, by), K::Point_2(bx + l * std::cos(t), by + l * std::sin(t))});
    }
    for (int i = 0; i < 96; ++i) {
        auto at = [&](int j) {
            // The remainder keeps the radius right at the wrap, where j reaches 96. There the
            // rounding error of sin(2 pi) is lost in the large northing, so the last segment ends
            // exactly on the first point and the ring closes.
            const double t = 2 * M_PI * j / 96, r = (j % 96 == 10 ? 2500 : 4900);
            return K::Point_2(x0 + 5000 + r * std::cos(t), y0 + 5000 + r * std::sin(t));
        };
        segs.push_back({at(i), at(i + 1)});
    }
    for (int k = 0; k < 10; ++k) {
        const double cx = x0 + 1500 + 700 * k, cy = y0 + 3000 + 400 * (k % 3);
        const K::Point_2 c[4] = {{cx - 100, cy - 100}, {cx + 100, cy - 100}, {cx + 100, cy + 100}, {cx - 100, cy + 100}};
        for (int i = 0; i < 4; ++i) segs.push_back({c[i], c[(i + 1) % 4]});
    }
    for (int run = 0; run < 3; ++run) {
        // Processor time, as the benchmark reports it beside the wall time.
        const std::clock_t t0 = std::clock();
        CDT plain;
        plain.insert(pts.begin(), pts.end());
        const std::clock_t t1 = std::clock();
        // The points go in afresh, so the second time is that of a whole constrained build and not
        // just the added cost of the segments.
        CDT cdt;
        cdt.insert(pts.begin(), pts.end());
        // Segments may cross one another; the Exact_predicates_tag in CDT allows for this.
        for (const auto& [p, q] : segs) cdt.insert_constraint(p, q);
        const std::clock_t t2 = std::clock();
        // Nothing is clipped here, so the count includes faces outside the boundary and inside the
        // holes. Both triangulations are destroyed after t2, outside the times.
        std::printf("peer plain %.0f ms, constrained %.0f ms (processor time), %zu faces\n",
                    1000.0 * double(t1 - t0) / CLOCKS_PER_SEC, 1000.0 * double(t2 - t1) / CLOCKS_PER_SEC,
                    size_t(cdt.number_of_faces()));
    }
    // Linux gives ru_maxrss in kilobytes. The peak covers both triangulations, which are alive
    // together.
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    std::printf("peer peak memory: %.0f MB\n", double(r.ru_maxrss) / 1024.0);
    return 0;
}
