#include "window_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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

constexpr char kScrolled[] = "contentsScrolled";

// A row of buttons: a button box, or a layout of buttons, spacers and labels only.
bool buttonRow(QLayoutItem* item)
{
    if (!item)
        return false;
    if (QWidget* w = item->widget())
        return qobject_cast<QDialogButtonBox*>(w) != nullptr;
    QLayout* l = item->layout();
    if (!l)
        return false;
    bool button = false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        if (it->spacerItem())
            continue;
        QWidget* w = it->widget();
        if (!w) {
            if (!buttonRow(it))
                return false;
            button = true;
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QDialogButtonBox*>(w)) {
            button = true;
        } else if (!qobject_cast<QLabel*>(w)) {
            return false;
        }
    }
    return button;
}

// Takes the row of buttons at the foot of `layout` out of it: the last item
// of a vertical box, or the one item of a grid's last row; or the column of
// buttons at the right end of a horizontal box (`beside` then says so).
QLayoutItem* takeButtonRow(QLayout* layout, bool& beside)
{
    // A form whose controls stand on one body widget: the row is the body's.
    if (layout->count() == 1)
        if (QWidget* body = layout->itemAt(0)->widget())
            if (body->layout() && !qobject_cast<QAbstractScrollArea*>(body))
                return takeButtonRow(body->layout(), beside);
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        if ((box->direction() != QBoxLayout::TopToBottom && box->direction() != QBoxLayout::LeftToRight)
            || box->count() < 2)
            return nullptr;
        beside = box->direction() == QBoxLayout::LeftToRight;
        int last = box->count() - 1;
        while (last > 0 && box->itemAt(last)->spacerItem())
            --last;
        return buttonRow(box->itemAt(last)) ? box->takeAt(last) : nullptr;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int found = -1;
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (row + rows == grid->rowCount() && !grid->itemAt(i)->spacerItem()) {
                if (found >= 0 || row == 0)
                    return nullptr;  // more than the row of buttons down there
                found = i;
            }
        }
        return found >= 0 && buttonRow(grid->itemAt(found)) ? grid->takeAt(found) : nullptr;
    }
    return nullptr;
}

bool keepsItsContents(const QWidget* w)
{
    return qobject_cast<const QMainWindow*>(w) || qobject_cast<const QMessageBox*>(w)
        || qobject_cast<const QFileDialog*>(w) || qobject_cast<const QInputDialog*>(w)
        || qobject_cast<const QProgressDialog*>(w);
}

// The contents of `window` moved into a scroll area, the row of buttons below it.
void scrollContents(QWidget* window)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContents"));
    QWidget* buttons = nullptr;
    const QSize designed = window->size();
    QMargins margins(9, 9, 9, 9);
    bool besideContents = false;
    if (QLayout* old = window->layout()) {
        margins = old->contentsMargins();
        bool beside = false;
        QLayoutItem* row = takeButtonRow(old, beside);
        besideContents = row && beside;
        content->setLayout(old);   // takes the layout and its widgets from the window
        if (row) {
            buttons = new QWidget;
            buttons->setObjectName(QStringLiteral("ScrolledButtons"));
            auto* l = new QVBoxLayout(buttons);
            const int gap = old->spacing() > 0 ? old->spacing() : 6;
            if (beside)
                l->setContentsMargins(gap, margins.top(), margins.right(), margins.bottom());
            else
                l->setContentsMargins(margins.left(), gap, margins.right(), margins.bottom());
            if (QLayout* sub = row->layout()) {
                // the item is the layout itself
                sub->setParent(nullptr);
                l->addLayout(sub);
            } else {
                if (QWidget* w = row->widget())
                    l->addWidget(w);
                delete row;
            }
        }
    } else {
        // A form of placed controls: they keep their places on a page of the form's size.
        for (QObject* o : window->children())
            if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow()) {
                auto* w = static_cast<QWidget*>(o);
                const bool hidden = w->isHidden();
                w->setParent(content);
                w->setVisible(!hidden);
            }
        content->setMinimumSize(designed.expandedTo(window->minimumSize()));
    }
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("ScrolledArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    QBoxLayout* outer = besideContents ? static_cast<QBoxLayout*>(new QHBoxLayout(window)) : new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(area, 1);
    if (buttons)
        outer->addWidget(buttons);
    content->show();
    area->show();
    if (buttons)
        buttons->show();
    outer->activate();
    window->setProperty(kScrolled, true);
}

bool fitted(const QWidget* w)
{
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
        || w->windowType() == Qt::SplashScreen || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    if (qobject_cast<const QDialog*>(w) || w->windowType() == Qt::Tool || w->windowType() == Qt::Dialog)
        return true;
    // A tool window made a window of its own; the main windows place themselves.
    return w->windowType() == Qt::Window && !qobject_cast<const QMainWindow*>(w);
}

} // namespace

bool fitWindowContentsInto(QWidget* window, const QRect& area)
{
    if (!window || !area.isValid())
        return false;
    bool scrolled = false;
    if (!window->property(kScrolled).toBool() && !keepsItsContents(window)) {
        const QSize room = area.marginsRemoved(windowFrameMargins(window)).size();
        // A form of placed controls needs its whole size, one with a layout its minimum.
        const QSize need = window->layout() ? window->minimumSize().expandedTo(window->minimumSizeHint())
                                            : window->size().expandedTo(window->minimumSize());
        if (need.width() > room.width() || need.height() > room.height()) {
            // Room for the whole contents where the screen has it, a scroll bar where it has not.
            const QSize whole = window->size().expandedTo(window->sizeHint());
            scrollContents(window);
            const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window) + 2;
            QSize size = whole;
            if (size.height() > room.height())
                size.rwidth() += bar;
            if (size.width() > room.width())
                size.rheight() += bar;
            window->resize(size.boundedTo(room));
            scrolled = true;
        }
    }
    fitWindowInto(window, area);
    return scrolled;
}

namespace {

class OnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (fitted(w)) {
                // The contents first, while the window comes up: no flash of a cut form.
                if (QScreen* s = w->screen())
                    fitWindowContentsInto(w, s->availableGeometry());
                // After the dialog's own placement, which runs in its showEvent.
                QPointer<QWidget> window = w;
                QTimer::singleShot(0, w, [window] {
                    if (window && window->isVisible())
                        if (QScreen* s = window->screen())
                            fitWindowContentsInto(window, s->availableGeometry());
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
