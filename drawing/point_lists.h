#pragma once
// The block and layer lists of the point export window: the blocks a
// drawing inserts, or the layers of its lines, polylines and circles, listed
// in a grid with a tick per row, and the points of the ticked ones written
// to a point file (n, N, E, Z tab-separated, three decimals, optionally the
// block or layer name).

#include "drawing/point_export.h"

#include <QString>
#include <QStringList>

namespace platform {
class GridModel;
}

namespace drawing {

// Names in the order first met in the drawing.
QStringList InsertedBlockNames(const CadDocument& doc);
QStringList VertexLayerNames(const CadDocument& doc);

// The grid holds exactly the names (row 1 the one met last), each with a
// cleared tick in column 2, and the header `header` over column 1; rows of an
// earlier, longer list are gone.
void FillPointList(platform::GridModel& grid, const QStringList& names, const QString& header);
// The names of the ticked rows.
QStringList TickedNames(const platform::GridModel& grid);
// Ticks or clears every named row.
void TickAll(platform::GridModel& grid, bool on);

// Insertion points (x > 0) of inserts of the named blocks, in drawing order.
ExportResult ExportBlocksToFile(const CadDocument& doc, const QStringList& blocks, bool withName,
                                const QString& target);
// Circle centres, line ends and polyline vertices on the named layers.
ExportResult ExportLayersToFile(const CadDocument& doc, const QStringList& layers, bool withName,
                                const QString& target);

} // namespace drawing
