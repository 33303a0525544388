#pragma once
// The dialog forms that live for the whole run, created at start-up in this
// fixed order after the main window, each reached through a global named as
// its class without the "T" (`TLog` -> `Log`). A form whose module is not
// built yet has no factory; each module adds its factory to its entry.

#include <functional>
#include <vector>

class QWidget;

struct AutoCreatedForm {
    const char* className;
    int splashPercent;                      // -1: no splash step after it
    std::function<void(QWidget* mainWindow)> create; // empty: not built yet
};

const std::vector<AutoCreatedForm>& autoCreatedForms();
