#pragma once
// The geodesy of the report from coordinates: the ellipsoidal length and mean
// azimuth of a baseline, the azimuth texts of its tables, and the projection
// the coordinate table is in.
//
// Conventions: B latitude and L longitude in radians, H ellipsoidal height in
// metres; azimuths in decimal degrees from north towards east.

#include <QString>

namespace gnss_report {

// GetDistance: the length (m) between (B1, L1, H1) and (B2, L2, H2) on the
// WGS-84 ellipsoid whose semi-minor axis is raised by the mean height, and
// `azimuth` (degrees, [0, 360)) the mean of the forward azimuths at both ends.
// An iterative inverse solution (Bessel-Helmert series to e^6); within 0.1 mm
// of the exact geodesic for GNSS baselines up to 50 km. False, with length and
// azimuth 0, when the iteration does not settle (never for points less than
// a few thousand kilometres apart).
bool GetDistance(double B1, double L1, double H1, double B2, double L2, double H2, double& length, double& azimuth);

// One azimuth as whole degrees, whole minutes and seconds rounded to
// `decimals`, carried so that the seconds stay below 60 and the minutes
// below 60.
struct TDmsParts {
    int d = 0, p = 0;
    double g = 0;
    double degrees() const { return d + p / 60.0 + g / 3600.0; }
};
TDmsParts SplitAzimuth(double degrees, int decimals);

// Gocphuongvi: both azimuths split as above, and `difference` the rounded A2
// minus the rounded A1 in arc seconds.
void Gocphuongvi(double A1, double A2, int decimals, TDmsParts& a1, TDmsParts& a2, double& difference);

// Gocpvi1: "D MM SS.ss" (seconds with two decimals, carried at 60).
QString Gocpvi1(double degrees);

// The projection and report texts the form's meridian group gives.
struct TXyhZone {
    double XYHCentralMeridian = 0;   // radians
    double XYHScaleFactor = 0.9999;
    QString GnssDatumName;
    QString GnssMeridianTextXYH;     // "105°00'"
    QString GnssZoneTextXYH;         // "MÚI: 3°", "ZONE: 6°"
};
// SetZoneSettings: degrees and minutes are the trimmed texts of the degree and
// minute boxes; `zoneItem` 0 the 3 degree zone, 1 the 6 degree zone, any
// other no choice (scale 0.9999, zone text left as `zone` had it).
void SetZoneSettings(const QString& degreesText, const QString& minutesText, int zoneItem, bool english, TXyhZone& zone);

} // namespace gnss_report
