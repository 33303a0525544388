/*
 * Packs entity boxes into a static tree, bottom up. Entries are sorted so that neighbours in the
 * plane lie next to each other, cut into leaves of up to kFan, and each further level groups
 * consecutive nodes of the one below until a single root is left. Nothing is inserted later: build
 * discards the old tree and starts over.
 */
#include "spatial_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::cad {

void SpatialIndex::build(const std::vector<EntityId>& ids, const std::vector<Box>& boxes)
{
    nodes_.clear();
    entryBoxes_.clear();
    entryIds_.clear();
    levelStart_.clear();
    std::vector<std::uint32_t> order;
    order.reserve(ids.size());
    for (std::uint32_t i = 0; i < ids.size(); ++i)
        if (boxes[i].valid())
            order.push_back(i);
    // Counts the indexed entries, not the leaf nodes; size() returns it.
    leafCount_ = order.size();
    if (order.empty())
        return;
    // Twice the centre, which sorts the same as the centre itself.
    auto cx = [&](std::uint32_t i) { return boxes[i].minX + boxes[i].maxX; };
    auto cy = [&](std::uint32_t i) { return boxes[i].minY + boxes[i].maxY; };
    // Sort-tile-recursive packing of the entries.
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return cx(a) < cx(b); });
    const size_t leaves = (order.size() + kFan - 1) / kFan;
    const size_t slices = size_t(std::ceil(std::sqrt(double(leaves))));
    // A multiple of kFan, so no leaf straddles two slices. With 1000 entries there are 63 leaves,
    // 8 slices and 128 entries to a slice.
    const size_t perSlice = slices * kFan;
    for (size_t s = 0; s < order.size(); s += perSlice) {
        const auto e = order.begin() + std::min(order.size(), s + perSlice);
        std::sort(order.begin() + s, e, [&](auto a, auto b) { return cy(a) < cy(b); });
    }
    entryBoxes_.reserve(order.size());
    entryIds_.reserve(order.size());
    for (auto i : order) {
        entryBoxes_.push_back(boxes[i]);
        entryIds_.push_back(ids[i]);
    }
    // leaf level
    levelStart_.push_back(0);
    for (size_t i = 0; i < order.size(); i += kFan) {
        Node n;
        n.first = std::uint32_t(i);
        n.count = std::uint32_t(std::min<size_t>(kFan, order.size() - i));
        for (std::uint32_t k = n.first; k < n.first + n.count; ++k)
            n.box.add(entryBoxes_[k]);
        nodes_.push_back(n);
    }
    // upper levels: children are consecutive nodes of the level below
    size_t below = levelStart_.back(), belowCount = nodes_.size();
    // For 63 leaves this adds levels of 4 and 1 nodes, giving levelStart_ {0, 63, 67}. With 16
    // entries or fewer the only leaf is already the root.
    while (belowCount > 1) {
        const std::uint32_t start = std::uint32_t(nodes_.size());
        levelStart_.push_back(start);
        for (size_t i = 0; i < belowCount; i += kFan) {
            Node n;
            // Relative to the start of the level below, so query adds levelStart_ of that level;
            // in a leaf, `first` indexes the entry arrays directly.
            n.first = std::uint32_t(i);
            n.count = std::uint32_t(std::min<size_t>(kFan, belowCount - i));
            for (std::uint32_t k = 0; k < n.count; ++k)
                n.box.add(nodes_[below + n.first + k].box);
            nodes_.push_back(n);
        }
        below = start;
        belowCount = nodes_.size() - start;
    }
}

} // namespace platform::cad
