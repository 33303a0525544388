/*
 * Drives one levelling run through its stages: the grids are read, the closure check follows, and
 * then one of four engine calls is picked by task and method. The stages share one LevellingRun,
 * so their order matters. Reports reach the engine as callbacks plugged into its host, and their
 * outcomes land in a struct the caller owns.
 */
#include "network/levelling/run/levelling_run.h"

#include "network/levelling/levelling_adjustment.h"
#include "network/levelling/levelling_closures.h"
#include "network/levelling/levelling_design.h"
#include "network/levelling/levelling_readers.h"

namespace levelling::run {

void PlugLevellingRunSteps(levelling::LevellingEngineHost& host, LevellingReportOutcomes& outcomes)
{
    host.writeClosureReport = [&outcomes](LevellingRun& run) {
        outcomes.closure = levelling::reports::WriteLevellingClosureReport(run);
    };
    host.writeAdjustmentReport = [&outcomes](LevellingRun& run, int heightRows) {
        outcomes.adjustment = levelling::reports::WriteLevellingAdjustmentReport(run, heightRows);
    };
    host.writeDesignReport = [&outcomes](LevellingRun& run) {
        outcomes.design = levelling::reports::WriteLevellingDesignReport(run);
    };
}

void Binhsaidocao(LevellingRun& run)
{
    const LevellingSettings& c = run.settings();
    run.window().showProgress(QStringLiteral("Đang tính toán bình sai độ cao "), 2, 1);
    if (c.task == LevellingTask::Adjustment) {
        if (c.adjustmentMethod == LevellingMethod::Constrained)
            AdjustLevellingConstrained(run);
        else
            AdjustLevellingFree(run);
    } else if (c.designMethod == LevellingMethod::Constrained) {
        DesignLevellingConstrained(run);
    } else {
        DesignLevellingFree(run);
    }
    run.window().showProgress(QStringLiteral("Kết thúc bình sai lưới độ cao "), 2, 1);
}

namespace {

// A stop pressed between two stages: the next one does not start.
void stopBetweenStages(LevellingRun& run)
{
    if (!run.window().stopRequested())
        return;
    // Has to come before the throw, which leaves the run at once and skips whatever follows.
    ResetLevellingAdjustment(run.data, run.state);
    throw platform::Abort();
}

} // namespace

void RunLevellingNetwork(LevellingRun& run, const LevellingTables& tables)
{
    // Cleared first, so a run that ends early does not leave the previous run's results for the
    // page.
    run.state.results = LevellingResults();
    run.setGrids(&tables.fixedHeights, &tables.differences, &tables.routes);
    run.data.LevellingCheckOnlyRun = run.settings().checkOnlyRun;
    Docsolieu(run, tables.fixedHeights, tables.differences, tables.routes);
    stopBetweenStages(run);
    Kiemtrasolieubsaidc(run, tables.fixedHeights, tables.differences, tables.routes);
    // Returns before the second stop test, so a stop pressed late in a check that runs alone is
    // not turned into an Abort here.
    if (run.settings().checkOnlyRun)
        return;
    stopBetweenStages(run);
    Binhsaidocao(run);
}

} // namespace levelling::run
