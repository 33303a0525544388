#pragma once
// Curves of DXF that the drawing model holds as points: B-splines (SPLINE
// entities and spline edges of hatch boundaries), elliptical arcs (ellipse
// edges), and infinite lines (RAY, XLINE) cut to a box. Drawing units, the
// x, y, z of the file; angles in radians.

#include "platform/cad/entity.h"

#include <vector>

namespace platform::cad::dxf_detail {

// Points of the B-spline of `degree` (>= 1) over `control` points with
// `knots` (control.size() + degree + 1 of them, not decreasing) and
// `weights` (one per control point, or empty for all 1): each knot span
// in `perSpan` chords, the ends included. Empty when the definition is not
// sound (then the caller falls back to the control or fit points).
std::vector<Point3> bsplinePoints(int degree, const std::vector<Point3>& control, const std::vector<double>& knots,
                                  const std::vector<double>& weights, int perSpan = 16);

// Points of the elliptical arc about `centre` with major axis end `major`
// (from the centre) and minor/major `ratio`, from parameter p0 to p1
// (counter-clockwise when `ccw`, else clockwise), in chords of at most
// 1/64 turn, both ends included.
std::vector<Point3> ellipseArcPoints(const Point3& centre, double majorX, double majorY, double ratio, double p0,
                                     double p1, bool ccw);
// The same points in `out`, which they replace (so that a caller of many
// arcs keeps one buffer).
void ellipseArcPoints(const Point3& centre, double majorX, double majorY, double ratio, double p0, double p1, bool ccw,
                      std::vector<Point3>& out);

// The part inside `box` of the line through `p` along `dir` (only t >= 0 of
// p + t dir when `ray`): its ends in `a` and `b`. The box is widened to hold
// `p`; false when the direction is null or the line misses the box.
bool clipLine(const Point3& p, const Point3& dir, bool ray, Box box, Point3* a, Point3* b);

} // namespace platform::cad::dxf_detail
