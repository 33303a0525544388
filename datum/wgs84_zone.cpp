/*
 * Finds the WGS-84 zone of an old-system plane point by turning it into a longitude and passing
 * that to GetL0. A WGS-84 point needs only the inverse projection, a VN2000 or UTM1975 point also
 * the shift through geocentric coordinates, and an HN72 point first the local fit.
 */
#include "datum/wgs84_zone.h"

#include "datum/plane_scaling.h"
#include "datum/projection/transverse_mercator.h"
#include "datum/zones.h"

namespace datum {

std::optional<double> GetL0XY(double X, double Y, int Id, int oldSystem, const TConversionSettings& s,
                              const TCaseCode& code, const CommonPointList& points)
{
    double B, L, H;
    double Xc, Yc, Zc, x1, y1, z1;
    switch (oldSystem) {
    case kSystemWGS84:
        XYtoBL(s.BKCu, s.E2Cu, X, Y, code.L0, code.Heso, s.HCCu, B, L);
        return GetL0(L, Id);
    case kSystemVN2000:
    case kSystemUTM1975:
        XYtoBL(s.BKCu, s.E2Cu, X, Y, code.L0, code.Heso, s.HCCu, B, L);
        // XYtoBL yields degrees while the geocentric steps work in radians, hence the factors
        // before and after; the height is taken as 0.
        s.BLHtoXYZ(B * kRadiansPerDegree, L * kRadiansPerDegree, 0.0, Xc, Yc, Zc);
        s.XYZtoXYZ(Xc, Yc, Zc, x1, y1, z1);
        s.XYZtoBLH(x1, y1, z1, B, L, H);
        return GetL0(L * kDegreesPerRadian, Id);
    case kSystemHN72: {
        double x = X, y = Y;
        if (s.HCCu != 0.0)
            ChuyenToado2Dcamui(0, kFalseEasting, X, Y, s.BKCu + s.HCCu, -s.HCCu, x, y);
        TLocalFit local;
        double xr, yr, Xv, Yv;
        try {
            local.XacdinhesoVN2000HN72(points, x, y, code.L0, code.Heso, true, kHN72toVN2000, xr, yr);
        } catch (const platform::Failure&) {
            return std::nullopt;
        }
        local.convert(xr, yr, Xv, Yv);
        // The fitted point lies in the new side's plane, so the ellipsoid and meridian of the old
        // side no longer apply.
        XYtoBL(s.BKMoi, s.E2Moi, Xv, Yv, kCommonPointMeridian, kScale6DegreeZone, 0.0, B, L);
        geodeticToGeocentric(s.BKMoi, s.E2Moi, B * kRadiansPerDegree, L * kRadiansPerDegree, 0.0, Xc, Yc, Zc);
        s.XYZtoXYZ(Xc, Yc, Zc, x1, y1, z1);
        s.XYZtoBLH(x1, y1, z1, B, L, H);
        return GetL0(L * kDegreesPerRadian, Id);
    }
    default:
        return std::nullopt;
    }
}

} // namespace datum
