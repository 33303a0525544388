// Pictures of the external reference manager and the paper page dialogs for
// a look by eye, in the skin named on the command line, photographed from the
// screen with ImageMagick's import (run under Xvfb):
//   drawing_xref_page_screenshot <skin> <width> <height> <out-folder>
// Writes xref_manager.png, page_create.png, page_select.png and page_view.png
// (the page with its two windows shown in the drawing window).

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/commands.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_page_dialogs.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/cad/ui/cad_xref_dialog.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform::cad;

namespace {

// Runs a nested event loop for ms milliseconds, so main can go on as a straight list of steps
// while the windows still get their paint events. A plain sleep would hold those events back.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits 400 ms for the window just shown or moved to be painted, then runs import to its end, so
// the caller may hide the window as soon as this returns.
void shoot(const QString& out, const QString& name)
{
    settle(400);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QDir(out).filePath(name)});
}

// A row of parcels east of (x0, y0), with their numbers.
void parcels(CadDocument& d, double x0, double y0, int n, int color)
{
    d.SetCurColor(color);
    for (int i = 0; i < n; ++i) {
        // Parcels step 24 east and cycle through offsets of 0, 3 and 6 north: i = 4 starts at x0 +
        // 96, y0 + 3.
        const double x = x0 + i * 24, y = y0 + (i % 3) * 3;
        d.AddRect(x + 11, y + 16, 0, 22, 32, 0);
        d.AddText(QStringLiteral("%1").arg(100 + i), x + 8, y + 14, 0, 3);
    }
    d.AddLine(x0 - 5, y0 - 4, 0, x0 + n * 24 + 5, y0 - 4, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exit code 2 means too few arguments; 3 below means a skin name that was refused.
    if (argc < 5)
        return 2;
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(QString::fromUtf8(argv[1])))
        return 3;
    formDrawing().SetIConAction(QString::fromUtf8(argv[1]));
    const QString out = QString::fromUtf8(argv[4]);
    QTemporaryDir dir;
    {
        CadDocument n;
        n.SetCurLayer(n.AddLayer(QStringLiteral("THUA_BEN"), 3));
        parcels(n, 545000, 2345060, 6, 256);
        writeDxfFile(dir.filePath(QStringLiteral("thua_ben_bac.dxf")), n);
        CadDocument s;
        parcels(s, 545000, 2344940, 4, 5);
        writeDxfFile(dir.filePath(QStringLiteral("thua_ben_nam.dxf")), s);
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ban_do_dia_chinh.dxf - BRELKO"));
    auto* frame = new TFrameDrawing(&w);
    w.setCentralWidget(frame);
    w.resize(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    w.move(0, 0);
    w.show();
    CadDocument& d = *frame->document();
    parcels(d, 545000, 2345000, 6, 1);
    d.FileSaveAs(dir.filePath(QStringLiteral("ban_do_dia_chinh.dxf")));
    d.AttachXref(dir.filePath(QStringLiteral("thua_ben_bac.dxf")));
    d.AttachXref(dir.filePath(QStringLiteral("thua_ben_nam.dxf")));
    // The file is renamed after it was attached, and the reload then looks for a name that is
    // gone, so the manager has a missing reference to show beside a good one.
    QFile::rename(dir.filePath(QStringLiteral("thua_ben_nam.dxf")), dir.filePath(QStringLiteral("thua_ben_nam_cu.dxf")));
    d.ReloadXref(d.GetBlockByName(QStringLiteral("thua_ben_nam")));
    frame->controller()->Execute(CmdZoomExtents);
    frame->view()->regen();

    CadXrefDialog x(&d, &w);
    x.table()->selectRow(1);
    x.show();
    x.move(120, 120);
    shoot(out, QStringLiteral("xref_manager.png"));
    x.hide();

    CadPageDialog create(&d, 545070, 2345020, &w);
    create.show();
    create.move(200, 160);
    shoot(out, QStringLiteral("page_create.png"));
    // Makes the page without a click in the dialog; pageAt(0) below relies on it being there.
    create.create();
    create.hide();
    // a second window: the first three parcels at 1:200
    PaperLayout* p = d.pageAt(0);
    // The first window now spans 135 ± 125, that is 10 to 260, and the detail window 335 ± 75,
    // that is 260 to 410: they meet at 260 and stay inside the frame drawn from 5 to 415.
    p->viewports[0].width = 250;
    p->viewports[0].centerX = 135;
    PaperViewport detail = p->viewports[0];
    detail.centerX = 335; detail.centerY = 160; detail.width = 150; detail.height = 110;
    // At 1:200 a millimetre of paper is 0.2 m of ground, so with units in metres a window 110 high
    // shows 110 * 0.2 = 22 units.
    detail.viewX = 545030; detail.viewY = 2345018; detail.viewHeight = 110 * 0.2; detail.id = 3;
    p->viewports.push_back(detail);
    Entity frameLine;
    frameLine.type = EntityType::Rectangle;
    frameLine.v = {{5, 5, 0, 0, 0, 0}, {415, 5, 0, 0, 0, 0}, {415, 292, 0, 0, 0, 0}, {5, 292, 0, 0, 0, 0}};
    frameLine.closed = true;
    p->entities.push_back(frameLine);
    CadPageSelectDialog select(&d, &w);
    select.choose(0);
    select.show();
    select.move(80, 80);
    shoot(out, QStringLiteral("page_select.png"));
    select.hide();
    frame->controller()->showPage(0);
    shoot(out, QStringLiteral("page_view.png"));
    // No exec is needed here: each picture ran the event loop itself through settle.
    return 0;
}
