// Not a test: photographs the file dialog as the programs open it, in the
// folder named on the command line (run under Xvfb):
//   file_dialog_screenshot <folder> <output.png> [texts-only]
// "texts-only": the translated texts without the Vietnamese kind and date columns.
#include "platform/core/ui/vietnamese_texts.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromUtf8(argv[1]), out = QString::fromUtf8(argv[2]);
    if (argc > 3 && QByteArray(argv[3]) == "texts-only")
        QCoreApplication::installTranslator(new platform::VietnameseQtTexts(&app));
    else
        platform::installVietnameseQtTexts();
    QFileDialog dialog(nullptr, QStringLiteral("Mở tệp"), folder, QStringLiteral("Mọi tệp (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(900, 500);
    dialog.move(20, 20);
    dialog.show();
    QTimer::singleShot(2000, [&] {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.quit();
    });
    return app.exec();
}
