// The ribbon's "Soạn thảo" tab: its form set up on its page.

#include "shell/ribbon_setup.h"

#include "ui_ribbon_editor.h"

void shell::ribbon::setupEditorTab(QWidget* page)
{
    Ui::TRibbonEditor form;
    form.setupUi(page);
}
