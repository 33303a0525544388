// Readers whose work once grew faster than their input, on generated files of
// n, 2n, 4n and 8n items: time and peak memory per item stay flat down each
// table. Each read runs in a process of its own, so its peak starts afresh.
#include "coordinates/field/field_files.h"
#include "coordinates/project_files.h"
#include "coordinates/stake_list.h"
#include "gnss/import/reader_context.h"
#include "gnss/import/reader_gpsv.h"
#include "monitoring/displacement.h"
#include "monitoring/settlement_files.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"
#include "platform/core/run_host.h"

#include "bench/support/child_process.h"
#include "bench/support/generated_file.h"
#include "bench/support/scaling_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using bench_scaling::GeneratedFile;
using bench_scaling::writeGeneratedFile;

// The defaults are handed to inChildProcess as the fallback. A time of -1 cannot come from the
// steady clock, so such a row shows that the read gave no figures.
struct Figures {
    double seconds = -1, peakKb = 0;
};

// The table of bench/support/scaling_table.h, each read measured in a child
// process: its peak above what the program held when it forked.
template <typename Make, typename Read>
void childTable(const char* title, const char* unit, long long n, Make make, Read read)
{
    if (!bench_scaling::wanted(title))
        return;
    std::printf("\n%s\n%12s %10s %10s %10s %12s %12s\n", title, unit, "input MB", "seconds", "peak MB", "us/item",
                "peak B/item");
    // Four rows, each of twice the items: 50,000 becomes 100,000, 200,000 and 400,000. Work that
    // grows with the square of n would double the us/item from row to row.
    for (int k = 0; k < 4; ++k, n *= 2) {
        // Made in the parent, so the cost of generating it stays out of the child's time; the
        // child has it through the fork.
        const auto input = make(n);
        const Figures f = bench_child::inChildProcess<Figures>([&] {
            // The order matters: the peak is reset, then the memory in use is noted, and only then
            // does the read start. The difference at the end is what the read added, without the
            // input already held.
            bench_scaling::resetPeak();
            const long before = bench_scaling::statusKb("VmRSS:");
            const auto t0 = std::chrono::steady_clock::now();
            // What read builds is local to it, so freeing it is part of the time as well.
            read(input);
            Figures r;
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            r.peakKb = double(bench_scaling::statusKb("VmHWM:") - before);
            return r;
        }, Figures{});
        // Input MB is in millions of bytes, peak MB in units of 1024 kB. With n = 50,000, 0.05 s
        // and 10,240 kB the row shows 1.000 us/item, 10.0 MB and 209.7 B/item.
        std::printf("%12lld %10.2f %10.3f %10.1f %12.3f %12.1f\n", n, double(input.size()) / 1e6, f.seconds,
                    f.peakKb / 1024, f.seconds * 1e6 / double(n), f.peakKb * 1024 / double(n));
        // Shows the row at once and empties the buffer, so that the next child does not inherit a
        // copy of it.
        std::fflush(stdout);
    }
}

// A folder of files made by `write(folder)`, its size the files' bytes.
struct Folder {
    QString path;
    long long bytes = 0;
    size_t size() const { return size_t(bytes); }
};

// Replaces the file at path and adds its length to *total, which the folder makers point at
// Folder::bytes so that several files sum up.
void put(const QString& path, const QByteArray& bytes, long long* total)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    *total += bytes.size();
}

// Each call gets a numbered folder of its own, so a folder reader meets only the files of its own
// row. The root is static and keeps the folders on disk until the program ends.
Folder freshFolder()
{
    static QTemporaryDir root;
    static int count = 0;
    Folder f{root.filePath(QString::number(++count))};
    QDir().mkpath(f.path);
    return f;
}

