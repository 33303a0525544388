/*
 * Computes baseline length and azimuth, splits azimuths into degrees, minutes and seconds, and
 * turns the meridian boxes into projection values. GetDistance works in long double from radians
 * and hands back degrees, the unit SplitAzimuth takes. Gocphuongvi and Gocpvi1 both go through
 * SplitAzimuth, so the carry at 60 is written once. SetZoneSettings stands apart and fills a zone
 * the caller owns. No function keeps state between calls.
 */
#include "gnss/report/xyh_geodesy.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace gnss_report {

namespace {

using real = long double;

constexpr real kB = 6356752.314245L;            // WGS-84 semi-minor axis (m)
constexpr real kE2 = 0.00669437999014132L;      // first eccentricity squared
constexpr real kEp2 = 0.00673949674227643L;     // second eccentricity squared
constexpr real kPi = 3.141592653589793238462643383279502884L;

// Lifts the negative half of atan2's range by a full turn, so -90 degrees becomes 270 and two
// azimuths can be averaged on one scale.
real direction(real sinePart, real cosinePart)
{
    real a = std::atan2(sinePart, cosinePart);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// The leading digits of a text as a number (0 when none), as the minute box
// is read.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int n = 0;
    bool dot = false;
    // A sign counts in first place alone and a second dot ends the scan: "30'" is read as 30 and
    // "1.5.2" as 1.5.
    while (n < t.size() && (t[n].isDigit() || (!dot && t[n] == u'.') || (n == 0 && (t[n] == u'-' || t[n] == u'+')))) {
        if (t[n] == u'.')
            dot = true;
        ++n;
    }
    bool ok = false;
    const double v = platform::parseDouble(t.left(n), &ok);
    return ok ? v : 0.0;
}

} // namespace

bool GetDistance(double B1, double L1, double H1, double B2, double L2, double H2, double& length, double& azimuth)
{
    // Cleared first, so the early return of an unsettled iteration leaves both results at 0.
    length = 0;
    azimuth = 0;
    const real e2 = kE2, e4 = e2 * e2, e6 = e4 * e2;
    const real w1 = std::sqrt(1 - e2 * std::sin(real(B1)) * std::sin(real(B1)));
    const real w2 = std::sqrt(1 - e2 * std::sin(real(B2)) * std::sin(real(B2)));
    // Sine and cosine of the reduced latitude. Dividing both by w keeps the sum of their squares
    // at 1, which the spherical formulas below rely on.
    const real sinU1 = std::sin(real(B1)) * std::sqrt(1 - e2) / w1, cosU1 = std::cos(real(B1)) / w1;
    const real sinU2 = std::sin(real(B2)) * std::sqrt(1 - e2) / w2, cosU2 = std::cos(real(B2)) / w2;
    const real L = real(L2) - real(L1);
    // The longitude difference on the auxiliary sphere starts as the ellipsoidal one and is
    // corrected on each pass; it is not known beforehand because the correction depends on the
    // azimuth and arc it produces.
    real lambda = L, previous = 0;
    real A1 = 0, sigma = 0, sinSigma = 0, cosSigma = 0, c = 0, x = 0;
    bool settled = false;
    for (int pass = 1; pass < 100; ++pass) {
        const real p = cosU2 * std::sin(lambda);
        const real q = cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda);
        A1 = direction(p, q);
        sinSigma = p * std::sin(A1) + q * std::cos(A1);
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * std::cos(lambda);
        sigma = std::atan2(sinSigma, cosSigma);
        const real sinAlpha = cosU1 * std::sin(A1);
        // The squared cosine of the azimuth at which the geodesic crosses the equator: 0 along the
        // equator, 1 along a meridian.
        c = 1 - sinAlpha * sinAlpha;
        x = 2 * sinU1 * sinU2 - c * cosSigma;
        const real c1 = e2 / 2 + e4 / 8 + e6 / 16 - (e4 / 16 + e6 / 16) * c + (3 * e6 / 128) * c * c;
        // The x term is of order cos^2(alpha) itself, so its coefficient is
        // divided by it; on an equatorial line (c = 0) x is 0 as well.
        const real c2 = c > 0 ? 2 * ((e4 / 32 + e6 / 32) * c - (e6 / 64) * c * c) / c : 0;
        const real delta = sinAlpha * (c1 * sigma - c2 * x * sinSigma);
        lambda = L + delta;
        // Compares successive corrections, not lambda itself. Ends with the same latitude and
        // longitude give a zero correction and settle on the first pass.
        if (std::fabs(delta - previous) <= 1e-18L) {
            settled = true;
            break;
        }
        previous = delta;
    }
    if (!settled)
        return false;
    const real u2 = kEp2 * c, u4 = u2 * u2, u6 = u4 * u2;
    // Only the length scales with the height, since the iteration uses e2 alone. A mean height of
    // 100 m lengthens a 10 km line by about 0.157 m and leaves the azimuth as it was.
    const real b = kB + (real(H1) + real(H2)) / 2;
    const real K1 = b * (1 + u2 / 4 - 3 * u4 / 64 + 5 * u6 / 256);
    // K2 and K3 are divided by c and its square because x and y shrink at those rates; the test on
    // c avoids 0/0 on an equatorial line.
    const real K2 = c > 0 ? 2 * b * (u2 / 8 - u4 / 32 + 15 * u6 / 1024) / c : 0;
    const real K3 = c > 0 ? 2 * b * (u4 / 128 - 3 * u6 / 512) / (c * c) : 0;
    const real y = (c * c - 2 * x * x) * cosSigma;
    length = double(K1 * sigma + (K2 * x + K3 * y) * sinSigma);
    // The azimuth at the far end in the same direction of travel, so it needs no half turn before
    // averaging.
    const real A2 = direction(cosU1 * std::sin(lambda), cosU1 * sinU2 * std::cos(lambda) - sinU1 * cosU2);
    // For 359.9 and 0.3 degrees the plain mean is 180.1; the half turn below brings it to 0.1.
    real mean = (A1 + A2) / 2;
    // Azimuths either side of north: their mean lies on the north side.
    if (std::fabs(A1 - A2) > kPi)
        mean = std::fmod(mean + kPi, 2 * kPi);
    azimuth = double(mean * 180 / kPi);
    return true;
}

