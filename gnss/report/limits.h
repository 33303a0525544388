#pragma once
// The limits of the network standards: network-wide limits, the allowed RMS
// of a baseline, the allowed errors of an adjusted side, and the allowed
// closures of a loop. Standard index: 0 construction network class IV
// (TCVN 9401:2012), 1 cadastral network (TT 25/2014), 2 mapping control
// level 1 (TT 25/2014), 3 no check (limits nothing reaches). Lengths and
// perimeters in metres, azimuth errors in arc seconds.

#include "gnss/report/records.h"

namespace gnss_report {

// GetGioihanchung: the network-wide limits of a standard; all zero outside 0..3.
TThongsogh GetGioihanchung(int standard);

// Allowed RMS of a baseline of slope length S (m); nullopt-free: an index
// outside 0..3 returns `unchanged`.
double BaselineRmsLimit(int standard, double S, double unchanged);
// SetBaselineLimit: DS from the components, then RmsCF.
void SetBaselineLimit(int standard, TTridocanhB1& baseline);

// SetSideLimits: mstcf (m) and mpvcf (arc seconds) of an adjusted side.
void SetSideLimits(int standard, TTridocanhB7& side);

// TinhdhTC: the height difference of every side from the normal heights of
// its end points (end minus start); a side with an end point that is not
// listed or has no normal height keeps its own.
void TinhdhTC(TGnssResults& results);

// Allowed linear closure of a loop of perimeter S (m) with `sides` sides
// (3 or 4) under a standard, and the allowed height closure.
double LoopLinearLimit(int standard, int sides, double S);
// The least allowed linear closure over the perimeters `from` to `to` (m).
double LoopLinearLimitLeast(int standard, int sides, double from, double to);
double LoopHeightLimit(int standard, double S);
// GetGioihanTamgiac / GetGioihanTugiac: Ks and Kh of every variant.
void GetGioihanLoop(int standard, TLoop& loop);

} // namespace gnss_report
