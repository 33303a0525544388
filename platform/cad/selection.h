#pragma once
// The selection set of a drawing. The mark lives on each entity (the view
// draws selected entities by it, without a look-up); this keeps the count,
// so asking how many are selected costs nothing on a big drawing.

#include "platform/cad/entity.h"

#include <vector>

namespace platform::cad {

class SelectionSet {
public:
    int count() const { return count_; }
    // Marks or unmarks one entity.
    void set(Entity& e, bool on)
    {
        if (e.selected != on) {
            e.selected = on;
            count_ += on ? 1 : -1;
        }
    }
    // Unmarks every entity; false when none was marked.
    bool clear(std::vector<Entity>& entities)
    {
        if (count_ == 0)
            return false;
        for (Entity& e : entities)
            e.selected = false;
        count_ = 0;
        return true;
    }
    // Forgets every mark without looking (a drawing read or made anew).
    void reset(std::vector<Entity>& entities)
    {
        for (Entity& e : entities)
            e.selected = false;
        count_ = 0;
    }
    void reset() { count_ = 0; }
    // The marked live entities, in creation order.
    std::vector<EntityId> ids(const std::vector<Entity>& entities) const
    {
        std::vector<EntityId> out;
        if (count_ == 0)
            return out;
        for (const Entity& e : entities)
            if (e.selected && !e.erased)
                out.push_back(e.id);
        return out;
    }

private:
    int count_ = 0;
};

} // namespace platform::cad
