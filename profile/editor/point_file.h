#pragma once
// A measured profile from a total-station point file (".xyz", ".xyh",
// ".txt"): one point a line, number, X (north), Y (east), H and a code. A code
// holding a centre-line mark ("++", "--", "**", "TIM", "(TIM", "(TI)") starts
// a stake named by its first word; the points after it are the stake's section
// points, left or right by the route's direction at the stake. The result is
// written beside the point file as ".dc2" (layout 2: cumulative distance and
// height difference from the stake) and ".dpf" (chainages along the stakes
// from the start chainage the user gives); both ask before replacing a file.

#include "profile/editor/profile_document.h"

#include <functional>

namespace profile {

// The centre-line, left ("LF", "LL", "TT", "(T)") and right ("RT", "PP",
// "RR", "(P)") marks, letters in any case; `De` the code's first word when the
// code has two columns or more.
bool Gettim(const QString& code, QString* De);
bool Gettrai(const QString& code, QString* De);
bool Getphai(const QString& code, QString* De);

// Asks for the start chainage (m), the value shown first; false keeps the
// last one. The page installs its value box ("Nhập lý trình điểm đầu:").
std::function<bool(double*)>& StartChainageAsker();
// The last start chainage of the run.
double& LytrinhDiemDau();

// Writes the ".dc2" and ".dpf" of the point file and returns the ".dc2" name;
// empty when the file is missing. platform::Failure for a file with no
// centre-line point (an empty one among them), a point before the first
// stake and a single stake.
QString LoadFileXYZ(const QString& Fn);
// LoadFileXYZ, then the ".dc2" read into the fresh document, named X.dc2 and
// X.dcf.
bool OpenPointFile(ProfileDocument& d, const QString& Fn, ReadFaults* faults);

} // namespace profile
