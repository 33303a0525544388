#pragma once
// A row of controls that wraps onto further rows where the page is narrower
// than the row: each item keeps its own width, so no caption is cut.

#include <QLayout>
#include <QList>

namespace webmap_ui {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 6, int rowSpacing = 2);
    ~FlowLayout() override;

    // A caption and its box, kept on one row together.
    void addLayout(QLayout* pair);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (or only measures); the height they take.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int rowSpacing_;
};

} // namespace webmap_ui
