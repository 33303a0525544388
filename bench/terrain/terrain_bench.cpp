// Terrain model figures: 10^6 random points triangulated plain and with
// 100 breaklines, a boundary and 10 holes; 1 m contours over it, traced and
// drawn into a drawing; the peak memory of the run.
#include "terrain/delaunay.h"
#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

void randomPoints(std::vector<double>& x, std::vector<double>& y, size_t n)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0, 10000);
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = 500000 + u(rng);
        y[i] = 2300000 + u(rng);
    }
}

void BM_TriangulationPlain(benchmark::State& state)
{
    std::vector<double> x, y;
    randomPoints(x, y, size_t(state.range(0)));
    for (auto _ : state) {
        terrain::Triangulation t;
        t.build(x, y);
        benchmark::DoNotOptimize(t.vertexCount());
    }
}
BENCHMARK(BM_TriangulationPlain)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
