/*
 * Visits the entities of the model space and, through each insert, those of its block, handing
 * them to a callback with layer, colour and placement resolved. forEachWorldEntity starts at depth
 * 0; for an insert, Walker::block combines the insert's own placement with the outer one and calls
 * itself for nested inserts. Layer, colour index and true colour travel down with the recursion,
 * so that nested entities can inherit them from the reference.
 */
#include "platform/cad/block_walk.h"

#include "platform/cad/document.h"
#include "platform/cad/palette.h"
#include "platform/cad/tables.h"

#include <cmath>
#include <utility>

namespace platform::cad {

namespace {

int layerColor(const CadDocument& doc, int layer)
{
    const Layer* l = doc.GetLayerByID(layer);
    return l && l->color >= 1 && l->color <= 255 ? l->color : 7;
}

// The colour an entity is drawn in: index and true colour, by layer and by
// block resolved (`color`/`trueColor` of the reference for by block).
std::pair<int, std::uint32_t> effectiveColor(const CadDocument& doc, const Entity& e, int layer, int color,
                                             std::uint32_t trueColor)
{
    // The order decides: an own true colour wins, then index 0 takes the reference's colour, then
    // 1 to 255 stands for itself, and other values fall to the layer.
    if (hasTrueColor(e.trueColor()))
        return {e.color >= 1 && e.color <= 255 ? e.color : nearestAci(e.trueColor()), e.trueColor()};
    if (e.color == 0)
        return {color, trueColor};
    if (e.color >= 1 && e.color <= 255)
        return {e.color, kNoTrueColor};
    const Layer* l = doc.GetLayerByID(layer);
    return {layerColor(doc, layer), l ? l->trueColor : kNoTrueColor};
}

bool isLayerZero(const CadDocument& doc, int layer)
{
    return doc.LayerGetName(layer) == QLatin1String("0");
}

struct Walker {
    const CadDocument& doc;
    const WorldEntityFn& fn;
    int maxDepth;

    // `outer.trueColor` is the reference's own effective true colour.
    void block(const Entity& insert, int layer, int color, const WalkPlace& outer)
    {
        const Block* b = doc.GetBlockByID(insert.shape().block);
        // Ends the recursion: model space is depth 0, so with maxDepth 16 blocks open down to
        // depth 16.
        if (!b || outer.depth >= maxDepth)
            return;
        const WalkPlace local = insertPlace(doc, insert);
        WalkPlace place;
        place.m = local.m.then(outer.m);
        place.zScale = local.zScale * outer.zScale;
        // The inner placement acts first. Inner scale 2 and shift 3 inside outer scale 10 and
        // shift 1 give scale 20 and shift 31: z = 1 becomes 5, then 51.
        place.zShift = outer.zScale * local.zShift + outer.zShift;
        place.depth = outer.depth + 1;
        for (const Entity& src : b->entities) {
            if (src.erased)
                continue;
            Entity e = src;
            transformEntity(e, place.m);
            for (Vertex& v : e.v)
                v.z = place.zScale * v.z + place.zShift;
            const int l = isLayerZero(doc, src.layer) ? layer : src.layer;
            const auto [c, tc] = effectiveColor(doc, src, l, color, outer.trueColor);
            e.setTrueColor(tc);
            place.trueColor = tc;
            fn(e, l, c, place);
            // Passes src and not e: place already holds the outer placement, which a moved copy
            // would receive twice.
            if (e.type == EntityType::Insert)
                block(src, l, c, place);
        }
    }
};

} // namespace

WalkPlace insertPlace(const CadDocument& doc, const Entity& insert)
{
    WalkPlace p;
    const Block* b = doc.GetBlockByID(insert.shape().block);
    const Point3 base = b ? b->base : Point3{};
    const Vertex at = insert.v.empty() ? Vertex{} : insert.v.front();
    const double t = insert.shape().rotation * M_PI / 180, c = std::cos(t), s = std::sin(t);
    p.m.a = insert.shape().sx * c;
    p.m.b = -insert.shape().sy * s;
    p.m.d = insert.shape().sx * s;
    p.m.e = insert.shape().sy * c;
    // The shift is chosen so that the block base lands on the insert point: base x 10, scale 2, no
    // turn and insert x 100 give 80, and 2 * 10 + 80 = 100.
    p.m.c = at.x - p.m.a * base.x - p.m.b * base.y;
    p.m.f = at.y - p.m.d * base.x - p.m.e * base.y;
    p.zScale = insert.shape().sz;
    p.zShift = at.z - insert.shape().sz * base.z;
    return p;
}

void forEachWorldEntity(const CadDocument& doc, const WorldEntityFn& fn, int maxDepth)
{
    Walker w{doc, fn, maxDepth};
    doc.forEachEntity([&](const Entity& e) {
        WalkPlace top;
        const auto [color, tc] = effectiveColor(doc, e, e.layer, 7, kNoTrueColor);
        top.trueColor = tc;
        fn(e, e.layer, color, top);
        if (e.type == EntityType::Insert)
            w.block(e, e.layer, color, top);
    });
}

} // namespace platform::cad
