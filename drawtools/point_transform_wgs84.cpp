/*
 * Converts points between the drawing's plane system and WGS-84 by chaining projection, datum
 * shift and, for HN72, a local fit in the plane. Each direction switches on `system` and runs the
 * steps in opposite order. The projection inverse, XYtoBL, gives degrees while BLtoXY and shift
 * work in radians, so the factor kDeg appears wherever one feeds the other. The HN72 path keeps
 * state between calls: refit reuses the last local fit until a point lies too far from it, and
 * reset() clears that for a new job.
 */
#include "drawtools/point_transform_wgs84.h"

#include "datum/common_points.h"
#include "datum/geodesy.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/errors.h"

#include <cmath>

namespace drawtools {

using namespace datum;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kL105 = 1.83259571459405;

const Ellipsoid& everest() { return kEverest1830; }

const SevenParameterTransform& vn2000ToWgs84()
{
    static const SevenParameterTransform t(
        toRadians(TThamso7{-191.90441429, -39.30318279, -111.45032835, -0.00928836, 0.01975479, -0.00427372, 1.000000252906278}));
    return t;
}
// The reverse of the set above: six values change sign and the last is the reciprocal,
// 1.000000252906278 * 0.999999747093722 being 1 to about 1e-13.
const SevenParameterTransform& wgs84ToVn2000()
{
    static const SevenParameterTransform t(
        toRadians(TThamso7{191.90441429, 39.30318279, 111.45032835, 0.00928836, -0.01975479, 0.00427372, 0.999999747093722}));
    return t;
}
const SevenParameterTransform& indianToWgs84()
{
    // No toRadians here: the three rotations are zero, so there is nothing to convert.
    static const SevenParameterTransform t(TThamso7{198, 881, 317, 0, 0, 0, 1});
    return t;
}
const SevenParameterTransform& wgs84ToIndian()
{
    static const SevenParameterTransform t(TThamso7{-198, -881, -317, 0, 0, 0, 1});
    return t;
}

// Geodetic (radians) on `from` shifted to geodetic on `to` (radians).
void shift(const Ellipsoid& from, const SevenParameterTransform& t, const Ellipsoid& to, double B, double L, double H,
           double& B1, double& L1)
{
    // The height computed on the target ellipsoid stays in `h` and is dropped; callers pass the
    // original height through.
    double X = 0, Y = 0, Z = 0, x = 0, y = 0, z = 0, h = 0;
    geodeticToGeocentric(from.a, from.e2(), B, L, H, X, Y, Z);
    t.apply(X, Y, Z, x, y, z);
    geocentricToGeodetic(to.a, to.f, x, y, z, B1, L1, h);
}

} // namespace

void TKmlTransform::check() const
{
    if (system == KmlSystem::HN72 && (!commonPoints || commonPoints->empty()))
        platform::fail(kHn72WithoutCommonPoints);
    if (system == KmlSystem::ByCommonPoints && (!fit || fit->FitPointCount < 2))
        platform::fail(kTooFewCommonPoints);
}

void TKmlTransform::refit(double x, double y, const QString& direction)
{
    // A centre of (0, 0) means no fit yet. Otherwise the fit holds while both offsets stay under
    // 2500: from a centre at x 2300000, a point at 2302400 reuses it and one at 2302500 makes a
    // new one. The direction takes no part in the test, so reset() belongs between jobs of
    // opposite directions. Callers must have checked that commonPoints is set.
    if ((localX_ == 0 && localY_ == 0) || std::fabs(x - localX_) >= 2500 || std::fabs(y - localY_) >= 2500) {
        localX_ = x;
        localY_ = y;
        local_.GetDiemTrung(*commonPoints, x, y, direction);
        local_.Danhgiadochinhxac1();
        ++fits_;
    }
}

