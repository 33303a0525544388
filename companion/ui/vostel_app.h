#pragma once
// The life of Vostel: its main window and the message loop.

class QApplication;

namespace companion {
int runVostel(QApplication& app);
}
