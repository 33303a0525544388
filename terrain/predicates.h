#pragma once
// Robust plane predicates for the triangulation.
//
// Both answer by the sign of a determinant evaluated exactly when the
// floating-point estimate is too close to zero to trust: a fast filter with a
// forward error bound first, then exact arithmetic on floating-point
// expansions (sums of non-overlapping doubles). Coordinates are plain doubles
// (metres), any magnitude short of overflow; the answer is the sign of the
// exact determinant of the inputs as given.

namespace terrain {

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
// The magnitude is only meaningful for the sign.
double orient2d(double ax, double ay, double bx, double by, double cx, double cy);

// > 0 when d lies strictly inside the circle through a, b, c (a, b, c
// counter-clockwise), < 0 outside, 0 on it. With a, b, c clockwise the sign flips.
double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

} // namespace terrain
