// The ".vmc" conversion of a 50 km road: 2,500 stations 20 m apart, a curve
// every 25 stations, 40 points a side, listed from left to right. Timed:
// reading the ".vmc", writing ".ntd", ".tdt" and ".tdd", reading the ".ntd"
// into a fresh document.
#include "profile/editor/nova_files.h"
#include "profile/editor/vmc_file.h"

#include "common/a_string_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace profile;

namespace {

constexpr int kStations = 2500;
constexpr int kPoints = 40;

// Writes the road into dir and returns its path, which is good only as long as dir lives. Lines
// starting with "!" open the blocks: stations, curves, one block of points for each station, and
// the end.
QString road(const QTemporaryDir& dir)
{
    QString t = "!,1\r\n";
    for (int k = 1; k <= kStations; ++k)
        t += QStringLiteral("%1,%2,0,%3,,K%1,0,%4,%5,,C\r\n")
                 .arg(k)
                 .arg(20.0 * (k - 1), 0, 'f', 3)
                 .arg(10 + 0.01 * k, 0, 'f', 3)
                 .arg(2100000 + 20.0 * k, 0, 'f', 3)
                 .arg(500000 + 5.0 * k, 0, 'f', 3);
    t += "!,3\r\n";
    // Gives 99 curves, c = 1 to 99. The first is put at 20 * 24 - 30 = 450, which is 30 before
    // station 25 at 480, and carries that station's coordinates.
    for (int c = 1; c * 25 < kStations; ++c)
        t += QStringLiteral("D%1,P,%2,1700000,500,0,%3,,,%4,%5\r\n")
                 .arg(c)
                 .arg(20.0 * (c * 25 - 1) - 30, 0, 'f', 3)
                 .arg(60.0, 0, 'f', 3)
                 .arg(2100000 + 20.0 * c * 25, 0, 'f', 3)
                 .arg(500000 + 5.0 * c * 25, 0, 'f', 3);
    for (int k = 1; k <= kStations; ++k) {
        const QString h = QString::number(10 + 0.01 * k, 'f', 3);
        t += QStringLiteral("!,8,%1\r\n").arg(k);
        // Counting p down lists the left side from -60.00 to -1.50; the centre and the right side
        // follow, so offsets rise through all 81 rows. Every fifth left point has the code "MEP".
        for (int p = kPoints; p >= 1; --p)
            t += QStringLiteral("%1,%2,%3\r\n").arg(-1.5 * p, 0, 'f', 2).arg(10 + 0.02 * p, 0, 'f', 3).arg(p % 5 ? "" : "MEP");
        t += "0," + h + "\r\n";
        for (int p = 1; p <= kPoints; ++p)
            t += QStringLiteral("%1,%2\r\n").arg(1.5 * p, 0, 'f', 2).arg(10 - 0.02 * p, 0, 'f', 3);
    }
    t += "!,101\r\n";
    const QString path = dir.filePath(QStringLiteral("road.vmc"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(t.toUtf8());
    return path;
}

// Each iteration converts into a new document with the earlier targets removed, both done while
// the clock is stopped. The document is freed at the end of the loop body, after timing resumed,
// so its release is counted.
void BM_ConvertVmc(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = road(dir);
    static const ProfileDocument start;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& t : VmcTargets(path))
            QFile::remove(t);
        auto d = NewDocumentLike(start);
        state.ResumeTiming();
        ReadFaults f;
        LoadFileVMC(*d, path, &f);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

// The parts: the conversion in memory, and the ".ntd" it wrote read alone.
void BM_ConvertVmcLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = road(dir);
    aStringList lines;
    lines.LoadFromFile(path);
    // The lines are loaded once beforehand, so neither reading nor writing files is in this time.
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertVMC(lines, path).ntd.size());
}

void BM_ReadConvertedNtd(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = road(dir);
    static const ProfileDocument start;
    {
        auto d = NewDocumentLike(start);
        LoadFileVMC(*d, path, nullptr);
    }
    for (auto _ : state) {
        // Making the document is timed here, unlike in BM_ConvertVmc. The read relies on
        // VmcTargets listing the ".ntd" first.
        auto d = NewDocumentLike(start);
        LoadFileNTD(*d, VmcTargets(path)[0], nullptr);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

} // namespace

BENCHMARK(BM_ConvertVmc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertVmcLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConvertedNtd)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The application object is made before any benchmark runs and outlives them all, which is why
    // main is written out here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
