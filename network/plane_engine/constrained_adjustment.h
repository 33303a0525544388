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
// at most 0.0001 m (asking at every 10th iteration when [pvv] grew: "No"
// stops the run; "not converged" stop at the settings' iteration cap), m0,
// inversion, accuracy, the tests of the network (a failure is asked about:
// Yes stops), heights, result files, then the report and the figure through
// the host. Ends normally or abandons the run (PlaneRunStopped); nothing is
// written before the whole computation has succeeded and been accepted.
void AdjustPlaneNetworkConstrained(PlaneRun& run);

// The refusal of a run whose results have no folder to go to: a data file
// never saved (no folder) or a folder that cannot be written. Empty when the
// result files and reports can all be written beside the data file.
QString ResultFolderRefusal(const QString& dataFileName);
// The refusal of a network the constrained adjustment cannot take, whatever
// the page checked: no fixed point, a fixed name given twice with other
// coordinates (more than kSameFixedCoordinate apart), a coordinate,
// observation or own error that is no number. Empty when none.
QString NetworkRefusal(const SharedAdjustmentData& data);
inline constexpr double kSameFixedCoordinate = 0.0005; // m
inline const QString kNoFixedPointRefusal =
    QStringLiteral("Lỗi: Lưới không có điểm gốc nào (số điểm gốc = 0), không thể bình sai theo phương pháp phụ thuộc");
// The question text of a network that failed its tests: the global test
// and the first kWarnedObservations flagged observations.
QString AdjustmentTestWarning(const SharedAdjustmentData& data);
inline constexpr size_t kWarnedObservations = 5;

// The steps the free adjustment shares:
// Stops the run after an error box with `message` (also the page's sErr and
// the error list).
[[noreturn]] void StopWithError(PlaneRun& run, const QString& message);
// Refuses (StopWithError) a network with a fixed name given twice with other
// coordinates, a value that is no number, observations that name a point
// outside the table or two coincident points, or new points without usable
// approximate coordinates; NetworkRefusal first.
void CheckAdjustmentInput(PlaneRun& run);
// "(A-B): DDD°MM'SS.ss\"": the one azimuth that orients a network of one fixed point.
QString OrientationAzimuthTextOf(const SharedAdjustmentData& data);
// A grid distance the closure check did not form is the distance itself.
void EnsureGridDistances(SharedAdjustmentData& data);
// The tests of the adjusted network (global_test.h) with `redundancy`; a
// failure is asked about (Yes stops the run).
void TestAndAskAboutNetwork(PlaneRun& run, const NormalSystem& system, int redundancy);
// ".xyh" and ".xy" in the order of the data layout.
void WriteResultFilesOfLayout(PlaneRun& run);
// A stopped run or failed approximate coordinates: writes the ".err" file of
// the failure and returns true (the adjustment then returns).
bool EndsOnStopOrApproxFailure(PlaneRun& run);

// TFrameAPNET::Binhsaimatbang: the approximate coordinates (host step), then
// the adjustment or design the settings choose.
void Binhsaimatbang(PlaneRun& run);

// The limit of 0.0001 m on the coordinate corrections.
inline constexpr double kConvergenceLimit = 0.0001;

} // namespace plane_engine
