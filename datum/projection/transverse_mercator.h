#pragma once
// Transverse Mercator projection, the one projection routine of the program.
//
// Conventions, the same for both directions:
//  - X is the northing (metres): the meridian arc from the equator scaled by K0,
//    with no false northing, so X is negative south of the equator.
//  - Y is the easting (metres) and always includes the false easting of
//    500000 m (datum::kFalseEasting).
//  - The ellipsoid is given by `radius`, its semi-major axis a (metres, > 0),
//    and `eccentricity_squared`, its first eccentricity squared e2 = 2f - f^2
//    (0 <= e2 < 1).
//  - K0 is the scale factor on the central meridian (> 0; 0.9999 for 3 degree
//    VN2000 zones, 0.9996 for 6 degree zones, 1 for HN72).
//  - dR is the height of the projection surface (metres). It enlarges the
//    semi-major axis to radius + dR with e2 unchanged, which projects onto a
//    surface dR above the ellipsoid (the "HC" of a coordinate system). PROJ's
//    equivalent is +a=<radius+dR> +rf=<1/f>. radius + dR must stay > 0.
//
// Method: Krueger's series to the sixth order in the third flattening n
// (Karney, "Transverse Mercator with an accuracy of a few nanometers", J. Geod.
// 85, 2011), the form of PROJ's tmerc and GeographicLib's TransverseMercator.
// The conformal latitude and its inverse are taken by their series in n to the
// same order; each sum of sines is evaluated as a polynomial in the cosine.
// Accuracy: within 5 nm of the exact transverse Mercator up to 3900 km from the
// central meridian; over Vietnam (8 to 24 degrees north, up to 6 degrees from
// the meridian) the largest difference to GeographicLib's TransverseMercatorExact
// and to PROJ's tmerc is a few nanometres both ways, and a forward-inverse round
// trip closes to the same.
//
// An argument out of its range (|B| > pi/2, radius, radius + dR or K0 not
// positive, e2 outside [0, 1), or any argument not finite) gives NaN results,
// never a plausible number.
//
// Both functions are pure and thread-safe.

namespace datum {

// Geodetic to plane.
//   radius                semi-major axis a (metres, > 0)
//   eccentricity_squared  e2 of the ellipsoid, 0 <= e2 < 1
//   B                     latitude of the point (radians, -pi/2 .. pi/2)
//   L                     longitude of the point (radians); taken modulo 2 pi
//                         about L0, so 105 and -255 degrees are the same point
//   L0                    longitude of the central meridian (radians)
//   K0                    scale factor on the central meridian (> 0)
//   dR                    height of the projection surface (metres), added to a
//   X                     result: northing (metres)
//   Y                     result: easting (metres), false easting 500000 included
// A point on the central meridian gives Y = 500000 exactly and X = K0 times its
// meridian arc.
void BLtoXY(double radius, double eccentricity_squared, double B, double L, double L0, double K0, double dR,
            double& X, double& Y);

// Plane to geodetic, the inverse of BLtoXY.
//   radius, eccentricity_squared, K0, dR   as for BLtoXY
//   UTMNorthingMeter      X, northing (metres)
//   UTMEastingMeter       Y, easting (metres), false easting 500000 included
//   L0                    longitude of the central meridian (radians)
//   B                     result: latitude (DEGREES, not radians), -90 .. 90
//   L                     result: longitude (DEGREES), within 180 degrees of L0
void XYtoBL(double radius, double eccentricity_squared, double UTMNorthingMeter, double UTMEastingMeter, double L0,
            double K0, double dR, double& B, double& L);

} // namespace datum
