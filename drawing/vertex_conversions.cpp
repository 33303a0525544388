/*
 * Gathers the vertices of chosen entities and places a survey block or an elevation text at each,
 * or sets the whole drawing to height 0. Both conversions copy the points out first, add the new
 * objects one by one, ask `stop` after each, and finally erase the sources if the options say so.
 * An undo group held to the end of the function joins the insertions and the erasing.
 */
#include "drawing/vertex_conversions.h"

#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

namespace drawing {
namespace {

using platform::cad::ArcKind;
using platform::cad::Entity;
using platform::cad::EntityType;

constexpr double kDegPerRad = 57.29577951308232;

// Closes the group in its destructor, so early returns and exceptions also leave the undo groups
// balanced.
struct UndoGroup {
    CadDocument& doc;
    explicit UndoGroup(CadDocument& d) : doc(d) { doc.beginUndoGroup(); }
    ~UndoGroup() { doc.endUndoGroup(); }
};

// Points of one entity stand next to each other in the list, so comparing with the previous source
// is enough to erase a polyline only once. `upTo` limits the erasing to sources of points already
// handled; 0 can serve as the start value because it is no entity's id.
void eraseSources(CadDocument& doc, const std::vector<VertexPoint>& points, size_t upTo)
{
    EntityId last = 0;
    for (size_t i = 0; i < upTo && i < points.size(); ++i)
        if (points[i].source != last)
            doc.EntityErase(last = points[i].source);
}

} // namespace

// Ids that no longer resolve are skipped, as are arcs that are not full circles and other entity
// types. A circle gives its first vertex, the centre. Coordinates are copied, so the result stays
// valid after the entities are changed or erased.
std::vector<VertexPoint> CollectVertexPoints(const CadDocument& doc, const std::vector<EntityId>& scope)
{
    std::vector<VertexPoint> out;
    for (EntityId id : scope) {
        const Entity* e = doc.entity(id);
        if (!e)
            continue;
        auto add = [&](const platform::cad::Vertex& v) { out.push_back({v.x, v.y, v.z, id}); };
        if (e->type == EntityType::Arc && e->shape().arcKind == ArcKind::Circle && !e->v.empty())
            add(e->v.front());
        else if (e->type == EntityType::Line && e->v.size() >= 2)
            add(e->v[0]), add(e->v[1]);
        else if (e->type == EntityType::Polyline)
            for (const auto& v : e->v)
                add(v);
    }
    return out;
}

int FlattenDrawingTo2D(CadDocument& doc)
{
    UndoGroup undo(doc);
    int changed = 0;
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id)) {
        const Entity* e = doc.entity(id);
        bool raised = false;
        for (const auto& v : e->v)
            raised = raised || v.z != 0;
        // Entities already flat are not modified, so they stay out of the returned count.
        if (!raised)
            continue;
        doc.modifyEntity(id, [](Entity& x) {
            for (auto& v : x.v)
                v.z = 0;
        });
        ++changed;
    }
    return changed;
}

int VerticesToPointBlocks(CadDocument& doc, const std::vector<EntityId>& scope, const VertexBlockOptions& o,
                          const std::function<bool()>& stop)
{
    const std::vector<VertexPoint> points = CollectVertexPoints(doc, scope);
    const int block = doc.AddBlockFile(QDir(o.supportFolder).filePath(o.blockFile.trimmed()));
    // Without the block nothing can be inserted, so the run ends before any layer is added or any
    // source erased.
    if (block < 0)
        return 0;
    const QString name = doc.BlockGetName(block);
    const bool plain = name.toUpper() == QLatin1String("POINT");
    doc.AddLayer(o.layer.trimmed(), 7);
    doc.SetCurLayerByName(o.layer.trimmed());
    doc.SetCurColor(256);
    UndoGroup undo(doc);
    size_t done = 0;
    for (; done < points.size(); ++done) {
        const VertexPoint& p = points[done];
        const QString label = QString::number(done + 1);
        // The insert functions take northing before easting, hence p.y ahead of p.x. The block's
        // own name, compared without case, picks the function.
        if (plain)
            InsertSurveyPointBlock(doc, name, p.y, p.x, p.z, o.scale, o.rotation, label, QString(), o.decimals);
        else
            InsertPointxBlock(doc, label, p.y, p.x, p.z, o.scale, o.rotation, QString(), name, o.decimals);
        // The current point is already in the drawing, but break skips the loop's increment.
        // Stopping after the third point finds done at 2 and raises it to 3, matching labels 1 to
        // 3.
        if (stop && stop()) {
            ++done;
            break;
        }
    }
    if (o.eraseSources)
        eraseSources(doc, points, done);
    return int(done);
}

int VerticesToElevationTexts(CadDocument& doc, const std::vector<EntityId>& scope, const VertexTextOptions& o,
                             const std::function<bool()>& stop)
{
    const std::vector<VertexPoint> points = CollectVertexPoints(doc, scope);
    doc.AddLayer(o.layer.trimmed(), 7);
    double markerScale = 1;
    const int marker = PrepareElevationMarker(doc, o.marker, o.markerScale, o.supportFolder, &markerScale);
    UndoGroup undo(doc);
    size_t done = 0;
    for (; done < points.size(); ++done) {
        const VertexPoint& p = points[done];
        // Set again for each point, because the marker below switches the current layer to "diem".
        doc.SetCurTStyleByName(QStringLiteral("Textdocao"));
        doc.SetCurLayerByName(o.layer.trimmed());
        doc.SetCurColor(256);
        doc.AddText2(platform::formatFixed(p.z, o.decimals, 3), p.x, p.y, p.z, o.align, o.height, o.widthFactor,
                     o.rotation * kDegPerRad, 0);
        // A negative index means no marker block is in use; the texts are written all the same.
        if (marker >= 0) {
            doc.SetCurLayerByName(QStringLiteral("diem"));
            doc.SetCurColor(256);
            // The marker grows with the text: a marker scale of 0.5 at text height 2 inserts the
            // block at scale 1.
            doc.AddInsBlock(marker, p.x, p.y, p.z, markerScale * o.height, 0);
        }
        if (stop && stop()) {
            ++done;
            break;
        }
    }
    if (!o.keepSources)
        eraseSources(doc, points, done);
    return int(done);
}

} // namespace drawing
