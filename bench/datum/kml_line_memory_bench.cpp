// Where the memory of one long KML line goes, stage by stage, at n, 2n, 4n
// and 8n vertices: the file read into features, the features made ready to
// draw, the drawing, for both programs' imports (and the point reader of the
// conversion page), as KML and as KMZ. Each run is a process of its own; the
// figures are its peak resident memory above what it held before the read.
//
//   build/default/bench/bench_kml_line_memory [n]      (n: 1250000, so 8n is 10^7)
//   build/default/bench/bench_kml_line_memory n once brelko|vostel|points kml|kmz|digits|polygon   (one run, for a heap profiler)
//   build/default/bench/bench_kml_line_memory draw IN.kml|IN.kmz|IN.gpx OUT.dxf brelko|vostel   (the drawing, to compare builds)
//
// The line with a viewer's digits (38 bytes a vertex) is read at n/2 to 4n
// vertices, the largest 190 MB, within the readers' 256 MB. The filled
// polygon (its outer ring of n vertices and a hole of n/4, 4 bytes a vertex)
// is drawn as a polyline of each ring and a hatch of both.

#include "companion/kml_import.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "drawtools/kml_import.h"

#include "bench/support/child_process.h"
#include "bench/support/scaling_table.h"
#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One placemark of `n` vertices written as short as KML allows ("3,7 "), as
// in the report: about 4 bytes a vertex; or with the digits a globe viewer
// writes ("105.8342712345678,21.02712345678901,0 "): 38 bytes a vertex.
QByteArray lineKml(long long n, bool digits = false)
{
    QByteArray k = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
                   "<Placemark><name>Tuyen</name><LineString><coordinates>";
    k.reserve(qsizetype(n) * (digits ? 38 : 4) + 200);
    char tuple[64];
    for (long long i = 0; i < n; ++i) {
        if (digits) {
            k.append(tuple, std::snprintf(tuple, sizeof tuple, "105.%013lld,21.%014lld,0 ", (i * 7919) % 10000000000000LL,
                                          (i * 104729) % 100000000000000LL));
            continue;
        }
        k += char('1' + i % 9);
        k += ',';
        k += char('1' + i / 9 % 9);
        k += ' ';
    }
    return k + "</coordinates></LineString></Placemark>\n</Document></kml>\n";
}

// The tuples "3,7 " of `n` vertices.
void appendShortTuples(QByteArray& k, long long n)
{
    for (long long i = 0; i < n; ++i) {
        k += char('1' + i % 9);
        k += ',';
        k += char('1' + i / 9 % 9);
        k += ' ';
    }
}

// One filled polygon: an outer ring of `n` vertices and a hole of n/4.
QByteArray polygonKml(long long n)
{
    QByteArray k = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
                   "<Placemark><name>Thua</name><Style><PolyStyle><color>7f00ff00</color><fill>1</fill></PolyStyle></Style>"
                   "<Polygon><outerBoundaryIs><LinearRing><coordinates>";
    k.reserve(qsizetype(n + n / 4) * 4 + 400);
    appendShortTuples(k, n);
    k += "</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>";
    appendShortTuples(k, std::max(3LL, n / 4));
    return k + "</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>\n</Document></kml>\n";
}

struct Figures {
    double seconds = 0;
    long readKb = 0, readyKb = 0, drawnKb = 0;  // peaks above the start after each stage
    long long vertices = 0;
};

enum Program { Brelko, Vostel, Points };

Figures runOnce(Program program, const QString& path)
{
    Figures f;
    bench_scaling::resetPeak();
    const long start = bench_scaling::statusKb("VmRSS:");
    const auto peak = [&] { return bench_scaling::statusKb("VmHWM:") - start; };
    QElapsedTimer clock;
    clock.start();
    if (program == Points) {
        const datum::exchange::TExchangeRead read = datum::exchange::LoadfileKML(path);
        f.readKb = f.readyKb = f.drawnKb = peak();
        for (const auto& g : read.ListLine1)
            f.vertices += (long long)g.B.size();
    } else if (program == Brelko) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        datum::exchange::TFeatureRead read = datum::exchange::LoadFeatures(path);
        f.readKb = peak();
        std::vector<drawtools::TLineD> lines = drawtools::ListLineD(std::move(read));
        f.readyKb = peak();
        drawtools::TKmlTransform t;
        t.system = drawtools::KmlSystem::WGS84;
        t.L0 = 105.0 * M_PI / 180;
        t.Heso = 0.9996;
        drawtools::DrawFeatures(doc, std::move(lines), t, {});
        f.drawnKb = peak();
        doc.forEachEntity([&](const platform::cad::Entity& e) { f.vertices += (long long)e.v.size(); });
    } else {
        platform::cad::CadDocument doc;
        doc.FileNew();
        companion::TReadObjects read = companion::LoadImportFile(path);
        f.readKb = f.readyKb = peak();
        companion::DrawCAD(
            doc, std::move(read),
            [](double B, double L, double H, double& X, double& Y, double& H1) {
                X = B * 110000;
                Y = L * 110000;
                H1 = H;
                return true;
            },
            {});
        f.drawnKb = peak();
        doc.forEachEntity([&](const platform::cad::Entity& e) { f.vertices += (long long)e.v.size(); });
    }
    f.seconds = clock.nsecsElapsed() / 1e9;
    return f;
}

