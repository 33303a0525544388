/*
 * Shows a GridModel in a QTableView and keeps the two in step, with the grid holding the lasting
 * current cell and selection. Mouse and keyboard moves reach the grid through currentChanged and
 * selectionChanged; changes made from code go to the grid first and are copied back by
 * restoreFromModel, with syncing_ set so that they do not echo. GridDelegate paints the cells and
 * turns clicks on check boxes and buttons into signals. Calls that act on the cells commit an open
 * editor first through commitOpenEditor, and committed_ makes closeEditor ignore that editor's
 * late close.
 */
#include "grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Here red is in the high byte, 0xRRGGBB, unlike GridColor, where it is in the low one; the two
// conversions must not be swapped.
QColor rgb(skin::Rgb c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }
QString css(skin::Rgb c) { return rgb(c).name(); }

// Relative luminance and contrast ratio of two colours (as WCAG defines them).
double luminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the colours does not matter. The result runs from 1 for equal colours to 21 for
// black on white, (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The skin's text colour on a cell's own background, or black or white where
// it would not read (a dark skin's light text on a light mark).
QColor readableOn(const QColor& fill, const QColor& text)
{
    // White on pure yellow has a contrast of about 1.07, below 3, so black is taken instead, with
    // about 19.6.
    if (contrast(text, fill) >= 3.0)
        return text;
    return contrast(Qt::black, fill) >= contrast(Qt::white, fill) ? QColor(Qt::black) : QColor(Qt::white);
}

// Keeps a pixel free on each side: a 120 by 30 button in a 100 by 22 cell becomes 98 by 20.
QRect centred(const QRect& cell, int w, int h)
{
    w = std::min(w, cell.width() - 2);
    h = std::min(h, cell.height() - 2);
    return QRect(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
}

} // namespace

