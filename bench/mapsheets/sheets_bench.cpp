// Map sheets on a large plan: 200 cadastral sheets at 1:500 over a plan of
// 10^5 lines, counted, cut and drawn, beside shapely (STRtree and
// intersection) cutting the same lines by the same sheets, runs interleaved;
// and every 1:2,000 candidate of a 1:100,000 sheet made and filtered.

#include "mapsheets/sheet_cut.h"
#include "mapsheets/sheet_frame.h"
#include "mapsheets/sheets.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace mapsheets;

namespace {

// The plan is 20 * 250 = 5000 wide and 10 * 250 = 2500 high, reaching right from kLeft and down
// from kTop. These values are also passed to the shapely script, so both sides work on the same
// area.
constexpr int kLines = 100000, kRows = 10, kCols = 20;
constexpr double kSize = 250, kTop = 2346000, kLeft = 567000;

// the generator the shapely script repeats
struct Lcg {
    // The state stays below 2^31 and the product below 2^62, so nothing overflows. The first step
    // gives 1406932606, returned as 0.655.
    unsigned long long s = 12345;
    double next()
    {
        s = (s * 1103515245ULL + 12345ULL) % 2147483648ULL;
        return double(s) / 2147483648.0;
    }
};

void fillPlan(platform::cad::CadDocument& doc)
{
    Lcg r;
    for (int i = 0; i < kLines; ++i) {
        // Four numbers are drawn per line, in the order x, y, dx, dy. The script can match the
        // plan only while this order stays; the first x is 567000 + 0.655 * 5000, about 570276.
        const double x = kLeft + r.next() * kCols * kSize, y = kTop - r.next() * kRows * kSize;
        // A line reaches up to 30 in either direction, so many cross a sheet edge and have to be
        // cut, and some run out of the plan.
        const double dx = (r.next() - 0.5) * 60, dy = (r.next() - 0.5) * 60;
        doc.AddLine(x, y, 0, x + dx, y + dy, 0);
    }
}

SheetSettings settings(bool apart)
{
    SheetDialogTexts t;
    t.kind = KindCadastral;
    t.frameMode = FrameStandard;
    t.scaleCad = "500";
    t.drawApart = apart;
    // X is the vertical coordinate in these texts and Y the horizontal one, the reverse of the
    // drawing's x and y.
    t.areaXtl = QString::number(kTop, 'f', 1);
    t.areaYtl = QString::number(kLeft, 'f', 1);
    // The lower right corner is drawn in by 0.5, to 2343500.5 and 571999.5, so it falls inside the
    // last sheet and not on the edge of a further row or column.
    t.areaXbr = QString::number(kTop - kRows * kSize + 0.5, 'f', 1);
    t.areaYbr = QString::number(kLeft + kCols * kSize - 0.5, 'f', 1);
    return ReadSettings(t);
}

double runOurs(int* pieces)
{
    platform::cad::CadDocument doc;
    fillPlan(doc);
    SheetSettings s = settings(true);
    SheetList sheets = Laykhung(s);
    // Filling the plan and laying out the sheets are done by now; the time returned covers listing
    // the entities, cutting and drawing.
    const auto t0 = std::chrono::steady_clock::now();
    // Listed once, before the first frame is drawn, and used for all sheets.
    const auto ents = GetListEnt(doc);
    int n = 0;
    for (TManhBD& m : sheets) {
        Vekhung(doc, s, m, ents);
        n += m.EntCount;
    }
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (pieces)
        *pieces = n;
    if (sheets.size() != size_t(kRows * kCols))
        std::fprintf(stderr, "expected %d sheets, made %zu\n", kRows * kCols, sheets.size());
    return sec;
}

// Expects the script to print seconds and then the number of pieces. A run that did not finish, a
// non-zero exit code or fewer than two words gives -1 and leaves pieces untouched.
double runShapely(int* pieces)
{
    const auto r = platform::runProgram(
        "/usr/bin/python3",
        {QString(BRELKO_SOURCE_DIR) + "/bench/mapsheets/shapely_sheets.py", QString::number(kLines), QString::number(kRows),
         QString::number(kCols), QString::number(kSize), QString::number(kTop, 'f', 1), QString::number(kLeft, 'f', 1)},
        {}, std::chrono::minutes(5));
    const QStringList v = QString::fromLatin1(r.standardOutput).simplified().split(' ');
    if (!r.finished || r.exitCode != 0 || v.size() < 2)
        return -1;
    *pieces = v[1].toInt();
    return v[0].toDouble();
}

// Counting, cutting and drawing 200 sheets, interleaved with shapely; min and median of 3.
void BM_CutAndDraw200Sheets(benchmark::State& state)
{
    std::vector<double> ours, theirs;
    int ourPieces = 0, theirPieces = 0;
    for (auto _ : state) {
        ours.push_back(runOurs(&ourPieces));
        // Keeps the shapely run out of the library's own time. That time still includes filling
        // the plan, so the comparison below uses the seconds measured inside runOurs.
        state.PauseTiming();
        theirs.push_back(runShapely(&theirPieces));
        state.ResumeTiming();
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    if (!ours.empty() && !theirs.empty()) {
        std::printf("200 sheets x 10^5 lines: ours min %.3f s median %.3f s (%d pieces, frames drawn); "
                    "shapely min %.3f s median %.3f s (%d pieces); ratio of medians %.2f\n",
                    ours.front(), ours[ours.size() / 2], ourPieces, theirs.front(), theirs[theirs.size() / 2], theirPieces,
                    ours[ours.size() / 2] / theirs[theirs.size() / 2]);
        state.counters["ours_median_s"] = ours[ours.size() / 2];
        state.counters["shapely_median_s"] = theirs[theirs.size() / 2];
    }
}
// Fixed at three rounds, so the middle element after sorting is the median and the library does
// not choose a count of its own.
BENCHMARK(BM_CutAndDraw200Sheets)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every 1:2,000 sheet of a 1:100,000 sheet (256 x 9 candidates) made and filtered.
void BM_Topographic2000OfOne100000(benchmark::State& state)
{
    SheetDialogTexts t;
    t.kind = KindTopographic;
    t.frameMode = FrameStandard;
    t.scaleTopo = "2000";
    t.meridianDegrees = "105";
    t.meridianMinutes = "30";
    SheetSettings s = ReadSettings(t);
    const double d = 3.14159265358979323846 / 180;
    // The corners are those of the sheet from 21 to 21.5 degrees north and 105.5 to 106 east, each
    // moved 1e-7 radians inwards, about 0.6 m on the ground, so that they do not lie on the border
    // with the neighbouring sheets.
    ProjectBL(s, 21.5 * d - 1e-7, 105.5 * d + 1e-7, s.AreaXtl, s.AreaYtl);
    ProjectBL(s, 21.0 * d + 1e-7, 106.0 * d - 1e-7, s.AreaXbr, s.AreaYbr);
    // ReadSettings was given no area texts; the corners come from the projection above, so the
    // flag is set by hand.
    s.areaValid = true;
    size_t n = 0;
    for (auto _ : state) {
        n = Laykhung(s).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["sheets"] = double(n);
}
BENCHMARK(BM_Topographic2000OfOne100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
