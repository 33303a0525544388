// Drawing engine speed: DXF read and write of 10^6 entities beside ogrinfo
// reading the same file, picking and window selection, and a full redraw.

#include "big_drawing.h"

#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_raster_export.h"
#include "platform/cad/ui/cad_renderer.h"
#include "platform/cad/view3d.h"
#include "platform/core/file_io.h"
#include "platform/core/shell_ops.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace platform::cad;
using cadbench::buildBig;
using cadbench::kEntities;
using cadbench::kSide;

namespace {

// Builds and writes the file on the first call, then returns the same path. The folder is a
// static, so it outlives the benchmarks and the comparison at the end of main, and is removed when
// the program exits. The document used to write it is freed at once.
QString bigFile()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/cadbench-XXXXXX"));
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("big.dxf"));
        CadDocument d;
        buildBig(d);
        platform::writeFileAtomically(path, writeDxf(d, {DxfVersion::R2000}));
    }
    return path;
}

// One drawing shared by the write, pick, window, redraw and projection benchmarks. A benchmark
// that added or removed entities here would change what the later ones measure. It is held by a
// pointer that is not deleted, so the exit does not spend time destroying 10^6 entities.
CadDocument& bigDoc()
{
    static CadDocument* d = [] {
        auto* doc = new CadDocument;
        buildBig(*doc);
        return doc;
    }();
    return *d;
}

} // namespace



