// Speed of the whole-drawing transformation, min and median of 3 runs:
//  - 10^5 polylines of a VN2000 105° 00' plan to WGS-84 UTM zone 48 in place,
//    interleaved with ogr2ogr doing the same pipeline on the same DXF (when installed);
//  - an HN72 plan 10 km across to VN2000 with the local fit reused (code 20),
//    and WGS-84 to HN72 with a fit at every point (code 12), on a synthetic
//    national common-point list of 2500 points.

#include "datum/drawing_walk.h"
#include "platform/cad/dxf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace datum;
namespace cad = platform::cad;

namespace {

void plan(cad::CadDocument& doc, int n, double e0, double n0, double span)
{
    doc.FileNew();
    for (int i = 0; i < n; ++i) {
        const double x = e0 + std::fmod(i * 37.17, span), y = n0 + std::fmod(i * 53.71, span);
        doc.ClearVertices();
        doc.AddVertex(x, y);
        doc.AddVertex(x + 5, y + 3);
        doc.AddVertex(x + 9, y - 2);
        doc.AddPolyline(0, false);
    }
}

CommonPointList commonPoints()
{
    CommonPointList list;
    int k = 0;
    for (double x = 900000; x <= 2600000; x += 34000)
        for (double y = 200000; y <= 900000; y += 14000) {
            TDiemGoc p;
            p.Ten = QString::number(++k);
            p.X2 = x + 900 * std::sin(y), p.Y2 = y + 900 * std::cos(x);
            p.X7 = 1.00002 * p.X2 - 28.5;
            p.Y7 = 0.99998 * (p.Y2 - 500000) + 500061.25;
            list.push_back(p);
        }
    return list;
}

struct Stats {
    double min = 0, median = 0;
};
Stats time3(const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        t.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(t.begin(), t.end());
    return {t[0], t[1]};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    cad::CadDocument doc;
    TTransformControls toUtm;
    toUtm.CBoxHetoadocu = kDrawVN2000, toUtm.CBoxHetoadomoi = kDrawWGS84;
    toUtm.EDocu = "105", toUtm.EPhutcu = "00", toUtm.EDomoi = "105", toUtm.EPhutmoi = "00";
    toUtm.RGMuichieumoi = 1;
    QTemporaryDir dir;
    const QString source = dir.filePath("plan.dxf");
    plan(doc, 100000, 560000, 2300000, 20000);
    cad::writeDxfFile(source, doc);
    const bool ogr = !QStandardPaths::findExecutable("ogr2ogr").isEmpty();
    std::vector<double> ours, theirs;
    for (int i = 0; i < 3; ++i) {
        cad::readDxfFile(source, doc);
        QElapsedTimer t;
        t.start();
        ChangeTD(doc, toUtm, nullptr);
        ours.push_back(t.nsecsElapsed() / 1e9);
        if (ogr) {
            QElapsedTimer o;
            QFile::remove(dir.filePath("ogr.dxf"));
            o.start();
            QProcess::execute("ogr2ogr", {"-f", "DXF", "-s_srs",
                                          "+proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 +towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278",
                                          "-t_srs", "EPSG:32648", dir.filePath("ogr.dxf"), source});
            theirs.push_back(o.nsecsElapsed() / 1e9);
        }
    }
    std::sort(ours.begin(), ours.end());
    std::printf("VN2000 105 00 -> WGS-84 UTM 48, 1e5 polylines in place: min %.3f s, median %.3f s\n", ours[0], ours[1]);
    if (ogr) {
        std::sort(theirs.begin(), theirs.end());
        std::printf("ogr2ogr, same DXF and pipeline (file to file): min %.3f s, median %.3f s; ratio ours/ogr2ogr %.2f\n",
                    theirs[0], theirs[1], ours[1] / theirs[1]);
    }

    const CommonPointList cp = commonPoints();
    TTransformControls hn;
    hn.CBoxHetoadocu = kDrawHN72, hn.CBoxHetoadomoi = kDrawVN2000;
    hn.EDocu = "105", hn.EPhutcu = "00", hn.EDomoi = "105", hn.EPhutmoi = "45";
    const Stats reuse = time3([&] { plan(doc, 100000, 520000, 2300000, 10000); }, [&] {
        const TWalkResult r = ChangeTD(doc, hn, &cp);
        if (!r.completed)
            std::printf("refused: %s\n", qPrintable(r.error));
    });
    std::printf("HN72 -> VN2000 over 10 km, 1e5 polylines, fit reused: min %.3f s, median %.3f s\n", reuse.min, reuse.median);
    TTransformControls w;
    w.CBoxHetoadocu = kDrawWGS84, w.CBoxHetoadomoi = kDrawHN72;
    w.EDocu = "105", w.EPhutcu = "00", w.EDomoi = "105", w.EPhutmoi = "00";
    const Stats every = time3([&] { plan(doc, 100000, 520000, 2300000, 10000); }, [&] {
        const TWalkResult r = ChangeTD(doc, w, &cp);
        if (!r.completed)
            std::printf("refused: %s\n", qPrintable(r.error));
    });
    std::printf("WGS-84 -> HN72, 1e5 polylines, a fit per point (code 12): min %.3f s, median %.3f s\n", every.min, every.median);
    return 0;
}
