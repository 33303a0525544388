#pragma once
// Points related to the route: the chainage and the distance from the
// centreline of any point, a stake added where the user clicks on the
// centreline, and the centreline stake file ".tdtim" (number, chainage,
// two coordinates, name; tab-separated, three decimals).

#include "route/setup/box_index.h"
#include "route/setup/route_records.h"
#include "route/setup/route_stakes.h"

#include <QString>
#include <QStringList>

namespace route_setup {

inline constexpr double kNoChainage = -9999;

// The foot F of the perpendicular from b on the line C1C2; true when F lies
// on the segment (1e-9), and, with `ds` ≥ 0, also |F − b| ≤ ds.
bool DiemgiaocatVuonggoc(double bx, double by, double c1x, double c1y, double c2x, double c2y, double* fx, double* fy,
                         double ds = -1);
// The crossing X of the line PQ with the segment C1C2 (1e-13); false when
// parallel or off the segment.
bool Giaocat1(double px, double py, double qx, double qy, double c1x, double c1y, double c2x, double c2y, double* X,
              double* Y);
// b within ds of the apex D: the result is D.
bool DiemtaidinhDLD(double bx, double by, double dx, double dy, double ds, double* ox, double* oy);

// Where point (X northing, Y easting) falls on the route: the chainage Lt,
// the distance Ds (never negative) and the foot (fx, fy); Lt = Ds = −9999
// and false when no element takes it. Straights and transitions take
// points within `ds` of them; arcs within 2 m of their circle.
bool PlacePointOnRoute(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds, double* fx = nullptr,
                       double* fy = nullptr, size_t* element = nullptr);

// PlacePointOnRoute for many points on one route: made once for the route
// (which must outlive it unchanged), each point then tested only on the
// elements near it, in the scan's order, so every answer is the scan's to
// the bit. One placer serves one thread at a time.
class PointPlacer {
public:
    explicit PointPlacer(const AlineList& route);
    bool place(double X, double Y, double ds, double* Lt, double* Ds, double* fx = nullptr, double* fy = nullptr,
               size_t* element = nullptr) const;

private:
    // a straight, one segment of a polyline (ending at vertex `vertex`,
    // where the chainage is `run`) or an arc, in the order the scan tries them
    enum Kind : uint8_t { kStraight, kSegment, kArc };
    struct Part {
        Kind kind;
        uint32_t element, vertex;
        double run;
    };
    const AlineList& route_;
    std::vector<Part> parts_;
    BoxIndex index_;   // box c holds the points part c may take
    bool indexed_ = false;
    mutable std::vector<uint32_t> near_;
};

// The route's own answer for the control-point cards: the chainage and
// offset of point (X northing, Y easting) on `route`, with tolerance ds
// (metres); both −9999 when it is not on the route.
void GetLytrinhKcOffset(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds);

// Inserts a stake at the clicked point (0.1 m band; arcs 2 m) between its
// neighbours, completed on its element. The new stake's index, −1 when none
// was added (off the route, before the first or after the last stake, or on
// an existing chainage).
int GetAddpoint(const AlineList& route, StakeList& stakes, const StakeGeometry& g, double X, double Y);

// The lines of ".tdtim": "1\t1000.000\t2100000.500\t500000.250\tKM1", the
// easting first when `eastingFirst`.
QStringList TdtimLines(const StakeList& stakes, bool eastingFirst);
// Writes them through a temporary file (legacy code page, CR LF); false
// with the reason when it fails.
bool GhitepToadoTimtuyen(const StakeList& stakes, bool eastingFirst, const QString& path, QString* error = nullptr);
// Reads a ".tdtim" back: number, chainage, two coordinates and name per
// line (the name may be missing), the lines cut at LF (a CR before it
// dropped) and the fields at tabs. Lines that do not fit are skipped.
struct TdtimRow {
    int no = 0;
    double Lt = 0, a = 0, b = 0;
    QString name;
};
std::vector<TdtimRow> ParseTdtim(QStringView text);

} // namespace route_setup
