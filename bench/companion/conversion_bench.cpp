// Speed of Vostel's page "Chuyển bản vẽ": a DXF drawing of 10^6 entities
// opened, carried from VN2000 105°00' 3° to VN2000 105°45' 3° and written
// anew; a degree-5 fit of 500 common points; a batch of 20 drawings of 10^4
// entities through the page's run button. bench/companion/peers.sh runs these
// pinned to two cores with peak memory, beside ogr2ogr with the same PROJ
// pipeline and numpy's least squares.
//
// The drawings are made once per process in BENCH_COMPANION_DIR (default: a
// temporary folder) so that a peer can read the same files.

#include "companion/drawing_conversion.h"
#include "companion/page_jobs.h"

#include "bench/support/sample_drawing.h"
#include "datum/drawing_transform.h"
#include "datum/plane_fit.h"
#include "platform/cad/document.h"
#include "platform/cad/entity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

namespace cad = platform::cad;

double fewest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

QString benchFolder()
{
    static std::unique_ptr<QTemporaryDir> temp;
    if (const char* d = std::getenv("BENCH_COMPANION_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(d));
        return QString::fromLocal8Bit(d);
    }
    if (!temp)
        temp = std::make_unique<QTemporaryDir>();
    return temp->path();
}

// The drawing of `n` entities as a DXF, written once.
QString drawingFile(int n, const QString& name)
{
    const QString path = QDir(benchFolder()).filePath(name);
    if (!QFile::exists(path)) {
        cad::CadDocument doc;
        bench_drawing::fillSampleDrawing(doc, n);
        doc.FileSaveAs(path);
    }
    return path;
}

void BM_DrawingConverted(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString plan = drawingFile(n, QStringLiteral("plan_%1.dxf").arg(n));
    const datum::TTransformControls c;  // VN2000 105°00' 3° to VN2000 105°45' 3°
    for (auto _ : state) {
        // what the page's run does with a drawing: open it, write it anew
        cad::CadDocument doc;
        if (!doc.FileOpen(plan)) {
            state.SkipWithError("the drawing did not open");
            return;
        }
        benchmark::DoNotOptimize(companion::TransformDrawing(doc, plan, c, nullptr));
    }
    state.counters["entities"] = n;
}
BENCHMARK(BM_DrawingConverted)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", fewest)
    ->ComputeStatistics("max", most);

void BM_CommonPointFitDegree5(benchmark::State& state)
{
    const int n = int(state.range(0));
    datum::TPlaneFit points;
    for (int i = 0; i < n; ++i) {
        // a grid of 10 km with a smooth distortion of a few metres
        const double x = 2290000 + (i % 25) * 400 + (i % 7) * 3.1, y = 495000 + (i / 25) * 500 + (i % 11) * 2.3;
        const double u = (x - 2295000) / 5000, v = (y - 500000) / 5000;
        points.addPoint(x, y, x + 12.5 + 0.8 * u * u * u - 0.3 * u * v + 0.05 * std::pow(v, 5),
                        y - 7.25 + 0.6 * v * v - 0.2 * u * u * v + 0.04 * std::pow(u, 4) * v);
    }
    datum::FitOptions o;
    o.model = datum::FitModel::Affine5;
    for (auto _ : state) {
        datum::TPlaneFit fit = points;
        datum::Danhgiadochinhxac(fit, o);
        benchmark::DoNotOptimize(fit.m0);
    }
}
BENCHMARK(BM_CommonPointFitDegree5)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ComputeStatistics("min", fewest)
    ->ComputeStatistics("max", most);

void BM_BatchOfDrawings(benchmark::State& state)
{
    const int files = int(state.range(0)), n = int(state.range(1));
    QStringList batch;
    for (int k = 0; k < files; ++k)
        batch << drawingFile(n, QStringLiteral("batch_%1_%2.dxf").arg(n).arg(k));
    for (auto _ : state) {
        cad::CadDocument shown;
        QString shownName;
        companion::JobWindow w;
        w.open = [&](const QString& path) {
            shownName = path;
            return shown.FileOpen(path);
        };
        w.drawingShown = [] { return true; };
        w.fileName = [&] { return shownName; };
        companion::TPageJobs jobs(w);
        jobs.setJob(companion::kPageCad, [&](companion::JobRun& run) {
            const datum::TTransformControls c;
            run.output = companion::TransformDrawing(shown, run.drawing, c, nullptr,
                                                     [&run](int) { return !run.stopRequested(); });
        });
        jobs.BatchFileList = batch;
        jobs.ButtonStop1Click();
        if (jobs.Fnt.isEmpty()) {
            state.SkipWithError("the batch wrote nothing");
            return;
        }
    }
    state.counters["drawings"] = files;
}
BENCHMARK(BM_BatchOfDrawings)->Args({20, 10000})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ComputeStatistics("min", fewest)
    ->ComputeStatistics("max", most);

} // namespace
