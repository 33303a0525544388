#pragma once
// The stakes' height shifts (column "± Độ cao", the stake's dHH in metres)
// put into the heights and taken out again. A shift is in the heights at most
// once: ProfileDocument::Icong says it is, and while it is the run does not
// treat dHH as a pending shift.

#include "profile/editor/profile_document.h"

namespace profile {

// Adds each named stake's dHH (taken from its "± Độ cao" cell first) to its
// profile height, written in the general number format, and empties the
// cell; dHH is kept. In height entry the heights of its stored cross-section
// rows get the shift too, written with `decimals` places; rows whose height
// is empty or no number stay as they are, and so does a stake height that is
// no number. Sets Icong; does nothing while it is set.
void CTDocaoTDTN(ProfileDocument& d, int decimals);
// The same with the shifts taken off: heights minus dHH, the "± Độ cao" cell
// showing dHH again ("0" for none). Clears Icong; does nothing while it is
// clear.
void PhDocaoTDTN(ProfileDocument& d, int decimals);

} // namespace profile
