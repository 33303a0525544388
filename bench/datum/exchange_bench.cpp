// Speed of the GPX and KML codec on 100 000 points: writing waypoints, a
// route and point placemarks joined as one polyline, and reading them back.

#include "datum/exchange/exchange.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace datum::exchange;

namespace {

constexpr int kPoints = 100000;

std::vector<TExchangeRow> sampleRows()
{
    std::vector<TExchangeRow> rows(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        rows[size_t(i)].name = QStringLiteral("Mốc %1").arg(i + 1);
        rows[size_t(i)].B = 8.5 + i * 1.4e-4;
        rows[size_t(i)].L = 104.5 + i * 2.5e-5;
        rows[size_t(i)].height = QStringLiteral("12.345");
    }
    return rows;
}

TKmlOptions kmlOptions()
{
    TKmlOptions o;
    o.documentName = QStringLiteral("points.kml");
    o.join = TKmlJoin::Pline;
    return o;
}

void BM_WriteGpx(benchmark::State& state)
{
    const std::vector<TExchangeRow> rows = sampleRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeGpx(rows, int(state.range(0)), TGpxOptions{}));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_WriteGpx)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WriteKml(benchmark::State& state)
{
    const std::vector<TExchangeRow> rows = sampleRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeKml(rows, kmlOptions()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_WriteKml)->Unit(benchmark::kMillisecond);

void BM_ReadGpx(benchmark::State& state)
{
    const QByteArray gpx = writeGpx(sampleRows(), int(state.range(0)), TGpxOptions{});
    for (auto _ : state)
        benchmark::DoNotOptimize(readGpx(gpx));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    state.SetBytesProcessed(int64_t(state.iterations()) * gpx.size());
}
BENCHMARK(BM_ReadGpx)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ReadKml(benchmark::State& state)
{
    const QByteArray kml = writeKml(sampleRows(), kmlOptions());
    for (auto _ : state)
        benchmark::DoNotOptimize(readKml(kml));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    state.SetBytesProcessed(int64_t(state.iterations()) * kml.size());
}
BENCHMARK(BM_ReadKml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
