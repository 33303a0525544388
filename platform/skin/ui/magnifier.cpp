/*
 * Shows a frameless window beside the mouse with an enlarged picture of the screen around it.
 * start() installs an application-wide event filter and a 40 ms timer; each tick follow() grabs a
 * square of screen, which paintEvent() stretches over the window under a cross. A mouse press or
 * Escape hides the window, and hideEvent() undoes what start() set up.
 */
#include "magnifier.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace platform::skin {

Magnifier::Magnifier(QWidget* parent, int factor)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), timer_(new QTimer(this)),
      factor_(std::max(2, factor))
{
    setObjectName(QStringLiteral("sMagnifier1"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(220, 220);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, &Magnifier::follow);
}

void Magnifier::start()
{
    qApp->installEventFilter(this);
    follow();
    show();
    timer_->start();
}

void Magnifier::follow()
{
    const QPoint at = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return;
    // With factor 4, 220 / 4 = 55 screen pixels fill the window's width.
    const int side = width() / factor_;
    // The grab counts from the screen's own corner: on a screen starting at x = 1920, a mouse at
    // 2000 gives 80.
    const QPoint local = at - screen->geometry().topLeft();
    view_ = screen->grabWindow(0, local.x() - side / 2, local.y() - side / 2, side, side);
    // Beside the mouse, so the window is not in its own picture.
    move(at + QPoint(24, 24));
    update();
}

void Magnifier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!view_.isNull())
        p.drawPixmap(rect(), view_);
    p.setPen(palette().windowText().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QPoint c = rect().center();
    p.drawLine(c - QPoint(6, 0), c + QPoint(6, 0));
    p.drawLine(c - QPoint(0, 6), c + QPoint(0, 6));
}

bool Magnifier::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)) {
        hide();
        // Swallowed, so the closing click or key does not also act on what lies beneath.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Magnifier::hideEvent(QHideEvent* event)
{
    timer_->stop();
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

} // namespace platform::skin
