#pragma once
// The design of a levelling network: how accurate its heights and height
// differences will be, before anything is measured. The same normal
// equations as an adjustment are built once from the planned observations
// and their weights and inverted; the cofactors are scaled by the a-priori
// error of unit weight m0 = ct / 1000 metres, ct the page's closure
// criterion in millimetres ("30mm" gives 0.03 m per km, or per set-up).
//
// DesignLevellingConstrained holds the fixed points (centimetres inside);
// DesignLevellingFree takes them as base points (millimetres inside): with
// two or more every point is unknown, the datum is the mean of the base
// points, and a line between two base points weighs 4.84 times as much
// (2.2 times smaller error). The design by heights derives every planned
// difference from the planned heights; the design by height differences
// takes the measured-form table, numbered by the closure check.
//
// Errors left for the report: metres (constrained), millimetres (free).

#include "network/levelling/levelling_host.h"

namespace levelling {

void DesignLevellingConstrained(LevellingRun& run);
void DesignLevellingFree(LevellingRun& run);

} // namespace levelling
