#pragma once
// The approximate coordinates as a step of a plane run: copies the run's
// shared data into ApproxData, runs the driver and writes the results back,
// with questions, progress, the stop flag and the error log going through the
// engine's host.
//
// Call it where the closure check computes the approximate coordinates, or
// plug it into a run's host as its computeApproximateCoordinates step
// (PlugApproximateCoordinates; plane_engine::run::PlugPlaneRunSteps does so).

#include "network/plane_engine/approx/approx_solver.h"
#include "network/plane_engine/plane_engine_host.h"

#include <vector>

namespace plane_engine::approx {

// The approximation's host over a plane run: the run host's window steps,
// the stop is PlaneRun::StopBS (which resets the engine and throws
// PlaneRunStopped), errors go to EngineErrorLog and the pending message is
// the host's sErr. `state` (may be null) tells the stop whether the
// approximation failed. Both must outlive the returned host's use.
ApproxHost approxHostOf(plane_engine::PlaneRun& run, const ApproxState* state);

// The working data of a run. Accepts FixedX/FixedY by point number (during the
// closure check) or by fixed-point number (1..FixedCount). Without station
// angles the measured angles stand in for them; without height-reduced
// distances the distances are taken as they are.
ApproxData approxDataFromRun(const plane_engine::SharedAdjustmentData& data);

// Writes the driver's results into the shared data: PointX/PointY,
// PointCount, DistanceGridValue, DistanceGridCorrection, DistanceValue,
// FixedX/FixedY back in fixed-point numbering, TraverseX/TraverseY and
// HeightReducedDistance emptied, the closure lists reset, LocalOriginX/Y.
void applyApproxResults(const ApproxData& work, const ApproxState& state, plane_engine::SharedAdjustmentData& data);

// True while the closure check runs (height-reduced distances present, or
// FixedX held by point number): the step then does the whole tail.
bool inClosurePhase(const plane_engine::SharedAdjustmentData& data);
// True when every new point has finite coordinates.
bool haveApproximateCoordinates(const plane_engine::SharedAdjustmentData& data);

// The approximate-coordinate step of a plane run. Settings used:
// useApproxFile ("Sử dụng tọa độ gần đúng từ tệp") and fileName. Returns, per
// point number 1..PointCount, how each point was placed. A failure (points
// without coordinates, a stop, a Yes to a stop question) ends the run through
// PlaneRun::StopBS with the reasons in EngineErrorLog and ApproxFailed set.
// Outside the closure check (the engine's hook before an adjustment) it keeps
// coordinates that every new point already has, unless the file is asked for,
// and then changes nothing but the coordinates (and grid distances nobody
// computed yet).
std::vector<ApproxMethod> ComputeApproximateCoordinates(plane_engine::PlaneRun& run);

// Makes ComputeApproximateCoordinates `host`'s computeApproximateCoordinates
// step; how each point was placed by the last run goes to `placedBy`, which
// must outlive the host's use.
void PlugApproximateCoordinates(plane_engine::PlaneEngineHost& host, std::vector<ApproxMethod>& placedBy);

} // namespace plane_engine::approx
