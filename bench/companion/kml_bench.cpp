// One run a process, min/median/max with --benchmark_repetitions=3;
// bench/companion/kml_peers.sh alternates whole processes of "export" (the
// page's run from the DXF on disk to its file) with ogr2ogr's:
//   bench_companion_kml export <drawing.dxf> <0 KMZ | 1 KML | 2 GPX>
//
// Speed of Vostel's drawing to KML, KMZ and GPX on a drawing of 100 000
// entities (lines, closed polylines, circles, texts) in VN2000, and of a
// file of 10 000 placemarks drawn back. Beside it, run GDAL on the same
// drawing for the ratio:
//   time ogr2ogr -f KML out.kml plan.dxf -s_srs "+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000
//        +ellps=WGS84 +towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278"
//        -t_srs EPSG:4326

#include "companion/cad_to_kml.h"
#include "companion/geodesy.h"
#include "companion/kml_import.h"

#include "platform/cad/document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double X0 = 500000, Y0 = 2300000;

void fill(platform::cad::CadDocument& doc, int n)
{
    doc.FileNew();
    for (int i = 0; i < n; ++i) {
        const double x = X0 + (i % 1000) * 5, y = Y0 + (i / 1000) * 5;
        switch (i % 4) {
        case 0: doc.AddLine(x, y, 0, x + 3, y + 2, 1.5); break;
        case 1:
            doc.ClearVertices();
            doc.AddVertex(x, y);
            doc.AddVertex(x + 2, y);
            doc.AddVertex(x + 2, y + 2);
            doc.AddPolyline(0, true);
            break;
        case 2: doc.AddCircle(x, y, 0, 1); break;
        default: doc.AddText(QStringLiteral("Mốc %1").arg(i), x, y, 0, 1); break;
        }
    }
}

double fewestOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double mostOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Where the drawings and what is written go: BENCH_COMPANION_DIR, so that a
// peer reads the same drawing (bench/companion/kml_peers.sh), else a
// temporary folder.
QString outputFolder()
{
    static QTemporaryDir temp;
    if (const char* d = std::getenv("BENCH_COMPANION_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(d));
        return QString::fromLocal8Bit(d);
    }
    return temp.path();
}

// The drawing of `n` entities, kept as "kml_plan_<n>.dxf" beside the outputs.
QString drawingPath(int n) { return QDir(outputFolder()).filePath(QStringLiteral("kml_plan_%1.dxf").arg(n)); }

void saveDrawingOnce(platform::cad::CadDocument& doc, int n)
{
    if (!QFile::exists(drawingPath(n)))
        doc.FileSaveAs(drawingPath(n));
}

// Drawing to KMZ (0), KML (1) or GPX (2), VN2000 105° 3° to WGS-84; the file
// written replaces the one before, as a user's second run does.
void BM_DrawingTo(benchmark::State& state)
{
    const int n = int(state.range(1));
    platform::cad::CadDocument doc;
    fill(doc, n);
    saveDrawingOnce(doc, n);
    companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * M_PI / 180, 0.9999);
    companion::TKmlRunOptions o;
    o.output = int(state.range(0));
    companion::TKmlRunHost host;
    host.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
        double H1;
        return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
    };
    QString written;
    for (auto _ : state)
        written = companion::TCADToKML(doc, o, host).run(drawingPath(n)).path;
    state.counters["MB"] = double(QFileInfo(written).size()) / 1e6;
}
BENCHMARK(BM_DrawingTo)->Args({0, 100000})->Args({1, 100000})->Args({2, 100000})->Unit(benchmark::kMillisecond)
    ->Iterations(1)->ComputeStatistics("min", fewestOf)->ComputeStatistics("max", mostOf);
// A million entities to KML: run alone (--benchmark_filter=DrawingTo/1/1000000) for its peak memory.
BENCHMARK(BM_DrawingTo)->Args({1, 1000000})->Unit(benchmark::kMillisecond)->Iterations(1);

// 10^5 points of an HN72 drawing (Gauss 6°, central meridian 105°) to KML.
void BM_Hn72PointsToKml(benchmark::State& state)
{
    const int n = int(state.range(0));
    platform::cad::CadDocument doc;
    doc.FileNew();
    for (int i = 0; i < n; ++i)
        doc.AddPoint(X0 + (i % 1000) * 5, Y0 + (i / 1000) * 5, 10 + (i % 7));
    companion::TCompanionGeodesy geo(companion::kKmlHN72, 105 * M_PI / 180, 1.0);
    companion::TKmlRunOptions o;
    o.output = companion::TKmlRunOptions::KML;
    companion::TKmlRunHost host;
    host.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
        double H1;
        return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
    };
    const QString path = QDir(outputFolder()).filePath(QStringLiteral("hn72_points.dxf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(companion::TCADToKML(doc, o, host).run(path));
}
BENCHMARK(BM_Hn72PointsToKml)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->ComputeStatistics("min", fewestOf)->ComputeStatistics("max", mostOf);

void BM_PlacemarksDrawn(benchmark::State& state)
{
    platform::cad::CadDocument doc;
    fill(doc, 10000);
    QTemporaryDir dir;
    companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * M_PI / 180, 0.9999);
    companion::TKmlRunOptions o;
    o.output = companion::TKmlRunOptions::KML;
    companion::TKmlRunHost host;
    host.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
        double H1;
        return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
    };
    const QString kml = companion::TCADToKML(doc, o, host).run(dir.filePath(QStringLiteral("plan.dxf"))).path;
    const companion::TReadObjects read = companion::LoadImportFile(kml);
    for (auto _ : state) {
        platform::cad::CadDocument back;
        back.FileNew();
        benchmark::DoNotOptimize(companion::DrawCAD(
            back, read,
            [&geo](double B, double L, double H, double& X, double& Y, double& H1) { return geo.BLWGS84toXY(B, L, H, X, Y, H1); },
            {}));
    }
}
BENCHMARK(BM_PlacemarksDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The page's run as a user starts it: the drawing opened from its file and
// written as KMZ (0), KML (1) or GPX (2) beside it, VN2000 105° 3° to WGS-84.
int runExport(const QString& drawing, int output)
{
    platform::cad::CadDocument doc;
    if (!doc.FileOpen(drawing))
        return 2;
    companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * M_PI / 180, 0.9999);
    companion::TKmlRunOptions o;
    o.output = output;
    companion::TKmlRunHost host;
    host.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
        double H1;
        return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
    };
    const QString written = companion::TCADToKML(doc, o, host).run(drawing).path;
    std::printf("%s\n", qPrintable(written));
    return written.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "export") == 0)
        return runExport(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
