#pragma once
// Conversions between the map's WGS-84 positions and the surveyor's
// coordinates: plane VN2000 or WGS-84 on a chosen central meridian and zone,
// through either published VN2000 <-> WGS-84 seven-parameter set.
//
// Conventions: X northing, Y easting (metres, false easting 500000, no false
// northing); B latitude, L longitude; degrees unless a name says radians.
// Heights are not carried: every step works at height 0.
//
// The projection is the program's one transverse Mercator (Krueger's series,
// within nanometres of PROJ's tmerc). The datum shift applies, from VN2000 to
// WGS-84, X' = D + m R1(rX) R2(rY) R3(rZ) X and, from WGS-84 to VN2000, the
// set's own reverse parameters with the transposed rotation R3 R2 R1; the two
// directions close within a few millimetres (2e-8 degrees).

#include "datum/parameter_sets.h"

#include <QString>

namespace webmap {

// The coordinate choices of the map page's ribbon, read on every conversion.
struct MapCoordinateSettings {
    int kind = 0;                          // 0 " VN2000 (XY)", 1 " VN2000 (BL)", 2 " WGS84  (XY)", 3 " WGS84  (BL)"
    QString meridianDegrees = QStringLiteral("105");
    QString meridianMinutes = QStringLiteral("00");
    int zone = 0;                          // 0 "3 °" (k0 0.9999), 1 "6 °" (k0 0.9996)
    datum::Vn2000Set set = datum::Vn2000Set::QD05_2007;

    bool vn2000Kind() const { return kind == 0 || kind == 1; }
    bool planeKind() const { return kind == 0 || kind == 2; }
    // Central meridian (radians): whole degrees of the degree text plus the minute text / 60.
    double L0() const;
    double k0() const { return zone == 1 ? 0.9996 : 0.9999; }
    friend bool operator==(const MapCoordinateSettings&, const MapCoordinateSettings&) = default;
};

// The four kind texts, as the coordinate-kind boxes list them.
QString kindText(int kind);

// ---- building blocks on WGS-84 (a 6378137 m, e2 0.00669437999014132)

// Forward transverse Mercator: B, L, L0 radians; X, Y metres.
void BLtoXYUTM(double B, double L, double L0, double k0, double dR, double& X, double& Y);
// Inverse transverse Mercator: X, Y metres, L0 radians; B, L DEGREES.
void XYUTMtoBL(double X, double Y, double L0, double k0, double dR, double& B, double& L);
// Geodetic (radians, metres) to earth-centred (metres).
void BLHtoXYZ(double B, double L, double H, double& X, double& Y, double& Z);
// Earth-centred to geodetic (radians, metres); L in [0, 2 pi).
void XYZtoBLH(double X, double Y, double Z, double& B, double& L, double& H);
// The seven-parameter shifts (earth-centred metres in and out) of `set`.
void XYZVN2000toXYZWGS84(datum::Vn2000Set set, double X, double Y, double Z, double& x, double& y, double& z);
void XYZWGS84toXYZVN2000(datum::Vn2000Set set, double X, double Y, double Z, double& x, double& y, double& z);

// Geodetic WGS-84 <-> VN2000, degrees both sides.
void Wgs84ToVn2000(datum::Vn2000Set set, double B, double L, double& Bv, double& Lv);
void Vn2000ToWgs84(datum::Vn2000Set set, double Bv, double Lv, double& B, double& L);

// Map position (degrees WGS-84) to plane X, Y of the chosen kind (a B/L kind
// gives the plane coordinates of its datum).
void BLtoXY(const MapCoordinateSettings& s, double B, double L, double& X, double& Y);
// Plane X, Y of the chosen kind to a map position (degrees WGS-84).
void XYtoBL(const MapCoordinateSettings& s, double X, double Y, double& B, double& L);
// Map position to VN2000 plane on the given meridian (radians) and scale, whatever the kind.
void BLHtoXYH(const MapCoordinateSettings& s, double L0, double k0, double B, double L, double& X, double& Y, double& H);

} // namespace webmap
