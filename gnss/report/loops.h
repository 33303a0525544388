#pragma once
// Loop building: every triangle and quadrilateral the measured baselines
// close, with the closure of each variant (one measured baseline per side,
// side 1 changing slowest) in the three earth-centred components, the
// linear closure, the perimeter and the height closure (metres).
//
// Discovery order (the row order of the tables) is that of the nested
// search over ListB1: baselines i, then j sharing a point with i, then the
// closing baselines, all in ListB1 order. The search walks a point-to-
// baselines index kept in ListB1 order and tests duplicates by the set of
// corners, so it is linear in the baselines times the local degree.

#include "gnss/report/records.h"

namespace gnss_report {

// SSKhepT: ListTamgiac with its variants.
void SSKhepT(TGnssResults& results);
// SSKhepTG: ListTugiac with its variants.
void SSKhepTG(TGnssResults& results);
// SSKhepTGKT: the limits of every quadrilateral, and ListTugiac2 (those of
// which neither diagonal is a measured baseline).
void SSKhepTGKT(TGnssResults& results, int standard);
// SSKhep: the loop work of the full report.
void SSKhep(TGnssResults& results, int standard);
// SSKhepKBTG: the loop search of the check run.
void SSKhepKBTG(TGnssResults& results);
// SSKhepTKDLon / SSKhepTGKDLon: the limits of every loop, and one new record
// per variant whose linear closure is over its limit (ListTamgiac2, ListTugiac3).
void SSKhepTKDLon(TGnssResults& results, int standard);
void SSKhepTGKDLon(TGnssResults& results, int standard);

} // namespace gnss_report
