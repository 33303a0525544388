#include "gnss/report/loops_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gnss_report {

double variantClosure(const LoopSides& s, const std::array<size_t, 4>& at)
{
    double dx = 0, dy = 0, dz = 0;
    for (int n = 0; n < s.count; ++n) {
        const size_t k = at[size_t(n)];
        dx += s.x[size_t(n)][k], dy += s.y[size_t(n)][k], dz += s.z[size_t(n)][k];
    }
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// Every variant in turn, the last side fastest: the sums of the sides before
// the last are kept as the sides' choices advance, so a variant costs its
// last side's addition, summed in the order variantClosure() sums, and its
// closure. Only the first of equal closures counts.
ClosureExtremes walkVariants(const LoopSides& s, size_t looked)
{
    const int sides = s.count;
    std::array<size_t, 4> at{0, 0, 0, 0};
    std::array<double, 5> sx{0, 0, 0, 0, 0}, sy{0, 0, 0, 0, 0}, sz{0, 0, 0, 0, 0}; // the sums before side n
    const auto sumFrom = [&](int from) {
        for (int n = from; n < sides - 1; ++n) {
            const size_t k = at[size_t(n)];
            sx[size_t(n) + 1] = sx[size_t(n)] + s.x[size_t(n)][k];
            sy[size_t(n) + 1] = sy[size_t(n)] + s.y[size_t(n)][k];
            sz[size_t(n) + 1] = sz[size_t(n)] + s.z[size_t(n)][k];
        }
    };
    sumFrom(0);
    const size_t lastSide = size_t(sides - 1);
    const double* const lx = s.x[lastSide];
    const double* const ly = s.y[lastSide];
    const double* const lz = s.z[lastSide];
    const size_t lastCount = s.size[lastSide];
    // A closure is the root of its square, which never orders two squares
    // the other way: the root is taken only where the square may change the
    // best or the worst.
    ClosureExtremes found;
    const double fx = sx[lastSide] + lx[0], fy = sy[lastSide] + ly[0], fz = sz[lastSide] + lz[0];
    double bestSq = fx * fx + fy * fy + fz * fz, worstSq = bestSq;
    double bestDs = std::sqrt(bestSq), worstDs = bestDs;
    // The last side's measurements lie within `reach` of their mean: the
    // closures of one choice of the sides before it lie within that of the
    // closure through the mean, so a choice whose closures can change
    // neither the best nor the worst is passed over (with room for the
    // roundings of the sums; a value that is no finite number passes over
    // nothing).
    double cx = 0, cy = 0, cz = 0, reach = 0, size = 0;
    for (size_t k = 0; k < lastCount; ++k)
        cx += lx[k], cy += ly[k], cz += lz[k];
    cx /= double(lastCount), cy /= double(lastCount), cz /= double(lastCount);
    for (size_t k = 0; k < lastCount; ++k) {
        reach = std::max(reach, std::sqrt((lx[k] - cx) * (lx[k] - cx) + (ly[k] - cy) * (ly[k] - cy) + (lz[k] - cz) * (lz[k] - cz)));
        size = std::max(size, std::fabs(lx[k]) + std::fabs(ly[k]) + std::fabs(lz[k]));
    }
    for (size_t v = 0; v < looked;) {
        const double x0 = sx[lastSide], y0 = sy[lastSide], z0 = sz[lastSide];
        const size_t run = std::min(lastCount, looked - v);
        const double mx = x0 + cx, my = y0 + cy, mz = z0 + cz;
        const double through = std::sqrt(mx * mx + my * my + mz * mz);
        const double room = 1e-9 * (std::fabs(x0) + std::fabs(y0) + std::fabs(z0) + size + reach) + 1e-300;
        const bool passOver = through - reach - room >= bestDs && through + reach + room <= worstDs;
        for (size_t k = 0; k < run && !passOver; ++k) {
            const double dx = x0 + lx[k], dy = y0 + ly[k], dz = z0 + lz[k];
            const double sq = dx * dx + dy * dy + dz * dz;
            if (sq <= bestSq) {
                const double ds = std::sqrt(sq);
                if (ds < bestDs)
                    bestDs = ds, bestSq = sq, found.best = v + k;
            }
            if (sq >= worstSq) {
                const double ds = std::sqrt(sq);
                if (ds > worstDs)
                    worstDs = ds, worstSq = sq, found.worst = v + k;
            }
        }
        v += run;
        // The next choice of the sides before the last.
        int n = sides - 2;
        for (; n >= 0; --n) {
            if (++at[size_t(n)] < s.size[size_t(n)])
                break;
            at[size_t(n)] = 0;
        }
        if (n < 0)
            break;
        sumFrom(n);
    }
    return found;
}

} // namespace

// What the working room of the searches holds.
namespace loop_room {

// Three components by their bits: measurements and sums that are the same
// number in every component give the same closures.
struct ComponentBits {
    uint64_t v[3] = {0, 0, 0};
    ComponentBits() = default;
    ComponentBits(double x, double y, double z)
    {
        std::memcpy(&v[0], &x, 8);
        std::memcpy(&v[1], &y, 8);
        std::memcpy(&v[2], &z, 8);
    }
    bool operator==(const ComponentBits& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
    size_t hash() const
    {
        uint64_t h = v[0] * 0x9e3779b97f4a7c15ull;
        h = (h ^ (h >> 29) ^ v[1]) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 32) ^ v[2]) * 0x94d049bb133111ebull;
        return size_t(h ^ (h >> 31));
    }
};

