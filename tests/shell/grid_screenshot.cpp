// Shows a survey grid in the skin named on the command line and photographs
// the screen with ImageMagick's import (run under xvfb-run):
//   grid_screenshot <skin name> <output.png>

#include "platform/grid/ui/grid_view.h"
#include "platform/skin/skin_tables.h"
#include "platform/skin/ui/skin_manager.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// Builds a window with a 7 by 12 grid of sample survey points, shows it in the requested skin and
// has the screen saved to a file. The skin is set before any widget exists, and the grid then gets
// its own style number looked up from the same name. A one-shot timer runs the capture from inside
// the event loop, and its result becomes the exit code. Too few arguments end with 2, a refused
// skin name with 3.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString skinName = QString::fromUtf8(argv[1]);
    const QString out = QString::fromUtf8(argv[2]);
    platform::skin::SkinManager skins;
    if (!skins.setSkinName(skinName))
        return 3;
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Bảng tọa độ - BRELKO"));
    auto* central = new QWidget(&w);
    auto* layout = new QVBoxLayout(central);
    auto* grid = new platform::GridView(7, 12, central);
    layout->addWidget(grid);
    w.setCentralWidget(central);
    platform::GridModel& g = grid->grid();
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Tọa độ X(m)"), QStringLiteral("Tọa độ Y(m)"),
                      QStringLiteral("H-Height(m)"), QStringLiteral("Ghi chú"), QStringLiteral("Vẽ")});
    const char* names[] = {"ĐC-01", "ĐC-02", "Mốc 3", "GPS-4", "TC-12A", "P09", "K5", "Đ1"};
    // Row r takes names[r - 1], so the limit must stay equal to the eight entries of the array.
    // The height falls by 1.75 a row: row 7 gets 0.25 and row 8 gets -1.50.
    for (int r = 1; r <= 8; ++r) {
        g.setRowCells(r, {QString::number(r), QString::fromUtf8(names[r - 1]), QString::number(2345678.123 + r * 12.5, 'f', 3),
                          QString::number(567890.456 - r * 7.25, 'f', 3), QString::number(12.5 - r * 1.75, 'f', 2),
                          r == 3 ? QStringLiteral("Đường Nguyễn Huệ") : QString()});
        g.addCheckBox(6, r, r % 2 == 1);
    }
    for (int r = 9; r < 12; ++r)
        g.setCell(0, r, QString::number(r));
    g.setComment(4, 5, QStringLiteral("Độ cao âm"));
    g.setCellColor(3, 7, platform::kGridRed);
    grid->setColumnWidth(0, 40);
    for (int c = 1; c < 7; ++c)
        grid->setColumnWidth(c, c == 5 ? 150 : 105);
    grid->setGridStyle(platform::skin::GetStyleGrid(skinName));
    grid->setFontSizes(10);
    grid->setCurrentCell(2, 2);
    grid->selectCells({2, 2, 3, 4});
    auto* status = new QLabel(QStringLiteral("Min = 567847.706, Max = 2345715.623"), &w);
    w.statusBar()->addWidget(status);
    w.statusBar()->addWidget(new QLabel(QStringLiteral("Sum = 8740704.237, Avg = 1456784.04"), &w));
    w.resize(860, 420);
    w.move(0, 0);
    w.show();
    grid->setFocus();
    // The delay lets the event loop lay out and paint the window first, since execute blocks this
    // thread until import ends. The locals captured by reference are still alive because main is
    // waiting in exec.
    QTimer::singleShot(1200, [&] {
        const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        app.exit(rc);
    });
    return app.exec();
}
