// Shows one of the import's dialogs in the skin named on the command line and
// photographs the screen with ImageMagick's import (run under xvfb-run):
//   import_screenshot <skin> <what> <output.png>
// <what>: "kttruc" (the coordinate-system dialog), "rinex" (the RINEX tool
// over a folder of sample files), "port" (the download terminal).
#include "gnss/import/ui/form_change_time_rinex.h"
#include "gnss/import/ui/form_nhap_kt_truc.h"
#include "gnss/import/ui/port_drv_form.h"
#include "fake_port.h"

#include "platform/skin/ui/skin_manager.h"
#include "ui_form_change_time_rinex.h"
#include "ui_form_nhap_kt_truc.h"
#include "ui_port_drv_form.h"

#include <QApplication>
#include <QProcess>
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
    std::unique_ptr<QDialog> shown;
    if (what == "kttruc") {
        auto* d = new TFormNhapKTtruc;
        d->form().CBdo->setCurrentText("105");
        d->form().CBPh->setCurrentText("30");
        shown.reset(d);
    } else if (what == "rinex") {
        auto* d = new TFormChangeTimeRinex;
        d->OpenFolder(QString(BRELKO_FIXTURES_DIR) + "/gnss/import/rinex");
        d->form().sMemo1->appendPlainText("1. Xử lý file: abcd0020.16n, Tổng số dòng: 55");
        shown.reset(d);
    } else {
        auto* d = new TPortDrvForm(nullptr, std::make_unique<FakePort>());
        d->form().ComPortBox->setEditText("/dev/ttyUSB0");
        d->form().ConnectBtn->click();
        d->CommPortDriver1ReceiveData("101 1000.000 2000.000 10.500\r102 1012.345 2034.567 11.250\r103 1020.5");
        d->form().TxMemo->setPlainText("GET");
        shown.reset(d);
    }
    shown->move(0, 0);
    shown->show();
    QTimer::singleShot(1200, [&] {
        const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.exit(rc);
    });
    return app.exec();
}
