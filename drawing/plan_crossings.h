#pragma once
// The crossings of lines with one long polyline, found through a grid of
// cells over its segments: a line walks the cells outward from its point and
// stops once no nearer crossing can come. A double slope between two road
// edges of 10^4 vertices asks this once per long tick.

#include "drawing/plan_symbols.h"

#include <vector>

namespace drawing {

class PolylineCrossings {
public:
    explicit PolylineCrossings(std::vector<PlanPoint> vertices);
    // The crossing nearest to `q` of the infinite line q -> `towards` with a
    // segment of the polyline (ends included, as SegmentIntersection takes
    // it); the first segment of the polyline among crossings equally near.
    bool nearest(PlanPoint q, PlanPoint towards, PlanPoint* hit) const;
    // The same by trying every segment (the reference for the grid).
    bool nearestByScan(PlanPoint q, PlanPoint towards, PlanPoint* hit) const;

private:
    bool test(int segment, PlanPoint q, PlanPoint towards, double* dist, PlanPoint* hit) const;
    void walk(PlanPoint q, double dx, double dy, double t0, double t1, PlanPoint towards, double* best, int* bestSeg,
              PlanPoint* hit) const;

    std::vector<PlanPoint> v_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<int> start_;   // cell c holds segments idx_[start_[c] .. start_[c + 1])
    std::vector<int> idx_;
};

} // namespace drawing
