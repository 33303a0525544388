#pragma once
// COMPASS SOLUTION: the one HTML report of a network (the entry chosen in
// the report list), written by the package's releases in several dialects
// of HTML; each is told by its marker lines and read at fixed line offsets.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocCOMPS: projection, baselines, corrections, points, adjusted sides,
// grid coordinates and heights.
void DocCOMPS(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocKLCOMPS: projection, baselines (B1, B2 ...) and corrections.
void DocKLCOMPS(TReaderContext& ctx, gnss_report::TGnssResults& r);
// GetTdB1: each baseline's components and length from its correction row
// (adjusted minus correction; negated when the row runs the other way).
void GetTdB1(gnss_report::TGnssResults& r);

} // namespace gnss_import
