/*
 * Runs the single field book dialog of the plane page: the form's boxes become a settings struct,
 * the book is built from the frame's document, and its path goes to the report tab. The dialog
 * lives in a global pointer that is filled on first show and emptied by the destructor. The frame
 * must be set before the button has any effect.
 */
#include "network/levelling/ui/form_sdmb.h"

#include "ui_form_sdmb.h"

#include "common/a_string_list.h"
#include "network/levelling/fieldbook/angle_book_source.h"
#include "network/plane/ui/frame_apnet.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"
#include "shell/core/dispatch.h"
#include "shell/services/page_tabs.h"

TFormSDMB* FormSDMB = nullptr;

TFormSDMB::TFormSDMB(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFormSDMB>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    connect(ui_->Chapthuan, &QPushButton::clicked, this, [this] { ChapthuanClick(); });
}

TFormSDMB::~TFormSDMB()
{
    // Tested because another instance may be dying while the global still points at the shared
    // one; once it is null, the next show makes a new dialog.
    if (FormSDMB == this)
        FormSDMB = nullptr;
}

fieldbook::AngleBookSettings TFormSDMB::settings() const
{
    fieldbook::AngleBookSettings s;
    s.Khephuongmodau = ui_->Khephuongmodau->value();
    s.Biendong2C = ui_->Biendong2C->value();
    s.Chenhhuongquy0 = ui_->Chenhhuongquy0->value();
    // The first button gives 1, the second 2, and neither checked gives 0.
    s.RadioGroup2C = ui_->RadioButtonDuong->isChecked() ? 1 : ui_->RadioButtonAm->isChecked() ? 2 : 0;
    s.RadioButton1 = ui_->RadioButton1->isChecked();
    s.Chenhcanh = ui_->Chenhcanh->value();
    s.Sovongdo = ui_->Sovongdo->value();
    s.CheckBoxQuy0 = ui_->CheckBoxQuy0->isChecked();
    return s;
}

void TFormSDMB::ChapthuanClick()
{
    if (!frame)
        return;
    QString path;
    const auto result = platform::runGuarded(windowTitle(), [&] {
        path = fieldbook::Taosodo(frame->document(), frame->fieldBookView(), settings(), fieldbook::programRandom());
    });
    // After a fault or a stop the dialog stays open with its values, ready for another try.
    if (result != platform::GuardResult::Completed)
        return;
    if (path.isEmpty()) {
        // Only the book just written is ever shown: nothing was written.
        platform::windowHost().showMessage(windowTitle(), QStringLiteral("Không có góc đo nào để tạo sổ đo"),
                                           platform::DialogIcon::Warning);
        close();
        return;
    }
    CurrentReportPath = path;
    if (platform::ReportTab* tab = shell::reportTabOf(shell::PagePlaneNet))
        tab->showReport(path);
    close();
}

void ShowFormSDMB(QWidget* parent, TFrameAPNET* frame)
{
    if (!FormSDMB)
        FormSDMB = new TFormSDMB(parent);
    FormSDMB->frame = frame;
    // Drops only the minimized bit, so the other window states survive.
    FormSDMB->setWindowState(FormSDMB->windowState() & ~Qt::WindowMinimized);
    FormSDMB->show();
    FormSDMB->raise();
    FormSDMB->activateWindow();
}
