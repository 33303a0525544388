/*
 * Copies the part of a drawing inside a rectangular window to another place. Entities whose box
 * misses the window are skipped and those wholly inside are copied as they are. Of the rest,
 * lines, polylines and arcs are clipped, and other kinds are copied uncut or left out, depending
 * on `wholeOnly` and on whether one of their points is inside.
 */
#include "drawtools/sketch_cut.h"

#include "platform/cad/clipping.h"

namespace drawtools {

namespace cad = platform::cad;

int Vesohoamoc(cad::CadDocument& doc, const std::vector<cad::EntityId>& entities, const TDiemKCTD& p, double Xi,
               double Yi, bool wholeOnly)
{
    const double dX = Xi - p.X, dY = Yi - p.Y;
    // X is north and Y east in `p`, so Y goes first here and dY becomes the shift in x.
    const cad::ClipWindow w = cad::ClipWindow::rectangle(p.Ybl, p.Xbl, p.Ytr, p.Xtr);
    cad::ClipOptions o;
    o.shiftX = dY;
    o.shiftY = dX;
    int added = 0;
    for (cad::EntityId id : entities) {
        const cad::Entity* e = doc.entity(id);
        if (!e)
            continue;
        const cad::Box b = doc.entityBox(id);
        if (!b.valid() || p.Xbl > b.maxY || p.Xtr < b.minY || p.Ytr < b.minX || p.Ybl > b.maxX)
            continue;
        // With an upright rectangular window, four box corners inside mean the whole box is
        // inside.
        const bool whole = cad::pointInWindow(w, b.minX, b.maxY) && cad::pointInWindow(w, b.maxX, b.maxY) &&
                           cad::pointInWindow(w, b.maxX, b.minY) && cad::pointInWindow(w, b.minX, b.minY);
        if (whole) {
            if (doc.EntityCopy(id, dY, dX))
                ++added;
            continue;
        }
        if (e->type == cad::EntityType::Line || e->type == cad::EntityType::Polyline || e->type == cad::EntityType::Arc) {
            // Clipping works from a copy, so `e` is not read while pieces are being added to the
            // document.
            const cad::Entity source = *e;
            for (cad::Entity& piece : cad::clipEntity(doc, source, w, o))
                if (doc.addEntity(std::move(piece)))
                    ++added;
            continue;
        }
        if (wholeOnly)
            continue;
        // One vertex or hatch boundary point inside is enough; an entity that spans the window
        // with no such point inside is not copied.
        bool inside = false;
        for (const cad::Vertex& v : e->v)
            if (cad::pointInWindow(w, v.x, v.y)) {
                inside = true;
                break;
            }
        if (!inside && e->extra)
            for (const auto& path : e->extra->paths)
                for (const cad::Vertex& v : path)
                    if (!inside && cad::pointInWindow(w, v.x, v.y))
                        inside = true;
        if (inside && doc.EntityCopy(id, dY, dX))
            ++added;
    }
    return added;
}

} // namespace drawtools
