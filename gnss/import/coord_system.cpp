/*
 * Works out which grid a report's plane coordinates lie on by projecting one point's latitude and
 * longitude and measuring how far the result falls from its northing and easting.
 * DetectCoordSystem drives the sequence: DetectProjection writes its finding into the results, a
 * mismatch goes to the ctx.askCoordSystem callback, and an accepted answer passes through
 * ApplyCoordSystemChoice before GeodeticFromGrid recomputes the points. Scale and meridian must
 * therefore be settled in the results before the recomputation. Stored angles are radians; kDeg
 * converts at the calls that work in degrees.
 */
#include "gnss/import/coord_system.h"

#include "common/angles.h"
#include "gnss/report/geodesy.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace gnss_import {

using gnss_report::TGnssResults;
using gnss_report::TPointGPS;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kWgsA = 6378137.0, kWgsE2 = 0.00669437999014132;
constexpr double kKrA = 6378245.0, kKrE2 = 0.00669342162296594;

// Whole degrees and minutes of an angle, the carry of a rounded 60 minutes
// made before the degrees are an int (a meridian beyond an int read from a
// report stays the largest int, not one more).
void wholeMinutes(double degrees, int* d, int* n)
{
    // 105.9999 degrees shows the carry: whole is 105, the minutes 59.994 round to 60, and the
    // result is 106 degrees 0 minutes instead of 105 degrees 60.
    double whole = std::trunc(degrees);
    double minutes = platform::roundHalfEven((degrees - whole) * 60.0);
    if (minutes >= 60) {
        minutes -= 60;
        whole += 1;
    }
    *d = truncInt(whole);
    *n = truncInt(minutes);
}

double distanceOnGrid(double k0, bool krasovsky, double Xf, double Yf, double B, double L)
{
    // The meridian comes from this same point's easting, so the distance left over mostly tells
    // how well the northing fits. GridXYtoL takes and returns degrees, while BLtoGridXY wants
    // radians.
    const double m = gnss_report::GridXYtoL(Xf, Yf, L / kDeg, krasovsky ? 1.0 : k0);
    double x = 0, y = 0;
    gnss_report::BLtoGridXY(x, y, krasovsky ? kKrA : kWgsA, krasovsky ? kKrE2 : kWgsE2, B, L, m * kDeg, k0);
    return std::hypot(x - Xf, y - Yf);
}

QString zoneText(int degrees, bool english)
{
    return (english ? QStringLiteral("ZONE: ") : QStringLiteral("M\\'DAI: ")) + QString::number(degrees) + QStringLiteral("°");
}

} // namespace

const QString kCoordSystemQuestion =
    QStringLiteral("Tọa độ trắc địa không khớp với tọa độ phẳng, nên không tự nhận hệ tọa độ và múi chiếu được. "
                   "Có nhập lại hệ tọa độ, kinh tuyến trục và múi chiếu mới không ?");

double DetectProjection(TGnssResults& r, double& scale, bool& notMatched, double Xf, double Yf, double B, double L)
{
    static const QStringList hn72{QStringLiteral("HN 1972"), QStringLiteral("HN-1972"), QStringLiteral("HN-72"), QStringLiteral("HN 72"),
                                  QStringLiteral("HN72")};
    const bool gauss = hn72.contains(r.GnssDatumName.toUpper());
    // The name is normalised before the coordinate checks, so even a point that matches nothing
    // leaves one of the two names behind.
    r.GnssDatumName = gauss ? QStringLiteral("HN-72") : QStringLiteral("VN-2000");
    // Coordinates no grid of the earth holds match nothing.
    if (!std::isfinite(Xf) || !std::isfinite(Yf) || !std::isfinite(B) || !std::isfinite(L) || std::fabs(Xf) > 1e8 || std::fabs(Yf) > 1e8
        || std::fabs(B) > kPi / 2 || std::fabs(L) > 4 * kPi) {
        notMatched = !gauss;
        if (gauss)
            scale = 1;
        return 0;
    }
    const double m = gnss_report::GridXYtoL(Xf, Yf, L / kDeg, gauss ? 1.0 : 0.9999);
    if (!std::isfinite(m)) {
        notMatched = !gauss;
        return 0;
    }
    int d = 0, n = 0;
    wholeMinutes(m, &d, &n);
    // Rounding to whole minutes happens here, on the returned meridian; distanceOnGrid works with
    // its own unrounded one, so the rounding cannot spoil the 20 m test.
    const double result = (d + n / 60.0) * kDeg;
    if (gauss) {
        scale = 1;
        notMatched = false;
        return result;
    }
    notMatched = false;
    // The first hit wins, and the scales are far enough apart for 20 m: at a northing of 2,300,000
    // m, 0.9999 and 0.9996 differ by about 690 m.
    if (distanceOnGrid(0.9999, false, Xf, Yf, B, L) < 20)
        scale = 0.9999;
    else if (distanceOnGrid(0.9996, false, Xf, Yf, B, L) < 20)
        scale = 0.9996;
    else if (distanceOnGrid(1.0, true, Xf, Yf, B, L) < 20) {
        scale = 1;
        r.GnssDatumName = QStringLiteral("HN-72");
    } else
        notMatched = true;
    return result;
}

