/*
 * Hands the typed text to a callback given at construction, so the dialog itself needs to know
 * nothing of grids.
 */
#include "form_add_name.h"

#include "ui_form_add_name.h"

#include "shell/editor/form_page_number.h"

TFormAddName* FormAddName = nullptr;

TFormAddName::TFormAddName(QWidget* parent, std::function<void(const QString&)> apply)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TFormAddName>()), apply_(std::move(apply))
{
    ui_->setupUi(this);
    sEdit1 = ui_->sEdit1;
    connect(ui_->ButtonOK, &QPushButton::clicked, this, &TFormAddName::ok);
}

TFormAddName::~TFormAddName() = default;

void TFormAddName::ok()
{
    // Without a callback the dialog just closes; an empty text is still passed on.
    if (apply_)
        apply_(sEdit1->text());
    close();
}

void TFormAddName::showOrRestore() { showOrRestoreWindow(this, parentWidget()); }
