/*
 * Guides typing in the levelling grids by checking the current cell and then moving the cursor.
 * Each validator reads its cell through Cleaned, and a rejected entry leaves through fail before
 * the cursor moves. An accepted one advances with setCurrentCell or down, and put then writes a
 * proposed point name if the next name cell is still empty. The document's settings decide whether
 * a weight is a length or a whole number of set-ups, and whether a newly added fixed-height row
 * can be edited in column 3.
 */
#include "network/levelling/levelling_cell_entry.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane/cell_validation.h"
#include "network/plane/plane_document.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;

namespace {

// Empty text returns before `value` is written, while text that does not parse still stores what
// parseDouble gave, so a caller may use the value only after true. The finite test matters to
// `whole` as well: an infinity equals its own floor and would pass there.
bool converts(const QString& text, double* value = nullptr)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = platform::parseDouble(text, &ok);
    if (value)
        *value = v;
    return ok && std::isfinite(v);
}

bool whole(double v) { return v == std::floor(v); }

// The name after `a`; falling when `a` is below `b`, the name before it.
QString proposal(const QString& a, const QString& b) { return plane::CellEntry::Proposal(a, a, b); }

} // namespace

bool LevellingCellEntry::fail(const QString& text)
{
    if (error_)
        error_(text);
    return false;
}

// The row comes from the cursor, so the cursor must still stand on the accepted row. From the last
// row a new one is added first, because the target has to exist before the cursor moves there.
// Only that growth marks the grid modified; the number in column 0 is written again on each move.
void LevellingCellEntry::down(GridModel& g, int col)
{
    const int r = g.row();
    if (r + 1 >= g.rowCount()) {
        g.setRowCount(g.rowCount() + 1);
        g.setModified(true);
    }
    g.setCurrentCell(col, r + 1);
    g.setCell(0, r + 1, QString::number(r + 1));
}

void LevellingCellEntry::put(GridModel& g, int col, int row, const QString& text)
{
    g.setCell(col, row, text);
    g.setModified(true);
}

void LevellingCellEntry::KiemtraOCaodogoc(GridModel& g)
{
    const int c = g.col(), r = g.row();
    if (c == 1) {
        const QString name = Cleaned(g, 1, r);
        if (name.isEmpty()) {
            fail(QStringLiteral("Tên điểm không nhập trống"));
            return;
        }
        if (r > 1 && name == Cleaned(g, 1, r - 1)) {
            fail(QStringLiteral("Tên điểm trùng điểm trên"));
            return;
        }
        g.setCurrentCell(2, r);
    } else if (c == 2) {
        const QString h = Cleaned(g, 2, r);
        if (h.isEmpty()) {
            fail(QStringLiteral("Ô rỗng, nhập lại số thực"));
            return;
        }
        if (!converts(h)) {
            fail(QStringLiteral("Nhập không đúng số thực"));
            return;
        }
        // Taken before `down`, which adds the missing row and would make this test false.
        const bool last = r + 1 >= g.rowCount();
        down(g, 1);
        if (last)
            g.setReadOnly(3, r + 1, !doc_.settings.design());
        const int n = r + 1;
        // With 009 in row 1 and 008 in row 2, row 3 gets 007. Below the first row there is no
        // second name to show a direction, so an empty one is passed.
        if (n > 1 && Cleaned(g, 1, n).isEmpty())
            put(g, 1, n, proposal(Cleaned(g, 1, n - 1), n > 2 ? Cleaned(g, 1, n - 2) : QString()));
    }
}

void LevellingCellEntry::KiemtraOTuyendon(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const int L = g.columnCount() - 2;
    // The second column from the right is the last one typed in: with five columns L is 3, the
    // point name.
    if (c >= L) {
        if (Cleaned(g, c, r).isEmpty()) {
            fail(QStringLiteral("Tên điểm không nhập trống"));
            return;
        }
        down(g, 1);
        return;
    }
    if (c != 1 && c != 2)
        return;
    double v = 0;
    const QString t = Cleaned(g, c, r);
    if (t.isEmpty()) {
        fail(QStringLiteral("Ô rỗng, nhập lại số thực"));
        return;
    }
    if (!converts(t, &v)) {
        fail(QStringLiteral("Giá trị nhập vào không đúng số thực"));
        return;
    }
    if (c == 1) {
        g.setCurrentCell(2, r);
        return;
    }
    // Set-ups are counted, so 4.0 passes and 4.5 is turned away; a length may have decimals.
    if (!doc_.settings.byLength() && !whole(v)) {
        fail(QStringLiteral("Nhập số trạm đo không đúng số nguyên"));
        return;
    }
    g.setCurrentCell(3, r);
    if (r >= 2 && Cleaned(g, 3, r).isEmpty())
        put(g, 3, r, proposal(Cleaned(g, 3, r - 1), r > 2 ? Cleaned(g, 3, r - 2) : QString()));
}

