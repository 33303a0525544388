// Photographs the plane page in the main window for each layout, mode and
// tab, in the skin named on the command line (run under xvfb-run):
//   apnet_screenshot <skin name> <width> <height> <sample.mb> <output folder>
#include "network/plane/ui/frame_apnet.h"
#include "network/plane/ui/form_tylebs.h"

#include "shell/services/page_frames.h"
#include "tests/network/plane/ui/page_screenshot.h"

#include <QTabWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    PageScreenshots s(app, argv);
    const QString path = s.copySample(QStringLiteral("Luoi_mat_bang"), {".mb"});
    TMainForm& w = s.open();
    TFrameAPNET* page = PlaneFrame();
    if (!page)
        return 3;
    w.DropFiles({path});
    for (int t = 0; t < 4; ++t) {
        page->tabs()->setCurrentIndex(t);
        s.shot(QStringLiteral("%1_general_tab").arg(t + 1));
    }
    page->RunTaoK();
    s.shot(QStringLiteral("5_routes"));
    page->RunKT();
    page->RunBS();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    s.shot(QStringLiteral("6_report"));
    ShowDrawingOptionsModal = [](TTylebs&) {};
    page->Veluoi();
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    s.shot(QStringLiteral("7_drawing"));
    page->NewBSPTD();
    page->tabs()->setCurrentIndex(1);
    s.shot(QStringLiteral("8_single_traverse"));
    page->NewTKPT();
    page->tabs()->setCurrentIndex(0);
    s.shot(QStringLiteral("9_design"));
    page->NewBSTD();
    s.shot(QStringLiteral("10_free"));
    return 0;
}
