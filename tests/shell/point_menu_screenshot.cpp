// Opens the ribbon's point menu down to one of its region submenus in the
// skin named on the command line and photographs the screen with
// ImageMagick's import (run under xvfb-run):
//   point_menu_screenshot <skin name> <output.png>

#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromUtf8(argv[2]);
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("brelko.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 3;
    ini.write("[brelko]\r\nSkinActive=1\r\nSkinName=" + QByteArray(argv[1]) + "\r\nWidth=1270\r\nHeight=750\r\n");
    ini.close();
    TMainFormOptions o;
    o.settingsFile = ini.fileName();
    o.updateCheck = false;
    TMainForm w(o);
    w.move(0, 0);
    w.show();
    w.selectPage(shell::PageDrawing);
    QMenu* menu = w.findChild<QMenu*>(QStringLiteral("PopupMenuDiemBD"));
    QMenu* region = w.findChild<QMenu*>(QStringLiteral("ThemVungDC"));
    if (!menu || !region)
        return 4;
    QTimer::singleShot(600, [&] {
        menu->popup(QPoint(320, 150));
        QTimer::singleShot(400, [&] {
            menu->setActiveAction(region->menuAction());
            region->popup(menu->geometry().topRight() + QPoint(0, menu->actionGeometry(region->menuAction()).top()));
        });
    });
    QTimer::singleShot(2200, [&] {
        const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.exit(rc);
    });
    return app.exec();
}
