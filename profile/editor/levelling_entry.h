#pragma once
// Typing a levelling table: what Enter does on the current cell of the
// levelling grid. A typed reading is checked, the cells of the row get the
// marks of their role (benchmark, side shot, turning point), the cursor moves
// to the cell the surveyor types next, a row is appended below the last one,
// and a loop or section is closed as soon as its closing row is complete.
// Readings are millimetres, heights metres, as in the computations.
//
// No widget: the messages go through `LevellingHooks::warn`, the cursor is
// the grid model's current cell.

#include "profile/editor/levelling.h"

namespace profile {

// The number cell (col, row) during entry: true for a bad cell, neither empty
// nor a number; it then tells `label` + " nhập không đúng số thực" and makes
// the cell current. The cell keeps its text.
bool KiemtraSothuc(platform::GridModel& g, int col, const QString& label, int row, const LevellingHooks& h);

// Enter on the current cell of a detail table (7 columns) and of a general
// table (8 columns). A number that is not one stops at its cell with the
// message; a bad number met by a closure raises platform::Failure.
void NhapDCCT(platform::GridModel& g, const LevellingHooks& h);
void NhapDCTQ(platform::GridModel& g, const LevellingHooks& h);

} // namespace profile
