// Speed of the drawing tools: a drawing of 10^6 entities moved by a Helmert
// fit, a degree-5 fit of 500 common points, 10^5 placemarks read and drawn
// into a drawing, and a drawing of 10^5 entities (VN2000, 105°00') written as
// KML, KMZ and GPX beside ogr2ogr doing the same with PROJ (min and median of
// 3 runs; the ratio ours / ogr2ogr printed); 10^6 entities streamed to KML
// with the peak memory the export adds to the loaded drawing.

#include "datum/common_points.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "drawtools/cad_to_kml.h"
#include "drawtools/common_points_transform.h"
#include "drawtools/kml_import.h"
#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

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

std::map<std::string, std::vector<double>>& seconds()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

// One drawing of 10^5 entities and its DXF for ogr2ogr, made once.
struct Fixture {
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    QString dxf;
    Fixture()
    {
        fillDrawing(doc, 100000);
        dxf = dir.filePath("Site.dxf");
        doc.FileSaveAs(dxf);
    }
};
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DrawingExport(benchmark::State& state)
{
    Fixture& f = fixture();
    drawtools::TCadToKmlSettings s;
    s.format = int(state.range(0));
    for (auto _ : state) {
        drawtools::TKmlTransform t = vn2000();
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(drawtools::CadToKML(f.doc, f.dxf, t, s));
        seconds()[s.format == 2 ? "GPX" : s.format == 1 ? "KML" : "KMZ"].push_back(clock.nsecsElapsed() * 1e-9);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_DrawingExport)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// ogr2ogr over the same DXF with the same conversion.
void BM_Ogr2Ogr(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool gpx = state.range(0) == 2;
    const QString srs = QStringLiteral(
        "+proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 "
        "+towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m");
    for (auto _ : state) {
        // GPX takes one geometry type a layer: the lines and polylines as
        // tracks, the texts as waypoints, in two runs timed together.
        std::vector<QStringList> runs;
        if (gpx) {
            runs.push_back({"-f", "GPX", f.dir.filePath("ogr_trk.gpx"), f.dxf, "-s_srs", srs, "-t_srs", "EPSG:4326",
                            "-where", "OGR_GEOMETRY<>'POINT'", "-nlt", "MULTILINESTRING", "-lco",
                            "FORCE_GPX_TRACK=YES", "-dsco", "GPX_USE_EXTENSIONS=YES"});
            runs.push_back({"-f", "GPX", f.dir.filePath("ogr_wpt.gpx"), f.dxf, "-s_srs", srs, "-t_srs", "EPSG:4326",
                            "-where", "OGR_GEOMETRY='POINT'", "-nlt", "POINT", "-dsco", "GPX_USE_EXTENSIONS=YES"});
        } else {
            runs.push_back({"-f", "KML", f.dir.filePath("ogr.kml"), f.dxf, "-s_srs", srs, "-t_srs", "EPSG:4326"});
        }
        for (const QStringList& args : runs)
            QFile::remove(args[2]);
        QElapsedTimer clock;
        clock.start();
        int rc = 0;
        for (const QStringList& args : runs)
            rc |= QProcess::execute("ogr2ogr", args);
        seconds()[gpx ? "ogr2ogr GPX" : "ogr2ogr KML"].push_back(clock.nsecsElapsed() * 1e-9);
        if (rc != 0)
            state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2Ogr)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// Whether the peer's files hold the same features as ours (within 1 mm): a
// ratio to a peer that did other work says nothing.
bool sameFeatures(const QString& ours, const QString& peer)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/usr/bin/python3", {QString(BRELKO_SOURCE_DIR) + "/bench/common/same_features.py", ours, peer});
    p.waitForFinished(600000);
    std::printf("%s", p.readAll().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void printRatios()
{
    Fixture& f = fixture();
    const std::map<std::string, std::pair<QString, QString>> files{
        {"KML", {drawtools::exportPath(f.dxf, drawtools::TCadToKmlSettings::KML), f.dir.filePath("ogr.kml")}},
        {"KMZ", {drawtools::exportPath(f.dxf, drawtools::TCadToKmlSettings::KMZ), f.dir.filePath("ogr.kml")}},
        {"GPX",
         {drawtools::exportPath(f.dxf, drawtools::TCadToKmlSettings::GPX),
          f.dir.filePath("ogr_trk.gpx") + u',' + f.dir.filePath("ogr_wpt.gpx")}}};
    const auto stat = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::pair{v.front(), v[v.size() / 2]};
    };
    for (const auto& [ours, theirs] : {std::pair{"KML", "ogr2ogr KML"}, {"KMZ", "ogr2ogr KML"}, {"GPX", "ogr2ogr GPX"}}) {
        const auto& m = seconds();
        if (!m.count(ours) || !m.count(theirs))
            continue;
        const auto& [mine, theirs_] = files.at(ours);
        if (!sameFeatures(mine, theirs_)) {
            std::printf("10^5 entities to %s: the peer's file differs from ours, no ratio\n", ours);
            continue;
        }
        const auto [a0, a1] = stat(m.at(ours));
        const auto [b0, b1] = stat(m.at(theirs));
        std::printf("10^5 entities to %s: min %.3f s, median %.3f s; %s min %.3f s, median %.3f s; ratio (median) %.2f\n",
                    ours, a0, a1, theirs, b0, b1, a1 / b1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    return 0;
}
