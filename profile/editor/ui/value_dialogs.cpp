#include "profile/editor/ui/value_dialogs.h"

#include "ui_dtssdk.h"
#include "ui_luachon_td.h"
#include "ui_tsdpc.h"

#include "profile/editor/chainage_exports.h"
#include "profile/editor/foreign_files.h"

#include "platform/core/numtext.h"

#include <QDialog>

namespace profile {

namespace {

// The text as a number; `fallback` when it is none or 0.
double valueOr(const QString& text, double fallback)
{
    bool ok = false;
    const double v = NumberOf(text.trimmed(), &ok);
    return ok && v != 0 && std::isfinite(v) ? v : fallback;
}

QString shown(double v) { return platform::formatShortest(v); }

} // namespace

bool ShowDTSSDK(QWidget* parent)
{
    QDialog dialog(parent);
    Ui::TDTSSDK ui;
    ui.setupUi(&dialog);
    const TDTSSDKValues& v = DTSSDKValues();
    ui.RB2->setChecked(v.thin);
    ui.RB1->setChecked(!v.thin);
    ui.Edit3->setText(shown(v.KcTiaSD));
    ui.Edit1->setText(shown(v.CcTiaSD));
    ui.Edit2->setText(QString::number(DemDinhSD() + 1));
    ui.Edit5->setText(QString::number(v.SoThapPhanSD));
    ui.sCheckBox1->setChecked(v.showCurves);
    // "Lấy toàn bộ điểm" has no thinning values.
    auto enable = [&] {
        ui.Edit3->setEnabled(ui.RB2->isChecked());
        ui.Edit1->setEnabled(ui.RB2->isChecked());
    };
    QObject::connect(ui.RB2, &QRadioButton::toggled, &dialog, enable);
    enable();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TDTSSDKValues n;
    n.thin = ui.RB2->isChecked();
    n.KcTiaSD = valueOr(ui.Edit3->text(), 5);
    n.CcTiaSD = valueOr(ui.Edit1->text(), 0.3);
    n.SoThapPhanSD = std::clamp(int(valueOr(ui.Edit5->text(), 2)), 0, 12);
    n.showCurves = ui.sCheckBox1->isChecked();
    const double first = valueOr(ui.Edit2->text(), 1);
    n.firstVertex = first > 0 ? int(first) : 1;
    ConfirmDTSSDK(n);
    return true;
}

bool ShowLuachonTD(QWidget* parent)
{
    QDialog dialog(parent);
    Ui::TLuachonTD ui;
    ui.setupUi(&dialog);
    ui.RB1->setChecked(LuachonTDValues().byOrder);
    ui.RB2->setChecked(!LuachonTDValues().byOrder);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LuachonTDValues().byOrder = ui.RB1->isChecked();
    return true;
}

bool ShowTSDPC(QWidget* parent)
{
    QDialog dialog(parent);
    Ui::TTSDPC ui;
    ui.setupUi(&dialog);
    ui.Edit3->setText(shown(TSDPC().KcTenCoc));
    ui.Edit2->setText(shown(TSDPC().KcTiaTN));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool ok = false;
    const double k = NumberOf(ui.Edit3->text().trimmed(), &ok);
    TSDPC().KcTenCoc = ok ? k : 50;
    const double t = NumberOf(ui.Edit2->text().trimmed(), &ok);
    TSDPC().KcTiaTN = ok ? t : 5;
    return true;
}

} // namespace profile
