/*
 * Reads grid cells as numbers, marks the faulty ones and tells which rows hold data.
 * InTokenCharSet decides what counts as content: number reads strip other characters from the ends
 * of a cell, and the emptiness tests take a cell without such a character as blank. Error marks
 * are kept in the grid itself until ClearGridErrorMarks takes them off. A failed number read
 * leaves by exception, so the angle check built on it returns only for readable cells.
 */
#include "grid_cells.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <cmath>

using platform::GridModel;

bool InTokenCharSet(char16_t c)
{
    return c == u'(' || c == u')' || IsColumnChar(c, ColumnRule::Normal);
}

QString TrimToToken(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && !InTokenCharSet(text[b].unicode()))
        ++b;
    // The bound stops at b, so a text without token characters gives an empty string.
    while (e > b && !InTokenCharSet(text[e - 1].unicode()))
        --e;
    return text.mid(b, e - b).toString();
}

int FindGridColumn(const GridModel& grid, QStringView text)
{
    const QStringView wanted = text.trimmed();
    // Starting at 1 leaves 0 free to mean "not found".
    for (int c = 1; c < grid.columnCount(); ++c)
        if (grid.cellView(c, 0).trimmed() == wanted)
            return c;
    return 0;
}

namespace {

// TrimToToken(text) is not empty.
bool holdsToken(QStringView text)
{
    for (const QChar ch : text)
        if (InTokenCharSet(ch.unicode()))
            return true;
    return false;
}

} // namespace

namespace {

[[noreturn]] void markAndFail(GridModel& grid, int col, int row, const QString& message)
{
    // The marks come first because platform::fail does not return.
    grid.setCurrentCell(col, row);
    grid.setCellColor(col, row, platform::kGridRed);
    grid.setComment(col, row, message);
    platform::fail(message);
}

} // namespace

double GridCellToFloat(GridModel& grid, int col, int row, const QString& caption)
{
    const QString t = TrimToToken(grid.cell(col, row));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = ParseColumnDouble(t, &ok);
    if (!ok)
        markAndFail(grid, col, row, caption + QStringLiteral(" nhập không đúng số thực"));
    // Only the comment goes here; the red background is reset by ClearGridErrorMarks.
    if (grid.hasComment(col, row))
        grid.removeComment(col, row);
    return v;
}

int GridCellToInt(GridModel& grid, int col, int row, const QString& caption)
{
    const QString t = TrimToToken(grid.cell(col, row));
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // Read as a double, so "12.0" and "1e3" pass as whole numbers, which ParseColumnInt would
    // refuse for "12.0". The range test must stay ahead of the cast below, which is undefined for
    // values an int cannot hold.
    const double v = ParseColumnDouble(t, &ok);
    if (!ok || v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0)
        markAndFail(grid, col, row, caption + QStringLiteral(" nhập không đúng số nguyên"));
    if (grid.hasComment(col, row))
        grid.removeComment(col, row);
    return int(v);
}

bool GridIsEmpty(const GridModel& grid)
{
    if (grid.rowCount() <= 1)
        return true;
    // Each row walked once, its cells read in place: the save of a page asks
    // this of grids that are mostly empty rows.
    for (int r = 1; r < grid.rowCount(); ++r) {
        bool data = false;
        grid.forEachStoredCell(r, [&](int c, QStringView t) {
            // A check box keeps its state as the cell's text; it is no data.
            if (!data && c >= 1 && holdsToken(t) && !grid.hasCheckBox(c, r))
                data = true;
        });
        if (data)
            return false;
    }
    return true;
}

bool GridHasDataNearTop(const GridModel& grid)
{
    const int R = std::min(10, grid.rowCount() - 1);
    // With 5 rows and current column 3 the search covers rows 2 to 4, columns 1 and 2. With
    // current column 1 it covers nothing and the answer is false.
    const int C = std::min(3, grid.col() - 1);
    if (R < 2)
        return false;
    for (int r = 2; r <= R; ++r)
        for (int c = 1; c <= C; ++c) {
            if (grid.hasCheckBox(c, r))
                continue;
            if (!TrimToToken(grid.cell(c, r)).isEmpty())
                return true;
        }
    return false;
}

namespace {

bool rowWithoutData(const GridModel& grid, int r)
{
    const QStringList cells = grid.rowCells(r);
    // The line break separates columns, so neighbouring cells never run together: number 3 and
    // cell 12.5 count as 2. A count of 1 may be the row number or a lone data cell, which the loop
    // below tells apart; it also finds cells holding only parentheses, which ColumnCount does not
    // count.
    if (ColumnCount(TrimToToken(cells.join(QLatin1Char('\n')))) > 1)
        return false;
    for (int c = 1; c < cells.size(); ++c)
        if (!TrimToToken(cells[c]).isEmpty())
            return false;
    return true;
}

} // namespace

