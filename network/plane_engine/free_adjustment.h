#pragma once
// The free adjustment of a plane network for deformation monitoring: every
// point unknown, the base points included, the datum held by conditions on
// the base points (free_datum.h), iterated until every correction is at most
// 0.00001 m; then the stability of each base point against the limit Ds and
// the cycle's coordinates in a numbered cycle file beside the data.

#include "network/plane_engine/plane_engine_host.h"

namespace plane_engine {

// The corrections below which the free adjustment has converged (m).
inline constexpr double kFreeConvergenceLimit = 0.00001;

// The free adjustment: also the constrained adjustment's hand-over when the
// network has no new point. Ends normally or abandons the run
// (PlaneRunStopped). Refuses a network without base point, one base point
// located by positions (nothing holds its rotation) and one base point with
// one azimuth located by direction whose azimuth does not touch it. After the
// run NewCount = PointCount and FigureNewCount is the number of new points.
// An iteration that reaches the settings' cap without converging goes on
// with the last coordinates and the report says it did not converge.
void AdjustPlaneNetworkFree(PlaneRun& run);

// The refusal of a free datum (adjustment or design) that cannot hold the
// network, on FixedCount base points after the last new point; empty when
// it can. The texts name the case.
QString FreeDatumRefusal(const PlaneRun& run);

// One base point and one azimuth located by direction: the azimuth's far
// end becomes the second base point (renumbered as point PointCount-1,
// names, coordinates and observation indices exchanged; LocationDirection
// pi/2 for it and 0 for the given one). FigureNewCount -1, FixedCount +1,
// FixedX/FixedY [1] the far end, [2] the given point. False when the case
// does not apply.
bool HoldAzimuthFarEnd(PlaneRun& run);
// The free datum's refusal (StopWithError) and the input check, then every
// point unknown (FigureNewCount the new points, NewCount = PointCount), the
// azimuth's far end held when it applies (the result) and DatumFlag 1 for
// the base points.
bool MakeEveryPointUnknown(PlaneRun& run);
// Undoes the counts (FixedCount 1, FixedX/FixedY [1] the given point,
// FigureNewCount +1); the exchanged points stay where they are.
void ReleaseAzimuthFarEnd(PlaneRun& run);

// Base-point stability of base point j = 1..FixedCount (point
// FigureNewCount + j): displacement against FixedX/FixedY, unstable above
// StabilityLimit/1000 m; the texts of the report's stability table and the
// conclusion ending " (mm)".
void EvaluateBaseStability(PlaneRun& run);

// The cycle file beside `dataFileName`: "CK_c.OXY" with c one more than the
// largest cycle found in the data file's folder and its subfolders (of each
// "*.OXY" file of more than 2 lines, the number after "Chu_ky" on its first
// line, else that line's first whole number, and the n of a "CK_n.OXY" name;
// symbolic links are not followed), 1 when none; a name already taken is
// passed over, so no cycle file is ever replaced. Lines "Chu_ky: c", then
// per point: name TAB X TAB Y (4 decimals). Returns the file written, or an
// empty text when the data file has no folder (a document never saved).
// A failed write throws platform::Failure.
QString WriteCycleFile(const SharedAdjustmentData& data, const QString& dataFileName);

} // namespace plane_engine
