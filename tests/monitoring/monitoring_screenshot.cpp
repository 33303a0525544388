// Shows a monitoring window or chart in a skin and photographs the screen
// with ImageMagick's import (run under Xvfb):
//   monitoring_screenshot <skin> <lun|lun-axis|moc|chuky|chuky1|chuky-many|chuky-fine|truc|cdn|vector> <width> <height> <out.png>

#include "monitoring/ui/form_ve_bd_lun.h"
#include "monitoring/ui/form_ve_cdn.h"
#include "ui_form_ve_bd_lun.h"
#include "ui_form_ve_cdn.h"

#include "monitoring/settlement_files.h"
#include "platform/core/errors.h"
#include "platform/core/ui/qt_dialogs.h"
#include "platform/skin/ui/skin_manager.h"
#include "shell/main_form.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

// Brings up the main form under a chosen skin, feeds one of its monitoring windows sample data,
// and saves a picture of the whole X screen. The mode word picks the branch: two modes open the
// plane network window with a .cdn file, the rest open the settlement window with a .dca file, and
// some also run the drawing. Sample files and settings live in a temporary directory that goes
// away at exit. Setup runs before the event loop starts; a timer then takes the picture and ends
// the loop.
int main(int argc, char** argv)
{
    // Built before the arguments are counted, because QApplication removes the options Qt itself
    // understands, such as -platform, from argc and argv.
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString what = QString::fromUtf8(argv[2]);
    const int width = QString::fromUtf8(argv[3]).toInt(), height = QString::fromUtf8(argv[4]).toInt();
    const QString out = QString::fromUtf8(argv[5]);
    // Declared ahead of the main form so that it is destroyed after it; the settings file and the
    // samples stay on disk as long as the form exists.
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    // Messages as the program shows them.
    platform::QtDialogs dialogs(&w);
    platform::Dialogs* previousDialogs = platform::Dialogs::install(&dialogs);
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    platform::runGuarded(QStringLiteral("BRELKO"), [&] {
        if (what == QLatin1String("cdn") || what == QLatin1String("vector")) {
            w.selectPage(shell::PagePlaneNet);
            TFormVeCDN* f = ShowFormVeCDN(&w);
            const QString cdn = dir.filePath(QStringLiteral("Quan trắc.cdn"));
            QFile file(cdn);
            file.open(QIODevice::WriteOnly);
            // Three points over four cycles, two columns per cycle, under a header whose cycle
            // names sit over the first column of each pair. MN2 has the text NO in both CK 4
            // columns, so a point without numbers in a cycle is covered too.
            file.write(QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\t\tCK 4\r\n"
                                      "MN1\t2345678.1000\t567890.2000\t2345678.1032\t567890.2021\t2345678.1051\t567890.2049\t2345678.1063\t567890.2070\r\n"
                                      "MN2\t2345600.5000\t567800.3000\t2345600.4988\t567800.3015\t2345600.4971\t567800.3022\tNO\tNO\r\n"
                                      "MN3\t2345650.0000\t567850.0000\t2345650.0008\t567849.9990\t2345650.0019\t567849.9978\t2345650.0030\t567849.9969\r\n")
                           .toUtf8());
            file.close();
            f->OpenFileName(cdn);
            f->form().CBoxCKi->setCurrentIndex(2);
            f->form().CBoxCKJ->setCurrentIndex(1);
            f->move(w.mapToGlobal(QPoint(120, 90)));
            if (what == QLatin1String("vector")) {
                f->VeBDBTClick();
                // Hidden so that this window does not cover the main form in the picture.
                f->hide();
            }
            // Leaves only the lambda; the screenshot timer below is still set up.
            return;
        }
        w.selectPage(shell::PageLevelNet);
        TFormVeBDLun* f = ShowFormVeBDLun(&w);
        f->move(w.mapToGlobal(QPoint(212, 124)));
        const bool axis = what == QLatin1String("lun-axis") || what == QLatin1String("truc");
        // A mode word that matches none of the names ends up here with the second file and no
        // drawing run, the same as lun.
        const QString lun = dir.filePath(axis ? QStringLiteral("Trục.dca") : QStringLiteral("Nhà A.dca"));
        QFile file(lun);
        file.open(QIODevice::WriteOnly);
        file.write((axis ? QStringLiteral("Trục 1\nA1 0 0\nA2 -12.5 15\nA3 -18.2 30\nA4 -9.4 45\nA5 -2.1 60\n"
                                          "Trục 2\nB1 0 0\nB2 -6.5 20\nB3 -14.0 40\nB4 -3.0 60\n")
                         : QStringLiteral("Nhà điều hành khu A\n\t05/01/2021\t15/02/2021\t30/03/2021\t10/05/2021\t25/06/2021\n"
                                          "\tM1\t10.0000\t9.9962\t9.9921\t9.9898\t9.9885\n"
                                          "\tM2\t10.5000\t10.4975\t10.4948\t10.4930\t10.4921\n"
                                          "\tM3\t99999999\t11.2000\t11.1972\t11.1955\t11.1949\n"
                                          "\tM4\t9.8000\t9.7990\t9.7968\t9.7951\t9.7946\n"))
                       .toUtf8());
        if (what == QLatin1String("chuky-many")) {
            // One benchmark on 100,000 dates: a chart for each cycle is refused with its count.
            file.resize(0);
            QByteArray t = "Nh\xc3\xa0 A\r\n";
            // Days stop at 28 so that each date exists in its month, and 28 days by 12 months
            // gives 336 dates a year: k = 28 is 1/2/2000, k = 336 is 1/1/2001 and the last, k =
            // 99999, is 12/8/2297. No date repeats.
            for (int k = 0; k < 100000; ++k)
                t += '\t' + QByteArray::number(1 + k % 28) + '/' + QByteArray::number(1 + k / 28 % 12) + '/'
                     + QByteArray::number(2000 + k / 336);
            t += "\r\n\tM1";
            for (int k = 0; k < 100000; ++k)
                t += '\t' + QByteArray::number(10 + 0.001 * (k % 1000), 'f', 3);
            file.write(t + "\r\n");
        }
        if (what == QLatin1String("chuky-fine")) {
            // Settlements of tenths of a millimetre, on a scale of 0.1 mm steps.
            file.resize(0);
            // Over the three dates M1 drops 10.0000 - 9.9993 = 0.0007, which is 0.7 mm; M2 drops
            // 0.5 mm and M3 0.8 mm.
            file.write(QStringLiteral("Nhà A\n\t05/01/2021\t15/02/2021\t30/03/2021\n"
                                      "\tM1\t10.0000\t9.9997\t9.9993\n"
                                      "\tM2\t10.5000\t10.4998\t10.4995\n"
                                      "\tM3\t11.2000\t11.1996\t11.1992\n")
                           .toUtf8());
        }
        // Closing flushes the buffered text to disk before the window opens the file by name.
        file.close();
        f->OpenFileName(lun);
        if (what == QLatin1String("chuky-fine")) {
            f->form().sComboBox1->setCurrentIndex(1);
            // Qt emits activated only when a user picks an item, not on setCurrentIndex, so it is
            // sent by hand to run whatever is connected to it.
            Q_EMIT f->form().sComboBox1->activated(1);
            f->form().CBoxVetren1dothi->setChecked(true);
            f->form().sEdit1->setText(QStringLiteral("0.05"));
            f->form().sEdit3->setText(QStringLiteral("0.1"));
            f->ButtonRunClick();
        }
        if (what == QLatin1String("chuky-many")) {
            f->form().sComboBox1->setCurrentIndex(1);
            Q_EMIT f->form().sComboBox1->activated(1);
            // The run as the window's button starts it, so the refusal shows as a user sees it.
            QTimer::singleShot(300, f, [f] { platform::runGuarded(QStringLiteral("VẼ BIỂU ĐỒ LÚN"), [f] { f->ButtonRunClick(); }); });
        }
        if (what == QLatin1String("chuky") || what == QLatin1String("chuky1")) {
            f->form().sComboBox1->setCurrentIndex(1);
            Q_EMIT f->form().sComboBox1->activated(1);
            // The check box is the only difference between chuky and chuky1.
            f->form().CBoxVetren1dothi->setChecked(what == QLatin1String("chuky1"));
        }
        // The chuky-fine and chuky-many modes are left out because they start their run above; lun
        // and lun-axis show the window with its file merely loaded.
        if (what == QLatin1String("moc") || what == QLatin1String("chuky") || what == QLatin1String("chuky1")
            || what == QLatin1String("truc"))
            f->ButtonRunClick();
    });
    // The delay lets the event loop paint the windows first; chuky-many gets longer because its
    // run starts 300 ms in and works through 100,000 dates. Capturing locals by reference holds
    // because main stays in exec until quit is called.
    QTimer::singleShot(what == QLatin1String("chuky-many") ? 8000 : 2500, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.quit();
    });
    const int code = app.exec();
    // Puts the earlier handler back while dialogs still exists, so the installed pointer does not
    // outlive this local object.
    platform::Dialogs::install(previousDialogs);
    return code;
}