void RemoveEmptyGridRows(GridModel& grid)
{
    // The heading and one data row always stay. The loop tests the count again as it shrinks: of 4
    // rows with no data, rows 3 and 2 go and row 1 remains.
    if (grid.rowCount() <= 2)
        return;
    bool removed = false;
    // From the bottom, so one pass sees every row once.
    for (int r = grid.rowCount() - 1; r >= 1; --r)
        if (grid.rowCount() > 2 && rowWithoutData(grid, r)) {
            grid.removeRows(r, 1);
            removed = true;
        }
    if (removed)
        for (int r = 1; r < grid.rowCount(); ++r)
            grid.setCell(0, r, QLatin1Char(' ') + QString::number(r));
}

void ClearGridErrorMarks(GridModel& grid)
{
    grid.removeAllComments();
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 1; c < grid.columnCount() && grid.rowHasAttributes(r); ++c) {
            const platform::CellAttributes a = grid.attributes(c, r);
            if (a.background == platform::kGridRed)
                grid.setCellColor(c, r, platform::kGridWindow);
            if (a.font == platform::kGridWhite)
                grid.setFontColor(c, r, platform::kGridBlack);
        }
}

bool CheckVerticalAngleCell(GridModel& grid, int col, int row)
{
    const double x = GridCellToFloat(grid, col, row, QStringLiteral("Góc đứng"));
    double D, M, S = 0.0;
    // The largest form is tested first, since a packed value is also above 180. 9075 gives D 90
    // and M 75, a minutes fault; 18000 itself gives D 180, a degrees fault.
    if (x > 18000.0) {
        SplitPackedMagnitude(x, &D, &M, &S);
        // Seconds that round to 100 are carried before the checks: M 29, S 100 becomes M 30, S 0.
        if (std::nearbyint(S) == 100.0) {
            S -= 100.0;
            M += 1;
        }
    } else if (x > 180.0) {
        D = std::trunc(x / 100.0);
        M = x - 100.0 * D;
    } else {
        D = std::trunc(x);
        M = std::trunc(100.0 * (x - D));
    }
    bool faulty = false;
    const QString caption = QStringLiteral("BRELKO");
    // The limit lies just under 60 to catch a 60 that floating-point splitting left slightly
    // short. The three checks are independent, so one cell can show several boxes.
    if (S > 59.9999) {
        platform::showError(caption, QStringLiteral("Góc đứng phần giây là: ") + platform::formatGeneral(S)
                                         + QStringLiteral(" ≥ 60\""));
        faulty = true;
    }
    if (M >= 60.0) {
        platform::showError(caption, QStringLiteral("Góc đứng phần phut là: ") + platform::formatGeneral(M)
                                         + QStringLiteral(" ≥ 60'"));
        faulty = true;
    }
    if (D >= 180.0) {
        platform::showError(caption, QStringLiteral("Góc đứng nhập vào phần độ: ") + platform::formatGeneral(D)
                                         + QStringLiteral(" ≥ 180º"));
        faulty = true;
    }
    return faulty;
}

QString SumSelectedAngles(const GridModel& grid)
{
    static const QStringList headings = {QStringLiteral("Góc bằng(đpg)"), QStringLiteral("Góc đ.(đpg)"),
                                         QStringLiteral("Góc bằng"), QStringLiteral("Góc đứng")};
    const platform::GridRect sel = grid.selection();
    double sd = 0, sm = 0, ss = 0;
    int decimals = 0;
    for (int c = sel.left; c <= sel.right; ++c) {
        // Headings must match exactly here, without the trimming FindGridColumn does.
        if (!headings.contains(grid.cell(c, 0)))
            continue;
        for (int r = sel.top; r <= sel.bottom; ++r) {
            const QString t = TrimToToken(grid.cell(c, r));
            if (t.isEmpty())
                continue;
            int d = 0, m = 0;
            double s = 0;
            PackedDmsTextToRad(t, &d, &m, &s);
            sd += d;
            sm += m;
            ss += s;
            decimals = std::max(decimals, DecimalPlaces(t));
        }
    }
    if (sd == 0 && sm == 0 && ss == 0)
        return {};
    // Seconds carry before minutes, as their carry can fill another degree: 10°40'50" and 5°30'20"
    // sum to 15, 70, 70, then 15, 71, 10, and end as 16° 11' 10".
    const double carryM = std::floor(ss / 60.0);
    ss -= carryM * 60.0;
    sm += carryM;
    const double carryD = std::floor(sm / 60.0);
    sm -= carryD * 60.0;
    sd += carryD;
    return platform::formatGeneral(sd) + QStringLiteral("° ") + platform::formatGeneral(sm) + QStringLiteral("' ")
         + platform::formatGeneral(ss, decimals + 3) + QLatin1Char('"');
}
