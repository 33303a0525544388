// A drawing with its TIN and 1 m contours while an edge-flip tool runs, in
// the skin named on the command line, photographed with ImageMagick's import
// (run under xvfb-run):
//   terrain_tin_screenshot <skin name> <width> <height> <output.png>

#include "terrain/contours.h"
#include "terrain/tin_drawing.h"
#include "terrain/ui/surface_actions.h"
#include "terrain/ui/surface_tools.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <random>

// Builds a sample drawing in a main window, lets two one-shot timers act on it once the event loop
// runs, and ends with the exit status of the capture command. Terrain points are added and meshed
// before the surface and contours are drawn into the frame's document. Too few arguments return 2
// and a refused skin name 3, both before any window exists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Counted after QApplication has taken its own options, such as -platform, out of argv.
    if (argc < 5)
        return 2;
    const QString skinName = QString::fromUtf8(argv[1]);
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(skinName))
        return 3;
    formDrawing().SetIConAction(skinName);
    RegisterTerrainActions();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Diahinh.dxf - BRELKO"));
    auto* frame = new TFrameDrawing(&w);
    w.setCentralWidget(frame);
    w.statusBar()->showMessage(QStringLiteral("X=560.000, Y=1240.000"));

    // a hill and a valley over 200 m by 120 m, surveyed at random
    terrain::TDTM& dtm = TerrainModelOf(frame);
    // The fixed seed repeats the same points on each run, so pictures can be compared.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 260; ++i) {
        const double x = 500 + 200 * u(rng), y = 1200 + 120 * u(rng);
        // At the hill top (560, 1250) this gives about 20 + 6 + 0.6 = 26.6; the valley term is
        // almost nil there.
        const double z = 20 + 6 * std::exp(-(std::pow(x - 560, 2) + std::pow(y - 1250, 2)) / 1800)
                         - 4 * std::exp(-(std::pow(x - 650, 2) + std::pow(y - 1280, 2)) / 1200) + 0.01 * (x - 500);
        dtm.AddPoint(x, y, z);
    }
    dtm.Mesh();
    // A local copy: switching the colouring off leaves the current settings alone.
    terrain::SurfaceSettings settings = terrain::CurrentSurfaceSettings();
    settings.ColourByElevation = false;
    terrain::Draw(dtm, *frame->document(), settings);
    terrain::Vedongmuc(dtm, *frame->document(), settings);
    frame->VecadUpdate();
    w.resize(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    // The capture takes the whole root window, so the frame sits at its origin.
    w.move(0, 0);
    w.show();
    QTimer::singleShot(200, [frame] {
        frame->controller()->zoomExtents();
        drawing::toolProtocol().startTool(*frame, 5500);
    });
    const QString out = QString::fromUtf8(argv[4]);
    // Both delays start together, which leaves the tool about a second to paint.
    QTimer::singleShot(1200, [out] {
        // execute blocks the event loop until import ends, so nothing repaints meanwhile.
        QApplication::exit(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out}));
    });
    return app.exec();
}
