/*
 * Presents a GridModel to Qt as a flat table whose indexes leave out the fixed rows and columns;
 * those are served as header data instead. Edits go from setData into the grid, and the grid's
 * change listener comes back through gridChanged, which turns each change into Qt signals or a
 * full reset. Alignments, buttons and row colours are kept here by grid coordinates, not view
 * coordinates. The grid must outlive this object, as the destructor still calls it.
 */
#include "grid_table_model.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

// Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x000000FF is pure red and
// 0x00FF0000 pure blue. A value with anything in the top byte has no RGB of its own and gives an
// invalid colour, which callers test for.
QColor gridColorToQColor(GridColor c)
{
    if (c & 0xFF000000u)
        return {};
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

GridColor qColorToGridColor(const QColor& c)
{
    return GridColor(c.red()) | (GridColor(c.green()) << 8) | (GridColor(c.blue()) << 16);
}

// Registers for the grid's changes, so code that alters the GridModel directly reaches the view as
// well. The listener captures this and is cleared in the destructor, else the grid would call a
// dead object.
GridTableModel::GridTableModel(GridModel* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid)
{
    grid_->setChangeListener([this](const GridChange& c) { gridChanged(c); });
}

GridTableModel::~GridTableModel() { grid_->setChangeListener({}); }

// Zero for a valid parent, as Qt expects of a table without children. The clamp covers a grid with
// fewer rows than fixed rows.
int GridTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, grid_->rowCount() - grid_->fixedRows());
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, grid_->columnCount() - grid_->fixedColumns());
}

// Works in grid coordinates after the conversion below. An invalid QVariant means the cell has
// nothing for that role, and the delegate relies on this to tell check box, button and text cells
// apart.
QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = gridCol(index.column()), r = gridRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A check box cell shows no text, but EditRole still returns what is stored.
        if (grid_->hasCheckBox(c, r))
            return {};
        return grid_->cell(c, r);
    case Qt::EditRole:
        return grid_->cell(c, r);
    case Qt::BackgroundRole: {
        // The highlight is compared before conversion, and its colour is looked up at each call so
        // that it follows the current palette.
        if (grid_->cellColor(c, r) == kGridHighlight)
            return QGuiApplication::palette().color(QPalette::Highlight);
        const QColor q = gridColorToQColor(grid_->cellColor(c, r));
        return q.isValid() ? QVariant(q) : QVariant();
    }
    case Qt::ForegroundRole: {
        // The order sets the priority: the cell's own font colour, then the highlight's text
        // colour, then the colour set for the row. With none of them the delegate chooses.
        const QColor q = gridColorToQColor(grid_->fontColor(c, r));
        if (q.isValid())
            return q;
        // Text on the highlight colour in the colour that goes with it.
        if (grid_->cellColor(c, r) == kGridHighlight && grid_->fontColor(c, r) == kGridWindowText)
            return QGuiApplication::palette().color(QPalette::HighlightedText);
        if (rowFont_.contains(r))
            return rowFont_.value(r);
        return {};
    }
    case Qt::ToolTipRole: {
        const QString comment = grid_->comment(c, r);
        if (comment.isEmpty())
            return {};
        // A comment is the program's or the user's text, never markup.
        return QStringLiteral("<p style='white-space:pre-wrap'>") + comment.toHtmlEscaped() + QStringLiteral("</p>");
    }
    case CommentRole:
        return grid_->comment(c, r);
    case Qt::TextAlignmentRole:
        return int(cellAlignment(c, r));
    case CheckBoxRole: {
        bool state = false;
        if (!grid_->getCheckBoxState(c, r, &state))
            return {};
        return state;
    }
    case ButtonRole:
        if (const Button* b = button(c, r))
            return b->caption;
        return {};
    default:
        return {};
    }
}

// Emits no dataChanged itself; that comes from gridChanged when the grid reports the change.
bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int c = gridCol(index.column()), r = gridRow(index.row());
    if (role == Qt::EditRole) {
        // Closing an editor on unchanged text returns here, so editCell is not called for an edit
        // that changed nothing.
        if (grid_->cell(c, r) == value.toString())
            return false;
        return grid_->editCell(c, r, value.toString());
    }
    if (role == CheckBoxRole) {
        if (!grid_->hasCheckBox(c, r) || grid_->isReadOnly(c, r))
            return false;
        GridModel::UndoGroup step(*grid_);
        return grid_->setCheckBoxState(c, r, value.toBool());
    }
    return false;
}

