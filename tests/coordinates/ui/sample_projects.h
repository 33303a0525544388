#pragma once
// Small projects of each kind typed into the coordinate page's grids.

class TFrameCoordinate;

namespace coordtest {

// Staff points in the four-column layout (Pt, Ha, Hd, Desc), coordinates only.
void typeStaffPoints(TFrameCoordinate& page);
// Five points of a polar project, or a traverse from two known points.
void typePolar(TFrameCoordinate& page);
void typeTraverse(TFrameCoordinate& page);
// A few rows for the apex and stake kinds (shown, not computed here).
void typeApexes(TFrameCoordinate& page);
void typeStakes(TFrameCoordinate& page);

} // namespace coordtest
