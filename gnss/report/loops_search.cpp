#include "gnss/report/loops_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The components met so far (open addressing: one block of memory).
class ComponentSet {
public:
    // True the first time `b` is inserted.
    bool insert(const ComponentBits& b)
    {
        if (2 * (count_ + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = b.hash() & mask;; i = (i + 1) & mask) {
            if (!used_[i]) {
                used_[i] = 1, slots_[i] = b, ++count_;
                return true;
            }
            if (slots_[i] == b)
                return false;
        }
    }

private:
    void grow()
    {
        std::vector<ComponentBits> old;
        std::vector<unsigned char> oldUsed;
        old.swap(slots_), oldUsed.swap(used_);
        slots_.resize(old.empty() ? 64 : 2 * old.size());
        used_.assign(slots_.size(), 0);
        count_ = 0;
        for (size_t i = 0; i < old.size(); ++i)
            if (oldUsed[i])
                insert(old[i]);
    }
    std::vector<ComponentBits> slots_;
    std::vector<unsigned char> used_;
    size_t count_ = 0;
};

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
    SplitSearch(const LoopSides& s, const std::array<std::vector<size_t>, 4>& kept, const SplitPlan& plan)
        : s_(s), kept_(kept), at_(plan.at), rowLength_(plan.rowLength)
    {
        double reach = 0;
        for (int n = 0; n < s.count; ++n) {
            double m = 0;
            for (size_t k = 0; k < s.size[size_t(n)]; ++k)
                m = std::max({m, std::fabs(s.x[size_t(n)][k]), std::fabs(s.y[size_t(n)][k]), std::fabs(s.z[size_t(n)][k])});
            reach += m;
        }
        // Every sum, closure and bound below differs from its exact value
        // by a few roundings of numbers no larger than `reach` (or by an
        // underflow of a square): `room` covers them many times over.
        room_ = 1e-11 * reach + 1e-150;
    }

    ClosureExtremes run(size_t looked)
    {
        buildTree();
        const size_t rows = looked / rowLength_;
        const std::array<size_t, 4> first{0, 0, 0, 0};
        best_ = worst_ = variantClosure(s_, first);
        found_ = {};
        ComponentSet seen;
        // The rows in their order over the kept measurements of the sides
        // before `at_`.
        std::array<size_t, 4> pos{0, 0, 0, 0};
        for (;;) {
            size_t row = 0;
            for (int n = 0; n < at_; ++n)
                row = row * s_.size[size_t(n)] + kept_[size_t(n)][pos[size_t(n)]];
            if (row >= rows)
                break;
            setRow(pos);
            // Most rows can change neither the best nor the worst: the
            // bounds of the whole tree show it.
            const double nearest = nearSq(nodes_[0]), farthest = farSq(nodes_[0]);
            const double bestLimit = best_ + room_, worstLimit = worst_ - room_;
            const bool closer = !(nearest > bestLimit * bestLimit);
            const bool farther = !(worstLimit > 0 && farthest < worstLimit * worstLimit);
            if ((closer || farther) && seen.insert(ComponentBits(p_[0], p_[1], p_[2])))
                searchRow(row, closer ? nearest : -1, farther ? farthest : -1);
            int n = at_ - 1;
            for (; n >= 0; --n) {
                if (++pos[size_t(n)] < kept_[size_t(n)].size())
                    break;
                pos[size_t(n)] = 0;
            }
            if (n < 0)
                break;
        }
        walkLastRow(rows, looked - rows * rowLength_);
        return found_;
    }

private:
    struct Completion {
        double q[3];
        uint64_t index; // in the row
    };
    struct Node {
        double lo[3], hi[3];
        uint32_t begin, end;
        int32_t left = -1, right = -1;
    };

    void buildTree()
    {
        const int tail = s_.count - at_;
        std::array<size_t, 3> pos{0, 0, 0};
        for (;;) {
            Completion c{};
            size_t index = 0;
            for (int j = 0; j < tail; ++j) {
                const size_t n = size_t(at_ + j);
                const size_t k = kept_[n][pos[size_t(j)]];
                index = index * s_.size[n] + k;
                c.q[0] += s_.x[n][k], c.q[1] += s_.y[n][k], c.q[2] += s_.z[n][k];
            }
            c.index = index;
            completions_.push_back(c);
            int j = tail - 1;
            for (; j >= 0; --j) {
                if (++pos[size_t(j)] < kept_[size_t(at_ + j)].size())
                    break;
                pos[size_t(j)] = 0;
            }
            if (j < 0)
                break;
        }
        nodes_.reserve(2 * completions_.size() / kLeaf + 2);
        build(0, uint32_t(completions_.size()));
    }

