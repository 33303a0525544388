#include "plane_run_reports.h"

#include "network/plane_engine/reports/design_report.h"

namespace plane_engine::reports {

namespace {
PlaneReportSettings settingsOf(const plane_engine::PlaneRun& run)
{
    return planeReportSettings(run.settings(), run.host.mainCaption);
}
} // namespace

SaveOutcome WritePlaneAdjustmentReport(plane_engine::PlaneRun& run, int count)
{
    return WritePlaneAdjustmentReport(run.data, settingsOf(run), count, run.host.window);
}

SaveOutcome WritePlaneClosureReport(plane_engine::PlaneRun& run)
{
    return WritePlaneClosureReport(run.data, settingsOf(run), run.host.window);
}

SaveOutcome WriteAdjustedCoordinateReport(plane_engine::PlaneRun& run, const QString& reportPath)
{
    return WriteAdjustedCoordinateReport(run.data, settingsOf(run), reportPath, run.host.window);
}

void PlugReportSteps(plane_engine::PlaneEngineHost& host, RunReportOutcomes& outcomes)
{
    host.writeClosureReport = [&outcomes](plane_engine::PlaneRun& run) {
        outcomes.closure = WritePlaneClosureReport(run);
    };
    host.writeAdjustmentReport = [&outcomes](plane_engine::PlaneRun& run, int count) {
        outcomes.adjustment = WritePlaneAdjustmentReport(run, count);
    };
    host.writeDesignReport = [&outcomes](plane_engine::PlaneRun& run) { outcomes.adjustment = WriteDesignReport(run); };
    host.writeAdjustedCoordinateReport = [&outcomes](plane_engine::PlaneRun& run, const QString& reportPath) {
        outcomes.coordinate = WriteAdjustedCoordinateReport(run, reportPath);
    };
}

} // namespace plane_engine::reports
