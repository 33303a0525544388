// Speed of the drawing tools: a drawing of 10^6 entities moved by a Helmert
// fit, a degree-5 fit of 500 common points, 10^5 placemarks read and drawn
// into a drawing, 10^6 entities streamed to KML with the peak memory the
// export adds to the loaded drawing; then the drawing page's export of a DXF
// of 10^5 entities (VN2000, 105°00') as KML, KMZ and GPX beside ogr2ogr doing
// the same with PROJ, both as whole processes from the DXF to the files, in
// turn, three rounds (ROUNDS=n for more; DRAWTOOLS_PEERS=0 leaves them out):
// min/median/max and peak memory, and the ratio once the peer's files hold
// our features.
//
//     bench_datum_drawtools [benchmark flags]
//     bench_datum_drawtools peers                      (the comparison alone)
//     bench_datum_drawtools export <drawing.dxf> <1 KML | 0 KMZ | 2 GPX>

#include "datum/common_points.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "drawtools/cad_to_kml.h"
#include "drawtools/common_points_transform.h"
#include "drawtools/kml_import.h"
#include "platform/cad/document.h"
#include "bench/support/whole_process.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

datum::TPlaneFit helmert()
{
    datum::TPlaneFit fit;
    fit.addPoint(2300000, 500000, 2300190.431, 499880.25);
    fit.addPoint(2300300.01, 500400.52, 2300490.712, 500280.104);
    fit.addPoint(2300150.5, 500200.33, 2300340.02, 500080.66);
    datum::Giainghiem(fit, {});
    return fit;
}

