/*
 * Carries points between geodetic and earth-centred coordinates and applies the seven-parameter
 * datum shift between two ellipsoids. A datum change runs BLHtoXYZ on the old ellipsoid, XYZtoXYZ,
 * then XYZtoBLH on the new one, with angles in radians throughout. The matrices are cached inside
 * the settings and rebuilt when their parameter set changes, so a run over many points pays for
 * the trigonometry once per set.
 */
#include "datum/geodesy.h"

#include "platform/core/numtext.h"

#include <cmath>
#include <limits>

namespace datum {

TThamso7 toRadians(const TThamso7& s)
{
    // The copy carries the shifts and K over unchanged; one arc second becomes about 4.848e-6
    // radians.
    TThamso7 r = s;
    r.RX = s.RX * kRadiansPerArcSecond;
    r.RY = s.RY * kRadiansPerArcSecond;
    r.RZ = s.RZ * kRadiansPerArcSecond;
    return r;
}

TThamso7 reversed(const TThamso7& s)
{
    // For K = 1.0000003 the reverse scale is 0.9999997, and their product misses 1 by only about
    // 9e-14.
    return TThamso7{-s.DX, -s.DY, -s.DZ, -s.RX, -s.RY, -s.RZ, 2.0 - s.K};
}

SevenParameterTransform::SevenParameterTransform(const TThamso7& p)
{
    const double cx = std::cos(p.RX), sx = std::sin(p.RX);
    const double cy = std::cos(p.RY), sy = std::sin(p.RY);
    const double cz = std::cos(p.RZ), sz = std::sin(p.RZ);
    const double K = p.K;
    // For small angles m_[1] tends to +RZ and m_[3] to -RZ, the coordinate-frame signs. Swapping
    // them would rotate points the other way. K multiplies the matrix but not the shift.
    m_[0] = K * (cy * cz);
    m_[1] = K * (cy * sz);
    m_[2] = K * (-sy);
    m_[3] = K * (sx * sy * cz - cx * sz);
    m_[4] = K * (sx * sy * sz + cx * cz);
    m_[5] = K * (sx * cy);
    m_[6] = K * (cx * sy * cz + sx * sz);
    m_[7] = K * (cx * sy * sz - sx * cz);
    m_[8] = K * (cx * cy);
    d_[0] = p.DX;
    d_[1] = p.DY;
    d_[2] = p.DZ;
}

void geodeticToGeocentric(double a, double e2, double B, double L, double H, double& X, double& Y, double& Z)
{
    const double sinB = std::sin(B), cosB = std::cos(B);
    const double sinL = std::sin(L), cosL = std::cos(L);
    // N is the radius of curvature in the prime vertical. At the equator it equals a, so X is a +
    // H at L = 0; at the pole N * (1 - e2) is the semi-minor axis.
    const double N = a / std::sqrt(1.0 - e2 * sinB * sinB);
    X = (N + H) * cosB * cosL;
    Y = (N + H) * cosB * sinL;
    Z = (N * (1.0 - e2) + H) * sinB;
}

void geocentricToGeodetic(double a, double f, double X, double Y, double Z, double& B, double& L, double& H)
{
    const double e2 = 2.0 * f - f * f;
    const double p = std::sqrt(X * X + Y * Y);
    const double r = std::sqrt(p * p + Z * Z);
    if (r == 0.0) {
        B = L = H = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // atan2 forms of the one-step Bowring formula: the same values as the
    // quotient forms wherever those are defined, and the poles come out right.
    const double u = std::atan2(((1.0 - f) + e2 * a / r) * Z, p);
    // u approximates the reduced latitude; its sine and cosine feed the single Bowring step for B.
    const double su = std::sin(u), cu = std::cos(u);
    B = std::atan2(Z * (1.0 - f) + e2 * a * su * su * su, (1.0 - f) * (p - e2 * a * cu * cu * cu));
    const double sinB = std::sin(B), cosB = std::cos(B);
    // This form has no division by cosB, so it also holds at the poles, where p / cosB - N would
    // break down.
    H = p * cosB + Z * sinB - a * std::sqrt(1.0 - e2 * sinB * sinB);
    // Longitude over the full circle; the same as the arc tangent with the
    // half-turn rule for every eastern longitude.
    L = (X == 0.0 && Y == 0.0) ? 0.0 : std::atan2(Y, X);
    if (L < 0.0)
        L += 2.0 * kPi;
    // A tiny negative angle such as -1e-20 rounds to exactly 2 pi after the addition above; this
    // brings it back to 0.
    if (L >= 2.0 * kPi)
        L -= 2.0 * kPi;
}

void TConversionSettings::BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z) const
{
    // Takes e2 from the flattening, not from E2Cu, so it does not depend on deriveE2 having run.
    geodeticToGeocentric(BKCu, 2.0 * DodetCu - DodetCu * DodetCu, B, L, H, X, Y, Z);
}

void TConversionSettings::XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H) const
{
    geocentricToGeodetic(BKMoi, DodetMoi, X, Y, Z, B, L, H);
}

const SevenParameterTransform& TConversionSettings::transformFor(const TThamso7& set, Cached& cache)
{
    // Compares all seven values, so changing Thamso7 directly is enough to trigger a rebuild.
    if (!(cache.set == set)) {
        cache.transform = SevenParameterTransform(set);
        cache.set = set;
    }
    return cache.transform;
}

void TConversionSettings::XYZtoXYZ(double X, double Y, double Z, double& x1, double& y1, double& Z1) const
{
    transformFor(Thamso7, cache1_).apply(X, Y, Z, x1, y1, Z1);
}

void TConversionSettings::XYZ1toXYZ1(double X, double Y, double Z, double& x1, double& y1, double& Z1) const
{
    // Its own cache keeps a two-step chain from rebuilding both matrices for each point.
    transformFor(Thamso7Step2, cache2_).apply(X, Y, Z, x1, y1, Z1);
}

namespace {

QString ellipsoidName(const QString& aText, const QString& rfText, const QString& fallback)
{
    bool okA = false, okF = false;
    const double a = platform::parseDouble(aText.trimmed(), &okA);
    const double rf = platform::parseDouble(rfText.trimmed(), &okF);
    QString name = fallback;
    if (!okA || !okF)
        return name;
    // Exact comparison means a slightly different entry, such as 298.257, keeps the fallback name.
    if (a == 6378137.0 && rf == 298.257223563)
        name = QStringLiteral("WGS84 toàn cầu");
    if (a == 6377276.345 && rf == 300.8017)
        name = QStringLiteral("UTM trước 1975");
    if (a == 6378245.0 && rf == 298.3)
        name = QStringLiteral("Kraxovski");
    return name;
}

} // namespace

void GetTenElipxoit(const QString& bkCu, const QString& dodetCu, const QString& bkMoi, const QString& dodetMoi,
                    QString& oldName, QString& newName)
{
    oldName = ellipsoidName(bkCu, dodetCu, QStringLiteral("Hệ tọa độ 1"));
    newName = ellipsoidName(bkMoi, dodetMoi, QStringLiteral("Hệ tọa độ 2"));
}

} // namespace datum
