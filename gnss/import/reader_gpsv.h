#pragma once
// GPSurvey 2.35: the baselines and station positions of the network report.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocKLGPSV: ListB1 and ListPointW from the report (o.FileName), with the
// geoid values of NETWORK.TXT beside it.
void DocKLGPSV(TReaderContext& ctx, gnss_report::TGnssResults& r);

} // namespace gnss_import
