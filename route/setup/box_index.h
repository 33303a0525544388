#pragma once
// Boxes found by position: of many boxes, those that hold a point, so a test
// run for each of many points on each of many pieces runs on the few pieces
// near the point. Each box sits in a grid whose cells are as large as the
// box (a power of two at least its extent), so it lies in at most a few
// cells of its own grid whatever the sizes of the others; a point looks in
// one cell of each grid. A box with a bound that is not a number, or
// infinite, is handed out for every point.

#include <cstdint>
#include <vector>

namespace route_setup {

class BoxIndex {
public:
    // Box number size() (the count before the call): the points with
    // x0 ≤ x ≤ x1 and y0 ≤ y ≤ y1. A box with x0 > x1 or y0 > y1 holds none.
    void add(double x0, double y0, double x1, double y1);
    // A box number that holds no point.
    void addEmpty();
    size_t size() const { return boxes_.size(); }
    // Sorts the cells: call once after the last add, before the look-ups.
    void build();
    // The numbers of the boxes that may hold (x, y), ascending: every box
    // that holds it, and the boxes handed out for every point. For a point
    // with a coordinate that is not finite, every box but the empty ones.
    void candidates(double x, double y, std::vector<uint32_t>& out) const;

private:
    struct Box {
        double x0, y0, x1, y1;
        uint8_t kind;   // kCell, kEvery or kEmpty
    };
    struct Cell {
        int64_t ix, iy;
        uint32_t box;
        int32_t level;
        bool operator<(const Cell& o) const;
    };
    static constexpr uint8_t kCell = 0, kEvery = 1, kEmpty = 2;
    std::vector<Box> boxes_;
    std::vector<Cell> cells_;
    std::vector<int> levels_;        // the levels that hold cells, ascending
    std::vector<uint32_t> every_;    // the boxes handed out for every point
};

} // namespace route_setup
