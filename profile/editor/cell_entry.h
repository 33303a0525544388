#pragma once
// What Enter checks in the profile page's grids before the cursor moves on:
// the message to show (caption "TRẮC DỌC, TRẮC NGANG", error icon), whether
// the cursor stays, and a text the cell takes.

#include "platform/grid/grid_model.h"

#include <QString>

namespace profile {

struct EntryCheck {
    QString message;       // empty: nothing to say
    bool stay = false;     // the cursor keeps its cell
    bool replace = false;  // the cell takes `text`
    QString text;
    bool verticalAngle = false; // the caller checks the angle's parts itself
};

// A cross-section grid's cell; `byRow` the "Theo dòng" direction (its texts
// have two blanks after the comma).
EntryCheck CheckSectionCell(const platform::GridModel& g, int col, int row, bool byRow);
// A profile-grid cell.
EntryCheck CheckProfileCell(const platform::GridModel& g, int col, int row);
// A curve-grid cell.
EntryCheck CheckCurveCell(const platform::GridModel& g, int col, int row);

// The first cell of a named stake row of the profile grid that CheckProfileCell
// finds at fault, empty cells aside (a stake may leave them to the defaults);
// row 0 when there is none.
struct ProfileCellFault {
    int col = 0, row = 0;
    QString message;
};
ProfileCellFault FirstProfileCellFault(const platform::GridModel& g);

} // namespace profile
