#pragma once
// The Qt item model over a platform::GridModel. The grid's fixed rows are the
// view's column headings and its fixed columns the row headings, so they stay
// in place while the cells scroll: view cell (c, r) is grid cell
// (c + fixedColumns, r + fixedRows).

#include "platform/grid/grid_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

namespace platform {

// The Vietnamese words for a column heading the data files keep in English
// ("X-North(m)" and its kind), shown in the heading's tool tip; "" for others.
QString headingGloss(const QString& heading);

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(GridModel* grid, QObject* parent = nullptr);
    ~GridTableModel() override;

    GridModel* grid() const { return grid_; }

    int gridCol(int viewCol) const { return viewCol + grid_->fixedColumns(); }
    int gridRow(int viewRow) const { return viewRow + grid_->fixedRows(); }
    int viewCol(int gridCol) const { return gridCol - grid_->fixedColumns(); }
    int viewRow(int gridRow) const { return gridRow - grid_->fixedRows(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // ---- The look that the model has no place for.
    void setDefaultAlignment(Qt::Alignment a);
    Qt::Alignment defaultAlignment() const { return defaultAlignment_; }
    // Per-cell alignment (grid coordinates); 0 removes it.
    void setCellAlignment(int col, int row, Qt::Alignment a);
    Qt::Alignment cellAlignment(int col, int row) const;
    // Cell buttons (grid coordinates): caption and size in pixels.
    struct Button {
        QString caption;
        int width = 0;
        int height = 0;
    };
    void addButton(int col, int row, const QString& caption, int width, int height);
    void removeButton(int col, int row);
    const Button* button(int col, int row) const;
    // Colours of fixed cells and the font colour of a fixed row (from the style).
    void setFixedColors(QColor fill, QColor font);
    void setRowFontColor(int row, QColor color);

    // A roles of our own for the delegate.
    enum Roles { CommentRole = Qt::UserRole + 1, ButtonRole, CheckBoxRole };

    // Resets the view after structural changes of the grid.
    void resetFromGrid();

Q_SIGNALS:
    void structureChanged();

private:
    void gridChanged(const GridChange& change);
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }

    GridModel* grid_;
    Qt::Alignment defaultAlignment_ = Qt::AlignCenter;
    QHash<quint64, int> alignments_;
    QHash<quint64, Button> buttons_;
    QColor fixedFill_, fixedFont_;
    QHash<int, QColor> rowFont_;
};

// 0x00BBGGRR to QColor; invalid for the system colours.
QColor gridColorToQColor(GridColor c);
GridColor qColorToGridColor(const QColor& c);

} // namespace platform
