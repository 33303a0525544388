#pragma once
// TDTM: the triangulated terrain model (TIN) of one drawing.
//
// Coordinates are the drawing's: x east, y north, z elevation, metres.
// Both lists are 1-based. Vertex entry 0 is a placeholder, entries 1 to
// tPoints - 1 are the model's vertices and entry tPoints is the open slot that
// AddPoint fills; it always exists. Triangle entry 0 is a placeholder once the
// list has been filled; triangles are entries 1 to size - 1.

#include "terrain/surface_settings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::cad { class CadDocument; }

namespace terrain {

struct dVertex {
    double x = 0, y = 0, z = 0;
};

struct dTriangle {
    int32_t vv0 = 0, vv1 = 0, vv2 = 0; // vertex indices (1-based)
    int32_t PreCalc = 0;               // 1 when xc, yc, r hold the circumcircle
    double xc = 0, yc = 0, r = 0;
};

// One contour segment, and one contour level with its segments.
struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t Id = 0;
};
struct TLever {
    double FZ = 0;
    std::vector<Line> Points;
};

// One breakline: its two ends in plan with their elevations.
struct TBreakline {
    double x = 0, y = 0, z = 0, x1 = 0, y1 = 0, z1 = 0;
};

// Breaklines drawn and not yet forced into the model.
extern std::vector<TBreakline> BreaklineList;

// A hand edit of the triangles, kept by plan position so that a rebuild can
// make it again: a flip of the edge between corners 0 and 1, whose triangles
// have the third corners 2 and 3, or the removal of the triangle of corners 0-2.
struct TTinEdit {
    enum Kind { Flip, Remove } kind = Flip;
    double x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
};

class TDTM {
public:
    TDTM();

    std::vector<TLever> FLevers;
    std::vector<dVertex> Vertex;
    std::vector<dTriangle> Triangle;
    int32_t tPoints = 1;
    int32_t DMCount = 0;
    double ZMin = 15000;
    double ZMax = -50000;
    std::vector<double> DM;
    // Breaklines forced into the model; every triangulation keeps them.
    std::vector<TBreakline> Breaklines;
    // The hand flips and removals since the model was built, in order; every
    // triangulation makes again those whose triangles it gives again.
    std::vector<TTinEdit> HandEdits;
    // What the last triangulation could not keep (breaklines whose ends are
    // gone, edits whose triangles changed), one line each, as the user was told.
    QStringList DroppedEdits;

    // The empty model: no vertices, no triangles, no breaklines, tPoints 1,
    // the elevation range at its sentinels. The one way a model is emptied.
    void Reset();
    // Reset, then the drawn TIN erased from the drawing.
    void Xoabemat(platform::cad::CadDocument* doc);

    bool hasTriangles() const { return Triangle.size() > 1; }
    int vertexCount() const { return tPoints - 1; }

    // Adds the vertex when the surface limits accept it and no vertex lies
    // within 1e-6 m in both x and y (the first elevation given stays).
    bool AddPoint(double x, double y, double z);
    // The points of the 3D segment at spacing Ds: its start, the inner points
    // at L / round(L / Ds) (halves to even) and, with CC = 1, its end.
    void AddPointLine(double x1, double y1, double z1, double x2, double y2, double z2, double Ds, int CC);
    // Deletes the first vertex within 1e-6 m of (x, y); triangles stay as they are.
    bool ReMovePoint(double x, double y);

    // Sorts the vertices by x (renumbering them), triangulates them with the
    // breaklines as edges, and drops the triangles outside the edge limits
    // (when they apply) or crossing a boundary or hole edge. The hand edits
    // are made again where their triangles are there again; a breakline or
    // an edit that cannot be kept is dropped with a warning that names it.
    void Mesh(const SurfaceSettings& settings = CurrentSurfaceSettings());

