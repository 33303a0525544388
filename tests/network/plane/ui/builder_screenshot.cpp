// Shows the network data builder over the main window in a figure kind and a
// skin, or the name box, and photographs the screen with ImageMagick's import
// (run under xvfb-run):
//   builder_screenshot <skin> <single|tables|auto|namebox> <width> <height> <out.png>

#include "network/plane/ui/form_kieu_nha.h"
#include "network/plane/ui/form_tinhnguoc_bsmb.h"
#include "ui_fkieunha.h"
#include "ui_tinhnguoc_bsmb.h"

#include "platform/core/errors.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

// Fills the builder's point table with seven fixed points, sets the figure kind asked for and
// shows the builder over a main window of the given size. The capture runs from a timer inside the
// event loop, so the windows get time to paint first. Exit code 2 means too few arguments, 3 that
// the skin could not be set.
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
    // The settings go into the temporary folder, so a run does not depend on settings left by an
    // earlier one.
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PagePlaneNet);
    TFTinhnguocBSMB* b = BuilderWindow(&w);
    plane::BuilderDocument& doc = b->document();
    const char* names[] = {"GPS1", "DC1", "DC2", "DC3", "DC4", "Mốc Đ5", "GPS2"};
    const double x[] = {2300000, 2300150, 2300310, 2300290, 2300460, 2300620, 2300780};
    const double y[] = {530000, 530120, 530080, 530300, 530350, 530290, 530410};
    // Table rows count from 1 and the arrays from 0, hence r - 1. The fourth column is made up
    // from the row: row 4 gets 10 + 4 * 0.75 = 13.000.
    for (int r = 1; r <= 7; ++r) {
        doc.Gridtoado.setCell(1, r, QString::fromUtf8(names[r - 1]));
        doc.Gridtoado.setCell(2, r, QString::number(x[r - 1], 'f', 3));
        doc.Gridtoado.setCell(3, r, QString::number(y[r - 1], 'f', 3));
        doc.Gridtoado.setCell(4, r, QString::number(10 + r * 0.75, 'f', 3));
        doc.Gridtoado.setCheckBoxState(plane::kKnownColumn, r, r == 1 || r == 7);
    }
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        if (what == QLatin1String("tables") || what == QLatin1String("auto")) {
            b->RadioGroupDH.click(1);
            if (what == QLatin1String("auto"))
                b->form().CheckBoxCanhGoc->click();
            // Cleared before the figure is made, since TuTaodohinh runs within this call.
            b->form().CBoxAutoVeLuoi->setChecked(false);
            b->TuTaodohinh();
        }
    });
    // Leaves 10 pixels at the right: a builder 800 wide in a width of 1200 starts at x = 390.
    b->move(width - b->width() - 10, 120);
    b->ShowBuilder();
    if (what == QLatin1String("namebox")) {
        auto* box = new TFKieuNha(&w);
        box->resize(200, box->height());
        box->form().sPanel1->setText(QStringLiteral("Sửa tên điểm thứ tự: 6"));
        box->form().Edit2->setText(QStringLiteral("Mốc Đ5"));
        box->move(120, 200);
        box->show();
    }
    QTimer::singleShot(1500, [&] {
        // execute waits for import to end, so the picture is taken before the loop quits.
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.quit();
    });
    return app.exec();
}
