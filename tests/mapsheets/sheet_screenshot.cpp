// Shows the map sheet dialog, or sheets it drew, in a skin and photographs
// the screen with ImageMagick's import (run under xvfb-run):
//   sheet_screenshot <skin> <free|standard|plan|graticule|refused> <width> <height> <out.png>
// (refused: the box that refuses an area of more than a million sheets, up)

#include "mapsheets/ui/taokhung_form.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/errors.h"
#include "platform/core/ui/qt_dialogs.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString what = QString::fromUtf8(argv[2]);
    const int width = QString::fromUtf8(argv[3]).toInt(), height = QString::fromUtf8(argv[4]).toInt();
    const QString out = QString::fromUtf8(argv[5]);
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    // messages as the program shows them
    platform::QtDialogs dialogs(&w);
    platform::Dialogs::install(&dialogs);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PageDrawing);
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        // a plan: a road of polylines with a few points
        platform::cad::CadDocument doc;
        const bool world = what == QLatin1String("graticule");
        for (int i = 0; i < 40; ++i) {
            const double t = i / 39.0;
            if (world)
                doc.AddLine(420000 + t * 150000, 2250000 + t * 120000, 0, 421000 + t * 150000, 2251500 + t * 120000, 0);
            else
                doc.AddLine(567100 + t * 1800, 2344100 + t * 1700, 0, 567140 + t * 1800, 2344180 + t * 1700, 0);
        }
        doc.ClearVertices();
        for (int i = 0; i < 30; ++i)
            doc.AddVertex(world ? 400000 + i * 7000 : 566900 + i * 80, world ? 2300000 + (i % 3) * 20000 : 2344900 + (i % 4) * 90, 0);
        doc.AddPolyline(0, false);
        const QString path = dir.filePath(QStringLiteral("plan.dxf"));
        platform::cad::writeDxfFile(path, doc);
        if (!DrawingFrameMain || !DrawingFrameMain->OpenFile(path))
            return;
        ActiveDrawingFrame = DrawingFrameMain;
        CreateFTaokhungBando(&w);
        TFTaokhungBando& f = *FTaokhungBando;
        if (what == QLatin1String("free")) {
            f.Shows(&w);
            return;
        }
        f.Shows(&w);
        f.RGroupKieuKhung1->setChecked(true);
        if (what == QLatin1String("plan")) {
            f.CBoBoxKieuBD->setCurrentIndex(1);
            f.CBoBoxKieuBDChange();
            f.CboBoxTyleDC->setCurrentIndex(3);
            f.EditXTL1->setText("2346000");
            f.EditYTL1->setText("567000");
            f.EditXBR1->setText("2344000.5");
            f.EditYBR1->setText("568999.5");
            f.CheckTachkhung->setChecked(false);
        } else if (world) {
            f.CboBoxTyLe->setCurrentIndex(11);
            f.CboBoxTyLeChange();
            f.EKTdo->setText("105");
            f.EditXTL1->setText("2350000");
            f.EditYTL1->setText("450000");
            f.EditXBR1->setText("2300000");
            f.EditYBR1->setText("500000");
            f.CheckTachkhung->setChecked(false);
        }
        if (what == QLatin1String("standard"))
            return;
        if (what == QLatin1String("refused")) {
            f.EditXTL1->setText("2600000");
            f.EditYTL1->setText("200000");
            f.EditXBR1->setText("950000");
            f.EditYBR1->setText("800000");
            // the box is modal: the run starts once the window is up, the photograph is taken over it
            QTimer::singleShot(300, &f, [&f] { f.OKClick(); });
            return;
        }
        f.OKClick();
        if (platform::cad::CadController* c = DrawingFrameMain->controller())
            c->zoomExtents();
        DrawingFrameMain->VecadUpdate();
    });
    QTimer::singleShot(2500, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        // the drawn plan is not saved: leave without the window's close questions
        std::_Exit(0);
    });
    return app.exec();
}