// Splits the absolute value and puts the sign back on each part, so degrees() adds up for negative
// input too: -1.5 becomes -1 and -30.
TDmsParts SplitAzimuth(double degrees, int decimals)
{
    TDmsParts t;
    const double sign = degrees < 0 ? -1 : 1;
    const double a = std::fabs(degrees);
    t.d = int(std::trunc(a));
    const double minutes = (a - t.d) * 60;
    t.p = int(std::trunc(minutes));
    t.g = platform::roundHalfEven((minutes - t.p) * 60, decimals);
    // Rounding can produce a full 60: 10 degrees 59 minutes 59.999 seconds at two decimals becomes
    // 11 0 0. Seconds must carry before minutes, since that carry may fill the minutes.
    if (t.g >= 60) {
        t.g -= 60;
        t.g = platform::roundHalfEven(t.g, decimals);
        ++t.p;
    }
    if (t.p >= 60) {
        t.p -= 60;
        ++t.d;
    }
    if (sign < 0) {
        t.d = -t.d;
        t.p = -t.p;
        t.g = -t.g;
    }
    return t;
}

void Gocphuongvi(double A1, double A2, int decimals, TDmsParts& a1, TDmsParts& a2, double& difference)
{
    a1 = SplitAzimuth(A1, decimals);
    a2 = SplitAzimuth(A2, decimals);
    // Taken from the rounded parts so that it agrees with the two azimuths as shown; the last
    // rounding removes the noise of the decimal degrees.
    difference = platform::roundHalfEven((a2.degrees() - a1.degrees()) * 3600, decimals);
}

QString Gocpvi1(double degrees)
{
    TDmsParts t = SplitAzimuth(degrees, 2);
    if (t.d == 360 && t.p == 0 && t.g == 0) // an azimuth a hair below 360 degrees
        t.d = 0;
    const QString minutes = QString::number(std::abs(t.p)).rightJustified(2, u'0');
    QString seconds = platform::formatFixed(std::fabs(t.g), 2);
    // Pads the whole part to two digits, so 7.3 seconds reads "07.30".
    if (std::fabs(t.g) < 10)
        seconds.prepend(u'0');
    return QString::number(t.d) + u' ' + minutes + u' ' + seconds;
}

void SetZoneSettings(const QString& degreesText, const QString& minutesText, int zoneItem, bool english, TXyhZone& zone)
{
    bool ok = false;
    const int degrees = int(platform::parseInt(degreesText.trimmed(), &ok));
    const double minutes = leadingNumber(minutesText);
    // 105 and 30 give 105.5 degrees, about 1.84132 radians. A degree text that cannot be read
    // counts as 0.
    zone.XYHCentralMeridian = (minutes / 60.0 + (ok ? degrees : 0)) * double(kPi) / 180.0;
    // Set before the choice is looked at, so a 0.9996 left in the zone by an earlier call does not
    // survive a change of item.
    zone.XYHScaleFactor = 0.9999;
    zone.GnssDatumName = QStringLiteral("VN-2000");
    zone.GnssMeridianTextXYH = degreesText.trimmed() + QStringLiteral("°") + minutesText.trimmed() + u'\'';
    if (zoneItem == 0)
        zone.GnssZoneTextXYH = english ? QStringLiteral("ZONE: 3°") : QStringLiteral("MÚI: 3°");
    else if (zoneItem == 1) {
        zone.XYHScaleFactor = 0.9996;
        zone.GnssZoneTextXYH = english ? QStringLiteral("ZONE: 6°") : QStringLiteral("MÚI: 6°");
    }
}

} // namespace gnss_report
