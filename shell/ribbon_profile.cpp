// The ribbon's "Trắc dọc trắc ngang" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_profile.h"

void shell::ribbon::setupProfileTab(QWidget* page)
{
    Ui::TRibbonProfile form;
    form.setupUi(page);
}
