#pragma once
// What the readers need of the input-error window: show a faulty data file at
// its bad line. The window (TLog, the global `Log`) implements it; tests
// install a recorder. Readers call it through inputErrorWindow().

#include <QString>
#include <QStringList>

class InputErrorWindow {
public:
    virtual ~InputErrorWindow() = default;
    // Opens `fileName` in the editor, scrolls to `line` (1-based) and marks it
    // with `marker` (for example "Sai số liệu tại dòng: 15"). Modal: wait until
    // the window is closed.
    virtual void showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal) = 0;
    // Adds messages to the message pane.
    virtual void addMessages(const QStringList& messages) = 0;
};

// The installed window; null until the main window installs its own.
InputErrorWindow* inputErrorWindow();
InputErrorWindow* installInputErrorWindow(InputErrorWindow* window);
