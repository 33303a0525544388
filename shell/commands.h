#pragma once
// The one command table of the main window: a row for every control of the
// ribbon, of its drop-down menus and of the title bar, with the control's
// caption, hint and image (as its form gives them) and its handler.
//
// Handlers come from three places, by the control's object name: the shell's
// own commands, the ribbon handlers of the page rows (shell/pages.h) and those
// of other modules. A control without a handler is disabled and its hint says
// so; it is never a silent no-op. A drop-down button has no handler of its own:
// it is enabled exactly while its menu holds an enabled entry.
//
// A few commands are the shell's step before the page's: the shell keeps a
// toggle's state and look, or hides the input-error window, and then runs the
// page's handler. Such a step (`setPreStep`) runs only when the control has a
// handler, and may end the command with platform::Abort.

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QObject;

namespace shell {

using CommandHandler = std::function<void()>;

// Runs a command of the window under the program's error guard, as one job of
// the status bar: the job's texts are timed from its own start and its last
// step text is cleared when it ends.
void runAsJob(const CommandHandler& command);

struct CommandRow {
    QString control;       // the object name
    QString caption;
    QString hint;          // as the form gives it (before "not yet" is added)
    int image = -1;
    CommandHandler handler;
    QPointer<QObject> object;
    bool dropDown = false; // a button that opens a menu
};

// The words added to the hint of a control that has no handler yet.
QString unavailableHint(const QString& hint);

class CommandTable {
public:
    CommandTable() = default;
    // Takes its connections away: the controls of a window that is gone run nothing.
    ~CommandTable();
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // Adds a row for each named button, tool button, combo box, line box,
    // check box and menu entry under `root` (menus of drop-down buttons too).
    void collect(QObject* root);
    // Gives `control` its handler. False when it has one already (a fault of
    // the caller: two modules claiming one control).
    bool setHandler(const QString& control, CommandHandler handler);
    void setPreStep(const QString& control, CommandHandler step);
    bool hasHandler(const QString& control) const;
    // Connects every row to its handler inside the command guard and enables
    // or disables it. Run once, after the handlers are in. A control that
    // another table bound before (a control of a module every window shares)
    // is taken over: one click runs one handler, never one for each window.
    void bind();
    // Runs a control's command as a click would (pre-step, then handler).
    bool run(const QString& control) const;

    const CommandRow* row(const QString& control) const;
    const std::vector<CommandRow>& rows() const { return rows_; }
    // The controls that were given a handler but have no row (misspelt names).
    QStringList orphanHandlers() const;

private:
    CommandHandler composed(const CommandRow& row) const;
    void refreshDropDowns();

    std::vector<CommandRow> rows_;
    QHash<QString, int> index_;
    QHash<QString, CommandHandler> handlers_;
    QHash<QString, CommandHandler> preSteps_;
    std::vector<std::pair<QPointer<QObject>, QMetaObject::Connection>> connections_;
};

} // namespace shell
