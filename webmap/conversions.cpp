/*
 * Carries positions between WGS-84 degrees and plane coordinates by chaining small steps: geodetic
 * to earth-centred, seven-parameter shift, back to geodetic, then the transverse Mercator
 * projection. The functions that take the settings decide whether the shift takes part and which
 * meridian and scale the projection gets. Units change along the chain: the building blocks take
 * radians and the map-side functions take degrees, but the inverse projection already returns
 * degrees.
 */
#include "webmap/conversions.h"

#include "datum/geodesy.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "webmap/colours.h"

#include <cmath>

namespace webmap {

namespace {

constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669437999014132;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// x' = d + m * M * x, M row-major.
void applyShift(const datum::TThamso7& p, const double M[9], double X, double Y, double Z, double& x, double& y,
                double& z)
{
    // K multiplies the rotated vector directly, so it has to be the full scale factor near 1, not
    // its difference from 1. The translation is added afterwards, unscaled.
    x = p.DX + p.K * (M[0] * X + M[1] * Y + M[2] * Z);
    y = p.DY + p.K * (M[3] * X + M[4] * Y + M[5] * Z);
    z = p.DZ + p.K * (M[6] * X + M[7] * Y + M[8] * Z);
}

} // namespace

double MapCoordinateSettings::L0() const
{
    const int d = leadingInt(meridianDegrees);
    bool ok = false;
    double m = meridianMinutes.trimmed().toDouble(&ok);
    // A minute text that is no plain number, such as "30'", counts by its leading whole number,
    // 30. With "105" degrees and "45" minutes the result is 105.75 degrees, about 1.8457 radians.
    if (!ok)
        m = leadingInt(meridianMinutes);
    return (d + m / 60.0) * kDeg;
}

QString kindText(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral(" VN2000 (BL)");
    case 2: return QStringLiteral(" WGS84  (XY)");
    case 3: return QStringLiteral(" WGS84  (BL)");
    default: return QStringLiteral(" VN2000 (XY)");
    }
}

void BLtoXYUTM(double B, double L, double L0, double k0, double dR, double& X, double& Y)
{
    datum::BLtoXY(kA, kE2, B, L, L0, k0, dR, X, Y);
}

void XYUTMtoBL(double X, double Y, double L0, double k0, double dR, double& B, double& L)
{
    datum::XYtoBL(kA, kE2, X, Y, L0, k0, dR, B, L);
}

void BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z)
{
    datum::geodeticToGeocentric(kA, kE2, B, L, H, X, Y, Z);
}

void XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H)
{
    // This routine takes the flattening where the forward one takes the squared eccentricity.
    datum::geocentricToGeodetic(kA, datum::kWgs84.f, X, Y, Z, B, L, H);
}

void XYZVN2000toXYZWGS84(datum::Vn2000Set set, double X, double Y, double Z, double& x, double& y, double& z)
{
    const datum::TThamso7 p = datum::vn2000ToWgs84(set);
    // The rotations are in arc seconds: 648000 of them make 180 degrees, so 1 becomes about
    // 4.848e-6 radians.
    const double rx = p.RX * kPi / 648000.0, ry = p.RY * kPi / 648000.0, rz = p.RZ * kPi / 648000.0;
    const double cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry), cz = std::cos(rz),
                 sz = std::sin(rz);
    // R1(rX) R2(rY) R3(rZ)
    const double M[9] = {cy * cz, cy * sz, -sy,
                         sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                         cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
    applyShift(p, M, X, Y, Z, x, y, z);
}

void XYZWGS84toXYZVN2000(datum::Vn2000Set set, double X, double Y, double Z, double& x, double& y, double& z)
{
    const datum::TThamso7 p = datum::wgs84ToVn2000(set);
    const double rx = p.RX * kPi / 648000.0, ry = p.RY * kPi / 648000.0, rz = p.RZ * kPi / 648000.0;
    const double cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry), cz = std::cos(rz),
                 sz = std::sin(rz);
    // R3(rZ) R2(rY) R1(rX): the transpose of the reverse direction's rotation
    const double M[9] = {cy * cz, sz * cx + cz * sy * sx, sz * sx - cz * sy * cx,
                         -sz * cy, cz * cx - sz * sy * sx, cz * sx + sz * sy * cx,
                         sy, -cy * sx, cy * cx};
    applyShift(p, M, X, Y, Z, x, y, z);
}

void Wgs84ToVn2000(datum::Vn2000Set set, double B, double L, double& Bv, double& Lv)
{
    double X, Y, Z, x, y, z, H;
    BLHtoXYZ(B * kDeg, L * kDeg, 0.0, X, Y, Z);
    XYZWGS84toXYZVN2000(set, X, Y, Z, x, y, z);
    // The shift generally moves the point off the ellipsoid; the height that results lands in H
    // and is dropped.
    XYZtoBLH(x, y, z, Bv, Lv, H);
    Bv /= kDeg;
    Lv /= kDeg;
}

void Vn2000ToWgs84(datum::Vn2000Set set, double Bv, double Lv, double& B, double& L)
{
    double X, Y, Z, x, y, z, H;
    BLHtoXYZ(Bv * kDeg, Lv * kDeg, 0.0, X, Y, Z);
    XYZVN2000toXYZWGS84(set, X, Y, Z, x, y, z);
    XYZtoBLH(x, y, z, B, L, H);
    B /= kDeg;
    L /= kDeg;
}

void BLtoXY(const MapCoordinateSettings& s, double B, double L, double& X, double& Y)
{
    // B and L serve as input and output at once. This works because the callee takes its inputs by
    // value.
    if (s.vn2000Kind())
        Wgs84ToVn2000(s.set, B, L, B, L);
    BLtoXYUTM(B * kDeg, L * kDeg, s.L0(), s.k0(), 0.0, X, Y);
}

void XYtoBL(const MapCoordinateSettings& s, double X, double Y, double& B, double& L)
{
    // The plane belongs to the chosen datum, so it is unprojected first and shifted second. B and
    // L are already degrees here, as the shift expects.
    XYUTMtoBL(X, Y, s.L0(), s.k0(), 0.0, B, L);
    if (s.vn2000Kind())
        Vn2000ToWgs84(s.set, B, L, B, L);
}

void BLHtoXYH(const MapCoordinateSettings& s, double L0, double k0, double B, double L, double& X, double& Y, double& H)
{
    // Only the parameter set is used from the settings; their kind, meridian and zone play no
    // part.
    double Bv, Lv;
    Wgs84ToVn2000(s.set, B, L, Bv, Lv);
    BLtoXYUTM(Bv * kDeg, Lv * kDeg, L0, k0, 0.0, X, Y);
    H = 0.0;
}

} // namespace webmap
