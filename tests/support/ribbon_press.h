#pragma once
// A ribbon command pressed as the user presses it: its button, which must be
// enabled, or its action.

#include "shell/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <gtest/gtest.h>

inline void pressRibbon(const TMainForm& window, const QString& name)
{
    QObject* control = window.ribbonControl(name);
    ASSERT_NE(control, nullptr) << qPrintable(name);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        ASSERT_TRUE(button->isEnabled()) << qPrintable(name);
        button->click();
    } else {
        ASSERT_NE(qobject_cast<QAction*>(control), nullptr) << qPrintable(name);
        qobject_cast<QAction*>(control)->trigger();
    }
}