// Paints the cells in the grid's look and handles check boxes and buttons.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

    QRect checkRect(const QStyleOptionViewItem& option) const
    {
        const QStyle* st = view_->style();
        const int w = st->pixelMetric(QStyle::PM_IndicatorWidth), h = st->pixelMetric(QStyle::PM_IndicatorHeight);
        return centred(option.rect, w, h);
    }

    // The first of these states that applies decides the background: the current cell, a selected
    // cell, the cell's own colour. Then comes a check box, a button or the text, and the comment
    // mark last so that it lies over any of them.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& colors = view_->styleColors();
        const bool current = view_->activeCellShown() && index == view_->currentIndex();
        const bool selected = option.state & QStyle::State_Selected;
        QColor fill, text;
        QFont font = option.font;
        const QVariant bg = index.data(Qt::BackgroundRole);
        const QVariant fg = index.data(Qt::ForegroundRole);
        p->save();
        if (current) {
            const QColor from = colors ? rgb(colors->activeFrom) : option.palette.color(QPalette::Highlight).lighter(150);
            const QColor to = colors ? rgb(colors->activeTo) : from;
            QLinearGradient g(option.rect.topLeft(), option.rect.bottomLeft());
            g.setColorAt(0, from);
            g.setColorAt(1, to);
            p->fillRect(option.rect, g);
            text = colors ? rgb(colors->activeFont) : option.palette.color(QPalette::Text);
            font = view_->activeCellFont();
        } else if (selected) {
            fill = colors ? rgb(colors->selectionFill) : option.palette.color(QPalette::Highlight);
            text = colors ? rgb(colors->selectionText) : option.palette.color(QPalette::HighlightedText);
            p->fillRect(option.rect, fill);
        } else {
            fill = bg.isValid() ? bg.value<QColor>() : option.palette.color(QPalette::Base);
            p->fillRect(option.rect, fill);
            text = fg.isValid() ? fg.value<QColor>() : option.palette.color(QPalette::Text);
            // The contrast is corrected only where the cell brings a background but no font
            // colour; a font colour set for the cell is used as it is.
            if (bg.isValid() && !fg.isValid())
                text = readableOn(fill, text);
        }
        if (fg.isValid() && !current && !selected)
            text = fg.value<QColor>();

        const QVariant check = index.data(GridTableModel::CheckBoxRole);
        const QVariant button = index.data(GridTableModel::ButtonRole);
        if (check.isValid()) {
            // Drawn in the cell's own colours, so that the box shows on dark
            // skins as well as light ones.
            const QRect box = checkRect(option).adjusted(0, 0, -1, -1);
            const QColor ink = text.isValid() ? text : option.palette.color(QPalette::Text);
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setPen(QPen(ink, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(box);
            if (check.toBool()) {
                // The tick grows with the box: 14 pixels wide gives a stroke of 2, and the floor
                // of 1.5 keeps small boxes legible. Its points are fractions of the box for the
                // same reason.
                QPen tick(ink, std::max(1.5, box.width() / 7.0));
                tick.setCapStyle(Qt::RoundCap);
                tick.setJoinStyle(Qt::RoundJoin);
                p->setPen(tick);
                const QPointF pts[3] = {QPointF(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52),
                                        QPointF(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74),
                                        QPointF(box.left() + box.width() * 0.80, box.top() + box.height() * 0.28)};
                p->drawPolyline(pts, 3);
            }
            p->setRenderHint(QPainter::Antialiasing, false);
        } else if (button.isValid()) {
            // ButtonRole carries just the caption, so the size is fetched from the table model in
            // grid coordinates. Without an entry the button fills the cell.
            const auto* b = view_->tableModel()->button(view_->tableModel()->gridCol(index.column()),
                                                        view_->tableModel()->gridRow(index.row()));
            QStyleOptionButton opt;
            opt.rect = centred(option.rect, b ? b->width : option.rect.width(), b ? b->height : option.rect.height());
            opt.text = button.toString();
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            opt.palette = option.palette;
            view_->style()->drawControl(QStyle::CE_PushButton, &opt, p, view_);
        } else {
            const QString s = index.data(Qt::DisplayRole).toString();
            if (!s.isEmpty()) {
                p->setFont(font);
                p->setPen(text);
                const QRect r = option.rect.adjusted(3, 0, -3, 0);
                const int align = index.data(Qt::TextAlignmentRole).toInt();
                // Elided with the metrics of the font drawn with, which for the current cell is
                // the active font and may be wider than the others.
                p->drawText(r, align, QFontMetrics(font).elidedText(s, Qt::ElideRight, r.width()));
            }
        }
        if (!index.data(GridTableModel::CommentRole).toString().isEmpty()) {
            // The comment mark: a small red corner.
            const QRect r = option.rect;
            const QPoint pts[3] = {QPoint(r.right() - 6, r.top()), QPoint(r.right(), r.top()), QPoint(r.right(), r.top() + 6)};
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xD0, 0x10, 0x10));
            p->drawPolygon(pts, 3);
        }
        p->restore();
    }

    // Returning true ends the event here, before the base class acts on it. The signals carry grid
    // coordinates, fixed rows and columns counted.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QVariant check = index.data(GridTableModel::CheckBoxRole);
        const bool hasButton = index.data(GridTableModel::ButtonRole).isValid();
        auto* table = view_->tableModel();
        const int c = table->gridCol(index.column()), r = table->gridRow(index.row());
        if (check.isValid()) {
            bool toggle = false;
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* me = static_cast<QMouseEvent*>(event);
                // A click anywhere in the cell counts, not just one on the box.
                toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            } else if (event->type() == QEvent::KeyPress) {
                toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
            }
            if (toggle) {
                const bool state = !check.toBool();
                // setData refuses a read-only cell; then no signal goes out, but the click is
                // still used up.
                if (model->setData(index, state, GridTableModel::CheckBoxRole))
                    Q_EMIT view_->checkBoxClicked(c, r, state);
                return true;
            }
            return event->type() == QEvent::MouseButtonDblClick;
        }
        if (hasButton && event->type() == QEvent::MouseButtonRelease) {
            Q_EMIT view_->buttonClicked(c, r);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setFrame(false);
            line->setObjectName(QStringLiteral("CellEditor"));
        }
        return w;
    }

