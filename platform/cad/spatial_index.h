#pragma once
// A packed R-tree (sort-tile-recursive) over entity boxes, built in one go.
// The document keeps entities changed since the build in a short list beside
// it and rebuilds when that list grows long.

#include "platform/cad/entity.h"

#include <cstdint>
#include <vector>

namespace platform::cad {

class SpatialIndex {
public:
    // `ids[i]` has the box `boxes[i]`; invalid boxes are left out.
    void build(const std::vector<EntityId>& ids, const std::vector<Box>& boxes);
    // Calls fn(id) for every entry whose box meets `w`; fn returns false to stop.
    template <typename Fn>
    void query(const Box& w, Fn&& fn) const;
    size_t size() const { return leafCount_; }

private:
    struct Node {
        Box box;
        std::uint32_t first = 0;  // children (or entries) [first, first + count)
        std::uint32_t count = 0;
    };
    static constexpr int kFan = 16;
    std::vector<Node> nodes_;          // levels stored one after another, root last
    std::vector<Box> entryBoxes_;
    std::vector<EntityId> entryIds_;
    std::vector<std::uint32_t> levelStart_;
    size_t leafCount_ = 0;
};

template <typename Fn>
void SpatialIndex::query(const Box& w, Fn&& fn) const
{
    if (nodes_.empty())
        return;
    // levelStart_.back() is the root level (one node)
    struct Item { std::uint32_t node; int level; };
    Item stack[64 * kFan];
    int sp = 0;
    const int top = int(levelStart_.size()) - 1;
    stack[sp++] = {levelStart_[top], top};
    while (sp > 0) {
        const Item it = stack[--sp];
        const Node& n = nodes_[it.node];
        if (!n.box.intersects(w))
            continue;
        if (it.level == 0) {
            for (std::uint32_t i = n.first; i < n.first + n.count; ++i)
                if (entryBoxes_[i].intersects(w))
                    if (!fn(entryIds_[i]))
                        return;
        } else {
            for (std::uint32_t i = n.first; i < n.first + n.count; ++i)
                stack[sp++] = {levelStart_[it.level - 1] + i, it.level - 1};
        }
    }
}

} // namespace platform::cad
