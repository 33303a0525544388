// Photographs the drawing transformation form, the cursor tip, the card
// dialog or a plan with five cards in a skin (run under Xvfb):
//   drawtools_screenshot <skin> <form|formct|tip|dialog|cards|card|waiting> <width> <height> <out.png>
// ("waiting": the card tool waits for the first card's place, the dialog in front.)

#include "drawtools/ui/card_dialog.h"
#include "drawtools/ui/transform_form.h"
#include "drawtools/ui/transform_tip.h"
#include "ui_form_tao_ghichudiem.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_view.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace cad = platform::cad;

// Shows one state of the drawing page on a virtual screen and saves a picture of it. A sample plan
// with five points is written to a temporary folder, and a settings file made from the arguments
// gives the main window its skin and size. Two timers do the rest once the event loop runs: the
// first brings up the requested form, tip, dialog or cards, and the second photographs the screen
// and ends the program. The first must be finished before the second fires.
static QString plan(const QString& dir)
{
    cad::CadDocument doc;
    cad::Block b;
    b.name = "GPS";
    cad::Entity c;
    c.type = cad::EntityType::Arc;
    c.v = {{0, 0}};
    c.shape().radius = 1.5;
    b.entities.push_back(c);
    for (const char* t : {"GPS", "ELEV"}) {
        cad::AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    b.flags = 2;
    const int gps = doc.addBlock(b);
    for (int i = 0; i < 5; ++i) {
        // Every second point is set 60 further north, so the five form a zigzag.
        const cad::EntityId id = doc.AddInsBlock(gps, 600000 + 260 * i, 2300000 + 60 * (i % 2), 0, 1, 0);
        doc.setInsertAttribValue(id, "GPS", QStringLiteral("GPS-%1").arg(i + 1));
        doc.setInsertAttribValue(id, "ELEV", QString::number(12.5 + i));
    }
    for (int i = 0; i < 60; ++i) {
        doc.AddLine(599900 + 25 * i, 2299850, 0, 599940 + 25 * i, 2300250, 0);
        // The remainder spreads the circles over seven heights, from 2300000 to 2300120.
        doc.AddCircle(599920 + 25 * i, 2300000 + (i % 7) * 20, 0, 4);
    }
    doc.AddLayer("VATCHUAN", 1);
    doc.SetCurLayerByName("VATCHUAN");
    for (int i = 0; i < 5; ++i) {
        // Each point gets two letters on the layer just made current, one to its north-east and
        // one to its south-west as seen from the base line at 2300000.
        doc.AddText2("A", 600012 + 260 * i, 2300015, 0, 0, 2.5, 1, 0, 0);
        doc.AddText2("B", 599985 + 260 * i, 2299980, 0, 0, 2.5, 1, 0, 0);
    }
    const QString path = QDir(dir).filePath("luoi_gps.dxf");
    cad::writeDxfFile(path, doc);
    return path;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Five arguments and the program name make six. The check comes before any use of argv.
    if (argc < 6)
        return 2;
    const QString what = argv[2], out = argv[5];
    QTemporaryDir dir;
    QFile ini(dir.filePath("brelko.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 3;
    ini.write("[brelko]\r\nSkinActive=1\r\nSkinName=" + QByteArray(argv[1]) + "\r\nWidth=" + argv[3] + "\r\nHeight=" + argv[4] +
              "\r\nTop=0\r\nLeft=0\r\n");
    // Closed before the window is made, so that the window reads the complete file.
    ini.close();
    TMainFormOptions o;
    o.settingsFile = ini.fileName();
    o.updateCheck = false;
    TMainForm w(o);
    w.move(0, 0);
    w.resize(QString(argv[3]).toInt(), QString(argv[4]).toInt());
    w.show();
    w.selectPage(shell::PageDrawing);
    DrawingFrameMain->OpenFile(plan(dir.path()));
    ActiveDrawingFrame = DrawingFrameMain;
    // Waits half a second after the event loop starts, so the window is laid out before anything
    // is opened over it. The lambda uses locals of main by reference, which live until exec
    // returns.
    QTimer::singleShot(500, [&] {
        // Matches both "form" and "formct"; the second also chooses a pair of systems.
        if (what.startsWith("form")) {
            qobject_cast<QAction*>(w.ribbonControl("CBV1"))->trigger();
            if (what == "formct") {
                FTransCoordinate->setSystems(0, 4);
                FTransCoordinate->ui();
            }
        } else if (what == "tip") {
            const QPoint at = DrawingFrameMain->mapToGlobal(QPoint(400, 300));
            // Screen coordinates: the tip stands 40 right and 45 below a point inside the frame,
            // as if the cursor were there.
            FViewCAD->FviewerFormView(at.x() + 40, at.y() + 45, cursorTipText(2109, 0, false));
        } else {
            // Takes every remaining word, so "dialog" stops after the template is chosen and shows
            // the dialog as it is.
            qobject_cast<QAction*>(w.ribbonControl("MNVeghichudiem"))->trigger();
            FTaoGhichudiem->SupportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
            FTaoGhichudiem->ui()->CMau->setCurrentIndex(1);
            FTaoGhichudiem->CMauChange();
            if (what == "waiting") {
                // Starts the tool but gives no place, so it goes on waiting while the dialog is
                // brought to the front.
                FTaoGhichudiem->OKClick();
                FTaoGhichudiem->activateWindow();
            }
            if (what == "cards" || what == "card") {
                FTaoGhichudiem->ui()->ENGUOILAP->setText(QStringLiteral("Nguyễn Văn An"));
                FTaoGhichudiem->ui()->ETI->setText(QStringLiteral("Đà Nẵng"));
                FTaoGhichudiem->OKClick();
                // Needs the points OKClick has just gathered. The place is given north first and
                // lies above the plan, whose lines end at 2300250.
                FTaoGhichudiem->VeGhichudiem(*DrawingFrameMain->document(), 2300700, 599950);
                // Hidden so that it does not cover the cards in the picture.
                FTaoGhichudiem->hide();
                DrawingFrameMain->VecadUpdate();
                if (what == "card") {
                    // The first card alone, large enough to read.
                    platform::cad::Box b;
                    // Two opposite corners make a window 200 wide and 100 high around the first
                    // card's place.
                    b.add(599950 - 10, 2300700 - 40);
                    b.add(599950 + 190, 2300700 + 60);
                    DrawingFrameMain->controller()->zoomWindow(b);
                    DrawingFrameMain->view()->regen();
                }
            }
        }
    });
    // Counted from the same start as the first timer, which leaves two seconds for opening and
    // painting.
    QTimer::singleShot(2500, [&] {
        // Photographs the whole screen and not one window, so separate dialogs and tips are
        // included. The result of the command becomes the program's exit code.
        const int rc = QProcess::execute("import", {"-window", "root", out});
        app.exit(rc);
    });
    return app.exec();
}
