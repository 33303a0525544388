#pragma once
// Stakes along the route: the start stake, regular stakes at L0 + k·d, the
// curve main points (ND, TD, P, TC, NC), a stake at every vertex without a
// curve, and the end stake; each completed on its element with the curve
// data, the two ends of its cross-section line (normal to the route) and its
// two name positions. Transition points come from the exact clothoid of
// route_alignment (ClothoidXY), not from a truncated series.

#include "route/setup/route_records.h"
#include "route/setup/setup_settings.h"

#include <cstdint>
#include <vector>

namespace route_setup {

// False when some stake has |Lt − L| < 1e-5.
bool CheckTrung(const StakeList& stakes, double L);
// Sorts by ascending chainage (stable: equal chainages keep their order).
void Sapxeplytrinh(StakeList& stakes);

// The geometry settings a stake needs.
struct StakeGeometry {
    double wL = 50, wR = 50;   // section half-widths
    double wN = 70;            // name offset
    double d = 20;             // interval
    bool mainPoints = true;    // CheckBoxYTC
    static StakeGeometry from(const RouteSettings& s) { return {s.KCT, s.KCP, s.KcTen, s.KCCoc, s.CheckBoxYTC}; }
};

// The stakes of `route` (an empty list for an empty route or an interval
// ≤ 0). Every stake has x, y, Lt and its section ends.
StakeList TinhtoadochitietDTM(const AlineList& route, const StakeGeometry& g);

// The element a chainage lies on: the first element in the list whose
// closed range [Lt − 1e-9, Lt + Le + 1e-9] holds it, so a chainage on the
// boundary of two elements goes to the earlier one. Made once for a route
// (O(n log n)), each look-up O(log n), for any list: elements out of order,
// overlapping, empty or with no numbers give the element the scan from the
// first element would give.
class ElementFinder {
public:
    explicit ElementFinder(const AlineList& route);
    // The element's index, or the route's size when no element holds s.
    size_t find(double s) const;
    // Work, counted for the tests that guard it: the chainages compared to
    // find elements (a look-up compares some log2 of the route's ends, not
    // every element), every finder's together.
    static uint64_t chainagesCompared();

private:
    size_t n_ = 0;
    // the distinct ends of the ranges, ascending; piece 2i is the chainage
    // ends_[i], piece 2i + 1 the open stretch (ends_[i], ends_[i + 1])
    std::vector<double> ends_;
    std::vector<uint32_t> element_;   // the first element holding each piece, kNone for none
    static constexpr uint32_t kNone = UINT32_MAX;
};

// The chainages of the vertices of the route's long stored polylines, each
// summed segment by segment from the element's start as the walk along the
// polyline sums them: a point at a chainage along one is found by a binary
// search over them, on the segment the walk from the first vertex picks.
// Made once for a route (which must outlive it unchanged).
class PolylineRuns {
public:
    explicit PolylineRuns(const AlineList& route);
    // The walk's segment ends of element k: entry i − 1 is where segment i
    // (vertices i − 1 and i) ends, the last one widened as the walk widens
    // it, up to the first end that is not a number; null for an element the
    // walk crosses as quickly.
    const std::vector<double>* of(size_t k) const;
    static constexpr size_t kFromVertices = 17;   // polylines this long or longer

private:
    std::vector<size_t> elements_;              // ascending
    std::vector<std::vector<double>> ends_;     // one list per element
};

// The point at chainage s on the route, with the route's direction there;
// false past either end. It scans the route: many look-ups find their
// elements through an ElementFinder and take PointOnElement.
bool PointAtChainage(const AlineList& route, double s, double* x, double* y, double* heading);
// The point at chainage s on element k (false for k past the route); with
// `runs` of the route, a point along a long polyline is found without a walk
// of its vertices.
bool PointOnElement(const AlineList& route, size_t k, double s, double* x, double* y, double* heading,
                    const PolylineRuns* runs = nullptr);

// Completes stake `st` standing on element k (its x, y, Lt set): the curve
// data, section ends and name positions, as the stake sources do. The curve
// record of `like` (the stake before, as a rule) is shared when the values
// are the same.
void CompleteStake(const AlineList& route, size_t k, const StakeGeometry& g, TTD& st, const TTD* like = nullptr,
                   const PolylineRuns* runs = nullptr);

} // namespace route_setup
