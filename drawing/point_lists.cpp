/*
 * Feeds a grid in which the user ticks block or layer names, then exports the points behind the
 * ticked ones. The names are collected from the drawing, laid out under a header row, read back by
 * TickedNames and passed to one of the two exporters. Both number their points from 1 and write
 * through WritePointLines.
 */
#include "drawing/point_lists.h"

#include "drawing/point_file_writer.h"
#include "drawing/vertex_conversions.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"

#include <QSet>

namespace drawing {
namespace {

using platform::cad::ArcKind;
using platform::cad::Entity;
using platform::cad::EntityType;

bool hasVertices(const Entity& e)
{
    return e.type == EntityType::Line || e.type == EntityType::Polyline
           || (e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Circle);
}

// The set answers whether a name was met, while the list keeps the order, which a QSet does not.
// Layers count only through entities with usable vertices, so a layer holding just texts is not
// offered.
QStringList firstMet(const CadDocument& doc, bool blocks)
{
    QStringList names;
    QSet<QString> seen;
    doc.forEachEntity([&](const Entity& e) {
        QString name;
        if (blocks && e.type == EntityType::Insert && doc.GetBlockByID(e.shape().block))
            name = doc.BlockGetName(e.shape().block);
        else if (!blocks && hasVertices(e))
            name = doc.LayerGetName(e.layer);
        else
            return;
        if (!seen.contains(name))
            seen.insert(name), names << name;
    });
    return names;
}

// Takes x before y but writes y first: n 1, x 500, y 1200, z 3 gives 1, 1200.000, 500.000, 3.000.
QString line(qint64 n, double x, double y, double z)
{
    return QString::number(n) + QLatin1Char('\t') + platform::formatFixed(y, 3) + QLatin1Char('\t')
           + platform::formatFixed(x, 3) + QLatin1Char('\t') + platform::formatFixed(z, 3);
}

} // namespace

QStringList InsertedBlockNames(const CadDocument& doc) { return firstMet(doc, true); }
QStringList VertexLayerNames(const CadDocument& doc) { return firstMet(doc, false); }

void FillPointList(platform::GridModel& grid, const QStringList& names, const QString& header)
{
    grid.setColumnCount(3);
    // The extra row is the header; with no names it is the only row left.
    grid.setRowCount(int(names.size()) + 1);
    grid.setCell(0, 0, QStringLiteral("STT"));
    grid.setCell(1, 0, header);
    // Row 0 holds a caption here, so a check box in that cell is taken off first.
    grid.removeCheckBox(2, 0);
    grid.setCell(2, 0, QStringLiteral("Chọn"));
    for (int i = 0; i < names.size(); ++i) {
        const int row = i + 1;
        grid.setCell(0, row, QString::number(row));
        // Names go in backwards, the last one met on top: of three names, row 1 shows names[2] and
        // row 3 shows names[0].
        grid.setCell(1, row, names[names.size() - 1 - i]);
        grid.setCell(2, row, QString());
        grid.addCheckBox(2, row, false);
    }
}

QStringList TickedNames(const platform::GridModel& grid)
{
    QStringList out;
    // Starts below the header. The names come back in row order, top to bottom.
    for (int row = 1; row < grid.rowCount(); ++row) {
        bool on = false;
        if (grid.getCheckBoxState(2, row, &on) && on && !grid.cell(1, row).isEmpty())
            out << grid.cell(1, row);
    }
    return out;
}

void TickAll(platform::GridModel& grid, bool on)
{
    for (int row = 1; row < grid.rowCount(); ++row)
        if (!grid.cell(1, row).isEmpty())
            grid.setCheckBoxState(2, row, on);
}

ExportResult ExportBlocksToFile(const CadDocument& doc, const QStringList& blocks, bool withName,
                                const QString& target)
{
    // The ticked names act only as a filter; points come out in the drawing's entity order, not
    // grouped by block.
    const QSet<QString> wanted(blocks.begin(), blocks.end());
    return WritePointLines(target, [&](PointFileWriter& w) {
        qint64 n = 0;
        doc.forEachEntity([&](const Entity& e) {
            if (e.type != EntityType::Insert || e.v.empty() || !doc.GetBlockByID(e.shape().block))
                return;
            const QString name = doc.BlockGetName(e.shape().block);
            const auto& p = e.v.front();
            if (p.x <= 0 || !wanted.contains(name))
                return;
            QString l = line(++n, p.x, p.y, p.z);
            if (withName)
                l += QLatin1Char('\t') + name;
            w.addLine(l);
        });
    });
}

ExportResult ExportLayersToFile(const CadDocument& doc, const QStringList& layers, bool withName,
                                const QString& target)
{
    const QSet<QString> wanted(layers.begin(), layers.end());
    std::vector<EntityId> scope;
    doc.forEachEntity([&](const Entity& e) {
        if (hasVertices(e) && wanted.contains(doc.LayerGetName(e.layer)))
            scope.push_back(e.id);
    });
    // Collected once, outside the callback, so a UTF-8 rerun only formats the lines again.
    const std::vector<VertexPoint> points = CollectVertexPoints(doc, scope);
    return WritePointLines(target, [&](PointFileWriter& w) {
        qint64 n = 0;
        for (const VertexPoint& p : points) {
            QString l = line(++n, p.x, p.y, p.z);
            // A point carries the id of the entity it came from, and the layer name is looked up
            // through it.
            if (withName)
                l += QLatin1Char('\t') + doc.LayerGetName(doc.entity(p.source)->layer);
            w.addLine(l);
        }
    });
}

} // namespace drawing
