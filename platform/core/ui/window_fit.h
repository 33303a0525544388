#pragma once
// Dialogs and tool windows that open within the screen they open on: one
// taller or wider than the screen's free area is made as small as its
// contents allow and moved so that its title bar and its top-left corner
// are on the screen, whatever size the user's screen and scale leave.

#include <QRect>

class QWidget;

namespace platform {

// The frame (title bar and rims) the window system adds around `window`:
// what frameGeometry() says once the window is shown, else a usual title
// bar and rims.
QMargins windowFrameMargins(const QWidget* window);

// `window` (a top-level widget) fitted into `area`, frame included: made
// smaller where it is larger than the area and its minimum allows, then
// moved wholly inside, or to the area's top-left corner when even its
// minimum is larger.
void fitWindowInto(QWidget* window, const QRect& area);

// Puts the contents of `window` into a scroll area when even their minimum
// is larger than `area` (frame included), with its row of buttons below the
// scroll area where the form has one at its foot, so the buttons stay in
// sight; then fits the window as fitWindowInto() does. A window whose
// contents fit, a main window and Qt's own message and file dialogs keep
// their contents as they are. True when the contents were put in a scroll
// area (once for a window: later calls only fit it).
bool fitWindowContentsInto(QWidget* window, const QRect& area);

// Fits every dialog and tool window of the program into its screen's free
// area each time it is shown, with its contents scrolled where they cannot
// fit (once; later calls do nothing).
void keepWindowsOnScreen();

} // namespace platform
