/*
 * Moves the caret through the point and baseline grids on Enter, filling in row numbers, check
 * boxes and proposed names on the way. Each handler acts on the current cell and changes the grid
 * directly; a returned message means the caret was not moved. Row 0 is the heading and is ignored.
 */
#include "gnss/report/xyh_grid_keys.h"

#include "common/names.h"
#include "gnss/report/xyh_table.h"
#include "platform/core/numtext.h"

namespace gnss_report {

namespace {

bool isReal(const QString& text)
{
    bool ok = false;
    platform::parseDouble(text, &ok);
    return ok && !text.isEmpty();
}

// The next-row step of the point grid: a row appended on the last row, the
// caret one row down in `col`, and a proposed name in column 1.
void nextPointRow(platform::GridModel& g, int row, int col)
{
    // The row must exist before its number and name are written.
    if (row >= g.rowCount() - 1)
        AppendXyhPointRow(g);
    const int next = row + 1;
    g.setCell(0, next, QString::number(next));
    g.setCurrentCell(col, next);
    if (col != 1 || !XyhCell(g, 1, next).isEmpty())
        return;
    const QString above = XyhCell(g, 1, row);
    if (above.isEmpty())
        return;
    // From row 3 on there are two names to compare: 12 followed by 11 is a falling run, so the
    // name is proposed by PrevPointName.
    const bool falling = next >= 3 && PointNameNumber(above) < PointNameNumber(XyhCell(g, 1, row - 1));
    g.setCell(1, next, falling ? PrevPointName(above) : NextPointName(above));
}

} // namespace

QString GridtoadoEnterKey(platform::GridModel& g)
{
    const int col = g.col(), row = g.row();
    if (row < 1)
        return {};
    switch (col) {
    case 1: {
        const QString name = XyhCell(g, 1, row);
        if (name.isEmpty())
            return QStringLiteral("Tên điểm không nhập trống");
        // Done before the duplicate test, so a refused name still has its boxes; a box already
        // there keeps its tick.
        for (int c : {6, 5})
            if (!g.hasCheckBox(c, row))
                g.addCheckBox(c, row, false);
        if (row > 1 && name == XyhCell(g, 1, row - 1))
            return QStringLiteral("Tên điểm trùng điểm trên");
        g.setCurrentCell(2, row);
        return {};
    }
    case 2:
    case 3:
    case 4:
    case 5:
        if (!isReal(XyhCell(g, col, row)))
            return QStringLiteral("Nhập không đúng số thực");
        if (col != 4) {
            g.setCurrentCell(col + 1, row);
            return {};
        }
        // Compares the cell texts, and with the row directly above alone.
        if (row > 1 && XyhCell(g, 2, row) == XyhCell(g, 2, row - 1) && XyhCell(g, 3, row) == XyhCell(g, 3, row - 1))
            return QStringLiteral("Tọa độ điểm ") + XyhCell(g, 1, row) + QStringLiteral(" và ") + XyhCell(g, 1, row - 1)
                   + QStringLiteral(" trùng nhau");
        nextPointRow(g, row, 1);
        return {};
    case 6:
        nextPointRow(g, row, 6);
        return {};
    default:
        return {};
    }
}

QString GridtencanhEnterKey(platform::GridModel& g)
{
    const int col = g.col(), row = g.row();
    if (row < 1)
        return {};
    if (col == 1) {
        const QString start = XyhCell(g, 1, row);
        if (start.isEmpty())
            return QStringLiteral("Tên điểm không nhập trống");
        if (!g.hasCheckBox(3, row))
            g.addCheckBox(3, row, false);
        g.setCurrentCell(2, row);
        g.setCell(2, row, NextPointName(start));
    } else if (col == 2) {
        if (row >= g.rowCount() - 1)
            AppendXyhBaselineRow(g);
        // The end of this baseline becomes the start of the next, so A-B is followed by a row
        // starting at B.
        g.setCell(0, row + 1, QString::number(row + 1));
        g.setCell(1, row + 1, XyhCell(g, 2, row));
        g.setCurrentCell(1, row + 1);
    }
    return {};
}

} // namespace gnss_report
