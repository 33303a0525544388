/*
 * Answers two questions about chainages by sorting once and searching in the sorted order.
 * ChainageRows finds the smallest row number within a tolerance through a tree of minima, and
 * PlaceCurveElements shares out curve elements among stakes while marking those already used. NaN
 * values are dropped before sorting, because they have no place in the order the searches rely on.
 */
#include "profile/editor/chainage_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace profile::detail {

ChainageRows::ChainageRows(std::vector<std::pair<double, int>> rows) : rows_(std::move(rows))
{
    std::erase_if(rows_, [](const std::pair<double, int>& r) { return std::isnan(r.first); });
    std::sort(rows_.begin(), rows_.end());
    const size_t n = rows_.size();
    // A binary tree in one array: leaves at n to 2n - 1, node i holding the smaller of nodes 2i
    // and 2i + 1. Entry 0 is not used.
    min_.assign(2 * n, INT_MAX);
    for (size_t i = 0; i < n; ++i)
        min_[n + i] = rows_[i].second;
    for (size_t i = n; i-- > 1;)
        min_[i] = std::min(min_[2 * i], min_[2 * i + 1]);
}

int ChainageRows::first(double lt, double tol) const
{
    // A NaN `lt` makes this condition true for all rows, so the range is empty and the answer is
    // -1.
    const auto lo = std::partition_point(rows_.begin(), rows_.end(),
                                         [&](const std::pair<double, int>& r) { return !(r.first - lt >= -tol); });
    const auto hi = std::partition_point(lo, rows_.end(),
                                         [&](const std::pair<double, int>& r) { return r.first - lt <= tol; });
    const size_t n = rows_.size();
    int best = INT_MAX;
    // Climbs from both ends of the half-open range, taking a node whenever its parent would reach
    // outside. Rows 7 at 10.00 and 3 at 10.02 with tolerance 0.05 give 3 for 10.00.
    for (size_t l = size_t(lo - rows_.begin()) + n, r = size_t(hi - rows_.begin()) + n; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            best = std::min(best, min_[l++]);
        if (r & 1)
            best = std::min(best, min_[--r]);
    }
    return best == INT_MAX ? -1 : best;
}

// Stakes 10, 20, 30 with elements 15, 25, 12 give order 0, 2, 1 and start 0, 0, 2, 3, 3.
CurvePlaces PlaceCurveElements(const std::vector<double>& stakes, const std::vector<double>& elements)
{
    CurvePlaces p;
    std::vector<std::pair<double, size_t>> sorted;
    sorted.reserve(elements.size());
    for (size_t e = 0; e < elements.size(); ++e)
        if (!std::isnan(elements[e]))
            sorted.emplace_back(elements[e], e);
    std::sort(sorted.begin(), sorted.end());
    // next[i]: the first element not yet written at or after i, by chainage
    std::vector<size_t> next(sorted.size() + 1);
    std::iota(next.begin(), next.end(), size_t(0));
    // Follows the links to the next free element and shortens the path, so used stretches are not
    // walked again when stakes run back and forth. The extra last entry always points to itself
    // and ends the search.
    const auto find = [&](size_t i) {
        size_t root = i;
        while (next[root] != root)
            root = next[root];
        while (next[i] != root)
            i = std::exchange(next[i], root);
        return root;
    };
    const auto below = [&](double v) {
        return size_t(std::lower_bound(sorted.begin(), sorted.end(), v,
                                       [](const std::pair<double, size_t>& a, double b) { return a.first < b; })
                      - sorted.begin());
    };
    // An empty or reversed range takes nothing. The sort puts the elements of one place back into
    // index order.
    const auto take = [&](size_t lo, size_t hi) {
        const size_t from = p.order.size();
        for (size_t i = find(lo); i < hi; i = find(i)) {
            p.order.push_back(sorted[i].second);
            next[i] = i + 1;
        }
        std::sort(p.order.begin() + std::ptrdiff_t(from), p.order.end());
    };
    p.start.reserve(stakes.size() + 2);
    for (size_t j = 0; j < stakes.size(); ++j) {
        p.start.push_back(p.order.size());
        // A NaN stake as upper bound yields position 0 and takes nothing; as lower bound it would
        // open the range from the start, so that case is skipped.
        if (j == 0)
            take(0, below(stakes[0]));
        else if (!std::isnan(stakes[j - 1]))
            take(below(stakes[j - 1]), below(stakes[j]));
    }
    p.start.push_back(p.order.size());
    const double last = stakes.empty() ? 0.0 : stakes.back();
    if (!std::isnan(last))
        take(size_t(std::upper_bound(sorted.begin(), sorted.end(), last,
                                     [](double a, const std::pair<double, size_t>& b) { return a < b.first; })
                    - sorted.begin()),
             sorted.size());
    // Closes the last place, so `start` has two entries more than there are stakes.
    p.start.push_back(p.order.size());
    return p;
}

} // namespace profile::detail