bool TKmlTransform::DrawingToWgs84(double Z, double X, double Y, double& B, double& L, double& H)
{
    B = L = 0;
    H = Z;
    double b = 0, l = 0;  // degrees
    switch (system) {
    case KmlSystem::VN2000:
        XYtoBL(kWgs84.a, kWgs84.e2(), Y, X, L0, Heso, 0.0, b, l);
        shift(kWgs84, vn2000ToWgs84(), kWgs84, b * kDeg, l * kDeg, Z, B, L);
        break;
    case KmlSystem::WGS84:
        // B and L are already degrees here, so this case returns before the division at the end.
        XYtoBL(kWgs84.a, kWgs84.e2(), Y, X, L0, Heso, 0.0, B, L);
        return true;
    // The local fit works in the plane of the 105 degree meridian, so the point is first
    // reprojected from the drawing's own meridian L0 to kL105, fitted there to VN2000, and only
    // then turned into latitude and longitude and shifted.
    case KmlSystem::HN72: {
        if (!commonPoints || commonPoints->empty())
            return false;
        XYtoBL(kKrasovsky.a, kKrasovsky.e2(), Y, X, L0, 1.0, 0.0, b, l);
        double x72 = 0, y72 = 0, x2000 = 0, y2000 = 0;
        BLtoXY(kKrasovsky.a, kKrasovsky.e2(), b * kDeg, l * kDeg, kL105, 1.0, 0.0, x72, y72);
        refit(x72, y72, kHN72toVN2000);
        local_.convert(x72, y72, x2000, y2000);
        XYtoBL(kWgs84.a, kWgs84.e2(), x2000, y2000, kL105, kScale6DegreeZone, 0.0, b, l);
        shift(kWgs84, vn2000ToWgs84(), kWgs84, b * kDeg, l * kDeg, Z, B, L);
        break;
    }
    case KmlSystem::UTM1975:
        XYtoBL(everest().a, everest().e2(), Y, X, L0, Heso, 0.0, b, l);
        shift(everest(), indianToWgs84(), kWgs84, b * kDeg, l * kDeg, Z, B, L);
        break;
    case KmlSystem::ByCommonPoints:
        if (!fit)
            return false;
        XYHtoBLH(*fit, model, Y, X, Z, B, L, H);
        return true;
    }
    // Radians to degrees directly: no rounding through minutes and seconds.
    B /= kDeg;
    L /= kDeg;
    return true;
}

bool TKmlTransform::Wgs84ToDrawing(double H, double B, double L, double& north, double& east, double& H1)
{
    H1 = H;
    const double b = B * kDeg, l = L * kDeg;
    double b1 = 0, l1 = 0;  // radians
    switch (system) {
    case KmlSystem::VN2000:
        shift(kWgs84, wgs84ToVn2000(), kWgs84, b, l, H, b1, l1);
        BLtoXY(kWgs84.a, kWgs84.e2(), b1, l1, L0, Heso, 0.0, north, east);
        return true;
    case KmlSystem::WGS84:
        BLtoXY(kWgs84.a, kWgs84.e2(), b, l, L0, Heso, 0.0, north, east);
        return true;
    case KmlSystem::HN72: {
        if (!commonPoints || commonPoints->empty())
            return false;
        shift(kWgs84, wgs84ToVn2000(), kWgs84, b, l, H, b1, l1);
        double x2000 = 0, y2000 = 0, x72 = 0, y72 = 0, b72 = 0, l72 = 0;
        BLtoXY(kWgs84.a, kWgs84.e2(), b1, l1, kL105, kScale6DegreeZone, 0.0, x2000, y2000);
        // The fit is centred on the VN2000 point, the input side of this direction; DrawingToWgs84
        // centres it on the HN72 point instead.
        refit(x2000, y2000, kVN2000toHN72);
        local_.convert(x2000, y2000, x72, y72);
        XYtoBL(kKrasovsky.a, kKrasovsky.e2(), x72, y72, kL105, 1.0, 0.0, b72, l72);
        BLtoXY(kKrasovsky.a, kKrasovsky.e2(), b72 * kDeg, l72 * kDeg, L0, 1.0, 0.0, north, east);
        return true;
    }
    case KmlSystem::UTM1975:
        shift(kWgs84, wgs84ToIndian(), everest(), b, l, H, b1, l1);
        BLtoXY(everest().a, everest().e2(), b1, l1, L0, Heso, 0.0, north, east);
        return true;
    // This system is converted one way only, from drawing to WGS-84.
    case KmlSystem::ByCommonPoints:
        return false;
    }
    return false;
}

} // namespace drawtools