protected:
    // Sees the keys of an open cell editor before the editor does; returning true keeps them from
    // it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Redo in the open cell answers both keys the grid answers, whichever
        // the desktop binds.
        if (event->type() == QEvent::KeyPress) {
            if (auto* line = qobject_cast<QLineEdit*>(object)) {
                const auto* k = static_cast<QKeyEvent*>(event);
                // The keypad flag is masked out because the comparisons below need the modifiers
                // to match exactly.
                const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
                if ((k->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
                    (k->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
                    line->redo();
                    return true;
                }
                // A block copied from a sheet (tabs or several lines) fills the
                // cells from this one, as a paste on the closed cell does; one
                // line of text goes into the open cell.
                if (k->matches(QKeySequence::Paste)) {
                    QString block = QApplication::clipboard()->text();
                    // A single cell copied from a sheet often ends in a line break. With it
                    // removed, "12.5" plus CR LF counts as one line and is pasted into the editor,
                    // not over the cells.
                    while (block.endsWith(QLatin1Char('\n')) || block.endsWith(QLatin1Char('\r')))
                        block.chop(1);
                    if (block.contains(QLatin1Char('\t')) || block.contains(QLatin1Char('\n'))) {
                        // pasteClipboard commits this editor first, so the block is written after
                        // the typed text and not the other way round.
                        view_->pasteClipboard();
                        return true;
                    }
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    GridView* view_;
};

// Makes a grid of its own. own_ has to be initialised before grid_, which takes its pointer from
// it.
GridView::GridView(int columns, int rows, QWidget* parent)
    : QTableView(parent), own_(std::make_unique<GridModel>(columns, rows)), grid_(own_.get())
{
    init();
}

// Works on a grid owned by the caller, which must stay alive until the view is gone, since
// deleting table_ still calls it.
GridView::GridView(GridModel* model, QWidget* parent) : QTableView(parent), grid_(model) { init(); }

// The view lets go of the table model before it is deleted. Deleting it in the body matters too:
// its destructor clears the grid's listener, and own_ is destroyed only after the body.
GridView::~GridView()
{
    setModel(nullptr);
    delete table_;
}

void GridView::init()
{
    table_ = new GridTableModel(grid_);
    setModel(table_);
    setItemDelegate(new GridDelegate(this));
    // GridModel holds one selection rectangle, so the view allows contiguous blocks only.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumWidth(40);
    activeFont_ = font();
    connect(table_, &GridTableModel::structureChanged, this, &GridView::restoreFromModel);
    // Heading texts arrive as header changes, and a longer one may need a wider column.
    connect(table_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            headingsChanged(first, last);
    });
    restoreFromModel();
}

// The width the headings over this column need, or 0 when they are all empty.
int GridView::headerWidth(int section) const
{
    const int c = table_->gridCol(section);
    const QFontMetrics fm(horizontalHeader()->font());
    int widest = 0;
    for (int r = 0; r < grid_->fixedRows(); ++r) {
        const QString line = grid_->cell(c, r);
        if (line.isEmpty())
            continue;
        // A title over the empty headings after it (the name of a coordinate
        // system over its columns) shares their width; the last heading row
        // names the column itself and is shown whole.
        int span = 1;
        // A title 301 pixels wide followed by two empty cells spans 3 columns, and (301 + 2) / 3
        // asks 101 of each, rounded up so that the shares are never too small together.
        if (r + 1 < grid_->fixedRows())
            while (c + span < grid_->columnCount() && grid_->cell(c + span, r).isEmpty())
                ++span;
        widest = std::max(widest, (fm.horizontalAdvance(line) + span - 1) / span);
    }
    if (widest == 0)
        return 0;
    const int margin = horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    return widest + 2 * margin + 4;
}

// A column widened for its heading makes the heading work out again where
// every section stands, at the next heading's change: headings set one by one
// in a row of many columns (a benchmark's dates) would take time with the
// square of them. A grid of many columns has the headings changed since the
// events last ran fitted at once when they next run; a small one at once.
void GridView::headingsChanged(int first, int last)
{
    constexpr int kFitAtOnce = 512;
    if (table_->columnCount() <= kFitAtOnce) {
        fitHeaders(first, last);
        return;
    }
    // fitFirst_ below 0 means that nothing is queued. Later changes just widen the range: sections
    // 5 and then 900 give 5 to 900, handled by one call.
    const bool queued = fitFirst_ >= 0;
    fitFirst_ = queued ? std::min(fitFirst_, first) : first;
    fitLast_ = queued ? std::max(fitLast_, last) : last;
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The range is cleared before fitting, so a heading changed from then on queues a new
            // call and is not lost.
            const int a = fitFirst_, b = fitLast_;
            fitFirst_ = fitLast_ = -1;
            fitHeaders(a, b);
        },
        Qt::QueuedConnection);
}

// Widens columns to their headings and never narrows one. `chosenToo` includes the columns whose
// width the page set, taking that width as the least.
void GridView::fitHeaders(int first, int last, bool chosenToo)
{
    // Widths set while the heading does not paint: a shown heading works out
    // where each resized section stands on screen, a walk over every section.
    const bool painting = horizontalHeader()->updatesEnabled();
    horizontalHeader()->setUpdatesEnabled(false);
    const auto paintAgain = qScopeGuard([&] {
        horizontalHeader()->setUpdatesEnabled(painting);
    });
    const int fixed = grid_->fixedColumns();
    // A queued range can be older than a removal of columns and reach past the last one.
    last = std::min(last, table_->columnCount() - 1);
    for (int section = std::max(0, first); section <= last; ++section) {
        const int c = section + fixed;
        const bool chosen = c < int(widths_.size()) && widths_[size_t(c)] > 0;
        if (chosen && !chosenToo)
            continue;   // a width the page chose stays
        // Sized to the contents, a column still keeps the width the page gave it
        // (or the default one): an empty grid must not shrink to its headings
        // and clip the coordinates typed next.
        const int given = chosen ? widths_[size_t(c)] : defaultWidth_;
        // With a default of 80, a heading that needs 95 gets 95 and one that needs 60 keeps 80.
        const int wanted = std::max(given, headerWidth(section));
        // The base class's methods are called because GridView::setColumnWidth would record the
        // width in widths_, and it would count as chosen by the page from then on.
        if (QTableView::columnWidth(section) < wanted)
            QTableView::setColumnWidth(section, wanted);
    }
}

// A new number of fixed rows or columns shifts every view index against its grid cell, so a full
// reset is needed.
void GridView::fixedChanged() { table_->resetFromGrid(); }

// Brings headers, widths, current cell and selection in line with the grid. Needed after each
// model reset, where Qt drops its own current cell and selection, and after code has changed the
// grid's.
void GridView::restoreFromModel()
{
    horizontalHeader()->setVisible(grid_->fixedRows() > 0);
    verticalHeader()->setVisible(grid_->fixedColumns() > 0);
    // Allows 22 pixels for each heading row, so three fixed rows get at least 66.
    if (grid_->fixedRows() > 1)
        horizontalHeader()->setMinimumHeight(22 * grid_->fixedRows());
    for (int c = grid_->fixedColumns(); c < grid_->columnCount(); ++c) {
        // 0 in widths_, or no entry, means the page chose no width. Such columns start from the
        // default and are widened by fitHeaders below.
        const int w = c < int(widths_.size()) ? widths_[size_t(c)] : 0;
        QTableView::setColumnWidth(c - grid_->fixedColumns(), w > 0 ? w : defaultWidth_);
    }
    fitHeaders(0, table_->columnCount() - 1);
    if (grid_->fixedColumns() > 0 && !widths_.empty() && widths_[0] > 0)
        verticalHeader()->setFixedWidth(widths_[0]);
    // The calls below raise currentChanged and selectionChanged; without this flag those would
    // write a half-restored state back into the grid.
    syncing_ = true;
    const QModelIndex cur = table_->index(table_->viewRow(grid_->row()), table_->viewCol(grid_->col()));
    const GridRect s = grid_->selection();
    if (cur.isValid()) {
        // NoUpdate moves the current cell without touching the selection, which is then set as a
        // whole from the grid's rectangle.
        selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
        const QModelIndex a = table_->index(table_->viewRow(s.top), table_->viewCol(s.left));
        const QModelIndex b = table_->index(table_->viewRow(s.bottom), table_->viewCol(s.right));
        if (a.isValid() && b.isValid())
            selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    }
    syncing_ = false;
    viewport()->update();
}

// Takes a grid column, fixed ones included. The width is remembered even for a column that does
// not exist yet and is applied by restoreFromModel once it does.
void GridView::setColumnWidth(int gridCol, int width)
{
    if (gridCol < 0)
        return;
    if (int(widths_.size()) <= gridCol)
        widths_.resize(size_t(gridCol) + 1, 0);
    widths_[size_t(gridCol)] = width;
    // The fixed columns share the vertical header, so setting the width of any of them sets the
    // header's.
    if (gridCol < grid_->fixedColumns())
        verticalHeader()->setFixedWidth(width);
    else
        QTableView::setColumnWidth(gridCol - grid_->fixedColumns(), width);
}

int GridView::columnWidthOf(int gridCol) const
{
    if (gridCol < grid_->fixedColumns())
        return verticalHeader()->width();
    return QTableView::columnWidth(gridCol - grid_->fixedColumns());
}

// restoreFromModel then gives the new default to the columns without a chosen width.
void GridView::setDefaultColumnWidth(int width)
{
    defaultWidth_ = width;
    horizontalHeader()->setDefaultSectionSize(width);
    restoreFromModel();
}

void GridView::setDefaultRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }

