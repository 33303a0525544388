#pragma once
// Lengths, perimeters and areas of map shapes, and their label texts.
//
// Every quantity is a plane quantity in the measuring projection: transverse
// Mercator on WGS-84, scale 0.9999, false easting 500000 m, central meridian
// 0.75 degrees beside the shape's first vertex (west of it when that vertex
// lies east of 108 degrees, else east). Areas are the shoelace area of the
// projected ring, computed directly.

#include "webmap/web_map.h"

#include <QString>
#include <vector>

namespace webmap {

// The measuring meridian (degrees) for a shape whose first vertex has longitude `lon`.
double measuringMeridian(double lon);
// A vertex in the measuring plane of meridian `L0deg` (degrees): X northing, Y easting (metres).
void measuringProject(double lat, double lon, double L0deg, double& X, double& Y);

// Sum of the projected distances of consecutive vertices (0 for fewer than 2).
double pathLength(const std::vector<LatLon>& path);
// pathLength plus the closing side (last to first).
double ringPerimeter(const std::vector<LatLon>& path);
// Area enclosed by the projected ring through the vertices (0 for fewer than 3).
double ringArea(const std::vector<LatLon>& path);
// Plane distance (metres) from `base` to `p`, meridian from the base.
double distanceFrom(const LatLon& base, const LatLon& p);

// Length unit boxes: 0 "(m)", 1 "(Km)". Area unit boxes: 0 "m2", 1 "ha", 2 "km2".
QString LengthText(double metres, int unit);     // "Chiều dài : 1234.568 m"
QString PerimeterText(double metres, int unit);  // "Chu vi: 400.000 m"
QString AreaText(double squareMetres, int unit); // "Diện tích: 12345.679m2"

} // namespace webmap
