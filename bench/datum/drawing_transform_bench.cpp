// The whole-drawing transformation as whole processes, file to file, beside
// its peers on the same drawing:
//  - "ours": the main program's drawing page, "Chuyển hệ tọa độ bản vẽ" then
//    its save: the DXF opened, every entity moved in place (datum::ChangeTD,
//    one undo step) and the drawing saved under its new name;
//  - "companion": Vostel's page "Chuyển bản vẽ" on the same drawing (the
//    drawing opened and written anew, moved on the way);
//  - ogr2ogr -f DXF with the same PROJ pipeline, when it is installed.
// Two drawings: one of 10^6 lines, 3D polylines, circles, arcs and texts
// (ours and the companion), and one of 10^5 lines, 3D polylines, points and
// texts, the kinds ogr2ogr writes back as themselves (ours, the companion
// and ogr2ogr; it writes circles and arcs as polylines). The runs alternate,
// whole processes, three rounds (ROUNDS=n for more): min/median/max wall
// time and the largest peak memory of each. A ratio to a peer is printed
// only once its drawing holds our drawing's features within 1 mm
// (bench/common/same_features.py, through ezdxf). Each of our runs prints the
// peak memory of its stages (opened, moved, saved).
//
//     bench_drawing_transform [entities [ogr entities]]     (default 1000000 100000)
//     bench_drawing_transform <drawing.dxf>                  (one drawing of one's own, every peer)
//     bench_drawing_transform job <drawing.dxf> [ours|companion]
//     bench_drawing_transform make <n> <0 | 1 points for curves> <drawing.dxf>
//     bench_drawing_transform polylines <n> <drawing.dxf>    (a plan of n three-vertex polylines)
//     bench_drawing_transform fit
//
// The transformation: VN2000 105°00' 3° to VN2000 105°45' 3°, the default of
// both pages. "fit" times, in this process, an HN72 plan 10 km across to
// VN2000 with the local fit reused (code 20), and WGS-84 to HN72 with a fit
// at every point (code 12), on a synthetic national common-point list of
// 2500 points. BENCH_DRAWING_DIR=<folder> keeps the drawings and the results.

#include "companion/drawing_conversion.h"
#include "datum/drawing_walk.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/errors.h"
#include "bench/support/sample_drawing.h"
#include "bench/support/whole_process.h"
#include "tests/support/process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

double peakMiB() { return double(test_support::statusKb("VmHWM:")) / 1024.0; }