void SetCoordSystemTexts(TGnssResults& r, double scale, double meridian, bool english)
{
    r.GnssZoneText.clear();
    // The scale is compared through its shortest text, so just the exact values 1, 0.9999 and
    // 0.9996 are recognised. Another scale, such as 0.9998, gives VN-2000 with an empty zone text.
    const QString s = platform::formatShortest(scale);
    if (s == QLatin1String("1"))
        r.GnssDatumName = QStringLiteral("HN-72");
    else {
        r.GnssDatumName = QStringLiteral("VN-2000");
        if (s == QLatin1String("0.9999"))
            r.GnssZoneText = zoneText(3, english);
        else if (s == QLatin1String("0.9996"))
            r.GnssZoneText = zoneText(6, english);
    }
    int d = 0, n = 0;
    wholeMinutes(meridian / kDeg, &d, &n);
    // Degrees are padded with spaces to three places and minutes below 10 get a zero, so 105 and 5
    // give "105° 05'".
    r.GnssMeridianText = QStringLiteral("%1°%2'").arg(d, 3).arg(n < 10 ? QStringLiteral(" 0%1").arg(n) : QStringLiteral(" %1").arg(n));
}

void ApplyCoordSystemChoice(TGnssResults& r, const TCoordSystemChoice& c, bool english)
{
    if (c.datum == 1) {
        r.GnssDatumName = QStringLiteral("HN-72");
        r.GnssScaleFactor = 1;
    } else {
        r.GnssDatumName = QStringLiteral("VN-2000");
        r.GnssZoneText = zoneText(c.zone == 1 ? 6 : 3, english);
        r.GnssScaleFactor = c.zone == 1 ? 0.9996 : 0.9999;
    }
    const QString deg = c.degrees.trimmed(), min = c.minutes.trimmed();
    const int d = int(platform::parseInt(deg)), m = int(platform::parseInt(min));
    r.GnssCentralMeridian = (d + m / 60.0) * kDeg;
    // The text is built from the typed digits, not from the parsed numbers: "99" and "5" become
    // "099\'B005'".
    r.GnssMeridianText = (deg.size() == 2 ? QStringLiteral("0") + deg : deg) + QStringLiteral("\\'B0")
                         + (min.size() == 1 ? QStringLiteral("0") + min : min) + QStringLiteral("'");
}

QString DmsRtfText(const QString& d, const QString& m, const QString& s)
{
    return d + QStringLiteral("\\'B0 ") + m + QStringLiteral("' ") + s + QStringLiteral("\"");
}

QString RadToDmsRtfText(double radians, int decimals)
{
    QString d, m, s;
    RadToDmsTexts(radians, decimals, &d, &m, &s);
    return DmsRtfText(d, m, s);
}

