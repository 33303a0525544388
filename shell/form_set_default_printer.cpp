/*
 * Lists the printer names that editor_printing reports, marks the one the program prints on, and
 * stores the selected name when Button2 is pressed, with the outcome written to Label1.
 */
#include "form_set_default_printer.h"

#include "ui_form_set_default_printer.h"

#include "shell/editor/printer_choice.h"

TFormSetDefaulPrinter::TFormSetDefaulPrinter(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormSetDefaulPrinter>())
{
    ui_->setupUi(this);
    ui_->ListBox1->addItems(editor_printing::printerNames());
    // When the program's printer is not among the listed names, findItems returns an empty list
    // and no row is preselected.
    const QList<QListWidgetItem*> current = ui_->ListBox1->findItems(editor_printing::programPrinterName(), Qt::MatchExactly);
    if (!current.isEmpty())
        ui_->ListBox1->setCurrentItem(current.first());
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormSetDefaulPrinter::Button2Click);
}

TFormSetDefaulPrinter::~TFormSetDefaulPrinter() = default;

void TFormSetDefaulPrinter::Button2Click()
{
    const QListWidgetItem* item = ui_->ListBox1->currentItem();
    // Without a current row there is no name to store, so the click leaves the setting and Label1
    // untouched.
    if (!item)
        return;
    if (editor_printing::setProgramPrinterName(item->text()))
        ui_->Label1->setText(QStringLiteral("Cài đặt mặc định máy in:  ") + item->text());
    else
        ui_->Label1->setText(QStringLiteral("Không cài đặt được mặc định"));
}
