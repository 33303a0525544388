// A day's merged field book: a GSI-16 file of 10^5 lines (stations every 200
// measurements, codes on every tenth point) read and converted into the
// staff-point file, beside Total Open Station parsing the same file into its
// observations. Prints both times and their ratio.

#include "coordinates/field/field_files.h"

#include "platform/core/shell_ops.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kLines = 100000;
const QString kPeer = QString(BRELKO_SOURCE_DIR) + "/bench/coordinates/tops_gsi.py";

// A word is its head and the value padded with zeros to 16 digits: w16("87...0+", 1300) gives
// "87...0+0000000000001300".
QString w16(const char* head, long long v) { return QString::fromLatin1(head) + QString::number(v).rightJustified(16, QLatin1Char('0')); }

QString gsiFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("day.gsi"));
    QByteArray text;
    text.reserve(kLines * 110);
    int block = 0, lines = 0;
    // lines counts what is written and ends the loop; i numbers stations and points, and falls
    // behind because code lines use up lines but no i.
    for (int i = 0; lines < kLines; ++i) {
        ++lines;
        // The block number has four digits and wraps from 9999 to 0000. Code lines draw from the
        // same counter, so numbering runs on through the file.
        const QString no = QStringLiteral("*11%1+").arg(++block % 10000, 4, 10, QLatin1Char('0'));
        if (i % 200 == 0) {
            text += (no + QString::number(i).rightJustified(16, QLatin1Char('0')) + u' ' + w16("25...4+", 0) + u' ' +
                     w16("84...0+", 567890456 + i) + u' ' + w16("85...0+", 2345678123LL + i) + u' ' + w16("86...0+", 12345) + u' ' +
                     w16("88...0+", 1452) + u'\n')
                        .toLatin1();
            // Station numbers are also multiples of 10, so without this a station would get a code
            // line too.
            continue;
        }
        // Multiplying by 7919 scatters the directions instead of raising them step by step. i
        // stays below kLines, so the product is under 792 million and fits an int.
        text += (no + QString::number(100000 + i).rightJustified(16, QLatin1Char('0')) + u' ' + w16("21.324+", (i * 7919) % 3600000 * 10) +
                 u' ' + w16("22.324+", 8900000 + i % 20000) + u' ' + w16("31...0+", 5000 + i % 150000) + u' ' + w16("87...0+", 1300) + u'\n')
                    .toLatin1();
        // ++lines is reached only on every tenth point and is never zero there, so it counts the
        // code line without affecting the condition.
        if (i % 10 == 0 && ++lines)
            text += (QStringLiteral("*41%1+").arg(++block % 10000, 4, 10, QLatin1Char('0')) +
                     QStringLiteral("NHA").rightJustified(16, QLatin1Char('0')) + u'\n')
                        .toLatin1();
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Seconds of the last iteration of each side, kept here for main to compare after the run; 0 means
// no time was taken.
double ours = 0, theirs = 0;

void BM_ConvertGsi(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = gsiFile(dir);
    for (auto _ : state) {
        // A clock of its own, because main needs the figure as well as the library's report. It
        // spans both conversion and writing.
        const auto t0 = std::chrono::steady_clock::now();
        const coordinates::field::Conversion c = coordinates::field::ConvertGSI(path);
        coordinates::field::WriteConversion(c);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(c.rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ConvertGsi)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TotalOpenStationGsi(benchmark::State& state)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString path = gsiFile(dir);
    for (auto _ : state) {
        const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {kPeer, path}, {}, 600s);
        // Output that is not a number gives 0, and main then prints no ratio.
        theirs = QString::fromUtf8(r.standardOutput).trimmed().toDouble();
        state.SetIterationTime(theirs);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TotalOpenStationGsi)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With --benchmark_filter one side may not have run; the check then avoids a division by zero.
    // 0.2 s against 1.0 s prints a ratio of 5.0.
    if (ours > 0 && theirs > 0)
        std::printf("GSI 10^5 lines: ours %.3f s (read, convert, write), Total Open Station %.3f s (parse only), ratio %.1f\n", ours,
                    theirs, theirs / ours);
    return 0;
}
