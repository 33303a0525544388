#include "network/plane_engine/approx/approx_geometry.h"

#include <cmath>

namespace plane_approx {

double Azimuth(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double a;
    if (dx == 0.0) {
        if (dy > 0.0)
            return kPi / 2.0;
        if (dy < 0.0)
            return 3.0 * kPi / 2.0;
        return 0.0;
    }
    a = std::atan(dy / dx) + (dx > 0.0 ? kTwoPi : 3.0 * kPi);
    if (a >= kTwoPi)
        a -= kTwoPi;
    else if (a < 0.0)
        a += kTwoPi;
    return a;
}

double PlaneDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double ReduceDistanceToGrid(const GridReduction& g, double d, double ym, double* correction)
{
    if (g.off)
        return d;
    const double e = ym - 500000.0;
    const double c = d * (e * e / (2.0 * g.earthRadius * g.earthRadius) + (g.scaleFactor - 1.0));
    if (correction)
        *correction = c;
    return d + c;
}

PlanePoint PolarPointReduced(const GridReduction& g, PlanePoint p1, PlanePoint p2, double angle, double d)
{
    const double a = Azimuth(p1, p2) + angle;
    const PlanePoint provisional = polarPoint(p1, a, d);
    const double dd = ReduceDistanceToGrid(g, d, (p1.y + provisional.y) / 2.0);
    return polarPoint(p1, a, dd);
}

static double cotangent(double a)
{
    const double c = std::cos(a);
    if (c == 0.0)
        return 0.0;
    return c / std::sin(a);
}

PlanePoint AngularIntersection(PlanePoint p1, PlanePoint p2, double a1, double a2)
{
    const double c1 = cotangent(a1);
    const double c2 = cotangent(a2);
    const double s = c1 + c2;
    return {(p1.x * c2 + p2.x * c1 + p1.y - p2.y) / s, (p1.y * c2 + p2.y * c1 + p2.x - p1.x) / s};
}

PlanePoint LinearIntersection(PlanePoint p1, PlanePoint p2, double d1, double d2)
{
    const double s = PlaneDistance(p1, p2);
    const double t = (s * s + d1 * d1 - d2 * d2) / (2.0 * s);
    const double h = std::sqrt(std::fabs(d1 * d1 - t * t));
    const double a = Azimuth(p1, p2);
    return {p1.x + t * std::cos(a) - h * std::sin(a), p1.y + t * std::sin(a) + h * std::cos(a)};
}

} // namespace plane_approx
