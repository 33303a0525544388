// The automatic closure routes on a levelling network of 2000 points and
// 4000 height differences: a 17 x 17 grid of junction points joined by lines
// of three set-up points, most sections measured out and back, and short
// spurs; five fixed points. The routes come in the scan order of the search.
#include "network/levelling/levelling_routes.h"

#include <benchmark/benchmark.h>

namespace {

levelling::LevellingRouteInput network()
{
    levelling::LevellingRouteInput in;
    const int n = 17, k = 3;
    const auto junction = [](int i, int j) { return QStringLiteral("N%1_%2").arg(i).arg(j); };
    std::vector<std::pair<QString, QString>> sections;
    int point = 0;
    const auto line = [&](const QString& a, const QString& b) {
        QString prev = a;
        for (int s = 0; s < k; ++s) {
            const QString p = QStringLiteral("P%1").arg(++point);
            sections.emplace_back(prev, p);
            prev = p;
        }
        sections.emplace_back(prev, b);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (j + 1 < n)
                line(junction(i, j), junction(i, j + 1));
            if (i + 1 < n)
                line(junction(i, j), junction(i + 1, j));
        }
    in.observations = sections;
    // Back measurements of most sections, then spurs to side points.
    const int spurs = 2000 - (n * n + point);
    const int back = 4000 - int(sections.size()) - spurs;
    for (int s = 0; s < back; ++s)
        in.observations.emplace_back(sections[std::size_t(s)].second, sections[std::size_t(s)].first);
    for (int s = 0; s < spurs; ++s)
        in.observations.emplace_back(QStringLiteral("P%1").arg(1 + 7 * s), QStringLiteral("S%1").arg(s));
    in.known = {junction(0, 0), junction(0, n - 1), junction(n - 1, 0), junction(n - 1, n - 1), junction(n / 2, n / 2)};
    in.maxRoutePoints = 30;
    in.passLimit = 2;
    return in;
}

void BM_LevellingRoutes(benchmark::State& state)
{
    const levelling::LevellingRouteInput in = network();
    const levelling::RouteSearchHost host;
    std::size_t routes = 0;
    for (auto _ : state) {
        const auto found = levelling::FindLevellingRoutes(in, host);
        routes = found.size();
        benchmark::DoNotOptimize(routes);
    }
    state.counters["observations"] = double(in.observations.size());
    state.counters["routes"] = double(routes);
}
BENCHMARK(BM_LevellingRoutes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
