#pragma once
// COMPASS: the network adjustment report (HTML read as text lines, one table
// cell a line), and what it shares with the COMPASS SOLUTION report.

#include "gnss/import/reader_context.h"

#include <vector>

namespace gnss_import {

// DocBSCOPM: projection, baseline corrections (ListB3T), points
// (ListPointGPS), adjusted sides (ListB7) from the adjustment report.
void DocBSCOPM(TReaderContext& ctx, gnss_report::TGnssResults& r);

// The first ".HTM"/".HTML" file of the folder tree over 100 lines with the
// heading of the baseline-and-correction table from line 80 on; empty when
// there is none.
QString FindCompassReport(TReaderContext& ctx, const QString& folder);

// The ellipsoidal height of (B, L, H) on WGS-84 carried into VN-2000 by the
// seven-parameter set `set` (the latitude and longitude are not changed).
double HeightInVn2000(int set, double B, double L, double H);

// The end of both COMPASS reports: each point with a grid position gets B, L
// (SB, SL) from it on the report's grid (Krasovsky when the scale is exactly
// 1), X, Y, Z from B, L, H; a point the grid tables did not give keeps the
// geodetic values it was read with. Then the coordinate-system texts and the
// reference factor "1".
void FinishCompassPoints(TReaderContext& ctx, gnss_report::TGnssResults& r, const std::vector<bool>& hasGrid);

} // namespace gnss_import
