#pragma once
// Contours of a terrain model: the levels, the cut of every triangle at the
// levels between its lowest and highest corner, the chains of each level and
// their drawing on the major and minor contour layers, with labels.
//
// Contours and labels carry the extended data "BRELKO_DM", so a new drawing
// of contours replaces only what an earlier one drew.

#include "terrain/dtm.h"

#include <utility>
#include <vector>

namespace platform::cad { class CadDocument; }

namespace terrain {

inline const char* const kContourApp = "BRELKO_DM";

// The levels from ZMin to ZMax at ContourInterval into dtm.DM; their number.
// The first is q·I, q = ZMin / I rounded half to even below 0 and truncated
// otherwise; each next one is the last plus I, up to the first at or above ZMax.
int GetContour(TDTM& dtm, const SurfaceSettings& settings);
// One TLever per level in dtm.FLevers, each with the segments its triangles give.
void ScatterContour(TDTM& dtm, int ZCount, const std::vector<double>& z);
// Whether a level is a major one: level / major within 1e-8 of a whole number.
bool IsMajorLevel(double level, double majorInterval);

// One chain of a level: its points in order; a closed one ends on its first point.
struct ContourChain {
    std::vector<std::pair<double, double>> points;
    bool closed = false;
};
// Joins the segments of one level by their end points: a side met twice is
// taken once, open chains run from end to end, rings close on themselves, and
// every segment ends up in a chain.
std::vector<ContourChain> NoiDoanDM(const std::vector<Line>& segments);

// The whole contour command on the drawing. False when the user stopped at
// one of the range questions (nothing drawn, earlier contours left).
bool Vedongmuc(TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// Erases the contours and labels an earlier Vedongmuc drew, and nothing else.
void clearDongmuc(platform::cad::CadDocument& doc);
// Labels of the major contours on the layer "NhanDM".
void Dannhan(platform::cad::CadDocument& doc, const SurfaceSettings& settings);

} // namespace terrain
