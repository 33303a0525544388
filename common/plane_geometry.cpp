/*
 * Turns grid coordinates into azimuths, distances, intersections and projection corrections, and
 * looks up stored observations by point index. Azimuth and PlaneDistance carry most of the work:
 * the intersection by distances, the polar point and the index lookups build on them. Northing
 * goes with the cosine and easting with the sin throughout, so swapped arguments mirror a result
 * without raising an error. Nothing is kept between calls; results depend on the arguments alone.
 */
#include "plane_geometry.h"

#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace geometry_constants;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

double AzimuthFromDelta(double dX, double dY)
{
    // A missing coordinate has no direction; the dX = 0 branches below would
    // otherwise turn a NaN difference into north, east or west.
    if (std::isnan(dX) || std::isnan(dY))
        return kNaN;
    double a;
    // The added turns keep the sum positive before it is brought below 2π. For dX = -1, dY = 1 the
    // arctangent is -π/4, plus 3π gives 11π/4, less one turn gives 3π/4, which is south-east.
    if (dX > 0)
        a = std::atan(dY / dX) + 2.0 * kPi;
    else if (dX < 0)
        a = std::atan(dY / dX) + 3.0 * kPi;
    else if (dY > 0)
        a = kPi / 2.0;
    else if (dY < 0)
        a = 3.0 * kPi / 2.0;
    else
        a = 0.0;
    while (a >= 2.0 * kPi)
        a -= 2.0 * kPi;
    if (a < 0)
        a += 2.0 * kPi;
    return a;
}

double Azimuth(double X1, double Y1, double X2, double Y2) { return AzimuthFromDelta(X2 - X1, Y2 - Y1); }

double PlaneDistance(double X1, double Y1, double X2, double Y2) { return std::hypot(X2 - X1, Y2 - Y1); }

double SafeTan(double angle)
{
    const double c = std::cos(angle);
    // Only an exact zero is replaced. The double nearest π/2 has a cosine of about 6e-17 and takes
    // the ordinary quotient, about 1.6e16.
    return c == 0.0 ? kSafeTanInfinity : std::sin(angle) / c;
}

