#pragma once
// Stakes found by chainage without a scan of the table: the first row whose
// chainage lies within a tolerance of a value, and where a table's separate
// curve elements go among its curved stakes when written.

#include <cstddef>
#include <utility>
#include <vector>

namespace profile::detail {

// The rows of a table by their chainage. first() answers as a scan from the
// top would: the smallest row whose chainage c gives |c - lt| <= tol, c - lt
// computed as a double. (That difference grows with c, so the rows that
// qualify lie together in chainage order.)
class ChainageRows {
public:
    // (chainage, row) in any order; a NaN chainage never qualifies.
    explicit ChainageRows(std::vector<std::pair<double, int>> rows);
    int first(double lt, double tol) const;

private:
    std::vector<std::pair<double, int>> rows_; // by chainage
    std::vector<int> min_;                     // the smallest row of each span
};

// Where the separate curve elements (chainages `elements`, by index) are
// written among the curved stakes (chainages `stakes`, in their order):
// before stake j go the elements not yet written whose chainage lies in
// [that of stake j-1, that of stake j) (below the first stake, for j = 0),
// by index; after the last go those above it (above 0 with no stake). An
// element whose chainage fits no such place (a NaN) is not written.
struct CurvePlaces {
    std::vector<std::size_t> order; // element indices, place by place
    std::vector<std::size_t> start; // place j's elements: order[start[j] .. start[j + 1])
};
CurvePlaces PlaceCurveElements(const std::vector<double>& stakes, const std::vector<double>& elements);

} // namespace profile::detail
