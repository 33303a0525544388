/*
 * Carries a plane run through the approximate coordinates: the shared data is copied into working
 * tables, the solver runs on the copy, and the results are written back only if it returns
 * normally. The state of the lists in the shared data tells whether the closure check is in
 * progress, and that decides both whether existing coordinates are kept and how much is written
 * back. Writing back changes those same lists, so the phase has to be read before anything is
 * stored.
 */
#include "network/plane_engine/approx/approx_engine_bridge.h"

#include <algorithm>
#include <cmath>

namespace plane_engine::approx {

using plane_engine::SharedAdjustmentData;

ApproxHost approxHostOf(plane_engine::PlaneRun& run, const ApproxState* state)
{
    ApproxHost host;
    host.window = run.host.window;
    host.stopRun = [&run, state] {
        // The flag is handed over before StopBS because StopBS throws, so nothing placed after it
        // would run.
        if (state && state->ApproxFailed)
            run.state.ApproxFailed = true;
        run.StopBS();
    };
    host.appendError = [&run](const QString& line) { run.logError(line); };
    host.setPendingMessage = [&run](const QString& text) { run.host.setErrorText(text); };
    return host;
}

void PlugApproximateCoordinates(plane_engine::PlaneEngineHost& host, std::vector<ApproxMethod>& placedBy)
{
    // `keeps` repeats the early-return test of ComputeApproximateCoordinates and must be taken
    // before the call, since the call can change the lists it looks at. Without it, a call that
    // computes nothing would overwrite the record with None for every point.
    host.computeApproximateCoordinates = [&placedBy](plane_engine::PlaneRun& run) {
        // The call before an adjustment that keeps what the closure check
        // computed leaves its record of how the points were placed.
        const bool keeps = !inClosurePhase(run.data) && !run.settings().useApproxFile
                           && haveApproximateCoordinates(run.data);
        // If the step throws, placedBy still holds the record of the earlier run.
        std::vector<ApproxMethod> how = ComputeApproximateCoordinates(run);
        if (!keeps)
            placedBy = std::move(how);
    };
}

namespace {
// Reads a list that may be shorter than its count says: an index outside it gives the fallback
// instead of an invalid access.
template <typename T>
T at(const std::vector<T>& v, int i, T fallback = T{})
{
    return i >= 0 && i < int(v.size()) ? v[i] : fallback;
}
} // namespace

ApproxData approxDataFromRun(const SharedAdjustmentData& s)
{
    ApproxData d;
    const int newCount = s.NewCount, fixedCount = s.FixedCount;
    d.resizePoints(newCount, fixedCount);
    const int n = newCount + fixedCount;
    for (int p = 1; p <= n; ++p) {
        const QString name = at(s.PointName, p);
        if (!name.isEmpty())
            d.PointName[p] = name;
        d.PointX[p] = at(s.PointX, p, kNotComputed);
        d.PointY[p] = at(s.PointY, p, kNotComputed);
    }
    // The length of FixedX reveals its numbering. With 3 new and 2 fixed points, 6 or more
    // elements mean point numbers, so the first fixed point is read at 4; a list of 3 elements is
    // read at 1. Without new points both numberings agree.
    const bool byPointNumber = newCount > 0 && int(s.FixedX.size()) >= n + 1;
    for (int j = 1; j <= fixedCount; ++j) {
        const int p = newCount + j;
        const int src = byPointNumber ? p : j;
        d.FixedX[p] = at(s.FixedX, src);
        d.FixedY[p] = at(s.FixedY, src);
    }
    // Each list gets its room at once: grown by doubling, the lists of a
    // big network would be copied and touched twice over.
    const auto room = [](int count, auto&... lists) { (lists.reserve(size_t(std::max(count, 0)) + 1), ...); };
    room(s.AngleCount, d.AngleLeft, d.AngleMiddle, d.AngleRight, d.AngleValue);
    room(s.DistanceCount, d.DistanceFrom, d.DistanceTo, d.DistanceValue, d.HeightReducedDistance,
         d.DistanceHeightCorrection, d.DistanceGridValue, d.DistanceGridCorrection);
    room(s.AzimuthCount, d.AzimuthFrom, d.AzimuthTo, d.AzimuthValue);
    room(s.StationAngleCount > 0 ? s.StationAngleCount : s.AngleCount, d.StationAngleLeft, d.StationAngleAt,
         d.StationAngleRight, d.StationAngleValue);
    room(s.FoundTriangleCount, d.FoundTriangleVertexA, d.FoundTriangleVertexB, d.FoundTriangleVertexC,
         d.FoundTriangleAngleA, d.FoundTriangleAngleB, d.FoundTriangleAngleC);
    for (int k = 1; k <= s.AngleCount; ++k)
        d.addAngle(at(s.AngleLeft, k), at(s.AngleMiddle, k), at(s.AngleRight, k), at(s.AngleValue, k));
    // The list must reach index DistanceCount to be used; otherwise the copy of the distance made
    // by addDistance stands.
    const bool haveHeightReduced = int(s.HeightReducedDistance.size()) > s.DistanceCount;
    for (int k = 1; k <= s.DistanceCount; ++k) {
        d.addDistance(at(s.DistanceFrom, k), at(s.DistanceTo, k), at(s.DistanceValue, k));
        if (haveHeightReduced) {
            d.HeightReducedDistance[k] = s.HeightReducedDistance[k];
            d.DistanceHeightCorrection[k] = at(s.DistanceHeightCorrection, k);
        }
        d.DistanceGridCorrection[k] = at(s.DistanceGridCorrection, k);
    }
    for (int k = 1; k <= s.AzimuthCount; ++k)
        d.addAzimuth(at(s.AzimuthFrom, k), at(s.AzimuthTo, k), at(s.AzimuthValue, k));
    if (s.StationAngleCount > 0) {
        for (int k = 1; k <= s.StationAngleCount; ++k)
            d.addStationAngle(at(s.StationAngleLeft, k), at(s.StationAngleAt, k), at(s.StationAngleRight, k),
                              at(s.StationAngleValue, k));
    } else {
        // Reads the lists of d, just filled by addAngle, so index k is sure to exist in each.
        for (int k = 1; k <= s.AngleCount; ++k)
            d.addStationAngle(d.AngleLeft[k], d.AngleMiddle[k], d.AngleRight[k], d.AngleValue[k]);
    }
    for (int t = 1; t <= s.FoundTriangleCount; ++t)
        d.addFoundTriangle(at(s.FoundTriangleVertexA, t), at(s.FoundTriangleVertexB, t), at(s.FoundTriangleVertexC, t),
                           at(s.FoundTriangleAngleA, t), at(s.FoundTriangleAngleB, t), at(s.FoundTriangleAngleC, t));
    // The a-priori errors the page gave (s, cm, cm/km); the defaults otherwise.
    constexpr double rho = 206264.806247096363;
    if (s.AngleError > 0)
        d.errors.angle = s.AngleError / rho;
    if (s.AzimuthError > 0)
        d.errors.azimuth = s.AzimuthError / rho;
    // One positive part replaces both defaults, so the other may become 0. From centimetres to
    // metres, 0.3 gives 0.003; from cm/km to metres per metre, 0.2 gives 0.000002.
    if (s.DistanceErrorA > 0 || s.DistanceErrorB > 0) {
        d.errors.distanceA = s.DistanceErrorA / 100.0;
        d.errors.distanceB = s.DistanceErrorB / 100000.0;
    }
    d.RouteCount = s.RouteCount;
    d.grid.off = s.NoGridReduction == 1;
    d.grid.scaleFactor = s.GridScaleFactor;
    d.grid.earthRadius = s.EarthRadius;
    return d;
}

void applyApproxResults(const ApproxData& w, const ApproxState& state, SharedAdjustmentData& s)
{
    const int n = w.pointCount();
    // Taken before the assignments below, which shorten FixedX, one of the lists this test reads.
    const bool closurePhase = inClosurePhase(s);
    s.PointCount = n;
    s.PointX.assign(w.PointX.begin(), w.PointX.begin() + n + 1);
    s.PointY.assign(w.PointY.begin(), w.PointY.begin() + n + 1);
    s.FixedX.assign(w.FixedCount + 1, 0.0);
    s.FixedY.assign(w.FixedCount + 1, 0.0);
    // Returns to numbering by fixed point: with 3 new points, fixed point 1 comes from PointX[4].
    // The values are those of the point table, not of the working FixedX.
    for (int i = 1; i <= w.FixedCount; ++i) {
        s.FixedX[i] = w.PointX[w.NewCount + i];
        s.FixedY[i] = w.PointY[w.NewCount + i];
    }
    s.LocalOriginX = state.LocalOriginX;
    s.LocalOriginY = state.LocalOriginY;
    const int D = w.distanceCount();
    if (!closurePhase) {
        // Called again before an adjustment: the distances are already those
        // the closure check left; only fill the grid values when nobody has.
        if (int(s.DistanceGridValue.size()) <= D) {
            s.DistanceGridValue.assign(w.DistanceGridValue.begin(), w.DistanceGridValue.begin() + D + 1);
            s.DistanceGridCorrection.assign(w.DistanceGridCorrection.begin(), w.DistanceGridCorrection.begin() + D + 1);
        }
        return;
    }
    s.DistanceGridValue.assign(D + 1, 0.0);
    s.DistanceGridCorrection.assign(D + 1, 0.0);
    // Only lengthens a list that is too short; elements beyond D in a longer one are left alone.
    if (int(s.DistanceValue.size()) < D + 1)
        s.DistanceValue.resize(D + 1, 0.0);
    for (int k = 1; k <= D; ++k) {
        s.DistanceGridValue[k] = w.DistanceGridValue[k];
        s.DistanceGridCorrection[k] = w.DistanceGridCorrection[k];
        s.DistanceValue[k] = w.DistanceValue[k];
    }
    s.TraverseX.clear();
    s.TraverseY.clear();
    // With distances present, emptying this list is what ends the closure phase for
    // inClosurePhase, so the next call takes the branch that leaves the distances alone.
    s.HeightReducedDistance.clear();
    plane_engine::ResetClosureLists(s);
}

bool inClosurePhase(const SharedAdjustmentData& s)
{
    // Without distances the length of FixedX decides: for 3 new and 2 fixed points, 6 elements by
    // point number exceed 3, while 3 elements by fixed number do not. With no new points the
    // lengths are equal, and the phase is taken as running.
    return s.DistanceCount == 0 ? int(s.FixedX.size()) > s.FixedCount + 1 || s.NewCount == 0
                                : int(s.HeightReducedDistance.size()) > s.DistanceCount;
}

bool haveApproximateCoordinates(const SharedAdjustmentData& s)
{
    if (int(s.PointX.size()) <= s.NewCount || int(s.PointY.size()) <= s.NewCount)
        return false;
    // A coordinate equal to kNotComputed is finite or not depending on its value, so it is tested
    // separately. With no new points the loop is empty and the answer is true.
    for (int i = 1; i <= s.NewCount; ++i)
        if (!std::isfinite(s.PointX[i]) || !std::isfinite(s.PointY[i]) || s.PointX[i] == kNotComputed
            || s.PointY[i] == kNotComputed)
            return false;
    return true;
}

std::vector<ApproxMethod> ComputeApproximateCoordinates(plane_engine::PlaneRun& run)
{
    // Before an adjustment the closure check has normally computed them
    // already; they are kept unless the page asks for the file.
    if (!inClosurePhase(run.data) && !run.settings().useApproxFile && haveApproximateCoordinates(run.data))
        return std::vector<ApproxMethod>(run.data.NewCount + run.data.FixedCount + 1, ApproxMethod::None);
    ApproxData work = approxDataFromRun(run.data);
    ApproxState state;
    // The host keeps a pointer to state and a reference to run, so both are declared outside the
    // solver's scope and outlive it.
    const ApproxHost host = approxHostOf(run, &state);
    ApproxOptions options;
    options.useFile = run.settings().useApproxFile;
    options.dataFileName = run.settings().fileName;
    {
        ApproxSolver solver(work, state, host);
        // The stop resets the engine; a failed approximation must still be
        // known afterwards (the adjustment saves the ".err" file then).
        try {
            solver.run(options);
        } catch (...) {
            // Set again after the throw, because the stop has reset the run's own flag by now; the
            // "or" also keeps a failure already recorded there. Rethrowing skips
            // applyApproxResults, so a stopped run writes no working coordinates back.
            run.state.ApproxFailed = run.state.ApproxFailed || state.ApproxFailed;
            throw;
        }
    }
    // After a normal return the flag is overwritten, which also clears a failure left by an
    // earlier run.
    run.state.ApproxFailed = state.ApproxFailed;
    applyApproxResults(work, state, run.data);
    return state.PlacedBy;
}

} // namespace plane_engine::approx
