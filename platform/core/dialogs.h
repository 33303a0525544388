#pragma once
// Message boxes and questions. Everything below the UI asks through the one
// installed Dialogs; the program installs Qt message boxes, tests install
// ScriptedDialogs, which answers from a queue and records what was asked.

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace platform {

enum class DialogIcon { None, Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows `text` (plain text, never markup) under `caption` and returns the
    // button the user chose. Closing the box counts as Cancel, or as No when
    // the box has no Cancel.
    virtual DialogAnswer ask(const QString& caption, const QString& text,
                             DialogButtons buttons, DialogIcon icon) = 0;
    // The same, with the button that Enter presses: `preselected`, one of
    // the box's buttons. A question whose Yes deletes or overwrites files
    // preselects No. Without an override of its own a Dialogs asks as ask().
    virtual DialogAnswer askPreselected(const QString& caption, const QString& text, DialogButtons buttons,
                                        DialogIcon icon, DialogAnswer preselected)
    {
        (void)preselected;
        return ask(caption, text, buttons, icon);
    }

    // The installed implementation (the window host's question step,
    // run_host.h). Before anything is installed, a silent one answers every
    // box with its default (OK, No, Cancel).
    static Dialogs& current();
    // Installs `dialogs` (not owned) and returns the one it replaces.
    static Dialogs* install(Dialogs* dialogs);
};

// Shorthands over Dialogs::current().
void showMessage(const QString& caption, const QString& text, DialogIcon icon = DialogIcon::Information);
void showError(const QString& caption, const QString& text);
DialogAnswer askQuestion(const QString& caption, const QString& text,
                         DialogButtons buttons = DialogButtons::YesNo);
bool askYesNo(const QString& caption, const QString& text);

// The answer a box gets when nobody chooses: OK for OK boxes, Cancel where
// there is a Cancel button, else No.
DialogAnswer defaultAnswer(DialogButtons buttons);

struct AskedDialog {
    QString caption;
    QString text;
    DialogButtons buttons;
    DialogIcon icon;
    DialogAnswer answer;
    // The button Enter presses, when the question named one.
    std::optional<DialogAnswer> preselected = std::nullopt;
};

// Answers from a queue, in order, and records every box. When the queue is
// empty a box gets its default answer and counts as unexpected.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // puts back the one it replaced
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void queue(DialogAnswer answer) { answers_.push_back(answer); }
    DialogAnswer ask(const QString& caption, const QString& text,
                     DialogButtons buttons, DialogIcon icon) override;
    DialogAnswer askPreselected(const QString& caption, const QString& text, DialogButtons buttons,
                                DialogIcon icon, DialogAnswer preselected) override;

    const std::vector<AskedDialog>& asked() const { return asked_; }
    int unexpected() const { return unexpected_; }
    int pending() const { return int(answers_.size()); }
    void clear() { asked_.clear(); answers_.clear(); unexpected_ = 0; }

private:
    std::deque<DialogAnswer> answers_;
    std::vector<AskedDialog> asked_;
    int unexpected_ = 0;
    Dialogs* previous_ = nullptr;
};

} // namespace platform
