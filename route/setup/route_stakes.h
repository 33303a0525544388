#pragma once
// Stakes along the route: the start stake, regular stakes at L0 + k·d, the
// curve main points (ND, TD, P, TC, NC), a stake at every vertex without a
// curve, and the end stake; each completed on its element with the curve
// data, the two ends of its cross-section line (normal to the route) and its
// two name positions. Transition points come from the exact clothoid of
// route_alignment (ClothoidXY), not from a truncated series.

#include "route/setup/route_records.h"
#include "route/setup/setup_settings.h"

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

// The point at chainage s on the route, with the route's direction there;
// false past either end.
bool PointAtChainage(const AlineList& route, double s, double* x, double* y, double* heading);

// Completes stake `st` standing on element k (its x, y, Lt set): the curve
// data, section ends and name positions, as the stake sources do.
void CompleteStake(const AlineList& route, size_t k, const StakeGeometry& g, TTD& st);

} // namespace route_setup