// The grid is told first and the view then reads the position back, so both show the cell the grid
// settled on.
void GridView::setCurrentCell(int col, int row)
{
    grid_->setCurrentCell(col, row);
    restoreFromModel();
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        scrollTo(cur);
}

void GridView::selectCells(const GridRect& rect)
{
    grid_->setSelection(rect);
    restoreFromModel();
}

bool GridView::openEditor()
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() && edit(cur, QAbstractItemView::EditKeyPressed, nullptr);
}

// Qt's indexWidget also returns the editor open on an index, which is how the editor is found
// here.
QWidget* GridView::cellEditor() const { return editorOpen() ? indexWidget(currentIndex()) : nullptr; }

void GridView::setFontSizes(int pointSize)
{
    QFont f = font();
    f.setPointSize(pointSize);
    setFont(f);
    QFont hf = horizontalHeader()->font();
    hf.setPointSize(pointSize);
    horizontalHeader()->setFont(hf);
    verticalHeader()->setFont(hf);
    activeFont_.setPointSize(pointSize);
    // Rows only grow: a smaller font leaves them as high as they were.
    verticalHeader()->setDefaultSectionSize(std::max(verticalHeader()->defaultSectionSize(), QFontMetrics(f).height() + 6));
}

QFont GridView::fixedFont() const { return horizontalHeader()->font(); }

