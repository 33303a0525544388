#pragma once
// Levelling tables kept as Excel 97-2003 workbooks, and the cell marks of a
// levelling table restored from what its cells hold (a table read from a
// workbook or a grid file carries no colours).

#include "platform/grid/grid_model.h"

#include <QString>

namespace profile {

// The marks of a detail table (1 name, 2 back, 3 side, 4 fore, 5 height):
// readings light green; a side shot's name, reading and height rose; a
// benchmark's height sky blue and its name highlighted.
void SetColorDCCT(platform::GridModel& g);
// The marks of a general table (1 name, 2 back, 3 fore, 4 known height): back
// readings light green, fore readings rose, a benchmark's height sky blue
// and its name highlighted.
void SetColorDCTQ(platform::GridModel& g);

// A workbook of kind `k`, 3 detail or 4 general levelling table: its first
// sheet into the levelling grid cell by cell (the sheet's first row is the
// header row), a header row repeated below it removed, then the layout and
// the marks of the kind. False, the grid untouched, when the file is not
// there; a workbook that cannot be read raises platform::Failure with the
// reader's message and leaves the grid as it was.
bool LoadFileXLS(platform::GridModel& GridDC, const QString& fName, int k);

} // namespace profile
