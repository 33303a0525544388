#pragma once
// The VN2000-HN72 local fit: a point is converted by a quadratic with 12
// coefficients fitted to the 8 common points nearest to it, taken from the
// national table of points known in both datums.
//
// Common points hold VN2000 X2, Y2 (6 degree zone of 105 degrees, k0 0.9996,
// WGS-84 ellipsoid) and HN72 X7, Y7 (105 degrees, k0 1, Krasovsky); plane
// metres, X north, Y east with the false easting of 500000 m. A point is first
// brought into that zone (XacdinhesoVN2000HN72), then fitted and converted
// with ToadoAffine2 about the centroid of the chosen points.

#include "datum/plane_fit.h"
#include "platform/archive/archive.h"

#include <QString>
#include <vector>

namespace datum {

struct TDiemGoc {
    QString Ten;         // point name
    double X2 = 0, Y2 = 0;  // VN2000
    double X7 = 0, Y7 = 0;  // HN72
};
using CommonPointList = std::vector<TDiemGoc>;

// Name of the common-point member inside the archive, and of the archive
// beside the program.
inline const QString kCommonPointMember = QStringLiteral("CoordinateVN2000-HN72.xy");
inline const QString kCommonPointArchive = QStringLiteral("Geodata/VN2000-HN72.dat");

// The common points of the member's text: the first line is a header; every
// further line of exactly 5 columns is a point (Ten, X2, Y2, X7, Y7); other lines,
// and lines whose numbers do not read, are passed over.
CommonPointList parseCommonPoints(const QString& text);
// Reads the member from the archive. Throws Failure with a message for the
// user when the archive cannot be read or holds no common point.
CommonPointList LoadFileDATA(const platform::ArchiveReader& archive);

// Central meridian of the common points (105 degrees, radians) and the
// ellipsoid constants of the fit as the national table uses them.
inline constexpr double kCommonPointMeridian = 1.83259571459405;
inline constexpr double kWgs84A = 6378137.0, kWgs84E2 = 0.00669437999014132;
inline constexpr double kKrasovskyA = 6378245.0, kKrasovskyE2 = 0.00669342162296594;

// Direction of a fit: the text "VN2000toHN72" (source VN2000) or "HN72toVN2000".
inline const QString kVN2000toHN72 = QStringLiteral("VN2000toHN72");
inline const QString kHN72toVN2000 = QStringLiteral("HN72toVN2000");

// Fewest distinct common points a local fit needs (12 unknowns, 2 per point).
inline constexpr int kLocalFitFewestPoints = 6;
inline const QString kLocalFitTooFewPoints = QStringLiteral(
    "Không đủ điểm trùng VN2000-HN72 quanh điểm tính chuyển (cần ít nhất 6 điểm trong phạm vi 2400 km), không tính chuyển được");

// The local fit of one point. Holds the chosen points, the centroid and the
// coefficients of its last fit (in `fit`: FitSourceX..., Xtb, Ytb, A, B,
// FitM0Text, parameter table "A(1)".."A(12)").
class TLocalFit {
public:
    TPlaneFit fit;
    // Names of the chosen points (empty for a place no point filled).
    QStringList chosenNames;

    // Chooses the 8 nearest common points around (X, Y), given in the source
    // system of `ma`, by passes: the strictly nearest point not yet chosen by
    // name, within 2400000 m; on equal distances the earlier point wins. A pass
    // that finds none repeats the previous choice under an empty name. The
    // point count is 8 when the list holds a point, else 0.
    void GetDiemTrung(const CommonPointList& points, double X, double Y, const QString& ma);
    // Fits the 12 coefficients to the chosen points. Throws Failure
    // (kLocalFitTooFewPoints) when fewer than 6 distinct points were chosen, or
    // kSingularFit when they do not determine the quadratic.
    void Giainghiem1();
    // Giainghiem1, then m0 = sqrt([vv] / (2n - 12)) (divisor 4 for 8 points) into FitM0Text.
    void Danhgiadochinhxac1();
    // Brings (X, Y) into the zone of the common points: when OKChuyen, inverse
    // projection with L0 (radians) and Heso (1 for HN72 whatever Heso says) and
    // forward on 105 degrees with k0 0.9996 (VN2000, WGS-84) or 1 (HN72,
    // Krasovsky); then chooses the points around (x1, y1) and fits. The caller
    // applies convert() to (x1, y1).
    void XacdinhesoVN2000HN72(const CommonPointList& points, double X, double Y, double L0, double Heso,
                              bool OKChuyen, const QString& ma, double& x1, double& y1);
    // The fitted quadratic at (x1, y1): ToadoAffine2 with the fit's centroid.
    void convert(double x1, double y1, double& X2, double& Y2) const;

    int distinctPointCount() const;
};

} // namespace datum
