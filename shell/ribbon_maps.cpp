// The ribbon's "Google maps" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_maps.h"

void shell::ribbon::setupMapsTab(QWidget* page)
{
    Ui::TRibbonMaps form;
    form.setupUi(page);
}
