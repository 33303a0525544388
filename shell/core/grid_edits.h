#pragma once
// The grid editing rules of the main window that need no window: row growth
// and trimming at the end of a grid, row numbering, the status read-out of a
// selection, column arithmetic, swapping the X and Y columns, filling and
// copying cells, and stripping characters that are not part of a number.
// Each edit a user asks for is one undo step of the grid.

#include "platform/grid/grid_model.h"

#include <QString>
#include <utility>

namespace shell {

// Down on the last row (or the wheel turned down there): one row more,
// numbered in column 0 (rowCount - 2 for grids with two header rows, rowCount
// - 1 otherwise). False when the current row is not the last one. The step is
// undoable and leaves the modified flag as it was: an empty row is no edit.
bool AppendGridRow(platform::GridModel& grid, bool twoHeaderRows);
// Up (or the wheel turned up): the last row goes when the grid has more than
// 24 rows and every cell of the last row from column 1 on is empty (a blank is
// not empty). The current row plays no part.
bool TrimEmptyLastRow(platform::GridModel& grid);

// Numbers column 0 from `firstRow` to the last row 1, 2, 3, ... (the
// program's own change, not an undo step).
void NumberGridRows(platform::GridModel& grid, int firstRow);

// The status read-outs of a selection of two or more cells: panel 0
// "Min = a, Max = b"; panel 1 "Σgóc = " + the angle sum for an angle grid when
// it has one, else "Sum = s, Avg = m". Both empty for fewer than two cells.
struct SelectionReadout {
    QString minMax;
    QString sumAvg;
};
SelectionReadout selectionReadout(const platform::GridModel& grid, bool angleGrid);

// Column arithmetic: `op` is '+', '-', '*' or ':'; `valueText` the value box.
// Works on the current column (all data rows when fewer than two cells are
// selected, else the selected rows while the current column is selected).
// The number of cells changed; 0 when the value is not a number (or 0 for ':').
int ColumnArithmetic(platform::GridModel& grid, QChar op, const QString& valueText);

// Exchanges the texts of the X and Y columns, found by their headings in the
// last fixed row, pair by pair from left to right. The number of pairs.
int SwapXYColumns(platform::GridModel& grid);

// Every selected cell takes the current cell's text.
void CopyCurrentCellToSelection(platform::GridModel& grid);

// From a current cell holding the number v in row r: rows r + 1 to the last
// of the current column become v + 1, v + 2, ... Nothing when the cell is not
// a number or r >= rowCount - 2. The number of cells written.
int AscendingFill(platform::GridModel& grid);

// The text with every character other than digits and "." removed, except a
// minus sign leading the number ("-12.5 m" gives "-12.5"), trimmed.
QString StripNonNumeric(const QString& text);
// StripNonNumeric on every non-empty selected cell.
void DeleteCellNonumber(platform::GridModel& grid);
// Puts `prefix` before the text of every selected cell (an empty cell becomes
// the prefix alone), column by column, top down; one undo step.
void PrefixSelection(platform::GridModel& grid, const QString& prefix);

// ---- Pasting into the grids of the coordinate conversion.

// The first and second column from 1 whose trimmed heading in `headerRow` is
// `heading`; 0 where there is none.
std::pair<int, int> FindHeadingColumns(const platform::GridModel& grid, int headerRow, const QString& heading);
// Pasted rows often lack the second point name: when cell (n2 + 2, row) is
// empty and the names in n1 and n2 differ, the second system's values sit one
// column too far left and move right, and n2 takes the name of n1; otherwise
// a name in n1 that differs from n2 is copied into n2.
void CommonPointNameRule(platform::GridModel& grid, int row, int n1, int n2);
// Heights are not converted between the systems `a` and `b` (items of the
// system boxes: 0 VN2000, 1 WGS 84, 2 UTM, 3 HN72, 4 construction, 5 common
// plane, 6 other) for the coordinate kinds `ka`, `kb` (0 BL, 1 XY, 2 XYZ).
bool HeightsNotConverted(int a, int b, int ka, int kb);

} // namespace shell
