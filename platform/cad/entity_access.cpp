/*
 * Reads and edits single properties of a drawing's entities by ID. A read looks the entity up in
 * the document and falls back to a neutral value when it is gone or, where the type is tested, of
 * another kind. Apart from the height setter for whole entities, an edit first checks the const
 * entity's type, and an index or size if it takes one, and refuses without touching the document.
 * It then makes the change in a lambda given to modifyEntity and returns that call's result.
 */
#include "entity_access.h"

#include "platform/cad/geometry.h"

namespace platform::cad {
namespace {
// Checks only that the vertex exists, not the entity's type, so LineGetPoint1 on a polyline gives
// that polyline's first vertex.
Point3 pt(const Entity* e, size_t i)
{
    if (!e || e->v.size() <= i) return {};
    return {e->v[i].x, e->v[i].y, e->v[i].z};
}
// False for a null entity too, so a caller may read through the pointer once this has returned
// true.
bool is(const Entity* e, EntityType t) { return e && e->type == t; }
} // namespace

int EntityGetType(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e ? int(e->type) : 0; }
int EntityGetLayerID(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e ? e->layer : -1; }
int EntityGetColor(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e ? e->color : 0; }
int ArcGetType(const CadDocument& d, EntityId id)
{
    const Entity* e = d.entity(id);
    return is(e, EntityType::Arc) ? int(e->shape().arcKind) : 0;
}

Point3 PointGetCoord(const CadDocument& d, EntityId id) { return pt(d.entity(id), 0); }
bool PointPutCoord(CadDocument& d, EntityId id, const Point3& p)
{
    if (!is(d.entity(id), EntityType::Point)) return false;
    return d.modifyEntity(id, [&](Entity& e) { e.v[0].x = p.x; e.v[0].y = p.y; e.v[0].z = p.z; });
}
Point3 LineGetPoint1(const CadDocument& d, EntityId id) { return pt(d.entity(id), 0); }
Point3 LineGetPoint2(const CadDocument& d, EntityId id) { return pt(d.entity(id), 1); }
bool LinePutPoint1(CadDocument& d, EntityId id, const Point3& p)
{
    if (!is(d.entity(id), EntityType::Line)) return false;
    return d.modifyEntity(id, [&](Entity& e) { e.v[0].x = p.x; e.v[0].y = p.y; e.v[0].z = p.z; });
}
bool LinePutPoint2(CadDocument& d, EntityId id, const Point3& p)
{
    if (!is(d.entity(id), EntityType::Line)) return false;
    return d.modifyEntity(id, [&](Entity& e) { e.v[1].x = p.x; e.v[1].y = p.y; e.v[1].z = p.z; });
}
int PlineGetNumVers(const CadDocument& d, EntityId id)
{
    const Entity* e = d.entity(id);
    // Other types count as 0 vertices, which makes PlinePutVer refuse every index on them.
    return e && (e->type == EntityType::Polyline || e->type == EntityType::Rectangle || e->type == EntityType::Multiline ||
                 e->type == EntityType::Leader) ? int(e->v.size()) : 0;
}
PolyVertex PlineGetVer(const CadDocument& d, EntityId id, int i)
{
    const Entity* e = d.entity(id);
    // The index is tested as an int before the cast, where a negative one would become huge. The
    // type is not tested here, unlike in PlineGetNumVers.
    return (e && i >= 0 && i < int(e->v.size())) ? e->v.vertex(size_t(i)) : PolyVertex{};
}
bool PlinePutVer(CadDocument& d, EntityId id, int i, const PolyVertex& v)
{
    // The count is 0 for a missing or unsuitable entity, so this one test covers ID, type and
    // index.
    if (i < 0 || i >= PlineGetNumVers(d, id)) return false;
    return d.modifyEntity(id, [&](Entity& e) {
        e.v.setVertex(size_t(i), v);
        // Every vertex is compared with the first, because a change to vertex 0 can set it apart
        // from all the others. Heights 5, 5, 7 set the flag; equal heights leave it as it was.
        const double z0 = e.v.front().z;
        for (const Vertex& p : e.v) if (p.z != z0) e.is3d = true;
    });
}
bool PlineGetClosed(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e && e->closed; }
int PlineGetFit(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e ? e->shape().fit : 0; }
double PlineGetWidth(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return e ? e->shape().width : 0; }
Point3 ArcGetCenter(const CadDocument& d, EntityId id) { return pt(d.entity(id), 0); }
bool ArcPutCenter(CadDocument& d, EntityId id, const Point3& c)
{
    // Radius, angles and an ellipse's major axis are relative to vertex 0, so writing that vertex
    // moves the whole curve.
    if (!is(d.entity(id), EntityType::Arc)) return false;
    return d.modifyEntity(id, [&](Entity& e) { e.v[0].x = c.x; e.v[0].y = c.y; e.v[0].z = c.z; });
}
double ArcGetRadius(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return is(e, EntityType::Arc) ? e->shape().radius : 0; }
QString TextGetText(const CadDocument& d, EntityId id)
{
    const Entity* e = d.entity(id);
    return e && (e->type == EntityType::Text || e->type == EntityType::MText) ? e->shape().text : QString();
}
Point3 TextGetPoint(const CadDocument& d, EntityId id) { return pt(d.entity(id), 0); }
bool TextPutPoint(CadDocument& d, EntityId id, const Point3& p)
{
    const Entity* e = d.entity(id);
    if (!e || (e->type != EntityType::Text && e->type != EntityType::MText)) return false;
    // Taken from the first vertex before the loop moves it. With insertion x 10 and alignment x
    // 14, a new x of 12 gives dx 2 and moves the alignment point to 16. Height is set, not
    // shifted.
    const double dx = p.x - e->v[0].x, dy = p.y - e->v[0].y;
    return d.modifyEntity(id, [&](Entity& m) {
        for (Vertex& v : m.v) { v.x += dx; v.y += dy; v.z = p.z; }
    });
}
bool TextPutHeight(CadDocument& d, EntityId id, double h)
{
    const Entity* e = d.entity(id);
    // Written as !(h > 0) so that a height that is not a number is refused along with zero and
    // negatives.
    if (!e || !(h > 0) || (e->type != EntityType::Text && e->type != EntityType::MText)) return false;
    return d.modifyEntity(id, [&](Entity& m) { m.shape().height = h; });
}
bool TextPutRotation(CadDocument& d, EntityId id, double deg)
{
    const Entity* e = d.entity(id);
    if (!e || (e->type != EntityType::Text && e->type != EntityType::MText)) return false;
    return d.modifyEntity(id, [&](Entity& m) { m.shape().rotation = deg; });
}
Point3 InsBlockGetPoint(const CadDocument& d, EntityId id) { return pt(d.entity(id), 0); }
int InsBlockGetBlockID(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return is(e, EntityType::Insert) ? e->shape().block : -1; }
double InsBlockGetAngle(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return is(e, EntityType::Insert) ? e->shape().rotation : 0; }
double InsBlockGetScaleX(const CadDocument& d, EntityId id) { const Entity* e = d.entity(id); return is(e, EntityType::Insert) ? e->shape().sx : 0; }
Point3 RectGetCenter(const CadDocument& d, EntityId id)
{
    const Entity* e = d.entity(id);
    // Vertices 0 and 2 are opposite corners, so their middle is the centre at any rotation: (0,0)
    // and (4,2) give (2,1).
    if (!is(e, EntityType::Rectangle) || e->v.size() < 3) return {};
    return {(e->v[0].x + e->v[2].x) / 2, (e->v[0].y + e->v[2].y) / 2, e->v[0].z};
}
bool RectPutCenter(CadDocument& d, EntityId id, const Point3& c)
{
    if (!is(d.entity(id), EntityType::Rectangle)) return false;
    // Read before the edit: inside the loop the centre would change as the corners move, and each
    // would get a different shift.
    const Point3 now = RectGetCenter(d, id);
    return d.modifyEntity(id, [&](Entity& e) {
        for (Vertex& v : e.v) { v.x += c.x - now.x; v.y += c.y - now.y; v.z = c.z; }
    });
}
bool EntityPutZ(CadDocument& d, EntityId id, double z)
{
    return d.modifyEntity(id, [&](Entity& e) {
        for (Vertex& v : e.v) v.z = z;
        // All vertices now share one height, so the flag that PlinePutVer raises no longer
        // applies.
        e.is3d = false;
        // Attributes keep points of their own outside the vertex list, so they have to be set
        // separately.
        if (e.hasAttribs())
            for (AttribValue& a : e.ownAttribs()) a.movePoints([z](Point3& p) { p.z = z; });
    });
}

} // namespace platform::cad
