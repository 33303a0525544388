// Printing a grid or its selection through Qt's print support: the cells as
// a ruled table in the view's column widths, scaled to the page width when
// wider, the fixed rows repeated at the top of every page.

#include "grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>

namespace platform {

// Collects the columns to print, works out one scale for all of them, then draws row by row and
// starts a new page when the next row would not fit.
void GridView::print(QPrinter* printer, bool selectionOnly) const
{
    const GridModel& g = *grid_;
    GridRect area{0, g.fixedRows(), g.columnCount() - 1, g.rowCount() - 1};
    if (selectionOnly) {
        const GridRect s = g.selection();
        area = {s.left, s.top, s.right, s.bottom};
    }
    std::vector<int> cols;
    // Fixed columns left of a selection are put in front as row headings: with one fixed column, a
    // selection of columns 3 to 5 prints 0, 3, 4, 5. For the whole grid area.left is 0 and the
    // second loop takes them all.
    for (int c = 0; c < g.fixedColumns() && c < area.left; ++c)
        cols.push_back(c);
    for (int c = area.left; c <= area.right; ++c)
        cols.push_back(c);
    QPainter p;
    if (cols.empty() || !p.begin(printer))
        return;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double dpiScale = printer->resolution() / 96.0;
    double total = 0;
    for (int c : cols)
        total += columnWidthOf(c);
    // Column widths are screen pixels at 96 dpi. At 600 dpi the factor is 6.25; columns totalling
    // 1000 would need 6250, so on a page 4800 wide the scale drops to 4.798.
    const double scale = std::min(dpiScale, (page.width() - 2) / std::max(1.0, total));
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF()));
    p.setFont(f);
    const int rowH = int(std::max(QFontMetrics(f, printer).height() * 1.4, 22 * scale));
    auto drawRow = [&](int r, int y, bool heading) {
        double x = 0;
        for (int c : cols) {
            const int w = int(columnWidthOf(c) * scale);
            const QRect cell(int(x), y, w, rowH);
            if (heading || c < g.fixedColumns())
                p.fillRect(cell, QColor(0xE3, 0xE4, 0xE7));
            p.drawRect(cell);
            QString t = g.cell(c, r);
            bool state = false;
            if (g.getCheckBoxState(c, r, &state))
                t = state ? QStringLiteral("☑") : QStringLiteral("☐");
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (heading ? Qt::AlignHCenter : int(table_->cellAlignment(c, r))),
                       t);
            // Advancing by the truncated width keeps neighbouring cells edge to edge.
            x += w;
        }
    };
    int y = 0;
    auto headings = [&] {
        // Fixed rows inside the selection are left to the main loop, so they are not drawn twice.
        for (int r = 0; r < g.fixedRows() && r < area.top; ++r) {
            drawRow(r, y, true);
            y += rowH;
        }
    };
    headings();
    for (int r = area.top; r <= area.bottom; ++r) {
        if (y + rowH > page.height()) {
            printer->newPage();
            y = 0;
            headings();
        }
        drawRow(r, y, r < g.fixedRows());
        y += rowH;
    }
    p.end();
}

} // namespace platform
