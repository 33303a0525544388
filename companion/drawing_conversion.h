#pragma once
// Vostel's page "Chuyển bản vẽ": the drawing shown is written again in another
// coordinate system through the program's one drawing transformation, as a new
// DXF named after the new system and meridian. The drawing shown is never
// changed: each entity is moved on a copy of its own as the new drawing is
// written, as the DXF saving it would write reads back; a drawing holding
// kinds that do not read back as they stand is walked on a copy of it, made
// through the DXF it would save.
//
// Vostel has its own rule for block inserts: the insert moves with its
// insertion point, and turns and scales with the diagonal of its box, the
// scale softened to s'^2 with s' = (s - 1) / 2 + 1; an insertion point within
// 10 m of its box centre in northing or in easting only moves.

#include "datum/drawing_walk.h"
#include "datum/plane_fit.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace companion {

// The insert rule above, for datum's walk.
void companionInsertRule(platform::cad::Entity& e, const platform::cad::Box& box,
                         const datum::DrawingPointFunction& T);

// The easting limits of a run (drawing x, metres): points outside them stay.
struct EastingLimits {
    double left = -1e300, right = 1e300;
    bool inside(double x) const { return left <= x && x <= right; }
};
// Vostel's rule for circles, arcs and ellipses: a circle by its centre and the
// mean distance to the moved points east and west of it; an arc by its moved
// centre, start and end (radius the mean of the two distances, the angles
// the directions to them), written as a full circle when the two directions
// differ by less than 1e-13 rad; an ellipse by its moved centre and the moved
// end of its major axis (ratio and parameters kept), and unchanged when its
// centre lies outside the easting limits.
void companionArcRule(platform::cad::Entity& e, const datum::DrawingPointFunction& T, const EastingLimits& limits);
datum::TWalkOptions companionWalkOptions(const EastingLimits& limits = {});

// Transforms a copy of `shown` (the drawing of the file `drawingName`) with the
// page's settings and writes it beside that file; returns the name written.
// Throws platform::Failure with the reason (settings refused, too few common
// points, a stop: "Dừng tính chuyển giữa chừng", a file that cannot be
// written). `progress` gets the percent of the walk and returns false to stop.
// `systemsUsed` (may be null) gets the systems and meridians the run used
// (datum::TransformSystemsText).
QString TransformDrawing(const platform::cad::CadDocument& shown, const QString& drawingName,
                         const datum::TTransformControls& controls, const datum::CommonPointList* commonPoints,
                         const std::function<bool(int percent)>& progress = {}, QString* systemsUsed = nullptr);

// The drawing written in system 2 of the common points: a copy of `shown` with
// every point carried by the fit of `model`, written beside `drawingName` as
// its name without extension followed by "_F2.dxf"; returns the name written.
// Throws platform::Failure as TransformDrawing does.
QString TransformDrawingByCommonPoints(const platform::cad::CadDocument& shown, const QString& drawingName,
                                       const datum::TPlaneFit& fit, datum::FitModel model,
                                       const std::function<bool(int percent)>& progress = {});
// The name of that drawing: ".../A.dwg" -> ".../A_F2.dxf".
QString commonPointOutputName(const QString& drawingName);

// Where the fit's report goes: beside the common-point file when it exists,
// else beside the first drawing of the batch, else beside the drawing shown;
// empty when none is known.
QString commonPointReportName(const QString& commonPointFile, const QStringList& batch, const QString& drawing);

} // namespace companion
