#pragma once
// The surface from the drawing: survey point blocks, elevation texts, 3D lines
// and polylines of the chosen layers become the model's vertices; the
// selected polylines become the boundary or the holes; the point blocks take
// their elevations back from the model.

#include "terrain/dtm.h"

#include <QString>

#include <vector>

namespace platform::cad { class CadDocument; }

namespace terrain {

// One row of the settings form's layer grid.
struct SurfaceLayer {
    QString name;
    bool ticked = false;
};

// Builds the model from the drawing (Xoabemat first, Mesh after). False, with
// the message "Không có dữ liệu để tạo bề mặt, Thiết lập lại kiểu nhận dữ liệu
// tạo bề mặt !", when no triangle came of it; the caller then shows the settings.
bool GatherSurfaceData(TDTM& dtm, platform::cad::CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                       const SurfaceSettings& settings = CurrentSurfaceSettings());

// "Vẽ bề mặt": the model is built from the drawing when it has no triangles
// or the limits changed (else the drawn TIN is erased), then drawn.
bool DrawSurfaceCommand(TDTM& dtm, platform::cad::CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                        const SurfaceSettings& settings = CurrentSurfaceSettings());
// "Vẽ đường đồng mức": the same build rule, then the contours. A model loaded
// from its files is contoured as it is.
bool DrawContoursCommand(TDTM& dtm, platform::cad::CadDocument& doc, const std::vector<SurfaceLayer>& layers,
                         const SurfaceSettings& settings = CurrentSurfaceSettings());

// The selected polylines of 3 vertices or more become boundary (hole)
// polylines; the layer "Bao" (colour 3; holes "Lothung", 9) is added when the
// drawing lacks it. No layer of the drawing is renamed. The number taken.
int SelectDuongBao(platform::cad::CadDocument& doc);
int SelectLoThung(platform::cad::CadDocument& doc);

// Writes the model's elevation into every survey point block that lies on
// it (attributes and insertion z); blocks off the model stay as they are.
// The number of blocks updated.
int UpdatePointDTM(const TDTM& dtm, platform::cad::CadDocument& doc);

// "12.345" → "12" and ".345"; "12" → "12" and ".00"; "" → "" and "".
void Tachdocao(const QString& el, QString& elt, QString& elp);

// The layers that feed the surface, in drawing order: those holding a line,
// polyline, text or multi-line text; rows already listed keep their ticks.
void Getlayers(const platform::cad::CadDocument& doc, std::vector<SurfaceLayer>& rows);

} // namespace terrain