Figures measured(Program program, const QString& path)
{
    Figures failed;
    failed.vertices = -1;
    return bench_child::inChildProcess([&] { return runOnce(program, path); }, failed);
}

QString writeInput(const QDir& dir, long long n, bool kmz, bool digits = false, bool polygon = false)
{
    const QByteArray kml = polygon ? polygonKml(n) : lineKml(n, digits);
    const QString path = dir.filePath(kmz ? QStringLiteral("line.kmz") : QStringLiteral("line.kml"));
    QFile::remove(path);
    if (kmz) {
        platform::ZipWriter zip(path);
        zip.addBytes(QStringLiteral("doc.kml"), kml);
        zip.commit();
    } else {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(kml);
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "draw") == 0) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        const QString in = QString::fromLocal8Bit(argv[2]);
        try {
            if (std::strcmp(argv[4], "vostel") == 0) {
                companion::DrawCAD(
                    doc, companion::LoadImportFile(in),
                    [](double B, double L, double H, double& X, double& Y, double& H1) {
                        X = B * 110000;
                        Y = L * 110000;
                        H1 = H;
                        return true;
                    },
                    {});
            } else {
                drawtools::TKmlTransform t;
                t.system = drawtools::KmlSystem::WGS84;
                t.L0 = 105.0 * M_PI / 180;
                t.Heso = 0.9996;
                drawtools::DrawFeatures(doc, drawtools::ListLineD(datum::exchange::LoadFeatures(in)), t, {});
            }
        } catch (const platform::Failure& f) {
            std::printf("refused: %s\n", f.message().toUtf8().constData());
            return 1;
        }
        QString error;
        if (!platform::cad::writeDxfFile(QString::fromLocal8Bit(argv[3]), doc, {}, &error)) {
            std::printf("not written: %s\n", error.toUtf8().constData());
            return 2;
        }
        return 0;
    }
    long long n = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 1250000;
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const char* names[] = {"Brelko", "Vostel", "points"};
    if (argc > 4 && std::strcmp(argv[2], "once") == 0) {
        const Program p = std::strcmp(argv[3], "vostel") == 0 ? Vostel : std::strcmp(argv[3], "points") == 0 ? Points : Brelko;
        const Figures f = runOnce(p, writeInput(dir, n, std::strcmp(argv[4], "kmz") == 0, std::strcmp(argv[4], "digits") == 0,
                                                std::strcmp(argv[4], "polygon") == 0));
        std::printf("%s %lld vertices: %.3f s, read %.1f MB, ready %.1f MB, drawn %.1f MB\n", names[p], f.vertices, f.seconds,
                    f.readKb / 1024.0, f.readyKb / 1024.0, f.drawnKb / 1024.0);
        return 0;
    }
    std::printf("One KML line: peak memory above the start after each stage, and bytes a vertex at the end\n");
    std::printf("%-5s %-7s %10s %9s %9s %9s %9s %9s %8s\n", "file", "program", "vertices", "file MB", "seconds", "read MB",
                "ready MB", "drawn MB", "B/vertex");
    for (int form = 0; form < 4; ++form)  // KML, KMZ, KML of a viewer's digits, a filled polygon
        for (int step = 0; step < 4; ++step) {
            const bool kmz = form == 1, digits = form == 2, polygon = form == 3;
            const long long size = digits ? std::max(1LL, n / 2) << step : n << step;
            const QString path = writeInput(dir, size, kmz, digits, polygon);
            const double mb = QFile(path).size() / 1e6;
            for (const Program p : {Brelko, Vostel, Points}) {
                const Figures f = measured(p, path);
                std::printf("%-5s %-7s %10lld %9.2f %9.3f %9.1f %9.1f %9.1f %8.1f\n", kmz ? "KMZ" : digits ? "KML38" : polygon ? "POLY" : "KML", names[p], f.vertices,
                            mb, f.seconds, f.readKb / 1024.0, f.readyKb / 1024.0, f.drawnKb / 1024.0,
                            f.drawnKb * 1024.0 / double(polygon ? size + std::max(3LL, size / 4) : size));
                std::fflush(stdout);
            }
        }
    return 0;
}
