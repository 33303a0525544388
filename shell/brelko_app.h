#pragma once
// The life of Brelko from start to exit: the splash, the main window and its
// forms, the message loop.

class QApplication;

namespace shell {
int runBrelko(QApplication& app);
}
