/*
 * Converts single points between WGS-84 degrees and the plane of one chosen system. Each call
 * picks its route by system_: the projection alone, a datum chain that ends in or starts from the
 * plane, or for HN72 a chain, a local fit and a change of meridian. The chains are built once,
 * while the local fit and its centre carry over from call to call, so resetFit() belongs between a
 * run in one direction and a run in the other.
 */
#include "companion/geodesy.h"

#include "datum/parameter_sets.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/errors.h"

#include <cmath>

namespace companion {

using namespace datum;

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kFitReuse = 2500.0;   // metres, in X or in Y alone

DatumChain chain(const Ellipsoid& from, const Ellipsoid& to, const TThamso7& arcSeconds)
{
    TConversionSettings s;
    s.setOld(from);
    s.setNew(to);
    s.Thamso7 = toRadians(arcSeconds);
    return DatumChain(s, false);
}

TMSetting tm(const Ellipsoid& e, double L0, double K0)
{
    TMSetting t;
    t.a = e.a;
    t.e2 = e.e2();
    t.L0 = L0;
    t.K0 = K0;
    t.dR = 0;
    return t;
}

} // namespace

// The common-point list is held by pointer, so it must outlive this object. Both VN2000 chains
// have WGS-84 as old and new ellipsoid; only their seven parameters shift the point.
TCompanionGeodesy::TCompanionGeodesy(int system, double L0, double K0, const CommonPointList* commonPoints)
    : system_(system), L0_(L0), K0_(K0), points_(commonPoints),
      toVn2000_(chain(kWgs84, kWgs84, wgs84ToVn2000(Vn2000Set::QD05_2007))),
      fromVn2000_(chain(kWgs84, kWgs84, vn2000ToWgs84(Vn2000Set::QD05_2007))),
      toUtm_(chain(kWgs84, kEverest1830, wgs84ToUtm75())), fromUtm_(chain(kEverest1830, kWgs84, utm75ToWgs84()))
{
}

void TCompanionGeodesy::check() const
{
    if (system_ == kKmlHN72 && (!points_ || points_->empty()))
        platform::fail(kHn72NeedsCommonPoints);
}

void TCompanionGeodesy::EnsureLocalFit(double Xf, double Yf, const QString& direction, bool always)
{
    // Both differences must be under the limit: from centre (2300000, 500000), the point (2302400,
    // 502400) reuses the fit, while (2302500, 500000) makes a new one. The direction is not
    // compared.
    if (!always && !(Xc == 0 && Yc == 0) && std::fabs(Xf - Xc) < kFitReuse && std::fabs(Yf - Yc) < kFitReuse)
        return;
    fit_.GetDiemTrung(*points_, Xf, Yf, direction);
    fit_.Danhgiadochinhxac1();
    ++fitsMade;
    // A forced fit leaves the recorded centre as it was.
    if (!always)
        Xc = Xf, Yc = Yf;
}

bool TCompanionGeodesy::BLWGS84toXY(double B, double L, double H, double& X, double& Y, double& H1)
{
    const double b = B * kDeg, l = L * kDeg;
    double h = 0;
    switch (system_) {
    case kKmlWGS84:
        BLtoXY(kWgs84.a, kWgs84.e2(), b, l, L0_, K0_, 0.0, X, Y);
        break;
    case kKmlVN2000:
        toVn2000_.geodeticToPlane(b, l, H, tm(kWgs84, L0_, K0_), X, Y, h);
        break;
    case kKmlHN72: {
        if (!points_ || points_->empty())
            return false;
        // The fit works in the plane of kCommonPointMeridian, so the point is projected there
        // first and moved to L0_ only after the fit, through latitude and longitude on Krasovsky.
        double x2000, y2000, x72, y72, b72, l72;
        toVn2000_.geodeticToPlane(b, l, H, tm(kWgs84, kCommonPointMeridian, kScale6DegreeZone), x2000, y2000, h);
        EnsureLocalFit(x2000, y2000, kVN2000toHN72, false);
        fit_.convert(x2000, y2000, x72, y72);
        XYtoBL(kKrasovsky.a, kKrasovsky.e2(), x72, y72, kCommonPointMeridian, 1.0, 0.0, b72, l72);
        // XYtoBL gives degrees and BLtoXY takes radians, hence the factors. K0_ plays no part
        // here.
        BLtoXY(kKrasovsky.a, kKrasovsky.e2(), b72 * kDeg, l72 * kDeg, L0_, 1.0, 0.0, X, Y);
        break;
    }
    case kKmlUTM1975:
        toUtm_.geodeticToPlane(b, l, H, tm(kEverest1830, L0_, K0_), X, Y, h);
        break;
    default:
        return false;
    }
    // The chain's own height h is dropped.
    H1 = H;
    return true;
}

bool TCompanionGeodesy::XYtoBLWGS84(double X, double Y, double H, double& B, double& L, double& H1)
{
    B = L = 0;
    H1 = H;
    double h = 0;
    switch (system_) {
    case kKmlWGS84:
        XYtoBL(kWgs84.a, kWgs84.e2(), X, Y, L0_, K0_, 0.0, B, L);
        // XYtoBL has already given degrees, so this case must not reach the division below, which
        // serves the chains' radians.
        return true;
    case kKmlVN2000:
        fromVn2000_.planeToGeodetic(X, Y, H, tm(kWgs84, L0_, K0_), B, L, h);
        break;
    case kKmlHN72: {
        if (!points_ || points_->empty())
            return false;
        double b72, l72, x72, y72, x2000, y2000;
        XYtoBL(kKrasovsky.a, kKrasovsky.e2(), X, Y, L0_, 1.0, 0.0, b72, l72);
        BLtoXY(kKrasovsky.a, kKrasovsky.e2(), b72 * kDeg, l72 * kDeg, kCommonPointMeridian, 1.0, 0.0, x72, y72);
        EnsureLocalFit(x72, y72, kHN72toVN2000, false);
        fit_.convert(x72, y72, x2000, y2000);
        fromVn2000_.planeToGeodetic(x2000, y2000, H, tm(kWgs84, kCommonPointMeridian, kScale6DegreeZone), B, L, h);
        break;
    }
    case kKmlUTM1975:
        fromUtm_.planeToGeodetic(X, Y, H, tm(kEverest1830, L0_, K0_), B, L, h);
        break;
    default:
        return false;
    }
    B /= kDeg;
    L /= kDeg;
    // For example, 190 becomes -170.
    if (L > 180)
        L -= 360;
    return true;
}

} // namespace companion
