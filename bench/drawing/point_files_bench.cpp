// Point files into and out of drawings: 10^5 points plotted from a point
// file (load, grid, blocks), 10^5 point blocks exported, 10^6 vertices
// exported; each beside ezdxf doing the same, timed by its own script.

#include "drawing/point_blocks.h"
#include "drawing/point_export.h"
#include "drawing/point_plotting.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/grid_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kPoints = 100000;
const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
const QString kPeer = QString(BRELKO_SOURCE_DIR) + "/bench/drawing/ezdxf_point_files.py";

// Writes one line per point into dir and returns the path. The caller must keep dir alive while
// the path is in use, because QTemporaryDir deletes its contents when destroyed. For i = 401 the
// line starts "402 2345002.500 545002.500 10.169". The file is closed when f goes out of scope, so
// the text is complete on disk before a reader opens it.
QString pointFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("points.xyz"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int i = 0; i < kPoints; ++i)
        text += QStringLiteral("%1 %2 %3 %4 cột điện\n")
                    .arg(i + 1)
                    .arg(2345000 + (i / 400) * 2.5, 0, 'f', 3)
                    .arg(545000 + (i % 400) * 2.5, 0, 'f', 3)
                    .arg(10 + (i % 97) * 0.013, 0, 'f', 3)
                    .toUtf8();
    f.write(text);
    return path;
}

// Runs the Python script with the given arguments and returns the seconds it prints as its sole
// output. Text that does not parse as a number gives 0.
double peer(const QStringList& args)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{kPeer} + args, {}, 600s);
    return QString::fromUtf8(r.standardOutput).trimmed().toDouble();
}

// The input file is written once, before the loop. Each iteration then times the whole path:
// loading the file into the grid, and drawing the grid's rows as blocks into an empty document.
void BM_PlotPointFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = pointFile(dir);
    for (auto _ : state) {
        // Grid and document are made anew each time, so no rows or blocks pile up across
        // iterations; their construction and destruction are timed.
        platform::GridModel grid(6, 2);
        platform::cad::CadDocument doc;
        drawing::PointFile file;
        drawing::LoadPointFile(path, grid, &file);
        drawing::TPointPlotter p;
        p.supportFolder = kSupport;
        benchmark::DoNotOptimize(p.PlotPointBlocks(doc, grid, {0, 2, 3, 4, 5}, drawing::PlotSettings{},
                                                   QStringLiteral("Point.dwg"), QStringLiteral("DiemBD")));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlotPointFile)->Iterations(3)->Unit(benchmark::kMillisecond);

// Uses the same generated text as BM_PlotPointFile, so both sides work on identical points. The
// iteration time is what the script reports, not how long its process lives.
void BM_EzdxfPlotPointFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = pointFile(dir);
    for (auto _ : state)
        state.SetIterationTime(peer({QStringLiteral("plot"), path}));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_EzdxfPlotPointFile)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Lays out the same positions and heights as pointFile, with the second coordinate changing
// fastest. Both export benchmarks call it, so they start from equal drawings.
void fillBlocks(platform::cad::CadDocument& doc)
{
    doc.AddBlockFile(kSupport + QStringLiteral("/POINT.dxf"));
    for (int i = 0; i < kPoints; ++i)
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 2345000 + (i / 400) * 2.5,
                                        545000 + (i % 400) * 2.5, 10 + (i % 97) * 0.013, 2, 0, QString::number(i + 1),
                                        QStringLiteral("cột điện"), 3);
}

void BM_ExportPointBlocks(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    fillBlocks(doc);
    // Collected once, outside the loop, so the time covers the export and the writing of its file.
    // The scope belongs to this document, which must stay unchanged while it is used.
    const auto scope = drawing::AllEntities(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            drawing::ExportPointBlocks(doc, scope, QStringLiteral("point"), dir.filePath(QStringLiteral("o.xyz"))).lines);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ExportPointBlocks)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EzdxfExportPointBlocks(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    fillBlocks(doc);
    const QString dxf = dir.filePath(QStringLiteral("p.dxf"));
    // The script cannot read the document in memory, so the drawing is handed over as a DXF file.
    // Writing that file happens before the loop and is not timed.
    platform::cad::writeDxfFile(dxf, doc);
    for (auto _ : state)
        state.SetIterationTime(peer({QStringLiteral("export"), dxf, dir.filePath(QStringLiteral("o.xyz"))}));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_EzdxfExportPointBlocks)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ExportVertices(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    // One polyline holds all the vertices, in rows of 1000 one unit apart. Index 1001, for
    // example, gives 545001, 2345001 and height 10.403.
    platform::cad::Entity e;
    e.type = platform::cad::EntityType::Polyline;
    // The vertices must exist before the loop, which sets them by index rather than appending.
    e.v.resize(1'000'000);
    for (size_t i = 0; i < e.v.size(); ++i)
        e.v.setVertex(i, {545000 + double(i % 1000), 2345000 + double(i / 1000), 10 + (i % 97) * 0.013, 0, 0, 0});
    // Moved, to spare a copy of a million vertices; e must not be used after this.
    doc.addEntity(std::move(e));
    const auto scope = drawing::AllEntities(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(drawing::ExportVertexPoints(doc, scope, dir.filePath(QStringLiteral("v.xyz"))).lines);
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_ExportVertices)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN so that a QCoreApplication exists before the first
// benchmark and outlives the last. It takes argc by reference, so Qt may remove its own options
// before the library parses the rest.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
