#pragma once
// Whole-drawing edits of the point utilities: every z set to 0, and the
// vertices of lines, polylines and circles turned into survey point blocks
// or elevation texts. Each run is one undo step; the points are gathered
// before any source is erased, so a polyline gives all its vertices and is
// erased once.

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

// Drawing terms: x easting, y northing, z height; `source` the entity it came from.
struct VertexPoint {
    double x = 0, y = 0, z = 0;
    EntityId source = 0;
};

// Circle centres, line start and end, polyline vertices of the scope, in order.
std::vector<VertexPoint> CollectVertexPoints(const CadDocument& doc, const std::vector<EntityId>& scope);

// Every entity of the drawing put at z 0, x and y kept. The count changed.
int FlattenDrawingTo2D(CadDocument& doc);

struct VertexBlockOptions {
    QString blockFile = QStringLiteral("point.dwg");   // "point.dwg" or "pointx.dwg" in `supportFolder`
    QString supportFolder;
    QString layer = QStringLiteral("DiemBD");
    bool eraseSources = false;
    int decimals = 3;
    double scale = 1;
    double rotation = 0;   // radians
};
// Point blocks numbered from 1 at the scope's vertices; `stop` (may be
// empty) is asked after each point. The count inserted.
int VerticesToPointBlocks(CadDocument& doc, const std::vector<EntityId>& scope, const VertexBlockOptions& o,
                          const std::function<bool()>& stop = {});

struct VertexTextOptions {
    QString layer = QStringLiteral("Docao");
    QString supportFolder;
    double height = 2, widthFactor = 1;
    double rotation = 0;   // radians
    int align = 0;
    int decimals = 2;
    bool keepSources = true;
    bool marker = true;
    QString markerScale = QStringLiteral("1");
};
// Elevation texts (z with `decimals`) standing at the vertices' own height.
int VerticesToElevationTexts(CadDocument& doc, const std::vector<EntityId>& scope, const VertexTextOptions& o,
                             const std::function<bool()>& stop = {});

} // namespace drawing
