// Shows the coordinate page in a kind, a page and a skin, and photographs the
// screen with ImageMagick's import (run under xvfb-run):
//   coordinate_page_screenshot <skin> <kind 0..5> <data|result|report|drawing|form|gsi|export> <width> <height> <out.png>
// "gsi" opens a GSI-16 field file; "export" shows the instrument export form.

#include "sample_projects.h"

#include "coordinates/ui/frame_coordinate.h"
#include "coordinates/ui/form_kbsld_mia.h"
#include "coordinates/ui/form_xyh_to_toandac.h"
#include "platform/core/errors.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

// The exit code tells the caller which step failed: 2 for too few arguments, 3 for a skin that
// could not be set, 4 for no coordinate page. The picture itself is taken by a timer once the
// event loop runs.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 7)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    // Text that is no number gives 0 here and so selects the kind with that value.
    const int kind = QString::fromUtf8(argv[2]).toInt();
    const QString what = QString::fromUtf8(argv[3]);
    const int width = QString::fromUtf8(argv[4]).toInt(), height = QString::fromUtf8(argv[5]).toInt();
    const QString out = QString::fromUtf8(argv[6]);
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PageCoordinate);
    TFrameCoordinate* page = CoordinateFrame();
    if (!page)
        return 4;
    page->SupportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    using coordinates::ProjectKind;
    // Typing, loading and computing can raise the page's own failures; caught here, they still let
    // the timer below be set and the event loop start.
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        // The unchanged mark leaves the load nothing to ask about for the kind in front. The else
        // takes the whole switch as its body, so a field file is shown without typed sample data.
        if (what == QLatin1String("gsi"))
            page->SetKindModified(false);
        else
        switch (ProjectKind(kind)) {
        case ProjectKind::StaffPoints:
            coordtest::typeStaffPoints(*page);
            // An absolute name gives the run a folder for its results; a project with a relative
            // name would ask to be saved first.
            page->FileName = dir.filePath(QStringLiteral("Toado.sle"));
            break;
        case ProjectKind::Apexes: coordtest::typeApexes(*page); break;
        case ProjectKind::Polar:
            coordtest::typePolar(*page);
            page->FileNameK = dir.filePath(QStringLiteral("Toadocuc.xyh"));
            break;
        case ProjectKind::Traverse:
            coordtest::typeTraverse(*page);
            page->FileNameK = dir.filePath(QStringLiteral("Toadochuyen.slg"));
            break;
        default:
            page->chooseKind(ProjectKind(kind));
            page->SolieuShow();
            coordtest::typeStakes(*page);
            break;
        }
        if (what == QLatin1String("gsi")) {
            const QString gsi = dir.filePath(QStringLiteral("Ngay12.gsi"));
            QFile f(gsi);
            f.open(QIODevice::WriteOnly);
            // Two known points, a sight back to STN2 with a zero direction, then three detail
            // points; the codes NHA and COT stand in blocks of their own between them.
            f.write("*110000+000000000000STN2 81...0+0000000567950789 82...0+0000002345778456 83...0+0000000000013010\r\n"
                    "*110001+000000000000STN1 84...0+0000000567890456 85...0+0000002345678123 86...0+0000000000012345 88...0+0000000000001452\r\n"
                    "*110002+000000000000STN2 21.324+0000000000000000 22.324+0000000009000000 31...0+0000000000117077 87...0+0000000000001300\r\n"
                    "*110003+0000000000001001 21.324+0000000004739290 22.324+0000000008829340 31...0+0000000000060978 87...0+0000000000001300\r\n"
                    "*410004+0000000000000NHA\r\n"
                    "*110005+0000000000001002 21.324+0000000018454300 22.324+0000000009408010 31...0+0000000000034335 87...0+0000000000001300\r\n"
                    "*410006+0000000000000COT\r\n"
                    "*110007+0000000000001003 21.324+0000000033051500 22.324+0000000008854490 31...0+0000000000022469 87...0+0000000000001500\r\n");
            // The text must be on disk before the page opens the file by name.
            f.close();
            page->LoadToadoAll(gsi, QStringLiteral(".gsi"));
            page->SolieuShow();
            return;
        }
        if (what == QLatin1String("export")) {
            ShowInstrumentExport(0, &w);
            return;
        }
        // The typed project is enough for these two views; the remaining ones show results, so the
        // page computes first.
        if (what != QLatin1String("data") && what != QLatin1String("form"))
            page->Run();
        // Plotting works on the computed points, so it has to follow the run.
        if (what == QLatin1String("drawing"))
            page->Raidiem();
        if (what == QLatin1String("form"))
            page->form()->FormShow(w.mapToGlobal(QPoint(10, 160)));
    });
    // The wait gives the windows time to be drawn. The call to import blocks until that program
    // has finished.
    QTimer::singleShot(1500, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        // The export form's and the read project's windows would hold a quit up.
        if (what == QLatin1String("gsi") || what == QLatin1String("export"))
            ::_exit(0);
        // Leaving the loop lets main return, which destroys the window before the temporary folder
        // it uses.
        app.quit();
    });
    return app.exec();
}
