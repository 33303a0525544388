// A monitoring project of 40 cycles and 2000 benchmarks: the folder of cycle
// height files read into the grids, and the charts by benchmark, by cycle and
// by axis processed and drawn; the displacement table and diagrams of 500
// points in 20 cycles.
#include "monitoring/displacement.h"
#include "monitoring/settlement_charts.h"
#include "monitoring/settlement_files.h"
#include "platform/cad/document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>

using namespace monitoring;

namespace {

// Also serves as the number of axes in ChartsBench, so changing it changes that case too.
constexpr int kCycles = 40;
constexpr int kBenchmarks = 2000;

// Writes the files at the first call and returns the same path afterwards, so the benchmarks share
// one folder, which QTemporaryDir removes when the program ends.
const QString& folder()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        for (int k = 1; k <= kCycles; ++k) {
            QString text = QStringLiteral("Công trình\r\n") + DateToText(44200 + 10 * k) + QStringLiteral("\r\n");
            // Benchmarks sink at seven different rates, 0.0002 to 0.0014 a cycle: M8 in cycle 40
            // stands at 10.08 - 0.0002 * 40 * 2 = 10.064. The width of 13 puts spaces before the
            // number, which the reader has to accept.
            for (int b = 0; b < kBenchmarks; ++b)
                text += QStringLiteral("M%1\t%2\r\n").arg(b).arg(10 + b * 0.01 - 0.0002 * k * (1 + b % 7), 13, 'f', 6);
            QFile f(dir.filePath(QStringLiteral("CK_%1.hh").arg(k)));
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        }
        written = true;
    }
    static const QString path = dir.path();
    return path;
}

void ReadCycleFolderBench(benchmark::State& state)
{
    for (auto _ : state) {
        SettlementDocument d;
        ReadCycleFolder(d, folder());
        benchmark::DoNotOptimize(d.GridDC.rowCount());
    }
}
BENCHMARK(ReadCycleFolderBench)->Unit(benchmark::kMillisecond);

void ChartsBench(benchmark::State& state)
{
    SettlementDocument base;
    ReadCycleFolder(base, folder());
    const auto kind = ChartKind(state.range(0));
    long long entities = 0;
    for (auto _ : state) {
        // Each round gets a freshly read document, prepared while the clock is stopped, so no
        // round sees what an earlier run left in it.
        state.PauseTiming();
        SettlementDocument d;
        ReadCycleFolder(d, folder());
        d.chart = kind;
        d.CBoxVetren1dothi = state.range(1) != 0;
        if (kind == ChartKind::Axis) {
            // 40 axes of 2000 points: settlement and distance along the axis.
            d.PEditTruc = kCycles;
            d.GridT.setRowCount(kBenchmarks + 2);
            ArrangeGrids(d);
            for (int a = 0; a < kCycles; ++a)
                for (int p = 0; p < kBenchmarks; ++p) {
                    // Axis a takes three columns from 1 + 3 * a: name, settlement, distance. The
                    // last axis, 39, uses columns 118 to 120; points start at row 2, hence the row
                    // count of kBenchmarks + 2.
                    d.GridT.setCell(1 + 3 * a, p + 2, QStringLiteral("P%1").arg(p));
                    d.GridT.setCell(2 + 3 * a, p + 2, QString::number(-std::sin(p * 0.01) * 20, 'f', 2));
                    d.GridT.setCell(3 + 3 * a, p + 2, QString::number(p * 5));
                }
        }
        state.ResumeTiming();
        // From here the clock runs: processing, drawing and counting the entities, as well as
        // releasing the document and the drawing.
        const SettlementRun run = VeBieudoData(d);
        platform::cad::CadDocument cad;
        DrawSettlementCharts(cad, run);
        entities = cad.CountEntities();
    }
    state.counters["entities"] = double(entities);
}
// The first number is cast to ChartKind and the second sets CBoxVetren1dothi; kind 1 is the one
// run both ways.
BENCHMARK(ChartsBench)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Unit(benchmark::kMillisecond);

void DisplacementBench(benchmark::State& state)
{
    DisplacementDocument d;
    // Column 1 holds the names and columns 2 to 41 a pair for each of the 20 cycles; 500 points
    // follow from row 2.
    d.GridTD.setColumnCount(2 + 2 * 20);
    d.GridTD.setRowCount(502);
    d.cycles.clear();
    for (int k = 0; k < 20; ++k) {
        SetPairHeader(d.GridTD, 2 + 2 * k, QString::number(k + 1));
        d.cycles.append(QString::number(k + 1));
    }
    for (int p = 0; p < 500; ++p) {
        d.GridTD.setCell(1, p + 2, QStringLiteral("P%1").arg(p));
        for (int k = 0; k < 20; ++k) {
            // The movement grows with the cycle and differs by point: P4 has gone 0.0005 * 19 * 4
            // = 0.038 in the first coordinate by the last cycle, while points whose number divides
            // by 15 do not move at all.
            d.GridTD.setCell(2 + 2 * k, p + 2, QString::number(1000 + p + 0.0005 * k * (p % 5), 'f', 4));
            d.GridTD.setCell(3 + 2 * k, p + 2, QString::number(2000 + p - 0.0003 * k * (p % 3), 'f', 4));
        }
    }
    // Called once the cycle list and the grid are filled, and before the first GetValues.
    SelectCycles(d);
    d.filename = QStringLiteral("/tmp/bench.cdn");
    long long entities = 0;
    for (auto _ : state) {
        const std::vector<Tdatcdn> list = GetValues(d);
        // The largest value is taken from the list just read and stored in d before SetTyle and
        // DrawVectors are handed d, so this order has to stay.
        d.dMax = GetdMax(list);
        SetTyle(d);
        benchmark::DoNotOptimize(SaveKQLines(d, list));
        platform::cad::CadDocument cad;
        MakeLayers(cad);
        DrawVectors(cad, d, list);
        entities = cad.CountEntities();
    }
    state.counters["entities"] = double(entities);
}
BENCHMARK(DisplacementBench)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
