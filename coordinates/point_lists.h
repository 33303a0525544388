#pragma once
// Point lists into the result grid and known points into the known-point
// grid of the coordinate page.
//
// A point list has one point per line (fields by the column rule): name, X,
// Y, H (not in ".xy") and a description; a "*" in the description marks a
// control point, sorted into one of three kinds by its name. The line "NOI
// TRAM MAY" ends the points; each line after it is a station leg: station,
// orientation point, their X and Y.

#include "platform/grid/grid_model.h"

#include <QString>

namespace coordinates {

// Headers and the nine columns of the result grid ("TT", "Tên điểm đo", ...).
void SetResultGridLayout(platform::GridModel& grid);

// Which check box a control point's description (its "*" removed) ticks:
// 0 other ("Điểm đo vẽ"), 1 DCC2 ("Điểm ĐC"), 2 GPS or national ("Điểm tam giác").
int ControlPointClass(const QString& description);

// Reads `fileName` into `grid` (the caller clears it first): the rows of the
// old list go, the grid takes a row for each of the file's lines. A file
// flooded with lines without a point (empty, or one word: more than a
// thousand of them, and more than the lines with one) gets rows only for its
// lines with a point, each with its line's number in "TT". False when the
// file does not exist. A file that cannot be read raises platform::Failure.
bool LoadFiletoado(platform::GridModel& grid, const QString& fileName);

// Known points (name, X, Y, optional H; commas separate too) into rows 1 on;
// the grid keeps exactly those rows and its changed mark is cleared. False
// when the file does not exist. Lines with fewer than three fields are
// skipped and counted in `skipped`; a file that cannot be read raises
// platform::Failure and leaves the grid as it was.
bool LoadXYHgoc(platform::GridModel& grid, const QString& fileName, int* skipped = nullptr);

} // namespace coordinates
