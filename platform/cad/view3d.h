#pragma once
// Looking at a drawing from another side: the preset views (top, bottom,
// the four sides, the four isometrics) and any direction given by its
// azimuth and elevation, as a parallel projection of the drawing's points
// (x easting, y northing, z height) onto the screen's right and up axes.
// The view shows a wireframe of what has heights (lines, 3D polylines,
// points, inserts at their height, 3D faces of a terrain model); the plan
// view is the top view.

#include "platform/cad/document.h"
#include "platform/cad/geometry.h"

namespace platform::cad {

enum class ViewPreset { Top, Bottom, Left, Right, Front, Back, SWIsometric, SEIsometric, NEIsometric, NWIsometric };

struct ViewProjection {
    // unit vectors of the screen's right and up directions in the drawing
    double rx = 1, ry = 0, rz = 0;
    double ux = 0, uy = 1, uz = 0;
    bool isPlan() const { return rx == 1 && ry == 0 && rz == 0 && ux == 0 && uy == 1 && uz == 0; }
    XY project(double x, double y, double z) const { return {rx * x + ry * y + rz * z, ux * x + uy * y + uz * z}; }
};

ViewProjection presetProjection(ViewPreset preset);
// Looking from azimuth `azimuthDeg` (counter-clockwise from the x axis, as
// seen from above) and `elevationDeg` above the plane (90: the plan).
ViewProjection directionProjection(double azimuthDeg, double elevationDeg);
// The preset of a 3D view command (130..139); false for another number.
bool presetOfCommand(int command, ViewPreset* preset);

// The drawing as the projection shows it: lines and polylines in the
// screen's plane, in the entities' own colours; layers that are off stay off.
void projectDrawing(const CadDocument& from, const ViewProjection& p, CadDocument& into);

} // namespace platform::cad
