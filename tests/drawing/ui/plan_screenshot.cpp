// A plan with houses, slopes, walls and fences, and the two slope dialogs, in
// the skin named on the command line, photographed with ImageMagick's import
// (run under xvfb-run):
//   drawing_plan_screenshot <skin name> <width> <height> <output.png> [dialogs]

#include "drawing/plan_linetypes.h"
#include "drawing/plan_symbols.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

namespace {

// Draws one house from corners given as (north, east). They go into the shared house state from
// slot 1 on, slot 0 being left alone, and the drawing call then reads them from there. `mode` has
// to suit the number of corners: 108 is used below with three, 109 with four.
void house(platform::cad::CadDocument& doc, std::initializer_list<std::pair<double, double>> corners, int mode,
           const char* kind)
{
    drawing::HouseState& h = drawing::houseState();
    int i = 1;
    for (auto [north, east] : corners) {
        h.X[i] = north, h.Y[i] = east, h.H[i] = 0;
        ++i;
    }
    drawing::DispatchHouseDrawing(doc, mode, QString::fromUtf8(kind));
}

void plan(platform::cad::CadDocument& doc)
{
    // The layer is created before it is made current by name; what is drawn after that goes onto
    // it.
    doc.AddLayer(QStringLiteral("Nha"), 7);
    doc.SetCurLayerByName(QStringLiteral("Nha"));
    // Corners run round the outline: this one is 12 wide from east 10 to 22 and 8 deep from north
    // 20 to 28.
    house(doc, {{20, 10}, {20, 22}, {28, 22}, {28, 10}}, 109, "n");
    house(doc, {{20, 30}, {20, 40}, {27, 30}}, 108, "B");
    house(doc, {{8, 10}, {8, 18}, {14, 18}, {14, 10}}, 109, "T");
    house(doc, {{8, 30}, {8, 38}, {14, 38}, {14, 30}}, 109, "Kho");
    // walls and a fence round the plot
    drawing::AddPlanLinetypes(doc, drawing::PlanLinetypeSet::Walls);
    // A linetype is looked up by name, so its set has to be added to the document first. The
    // current linetype then applies to the entities added after it.
    doc.SetCurLinetype(doc.linetypeIndex(QStringLiteral("TX1")));
    doc.AddLine(5, 5, 0, 45, 5, 0);
    doc.SetCurLinetype(doc.linetypeIndex(QStringLiteral("TX2")));
    doc.AddLine(45, 5, 0, 45, 32, 0);
    drawing::AddPlanLinetypes(doc, drawing::PlanLinetypeSet::Fences);
    doc.AddLine(5, 32, 0, 45, 32, 0);
    doc.AddLine(5, 5, 0, 5, 32, 0);
    // an embankment: its top edge with a single slope, a double slope to its foot
    drawing::AddPlanLinetypes(doc, drawing::PlanLinetypeSet::Slopes);
    // Moves off the wall linetype, which the slope edges and their ticks would otherwise take
    // over.
    doc.SetCurLinetype(-1);
    // The document gathers vertices in one list, so it is cleared before each polyline; otherwise
    // the foot would begin with the points of the top edge.
    doc.ClearVertices();
    for (auto [x, y] : {std::pair{5.0, 40.0}, {20.0, 42.0}, {35.0, 41.0}, {50.0, 44.0}})
        doc.AddVertex(x, y);
    const auto top = doc.AddPolyline(0, false);
    doc.ClearVertices();
    for (auto [x, y] : {std::pair{5.0, 47.0}, {20.0, 50.0}, {35.0, 49.0}, {50.0, 53.0}})
        doc.AddVertex(x, y);
    const auto foot = doc.AddPolyline(0, false);
    drawing::DrawDoubleSlope(doc, {top, foot}, drawing::doubleSlopeSettings());
    const auto edge = doc.AddLine(-10, 5, 0, -10, 40, 0);
    // The point picks the side on which the ticks fall: x = -5 lies east of the edge at x = -10.
    drawing::DrawSingleSlopes(doc, {edge}, {-5, 20}, drawing::slopeSettings());
    doc.SetCurLinetype(doc.linetypeIndex(QStringLiteral("TALUY1DAI1NGANDUOI")));
    doc.AddLine(55, 5, 0, 55, 50, 0);
    doc.SetCurLinetype(doc.linetypeIndex(QStringLiteral("TONLANHDUOI")));
    doc.AddLine(60, 5, 0, 60, 50, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Four arguments plus the program's name make five. Exit code 2 means too few arguments, 3 a
    // skin that could not be set.
    if (argc < 5)
        return 2;
    const QString skinName = QString::fromUtf8(argv[1]);
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(skinName))
        return 3;
    formDrawing().SetIConAction(skinName);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Binhdo.dxf - BRELKO"));
    auto* frame = new TFrameDrawing(&w);
    w.setCentralWidget(frame);
    w.statusBar()->showMessage(QStringLiteral("X=30.000, Y=25.000"));
    plan(*frame->document());
    frame->VecadUpdate();
    w.resize(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    w.move(0, 0);
    w.show();
    // The delays count from almost the same moment and set the order: zoom at 200 ms, once the
    // window has its size, the dialogs at 300, the picture at 1200 when all has been painted.
    QTimer::singleShot(200, [frame] { frame->controller()->zoomExtents(); });
    if (argc > 5 && QString::fromUtf8(argv[5]) == QLatin1String("dialogs")) {
        QTimer::singleShot(300, [&w] {
            formSetTL().move(w.x() + 60, w.y() + 120);
            formSetTL().show();
            formSetTLK().move(w.x() + 520, w.y() + 120);
            formSetTLK().show();
        });
    }
    const QString out = QString::fromUtf8(argv[4]);
    QTimer::singleShot(1200, [out] {
        // The whole screen is taken, not the window, since the dialogs are windows of their own.
        // The exit code of `import` becomes the program's, so a failed picture shows in the
        // calling script.
        QApplication::exit(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out}));
    });
    return app.exec();
}
