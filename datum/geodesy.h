#pragma once
// Earth-centred coordinates and the seven-parameter datum change, on the
// conversion settings that a conversion run owns.
//
// Conventions: B latitude and L longitude in radians, H height above the
// ellipsoid in metres; earth-centred X, Y, Z in metres (X towards L = 0,
// Z towards the north pole). Numbers are double: its 16 digits keep
// earth-centred coordinates to a few nanometres.

#include "datum/projection/ellipsoid.h"

#include <QString>

namespace datum {

// One seven-parameter (Bursa-Wolf) set, coordinate-frame convention.
// DX, DY, DZ   shift of the origin (metres), added after rotation and scaling
// RX, RY, RZ   rotations about the X, Y, Z axes: arc seconds as published and
//              typed; radians once loaded for use (see toRadians)
// K            scale as a multiplier (1.000000252906278), not parts per million
struct TThamso7 {
    double DX = 0.0, DY = 0.0, DZ = 0.0;
    double RX = 0.0, RY = 0.0, RZ = 0.0;
    double K = 1.0;

    friend bool operator==(const TThamso7&, const TThamso7&) = default;
};

// The identity set (same system on both sides).
inline constexpr TThamso7 kIdentity7{};

// The same set with its rotations converted from arc seconds to radians
// (x pi/648000), as every loader does as its last step.
TThamso7 toRadians(const TThamso7& arcSeconds);
// The stored reverse of a published set: shifts and rotations negated and the
// scale 2 - K (exact to first order only; the program's published reverses are
// built this way, so results agree with the values users know).
TThamso7 reversed(const TThamso7& set);

// The full rotation matrix R1(RX)·R2(RY)·R3(RZ) of a set in radians, with its
// scale and shift: X' = K·R·X + D. Built once, applied to many points.
class SevenParameterTransform {
public:
    SevenParameterTransform() = default;
    explicit SevenParameterTransform(const TThamso7& radians);

    void apply(double X, double Y, double Z, double& x1, double& y1, double& z1) const
    {
        x1 = m_[0] * X + m_[1] * Y + m_[2] * Z + d_[0];
        y1 = m_[3] * X + m_[4] * Y + m_[5] * Z + d_[1];
        z1 = m_[6] * X + m_[7] * Y + m_[8] * Z + d_[2];
    }

private:
    double m_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // K·R, row-major
    double d_[3] = {0, 0, 0};
};

// Geodetic to earth-centred on the ellipsoid (a metres, e2).
void geodeticToGeocentric(double a, double e2, double B, double L, double H, double& X, double& Y, double& Z);
// Earth-centred to geodetic on the ellipsoid (a metres, f flattening): closed
// form with one Bowring step, no iteration; within 1e-9 degrees and 1 mm of
// the exact inverse for points within 10 km of the surface. L comes out in
// [0, 2 pi) (east longitudes; 285 degrees for 75 W). The poles give B = +-pi/2
// and L = 0; the centre of the earth has no geodetic position (NaN).
void geocentricToGeodetic(double a, double f, double X, double Y, double Z, double& B, double& L, double& H);

// The conversion settings of one conversion run: the ellipsoid of the old
// (source) and the new (target) system, the heights of their projection
// surfaces, and the one or two seven-parameter sets of the datum chain.
// Loaded by GetMatinh (or GetThamsoHeMoiWGS84) before a run; a plain value the
// caller owns, so two pages or tools never share one.
struct TConversionSettings {
    double BKCu = kWgs84.a;        // old ellipsoid: semi-major axis (metres)
    double DodetCu = kWgs84.f;     // old ellipsoid: flattening f (not 1/f)
    double E2Cu = kWgs84.e2();     // old ellipsoid: e2 = 2f - f^2
    double BKMoi = kWgs84.a;       // new ellipsoid
    double DodetMoi = kWgs84.f;
    double E2Moi = kWgs84.e2();
    double HCCu = 0.0;             // height of the old projection surface (metres)
    double HCMoi = 0.0;            // height of the new projection surface (metres)
    TThamso7 Thamso7;              // first (or only) datum step, rotations in radians
    TThamso7 Thamso7Step2;         // second datum step (VN2000 <-> UTM before 1975)

    // E2Cu and E2Moi from the flattenings.
    void deriveE2()
    {
        E2Cu = 2.0 * DodetCu - DodetCu * DodetCu;
        E2Moi = 2.0 * DodetMoi - DodetMoi * DodetMoi;
    }
    void setOld(const Ellipsoid& e) { BKCu = e.a; DodetCu = e.f; E2Cu = e.e2(); }
    void setNew(const Ellipsoid& e) { BKMoi = e.a; DodetMoi = e.f; E2Moi = e.e2(); }

    // Geodetic (radians, metres) to earth-centred, always on the OLD ellipsoid.
    void BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z) const;
    // Earth-centred to geodetic (radians, metres), always on the NEW ellipsoid.
    void XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H) const;
    // Seven-parameter step with Thamso7.
    void XYZtoXYZ(double X, double Y, double Z, double& x1, double& y1, double& Z1) const;
    // Seven-parameter step with Thamso7Step2.
    void XYZ1toXYZ1(double X, double Y, double Z, double& x1, double& y1, double& Z1) const;

private:
    // The matrices of the two sets, rebuilt when a set has changed since.
    struct Cached {
        TThamso7 set{0, 0, 0, 0, 0, 0, 0};  // K 0: never a real set, so the first use builds
        SevenParameterTransform transform;
    };
    mutable Cached cache1_, cache2_;
    static const SevenParameterTransform& transformFor(const TThamso7& set, Cached& cache);
};

// Names of the two ellipsoids typed as "other system": the texts of the old
// pair (semi-major axis, inverse flattening) and of the new pair. Known
// ellipsoids are recognised by exact equality of both numbers.
void GetTenElipxoit(const QString& bkCu, const QString& dodetCu, const QString& bkMoi, const QString& dodetMoi,
                    QString& oldName, QString& newName);

} // namespace datum
