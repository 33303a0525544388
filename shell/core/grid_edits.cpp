/*
 * Reads and changes a GridModel in place, taking the current cell, the selection and the fixed
 * heading rows from the model, so the caller sets those first. Column 0 holds row numbers, which
 * is why the searches for headings and for empty cells start at column 1. The user's edits open an
 * UndoGroup that gathers their cell writes into one step; NumberGridRows and CommonPointNameRule
 * open none. Functions returning a count report 0 when their preconditions fail, before any cell
 * is written.
 */
#include "grid_edits.h"

#include "common/grid_cells.h"

#include "platform/core/numtext.h"

namespace shell {

using platform::GridModel;

bool AppendGridRow(GridModel& g, bool twoHeaderRows)
{
    if (g.row() != g.rowCount() - 1)
        return false;
    // The flag is saved before the change and put back once the inner block has closed the undo
    // group.
    const bool modified = g.modified();
    {
        GridModel::UndoGroup step(g);
        g.insertRows(g.rowCount(), 1);
        // The row count already includes the new row: a grid grown to 10 rows numbers it 9, or 8
        // with two heading rows.
        const int n = twoHeaderRows ? g.rowCount() - 2 : g.rowCount() - 1;
        g.setCell(0, g.rowCount() - 1, QString::number(n));
    }
    g.setModified(modified);
    return true;
}

bool TrimEmptyLastRow(GridModel& g)
{
    if (g.rowCount() <= 24)
        return false;
    const int last = g.rowCount() - 1;
    // Column 0 is skipped because its row number would keep the last row from ever counting as
    // empty.
    for (int c = 1; c < g.columnCount(); ++c)
        if (!g.cell(c, last).isEmpty())
            return false;
    const bool modified = g.modified();
    {
        GridModel::UndoGroup step(g);
        g.removeRows(last, 1);
    }
    g.setModified(modified);
    return true;
}

void NumberGridRows(GridModel& g, int firstRow)
{
    for (int r = firstRow, n = 1; r < g.rowCount(); ++r, ++n)
        g.setCell(0, r, QString::number(n));
}

SelectionReadout selectionReadout(const GridModel& g, bool angleGrid)
{
    SelectionReadout out;
    if (g.selectedCellCount() < 2)
        return out;
    const platform::SelectionStats s = g.selectionStats();
    out.minMax = QStringLiteral("Min = ") + platform::formatGeneral(s.min) + QStringLiteral(", Max = ")
               + platform::formatGeneral(s.max);
    if (angleGrid) {
        // An empty angle sum means there is nothing to show as angles, and the read-out falls
        // through to the plain sum and average.
        const QString angles = SumSelectedAngles(g);
        if (!angles.isEmpty()) {
            out.sumAvg = QStringLiteral("Σgóc = ") + angles;
            return out;
        }
    }
    out.sumAvg = QStringLiteral("Sum = ") + platform::formatGeneral(s.sum) + QStringLiteral(", Avg = ")
               + platform::formatGeneral(s.average);
    return out;
}

namespace {

// Counts the digits directly after the first point: "12.50" gives 2, "7" and "7." give 0.
int decimalsOf(const QString& t)
{
    const int dot = int(t.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < t.size() && t[i].isDigit(); ++i)
        ++n;
    return n;
}

} // namespace

int ColumnArithmetic(GridModel& g, QChar op, const QString& valueText)
{
    bool ok = false;
    const double v = platform::parseDouble(valueText.trimmed(), &ok);
    if (!ok || (op == QLatin1Char(':') && v == 0))
        return 0;
    // Formatting the parsed value again drops trailing zeros the user typed, so "1.50" counts as
    // one decimal. Each result takes the larger count of value and cell: 2.25 plus 1.5 is written
    // with two decimals as 3.75.
    const int p = decimalsOf(platform::formatShortest(v));
    const int c = g.col();
    int top = g.fixedRows(), bottom = g.rowCount() - 1;
    const platform::GridRect sel = g.selection();
    // The selection only limits the rows; selected cells in other columns stay untouched. With the
    // current column outside the selection nothing happens.
    if (g.selectedCellCount() >= 2) {
        if (c < sel.left || c > sel.right)
            return 0;
        top = sel.top;
        bottom = sel.bottom;
    }
    int changed = 0;
    GridModel::UndoGroup step(g);
    for (int r = top; r <= bottom; ++r) {
        const QString t = g.cell(c, r).trimmed();
        bool isNum = false;
        const double x = platform::parseDouble(t, &isNum);
        // Headings, names and other text that does not parse are passed over, as are read-only
        // cells, and neither adds to the count.
        if (!isNum || g.isReadOnly(c, r))
            continue;
        double y = 0;
        switch (op.unicode()) {
        case '+': y = v + x; break;
        case '-': y = x - v; break;
        case '*': y = v * x; break;
        case ':': y = x / v; break;
        // An unknown operator leaves at the first numeric cell, before anything has been written.
        default: return 0;
        }
        g.setCell(c, r, platform::formatFixed(y, std::max(p, decimalsOf(t))).trimmed());
        ++changed;
    }
    return changed;
}

int SwapXYColumns(GridModel& g)
{
    if (g.fixedRows() < 1)
        return 0;
    const int head = g.fixedRows() - 1;
    static const QStringList xNames = {QStringLiteral("Tọa độ X(m)"), QStringLiteral("Tọa độ X"), QStringLiteral("North-X(m)"),
                                       QStringLiteral("North-X")};
    static const QStringList yNames = {QStringLiteral("Tọa độ Y(m)"), QStringLiteral("Tọa độ Y"), QStringLiteral("East-Y(m)"),
                                       QStringLiteral("East-Y")};
    // The k-th X column is paired with the k-th Y column, wherever they stand. Three X and two Y
    // headings give two pairs, and the third X column is left alone.
    std::vector<int> xs, ys;
    for (int c = 1; c < g.columnCount(); ++c) {
        const QString h = g.cell(c, head).trimmed();
        // Besides the listed names, a heading that starts with a capital X counts if it has more
        // characters: "X1" matches, a bare "X" does not. The Y test below works the same way.
        if (xNames.contains(h) || (h.size() > 1 && h.startsWith(QLatin1Char('X'))))
            xs.push_back(c);
        else if (yNames.contains(h) || (h.size() > 1 && h.startsWith(QLatin1Char('Y'))))
            ys.push_back(c);
    }
    const int pairs = int(std::min(xs.size(), ys.size()));
    GridModel::UndoGroup step(g);
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        for (int k = 0; k < pairs; ++k) {
            // Both texts are read before either is written, otherwise the second write would copy
            // the first one back.
            const QString a = g.cell(xs[size_t(k)], r), b = g.cell(ys[size_t(k)], r);
            if (a.isEmpty() && b.isEmpty())
                continue;
            g.setCell(xs[size_t(k)], r, b);
            g.setCell(ys[size_t(k)], r, a);
        }
    return pairs;
}

void CopyCurrentCellToSelection(GridModel& g)
{
    const QString t = g.cell(g.col(), g.row());
    const platform::GridRect s = g.selection();
    GridModel::UndoGroup step(g);
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c)
            if (!g.isReadOnly(c, r))
                g.setCell(c, r, t);
}

