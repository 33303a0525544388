#pragma once
// The surface boundary and holes (program-wide: they belong to the program,
// not to a drawing) and the plane tests that decide which points may enter a
// terrain model and which triangles cross a limit.
//
// Coordinates are the drawing's: x east, y north, metres.

#include <vector>

namespace terrain {

// One closed polyline; vertex i is (x[i], y[i]), closed from the last back to the first.
struct TPlines {
    std::vector<double> x, y;
};

extern std::vector<TPlines> SurfaceBoundaryList; // empty: no boundary chosen
extern std::vector<TPlines> SurfaceHoleList;     // empty: no hole chosen
// Set when the boundary or holes change; cleared by a build or a contour drawing.
extern bool SurfaceRebuildFlag;

// Tells the tests that a polyline of either list was changed in place (adding
// or removing whole polylines is noticed without it).
void SurfaceLimitsChanged();

// Frees the boundary (holes) and sets SurfaceRebuildFlag when there was one.
void FreeBao();
void FreeLothung();

// Whether the plan point may enter a model: inside a boundary (or no boundary)
// and outside every hole. A point within 1e-6 m of a boundary vertex is
// accepted even inside a hole; a point on a boundary edge counts as inside,
// one on a hole's vertex or edge as outside the hole. Inside and outside are
// decided by the half-open crossing rule on exact orientation signs, so a ray
// through a vertex counts once. Polylines of fewer than 3 vertices are left out.
bool Timmotdiemtrongduongbao(double x, double y);
// Whether the plan point lies outside every usable hole (true when there is none).
bool Timmotdiemnamngoailothung(double x, double y);

// Segment 1-2 crosses segment 3-4 strictly inside both, farther than about
// `Delta` (m) from every end.
bool Giaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
             double Delta);
// The crossing point of the lines 1-2 and 3-4; false (x, y untouched) when parallel.
bool Timdiemgiaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double& x, double& y);
// Segment 1-2 crosses the closed polygon (x, y) an odd number of times.
bool Giaocatduongvoinhieuduong(double x1, double y1, double x2, double y2, const std::vector<double>& x,
                               const std::vector<double>& y);
// Whether (x, y) lies strictly inside the closed polygon (X, Y): the half-open
// crossing rule on exact orientation signs; a point within 1e-6 of an edge is
// not inside.
bool InsidePolygon(double x, double y, const std::vector<double>& X, const std::vector<double>& Y);
void GetMaxAndMin(const std::vector<double>& x, const std::vector<double>& y, double& Xmax, double& Ymax,
                  double& Xmin, double& Ymin);
void GetMaxMinBao(const TPlines& PL, double& Xmax, double& Ymax, double& Xmin, double& Ymin);

// Every edge of the boundary and hole polylines in one grid, for the clipping
// of a triangulation: whether a segment crosses any of them (Giaocat, 1e-6).
class LimitEdgeIndex {
public:
    LimitEdgeIndex(); // from the current boundary and hole lists
    bool empty() const { return ex1_.empty(); }
    bool crosses(double x1, double y1, double x2, double y2) const;

private:
    std::vector<double> ex1_, ey1_, ex2_, ey2_;
    double minX_ = 0, minY_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<int> start_, items_;
};

} // namespace terrain
