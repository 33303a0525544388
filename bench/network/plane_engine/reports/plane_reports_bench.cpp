// Writing the reports of a large cadastral network: 2000 new points and two
// fixed points, four observations per point (two angles, two distances), one
// reciprocal row per side, and the closure lists of the checks.

#include "network/plane_engine/reports/adjusted_coordinate_report.h"
#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "platform/core/dialogs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace plane_engine::reports;

namespace {

// Fills the data of an already adjusted network by formula, without running an adjustment, and
// times turning it into reports. The network is built once per benchmark, before the timed loop.
// The two adjustment report benchmarks work on a new copy in each pass, while the coordinate
// report reads the same constant data every time. One benchmark stops at the document in memory,
// which separates the cost of building it from that of writing the file.
plane_engine::SharedAdjustmentData network(int newPoints, bool vietnameseNames)
{
    plane_engine::SharedAdjustmentData d;
    const int fixed = 2;
    d.NewCount = d.FigureNewCount = newPoints;
    d.FixedCount = fixed;
    d.PointCount = newPoints + fixed;
    // The lists count from 1, so each gets n + 1 entries and entry 0 is only filler.
    const int n = d.PointCount;
    d.PointName.assign(n + 1, QString());
    d.PointX.assign(n + 1, 0);
    d.PointY.assign(n + 1, 0);
    d.PointH.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        d.PointName[i] = (vietnameseNames ? QStringLiteral("Mốc ") : QStringLiteral("P")) + QString::number(i);
        d.PointX[i] = 1200000.0 + 37.123 * i;
        // Y repeats every 97 points and stays between 550000 and about 552868, while X grows
        // steadily with the number.
        d.PointY[i] = 550000.0 + 29.877 * (i % 97);
        // Every third point gets height 0, so the report meets both zero and non-zero heights.
        d.PointH[i] = (i % 3) ? 12.0 + 0.01 * i : 0.0;
    }
    // The fixed points are the last two numbers: with 2000 new points, n is 2002 and they are 2001
    // and 2002.
    d.FixedX = {0, d.PointX[n - 1], d.PointX[n]};
    d.FixedY = {0, d.PointY[n - 1], d.PointY[n]};
    d.PointErrorX.assign(n + 1, 0.004);
    d.PointErrorY.assign(n + 1, 0.005);
    // Agrees with the two errors above: the root of 0.004² + 0.005² is about 0.0064.
    d.PointErrorP.assign(n + 1, 0.0064);

