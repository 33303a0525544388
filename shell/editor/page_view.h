#pragma once
// The page view of the report editor: the document laid out on its paper,
// page under page on a grey desk, zoomed by the view's scale, edited in place.

#include <QGraphicsTextItem>
#include <QGraphicsView>

class QTextDocument;

// The document's text, drawn on white pages with a gap band between them.
class TPageTextItem : public QGraphicsTextItem {
    Q_OBJECT
public:
    explicit TPageTextItem(QTextDocument* document);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

Q_SIGNALS:
    // The caret moved or the text changed under it (keys, clicks, input).
    void caretMoved();
    void clicked();
    // Ctrl+B, Ctrl+I, Ctrl+U: the frame toggles the style; the key is consumed.
    void styleKey(int key);
    // Ctrl+Y or Ctrl+Shift+Z: the frame redoes; the key is consumed.
    void redoKey();
    void entered();
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TPageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit TPageView(QTextDocument* document, QWidget* parent = nullptr);

    TPageTextItem* textItem() const { return item_; }
    // Zoom in percent (10 to 1000).
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    // Scrolls so that the top of page `page` (from 1) is at the top of the view.
    void scrollToPage(int page);
    // The page (from 1) at the middle of the view.
    int visiblePage() const;
    // Re-reads the document's size after a load or a page change.
    void documentLayoutChanged();
    void setDeskColor(const QColor& color);

Q_SIGNALS:
    void zoomChanged(int percent);
    // The view's font was set (QWidget::setFont): the frame makes it the
    // document's writing font.
    void fontSet(const QFont& font);

protected:
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QTextDocument* document_;
    TPageTextItem* item_;
    int zoom_ = 100;
};
