/*
 * Draws a text document as a column of white pages on a desk and lets the user edit it in place.
 * The text item lets its base class handle keys, clicks and focus changes, then reports them by
 * signals, but hands a few Ctrl shortcuts over without handling them. The view sizes its scene
 * from the page size and page count whenever the layout reports a new size. Pages are stacked
 * without space between them, so page p, from 1, begins at (p - 1) times the page height;
 * painting, scrolling and the page lookup all rest on that.
 */
#include "page_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeskMargin = 20.0;   // grey border round the pages, layout units
}

TPageTextItem::TPageTextItem(QTextDocument* document)
{
    setDocument(document);
    // Text without a colour of its own is black on the white paper, whatever
    // the skin gives the windows' text (light grey in the dark skins).
    setDefaultTextColor(Qt::black);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setCursor(Qt::IBeamCursor);
}

void TPageTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const QTextDocument* doc = document();
    const QSizeF page = doc->pageSize();
    const int pages = std::max(1, doc->pageCount());
    if (page.height() > 0) {
        painter->save();
        for (int p = 0; p < pages; ++p) {
            const QRectF r(0, p * page.height(), page.width(), page.height());
            if (!r.intersects(option->exposedRect))
                continue;
            // The shadow goes down first, 3 units right and down, so that the white page covers
            // all but its right and bottom strips.
            painter->fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
            painter->fillRect(r, Qt::white);
        }
        painter->restore();
    }
    QStyleOptionGraphicsItem opt(*option);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);   // no focus frame round the text
    // The text has to come after the white paper, which would hide it, and before the gap bands,
    // which cut across the page edges.
    QGraphicsTextItem::paint(painter, &opt, widget);
    if (page.height() > 0 && pages > 1) {
        // The gap between pages, over the blank of the bottom and top margins.
        painter->save();
        const QColor desk = scene() ? scene()->backgroundBrush().color() : QColor(160, 160, 160);
        for (int p = 1; p < pages; ++p) {
            const double y = p * page.height();
            // The band takes no room in the layout: with pages 1000 high, the first one covers 996
            // to 1004, 4 units from each page. Text in a margin thinner than that would be painted
            // over.
            painter->fillRect(QRectF(-1, y - 4, page.width() + 5, 8), desk);
            painter->fillRect(QRectF(3, y + 4, page.width(), 3), QColor(0, 0, 0, 60));
        }
        painter->restore();
    }
}

void TPageTextItem::keyPressEvent(QKeyEvent* event)
{
    // The style keys need Ctrl among the modifiers, so Ctrl+Shift+B counts too, while redo
    // compares the exact set. Both return before the base class, so caretMoved is not sent from
    // here for them.
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        if (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U) {
            Q_EMIT styleKey(key);
            event->accept();
            return;
        }
        // Redo answers both keys the grids answer, whichever the desktop binds.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if ((key == Qt::Key_Y && mods == Qt::ControlModifier) ||
            (key == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
            Q_EMIT redoKey();
            event->accept();
            return;
        }
    }
    // The base class goes first so that a listener to caretMoved finds the caret at its new place.
    // The signal follows even a key that moved nothing.
    QGraphicsTextItem::keyPressEvent(event);
    Q_EMIT caretMoved();
}

void TPageTextItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mousePressEvent(event);
    Q_EMIT clicked();
    Q_EMIT caretMoved();
}

void TPageTextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseReleaseEvent(event);
    Q_EMIT caretMoved();
}

void TPageTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseMoveEvent(event);
}

void TPageTextItem::inputMethodEvent(QInputMethodEvent* event)
{
    QGraphicsTextItem::inputMethodEvent(event);
    Q_EMIT caretMoved();
}

void TPageTextItem::focusInEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusInEvent(event);
    Q_EMIT entered();
}

void TPageTextItem::focusOutEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusOutEvent(event);
    Q_EMIT left();
}

TPageView::TPageView(QTextDocument* document, QWidget* parent)
    : QGraphicsView(parent), document_(document), item_(new TPageTextItem(document))
{
    setObjectName(QStringLiteral("Editor"));
    setFrameShape(QFrame::NoFrame);
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(QColor(160, 160, 160));
    // The scene owns the item from here on, and the view owns the scene as its parent. The
    // document is only borrowed and must outlive the view.
    scene->addItem(item_);
    setScene(scene);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    scene->setFocusItem(item_);
    // This binds to the layout object the document has now, so the document must keep that layout
    // for the scene to follow its size.
    connect(document_->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { documentLayoutChanged(); });
    documentLayoutChanged();
}

void TPageView::documentLayoutChanged()
{
    const QSizeF page = document_->pageSize();
    const double height = page.height() > 0 ? std::max(1, document_->pageCount()) * page.height()
                                             : document_->size().height();
    // Three pages of 800 by 1000 give a rectangle from (-20, -20), 840 wide and 3040 high. Without
    // a page height the document's own height is used.
    scene()->setSceneRect(QRectF(-kDeskMargin, -kDeskMargin, page.width() + 2 * kDeskMargin,
                                 height + 2 * kDeskMargin));
    item_->update();
}

void TPageView::setDeskColor(const QColor& color)
{
    scene()->setBackgroundBrush(color);
    item_->update();
}

void TPageView::setZoom(int percent)
{
    percent = std::clamp(percent, 10, 1000);
    // Asking for 1500 when the zoom is already 1000 ends here as well, because the value is
    // clamped first; no signal is sent.
    if (percent == zoom_ && transform().m11() == percent / 100.0)
        return;
    zoom_ = percent;
    // The transform is replaced, not multiplied, so zooms do not pile up: 150 and then 200 gives a
    // scale of 2, not 3.
    setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
    Q_EMIT zoomChanged(zoom_);
}

void TPageView::scrollToPage(int page)
{
    const double h = document_->pageSize().height();
    if (h <= 0)
        return;
    // Where the page's top edge is now, in the viewport; a little desk stays above it.
    const int offset = mapFromScene(QPointF(0, (page - 1) * h)).y();
    // The offset is relative to the present scroll position, hence the sum: at 500, with the
    // page's top 300 pixels down, the bar goes to 792. The bar limits the value itself, so a last
    // page may stop lower in the view.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + offset - 8);
}

int TPageView::visiblePage() const
{
    const double h = document_->pageSize().height();
    if (h <= 0)
        return 1;
    const QPointF middle = mapToScene(viewport()->rect().center());
    // With pages 1000 high, a middle at 2500 gives floor(2.5) + 1 = 3. The clamp handles a middle
    // that lies on the desk above the first page or below the last.
    return std::clamp(int(std::floor(middle.y() / h)) + 1, 1, std::max(1, document_->pageCount()));
}

void TPageView::changeEvent(QEvent* event)
{
    QGraphicsView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Q_EMIT fontSet(font());
}

void TPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int step = event->angleDelta().y() > 0 ? 10 : -10;
        setZoom(zoom_ + step);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}
