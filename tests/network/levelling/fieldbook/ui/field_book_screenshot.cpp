// Photographs the two field book dialogs over the main window in the skin
// named on the command line (run under xvfb-run):
//   field_book_screenshot <skin name> <output folder>
#include "network/levelling/ui/form_sdmb.h"
#include "network/levelling/ui/form_sdtc.h"
#include "ui_form_sdtc.h"

#include "network/levelling/ui/frame_adnet.h"
#include "network/plane/ui/frame_apnet.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include "platform/core/dialogs.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

// Returns 2 when the skin or the output folder is missing from the command line, and otherwise 0
// after three pictures.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString out = QString::fromUtf8(argv[2]);
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    // Settings go to the temporary folder, so a run neither reads nor changes those of the user.
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(1366, 768);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    // Runs the event loop for at least 10 x 20 ms before grabbing, which gives layout and skin
    // painting time to finish. The picture is named after the skin and the given name, joined by
    // an underscore.
    const auto shot = [&](QWidget* d, const QString& name) {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
        d->grab().save(QDir(out).filePath(skin + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    ShowFormSDMB(&w, PlaneFrame());
    shot(FormSDMB, QStringLiteral("sdmb"));
    FormSDMB->hide();
    ShowFormSdtc(&w, LevelFrame());
    // The page is set explicitly, so the picture doesn't depend on which one the dialog opens
    // with.
    FormSdtc->form().PageControl->setCurrentIndex(0);
    shot(FormSdtc, QStringLiteral("sdtc_mm"));
    FormSdtc->form().PageControl->setCurrentIndex(1);
    shot(FormSdtc, QStringLiteral("sdtc_001mm"));
    return 0;
}
