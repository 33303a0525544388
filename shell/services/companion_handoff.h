#pragma once
// Handing a drawing to the companion program Vostel: a one-line hint file
// beside the drawing names the page to show ("1" drawing to KML, "2" drawing
// transformation), and Vostel starts in the drawing's folder with the bare
// file name as its one argument. Nothing comes back.

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// The companion beside the program.
QString companionProgramPath();

// Starts the companion for `drawing` on page `page` (1 or 2): checks that the
// companion is there (else says so and writes nothing), writes the hint file,
// starts the companion once and tells the user when it could not start.
// Every sender (the menu commands, a drawing that could not be opened) calls
// this once per drawing. True when the companion was started.
bool StartCompanion(const QString& drawing, int page);

// The menu commands: the drawing in front when its file exists, else one
// chosen in the open dialog (Cancel: nothing happens).
bool HandOffToCompanion(int page);

// How the companion is started and how a drawing is chosen; tests replace them.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                          const QString& workingFolder)>;
void setProgramStarter(ProgramStarter starter);
void setDrawingChooser(std::function<QString()> chooser);

} // namespace shell
