#pragma once
// Which copy of the program this is, among those running for the same user:
// a second copy opens its window a title bar lower and to the right of the
// first, so that it never hides exactly behind it.

#include <QPoint>
#include <QString>

#include <memory>

class QLockFile;

namespace shell {

// Claims the lowest free slot of `slots` in `folder` (one lock file each) and
// keeps it in `held` while the copy runs. 0 for the first copy; 0 also when
// `folder` is empty or cannot hold the lock files.
int claimInstanceSlot(const QString& folder, std::unique_ptr<QLockFile>* held, int slots = 8);

// The window's shift for a slot: one title bar down and right per copy.
QPoint instanceOffset(int slot, int titleBar = 30);

} // namespace shell
