#pragma once
// The points of a drawing written to point files.
//
// Drawing terms: x easting, y northing. Every file has N (the drawing's y)
// before E (its x). Scopes are lists of entity ids in the order the points
// are to be written (the whole drawing, one layer, the selection).
//
// Formats:
//  A  n, N, E, Z, block name (tab-separated, three decimals)
//  B  n, N, E, Z (tab-separated, three decimals)
//  C  n N E text (blank-separated, shortest form, numeric texts only)
//  survey points   name, N, E, elevation, description (tab-separated)
//  control points  name, N, E, elevation, "*" for GPS points (tab-separated)
// Survey and control point numbers are in the shortest general form of 15
// significant digits.

#include "platform/cad/entity.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace drawing {

using platform::cad::CadDocument;
using platform::cad::EntityId;

struct ExportResult {
    bool ok = false;
    qint64 lines = 0;
    QString error;   // why the file could not be written
};

class PointFileWriter;
// Runs `each` with a writer of `target` open, then puts the file in place;
// a second time into UTF-8 when a line needs letters the legacy code page lacks.
ExportResult WritePointLines(const QString& target, const std::function<void(PointFileWriter&)>& each);

// Entities in creation order: all of them, or those on the layer spelled exactly `layer`.
std::vector<EntityId> AllEntities(const CadDocument& doc);
std::vector<EntityId> EntitiesOnLayer(const CadDocument& doc, const QString& layer);

// Block insertion points, inserts with x <= 0 left out. Format A; format B
// with `onlyBlock` set, taking only inserts of that block (exact name).
ExportResult ExportInsertPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                const QString& onlyBlock = {});
// Circle centres, line ends and polyline vertices in entity order, format B.
ExportResult ExportVertexPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target);
// Texts (and multiline texts) whose trimmed text reads wholly as a number,
// on `layer` or on any layer when `layer` is empty; format C.
ExportResult ExportNumericTexts(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                bool texts, bool mtexts, const QString& layer = {});

// Survey point blocks of `kind` ("point", "pointx", "pointx1", any case).
ExportResult ExportPointBlocks(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& kind,
                               const QString& target);
// "DCC2" and "GPS" blocks; `anyCase` takes every letter case, else only the
// spellings "DCC2", "Dcc2", "dcc2", "GPS", "Gps", "gps".
ExportResult ExportControlPoints(const CadDocument& doc, const std::vector<EntityId>& scope, const QString& target,
                                 bool anyCase);

// The line of one survey point block or control-point block; empty when the
// insert is none.
QString SurveyPointLine(const CadDocument& doc, EntityId id, const QString& upperKind);
QString ControlPointLine(const CadDocument& doc, EntityId id, bool anyCase);

// The file a point export writes when the user chose `chosen`: a drawing
// name (".dwg", ".dxf", any case) gets `extension` (".xyz", ".xyh") in place
// of its own. Empty, with `refusal` set, when the result would be the open
// drawing `openDrawing`.
QString PointExportTarget(const QString& chosen, const QString& extension, const QString& openDrawing,
                          QString* refusal = nullptr);
// The drawing's name without its last extension, folders kept whole ("" for
// an unsaved drawing).
QString DrawingBaseName(const QString& drawingFile);

} // namespace drawing