    static constexpr uint32_t kLeaf = 8;

    int32_t build(uint32_t begin, uint32_t end)
    {
        Node node;
        node.begin = begin, node.end = end;
        double lo[3], hi[3];
        for (int c = 0; c < 3; ++c)
            lo[c] = hi[c] = completions_[begin].q[c];
        for (uint32_t i = begin + 1; i < end; ++i) {
            const double* q = completions_[i].q;
            for (int c = 0; c < 3; ++c) {
                lo[c] = q[c] < lo[c] ? q[c] : lo[c];
                hi[c] = q[c] > hi[c] ? q[c] : hi[c];
            }
        }
        for (int c = 0; c < 3; ++c)
            node.lo[c] = lo[c], node.hi[c] = hi[c];
        const int32_t at = int32_t(nodes_.size());
        nodes_.push_back(node);
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (node.hi[c] - node.lo[c] > node.hi[axis] - node.lo[axis])
                axis = c;
        if (end - begin <= kLeaf || !(node.hi[axis] > node.lo[axis]))
            return at;
        const uint32_t mid = begin + (end - begin) / 2;
        std::nth_element(completions_.begin() + begin, completions_.begin() + mid, completions_.begin() + end,
                         [axis](const Completion& a, const Completion& b) { return a.q[axis] < b.q[axis]; });
        const int32_t left = build(begin, mid);
        const int32_t right = build(mid, end);
        nodes_[size_t(at)].left = left;
        nodes_[size_t(at)].right = right;
        return at;
    }

    // P of the row at pos (positions in the kept lists), summed as the walk sums it.
    void setRow(const std::array<size_t, 4>& pos)
    {
        p_[0] = p_[1] = p_[2] = 0;
        for (int n = 0; n < at_; ++n) {
            const size_t k = kept_[size_t(n)][pos[size_t(n)]];
            p_[0] += s_.x[size_t(n)][k], p_[1] += s_.y[size_t(n)][k], p_[2] += s_.z[size_t(n)][k];
        }
    }

