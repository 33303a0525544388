#pragma once
// The drawing's content in a sheet: counted (every entity whose geometry meets
// the sheet's outline) or copied to the sheet's place, lines, polylines and
// arcs cut at the outline by the program's one clipping routine, heights
// carried over. Candidates come from the drawing's spatial index.

#include "mapsheets/sheets.h"
#include "platform/cad/clipping.h"
#include "platform/cad/entity.h"

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace mapsheets {

// The handles of every entity of the drawing, in drawing order.
std::vector<platform::cad::EntityId> GetListEnt(const platform::cad::CadDocument& doc);
// The sheet's outline (TL, TR, BR, BL), x easting, y northing, without offsets.
platform::cad::ClipWindow SheetWindow(const TManhBD& m);
bool PointInSheet(const TManhBD& m, double easting, double northing);
// True when the entity's geometry meets the sheet (on its outline counts).
bool EntityMeetsSheet(const platform::cad::CadDocument& doc, const platform::cad::Entity& e, const TManhBD& m);

// Counts the entities of `entList` that meet the sheet into EntCount. In the
// free-frame mode every entity counts.
void CheckEntity(const platform::cad::CadDocument& doc, const SheetSettings& s, TManhBD& m,
                 const std::vector<platform::cad::EntityId>& entList);
// Copies the entities of `entList` that meet the sheet, moved by the sheet's
// offset; entities that cross the outline are cut. EntCount grows by one per
// copy or piece.
void CopyEntity(platform::cad::CadDocument& doc, TManhBD& m, const std::vector<platform::cad::EntityId>& entList);

} // namespace mapsheets
