#pragma once
// Helpers the data pages use on their grids: clean a cell before reading it,
// read a cell as a number with a visible mark on a faulty cell, find a column
// by its heading, tell whether a grid holds data, drop empty rows and clear
// the marks again. Row 0 holds the headings, column 0 the row numbers; data
// starts at (1, 1).
//
// An error mark is a red background (0x0000FF) with a comment naming the fault.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringView>

// The text without the characters outside the token set at both ends; inner
// characters are never touched ('  12.5 ;' gives '12.5'). The token set is
// the normal column rule plus "(" and ")", so Vietnamese letters are kept
// ('ĐC1' stays 'ĐC1').
QString TrimToToken(QStringView text);
bool InTokenCharSet(char16_t c);

// The first column from 1 whose trimmed heading equals `text` trimmed (exact
// case); 0 when none. Column 0 is never compared.
int FindGridColumn(const platform::GridModel& grid, QStringView text);

// The number in the cell ("." decimal point, exponent allowed); 0 for a cell
// empty after TrimToToken. A text that is not a number marks the cell (current,
// red, comment caption + " nhập không đúng số thực") and raises
// platform::Failure with that text. A good read removes the cell's comment.
double GridCellToFloat(platform::GridModel& grid, int col, int row, const QString& caption);
// The same for whole numbers (" nhập không đúng số nguyên"); a fraction is a
// fault, and so is a number outside the 32-bit range.
int GridCellToInt(platform::GridModel& grid, int col, int row, const QString& caption);

// True when no data cell holds anything after TrimToToken (or the grid has
// at most one row). Check-box cells are not data.
bool GridIsEmpty(const platform::GridModel& grid);
// True when one of the cells of rows 2..min(10, rows - 1), columns
// 1..min(3, current column - 1), check boxes passed over, holds something.
bool GridHasDataNearTop(const platform::GridModel& grid);
// Removes the rows without data (more than two rows only) and numbers the rest
// " 1", " 2", ... in column 0. A row is without data when its cells, column 0
// included, hold at most one column and no data cell (column 1 on) holds
// anything: a row with its number and one data cell stays.
void RemoveEmptyGridRows(platform::GridModel& grid);
// Removes all comments; red backgrounds become the window colour and white
// fonts black.
void ClearGridErrorMarks(platform::GridModel& grid);

// ---- Angle cells.

// Reads a vertical-angle cell (caption "Góc đứng"): above 18000 packed, above
// 180 DDDMM, else D.MM; shows a box for each part out of range. True when faulty.
bool CheckVerticalAngleCell(platform::GridModel& grid, int col, int row);
// The sum of the selected cells in columns headed "Góc bằng(đpg)", "Góc
// đ.(đpg)", "Góc bằng" or "Góc đứng", as D° M' S" text; empty when all is 0.
QString SumSelectedAngles(const platform::GridModel& grid);
