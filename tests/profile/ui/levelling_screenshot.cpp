// Photographs the levelling tab of the profile page in the main window: a
// detail table typed with Enter (its closures made while typing), the same
// after Run, a general table after Run, and the layout menu of the tab, in
// the skin named on the command line (run under xvfb-run):
//   levelling_screenshot <skin name> <width> <height> <output folder>
#include "profile/editor/ui/frame_profile_section.h"

#include "shell/main_form.h"

#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const int width = QString::fromUtf8(argv[2]).toInt(), height = QString::fromUtf8(argv[3]).toInt();
    const QString out = QString::fromUtf8(argv[4]);
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < 50; ++i)
        dialogs.queue(platform::DialogAnswer::No);
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.resize(width, height);
    w.show();
    w.sSkinManager1->setSkinName(skin);
    w.sPageControl1->setCurrentIndex(7);
    TFrameProfileSection* page = ProfileFrame();
    if (!page)
        return 3;
    const QString tag = skin + QLatin1Char('_') + QString::number(width);
    const auto settle = [&] {
        for (int k = 0; k < 10; ++k) {
            app.processEvents();
            QThread::msleep(20);
        }
    };
    const auto shot = [&](const QString& name) {
        settle();
        w.grab().save(QDir(out).filePath(tag + QLatin1Char('_') + name + QStringLiteral(".png")));
    };
    platform::GridView* v = page->GridDC;
    platform::GridModel& g = v->grid();
    // Types each cell and presses Enter on it, as the surveyor does.
    const auto type = [&](const QList<std::tuple<int, int, const char*>>& cells) {
        for (const auto& [col, row, text] : cells) {
            v->setCurrentCell(col, row);
            g.editCell(col, row, QString::fromUtf8(text));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(v, &enter);
        }
    };

    page->NewDCCT();
    g.setRowCount(2);
    type({{1, 1, "Mốc 1"}, {2, 1, "1500"}, {5, 1, "10.000"}, {1, 2, "P1"}, {3, 2, "1200"}, {2, 3, "1400"}, {4, 3, "1300"},
          {1, 4, "P2"}, {3, 4, "0850"}, {1, 5, "Đ2"}, {4, 5, "1200"}, {5, 5, "10.380"}, {2, 6, "2000"}, {1, 7, "P3"},
          {3, 7, "0500"}, {1, 8, "Đ3"}, {4, 8, "1480"}, {5, 8, "10.905"}});
    shot(QStringLiteral("l1_detail_typed"));
    page->FileNameDC = dir.filePath(QStringLiteral("levels.prn"));
    page->Run();
    shot(QStringLiteral("l2_detail_run"));

    page->NewDCTQ();
    g.setRowCount(2);
    type({{1, 1, "A"}, {2, 1, "1500"}, {4, 1, "100.000"}, {2, 2, "1400"}, {3, 2, "1300"}, {1, 3, "B"}, {3, 3, "1100"},
          {4, 3, "100.480"}, {2, 4, "1200"}, {1, 5, "C"}, {3, 5, "1000"}, {4, 5, "100.700"}});
    page->FileNameDC = dir.filePath(QStringLiteral("general.prn"));
    page->Run();
    shot(QStringLiteral("l3_general_run"));

    // The layout tab's menu on the levelling tab.
    page->PopupMenu1->popup(page->mapToGlobal(page->tabs()->tabBar()->tabRect(3).bottomLeft()));
    settle();
    QPixmap screen = w.grab();
    {
        QPainter p(&screen);
        p.drawPixmap(w.mapFromGlobal(page->PopupMenu1->pos()), page->PopupMenu1->grab());
    }
    screen.save(QDir(out).filePath(tag + QStringLiteral("_l4_menu.png")));
    page->PopupMenu1->close();
    return 0;
}
