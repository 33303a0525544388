/*
 * Binds the general datum routines to the ellipsoids, parameter sets and false easting used here,
 * and adds small plane formulas for azimuth, its error and a plausibility test of positions. The
 * functions share no state, and results of the conversions come back through reference parameters.
 */
#include "gnss/report/geodesy.h"

#include "datum/geodesy.h"
#include "datum/parameter_sets.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"

#include <cmath>

namespace gnss_report {

namespace {
datum::Vn2000Set setOf(int item) { return item == 0 ? datum::Vn2000Set::QD05_2007 : datum::Vn2000Set::GeoTools; }

void change(const datum::TThamso7& arcSeconds, double X, double Y, double Z, double& x1, double& y1, double& z1)
{
    // The angles of the set are turned into radians first, as the transform is built from the
    // converted set.
    datum::SevenParameterTransform(datum::toRadians(arcSeconds)).apply(X, Y, Z, x1, y1, z1);
}
} // namespace

void BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z)
{
    datum::geodeticToGeocentric(datum::kWgs84.a, datum::kWgs84.e2(), B, L, H, X, Y, Z);
}

void BLHtoXYZHN72(double B, double L, double H, double& X, double& Y, double& Z)
{
    datum::geodeticToGeocentric(datum::kKrasovsky.a, datum::kKrasovsky.e2(), B, L, H, X, Y, Z);
}

void XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H)
{
    // The inverse takes the flattening f where the forward conversion takes e2; both are plain
    // doubles, so a mix-up would compile.
    datum::geocentricToGeodetic(datum::kWgs84.a, datum::kWgs84.f, X, Y, Z, B, L, H);
}

void XYZtoBLHHN72(double X, double Y, double Z, double& B, double& L, double& H)
{
    datum::geocentricToGeodetic(datum::kKrasovsky.a, datum::kKrasovsky.f, X, Y, Z, B, L, H);
}

void BLtoGridXY(double& x, double& y, double a, double e2, double B, double L, double L0, double k0)
{
    datum::BLtoXY(a, e2, B, L, L0, k0, 0.0, x, y);
}

void GridXYtoBL(double a, double e2, double x, double y, double L0, double k0, double& B, double& L)
{
    datum::XYtoBL(a, e2, x, y, L0, k0, 0.0, B, L);
}

double GridXYtoL(double x, double y, double L, double k0)
{
    // The comparison is exact: a k0 of 0.9999 selects WGS-84.
    const datum::Ellipsoid& e = k0 == 1.0 ? datum::kKrasovsky : datum::kWgs84;
    double B = 0, dL = 0;
    // With the meridian at 0 the longitude returned is the difference itself: L 105.5 and a
    // difference of 0.5 give 105.
    datum::XYtoBL(e.a, e.e2(), x, y, 0.0, k0, 0.0, B, dL);
    return L - dL;
}

void XYZVN2000toXYZWGS84(int set, double X, double Y, double Z, double& x1, double& y1, double& z1)
{
    change(datum::vn2000ToWgs84(setOf(set)), X, Y, Z, x1, y1, z1);
}

void XYZWGS84toXYZVN2000(int set, double X, double Y, double Z, double& x1, double& y1, double& z1)
{
    change(datum::wgs84ToVn2000(setOf(set)), X, Y, Z, x1, y1, z1);
}

double AzimuthFromComponents(double dX, double dY)
{
    if (dX == 0.0 && dY == 0.0)
        return 0.0;
    double a = std::atan2(dY, dX);
    if (a < 0.0)
        a += 2.0 * datum::kPi;
    // A tiny negative angle plus a full turn can round to exactly 2 pi; this brings it back to 0.
    if (a >= 2.0 * datum::kPi)
        a -= 2.0 * datum::kPi;
    return a;
}

double AzimuthErrorSeconds(double dX, double dY, double mX, double mY)
{
    const double d2 = dX * dX + dY * dY;
    if (d2 == 0.0)
        return 0.0;
    const double rho = 180.0 * 3600.0 / datum::kPi;
    // Error propagation with dX and dY taken as uncorrelated. For dX 1000, dY 0 and mY 0.005 m it
    // gives about 1.03 seconds, and mX has no effect.
    return rho * std::sqrt(std::pow(mX * dY, 2) + std::pow(mY * dX, 2)) / d2;
}

double Hypotenuse(double a, double b) { return std::sqrt(a * a + b * b); }

bool EarthCentredPosition(double X, double Y, double Z)
{
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z))
        return false;
    const double radius = std::sqrt(X * X + Y * Y + Z * Z);
    // The shell reaches about 157 km below the polar radius and 172 km above the equatorial one.
    return radius > 6.2e6 && radius < 6.55e6;
}

} // namespace gnss_report
