#include "instance_slot.h"

#include <QDir>
#include <QLockFile>

namespace shell {

int claimInstanceSlot(const QString& folder, std::unique_ptr<QLockFile>* held, int slots)
{
    if (folder.isEmpty() || !held || !QDir().mkpath(folder))
        return 0;
    for (int slot = 0; slot < slots; ++slot) {
        auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("brelko-%1.lock").arg(slot)));
        // A copy that died leaves its lock behind; QLockFile takes it over once
        // its process is gone, so a crash does not push every later window aside.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            *held = std::move(lock);
            return slot;
        }
    }
    return 0;
}

QPoint instanceOffset(int slot, int titleBar) { return QPoint(slot * titleBar, slot * titleBar); }

} // namespace shell