static void BM_WriteDxf(benchmark::State& state)
{
    // Fetched ahead of the loop, so a first call that has to build the drawing is not timed.
    CadDocument& d = bigDoc();
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray out = writeDxf(d, {DxfVersion::R2000});
        bytes = size_t(out.size());
        benchmark::DoNotOptimize(out.constData());
    }
    // The size is that of the last pass, multiplied by the number of passes; this holds because
    // each pass writes the same drawing.
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_ReadDxf(benchmark::State& state)
{
    // The bytes are in memory before the loop, so the timing covers parsing and filling the
    // document but not the disk. Freeing the document at the end of each pass is timed too.
    QByteArray bytes;
    platform::readFile(bigFile(), &bytes);
    for (auto _ : state) {
        CadDocument d;
        QString error;
        // The count is compared as well, so a read that reports success but loses entities still
        // fails the benchmark.
        if (!readDxf(bytes, d, &error) || d.CountEntities() != kEntities)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same file read whole by GDAL's DXF driver (feature count forces a full read).
static void BM_OgrinfoReadSameFile(benchmark::State& state)
{
    using namespace std::chrono_literals;
    // Asked for before the loop, because the first call may have to build and write the file.
    const QString path = bigFile();
    for (auto _ : state) {
        // This time includes starting the process and its own reading of the file, which
        // BM_ReadDxf leaves out.
        const auto r = platform::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), path}, {}, 600s);
        if (r.exitCode != 0)
            state.SkipWithError("ogrinfo failed");
    }
    state.SetBytesProcessed(int64_t(QFileInfo(path).size()) * state.iterations());
}
// The work is done in a child process, which this process's CPU time does not show, so the rate is
// computed from the wall time.
BENCHMARK(BM_OgrinfoReadSameFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

static void BM_Pick(benchmark::State& state)
{
    CadDocument& d = bigDoc();
    d.pick(0, 0, 1);  // builds the index
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, kSide);
    int hits = 0;
    for (auto _ : state) {
        hits += d.pick(u(rng), u(rng), 0.5) != 0;
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

static void BM_WindowSelection(benchmark::State& state)
{
    CadDocument& d = bigDoc();
    std::mt19937 rng(9);
    // The start stops 200 short of the side so that the window stays inside the drawing: at most
    // 9800 + 200 = 10000 across and 9800 + 150 = 9950 up.
    std::uniform_real_distribution<double> u(0, kSide - 200);
    size_t found = 0;
    for (auto _ : state) {
        Box w;
        const double x = u(rng), y = u(rng);
        w.add(x, y);
        w.add(x + 200, y + 150);  // about 0.03% of the area: ~300 entities
        // The argument 0 or 1 becomes the selection's flag, so the two runs time both modes over
        // the same sequence of windows.
        found += d.selectWindow(w, state.range(0) != 0).size();
    }
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_WindowSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_RedrawExtents(benchmark::State& state)
{
    CadDocument& d = bigDoc();
    CadViewport v;
    v.width = 1600;
    v.height = 1000;
    v.zoomToBox(d.GetExtentRect());
    // The argument 1 keeps the whole drawing in view; 10, 30 and 100 zoom in about its centre, at
    // 5000, 5000.
    if (state.range(0) > 1) v.zoomAbout(double(state.range(0)), kSide / 2, kSide / 2);
    QImage img;
    RenderStats st = CadRenderer::render(img, d, v);  // the index is built by the first one
    for (auto _ : state)
        st = CadRenderer::render(img, d, v);
    // These come from the last redraw. The viewport does not change inside the loop, so they
    // describe one redraw and are not sums.
    state.counters["drawn"] = st.drawn;
    state.counters["dots"] = st.dots;
}
BENCHMARK(BM_RedrawExtents)->Arg(1)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The SE isometric of 10^6 entities: projecting them once, then each redraw.
static void BM_IsometricProject(benchmark::State& state)
{
    CadDocument& d = bigDoc();
    CadDocument shown;
    for (auto _ : state)
        projectDrawing(d, presetProjection(ViewPreset::SEIsometric), shown);
    state.counters["entities"] = shown.CountEntities();
}
BENCHMARK(BM_IsometricProject)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_IsometricRedraw(benchmark::State& state)
{
    // Projected once, in a static's initialiser, because the library may call this function
    // several times while it settles the number of iterations. The render before the loop keeps
    // first-time work out of the timing.
    static CadDocument* shown = [] {
        auto* s = new CadDocument;
        projectDrawing(bigDoc(), presetProjection(ViewPreset::SEIsometric), *s);
        return s;
    }();
    CadViewport v;
    v.width = 1600;
    v.height = 1000;
    v.zoomToBox(shown->GetExtentRect());
    QImage img;
    CadRenderer::render(img, *shown, v);
    for (auto _ : state)
        CadRenderer::render(img, *shown, v);
}
BENCHMARK(BM_IsometricRedraw)->Unit(benchmark::kMillisecond);

// 10^5 entities on an A1 sheet (841 x 594 mm) at 300 dpi, PNG and its world file.
static void BM_RasterA1At300Dpi(benchmark::State& state)
{
    static CadDocument* d = [] {
        auto* doc = new CadDocument;
        cadbench::buildLines(*doc, 100000);
        return doc;
    }();
    const Box b = d->GetExtentRect();
    RasterRequest r;
    r.window = b;
    // fitted on the sheet, landscape
    r.pixelSize = std::max((b.maxX - b.minX) / (841 / 25.4 * 300), (b.maxY - b.minY) / (594 / 25.4 * 300));
    static QTemporaryDir dir;
    RasterResult res;
    for (auto _ : state)
        rasterizeDrawing(*d, r, dir.filePath(QStringLiteral("a1.png")), &res);
    state.counters["width"] = res.width;
    state.counters["height"] = res.height;
}
BENCHMARK(BM_RasterA1At300Dpi)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    // Has to come before the application object, which chooses its platform plugin when
    // constructed. Offscreen lets the renderers run without a display, and it replaces any value
    // already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // the two readers of the same file, side by side
    QByteArray bytes;
    // Loaded before the timer starts, which also creates the file if the benchmarks chosen on the
    // command line did not need it. Our time is therefore parsing alone, while ogrinfo's below
    // includes its start and its reading.
    platform::readFile(bigFile(), &bytes);
    QElapsedTimer t;
    t.start();
    CadDocument d;
    readDxf(bytes, d);
    const double ours = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    using namespace std::chrono_literals;
    platform::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), bigFile()}, {}, 600s);
    const double theirs = double(t.nsecsElapsed()) / 1e9;
    // The last figure is a ratio of times: 2 s for ours and 6 s for ogrinfo print 3.0, so above 1
    // our reader was the faster.
    std::printf("DXF of %d entities, %.1f MB: our reader %.2f s (%.0f MB/s), ogrinfo %.2f s, ogrinfo/ours = %.1f\n",
                d.CountEntities(), bytes.size() / 1e6, ours, bytes.size() / 1e6 / ours, theirs, theirs / ours);
    return 0;
}
