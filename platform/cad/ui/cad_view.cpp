/*
 * Shows the controller's drawing in a widget and turns mouse and keyboard input into controller
 * calls, selections and view changes. The drawing is rendered into a cached image, and a light
 * overlay (rubber lines, selection frame, snap marker, pick box) is painted over it on each
 * repaint. Whatever changes the drawing or the view must go through regen(), which drops the
 * cache; the next paint rebuilds it. Changes to the overlay alone need only update(), which keeps
 * mouse moves cheap. The viewport belongs to the controller, and the handlers here modify it in
 * place.
 */
#include "cad_view.h"

#include "platform/cad/ui/cad_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace platform::cad {

// Maps Ctrl+Z to undo, and Ctrl+Y or Ctrl+Shift+Z to redo; 0 means neither. Control, Shift and Alt
// must match exactly, so Ctrl+Alt+Z is not undo, while other modifiers, such as the keypad flag,
// are masked out first.
int undoRedoKey(const QKeyEvent* k)
{
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Z && m == Qt::ControlModifier)
        return CmdUndo;
    if ((k->key() == Qt::Key_Y && m == Qt::ControlModifier) || (k->key() == Qt::Key_Z && m == (Qt::ControlModifier | Qt::ShiftModifier)))
        return CmdRedo;
    return 0;
}

CadView::CadView(CadController* controller, QWidget* parent) : QWidget(parent), ctl_(controller)
{
    CadRenderer::useDrawnTextMetrics();
    // Without tracking, Qt sends moves only while a button is held, and the rubber lines and pick
    // box would not follow a free cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMinimumSize(100, 100);
    connect(ctl_, &CadController::documentChanged, this, &CadView::regen);
    connect(ctl_, &CadController::viewChanged, this, &CadView::regen);
    // A new prompt changes no drawn entity, so the cached picture stays and only the overlay is
    // redrawn.
    connect(ctl_, &CadController::promptChanged, this, [this] { update(); });
}

void CadView::regen()
{
    cacheValid_ = false;
    update();
}

// Rebuilds the cached picture when it was invalidated or no longer has the widget's size;
// otherwise returns at once. OnRegen is emitted at the start and the end of a rebuild, never when
// the cache is reused.
void CadView::ensureCache()
{
    if (cacheValid_ && cache_.size() == size())
        return;
    QElapsedTimer t;
    t.start();
    Q_EMIT OnRegen(0, 0, 0);
    // A negative page index, or one with no page behind it, falls back to the model.
    const PaperLayout* page = ctl_->shownPage() >= 0 ? ctl_->document()->page(ctl_->shownPage()) : nullptr;
    if (page) {
        // a paper page: the sheet on a grey desk, its windows onto the model at their scales
        const CadViewport& v = ctl_->viewport();
        if (cache_.size() != QSize(v.width, v.height) || cache_.format() != QImage::Format_ARGB32_Premultiplied)
            cache_ = QImage(std::max(1, v.width), std::max(1, v.height), QImage::Format_ARGB32_Premultiplied);
        cache_.fill(options_.background.lightness() > 128 ? QColor(160, 160, 160) : QColor(64, 64, 64));
        double left, top, right, bottom;
        // Drawing y grows upwards and screen y downwards, so the sheet's top left corner is (0,
        // paperHeight), not the origin.
        v.toScreen(0, page->paperHeight, &left, &top);
        v.toScreen(page->paperWidth, 0, &right, &bottom);
        QPainter p(&cache_);
        // The sheet's shadow, 3 pixels down and right; it must come before the page, which then
        // covers all but its edge.
        p.fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)).translated(3, 3), QColor(0, 0, 0, 70));
        paintPage(p, *ctl_->document(), *page, QRectF(QPointF(left, top), QPointF(right, bottom)));
        // Pages give no entity counts, so the figures of an earlier model render are cleared.
        stats_ = {};
    } else {
        stats_ = CadRenderer::render(cache_, ctl_->shownDocument(), ctl_->viewport(), options_);
    }
    renderMs_ = double(t.nsecsElapsed()) / 1e6;
    Q_EMIT OnRegen(1, 100, stats_.drawn + stats_.dots);
    // The end step: listeners clear their progress text.
    Q_EMIT OnRegen(2, 100, stats_.drawn + stats_.dots);
    cacheValid_ = true;
}

