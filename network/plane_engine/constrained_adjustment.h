#pragma once
// Least-squares adjustment of a plane network of angles, distances and
// azimuths with the fixed points held (parametric adjustment of coordinates,
// iterated linearisation), and the page's run step that chooses it.

#include "network/plane_engine/normal_solver.h"

namespace plane_engine {

// Copies the page's settings that the engine keeps in the shared data
// (reductions, decimals, stability limit, title and date).
void ApplySettingsToData(PlaneRun& run);

// Accumulates all angles, then all distances, then all azimuths of the
// current iteration into `system` (u unknowns), each with its weight.
void AccumulateNormals(PlaneRun& run, NormalSystem& system, int u);

// The constrained adjustment: weights, iterations until every correction is
// at most 0.0001 m (asking at every 10th iteration when [pvv] grew; "not
// converged" stop at the settings' iteration cap), m0, inversion, accuracy,
// heights, result files, then the report and the figure through the host.
// Ends normally or abandons the run (PlaneRunStopped); nothing is written
// before the whole computation has succeeded.
void AdjustPlaneNetworkConstrained(PlaneRun& run);

// TFrameAPNET::Binhsaimatbang: the approximate coordinates (host step), then
// the adjustment or design the settings choose.
void Binhsaimatbang(PlaneRun& run);

// The limit of 0.0001 m on the coordinate corrections.
inline constexpr double kConvergenceLimit = 0.0001;

} // namespace plane_engine