// Two cycle height files of n benchmarks, the second naming them in the
// other order.
Folder cycleFolder(long long n)
{
    Folder f = freshFolder();
    QByteArray one = "Công trình\r\n01/01/2021\r\n", two = "Công trình\r\n01/02/2021\r\n";
    // For n = 3 the first file lists M0, M1, M2 and the second M2, M1, M0. Matching names by a
    // search from the top would cost about n / 2 steps each, which shows as a rising us/item.
    for (long long b = 0; b < n; ++b) {
        one += "M" + QByteArray::number(b) + "\t10.001\r\n";
        two += "M" + QByteArray::number(n - 1 - b) + "\t10.002\r\n";
    }
    put(f.path + "/CK_1.hh", one, &f.bytes);
    put(f.path + "/CK_2.hh", two, &f.bytes);
    return f;
}

// Two cycle coordinate files of n points each.
Folder oxyFolder(long long n)
{
    Folder f = freshFolder();
    QByteArray one = "Chu_ky: 1\r\n", two = "Chu_ky: 2\r\n";
    // A point's first coordinate is its number, and the second cycle adds 0.01 under the same
    // name: P2 goes from 2.0000 to 2.0100. The second file again runs backwards.
    for (long long k = 0; k < n; ++k) {
        one += "P" + QByteArray::number(k) + "\t" + QByteArray::number(k) + ".0000\t20.0000\r\n";
        two += "P" + QByteArray::number(n - 1 - k) + "\t" + QByteArray::number(n - 1 - k) + ".0100\t20.0000\r\n";
    }
    put(f.path + "/CK_1.OXY", one, &f.bytes);
    put(f.path + "/CK_2.OXY", two, &f.bytes);
    return f;
}

// One cycle coordinate file naming n cycles of two points.
Folder oxyCycles(long long n)
{
    Folder f = freshFolder();
    QByteArray t;
    // The same two names return in every cycle, so it is the cycles that grow and not the points.
    // M1 moves by 1 a cycle, from 0.0000 in cycle 1 to 2.0000 in cycle 3, while M3 stays put.
    for (long long s = 0; s < n; ++s)
        t += "Chu_ky: " + QByteArray::number(s + 1) + "\r\nM1\t" + QByteArray::number(s) + ".0000\t1.0000\r\nM3\t10.0000\t2.0000\r\n";
    put(f.path + "/CK_1.OXY", t, &f.bytes);
    return f;
}

GeneratedFile gtsStream(long long n)
{
    // The stream is one run of text without line ends. After a short block the next "d" and "_,"
    // come only in the closing "+Z" block, so a reader that looked for them from each short block
    // would scan the whole rest every time.
    return writeGeneratedFile(QStringLiteral("stream.gt6"), n,
                              "_'A1_)1.550_+B1_ R+12345m0900000+0000000d+00012t00+00037_,1.300_", [n](long long k) {
                                  // the second half lacks its "d" and "_,"
                                  return k < n / 2 ? "+P" + QByteArray::number(k) + "_ ?+00010000m0893000+0450000d+00010t00+00037_,1.500_"
                                                   : "+Q" + QByteArray::number(k) + "_ ?+00010000m0893000+0450000_";
                              },
                              "+Z_ ?+00020000m0900000+0900000d+00020t00+00037_,1.500_");
}

// n known points come first, then n - 1 setups that chain them, since setup k names both Q(k+1)
// and Q(k). For n = 3 the setups are "Q1 Q0" and "Q2 Q1", each with one R line, so every name used
// is among the points.
GeneratedFile exportSetups(long long n)
{
    QByteArray points;
    for (long long k = 0; k < n; ++k)
        points += "Q" + QByteArray::number(k) + " " + QByteArray::number(1000 + k) + " 2000 10 *\r\n";
    return writeGeneratedFile(QStringLiteral("setups.xyz"), n - 1, points, [](long long k) {
        return "Q" + QByteArray::number(k + 1) + " Q" + QByteArray::number(k) + " 1.5\r\nR" + QByteArray::number(k) + " "
               + QByteArray::number(1001 + k) + " 2100 12.2\r\n";
    });
}

