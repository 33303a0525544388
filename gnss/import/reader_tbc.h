#pragma once
// Trimble Business Center: the baseline-processing reports (one HTML page
// per baseline, "Session Details") and the network adjustment report.

#include "gnss/import/reader_context.h"

#include <QString>

namespace gnss_import {

inline const QString kTbcCaption = QStringLiteral("Biên tập bình sai GNSS- Trimble Business Center");

// DocKLTBC: ListB1 and ListPointW from the baseline reports of the folder.
void DocKLTBC(TReaderContext& ctx, gnss_report::TGnssResults& r);
// DocBSTBC: points, adjusted observations and sides from the network report.
void DocBSTBC(TReaderContext& ctx, gnss_report::TGnssResults& r);

QString FindTbcNetworkReport(TReaderContext& ctx);
void FindTbcBaselineReports(TReaderContext& ctx, QStringList& list);

// The names of an adjusted observation on its link line (upper-cased, no
// blanks); empty texts where the link has none.
void ParseBaselineLink(const QString& line, QString& from, QString& to);
// The text of an HTML table cell on one line, upper-cased, without blanks.
QString ReportCellText(const QString& line);
// Arc seconds of degrees, minutes, seconds.
double DmsToSeconds(int d, int m, double s);
// Arc seconds to degrees, minutes and seconds with `decimals` decimals,
// carried and wrapped into [0, 360) degrees.
void SecondsToDms(double seconds, int decimals, int& d, int& m, double& s);
// The sort key of a shift label: "123A" gives 12365, "0930" 930.
int ShiftKey(const QString& label);
// Orders the baselines by their keys in passes of exchanges.
void SortByShift(std::vector<gnss_report::TTridocanhB1>& list);

} // namespace gnss_import
