#pragma once
// The plane reports of one engine run: what a page's PlaneEngineHost calls
// from its writeAdjustmentReport and writeAdjustedCoordinateReport steps, and
// from the data check for the closure-check report. The report settings come
// from the run's settings snapshot and the host's main-window caption.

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

// A host whose report steps write these reports; a page's host derives from
// it (or calls the functions above itself). lastReport tells the page whether
// the adjustment report was written, so a run whose report failed is not
// shown as a result.
class ReportingPlaneHost : public plane_engine::BasicPlaneHost {
public:
    void writeAdjustmentReport(plane_engine::PlaneRun& run, int count) override
    {
        lastReport = WritePlaneAdjustmentReport(run, count);
    }
    void writeAdjustedCoordinateReport(plane_engine::PlaneRun& run, const QString& reportPath) override
    {
        lastCoordinateReport = WriteAdjustedCoordinateReport(run, reportPath);
    }
    SaveOutcome lastReport;
    SaveOutcome lastCoordinateReport;
};

} // namespace plane_engine::reports
