#pragma once
// Closure routes found in the observations of the page's grids and written
// one a row into the route grid ("Tuyến kiểm tra khép"). A route steps from
// P to Q only where an angle was measured at P towards Q (the route's point
// before P on its other side) and a distance between P and Q. Routes run
// from a known direction through new points to a known point and its
// closing direction, or leave a junction point (the station of two or more
// angles, not a known point) and come back to it. Names compare exactly as
// typed.

#include "network/plane/plane_document.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace plane {

// One route (TDiemKh).
struct TDiemKh {
    QStringList Ten;   // the points in route order
    QStringList Ten1;  // its new points, in route order (clean-up)
    bool Kh = false;   // closed
    std::vector<int> Ig; // per junction position: the first angle at that junction (1-based)
    std::vector<int> It; // positions in Ten of the route's interior junctions
    int Ik = 0;        // known points of the route (clean-up)
};

// One junction point (TDiemN).
struct TDiemN {
    QString Ten;
    int Ida = 0; // first angle whose station it is (1-based)
};

struct RouteSearchHost {
    // "Đã tồn tại các tuyến khép ..." Yes: replace; No: keep them first.
    std::function<bool(const QString& text)> askYes;
    // The single-traverse box (OK).
    std::function<void(const QString& text)> tell;
    // Status panel 3.
    std::function<void(const QString& text)> status;
    std::function<void()> processEvents;
    std::function<bool()> stopRequested;
};

// Tutaotuyenkhep: the search and the writing of the route grid. The grid
// ends marked modified. A stop raises platform::Failure("Dừng xử lý tạo
// tuyến khép") with the route grid as it was before the search.
void Tutaotuyenkhep(PlaneDocument& doc, const RouteSearchHost& host);

// The routes a search over these observations finds, before they are
// written (the closed ones; the filter of the written ones is Tutaotuyenkhep's).
struct RouteSearchInput {
    QStringList known;
    struct Angle {
        QString L, S, R;
    };
    std::vector<Angle> angles;
    std::vector<std::pair<QString, QString>> distances;
    std::vector<QStringList> kept; // routes taken over, first
    int maxRoutePoints = 50;
    int passLimit = 2;
};
std::vector<TDiemKh> FindClosureRoutes(const RouteSearchInput& in, const RouteSearchHost& host);

} // namespace plane
