#pragma once
// Trimble Total Control: the postprocessing report (baseline quality), the 2D
// network adjustment (baselines, plane sides) and the 3D network adjustment
// (corrections, points, reference factor).

#include "gnss/import/reader_context.h"

namespace gnss_import {

void DocKLBSTTC(TReaderContext& ctx, gnss_report::TGnssResults& r);

QString FindTTCPostprocessingReport(TReaderContext& ctx);
QString FindTTCAdjustmentReport(TReaderContext& ctx, const QString& word);

} // namespace gnss_import