void LevellingCellEntry::KiemtraOChenhcao(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const int L = g.columnCount() - 2;
    const bool bySetups = !doc_.settings.byLength();
    const QString t = Cleaned(g, c, r);
    // Tested before column 3, because without a difference column the weight itself stands there:
    // five columns give L = 3, six give L = 4 and leave column 3 to the difference.
    if (c >= L) {
        double v = 0;
        if (t.isEmpty()) {
            fail(bySetups ? QStringLiteral("Ô rỗng, nhập lại số trạm đo số nguyên")
                          : QStringLiteral("Ô rỗng, nhập lại chiều dài số thực"));
            return;
        }
        if (!converts(t, &v)) {
            fail(bySetups ? QStringLiteral("Số trạm đo nhập không đúng số nguyên")
                          : QStringLiteral("Chiều dài nhập không đúng số thực"));
            return;
        }
        if (bySetups && !whole(v)) {
            fail(QStringLiteral("Trạm đo nhập không đúng số nguyên"));
            return;
        }
        const QString to = Cleaned(g, 2, r);
        down(g, 1);
        // The line goes on from where the last observation ended.
        if (Cleaned(g, 1, r + 1).isEmpty())
            put(g, 1, r + 1, to);
        return;
    }
    if (c == 3) {
        if (t.isEmpty()) {
            fail(QStringLiteral("Ô rỗng, nhập lại số thực ") + QString::number(r - 1));
            return;
        }
        if (!converts(t)) {
            fail(QStringLiteral("Nhập không đúng số thực ") + QString::number(r - 1));
            return;
        }
        g.setCurrentCell(4, r);
        return;
    }
    if (c != 1 && c != 2)
        return;
    if (t.isEmpty()) {
        fail(QStringLiteral("Tên điểm không nhập trống"));
        return;
    }
    const QString from = Cleaned(g, 1, r), to = Cleaned(g, 2, r);
    if (c == 2) {
        // Only the same section in the same direction directly above counts as a repeat; below A -
        // B, the return run B - A is accepted.
        if (r > 1 && to == Cleaned(g, 2, r - 1) && from == Cleaned(g, 1, r - 1)) {
            fail(QStringLiteral("Tên cạnh trùng với dòng ") + QString::number(r - 1));
            return;
        }
        if (from == to) {
            fail(QStringLiteral("Tên điểm sau trùng tên điểm trước ") + QString::number(r - 1));
            return;
        }
        g.setCurrentCell(3, r);
        return;
    }
    g.setCurrentCell(2, r);
    if (to.isEmpty()) {
        // From row 3 on there are two data rows above to show whether the names rise or fall. At
        // row 2 the second of them would be row 0.
        const QString above = r >= 3 ? Cleaned(g, 2, r - 1) : QString();
        const QString above2 = r >= 3 ? Cleaned(g, 2, r - 2) : QString();
        put(g, 2, r, plane::CellEntry::Proposal(from, above, above2));
    }
}

void LevellingCellEntry::routeColumn(GridModel& g, int col)
{
    if (col >= g.columnCount())
        g.setColumnCount(col + 1);
    g.setCell(col, 0, QStringLiteral("Điểm ") + QString::number(col));
}

void LevellingCellEntry::KiemtraOVongkhep(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    const QString left = c > 1 ? Cleaned(g, c - 1, r) : QString();
    if (c < 1)
        return;
    if (t.isEmpty()) {
        fail(QStringLiteral("Tên điểm không nhập trống"));
        return;
    }
    if (c > 1 && t == left) {
        fail(QStringLiteral("Tên điểm trùng điểm trước"));
        return;
    }
    // The next column is created and headed before the cursor enters it, and a name already there
    // is kept. In column 1 there is no name to the left, so the proposal has no direction to
    // follow.
    const int next = c + 1;
    routeColumn(g, next);
    g.setModified(true);
    g.setCurrentCell(next, r);
    if (!Cleaned(g, next, r).isEmpty())
        return;
    if (c == 1)
        put(g, next, r, NextPointName(t));
    else
        put(g, next, r, proposal(t, left));
}

void LevellingCellEntry::GridcaodogocEditCellDone(GridModel& g, int col, int row)
{
    if (col != 3 || plane::HeaderOf(g, 3) != kLevellingBaseHeader)
        return;
    const QString t = g.cell(3, row).trimmed();
    g.setCell(3, row, QString());
    if (t == QStringLiteral("g") || t == QStringLiteral("G") || t == QStringLiteral("*")) {
        g.addCheckBox(3, row, true);
        g.setCheckBoxState(3, row, true);
        g.setReadOnly(3, row, true);
    }
    g.setModified(true);
    // `down` starts from the cursor and not from `row`, so the cursor is first put on the edited
    // row.
    g.setCurrentCell(3, row);
    down(g, 3);
    LevellingDocument::DanhsoDong(g);
}

void LevellingCellEntry::RouteGridRight(GridModel& g)
{
    if (g.col() != g.columnCount() - 1)
        return;
    // Columns count from 0, so the present count is the index of the new one: with six columns,
    // column 6 is added.
    routeColumn(g, g.columnCount());
}

} // namespace levelling
