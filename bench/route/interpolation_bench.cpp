// The interpolation run on a long road: a 50 km route with 2,500 stakes and
// sections of ±50 m over a terrain model of 10^6 points (2·10^6 triangles),
// with and without 100 breaklines of 10^3 vertices; sampling alone, and the
// whole run with its files. And the same road surveyed: 10^5 points, one
// centreline point every 20 m and 39 across each section, into stakes and
// sections.
#include "route/setup/interpolation_run.h"
#include "route/setup/interpolation_unit.h"
#include "route/setup/route_stakes.h"
#include "route/setup/section_heights.h"
#include "route/setup/survey_stakes.h"

#include "terrain/dtm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace route_setup;

namespace {

// Origin shared by the model, road and breaklines. The route side takes north first and east
// second, the terrain vertices east first.
constexpr double kN0 = 2300000, kE0 = 560000;

// 10^4 × 100 grid points, 5 m along the road (north), 2 m across.
const terrain::TDTM& model()
{
    static terrain::TDTM m;
    // The flag's initialiser fills the model once, on the first call; the benchmarks make that
    // call before their timed loop, so the building is not measured.
    static const bool made = [] {
        const int nx = 100, ny = 10000;
        // Index 0 holds an empty vertex, so real ones count from 1: id(0, 0) is 1, id(99, 0) is
        // 100 and id(0, 1) is 101.
        m.Vertex.assign(1, {});
        m.Vertex.reserve(size_t(nx) * ny + 2);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // East runs from 100 m below kE0 to 98 m above, north from kN0 - 10 to kN0 +
                // 49,985, so 50 m half sections on the 49,900 m road stay inside.
                const double e = kE0 - 100 + 2.0 * i, n = kN0 - 10 + 5.0 * j;
                m.Vertex.push_back({e, n, 20 + 3 * std::sin(e / 17.0) + 2 * std::cos(n / 31.0)});
            }
        m.Vertex.push_back({});
        m.Triangle.assign(1, {});
        auto id = [nx](int i, int j) { return int32_t(j * nx + i + 1); };
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                terrain::dTriangle a, b;
                // Both halves share the diagonal and wind anticlockwise with east to the right;
                // the first cell gives 1, 2, 102 and 1, 102, 101.
                a.vv0 = id(i, j), a.vv1 = id(i + 1, j), a.vv2 = id(i + 1, j + 1);
                b.vv0 = id(i, j), b.vv1 = id(i + 1, j + 1), b.vv2 = id(i, j + 1);
                m.Triangle.push_back(a);
                m.Triangle.push_back(b);
            }
        return true;
    }();
    (void)made;
    return m;
}

AlineList road()
{
    TAline a;
    a.l() = {kN0, kE0, kN0 + 49900, kE0 + 1, PlaneDistance(kN0, kE0, kN0 + 49900, kE0 + 1)};
    a.Cl = 1, a.Le = a.l().l, a.Xd() = a.l().x2, a.Yd() = a.l().y2;
    return {a};
}

// 100 lines of 10^3 vertices running along the road at offsets of −45 .. 45 m.
BreaklineList3D breaklines()
{
    BreaklineList3D out;
    for (int k = 0; k < 100; ++k) {
        TPlineBV l;
        l.La = QStringLiteral("MEP");
        // Offsets go from −45 to 44.1 m. The sine shifts all lines alike at the same v, so they
        // stay 0.9 m apart and never cross, and a section of ±50 m meets all of them.
        const double off = -45 + 0.9 * k;
        for (int v = 0; v < 1000; ++v) {
            l.x.push_back(kN0 + 50.0 * v);
            l.y.push_back(kE0 + off + 0.3 * std::sin(v));
            l.h.push_back(21 + 0.01 * v);
        }
        out.push_back(std::move(l));
    }
    return out;
}

StakeList stakes()
{
    StakeGeometry g;
    g.d = 20, g.wL = 50, g.wR = 50;
    return TinhtoadochitietDTM(road(), g);
}

void BM_Sampling(benchmark::State& state)
{
    const terrain::TDTM& m = model();
    const StakeList base = stakes();
    const BreaklineList3D lines = state.range(0) ? breaklines() : BreaklineList3D{};
    SectionHeightOptions o;
    o.CheckBoxLayTN = state.range(0) != 0;
    for (auto _ : state) {
        // Each pass samples a fresh copy, so none starts from another's results; the copying
        // counts in the time.
        StakeList st = base;
        benchmark::DoNotOptimize(SampleStakes(st, m, lines, {}, {}, o));
    }
    state.counters["stakes"] = double(base.size());
}
BENCHMARK(BM_Sampling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeRun(benchmark::State& state)
{
    const terrain::TDTM& m = model();
    QTemporaryDir dir;
    for (auto _ : state) {
        RouteSetup u;
        u.dataFolder = dir.path();
        u.drawingFile = dir.filePath(QStringLiteral("Road.dwg"));
        u.ListAline = road();
        const InterpolationResult r = Ghitep(u, &m, {}, dir.filePath(QStringLiteral("Road")), true);
        benchmark::DoNotOptimize(r.profileStakes);
        // 49,900 m at 20 m makes about 2,496 stakes; fewer than 2,000 would mean that a much
        // shorter job was timed.
        if (r.profileStakes < 2000)
            state.SkipWithError("stakes outside the model");
    }
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

void BM_SurveyedPoints(benchmark::State& state)
{
    SurveyPointList td, tn;
    for (int k = 0; k < 2500; ++k) {
        const double n = kN0 + 20.0 * k, e = kE0 + (n - kN0) / 49900;
        td.push_back({n, e + 0.03 * (k % 3), 20 + 0.01 * k, QStringLiteral("T"), false});
        // Twenty points a side, 2.5 to 50 m out, make 40 × 2,500 = 100,000; j = 0 is left out
        // because td holds the centreline point.
        for (int j = -20; j <= 20; ++j)
            if (j != 0)
                tn.push_back({n + 0.3 * std::sin(j), e + 2.5 * j, 20 + 0.1 * j, QString(), false});
    }
    StakeGeometry g;
    g.wL = g.wR = 150;
    SectionPointOptions o;
    o.reach = o.largestHalfWidth = 150;
    for (auto _ : state) {
        // Clears Lay on every point, so marks from one pass cannot change what the next one takes.
        for (TPDat& p : td)
            p.Lay = false;
        for (TPDat& p : tn)
            p.Lay = false;
        StakeList s = TinhtoadochitietDLDiem(road(), g, td, 0.2);
        TinhdocaoTNDLDiem(s, tn, o);
        benchmark::DoNotOptimize(s.data());
        size_t taken = 0;
        for (const TTD& t : s)
            taken += t.sec().st.size() + t.sec().sp.size();
        state.counters["stakes"] = double(s.size());
        state.counters["section_points"] = double(taken);
    }
}
BENCHMARK(BM_SurveyedPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
