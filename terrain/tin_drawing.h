#pragma once
// The TIN in the drawing: its edges as 3D lines on the TIN layer.

#include "terrain/dtm.h"

#include "platform/cad/entity.h"

namespace platform::cad { class CadDocument; }

namespace terrain {

// Adds (or recolours) the TIN layer and draws every triangle edge once as a
// 3D line, coloured by the class of its higher end when colouring by elevation.
void Draw(const TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// Erases every line on the TIN layer (name trimmed, compared exactly).
void XoaLines(platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// Erases the points on the layer "DiemBao_Tam" (temporary corner marks).
void XoaBaoTam(platform::cad::CadDocument& doc);
// The edits picked in the drawing. The flip of the TIN line `id`: refused
// flips say why ("LẬT CẠNH"); the TIN (and, when set, the contours) are
// drawn again after it. False when nothing was flipped.
bool RotateLineselection(TDTM& dtm, platform::cad::CadDocument& doc, platform::cad::EntityId id,
                         const SurfaceSettings& settings);
// For every selected TIN line, the first triangle on that edge leaves the
// model and the line is erased. The number of triangles removed.
int XoaLineselection(TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings);
// The vertex at (x, y) takes the elevation z, and so do the ends of the TIN
// lines that lie there. The number of line ends changed.
int EditPoint(TDTM& dtm, platform::cad::CadDocument& doc, double x, double y, double z,
              const SurfaceSettings& settings);

// The layer `name` with `color`: added when missing, recoloured when there.
int EnsureLayer(platform::cad::CadDocument& doc, const QString& name, int color);

} // namespace terrain
