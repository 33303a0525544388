#include "window_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

QMargins windowFrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    // Not yet framed: a title bar of the usual height and thin rims.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {4, std::max(title, 24) + 4, 4, 4};
}

void fitWindowInto(QWidget* window, const QRect& area)
{
    if (!window || !area.isValid())
        return;
    const QMargins frame = windowFrameMargins(window);
    const QRect room = area.marginsRemoved(frame);
    QSize size = window->size();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (size.width() > room.width())
        size.setWidth(std::max(room.width(), least.width()));
    if (size.height() > room.height())
        size.setHeight(std::max(room.height(), least.height()));
    if (size != window->size())
        window->resize(size);
    // move() places a framed window by its frame, one not yet framed by its
    // client area (room for the frame to come is kept all the same).
    const bool framed = window->frameGeometry() != window->geometry();
    const QPoint offset = framed ? QPoint(frame.left(), frame.top()) : QPoint();
    QPoint at = window->geometry().topLeft();   // the client area's top-left
    at.setX(std::min(at.x(), room.right() + 1 - size.width()));
    at.setY(std::min(at.y(), room.bottom() + 1 - size.height()));
    at.setX(std::max(at.x(), room.left()));
    at.setY(std::max(at.y(), room.top()));
    if (at != window->geometry().topLeft())
        window->move(at - offset);
}

namespace {

bool fitted(const QWidget* w)
{
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
        || w->windowType() == Qt::SplashScreen || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    return qobject_cast<const QDialog*>(w) || w->windowType() == Qt::Tool || w->windowType() == Qt::Dialog;
}

class OnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (fitted(w)) {
                // After the dialog's own placement, which runs in its showEvent.
                QPointer<QWidget> window = w;
                QTimer::singleShot(0, w, [window] {
                    if (window && window->isVisible())
                        if (QScreen* s = window->screen())
                            fitWindowInto(window, s->availableGeometry());
                });
            }
        }
        return false;
    }
};

} // namespace

void keepWindowsOnScreen()
{
    static QPointer<OnScreen> installed;
    if (installed || !qApp)
        return;
    installed = new OnScreen(qApp);
    qApp->installEventFilter(installed);
}

} // namespace platform
