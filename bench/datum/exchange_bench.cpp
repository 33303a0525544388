// Speed of the GPX and KML codec on 100 000 points: writing waypoints, a
// route and point placemarks joined as one polyline, and reading them back;
// and a million waypoints streamed to a GPX file from a row source and read
// back from it (bench/big_jobs.sh JOBS=gpx runs these alone for their peak
// memory, beside ogr2ogr -f GPX on the same points; by hand,
// --benchmark_repetitions=3 gives min/median/max).

#include "datum/exchange/exchange.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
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

double fewest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The big files go to BENCH_EXCHANGE_DIR when it is set, else a temporary folder.
QString bigFile(const char* name)
{
    static QTemporaryDir temp;
    const char* d = std::getenv("BENCH_EXCHANGE_DIR");
    const QString folder = d ? QString::fromLocal8Bit(d) : temp.path();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// Row i of a million: the points of the page's export (name, height, the
// coordinates written from the numbers), made as the writer asks.
TExchangeRowSource millionRows()
{
    return {1000000, [](size_t i, TExchangeRow& r) {
                r.name = QStringLiteral("Mốc %1").arg(i + 1);
                r.B = 8.5 + double(i) * 1.4e-5;
                r.L = 104.5 + double(i) * 2.5e-6;
                r.height = QStringLiteral("12.345");
            },
            [](size_t i, double& B, double& L) {
                B = 8.5 + double(i) * 1.4e-5;
                L = 104.5 + double(i) * 2.5e-6;
            }};
}

void BM_SaveGpxMillion(benchmark::State& state)
{
    const QString path = bigFile("million.gpx");
    for (auto _ : state)
        SaveGPX1(path, 1, millionRows(), TGpxOptions{});
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveGpxMillion)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->ComputeStatistics("min", fewest)->ComputeStatistics("max", most);

void BM_LoadGpxMillion(benchmark::State& state)
{
    const QString path = bigFile("million.gpx");
    if (!QFileInfo::exists(path))
        SaveGPX1(path, 1, millionRows(), TGpxOptions{});
    for (auto _ : state) {
        const TExchangeRead read = LoadfileGPX(path);
        if (read.ListLine1.size() != 1000000)
            state.SkipWithError("not every waypoint was read");
    }
}
BENCHMARK(BM_LoadGpxMillion)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->ComputeStatistics("min", fewest)->ComputeStatistics("max", most);

} // namespace

BENCHMARK_MAIN();
