// The closest and farthest variant of loops with sides measured many times:
// every variant walked in turn against the split search, over the variants
// a run looks at (at most 2^21). A quadrilateral of k measurements a side
// (a few millimetres apart) and a triangle of 200 a side along the axes.
#include "gnss/report/loops_search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace gnss_report;

namespace {

// Owns the measured components, while sides holds bare pointers into them. A copy's pointers still
// lead to the object it was copied from, so bind has to be called on the object that is finally
// used.
struct Measured {
    std::vector<std::vector<double>> x, y, z;
    LoopSides sides;
    size_t total = 1;
};

Measured quadrilateral(int k)
{
    const double side[4][3] = {{812.4, -35.2, 61.0}, {-22.3, 679.9, -81.3}, {-815.9, -42.8, 32.9}, {25.8, -601.9, -12.6}};
    // With the seed fixed, the walk and the chosen search of the same k get identical sides.
    std::mt19937 rng(80);
    std::normal_distribution<double> noise(0, 0.004);
    Measured m;
    m.x.resize(4), m.y.resize(4), m.z.resize(4);
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < k; ++i) {
            m.x[size_t(n)].push_back(side[n][0] + noise(rng));
            m.y[size_t(n)].push_back(side[n][1] + noise(rng));
            m.z[size_t(n)].push_back(side[n][2] + noise(rng));
        }
    return m;
}

Measured triangleAlongAxes(int k)
{
    Measured m;
    m.x.resize(3), m.y.resize(3), m.z.resize(3);
    for (int i = 0; i < k; ++i) {
        // The constant parts cancel, so a variant (i, j, l) misses closure by 0.001 * (i, j, l),
        // up to rounding. The closest variant is therefore all first measurements, with 0, and the
        // farthest over all variants of 200 a side is all last ones, with 0.199 * sqrt(3) = 0.345.
        const double d = 0.001 * i;
        m.x[0].push_back(100 + d), m.y[0].push_back(0), m.z[0].push_back(0);
        m.x[1].push_back(0), m.y[1].push_back(100 + d), m.z[1].push_back(0);
        m.x[2].push_back(-100), m.y[2].push_back(-100), m.z[2].push_back(d);
    }
    return m;
}

// The vectors must not grow after this, since a reallocation would leave the pointers dangling.
// total is the product of the side sizes: 20^4 = 160000, 200^3 = 8000000.
void bind(Measured& m)
{
    m.sides.count = int(m.x.size());
    m.total = 1;
    for (size_t n = 0; n < m.x.size(); ++n) {
        m.sides.x[n] = m.x[n].data(), m.sides.y[n] = m.y[n].data(), m.sides.z[n] = m.z[n].data();
        m.sides.size[n] = m.x[n].size();
        m.total *= m.x[n].size();
    }
}

// Takes m by value and binds afterwards, so the pointers lead into this call's own copy.
void run(benchmark::State& state, Measured m, LoopSearch how)
{
    bind(m);
    // Of the cases below, the quadrilateral of 20 stays under the limit and is searched whole; the
    // others are cut to 2097152 variants, so their times compare equal amounts of work.
    const size_t looked = std::min<size_t>(m.total, size_t(1) << 21);
    for (auto _ : state)
        benchmark::DoNotOptimize(loopExtremes(m.sides, looked, how));
    state.counters["variants"] = double(looked);
}

} // namespace

BENCHMARK_CAPTURE(run, quadrilateral20_walk, quadrilateral(20), LoopSearch::Walk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, quadrilateral20_chosen, quadrilateral(20), LoopSearch::Chosen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, quadrilateral40_walk, quadrilateral(40), LoopSearch::Walk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, quadrilateral40_chosen, quadrilateral(40), LoopSearch::Chosen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, quadrilateral80_walk, quadrilateral(80), LoopSearch::Walk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, quadrilateral80_chosen, quadrilateral(80), LoopSearch::Chosen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, triangle200_walk, triangleAlongAxes(200), LoopSearch::Walk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, triangle200_chosen, triangleAlongAxes(200), LoopSearch::Chosen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
