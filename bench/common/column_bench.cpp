// Loading a 100 MB point file and reading four columns of every line, beside
// a plain std::getline + strtod loop over the same file.

#include "common/a_string_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Builds the file on the first call and returns the same path afterwards, so the benchmarks share
// one file. dir is declared before path because the lambda needs the folder; its destructor
// removes the folder at exit.
const QString& pointFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("points.txt");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        qint64 written = 0;
        int i = 0;
        // The size is checked once per chunk of 10000 lines, so the file ends a little above 100
        // MB. i runs on across chunks and keeps the names unique.
        while (written < 100LL * 1000 * 1000) {
            chunk.clear();
            for (int k = 0; k < 10000; ++k, ++i) {
                char line[96];
                // For i = 1 the line is "P1  2300000.173  560001.370  10.011  mốc": five columns,
                // the last one not ASCII. Lines stay far below 96 bytes, so n is the full length.
                const int n = std::snprintf(line, sizeof line, "P%d  %.3f  %.3f  %.3f  mốc\r\n", i,
                                            2300000.0 + i * 0.173, 560000.0 + (i % 9973) * 1.37, 10.0 + (i % 997) * 0.011);
                chunk.append(line, n);
            }
            f.write(chunk);
            written += chunk.size();
        }
        // f is closed by its destructor as the lambda returns, so the data is flushed before a
        // benchmark opens the path or fileSize() asks for it.
        return p;
    }();
    return path;
}

qint64 fileSize() { return QFile(pointFile()).size(); }

void BM_LoadPointFile(benchmark::State& state)
{
    // Taken before the loop, so that making the file is not timed.
    const QString path = pointFile();
    for (auto _ : state) {
        aStringList list;
        list.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
// Real time makes the bytes per second a wall-clock rate.
BENCHMARK(BM_LoadPointFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadFourColumns(benchmark::State& state)
{
    aStringList list;
    list.LoadFromFile(pointFile());
    int64_t reads = 0;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < list.Count(); ++i) {
            benchmark::DoNotOptimize(list.GetString(i, 0));
            sum += list.GetDouble(i, 1) + list.GetDouble(i, 2) + list.GetDouble(i, 3);
        }
        benchmark::DoNotOptimize(sum);
        // One text and three numbers per line; 4LL makes the product 64-bit.
        reads += 4LL * list.Count();
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_ReadFourColumns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadFourNumbers(benchmark::State& state)
{
    aStringList list;
    list.LoadFromFile(pointFile());
    int64_t reads = 0;
    for (auto _ : state) {
        double sum = 0;
        // Column 3 is read twice to keep four reads a line, so the item rate compares directly
        // with BM_ReadFourColumns.
        for (int i = 0; i < list.Count(); ++i)
            sum += list.GetDouble(i, 1) + list.GetDouble(i, 2) + list.GetDouble(i, 3) + list.GetDouble(i, 3);
        benchmark::DoNotOptimize(sum);
        reads += 4LL * list.Count();
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_ReadFourNumbers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadAndReadFourColumns(benchmark::State& state)
{
    for (auto _ : state) {
        // A new list each time, so its construction and release are timed with the load, as the
        // stream and its line are in BM_GetlineStrtod.
        aStringList list;
        list.LoadFromFile(pointFile());
        double sum = 0;
        for (int i = 0; i < list.Count(); ++i) {
            benchmark::DoNotOptimize(list.GetString(i, 0));
            sum += list.GetDouble(i, 1) + list.GetDouble(i, 2) + list.GetDouble(i, 3);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_LoadAndReadFourColumns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The plain loop: getline, split on blanks, strtod. It knows neither the
// encodings nor the column rule; it is the floor to compare with.
void BM_GetlineStrtod(benchmark::State& state)
{
    const std::string path = pointFile().toStdString();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        double sum = 0;
        int64_t lines = 0;
        while (std::getline(in, line)) {
            char* p = line.data();
            // strtok cuts the line in place, and the nullptr calls below continue in it. "\r" is a
            // separator because getline on a binary stream leaves it at the end. The fifth column
            // is never asked for.
            char* name = std::strtok(p, " \t\r");
            benchmark::DoNotOptimize(name);
            for (int k = 0; k < 3; ++k)
                if (char* t = std::strtok(nullptr, " \t\r"))
                    sum += std::strtod(t, nullptr);
            ++lines;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_GetlineStrtod)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
