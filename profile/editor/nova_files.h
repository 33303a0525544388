#pragma once
// The section file ".ntd" of the NOVA road-design program, versions 3.2 and
// 3.5: a version line, the curve-point symbols ("SYMBOLS ND TD P TC NC"),
// for 3.5 a "TYPEINPUT" line, then per stake a POLE line (name, chainage,
// height, a constant, radius, vertex angle in radians) and its TARGETL /
// TARGETR points (cumulative offsets, negative on the left; code + "*0*",
// and the layer 1 or 2 of the water-level and ground-line codes). Written
// with tabs; lines holding a tab are read by their tabs.

#include "profile/editor/profile_document.h"

namespace profile {

// `version` 1: NOVA 3.2, 2: NOVA 3.5. `keepChainage` false writes the
// chainages from stake 1's. platform::Failure naming the file when it cannot
// be written.
void SaveToFileNTD(ProfileDocument& d, const QString& fileName, int version, bool keepChainage = true);
// Into the fresh document as heights with cumulative distances; false when
// the file does not exist.
bool LoadFileNTD(ProfileDocument& d, const QString& fileName, ReadFaults* faults);

} // namespace profile
