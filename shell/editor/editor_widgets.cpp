/*
 * Draws the rulers beside the page view and runs the two small windows the editor opens:
 * find-and-replace and the table-size grid. The rulers keep no copy of the layout: each paint asks
 * the source for document, caret and page, asks the view for zoom and origin, and converts twips
 * to pixels, so an update() is enough to bring them in line. The dialog holds the search words and
 * options and leaves the searching to its target. The grid keeps a row and column count, changed
 * by the mouse or by pick(), which the caller reads once the dialog is accepted.
 */
#include "editor_widgets.h"

#include "page_view.h"

#include "platform/rtf/page_setup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

using platform::rtf::twipsToUnits;

namespace {
// Page units run 96 to the inch, so a centimetre is about 37.8 units; multiplied by the zoom
// factor it gives pixels on the ruler.
constexpr double kUnitsPerCm = 96.0 / 2.54;
}

TRuler::TRuler(Qt::Orientation orientation, const TRulerSource* source, TPageView* view, QWidget* parent)
    : QWidget(parent), orientation_(orientation), source_(source), view_(view)
{
    const bool horizontal = orientation == Qt::Horizontal;
    setObjectName(horizontal ? QStringLiteral("WPRuler1") : QStringLiteral("WPVertRuler1"));
    if (horizontal)
        setFixedHeight(26);
    else
        setFixedWidth(26);
    // The view must already exist here, because its scroll bar is used at once. A horizontal ruler
    // listens to the horizontal bar, a vertical one to the vertical bar.
    QScrollBar* bar = horizontal ? view_->horizontalScrollBar() : view_->verticalScrollBar();
    // Scrolling moves the page under a ruler that stays put, so a change of the bar's value has to
    // ask for a repaint.
    connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
}

QSize TRuler::sizeHint() const { return orientation_ == Qt::Horizontal ? QSize(400, 26) : QSize(26, 400); }

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), back);
    if (orientation_ == Qt::Horizontal)
        paintHorizontal(p);
    else
        paintVertical(p);
}

// Works in ruler pixels: the left edge of the paper is found by mapping scene x = 0 through the
// screen, and widths in twips are turned into units and then multiplied by the zoom. Paper goes
// down first, then margins, ticks and indent marks, since later painting covers earlier.
void TRuler::paintHorizontal(QPainter& p)
{
    const QTextDocument* doc = source_->document();
    const auto setup = platform::rtf::pageSetupOf(doc);
    const double scale = view_->zoom() / 100.0;
    // the rulers are siblings of the view: map through the screen
    const QPoint origin = mapFromGlobal(view_->viewport()->mapToGlobal(view_->mapFromScene(QPointF(0, 0))));
    const double x0 = origin.x();
    const double width = twipsToUnits(setup.paperWidth) * scale;
    const double ml = twipsToUnits(setup.marginLeft) * scale;
    const double mr = twipsToUnits(setup.marginRight) * scale;
    const QRectF paper(x0, 4, width, height() - 8);
    p.fillRect(paper, Qt::white);
    p.fillRect(QRectF(x0, 4, ml, height() - 8), margin);
    p.fillRect(QRectF(x0 + width - mr, 4, mr, height() - 8), margin);
    p.setPen(QColor(90, 90, 90));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    // centimetres from the left margin, as word processors count them
    const double step = kUnitsPerCm * scale;
    const double start = x0 + ml;
    // Starts at the last whole centimetre that fits in the left margin, so that zero falls on the
    // margin itself. With a margin of 100 pixels and a step of 37.8 the first k is -2, and the
    // labels read 2, 1, none, 1, 2.
    for (int k = -int(ml / step); start + k * step <= x0 + width; ++k) {
        const double x = start + k * step;
        // Rounding can put the first tick a hair to the left of the paper.
        if (x < x0)
            continue;
        // Numbers need more than 14 pixels a centimetre or they run together: at 38% zoom a step
        // is about 14.4 and they are drawn, at 37% it is just under 14 and only the ticks remain.
        if (k != 0 && step > 14)
            p.drawText(QRectF(x - 10, 6, 20, 12), Qt::AlignCenter, QString::number(std::abs(k)));
        p.drawLine(QPointF(x, height() - 8), QPointF(x, height() - 4));
        const double half = x + step / 2;
        if (half < x0 + width)
            p.drawLine(QPointF(half, height() - 6), QPointF(half, height() - 4));
    }
    // indents of the caret's paragraph: first line above, left below, right
    QTextCursor c(const_cast<QTextDocument*>(doc));
    // characterCount() includes the closing paragraph mark, so the last valid position is one
    // less. The clamp keeps a caret position beyond the end from being handed to setPosition().
    c.setPosition(std::min(source_->caretPosition(), doc->characterCount() - 1));
    const QTextBlockFormat bf = c.blockFormat();
    const double left = start + bf.leftMargin() * scale;
    // The first-line indent counts from the left indent, not from the margin: a left margin of 40
    // and a text indent of -20 put the lower mark at 40 and the upper one at 20.
    const double first = left + bf.textIndent() * scale;
    const double right = x0 + width - mr - bf.rightMargin() * scale;
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(first - 4, 4), QPointF(first + 4, 4), QPointF(first, 9)}));
    p.drawPolygon(QPolygonF({QPointF(left - 4, height() - 4), QPointF(left + 4, height() - 4), QPointF(left, height() - 9)}));
    p.drawPolygon(QPolygonF({QPointF(right - 4, height() - 4), QPointF(right + 4, height() - 4), QPointF(right, height() - 9)}));
}

