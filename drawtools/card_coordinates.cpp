/*
 * Converts one plane point into the texts of a coordinate card: latitude, longitude and plane
 * values in its own system, and the same in WGS-84 with UTM. SetProjection must run first, as it
 * sets the ellipsoid, central meridian and scale that ChuyenToado unprojects with. From there each
 * system takes its own route to WGS-84, and HN72 goes through a local fit on common points. That
 * fit is kept between calls and reused for nearby points.
 */
#include "drawtools/card_coordinates.h"

#include "common/angles.h"
#include "datum/geodesy.h"
#include "datum/parameter_sets.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace drawtools {

namespace {

// 105 degrees in radians, the meridian on which the HN72 fit works.
constexpr double kMeridian105 = 1.83259571459405;

QString f3(double v) { return QString::number(v, 'f', 3); }

// Geodetic on one ellipsoid to WGS-84 through a seven-parameter set, height kept.
void toWgs84(const datum::Ellipsoid& from, const datum::TThamso7& arcSeconds, double B, double L, double H, double& B1,
             double& L1)
{
    double X, Y, Z, x, y, z, H1;
    datum::geodeticToGeocentric(from.a, from.e2(), B, L, H, X, Y, Z);
    datum::SevenParameterTransform(datum::toRadians(arcSeconds)).apply(X, Y, Z, x, y, z);
    datum::geocentricToGeodetic(datum::kWgs84.a, datum::kWgs84.f, x, y, z, B1, L1, H1);
}

} // namespace

const QStringList& cardSystemNames()
{
    static const QStringList names{QStringLiteral("VN2000"), QStringLiteral("WGS-84"), QStringLiteral(" HN72"),
                                   QStringLiteral("UTM trước 75")};
    return names;
}

// Splits the absolute value and puts the sign in front, since -0.5 has 0 whole degrees and would
// otherwise lose its minus.
QString cardDegreeText(double degrees, bool latitude)
{
    int D = 0, M = 0;
    double S = 0;
    DegToDms(std::fabs(degrees), &D, &M, &S);
    const QString sign = degrees < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(D) + QStringLiteral("° ") + QString::number(M) + QStringLiteral("' ") +
           QString::number(S, 'f', 2).rightJustified(2) + (latitude ? QStringLiteral("\"N") : QStringLiteral("\"E"));
}

// Wraps the longitude into -180 up to but not including 180, for input from -180 up. Longitude
// 105.8 gives trunc(285.8 / 6) + 1 = zone 48 with central meridian 6 * 48 - 183 = 105 degrees; 180
// wraps to -180 and falls in zone 1. The meridian is returned in radians.
int UTMZone(double lon, double& centralMeridian)
{
    const double ln = (lon + 180) - 360 * std::trunc((lon + 180) / 360) - 180;
    const int zone = int(std::trunc((ln + 180) / 6)) + 1;
    centralMeridian = (6.0 * zone - 183) * M_PI / 180;
    return zone;
}

// A degree or minute box that does not read counts as 0; "105" and "45" give 105.75 degrees, held
// in radians. The common points are kept by pointer, not copied, so the caller's list must outlive
// the use of this projection.
void CardProjection::SetProjection(int system, int zone, const QString& degrees, const QString& minutes,
                                   const datum::CommonPointList* commonPoints)
{
    system_ = system;
    bool okD = false, okM = false;
    const double d = double(platform::parseInt(degrees.trimmed(), &okD));
    const double m = platform::parseDouble(minutes.trimmed(), &okM);
    L0 = ((okD ? d : 0) + (okM ? m : 0) / 60) * M_PI / 180;
    Heso = 0.9999;
    points_ = nullptr;
    if (system == kCardHN72) {
        Heso = 1;
        BK = datum::kKrasovsky.a;
        FF = datum::kKrasovsky.f;
        // Zero in both marks that no fit exists yet, so the next HN72 point makes a new one from
        // the list given here.
        LastFitX = LastFitY = 0;
        EllipsoidName = QStringLiteral("KRASOVSKY");
        points_ = commonPoints && !commonPoints->empty() ? commonPoints : nullptr;
        if (points_)
            index_ = datum::CommonPointIndex(*points_, false);
    } else {
        EllipsoidName = QStringLiteral("WGS-84");
        Heso = zone == 1 ? 0.9996 : 0.9999;
        const datum::Ellipsoid e = system == kCardUTM1975 ? datum::kEverest1830 : datum::kWgs84;
        BK = e.a;
        FF = e.f;
    }
    // First eccentricity squared from the flattening: e² = 2f - f².
    EE = 2 * FF - FF * FF;
}

