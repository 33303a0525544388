/*
 * Lays items out from left to right and starts a new row when the next one does not fit the width.
 * One routine does the row breaking both for measuring and for placing, so the height reported for
 * a width agrees with the geometry set later. Empty items, such as hidden widgets, take no room or
 * spacing.
 */
#include "webmap/ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace webmap_ui {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int rowSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), rowSpacing_(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// takeAt hands over ownership, so each item is deleted here; its null for an index out of range
// ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addLayout(QLayout* pair)
{
    // Gives the nested layout its parent, which addItem alone would not do.
    addChildLayout(pair);
    addItem(pair);
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Rows can shrink to one item each, so the widest single minimum sets the width.
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// All on one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // Spacing goes before each shown item but the first: widths 50 and 30 with spacing 6 give
        // 86.
        width += s.width() + (shown++ ? horizontalSpacing_ : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    // The rows first: which items each holds and how tall it is.
    struct Row {
        int first, last, height;
    };
    QList<Row> rows;
    int x = 0;
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i]->isEmpty())
            continue;
        const QSize s = items_[i]->sizeHint();
        // With width 100 and spacing 6, items of 50 and 40 share a row (96), but a further 30
        // would need 132 and wraps. The first item opens a row however wide it is.
        if (rows.isEmpty() || (x > 0 && x + horizontalSpacing_ + s.width() > area.width())) {
            rows.append({i, i, s.height()});
            x = s.width();
        } else {
            x += horizontalSpacing_ + s.width();
            rows.last().last = i;
            rows.last().height = std::max(rows.last().height, s.height());
        }
    }
    int y = area.y();
    for (const Row& row : rows) {
        int left = area.x();
        for (int i = row.first; i <= row.last; ++i) {
            // A row's range from first to last can span empty items, so they are skipped again.
            if (items_[i]->isEmpty())
                continue;
            const QSize s = items_[i]->sizeHint();
            // wider than the page only where one item alone is
            const int w = std::min(s.width(), std::max(area.width(), items_[i]->minimumSize().width()));
            // Centres the item in its row: a height of 20 in a row of 30 starts 5 lower.
            if (apply)
                items_[i]->setGeometry(QRect(left, y + (row.height - s.height()) / 2, w, s.height()));
            left += w + horizontalSpacing_;
        }
        y += row.height + rowSpacing_;
    }
    // Takes off the spacing added after the last row: rows of 20 and 30 with spacing 4 give 58 - 4
    // = 54.
    const int height = rows.isEmpty() ? 0 : y - rowSpacing_ - area.y();
    return height + m.top() + m.bottom();
}

} // namespace webmap_ui
