#pragma once
// Picking the centreline from the drawing: lines, circular arcs, polylines
// (bulged segments become arcs, runs of short segments transition pieces)
// and blocks holding such entities become the unordered pieces of the route.
// Every coordinate read from the drawing is turned into survey order (x the
// drawing's Y, y its X).

#include "route/setup/route_records.h"

#include "platform/cad/entity.h"

#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

// The message when nothing usable was picked.
QString PickFailedText();   // "Chọn tuyến chưa được, hãy chọn tuyến lại !"

// An arc from a bulged polyline segment P1–P2 (survey coordinates; the bulge
// positive when the arc turns counter-clockwise in the drawing). False for a
// zero bulge or coincident ends.
struct BulgeArc {
    double Xtam = 0, Ytam = 0, r = 0, l = 0, xm = 0, ym = 0;
};
bool Radi_Ang(double x1, double y1, double x2, double y2, double bulge, BulgeArc* out);

// A point (px, py) of a block definition placed by an insertion at (x, y)
// with base (bx, by), scales sx (northing, the insert's Y scale), sy
// (easting, its X scale) and rotation ro (radians, counter-clockwise in the
// drawing). All survey coordinates.
void XYrotate(double px, double py, double x, double y, double bx, double by, double sx, double sy, double ro,
              double* ox, double* oy);

// Splits polyline pieces at segments longer than `E` (metres): long
// segments become straights or arcs, runs of short ones polyline pieces.
void TachPline(const std::vector<TPline>& input, long double E, PickedPieces* out);

// The window selection `ids`. False (with `pieces` as it was for an empty
// selection, empty otherwise) when nothing usable was picked.
// The window selection without the apex lines that curve closing draws on
// layer "Noidinh": they meet the centreline at every curve's first and last
// point and would lead the chaining off the curve. A selection of nothing
// else is kept whole. `left` (optional) gets the number left out.
std::vector<platform::cad::EntityId> WithoutApexLines(const platform::cad::CadDocument& doc,
                                                      const std::vector<platform::cad::EntityId>& ids, int* left = nullptr);
bool SelectAliment(const platform::cad::CadDocument& doc, const std::vector<platform::cad::EntityId>& ids,
                   long double splitLength, PickedPieces* pieces);
// The picked entity and every line, polyline and arc on `layer` (exact
// name); blocks are not exploded.
bool SelectAlimentLayer(const platform::cad::CadDocument& doc, platform::cad::EntityId picked, const QString& layer,
                        long double splitLength, PickedPieces* pieces);

} // namespace route_setup
