#pragma once
// A card's sketch: the part of the drawing inside a point's sketch window,
// copied at full scale so that the point lands on the card's insertion point.
// Lines, polylines and arcs crossing the window are cut at every crossing.

#include "drawtools/card_points.h"

namespace drawtools {

// Copies the entities of `entities` that lie in `p`'s window, moved by
// (Yi - Y east, Xi - X north); `wholeOnly` ("Đối tượng nằm trọn trong ô"):
// texts, inserts and other kinds only when wholly inside. Returns the
// number of entities added.
int Vesohoamoc(platform::cad::CadDocument& doc, const std::vector<platform::cad::EntityId>& entities,
               const TDiemKCTD& p, double Xi, double Yi, bool wholeOnly);

} // namespace drawtools
