// The ribbon's "Bình đồ" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_drawing.h"

void shell::ribbon::setupDrawingTab(QWidget* page)
{
    Ui::TRibbonDrawing form;
    form.setupUi(page);
}
