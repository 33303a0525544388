#include "box_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

namespace route_setup {

namespace {

// Cells of level e are 2^e wide: cell i holds [i·2^e, (i + 1)·2^e). Scaling
// by a power of two and the floor keep the order of their arguments, so a
// point within a box lies in a cell between the box's first and last cells.
double cellOf(double v, int e) { return std::floor(std::ldexp(v, -e)); }

// A box's cells are at most 2^-40 of the size of its coordinates, so every
// cell number of a stored box is below 2^41 in size.
constexpr double kMaxCell = 0x1p41;

} // namespace

bool BoxIndex::Cell::operator<(const Cell& o) const
{
    return std::tie(level, ix, iy, box) < std::tie(o.level, o.ix, o.iy, o.box);
}

void BoxIndex::add(double x0, double y0, double x1, double y1)
{
    const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    if (finite && (x0 > x1 || y0 > y1)) {
        addEmpty();
        return;
    }
    const uint32_t id = uint32_t(boxes_.size());
    if (!finite) {
        boxes_.push_back({x0, y0, x1, y1, kEvery});
        every_.push_back(id);
        return;
    }
    const double big = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    const double extent = std::max({x1 - x0, y1 - y0, std::ldexp(big, -40), DBL_MIN});
    if (!std::isfinite(extent)) {
        boxes_.push_back({x0, y0, x1, y1, kEvery});
        every_.push_back(id);
        return;
    }
    int e = 0;
    std::frexp(extent, &e);   // 2^e ≥ extent
    boxes_.push_back({x0, y0, x1, y1, kCell});
    const auto ix0 = int64_t(cellOf(x0, e)), ix1 = int64_t(cellOf(x1, e));
    const auto iy0 = int64_t(cellOf(y0, e)), iy1 = int64_t(cellOf(y1, e));
    for (int64_t i = ix0; i <= ix1; ++i)
        for (int64_t j = iy0; j <= iy1; ++j)
            cells_.push_back({i, j, id, e});
}

void BoxIndex::addEmpty() { boxes_.push_back({0, 0, 0, 0, kEmpty}); }

void BoxIndex::build()
{
    std::sort(cells_.begin(), cells_.end());
    levels_.clear();
    for (const Cell& c : cells_)
        if (levels_.empty() || levels_.back() != c.level)
            levels_.push_back(c.level);
}

void BoxIndex::candidates(double x, double y, std::vector<uint32_t>& out) const
{
    out.clear();
    if (!std::isfinite(x) || !std::isfinite(y)) {
        for (uint32_t k = 0; k < boxes_.size(); ++k)
            if (boxes_[k].kind != kEmpty)
                out.push_back(k);
        return;
    }
    for (const int e : levels_) {
        const double cx = cellOf(x, e), cy = cellOf(y, e);
        if (!(std::fabs(cx) <= kMaxCell && std::fabs(cy) <= kMaxCell))
            continue;
        const Cell key{int64_t(cx), int64_t(cy), 0, e};
        for (auto it = std::lower_bound(cells_.begin(), cells_.end(), key);
             it != cells_.end() && it->level == e && it->ix == key.ix && it->iy == key.iy; ++it) {
            const Box& b = boxes_[it->box];
            if (b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1)
                out.push_back(it->box);
        }
    }
    out.insert(out.end(), every_.begin(), every_.end());
    std::sort(out.begin(), out.end());
}

} // namespace route_setup