void GridView::setActiveCellShown(bool on)
{
    activeShown_ = on;
    viewport()->update();
}

// A style without colours leaves colors_ empty and falls back to the plain look. The order
// matters: fonts and style sheet must be in place before the columns are measured.
void GridView::setGridStyle(int style)
{
    style_ = style;
    colors_ = skin::gridStyleColors(style);
    if (colors_) {
        table_->setFixedColors(rgb(colors_->fixedFill), rgb(colors_->fixedFont));
        // Started again from the view's font, so that bold from an earlier style does not stay.
        activeFont_ = font();
        activeFont_.setBold(colors_->activeBold);
    } else {
        table_->setFixedColors({}, {});
    }
    applyStyleSheet();
    if (colors_ && colors_->autoSizeColumns) {
        // Sized to the contents in the style's own header look, never narrower
        // than the header's text nor than the width the page gave.
        resizeColumnsToContents();
        // resizeColumnsToContents ignores the widths the page chose, hence the last argument: a
        // column chosen as 120 and shrunk to 60 goes back to 120.
        fitHeaders(0, table_->columnCount() - 1, true);
    }
    viewport()->update();
}

// A skin chosen after the page was made changes the palette: the header's
// empty part and the toned lines follow the new cell background.
void GridView::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Comparing with the background the sheet was made for skips palette changes that do not
    // matter, among them one raised by setting the sheet itself.
    if (e->type() == QEvent::PaletteChange && colors_ && palette().color(QPalette::Base) != sheetBase_)
        applyStyleSheet();
}

void GridView::applyStyleSheet()
{
    if (!colors_) {
        sheetBase_ = QColor();
        setStyleSheet(QString());
        return;
    }
    const auto& c = *colors_;
    // On a dark cell background the light line colour of the style would
    // glare; it is toned halfway towards the background there.
    const QColor base = palette().color(QPalette::Base);
    // Stored before setStyleSheet, so that a palette event raised by that call already finds the
    // new value.
    sheetBase_ = base;
    QColor line = rgb(c.normalLine);
    // One part line colour to two parts background: a channel of 240 over 30 becomes (240 + 60) /
    // 3 = 100.
    if (base.lightness() < 110)
        line = QColor((line.red() + base.red() * 2) / 3, (line.green() + base.green() * 2) / 3, (line.blue() + base.blue() * 2) / 3);
    // Without an upper colour both halves of the gradient are the same and the heading is flat.
    const QString upper = css(c.fixedUpper ? *c.fixedUpper : c.fixedLower);
    // The call with ten arguments fills %1 to %10 in one pass; %11 is left for the second call. A
    // new colour must keep to this numbering.
    setStyleSheet(QStringLiteral(
                      "QTableView { gridline-color: %1; border: 1px solid %2; }"
                      "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:0.5 %3,"
                      " stop:0.51 %4, stop:1 %4); color: %5; border: none; border-right: 1px solid %6;"
                      " border-bottom: 1px solid %6; padding: 1px 3px; }"
                      "QHeaderView::section:hover { background: %7; border-right: 1px solid %8; border-bottom: 1px solid %8; }"
                      "QHeaderView::section:pressed { background: %9; }"
                      "QHeaderView { background: %11; }"
                      "QTableCornerButton::section { background: %10; border: none; border-right: 1px solid %6;"
                      " border-bottom: 1px solid %6; }")
                      .arg(line.name(), css(c.border), upper, css(c.fixedLower), css(c.fixedFont),
                           css(c.fixedLine), css(c.hoverFill), css(c.hoverBorder), css(c.downFill), css(c.fixedFill))
                      .arg(base.name()));
}

