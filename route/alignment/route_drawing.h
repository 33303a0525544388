#pragma once
// The route drawn into a drawing: the centreline of straights, circular
// arcs and transition polylines, a coordinate grid of crosses with labels,
// and the apex symbols ("dinh1" or "dinh" of the Support folder, their DESC
// the apex name).
//
// Survey coordinates X north, Y east (metres) go to the drawing as x = Y,
// y = X, z = 0; entities take the colour of their layer ("Timtuyen" 1,
// "Luoi" 9, "Dinh" 7, "Tencoc" 1).
#include "route/alignment/centerline.h"
#include "route/alignment/stake_settings.h"

#include <functional>

namespace platform::cad {
class CadDocument;
}

namespace route_alignment {

// One apex of a drawn route with its curve and main points.
struct RouteApexEntry {
    QString ApexName;
    RoutePoint Apex;
    real Radius = 0;
    real TransitionLength = 0;
    real TangentLength = 0;
    QString TurnSide; // "P" right, "T" left
    RoutePoint Centre;
    RoutePoint ND, TD, P, TC, NC;
    real NDChainage = 0, TDChainage = 0, TCChainage = 0, NCChainage = 0;
    // The stake-list and apex-file routes also keep these.
    real VertexAngle = 0;      // γ at the apex, 0..π (π: straight on)
    real MidChainage = 0;      // chainage of the curve midpoint P (stake lists)
    real ExternalDistance = 0; // E, apex to P
    real CurveLength = 0;      // K, ND to NC
    bool closes = true;        // false: a clothoid longer than its curve (K < 2L), neither drawn nor staked
};

struct RouteApexTable {
    RoutePoint StartPoint, EndPoint;
    QString StartName, EndName;
    std::vector<RouteApexEntry> apexes;
    int ApexCount() const { return int(apexes.size()); }
};

// The box of the route's points of the last drawing.
struct RouteDrawingExtents {
    real minX = 0, maxX = 0, minY = 0, maxY = 0;
    void reset(const RoutePoint& p) { minX = maxX = p.X, minY = maxY = p.Y; }
    void widen(const RoutePoint& p);
};
RouteDrawingExtents& CurrentRouteDrawingExtents();

// The table of a centreline run (its rows: start point, apexes, end point).
RouteApexTable ApexTableOf(const CenterlineResult& result, const std::vector<ApexRow>& rows);

// The stake-list route: the centreline, then the grid with the apex symbols,
// then `drawApexTable` (the table of apexes and curve elements) when given.
// Nothing without a drawing or an apex; settings that cannot be drawn with
// (CheckDrawingSettings) raise platform::Failure before anything is drawn.
void DrawRouteCenterline(platform::cad::CadDocument* doc, const RouteApexTable& table, const StakeSettings& s,
                         const QString& supportFolder, const std::function<void()>& drawApexTable = {});
// The apex-file route: the centreline only (no "Tencoc" layer, no grid), the
// extents without the end point; transitions drawn where R ≠ 0 and L > 0.
void DrawApexFileCenterline(platform::cad::CadDocument* doc, const RouteApexTable& table, const StakeSettings& s);
// The coordinate grid and the apex symbols over CurrentRouteDrawingExtents().
void DrawRouteGrid(platform::cad::CadDocument* doc, const RouteApexTable& table, const StakeSettings& s,
                   const QString& supportFolder);

} // namespace route_alignment