void TRuler::paintVertical(QPainter& p)
{
    const QTextDocument* doc = source_->document();
    const auto setup = platform::rtf::pageSetupOf(doc);
    const double scale = view_->zoom() / 100.0;
    const int page = source_->currentPage();
    // Pages lie one under another in the scene with no gap, so page 3 starts two paper heights
    // down. This stays in scene units, because mapFromScene() applies the zoom.
    const double pageTop = (page - 1) * twipsToUnits(setup.paperHeight);
    const QPoint origin = mapFromGlobal(view_->viewport()->mapToGlobal(view_->mapFromScene(QPointF(0, pageTop))));
    const double y0 = origin.y();
    // This local hides the widget's height() for the rest of the method; here it means the paper's
    // height in pixels.
    const double height = twipsToUnits(setup.paperHeight) * scale;
    const double mt = twipsToUnits(setup.marginTop) * scale;
    const double mb = twipsToUnits(setup.marginBottom) * scale;
    p.fillRect(QRectF(4, y0, width() - 8, height), Qt::white);
    p.fillRect(QRectF(4, y0, width() - 8, mt), margin);
    p.fillRect(QRectF(4, y0 + height - mb, width() - 8, mb), margin);
    p.setPen(QColor(90, 90, 90));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const double step = kUnitsPerCm * scale;
    const double start = y0 + mt;
    // Counting begins at 1 below the top margin and ends at the bottom margin, so unlike the
    // horizontal ruler the margins get no numbers. A step of 14 pixels or less shows short ticks
    // in place of the numbers.
    for (int k = 1; start + k * step <= y0 + height - mb; ++k) {
        const double y = start + k * step;
        if (step > 14)
            p.drawText(QRectF(4, y - 6, width() - 8, 12), Qt::AlignCenter, QString::number(k));
        else
            p.drawLine(QPointF(width() - 8, y), QPointF(width() - 4, y));
    }
}

