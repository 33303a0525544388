// The detail-point computation on 10^5 observations (heights, grid
// reduction), and beside it the same survey computed by numpy, both timed in
// the same run. Target: under 1 s for ours.

#include "coordinates/detail_points.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/shell_ops.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// One survey in two forms: the grids our computation reads, and the same values as tab-separated
// text for the Python script. Grid cells are filled from column 1 and row 1.
struct Survey {
    platform::GridModel known{6, 2};
    platform::GridModel obs{11, 2};
    QString oracleInput;
};

// A random angle as degrees, minutes and seconds run together: 85.5126 degrees gives 85, 30 and
// 45.3, so "853045.3". Minutes and seconds are padded with zeros, since their place in the text is
// all that separates them.
QString packed(std::mt19937& gen, double lo, double hi)
{
    std::uniform_real_distribution<double> u(lo, hi);
    const double deg = u(gen);
    const int d = int(deg), m = int((deg - d) * 60);
    // Cut down to a tenth, not rounded, so the seconds stop at 59.9 and never become 60.0.
    const double s = std::floor(((deg - d) * 60 - m) * 600) / 10;
    return QString::number(d) + QString::number(m).rightJustified(2, u'0') + QString::number(s, 'f', 1).rightJustified(4, u'0');
}

void makeSurvey(Survey& s, int observations)
{
    // The fixed seed gives each benchmark the same survey for the same count, which is what makes
    // the times comparable.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 1);
    const int knownCount = 100, perStation = 250;
    s.known.setRowCount(knownCount + 2);
    for (int i = 0; i < knownCount; ++i) {
        const QString x = QString::number(1200000 + 5000 * u(gen), 'f', 3), y = QString::number(560000 + 5000 * u(gen), 'f', 3);
        const QString h = QString::number(5 + 50 * u(gen), 'f', 3);
        const QStringList row{QStringLiteral("K%1").arg(i), x, y, h};
        for (int c = 0; c < 4; ++c)
            s.known.setCell(c + 1, i + 1, row[c]);
        s.oracleInput += QStringLiteral("K\t") + row.join(u'\t') + u'\n';
    }
    // Rounded up, so a last, partly filled station still gets its row: 100000 observations make
    // 400 stations and a grid of 100402 rows. The 2 extra rows are row 0 and an empty one at the
    // end.
    const int stations = (observations + perStation - 1) / perStation;
    s.obs.setRowCount(observations + stations + 2);
    int r = 1, n = 0;
    for (int st = 0; n < observations; ++st) {
        // Each station takes the next known point as its second one, wrapping round: station 99
        // uses K99 and K0.
        const QString a = QStringLiteral("K%1").arg(st % knownCount), b = QStringLiteral("K%1").arg((st + 1) % knownCount);
        const QString hi = QString::number(1.3 + 0.3 * u(gen), 'f', 3), reading = packed(gen, 0, 360);
        const QStringList row{QStringLiteral("*"), a, b, hi, reading};
        for (int c = 0; c < 5; ++c)
            s.obs.setCell(c + 1, r, row[c]);
        ++r;
        s.oracleInput += QStringLiteral("S\t%1\t%2\t%3\t%4\n").arg(a, b, hi, reading);
        // n counts observations only, while r also counts the station rows, so the two drift apart
        // by one per station. The second condition ends the last station early when the count is
        // reached.
        for (int k = 0; k < perStation && n < observations; ++k, ++n, ++r) {
            // The braces fix the order of the random draws from left to right, so the values do
            // not depend on the compiler's choice of argument order.
            const QStringList o{QStringLiteral("P%1").arg(n), packed(gen, 0, 360), QString::number(5 + 495 * u(gen), 'f', 3),
                                packed(gen, 80, 100), QString::number(1.2 + u(gen), 'f', 3), QStringLiteral("CODE")};
            for (int c = 0; c < 6; ++c)
                s.obs.setCell(c + 1, r, o[c]);
            // The sixth field, the code, goes to the grid only; the script's line carries the
            // first five.
            s.oracleInput += QStringLiteral("O\t") + o.mid(0, 5).join(u'\t') + u'\n';
        }
    }
}

// These numbers must follow the order in which makeSurvey fills an observation row, counted from
// 1.
coordinates::ColumnRoles sixColumns()
{
    coordinates::ColumnRoles r;
    r.pt = 1;
    r.ha = 2;
    r.sd = 3;
    r.va = 4;
    r.ht = 5;
    r.de = 6;
    return r;
}

void BM_ComputeDetailPoints(benchmark::State& state)
{
    Survey s;
    // The survey is made outside the loop; the timed part is the computation together with its
    // result file, written to the same path each time.
    makeSurvey(s, int(state.range(0)));
    QTemporaryDir dir;
    coordinates::DetailOptions o;
    o.correction = 1;
    plane_engine::SharedAdjustmentData data;
    for (auto _ : state) {
        const auto r = coordinates::ComputeDetailPoints(s.known, s.obs, sixColumns(), o, dir.filePath(QStringLiteral("b.slk")), data);
        benchmark::DoNotOptimize(r.points);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeDetailPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same without writing the result file: the computation and the grid alone.
void BM_ComputeDetailPointsNoFile(benchmark::State& state)
{
    Survey s;
    makeSurvey(s, int(state.range(0)));
    coordinates::DetailOptions o;
    o.correction = 1;
    plane_engine::SharedAdjustmentData data;
    for (auto _ : state) {
        const auto r = coordinates::ComputeDetailPoints(s.known, s.obs, sixColumns(), o, QStringLiteral("b.slk"), data, false);
        benchmark::DoNotOptimize(r.points);
    }
}
BENCHMARK(BM_ComputeDetailPointsNoFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// numpy on the same survey (the same generator), timed by the script itself.
void BM_NumpyDetailPoints(benchmark::State& state)
{
    using namespace std::chrono_literals;
    Survey s;
    makeSurvey(s, int(state.range(0)));
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.txt")));
    in.open(QIODevice::WriteOnly);
    in.write(s.oracleInput.toUtf8());
    // Closed before the script starts, so that the other process finds the whole text on disk.
    in.close();
    double total = 0;
    for (auto _ : state) {
        const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                            {QString(BRELKO_SOURCE_DIR) + "/tests/fixtures/coordinates/survey_oracle.py",
                                             QStringLiteral("detail"), in.fileName(), dir.filePath(QStringLiteral("out.txt")),
                                             QStringLiteral("0.9999"), QStringLiteral("1"), QStringLiteral("1")},
                                            {}, 300s);
        const double seconds = QString::fromUtf8(r.standardOutput).trimmed().toDouble();
        // The iteration counts as the seconds the script printed, not as the life of the whole
        // Python process.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // The mean of the script's times over the iterations.
    state.counters["numpy_s"] = total / double(state.iterations());
}
BENCHMARK(BM_NumpyDetailPoints)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

// Written by hand instead of BENCHMARK_MAIN so that a QCoreApplication exists while the benchmarks
// run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
