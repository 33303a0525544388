#pragma once
// Files dropped on a window from the desktop or a file manager.

#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

// Makes `target` take dropped files. A drag that carries addresses is
// accepted; on the drop, `dropped` gets the local files among them, in the
// order dropped, once the drop has ended (a reader may then ask questions
// without holding the other program's drag). Lives as long as `target`.
void acceptFileDrops(QWidget* target, std::function<void(const QStringList& paths)> dropped);

} // namespace platform
