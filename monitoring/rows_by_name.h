#pragma once
// The rows of a grid found by the text of one of its columns, for readers
// that give each new name the next row: an open table of row numbers (a few
// bytes a name) whose names are the grid's own cells, not copies of them.

#include "platform/grid/grid_model.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace monitoring {

class RowsByName {
public:
    RowsByName(const platform::GridModel& grid, int column) : grid_(grid), column_(column) {}

    // The row whose cell holds `name`, or -1.
    int find(const QString& name) const
    {
        if (odd(name)) {
            const auto it = odd_.constFind(name);
            return it == odd_.constEnd() ? -1 : it.value();
        }
        if (slots_.empty())
            return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = qHash(QStringView(name)) & mask; slots_[i] != 0; i = (i + 1) & mask)
            if (grid_.cellView(column_, slots_[i] - 1) == name)
                return slots_[i] - 1;
        return -1;
    }
    // Notes that `row`'s cell now holds `name` (not found before).
    void add(const QString& name, int row)
    {
        // A name the grid cannot hold as it stands (a cell separator in it)
        // is kept apart, so it is found again as it was given.
        if (odd(name)) {
            odd_.insert(name, row);
            return;
        }
        if (2 * (count_ + 1) > slots_.size())
            grow();
        place(qHash(QStringView(name)), row);
        ++count_;
    }

private:
    static bool odd(const QString& name) { return name.contains(QChar(platform::GridModel::kCellSeparator)); }
    void place(size_t hash, int row)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = row + 1;
    }
    void grow()
    {
        std::vector<int> old(std::max<size_t>(1024, 2 * slots_.size()), 0);
        old.swap(slots_);
        for (const int s : old)
            if (s != 0)
                place(qHash(grid_.cellView(column_, s - 1)), s - 1);
    }

    const platform::GridModel& grid_;
    int column_;
    std::vector<int> slots_;  // row + 1; 0 an empty slot
    size_t count_ = 0;
    QHash<QString, int> odd_;
};

} // namespace monitoring
