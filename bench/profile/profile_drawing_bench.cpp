// The longitudinal profile of a 50 km road: 2,501 stakes every 20 m with 100
// curves, drawn whole, cut into 150 sheets of 334 m, and its drawing written
// as DXF beside ezdxf writing the same entities (min and median of 3, with
// the ratio); 10^4 layer and text style calls of the band driver; and the
// interpolated sections of every stake with their files.
#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/section_interpolation.h"
#include "profile/editor/profile_documents.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/shell_ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

using namespace profile_drawing;
using platform::cad::CadDocument;

namespace {

// One more than 2,500, so that the last stake stands at 20 * 2500 = 50,000 m exactly.
constexpr int kStakes = 2501;
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<profile::ProfileDocument> road()
{
    auto d = std::make_unique<profile::ProfileDocument>();
    d->GridTracdoc.setRowCount(kStakes + 1);
    while (d->stakeCount() < kStakes + 1)
        profile::AddNew(*d);
    for (int k = 1; k <= kStakes; ++k) {
        auto& g = d->GridTracdoc;
        g.setCell(profile::kColTen, k, QStringLiteral("K%1").arg(k));
        g.setCell(profile::kColLt, k, QString::number(20 * (k - 1)));
        // The height swings between 92 and 108 in waves of about 251 stakes, or 5 km, so the
        // ground line is neither flat nor steep.
        g.setCell(profile::kColH, k, QString::number(100 + 8 * std::sin(k / 40.0), 'f', 2));
        profile::GetRowValues(*d, k);
        // 100 curves, one every 25 stakes, turning both ways.
        if (k % 25 == 12) {
            // k % 25 == 12 holds for 12, 37 and so on up to 2487 = 99 * 25 + 12, which makes the
            // 100 curves.
            auto& s = d->ListTDTN[size_t(k)];
            // k / 25 numbers the curves from 0, and its parity picks the angle: stake 12 gives 0
            // and 200 degrees, stake 37 gives 1 and 160. They lie on either side of a straight
            // 180, and are stored in radians.
            s.setGocc((k / 25 % 2 ? 160.0 : 200.0) * kPi / 180);
            s.setBK(300);
            s.setLN(k / 25 % 3 ? 50 : 0);
            s.setDi(QStringLiteral("D%1").arg(k / 25 + 1));
        }
    }
    return d;
}

void draw(CadDocument& doc, profile::ProfileDocument& d, int kind)
{
    // The host and the drawing parameters are shared by the whole program, so they are set before
    // each run; doc must outlive the drawing.
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    DrawingParameters().profileKind = kind;
    // 50,000 / 334 is about 149.7, which rounds up to the 150 sheets of kind 1.
    DrawingParameters().realLength = 334;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
}

void BM_WholeProfile(benchmark::State& st)
{
    auto d = road();
    for (auto _ : st) {
        // A new drawing each pass keeps entities from piling up; making and freeing it is part of
        // the time.
        CadDocument doc;
        draw(doc, *d, 0);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
}
// With ReportAggregatesOnly(false) the three single runs are printed beside their mean and median.
BENCHMARK(BM_WholeProfile)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_CutInto150Sheets(benchmark::State& st)
{
    auto d = road();
    for (auto _ : st) {
        CadDocument doc;
        draw(doc, *d, 1);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
}
BENCHMARK(BM_CutInto150Sheets)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Every stake a cross section of 20 points a side, 2.5 m apart (±50 m),
// clipped to the 35 m drawing width.
void withSections(profile::ProfileDocument& d)
{
    for (int k = 1; k <= kStakes; ++k) {
        auto& t = d.ListTDTN[size_t(k)];
        t.CheckTN = true;
        // Entry 0 of each list is the centre, and the points follow from 1. Distances, heights and
        // notes of a side must stay the same length, 21 entries here, because they share one
        // index.
        t.dst = {0}, t.dht = {0}, t.dsp = {0}, t.dhp = {0};
        t.Cdt = QStringList{QString()}, t.Cdp = QStringList{QString()};
        for (int j = 1; j <= 20; ++j) {
            // Distances are steps from the point before, so 20 of 2.5 m reach 50 m, while heights
            // are absolute. They start from Hdt, so road() must have filled the stakes first. The
            // left side climbs 0.05 a point and the right falls 0.04, with a ripple that differs
            // from stake to stake.
            t.dst.push_back(2.5), t.dht.push_back(t.Hdt + 0.05 * j + 0.3 * std::sin(j + k));
            t.dsp.push_back(2.5), t.dhp.push_back(t.Hdt - 0.04 * j + 0.2 * std::cos(j * k));
            t.Cdt.append(QString()), t.Cdp.append(QString());
        }
    }
    d.ColV = 0;
}

void drawSections(CadDocument& doc, profile::ProfileDocument& d, bool sheets)
{
    runHost().drawing = &doc;
    runHost().framed = sheets;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    // The flag is shared, so it is put back for later draws that don't set it.
    runHost().framed = false;
}

void BM_SectionsInRows(benchmark::State& st)
{
    auto d = road();
    withSections(*d);
    for (auto _ : st) {
        CadDocument doc;
        drawSections(doc, *d, false);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
}
BENCHMARK(BM_SectionsInRows)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_SectionsOnSheets(benchmark::State& st)
{
    auto d = road();
    withSections(*d);
    for (auto _ : st) {
        CadDocument doc;
        drawSections(doc, *d, true);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
}
BENCHMARK(BM_SectionsOnSheets)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Every piece of the sections ticked: header, notes, cumulative row,
// rulers, old road, split sections with their join marks, divergent centres.
void everyPiece(profile::ProfileDocument& d)
{
    // This changes the shared settings, not a copy, so callers save them first and restore them
    // afterwards.
    DrawingSettings& ts = TSTDTN();
    ts.CheckBox13 = ts.CheckBox14 = ts.CheckBox3 = ts.CheckBoxCLCD = ts.CheckBoxTDCTN = true;
    ts.CBoxTimPC = ts.CBoxChenTimPC = true;
    ts.CheckBox16 = true;
    ts.KCGN = 10;
    for (int k = 1; k <= kStakes; ++k) {
        auto& t = d.ListTDTN[size_t(k)];
        // The notes need the 21-entry lists of withSections, which must run first. At 2.5 m a
        // point they fall 12.5 and 22.5 m out on the left and 7.5, 12.5 and 30 m out on the right,
        // all inside the 35 m width.
        t.Cdt[5] = t.Cdp[5] = QStringLiteral("MD");
        t.Cdt[9] = QStringLiteral("nha");
        t.Cdp[3] = QStringLiteral("Tim PK");
        t.Cdp[12] = QStringLiteral("cong");
    }
}

void BM_SectionsWithEveryPiece(benchmark::State& st)
{
    // A copy by value, taken before everyPiece ticks the boxes; without restoring it, later
    // drawings would carry the extra pieces too.
    const DrawingSettings keep = TSTDTN();
    auto d = road();
    withSections(*d);
    everyPiece(*d);
    for (auto _ : st) {
        CadDocument doc;
        drawSections(doc, *d, false);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
    TSTDTN() = keep;
}
BENCHMARK(BM_SectionsWithEveryPiece)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The interpolated set of every section (gaps of 2.5 m split at 1 m, sides
// extended to 60 m, varied steps) and its "_NS" files of both own kinds.
void BM_InterpolatedSetAndFiles(benchmark::State& st)
{
    auto d = road();
    withSections(*d);
    SectionFill f;
    f.interpolate = true;
    // A 2.5 m gap is wider than this limit, so each gap of the road gets split.
    f.InterpolationMaxGap = 1;
    f.ExtrapolationRange = 60;
    f.ExtrapolationDistance = 2.5;
    f.varied = true;
    QTemporaryDir dir;
    for (auto _ : st) {
        BuildInterpolatedSectionSet(*d, f);
        for (const char* ext : {"dcfx", "ntd"}) {
            // WriteInterpolatedSet gets nothing but the document, so the extension of FileNameDCF
            // is what tells the two kinds apart. The set is built once and written twice per pass.
            d->FileNameDCF = dir.filePath(QStringLiteral("road.") + QLatin1String(ext));
            WriteInterpolatedSet(*d);
        }
        benchmark::DoNotOptimize(d->ListTDTN[1].drawing().dsnst.size());
    }
}
BENCHMARK(BM_InterpolatedSetAndFiles)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LayersAndStyles(benchmark::State& st)
{
    // One drawing serves all passes, so after the first call the layers and styles already exist
    // and the time is mainly that of finding them again.
    CadDocument doc;
    Canvas c(doc);
    ProfileDrawing run;
    // The canvas is set by hand because the layers are added without a full drawing run.
    run.canvas = &c;
    // 10000 / 28 is 357 in whole numbers, so a pass makes 357 * 28 = 9,996 layer and style calls.
    for (auto _ : st)
        for (int i = 0; i < 10000 / 28; ++i)   // 17 layers and 11 styles a call
            run.AddProfileLayers();
}
BENCHMARK(BM_LayersAndStyles)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The entities of the drawing as lines of a text file for ezdxf.
void dumpEntities(const CadDocument& doc, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Declared after the file, the stream is destroyed first and flushes its buffer while the file
    // is still open.
    QTextStream o(&f);
    // Each line is a letter, the layer and then the numbers, split by tabs. The Python script
    // picks fields by position, so a change of order here needs the same change there.
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        const QString layer = doc.LayerGetName(e.layer);
        switch (e.type) {
        case platform::cad::EntityType::Line:
            o << "L\t" << layer << '\t' << e.v[0].x << '\t' << e.v[0].y << '\t' << e.v[1].x << '\t' << e.v[1].y << '\n';
            break;
        case platform::cad::EntityType::Polyline: {
            o << "P\t" << layer;
            // A polyline has as many pairs as vertices; the script takes x from the even places
            // and y from the odd ones.
            for (const auto& v : e.v)
                o << '\t' << v.x << '\t' << v.y;
            o << '\n';
            break;
        }
        case platform::cad::EntityType::Text:
            // A tab inside the text would split it into extra fields, and the script reads the
            // text from one field alone.
            o << "T\t" << layer << '\t' << e.v[0].x << '\t' << e.v[0].y << '\t' << e.shape().height << '\t' << e.shape().rotation << '\t'
              << QString(e.shape().text).replace('\t', ' ') << '\n';
            break;
        case platform::cad::EntityType::Arc:
            // The drawing keeps start and sweep but ezdxf wants start and end: a start of 30 with
            // a sweep of 60 is written as 30 and 90.
            o << "A\t" << layer << '\t' << e.v[0].x << '\t' << e.v[0].y << '\t' << e.shape().radius << '\t' << e.shape().startAngle << '\t'
              << e.shape().startAngle + e.shape().sweep << '\n';
            break;
        // Other types are left out, as the script knows just the four letters.
        default:
            break;
        }
    });
}

// Takes the entity list and the output path as arguments. The list is parsed before the clock
// starts; each of the three rounds then builds a new drawing and saves it. The output is the
// smallest and the middle time on one line, split by a space.
const char* kEzdxf = R"(
import sys, time, ezdxf
rows = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
times = []
for _ in range(3):
    t = time.perf_counter()
    doc = ezdxf.new('R2007')
    msp = doc.modelspace()
    for r in rows:
        if r[0] == 'L': msp.add_line((float(r[2]), float(r[3])), (float(r[4]), float(r[5])), dxfattribs={'layer': r[1]})
        elif r[0] == 'P':
            v = list(map(float, r[2:])); msp.add_lwpolyline(list(zip(v[0::2], v[1::2])), dxfattribs={'layer': r[1]})
        elif r[0] == 'T': msp.add_text(r[6], dxfattribs={'layer': r[1], 'insert': (float(r[2]), float(r[3])), 'height': float(r[4]), 'rotation': float(r[5])})
        elif r[0] == 'A': msp.add_arc((float(r[2]), float(r[3])), float(r[4]), float(r[5]), float(r[6]), dxfattribs={'layer': r[1]})
    doc.saveas(sys.argv[2])
    times.append(time.perf_counter() - t)
times.sort()
print(times[0], times[1])
)";

void compareWithEzdxf(const CadDocument& doc, const char* what)
{
    QTemporaryDir dir;
    std::vector<double> ours;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // The clock covers writing a drawing that already exists, whereas a round of the script
        // also adds the entities.
        platform::cad::writeDxfFile(dir.filePath("ours.dxf"), doc);
        ours.push_back(t.nsecsElapsed() / 1e9);
    }
    // Once the three times are sorted, index 0 is the minimum and index 1 the median.
    std::sort(ours.begin(), ours.end());
    dumpEntities(doc, dir.filePath("entities.txt"));
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(kEzdxf), dir.filePath("entities.txt"),
                                         dir.filePath("ezdxf.dxf")},
                                        {}, 600s);
    // A good run prints two numbers and gives two parts. If the script fails before printing, the
    // empty output still splits into one empty part, so the size test below leads to the error
    // text.
    const QStringList t = QString::fromUtf8(r.standardOutput).split(' ');
    std::printf("%s DXF: %d entities; ours min %.3f s median %.3f s", what, doc.CountEntities(), ours[0], ours[1]);
    if (t.size() == 2) {
        const double emin = t[0].toDouble(), emed = t[1].toDouble();
        // Above 1 means this writer is faster: 2.0 s against 0.5 s prints 4.0.
        std::printf("; ezdxf min %.3f s median %.3f s; ezdxf/ours (median) %.1f\n", emin, emed, emed / ours[1]);
    } else {
        std::printf("; ezdxf did not run: %s\n", r.standardError.constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    {
        // The comparisons run after the benchmarks whatever filter was given. Each has its own
        // block, so one road and drawing are freed before the next are made.
        auto d = road();
        CadDocument doc;
        draw(doc, *d, 0);
        compareWithEzdxf(doc, "whole profile");
    }
    for (bool sheets : {false, true}) {
        auto d = road();
        withSections(*d);
        CadDocument doc;
        drawSections(doc, *d, sheets);
        compareWithEzdxf(doc, sheets ? "2,501 sections on sheets" : "2,501 sections in rows");
    }
    {
        // 2,500 sections of 40 points, every piece ticked.
        const DrawingSettings keep = TSTDTN();
        auto d = road();
        withSections(*d);
        // Must follow withSections, which makes the note lists it writes into.
        everyPiece(*d);
        CadDocument doc;
        QElapsedTimer t;
        t.start();
        drawSections(doc, *d, false);
        std::printf("every piece: %d entities drawn in %.3f s\n", doc.CountEntities(), t.nsecsElapsed() / 1e9);
        compareWithEzdxf(doc, "2,501 sections with every piece");
        TSTDTN() = keep;
    }
    {
        // The lengths summary after 1,000 draws: one more draw appended.
        QTemporaryDir dir;
        // The summary goes to a temporary folder, so the run leaves no file behind.
        runHost().summaryFolder = dir.path();
        TSTDTN().CheckBox5 = true;
        // Nothing is drawn here: each round just starts a summary, sets a total and writes it, to
        // build up 1,000 earlier entries. The timed one after the loop then shows what adding to a
        // long file costs.
        for (int k = 0; k < 1000; ++k) {
            ProfileDrawing run;
            run.StartLengthSummary();
            run.ProfileLengthTotal = 1000 + k;
            run.WriteLengthSummary(QStringLiteral("tuyen.dcf"));
        }
        QElapsedTimer t;
        t.start();
        ProfileDrawing run;
        run.StartLengthSummary();
        run.ProfileLengthTotal = 1234.5678;
        run.WriteLengthSummary(QStringLiteral("tuyen.dcf"));
        std::printf("lengths summary after 1,000 draws appended in %.1f ms\n", t.nsecsElapsed() / 1e6);
        TSTDTN().CheckBox5 = false;
        // The shared folder setting is cleared before the block ends, since the temporary folder
        // is deleted there.
        runHost().summaryFolder.clear();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in kilobytes, so 512,000 prints as 500 MB. It is the highest value
    // since the program began, benchmarks included; the Python process isn't counted.
    std::printf("peak memory %.0f MB\n", u.ru_maxrss / 1024.0);
    return 0;
}
