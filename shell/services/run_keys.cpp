/*
 * Keeps tool windows in a map by name, each with a test and an action, and runs them in a fixed
 * order instead of the map's alphabetical one.
 */
#include "run_keys.h"

#include "result_tabs.h"

#include <map>

namespace shell {
namespace {

struct RunKeyWindow {
    std::function<bool()> canRun;
    std::function<void()> run;
};

std::map<QString, RunKeyWindow>& runKeyWindows()
{
    static std::map<QString, RunKeyWindow> map;
    return map;
}

} // namespace

void registerRunKeyWindow(const QString& name, std::function<bool()> canRun, std::function<void()> run)
{
    // Registering a name again replaces its earlier entry.
    runKeyWindows()[name] = {std::move(canRun), std::move(run)};
}

void unregisterRunKeyWindow(const QString& name) { runKeyWindows().erase(name); }

void runToolWindows()
{
    static const char* order[] = {"FCADtoKML", "FTransCoordinate", "FDiemSongTrung", "FormXYHtoGPS", "FormBientapGPS"};
    for (int i = 0; i < 5; ++i) {
        auto it = runKeyWindows().find(QString::fromLatin1(order[i]));
        if (it == runKeyWindows().end())
            continue;
        // Indexes 0 to 2 are the tools that need a drawing; the test is repeated each turn because
        // an earlier run may change the drawing in front.
        if (i < 3 && !ActiveDrawingFrame)
            continue;
        // A copy, so that run() may unregister its own window without destroying the function
        // being executed.
        const RunKeyWindow w = it->second;
        if (w.canRun && w.canRun() && w.run)
            w.run();
    }
}

} // namespace shell
