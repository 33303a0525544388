// 10^5 survey points inserted as POINT blocks, then read back: the plotting
// of a point file rests on the inserts.

#include "drawing/point_blocks.h"

#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

namespace {

// Shared by the filling loop and the items count of both benchmarks, so their rates are per point.
constexpr int kPoints = 100000;

// Both benchmarks use this, one as the timed work and the other as preparation. The POINT block
// file has to be loaded first, which is why loadBlock precedes it in each.
void fill(drawing::CadDocument& doc)
{
    for (int i = 0; i < kPoints; ++i)
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 2345000 + (i % 400) * 2.5, 545000 + (i / 400) * 2.5,
                                        10 + (i % 97) * 0.013, 1, 0, QString::number(i + 1), QStringLiteral("cột điện"), 2);
}

void loadBlock(drawing::CadDocument& doc)
{
    doc.AddBlockFile(QString(BRELKO_SOURCE_DIR) + "/resources/Support/POINT.dxf");
}

void BM_InsertSurveyPointBlock(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the document and loading the block file stay outside the time, as does freeing
        // the document below. The inserts and one entity count remain.
        state.PauseTiming();
        auto doc = std::make_unique<drawing::CadDocument>();
        loadBlock(*doc);
        state.ResumeTiming();
        fill(*doc);
        benchmark::DoNotOptimize(doc->CountEntities());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_InsertSurveyPointBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadSurveyPointBlocks(benchmark::State& state)
{
    // Filled once before the loop, so the inserts are not part of the reading time.
    drawing::CadDocument doc;
    loadBlock(doc);
    fill(doc);
    for (auto _ : state) {
        // New arrays per iteration, so a read never starts with the results of the one before;
        // their allocation is timed too.
        drawing::SurveyPointArrays a;
        benchmark::DoNotOptimize(drawing::ReadSurveyPointBlocks(&doc, a));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ReadSurveyPointBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