// The components met so far (open addressing: one block of memory, kept
// from one use to the next).
class ComponentSet {
public:
    ComponentSet() = default;
    explicit ComponentSet(size_t expected) { reset(expected); }
    // Empty, with room for `expected` components.
    void reset(size_t expected)
    {
        size_t size = 64;
        while (size < 2 * expected)
            size *= 2;
        size_ = size;
        if (slots_.size() < size)
            slots_.resize(size);
        used_.assign(size, 0);
        count_ = 0;
    }
    // True the first time `b` is inserted.
    bool insert(const ComponentBits& b)
    {
        if (2 * (count_ + 1) > size_)
            grow();
        const size_t mask = size_ - 1;
        ComponentBits* const slots = slots_.data();
        unsigned char* const used = used_.data();
        for (size_t i = b.hash() & mask;; i = (i + 1) & mask) {
            if (!used[i]) {
                used[i] = 1, slots[i] = b, ++count_;
                return true;
            }
            if (slots[i] == b)
                return false;
        }
    }

private:
    void grow()
    {
        std::vector<ComponentBits>& old = moved_;
        old.clear();
        for (size_t i = 0; i < size_; ++i)
            if (used_[i])
                old.push_back(slots_[i]);
        reset(size_);
        for (const ComponentBits& b : old)
            insert(b);
    }
    std::vector<ComponentBits> moved_;
    std::vector<ComponentBits> slots_;
    std::vector<unsigned char> used_;
    size_t size_ = 0, count_ = 0;
};

// A choice of the sides from the split, and a node of the tree over them.
struct Completion {
    double q[3];
    double reach;   // the sum of its measurements' largest components
    uint64_t index; // in the row
    uint32_t at[3]; // the measurement of each side from the split
};
struct Node {
    double lo[3], hi[3];
    double reach; // the largest of its completions'
    uint32_t begin, end;
    int32_t left = -1, right = -1;
};

} // namespace loop_room

namespace {

using loop_room::ComponentBits;
using loop_room::ComponentSet;
using loop_room::Completion;
using loop_room::Node;

// The split search takes values whose sums and squares stay finite numbers.
bool boundedValues(const LoopSides& s)
{
    for (int n = 0; n < s.count; ++n)
        for (const double* c : {s.x[size_t(n)], s.y[size_t(n)], s.z[size_t(n)]})
            for (size_t k = 0; k < s.size[size_t(n)]; ++k)
                if (!(std::fabs(c[k]) <= 1e100))
                    return false;
    return true;
}

// Where the sides split and what the split search would cost, in variants
// walked.
struct SplitPlan {
    int at = 0;           // the first side of the second part
    size_t rowLength = 0; // variants of the second part's sides
    double cost = 0;
};

} // namespace

// The working room of the searches, kept from one loop to the next: a run
// over many loops allocates it once at the size of its largest loop.
struct LoopSearchRoom::Buffers {
    std::array<std::vector<size_t>, 4> kept;
    std::array<std::vector<double>, 4> largest;
    std::vector<loop_room::Completion> completions;
    std::vector<loop_room::Node> nodes;
    // The measurements of a side met so far, then the split search's row
    // sums: one set, used for one at a time.
    loop_room::ComponentSet seen;
    // A loop with measurements out of the split search's range: the others
    // and where they are.
    std::array<std::vector<size_t>, 4> bounded, unbounded;
    std::array<std::vector<unsigned char>, 4> isUnbounded;
    std::array<std::vector<double>, 4> boundedX, boundedY, boundedZ;
};

LoopSearchRoom::LoopSearchRoom() : buffers_(std::make_unique<Buffers>()) {}
LoopSearchRoom::~LoopSearchRoom() = default;

namespace {

// The split search. The variants are rows: one choice of the sides before
// `at` (the row's partial sum P, summed as the walk sums it), and in each
// row every choice of the other sides. A side's measurement equal in every
// component to an earlier one, and a row whose P equals an earlier row's,
// give closures an earlier variant gives too: they are left out (the first
// of equal closures counts, and a variant with an earlier measurement on a
// side is an earlier variant). The remaining choices of the other sides are
// kept in a tree over their approximate sums Q; a row's closest and farthest
// variants are those of P + Q near the least and the greatest, each within
// `room` of its closure, so every variant that can be a row's best or worst
// is among the tree's answers, and each answer's closure is computed as the
// walk computes it. Rows go in their order and a row replaces the best or
// the worst only with a closure strictly beyond it: the first of equal
// closures is kept as the walk keeps it. The last row, cut short by `looked`,
// is walked.
class SplitSearch {
public:
    SplitSearch(const LoopSides& s, const std::array<std::vector<size_t>, 4>& kept, const SplitPlan& plan,
                LoopSearchRoom::Buffers& room)
        : largest_(room.largest), count_(s.count), at_(plan.at), tail_(s.count - plan.at), rowLength_(plan.rowLength),
          completions_(room.completions), nodes_(room.nodes), seen_(room.seen)
    {
        for (int n = 0; n < count_; ++n) {
            x_[n] = s.x[size_t(n)], y_[n] = s.y[size_t(n)], z_[n] = s.z[size_t(n)];
            size_[n] = s.size[size_t(n)];
            kept_[n] = kept[size_t(n)].data(), keptSize_[n] = kept[size_t(n)].size();
            // The largest component of each kept measurement, by its place
            // among the kept.
            largest_[n].resize(keptSize_[n]);
            for (size_t p = 0; p < keptSize_[n]; ++p) {
                const size_t k = kept_[n][p];
                largest_[n][p] = std::max(std::max(std::fabs(x_[n][k]), std::fabs(y_[n][k])), std::fabs(z_[n][k]));
            }
            largestAt_[n] = largest_[n].data();
        }
    }