TFindReplaceDialog::TFindReplaceDialog(TSearchTarget* target, QWidget* parent) : QDialog(parent), target_(target)
{
    setObjectName(QStringLiteral("WPSearchReplaceDlg1"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    find_ = new QLineEdit(this);
    replace_ = new QLineEdit(this);
    caseSensitive_ = new QCheckBox(QStringLiteral("Phân biệt chữ hoa"), this);
    wholeWords_ = new QCheckBox(QStringLiteral("Cả từ"), this);
    auto* next = new QPushButton(QStringLiteral("Tìm tiếp"), this);
    replaceButton_ = new QPushButton(QStringLiteral("Thay thế"), this);
    replaceAllButton_ = new QPushButton(QStringLiteral("Thay tất cả"), this);
    auto* close = new QPushButton(QStringLiteral("Đóng"), this);
    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    replaceLabel_ = new QLabel(QStringLiteral("Thay bằng:"), this);
    grid->addWidget(new QLabel(QStringLiteral("Tìm:"), this), 0, 0);
    grid->addWidget(find_, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(replaceLabel_, 1, 0);
    grid->addWidget(replace_, 1, 1);
    grid->addWidget(replaceButton_, 1, 2);
    grid->addWidget(caseSensitive_, 2, 1);
    grid->addWidget(replaceAllButton_, 2, 2);
    grid->addWidget(message_, 3, 0, 1, 2);
    grid->addWidget(close, 3, 2);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &TFindReplaceDialog::findNext);
    connect(replaceButton_, &QPushButton::clicked, this, &TFindReplaceDialog::replaceOne);
    connect(replaceAllButton_, &QPushButton::clicked, this, &TFindReplaceDialog::replaceAll);
    // Closing only hides the window, so the words and options are still there the next time
    // showFor() is called.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    grid->addWidget(wholeWords_, 3, 1);
    grid->addWidget(message_, 4, 0, 1, 3);
}

// One window serves both commands: finding alone hides the replace row and its buttons. It may be
// called while the window is already open, in which case it switches the mode and comes to the
// front.
void TFindReplaceDialog::showFor(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("Thay thế") : QStringLiteral("Tìm kiếm"));
    replace_->setVisible(replace);
    replaceLabel_->setVisible(replace);
    replaceButton_->setVisible(replace);
    replaceAllButton_->setVisible(replace);
    message_->clear();
    const QString selected = target_->selectedText();
    // The editor's selection becomes the search text unless it spans paragraphs, which a
    // single-line box cannot hold; then the previous text stays.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        find_->setText(selected);
    show();
    raise();
    find_->setFocus();
    find_->selectAll();
}

void TFindReplaceDialog::findNext()
{
    if (find_->text().isEmpty())
        return;
    if (target_->findNext(find_->text(), caseSensitive_->isChecked(), wholeWords_->isChecked()))
        message_->clear();
    else
        message_->setText(QStringLiteral("Không tìm thấy: ") + find_->text());
}

// Replaces first and searches afterwards. If the selection is not the search text,
// replaceSelection() changes nothing, so the first press just finds a match and the next press
// replaces it.
void TFindReplaceDialog::replaceOne()
{
    if (target_->isReadOnly() || find_->text().isEmpty())
        return;
    target_->replaceSelection(find_->text(), replace_->text(), caseSensitive_->isChecked());
    findNext();
}

void TFindReplaceDialog::replaceAll()
{
    if (find_->text().isEmpty())
        return;
    // There is no read-only test at this point; TFrameEditors::replaceAll() returns 0 for a
    // read-only document and the label then shows 0.
    const int n = target_->replaceAll(find_->text(), replace_->text(), caseSensitive_->isChecked(),
                                     wholeWords_->isChecked());
    message_->setText(QStringLiteral("Đã thay thế: %1").arg(n));
}

TTableSizePicker::TTableSizePicker(QWidget* parent) : QDialog(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TableSizePicker"));
    // Without tracking, move events would arrive only while a button is held, and the grid could
    // not follow the pointer.
    setMouseTracking(true);
    // Four pixels of border on either side and a caption strip below: 10 cells of 18 give 188 by
    // 208.
    setFixedSize(kColumns * kCell + 8, kRows * kCell + 28);
}

void TTableSizePicker::pick(int rows, int columns)
{
    rows_ = rows;
    columns_ = columns;
    accept();
}

void TTableSizePicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QRect cell(4 + c * kCell, 4 + r * kCell, kCell - 2, kCell - 2);
            p.fillRect(cell, r < rows_ && c < columns_ ? QColor(120, 160, 220) : QColor(Qt::white));
            p.setPen(QColor(150, 150, 150));
            p.drawRect(cell);
        }
    }
    p.setPen(palette().color(QPalette::WindowText));
    // Zero rows means the mouse has not been over the grid yet, so the caption shows the title in
    // place of a size.
    const QString text = rows_ > 0 ? QStringLiteral("%1 x %2").arg(rows_).arg(columns_) : QStringLiteral("Tạo bảng");
    p.drawText(QRect(0, kRows * kCell + 6, width(), 20), Qt::AlignCenter, text);
}

void TTableSizePicker::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The 4 is the border that paintEvent() leaves. At y = 40 this gives 36 / 18 + 1 = 3, the row
    // whose cell is drawn from y = 40. The clamp keeps a pointer on the border or caption within 1
    // to 10.
    rows_ = std::clamp((at.y() - 4) / kCell + 1, 1, kRows);
    columns_ = std::clamp((at.x() - 4) / kCell + 1, 1, kColumns);
    update();
}

void TTableSizePicker::mouseReleaseEvent(QMouseEvent* event)
{
    // The release position is taken as a move first, so a click picks the right cell even when no
    // move event came before it. Letting go outside the window cancels.
    mouseMoveEvent(event);
    if (rect().contains(event->position().toPoint()))
        accept();
    else
        reject();
}
