// The ribbon's shared drop-down menus and the title bar, on their hidden holder.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_menus.h"

shell::ribbon::MenuItems shell::ribbon::setupMenus(QMainWindow* holder)
{
    Ui::TRibbonMenus form;
    form.setupUi(holder);
    MenuItems items;
    items.titleBar = form.sTitleBar1;
    items.titleBarEnd = form.sTitleBar1Items20;
    items.help = form.Help;
    items.newItem = form.sTitleBar1Items1;
    items.openItem = form.sTitleBar1Items3;
    items.saveItem = form.sTitleBar1Items5;
    return items;
}
