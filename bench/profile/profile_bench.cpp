// The profile page on a long road: 50 km with a cross section every 20 m
// (2,500 stakes, 40 points a side), read, computed and written in the
// current (.dcfx, .dcx3) and the 3.22 (.dpf + .dcf) formats, the change of
// the current stake that refills the section grids, the operations on the
// whole stake list (stakes added at 10 m, the reversal, the height shift put
// in and taken out) and the five chainage-offset exports.
#include "profile/editor/chainage_exports.h"
#include "profile/editor/chainage_operations.h"
#include "profile/editor/height_shift.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/section_computations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace profile;

namespace {

// Row 0 and list entry 0 aren't road stakes, so tables are sized kStakes + 1 and loops start at 1.
constexpr int kStakes = 2500;
constexpr int kPoints = 40;

// Builds the road in memory through the editor's own calls, with staff readings if measured is
// true and with distances and heights if not. The order matters: layout and grids first, then the
// empty stakes, then each stake's cells and sections.
std::unique_ptr<ProfileDocument> road(bool measured)
{
    auto d = std::make_unique<ProfileDocument>();
    d->settings.sComboBox1 = 2; // layout 3: staff readings with vertical angles
    ShowTNCC(*d, d->TNTCGrid);
    ShowTNCC(*d, d->TNPCGrid);
    d->GridTracdoc.setRowCount(kStakes + 1);
    ShowTD(*d);
    // Adding stops at 2,501 entries, so that ListTDTN[k] and grid row k mean the same stake for k
    // from 1 to 2,500.
    while (d->stakeCount() < kStakes + 1)
        AddNew(*d);
    for (int k = 1; k <= kStakes; ++k) {
        auto& g = d->GridTracdoc;
        g.setCell(kColTen, k, QStringLiteral("K%1").arg(k));
        g.setCell(kColLt, k, QString::number(20 * (k - 1)));
        g.setCell(kColH, k, QString::number(10 + 0.01 * k, 'f', 2));
        // The name, chainage and height cells must be set before this call, which takes row k into
        // the stake.
        GetRowValues(*d, k);
        // The reference is taken after the list has reached its full size, so no later growth can
        // move the stake from under it.
        TTDTN& s = d->ListTDTN[size_t(k)];
        for (bool left : {true, false}) {
            // This is a reference to the stake's own rows, so filling it needs no copy back. Both
            // sides get the same points.
            StoredRows& rows = ProfileDocument::storedRows(s, left, measured);
            rows.clear();
            // Stored rows keep the grid's heading row at index 0, so point p lands at index p. The
            // grids must have been set up by ShowTNCC before this copy.
            rows.push_back(d->sideGrid(left, measured).rowCells(0));
            for (int p = 1; p <= kPoints; ++p) {
                // The two kinds hold distance differently: a measured row has the running distance
                // p * 1.5, which reaches 60 at point 40, while a plain row has 1.50 each time, the
                // step from the point before.
                if (measured)
                    rows.push_back({QString::number(p), QString::number(p * 1.5), QString::number(1400 + p * 7), "8950",
                                    p == 1 ? "1450" : "", p % 5 == 0 ? "bờ" : "", ""});
                else
                    rows.push_back({QString::number(p), "1.50", QString::number(10 + 0.02 * p, 'f', 2), p % 5 == 0 ? "bờ" : ""});
            }
        }
        // Called once both sides are filled.
        MarkCrossSection(*d, k);
    }
    return d;
}

struct Files {
    QTemporaryDir dir;
    Files()
    {
        auto h = road(false);
        SaveFileTDTN(*h, dir.filePath("road.dcfx"));
        // The .dpf and .dcf must keep one base name, because the reader of this pair is given the
        // .dpf path alone.
        SaveFileDPF(*h, dir.filePath("road.dpf"));
        SaveFileDCF(*h, dir.filePath("road.dcf"));
        auto m = road(true);
        SaveFileDCXX(*m, dir.filePath("road.dcx3"), 3);
    }
};

// Built on the first call and kept until the program ends. Calling it first from a timed loop
// would add the making of two roads to that pass.
Files& files()
{
    static Files f;
    return f;
}

std::unique_ptr<ProfileDocument> fresh()
{
    // A model document is made on each call, so the read benchmarks also time this one and its
    // release.
    ProfileDocument start;
    return NewDocumentLike(start);
}

void BM_ReadDcfx(benchmark::State& state)
{
    for (auto _ : state) {
        auto d = fresh();
        ReadFaults f;
        LoadFileTDTN(*d, files().dir.filePath("road.dcfx"), &f);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

void BM_ReadDcx3(benchmark::State& state)
{
    for (auto _ : state) {
        auto d = fresh();
        ReadFaults f;
        // The 3 must match the one given to SaveFileDCXX when Files wrote the road.
        LoadFileDCXX(*d, files().dir.filePath("road.dcx3"), 3, &f);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

void BM_ReadDpfDcf(benchmark::State& state)
{
    for (auto _ : state) {
        auto d = fresh();
        ReadFaults f;
        LoadFileTDTNDCF_OLD(*d, files().dir.filePath("road.dpf"), &f);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

void BM_GetValueAllTN(benchmark::State& state)
{
    auto d = road(false);
    // The same document is computed again and again, so later passes start from the results of the
    // one before.
    for (auto _ : state)
        GetValueAllTN(*d);
}

void BM_Tinhdocaotracngang(benchmark::State& state)
{
    auto d = road(true);
    for (auto _ : state)
        Tinhdocaotracngang(*d, 2);
}

void BM_WriteDcfx(benchmark::State& state)
{
    auto d = road(false);
    // The written files are named "w", which leaves the "road" files intact for the read
    // benchmarks.
    for (auto _ : state)
        SaveFileTDTN(*d, files().dir.filePath("w.dcfx"));
}

void BM_WriteDcx3(benchmark::State& state)
{
    auto d = road(true);
    for (auto _ : state)
        SaveFileDCXX(*d, files().dir.filePath("w.dcx3"), 3);
}

void BM_WriteDpfDcf(benchmark::State& state)
{
    auto d = road(false);
    // The pair counts as one result, since the two files together hold the road.
    for (auto _ : state) {
        SaveFileDPF(*d, files().dir.filePath("w.dpf"));
        SaveFileDCF(*d, files().dir.filePath("w.dcf"));
    }
}

void BM_StakeChange(benchmark::State& state)
{
    auto d = road(true);
    int k = 1;
    for (auto _ : state) {
        ShowStake(*d, k);
        // Steps through 1 to 2,500 and round again: 1 gives 2, and 2,500 gives 0 + 1 = 1, so entry
        // 0 is never shown.
        k = k % kStakes + 1;
    }
}

// The document each pass changes is made again outside the timing.
template <typename Change>
void timeChange(benchmark::State& state, bool measured, Change change)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A changed road can't serve twice: stakes already added would be there on the next pass.
        // The document is freed at the end of the loop body, after the clock has resumed, so its
        // release is timed.
        auto d = road(measured);
        state.ResumeTiming();
        change(*d);
        benchmark::DoNotOptimize(d->stakeCount());
    }
}

void BM_AddTracdoc10m(benchmark::State& state)
{
    // Stakes 20 m apart leave room for one more in each of the 2,499 gaps.
    timeChange(state, false, [](ProfileDocument& d) { AddTracdoc(d, 10, 10); });
}

void BM_DaoLytrinhTDTN(benchmark::State& state)
{
    timeChange(state, false, [](ProfileDocument& d) {
        // Set inside the timed call because timeChange makes the document itself; the cost is one
        // assignment.
        d.settings.RadioGSLTN = 0;
        DaoLytrinhTDTN(d, 0);
    });
}

void withShifts(ProfileDocument& d)
{
    d.settings.RadioGSLTN = 0;
    for (int k = 1; k < d.stakeCount(); ++k) {
        d.GridTracdoc.setCell(kColdH, k, QStringLiteral("0.25"));
        // Setting the cell changes only the grid's text; this call takes it into the stake, where
        // the shift is read.
        GetValues(d, kColdH, k);
    }
}

void BM_CTDocaoTDTN(benchmark::State& state)
{
    auto d = road(false);
    withShifts(*d);
    for (auto _ : state) {
        CTDocaoTDTN(*d, 2);
        state.PauseTiming();
        // The shift is taken out again off the clock, so each pass starts from the same heights
        // and shifts don't pile up.
        PhDocaoTDTN(*d, 2);
        state.ResumeTiming();
    }
}

void BM_PhDocaoTDTN(benchmark::State& state)
{
    auto d = road(false);
    withShifts(*d);
    for (auto _ : state) {
        state.PauseTiming();
        // The reverse of the benchmark above: the shift is put in off the clock, so that the timed
        // call has one to take out.
        CTDocaoTDTN(*d, 2);
        state.ResumeTiming();
        PhDocaoTDTN(*d, 2);
    }
}

void BM_WriteDpcDpo(benchmark::State& state)
{
    auto d = road(false);
    for (auto _ : state)
        SaveDPFToDPC(*d, files().dir.filePath("w.dpc"), files().dir.filePath("w.dpo"), 2);
}

void BM_WriteCngTiaCdcn(benchmark::State& state)
{
    auto d = road(false);
    d->settings.RadioGSLTN = 0;
    for (auto _ : state)
        SaveDCFToCNG(*d, files().dir.filePath("w.cng"), files().dir.filePath("w.tia"), files().dir.filePath("w.cdcn"), 2);
}

} // namespace

BENCHMARK(BM_ReadDcfx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDcx3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDpfDcf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetValueAllTN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinhdocaotracngang)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDcfx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDcx3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDpfDcf)->Unit(benchmark::kMillisecond);
// One pass shows a single stake, not the whole road, hence the finer unit.
BENCHMARK(BM_StakeChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddTracdoc10m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaoLytrinhTDTN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CTDocaoTDTN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhDocaoTDTN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDpcDpo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCngTiaCdcn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files(); // the files are written before any timing
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
