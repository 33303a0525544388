/*
 * Each public function measures the distance from the centre, rescales it by its own factors and
 * leaves placeAtDistance to turn the result back into coordinates; no state is kept between calls.
 */
#include "datum/plane_scaling.h"

#include "datum/projection/ellipsoid.h"

#include <cmath>

namespace datum {

namespace {

// Moves (x1, y1) to distance `newDistance` from (X0, Y0) along the same grid azimuth.
void placeAtDistance(double X0, double Y0, double x1, double y1, double d, double newDistance, double& X2, double& Y2)
{
    // A point on the centre has no azimuth, so it returns the centre exactly.
    if (d == 0.0) {
        X2 = X0;
        Y2 = Y0;
        return;
    }
    const double alpha = std::atan2(y1 - Y0, x1 - X0);
    X2 = X0 + newDistance * std::cos(alpha);
    Y2 = Y0 + newDistance * std::sin(alpha);
}

double gridExcess(double Y0, double y1, double r, double Heso)
{
    // With Y0 = 500000, y1 = 520000, r = 6372000 and Heso = 0.9999, e is 10000 and the excess
    // about 0.00000123 - 0.0001 = -0.0000988.
    const double e = (y1 + Y0) / 2.0 - kFalseEasting;
    return e * e / (2.0 * r * r) + (Heso - 1.0);
}

} // namespace

void ChuyenToado2Dcamui(double X0, double Y0, double x1, double y1, double r, double dH, double& X2, double& Y2)
{
    const double d = std::hypot(x1 - X0, y1 - Y0);
    placeAtDistance(X0, Y0, x1, y1, d, d + d * dH / r, X2, Y2);
}

void XY_XYCT(double X0, double Y0, double x1, double y1, double r, double Heso, double dH, double& X2, double& Y2)
{
    double d = std::hypot(x1 - X0, y1 - Y0);
    const double d0 = d;
    d = d - d * gridExcess(Y0, y1, r, Heso);
    // The height change scales the distance already freed of grid excess; d0 keeps the measured
    // one for the zero test.
    d = d + dH * d / r;
    placeAtDistance(X0, Y0, x1, y1, d0, d, X2, Y2);
}

void XYCT_XY(double X0, double Y0, double x1, double y1, double r, double Heso, double dH, double& X2, double& Y2)
{
    double d = std::hypot(x1 - X0, y1 - Y0);
    const double d0 = d;
    // Undoes XY_XYCT to first order: a round trip leaves the factor (1 - (dH/r)^2).
    d = d - dH * d / r;
    d = d + d * gridExcess(Y0, y1, r, Heso);
    placeAtDistance(X0, Y0, x1, y1, d0, d, X2, Y2);
}

void XYCT_XYCT(double X0, double Y0, double x1, double y1, double r, double /*Heso*/, double dH, double& X2, double& Y2)
{
    const double d = std::hypot(x1 - X0, y1 - Y0);
    // For d = 10000, dH = 63.72 and r = 6372000 the new distance is 10000.1.
    placeAtDistance(X0, Y0, x1, y1, d, d + dH * d / r, X2, Y2);
}

} // namespace datum