    // Checks one breakline drawn by the user and keeps it in BreaklineList
    // (drawing it as a 3D line on the current layer when a drawing is given).
    // A model without triangles, or a length outside the edge limits (the
    // limits themselves allowed), is refused with its message.
    bool AddLine(platform::cad::CadDocument* doc, double x, double y, double z, double x1, double y1, double z1,
                 const SurfaceSettings& settings = CurrentSurfaceSettings());
    // Forces the pending BreaklineList into the model and empties the list.
    bool AddLines(const SurfaceSettings& settings = CurrentSurfaceSettings());
    // Forces breaklines into the model: their ends become vertices (at the
    // given elevations) when no vertex lies there, and the model is
    // triangulated again with them as edges. False when the model has no triangles.
    bool AddLines(const std::vector<TBreakline>& lines, const SurfaceSettings& settings = CurrentSurfaceSettings());

    // The elevation of the model at (x, y): the plane of the triangle that
    // holds the point, found by a walk from the last one found. False outside.
    bool ElevationAt(double x, double y, double& z) const;
    // The index of a triangle that holds (x, y), or 0.
    int FindTriangle(double x, double y) const;

    // Gives the vertex at (x, y) the elevation z and updates the range.
    bool EditPoint(double x, double y, double z);

    // The flip of edge i0-i1 of the triangle whose third vertex is i2: the
    // other triangle on that edge (it), its third vertex (i3), or false with
    // the refusal text in s (a concave or degenerate quadrilateral) or with s
    // empty (no triangle on the other side).
    bool RotateTangle(int i0, int i1, int i2, int& i3, int& it, QString& s) const;
    // Flips the edge with ends at the given plan points. 0 when no triangle
    // has it, 1 when flipped, -1 refused (`message` says why), 2 on the border.
    // `newEdge` gets the vertices of the new edge after a flip.
    int FlipEdge(double x1, double y1, double x2, double y2, QString* message, int newEdge[2] = nullptr);
    // Removes the first triangle with an edge whose ends lie at the points.
    bool RemoveTriangleWithEdge(double x1, double y1, double z1, double x2, double y2, double z2);

    // The number of the first single point a point tool places: one after the
    // last one placed, or, when none was, one after the model's open slot.
    int FirstSinglePointNumber(int ChenD) const { return ChenD != 0 ? ChenD + 1 : tPoints + 1; }

    // Files "Vertex" and "Triangle" (see dtm_files.h).
    QString lastError;

    // Whether the plan point (x, y) lies in the triangle of the three corners
    // (either orientation; on an edge counts), and its elevation there: the
    // corner's z within 1e-6 m of a corner, the edge's linear interpolation
    // on an edge, the plane through the corners inside. Decided by exact
    // orientation signs, so z is always set when the answer is true.
    static bool Diemtrongtamgiac(double x, double y, double x0, double y0, double z0, double x1, double y1,
                                 double z1, double x2, double y2, double z2, double& z);
    // Plane area of a triangle.
    static double Dientichtamgiac(double xa, double ya, double xb, double yb, double xc, double yc);

    // Internal state kept in step by the operations above; call after
    // changing Vertex or Triangle from outside.
    void Changed();
    void UpdateRange();

private:
    // Duplicate test by cells of 1e-5 m.
    struct Cell { int64_t kx = 0, ky = 0; int head = -1; };
    std::vector<Cell> cells_;
    std::vector<int> nextInCell_;
    size_t cellsUsed_ = 0;
    bool hashValid_ = false;
    void rebuildHash();
    void hashInsert(int v);
    int hashFind(double x, double y) const;

    // Triangle neighbours for the walk: 3 per triangle, across the edge
    // opposite vv0, vv1, vv2; 0 on the border.
    mutable std::vector<int32_t> adjacency_;
    mutable bool adjacencyValid_ = false;
    mutable int lastFound_ = 1;
    mutable double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    void buildAdjacency() const;
    void triangulate(const SurfaceSettings& settings);
    // The vertex chain of each breakline (model vertex numbers, from its
    // first end to its second): where it crosses another breakline and a
    // vertex lies there, within the model's sameness, that vertex is a point
    // of both. So the crossings an earlier build kept as vertices (rounded a
    // little beside both lines) are met again, and a surveyed point at a
    // crossing stands for it.
    std::vector<std::vector<int>> breaklineChains(const std::vector<std::array<int, 2>>& ends) const;
    void replayHandEdits();
    int findTriangleAt(const double* x, const double* y) const;
    bool replaying_ = false;
};

} // namespace terrain
