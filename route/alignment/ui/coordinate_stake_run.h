#pragma once
// The coordinate page's two stake runs (both sides of the centreline,
// centreline and cross sections) on the stake-list routes, with the settings
// form as their dialog. The page calls RunCoordinateStakes from its run
// command for those kinds.
class TFrameCoordinate;

namespace route_alignment_ui {

void RunCoordinateStakes(TFrameCoordinate& f);

} // namespace route_alignment_ui