// One run as the page runs it; the peak memory of each stage on stderr.
int runJob(const QString& drawing, bool companionPage)
{
    QElapsedTimer clock;
    clock.start();
    const auto seconds = [&clock] { return double(clock.nsecsElapsed()) / 1e9; };
    const TTransformControls controls;  // VN2000 105°00' 3° to VN2000 105°45' 3°
    cad::CadDocument doc;
    QString error;
    if (!doc.FileOpen(drawing, &error)) {
        std::fprintf(stderr, "the drawing did not open: %s\n", qPrintable(error));
        return 2;
    }
    std::fprintf(stderr, "  opened   peak %7.1f MiB  at %6.2f s\n", peakMiB(), seconds());
    if (companionPage) {
        try {
            // Written beside ours under a name of its own.
            const QFileInfo in(drawing);
            const QString written = companion::TransformDrawing(
                doc, in.dir().filePath(QStringLiteral("companion_") + in.fileName()), controls, nullptr);
            std::printf("%s\n", qPrintable(written));
        } catch (const platform::Failure& f) {
            std::fprintf(stderr, "%s\n", qPrintable(f.message()));
            return 1;
        }
        std::fprintf(stderr, "  written  peak %7.1f MiB  at %6.2f s\n", peakMiB(), seconds());
        return 0;
    }
    // The drawing page's run: the walk and the new name are one undo step.
    doc.beginUndoGroup();
    const TWalkResult r = ChangeTD(doc, controls, nullptr);
    doc.endUndoGroup();
    if (!r.completed) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    std::fprintf(stderr, "  moved    peak %7.1f MiB  at %6.2f s\n", peakMiB(), seconds());
    QString written;
    if (!doc.FileSaveAs(transformedFileName(drawing, r.settings.OutputSuffix), &error, &written)) {
        std::fprintf(stderr, "the drawing was not saved: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "  saved    peak %7.1f MiB  at %6.2f s\n", peakMiB(), seconds());
    std::printf("%s\n", qPrintable(written));
    return 0;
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

// The local-fit cases, in this process: min and median of 3 runs.
int runFits()
{
    cad::CadDocument doc;
    const CommonPointList cp = commonPoints();
    const auto time3 = [&](const TTransformControls& c, const char* what) {
        std::vector<double> t;
        for (int i = 0; i < 3; ++i) {
            plan(doc, 100000, 520000, 2300000, 10000);
            QElapsedTimer timer;
            timer.start();
            const TWalkResult r = ChangeTD(doc, c, &cp);
            t.push_back(double(timer.nsecsElapsed()) / 1e9);
            if (!r.completed)
                std::printf("refused: %s\n", qPrintable(r.error));
        }
        std::sort(t.begin(), t.end());
        std::printf("%s: min %.3f s, median %.3f s\n", what, t[0], t[1]);
    };
    TTransformControls hn;
    hn.CBoxHetoadocu = kDrawHN72, hn.CBoxHetoadomoi = kDrawVN2000;
    hn.EDocu = "105", hn.EPhutcu = "00", hn.EDomoi = "105", hn.EPhutmoi = "45";
    time3(hn, "HN72 -> VN2000 over 10 km, 1e5 polylines, fit reused");
    TTransformControls w;
    w.CBoxHetoadocu = kDrawWGS84, w.CBoxHetoadomoi = kDrawHN72;
    w.EDocu = "105", w.EPhutcu = "00", w.EDomoi = "105", w.EPhutmoi = "00";
    time3(w, "WGS-84 -> HN72, 1e5 polylines, a fit per point (code 12)");
    return 0;
}


// The drawing of `n` entities in `dir`, made once, by a process of its own:
// the runs this one starts begin as a copy of it, and their peak memory
// counts what it holds then.
QString drawingFile(const QDir& dir, int n, bool ogrKinds)
{
    const QString path = dir.filePath(QStringLiteral("%1_%2.dxf").arg(ogrKinds ? "lines" : "plan").arg(n));
    if (!QFileInfo::exists(path))
        bench_process::run(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("make"), QString::number(n), ogrKinds ? QStringLiteral("1") : QStringLiteral("0"), path});
    return path;
}

// Ours, the companion and (with `ogr`) ogr2ogr on `drawing`, in turn.
void compare(const QString& drawing, const QDir& dir, bool ogr, int rounds)
{
    // The peer writes beside ours, from the same drawing.
    const QString peerOut = dir.filePath(QStringLiteral("ogr_%1").arg(QFileInfo(drawing).fileName()));
    const QString vn2000 = QStringLiteral("+ellps=WGS84 +towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m +no_defs");
    const QStringList ogrArgs{QStringLiteral("-f"), QStringLiteral("DXF"), peerOut, drawing, QStringLiteral("-s_srs"),
                              QStringLiteral("+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 ") + vn2000,
                              QStringLiteral("-t_srs"),
                              QStringLiteral("+proj=tmerc +lat_0=0 +lon_0=105.75 +k=0.9999 +x_0=500000 +y_0=0 ") + vn2000};
    bench_process::Side ours, companionPage, peer;
    const QString self = QCoreApplication::applicationFilePath();
    for (int r = 0; r < rounds; ++r) {
        std::fprintf(stderr, "%s, round %d: ours\n", qPrintable(QFileInfo(drawing).fileName()), r + 1);
        ours.runs.push_back(bench_process::run(self, {QStringLiteral("job"), drawing, QStringLiteral("ours")}));
        std::fprintf(stderr, "%s, round %d: companion\n", qPrintable(QFileInfo(drawing).fileName()), r + 1);
        companionPage.runs.push_back(bench_process::run(self, {QStringLiteral("job"), drawing, QStringLiteral("companion")}));
        if (ogr) {
            QFile::remove(peerOut);
            peer.runs.push_back(bench_process::run(QStringLiteral("ogr2ogr"), ogrArgs));
        }
    }
    std::printf("%s (%.1f MB), VN2000 105 00 3 -> 105 45 3, file to file, whole processes, %d rounds:\n",
                qPrintable(QFileInfo(drawing).fileName()), double(QFileInfo(drawing).size()) / 1e6, rounds);
    ours.print("ours");
    companionPage.print("companion");
    if (ogr)
        peer.print("ogr2ogr");
    const QString oursOut = ours.runs.back().output, companionOut = companionPage.runs.back().output;
    bench_process::printRatio("companion", ours, companionPage, oursOut, companionOut);
    if (ogr)
        bench_process::printRatio("ogr2ogr", ours, peer, oursOut, peerOut);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "job" && argc > 2)
        return runJob(QString::fromLocal8Bit(argv[2]), argc > 3 && QByteArray(argv[3]) == "companion");
    if (mode == "fit")
        return runFits();
    if (mode == "make" && argc > 4) {
        cad::CadDocument doc;
        bench_drawing::fillSampleDrawing(doc, std::atoi(argv[2]), std::atoi(argv[3]) != 0);
        return doc.FileSaveAs(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
    }
    if (mode == "polylines" && argc > 3) {
        cad::CadDocument doc;
        plan(doc, std::atoi(argv[2]), 560000, 2300000, 20000);
        return doc.FileSaveAs(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    QTemporaryDir tmp;
    const QByteArray keep = qgetenv("BENCH_DRAWING_DIR");
    const QDir dir(keep.isEmpty() ? tmp.path() : QString::fromLocal8Bit(keep));
    const bool ogr = !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty();
    const int rounds = std::max(1, qEnvironmentVariableIntValue("ROUNDS") > 0 ? qEnvironmentVariableIntValue("ROUNDS") : 3);
    if (mode.endsWith(".dxf")) {
        compare(QString::fromLocal8Bit(mode), dir, ogr, rounds);
        return 0;
    }
    const int n = mode.isEmpty() ? 1000000 : mode.toInt();
    const int ogrN = argc > 2 ? std::atoi(argv[2]) : 100000;
    compare(drawingFile(dir, n, false), dir, false, rounds);
    compare(drawingFile(dir, ogrN, true), dir, ogr, rounds);
    return 0;
}
