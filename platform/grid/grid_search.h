#pragma once
// Find and replace over a grid's cells, as the grids' find and replace
// dialogs offer it: a direction (rows top to bottom or columns left to right,
// forwards or backwards), a scope (all cells, the current row, the current
// column, the selection) and the matching options.

#include "platform/grid/grid_model.h"

#include <QString>

namespace platform {

struct GridSearchOptions {
    enum class Direction { TopToBottom, LeftToRight, BottomToTop, RightToLeft };
    enum class Scope { AllCells, CurrentRow, CurrentColumn, Selection };
    Direction direction = Direction::TopToBottom;
    Scope scope = Scope::AllCells;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool matchFirstCharacter = false; // the cell must start with the text
    bool ignoreHtml = false;          // tags in cells are not searched
    bool fixedCells = false;          // fixed rows and columns are searched too
    bool wildcards = false;           // "*" and "?" in the text
};

struct GridCellPos {
    int col = -1;
    int row = -1;
    bool valid() const { return col >= 0 && row >= 0; }
    bool operator==(const GridCellPos&) const = default;
};

// True when `cellText` matches `text` under the options.
bool gridTextMatches(const QString& cellText, const QString& text, const GridSearchOptions& options);

// The next matching cell after `from` in the search order (from an invalid
// position: the first cell of the order); invalid when none is left. The
// current row, column and selection are the grid's.
GridCellPos findInGrid(const GridModel& grid, const QString& text, const GridSearchOptions& options,
                       GridCellPos from = {});

// The cell's text with the found text replaced (every occurrence in it; the
// whole cell for a wildcard or first-character match).
QString replacedCellText(const QString& cellText, const QString& text, const QString& replacement,
                         const GridSearchOptions& options);

// Replaces in every matching cell of the scope, read-only cells passed over,
// as one undo step; the number of cells changed.
int replaceAllInGrid(GridModel& grid, const QString& text, const QString& replacement,
                     const GridSearchOptions& options);

} // namespace platform
