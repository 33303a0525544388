#include "network/plane_engine/plane_engine_host.h"

#include "network/plane_engine/result_files.h"

#include <cmath>

namespace plane_engine {

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::DialogIcon;

void PlaneRun::StopBS()
{
    const QStringList lines = state.EngineErrorLog;
    host.runStopped();
    host.showEngineErrors(lines);
    state.EngineErrorLog.clear();
    ResetPlaneAdjustment(data, state);
    throw PlaneRunStopped(settings().checkOnlyRun ? QStringLiteral("Dừng kiểm tra mặt bằng")
                                                  : QStringLiteral("Dừng bình sai mặt bằng"));
}

void PlaneRun::StopTest(const QString& warning, bool pump)
{
    if (pump)
        host.processEvents();
    if (!host.stopRequested())
        return;
    if (!warning.isEmpty())
        host.setErrorText(warning);
    ResetPlaneAdjustment(data, state);
    StopBS();
}

bool PlaneRun::askYes(const QString& caption, const QString& text)
{
    return host.ask(caption, text, DialogButtons::YesNo, DialogIcon::Question) == DialogAnswer::Yes;
}

void PlaneRun::showErrorBox(const QString& caption, const QString& text)
{
    host.ask(caption, text, DialogButtons::Ok, DialogIcon::Error);
}

bool PlaneRun::AskStopRun(const QString& text)
{
    return askYes(kPlaneCaption, text + QStringLiteral(" \"Dừng chạy\"?"));
}

bool PlaneRun::MarkCellAndAskStop(PlaneGrid grid, const QString& text, int row, int column)
{
    host.markGridCell(grid, row, column);
    return askYes(kPlaneCaption, text + QStringLiteral(" \"Dừng kiểm tra điểm\"?"));
}

void KeepOrReadApproximateCoordinates(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    auto hasAll = [&] {
        if (int(d.PointX.size()) <= d.NewCount || int(d.PointY.size()) <= d.NewCount)
            return false;
        for (int i = 1; i <= d.NewCount; ++i)
            if (!std::isfinite(d.PointX[i]) || !std::isfinite(d.PointY[i]) || d.PointX[i] == kNotComputed
                || d.PointY[i] == kNotComputed)
                return false;
        return true;
    };
    if (!run.settings().useApproxFile && hasAll())
        return;
    ReadApproxCoordinatesXy(run);
}

} // namespace plane_engine
