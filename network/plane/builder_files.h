#pragma once
// The builder's files: ".tnmb" (point rows name, X, Y, height, "*" for a
// known point; then "Goc" with angle rows left, station, right and "Canh"
// with side rows start, end; tab-separated), read also from ".xyh"
// coordinate lists, and the network figure ".gc" (tagged: "G" angle rows,
// "C" side rows, "PV", "VK"; or counted: line 2 with the numbers of angles
// and sides, then numbered rows).

#include "network/plane/builder_core.h"

#include <QString>

namespace plane {

struct BuilderLoadResult {
    bool read = false;
    bool figureSection = false;   // an angle or a side section was read
    bool singleTraverse = false;  // known, new, ..., known: RadioGroupDH := 0
};

// LoadFile: a ".tnmb" or ".xyh" file into the three grids; the companion
// "<name>.gc" when a figure section is missing. A file that cannot be read
// (or a bad number answered to stop) is reported with platform::Failure
// and leaves the grids as they were. Sets RadioGroupDH and Filename.
BuilderLoadResult LoadFile(BuilderDocument& doc, const QString& file);
// LoadFileGC: the figure rows whose names all are points of the coordinate
// grid. False when the file does not exist.
bool LoadFileGC(BuilderDocument& doc, const QString& file);
// SaveFile: the three grids as ".tnmb"; nothing when no row has data.
// False with `error` on a failed write.
bool SaveFile(const BuilderDocument& doc, const QString& file, QString* error);

// The Enter-key move in one of the three grids (which: 0 coordinates, 1
// angle names, 2 side names): appends a row at the last one, moves the
// current cell and proposes the next point name in an empty name cell.
void EnterNextCell(BuilderDocument& doc, int which);

} // namespace plane
