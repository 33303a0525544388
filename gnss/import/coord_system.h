#pragma once
// The coordinate system of a report's grid coordinates, found from one
// point the report gives both in geodetic and in grid coordinates, and the
// texts the report header prints for it.
//
// Conventions: Xf grid northing and Yf grid easting (false easting 500000 m,
// no false northing) in metres; B latitude, L longitude and meridians in
// radians. The three grids tried are VN-2000 on WGS-84 with a 3 degree zone
// (k0 0.9999) and a 6 degree zone (k0 0.9996), and HN-72 on Krasovsky (k0 1).

#include "gnss/import/reader_context.h"
#include "gnss/report/records.h"

namespace gnss_import {

// DetectProjection: normalises r.GnssDatumName to "VN-2000" or "HN-72"; for
// VN-2000 tries the three grids in turn and sets `scale` to the first whose
// projection of (B, L) lies within 20 m of (Xf, Yf) (a Krasovsky hit also
// makes the datum HN-72); `notMatched` when none does (scale unchanged). An
// HN-72 name gives scale 1 without a test. Returns the central meridian the
// point's easting gives, rounded to whole minutes (halves to even).
double DetectProjection(gnss_report::TGnssResults& r, double& scale, bool& notMatched, double Xf, double Yf, double B, double L);

// SetCoordSystemTexts: the datum name, zone text ("ZONE: 3°" / "M\'DAI: 3°",
// empty for HN-72 and other scales) and meridian text ("105° 30'") of the
// report header from the scale and the meridian (radians).
void SetCoordSystemTexts(gnss_report::TGnssResults& r, double scale, double meridian, bool english);

// What "Có" in the coordinate-system dialog sets: datum, scale, zone text,
// meridian (from the degree and minute boxes, read as whole numbers) and the
// dialog's meridian text ("105\'B000'"). "Không" sets nothing.
void ApplyCoordSystemChoice(gnss_report::TGnssResults& r, const TCoordSystemChoice& choice, bool english);

// The question the readers put in the dialog.
extern const QString kCoordSystemQuestion;

// The readers' whole protocol on point `index` of ListPointGPS: detection,
// the dialog when the two kinds of coordinates disagree and, on "Có", every
// point's B, L (and SB, SL, and X, Y, Z when `withXyz`) recomputed from its
// grid coordinates. Returns true when the dialog was answered "Có".
bool DetectCoordSystem(TReaderContext& ctx, gnss_report::TGnssResults& r, int index, bool withXyz);

// The index of the first point with both geodetic and grid coordinates, -1
// when there is none.
int FirstPointWithBothKinds(const gnss_report::TGnssResults& r);

// The point a table row of `name` at position `row` belongs to: the point at
// that position when it has the name, else the first of the name; null when
// there is none.
gnss_report::TPointGPS* PointForRow(gnss_report::TGnssResults& r, int row, const QString& name);

// B, L (radians), SB and SL of a point from its grid coordinates on the grid
// of `scale` and `meridian` (radians), on Krasovsky or WGS-84; false, and the
// point unchanged, when its grid coordinates give no position.
bool GeodeticFromGrid(gnss_report::TPointGPS& p, double scale, double meridian, bool krasovsky, int decimals);

// The latitude or longitude as the report's RTF text: 21\'B0 05' 03.123456".
QString DmsRtfText(const QString& d, const QString& m, const QString& s);
QString RadToDmsRtfText(double radians, int decimals);

} // namespace gnss_import
