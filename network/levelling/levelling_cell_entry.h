#pragma once
// What Enter does in a cell of the levelling page's grids: the cell is
// checked; a rejected entry shows its error box ("BÌNH SAI LƯỚI ĐỘ CAO") and
// keeps the cursor, an accepted one moves the cursor on and proposes the next
// point name where a name is due (rising, or falling when the names typed
// fall: 009, 008 propose 007). Each validator works on the grid's current
// cell. These only guide entry; the readers of a run check the data.

#include "network/levelling/levelling_document.h"

#include <functional>

namespace levelling {

inline const QString kLevellingEntryCaption = QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO");

class LevellingCellEntry {
public:
    using ErrorBox = std::function<void(const QString& text)>;
    LevellingCellEntry(LevellingDocument& doc, ErrorBox errorBox) : doc_(doc), error_(std::move(errorBox)) {}

    // Fixed heights: 1 name, 2 height.
    void KiemtraOCaodogoc(platform::GridModel& g);
    // Single line: 1 difference, 2 length or set-ups, 3 point name.
    void KiemtraOTuyendon(platform::GridModel& g);
    // General layout: 1 from, 2 to, [3 difference,] weighting.
    void KiemtraOChenhcao(platform::GridModel& g);
    // Closure routes: the names of one route along a row.
    void KiemtraOVongkhep(platform::GridModel& g);
    // Column 3 of the fixed heights edited ("Điểm gốc"): "g", "G" or "*"
    // becomes a ticked, read-only check box, any other text is cleared; then
    // the cursor goes one row down (a row added after the last).
    void GridcaodogocEditCellDone(platform::GridModel& g, int col, int row);
    // The Right key in the last column of the route grid adds a column.
    void RouteGridRight(platform::GridModel& g);

private:
    bool fail(const QString& text);
    void down(platform::GridModel& g, int col);
    void put(platform::GridModel& g, int col, int row, const QString& text);
    void routeColumn(platform::GridModel& g, int col);

    LevellingDocument& doc_;
    ErrorBox error_;
};

} // namespace levelling
