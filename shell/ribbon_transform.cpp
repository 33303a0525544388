// The ribbon's "Chuyển tọa độ" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_transform.h"

void shell::ribbon::setupTransformTab(QWidget* page)
{
    Ui::TRibbonTransform form;
    form.setupUi(page);
}