// ---- Clipboard

QString GridView::selectionText() const
{
    const GridRect s = grid_->selection();
    QString out;
    for (int r = s.top; r <= s.bottom; ++r) {
        for (int c = s.left; c <= s.right; ++c) {
            if (c > s.left)
                out += QLatin1Char('\t');
            out += grid_->cell(c, r);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

void GridView::copySelection() { QApplication::clipboard()->setText(selectionText()); }

// Copied before the cells are emptied; cells that clearSelectedCells passes over are copied all
// the same.
void GridView::cutSelection()
{
    copySelection();
    clearSelectedCells();
}

bool GridView::pasteClipboard() { return pasteText(QApplication::clipboard()->text()); }

// Pastes at the top left of the selection, then selects the block the text covered and reports it
// through pasted. Empty text returns false and changes nothing.
bool GridView::pasteText(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Otherwise the open editor could later write its text over a pasted cell.
    commitOpenEditor();
    const GridRect s = grid_->selection();
    // Never starts in the headings: a selection that begins in a fixed row or column is moved to
    // the first cell after it.
    const int col = std::max(s.left, grid_->fixedColumns()), row = std::max(s.top, grid_->fixedRows());
    const int rowsBefore = grid_->rowCount(), colsBefore = grid_->columnCount();
    grid_->pasteText(col, row, text);
    QString t = text;
    // Counts rows and columns from a copy of the text. Two lines of two cells each pasted at
    // column 1, row 1 give the area 1 to 2 both ways; the widest line sets the width.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    const QStringList lines = t.split(QLatin1Char('\n'));
    int width = 1;
    for (const QString& l : lines)
        width = std::max(width, int(l.count(QLatin1Char('\t'))) + 1);
    // The sizes are read after the paste and cut the area to the grid as it is now.
    const GridRect area{col, row, std::min(col + width, grid_->columnCount()) - 1,
                        std::min(row + int(lines.size()), grid_->rowCount()) - 1};
    grid_->setCurrentCell(col, row);
    grid_->setSelection(area);
    restoreFromModel();
    Q_EMIT pasted(area);
    (void)rowsBefore;
    (void)colsBefore;
    return true;
}

// Empties the selection as one undo step, passing over read-only and check box cells.
void GridView::clearSelectedCells()
{
    commitOpenEditor();
    const GridRect s = grid_->selection();
    {
        GridModel::UndoGroup step(*grid_);
        for (int r = s.top; r <= s.bottom; ++r)
            for (int c = s.left; c <= s.right; ++c)
                if (!grid_->isReadOnly(c, r) && !grid_->hasCheckBox(c, r))
                    grid_->setCell(c, r, QString());
    }
    grid_->setModified(true);
}

// An open editor is committed first, here and in redo, so that its text cannot be written over a
// restored cell afterwards.
bool GridView::undo()
{
    commitOpenEditor();
    return grid_->undo();
}

bool GridView::redo()
{
    commitOpenEditor();
    return grid_->redo();
}

// ---- Events

void GridView::finishEditing()
{
    if (QWidget* e = cellEditor()) {
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// Writes the typed text into the grid at once and closes the editor, with the signals of a normal
// close. Does nothing when no editor is open.
void GridView::commitOpenEditor()
{
    if (QWidget* e = cellEditor()) {
        // Noted before the commit, because the editor's own close request may still be waiting in
        // the event queue; closeEditor recognises it by this pointer.
        committed_ = e;
        commitData(e);
        QTableView::closeEditor(e, QAbstractItemDelegate::NoHint);
        Q_EMIT editorClosed();
        // An edit ended by an arrow key, the wheel or an undo is an edit too:
        // the page takes it as it takes one ended by Enter.
        Q_EMIT cellEdited(grid_->col(), grid_->row());
    }
}

void GridView::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    Q_EMIT entered();
}

void GridView::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    // Focus going to the grid's own cell editor does not leave the grid.
    QWidget* to = QApplication::focusWidget();
    if (to && isAncestorOf(to))
        return;
    Q_EMIT left();
}

// After the last column goes to the first one behind the fixed columns, a row down: with 5
// columns, one of them fixed, column 4 of row 2 leads to column 1 of row 3. At the last cell it
// stays put and emits nothing.
void GridView::moveToNextColumn()
{
    int c = grid_->col() + 1, r = grid_->row();
    if (c >= grid_->columnCount()) {
        if (r + 1 >= grid_->rowCount())
            return;
        c = grid_->fixedColumns();
        ++r;
    }
    setCurrentCell(c, r);
    Q_EMIT clicked();
}

// Commits where needed, tells the page through keyDown, handles Enter, clipboard, undo and
// deletion itself and leaves the rest to QTableView.
void GridView::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Enter in an open cell reaches the grid before the editor's own queued
    // commit: the text typed is put in first, so that what the page checks
    // on Enter is what was typed.
    if (key == Qt::Key_Up || key == Qt::Key_Down || ((key == Qt::Key_Return || key == Qt::Key_Enter) && editorOpen()))
        commitOpenEditor();
    Q_EMIT keyDown(key, e->modifiers());
    // An editor open when Enter was pressed has been closed above, so Enter moves on in either
    // case.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !editorOpen()) {
        moveToNextColumn();
        e->accept();
        return;
    }
    // With an editor open these keys belong to its text and must not act on the cells.
    if (!editorOpen()) {
        if (e->matches(QKeySequence::Copy)) {
            copySelection();
            return;
        }
        if (e->matches(QKeySequence::Cut)) {
            cutSelection();
            return;
        }
        if (e->matches(QKeySequence::Paste)) {
            pasteClipboard();
            return;
        }
        if (e->matches(QKeySequence::Undo)) {
            undo();
            return;
        }
        // Ctrl+Y is tested by hand because QKeySequence::Redo does not include it on every
        // platform.
        if (e->matches(QKeySequence::Redo) || (key == Qt::Key_Y && e->modifiers() == Qt::ControlModifier)) {
            redo();
            return;
        }
        if (key == Qt::Key_Delete) {
            clearSelectedCells();
            return;
        }
        // Backspace empties the cell and lets the new value be typed.
        if (key == Qt::Key_Backspace && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A current cell outside the selection is emptied alone, and the selected cells are
            // left as they are.
            if (grid_->selection().contains(grid_->col(), grid_->row())) {
                clearSelectedCells();
            } else if (!grid_->isReadOnly(grid_->col(), grid_->row()) && !grid_->hasCheckBox(grid_->col(), grid_->row())) {
                grid_->setCell(grid_->col(), grid_->row(), QString());
                grid_->setModified(true);
            }
            const QModelIndex cur = currentIndex();
            if (cur.isValid() && (model()->flags(cur) & Qt::ItemIsEditable))
                edit(cur, QAbstractItemView::EditKeyPressed, nullptr);
            e->accept();
            return;
        }
    }
    // The base class moves the current cell and the selection, and both land in the grid through
    // the overrides below. Comparing before and after emits clicked for a real move and not for a
    // key that changed nothing.
    const GridRect before = grid_->selection();
    const int c0 = grid_->col(), r0 = grid_->row();
    QTableView::keyPressEvent(e);
    const GridRect after = grid_->selection();
    if (grid_->col() != c0 || grid_->row() != r0 || after.left != before.left || after.right != before.right
        || after.top != before.top || after.bottom != before.bottom)
        Q_EMIT clicked();
}

void GridView::wheelEvent(QWheelEvent* e)
{
    // The editor is closed before the cells scroll under it and before the page hears of the
    // wheel.
    commitOpenEditor();
    const int dy = e->angleDelta().y();
    if (dy < 0)
        Q_EMIT wheelDown();
    else if (dy > 0)
        Q_EMIT wheelUp();
    QTableView::wheelEvent(e);
}

// Remembers whether the press fell on the cell already current. This must be settled before the
// base class runs, as that makes the pressed cell the current one.
void GridView::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex at = indexAt(e->position().toPoint());
    pressedOnCurrent_ = (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && at.isValid()
                         && at == currentIndex() && !editorOpen())
                            ? QPersistentModelIndex(at)
                            : QPersistentModelIndex();
    QTableView::mousePressEvent(e);
}

