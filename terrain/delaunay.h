#pragma once
// Delaunay triangulation of plane points, with constrained edges.
//
// Points are inserted in the order of a Hilbert curve through their bounding
// box (Bowyer-Watson cavities found from a walk that starts at the last
// triangle made), so a build of n points takes O(n log n) for the sort and
// about linear time after it. The hull is closed by "ghost" triangles that
// share a vertex at infinity, so the triangulation covers the whole convex
// hull, collinear points on it included. Exact duplicates are left out; a
// point on a circle through three others does not break the circle's
// triangle, so cocircular input gives one of its Delaunay triangulations,
// always the same one for the same input. Collinear input gives no triangles.
//
// Constrained edges (breaklines) go in after the points, by flipping the
// edges they cross (each flip takes a convex quadrilateral), then restoring
// the empty-circle property everywhere it can hold. A constraint that passes
// exactly through a vertex is split there, and only there: a vertex beside it,
// however near, stays beside it. One that crosses an earlier constraint splits
// both at the crossing point, which becomes a new vertex unless it lies within
// the snap tolerance of a vertex (an end of the crossed piece, or a corner
// beside it), which then stands for it and both go through. So a constraint
// given again, or the crossings of an earlier build given back as vertices
// (rounded, so beside both lines), change nothing.
//
// Coordinates are the drawing's (x east, y north, metres); the predicates are
// exact (predicates.h), so the result depends on nothing but the input.

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace terrain {

class Triangulation {
public:
    static constexpr int kGhost = -1;

    // Triangulates the points (x[i], y[i]). Vertex numbers are the indices.
    void build(std::vector<double> x, std::vector<double> y);

    // A new vertex made where a constraint crossed an earlier one: it lies on
    // the segment a-b of the earlier constraint at the fraction t from a.
    struct SplitVertex {
        int vertex, a, b;
        double t;
    };
    // Makes a-b an edge that later insertions do not flip. False (and nothing
    // changed) when a or b is no vertex of the triangulation or a == b.
    // New vertices made on the way are appended to `splits`.
    bool insertConstraint(int a, int b, std::vector<SplitVertex>* splits = nullptr);
    // The same for the constraint from the first vertex of `chain` to its last
    // that goes through the others, in order: the crossings an earlier build
    // made on it, which their rounding leaves a little beside its line.
    bool insertConstraint(const std::vector<int>& chain, std::vector<SplitVertex>* splits = nullptr);
    // The distance (m) within which the crossing of two constraints is an
    // existing vertex. Never below a few units in the last
    // place of the coordinates' magnitude; set after build().
    void setSnapTolerance(double metres) { snap_ = metres; }
    double snapTolerance() const;

    int vertexCount() const { return int(x_.size()); }
    double x(int v) const { return x_[size_t(toNew_[size_t(v)])]; }
    double y(int v) const { return y_[size_t(toNew_[size_t(v)])]; }
    // The vertex that stands in for an exact duplicate (itself when kept).
    int representative(int v) const { return rep_[size_t(v)]; }

    // The finite triangles, counter-clockwise, in a fixed order.
    void forEachTriangle(const std::function<void(int a, int b, int c)>& fn) const;
    int triangleCount() const;
    bool isConstrained(int a, int b) const;

private:
    struct Tri {
        int v[3];
        int n[3];          // neighbour across the edge opposite v[i]
        uint8_t fixed = 0; // bit i: the edge opposite v[i] is constrained
        bool dead = false;
        int mark = 0;      // scratch of one insertion
    };

    // Vertices are kept in insertion order, so neighbours in the plane are
    // neighbours in memory; the callers' numbers map to them and back.
    std::vector<double> x_, y_;
    std::vector<int> orig_, toNew_;
    std::vector<int> rep_; // by the callers' numbers
    std::vector<Tri> t_;
    std::vector<int> free_;
    std::vector<int> vtri_; // one triangle at each vertex
    int last_ = -1;
    double snap_ = 0, scaleTolerance_ = 0;
    // The constraints as given (their two ends), and the one each
    // constrained edge is a piece of: crossings are worked from the lines as
    // given, never from pieces that end at rounded crossings.
    std::vector<std::array<int, 2>> constraints_;
    std::unordered_map<uint64_t, int> edgeConstraint_;
    // By vertex, the constraints it was made a point of where it does not
    // lie exactly on their lines: crossings, and the vertices that stand for
    // them. A constraint along one of those lines goes through it as well.
    std::vector<std::vector<int>> onLines_;

    // Scratch of one insertion.
    int stamp_ = 0;
    std::vector<int> stack_, cavity_;
    struct BoundaryEdge { int u, w, out, outEdge; };
    std::vector<BoundaryEdge> boundary_;
    std::vector<int> startAt_;

    bool isGhost(int t) const;
    double orient(int a, int b, int c) const;
    bool inConflict(int t, double px, double py) const;
    int locate(double px, double py, int start, int* duplicate) const;
    bool insertPoint(int p);
    int newTri(int a, int b, int c);
    void link(int t, int edge, int u, int e2);
    int edgeIndex(int t, int a, int b) const; // the edge a-b (either way) of t, or -1
    int findEdge(int a, int b, int* edge) const;
    void flip(int t, int e);
    int splitEdge(int t, int e, double px, double py);
    void legalize(std::vector<std::pair<int, int>>& edges);
    // One piece a-b of constraint `id`: kDone when it is an edge now,
    // kFailed, or the vertex through which it must go (then nothing changed
    // but a split).
    static constexpr int kDone = -2, kFailed = -3;
    int insertConstraintStep(int a, int b, int id, std::vector<SplitVertex>* splits);
    // The piece a-b of constraint `id` met the constrained edge right-left of
    // triangle t (its edge ei): the vertex at the crossing, or kFailed.
    int crossConstraint(int t, int ei, int right, int left, int a, int b, int id, std::vector<SplitVertex>* splits);
    // Marks the edge u-w of triangle t (and of its neighbour) as a piece of constraint `id`.
    void fixEdge(int t, int u, int w, int id);
    static uint64_t edgeKey(int a, int b);
    // Takes the constraint off the edge u-w of triangle t and puts it on the
    // triangle's two other edges, through its third corner.
    void rerouteConstraint(int t, int u, int w);
    void joinLine(int v, int id);
    // Whether v was made a point of constraint `id`, or of one along its line.
    bool onLineOf(int v, int id) const;
    // Whether `test` holds for a corner of a triangle about vertex v.
    bool anyAround(int v, const std::function<bool(int)>& test) const;
    void setVertexTri(int t);
};

} // namespace terrain
