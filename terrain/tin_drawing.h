#pragma once
// The TIN in the drawing: its edges as 3D lines on the TIN layer.

#include "terrain/dtm.h"

namespace platform::cad { class CadDocument; }

namespace terrain {

// Adds (or recolours) the TIN layer and draws every triangle edge once as a
// 3D line, coloured by the class of its higher end when colouring by elevation.
void Draw(const TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// Erases every line on the TIN layer (name trimmed, compared exactly).
void XoaLines(platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// Erases the points on the layer "DiemBao_Tam" (temporary corner marks).
void XoaBaoTam(platform::cad::CadDocument& doc);
// The layer `name` with `color`: added when missing, recoloured when there.
int EnsureLayer(platform::cad::CadDocument& doc, const QString& name, int color);

} // namespace terrain