void GridView::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    // A click on the cell that was already current opens its editor now,
    // not after the double-click time, so no key typed meanwhile is lost.
    const QModelIndex at = indexAt(e->position().toPoint());
    // Press and release must be on the same cell, so a drag that starts on the current cell
    // selects and opens nothing.
    const bool again = pressedOnCurrent_.isValid() && at == QModelIndex(pressedOnCurrent_);
    pressedOnCurrent_ = QPersistentModelIndex();
    if (again && !editorOpen() && (model()->flags(at) & Qt::ItemIsEditable)
        && !grid_->hasCheckBox(table_->gridCol(at.column()), table_->gridRow(at.row())))
        edit(at, QAbstractItemView::EditKeyPressed, nullptr);
    Q_EMIT clicked();
}

// Emits editorOpened only on the change from closed to open. The base class can also return true
// when the delegate used up the event, as for a check box click, so its result alone does not
// prove an editor.
bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool was = editorOpen();
    const bool ok = QTableView::edit(index, trigger, event);
    if (ok && !was && editorOpen())
        Q_EMIT editorOpened();
    return ok;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The late close of an editor already committed and closed (Enter, an
    // arrow key) is no edit of its own.
    if (editor && editor == committed_)
        return;
    // SubmitModelCache is the hint Qt's delegate gives on Enter. It is swapped for NoHint and the
    // move to the next cell is made here, after cellEdited has named the cell typed into.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache;
    // The cell the editor was on: Tab and Backtab move the current cell on
    // before the close returns, and the page must read the cell typed into.
    const int col = grid_->col(), row = grid_->row();
    QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    Q_EMIT editorClosed();
    Q_EMIT cellEdited(col, row);
    if (enter)
        moveToNextColumn();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // While restoreFromModel is at work the grid is the source and must not be written to.
    if (syncing_ || !current.isValid())
        return;
    // Taken before the current cell moves and put back if the new cell lies in it and is still
    // selected, so moving about inside a block does not lose the block.
    const GridRect s = grid_->selection();
    grid_->setCurrentCell(table_->gridCol(current.column()), table_->gridRow(current.row()));
    if (s.contains(grid_->col(), grid_->row()) && selectionModel()->isSelected(current))
        grid_->setSelection(s);
    viewport()->update();
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (syncing_)
        return;
    const QItemSelection all = selectionModel()->selection();
    if (all.isEmpty())
        return;
    // Reduces Qt's ranges to their bounding rectangle, the one shape the grid stores. The start
    // values lose to any real range, and an empty selection has already returned, leaving the
    // grid's as it was.
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (const QItemSelectionRange& range : all) {
        l = std::min(l, range.left());
        t = std::min(t, range.top());
        r = std::max(r, range.right());
        b = std::max(b, range.bottom());
    }
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        grid_->setCurrentCell(table_->gridCol(cur.column()), table_->gridRow(cur.row()));
    // Set after the current cell, so that the rectangle is the last word on the selection.
    grid_->setSelection({table_->gridCol(l), table_->gridRow(t), table_->gridCol(r), table_->gridRow(b)});
    // The frame drawn in paintEvent reaches beyond the cells whose state changed, so the whole
    // viewport is repainted.
    viewport()->update();
}

// Draws the frame after the cells so that it lies on top. A single selected cell, or a style
// without colours, gets none.
void GridView::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    const GridRect s = grid_->selection();
    if (!colors_ || (s.width() == 1 && s.height() == 1))
        return;
    // The selection rectangle of the style around the selected block.
    const QModelIndex a = table_->index(table_->viewRow(s.top), table_->viewCol(s.left));
    const QModelIndex b = table_->index(table_->viewRow(s.bottom), table_->viewCol(s.right));
    if (!a.isValid() || !b.isValid())
        return;
    const QRect ra = visualRect(a), rb = visualRect(b);
    QRect box = ra.united(rb);
    // When even the block's last row begins above the visible area, nothing is drawn.
    if (rowViewportPosition(b.row()) < 0 && rowViewportPosition(a.row()) < 0)
        return;
    QPainter p(viewport());
    QPen pen(rgb(colors_->selectionRect));
    pen.setWidth(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Moved in by a pixel so that the pen, 2 pixels wide, stays within the block.
    p.drawRect(box.adjusted(1, 1, -1, -1));
}

} // namespace platform
