#pragma once
// Plane scalings about a centre: the change of projection-surface height and
// the construction-system formulas.
//
// All coordinates are plane metres, X north and Y east (Y with the false
// easting of 500000 m). Each function moves the point (x1, y1) along the line
// from the centre (X0, Y0), changing only its distance d from the centre; the
// centre itself maps onto itself.

namespace datum {

// Change of projection-surface height: d' = d + d·dH/r.
//   r    earth radius (metres): the ellipsoid's semi-major axis plus the height
//        the point is at now
//   dH   change of height (metres), new minus old
// Every caller passes the centre (0, 500000): the point on the central meridian
// at the equator.
void ChuyenToado2Dcamui(double X0, double Y0, double x1, double y1, double r, double dH, double& X2, double& Y2);

// Construction systems. (X0, Y0) is the origin of the construction system,
// r the earth radius (6372000 + the old projection height), Heso the scale
// factor on the central meridian of the national system and dH a height
// difference (metres). With e = (y1 + Y0)/2 - 500000, the mean distance of the
// line from the central meridian, e^2/(2 r^2) + (Heso - 1) is the scale excess
// of the national grid along the line and dH/r the change of scale with height.

// National plane -> construction plane: d := d - d·(e^2/(2r^2) + Heso - 1); then d := d + dH·d/r.
void XY_XYCT(double X0, double Y0, double x1, double y1, double r, double Heso, double dH, double& X2, double& Y2);
// Construction plane -> national plane, the inverse order: d := d - dH·d/r; then d := d + d·(e^2/(2r^2) + Heso - 1).
void XYCT_XY(double X0, double Y0, double x1, double y1, double r, double Heso, double dH, double& X2, double& Y2);
// Construction plane -> construction plane at another height: d := d + dH·d/r (Heso unused).
void XYCT_XYCT(double X0, double Y0, double x1, double y1, double r, double Heso, double dH, double& X2, double& Y2);

// Earth radius of the construction formulas, before the projection height is added.
inline constexpr double kConstructionEarthRadius = 6372000.0;

} // namespace datum
