#pragma once
// The plane reports of one engine run: the report steps a run's host gets
// plugged in (PlugReportSteps), and the functions behind them. The report
// settings come from the run's settings snapshot and the host's main-window
// caption; the save questions and the report tab are the host's window steps.

#include "network/plane_engine/plane_engine_host.h"
#include "network/plane_engine/reports/adjusted_coordinate_report.h"
#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "network/plane_engine/reports/plane_report_sections.h"

namespace plane_engine::reports {

// "<document>.rtf", shown in the result tab once written. `count` is the
// number of rows of the adjusted-coordinate table.
SaveOutcome WritePlaneAdjustmentReport(plane_engine::PlaneRun& run, int count);
// "<document>_kl.rtf", shown only for the check command.
SaveOutcome WritePlaneClosureReport(plane_engine::PlaneRun& run);
// `reportPath` ("<document>_THTD.rtf"), never shown.
SaveOutcome WriteAdjustedCoordinateReport(plane_engine::PlaneRun& run, const QString& reportPath);

// What a run's report steps left: the page tells from `adjustment` whether
// the adjustment report was written, so a run whose report failed is not
// shown as a result.
struct RunReportOutcomes {
    SaveOutcome closure;
    SaveOutcome adjustment;
    SaveOutcome coordinate;
};

// Makes the three functions above `host`'s writeClosureReport,
// writeAdjustmentReport and writeAdjustedCoordinateReport steps, and the
// design report (design_report.h) its writeDesignReport step (its outcome
// is the run's `adjustment`: the two share the document's ".rtf"); their
// outcomes go to `outcomes`, which must outlive the host's use.
void PlugReportSteps(plane_engine::PlaneEngineHost& host, RunReportOutcomes& outcomes);

} // namespace plane_engine::reports
