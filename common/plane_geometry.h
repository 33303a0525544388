#pragma once
// Plane survey geometry on the projection grid.
//
// Conventions, said once: X is the northing and Y the easting (metres), with
// the false easting of 500000 m in Y. Azimuths run from the X axis (north)
// towards the Y axis (east), in radians, in [0, 2π). Angles are in radians.

#include <span>

namespace geometry_constants {
inline constexpr double kEarthRadius = 6371000.0;              // metres, arc-to-chord corrections
inline constexpr double kRho = 206264.806247096363;            // seconds per radian
inline constexpr double kFalseEasting = 500000.0;              // metres
inline constexpr double kSafeTanInfinity = 9E48;               // SafeTan where cos is exactly 0
inline constexpr double kAbsentPairValue = -99999999999.0;     // FindPairValue without a match
}

// Grid azimuth from point 1 to point 2, [0, 2π); coincident points give 0;
// a NaN coordinate (or difference) gives NaN, never a plausible azimuth.
double Azimuth(double X1, double Y1, double X2, double Y2);
double AzimuthFromDelta(double dX, double dY);
double PlaneDistance(double X1, double Y1, double X2, double Y2);
// sin/cos; 9E48 where the cosine is exactly 0.
double SafeTan(double angle);
// x multiplied n times into 1 (1 for n <= 0).
double RaiseToPower(double x, int n);

// Intersection by distances: the point at dA (metres) from A and dB from B,
// on the right of the line A->B looking from A. False (and the nearest
// point on the foot of the perpendicular) when no triangle has these sides;
// false and NaN when A and B coincide.
bool LinearIntersection(double XA, double YA, double XB, double YB, double dA, double dB, double& X, double& Y);
// Forward intersection by the cotangent formula: α the interior angle at A,
// β at B (radians); the point lies on the right of A->B. False and NaN for
// parallel rays (α + β = π).
bool AngularIntersection(double XA, double YA, double XB, double YB, double alpha, double beta, double& X, double& Y);

// Settings of the distance reduction (the plane-network page sets them).
struct DistanceReductionSettings {
    double R = geometry_constants::kEarthRadius; // Earth radius (metres)
    double K = 1.0;                              // scale factor: 1, 0.9999 or 0.9996
    bool noReduction = false;
};

// Measured distance d (metres) at mean easting Ym (false easting included)
// reduced to the grid: d + c, c = d·((Ym − 500000)²/(2R²) + (K − 1)).
// With noReduction the result is d and `correction` is left alone.
double ReduceDistanceToGrid(double d, double Ym, const DistanceReductionSettings& settings,
                            double* correction = nullptr);
// The point at angle β (radians, clockwise) from the direction A->B and
// measured distance d from A, the distance reduced to the grid first.
void PolarPointReduced(double XA, double YA, double XB, double YB, double beta, double d,
                       const DistanceReductionSettings& settings, double& X, double& Y);

// Arc-to-chord correction of the direction 1->2 (arc seconds):
//   δ12 = ρ/(6R²)·(X1 − X2)·(2y1 + y2),  y = Y − 500000, R = 6371000 m,
// signed, so it holds on both sides of the central meridian. The grid
// direction of the chord 1->2 is the direction of the projected geodesic
// plus δ12 (checked against GeographicLib). Accuracy: the y³ terms are left
// out, well under 0.01" for sides of a few km within 200 km of the meridian.
double DirectionReductionToGrid(double X1, double Y1, double X2, double Y2);
// Arc-to-chord correction of an angle at station S (arc seconds):
//   AngleReductionToGrid(X1, Y1, XS, YS, X2, Y2) = δ(S->1) − δ(S->2),
// δ as DirectionReductionToGrid; arguments: point 1, the station, point 2,
// northing before easting, metres. Sign convention: for the angle β turned
// clockwise at S from the ray S->1 to the ray S->2 (β = azimuth S->2 minus
// azimuth S->1),
//   β(grid) = β(measured) − AngleReductionToGrid(1, S, 2),
// so the result is SUBTRACTED from the angle clockwise from point 1 to point 2,
// or, the same thing, ADDED to the angle clockwise from point 2 to point 1.
// Swapping points 1 and 2 negates it. A caller that adds the correction to a
// measured angle clockwise from a left point L to a right point R therefore
// passes R first: AngleReductionToGrid(R, S, L). Checked against GeographicLib.
double AngleReductionToGrid(double X1, double Y1, double XS, double YS, double X2, double Y2);

// ---- The shared network tables, passed by the caller. Arrays are indexed
// from 1 as the tables are; element 0 is not read.

struct PointTableView {
    std::span<const double> X;
    std::span<const double> Y;
};
double AzimuthByIndex(const PointTableView& points, int i, int j);
double DistanceByIndex(const PointTableView& points, int i, int j);

struct PairObservationsView {
    std::span<const int> from;
    std::span<const int> to;
    std::span<const double> value;
};
// The value stored for the pair {i, j} in entries 1 to n, either way round;
// -99999999999 when absent.
double FindPairValue(const PairObservationsView& pairs, int i, int j, int n);

struct AngleObservationsView {
    std::span<const int> left;
    std::span<const int> station;
    std::span<const int> right;
    std::span<const double> value; // radians
    int count = 0;
};
// The stored angle at b from a to c, or 2π minus the one stored from c to a;
// 0 when absent (callers take 0 or less as absent). FindAngleValue2 is the
// same on the engine's second table: pass that table.
double FindAngleValue(const AngleObservationsView& angles, int a, int b, int c);
inline double FindAngleValue2(const AngleObservationsView& engineAngles, int a, int b, int c)
{
    return FindAngleValue(engineAngles, a, b, c);
}

// ---- Transverse Mercator on WGS-84 with a raised projection surface, through
// the program's one projection routine (datum/projection).
//   phi, lambda, lambda0  latitude, longitude, central meridian (radians)
//   k0                    scale on the central meridian
//   h                     height of the projection surface (metres), added to a
//   X, Y                  northing, easting (metres; false easting 500000, no false northing)
void GeographicToTransverseMercator(double phi, double lambda, double lambda0, double k0, double h, double& X,
                                    double& Y);
// The inverse; latitude and longitude in DEGREES.
void TransverseMercatorToGeographic(double X, double Y, double lambda0, double k0, double h, double& latitude,
                                    double& longitude);