    const int angles = 2 * newPoints, distances = 2 * newPoints;
    d.AngleCount = angles;
    d.DistanceCount = distances;
    // Sizes a list for numbering from 1 and gives every entry the same value; the loops below then
    // overwrite the point numbers.
    auto sized = [](auto& list, int count, auto value) { list.assign(count + 1, value); };
    sized(d.AngleLeft, angles, 0);
    sized(d.AngleMiddle, angles, 0);
    sized(d.AngleRight, angles, 0);
    sized(d.AngleDeg, angles, 123);
    sized(d.AngleMin, angles, 5);
    sized(d.AngleSec, angles, 9.123);
    sized(d.AngleReduction, angles, 0.41);
    sized(d.AngleResidualText, angles, QStringLiteral("    1.20"));
    sized(d.AngleAdjustedText, angles, QStringLiteral("  123 05 10.32"));
    for (int k = 1; k <= angles; ++k) {
        // Two angles share each station: k = 1 and 2 give station 1 with left 2 and right 3, and k
        // = 4000 gives station 2000 with 2001 and 2002.
        const int m = (k - 1) / 2 + 1;
        d.AngleLeft[k] = m % n + 1;
        d.AngleMiddle[k] = m;
        d.AngleRight[k] = (m + 1) % n + 1;
    }
    sized(d.DistanceFrom, distances, 0);
    sized(d.DistanceTo, distances, 0);
    sized(d.DistanceGridValue, distances, 141.4214);
    sized(d.DistanceHeightCorrection, distances, -0.0021);
    sized(d.DistanceGridCorrection, distances, 0.0003);
    sized(d.DistanceResidualText, distances, QStringLiteral("   0.002"));
    sized(d.DistanceAdjustedText, distances, QStringLiteral("  141.420"));
    for (int k = 1; k <= distances; ++k) {
        d.DistanceFrom[k] = (k - 1) / 2 + 1;
        // Odd k aims two points ahead and even k one: k = 1 is 1 to 3, k = 2 is 1 to 2. The start
        // never passes n - 2, so the largest target is n itself; with fewer than two fixed points
        // it would run past the lists.
        d.DistanceTo[k] = d.DistanceFrom[k] % n + 1 + (k % 2);
    }
    d.ReciprocalCount = distances;
    sized(d.ReciprocalFromName, distances, QStringLiteral("P1"));
    sized(d.ReciprocalToName, distances, QStringLiteral("P2"));
    sized(d.ReciprocalDistanceText, distances, QStringLiteral("  141.421"));
    sized(d.ReciprocalMsText, distances, QStringLiteral("  0.004"));
    sized(d.ReciprocalRatioText, distances, QStringLiteral("1/ 35400        "));
    sized(d.ReciprocalAzimuthText, distances, QStringLiteral("   45 00 00.00"));
    sized(d.ReciprocalMaText, distances, QStringLiteral("  3.21"));
    for (int k = 1; k <= 7; ++k)
        d.AccuracySummaryText[k] = QStringLiteral("(P1 - P2) = 1/ 17500");
    // One line for every ten new points, 200 for 2000, each already a complete RTF paragraph.
    for (int r = 0; r < newPoints / 10; ++r)
        d.ClosureChecklist << QStringLiteral("\\pard\\plain\\fs24 Route %1: fs = 0.012 (m) T = 1/ 25400\\par").arg(r);
    d.ProjectName = QStringLiteral("Lưới địa chính xã Hòa Bình");
    d.ReportDate = QStringLiteral("05/09/2024");
    return d;
}

void adjustmentReport(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    PlaneReportSettings settings;
    settings.documentPath = dir.filePath("Luoi.mb");
    settings.languageItem = int(state.range(1));
    // Language item 0 goes with the accented names, any other item with plain ASCII ones.
    const auto prepared = network(int(state.range(0)), settings.languageItem == 0);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = prepared; // the report empties the prepared texts
        state.ResumeTiming();
        const SaveOutcome out = WritePlaneAdjustmentReport(data, settings, data.FigureNewCount);
        // SkipWithError does not leave the loop body, so the size below is still read in this
        // pass.
        if (!out.written())
            state.SkipWithError("report not written");
        bytes = QFileInfo(out.path).size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
// The arguments are the number of new points and the language item.
BENCHMARK(adjustmentReport)->Args({2000, 0})->Args({2000, 1})->Args({200, 0})->Args({500, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// The document alone, and its bytes, without the file.
void adjustmentDocument(benchmark::State& state)
{
    PlaneReportSettings settings;
    settings.languageItem = 0;
    const auto prepared = network(int(state.range(0)), true);
    // The second argument is a switch here, not a language: 0 times building the document only, 1
    // adds turning it into bytes. The difference between the two runs at 2000 points is the cost
    // of that conversion.
    const bool bytes = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = prepared;
        state.ResumeTiming();
        const ReportDocument document = BuildPlaneAdjustmentReport(data, settings, data.FigureNewCount);
        if (bytes)
            benchmark::DoNotOptimize(document.toBytes().size());
    }
}
BENCHMARK(adjustmentDocument)->Args({2000, 0})->Args({2000, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// The clock is never paused, as there is no copy to prepare, and each pass writes to the same
// path, so later passes meet the file of the one before.
void coordinateReport(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    PlaneReportSettings settings;
    const auto data = network(int(state.range(0)), true);
    for (auto _ : state) {
        const SaveOutcome out = WriteAdjustedCoordinateReport(data, settings, dir.filePath("Luoi_THTD.rtf"));
        benchmark::DoNotOptimize(out.status);
    }
}
BENCHMARK(coordinateReport)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
