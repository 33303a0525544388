/*
 * Draws the sides of the model's triangles as lines on the TIN layer and carries edits picked on
 * those lines back into the model. No link between a line and its triangle is stored: lines are
 * recognised by type and layer name, then matched to the model by their end coordinates. Each edit
 * changes the model first, then redraws, erases or adjusts the lines to follow it.
 */
#include "terrain/tin_drawing.h"

#include "terrain/contours.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/progress.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace terrain {

// A colour outside 1 to 255, such as 256 for by layer, leaves an existing layer's colour alone and
// gives a new layer 7.
int EnsureLayer(platform::cad::CadDocument& doc, const QString& name, int color)
{
    // Found by its exact name: a layer of another spelling is the user's, never renamed.
    for (int i = 0; i < int(doc.layers().size()); ++i)
        if (doc.layers()[size_t(i)].name == name) {
            platform::cad::Layer l = doc.layers()[size_t(i)];
            if (color >= 1 && color <= 255 && l.color != color) {
                l.color = color;
                doc.setLayer(i, l);
            }
            return i;
        }
    return doc.AddLayer(name, color >= 1 && color <= 255 ? color : 7);
}

void Draw(const TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings)
{
    if (!dtm.hasTriangles()) return;
    const int layer = EnsureLayer(doc, settings.TinLayer, settings.TinColor);
    doc.SetCurLayer(layer);
    platform::setStatusText(0, QStringLiteral("Đang vẽ bề mặt..."));
    doc.beginUndoGroup();
    std::unordered_set<uint64_t> drawn;
    drawn.reserve(dtm.Triangle.size() * 2);
    const int n = int(dtm.Vertex.size());
    // Kept across triangles because ElevationClassColor hands it back when no class fits, so such
    // a side takes the colour of the one before.
    int color = 256;
    // Slot 0 is skipped here, and vertex number 0 is refused below, so numbering effectively
    // starts at 1 in both arrays.
    for (size_t t = 1; t < dtm.Triangle.size(); ++t) {
        const dTriangle& r = dtm.Triangle[t];
        const int v[3] = {r.vv0, r.vv1, r.vv2};
        for (int k = 0; k < 3; ++k) {
            const int a = v[k], b = v[(k + 1) % 3];
            if (a <= 0 || b <= 0 || a >= n || b >= n) continue;
            // A side shared by two triangles is one line.
            const uint64_t key = (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
            // Sides 7-3 and 3-7 both make a key with 3 in the high half and 7 in the low half, so
            // the second insertion fails and the side is skipped.
            if (!drawn.insert(key).second) continue;
            const dVertex& A = dtm.Vertex[size_t(a)];
            const dVertex& B = dtm.Vertex[size_t(b)];
            color = ElevationClassColor(settings, A.z, B.z, color);
            platform::cad::Entity e;
            e.type = platform::cad::EntityType::Line;
            e.layer = layer;
            e.color = color;
            e.v = {{A.x, A.y, A.z, 0, 0, 0}, {B.x, B.y, B.z, 0, 0, 0}};
            doc.addEntity(std::move(e));
        }
        platform::pumpEvents();
    }
    doc.endUndoGroup();
    platform::setStatusText(0, QString());
}

namespace {
void eraseOnLayer(platform::cad::CadDocument& doc, const QString& layerName, platform::cad::EntityType type)
{
    // The ids are gathered first and erased afterwards, so the entities are not changed while
    // being walked.
    std::vector<platform::cad::EntityId> ids;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == type && doc.LayerGetName(e.layer).trimmed() == layerName) ids.push_back(e.id);
    });
    for (auto id : ids) doc.EntityErase(id);
}
} // namespace

void XoaLines(platform::cad::CadDocument& doc, const SurfaceSettings& settings)
{
    eraseOnLayer(doc, settings.TinLayer, platform::cad::EntityType::Line);
}

void XoaBaoTam(platform::cad::CadDocument& doc)
{
    eraseOnLayer(doc, QStringLiteral("DiemBao_Tam"), platform::cad::EntityType::Point);
}

} // namespace terrain

