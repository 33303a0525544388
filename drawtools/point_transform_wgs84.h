#pragma once
// Drawing coordinates to and from WGS-84 latitude and longitude, for the
// KML, KMZ and GPX files of the drawing: the drawing's plane system is VN2000,
// WGS-84, HN72 (through the VN2000-HN72 local fit re-made every 2500 m), the
// UTM system before 1975 (Indian 1960 on Everest 1830), or a local system tied
// to WGS-84 by common points.
//
// Drawing X is the easting (with its 500000 m false easting), drawing Y the
// northing. Latitude and longitude are decimal degrees. Heights pass through.

#include "datum/local_fit.h"
#include "datum/plane_fit.h"

#include <QString>
#include <optional>

namespace drawtools {

// The coordinate systems of the drawing-to-KML form, in its box's order.
enum class KmlSystem { VN2000 = 0, WGS84 = 1, HN72 = 2, UTM1975 = 3, ByCommonPoints = 4 };

inline const QString kHn72WithoutCommonPoints = QStringLiteral(
    "Không có bảng điểm trùng VN2000-HN72 (Geodata/VN2000-HN72.dat), không tính chuyển được tọa độ HN72");

class TKmlTransform {
public:
    KmlSystem system = KmlSystem::VN2000;
    double L0 = 1.83259571459405;  // central meridian of the drawing (radians)
    double Heso = 0.9999;          // its scale (0.9999 for 3 degree zones, 0.9996 for 6)
    // HN72: the VN2000-HN72 common points (not owned).
    const datum::CommonPointList* commonPoints = nullptr;
    // By common points: the fit of the common-point window (not owned) and its model.
    const datum::TPlaneFit* fit = nullptr;
    datum::FitModel model = datum::FitModel::Helmert;

    // The local fit starts again (a new job).
    void reset() { localX_ = localY_ = 0; fits_ = 0; }
    // Throws platform::Failure when the system cannot be converted: HN72
    // without common points, common points without a fit.
    void check() const;

    // Drawing point to latitude, longitude and height; false when the system
    // gives no conversion.
    bool DrawingToWgs84(double Z, double X, double Y, double& B, double& L, double& H);
    // Latitude, longitude, height to the drawing's northing and easting; false
    // (results untouched) when the system gives no conversion.
    bool Wgs84ToDrawing(double H, double B, double L, double& north, double& east, double& H1);

    // How many local fits the job has made (HN72).
    int localFits() const { return fits_; }

private:
    void refit(double x, double y, const QString& direction);
    double localX_ = 0, localY_ = 0;
    int fits_ = 0;
    datum::TLocalFit local_;
};

} // namespace drawtools
