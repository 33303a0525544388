#pragma once
// Stakes and sections from surveyed points. Every centreline point within
// the limit e of the route becomes a stake at its foot, with the point's
// height and description; points within e of the route's ends give the
// start and end stakes; stakes within e of each other are merged, keeping
// the one whose point lies nearest to the centreline, and the curve main
// points flag their nearest stake. Then every section point is handed to
// the one stake whose section line it lies on, within a window narrowed
// where the neighbours' lines converge, and each side is ordered outwards.

#include "route/setup/route_records.h"
#include "route/setup/route_stakes.h"
#include "route/setup/survey_points.h"

namespace route_setup {

// The stakes of the centreline points `td` on `route` in ascending
// chainage; the points used are marked taken.
StakeList TinhtoadochitietDLDiem(const AlineList& route, const StakeGeometry& g, SurveyPointList& td, double e);

// Merges stakes (sorted by chainage) that lie within e of each other: of a
// group the one with the smallest ds stays (the first of equal ones).
void Loaibotdiemtimtrungtracngang(StakeList& stakes, double e);

// Gives every curve main point of the route its flag on the nearest stake
// (sorted by chainage): TD and TC within e, the arc's middle within 0.02,
// ND and NC within 0.5.
void CheckYTC(StakeList& stakes, const AlineList& route, double e);

struct SectionPointOptions {
    double DCXTN = 2;          // section point window
    double DCXTD = 0.2;        // centreline point limit
    double reach = 150;        // how far from the centre a point may lie
    double largestHalfWidth = 150;
};

// The window of stake i: DCXTN, or half the smallest gap to a neighbour
// less 0.1 when a gap is 2·DCXTN or less.
double SectionWindow(const StakeList& stakes, size_t i, double DCXTN);
// Window w narrowed near the neighbours: the foot (fx, fy) on the left
// (`left`) or right section line of stake i against the points as far out
// on the neighbours' lines of that side.
double GetDs(const StakeList& stakes, size_t i, bool left, double fx, double fy, double w);
// Orders both sides of a stake by ascending offset.
void SapXepTN(TTD& st);

// Hands the section points `tn` to the stakes (in order), each side of a
// stake examined by itself; taken points are marked.
void TinhdocaoTNDLDiem(StakeList& stakes, SurveyPointList& tn, const SectionPointOptions& o);

} // namespace route_setup
