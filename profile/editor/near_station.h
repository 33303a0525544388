#pragma once
// The section pairs' station search: for a stake's chainage, the first
// station of a listing, at or after a place that only moves on, whose
// chainage lies within a tolerance of it. A walk from the place to the first
// match costs the listing's length for a stake that has no section, so a
// listing of many stations and a profile of many stakes without one took
// time with the square of their size; this answers each stake in
// logarithmic time and gives the very station that walk gives.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace profile::detail {

class FirstNearStation {
public:
    // `stations`: the stations' chainages in listing order.
    FirstNearStation(const std::vector<double>& stations, double tolerance)
        : tolerance_(tolerance), count_(stations.size()), rank_(stations.size(), kNone)
    {
        std::vector<Index> order;
        order.reserve(stations.size());
        for (size_t i = 0; i < stations.size(); ++i)
            if (!std::isnan(stations[i]))
                order.push_back(Index(i));
        std::stable_sort(order.begin(), order.end(), [&](Index a, Index b) { return stations[a] < stations[b]; });
        values_.reserve(order.size());
        for (size_t r = 0; r < order.size(); ++r) {
            values_.push_back(stations[order[r]]);
            rank_[order[r]] = Index(r);
        }
        leaves_ = 1;
        while (leaves_ < order.size())
            leaves_ *= 2;
        tree_.assign(2 * leaves_, kNone);
        for (size_t r = 0; r < order.size(); ++r)
            tree_[leaves_ + r] = order[r];
        for (size_t n = leaves_ - 1; n > 0; --n)
            tree_[n] = std::min(tree_[2 * n], tree_[2 * n + 1]);
    }

    // The first station i >= from with |station(i) - chainage| < tolerance,
    // as std::fabs(station - chainage) < tolerance tells it; the station count
    // when there is none. `from` never goes back between calls.
    size_t find(size_t from, double chainage)
    {
        while (passed_ < from && passed_ < count_)
            drop(passed_++);
        const auto near = [&](size_t r) { return std::fabs(values_[r] - chainage) < tolerance_; };
        // The stations near a chainage are one run of the sorted chainages
        // (a difference grows with the distance, rounding included), and the
        // two nearest on either side are in it when it holds any.
        const size_t above = size_t(std::lower_bound(values_.begin(), values_.end(), chainage) - values_.begin());
        size_t any = size_t(-1);
        if (above < values_.size() && near(above))
            any = above;
        else if (above > 0 && near(above - 1))
            any = above - 1;
        if (any == size_t(-1))
            return count_;
        // the run's ends: the first near rank up to `any`, the first far one after it
        size_t lo = 0, hi = any;
        while (lo < hi) {
            const size_t m = lo + (hi - lo) / 2;
            if (near(m))
                hi = m;
            else
                lo = m + 1;
        }
        size_t end = any + 1, last = values_.size();
        while (end < last) {
            const size_t m = end + (last - end) / 2;
            if (near(m))
                end = m + 1;
            else
                last = m;
        }
        hi = end;
        const Index i = least(lo, hi);
        return i == kNone ? count_ : size_t(i);
    }

private:
    // A station's place in the listing, or in the sorted chainages (a
    // listing's lines are counted in 32 bits).
    using Index = std::uint32_t;
    static constexpr Index kNone = Index(-1);

    void drop(size_t i)
    {
        if (rank_[i] == kNone)
            return;
        size_t n = rank_[i] + leaves_;
        tree_[n] = kNone;
        for (n /= 2; n > 0; n /= 2)
            tree_[n] = std::min(tree_[2 * n], tree_[2 * n + 1]);
    }
    // The least station of the ranks [lo, hi) still in the search.
    Index least(size_t lo, size_t hi) const
    {
        Index best = kNone;
        for (lo += leaves_, hi += leaves_; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1)
                best = std::min(best, tree_[lo++]);
            if (hi & 1)
                best = std::min(best, tree_[--hi]);
        }
        return best;
    }

    double tolerance_;
    size_t count_;
    size_t passed_ = 0;
    std::vector<double> values_; // the stations' chainages, sorted (the stations of one in listing order)
    std::vector<Index> rank_;    // a station's place in values_ (kNone: no chainage)
    size_t leaves_ = 1;
    std::vector<Index> tree_;    // the least station still in the search, by ranks
};

} // namespace profile::detail
