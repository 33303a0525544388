// Time and peak memory of KML drawn into a drawing, by both programs, at n,
// 2n, 4n and 8n: named points, lines each on a layer of its own, and one line
// of many vertices (also packed as a KMZ). Each run is a process of its own,
// so its peak resident memory is its own.
//
//   build/default/bench/bench_drawtools_kml_import [n]     (n: 25000 by default)

#include "companion/kml_import.h"
#include "datum/exchange/features.h"
#include "drawtools/kml_import.h"

#include "platform/archive/archive.h"
#include "platform/cad/document.h"

#include "bench/support/child_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Linux reports the highest resident memory so far on the VmHWM line, in kilobytes. The number is
// read from after the six characters of the label; stol skips the blanks and stops before the
// unit. The result is 0 if the line is absent. The mark does not fall when memory is freed, so one
// process can give a clean figure for one import.
long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The order carries meaning: kindName indexes its table by it, and main treats everything from
// OneLine on as a single long line.
enum Kind { Points, Layers, OneLine, OneLineKmz };
const char* kindName(int k)
{
    static const char* names[] = {"named points", "lines, a layer each", "one line, vertices", "the same as KMZ"};
    return names[k];
}

// Builds the whole text in memory. Points and Layers give n placemarks, any other kind gives one
// placemark with n vertices.
QByteArray kmlOf(Kind kind, int n)
{
    QByteArray k = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
    k.reserve(qsizetype(n) * 90 + 200);
    // Positions fill rows of 1000, a step of 0.0001 degrees each way. For i = 1001 this gives
    // longitude 105.5001 and latitude 21.0001.
    const auto lonlat = [](int i, double& lon, double& lat) {
        lon = 105.5 + (i % 1000) * 1e-4;
        lat = 21.0 + (i / 1000) * 1e-4;
    };
    double lon, lat;
    if (kind == Points || kind == Layers) {
        for (int i = 0; i < n; ++i) {
            lonlat(i, lon, lat);
            if (kind == Points) {
                k += "<Placemark><name>P" + QByteArray::number(i) + "</name><Point><coordinates>"
                     + QByteArray::number(lon, 'f', 9) + ',' + QByteArray::number(lat, 'f', 9) + "</coordinates></Point></Placemark>\n";
            } else {
                // Every line has its own description, Lop0, Lop1 and so on, so no two placemarks
                // share one. The line itself is a short west to east stroke of 0.00005 degrees.
                k += "<Placemark><name>L" + QByteArray::number(i) + "</name><description>Lop" + QByteArray::number(i)
                     + "</description><LineString><coordinates>" + QByteArray::number(lon, 'f', 9) + ','
                     + QByteArray::number(lat, 'f', 9) + ' ' + QByteArray::number(lon + 5e-5, 'f', 9) + ','
                     + QByteArray::number(lat, 'f', 9) + "</coordinates></LineString></Placemark>\n";
            }
        }
    } else {
        k += "<Placemark><name>Tuyen</name><LineString><coordinates>";
        for (int i = 0; i < n; ++i) {
            lonlat(i, lon, lat);
            // Four decimals are enough to keep neighbours apart, as the grid step is 0.0001. They
            // also keep a vertex to 17 bytes, such as "105.5000,21.0000 ".
            k += QByteArray::number(lon, 'f', 4) + ',' + QByteArray::number(lat, 'f', 4) + ' ';
        }
        k += "</coordinates></LineString></Placemark>\n";
    }
    return k + "</Document></kml>\n";
}

struct Figures {
    double seconds = 0;
    long peakKb = 0;
    int entities = 0;
};

// One import in this process.
Figures importOnce(int program, const QString& path)
{
    // The clock covers creating the document, reading the file and drawing. It is read before the
    // document is destroyed, so that cost stays out.
    QElapsedTimer clock;
    clock.start();
    platform::cad::CadDocument doc;
    doc.FileNew();
    Figures f;
    if (program == 0) {
        drawtools::TKmlTransform t;
        t.system = drawtools::KmlSystem::WGS84;
        // The central meridian is given in radians, so 105 degrees becomes about 1.8326.
        t.L0 = 105.0 * M_PI / 180;
        t.Heso = 0.9996;
        const auto lines = drawtools::ListLineD(datum::exchange::LoadFeatures(path));
        f.entities = drawtools::DrawFeatures(doc, lines, t, {});
    } else {
        const companion::TReadObjects read = companion::LoadImportFile(path);
        f.entities = companion::DrawCAD(
            doc, read,
            [](double B, double L, double H, double& X, double& Y, double& H1) {
                X = B * 110000;
                Y = L * 110000;
                H1 = H;
                return true;
            },
            {});
    }
    f.seconds = clock.nsecsElapsed() / 1e9;
    // Read after drawing, yet it still includes the peak reached while loading, since the mark
    // keeps the highest value.
    f.peakKb = peakRssKb();
    return f;
}

// The same in a child process.
Figures measured(int program, const QString& path)
{
    Figures failed;
    // Serves as the fallback result. An entity count of -1 cannot come from an import, so such a
    // row stands out in the table.
    failed.entities = -1;
    return bench_child::inChildProcess([&] { return importOnce(program, path); }, failed);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that and negative values to 1.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25000;
    QTemporaryDir dir;
    std::printf("%-22s %-8s %10s %10s %10s %10s %12s\n", "input", "program", "n", "file MB", "seconds", "peak MB",
                "entities");
    for (int kind = Points; kind <= OneLineKmz; ++kind) {
        // A vertex takes far fewer bytes than a placemark, so single lines get 40 times the count.
        // With the default n they start at 1,000,000 vertices and end at 8,000,000.
        const int base = kind >= OneLine ? n * 40 : n;
        for (int step = 0; step < 4; ++step) {
            const int size = base << step;
            const QByteArray kml = kmlOf(Kind(kind == OneLineKmz ? OneLine : kind), size);
            QString path = dir.filePath(QStringLiteral("in.kml"));
            {
                // The inner scope closes the file, so all its bytes are written before its size is
                // taken or an import opens it.
                QFile out(path);
                if (!out.open(QIODevice::WriteOnly))
                    return 1;
                out.write(kml);
            }
            if (kind == OneLineKmz) {
                const QString kmz = dir.filePath(QStringLiteral("in.kmz"));
                // The same name serves each step, so the archive of the previous size is removed
                // before a new one is written.
                QFile::remove(kmz);
                platform::ZipWriter zip(kmz);
                zip.addBytes(QStringLiteral("doc.kml"), kml);
                // The archive has to be complete before the size below is read. For this kind the
                // MB column shows the packed size, not that of the KML.
                zip.commit();
                path = kmz;
            }
            const double mb = QFile(path).size() / 1048576.0;
            for (int program = 0; program < 2; ++program) {
                const Figures f = measured(program, path);
                std::printf("%-22s %-8s %10d %10.2f %10.3f %10.1f %12d\n", kindName(kind), program == 0 ? "Brelko" : "Vostel",
                            size, mb, f.seconds, f.peakKb / 1024.0, f.entities);
                // Shows each row as soon as it is measured, even when the output goes to a pipe or
                // file.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
