#include "network/plane_engine/shared_adjustment_data.h"

#include "common/plane_geometry.h"

#include <cmath>
#include <map>
#include <numbers>

namespace plane_engine {

SharedAdjustmentData& sharedAdjustmentData()
{
    static SharedAdjustmentData data;
    return data;
}

PlaneAdjustmentState& planeAdjustmentState()
{
    static PlaneAdjustmentState state;
    return state;
}

namespace {

std::map<int, std::function<void()>>& resetHooks()
{
    static std::map<int, std::function<void()>> hooks;
    return hooks;
}

template <typename... Lists>
void emptyAll(Lists&... lists)
{
    (lists.clear(), ...);
}

} // namespace

int addResetHook(std::function<void()> hook)
{
    static int next = 0;
    resetHooks().emplace(++next, std::move(hook));
    return next;
}

void removeResetHook(int handle) { resetHooks().erase(handle); }

void ResetClosureLists(SharedAdjustmentData& d)
{
    emptyAll(d.WorkAngleLeft, d.WorkAngleAt, d.WorkAngleRight, d.WorkAngleValue);
    emptyAll(d.StationAngleLeft, d.StationAngleAt, d.StationAngleRight, d.StationAngleValue);
    emptyAll(d.TriangleA, d.TriangleB, d.TriangleC, d.TriangleClosure);
    emptyAll(d.FoundTriangleVertexA, d.FoundTriangleVertexB, d.FoundTriangleVertexC, d.FoundTrianglePointSum,
             d.FoundTriangleAngleA, d.FoundTriangleAngleB, d.FoundTriangleAngleC);
    d.StationAngleCount = 0;
    d.TriangleCount = 0;
    d.FoundTriangleCount = 0;
    d.RouteCount = 0;
}

void ResetPlaneAdjustment(SharedAdjustmentData& d, PlaneAdjustmentState& s)
{
    // 1. The lists of the run.
    emptyAll(d.PointName, d.AngleDeg, d.AngleMin, d.AngleSec, d.AngleLeft, d.AngleMiddle, d.AngleRight,
             d.AngleWeight, d.PointX, d.PointY, d.TraverseX, d.TraverseY, d.FixedX, d.FixedY,
             d.DistanceFrom, d.DistanceTo, d.DistanceValue, d.DistanceGridCorrection, d.DistanceGridValue,
             d.DistanceWeight, d.DistanceHeightCorrection, d.AzimuthFrom, d.AzimuthTo);
    emptyAll(s.DirectionFrom, s.DirectionTo);
    emptyAll(d.AzimuthDeg, d.AzimuthMin, d.AzimuthSec, d.AzimuthValue, d.AzimuthWeight);
    s.EquationRow.assign(8, 0.0);
    emptyAll(s.NormalMatrix, d.HeightFileValue, d.HeightFileName, d.PointH, d.AngleErrorOwn, d.DistanceErrorOwn);
    // Name and value lists the page fills; emptied so no stale row survives.
    emptyAll(d.FixedName, d.FixedH, d.LocationDirection, d.AngleLeftName, d.AngleMiddleName, d.AngleRightName,
             d.DistanceFromName, d.DistanceToName, d.AzimuthFromName, d.AzimuthToName, d.DistanceNewName,
             d.AngleValue, d.HeightDifference);
    emptyAll(s.FirstFillPositions, s.ZeroFillPositions, s.PointLinks, s.HeldUnknowns);
    s.FirstFillCount = 0;
    s.ZeroFillCount = 0;
    s.NeighbourTotal = 0;
    s.IterationNo = 0;
    s.Converged = false;
    // 2. The last point evaluated and the a-priori unit weight.
    d.LastMx = d.LastMy = d.LastMp = 0;
    d.UnitWeightError = 0;
    d.AdjustmentTest = AdjustmentTestResult{};
    d.NotConvergedIterations = 0;
    // 3. The counts; the angle and distance errors (the azimuth error stays).
    d.AngleCount = d.DistanceCount = d.AzimuthCount = 0;
    d.NewCount = d.FigureNewCount = d.FixedCount = d.RouteCount = d.PointCount = 0;
    d.StationAngleCount = d.TriangleCount = d.FoundTriangleCount = 0;
    d.ObservationCount = 0;
    d.TraverseRowCount = 0;
    d.FixedRowCount = 0;
    d.TickedFixedCount = 0;
    s.NormalMatrixSize = 0;
    d.HeightFileCount = 0;
    s.DirectionCount = 0;
    d.TriangleRowCount = 0;
    emptyAll(d.TriangleRowNameA, d.TriangleRowNameB, d.TriangleRowNameC, d.TriangleRowClosure);
    d.AngleError = d.DistanceErrorA = d.DistanceErrorB = 0;
    // 4. Reductions and the working lists of the approximate coordinates.
    emptyAll(d.AzimuthErrorOwn, d.AngleReduction, d.AzimuthReduction, d.HeightReducedDistance);
    s.PlaneRunMode = 0;
    // 5. The origin of the local system of the approximate coordinates.
    d.LocalOriginX = kNotComputed;
    d.LocalOriginY = kNotComputed;
    // 6.
    ResetClosureLists(d);
    for (auto& [handle, hook] : resetHooks())
        if (hook)
            hook();
}

void ResetPlaneAdjustment() { ResetPlaneAdjustment(sharedAdjustmentData(), planeAdjustmentState()); }

void ResetClosureLists() { ResetClosureLists(sharedAdjustmentData()); }

double Azimuth(double x1, double y1, double x2, double y2) { return ::Azimuth(x1, y1, x2, y2); }

double AzimuthByIndex(const SharedAdjustmentData& d, int i, int j)
{
    return ::Azimuth(d.PointX[i], d.PointY[i], d.PointX[j], d.PointY[j]);
}

double DistanceByIndex(const SharedAdjustmentData& d, int i, int j)
{
    return ::PlaneDistance(d.PointX[i], d.PointY[i], d.PointX[j], d.PointY[j]);
}

} // namespace plane_engine
