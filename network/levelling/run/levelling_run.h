#pragma once
// A whole levelling run from the page's grids: the reading and checks, the
// closure check with its report, then the adjustment or the design the page
// chose with the heights file, the cycle file and the report. It joins the
// engine (levelling) and its reports (levelling::reports): the engine calls
// its host's report steps, and PlugLevellingRunSteps plugs the reports in.
//
// Units as the page holds them: heights and differences in metres, or in
// millimetres when its unit boxes say so; lengths in kilometres or whole
// set-up counts. What the run leaves for the page (LevellingResults) is in
// metres.

#include "network/levelling/levelling_host.h"
#include "network/levelling/reports/levelling_reports.h"

#include "platform/grid/grid_model.h"

namespace levelling::run {

// The page's three grids (Gridcaodogoc, Gridtridochenhcao, Gridvongkhep):
// the run reads them and marks their faulty cells.
struct LevellingTables {
    platform::GridModel& fixedHeights;
    platform::GridModel& differences;
    platform::GridModel& routes;
};

// What the reports of a run did.
struct LevellingReportOutcomes {
    levelling::reports::SaveOutcome closure, adjustment, design;
};

// Plugs the three reports into `host` as its steps; they record into
// `outcomes`, which must outlive the host's use.
void PlugLevellingRunSteps(levelling::LevellingEngineHost& host, LevellingReportOutcomes& outcomes);

// Binhsaidocao: the adjustment or the design the task and the method choose.
void Binhsaidocao(levelling::LevellingRun& run);

// The whole run, the entry point of the page's run and check commands (and
// of tests): the reading (Docsolieu), the closure check (Kiemtrasolieubsaidc,
// with the closure report in adjustment mode), then, unless the check runs
// alone (settings().checkOnlyRun), Binhsaidocao. A fault or a stop ends the
// run with platform::Failure (its text for the user; the grids keep their
// marks); a stop between the stages ends it with platform::Abort. The
// results for the page are left in run.state.results.
void RunLevellingNetwork(levelling::LevellingRun& run, const LevellingTables& tables);

} // namespace levelling::run
