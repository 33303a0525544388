// Pictures of the point dialogs for a look by eye, in the skin named on the
// command line, each over a drawing with plotted points, photographed from
// the screen with ImageMagick's import (run under xvfb-run):
//   drawing_point_dialogs_screenshot <skin> <width> <height> <out-folder>
// Writes raidiem.png, form_add.png, add_point_auto*.png, form1.png,
// form2.png, form3.png and plotted_plan.png.

#include "drawing/tool_protocol.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/form_raidiem.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/point_forms.h"
#include "platform/cad/controller.h"
#include "platform/cad/commands.h"
#include "platform/cad/document.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Waits while still handling events. A plain sleep would block painting, and the picture would
// show windows half drawn.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the screen settle, then photographs all of it. `execute` returns only once `import` has
// finished, so the caller may hide or move the dialog right after.
void shoot(const QString& out, const QString& name)
{
    settle(400);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QDir(out).filePath(name)});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(QString::fromUtf8(argv[1])))
        return 3;
    formDrawing().SetIConAction(QString::fromUtf8(argv[1]));
    const QString out = QString::fromUtf8(argv[4]);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("plan.dxf - BRELKO"));
    auto* frame = new TFrameDrawing(&w);
    w.setCentralWidget(frame);
    w.resize(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    w.move(0, 0);
    w.show();
    // Commands run without a frame argument find their drawing through this hook, so it has to be
    // set before the plotting command below.
    TFormDrawing::activeFrame() = [frame] { return frame; };

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khaosat.xyz"));
    {
        // The inner block closes the file, which flushes it to disk before the plotting command
        // reads it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        // Each row is number, north, east, elevation and description. For i = 10: north 2345000 +
        // 2 * 9.5 + 1 * 1.7 = 2345020.700, east 545000 + 11 - 2.2 = 545008.800, elevation 11.370,
        // and remainder 1 picks "mép đường".
        for (int i = 1; i <= 40; ++i)
            text += QStringLiteral("%1 %2 %3 %4 %5\r\n")
                        .arg(i)
                        .arg(2345000 + (i % 8) * 9.5 + (i / 8) * 1.7, 0, 'f', 3)
                        .arg(545000 + (i / 8) * 11.0 - (i % 3) * 2.2, 0, 'f', 3)
                        .arg(10 + i * 0.137, 0, 'f', 3)
                        .arg(i % 3 == 0 ? QStringLiteral("cột điện") : i % 3 == 1 ? QStringLiteral("mép đường") : QStringLiteral("nhà"))
                        .toUtf8();
        f.write(text);
    }
    TFrameDrawing::fileDialog() = [file](const DrawingFileRequest&, bool) { return DrawingFileChoice{file, 1}; };

    // the plotting dialog over the plan, then the plotted plan
    RunPointFileCommand(QStringLiteral("NhapDiemSD"));
    TFRaidiem& d = fRaidiem(&w);
    // Must be set before the plot button is pressed, since plotting takes its point blocks from
    // this folder.
    d.plotter.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    d.move(w.width() - d.width() - 10, 40);
    shoot(out, QStringLiteral("raidiem.png"));
    // Makes the dialog close after plotting, so that it does not cover the plan in the next
    // picture.
    d.CBClose->setChecked(true);
    d.BtRaidiemClick();
    // The points lie hundreds of thousands of units from the origin, so without this zoom the view
    // could show an empty area.
    frame->controller()->Execute(platform::cad::CmdZoomExtents);
    shoot(out, QStringLiteral("plotted_plan.png"));

    // the point dialog of a click
    TFormAdd& add = formAdd();
    // X is east and Y is north here, the reverse of the file's column order. The pick is set
    // before `Propose`, which fills in the row for it.
    drawing::toolState().LastPickX = 545012.25;
    drawing::toolState().LastPickY = 2345031.5;
    add.Propose(4);
    add.show();
    // Measured back from the window's lower right corner and done after `show`, so that the dialog
    // has its size.
    add.move(w.width() - add.width() - 48, w.height() - add.height() - 80);
    shoot(out, QStringLiteral("form_add.png"));
    add.hide();

    TFormAddPointAuto& a = formAddPointAuto(&w);
    const std::pair<drawing::AutoPointLayout, const char*> layouts[] = {
        {drawing::AutoPointLayout::FormDefault, "add_point_auto.png"},
        {drawing::AutoPointLayout::FormNotDefault1, "add_point_auto_1.png"},
        {drawing::AutoPointLayout::FormNotDefault, "add_point_auto_h.png"},
    };
    for (const auto& [layout, name] : layouts) {
        a.ShowIn(layout, false);
        if (layout == drawing::AutoPointLayout::FormNotDefault)
            a.move(300, 300);
        else
            a.move(20, 40);
        shoot(out, QString::fromLatin1(name));
        // One dialog object serves the three layouts, so it is hidden before the next `ShowIn`
        // changes it.
        a.hide();
    }
    TForm1& f1 = form1();
    f1.AddTextLayers({QStringLiteral("Docao"), QStringLiteral("Text")});
    f1.show();
    f1.move(200, 60);
    shoot(out, QStringLiteral("form1.png"));
    f1.hide();
    TForm2& f2 = form2();
    f2.show();
    f2.move(200, 60);
    shoot(out, QStringLiteral("form2.png"));
    f2.hide();
    TForm3& f3 = form3();
    f3.show();
    f3.move(200, 60);
    shoot(out, QStringLiteral("form3.png"));
    f3.hide();
    // There is no `app.exec()`: the pauses in `shoot` run their own event loops, and the work is
    // over once the last picture is taken.
    return 0;
}
