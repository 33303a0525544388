#pragma once
// Points at a horizontal offset left or right of a centreline stake: the
// direction perpendicular to the route on each kind of element, the side
// stakes file (<base>OS.tdt) and the cross-section point files (<base>.tdcn,
// <base>.lbd) with the section boundary and road edges drawn.
//
// Right and left are taken looking towards increasing chainage: the right of
// a forward azimuth a lies at a + π/2, the left at a + 3π/2. X north, Y east.
#include "route/alignment/stake_run.h"

namespace route_alignment {

enum class ElementKind { TangentBefore, EntryTransition, Arc, ExitTransition, TangentAfter, Straight };
enum class RouteSide { Left, Right };

struct ElementOf {
    ElementKind kind = ElementKind::Straight;
    int curve = 0; // 1-based; 0 for the straight route and the tangent after the last curve
};

// The first element (in curve order) that holds chainage c; false when none.
bool ClassifyStake(const StakeListState& st, real c, ElementOf* out);

// The direction (radians, not reduced) from stake i's centreline point
// towards `side` on `element`. On a transition the chord to the stake is
// turned by the angle between chord and tangent of the exact clothoid; at
// the outer end of a transition the leg's own direction is used.
real SideDirection(const StakeListState& st, const StakeList& stakes, ElementOf element, RouteSide side, int i);
// The point at `distance` on that side.
RoutePoint ComputeSideNamePoint(const StakeListState& st, const StakeList& stakes, ElementOf element, RouteSide side,
                                int i, real distance);

// A line of the point files: number, X in 14, Y in 12, H in 10 characters
// (3 decimals), one blank, the description.
// x with 3 decimals as platform::formatFixed writes it, right-aligned in `width`.
void AppendFixed3(QString& out, double x, int width);
QString SectionPointLine(int number, real X, real Y, real H, const QString& description);

// The side stakes of the both-sides project: each named stake's left stake
// (name + "-T" at offsetT) then its right stake (name + "-P" at offsetP), as
// <base>OS.tdt; plotted when asked. A write failure reaches the caller.
void WriteOffsetStakeFile(StakeRun& run, const QString& fileName, const StakeList& stakes);

// The cross-section points of every named stake as <base>.tdcn and the
// thinned ones as <base>.lbd, the boundary ("Bao") and road edges ("MD")
// drawn and the points plotted when asked. A distance or height that is not
// a number is refused, naming the stake.
void ComputeSectionPointCoordinates(StakeRun& run, const QString& fileName, const StakeList& stakes);

} // namespace route_alignment
