#pragma once
// CHC Geomatics Office: the baseline summary report and the network
// adjustment report, both HTML pages read as text lines whose labels are
// compared exactly as they stand.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocCHCGeo: ListB1 and the observed half of ListB3 from the baseline
// summary; ListB7, ListPointGPS and the coordinate system from the network
// report (ellipsoidal heights from the normal heights through the
// height-anomaly model); then the corrections of ListB3 and the height
// differences of ListB7.
void DocCHCGeo(TReaderContext& ctx, gnss_report::TGnssResults& r);

// The first ".HTM"/".HTML" file of the folder tree with the title line (from
// its 21st line on); empty when there is none.
QString FindChcBaselineSummary(TReaderContext& ctx, const QString& folder);
QString FindChcNetworkReport(TReaderContext& ctx, const QString& folder);

} // namespace gnss_import
