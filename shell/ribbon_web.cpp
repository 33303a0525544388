// The ribbon's "Xem trang Web" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_web.h"

void shell::ribbon::setupWebTab(QWidget* page)
{
    Ui::TRibbonWeb form;
    form.setupUi(page);
}
