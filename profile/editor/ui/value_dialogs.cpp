/*
 * Runs three modal dialogs over values that are kept for the whole run. Each call builds its
 * dialog on the stack and fills it afresh, so nothing but the stored values outlives it.
 * ShowDTSSDK checks the input while the dialog is still open and can refuse it; the other two read
 * their controls after exec has returned.
 */
#include "profile/editor/ui/value_dialogs.h"

#include "ui_dtssdk.h"
#include "ui_luachon_td.h"
#include "ui_tsdpc.h"

#include "profile/editor/chainage_exports.h"
#include "profile/editor/foreign_files.h"
#include "profile/editor/option_values.h"

#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include <QDialog>
#include <QDialogButtonBox>

namespace profile {

namespace {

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
    // The field shows one more than the stored number: a stored 0 appears as 1.
    ui.Edit2->setText(QString::number(DemDinhSD() + 1));
    ui.Edit5->setText(QString::number(v.SoThapPhanSD));
    ui.sCheckBox1->setChecked(v.showCurves);
    // "Lấy toàn bộ điểm" has no thinning values.
    auto enable = [&] {
        ui.Edit3->setEnabled(ui.RB2->isChecked());
        ui.Edit1->setEnabled(ui.RB2->isChecked());
    };
    QObject::connect(ui.RB2, &QRadioButton::toggled, &dialog, enable);
    // The button was checked before the connection was made, so the first enabled state has to be
    // set by hand.
    enable();
    // OK stores the values; a first vertex number that is no whole number is
    // told and the dialog stays open.
    QObject::disconnect(ui.buttonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Set only on the path that passed the check; this, not the result of exec, is what the caller
    // gets.
    bool stored = false;
    QObject::connect(ui.buttonBox, &QDialogButtonBox::accepted, &dialog, [&] {
        // The texts are applied to a copy, so after an error the code below chooses which fields
        // reach the run's values.
        TDTSSDKValues n = DTSSDKValues();
        const QString error = ApplyDTSSDK({ui.RB2->isChecked(), ui.Edit1->text(), ui.Edit2->text(), ui.Edit3->text(),
                                           ui.Edit5->text(), ui.sCheckBox1->isChecked()},
                                          n);
        if (!error.isEmpty()) {
            // what came before the vertex number is kept
            TDTSSDKValues& v = DTSSDKValues();
            v.thin = n.thin, v.showCurves = n.showCurves, v.CcTiaSD = n.CcTiaSD, v.SoThapPhanSD = n.SoThapPhanSD,
            v.KcTiaSD = n.KcTiaSD;
            platform::showError(QStringLiteral("Đặt các giá trị"), error);
            ui.Edit2->setFocus();
            return;
        }
        ConfirmDTSSDK(n);
        stored = true;
        dialog.accept();
    });
    dialog.exec();
    return stored;
}

bool ShowLuachonTD(QWidget* parent)
{
    QDialog dialog(parent);
    Ui::TLuachonTD ui;
    ui.setupUi(&dialog);
    ui.RB1->setChecked(LuachonTDValues().byOrder);
    ui.RB2->setChecked(!LuachonTDValues().byOrder);
    // At the main window's top right, 5 pixels in.
    if (const QWidget* main = parent ? parent->window() : nullptr) {
        // The dialog has not been laid out yet; its width is needed for the placing below.
        dialog.adjustSize();
        // the dialog's frame is not there before it shows: taken as wide as the main window's
        const QRect g = main->frameGeometry();
        const int frameWidth = dialog.width() + g.width() - main->width();
        // With a main frame at left 100, 1016 wide around a 1000 wide window, a 300 wide dialog
        // counts as 316 and goes to 100 + 1016 - 316 - 5 = 795, so its right edge is 5 short of
        // the frame's.
        dialog.move(g.left() + g.width() - frameWidth - 5, g.top() + 5);
    }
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
    // Unreadable text is not refused and does not keep the earlier value: 50 is stored here, and 5
    // for the other field below.
    TSDPC().KcTenCoc = ok ? k : 50;
    const double t = NumberOf(ui.Edit2->text().trimmed(), &ok);
    TSDPC().KcTiaTN = ok ? t : 5;
    return true;
}

} // namespace profile
