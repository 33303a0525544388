#pragma once
// Starting the web engine that shows the map page and the web page tab.
//
// The engine runs its pages in helper processes. Two of its defaults fail on
// the machines the program runs on: its sandbox refuses to start under the
// root account (as the program runs in CI), and without a GPU device its
// GPU process keeps failing. The program turns each off only when that is the
// case; a missing display, a switched-off engine or a helper that is not
// installed is said in a status text, and the callers fall back to views of
// their own.

#include <QString>

namespace webmap_ui {

// Sets the engine's switches for this machine; call before the application
// object is made (it is also done, once, by the first view).
void prepareWebEngine();
// Why no web engine view can be made here; empty when one can.
QString webEngineUnavailableReason();

} // namespace webmap_ui