GeneratedFile iniKeys(long long n)
{
    return writeGeneratedFile(QStringLiteral("keys.ini"), n, "[Big]\r\n",
                              [](long long k) { return "K" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\r\n"; });
}

// An INI file of one key, then n lines, empty and of one word in turn.
GeneratedFile iniFlood(long long n)
{
    // Odd lines are empty and even ones hold a word without "=", so the flood adds no key to the
    // single A.
    return writeGeneratedFile(QStringLiteral("flood.ini"), n, "[S]\r\nA=1\r\n",
                              [](long long k) { return QByteArray(k % 2 ? "\r\n" : "w\r\n"); });
}

// A self-describing staff point file: a known point, a station, then n
// lines, a point every hundredth and the others empty or of one word.
GeneratedFile staffFlood(long long n)
{
    return writeGeneratedFile(QStringLiteral("flood.slk"), n, "K1 1000 2000 10\r\n* K1 K2 1.5\r\n", [](long long k) {
        if (k % 100 == 0)
            return "P" + QByteArray::number(k) + " 1.5 25.3 123.4530 90.1520\r\n";
        return QByteArray(k % 2 ? "\r\n" : "w\r\n");
    });
}

GeneratedFile gpsvReport(long long n)
{
    // The number in the data file name takes seven values in mixed order: k = 0 to 6 give 1500,
    // 1520, 1540, 1560, 1510, 1530, 1550, and k = 7 starts again. The baselines thus fall into
    // seven groups that are interleaved in the file.
    return writeGeneratedFile(QStringLiteral("report.txt"), n, "GPSurvey 2.35 network report\r\n\r\n", [](long long k) {
        return "From Station: A" + QByteArray::number(k) + "\r\nData file: A" + QByteArray::number(k) + "__"
               + QByteArray::number(1500 + (k * 37 % 7) * 10) + ".dat\r\nTo Station: B" + QByteArray::number(k)
               + "\r\nBaseline Components (m): dx " + QByteArray::number(k) + " dy 1 dz 2\r\n\r\n";
    });
}

// A ".cdn" of n points moved over three cycles: its table and diagrams.
struct CdnText {
    // Handed over in memory and not as a file. The size is counted in UTF-8 bytes, to compare with
    // the tables that read files.
    QString text;
    size_t size() const { return size_t(text.toUtf8().size()); }
};

CdnText cdnPoints(long long n)
{
    QString t = QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\n");
    for (long long k = 0; k < n; ++k)
        t += QStringLiteral("P%1\t%2\t100\t%3\t100.01\t%4\t100.02\r\n").arg(k).arg(1000 + k).arg(1000.01 + double(k)).arg(1000.02 + double(k));
    return CdnText{t};
}

// An older stake table of n stakes beside section grids of 200 rows.
struct StakeTable {
    // Holds only the count, as the grid itself is filled inside the read; 16 bytes a stake is a
    // nominal size for the input column.
    long long n = 0;
    size_t size() const { return size_t(n) * 16; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Made before the first fork and kept to the end of main, so each child starts with it in
    // place.
    platform::ScriptedDialogs dialogs;
    childTable("Cycle height folder, two files", "benchmarks", 50000, cycleFolder, [](const Folder& f) {
        monitoring::SettlementDocument d;
        monitoring::ReadCycleFolder(d, f.path);
    });
    const auto readOxy = [](const Folder& f) {
        monitoring::DisplacementDocument d;
        monitoring::ReadOxyFolder(d, f.path);
    };
    childTable("Cycle coordinate folder, two files", "points", 50000, oxyFolder, readOxy);
    childTable("Cycle coordinate file of many cycles", "cycles", 2500, oxyCycles, readOxy);
    childTable("Displacement diagrams", "points", 2500, cdnPoints, [](const CdnText& t) {
        monitoring::DisplacementDocument d;
        monitoring::LoadCdnText(d, t.text);
        const std::vector<monitoring::Tdatcdn> list = monitoring::GetValues(d);
        // dMax is taken from the list and stored in d before DrawVectors, which is given both.
        d.dMax = monitoring::GetdMax(list);
        platform::cad::CadDocument cad;
        monitoring::MakeLayers(cad);
        // A refusal is caught inside the child, so the row still gets its time and peak.
        try {
            monitoring::DrawVectors(cad, d, list);
        } catch (const platform::Failure&) {
            // more objects than a drawing takes: refused before drawing (the row's time is the refusal's)
        }
    });
    childTable("Topcon field stream, half its blocks short", "blocks", 25000, gtsStream,
          [](const GeneratedFile& f) { coordinates::field::ConvertGTS(f.path); });
    childTable("Instrument export of many setups", "setups", 25000, exportSetups, [](const GeneratedFile& f) {
        // Seeded alike for each row, so the rows differ in their input and not in the seed.
        coordinates::field::ExportRandom random(7);
        coordinates::field::BuildRaw(f.path, coordinates::field::ExportOptions{}, random);
    });
    childTable("INI file of one section, every key read", "keys", 50000, iniKeys, [](const GeneratedFile& f) {
        platform::IniFile ini(f.path);
        // Every key is looked up by name, so a search through the section for each would show as a
        // rising time per key. The section is asked for as "big" though the file has "[Big]", and
        // -1 is the default for a key not found.
        for (const QString& key : ini.keys(QStringLiteral("Big")))
            ini.readInteger(QStringLiteral("big"), key, -1);
    });
    childTable("INI file flooded with empty and one-word lines", "lines", 500000, iniFlood, [](const GeneratedFile& f) {
        platform::IniFile ini(f.path);
        ini.readInteger(QStringLiteral("s"), QStringLiteral("a"), -1);
    });
    childTable("Staff point file flooded with empty and one-word lines", "lines", 500000, staffFlood,
               [](const GeneratedFile& f) {
                   // Both grids start with 20 rows however long the file is, so any growth of
                   // theirs falls within the measured time.
                   platform::GridModel known(6, 20), obs(11, 20);
                   coordinates::LoadFiletoadodiemmiaK(known, obs, f.path);
               });
    childTable("GPSurvey report, baselines by shift", "baselines", 1000, gpsvReport, [](const GeneratedFile& f) {
        gnss_report::TGnssOptions o;
        // The options are filled before the report files and the context are built from them.
        // These three and the host are declared ahead of ctx and so outlive it.
        o.Efolder = QFileInfo(f.path).absolutePath();
        o.FileName = f.path;
        gnss_import::TReportFiles files(o.Efolder);
        platform::RunHost host;
        gnss_import::TReaderContext ctx(o, host, files);
        gnss_report::TGnssResults r;
        gnss_import::DocKLGPSV(ctx, r);
    });
    childTable("Older stake table into stake records", "stakes", 25000, [](long long n) { return StakeTable{n}; },
          [](const StakeTable& t) {
              // Columns come first, then rows. Row 0 is left for headings, so n stakes need n + 1
              // rows and run from 1 to n.
              platform::GridModel stakes(7, int(t.n) + 1), left(4, 200), right(4, 200), curves(9, 2);
              coordinates::TStakeGrids grids(stakes, left, right);
              grids.kind = coordinates::ProjectKind::TwoSideStakes;
              coordinates::SetTwoSideStakeColumns(stakes);
              grids.NewTDO();
              // Set again after NewTDO, so that the n + 1 rows are there for the cells whatever
              // that call left.
              stakes.setRowCount(int(t.n) + 1);
              for (int r = 1; r <= int(t.n); ++r) {
                  // Stake r is named "K" and r and stands at 10 * r: K1 at 10, K2 at 20. This
                  // filling is timed along with the conversion, and it too grows evenly with n.
                  stakes.setCell(1, r, QStringLiteral("K%1").arg(r));
                  stakes.setCell(2, r, QString::number(10 * r));
              }
              coordinates::LoadFileNenPDF(grids, curves);
          });
    return 0;
}
