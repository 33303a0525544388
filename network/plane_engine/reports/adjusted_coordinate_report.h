#pragma once
// The adjusted-coordinate report ("<document>_THTD.rtf"): one table of the
// final coordinates and heights of every point, laid out as the summary sheet
// of GPS points and benchmarks that survey deliverables carry. It has its own
// header (Calibri body, 13-point type, wider left margin) and is not shown in
// the result tab.

#include "network/plane_engine/reports/plane_report_settings.h"
#include "network/plane_engine/reports/report_files.h"
#include "platform/report/rtf_document.h"
#include "network/plane_engine/shared_adjustment_data.h"

namespace plane_engine::reports {

// Builds the report document of points 1..PointCount (new points first).
ReportDocument BuildAdjustedCoordinateReport(const plane_engine::SharedAdjustmentData& data, ReportLanguage language);
// The same lines added to `document`.
void BuildAdjustedCoordinateReport(ReportDocument& document, const plane_engine::SharedAdjustmentData& data,
                                   ReportLanguage language);

// Writes it to `fileName` (the document path without its extension followed
// by "_THTD.rtf"). A failed write is handled as for the other reports (the
// "1.rtf" question when an older file is there, else a message) and reaches
// the caller through the outcome, not as an exception; the questions go to
// `window`. CurrentReportPath is left as it was: this report is never the one
// the result tab shows.
SaveOutcome WriteAdjustedCoordinateReport(const plane_engine::SharedAdjustmentData& data,
                                          const PlaneReportSettings& settings, const QString& fileName,
                                          const platform::RunHost& window = platform::windowHost());

} // namespace plane_engine::reports
