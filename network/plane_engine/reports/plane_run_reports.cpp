#include "plane_run_reports.h"

namespace plane_engine::reports {

namespace {
PlaneReportSettings settingsOf(plane_engine::PlaneRun& run)
{
    return planeReportSettings(run.settings(), run.host.mainCaption());
}
} // namespace

SaveOutcome WritePlaneAdjustmentReport(plane_engine::PlaneRun& run, int count)
{
    return WritePlaneAdjustmentReport(run.data, settingsOf(run), count);
}

SaveOutcome WritePlaneClosureReport(plane_engine::PlaneRun& run)
{
    return WritePlaneClosureReport(run.data, settingsOf(run));
}

SaveOutcome WriteAdjustedCoordinateReport(plane_engine::PlaneRun& run, const QString& reportPath)
{
    return WriteAdjustedCoordinateReport(run.data, settingsOf(run), reportPath);
}

} // namespace plane_engine::reports
