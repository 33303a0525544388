#pragma once
// The program's Dialogs: Qt message boxes, text shown as plain text.

#include "platform/core/dialogs.h"

class QWidget;

namespace platform {

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    DialogAnswer ask(const QString& caption, const QString& text,
                     DialogButtons buttons, DialogIcon icon) override;

private:
    QWidget* parent_;
};

} // namespace platform