TCardCoordinates CardProjection::ChuyenToado(double X, double Y, double H)
{
    TCardCoordinates c;
    double Bd, Ld;
    datum::XYtoBL(BK, EE, X, Y, L0, Heso, 0, Bd, Ld);
    c.sBL = cardDegreeText(Bd, true);
    c.sLL = cardDegreeText(Ld, false);
    c.sXL = f3(X);
    c.sYL = f3(Y);
    c.Zone = 48;
    if (system_ == kCardWGS84) {
        // The input is already WGS-84, so its texts are repeated unchanged, without the UTM
        // heading, and Zone keeps the 48 set above.
        c.sBW = c.sBL, c.sLW = c.sLL, c.sXW = c.sXL, c.sYW = c.sYL;
        return c;
    }
    double B = Bd * M_PI / 180, L = Ld * M_PI / 180, B1 = 0, L1 = 0;
    const datum::TThamso7 vn = datum::vn2000ToWgs84(datum::Vn2000Set::QD05_2007);
    switch (system_) {
    case kCardVN2000:
        toWgs84(datum::kWgs84, vn, B, L, H, B1, L1);
        break;
    case kCardUTM1975:
        // The plane point was unprojected on Everest 1830: the geocentric step is Everest's too.
        toWgs84(datum::kEverest1830, datum::utm75ToWgs84(), B, L, H, B1, L1);
        break;
    default: {
        // HN72 reaches WGS-84 only through common points; without them the WGS-84 texts stay empty
        // and wgsKnown tells the caller why.
        if (!points_) {
            c.wgsKnown = false;
            c.sBW = c.sLW = c.sXW = c.sYW = QString();
            return c;
        }
        double Xh, Yh;
        // Moves the point to meridian 105 with scale 1, whatever central meridian was entered, so
        // the fit and its distance test share one plane.
        datum::BLtoXY(BK, EE, B, L, kMeridian105, 1, 0, Xh, Yh);
        // Distance is measured from the point where the last fit was made, not from the last one
        // converted, so many small steps still lead to a new fit. A move of 1000 in X and 2600 in
        // Y refits, because either axis reaching 2500 is enough.
        if ((LastFitX == 0 && LastFitY == 0) || std::fabs(Xh - LastFitX) >= 2500 || std::fabs(Yh - LastFitY) >= 2500) {
            LastFitX = Xh, LastFitY = Yh;
            datum::GetDiemTrungIndexed(fit_, *points_, index_, Xh, Yh, datum::kHN72toVN2000);
            fit_.Danhgiadochinhxac1();
            ++fitsMade;
        }
        double Xv, Yv;
        fit_.convert(Xh, Yh, Xv, Yv);
        // The fitted plane values are VN2000 on the same meridian with scale 0.9996; from here the
        // point follows the VN2000 route.
        datum::XYtoBL(datum::kWgs84.a, datum::kWgs84.e2(), Xv, Yv, kMeridian105, 0.9996, 0, Bd, Ld);
        toWgs84(datum::kWgs84, vn, Bd * M_PI / 180, Ld * M_PI / 180, H, B1, L1);
        break;
    }
    }
    c.sBW = cardDegreeText(B1 * 180 / M_PI, true);
    c.sLW = cardDegreeText(L1 * 180 / M_PI, false);
    double lambda0;
    // The zone comes from the converted WGS-84 longitude, not from the meridian entered for the
    // input.
    c.Zone = UTMZone(L1 * 180 / M_PI, lambda0);
    double Xu, Yu;
    datum::BLtoXY(datum::kWgs84.a, datum::kWgs84.e2(), B1, L1, lambda0, 0.9996, 0, Xu, Yu);
    // The small addition keeps a meridian that comes back from radians as 104.999... from being
    // cut to 104.
    const QString cm = QString::number(int(std::trunc(lambda0 * 180 / M_PI + 1e-9))) + QStringLiteral("° 00'");
    if (B1 > 0)
        c.sBW = QStringLiteral("(UTM-%1North/CM:%2)  (").arg(c.Zone).arg(cm) + c.sBW;
    else
        c.sBW = QStringLiteral("(UTM-%1 South/CM:%2) (").arg(c.Zone).arg(cm) + c.sBW;
    c.sXW = f3(Xu);
    c.sYW = f3(Yu);
    return c;
}

} // namespace drawtools
