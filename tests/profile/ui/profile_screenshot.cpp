// Photographs the profile page in the main window: heights and measured
// entry, the curve grid, and the input-error window after a faulty height
// table, in the skin named on the command line (run under xvfb-run):
//   profile_screenshot <skin name> <width> <height> <fixture folder> <output folder>
#include "profile/editor/ui/frame_profile_section.h"
#include "profile/editor/ui/value_dialogs.h"
#include "profile/editor/ui/option_ad_tdoc.h"

#include "ui_frame_profile_section.h"

#include "shell/main_form.h"

#include "common/ui/log.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const int width = QString::fromUtf8(argv[2]).toInt(), height = QString::fromUtf8(argv[3]).toInt();
    const QDir fixtures(QString::fromUtf8(argv[4]));
    const QString out = QString::fromUtf8(argv[5]);
    QTemporaryDir dir;
    for (const char* name : {"route.dcfx", "route.dcx3", "faults.dpf", "faults.dcf"})
        QFile::copy(fixtures.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name)));
    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < 50; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(width, height);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    w.sPageControl1->setCurrentIndex(7);
    TFrameProfileSection* page = ProfileFrame();
    if (!page)
        return 3;
    const QString tag = skin + QLatin1Char('_') + QString::number(width);
    const auto settle = [&] {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
    };
    const auto shot = [&](const QString& name) {
        settle();
        w.grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    page->GridTracdoc->setCurrentCell(1, 5);
    shot(QStringLiteral("1_heights"));
    w.DropFiles({dir.filePath(QStringLiteral("route.dcx3"))});
    page->GridTracdoc->setCurrentCell(1, 2);
    shot(QStringLiteral("2_measured"));
    w.DropFiles({dir.filePath(QStringLiteral("route.dcfx"))});
    page->form().GroupBYTC->setVisible(true);
    shot(QStringLiteral("3_curves"));
    w.DropFiles({dir.filePath(QStringLiteral("faults.dpf"))});
    settle();
    if (Log) {
        Log->resize(width * 3 / 4, height * 2 / 3);
        settle();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            screen->grabWindow(0).save(QDir(out).filePath(tag + QStringLiteral("_4_faults.png")));
        Log->grab().save(QDir(out).filePath(tag + QStringLiteral("_4_faults_window.png")));
    }
    // The levelling tab after a detail run.
    if (Log)
        Log->close();
    {
        const QString table = dir.filePath(QStringLiteral("levels.prn"));
        QFile f(table);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("A       1500    10.000\r\nP1              1200\r\n        1400            1300\r\n"
                    "P2              0850\r\nB               10.380  1200\r\nB       2000\r\nP3              0500\r\n");
            f.close();
        }
        w.DropFiles({table});
        page->Run();
        shot(QStringLiteral("8_levelling"));
    }
    // The value dialogs of the foreign readers and the exports.
    const auto dialogShot = [&](const QString& name, bool (*show)(QWidget*)) {
        QTimer::singleShot(400, [&, name] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                m->grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
                m->close();
            }
        });
        show(&w);
    };
    if (Log)
        Log->close();
    dialogShot(QStringLiteral("5_dtssdk"), profile::ShowDTSSDK);
    dialogShot(QStringLiteral("6_luachon"), profile::ShowLuachonTD);
    dialogShot(QStringLiteral("7_tsdpc"), profile::ShowTSDPC);
    dialogShot(QStringLiteral("9_option_ad_tdoc"), [](QWidget* parent) {
        profile::ShowFOptionAdTDoc(parent);
        return true;
    });
    return 0;
}
