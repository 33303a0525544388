// Photographs the levelling page in the main window for each layout, mode
// and tab, in the skin named on the command line (run under xvfb-run):
//   adnet_screenshot <skin name> <width> <height> <sample.dc> <output folder> [<DPSurvey .dc>]
// and, given a DPSurvey levelling file, the page with that file read.
#include "network/levelling/ui/frame_adnet.h"

#include "shell/services/page_frames.h"
#include "tests/network/plane/ui/page_screenshot.h"

#include <QFile>
#include <QTabWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    PageScreenshots s(app, argv);
    const QString path = s.copySample(QStringLiteral("Luoi_do_cao"), {".dc", ".xyh"});
    TMainForm& w = s.open();
    TFrameADNET* page = LevelFrame();
    if (!page)
        return 3;
    w.DropFiles({path});
    page->tabs()->setCurrentIndex(0);
    s.shot(QStringLiteral("1_general_fixed"));
    page->tabs()->setCurrentIndex(1);
    s.shot(QStringLiteral("2_general_differences"));
    page->RunTaoK();
    s.shot(QStringLiteral("3_routes"));
    page->RunBS();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 2);
    s.shot(QStringLiteral("4_report"));
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    s.shot(QStringLiteral("5_drawing"));
    page->NewBSPTD();
    page->tabs()->setCurrentIndex(1);
    s.shot(QStringLiteral("6_single_line"));
    page->NewTKTD();
    page->tabs()->setCurrentIndex(0);
    s.shot(QStringLiteral("7_design_free"));
    if (argc > 6) {
        const QString foreign = s.dir.filePath(QStringLiteral("luoi_dps.dc"));
        QFile::copy(QString::fromLocal8Bit(argv[6]), foreign);
        page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{foreign, 5}; };
        page->Open();
        page->tabs()->setCurrentIndex(0);
        s.shot(QStringLiteral("8_foreign_dpsurvey"));
        page->tabs()->setCurrentIndex(1);
        s.shot(QStringLiteral("9_foreign_dpsurvey_differences"));
    }
    return 0;
}
