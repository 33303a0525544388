// The ribbon's "Biên tập GPS" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_gnss.h"

void shell::ribbon::setupGnssTab(QWidget* page)
{
    Ui::TRibbonGNSS form;
    form.setupUi(page);
}