void CadView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (panning_) {
        // the last picture follows the hand; the redraw waits for the release
        p.fillRect(rect(), options_.background);
        p.drawImage(panOffset_, cache_);
    } else {
        ensureCache();
        p.drawImage(0, 0, cache_);
    }
    drawOverlay(p);
}

// Draws what changes with the cursor, in screen pixels over the cached picture. Pens of width 0
// stay one pixel wide at any zoom.
void CadView::drawOverlay(QPainter& p)
{
    const CadViewport& v = ctl_->viewport();
    auto px = [&](const Point3& q) {
        double x, y;
        v.toScreen(q.x, q.y, &x, &y);
        return QPointF(x, y);
    };
    const QColor ink = options_.background.lightness() > 128 ? Qt::black : Qt::white;
    // rubber lines of the running command
    const int cmd = ctl_->currentCommand();
    const auto& pts = ctl_->points();
    QPen rubber(ink, 0, Qt::DashLine);
    p.setPen(rubber);
    p.setBrush(Qt::NoBrush);
    // the controller's cursor: moved by the mouse, or by a driving program
    const QPointF cur = px(ctl_->cursor());
    if (!pts.empty()) {
        const QPointF last = px(pts.back());
        if (cmd == CmdWindowSelect || cmd == CmdZoomWindow || cmd == CmdRectangle) {
            // The second corner left of the first means a crossing window; only window selection
            // shows it in dashed green, while zoom and rectangle keep the solid blue frame.
            const bool crossing = cur.x() < last.x();
            QPen frame(crossing && cmd == CmdWindowSelect ? QColor(80, 220, 80) : QColor(80, 160, 255), 0,
                       crossing && cmd == CmdWindowSelect ? Qt::DashLine : Qt::SolidLine);
            p.setPen(frame);
            p.drawRect(QRectF(last, cur).normalized());
        } else if (cmd == CmdPolyline || cmd == CmdMeasureArea) {
            QPolygonF poly;
            for (const Point3& q : pts) poly << px(q);
            poly << cur;
            p.drawPolyline(poly);
        } else if (cmd == CmdCircleRadius || cmd == CmdCircleDiameter) {
            // The radius is measured in pixels from the last point: a cursor 30 right and 40 down
            // gives 50, or 25 when the distance is taken as the diameter.
            const double r = std::hypot(cur.x() - last.x(), cur.y() - last.y()) / (cmd == CmdCircleDiameter ? 2 : 1);
            p.drawEllipse(last, r, r);
        } else {
            p.drawLine(last, cur);
        }
    }
    if (dragging_) {
        const bool crossing = dragTo_.x() < dragFrom_.x();
        p.setPen(QPen(crossing ? QColor(80, 220, 80) : QColor(80, 160, 255), 0, crossing ? Qt::DashLine : Qt::SolidLine));
        p.drawRect(QRect(dragFrom_, dragTo_).normalized());
    }
    if (ctl_->hasSnapMarker()) {
        const QPointF s = px(ctl_->snapMarkerPoint());
        p.setPen(QPen(QColor(255, 220, 0), 2));
        p.drawRect(QRectF(s - QPointF(5, 5), QSizeF(10, 10)));
    }
    // the pick box at the cursor
    const double h = ctl_->pickTolerance() * v.scale;
    p.setPen(QPen(ink, 0));
    p.drawRect(QRectF(cur - QPointF(h, h), QSizeF(2 * h, 2 * h)));
}

void CadView::resizeEvent(QResizeEvent*)
{
    // The shared viewport must follow the widget's size, since the page image is sized from it.
    CadViewport& v = ctl_->viewport();
    v.width = width();
    v.height = height();
    cacheValid_ = false;
}