TPointGPS* PointForRow(TGnssResults& r, int row, const QString& name)
{
    if (!r.ListPointGPS)
        return nullptr;
    auto& P = *r.ListPointGPS;
    // The row is just a hint and the name decides. The returned pointer leads into the list
    // itself, so adding points to the list can invalidate it.
    if (row >= 0 && row < int(P.size()) && P[size_t(row)].T1 == name)
        return &P[size_t(row)];
    for (TPointGPS& q : P)
        if (q.T1 == name)
            return &q;
    return nullptr;
}

bool GeodeticFromGrid(TPointGPS& p, double scale, double meridian, bool krasovsky, int decimals)
{
    if (gnss_report::isMissing(p.Xf) || gnss_report::isMissing(p.Yf) || !std::isfinite(p.Xf) || !std::isfinite(p.Yf)
        || std::fabs(p.Xf) > 1e8 || std::fabs(p.Yf) > 1e8)
        return false;
    double B = 0, L = 0;
    gnss_report::GridXYtoBL(krasovsky ? kKrA : kWgsA, krasovsky ? kKrE2 : kWgsE2, p.Xf, p.Yf, meridian, scale, B, L);
    // Nothing has been written to the point yet, which is what leaves it unchanged on failure.
    if (!std::isfinite(B) || !std::isfinite(L))
        return false;
    // GridXYtoBL takes the meridian in radians but hands back B and L in degrees.
    p.B = B * kDeg;
    p.L = L * kDeg;
    p.SB = RadToDmsRtfText(p.B, decimals);
    p.SL = RadToDmsRtfText(p.L, decimals);
    return true;
}

int FirstPointWithBothKinds(const TGnssResults& r)
{
    if (!r.ListPointGPS)
        return -1;
    for (size_t i = 0; i < r.ListPointGPS->size(); ++i) {
        const TPointGPS& p = (*r.ListPointGPS)[i];
        // Both grid values at 0 count as absent, as do B and L both at 0; a single 0 does not.
        const bool grid = !gnss_report::isMissing(p.Xf) && !gnss_report::isMissing(p.Yf) && (p.Xf != 0 || p.Yf != 0);
        const bool geodetic = p.B != 0 || p.L != 0;
        if (grid && geodetic)
            return int(i);
    }
    return -1;
}

bool DetectCoordSystem(TReaderContext& ctx, TGnssResults& r, int index, bool withXyz)
{
    if (!r.ListPointGPS || index < 0 || index >= int(r.ListPointGPS->size()))
        return false;
    const TPointGPS& p = (*r.ListPointGPS)[size_t(index)];
    bool notMatched = false;
    // The scale is passed by reference, so a match updates the results directly. Returning false
    // after a match means that no question was needed, not that detection failed.
    r.GnssCentralMeridian = DetectProjection(r, r.GnssScaleFactor, notMatched, p.Xf, p.Yf, p.B, p.L);
    if (!notMatched)
        return false;
    TCoordSystemChoice choice;
    choice.label = kCoordSystemQuestion;
    const double deg = r.GnssCentralMeridian / kDeg;
    const int d = truncInt(deg);
    // The boxes start with the meridian found from the easting, so 105.5 degrees is offered as
    // "105" and "30".
    choice.degrees = QString::number(d);
    choice.minutes = QString::number(truncInt(platform::roundHalfEven((deg - d) * 60.0)));
    // Without a callback, or when the question is declined, the detected meridian and normalised
    // datum name stay in the results and the points are not touched.
    if (!ctx.askCoordSystem || !ctx.askCoordSystem(choice))
        return false;
    ApplyCoordSystemChoice(r, choice, ctx.o.english());
    const bool hn72 = choice.datum == 1;
    // GeodeticFromGrid must stay on the left of the && because it does the recomputation for each
    // point even when withXyz is false. A point it rejects also keeps its old X, Y and Z.
    for (TPointGPS& q : *r.ListPointGPS)
        if (GeodeticFromGrid(q, hn72 ? 1.0 : r.GnssScaleFactor, r.GnssCentralMeridian, hn72, ctx.o.GnssDecimalsLatLon) && withXyz)
            gnss_report::BLHtoXYZ(q.B, q.L, q.H, q.X, q.Y, q.Z);
    return true;
}

} // namespace gnss_import
