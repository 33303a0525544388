#pragma once
// The closure-check phase of a plane run: the point table completed with the
// fixed points, angles and azimuths to radians, the location of a network of
// one fixed point, the station angles and triangles, the distances reduced
// for height, the closures of the closure routes, the fixed-angle and
// round-point checks, the approximate coordinates and their ".xy" file.
// Everything it collects is printed afterwards by the closure report.
//
// Units: X north, Y east in metres (false easting included); angles and
// azimuths packed DDDMMSS.s on entry, radians after; heights and distances
// in metres.

#include "network/plane_engine/closure/closure_state.h"
#include "network/plane_engine/plane_engine_host.h"

#include <QString>

namespace plane_engine::closure {

// The whole phase, after the data checks and the indexing. A stop (the stop
// flag, a Yes to a stop question, a bad height) ends the run through
// PlaneRun::StopBS before the ".xy" file is written.
void CheckClosuresAndApproximateCoords(plane_engine::PlaneRun& run);

// Its checks (the steps before the fixed-angle checks), on `state`.
void RunClosureChecks(plane_engine::PlaneRun& run, ClosureState& state);

// Packed angles and azimuths to radians, with their degrees, minutes and
// seconds (a negative packed value is counted back from north).
void ConvertObservationAngles(plane_engine::SharedAdjustmentData& data);

// The distances reduced from their height to the reference surface of
// height H0 (m): correction −(Hs − H0)·D/R, R = EarthRadius, into
// DistanceHeightCorrection and added to DistanceValue. Hs is the survey's
// mean height, or per side from the heights grid (its first point's height
// or the mean of its ends, a side without heights taking the previous
// side's). A height that is not a number marks its cell and stops the run.
void ReduceDistancesForHeight(plane_engine::PlaneRun& run, int pointCount, int distanceCount, double H0);

// One line of the approximate-coordinate file: the name as stored, X in at
// least 14 and Y in at least 13 characters with 4 decimals; a field wider
// than that is still parted from the one before by a blank.
QString ApproxCoordinateLine(const QString& name, double x, double y);

// "<data file without its extension>.xy" of PointName, PointX, PointY
// (1..PointCount). A file of that name the run read its approximate
// coordinates from is kept first as "<name>.xy.bak". A failure is shown in
// an error box and the run goes on.
void WriteApproxCoordinatesFile(plane_engine::PlaneRun& run);

// The closures of the closure routes (RouteText) into ClosureChecklist, with
// the lines on observations that several failing routes share.
void CheckClosureRoutes(plane_engine::PlaneRun& run, ClosureState& state);

// A route's point numbers (r, 1-based) cut after its second closing fixed
// point or closed by repeating its first point.
struct ShapedRoute {
    IntList points{0}; // 1-based
    bool autoClosed = false;
    int columnOffset = 0; // 1 when the first point was dropped
    int length() const { return int(points.size()) - 1; }
};
ShapedRoute ShapeClosureRoute(const IntList& r, int newCount);

// The denominator T of a relative misclosure 1/T rounded as the page asks
// (units, tens, hundreds, thousands), halves to even.
double RoundRelativeClosure(double T, plane_engine::RelativeRounding rounding);

} // namespace plane_engine::closure
