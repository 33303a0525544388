#pragma once
// What the pages that keep records behind their grids (the profile page's
// and the coordinate page's stake lists, the conversion page's height rules)
// are told after the main window's grid commands, so that they keep those
// records in step with the grid rows. Each page registers its hooks when its
// frame is created and looks at the grid to tell whether it is one of its own.

#include <QString>
#include <functional>
#include <map>

namespace platform {
class GridView;
}

namespace shell {

struct GridEditHooks {
    // `count` empty rows were inserted at `at` (after renumbering).
    std::function<void(platform::GridView* grid, int at, int count)> rowsInserted;
    // Rows `first` .. `first + count - 1` were removed.
    std::function<void(platform::GridView* grid, int first, int count)> rowsRemoved;
    // Columns were inserted or removed.
    std::function<void(platform::GridView* grid)> columnsChanged;
    // The texts of rows `top` .. `bottom` changed (clear, cut, fills).
    std::function<void(platform::GridView* grid, int top, int bottom)> rowsChanged;
    // A paste ended, after the numbering (the page's own paste rules).
    std::function<void(platform::GridView* grid)> pasted;
    // An undo or redo gave cell (col, row) the text.
    std::function<void(platform::GridView* grid, int col, int row, const QString& text)> cellRestored;
    // An undo or redo put rows `at` .. `at + count - 1` back with their texts
    // (inserted) or took them out again (after renumbering).
    std::function<void(platform::GridView* grid, int at, int count, bool inserted)> rowsReplayed;
};

// Hooks under the page's name ("FrameProfileSection"); an empty set removes them.
void registerGridEditHooks(const QString& owner, GridEditHooks hooks);
const std::map<QString, GridEditHooks>& gridEditHooks();

// The conversion page's choice of systems for the paste rules of its grids:
// {old system item, new system item, old coordinate kind, new coordinate
// kind}. The page installs it; without it heights are left editable.
struct ConversionSystems {
    int oldSystem = 0;
    int newSystem = 0;
    int oldKind = 0;
    int newKind = 0;
};
void setConversionSystemsSource(std::function<ConversionSystems()> source);
std::function<ConversionSystems()> conversionSystemsSource();

} // namespace shell
