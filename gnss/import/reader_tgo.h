#pragma once
// Trimble Geomatics Office: the baseline report (GPS vector data) and the
// network adjustment report, read sub-network by sub-network.

#include "gnss/import/reader_context.h"

namespace gnss_import {

// DocKLTGO: ListB1 and the datum name from the baseline report.
void DocKLTGO(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocBSTGO: points, WGS-84 points, adjusted observations and sides.
void DocBSTGO(TReaderContext& ctx, gnss_report::TGnssResults& r);

QString FindTgoNetworkReport(TReaderContext& ctx);
QString FindTgoBaselineReport(TReaderContext& ctx);

// A number cell that may carry the unit: "123.456m" is 123.456. Only a
// number loses its "m"; any other text comes back as it was.
QString WithoutUnit(const QString& text);

} // namespace gnss_import
