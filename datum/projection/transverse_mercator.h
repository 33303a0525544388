#pragma once
// Transverse Mercator projection, the one projection routine of the program.
//
// Conventions, the same for both directions:
//  - X is the northing (metres): the meridian arc from the equator scaled by K0,
//    with no false northing, so X is negative south of the equator.
//  - Y is the easting (metres) and always includes the false easting of
//    500000 m (datum::kFalseEasting).
//  - The ellipsoid is given by `radius`, its semi-major axis a (metres), and
//    `eccentricity_squared`, its first eccentricity squared e2 = 2f - f^2.
//  - K0 is the scale factor on the central meridian (0.9999 for 3 degree VN2000
//    zones, 0.9996 for 6 degree zones, 1 for HN72).
//  - dR is the height of the projection surface (metres). It enlarges the
//    semi-major axis to radius + dR with e2 unchanged, which projects onto a
//    surface dR above the ellipsoid (the "HC" of a coordinate system). PROJ's
//    equivalent is +a=<radius+dR> +rf=<1/f>.
//
// Method: the USGS series (Snyder, "Map projections: a working manual", to the
// sixth power of A forward; footpoint latitude to sin 6mu inverse).
// Accuracy over Vietnam (8 to 24 degrees north) up to 3.5 degrees from the
// central meridian: forward within 0.25 mm of an exact transverse Mercator;
// inverse, and a forward-inverse round trip, within 1 mm.
//
// Both functions are pure and thread-safe.

namespace datum {

// Geodetic to plane.
//   radius                semi-major axis a (metres)
//   eccentricity_squared  e2 of the ellipsoid
//   B, L                  latitude and longitude of the point (radians)
//   L0                    longitude of the central meridian (radians)
//   K0                    scale factor on the central meridian
//   dR                    height of the projection surface (metres), added to a
//   X                     result: northing (metres)
//   Y                     result: easting (metres), false easting 500000 included
// A point on the central meridian gives Y = 500000 exactly.
void BLtoXY(double radius, double eccentricity_squared, double B, double L, double L0, double K0, double dR,
            double& X, double& Y);

// Plane to geodetic, the inverse of BLtoXY.
//   radius, eccentricity_squared, K0, dR   as for BLtoXY
//   UTMNorthingMeter      X, northing (metres)
//   UTMEastingMeter       Y, easting (metres), false easting 500000 included
//   L0                    longitude of the central meridian (radians)
//   B, L                  results: latitude and longitude (DEGREES, not radians)
void XYtoBL(double radius, double eccentricity_squared, double UTMNorthingMeter, double UTMEastingMeter, double L0,
            double K0, double dR, double& B, double& L);

} // namespace datum
