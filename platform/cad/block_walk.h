#pragma once
// The model space with its block references opened up: every entity as it
// stands in the drawing, the entities of a block placed by the reference
// (insert point, rotation, scales), nested references too.

#include "platform/cad/geometry.h"

#include <functional>

namespace platform::cad {

// Where an entity of a block lands: drawing xy = m(block xy), z = zScale * z + zShift.
struct WalkPlace {
    Affine m;
    double zScale = 1, zShift = 0;
    int depth = 0;   // 0 in the model space, 1 inside a reference, ...
    // The effective true colour of the entity handed over (its own, its
    // layer's when by layer, the reference's when by block); kNoTrueColor
    // when the colour index is all it has.
    std::uint32_t trueColor = kNoTrueColor;
    Point3 apply(double x, double y, double z) const
    {
        const XY q = m.apply(x, y);
        return {q.x, q.y, zScale * z + zShift};
    }
};

// Calls `fn` for every entity of the model space in creation order. An
// insert is handed over itself (its attributes) and then its block's
// entities, each a copy moved into drawing coordinates (transformEntity,
// heights by the reference's z scale and point); tags the engine does not
// model stay in block units, `place` maps them. `layer` is the effective
// layer (layer "0" inside a block takes the reference's), `color` the
// effective colour index 1..255 (by layer and by block resolved through the
// references; 7 when nothing gives one; the nearest to a true colour that
// names no index), place.trueColor the effective true colour. References nest at most `maxDepth`
// deep, so a block that holds itself ends.
using WorldEntityFn = std::function<void(const Entity& e, int layer, int color, const WalkPlace& place)>;
void forEachWorldEntity(const CadDocument& doc, const WorldEntityFn& fn, int maxDepth = 16);

// The affine of an insert (block base to the insert point, scaled, turned).
WalkPlace insertPlace(const CadDocument& doc, const Entity& insert);

} // namespace platform::cad
