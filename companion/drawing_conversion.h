#pragma once
// Vostel's page "Chuyển bản vẽ": the drawing shown is written again in another
// coordinate system through the program's one drawing transformation, as a new
// DXF named after the new system and meridian. The drawing shown is never
// changed: the walk runs on a copy of it, made through the DXF it would save.
//
// Vostel has its own rule for block inserts: the insert moves with its
// insertion point, and turns and scales with the diagonal of its box, the
// scale softened to s'^2 with s' = (s - 1) / 2 + 1; an insertion point within
// 10 m of its box centre in northing or in easting only moves.

#include "datum/drawing_walk.h"

#include <QString>
#include <functional>

namespace companion {

// The insert rule above, for datum's walk.
void companionInsertRule(platform::cad::Entity& e, const platform::cad::Box& box,
                         const datum::DrawingPointFunction& T);
datum::TWalkOptions companionWalkOptions();

// Transforms a copy of `shown` (the drawing of the file `drawingName`) with the
// page's settings and writes it beside that file; returns the name written.
// Throws platform::Failure with the reason (settings refused, too few common
// points, a stop: "Dừng tính chuyển giữa chừng", a file that cannot be
// written). `progress` gets the percent of the walk and returns false to stop.
QString TransformDrawing(const platform::cad::CadDocument& shown, const QString& drawingName,
                         const datum::TTransformControls& controls, const datum::CommonPointList* commonPoints,
                         const std::function<bool(int percent)>& progress = {});

} // namespace companion
