#pragma once
// The drawing tools of the terrain model: the clicks of the surface edits
// (points added, edited and removed, breaklines, edge flips, triangles
// removed), of the boundary and hole polylines, of the layer pick of the
// settings form and of the point insertion from the model. The actions of
// the drawing window prepare the drawing and start the modes; the steps here
// do the work on the model of the drawing that raised the click.

#include "terrain/dtm.h"

class TFrameDrawing;
namespace drawing {
class ToolProtocol;
}

// The model of a drawing frame, made on first use and dropped with its frame.
terrain::TDTM& TerrainModelOf(TFrameDrawing* frame);

// Sets the steps of the terrain modes on `protocol`.
void RegisterTerrainTools(drawing::ToolProtocol& protocol);

// Readies what a terrain tool needs before its command starts (new breakline
// list, the TIN layer current, the numbering of single points), named as the
// action module calls it. False when `operation` is no tool of the model.
bool PrepareTerrainTool(TFrameDrawing& frame, const QString& operation);

// The region tools of the point insertion, `kind` 1 to 4: a region clicked
// (1, 3) or polylines picked (2, 4), filled at the model's elevations (1, 2)
// or at control elevations (3, 4). Fresh region lists, the settings form
// when it was never confirmed, the corner layer, then the mode's command.
bool StartRegionTool(TFrameDrawing& frame, int kind);

// The whole TIN drawn again: its lines erased, then drawn when the model has triangles.
void RedrawTin(terrain::TDTM& dtm, TFrameDrawing& frame);
