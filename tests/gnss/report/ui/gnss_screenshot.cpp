// Shows what a user sees of the GNSS report compiler in the skin named on the
// command line and photographs the screen with ImageMagick's import (run
// under xvfb-run):
//   gnss_screenshot <skin> <what> <output.png>
// <what>: "form" (the compiler form, with the standard chooser beside it),
// "tbc" and "south" (the form under a package's title), "report" (a full
// report of a small network as the report tab reads it), "figure" (its
// network figure).
#include "gnss/report/loops.h"
#include "gnss/report/report.h"
#include "gnss/report/ui/form_bientap_gps.h"
#include "../network_fixture.h"

#include "network/plane/network_diagram.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString skinName = QString::fromUtf8(argv[1]), what = QString::fromUtf8(argv[2]), out = QString::fromUtf8(argv[3]);
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(skinName))
        return 3;
    std::unique_ptr<QWidget> shown;
    gnss_report::TGnssResults r;
    gnss_test::fillNetwork(r);
    gnss_report::SSKhep(r, 0);
    gnss_report::TGnssOptions o;
    o.PMBientap = "TBC";
    o.EFileKQ = "/tmp/KQBS_TBC.rtf";
    gnss_report::TReportOutputs outputs;
    const gnss_report::ReportDocument doc = gnss_report::FullReport(o, r, outputs);
    platform::cad::CadDocument drawing;
    std::unique_ptr<platform::cad::CadController> controller;
    if (what == "report") {
        auto* edit = new QTextEdit;
        platform::rtf::readRtf(doc.toBytes(), edit->document());
        edit->resize(1100, 760);
        edit->setWindowTitle("KQBS_TBC.rtf - BRELKO");
        shown.reset(edit);
    } else if (what == "figure") {
        plane::DiagramOptions d;
        d.scale = plane::ProposeDrawingScale(outputs.figure, 4, 0);
        d.newBlockFile = QString(BRELKO_SOURCE_DIR) + "/resources/Support/bm.dwg";
        d.fixedBlockFile = QString(BRELKO_SOURCE_DIR) + "/resources/Support/gps.dwg";
        QString error;
        plane::DrawNetworkDiagram(drawing, outputs.figure, d, &error);
        controller = std::make_unique<platform::cad::CadController>(&drawing);
        auto* view = new platform::cad::CadView(controller.get());
        view->resize(1100, 760);
        view->setWindowTitle("KQBS_TBC.dwg - BRELKO");
        shown.reset(view);
        QTimer::singleShot(300, [&] { controller->Execute(platform::cad::CmdZoomExtents); });
    } else {
        TFormBientapGPS& form = EnsureGnssForms(nullptr);
        if (what == "tbc")
            form.setTitle("BIÊN TẬP BÌNH SAI GNSS- TRIMBLE BUSINESS CENTER");
        if (what == "south")
            form.setTitle("BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)");
        form.setFolder("/home/khaosat/DuAn/LuoiGPS");
        form.move(0, 0);
        form.show();
        FormTieuchuanGPS->move(form.frameGeometry().right() + 20, 0);
        FormTieuchuanGPS->show();
    }
    if (shown) {
        shown->move(0, 0);
        shown->show();
    }
    QTimer::singleShot(1500, [&] {
        const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.exit(rc);
    });
    return app.exec();
}
