// Stake projects of a long route: a ".dcfx" of 10^4 stakes with 20 cross-
// section entries each (10 a side) opened and saved, and a NOVA file of
// 10^4 "POLE" lines opened (its transition search looks back once per line).

#include "coordinates/section_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kStakes = 10000;

// The file is closed on return, so a load that follows reads all of it.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

// Each stake is one "POLE" line followed by ten "L" and ten "R" lines; stake 3 is "K3" with 60 in
// the next field.
QString dcfxFile(const QTemporaryDir& dir)
{
    QByteArray t;
    t.reserve(kStakes * 400);
    for (int s = 0; s < kStakes; ++s) {
        t += "POLE\tK" + QByteArray::number(s) + "\t" + QByteArray::number(s * 20) + "\t12.5\t1800000\t0\t0\tNO\t0\r\n";
        for (const char* side : {"L", "R"})
            for (int j = 1; j <= 10; ++j)
                t += QByteArray(side) + "\t\t" + QByteArray::number(j * 1.5) + "\t12." + QByteArray::number(j) + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("route.dcfx"));
    write(path, t);
    return path;
}

QString novaFile(const QTemporaryDir& dir)
{
    QByteArray t = "SYMBOLS\r\nSYMBOLS ND TD TC NC\r\n";
    const char* codes[] = {"K", "ND", "TD", "P", "TC", "NC"};
    // The six codes repeat, numbered by round, and only "P" lines carry the curve values. s = 9
    // gives "POLE P1 180 12.5 0 300 0.4"; s = 10 gives "TC1" with "0 3.14159265358979" at the end.
    for (int s = 0; s < kStakes; ++s) {
        const char* c = codes[s % 6];
        const bool curve = s % 6 == 3;
        t += "POLE " + QByteArray(c) + QByteArray::number(s / 6) + " " + QByteArray::number(s * 20) + " 12.5 0 " +
             (curve ? "300 0.4" : "0 3.14159265358979") + "\r\n";
        t += "TARGETL -2 12.1 x\r\nTARGETR 3 12.2 x\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("route.ntd"));
    write(path, t);
    return path;
}

// Members are initialised in the order declared, so grids must stay below the three models it is
// built from. NewTDO() runs before any file is loaded.
struct Page {
    platform::GridModel stakes{9, 30}, left{4, 20}, right{4, 20};
    coordinates::TStakeGrids grids{stakes, left, right};
    Page() { grids.NewTDO(); }
};

void OpenDcfx(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dcfxFile(dir);
    for (auto _ : state) {
        // A new page for each iteration, so no open starts from the rows of the one before;
        // building the page is part of the time.
        Page p;
        coordinates::LoadFileTDTN(p.grids, path);
        benchmark::DoNotOptimize(p.stakes.rowCount());
    }
}

void SaveDcfx(benchmark::State& state)
{
    QTemporaryDir dir;
    Page p;
    // Loaded once, outside the loop: only the saving is timed, over the same output path.
    coordinates::LoadFileTDTN(p.grids, dcfxFile(dir));
    const QString out = dir.filePath(QStringLiteral("again.dcfx"));
    for (auto _ : state)
        coordinates::SaveFileTDTN(p.grids, out);
}

void OpenNova(benchmark::State& state)
{
    QTemporaryDir dir;
    // The file is made before the loop and only read inside it.
    const QString path = novaFile(dir);
    for (auto _ : state) {
        Page p;
        coordinates::LoadFileNTD(p.grids, path);
        benchmark::DoNotOptimize(p.stakes.rowCount());
    }
}

} // namespace

BENCHMARK(OpenDcfx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveDcfx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenNova)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
