// Shows a drawing frame with survey points, a tool's prompt and the value box
// in the skin named on the command line, and photographs the screen with
// ImageMagick's import (run under xvfb-run):
//   drawing_frame_screenshot <skin name> <width> <height> <output.png> [prompt]
// With "prompt" the tool's prompt is photographed, with "snap" the snap
// settings dialog, with "tip" the line weight box's tooltip, with "iso" a terrain
// model in the SE isometric view, with "calibrate" the calibration dialog of a
// scanned sheet, with "raster" the dialog that writes the drawing as an image,
// with "viewpoint" the dialog of a view direction, with "arcs" polylines of
// arcs and widths and a hatch bounded by arcs, with "menu", "menuview" and
// "menutools" the drawing page's edit, view and tools menus, else the value box.

#include "drawing/point_blocks.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_calibrate_dialog.h"
#include "platform/cad/ui/cad_property_boxes.h"
#include "platform/cad/ui/cad_raster_dialog.h"
#include "platform/cad/ui/cad_viewpoint_dialog.h"
#include "platform/cad/ui/cad_snap_dialog.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QToolTip>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

// Builds one scene of points and a road line, then lets the mode add to it or open something over
// it. Each branch sets its timers first and then enters app.exec(), because windows are laid out
// and painted only while events are handled; the delays put the opening before the photograph.
// Returns 2 for too few arguments, 3 for a skin that cannot be set, and otherwise the result of
// running import.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // argc counts the program's own name, so 5 means the four required arguments are there.
    if (argc < 5)
        return 2;
    const QString skinName = QString::fromUtf8(argv[1]);
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(skinName))
        return 3;
    // The icons are set for the skin before the frame is built.
    formDrawing().SetIConAction(skinName);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Drawing.dwg - BRELKO"));
    auto* frame = new TFrameDrawing(&w);
    w.setCentralWidget(frame);
    w.statusBar()->showMessage(QStringLiteral("X=2345012.500, Y=545020.000"));
    platform::cad::CadDocument& doc = *frame->document();
    // Loads the symbol that the points below insert by the name POINT. The path is fixed when the
    // program is built, so the source tree must still be there when it runs.
    doc.AddBlockFile(QString(BRELKO_SOURCE_DIR) + "/resources/Support/POINT.dxf");
    doc.AddLayer(QStringLiteral("DiemBD"), 7);
    doc.SetCurLayerByName(QStringLiteral("DiemBD"));
    // Four points run north 12 apart in each of three columns 15 apart to the east. For i = 5:
    // north 2345000 + 1 * 12 = 2345012, east 545000 + 1 * 15 = 545015, height 10.25 + 5 * 0.37 =
    // 12.10, number "6".
    for (int i = 0; i < 12; ++i)
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 2345000 + (i % 4) * 12.0, 545000 + (i / 4) * 15.0,
                                        10.25 + i * 0.37, 1, 0, QString::number(i + 1), {}, 2);
    doc.AddLayer(QStringLiteral("Duong"), 3);
    doc.SetCurLayerByName(QStringLiteral("Duong"));
    // Here east comes first, unlike the point call above, which takes north first.
    doc.AddLine(544995, 2344995, 0, 545035, 2345040, 0);
    frame->VecadUpdate();
    w.resize(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    // The whole screen is photographed, so the window goes to its top left corner.
    w.move(0, 0);
    w.show();
    const QString out = QString::fromUtf8(argv[4]);
    // Stays empty without a fifth argument; an empty or unknown mode falls through to the value
    // box at the end.
    const QString mode = argc > 5 ? QString::fromUtf8(argv[5]) : QString();
    // Photographs the root window, so dialogs and popups outside the main window are caught too.
    // execute() blocks until import has finished, so what is to be seen must be painted before the
    // delay runs out. Its result becomes the program's exit code, negative if import cannot be
    // started or crashes.
    const auto shoot = [out](int ms) {
        QTimer::singleShot(ms, [out] {
            QApplication::exit(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out}));
        });
    };
    if (mode == QLatin1String("iso")) {
        // a hill of triangles, 3D polylines with their heights
        doc.AddLayer(QStringLiteral("TIN"), 4);
        doc.SetCurLayerByName(QStringLiteral("TIN"));
        // A bell 8 high centred on node (6, 5), on a slope rising 0.3 per step of i: h(6, 5) = 8 +
        // 1.8 = 9.8, while h(0, 0) is about 0.27.
        const auto h = [](double i, double j) { return 8 * std::exp(-((i - 6) * (i - 6) + (j - 5) * (j - 5)) / 18.0) + 0.3 * i; };
        // 12 x 10 cells of 5 by 5, two triangles each, give 240 entities from 544990, 2344990 to
        // 545050, 2345040.
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 10; ++j)
                for (int t = 0; t < 2; ++t) {
                    platform::cad::Entity e;
                    e.type = platform::cad::EntityType::Polyline;
                    e.is3d = true;
                    e.closed = true;
                    e.layer = doc.curLayer();
                    // Corner offsets of the two triangles, which share the diagonal from (0, 0) to
                    // (1, 1) and both run counterclockwise. Heights are taken at the shared grid
                    // nodes, so neighbouring triangles meet without gaps.
                    const int k[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
                    for (const auto& c : k[t])
                        e.v.push_back({544990 + (i + c[0]) * 5.0, 2344990 + (j + c[1]) * 5.0, h(i + c[0], j + c[1])});
                    // Only three vertices are stored; the closed flag supplies the third side.
                    doc.addEntity(e);
                }
        QTimer::singleShot(300, [frame] { formDrawing().run(QStringLiteral("SEIsometric"), frame); });
        shoot(1200);
        return app.exec();
    }
    if (mode == QLatin1String("arcs")) {
        // polylines of arcs and widths: a road edge of tapering width, a closed
        // parcel of bulged sides, and a hatch bounded by arcs
        doc.AddLayer(QStringLiteral("Thua"), 1);
        doc.SetCurLayerByName(QStringLiteral("Thua"));
        doc.ClearVertices();
        // After the coordinates come the bulge and the start and end width of the segment leaving
        // this vertex. The widths run 0.2 to 1.2, back to 0.4 and then level, each segment
        // starting as wide as the last one ended. The sign of the bulge sets the side the arc
        // bends to, and 0 is straight.
        doc.AddVertex2(544992, 2345002, 0, 0.4, 0.2, 1.2);
        doc.AddVertex2(545010, 2345006, 0, -0.3, 1.2, 0.4);
        doc.AddVertex2(545028, 2345004, 0, 0, 0.4, 0.4);
        doc.AddVertex2(545040, 2345012, 0, 0, 0, 0);
        doc.AddPolyline(0, false);
        doc.ClearVertices();
        doc.AddVertex2(545000, 2345020, 0, 0.5, 0, 0);
        doc.AddVertex2(545020, 2345020, 0, 0, 0, 0);
        doc.AddVertex2(545020, 2345035, 0, -0.25, 0, 0);
        doc.AddVertex2(545000, 2345035, 0, 0, 0, 0);
        doc.AddPolylineW(0, true, 0.5);
        // Takes its outline from the parcel's vertices still in the list, so the list may be
        // cleared only after this call.
        doc.AddHatchPath();
        doc.ClearVertices();
        // Set after both polylines, so that colour 4 applies to the hatch and not to them.
        doc.SetCurColor(4);
        doc.AddHatch(QString(), QStringLiteral("SOLID"), 1, 0);
        frame->controller()->zoomExtents();
        frame->VecadUpdate();
        shoot(900);
        return app.exec();
    }
    if (mode == QLatin1String("calibrate")) {
        // an old scanned sheet under the points: a cream paper with its grid and a parcel
        static QTemporaryDir scans;
        QImage sheet(480, 480, QImage::Format_RGB32);
        sheet.fill(QColor(236, 228, 204));
        {
            // The inner block ends the painter before the sheet is saved.
            QPainter p(&sheet);
            p.setPen(QPen(QColor(150, 120, 90), 2));
            for (int k = 40; k < 480; k += 100) {
                p.drawLine(k, 0, k, 480);
                p.drawLine(0, k, 480, k);
            }
            p.setPen(QPen(QColor(60, 50, 140), 3));
            p.drawPolygon(QPolygon({QPoint(90, 120), QPoint(380, 100), QPoint(400, 390), QPoint(110, 370)}));
            p.setFont(QFont(QStringLiteral("Sans"), 28));
            p.drawText(QRect(90, 200, 300, 80), Qt::AlignCenter, QStringLiteral("Thửa 57"));
        }
        const QString scan = scans.filePath(QStringLiteral("to_ban_do_cu.png"));
        sheet.save(scan);
        platform::cad::Entity image;
        image.type = platform::cad::EntityType::Image;
        image.v = {platform::cad::PolyVertex{544990, 2344990, 0}};
        image.ext().name = scan;
        image.ext().ux = 0.1; image.ext().uy = 0; image.ext().vx = 0; image.ext().vy = 0.1;
        image.ext().param0 = 480;
        image.ext().param1 = 480;
        doc.addEntity(image);
        frame->controller()->zoomExtents();
        std::vector<platform::cad::Point3> picked = {{544996.2, 2344998.1, 0}, {545031.7, 2344997.4, 0},
                                                     {545032.4, 2345038.9, 0}, {544995.8, 2345039.6, 0}};
        auto* dialog = new platform::cad::CadCalibrateDialog(&doc, 0, picked, &w);
        // Row r belongs to picked[r], but holds north before east. The first pick, 544996.2 east
        // and 2344998.1 north, is to move to 545000 and 2345000, that is 3.8 east and 1.9 north.
        const double truth[4][2] = {{2345000, 545000}, {2345000, 545035}, {2345040, 545035}, {2345040, 545000}};
        for (int r = 0; r < 4; ++r) dialog->setTarget(r, truth[r][0], truth[r][1]);
        // show() returns at once, so the event loop goes on to the photograph's timer; the main
        // window owns the dialog and deletes it.
        QTimer::singleShot(400, [dialog] { dialog->show(); });
        shoot(1200);
        return app.exec();
    }
    if (mode == QLatin1String("raster")) {
        // The visible box is read here, before the event loop starts, and not when the dialog
        // appears.
        auto* dialog = new platform::cad::CadRasterDialog(&doc, frame->controller()->viewport().visibleBox(),
                                                          QStringLiteral("/home/khaosat/Ban ve/Drawing.png"), &w);
        QTimer::singleShot(400, [dialog] { dialog->show(); });
        shoot(1200);
        return app.exec();
    }
    if (mode == QLatin1String("viewpoint")) {
        auto* dialog = new platform::cad::CadViewpointDialog(frame->controller(), &w);
        QTimer::singleShot(400, [dialog] { dialog->show(); });
        shoot(1200);
        return app.exec();
    }
    if (mode == QLatin1String("menu") || mode == QLatin1String("menuview") || mode == QLatin1String("menutools")) {
        const QString name = mode == QLatin1String("menu")     ? QStringLiteral("PopupMenuEdit")
                             : mode == QLatin1String("menuview") ? QStringLiteral("PopupMenuView")
                                                                 : QStringLiteral("PopupMenuTools");
        // popup() does not wait for a choice as exec() would. A name without a menu opens nothing,
        // and the photograph is still taken.
        QTimer::singleShot(400, [&w, name] {
            if (QMenu* m = formDrawing().menu(name))
                m->popup(w.mapToGlobal(QPoint(20, 40)));
        });
        // shoot() would exit straight after the photograph; here the menu has to be hidden in
        // between, so the result is kept in rc first.
        QTimer::singleShot(1600, [out, name] {
            const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
            if (QMenu* m = formDrawing().menu(name))
                m->hide();
            QApplication::exit(rc);
        });
        return app.exec();
    }
    // Reached only by the prompt, tip, snap and value box modes. The timer starts counting here
    // but fires once one of the branches below enters app.exec(), ahead of their own longer
    // delays.
    QTimer::singleShot(300, [frame] {
        drawing::toolProtocol().startTool(*frame, 20);
    });
    const bool promptOnly = argc > 5 && QString::fromUtf8(argv[5]) == QLatin1String("prompt");
    if (argc > 5 && QString::fromUtf8(argv[5]) == QLatin1String("tip")) {
        QTimer::singleShot(600, [frame] {
            QComboBox* box = frame->findChild<platform::cad::CadPropertyBoxes*>()->lineweightBox();
            // Shows the tooltip directly, since no mouse rests on the box: 4 pixels in from its
            // left edge and 4 below its bottom.
            QToolTip::showText(box->mapToGlobal(QPoint(4, box->height() + 4)), box->toolTip(), box);
        });
        QTimer::singleShot(1500, [out] {
            QApplication::exit(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out}));
        });
        return app.exec();
    }
    if (argc > 5 && QString::fromUtf8(argv[5]) == QLatin1String("snap")) {
        // The dialog opens at 400 ms, over the tool started at 300 ms, and is photographed by the
        // timer shared with the prompt mode.
        auto* dialog = new platform::cad::CadSnapDialog(frame->controller(), &w);
        QTimer::singleShot(400, [dialog] { dialog->show(); });
    }
    if (promptOnly || (argc > 5 && QString::fromUtf8(argv[5]) == QLatin1String("snap"))) {
        QTimer::singleShot(1200, [out] {
            QApplication::exit(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out}));
        });
        return app.exec();
    }
    QTimer::singleShot(600, [frame, out] {
        // the value box over the prompt, waiting for the rotation
        QTimer::singleShot(900, [out] {
            const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
            QApplication::exit(rc);
        });
        frame->askValue(QStringLiteral("Nhập góc xoay: "), 100);
    });
    return app.exec();
}
