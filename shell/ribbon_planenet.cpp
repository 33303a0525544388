// The ribbon's "Bình sai mặt bằng" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_planenet.h"

void shell::ribbon::setupPlaneNetTab(QWidget* page)
{
    Ui::TRibbonPlaneNet form;
    form.setupUi(page);
}
