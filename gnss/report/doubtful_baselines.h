#pragma once
// Suspect baselines of the check run: every pair of end points whose
// measured baselines take part in loop variants over the linear-closure
// limit, with the number of such hits and the largest excess (percent).

#include "gnss/report/records.h"

namespace gnss_report {

// Danhgiacanh: ListCanhdanhgia from ListB1, ListTamgiac2 and ListTugiac3,
// ordered by the largest excess, largest first. Nothing happens when there
// is no baseline or no loop over the limit.
void Danhgiacanh(TGnssResults& results);

} // namespace gnss_report
