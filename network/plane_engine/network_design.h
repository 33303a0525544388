#pragma once
// Network design (pre-analysis) of a planned plane network: the accuracy of
// its points and sides from the geometry and the a-priori accuracy of the
// instruments alone. The normal matrix is formed once at the planned
// positions, inverted and scaled by the a-priori unit-weight error m0; no
// measurement enters the result.
//
// Two input modes (settings().designInput):
//   by coordinates       every point has planned coordinates (the fixed-point
//                        grid) and the observation lists name the planned
//                        angles, distances and azimuths; their planned values
//                        come from the coordinates;
//   by angles and sides  the planned observations are typed with their
//                        values and the closure check computed the new
//                        points' coordinates, as for an adjustment.
// Two methods: constrained (the fixed points held) and free (every point
// unknown, the datum on the base points as the free adjustment holds it,
// with one least-squares correction of the coordinates before inversion).
//
// The two methods differ where the program always made them differ: the
// constrained design always uses the linear distance error a + b.ppm and no
// arc-to-chord correction of the angles, and by angles and sides it reduces
// the distances to the grid; the free design honours the error formula and
// "CC góc" and keeps the typed distances; the free design by coordinates
// makes every grid row a base point, whatever is ticked.

#include "network/plane_engine/normal_solver.h"

namespace plane_engine {

// The page's run step in design mode (the host's default designPlaneNetwork).
void DesignPlaneNetwork(PlaneRun& run, PlaneMethod method);
// The fixed points held: in the design by coordinates the last
// TickedFixedCount points of the point table (the run puts the ticked rows
// there). No new point asks whether to design free instead.
void DesignPlaneNetworkConstrained(PlaneRun& run);
// Every point unknown, the datum on the base points (the last FixedRowCount
// points of the point table).
void DesignPlaneNetworkFree(PlaneRun& run);

// AngleEquation (equations.h) without the arc-to-chord correction, whatever
// NoGridReduction and "CC góc" say: fills EquationRow and RowPoints for
// angle k, returns the computed angle (rad) and the free term (s).
double DesignAngleEquation(PlaneRun& run, int k, double* freeTerm);

// Design by coordinates: the point numbers of every observation by its
// names (trimmed, exact, the last match wins) and the planned values from
// the coordinates: angles and azimuths split into whole degrees, minutes and
// rounded seconds (a planned 360 degrees is 0 0 0), distances in metres.
// An observation naming a point the coordinate grid does not hold is
// refused with a message naming it.
void PlannedObservationsFromCoordinates(PlaneRun& run);

// Point errors of points 1..n (the unknown points), the side table of every
// pair sharing an observation and the seven summary texts, with m0 =
// UnitWeightErrorResult and `unit` the unit text of summary line 1 ("(m)"
// or the seconds unit "(\")").
void EvaluateDesignAccuracy(PlaneRun& run, const NormalSystem& q, int n, const QString& unit);

// The seconds unit of the summary texts.
inline const QString kSecondsUnit = QStringLiteral("(\")");

} // namespace plane_engine
