#include "file_drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace platform {
namespace {

class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* target, std::function<void(const QStringList&)> dropped)
        : QObject(target), dropped_(std::move(dropped))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter) {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (enter->mimeData()->hasUrls())
                enter->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            drop->acceptProposedAction();
            QTimer::singleShot(0, this, [this, paths] { dropped_(paths); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QStringList&)> dropped_;
};

} // namespace

void acceptFileDrops(QWidget* target, std::function<void(const QStringList& paths)> dropped)
{
    target->setAcceptDrops(true);
    target->installEventFilter(new FileDropFilter(target, std::move(dropped)));
}

} // namespace platform
