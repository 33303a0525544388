// Photographs the drawing page after its houses and edge lines were drawn
// from the codes of survey points (run under xvfb-run):
//   house_plan_screenshot <skin> <width> <height> <out.png>

#include "drawing/point_blocks.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/tab_creators.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const int width = QString::fromUtf8(argv[2]).toInt(), height = QString::fromUtf8(argv[3]).toInt();
    const QString out = QString::fromUtf8(argv[4]);
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(QString::fromUtf8(argv[1])))
        return 3;
    w.selectPage(shell::PageDrawing);
    CreadFDrawMain();
    if (!DrawingFrameMain)
        return 4;
    platform::cad::CadDocument& doc = *DrawingFrameMain->document();
    doc.AddBlockFile(QString(BRELKO_SOURCE_DIR) + "/resources/Support/POINT.dxf");
    // X north, Y east: a tiled house, a flat one by two corners, a temporary
    // one, a labelled kiosk, and a road edge closed back to its start.
    const struct {
        const char* code;
        double X, Y;
    } pts[] = {{"N1", 120, 100}, {"N2", 100, 100}, {"N3", 100, 112},  {"B1", 100, 130}, {"B2P9", 116, 130},
               {"T1", 100, 150}, {"T2", 100, 158}, {"T3", 106, 158},  {"KT1", 130, 100}, {"KT2", 130, 110},
               {"KT3", 136, 110}, {"MSB", 90, 95}, {"", 90, 125},     {"", 92, 165},     {"MSW", 140, 165}};
    int k = 0;
    for (const auto& p : pts) {
        const int n = ++k;
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), p.X, p.Y, 10 + 0.1 * n, 1, 0, QString::number(n),
                                        QString::fromUtf8(p.code), 2);
    }
    w.commandTable().run(QStringLiteral("NoiNha"));
    w.commandTable().run(QStringLiteral("NoiDuong"));
    DrawingFrameMain->VecadUpdate();
    QTimer::singleShot(1500, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        // The drawing page's windows would hold a quit up.
        ::_exit(0);
    });
    return app.exec();
}
