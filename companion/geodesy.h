#pragma once
// The companion's geodesy: WGS-84 latitude and longitude to and from the plane
// coordinates of the system chosen on the drawing-to-KML page, for the KML,
// KMZ and GPX files written from a drawing and drawn back into one.
//
// Systems (the page's box): 0 VN2000, 1 WGS-84, 2 HN72 (through the
// VN2000-HN72 local fit), 3 UTM before 1975 (Indian 1960 on Everest 1830),
// 4 a plane system tied by common points, which these conversions do not
// handle. Plane X north, Y east with the false easting of 500000 m; latitude
// and longitude in decimal degrees; heights pass through unchanged.
//
// Every step is datum's: the datum chain, the transverse Mercator, the local
// fit and its 2500 m rule. The decimal degrees are the angle itself, not
// rounded through minutes and seconds.

#include "datum/chain.h"
#include "datum/local_fit.h"

#include <QString>

namespace companion {

enum KmlPlaneSystem { kKmlVN2000 = 0, kKmlWGS84 = 1, kKmlHN72 = 2, kKmlUTM1975 = 3, kKmlByCommonPoints = 4 };

inline const QString kHn72NeedsCommonPoints = QStringLiteral(
    "Không có bảng điểm trùng VN2000-HN72 (Geodata/VN2000-HN72.dat), không tính chuyển được tọa độ HN72");

class TCompanionGeodesy {
public:
    // The page's system, central meridian (radians) and scale. HN72 always
    // uses scale 1.
    TCompanionGeodesy(int system, double L0, double K0, const datum::CommonPointList* commonPoints = nullptr);

    int system() const { return system_; }
    // Throws platform::Failure when the system cannot be converted: HN72
    // without common points.
    void check() const;

    // WGS-84 (B, L degrees, H metres) to the page system's plane; false, with
    // X and Y untouched, when the system gives no conversion.
    bool BLWGS84toXY(double B, double L, double H, double& X, double& Y, double& H1);
    // The inverse; false with B = L = 0 when the system gives no conversion.
    bool XYtoBLWGS84(double X, double Y, double H, double& B, double& L, double& H1);

    // The local fit for a point (Xf, Yf) of the fit plane of `direction`:
    // fitted again when `always`, when none was made, or when the point lies
    // 2500 m or more from the last fit centre in X or in Y alone.
    void EnsureLocalFit(double Xf, double Yf, const QString& direction, bool always);
    // A new job: the next point fits anew.
    void resetFit() { Xc = Yc = 0; }
    double Xc = 0, Yc = 0;    // last fit centre; (0, 0) none
    int fitsMade = 0;
    const datum::TLocalFit& localFit() const { return fit_; }

private:
    int system_;
    double L0_, K0_;
    const datum::CommonPointList* points_;
    datum::DatumChain toVn2000_, fromVn2000_, toUtm_, fromUtm_;
    datum::TLocalFit fit_;
};

} // namespace companion
