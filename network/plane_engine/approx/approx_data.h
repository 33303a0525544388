#pragma once
// The working data of the approximate coordinates: the part of a plane run
// the point-fixing methods read and write, held in the engine's numbering
// (new points 1..NewCount, then the fixed points NewCount+1..NewCount+FixedCount;
// every list 1-based, element 0 unused). The engine copies its shared data in,
// runs computeApproximateCoordinates() and takes the results back
// (approx_engine_bridge.h does this for SharedAdjustmentData).

#include "network/plane_engine/approx/approx_geometry.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace plane_engine::approx {

// Which member placed a point; kept per point so a run can say how every
// point was reached.
enum class ApproxMethod : std::uint8_t {
    None,
    Given,                      // a fixed point's given coordinates
    FromAzimuths,               // ApproxFromAzimuths
    PolarFromStationAngles,
    TriangleSineRule,
    ForwardIntersectionStation,
    ForwardIntersectionMeasured,
    TwoStationResection,
    StationByAngleAndDistance,
    StationByThreeAngles,
    DistanceIntersection,
    LocalSeed,                  // origin or neighbour of a local system
    FreeSeed,                   // seed pair of the free solution
    FreePolar,                  // polar pass of the free solution
    FreeTriangle,               // triangle pass of the free solution
    FromFile,                   // read from the ".xy" file
    RayIntersection,            // rays from two stations oriented on known backsights
    OwnAngleResection,          // resection from the point's own angles to three known points
};

const char* methodName(ApproxMethod m);

// A-priori standard errors of the observations: angles and azimuths in
// radians; a distance of S metres has a + b * S metres.
struct ObservationErrors {
    double angle = 5.0 / 206264.806247096363;
    double azimuth = 5.0 / 206264.806247096363;
    double distanceA = 0.003; // m
    double distanceB = 2e-6;  // m per m
};

struct ApproxData {
    // Point table.
    int NewCount = 0;
    int FixedCount = 0;
    std::vector<QString> PointName;  // 1..PointCount
    std::vector<double> PointX;      // 1..PointCount, northing (m)
    std::vector<double> PointY;      // 1..PointCount, easting (m)
    // Given coordinates of the fixed points, indexed by point number (entries
    // of new points unused), as the closure phase holds them.
    std::vector<double> FixedX;
    std::vector<double> FixedY;

    // Measured angles: point numbers and value (rad).
    std::vector<int> AngleLeft, AngleMiddle, AngleRight;
    std::vector<double> AngleValue;
    // Distances: point numbers; DistanceValue is height-reduced (m).
    std::vector<int> DistanceFrom, DistanceTo;
    std::vector<double> DistanceValue;
    // Per distance (tail of the driver): the distance after the height
    // reduction, its height correction, and the grid values written back.
    std::vector<double> HeightReducedDistance;
    std::vector<double> DistanceHeightCorrection;
    std::vector<double> DistanceGridValue;
    std::vector<double> DistanceGridCorrection;
    // Azimuths: point numbers and value (rad).
    std::vector<int> AzimuthFrom, AzimuthTo;
    std::vector<double> AzimuthValue;

    // Station angles of the closure check (rad).
    std::vector<int> StationAngleLeft, StationAngleAt, StationAngleRight;
    std::vector<double> StationAngleValue;
    // Found triangles: vertices A, B, C and the station-angle values at them
    // (at A from C to B, at B from A to C, at C from B to A).
    std::vector<int> FoundTriangleVertexA, FoundTriangleVertexB, FoundTriangleVertexC;
    std::vector<double> FoundTriangleAngleA, FoundTriangleAngleB, FoundTriangleAngleC;

    int RouteCount = 0;       // closure routes given (questions of the distance intersection)
    GridReduction grid;       // NoGridReduction, GridScaleFactor, EarthRadius
    // A-priori standard errors, for the checks of each placement against the
    // observations that join the point to points already placed.
    ObservationErrors errors;

    int pointCount() const { return NewCount + FixedCount; }
    int angleCount() const { return AngleValue.empty() ? 0 : int(AngleValue.size()) - 1; }
    int distanceCount() const { return DistanceValue.empty() ? 0 : int(DistanceValue.size()) - 1; }
    int azimuthCount() const { return AzimuthValue.empty() ? 0 : int(AzimuthValue.size()) - 1; }
    int stationAngleCount() const { return StationAngleValue.empty() ? 0 : int(StationAngleValue.size()) - 1; }
    int foundTriangleCount() const { return FoundTriangleVertexA.empty() ? 0 : int(FoundTriangleVertexA.size()) - 1; }

    // Appends one observation (the lists get their unused element 0 first).
    void addAngle(int left, int middle, int right, double value);
    void addDistance(int from, int to, double value);
    void addAzimuth(int from, int to, double value);
    void addStationAngle(int left, int at, int right, double value);
    void addFoundTriangle(int a, int b, int c, double angleA, double angleB, double angleC);
    // Sizes the point table for `newCount` new and `fixedCount` fixed points,
    // all uncomputed, names "P<n>" unless given later.
    void resizePoints(int newCount, int fixedCount);
    void setFixed(int pointNo, double x, double y);
};

// State of one driver call (the approximate-coordinate part of the engine's
// own data).
struct ApproxState {
    int ComputedCount = 0;
    int TargetCount = 0;
    bool LocalMode = false;
    std::vector<int> PointStatus;       // 1..TargetCount during stages 3 and 4
    int StartPoint = 0;
    int LocalOrigin = 0;
    int SecondFixed = 0;
    int SavedSecond = 0;
    double LocalOriginX = kNotComputed;
    double LocalOriginY = kNotComputed;
    int FixedEndDistanceCount = 0;
    int LastCount = 0;
    bool ApproxFailed = false;
    std::vector<ApproxMethod> PlacedBy; // 1..PointCount: the last member that placed the point
    int rejectedNonFinite = 0;          // placements refused because a coordinate was not finite
    int rejectedByCheck = 0;            // placements refused by an observation that disagrees
    int deferredAmbiguous = 0;          // two-root placements left for later: no observation decided
    int deferredWeak = 0;               // placements left for later: their geometry barely fixes the point
    int placedAfterRejection = 0;       // points placed at last by their best refused placement
};

} // namespace plane_engine::approx