double RaiseToPower(double x, int n)
{
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

bool LinearIntersection(double XA, double YA, double XB, double YB, double dA, double dB, double& X, double& Y)
{
    const double L = PlaneDistance(XA, YA, XB, YB);
    if (L == 0.0) {
        X = Y = kNaN;
        return false;
    }
    const double a = Azimuth(XA, YA, XB, YB);
    // t is the distance from A along A->B to the foot of the perpendicular, q the squared height
    // above it. With L = 10, dA = 6, dB = 8: t = 3.6, q = 23.04 and the height is 4.8.
    const double t = (L * L + dA * dA - dB * dB) / (2.0 * L);
    const double q = dA * dA - t * t;
    // A triangle that only just closes may come out a hair negative.
    const bool ok = q >= -1e-9 * std::max(1.0, dA * dA);
    const double m = std::sqrt(std::fabs(q));
    X = XA + t * std::cos(a) - m * std::sin(a);
    Y = YA + t * std::sin(a) + m * std::cos(a);
    return ok;
}

bool AngularIntersection(double XA, double YA, double XB, double YB, double alpha, double beta, double& X, double& Y)
{
    const double ca = 1.0 / SafeTan(alpha);
    const double cb = 1.0 / SafeTan(beta);
    const double den = ca + cb;
    // Written as a negated comparison so that a NaN sum is rejected too; an angle of 0 gives an
    // infinite cotangent and is caught by the finite checks.
    if (!(std::fabs(den) > 1e-15) || !std::isfinite(ca) || !std::isfinite(cb)) {
        X = Y = kNaN;
        return false;
    }
    // With A (0, 0), B (10, 0) and both angles 45°, both cotangents are 1 and the point is (5, 5).
    X = (XA * cb + XB * ca - (YB - YA)) / den;
    Y = (YA * cb + YB * ca + (XB - XA)) / den;
    return true;
}

double ReduceDistanceToGrid(double d, double Ym, const DistanceReductionSettings& s, double* correction)
{
    if (s.noReduction)
        return d;
    const double y = Ym - kFalseEasting;
    // At Ym = 600000, K = 0.9999 and d = 1000 the bracket is 0.0001232 - 0.0001, so c is about
    // +0.023 m.
    const double c = d * (y * y / (2.0 * s.R * s.R) + (s.K - 1.0));
    if (correction)
        *correction = c;
    return d + c;
}

void PolarPointReduced(double XA, double YA, double XB, double YB, double beta, double d,
                       const DistanceReductionSettings& settings, double& X, double& Y)
{
    const double phi = Azimuth(XA, YA, XB, YB) + beta;
    // The reduction needs the side's mean easting, which depends on the point being sought, so the
    // unreduced distance supplies a provisional easting first.
    const double provisional = YA + d * std::sin(phi);
    const double s = ReduceDistanceToGrid(d, (YA + provisional) / 2.0, settings);
    X = XA + s * std::cos(phi);
    Y = YA + s * std::sin(phi);
}

double DirectionReductionToGrid(double X1, double Y1, double X2, double Y2)
{
    const double y1 = Y1 - kFalseEasting;
    const double y2 = Y2 - kFalseEasting;
    // A side running 5000 m north at easting 600000 has X1 - X2 = -5000 and 2y1 + y2 = 300000,
    // giving about -1.27 seconds.
    return kRho / (6.0 * kEarthRadius * kEarthRadius) * (X1 - X2) * (2.0 * y1 + y2);
}

double AngleReductionToGrid(double X1, double Y1, double XS, double YS, double X2, double Y2)
{
    return DirectionReductionToGrid(XS, YS, X1, Y1) - DirectionReductionToGrid(XS, YS, X2, Y2);
}

namespace {
// The sign is tested before the cast, since a negative index would become a huge size_t. X and Y
// are checked separately because the spans may differ in length.
bool valid(const PointTableView& p, int i) { return i >= 0 && size_t(i) < p.X.size() && size_t(i) < p.Y.size(); }
}

double AzimuthByIndex(const PointTableView& p, int i, int j)
{
    if (!valid(p, i) || !valid(p, j))
        return 0.0;
    return Azimuth(p.X[size_t(i)], p.Y[size_t(i)], p.X[size_t(j)], p.Y[size_t(j)]);
}

double DistanceByIndex(const PointTableView& p, int i, int j)
{
    if (!valid(p, i) || !valid(p, j))
        return 0.0;
    return PlaneDistance(p.X[size_t(i)], p.Y[size_t(i)], p.X[size_t(j)], p.Y[size_t(j)]);
}

double FindPairValue(const PairObservationsView& pairs, int i, int j, int n)
{
    // The shortest span limits the search as well as n; an empty span gives -1 and the loop does
    // not run. With duplicate pairs the lowest entry wins.
    const int last = std::min<int>(n, int(std::min({pairs.from.size(), pairs.to.size(), pairs.value.size()})) - 1);
    for (int k = 1; k <= last; ++k) {
        const int f = pairs.from[size_t(k)];
        const int t = pairs.to[size_t(k)];
        if ((f == i && t == j) || (f == j && t == i))
            return pairs.value[size_t(k)];
    }
    return kAbsentPairValue;
}

double FindAngleValue(const AngleObservationsView& a, int left, int station, int right)
{
    const int last = std::min<int>(
        a.count, int(std::min({a.left.size(), a.station.size(), a.right.size(), a.value.size()})) - 1);
    for (int k = 1; k <= last; ++k) {
        if (a.station[size_t(k)] != station)
            continue;
        if (a.left[size_t(k)] == left && a.right[size_t(k)] == right)
            return a.value[size_t(k)];
        // An angle stored the other way round is the rest of the full turn: 1.0 stored from 3 to 5
        // is returned as about 5.283 from 5 to 3.
        if (a.left[size_t(k)] == right && a.right[size_t(k)] == left)
            return 2.0 * kPi - a.value[size_t(k)];
    }
    return 0.0;
}

void GeographicToTransverseMercator(double phi, double lambda, double lambda0, double k0, double h, double& X,
                                    double& Y)
{
    datum::BLtoXY(datum::kWgs84.a, datum::kWgs84.e2(), phi, lambda, lambda0, k0, h, X, Y);
}

void TransverseMercatorToGeographic(double X, double Y, double lambda0, double k0, double h, double& latitude,
                                    double& longitude)
{
    datum::XYtoBL(datum::kWgs84.a, datum::kWgs84.e2(), X, Y, lambda0, k0, h, latitude, longitude);
}
