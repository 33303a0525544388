// Photographs the levelling page in the main window for each layout, mode
// and tab, in the skin named on the command line (run under xvfb-run):
//   adnet_screenshot <skin name> <width> <height> <sample.dc> <output folder>
#include "network/levelling/ui/frame_adnet.h"

#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const int width = QString::fromUtf8(argv[2]).toInt(), height = QString::fromUtf8(argv[3]).toInt();
    const QString sample = QString::fromUtf8(argv[4]);
    const QString out = QString::fromUtf8(argv[5]);
    QTemporaryDir dir;
    for (const char* ext : {".dc", ".xyh"})
        QFile::copy(sample.left(sample.size() - 3) + QLatin1String(ext), dir.filePath(QStringLiteral("Luoi_do_cao") + QLatin1String(ext)));
    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < 50; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(width, height);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    TFrameADNET* page = LevelFrame();
    if (!page)
        return 3;
    w.DropFiles({dir.filePath(QStringLiteral("Luoi_do_cao.dc"))});
    const QString tag = skin + QLatin1Char('_') + QString::number(width);
    const auto shot = [&](const QString& name) {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
        w.grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    page->tabs()->setCurrentIndex(0);
    shot(QStringLiteral("1_general_fixed"));
    page->tabs()->setCurrentIndex(1);
    shot(QStringLiteral("2_general_differences"));
    page->RunTaoK();
    shot(QStringLiteral("3_routes"));
    page->RunBS();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 2);
    shot(QStringLiteral("4_report"));
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    shot(QStringLiteral("5_drawing"));
    page->NewBSPTD();
    page->tabs()->setCurrentIndex(1);
    shot(QStringLiteral("6_single_line"));
    page->NewTKTD();
    page->tabs()->setCurrentIndex(0);
    shot(QStringLiteral("7_design_free"));
    return 0;
}
