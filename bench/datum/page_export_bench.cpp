// The conversion page's GPX and KML export of a big job: a million points
// (the VN2000 plane converted to WGS-84 latitude and longitude on the page's
// grid, as the page's run leaves them) written by the page's own export,
// GPX waypoints, a GPX route or KML with its joining line. Prints the time
// of the export, the peak memory of the process before it (the grid) and
// the peak the export adds; run it under /usr/bin/time -v for the whole.
// PAGE_EXPORT_OUT=<folder> writes the file there, to compare two builds.
//
//     bench_datum_page_export [points] [gpx|route|kml]

#include "datum/grid_values.h"
#include "datum/ui/frame_change_coordinate.h"
#include "platform/core/dialogs.h"
#include "platform/core/settings.h"
#include "platform/grid/grid_model.h"

#include "bench/support/scaling_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

using namespace datum;

using bench_scaling::statusKb;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QByteArray kind = argc > 2 ? QByteArray(argv[2]) : QByteArray("gpx");
    QTemporaryDir tmp;
    const QByteArray keep = qgetenv("PAGE_EXPORT_OUT");
    const QDir dir(keep.isEmpty() ? tmp.path() : QString::fromLocal8Bit(keep));
    platform::useSettingsFile(dir.filePath("brelko.ini"));
    platform::ScriptedDialogs dialogs;
    TFFrameChangeCoordinate page;
    const int index = kind == "route" ? 2 : kind == "kml" ? 3 : 1;
    page.saveDialog = [&](TFileDialogRequest& r) {
        r.filterIndex = index;
        return dir.filePath("export");
    };
    page.setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    page.findChild<QLineEdit*>(QStringLiteral("EKTDoCu"))->setText(QStringLiteral("105"));
    page.findChild<QCheckBox*>(QStringLiteral("CBoxNoiduong"))->setChecked(kind == "kml");
    platform::GridModel& grid = page.gridToado();
    grid.setRowCount(n + 2);
    std::mt19937_64 rng(20261219);
    std::uniform_real_distribution<double> north(2200000.0, 2400000.0), east(400000.0, 600000.0);
    for (int k = 0; k < n; ++k)
        grid.setRowCells(k + 2, {QString::number(k + 1), QStringLiteral("P%1").arg(k + 1),
                                 QString::number(north(rng), 'f', 3), QString::number(east(rng), 'f', 3),
                                 QStringLiteral("10"), QStringLiteral("P%1").arg(k + 1)});
    page.RunTC();
    const long before = statusKb("VmHWM:");
    std::ofstream("/proc/self/clear_refs") << "5";
    const long base = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    page.SaveGPXKML(1);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const long peak = statusKb("VmHWM:");
    const QString written = dir.filePath(index == 3 ? "export.kml" : "export.gpx");
    std::printf("%d points, the page's %s export: %.3f s, %.1f MB written\n", n, kind.constData(), seconds,
                double(QFileInfo(written).size()) / 1e6);
    std::printf("  peak before the export (the grid): %.1f MiB; the export's peak above it: %.1f MiB\n",
                double(before) / 1024.0, double(peak - base) / 1024.0);
    platform::useSettingsFile({});
    return 0;
}
