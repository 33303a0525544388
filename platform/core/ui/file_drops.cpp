#include "file_drops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace platform {
namespace {

bool hasLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// Watches every widget of the program: a drag of files onto the target or
// anything inside its window (an editor, a grid, a drawing that would take
// the drop as text of its own) is the window's. Other drags inside go on to
// the widget under the pointer; on the target itself they are refused.
class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* target, std::function<void(const QStringList&)> dropped)
        : QObject(target), target_(target), dropped_(std::move(dropped))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        const bool onTarget = widget == target_;
        if (!onTarget && widget->window() != target_)
            return QObject::eventFilter(watched, event);
        auto* drag = static_cast<QDropEvent*>(event);
        if (!hasLocalFile(drag->mimeData())) {
            if (onTarget && type == QEvent::DragEnter)
                return true; // refused: no files
            return QObject::eventFilter(watched, event);
        }
        if (type == QEvent::Drop) {
            QStringList paths;
            for (const QUrl& url : drag->mimeData()->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            drag->acceptProposedAction();
            QTimer::singleShot(0, this, [this, paths] { dropped_(paths); });
            return true;
        }
        drag->acceptProposedAction();
        return true;
    }

private:
    QWidget* target_;
    std::function<void(const QStringList&)> dropped_;
};

} // namespace

void acceptFileDrops(QWidget* target, std::function<void(const QStringList& paths)> dropped)
{
    target->setAcceptDrops(true);
    auto* filter = new FileDropFilter(target, std::move(dropped));
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(filter);
    else
        target->installEventFilter(filter);
}

} // namespace platform
