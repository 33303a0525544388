// The ribbon's "Tọa độ" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_coordinate.h"

void shell::ribbon::setupCoordinateTab(QWidget* page)
{
    Ui::TRibbonCoordinate form;
    form.setupUi(page);
}