    // The closure of the row's variant with completion c, as the walk computes it.
    double closure(const Completion& c) const
    {
        std::array<size_t, 4> at{0, 0, 0, 0};
        uint64_t rest = c.index;
        for (int n = s_.count - 1; n >= at_; --n)
            at[size_t(n)] = size_t(rest % s_.size[size_t(n)]), rest /= s_.size[size_t(n)];
        double dx = p_[0], dy = p_[1], dz = p_[2];
        for (int n = at_; n < s_.count; ++n) {
            const size_t k = at[size_t(n)];
            dx += s_.x[size_t(n)][k], dy += s_.y[size_t(n)][k], dz += s_.z[size_t(n)][k];
        }
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    double approxSq(const Completion& c) const
    {
        const double dx = p_[0] + c.q[0], dy = p_[1] + c.q[1], dz = p_[2] + c.q[2];
        return dx * dx + dy * dy + dz * dz;
    }
    double nearSq(const Node& n) const
    {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            const double a = p_[c] + n.lo[c], b = p_[c] + n.hi[c];
            const double g = a > 0 ? a : b < 0 ? -b : 0;
            sum += g * g;
        }
        return sum;
    }
    double farSq(const Node& n) const
    {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            const double g = std::max(std::fabs(p_[c] + n.lo[c]), std::fabs(p_[c] + n.hi[c]));
            sum += g * g;
        }
        return sum;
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
        const double limit = rowBest_ + room_;
        if (nodeSq > limit * limit)
            return;
        const Node& node = nodes_[size_t(at)];
        if (node.left < 0) {
            for (uint32_t i = node.begin; i < node.end; ++i) {
                const Completion& c = completions_[i];
                const double l = rowBest_ + room_;
                if (approxSq(c) > l * l)
                    continue;
                const double ds = closure(c);
                if (ds < rowBest_ || (ds == rowBest_ && rowBestAt_ != kNone && c.index < rowBestAt_))
                    rowBest_ = ds, rowBestAt_ = c.index;
            }
            return;
        }
        const double l = nearSq(nodes_[size_t(node.left)]), r = nearSq(nodes_[size_t(node.right)]);
        if (l <= r)
            nearest(node.left, l), nearest(node.right, r);
        else
            nearest(node.right, r), nearest(node.left, l);
    }

    void farthest(int32_t at, double nodeSq)
    {
        const double limit = rowWorst_ - room_;
        if (limit > 0 && nodeSq < limit * limit)
            return;
        const Node& node = nodes_[size_t(at)];
        if (node.left < 0) {
            for (uint32_t i = node.begin; i < node.end; ++i) {
                const Completion& c = completions_[i];
                const double l = rowWorst_ - room_;
                if (l > 0 && approxSq(c) < l * l)
                    continue;
                const double ds = closure(c);
                if (ds > rowWorst_ || (ds == rowWorst_ && rowWorstAt_ != kNone && c.index < rowWorstAt_))
                    rowWorst_ = ds, rowWorstAt_ = c.index;
            }
            return;
        }
        const double l = farSq(nodes_[size_t(node.left)]), r = farSq(nodes_[size_t(node.right)]);
        if (l >= r)
            farthest(node.left, l), farthest(node.right, r);
        else
            farthest(node.right, r), farthest(node.left, l);
    }

    // The first `count` variants of the row, each in turn.
    void walkLastRow(size_t row, size_t count)
    {
        if (count == 0)
            return;
        std::array<size_t, 4> at{0, 0, 0, 0};
        size_t rest = row;
        for (int n = at_ - 1; n >= 0; --n)
            at[size_t(n)] = rest % s_.size[size_t(n)], rest /= s_.size[size_t(n)];
        for (size_t i = 0; i < count; ++i) {
            size_t r = i;
            for (int n = s_.count - 1; n >= at_; --n)
                at[size_t(n)] = r % s_.size[size_t(n)], r /= s_.size[size_t(n)];
            const double ds = variantClosure(s_, at);
            if (ds < best_)
                best_ = ds, found_.best = row * rowLength_ + i;
            if (ds > worst_)
                worst_ = ds, found_.worst = row * rowLength_ + i;
        }
    }

    const LoopSides& s_;
    const std::array<std::vector<size_t>, 4>& kept_;
    const int at_;
    const size_t rowLength_;
    double room_ = 0;
    std::vector<Completion> completions_;
    std::vector<Node> nodes_;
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
        // In the time of one variant walked: the tree's build, about ten a
        // completion on each of its levels, and a row's searches, about six
        // a level and its leaves.
        const double depth = std::log2(tree) + 1;
        const double cost = tree * depth * 10 + rows * (depth + 8) * 6 + (double(looked) - fullRows * rowLength);
        if (cost < plan.cost)
            plan = {at, size_t(rowLength), cost};
    }
    return plan;
}

// Below this many variants the walk is as quick as any split.
constexpr size_t kSplitFrom = 4096;

} // namespace

ClosureExtremes loopExtremes(const LoopSides& s, size_t looked, LoopSearch how)
{
    if (how == LoopSearch::Walk || (how == LoopSearch::Chosen && looked < kSplitFrom) || looked < 2 || !boundedValues(s))
        return walkVariants(s, looked);
    // Each side's measurements that differ from every earlier one.
    std::array<std::vector<size_t>, 4> kept;
    for (int n = 0; n < s.count; ++n) {
        ComponentSet seen;
        for (size_t k = 0; k < s.size[size_t(n)]; ++k)
            if (seen.insert(ComponentBits(s.x[size_t(n)][k], s.y[size_t(n)][k], s.z[size_t(n)][k])))
                kept[size_t(n)].push_back(k);
    }
    const SplitPlan plan = planSplit(s, kept, looked);
    if (plan.at == 0 || (how == LoopSearch::Chosen && plan.cost > double(looked)))
        return walkVariants(s, looked);
    return SplitSearch(s, kept, plan).run(looked);
}

} // namespace gnss_report
