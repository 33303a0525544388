// Shows a sample plan in the drawing view, for looking at it (screenshots
// under Xvfb). Arguments: [zoom factor after zoom extents] [png to write].

#include "platform/cad/ui/cad_command_window.h"
#include "platform/cad/ui/cad_view.h"

#include <QApplication>
#include <QSplitter>
#include <QTimer>

#include <cmath>

using namespace platform::cad;

// The document keeps a current layer, a current text style and a list of pending vertices, and the
// Add calls work from them. Each drawing step therefore depends on the Set and Clear calls before
// it, and moving a block of lines can change its layer or shape.
static void buildPlan(CadDocument& d)
{
    // The blocks come from the source tree named by a build macro, so the demo needs that tree in
    // place when it runs.
    const QString support = QString(BRELKO_SOURCE_DIR) + "/resources/Support/";
    d.AddLayer(QStringLiteral("Diem"), 7);
    d.AddLayer(QStringLiteral("Duong"), 1);
    d.AddLayer(QStringLiteral("Nha"), 3);
    d.AddLayer(QStringLiteral("Chu"), 2);
    // The linetype is made first, since its result is an argument of the layer. Its pattern is a
    // dash of 2.0 and a gap of 1.5.
    d.AddLayer(QStringLiteral("Ranh"), 6, d.AddLinetype(QStringLiteral("HIDDEN2"), QStringLiteral("A, 2.0,-1.5")));
    d.AddTStyle(QStringLiteral("VnArial"), QStringLiteral(".VnArial"));
    d.AddTStyle(QStringLiteral("VnArialH"), QStringLiteral(".VnArialH"));
    const int point = d.AddBlockFile(support + QStringLiteral("Point.dwg"));
    const int dcc2 = d.AddBlockFile(support + QStringLiteral("DCC2.dwg"));
    const int gps = d.AddBlockFile(support + QStringLiteral("GPS.dwg"));
    // road edges and centre line
    d.SetCurLayerByName(QStringLiteral("Duong"));
    d.ClearVertices();
    for (int i = 0; i <= 10; ++i) d.AddVertex(i * 10, 20 + 6 * std::sin(i / 3.0));
    d.AddPolylineW(0, false, 0.4);
    d.ClearVertices();
    // The same sine curve as the first edge raised by 12, so the two edges keep a constant
    // vertical distance.
    for (int i = 0; i <= 10; ++i) d.AddVertex(i * 10, 32 + 6 * std::sin(i / 3.0));
    d.AddPolyline(0, false);
    d.SetCurLayerByName(QStringLiteral("Ranh"));
    d.AddLine(0, 60, 0, 100, 60, 0);
    // houses
    d.SetCurLayerByName(QStringLiteral("Nha"));
    d.AddRect(20, 48, 0, 12, 8, 5);
    d.AddRect(60, 50, 0, 10, 7, -8);
    d.ClearVertices();
    // The four corners are collected as vertices, then made into a hatch path, and only then is
    // the hatch added.
    d.AddVertex(80, 45); d.AddVertex(90, 45); d.AddVertex(90, 53); d.AddVertex(80, 53);
    d.AddHatchPath();
    d.AddHatch(QStringLiteral("hatches.pat"), QStringLiteral("ANSI31"), 1, 45);
    d.AddCircle(45, 8, 0, 3);
    // survey points
    d.SetCurLayerByName(QStringLiteral("Diem"));
    for (int i = 0; i < 12; ++i) {
        // The fractional part of i * 0.37 scatters the points without a random generator: y is 10
        // for i = 0, 22.95 for i = 1 and 13.85 for i = 3, and stays below 45.
        const double x = 5 + i * 8, y = 10 + 35 * std::fmod(i * 0.37, 1.0);
        CadDocument::AttPutDefValue(d.BlockGetAttrib(point, QStringLiteral("POINT")), QString::number(i + 1));
        CadDocument::AttPutDefValue(d.BlockGetAttrib(point, QStringLiteral("ELEV")), QString::number(12.3 + i * 0.17, 'f', 2));
        // Every third point, from i = 0, gets a description. The others are given an empty one
        // explicitly, because the same definition is reused and would still hold the earlier text.
        CadDocument::AttPutDefValue(d.BlockGetAttrib(point, QStringLiteral("DESC")), i % 3 ? QString() : QStringLiteral("Cống"));
        d.AddInsBlock(point, x, y, 12.3 + i * 0.17, 1, 0);
    }
    CadDocument::AttPutDefValue(d.BlockGetAttrib(dcc2, QStringLiteral("DCC2")), QStringLiteral("ĐC-01"));
    CadDocument::AttPutDefValue(d.BlockGetAttrib(dcc2, QStringLiteral("ELEV")), QStringLiteral("15.234"));
    d.AddInsBlock(dcc2, 10, 70, 15.234, 1.5, 0);
    CadDocument::AttPutDefValue(d.BlockGetAttrib(gps, QStringLiteral("GPS")), QStringLiteral("GPS-02"));
    CadDocument::AttPutDefValue(d.BlockGetAttrib(gps, QStringLiteral("ELEV")), QStringLiteral("14.870"));
    d.AddInsBlock(gps, 90, 70, 14.87, 1.5, 0);
    // texts: Unicode, and TCVN3 byte strings in the .Vn styles
    d.SetCurLayerByName(QStringLiteral("Chu"));
    d.AddText2(QStringLiteral("Đường Lê Lợi"), 50, 26, 0, 4, 2.5, 1, 3, 0);
    d.SetCurTStyleByName(QStringLiteral("VnArialH"));
    d.AddText2(QStringLiteral("B¶NG TäA §é §ØNH TUYÕN"), 50, 85, 0, 1, 4, 1, 0, 0);
    d.SetCurTStyleByName(QStringLiteral("VnArial"));
    d.AddText2(QStringLiteral("Nhµ cÊp 4"), 20, 48, 0, 4, 1.5, 1, 5, 0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CadDocument doc;
    buildPlan(doc);
    CadController ctl(&doc);
    QSplitter split(Qt::Vertical);
    // The splitter takes ownership of both widgets when they are added. It is declared after the
    // controller and the document, so it is destroyed before them and the widgets do not outlive
    // what they were built on.
    auto* view = new CadView(&ctl);
    auto* cmd = new CadCommandWindow(&ctl);
    split.addWidget(view);
    split.addWidget(cmd);
    split.setSizes({620, 100});
    split.resize(1000, 720);
    split.setWindowTitle(QStringLiteral("Bản vẽ"));
    split.show();
    const double zoom = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QString png = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The delay lets the event loop show and lay out the window before the extents are fitted to
    // it. Capturing by reference works because main stays in exec while the timers run.
    QTimer::singleShot(200, [&] {
        ctl.Execute(CmdZoomExtents);
        if (zoom != 1.0) {
            // zoom about the survey points in the lower left
            ctl.viewport().zoomAbout(zoom, 25, 25);
            view->regen();
        }
        ctl.Execute(CmdDrawingFacts);
        // The line command gets one press and a mouse move but no second point, so it is still in
        // progress when the picture is taken.
        ctl.Execute(CmdLine);
        ctl.lbDown(5, 75);
        ctl.mouseMoveDrawing(30, 80);
    });
    // Set later than the 200 ms timer so that the picture shows its result. Without a file name
    // the window stays open until the user closes it.
    if (!png.isEmpty())
        QTimer::singleShot(800, [&] { split.grab().save(png); app.quit(); });
    return app.exec();
}
