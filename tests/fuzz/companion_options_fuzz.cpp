// Vostel's viewer options file ("Settings.ini", section "General") over any
// bytes, read by the window as it reads it at start: each value read or its
// default kept, never a crash. The window is made once for the run.
#include "companion/ui/fmain.h"
#include "tests/fuzz/fuzz_support.h"

#include <QApplication>

namespace {

TFMain* window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    window = new TFMain;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    window->Shx = {};
    window->readViewerOptions(fuzz_support::inputFile(data, size, QStringLiteral("Settings.ini")));
    return 0;
}