    // The extremes, or none when the variants' closures are so close that
    // the search computes more than `most` of them.
    std::optional<ClosureExtremes> run(const LoopSides& s, size_t looked, size_t most)
    {
        buildTree();
        best_ = worst_ = variantClosure(s, {0, 0, 0, 0});
        const size_t rows = looked / rowLength_;
        computed_ = 0;
        computedMost_ = most;
        found_ = {};
        // The set of row sums takes room for every row at once.
        size_t keptRows = 1;
        for (int n = 0; n < at_; ++n)
            keptRows = std::min(keptRows * keptSize_[n], rows + 1);
        ComponentSet& seen = seen_;
        seen.reset(std::min(keptRows, rows + 1));
        // The rows in their order over the kept measurements of the sides
        // before `at_`, with the sums and the row number before each side
        // kept as the choices advance (summed as the walk sums them).
        size_t pos[4] = {0, 0, 0, 0}, index[4] = {0, 0, 0, 0};
        double sx[4] = {0, 0, 0, 0}, sy[4] = {0, 0, 0, 0}, sz[4] = {0, 0, 0, 0}, reach[4] = {0, 0, 0, 0};
        for (int from = 0;;) {
            for (int n = from; n < at_; ++n) {
                const size_t k = kept_[n][pos[n]];
                sx[n + 1] = sx[n] + x_[n][k], sy[n + 1] = sy[n] + y_[n][k], sz[n + 1] = sz[n] + z_[n][k];
                reach[n + 1] = reach[n] + largest(n, pos[n]);
                index[n + 1] = index[n] * size_[n] + k;
            }
            const size_t row = index[at_];
            if (row >= rows)
                break;
            p_[0] = sx[at_], p_[1] = sy[at_], p_[2] = sz[at_];
            rowReach_ = reach[at_];
            // Most rows can change neither the best nor the worst: the
            // bounds of the whole tree show it.
            const double nearest = nearSq(nodes_[0]), farthest = farSq(nodes_[0]);
            const double room = roomFor(nodes_[0].reach);
            const double bestLimit = best_ + room, worstLimit = worst_ - room;
            const bool closer = !(nearest > bestLimit * bestLimit);
            const bool farther = !(worstLimit > 0 && farthest < worstLimit * worstLimit);
            if ((closer || farther) && seen.insert(ComponentBits(p_[0], p_[1], p_[2])))
                searchRow(row, closer ? nearest : -1, farther ? farthest : -1);
            if (computed_ > computedMost_)
                return std::nullopt;
            int n = at_ - 1;
            for (; n >= 0; --n) {
                if (++pos[n] < keptSize_[n])
                    break;
                pos[n] = 0;
            }
            if (n < 0)
                break;
            from = n;
        }
        walkLastRow(rows, looked - rows * rowLength_);
        return found_;
    }

    // Every sum, closure and bound of a variant differs from its exact
    // value by a few roundings of numbers no larger than the sum of its
    // measurements' largest components (or by an underflow of a square):
    // the room covers them many times over.
    double roomFor(double tailReach) const { return 1e-11 * (rowReach_ + tailReach) + 1e-150; }
    // Of the kept measurement at place p of side n.
    double largest(int n, size_t p) const { return largestAt_[n][p]; }

private:
    void buildTree()
    {
        size_t size = 1;
        for (int n = at_; n < count_; ++n)
            size *= keptSize_[n];
        completions_.clear();
        nodes_.clear();
        completions_.reserve(size);
        size_t pos[3] = {0, 0, 0};
        for (;;) {
            Completion c{};
            size_t index = 0;
            for (int j = 0; j < tail_; ++j) {
                const int n = at_ + j;
                const size_t k = kept_[n][pos[j]];
                c.at[j] = uint32_t(k);
                index = index * size_[n] + k;
                c.q[0] += x_[n][k], c.q[1] += y_[n][k], c.q[2] += z_[n][k];
                c.reach += largest(n, pos[j]);
            }
            c.index = index;
            completions_.push_back(c);
            int j = tail_ - 1;
            for (; j >= 0; --j) {
                if (++pos[j] < keptSize_[at_ + j])
                    break;
                pos[j] = 0;
            }
            if (j < 0)
                break;
        }
        nodes_.reserve(2 * completions_.size() / kLeaf + 2);
        build(0, uint32_t(completions_.size()), 0);
    }

