// Terrain model figures over 10^6 random points in a 10 km square: the
// triangulation alone; the model built through AddPoint (duplicate test and
// limits) inside a boundary with 10 holes; its triangulation with 100
// breaklines, the edge limits and the clipping; 1 m contours over it, traced
// and drawn into a drawing. The peak memory of the run is printed at the end.
#include "terrain/contours.h"
#include "terrain/delaunay.h"
#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Scene holds the random points and breaklines, made once and only read afterwards, while ground()
// gives each a height. setLimits() loads the boundary and holes into the terrain code's global
// lists, and fill() feeds the points to a TDTM. The model benches therefore call setLimits()
// before fill(), and set Breaklines after it, because fill() starts with a Reset. Each bench times
// one stage and does the earlier ones outside the timing, except the plain triangulation, which
// uses the coordinates alone.
constexpr size_t kPoints = 1000000;
constexpr double kX0 = 500000, kY0 = 2300000, kSide = 10000;

double ground(double x, double y)
{
    // The waves add at most 25 either way and the slope rises from 0 to 20 across the square, so
    // heights stay between 35 and 105, or about 70 contour levels at 1 m.
    return 60 + 25 * std::sin((x - kX0) / 900) * std::cos((y - kY0) / 1300) + 0.002 * (x - kX0);
}

struct Scene {
    std::vector<double> x, y;
    std::vector<terrain::TBreakline> breaklines;
    Scene()
    {
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> u(0, kSide);
        x.resize(kPoints);
        y.resize(kPoints);
        // x is drawn before y for each point, and the breaklines come after all points from the
        // same generator; another order would give other data than reference_peer.cpp.
        for (size_t i = 0; i < kPoints; ++i) {
            x[i] = kX0 + u(rng);
            y[i] = kY0 + u(rng);
        }
        std::uniform_real_distribution<double> a(0, 2 * M_PI), len(20, 90);
        for (int k = 0; k < 100; ++k) {
            const double bx = kX0 + 1000 + u(rng) * 0.8, by = kY0 + 1000 + u(rng) * 0.8;
            const double t = a(rng), l = len(rng);
            const double ex = bx + l * std::cos(t), ey = by + l * std::sin(t);
            breaklines.push_back({bx, by, ground(bx, by), ex, ey, ground(ex, ey)});
        }
    }
};

const Scene& scene()
{
    static const Scene s;
    return s;
}

void setLimits()
{
    // The lists are global and several benches call this, so without clearing them the boundary
    // and holes would be added again each time.
    terrain::SurfaceBoundaryList.clear();
    terrain::SurfaceHoleList.clear();
    terrain::TPlines b; // a 96-gon with a notch
    for (int i = 0; i < 96; ++i) {
        // Vertex 10 is pulled in from 4900 to 2500, which makes the outline concave. The first
        // vertex is not repeated at the end.
        const double t = 2 * M_PI * i / 96, r = (i == 10 ? 2500 : 4900);
        b.x.push_back(kX0 + 5000 + r * std::cos(t));
        b.y.push_back(kY0 + 5000 + r * std::sin(t));
    }
    terrain::SurfaceBoundaryList.push_back(b);
    for (int k = 0; k < 10; ++k) {
        // Centres are 700 apart in x and the squares 200 wide, so the holes never touch; the first
        // spans 501400 to 501600.
        const double cx = kX0 + 1500 + 700 * k, cy = kY0 + 3000 + 400 * (k % 3);
        terrain::SurfaceHoleList.push_back({{cx - 100, cx + 100, cx + 100, cx - 100}, {cy - 100, cy - 100, cy + 100, cy + 100}});
    }
    // Comes last, once both lists are complete.
    terrain::SurfaceLimitsChanged();
}

void fill(terrain::TDTM& m)
{
    const Scene& s = scene();
    m.Reset();
    for (size_t i = 0; i < kPoints; ++i) m.AddPoint(s.x[i], s.y[i], ground(s.x[i], s.y[i]));
    // Breakline ends go in as points too, offering up to 200 more vertices than kPoints.
    for (const auto& b : s.breaklines) {
        m.AddPoint(b.x, b.y, b.z);
        m.AddPoint(b.x1, b.y1, b.z1);
    }
}

void BM_TriangulationPlain(benchmark::State& state)
{
    const Scene& s = scene();
    for (auto _ : state) {
        terrain::Triangulation t;
        t.build(s.x, s.y);
        benchmark::DoNotOptimize(t.vertexCount());
    }
}
BENCHMARK(BM_TriangulationPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelFromPoints(benchmark::State& state)
{
    setLimits();
    terrain::TDTM m;
    // Every pass refills the same model, so the time includes the Reset of the previous contents.
    for (auto _ : state) fill(m);
    state.counters["vertices"] = m.vertexCount();
}
BENCHMARK(BM_ModelFromPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshConstrainedClipped(benchmark::State& state)
{
    setLimits();
    terrain::TDTM m;
    for (auto _ : state) {
        // Refilling gives Mesh() a fresh model on each pass, and the pause keeps that work out of
        // the time.
        state.PauseTiming();
        fill(m);
        m.Breaklines = scene().breaklines;
        state.ResumeTiming();
        m.Mesh();
        state.counters["triangles"] = double(m.Triangle.size() - 1);
    }
}
BENCHMARK(BM_MeshConstrainedClipped)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Contours1m(benchmark::State& state)
{
    setLimits();
    terrain::TDTM m;
    fill(m);
    m.Breaklines = scene().breaklines;
    // Meshed once before the loop; the passes time only the contours and the new document they are
    // drawn into.
    m.Mesh();
    terrain::SurfaceSettings s;
    for (auto _ : state) {
        platform::cad::CadDocument doc;
        terrain::Vedongmuc(m, doc, s);
        state.counters["polylines"] = doc.CountEntities();
    }
}
BENCHMARK(BM_Contours1m)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The peak is for the whole process, so it reflects the largest of the benches that ran; a
    // filter on one bench gives that bench's own figure.
    std::printf("peak memory: %.0f MB\n", double(u.ru_maxrss) / 1024.0);
    return 0;
}
