#pragma once
// How the program is put together. main() prepares the application and makes
// the main window; the window, while it is built, installs what its pages'
// shared commands run (the report editor's and the drawing module's file
// commands) and then checks that nothing it hands a command to was left
// empty. UI tests build the same window, so they drive the program as it
// ships; a test replaces a low service (the question box, a file dialog),
// never a step of the assembly.

#include "shell/services/document_commands.h"

#include <QStringList>

class QApplication;
class QWidget;
class TMainForm;

namespace shell {

// The application-wide steps before any window: the program's names and Qt's
// own texts in Vietnamese.
void prepareApplication(QApplication& app);

// The shared document commands as the program has them: the report editor's
// new, open, save and save-as, the drawing module's new, open, save, save-as
// and recent files, each on the frame it is given.
DocumentCommands programDocumentCommands();

// What is still empty in a built window, one line each ("Ghi tệp: reportSave"):
// the document commands, the pages' readers, runs, save questions and ribbon
// handlers, handlers given for controls the window does not have, and any
// control without a handler that is not disabled with its reason.
QStringList emptyHooks(const TMainForm& window);

// Every key bound twice where both bindings can take it at once (the window
// as it shows now): one line each, "Ctrl+S: SaveAction, SaveCad".
QStringList shortcutClashes(const QWidget& window);

} // namespace shell