int AscendingFill(GridModel& g)
{
    bool ok = false;
    const double v = platform::parseDouble(g.cell(g.col(), g.row()).trimmed(), &ok);
    const int r0 = g.row();
    // At least two rows must follow the current one. In a grid of 10 rows, row 7 holding 5 fills
    // rows 8 and 9 with 6 and 7 and returns 2; row 8 fills nothing.
    if (!ok || r0 >= g.rowCount() - 2)
        return 0;
    GridModel::UndoGroup step(g);
    int k = 1;
    for (int r = r0 + 1; r < g.rowCount(); ++r, ++k)
        g.setCell(g.col(), r, platform::formatGeneral(v + k));
    return k - 1;
}

QString StripNonNumeric(const QString& text)
{
    const QString t = text.trimmed();
    QString out;
    for (QChar ch : t)
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.'))
            out += ch;
    // A negative coordinate or height keeps its sign: a minus (or the
    // typographic minus) standing before the first digit or point.
    for (QChar ch : t) {
        // Only what stands before the first digit or point can be a sign: "KT-12" gives "-12",
        // while "5-3" gives "53".
        if (ch.isDigit() || ch == QLatin1Char('.'))
            break;
        if (ch == QLatin1Char('-') || ch == QChar(0x2212)) {
            // A text with a minus but no digit or point gives an empty string, not a lone minus.
            if (!out.isEmpty())
                out.prepend(QLatin1Char('-'));
            break;
        }
    }
    return out.trimmed();
}

void DeleteCellNonumber(GridModel& g)
{
    const platform::GridRect s = g.selection();
    GridModel::UndoGroup step(g);
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) {
            const QString t = g.cell(c, r);
            if (t.trimmed().isEmpty() || g.isReadOnly(c, r))
                continue;
            g.setCell(c, r, StripNonNumeric(t));
        }
}

std::pair<int, int> FindHeadingColumns(const GridModel& g, int headerRow, const QString& heading)
{
    // Columns are searched from 1, so 0 is free to mean that no heading was found.
    std::pair<int, int> out{0, 0};
    for (int c = 1; c < g.columnCount(); ++c) {
        if (g.cell(c, headerRow).trimmed() != heading)
            continue;
        if (!out.first)
            out.first = c;
        else if (!out.second) {
            out.second = c;
            break;
        }
    }
    return out;
}

// The caller must make sure that column n2 + 2 exists, since the second system is taken to occupy
// n2 to n2 + 2.
void CommonPointNameRule(GridModel& g, int row, int n1, int n2)
{
    const QString name1 = g.cell(n1, row).trimmed(), name2 = g.cell(n2, row).trimmed();
    if (g.cell(n2 + 2, row).trimmed().isEmpty() && name1 != name2) {
        // The move runs from right to left so that no value is overwritten before it is copied.
        // With n1 = 1 and n2 = 5, column 6 goes to 7, 5 to 6, and then the name from 1 to 5.
        g.setCell(n2 + 2, row, g.cell(n2 + 1, row));
        g.setCell(n2 + 1, row, g.cell(n2, row));
        // The test below compares untrimmed texts, so names that differ only in outer blanks are
        // also made equal.
        g.setCell(n2, row, g.cell(n1, row));
    } else if (!g.cell(n1, row).isEmpty() && g.cell(n1, row) != g.cell(n2, row)) {
        g.setCell(n2, row, g.cell(n1, row));
    }
}

bool HeightsNotConverted(int a, int b, int ka, int kb)
{
    // Besides equal systems, construction (4) pairs with everything, and VN2000 (0) with common
    // plane (3) in either order. Systems 0 and 3 with kinds 0 and 1 give true; kind 2 on either
    // side gives false.
    const bool same = a == b || a == 4 || b == 4 || (a == 0 && b == 3) || (a == 3 && b == 0);
    return same && ka != 2 && kb != 2;
}

void PrefixSelection(platform::GridModel& grid, const QString& prefix)
{
    const platform::GridRect s = grid.selection();
    platform::GridModel::UndoGroup step(grid);
    for (int c = s.left; c <= s.right; ++c)
        for (int r = s.top; r <= s.bottom; ++r)
            grid.editCell(c, r, prefix + grid.cell(c, r));
}

} // namespace shell