void BM_HelmertMillionEntities(benchmark::State& state)
{
    const datum::TPlaneFit fit = helmert();
    for (auto _ : state) {
        state.PauseTiming();
        platform::cad::CadDocument doc;
        doc.FileNew();
        doc.beginBulkLoad();
        for (int i = 0; i < 1000000; ++i) {
            const double x = 500000 + (i % 1000), y = 2300000 + (i / 1000);
            if (i % 2)
                doc.AddLine(x, y, 0, x + 1, y + 1, 0);
            else
                doc.AddPoint(x, y, 0);
        }
        doc.endBulkLoad();
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawtools::ChangeTD(doc, drawtools::fitTransform(fit, datum::FitModel::Helmert)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
}
BENCHMARK(BM_HelmertMillionEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Degree5Of500Points(benchmark::State& state)
{
    datum::TPointTable t;
    datum::SetTitleGrid(t, datum::kCaptionPlane1, datum::kCaptionPlane2);
    for (int i = 0; i < 500; ++i) {
        const double x = 2300000 + 37.1 * (i % 23) * 7, y = 500000 + 41.3 * (i / 23) * 7;
        const double u = (x - 2300000) / 1000, v = (y - 500000) / 1000;
        t.setCell(1, i + 2, QStringLiteral("P%1").arg(i));
        t.setCell(2, i + 2, QString::number(x, 'f', 3));
        t.setCell(3, i + 2, QString::number(y, 'f', 3));
        t.setCell(5, i + 2, QString::number(x + 190 + 0.05 * u * u - 0.002 * std::pow(v, 5), 'f', 3));
        t.setCell(6, i + 2, QString::number(y - 120 + 0.04 * v * v + 0.01 * u * u * v, 'f', 3));
    }
    datum::FitOptions o;
    o.model = datum::FitModel::Affine5;
    for (auto _ : state) {
        datum::TPlaneFit fit;
        datum::TCellMarks marks;
        benchmark::DoNotOptimize(datum::FitCommonPoints(t, fit, marks, o, {}));
    }
}
BENCHMARK(BM_Degree5Of500Points)->Unit(benchmark::kMillisecond);

void BM_ReadAndDrawPlacemarks(benchmark::State& state)
{
    std::vector<datum::exchange::TExchangeRow> rows(100000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = QStringLiteral("Mốc %1").arg(i + 1);
        rows[i].B = 20.5 + double(i) * 1e-6;
        rows[i].L = 105.5 + double(i % 1000) * 1e-5;
    }
    const QByteArray kml = datum::exchange::writeKml(rows, {});
    for (auto _ : state) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        drawtools::TKmlTransform t;
        t.system = drawtools::KmlSystem::VN2000;
        const auto lines = drawtools::ListLineD(datum::exchange::readKmlFeatures(kml));
        benchmark::DoNotOptimize(drawtools::DrawFeatures(doc, lines, t, {}));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ReadAndDrawPlacemarks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing of `n` entities around (585000, 2323000): lines, 8-vertex
// polylines and texts in turn, on three layers.
void fillDrawing(platform::cad::CadDocument& doc, int n)
{
    doc.FileNew();
    for (const char* layer : {"Giao thong", "Thua dat", "Ghi chu"})
        doc.AddLayer(QString::fromLatin1(layer), 1 + (layer[0] % 7));
    doc.beginBulkLoad();
    for (int i = 0; i < n; ++i) {
        const double x = 585000 + (i % 1000) * 3.0, y = 2323000 + (i / 1000) * 3.0;
        doc.SetCurLayer(1 + i % 3);
        doc.SetCurColor(1 + i % 200);
        switch (i % 3) {
        case 0: doc.AddLine(x, y, 0, x + 2, y + 1, 1.5); break;
        case 1:
            doc.ClearVertices();
            for (int k = 0; k < 8; ++k)
                doc.AddVertex(x + 0.3 * k, y + 0.1 * (k % 2), 0);
            doc.AddPolyline(0, false);
            break;
        default: doc.AddText(QStringLiteral("M%1").arg(i), x, y, 2.25, 1.5); break;
        }
    }
    doc.endBulkLoad();
}

drawtools::TKmlTransform vn2000()
{
    drawtools::TKmlTransform t;
    t.system = drawtools::KmlSystem::VN2000;
    t.L0 = 105.0 * 3.14159265358979323846 / 180;
    t.Heso = 0.9999;
    return t;
}

long peakKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

void BM_MillionEntitiesStreamedToKml(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    fillDrawing(doc, 1000000);
    drawtools::TCadToKmlSettings s;
    s.format = 1;
    const long before = peakKiB();
    for (auto _ : state) {
        drawtools::TKmlTransform t = vn2000();
        benchmark::DoNotOptimize(drawtools::CadToKML(doc, dir.filePath("Big.dxf"), t, s));
    }
    state.counters["peak_added_MiB"] = double(peakKiB() - before) / 1024;
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
}
BENCHMARK(BM_MillionEntitiesStreamedToKml)->Unit(benchmark::kMillisecond)->Iterations(1);

// The drawing page's export, a whole process: the DXF opened and written as
// KML (1), KMZ (0) or GPX (2) beside it.
int runExport(const QString& dxf, int format)
{
    platform::cad::CadDocument doc;
    if (!doc.FileOpen(dxf))
        return 2;
    drawtools::TCadToKmlSettings s;
    s.format = format;
    drawtools::TKmlTransform t = vn2000();
    drawtools::CadToKML(doc, dxf, t, s);
    return 0;
}

// Ours and ogr2ogr on the same DXF of 10^5 entities, in turn.
void comparePeers()
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath("Site.dxf");
    // Made by a process of its own: the runs started here begin as a copy of
    // this one, and their peak memory counts what it holds then.
    const QString self = QCoreApplication::applicationFilePath();
    bench_process::run(self, {"make", dxf});
    const QString srs = QStringLiteral(
        "+proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 "
        "+towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m");
    const QString ogrKml = dir.filePath("ogr.kml"), ogrTrk = dir.filePath("ogr_trk.gpx"), ogrWpt = dir.filePath("ogr_wpt.gpx");
    // GPX takes one geometry type a layer: the lines and polylines as tracks,
    // the texts as waypoints, two runs of ogr2ogr in one process.
    const QString gpx = QStringLiteral(
        "rm -f \"$3\" \"$4\" && ogr2ogr -f GPX \"$3\" \"$1\" -s_srs \"$2\" -t_srs EPSG:4326 -where \"OGR_GEOMETRY<>'POINT'\" "
        "-nlt MULTILINESTRING -lco FORCE_GPX_TRACK=YES -dsco GPX_USE_EXTENSIONS=YES && "
        "ogr2ogr -f GPX \"$4\" \"$1\" -s_srs \"$2\" -t_srs EPSG:4326 -where \"OGR_GEOMETRY='POINT'\" -nlt POINT "
        "-dsco GPX_USE_EXTENSIONS=YES");
    const int rounds = std::max(1, qEnvironmentVariableIntValue("ROUNDS") > 0 ? qEnvironmentVariableIntValue("ROUNDS") : 3);
    bench_process::Side kml, kmz, ourGpx, peerKml, peerGpx;
    for (int r = 0; r < rounds; ++r) {
        kml.runs.push_back(bench_process::run(self, {"export", dxf, "1"}));
        kmz.runs.push_back(bench_process::run(self, {"export", dxf, "0"}));
        ourGpx.runs.push_back(bench_process::run(self, {"export", dxf, "2"}));
        QFile::remove(ogrKml);
        peerKml.runs.push_back(bench_process::run("ogr2ogr", {"-f", "KML", ogrKml, dxf, "-s_srs", srs, "-t_srs", "EPSG:4326"}));
        peerGpx.runs.push_back(bench_process::run("sh", {"-c", gpx, "sh", dxf, srs, ogrTrk, ogrWpt}));
    }
    std::printf("10^5 entities (lines, polylines, texts) of a DXF to KML, KMZ and GPX, whole processes, %d rounds:\n", rounds);
    kml.print("ours KML");
    kmz.print("ours KMZ");
    ourGpx.print("ours GPX");
    peerKml.print("ogr2ogr KML");
    peerGpx.print("ogr2ogr GPX");
    using S = drawtools::TCadToKmlSettings;
    bench_process::printRatio("KML", kml, peerKml, drawtools::exportPath(dxf, S::KML), ogrKml);
    bench_process::printRatio("KMZ", kmz, peerKml, drawtools::exportPath(dxf, S::KMZ), ogrKml);
    bench_process::printRatio("GPX", ourGpx, peerGpx, drawtools::exportPath(dxf, S::GPX), ogrTrk + u',' + ogrWpt);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && std::string_view(argv[1]) == "export")
        return runExport(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc > 2 && std::string_view(argv[1]) == "make") {
        platform::cad::CadDocument doc;
        fillDrawing(doc, 100000);
        return doc.FileSaveAs(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc > 1 && std::string_view(argv[1]) == "peers") {
        comparePeers();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // In a fresh process: the peak memory of its runs starts from a small one.
    if (qEnvironmentVariable("DRAWTOOLS_PEERS") != QLatin1String("0")) {
        std::fflush(stdout);
        return QProcess::execute(QCoreApplication::applicationFilePath(), {"peers"});
    }
    return 0;
}
