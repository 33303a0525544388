// The web map page's heavy paths: a batch of many items on the stand-in, a
// click that rebuilds a long polyline, and a frame of the drawn map with
// 10,000 markers (what one step of a pan costs). Run with QT_QPA_PLATFORM=offscreen.
#include "webmap/cad_mirror.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_files.h"
#include "platform/core/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "webmap/ui/map_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace webmap;

namespace {

std::vector<TMarker> markers(int n)
{
    std::vector<TMarker> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[size_t(i)].Title = QStringLiteral("P%1").arg(i);
        v[size_t(i)].Latitude = 21.0 + (i % 100) * 1e-4;
        v[size_t(i)].Longitude = 105.8 + (i / 100) * 1e-4;
        v[size_t(i)].Icon = QStringLiteral("PGpsBlack.png");
        v[size_t(i)].setIconSize(20);
        v[size_t(i)].MapLabel.Text = v[size_t(i)].Title;
    }
    return v;
}

std::vector<TPolylineItem> polylines(int n, int vertices)
{
    std::vector<TPolylineItem> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < vertices; ++k)
            v[size_t(i)].Path.push_back({21.0 + i * 1e-4, 105.8 + k * 1e-5});
    return v;
}

void BM_BatchOnStandIn(benchmark::State& state)
{
    const auto m = markers(10000);
    const auto l = polylines(1000, 100);
    for (auto _ : state) {
        FakeWebMap map;
        map.CreateBatch(m, l, {});
        benchmark::DoNotOptimize(map.Markers.Count());
    }
}
BENCHMARK(BM_BatchOnStandIn)->Unit(benchmark::kMillisecond);

// Every object of a map of 10,000 (4,000 polygons with their fill, 3,000
// polylines of 20 vertices, 3,000 text markers) put into an empty drawing at once.
void BM_AllObjectToCad(benchmark::State& state)
{
    FakeWebMap map;
    std::vector<TPolygonItem> pgs(4000);
    for (size_t i = 0; i < pgs.size(); ++i) {
        const double a = 21.0 + double(i % 100) * 1e-3, b = 105.8 + double(i / 100) * 1e-3;
        pgs[i].Path = {{a, b}, {a + 5e-4, b}, {a + 5e-4, b + 5e-4}, {a, b + 5e-4}};
        pgs[i].BorderColor = Colour(i % 7) * 0x202020;
        pgs[i].BackgroundOpacity = int(i % 256);
    }
    auto m = markers(3000);
    for (TMarker& x : m)
        x.Icon = QStringLiteral("PSpace.png");
    TFrameGoogleMaps f{map};
    map.CreateBatch(std::move(m), polylines(3000, 20), std::move(pgs));
    f.cc = 2;
    if (map.Polygons.Count() != 4000)
        state.SkipWithError("the map lost its objects");
    for (auto _ : state) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        CadMirror mirror(f, doc, QString(BRELKO_SOURCE_DIR) + "/resources/Support");
        mirror.AllObjectToCad();
        benchmark::DoNotOptimize(doc.CountEntities());
    }
}
BENCHMARK(BM_AllObjectToCad)->Unit(benchmark::kMillisecond);

// A marker list of 10,000 lines read onto the stand-in.
void BM_MarkerList(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DefaultMarkers.csv"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    for (int i = 0; i < 10000; ++i)
        out.write(QStringLiteral("P%1;%2;%3;PGpsRed.png;0;1;1;0;0;%4;\r\n")
                      .arg(i).arg(21.0 + i * 1e-5, 0, 'f', 7).arg(105.8 + i * 1e-5, 0, 'f', 7).arg(i % 9)
                      .toUtf8());
    out.close();
    for (auto _ : state) {
        FakeWebMap map;
        benchmark::DoNotOptimize(ReadMarkerList(map, path).loaded);
    }
}
BENCHMARK(BM_MarkerList)->Unit(benchmark::kMillisecond);

void BM_ClickRebuildsLongPolyline(benchmark::State& state)
{
    FakeWebMap map;
    TFrameGoogleMaps f(map);
    f.DrawPline(false);
    for (int k = 0; k < 999; ++k)
        f.currentLine()->Path.push_back({21.0 + k * 1e-6, 105.8 + k * 1e-5});
    for (auto _ : state) {
        map.click(21.001, 105.81);
        state.PauseTiming();
        f.currentLine()->Path.pop_back();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickRebuildsLongPolyline)->Unit(benchmark::kMillisecond);

void BM_PaintFrameWith10000Markers(benchmark::State& state)
{
    webmap_ui::TPaintedMapView view;
    view.resize(1200, 800);
    view.setZoom(17);
    view.MapPanTo(21.005, 105.805);
    view.CreateBatch(markers(10000), {}, {});
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        view.MapPanTo(21.005 + (step++ % 10) * 1e-5, 105.805);
        QPainter p(&image);
        view.render(&p);
    }
}
BENCHMARK(BM_PaintFrameWith10000Markers)->Unit(benchmark::kMillisecond);

// A styled KML of 10,000 placemarks (4,000 polygons, 3,000 polylines of 20
// vertices, 3,000 markers) written from the map and read back onto the
// stand-in; and one GPX track of 100,000 points written. Compare with
// `ogrinfo -al -so` on the same KML (written by BM_KmlWrite to the path it prints).
void fillFileMap(WebMap& map)
{
    for (int i = 0; i < 4000; ++i) {
        TPolygonItem* p = map.Polygons.Add();
        const double b = 21.0 + (i % 100) * 1e-3, l = 105.8 + (i / 100) * 1e-3;
        p->Path = {{b, l}, {b, l + 5e-4}, {b + 5e-4, l + 5e-4}, {b + 5e-4, l}};
        p->BorderColor = 0xFF0000;
        p->BackgroundColor = 0x00FF00;
    }
    for (auto& l : polylines(3000, 20))
        *map.Polylines.Add() = l;
    for (auto& m : markers(3000))
        *map.Markers.Add() = m;
}

// Kept after the run, so that the outside tools can be timed on the same files.
QString benchFile(const char* name) { return QDir::temp().filePath(QStringLiteral("webmap_") + QLatin1String(name)); }

void BM_KmlWrite(benchmark::State& state)
{
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    fillFileMap(map);
    const QString path = benchFile("bench.kml");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.SaveFileKML(path));
    state.SetLabel(path.toStdString());
}
BENCHMARK(BM_KmlWrite)->Unit(benchmark::kMillisecond);

void BM_KmlReadOntoStandIn(benchmark::State& state)
{
    {
        FakeWebMap map;
        TFrameGoogleMaps f{map};
        fillFileMap(map);
        f.SaveFileKML(benchFile("bench.kml"));
    }
    for (auto _ : state) {
        FakeWebMap map;
        TFrameGoogleMaps f{map};
        benchmark::DoNotOptimize(f.OpenKML(benchFile("bench.kml"), false));
    }
}
BENCHMARK(BM_KmlReadOntoStandIn)->Unit(benchmark::kMillisecond);

void BM_GpxTrackOf100000Points(benchmark::State& state)
{
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    TPolylineItem* p = map.Polylines.Add();
    for (int k = 0; k < 100000; ++k)
        p->Path.push_back({21.0 + k * 1e-6, 105.8 + k * 1e-6});
    const QString path = benchFile("bench.gpx");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.SaveFileGPX(path));
    state.SetLabel(path.toStdString());
}
BENCHMARK(BM_GpxTrackOf100000Points)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
