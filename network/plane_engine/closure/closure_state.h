#pragma once
// The working data of one closure check of a plane network: the closure
// record of each route (TktraKhep), the traverse records of the duplicate-name
// check (TXYKH), the route being closed and the indexes that answer "the
// first observation in list order with these points" without rescanning the
// lists. Point numbers as the shared data has them (new points first, then
// the fixed points); X north, Y east in metres; angles in radians.

#include "network/plane_engine/point_key_index.h"
#include "network/plane_engine/shared_adjustment_data.h"

#include <cstdint>
#include <vector>

namespace plane_engine::closure {

// The closure record of one route.
struct TktraKhep {
    IntList T;                 // the route's point numbers as typed, from 0
    double kh = kNotComputed;  // T of the relative misclosure 1/T
    double khgh = kNotComputed; // its limit (Msk)
    double kpv = kNotComputed; // absolute angle or azimuth misclosure (s)
    double kpvgh = kNotComputed; // its limit (s)
    int d = -1;                // index in ClosureChecklist of the route's last closure line
};

// The traverse of one route as the duplicate-name check keeps it.
struct TXYKH {
    std::vector<double> X, Y; // per route position (1-based)
    IntList id;               // point number per route position
    int td = 0;               // number of positions
    int loig = 0;             // positions whose angle was not found
    int loic = 0;             // sides whose distance was not found
    int vongtron = 0;         // the loop mark of the route
    bool treo = false;        // auto-closed
};

// tripleKey, pairKey and KeyIndex: network/plane_engine/point_key_index.h.

struct ClosureState {
    int ClosureDistanceCount = 0; // DistanceCount when the check began
    // The route being closed.
    int RouteNo = 0;
    int RouteLength = 0;
    IntList RoutePoints; // 1..RouteLength
    // Column of the route grid less the route position (1 when the shaping
    // dropped the route's first point).
    int RouteColumnOffset = 0;
    bool RouteAutoClosed = false;
    bool RouteClosingAngleDone = false;
    int LoopRouteMark = 0;
    bool ClosureLimitExceeded = false;
    int LoopAngleCount = 0;
    double RouteLengthSum = 0; // m
    int RouteSideCount = 0;
    std::vector<TktraKhep> ClosureChecks;
    int CurrentCheck = -1;
    std::vector<TXYKH> Traverses; // 1..RouteCount, while the duplicate-name check is on

    // First station angle (by index) of each triple.
    KeyIndex stationAngleFirst;
    // First distance (by index) of each pair of points, either direction.
    KeyIndex distanceFirst;
};

} // namespace plane_engine::closure
