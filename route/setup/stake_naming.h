#pragma once
// Stake names, the curve table and the texts of its rows.
//
// Names by chainage ("1+200", "1+234.57") or by numbering ("KM1", "H3",
// running numbers); every curve's main points take "ND", "TD", "P", "TC",
// "NC" with the apex number in both modes, an apex without a curve its own
// name ("D5"), and a stake still without a name a leftover number ("1A").

#include "route/setup/route_records.h"

namespace route_setup {

// The chainage name of a stake: km "+" m ("1+200", "1+0"; "1+234.57"; a
// fraction of 999.95 m or more carries: 1999.96 gives "2+0.00").
QString ChainageName(double Lt);

// Names every stake and returns the curve table, one row per apex stake.
// With `keepGiven` a stake that has a name (a surveyed point's description)
// keeps it unless names go by chainage.
CurveTable Ganten(StakeList& stakes, bool byChainage, bool keepGiven = false);

// The texts of a row from its chainage, apex, apex angle A (radians),
// radius and transition length: T, P and K by the exact clothoid.
void TinhTextYTC(TYTC& row);

// "35°07'05.25"" and "35 07 05.25" of an angle in radians.
QString AngleDmsText(double radians, bool withMarks);

} // namespace route_setup
