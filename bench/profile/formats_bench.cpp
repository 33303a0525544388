// The older and foreign formats of the profile page on a 50 km road: 2,500
// stakes 20 m apart, 40 points a side. The files are generated as text; each
// reader fills a fresh document, each writer writes the document read. The
// levelling tables are written for 7,500 readings.
#include "profile/editor/foreign_files.h"
#include "profile/editor/levelling.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/profile_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace profile;

namespace {

// This also sizes the levelling tables, which get 3 * 2500 + 1 = 7,501 rows, so a change here
// alters their two benchmarks as well.
constexpr int kStakes = 2500;
constexpr int kPoints = 40;

// Truncate lets the same path be written again from the start; if the open fails, nothing is
// written and the caller isn't told.
void write(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

// k counts from 1, so stake 1 gives "0.00" and stake 2,500 gives "49980.00".
QString lt(int k) { return QString::number(20.0 * (k - 1), 'f', 2); }

// One pass over the stakes builds the seven texts side by side, so the section files agree on
// stakes and points a side. The folder is deleted with the object, so the paths hold only while it
// lives.
struct Files {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    Files()
    {
        QString dpf = QString::number(kStakes) + "\r\n", dc3, pair, sd, ltecDpf, ltec, listing;
        listing = "Project: road\r\nStation       Offset     Elevation      Description\r\n";
        for (int k = 1; k <= kStakes; ++k) {
            const QString name = QStringLiteral("K%1").arg(k), h = QString::number(10 + 0.01 * k, 'f', 2);
            dpf += name + "\t" + lt(k) + "\t" + h + "\t0.000\t\r\n";
            dc3 += name + "\r\n1.45\r\n";
            // The widths are minimums: "20.00" just fills its 5 characters, "49980.00" takes 8
            // uncut, and the height is padded on the left to 14, which keeps the two numbers
            // apart.
            pair += QStringLiteral("%1%2 %3\r\n").arg(lt(k), 5).arg(h, 14).arg(name);
            sd += lt(k) + "\r\nS EG\r\n";
            ltecDpf += lt(k) + " " + h + " " + name + "\r\n";
            ltec += lt(k) + "\r\n";
            listing += "1+" + QString::number(20.0 * (k - 1), 'f', 2) + "\r\nExisting Ground\r\n";
            for (int side : {-1, 1}) {
                for (int p = kPoints; p >= 1; --p) {
                    // p falls from 40 to 1; q follows it on the left and is 41 - p on the right.
                    // The offsets therefore rise from -60.00 to -1.50 and then from 1.50 to 60.00,
                    // with no sorting needed.
                    const int q = side < 0 ? p : kPoints + 1 - p;
                    const QString o = QString::number(side * q * 1.5, 'f', 2), e = QString::number(10 + 0.02 * q, 'f', 2);
                    sd += QStringLiteral("%1%2\r\n").arg(o, 3).arg(e, 14);
                    ltec += o + " " + e + "\r\n";
                    listing += o + " " + e + (q % 5 == 0 ? " bo" : "") + "\r\n";
                    // These distances carry no sign, so a row's side shows in its place: left
                    // rows, a blank line, then right rows.
                    if (side < 0)
                        dc3 += QStringLiteral("%1\t%2\t89.5\r\n").arg(q * 1.5).arg(1.4 + 0.007 * q);
                }
                // The centre goes in after the left pass and before the right one, which keeps the
                // offsets rising through 0; it takes the stake's own height.
                if (side < 0) {
                    dc3 += "\r\n";
                    sd += QStringLiteral("%1%2\r\n").arg("0.00", 3).arg(h, 14);
                    ltec += "0 " + h + "\r\n";
                    listing += "0.00 " + h + "\r\n";
                }
            }
            // The right side runs outwards from 1.5 to 60, whereas the left rows above run inwards
            // from 60 to 1.5.
            for (int p = 1; p <= kPoints; ++p)
                dc3 += QStringLiteral("%1\t%2\t90.5\r\n").arg(p * 1.5).arg(1.4 + 0.007 * p);
            sd += "E\r\n";
        }
        dpf += "0\r\n";
        // This table shares its base name with road.dc3, the one path BM_ReadDc3 hands over, so
        // rename the two together.
        write(path("road.dpf"), dpf);
        write(path("road.dc3"), dc3);
        write(path("pair.dpf"), pair);
        write(path("pair.prn"), sd);
        write(path("l.dpf"), ltecDpf);
        write(path("l.ltec"), ltec);
        write(path("sd.prn"), listing);
    }
};

Files& files()
{
    static Files f;
    return f;
}

std::unique_ptr<ProfileDocument> fresh()
{
    // The model document is made once and kept, so later calls pay for NewDocumentLike alone.
    static const ProfileDocument start;
    return NewDocumentLike(start);
}

template <typename Read>
void timeRead(benchmark::State& state, Read read)
{
    for (auto _ : state) {
        // Making and freeing the document falls inside the timing of each read. The fault list is
        // new as well, so no pass inherits entries from the one before.
        auto d = fresh();
        ReadFaults f;
        read(*d, &f);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

void BM_ReadDc3(benchmark::State& state)
{
    timeRead(state, [](ProfileDocument& d, ReadFaults* f) { LoadFileDCX(d, files().path("road.dc3"), f); });
}

void BM_ReadSoftDeskExtended(benchmark::State& state)
{
    timeRead(state, [](ProfileDocument& d, ReadFaults* f) { LoadFileSDMR(d, files().path("pair.dpf"), files().path("pair.prn"), f); });
}

void BM_ReadLtec(benchmark::State& state)
{
    timeRead(state, [](ProfileDocument& d, ReadFaults* f) { LoadFileLTec(d, files().path("l.dpf"), files().path("l.ltec"), f); });
}

void BM_ReadSoftDeskListing(benchmark::State& state)
{
    timeRead(state, [](ProfileDocument& d, ReadFaults* f) { LoadFileSoftDesk(d, files().path("sd.prn"), f); });
}

std::unique_ptr<ProfileDocument> readPair()
{
    auto d = fresh();
    LoadFileSDMR(*d, files().path("pair.dpf"), files().path("pair.prn"), nullptr);
    return d;
}

void BM_ReadNtd(benchmark::State& state)
{
    // Files doesn't make this file, so it is written here from the pair, before the loop and so
    // outside the timing.
    SaveToFileNTD(*readPair(), files().path("road.ntd"), 2);
    timeRead(state, [](ProfileDocument& d, ReadFaults* f) { LoadFileNTD(d, files().path("road.ntd"), f); });
}

void BM_WriteDc3(benchmark::State& state)
{
    // The document is read once before the loop; each pass then writes over the same output file.
    auto d = fresh();
    LoadFileDCX(*d, files().path("road.dc3"), nullptr);
    for (auto _ : state)
        SaveFileDCX(*d, files().path("w.dc3"), 3);
}

void BM_WriteNtd(benchmark::State& state)
{
    auto d = readPair();
    for (auto _ : state)
        SaveToFileNTD(*d, files().path("w.ntd"), 2);
}

void BM_WriteSoftDeskExtended(benchmark::State& state)
{
    auto d = readPair();
    for (auto _ : state)
        SaveToFileSDMR(*d, files().path("w_S.dpf"), files().path("w_S.prn"));
}

std::unique_ptr<platform::GridModel> levellingTable(bool detail)
{
    // Columns come first, then rows; the extra row is row 0, which the loop below leaves alone.
    auto g = std::make_unique<platform::GridModel>(detail ? 7 : 8, 3 * kStakes + 1);
    detail ? ShowDCCT(*g) : ShowDCTQ(*g);
    for (int r = 1; r < g->rowCount(); ++r) {
        g->setCell(1, r, QStringLiteral("K%1").arg(r));
        // The remainders keep the readings to four digits: column 2 stays within 1000 to 1899 and
        // column 3 within 1100 to 1899.
        g->setCell(2, r, QString::number(1000 + r % 900));
        g->setCell(3, r, QString::number(1100 + r % 800));
    }
    // The first reading gets the starting height. It sits one column further right in the detail
    // table, which has a side-shot column before the fore reading.
    g->setCell(detail ? 5 : 4, 1, QStringLiteral("10.000"));
    return g;
}

void BM_WriteLevellingDetail(benchmark::State& state)
{
    auto g = levellingTable(true);
    for (auto _ : state)
        SaveFileDCCT(*g, files().path("w_ct.prn"));
}

void BM_WriteLevellingGeneral(benchmark::State& state)
{
    auto g = levellingTable(false);
    for (auto _ : state)
        SaveFileDCTQ(*g, files().path("w_tq.prn"));
}

} // namespace

BENCHMARK(BM_ReadDc3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSoftDeskExtended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLtec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSoftDeskListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDc3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSoftDeskExtended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLevellingDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLevellingGeneral)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The library takes its own flags, such as the filter, out of argv here, so this must precede
    // the run.
    benchmark::Initialize(&argc, argv);
    files(); // the files are written before any timing
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
