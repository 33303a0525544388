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
#include <utility>
#include <vector>

namespace profile::detail {

class FirstNearStation {
public:
    // `stations`: the stations' chainages in listing order.
    FirstNearStation(const std::vector<double>& stations, double tolerance)
        : tolerance_(tolerance), count_(stations.size()), rank_(stations.size(), kNone)
    {
        for (size_t i = 0; i < stations.size(); ++i)
            if (!std::isnan(stations[i]))
                sorted_.push_back({stations[i], i});
        std::sort(sorted_.begin(), sorted_.end());
        for (size_t r = 0; r < sorted_.size(); ++r)
            rank_[sorted_[r].second] = r;
        leaves_ = 1;
        while (leaves_ < sorted_.size())
            leaves_ *= 2;
        tree_.assign(2 * leaves_, kNone);
        for (size_t r = 0; r < sorted_.size(); ++r)
            tree_[leaves_ + r] = sorted_[r].second;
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
        const auto near = [&](size_t r) { return std::fabs(sorted_[r].first - chainage) < tolerance_; };
        // The stations near a chainage are one run of the sorted chainages
        // (a difference grows with the distance, rounding included), and the
        // two nearest on either side are in it when it holds any.
        const size_t above = size_t(std::lower_bound(sorted_.begin(), sorted_.end(), chainage,
                                                     [](const std::pair<double, size_t>& s, double c) { return s.first < c; })
                                    - sorted_.begin());
        size_t any = kNone;
        if (above < sorted_.size() && near(above))
            any = above;
        else if (above > 0 && near(above - 1))
            any = above - 1;
        if (any == kNone)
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
        size_t end = any + 1, last = sorted_.size();
        while (end < last) {
            const size_t m = end + (last - end) / 2;
            if (near(m))
                end = m + 1;
            else
                last = m;
        }
        hi = end;
        const size_t i = least(lo, hi);
        return i == kNone ? count_ : i;
    }

private:
    static constexpr size_t kNone = size_t(-1);

    void drop(size_t i)
    {
        size_t n = rank_[i];
        if (n == kNone)
            return;
        n += leaves_;
        tree_[n] = kNone;
        for (n /= 2; n > 0; n /= 2)
            tree_[n] = std::min(tree_[2 * n], tree_[2 * n + 1]);
    }
    // The least station of the ranks [lo, hi) still in the search.
    size_t least(size_t lo, size_t hi) const
    {
        size_t best = kNone;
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
    std::vector<std::pair<double, size_t>> sorted_; // chainage and station, by chainage
    std::vector<size_t> rank_;                      // a station's place in sorted_ (kNone: no chainage)
    size_t leaves_ = 1;
    std::vector<size_t> tree_;                      // the least station still in the search, by ranks
};

} // namespace profile::detail
