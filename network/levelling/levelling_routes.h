#pragma once
// Closure routes of a levelling network found in its observations and
// written one a row into the route grid ("Tuyến kiểm tra khép"): one route
// per redundant observation, each either from a fixed point to another or a
// loop back to its first point, independent of one another and never over a
// section twice (a basis over a spanning forest grown from the fixed
// points). Repeats of routes kept from the grid are dropped (the same points
// in either order). The search works on names only, compared exactly as
// typed. Junction points (a point that starts an observation and is met by
// three or more) are found for the route records.

#include "network/levelling/levelling_document.h"
#include "network/plane/closure_routes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace levelling {

using plane::RouteSearchHost;

// One route of the search (TDiemKh).
struct TDiemKh {
    QStringList Ten;      // the points in walking order
    bool Kh = false;      // closed
    std::vector<int> Ig;  // per interior junction: its first observation (1-based)
    std::vector<int> It;  // positions in Ten of the interior junctions
};

// One junction point (TDiemN).
struct TDiemN {
    QString Ten;
    int Ida = 0; // the first observation (1-based) that starts or ends at it
};

struct LevellingRouteInput {
    QStringList known;                                // fixed points
    std::vector<std::pair<QString, QString>> observations; // from, to
    std::vector<QStringList> kept;                    // routes taken over, first
    int maxRoutePoints = 30;                          // sEdit1
    int passLimit = 2;                                // sEdit2 (checked to be a number; the basis needs no passes)
    bool preferForward = true;                        // sCheckBox1
};

// The routes the search leaves, in order, before the writing's filter
// (closed, 3 to maxRoutePoints points). A stop raises platform::Failure
// ("Dừng xử lý tạo tuyến khép").
std::vector<TDiemKh> FindLevellingRoutes(const LevellingRouteInput& in, const RouteSearchHost& host);

// The junction points of the observations (in the order the scan finds them).
std::vector<TDiemN> FindJunctions(const LevellingRouteInput& in);

// Tutaotuyenkhep: reads the grids, asks about routes already in the route
// grid (Yes: replace them; No: keep them first), searches and writes the
// grid, which ends marked modified. The single-line layout is told it needs
// no routes. A stop raises platform::Failure with the route grid restored as
// it was; a route setting that holds no whole number is refused likewise.
void Tutaotuyenkhep(LevellingDocument& doc, const RouteSearchHost& host);

} // namespace levelling
