// Shows what a user sees of the report from coordinates in the skin named on
// the command line and photographs the screen with ImageMagick's import (run
// under xvfb-run):
//   gnss_page_screenshot <skin> <what> <output.png>
// <what>: "form" (the window with a filled table), "empty" (a new table),
// "points" (the table scattered as control-point blocks into a drawing),
// "page" (the page frame's two tabs over a report).
#include "gnss/page/form_xyh_to_gps.h"
#include "gnss/page/frame_gps.h"

#include "ui_form_xyh_to_gps.h"

#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_table.h"
#include "gnss/report/xyh_triangles.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/skin/ui/skin_manager.h"
#include "gnss/report/xyh_run.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fills the form as a user would: eight points, then the triangles, then the zone.
// BuildTriangleNetwork gets both grids, so it has to run after the point cells are in place.
void fillTable(TFormXYHtoGPS& form)
{
    const char* names[] = {"GPS01", "GPS02", "Mốc 1", "Đ1", "M3", "M4", "M5", "M6"};
    const double xy[][2] = {{1200000, 600000}, {1200300, 600350}, {1200100, 600100}, {1200200, 600050},
                            {1200150, 600250}, {1200050, 600300}, {1200250, 600200}, {1200020, 600180}};
    // Data rows start at grid row 1, hence i + 1. Heights run from 2.5 to 9.5, and only the first
    // two points have the boxes in columns 5 and 6 ticked.
    for (int i = 0; i < 8; ++i) {
        form.Gridtoado.setCell(1, i + 1, QString::fromUtf8(names[i]));
        form.Gridtoado.setCell(2, i + 1, QString::number(xy[i][0], 'f', 3));
        form.Gridtoado.setCell(3, i + 1, QString::number(xy[i][1], 'f', 3));
        form.Gridtoado.setCell(4, i + 1, QString::number(2.5 + i, 'f', 3));
        form.Gridtoado.setCheckBoxState(5, i + 1, i < 2);
        form.Gridtoado.setCheckBoxState(6, i + 1, i < 2);
    }
    gnss_report::BuildTriangleNetwork(form.Gridtoado, form.Gridtencanh);
    // Qt signals an index change only when the index really changes, so the form's handler is
    // called directly as well.
    form.form().ComboBox12->setCurrentIndex(62);
    form.ComboBox12Change();
    form.Filename = "/home/khaosat/DuAn/LuoiGPS/luoi.slxyh";
}

} // namespace

// Returns 2 when arguments are missing, 3 when the skin is refused, and otherwise the exit code of
// import. An unknown <what> is not refused: the table is filled, no window is shown and the bare
// screen is photographed.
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
    platform::cad::CadDocument drawing;
    std::unique_ptr<platform::cad::CadController> controller;
    TFormXYHtoGPS& form = EnsureFormXYHtoGPS(nullptr);
    if (what != "empty")
        fillTable(form);
    if (what == "points") {
        QString error;
        gnss_report::InsertPointBM(drawing, form.Gridtoado, QString(BRELKO_SOURCE_DIR) + "/resources/Support", false, &error);
        controller = std::make_unique<platform::cad::CadController>(&drawing);
        auto* frame = new TFrameGPS;
        auto* view = new platform::cad::CadView(controller.get());
        // Adding the view to the tab's layout makes the tab page its parent, so the frable deletes
        // it and only the frame needs an owner here.
        frame->ensureTab(QStringLiteral("Bản vẽ lưới"))->layout()->addWidget(view);
        frame->selectTab(QStringLiteral("Bản vẽ lưới"));
        frame->resize(1200, 800);
        frame->setWindowTitle("luoi.dwg - BRELKO");
        shown.reset(frame);
        // Runs once the event loop has started and the window is up, well before the photograph at
        // 1500 ms. Capturing by reference works because main stays inside app.exec() while the
        // timers fire.
        QTimer::singleShot(300, [&] { controller->Execute(platform::cad::CmdZoomExtents); });
    } else if (what == "page") {
        // The table compiled into its seven tables, as the report tab shows them.
        auto* frame = new TFrameGPS;
        auto* edit = new QTextEdit;
        frame->ensureTab(QStringLiteral("Kết quả biên tập"))->layout()->addWidget(edit);
        // Stands in for the program's report tab: a finished report is read straight into the text
        // edit. If the file cannot be opened, the edit keeps what it had.
        struct Tab : platform::ReportTab {
            QTextEdit* edit = nullptr;
            void showReport(const QString& path) override
            {
                QFile f(path);
                if (f.open(QIODevice::ReadOnly))
                    platform::rtf::readRtf(f.readAll(), edit->document());
            }
        };
        // Static, so the pointer handed to the host stays valid after this block ends. The edit it
        // points to belongs to the frame.
        static Tab tab;
        tab.edit = edit;
        QDir().mkpath(QStringLiteral("/tmp/gnss-page-shots"));
        gnss_report::TXyhInputs in;
        in.settings = form.settings();
        in.tableFileName = QStringLiteral("/tmp/gnss-page-shots/luoi.slxyh");
        gnss_report::SetZoneSettings("105", "45", 0, false, in.zone);
        platform::RunHost host;
        host.report = &tab;
        gnss_report::TGnssOptions o;
        // The draw is given the constant seed 3 rather than one taken from the clock.
        gnss_report::XyhCompile(form.Gridtoado, form.Gridtencanh, in, o, host, gnss_report::SeededXyhDraw(3));
        frame->resize(1100, 760);
        frame->setWindowTitle("luoi.rtf - BRELKO");
        shown.reset(frame);
    }
    // Null for "form" and "empty", where the form itself is the window to show.
    if (shown) {
        shown->move(0, 0);
        shown->show();
    }
    if (what == "form" || what == "empty")
        form.show();
    // The delay leaves time for the zoom and the painting. The whole root window is captured,
    // which is why the frame was moved to the corner. execute() blocks until import ends, and its
    // code becomes the program's own.
    QTimer::singleShot(1500, [&] {
        const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.exit(rc);
    });
    return app.exec();
}
