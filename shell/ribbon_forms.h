#pragma once

// What the main window keeps of its ribbon's forms: the hidden holder of the
// shared drop-down menus and the items of them it places itself. The tabs'
// controls belong to their pages.

#include "shell/main_form.h"
#include "shell/ribbon_setup.h"

struct TMainForm::RibbonForms {
    shell::ribbon::MenuItems menus;
    QMainWindow* menuHolder = nullptr;
};
