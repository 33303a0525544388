/*
 * Asks for a datum, a zone and a meridian in degrees and minutes, and writes them into the
 * caller's choice only after sButton1. The member check carries the answer: Ask clears it before
 * exec and the two buttons set it, so closing the window in another way counts as a refusal and
 * leaves the choice untouched.
 */
#include "gnss/import/ui/form_nhap_kt_truc.h"

#include "ui_form_nhap_kt_truc.h"

#include <QApplication>

TFormNhapKTtruc* FormNhapKTtruc = nullptr;

TFormNhapKTtruc::TFormNhapKTtruc(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFormNhapKTtruc>())
{
    ui_->setupUi(this);
    for (int d = 101; d <= 112; ++d)
        ui_->CBdo->addItem(QString::number(d));
    for (const char* m : {"0", "15", "30", "45"})
        ui_->CBPh->addItem(QString::fromLatin1(m));
    ui_->CBdo->setCurrentText(QStringLiteral("105"));
    ui_->CBPh->setCurrentText(QStringLiteral("0"));
    connect(ui_->RadioVN2000, &QRadioButton::clicked, this, [this] { datumClicked(); });
    connect(ui_->RadioHN72, &QRadioButton::clicked, this, [this] { datumClicked(); });
    connect(ui_->sButton1, &QPushButton::clicked, this, [this] {
        check = true;
        accept();
    });
    connect(ui_->sButton2, &QPushButton::clicked, this, [this] {
        check = false;
        reject();
    });
}

TFormNhapKTtruc::~TFormNhapKTtruc()
{
    if (FormNhapKTtruc == this)
        FormNhapKTtruc = nullptr;
}

void TFormNhapKTtruc::datumClicked() { ui_->sRadioGroup2->setEnabled(ui_->RadioVN2000->isChecked()); }

bool TFormNhapKTtruc::Ask(gnss_import::TCoordSystemChoice& choice)
{
    ui_->sLabel1->setText(choice.label);
    ui_->CBdo->setCurrentText(choice.degrees);
    ui_->CBPh->setCurrentText(choice.minutes);
    // clicked does not fire for a state the buttons already have, so sRadioGroup2 is brought in
    // line with them before the dialog shows.
    datumClicked();
    check = false;
    exec();
    if (!check)
        return false;
    choice.datum = ui_->RadioHN72->isChecked() ? 1 : 0;
    choice.zone = ui_->RadioZone6->isChecked() ? 1 : 0;
    choice.degrees = ui_->CBdo->currentText();
    choice.minutes = ui_->CBPh->currentText();
    return true;
}

namespace gnss_import_ui {

gnss_import::CoordSystemDialog CoordSystemDialog()
{
    return [](gnss_import::TCoordSystemChoice& choice) {
        // Made at the first question over the window active then. If that parent deletes it, the
        // destructor clears the global and the next question makes another.
        if (!FormNhapKTtruc)
            FormNhapKTtruc = new TFormNhapKTtruc(QApplication::activeWindow());
        return FormNhapKTtruc->Ask(choice);
    };
}

} // namespace gnss_import_ui