void CadView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = pos;
        panOffset_ = {};
        return;
    }
    if (e->button() == Qt::RightButton) {
        ctl_->rbDown();
        update();
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // A running command takes the click as its input, so picking and window selection happen only
    // when none runs.
    if (ctl_->currentCommand() != 0) {
        ctl_->lbDownScreen(pos.x(), pos.y());
        update();
        return;
    }
    // no command: pick, or start a selection window on empty ground (in plan view)
    if (ctl_->in3d())
        return;
    double x, y;
    ctl_->viewport().toDrawing(pos.x(), pos.y(), &x, &y);
    const EntityId id = ctl_->document()->pick(x, y, ctl_->pickTolerance());
    if (id) {
        // Shift keeps the earlier selection and adds to it.
        if (!(e->modifiers() & Qt::ShiftModifier)) ctl_->document()->SelClear();
        ctl_->document()->SelectEntity(id, true);
        regen();
    } else {
        dragging_ = true;
        // Both corners start at the click, so a release without any move measures 0 and counts as
        // a plain click.
        dragFrom_ = dragTo_ = pos;
    }
}

void CadView::mouseMoveEvent(QMouseEvent* e)
{
    mouse_ = e->position().toPoint();
    // While panning, the controller hears of no moves; the viewport has not shifted yet, so
    // positions would not match the displaced picture.
    if (panning_) {
        panOffset_ = mouse_ - panFrom_;
        update();
        return;
    }
    if (dragging_)
        dragTo_ = mouse_;
    ctl_->mouseMoveScreen(mouse_.x(), mouse_.y(), int(e->buttons()), int(e->modifiers()));
    update();
}

void CadView::mouseReleaseEvent(QMouseEvent* e)
{
    if (panning_ && e->button() == Qt::MiddleButton) {
        panning_ = false;
        CadViewport& v = ctl_->viewport();
        // Pixels become drawing units, with y reversed: an offset of (50, -20) at scale 2 pans by
        // (25, 10). The viewport changes only here, once per pan.
        v.panBy(panOffset_.x() / v.scale, -panOffset_.y() / v.scale);
        regen();
        return;
    }
    if (dragging_ && e->button() == Qt::LeftButton) {
        dragging_ = false;
        // Up to 3 pixels, counted as |dx| + |dy|, is taken as a click on empty ground: (2, 1)
        // clears the selection, (2, 2) selects by window.
        if ((dragTo_ - dragFrom_).manhattanLength() > 3) {
            Box w;
            double x, y;
            ctl_->viewport().toDrawing(dragFrom_.x(), dragFrom_.y(), &x, &y);
            w.add(x, y);
            ctl_->viewport().toDrawing(dragTo_.x(), dragTo_.y(), &x, &y);
            w.add(x, y);
            if (!(e->modifiers() & Qt::ShiftModifier)) ctl_->document()->SelClear();
            // Dragging right to left asks for a crossing selection, the same test that turns the
            // frame green and dashed.
            for (EntityId id : ctl_->document()->selectWindow(w, dragTo_.x() < dragFrom_.x()))
                ctl_->document()->SelectEntity(id, true);
        } else {
            ctl_->document()->SelClear();
        }
        regen();
    }
}

void CadView::wheelEvent(QWheelEvent* e)
{
    // A usual wheel notch reports 120, and each step zooms by 1.25: two notches give 1.5625, one
    // notch back gives 0.8. Finer devices give fractions of a step.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    double x, y;
    const QPointF pos = e->position();
    // The drawing point under the cursor is taken before the zoom and serves as its centre.
    ctl_->viewport().toDrawing(pos.x(), pos.y(), &x, &y);
    ctl_->viewport().zoomAbout(std::pow(1.25, steps), x, y);
    regen();
}

// Fixed keys come first, then undo and redo, then typing for the command line. Space has to be
// caught in the switch, or it would count as a printable character further down.
void CadView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        ctl_->escape();
        regen();
        return;
    case Qt::Key_Delete:
        if (ctl_->document()->SelCount() > 0) ctl_->Execute(CmdErase);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // as on the command line: ends the running command, or repeats the last one
        ctl_->enterText(QString());
        update();
        return;
    default:
        break;
    }
    if (const int c = undoRedoKey(e)) {
        ctl_->Execute(c);
        regen();
        return;
    }
    // A point, a value or a command typed over the drawing is the command
    // line's: the first character takes the typing there.
    const QString text = e->text();
    // Characters typed with Ctrl, Alt or Meta are left to the base class, as are all keys when
    // there is no command line.
    if (ctl_->hasCommandLine() && !text.isEmpty() && text.at(0).isPrint()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        Q_EMIT ctl_->typedForCommandLine(text);
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace platform::cad
