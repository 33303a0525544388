#pragma once
// The closure checks of a levelling network before its adjustment: the
// misclosure Wh of every closure route against its limit, the paragraphs of
// the closure report (LevellingClosureLines, a fresh list per check), and
// the numbering and approximate heights the adjustment starts from.
//
// Wh is the height reached along the route minus the known end height (a
// loop, whose first and last names are equal, closes on its start). The
// limit is sqrt([S]) x ct with [S] the route's length in kilometres, or
// sqrt([N]) x ct with [N] its set-ups, ct the page's criterion in
// millimetres. Both are written in the page's error unit, metres or
// millimetres. A route beyond its limit is printed red, and a section shared
// by several failing routes is listed under each (the likely blunder).

#include "network/levelling/levelling_host.h"

#include "platform/grid/grid_model.h"

namespace levelling {

// The route records of one check.
struct TktraKhep {
    QStringList T; // the route's names in order
    double kh = 0; // Wh, in the error unit of the page
    double khgh = 0; // the limit, same unit
    int d = -1; // position (from 0) in LevellingClosureLines of the route's limit line
};

// Single-line layout with one or two fixed points: numbers the line (new
// points 1..T-2, the start point T-1, the end point T), its observations and
// approximate heights, and adds the line's paragraphs. The first row must be
// the start point and the last the end point (or the start again, for a
// line closed on its only fixed point).
void CheckSingleLineClosures(LevellingRun& run, platform::GridModel& fixedHeights, platform::GridModel& differences);

// Every other case: the check for hanging observations (with the page's
// box ticked), the numbering, the approximate heights and, in adjustment
// mode, the closures of every route with the suspicious sections.
void CheckLevellingClosures(LevellingRun& run, platform::GridModel& fixedHeights, platform::GridModel& differences,
                            platform::GridModel& routes);

// Kiemtrasolieubsaidc: the closure check the layout and the task choose,
// then, in adjustment mode, the closure report (the host's step).
void Kiemtrasolieubsaidc(LevellingRun& run, platform::GridModel& fixedHeights, platform::GridModel& differences,
                         platform::GridModel& routes);

} // namespace levelling