namespace terrain {
namespace {
// Accepts a null entity, so a lookup result can be passed straight in. A true answer also promises
// two vertices, which the callers read without checking.
bool isTinLine(const platform::cad::CadDocument& doc, const platform::cad::Entity* e, const SurfaceSettings& s)
{
    return e && e->type == platform::cad::EntityType::Line && e->v.size() >= 2 &&
           doc.LayerGetName(e->layer).trimmed() == s.TinLayer;
}
} // namespace

bool RotateLineselection(TDTM& dtm, platform::cad::CadDocument& doc, platform::cad::EntityId id,
                         const SurfaceSettings& settings)
{
    const platform::cad::Entity* e = doc.entity(id);
    if (!isTinLine(doc, e, settings)) return false;
    const QString caption = QStringLiteral("LẬT CẠNH");
    if (!dtm.hasTriangles()) {
        platform::showMessage(caption, QStringLiteral("Chưa có dữ liệu mô hình !"), platform::DialogIcon::Warning);
        return false;
    }
    QString message;
    int edge[2] = {0, 0};
    // A result of -1 is a refusal explained in message, and 1 is a completed flip. The coordinates
    // are read from e here, before XoaLines below can erase that entity.
    const int r = dtm.FlipEdge(e->v[0].x, e->v[0].y, e->v[1].x, e->v[1].y, &message, edge);
    if (r == -1) {
        platform::showMessage(caption, message, platform::DialogIcon::Warning);
        return false;
    }
    // Without a redraw, the side between the two vertices returned in edge is added as a single
    // line; edge is read for result 1 only.
    if (r == 1 && !settings.RedrawTinAfterEdit) {
        const dVertex& C = dtm.Vertex[size_t(edge[0])];
        const dVertex& D = dtm.Vertex[size_t(edge[1])];
        doc.AddLine(C.x, C.y, C.z, D.x, D.y, D.z);
    }
    if (settings.RedrawTinAfterEdit) {
        // Erasing must come first: Draw does not look for lines already there, and the opposite
        // order would erase the new ones.
        XoaLines(doc, settings);
        Draw(dtm, doc, settings);
    }
    if (settings.RedrawContoursAfterFlip) Vedongmuc(dtm, doc, settings);
    return r == 1;
}

int XoaLineselection(TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings)
{
    int removed = 0;
    for (auto id : doc.selection()) {
        const platform::cad::Entity* e = doc.entity(id);
        if (!isTinLine(doc, e, settings)) continue;
        const auto& a = e->v[0];
        const auto& b = e->v[1];
        // The line is erased even when the model has no triangle on that edge, so the result can
        // be smaller than the number of lines erased. The erasure comes last because a and b refer
        // into the entity.
        if (dtm.RemoveTriangleWithEdge(a.x, a.y, a.z, b.x, b.y, b.z)) ++removed;
        doc.EntityErase(id);
    }
    return removed;
}

int EditPoint(TDTM& dtm, platform::cad::CadDocument& doc, double x, double y, double z,
              const SurfaceSettings& settings)
{
    dtm.EditPoint(x, y, z);
    // Pairs of entity id and end index, collected before anything is modified. A vertex where six
    // drawn sides meet gives six entries.
    std::vector<std::pair<platform::cad::EntityId, int>> ends;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (!isTinLine(doc, &e, settings)) return;
        for (int k = 0; k < 2; ++k)
            if (std::fabs(e.v[size_t(k)].x - x) < 1e-6 && std::fabs(e.v[size_t(k)].y - y) < 1e-6)
                ends.push_back({e.id, k});
    });
    // Only z changes; x and y stay, so the lines can still be matched to the model by position.
    for (const auto& end : ends) {
        const size_t k = size_t(end.second);
        doc.modifyEntity(end.first, [&](platform::cad::Entity& m) { m.v[k].z = z; });
    }
    return int(ends.size());
}

} // namespace terrain
