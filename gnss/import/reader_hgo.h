#pragma once
// Hi-Target Geomatics Office: every result both as a text file (".TXT") and
// as an HTML page (".HTM"); each reader takes either form by the extension of
// the file it found. The baseline solution reports (one per baseline) and the
// "Baselines Result" summary, the free 3D adjustment, and the constrained 2D
// and 3D adjustments in the target system.

#include "gnss/import/reader_context.h"

namespace gnss_import {

inline const QString kHgoCaption = QStringLiteral("Biên tập bình sai GNSS- Hi-Target Geomatics Office");

// DocKLHGO: ListB1 from the baseline solution reports.
void DocKLHGO(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocKLHGO_B3T: ListB3T from the free 3D adjustment (rows matched to ListB1
// by the report's baseline name).
void DocKLHGO_B3T(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocBSHGO: ListB7, ListPointGPS and the coordinate system from the
// constrained 2D adjustment; ellipsoidal heights from the normal heights
// through the height-anomaly model.
void DocBSHGO(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocBS3DHGO: the height errors of ListPointGPS from the constrained 3D
// adjustment.
void DocBS3DHGO(TReaderContext& ctx, gnss_report::TGnssResults& r);

// The finders: the first confirmed report of the folder tree (then of the
// sibling folder "Adjust"); the 2D and free 3D finders then offer the open
// dialog. Empty when there is none.
QString FindHgoConstraint3DReport(TReaderContext& ctx, const QString& folder);
QString FindHgoConstraint2DReport(TReaderContext& ctx, const QString& folder);
QString FindHgoFree3DReport(TReaderContext& ctx, const QString& folder);
// The baseline solution reports of the folder tree (else of the sibling
// folder "Report", else of a folder the user picks) and the summary file.
void FindHgoBaselineFiles(TReaderContext& ctx, const QString& folder, QStringList& list, QString& resultFile);

// GetNameDistaneHGO: the shift label and the start and end names of a
// solution report's title ("GPS11230.15O-GPS21230.15O": 1230, GPS1, GPS2).
// `shift` is emptied first; T1 and T2 change only when the title gives them.
void GetNameDistaneHGO(const QString& title, QString& T1, QString& shift, QString& T2);

// The folder `name` beside `folder` (inside it when `folder` ends with a
// separator).
QString SiblingFolder(const QString& folder, const QString& name);

// Completes a point read from a grid table with normal heights: B, L (and SB,
// SL) from Xf, Yf on the report's grid (Krasovsky when `scale` is exactly 1,
// else WGS-84), H = Htc plus the height anomaly at the point (Htc alone where
// the model has none), X, Y, Z from B, L, H, and sH, smH as texts. A point
// without a grid position keeps the geodetic values it has.
void CompleteGridPoint(gnss_report::TPointGPS& p, double scale, double meridian, int decimalsLatLon, bool hasGrid);

// The azimuth text of Table 7 ("45 00 00.00").
QString AzimuthText(double radians, int decimals);

} // namespace gnss_import
