#include "xls_grid.h"

namespace platform::xls {

Sheet sheetFromGrid(const GridModel& grid, const QString& name)
{
    Sheet s;
    s.name = name;
    s.rows.reserve(size_t(grid.rowCount()));
    // Each row as the grid stores it, up to its last cell with text: an empty
    // cell writes nothing, and a wide grid's short rows are not made at its
    // width.
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells = grid.storedRowText(r).split(QChar(GridModel::kCellSeparator));
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        if (cells.size() > grid.columnCount())
            cells.resize(grid.columnCount());
        s.rows.push_back(std::move(cells));
    }
    return s;
}

void sheetToGrid(const Sheet& sheet, GridModel& grid)
{
    int cols = 0;
    for (const QStringList& r : sheet.rows)
        cols = std::max(cols, int(r.size()));
    grid.clear();
    grid.setRowCount(std::max(int(sheet.rows.size()), grid.fixedRows() + 1));
    grid.setColumnCount(std::max({cols, grid.fixedColumns() + 1, grid.columnCount()}));
    for (int r = 0; r < int(sheet.rows.size()); ++r)
        grid.setRowCells(r, sheet.rows[size_t(r)]);
}

bool importGrid(GridModel& grid, const QString& path, const QString& sheetName, QString* error)
{
    Sheet s;
    if (!readSheet(path, sheetName, &s, error))
        return false;
    sheetToGrid(s, grid);
    return true;
}

bool exportGrid(const GridModel& grid, const QString& path, const QString& sheetName, QString* error)
{
    Writer w;
    if (!w.addSheet(sheetFromGrid(grid, sheetName), error))
        return false;
    return w.save(path, error);
}

} // namespace platform::xls
