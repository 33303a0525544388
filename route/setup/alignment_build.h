#pragma once
// Building the route from the picked pieces: chaining them from the start
// point (reversing those drawn the other way), chainages, the vertex (apex)
// of every curve and bend with its angles and name "D1", "D2", ..., and the
// TĐ chainage of a route that begins with an arc. Also the plane routines
// the whole unit uses for vertices and turn sides.

#include "route/setup/route_records.h"

#include <functional>

namespace route_setup {

// Azimuth(V→P3) − Azimuth(V→P1) in [0, 2π): π on a straight line, above π
// when P1 → V → P3 turns right, below π when it turns left.
double TinhgocA(double x1, double y1, double xV, double yV, double x3, double y3);
// "T" when TinhgocA ≤ π, else "P"; with an arc's begin, middle and centre:
// "T" for a left-turning arc.
QString DieukienR(double x1, double y1, double xV, double yV, double x3, double y3);
// The crossing of the infinite lines A1A2 and B1B2; false (X, Y unchanged)
// when they are parallel.
bool Giaodcatbatky(double* X, double* Y, double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y);

// Asked when the route begins with an arc: the TĐ chainage of the first
// curve ("Nhập lý trình tiếp đầu<TĐ>, cong đầu tiên: "); false keeps the
// arc as drawn.
using AskFirstCurveChainage = std::function<bool(double* chainage)>;

struct BuildResult {
    AlineList route;
    double FirstCurveTDChainage = 0;
};

// Chains `pieces` (consumed) from (startX, startY) with `startChainage`. An
// empty route when no piece touches the start point within 1e-5 m.
BuildResult LytrinhdauAliment(PickedPieces pieces, double startX, double startY, double startChainage,
                              const AskFirstCurveChainage& askTD = {});

} // namespace route_setup
