// Pictures of the point windows for a look by eye: the block list window
// over a drawing with control points, and the plan with its plotted points.
// usage: drawing_point_screenshot out-folder

#include "drawing/point_plotting.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/point_actions.h"
#include "platform/cad/commands.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/grid/grid_model.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TFrameDrawing frame;
    frame.resize(1000, 700);
    platform::GridModel grid(6, 24);
    // Row 1, for example, gets 1000 + 7.5 + 4 = 1011.5 in its third cell, 2000 + 9 - 5 = 2004 in
    // the fourth and 10.37 in the fifth; the remainder terms scatter the points off a straight
    // line.
    for (int i = 1; i <= 12; ++i)
        grid.setRowCells(i, {QString::number(i), QString::number(i), QString::number(1000 + i * 7.5 + (i % 3) * 4),
                             QString::number(2000 + i * 9.0 - (i % 4) * 5), QString::number(10 + i * 0.37),
                             i % 2 ? QStringLiteral("cột điện") : QStringLiteral("nhà")});
    drawing::TPointPlotter plotter;
    plotter.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    // Five of the six grid columns are handed over: the list skips column 1, which here repeats
    // the row number. The plot comes before the zoom below, so the extents take in the plotted
    // points.
    plotter.PlotPointBlocks(*frame.document(), grid, {0, 2, 3, 4, 5}, drawing::PlotSettings{},
                            QStringLiteral("Point.dwg"), QStringLiteral("DiemBD"));
    grid.setRowCells(13, {"13", "GPS-01", "1020", "2010", "12.5", "GPS*"});
    frame.show();
    frame.controller()->Execute(platform::cad::CmdZoomExtents);
    TFViewBlock window;
    window.list(frame, true);
    window.show();
    // The half second gives the event loop started below time to paint both windows before they
    // are grabbed. Capturing by reference holds because main waits in exec until the quit here.
    QTimer::singleShot(500, [&] {
        frame.grab().save(QDir(out).filePath(QStringLiteral("plotted_plan.png")));
        window.grab().save(QDir(out).filePath(QStringLiteral("view_block.png")));
        app.quit();
    });
    return app.exec();
}
