#pragma once
// The program's Dialogs: Qt message boxes, text shown as plain text.

#include "platform/core/dialogs.h"

class QString;
class QWidget;

namespace platform {

// The window a question belongs to: an open modal dialog, else a window kept
// on top of the others (the input-error window, a tool window such as the
// common-point table), else the active window, else
// `fallback`. A question is never shown beneath the window the user is in.
QWidget* questionOwner(QWidget* fallback);

// How wide a window must be for the window system to show `title` whole in
// its title bar, beside the window's icon and buttons.
int titleBarWidth(const QWidget* window, const QString& title);

// A question's text as the box shows it: where the text tells which button
// to press by the standard names ("ấn Yes", "ấn [OK]", "[Cancel]", "<No>",
// "\"OK thoát\"", a line "Yes: ..."), it names the buttons the box shows,
// "Có", "Không", "Đồng ý" and "Hủy". Nothing else of the text changes.
QString nameShownButtons(const QString& text);

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    DialogAnswer ask(const QString& caption, const QString& text,
                     DialogButtons buttons, DialogIcon icon) override;
    DialogAnswer askPreselected(const QString& caption, const QString& text, DialogButtons buttons,
                                DialogIcon icon, DialogAnswer preselected) override;

private:
    DialogAnswer show(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon,
                      const DialogAnswer* preselected);
    QWidget* parent_;
};

} // namespace platform
