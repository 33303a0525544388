#pragma once
// Excel 97-2003 exchange of a data grid: cell (c, r) of the grid is cell
// (c, r) of the sheet, fixed cells included, as the grid component's own
// import and export do.

#include "platform/grid/grid_model.h"
#include "platform/xls/xls_workbook.h"

namespace platform::xls {

// The grid's cells as a sheet named `name`.
Sheet sheetFromGrid(const GridModel& grid, const QString& name);
// Puts the sheet into the grid: the grid grows to hold every cell (it keeps
// at least its fixed rows and columns plus one), cells outside the sheet are
// cleared. The program's own change: not an undo step.
void sheetToGrid(const Sheet& sheet, GridModel& grid);

// Imports the sheet `sheetName` (empty: the first) of `path` into the grid.
bool importGrid(GridModel& grid, const QString& path, const QString& sheetName = {}, QString* error = nullptr);
// Writes a workbook of one sheet holding the grid.
bool exportGrid(const GridModel& grid, const QString& path, const QString& sheetName, QString* error = nullptr);

} // namespace platform::xls
