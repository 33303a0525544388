#pragma once
// Editing the whole stake list: stakes added where neighbours lie farther
// apart than the set spacing.

#include "profile/editor/profile_document.h"

#include <vector>

namespace profile {

// New chainages (m) strictly between Ld < Lc at spacing Kc > 0, ascending,
// kept off the end stakes by about half a spacing and laid on multiples of
// Kc where the ends allow.
void Addlytrinh(double Ld, double Lc, double Kc, std::vector<double>* LtT);
// Li moved off an end stake it lies within half a spacing of.
double ChangeLytrinh(double Ld, double Li, double Lc, double Kc);
// The letters of the c-th inserted stake of an interval: A .. Z, then AA,
// AB, ... (never a character the column rule would split on).
QString StakeLetters(int c);
// The stake spacings (m) of the spacing dialog, kept for the run.
struct StakeSpacings {
    double KcThang = 20; // straights and curves of radius above 500 m
    double KcCong = 10;  // curves of radius 500 m or less
};
StakeSpacings& FOptionAdTDocValues();
// A spacing as typed ("20m", "12,5 m"): trimmed, "," taken for ".", every
// character but digits and "." dropped (so no sign either); `fallback` when
// nothing readable is left.
double SpacingOf(const QString& text, double fallback);

// Inserts stakes wherever (lt(i+1) - lt(i)) / Kc > 1, Kc being KcCong on
// curves of radius 0 < R <= 500 m and KcThang elsewhere; an interval of no
// length is passed over. Inserted stakes take the curve of the stake before
// and the height interpolated between the two, their names GetTenCoc's at
// whole hundreds and interval number + letters otherwise, shown in red.
// platform::Failure for a spacing of 0 or less.
void AddTracdoc(ProfileDocument& d, double KcThang, double KcCong);

// Reverses the profile: the last named stake first at chainage `start`,
// every chainage c becoming (last - c) + start, vertex angles turned to
// 2π minus them, left and right sections swapped. The reversed document is
// made aside and replaces `d` whole only when it was made, so a failure
// leaves `d` as it was.
void DaoLytrinhTDTN(ProfileDocument& d, double start);

} // namespace profile
