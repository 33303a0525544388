#pragma once
// Observation equations of angles, distances and azimuths, linearised at the
// current coordinates, and their accumulation into the packed normal matrix.
//
// Row layout (PlaneAdjustmentState::EquationRow): coefficients of dx, dy of
// RowPoints[1], [2] (and [3] for an angle), then the free term, computed
// minus measured. Distance rows: dimensionless coefficients, free term in
// metres. Angle and azimuth rows: seconds per metre, free term in seconds,
// folded into (-648000, 648000] so that a direction near north does not
// turn into a misclosure of a whole turn.

#include "network/plane_engine/plane_engine_host.h"

namespace plane_engine {

// Distance k: fills EquationRow[1..5] and RowPoints; returns S0, the distance
// from the current coordinates (m).
double DistanceEquation(PlaneRun& run, int k);
// Angle k (at the middle point, clockwise from left to right): fills
// EquationRow[1..7] and RowPoints; returns the computed angle (rad, [0, 2pi))
// and stores the free term (s) in *freeTerm.
double AngleEquation(PlaneRun& run, int k, double* freeTerm);
// Azimuth k: fills EquationRow[1..5] and RowPoints; returns the computed
// azimuth (rad) and the free term (s) in *freeTerm.
double AzimuthEquation(PlaneRun& run, int k, double* freeTerm);

// Folds an angle difference in seconds into (-648000, 648000].
double FoldSeconds(double seconds);

// Arc-to-chord corrections (s), to be added to a measured direction 1 -> 2 or
// angle; X north, Y east with the false easting 500000 m; R the Earth radius.
//   delta12 = rho / (6 R^2) (x1 - x2) (2 y1 + y2),  y = Y - 500000.
double DirectionReductionToGrid(double x1, double y1, double x2, double y2, double earthRadius);
// The correction of the angle at (xm, ym) from the left point to the right
// point: delta(m -> r) - delta(m -> l).
double AngleReductionToGrid(double xl, double yl, double xm, double ym, double xr, double yr, double earthRadius);

// Adds p * a^T a of the current row (k row points, u unknowns) into the packed
// matrix NormalMatrix; a fixed point's columns are skipped. During the first
// iteration the positions first filled are recorded in FirstFillPositions.
void AddRowToNormals(PlaneAdjustmentState& state, int u, int k, double p);
// Keeps of FirstFillPositions those whose element is exactly 0 now.
void KeepZeroFillPositions(PlaneAdjustmentState& state);

// Packed position of element (i, j) of the lower triangle (1-based).
inline long long PackedPosition(long long i, long long j)
{
    return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i;
}

} // namespace plane_engine
