#pragma once
// A whole plane run from the page's tables: the data checks, the approximate
// coordinates, the constrained adjustment, the result files and the three
// reports. It joins the engine (plane_engine), its data checks
// (plane_engine::checks), approximate coordinates (plane_engine::approx) and
// reports (plane_engine::reports) without any of those knowing the others:
// the engine calls its host's steps, and PlugPlaneRunSteps plugs the other
// libraries in as those steps.
//
// Units as the page holds them: X north, Y east in metres (false easting
// included); angles and azimuths packed DDDMMSS.s; distances in metres; own
// errors in seconds or metres (0 = the common a-priori error).

#include "network/plane_engine/approx/approx_engine_bridge.h"
#include "network/plane_engine/checks/data_checks.h"
#include "network/plane_engine/reports/plane_run_reports.h"

#include <QString>
#include <vector>

namespace plane_engine::run {

// The rows of the page's grids as numbers and names (names any case; they
// are compared in upper case, as the checks hold them).
struct FixedPointRow {
    QString name;
    double x = 0, y = 0;
    bool ticked = false; // design by coordinates: the "Điểm gốc" box (a point held)
};
struct AngleRow {
    QString left, middle, right;
    double packed = 0;   // DDDMMSS.s, clockwise from left to right at the middle point
    double ownError = 0; // s
};
struct DistanceRow {
    QString from, to;
    double distance = 0;         // m, horizontal
    double ownError = 0;         // m
    double heightDifference = 0; // m
};
struct AzimuthRow {
    QString from, to;
    double packed = 0; // DDDMMSS.s grid azimuth
    double ownError = 0;
};

struct PlaneNetworkTables {
    std::vector<FixedPointRow> fixedPoints;
    std::vector<AngleRow> angles;
    std::vector<DistanceRow> distances;
    std::vector<AzimuthRow> azimuths;
    // What the checks read of the grids besides the rows above (routes, the
    // distance grid's column count, the levelling criterion).
    plane_engine::checks::PlaneCheckGrids grids;
};

// What a run leaves for its page besides the shared data.
struct PlaneRunResults {
    // How each point (1..PointCount) was placed by the last approximation.
    std::vector<plane_engine::approx::ApproxMethod> placedBy;
    // The closure-check, adjustment and adjusted-coordinate reports.
    plane_engine::reports::RunReportOutcomes reports;
};

// Plugs the approximate coordinates of plane_engine::approx and the three
// reports of plane_engine::reports into `host` as its steps (the others are
// left as they are); they record into `results`, which must outlive the
// host's use.
void PlugPlaneRunSteps(plane_engine::PlaneEngineHost& host, PlaneRunResults& results);

// Fills the run's data from the tables (after a reset): names upper-cased,
// values as typed, the point lists still empty. A constrained design by
// coordinates holds the ticked rows: they follow the others (each group in
// grid order) and TickedFixedCount counts them.
void LoadPlaneTables(plane_engine::PlaneRun& run, const PlaneNetworkTables& tables);

// For a run without the closure check (a design by planned coordinates),
// after the indexing: packed angles and azimuths to radians and whole
// degrees, minutes and seconds; the point table sized with the new points
// not computed and the fixed points at their given coordinates; the mean
// easting of the fixed points. Every other run has the closure check
// (plane_engine::closure::CheckClosuresAndApproximateCoords) do this.
void PrepareObservations(plane_engine::PlaneRun& run);

// The refusal of tables the run cannot take, whatever the page checked: a
// value that is no number (a coordinate, an observation, an own error, a
// height difference) or a fixed name given twice with other coordinates.
// Empty when none.
QString TablesRefusal(const PlaneNetworkTables& tables);

// The whole run, the entry point of the page's run command (and of tests):
//   reset, settings, a-priori errors; the tables; the general-layout checks
//   and indexing; the observations prepared; the closure-check report
//   ("<document>_kl.rtf", host step); then, unless settings().checkOnlyRun,
//   the approximate coordinates (host step), the adjustment the settings
//   choose, the result files (".xyh", ".xy") and the reports
//   ("<document>.rtf", "<document>_THTD.rtf", host steps).
// Tables that TablesRefusal refuses, and a run (not the check alone) whose
// data file has no writable folder or, for the constrained adjustment, no
// fixed point, are refused before anything is read or written. The run is abandoned with plane_engine::PlaneRunStopped (an
// Abort) after its messages were shown; nothing of the adjustment is written
// then. The
// steps are those of `run.host`: composed with PlugPlaneRunSteps, the run
// computes the approximate coordinates and writes the three reports.
void RunPlaneNetwork(plane_engine::PlaneRun& run, const PlaneNetworkTables& tables);

} // namespace plane_engine::run