    static constexpr uint32_t kLeaf = 16;

    int32_t build(uint32_t begin, uint32_t end, int depth)
    {
        Node node;
        node.begin = begin, node.end = end;
        Completion* const all = completions_.data();
        const double* q = all[begin].q;
        double lx = q[0], ly = q[1], lz = q[2], hx = lx, hy = ly, hz = lz;
        node.reach = all[begin].reach;
        for (uint32_t i = begin + 1; i < end; ++i) {
            q = all[i].q;
            lx = std::min(lx, q[0]), ly = std::min(ly, q[1]), lz = std::min(lz, q[2]);
            hx = std::max(hx, q[0]), hy = std::max(hy, q[1]), hz = std::max(hz, q[2]);
            node.reach = std::max(node.reach, all[i].reach);
        }
        node.lo[0] = lx, node.lo[1] = ly, node.lo[2] = lz;
        node.hi[0] = hx, node.hi[1] = hy, node.hi[2] = hz;
        const int32_t at = int32_t(nodes_.size());
        nodes_.push_back(node);
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (node.hi[c] - node.lo[c] > node.hi[axis] - node.lo[axis])
                axis = c;
        if (end - begin <= kLeaf || !(node.hi[axis] > node.lo[axis]))
            return at;
        // Split at the middle of the box's widest side, in one pass that
        // moves only the completions on the wrong side; the median where that
        // leaves a side empty or the tree grows deep.
        const double split = node.lo[axis] + (node.hi[axis] - node.lo[axis]) / 2;
        uint32_t mid = begin;
        if (depth < 40) {
            uint32_t i = begin, j = end;
            for (;;) {
                while (i < j && all[i].q[axis] <= split)
                    ++i;
                while (i < j && !(all[j - 1].q[axis] <= split))
                    --j;
                if (i >= j)
                    break;
                std::swap(all[i++], all[--j]);
            }
            mid = i;
        }
        if (mid == begin || mid == end) {
            mid = begin + (end - begin) / 2;
            std::nth_element(completions_.begin() + begin, completions_.begin() + mid, completions_.begin() + end,
                             [axis](const Completion& a, const Completion& b) { return a.q[axis] < b.q[axis]; });
        }
        const int32_t left = build(begin, mid, depth + 1);
        const int32_t right = build(mid, end, depth + 1);
        nodes_[size_t(at)].left = left;
        nodes_[size_t(at)].right = right;
        return at;
    }