// Check box and button cells are not editable, which keeps a text editor from opening over them;
// their clicks are handled by the delegate.
Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = gridCol(index.column()), r = gridRow(index.row());
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_->isReadOnly(c, r) && !grid_->hasCheckBox(c, r) && !button(c, r))
        f |= Qt::ItemIsEditable;
    return f;
}

// Case counts and the first matching prefix wins: "X-North(m)" starts with "X-North" and gets that
// entry's words, while "x-north" gets an empty string.
QString headingGloss(const QString& heading)
{
    struct Gloss {
        const char* prefix;
        const char* words;
    };
    // By the heading's start, so that every unit and angle form is covered.
    static const Gloss kGlosses[] = {
        {"X-North", "tọa độ X, hướng bắc"}, {"Y-East", "tọa độ Y, hướng đông"},
        {"H-Height", "độ cao H"},           {"H-Elev", "độ cao H"},
        {"B-Lat", "vĩ độ B"},               {"L-Lon", "kinh độ L"},
    };
    for (const Gloss& g : kGlosses)
        if (heading.startsWith(QLatin1String(g.prefix)))
            return QString::fromUtf8(g.words);
    return {};
}

// A column heading is the text of its fixed rows joined by line breaks, empty ones included, so
// two fixed rows always give two lines. A row heading joins its fixed columns with spaces.
QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const int c = gridCol(section);
        if (role == Qt::DisplayRole) {
            QStringList lines;
            for (int r = 0; r < grid_->fixedRows(); ++r)
                lines << grid_->cell(c, r);
            return lines.join(QLatin1Char('\n'));
        }
        if (role == Qt::ToolTipRole) {
            // the whole heading (a long one may be cut on screen), with the
            // Vietnamese words of one kept in English
            QStringList lines;
            for (int r = 0; r < grid_->fixedRows(); ++r) {
                const QString t = grid_->cell(c, r).trimmed();
                if (t.isEmpty())
                    continue;
                const QString gloss = headingGloss(t);
                lines << (gloss.isEmpty() ? t : t + QStringLiteral(": ") + gloss);
            }
            return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
        }
        if (role == Qt::ForegroundRole && fixedFont_.isValid())
            return fixedFont_;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    } else {
        const int r = gridRow(section);
        if (role == Qt::DisplayRole) {
            QStringList parts;
            for (int c = 0; c < grid_->fixedColumns(); ++c)
                parts << grid_->cell(c, r);
            return parts.join(QLatin1Char(' '));
        }
        if (role == Qt::ForegroundRole) {
            // A row heading takes its colour from the grid's column 0 in that row, ahead of the
            // style's font colour.
            const QColor q = gridColorToQColor(grid_->fontColor(0, r));
            if (q.isValid())
                return q;
            if (fixedFont_.isValid())
                return fixedFont_;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    return {};
}

void GridTableModel::setDefaultAlignment(Qt::Alignment a)
{
    defaultAlignment_ = a;
    if (rowCount() && columnCount())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

// Fixed cells can be given an alignment too, but they have no index in this table, so no signal
// goes out for them.
void GridTableModel::setCellAlignment(int col, int row, Qt::Alignment a)
{
    if (a)
        alignments_.insert(key(col, row), int(a));
    else
        alignments_.remove(key(col, row));
    const QModelIndex i = index(viewRow(row), viewCol(col));
    if (i.isValid())
        Q_EMIT dataChanged(i, i, {Qt::TextAlignmentRole});
}

// A check box is centred whatever was set for its cell.
Qt::Alignment GridTableModel::cellAlignment(int col, int row) const
{
    if (grid_->hasCheckBox(col, row))
        return Qt::AlignCenter;
    const auto it = alignments_.constFind(key(col, row));
    return it == alignments_.constEnd() ? defaultAlignment_ : Qt::Alignment(*it);
}

void GridTableModel::addButton(int col, int row, const QString& caption, int width, int height)
{
    buttons_.insert(key(col, row), Button{caption, width, height});
    const QModelIndex i = index(viewRow(row), viewCol(col));
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

void GridTableModel::removeButton(int col, int row) { buttons_.remove(key(col, row)); }

// The pointer leads into the hash, so use it at once: adding or removing a button, or a shift in
// gridChanged, can invalidate it.
const GridTableModel::Button* GridTableModel::button(int col, int row) const
{
    const auto it = buttons_.constFind(key(col, row));
    return it == buttons_.constEnd() ? nullptr : &*it;
}

// The horizontal signal also makes GridView fit its columns to the headings again.
void GridTableModel::setFixedColors(QColor fill, QColor font)
{
    fixedFill_ = fill;
    fixedFont_ = font;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

void GridTableModel::setRowFontColor(int row, QColor color)
{
    if (color.isValid())
        rowFont_.insert(row, color);
    else
        rowFont_.remove(row);
}

// Nothing stands between the two calls because the grid has already changed by then.
// structureChanged must come last: the reset has cleared the view's current cell and selection,
// which the view then restores from the grid.
void GridTableModel::resetFromGrid()
{
    beginResetModel();
    endResetModel();
    Q_EMIT structureChanged();
}

// A change of structure moves the per-cell data and resets the view; a change of cells is split
// into a header part and a body part.
void GridTableModel::gridChanged(const GridChange& change)
{
    if (change.kind != GridChange::Kind::Cells) {
        // Alignments and buttons belong to cells; rows and columns that move
        // take theirs along.
        auto shift = [&](auto& hash, bool rows) {
            using H = std::decay_t<decltype(hash)>;
            // Filled as a new hash, since renumbering in place could overwrite an entry not yet
            // moved.
            H moved;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                int c = int(quint32(it.key())), r = int(it.key() >> 32);
                int& v = rows ? r : c;
                // Inserting 2 rows at row 3 moves row 3 to 5. Removing 2 rows at row 3 moves row 6
                // to 4, drops what belonged to rows 3 and 4, and leaves row 2 alone.
                if (change.kind == GridChange::Kind::RowsInserted || change.kind == GridChange::Kind::ColumnsInserted) {
                    if (v >= change.first)
                        v += change.count;
                } else if (change.kind == GridChange::Kind::RowsRemoved || change.kind == GridChange::Kind::ColumnsRemoved) {
                    if (v >= change.first + change.count)
                        v -= change.count;
                    else if (v >= change.first)
                        continue;
                }
                moved.insert(key(c, r), it.value());
            }
            hash = std::move(moved);
        };
        const bool rows = change.kind == GridChange::Kind::RowsInserted || change.kind == GridChange::Kind::RowsRemoved;
        if (change.kind != GridChange::Kind::Reset) {
            shift(alignments_, rows);
            shift(buttons_, rows);
        }
        resetFromGrid();
        return;
    }
    const GridRect& r = change.cells;
    const int fr = grid_->fixedRows(), fc = grid_->fixedColumns();
    // A changed block can touch headings and body at once, so these tests are independent. With
    // one fixed column, a change in row 0 over columns 0 to 3 reports sections 0 to 2.
    if (r.top < fr)
        Q_EMIT headerDataChanged(Qt::Horizontal, std::max(0, r.left - fc), std::max(0, r.right - fc));
    if (r.left < fc)
        Q_EMIT headerDataChanged(Qt::Vertical, std::max(0, r.top - fr), std::max(0, r.bottom - fr));
    // Cuts the fixed part off the block; if nothing remains, as for a change within the headings,
    // dataChanged is not sent.
    const int top = std::max(r.top, fr), left = std::max(r.left, fc);
    if (r.bottom >= top && r.right >= left && rowCount() && columnCount())
        Q_EMIT dataChanged(index(viewRow(top), viewCol(left)),
                           index(std::min(viewRow(r.bottom), rowCount() - 1), std::min(viewCol(r.right), columnCount() - 1)));
}

} // namespace platform
