// The ribbon's "Bình sai độ cao" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_levelnet.h"

void shell::ribbon::setupLevelNetTab(QWidget* page)
{
    Ui::TRibbonLevelNet form;
    form.setupUi(page);
}
