/*
 * Takes two stake spacings in a modal dialog and stores them in the values shared through profile
 * as it closes. A kept instance serves every showing once created; before that, each showing
 * builds a temporary one.
 */
#include "profile/editor/ui/option_ad_tdoc.h"

#include "ui_option_ad_tdoc.h"

#include "profile/editor/chainage_operations.h"

#include <QPushButton>

TFOptionAdTDoc* FOptionAdTDoc = nullptr;

TFOptionAdTDoc::TFOptionAdTDoc(QWidget* parent) : QDialog(parent), ui_(new Ui::TFOptionAdTDoc)
{
    ui_->setupUi(this);
    EditKcdt = ui_->EditKcdt;
    EditKcCN = ui_->EditKcCN;
    if (QPushButton* ok = ui_->buttonBox->button(QDialogButtonBox::Ok)) {
        ok->setObjectName(QStringLiteral("OK"));
        ok->setToolTip(QStringLiteral("Đóng hộp thoại"));
    }
}

TFOptionAdTDoc::~TFOptionAdTDoc()
{
    // A temporary dialog must not clear the pointer to the kept one.
    if (FOptionAdTDoc == this)
        FOptionAdTDoc = nullptr;
}

void TFOptionAdTDoc::done(int result)
{
    // QDialog's accept and reject both end here, so the spacings are stored whatever the result.
    profile::StakeSpacings& v = profile::FOptionAdTDocValues();
    v.KcThang = profile::SpacingOf(EditKcdt->text(), 20);
    v.KcCong = profile::SpacingOf(EditKcCN->text(), 10);
    QDialog::done(result);
}

namespace profile {

void CreateFOptionAdTDoc(QWidget* mainWindow)
{
    // Repeated calls keep the first dialog, which its Qt parent deletes.
    if (!FOptionAdTDoc)
        FOptionAdTDoc = new TFOptionAdTDoc(mainWindow);
}

void ShowFOptionAdTDoc(QWidget* parent)
{
    if (FOptionAdTDoc) {
        FOptionAdTDoc->exec();
        return;
    }
    TFOptionAdTDoc form(parent);
    form.exec();
}

} // namespace profile
