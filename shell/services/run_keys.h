#pragma once
// The tool windows that the run key F9 runs after the work pages (each page's
// own F9 entry is in its row of shell/pages.h).

#include <QString>
#include <functional>

namespace shell {

// Tool windows, in this order: "FCADtoKML", "FTransCoordinate",
// "FDiemSongTrung" (these three only while a drawing is in front),
// "FormXYHtoGPS", "FormBientapGPS". `canRun` tells that the window is shown
// and its run button enabled.
void registerRunKeyWindow(const QString& name, std::function<bool()> canRun, std::function<void()> run);
void unregisterRunKeyWindow(const QString& name);
// Runs every registered tool window that can run, in the order above.
void runToolWindows();

} // namespace shell
