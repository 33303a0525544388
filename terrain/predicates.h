#pragma once
// Robust plane predicates for the triangulation.
//
// Both answer by the sign of a determinant evaluated exactly when the
// floating-point estimate is too close to zero to trust: a fast filter with a
// forward error bound first, then exact arithmetic on floating-point
// expansions (sums of non-overlapping doubles). Coordinates are plain doubles
// (metres), any magnitude short of overflow; the answer is the sign of the
// exact determinant of the inputs as given.

//
// The filters are inline: the triangulation calls them millions of times,
// and only the rare uncertain cases go on to the exact evaluation.

#include <cmath>

namespace terrain {

// The exact evaluations (any sign of the same determinants).
double orient2dExact(double ax, double ay, double bx, double by, double cx, double cy);
double incircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

namespace predicate_bounds {
// Unit roundoff of a double (2^-53) and the error bounds of the filters,
// derived for the evaluation order used below.
constexpr double kEps = 1.1102230246251565e-16;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
} // namespace predicate_bounds

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
// The magnitude is only meaningful for the sign.
inline double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double detLeft = (ax - cx) * (by - cy);
    const double detRight = (ay - cy) * (bx - cx);
    const double det = detLeft - detRight;
    double detSum;
    if (detLeft > 0) {
        if (detRight <= 0) return det;
        detSum = detLeft + detRight;
    } else if (detLeft < 0) {
        if (detRight >= 0) return det;
        detSum = -detLeft - detRight;
    } else {
        return det;
    }
    const double bound = predicate_bounds::kOrientBound * detSum;
    if (det >= bound || -det >= bound) return det;
    return orient2dExact(ax, ay, bx, by, cx, cy);
}

// > 0 when d lies strictly inside the circle through a, b, c (a, b, c
// counter-clockwise), < 0 outside, 0 on it. With a, b, c clockwise the sign flips.
inline double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = predicate_bounds::kInCircleBound * permanent;
    if (det > bound || -det > bound) return det;
    return incircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

} // namespace terrain
