/*
 * Decides which drawing entities belong to a map sheet, then counts them or copies them to the
 * sheet's place. Both ways start from the same box query, narrowed to the caller's list, and then
 * test geometry against the sheet's four-corner window. What lies wholly inside is taken whole,
 * lines, polylines and arcs on the outline go through clipEntity, and other kinds are judged by
 * their vertices. EntCount is added to, except in the free-frame mode, so a fresh count needs it
 * at zero.
 */
#include "mapsheets/sheet_cut.h"

#include "platform/cad/document.h"

#include <algorithm>

namespace mapsheets {

using namespace platform::cad;

namespace {

bool cutKind(const Entity& e)
{
    return e.type == EntityType::Line || e.type == EntityType::Polyline || e.type == EntityType::Arc;
}

// Every vertex the entity holds, its extra paths too.
template <class Fn>
bool anyVertex(const Entity& e, Fn&& fn)
{
    for (const Vertex& v : e.v)
        if (fn(v.x, v.y))
            return true;
    if (e.extra)
        for (const auto& path : e.extra->paths)
            for (const Vertex& v : path)
                if (fn(v.x, v.y))
                    return true;
    return false;
}

// Four corners inside prove the whole box inside as long as the outline is convex; this spares the
// clipping for entities well within the sheet.
bool boxInside(const ClipWindow& w, const Box& b)
{
    return pointInWindow(w, b.minX, b.maxY) && pointInWindow(w, b.maxX, b.maxY) && pointInWindow(w, b.maxX, b.minY)
        && pointInWindow(w, b.minX, b.minY);
}

// The ids of `entList` whose boxes meet the sheet's box, in drawing order.
std::vector<EntityId> candidates(const CadDocument& doc, const ClipWindow& w, const std::vector<EntityId>& entList)
{
    std::vector<EntityId> ids;
    doc.queryBox(w.box(), [&](EntityId id) {
        // The binary search needs `entList` in rising id order, which is how GetListEnt fills it.
        if (std::binary_search(entList.begin(), entList.end(), id))
            ids.push_back(id);
    });
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

std::vector<EntityId> GetListEnt(const CadDocument& doc)
{
    std::vector<EntityId> ids;
    ids.reserve(size_t(doc.CountEntities()));
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id))
        ids.push_back(id);
    return ids;   // creation order is rising id order
}

ClipWindow SheetWindow(const TManhBD& m)
{
    // The sheet's X is northing and Y easting, while the window takes x as easting, so each pair
    // is swapped.
    ClipWindow w;
    w.corner[0] = {m.Yt, m.Xt};
    w.corner[1] = {m.YtR, m.XtR};
    w.corner[2] = {m.Yb, m.Xb};
    w.corner[3] = {m.YbL, m.XbL};
    return w;
}

bool PointInSheet(const TManhBD& m, double easting, double northing)
{
    return pointInWindow(SheetWindow(m), easting, northing);
}

bool EntityMeetsSheet(const CadDocument& doc, const Entity& e, const TManhBD& m)
{
    const ClipWindow w = SheetWindow(m);
    const Box b = doc.entityBox(e.id);
    // The cheap box tests come first; clipping runs only for boxes that overlap the sheet without
    // lying inside it.
    if (!b.valid() || !b.intersects(w.box()))
        return false;
    if (boxInside(w, b))
        return true;
    if (cutKind(e))
        return !clipEntity(doc, e, w).empty();
    return anyVertex(e, [&](double x, double y) { return pointInWindow(w, x, y); });
}

void CheckEntity(const CadDocument& doc, const SheetSettings& s, TManhBD& m, const std::vector<EntityId>& entList)
{
    if (s.frameMode == FrameFree) {
        m.EntCount = entList.empty() ? doc.CountEntities() : int(entList.size());
        return;
    }
    if (entList.empty())
        return;
    for (EntityId id : candidates(doc, SheetWindow(m), entList))
        if (const Entity* e = doc.entity(id); e && EntityMeetsSheet(doc, *e, m))
            ++m.EntCount;
}

void CopyEntity(CadDocument& doc, TManhBD& m, const std::vector<EntityId>& entList)
{
    if (entList.empty())
        return;
    const ClipWindow w = SheetWindow(m);
    ClipOptions o;
    // Dy moves eastings and Dx northings, hence the crossed names.
    o.shiftX = m.Dy;
    o.shiftY = m.Dx;
    o.interpolateHeight = true;
    // The ids are collected before the first copy is added, so the loop does not meet its own
    // copies.
    for (EntityId id : candidates(doc, w, entList)) {
        const Entity* e = doc.entity(id);
        if (!e)
            continue;
        if (boxInside(w, doc.entityBox(id))) {
            if (doc.EntityCopy(id, m.Dy, m.Dx, 0))
                ++m.EntCount;
            continue;
        }
        if (cutKind(*e)) {
            std::vector<Entity> pieces = clipEntity(doc, *e, w, o);
            for (Entity& p : pieces)
                if (doc.addEntity(std::move(p)))
                    ++m.EntCount;
            continue;
        }
        if (anyVertex(*e, [&](double x, double y) { return pointInWindow(w, x, y); }))
            if (doc.EntityCopy(id, m.Dy, m.Dx, 0))
                ++m.EntCount;
    }
}

} // namespace mapsheets
