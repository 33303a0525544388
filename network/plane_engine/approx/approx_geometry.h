#pragma once
// Plane geometry of the approximate coordinates. Conventions throughout:
// X is the northing and Y the easting, in metres; angles and azimuths are in
// radians; a grid azimuth lies in [0, 2*pi), clockwise from grid north; an
// angle (left, station, right) turns clockwise at the station from the
// direction to the left point to the direction to the right point.
//
// "Right-hand side of P1->P2" is the side reached by turning clockwise from
// the direction P1->P2: the side the two intersections below choose, and the
// one the point-fixing methods rely on.

#include "common/plane_geometry.h"

#include <cmath>

namespace plane_engine::approx {

// Marks a coordinate that has not been computed yet.
inline constexpr double kNotComputed = -99999999999.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

struct PlanePoint {
    double x = 0.0; // northing (m)
    double y = 0.0; // easting (m)
};

// The geometry is common's (common/plane_geometry.h): these overloads only
// take and give PlanePoint.
using ::Azimuth;
using ::PlaneDistance;
inline double Azimuth(PlanePoint a, PlanePoint b) { return ::Azimuth(a.x, a.y, b.x, b.y); }
inline double PlaneDistance(PlanePoint a, PlanePoint b) { return ::PlaneDistance(a.x, a.y, b.x, b.y); }

// p + d * (cos a, sin a): the point at distance d (m) in azimuth a (rad).
inline PlanePoint polarPoint(PlanePoint p, double a, double d)
{
    return {p.x + d * std::cos(a), p.y + d * std::sin(a)};
}

// Reduction of a distance to the projection plane: c = d * ((ym - 500000)^2 /
// (2 R^2) + (k0 - 1)); ym the mean easting of the line with its false easting
// (m), R the Earth radius (m), k0 the central scale factor. The working
// data's own record: unlike common's DistanceReductionSettings it starts
// switched off, as a run without the reduction setting has it.
struct GridReduction {
    bool off = true;           // no reduction ("Không hiệu chỉnh")
    double scaleFactor = 1.0;  // k0
    double earthRadius = 6371000.0;

    DistanceReductionSettings settings() const
    {
        DistanceReductionSettings s;
        s.R = earthRadius;
        s.K = scaleFactor;
        s.noReduction = off;
        return s;
    }
};
// Returns d + c and stores c in *correction; returns d and stores nothing
// while the reduction is off (common's ReduceDistanceToGrid).
inline double ReduceDistanceToGrid(const GridReduction& g, double d, double ym, double* correction = nullptr)
{
    return ::ReduceDistanceToGrid(d, ym, g.settings(), correction);
}

// The point at the grid-reduced distance d from p1 in the direction
// Azimuth(p1 -> p2) + angle; the mean easting of the reduction is taken from
// p1 and the unreduced provisional point (common's PolarPointReduced).
PlanePoint PolarPointReduced(const GridReduction& g, PlanePoint p1, PlanePoint p2, double angle, double d);

// Forward intersection by the cotangent formula: the point that sees the base
// p1 p2 with the interior angles a1 at p1 and a2 at p2 (rad), on the
// right-hand side of p1->p2 (common's AngularIntersection). Parallel rays give
// a point that is not finite, which no member places.
PlanePoint AngularIntersection(PlanePoint p1, PlanePoint p2, double a1, double a2);

// The point at d1 from p1 and d2 from p2 (m) on the right-hand side of
// p1->p2 (common's LinearIntersection). The root takes |d1^2 - t^2|, so
// inconsistent distances still give a point (on the base line's nearest
// approach).
PlanePoint LinearIntersection(PlanePoint p1, PlanePoint p2, double d1, double d2);

} // namespace plane_engine::approx
