// Photographs the plane page in the main window for each layout, mode and
// tab, in the skin named on the command line (run under xvfb-run):
//   apnet_screenshot <skin name> <width> <height> <sample.mb> <output folder>
#include "network/plane/ui/frame_apnet.h"
#include "network/plane/ui/form_tylebs.h"

#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include "platform/core/dialogs.h"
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
    const QString path = dir.filePath(QStringLiteral("Luoi_mat_bang.mb"));
    QFile::copy(sample, path);
    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < 50; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(width, height);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    TFrameAPNET* page = PlaneFrame();
    if (!page)
        return 3;
    w.DropFiles({path});
    const QString tag = skin + QLatin1Char('_') + QString::number(width);
    const auto shot = [&](const QString& name) {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
        w.grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    for (int t = 0; t < 4; ++t) {
        page->tabs()->setCurrentIndex(t);
        shot(QStringLiteral("%1_general_tab").arg(t + 1));
    }
    page->RunTaoK();
    shot(QStringLiteral("5_routes"));
    page->RunKT();
    page->RunBS();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    shot(QStringLiteral("6_report"));
    ShowDrawingOptionsModal = [](TTylebs&) {};
    page->Veluoi();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    shot(QStringLiteral("7_drawing"));
    page->NewBSPTD();
    page->tabs()->setCurrentIndex(1);
    shot(QStringLiteral("8_single_traverse"));
    page->NewTKPT();
    page->tabs()->setCurrentIndex(0);
    shot(QStringLiteral("9_design"));
    page->NewBSTD();
    shot(QStringLiteral("10_free"));
    return 0;
}
