#pragma once
// Plan features from the field codes of the survey point blocks of a
// drawing: houses from points coded as their corners, and edge lines
// (roads, walls, fences) from chains of points that codes start, end or
// close.
//
// Codes are read by position from 1, ASCII letters compared in upper case.
// House corners: the character at position 2 (or 3) is "1", "2", "3" on
// three points in a row (a house whose right angle is the corner nearest a
// right angle), or "1", "2" on two points, the second followed by the side
// ("P" right, "T" left of the direction 1 → 2) and the depth in metres
// ("B2P8": 8 m to the right). The first character is the house kind: "B"
// flat roof, "N" tiled, "T" temporary; any other is written as a label of
// the code's first two characters. Chains: a code ending in "SB" starts a
// chain, "SE" ends it, "SW" ends it and closes it back to its start.
//
// X is the northing, Y the easting (m); the drawing gets (Y, X, H).

#include "platform/cad/document.h"

#include <QString>

#include <vector>

namespace coordinates {

using platform::cad::CadDocument;

// The coded points of a drawing, in the order the drawing holds them;
// index 0 is unused, so point i is element i.
struct CodedPoints {
    std::vector<QString> code;
    std::vector<double> X, Y, H;
    int count() const { return int(code.size()) - 1; }
};
// Every survey point block with attributes ("POINT", "POINTX", "POINTX1",
// "POINT1", "POINT2", "POINT3"); its description is the code.
CodedPoints CollectPointBlockCodes(const CadDocument& doc);

// Draws the house whose corner 2 is point i (1 .. n), when the codes of
// points i − 1, i, i + 1 say so; false when nothing was drawn.
bool DrawHouseFromCorners(CadDocument& doc, const CodedPoints& points, int i);
// Draws the coded chains of points 1 .. n as 3D lines on the current layer;
// the count of lines. A closing code without a chain start draws nothing.
int JoinPointsByDescCode(CadDocument& doc, const CodedPoints& points, int n);

// The drawing commands: houses on the layer "Nha" (colour 7, entities by
// layer), chains on the layer "MD" (colour 6). The count drawn.
int NoiNha(CadDocument& doc);
int NoiDuong(CadDocument& doc);

} // namespace coordinates
