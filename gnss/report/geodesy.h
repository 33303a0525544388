#pragma once
// Geodetic helpers of the GNSS readers and the report from coordinates. Thin
// adapters over the one geodesy of the program (datum/): the same transverse
// Mercator, earth-centred conversions and seven-parameter sets the datum
// conversion uses, with the figures and constants of the GNSS side fixed.
//
// Conventions: B latitude, L longitude, L0 central meridian in radians unless
// a function says degrees; H ellipsoidal height, earth-centred X, Y, Z and
// grid coordinates in metres; grid x is the northing (no false northing),
// grid y the easting with the false easting of 500000 m.

namespace gnss_report {

// Geodetic to earth-centred on WGS-84 (B, L radians; H m).
void BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z);
// The same on the Krasovsky ellipsoid (HN-72).
void BLHtoXYZHN72(double B, double L, double H, double& X, double& Y, double& Z);
// Earth-centred to geodetic on WGS-84: B, L radians (L in [0, 2 pi), the true
// longitude on both hemispheres), H m. Closed form, within 1 mm at terrestrial
// heights.
void XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H);
// The same on Krasovsky.
void XYZtoBLHHN72(double X, double Y, double Z, double& B, double& L, double& H);

// Forward transverse Mercator: semi-major axis a (m), e2, B, L, L0 (radians),
// scale k0; x northing, y easting with 500000 m false easting.
void BLtoGridXY(double& x, double& y, double a, double e2, double B, double L, double L0, double k0);
// Inverse transverse Mercator: B and L in DEGREES (L includes the central meridian).
void GridXYtoBL(double a, double e2, double x, double y, double L0, double k0, double& B, double& L);
// The central meridian (degrees) of a grid whose point (x, y) has longitude
// L (degrees): L minus the point's longitude difference from the meridian.
// Krasovsky when k0 is exactly 1, WGS-84 otherwise.
double GridXYtoL(double x, double y, double L, double k0);

// Seven-parameter changes of earth-centred coordinates between VN-2000 and
// WGS-84 (coordinate-frame convention). `set` 0: QĐ05/2007; any other: the
// GeoTools 1.2 set. WGS-84 to VN-2000 uses the stored reverse of the set.
void XYZVN2000toXYZWGS84(int set, double X, double Y, double Z, double& x1, double& y1, double& z1);
void XYZWGS84toXYZVN2000(int set, double X, double Y, double Z, double& x1, double& y1, double& z1);

// Grid azimuth from north towards east (radians, [0, 2 pi)) of the
// components dX (north) and dY (east); 0 for a zero-length line.
double AzimuthFromComponents(double dX, double dY);
// Its standard error (arc seconds) from the errors mX, mY of dX, dY (m);
// 0 for a zero-length line.
double AzimuthErrorSeconds(double dX, double dY, double mX, double mY);
// sqrt(a^2 + b^2).
double Hypotenuse(double a, double b);

// Whether X, Y, Z (m) is an earth-centred position within some 170 km of the
// earth's surface: a report's geodetic row read as X, Y, Z (degrees and a
// height) is not, nor a position left at 0 or at MissingValue.
bool EarthCentredPosition(double X, double Y, double Z);

} // namespace gnss_report
