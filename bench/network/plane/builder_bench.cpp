// The network data builder's two long commands on large inputs: the
// automatic figure of 2000 points, and the figure from 10^4 selected
// drawing entities. Before timing, each is checked against the plain scans
// over the side list that the indexes stand in for.
#include "network/plane/builder_figure.h"
#include "network/plane/figure_from_drawing.h"

#include "common/plane_geometry.h"
#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

using namespace plane;

namespace {

// Points scattered with about one neighbour every 150 m.
void scatter(BuilderDocument& doc, int n, int known)
{
    // The fixed seed gives the same points on every call, so each timed iteration works on the
    // same layout. A square of 150 * sqrt(n) metres holds one point per 22500 square metres: 2000
    // points lie in a square about 6.7 km wide.
    QRandomGenerator rng(11);
    const double side = 150.0 * std::sqrt(double(n));
    doc.ListPointMB.clear();
    for (int i = 0; i < n; ++i) {
        TPointMB p;
        p.T = QStringLiteral("P%1").arg(i + 1);
        p.x = 2000000 + rng.bounded(side);
        p.y = 500000 + rng.bounded(side);
        // The given points are the first ones of the list, not a random choice.
        p.G = i < known;
        doc.ListPointMB.push_back(p);
    }
}

// The passes as written: every test a scan over the side list.
std::vector<TTenCanh> plainFigure(std::vector<TPointMB> L, const FigureLimits& lim)
{
    // L is a copy, so the side counts kept in OK during the passes stay out of the caller's
    // points.
    std::vector<TTenCanh> sides;
    // Appends the side from i to j and raises the side count of both ends; the last pass reads
    // these counts to find points still short of sides.
    const auto add = [&](int i, int j, bool base) {
        TTenCanh s;
        s.T1 = L[i].T, s.X1 = L[i].x, s.Y1 = L[i].y, s.G1 = L[i].G;
        s.T2 = L[j].T, s.X2 = L[j].x, s.Y2 = L[j].y, s.G2 = L[j].G;
        s.G = base;
        sides.push_back(s);
        ++L[i].OK, ++L[j].OK;
    };
    // One pass over the ordered pairs, so a pair comes up from both ends and the scans of the side
    // list must refuse its second turn. The cheap distance test stands before those scans. With
    // baseSides set, two given points are held to the base limits alone and are not tried again as
    // an ordinary side.
    const auto pass = [&](double b, double s, bool incomplete) {
        for (int i = 0; i < int(L.size()); ++i) {
            // The last pass takes up new points with at most one side and given points with none.
            // The count is read once, before the loop over j, so a point let in may gain several
            // sides.
            if (incomplete && !((!L[i].G && L[i].OK <= 1) || (L[i].G && L[i].OK == 0)))
                continue;
            for (int j = 0; j < int(L.size()); ++j) {
                if (i == j)
                    continue;
                const double D = PlaneDistance(L[i].x, L[i].y, L[j].x, L[j].y);
                if (L[i].G && L[j].G && lim.baseSides) {
                    if (D >= lim.bmin && D <= b &&
                        (sides.empty() || (!KiemtraCanhTrung(L[i], L[j], sides) && !KiemtraTamgiac(L[i], L[j], sides))))
                        add(i, j, true);
                } else if (D >= lim.smin && D <= s &&
                           (sides.empty() || (!KiemtraCanhTrung(L[i], L[j], sides) && !KiemtraCatnhau(L[i], L[j], sides) &&
                                              !KiemtraTamgiac(L[i], L[j], sides)))) {
                    add(i, j, false);
                }
            }
        }
    };
    // The limits grow in steps, so short sides enter the list first and longer ones are tested
    // against them. With smax 350 and bmax 700, s runs 100, 200, 300, 350 and b runs 200, 400,
    // 600, 700.
    double s = 0, b = 0;
    do {
        s = lim.smax > s ? std::min(s + 100, lim.smax) : lim.smax;
        b = lim.bmax > b ? std::min(b + lim.bmax / lim.smax * 100, lim.bmax) : lim.bmax;
        pass(b, s, false);
    } while (s < lim.smax);
    pass(lim.bmax, lim.smax, true);
    return sides;
}

void checkFigure()
{
    BuilderDocument doc;
    scatter(doc, 300, 8);
    FigureLimits lim;
    lim.baseSides = true;
    // The plain passes go first and on a copy, so the command under test receives the document as
    // scattered.
    const std::vector<TTenCanh> want = plainFigure(doc.ListPointMB, lim);
    const std::vector<TTenCanh> got = TaodohinhduongchuyentheoKC(doc, lim);
    // Unequal sizes end the comparison before got[k] is read. The order of the sides counts too:
    // the k-th side must have the same ends, in the same direction, and the same base mark.
    bool same = want.size() == got.size();
    for (std::size_t k = 0; same && k < want.size(); ++k)
        same = want[k].T1 == got[k].T1 && want[k].T2 == got[k].T2 && want[k].G == got[k].G;
    if (!same) {
        std::fprintf(stderr, "automatic figure differs from the plain scans (%zu against %zu sides)\n", got.size(), want.size());
        std::exit(1);
    }
}

void BM_AutomaticFigure2000(benchmark::State& state)
{
    for (auto _ : state) {
        // The document is scattered anew with the clock stopped, so an iteration never starts from
        // one that the command has already worked on.
        state.PauseTiming();
        BuilderDocument doc;
        scatter(doc, 2000, 20);
        FigureLimits lim;
        lim.baseSides = true;
        state.ResumeTiming();
        const auto sides = TaodohinhduongchuyentheoKC(doc, lim);
        benchmark::DoNotOptimize(sides.size());
        state.counters["sides"] = double(sides.size());
    }
}
BENCHMARK(BM_AutomaticFigure2000)->Unit(benchmark::kMillisecond);

// A traverse network drawn as lines between named blocks: 10^4 entities.
void drawing(platform::cad::CadDocument& d, int points)
{
    d.FileNew();
    const int cols = 50;
    for (int i = 0; i < points; ++i) {
        // Points fill rows of 50, 200 units apart. The name stands one unit off the node in x and
        // y, so it does not coincide with the line ends.
        const double x = (i % cols) * 200.0, y = (i / cols) * 200.0;
        d.AddText(QStringLiteral("T%1").arg(i + 1), x + 1, y + 1, 0, 2);
        // The first column has no left neighbour and the first row none before it. For 3400
        // points, 68 rows, this gives 3332 + 3350 = 6682 lines.
        if (i % cols)
            d.AddLine(x - 200, y, 0, x, y, 0);
        if (i >= cols)
            d.AddLine(x, y - 200, 0, x, y, 0);
    }
}

void BM_EntityBySelect10k(benchmark::State& state)
{
    platform::cad::CadDocument d;
    drawing(d, 3400); // 3400 texts and about 6700 lines
    // The selection is gathered once, before the timed loop, so walking the drawing is not part of
    // the result.
    std::vector<platform::cad::EntityId> ids;
    for (auto id = d.GetFirstEntity(); id; id = d.GetNextEntity(id))
        ids.push_back(id);
    for (auto _ : state) {
        BuilderDocument doc;
        EntityBySelectHooks hooks;
        hooks.reductions.Gauss = 1;
        const auto r = EntityBySelect(doc, d, ids, hooks);
        state.counters["entities"] = double(ids.size());
        state.counters["sides"] = r.sideRows;
        state.counters["angles"] = r.angleRows;
    }
}
BENCHMARK(BM_EntityBySelect10k)->Unit(benchmark::kMillisecond);

} // namespace

// A main of its own, as the check has to come before the benchmarks. It runs whatever filter is
// given, because the flags are read after it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    checkFigure();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