    // The closure of the row's variant with completion c, as the walk
    // computes it: the row's sum, then each side from at_ in turn.
    double closure(const Completion& c)
    {
        ++computed_;
        const int n = at_;
        double dx = p_[0] + x_[n][c.at[0]], dy = p_[1] + y_[n][c.at[0]], dz = p_[2] + z_[n][c.at[0]];
        if (tail_ > 1)
            dx += x_[n + 1][c.at[1]], dy += y_[n + 1][c.at[1]], dz += z_[n + 1][c.at[1]];
        if (tail_ > 2)
            dx += x_[n + 2][c.at[2]], dy += y_[n + 2][c.at[2]], dz += z_[n + 2][c.at[2]];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    double approxSq(const Completion& c) const
    {
        const double dx = p_[0] + c.q[0], dy = p_[1] + c.q[1], dz = p_[2] + c.q[2];
        return dx * dx + dy * dy + dz * dz;
    }
    // The least and the greatest of |P + Q| over a node's box, squared, as
    // the squares of approxSq() are summed.
    static double nearGap(double p, double lo, double hi)
    {
        const double a = p + lo, b = p + hi;
        return a > 0 ? a : b < 0 ? -b : 0;
    }
    static double farGap(double p, double lo, double hi) { return std::max(std::fabs(p + lo), std::fabs(p + hi)); }
    double nearSq(const Node& n) const
    {
        const double gx = nearGap(p_[0], n.lo[0], n.hi[0]), gy = nearGap(p_[1], n.lo[1], n.hi[1]), gz = nearGap(p_[2], n.lo[2], n.hi[2]);
        return gx * gx + gy * gy + gz * gz;
    }
    double farSq(const Node& n) const
    {
        const double gx = farGap(p_[0], n.lo[0], n.hi[0]), gy = farGap(p_[1], n.lo[1], n.hi[1]), gz = farGap(p_[2], n.lo[2], n.hi[2]);
        return gx * gx + gy * gy + gz * gz;
    }

    // The row's best and worst variants where they may pass the best and
    // the worst so far (the squared bounds of the tree, -1 where not).
    void searchRow(size_t row, double nearest, double farthest)
    {
        rowBest_ = best_, rowWorst_ = worst_;
        rowBestAt_ = rowWorstAt_ = kNone;
        if (nearest >= 0)
            this->nearest(0, nearest);
        if (farthest >= 0)
            this->farthest(0, farthest);
        if (rowBestAt_ != kNone)
            best_ = rowBest_, found_.best = row * rowLength_ + rowBestAt_;
        if (rowWorstAt_ != kNone)
            worst_ = rowWorst_, found_.worst = row * rowLength_ + rowWorstAt_;
    }

    static constexpr uint64_t kNone = UINT64_MAX;

    void nearest(int32_t at, double nodeSq)
    {
        const Node* const nodes = nodes_.data();
        const Node& node = nodes[at];
        const double limit = rowBest_ + roomFor(node.reach);
        if (nodeSq > limit * limit)
            return;
        if (node.left < 0) {
            const Completion* const all = completions_.data();
            for (uint32_t i = node.begin; i < node.end; ++i) {
                const Completion& c = all[i];
                const double l = rowBest_ + roomFor(c.reach);
                if (approxSq(c) > l * l)
                    continue;
                const double ds = closure(c);
                if (ds < rowBest_ || (ds == rowBest_ && rowBestAt_ != kNone && c.index < rowBestAt_))
                    rowBest_ = ds, rowBestAt_ = c.index;
            }
            return;
        }
        const double l = nearSq(nodes[node.left]), r = nearSq(nodes[node.right]);
        if (l <= r)
            nearest(node.left, l), nearest(node.right, r);
        else
            nearest(node.right, r), nearest(node.left, l);
    }

    void farthest(int32_t at, double nodeSq)
    {
        const Node* const nodes = nodes_.data();
        const Node& node = nodes[at];
        const double limit = rowWorst_ - roomFor(node.reach);
        if (limit > 0 && nodeSq < limit * limit)
            return;
        if (node.left < 0) {
            const Completion* const all = completions_.data();
            for (uint32_t i = node.begin; i < node.end; ++i) {
                const Completion& c = all[i];
                const double l = rowWorst_ - roomFor(c.reach);
                if (l > 0 && approxSq(c) < l * l)
                    continue;
                const double ds = closure(c);
                if (ds > rowWorst_ || (ds == rowWorst_ && rowWorstAt_ != kNone && c.index < rowWorstAt_))
                    rowWorst_ = ds, rowWorstAt_ = c.index;
            }
            return;
        }
        const double l = farSq(nodes[node.left]), r = farSq(nodes[node.right]);
        if (l >= r)
            farthest(node.left, l), farthest(node.right, r);
        else
            farthest(node.right, r), farthest(node.left, l);
    }

    // The first `count` variants of the row, each in turn (every
    // measurement of the sides from at_, the last fastest).
    void walkLastRow(size_t row, size_t count)
    {
        if (count == 0)
            return;
        size_t rest = row;
        uint32_t digits[4] = {0, 0, 0, 0};
        for (int n = at_ - 1; n >= 0; --n)
            digits[n] = uint32_t(rest % size_[n]), rest /= size_[n];
        p_[0] = p_[1] = p_[2] = 0;
        for (int n = 0; n < at_; ++n)
            p_[0] += x_[n][digits[n]], p_[1] += y_[n][digits[n]], p_[2] += z_[n][digits[n]];
        Completion c{};
        for (size_t i = 0; i < count; ++i) {
            const double ds = closure(c);
            if (ds < best_)
                best_ = ds, found_.best = row * rowLength_ + i;
            if (ds > worst_)
                worst_ = ds, found_.worst = row * rowLength_ + i;
            for (int j = tail_ - 1; j >= 0; --j) {
                if (++c.at[j] < size_[at_ + j])
                    break;
                c.at[j] = 0;
            }
        }
    }

    const double* x_[4] = {}, *y_[4] = {}, *z_[4] = {};
    size_t size_[4] = {0, 0, 0, 0};
    const size_t* kept_[4] = {};
    size_t keptSize_[4] = {0, 0, 0, 0};
    std::array<std::vector<double>, 4>& largest_;
    const double* largestAt_[4] = {};
    const int count_, at_, tail_;
    const size_t rowLength_;
    double rowReach_ = 0;
    size_t computed_ = 0, computedMost_ = 0;
    std::vector<Completion>& completions_;
    std::vector<Node>& nodes_;
    ComponentSet& seen_;
    double p_[3] = {0, 0, 0};
    double best_ = 0, worst_ = 0, rowBest_ = 0, rowWorst_ = 0;
    uint64_t rowBestAt_ = kNone, rowWorstAt_ = kNone;
    ClosureExtremes found_;
};

// The split of least cost, with the cost of the walk for looked variants
// when no split fits (a row longer than the variants looked at).
SplitPlan planSplit(const LoopSides& s, const std::array<std::vector<size_t>, 4>& kept, size_t looked)
{
    SplitPlan plan;
    plan.cost = double(looked);
    for (int at = 1; at < s.count; ++at) {
        double rowLength = 1, tree = 1, rows = 1;
        for (int n = 0; n < s.count; ++n)
            (n < at ? rows : tree) *= double(kept[size_t(n)].size());
        for (int n = at; n < s.count; ++n)
            rowLength *= double(s.size[size_t(n)]);
        if (rowLength > double(looked) || rowLength >= double(UINT32_MAX) || tree >= double(UINT32_MAX))
            continue;
        const double fullRows = std::floor(double(looked) / rowLength);
        rows = std::min(rows, fullRows);
        // In the time of one variant walked: the tree's build, about two a
        // completion on each of its levels, and a row, about one a level
        // and a leaf (most rows are passed over at the tree's root). A tree
        // is thus never larger than a fortieth of the variants looked at.
        const double depth = std::log2(tree) + 1;
        const double cost = tree * depth * 2 + rows * (depth + 8) * 1 + (double(looked) - fullRows * rowLength);
        if (cost < plan.cost)
            plan = {at, size_t(rowLength), cost};
    }
    return plan;
}

// Below this many variants the walk is as quick as any split.
constexpr size_t kSplitFrom = 4096;

// a * b, or SIZE_MAX where that does not fit.
size_t timesOrMost(size_t a, size_t b) { return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b; }

// Whether a measurement is one the split search takes.
bool boundedMeasurement(const LoopSides& s, int n, size_t k)
{
    return std::fabs(s.x[size_t(n)][k]) <= 1e100 && std::fabs(s.y[size_t(n)][k]) <= 1e100 && std::fabs(s.z[size_t(n)][k]) <= 1e100;
}

// A closure made of a few numbers that are the same in every variant of a
// set and of others that differ but are known to lie within a bound: the
// term is the number (constant) or the bound.
struct ClosureTerm {
    bool constant = true;
    double value = 0;
};

// Whether every number within `bound` of 0, added to `a`, gives `a` again
// (it lies below half the spacing of the numbers around a, with room for the
// roundings of the bound).
bool absorbs(double a, double bound)
{
    if (std::isinf(a))
        return std::isfinite(bound);
    const double m = std::fabs(a);
    return bound * (1 + 1e-12) < (m - std::nextafter(m, 0.0)) / 2;
}

// The sum of two terms as the closure sums them, or none when it may differ
// from variant to variant.
std::optional<ClosureTerm> sumOf(const ClosureTerm& a, const ClosureTerm& b)
{
    if (a.constant && b.constant)
        return ClosureTerm{true, a.value + b.value};
    if (a.constant)
        return absorbs(a.value, b.value) ? std::optional(a) : std::nullopt;
    if (b.constant)
        return absorbs(b.value, a.value) ? std::optional(b) : std::nullopt;
    return ClosureTerm{false, (a.value + b.value) * (1 + 1e-12)};
}

// Whether every variant taking measurement k of side j and a bounded one on
// every other side has one closure: each component of the measurement either
// takes up whatever the other sides add to it (the sum is that component in
// every variant), or the square of the sum is taken up by the squares of such
// components. `largest[n][c]` is the largest magnitude of component c among
// the bounded measurements of side n.
bool oneClosure(const LoopSides& s, int j, size_t k, const std::array<std::array<double, 3>, 4>& largest)
{
    const double own[3] = {s.x[size_t(j)][k], s.y[size_t(j)][k], s.z[size_t(j)][k]};
    std::optional<ClosureTerm> sq;
    for (int c = 0; c < 3; ++c) {
        // The sides before j are summed first, then the measurement, then
        // the sides after it one by one.
        double before = 0, after = 0, all = std::fabs(own[c]);
        for (int n = 0; n < s.count; ++n) {
            if (n == j)
                continue;
            const double l = largest[size_t(n)][size_t(c)];
            if (n < j)
                before += l;
            else
                after = std::max(after, l);
            all += l;
        }
        ClosureTerm term;
        if (std::isnan(own[c]))
            return false;
        if (absorbs(own[c], before * (1 + 1e-12)) && absorbs(own[c], after))
            term = {true, own[c] * own[c]};
        else if (all == 0)
            term = {true, 0.0};
        else
            term = {false, all * (1 + 1e-12) * all * (1 + 1e-12)};
        sq = c == 0 ? term : sumOf(*sq, term);
        if (!sq)
            return false;
    }
    return sq->constant;
}

// A loop some of whose measurements the split search does not take: the
// variants of the others alone are searched as a loop of their own, and the
// variants taking one of them at least (a few, as a rule) are walked in
// their order; of the two, the lesser and the greater closure, the first
// variant of equal ones. A closure that is no number is neither, unless
// variant 0's is.
ClosureExtremes partedExtremes(const LoopSides& s, size_t looked, LoopSearch how, LoopSearchRoom& room)
{
    const int count = s.count;
    LoopSearchRoom::Buffers& buffers = room.buffers();
    std::array<std::vector<size_t>, 4>& good = buffers.bounded;
    std::array<std::vector<unsigned char>, 4>& bad = buffers.isUnbounded;
    std::array<std::vector<size_t>, 4>& badAt = buffers.unbounded;
    for (int n = 0; n < 4; ++n)
        good[size_t(n)].clear(), badAt[size_t(n)].clear();
    // stride[n]: the variants of one choice of the sides before n.
    std::array<size_t, 5> stride{1, 1, 1, 1, 1};
    for (int n = count - 1; n >= 0; --n)
        stride[size_t(n)] = timesOrMost(stride[size_t(n) + 1], s.size[size_t(n)]);
    for (int n = 0; n < count; ++n) {
        bad[size_t(n)].resize(s.size[size_t(n)]);
        for (size_t k = 0; k < s.size[size_t(n)]; ++k) {
            const bool b = !boundedMeasurement(s, n, k);
            bad[size_t(n)][k] = b;
            (b ? badAt : good)[size_t(n)].push_back(k);
        }
    }
    const double first = variantClosure(s, {0, 0, 0, 0});
    if (std::isnan(first))
        return {};
    double best = first, worst = first;
    ClosureExtremes found;
    // A candidate: the lesser closure, or the earlier of equal ones.
    const auto offer = [&](size_t v, double ds) {
        if (std::isnan(ds))
            return;
        if (ds < best || (ds == best && v < found.best))
            best = ds, found.best = v;
        if (ds > worst || (ds == worst && v < found.worst))
            worst = ds, found.worst = v;
    };
    // The variants of the bounded measurements whose number is below looked.
    bool anyGood = true;
    for (int n = 0; n < count; ++n)
        anyGood = anyGood && !good[size_t(n)].empty();
    if (!anyGood)
        return walkVariants(s, looked);
    // Where the unbounded measurements are all on one side, a variant takes
    // one of them at most; where each of them gives one closure whatever the
    // other sides take (a value so large that the others vanish beside it),
    // the first variant taking it stands for all that do.
    int unboundedSides = 0, unboundedSide = 0;
    for (int n = 0; n < count; ++n)
        if (!badAt[size_t(n)].empty())
            ++unboundedSides, unboundedSide = n;
    bool oneEach = unboundedSides == 1;
    if (oneEach) {
        std::array<std::array<double, 3>, 4> largest{};
        for (int n = 0; n < count; ++n)
            for (size_t k : good[size_t(n)]) {
                largest[size_t(n)][0] = std::max(largest[size_t(n)][0], std::fabs(s.x[size_t(n)][k]));
                largest[size_t(n)][1] = std::max(largest[size_t(n)][1], std::fabs(s.y[size_t(n)][k]));
                largest[size_t(n)][2] = std::max(largest[size_t(n)][2], std::fabs(s.z[size_t(n)][k]));
            }
        for (size_t k : badAt[size_t(unboundedSide)])
            if (!oneClosure(s, unboundedSide, k, largest)) {
                oneEach = false;
                break;
            }
    }
    {
        std::array<size_t, 5> goodStride{1, 1, 1, 1, 1};
        for (int n = count - 1; n >= 0; --n)
            goodStride[size_t(n)] = timesOrMost(goodStride[size_t(n) + 1], good[size_t(n)].size());
        size_t below = 0;
        if (looked >= stride[0]) {
            below = goodStride[0];
        } else {
            for (int n = 0; n < count; ++n) {
                const size_t digit = looked / stride[size_t(n) + 1] % s.size[size_t(n)];
                const std::vector<size_t>& g = good[size_t(n)];
                const size_t lower = size_t(std::lower_bound(g.begin(), g.end(), digit) - g.begin());
                below += timesOrMost(lower, goodStride[size_t(n) + 1]);
                if (bad[size_t(n)][digit])
                    break;
            }
        }
        // Where many variants take an unbounded measurement, the walk of
        // them all is as quick.
        if (!oneEach && looked - below > looked / 4)
            return walkVariants(s, looked);
        if (below > 0) {
            std::array<std::vector<double>, 4>& x = buffers.boundedX;
            std::array<std::vector<double>, 4>& y = buffers.boundedY;
            std::array<std::vector<double>, 4>& z = buffers.boundedZ;
            LoopSides sub;
            sub.count = count;
            for (int n = 0; n < count; ++n) {
                x[size_t(n)].clear(), y[size_t(n)].clear(), z[size_t(n)].clear();
                for (size_t k : good[size_t(n)])
                    x[size_t(n)].push_back(s.x[size_t(n)][k]), y[size_t(n)].push_back(s.y[size_t(n)][k]),
                        z[size_t(n)].push_back(s.z[size_t(n)][k]);
                sub.x[size_t(n)] = x[size_t(n)].data(), sub.y[size_t(n)] = y[size_t(n)].data(), sub.z[size_t(n)] = z[size_t(n)].data();
                sub.size[size_t(n)] = good[size_t(n)].size();
            }
            const ClosureExtremes e = loopExtremes(sub, below, room, how);
            const auto original = [&](size_t v) {
                std::array<size_t, 4> at{0, 0, 0, 0};
                size_t index = 0;
                for (int n = count - 1; n >= 0; --n) {
                    at[size_t(n)] = good[size_t(n)][v % sub.size[size_t(n)]];
                    v /= sub.size[size_t(n)];
                }
                for (int n = 0; n < count; ++n)
                    index += at[size_t(n)] * stride[size_t(n) + 1];
                return std::pair(index, variantClosure(s, at));
            };
            const auto [bestAt, bestDs] = original(e.best);
            const auto [worstAt, worstDs] = original(e.worst);
            offer(bestAt, bestDs);
            offer(worstAt, worstDs);
        }
    }
    if (oneEach) {
        // The first variant taking each: the first bounded measurement of
        // every other side.
        for (size_t k : badAt[size_t(unboundedSide)]) {
            std::array<size_t, 4> at{0, 0, 0, 0};
            size_t index = 0;
            for (int n = 0; n < count; ++n) {
                at[size_t(n)] = n == unboundedSide ? k : good[size_t(n)].front();
                const size_t step = timesOrMost(at[size_t(n)], stride[size_t(n) + 1]);
                index = step > SIZE_MAX - index ? SIZE_MAX : index + step;
            }
            if (index < looked)
                offer(index, variantClosure(s, at));
        }
        return found;
    }
    // The variants taking an unbounded measurement, row by row (a row: one
    // choice of the sides before the last, its sums summed as
    // variantClosure() sums them): a side before the last takes only its
    // unbounded measurements where no side after it has one and none was
    // taken yet, and the last side every measurement in a row that took one,
    // its own unbounded ones in the others.
    const int lastSide = count - 1;
    const double* const lx = s.x[size_t(lastSide)];
    const double* const ly = s.y[size_t(lastSide)];
    const double* const lz = s.z[size_t(lastSide)];
    const size_t lastCount = s.size[size_t(lastSide)];
    const std::vector<size_t>& lastBad = badAt[size_t(lastSide)];
    std::array<bool, 5> laterBad{false, false, false, false, false};
    for (int n = count - 1; n >= 0; --n)
        laterBad[size_t(n)] = laterBad[size_t(n) + 1] || !badAt[size_t(n)].empty();
    const auto rows = [&](auto&& self, int n, size_t start, bool taken, double x0, double y0, double z0) -> void {
        if (n == lastSide) {
            const size_t inRow = std::min(lastCount, looked - start);
            const auto variant = [&](size_t k) {
                const double dx = x0 + lx[k], dy = y0 + ly[k], dz = z0 + lz[k];
                offer(start + k, std::sqrt(dx * dx + dy * dy + dz * dz));
            };
            if (taken) {
                for (size_t k = 0; k < inRow; ++k)
                    variant(k);
            } else {
                for (size_t k : lastBad) {
                    if (k >= inRow)
                        break;
                    variant(k);
                }
            }
            return;
        }
        const double* const x = s.x[size_t(n)];
        const double* const y = s.y[size_t(n)];
        const double* const z = s.z[size_t(n)];
        const unsigned char* const isBad = bad[size_t(n)].data();
        const size_t rowStride = stride[size_t(n) + 1];
        const auto take = [&](size_t k) {
            const size_t step = timesOrMost(k, rowStride);
            if (step >= looked - start)
                return false;
            self(self, n + 1, start + step, taken || isBad[k], x0 + x[k], y0 + y[k], z0 + z[k]);
            return true;
        };
        if (!taken && !laterBad[size_t(n) + 1]) {
            for (size_t k : badAt[size_t(n)])
                if (!take(k))
                    break;
        } else {
            for (size_t k = 0; k < s.size[size_t(n)]; ++k)
                if (!take(k))
                    break;
        }
    };
    rows(rows, 0, 0, false, 0.0, 0.0, 0.0);
    return found;
}

} // namespace

ClosureExtremes loopExtremes(const LoopSides& s, size_t looked, LoopSearch how)
{
    LoopSearchRoom room;
    return loopExtremes(s, looked, room, how);
}

ClosureExtremes loopExtremes(const LoopSides& s, size_t looked, LoopSearchRoom& room, LoopSearch how)
{
    if (how == LoopSearch::Walk || (how == LoopSearch::Chosen && looked < kSplitFrom) || looked < 2)
        return walkVariants(s, looked);
    if (!boundedValues(s))
        return partedExtremes(s, looked, how, room);
    // Each side's measurements that differ from every earlier one.
    LoopSearchRoom::Buffers& buffers = room.buffers();
    std::array<std::vector<size_t>, 4>& kept = buffers.kept;
    for (int n = 0; n < s.count; ++n) {
        kept[size_t(n)].clear();
        // The set grows as it needs: a side measured many times over holds
        // few distinct measurements, as a rule.
        ComponentSet& seen = buffers.seen;
        seen.reset(std::min<size_t>(s.size[size_t(n)], 1024));
        for (size_t k = 0; k < s.size[size_t(n)]; ++k)
            if (seen.insert(ComponentBits(s.x[size_t(n)][k], s.y[size_t(n)][k], s.z[size_t(n)][k])))
                kept[size_t(n)].push_back(k);
    }
    const SplitPlan plan = planSplit(s, kept, looked);
    if (plan.at == 0 || (how == LoopSearch::Chosen && plan.cost > double(looked)))
        return walkVariants(s, looked);
    // The chosen search gives way to the walk where it would compute half
    // as many closures as the walk.
    const size_t most = how == LoopSearch::Chosen ? looked / 2 : SIZE_MAX;
    if (const std::optional<ClosureExtremes> found = SplitSearch(s, kept, plan, buffers).run(s, looked, most))
        return *found;
    return walkVariants(s, looked);
}

} // namespace gnss_report
