/*
 * Routes the message and question shorthands to whichever Dialogs is installed, and supplies the
 * scripted one that tests put in its place. A scripted answer comes from the front of the queue,
 * or from defaultAnswer() once the queue is empty, and the box is recorded with the answer it got.
 */
#include "dialogs.h"

namespace platform {

DialogAnswer defaultAnswer(DialogButtons buttons)
{
    switch (buttons) {
    case DialogButtons::Ok: return DialogAnswer::Ok;
    case DialogButtons::OkCancel:
    case DialogButtons::YesNoCancel: return DialogAnswer::Cancel;
    case DialogButtons::YesNo: break;
    }
    return DialogAnswer::No;
}

void showMessage(const QString& caption, const QString& text, DialogIcon icon)
{
    Dialogs::current().ask(caption, text, DialogButtons::Ok, icon);
}

void showError(const QString& caption, const QString& text)
{
    Dialogs::current().ask(caption, text, DialogButtons::Ok, DialogIcon::Error);
}

DialogAnswer askQuestion(const QString& caption, const QString& text, DialogButtons buttons)
{
    return Dialogs::current().ask(caption, text, buttons, DialogIcon::Question);
}

bool askYesNo(const QString& caption, const QString& text)
{
    return askQuestion(caption, text, DialogButtons::YesNo) == DialogAnswer::Yes;
}

// Instances nest like a stack: each puts back the one it replaced, so they must be destroyed in
// reverse order of construction.
ScriptedDialogs::ScriptedDialogs() { previous_ = Dialogs::install(this); }

ScriptedDialogs::~ScriptedDialogs() { Dialogs::install(previous_); }

DialogAnswer ScriptedDialogs::ask(const QString& caption, const QString& text,
                                  DialogButtons buttons, DialogIcon icon)
{
    DialogAnswer answer;
    if (answers_.empty()) {
        answer = defaultAnswer(buttons);
        ++unexpected_;
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    asked_.push_back({caption, text, buttons, icon, answer});
    return answer;
}

DialogAnswer ScriptedDialogs::askPreselected(const QString& caption, const QString& text, DialogButtons buttons,
                                             DialogIcon icon, DialogAnswer preselected)
{
    const DialogAnswer answer = ask(caption, text, buttons, icon);
    // ask() has just appended the record, so back() is this box. The preselected button is only
    // noted and does not change the answer.
    asked_.back().preselected = preselected;
    return answer;
}

} // namespace platform
