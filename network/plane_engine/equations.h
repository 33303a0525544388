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

// Gives the angle and azimuth reductions a slot for every observation where
// the equations store them (they store each one's when the angles are
// reduced to the grid), so equations of different observations may be
// formed side by side on threads of their own.
void ReserveReductionSlots(PlaneRun& run);

// Folds an angle difference in seconds into (-648000, 648000].
double FoldSeconds(double seconds);

// The arc-to-chord corrections of angles and azimuths are common's
// DirectionReductionToGrid and AngleReductionToGrid (common/plane_geometry.h),
// R = 6371000 m as the engine's EarthRadius always is.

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
