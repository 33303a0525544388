/*
 * Runs the single field book dialog of the levelling page, whose form has two instrument pages
 * with parallel sets of boxes. Showing the dialog picks the page from the document's decimals; the
 * button then reads the boxes of whichever page is current into one settings struct, builds the
 * book under a guard and hands its path to the report tab. Both pages fill the same fields, but
 * the second scales several of them by 100.
 */
#include "network/levelling/ui/form_sdtc.h"

#include "ui_form_sdtc.h"

#include "common/a_string_list.h"
#include "network/levelling/fieldbook/level_book_source.h"
#include "network/levelling/ui/frame_adnet.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/run_host.h"
#include "shell/core/dispatch.h"
#include "shell/services/page_tabs.h"

TFormSdtc* FormSdtc = nullptr;

TFormSdtc::TFormSdtc(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFormSdtc>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    connect(ui_->Chapthuan, &QPushButton::clicked, this, [this] { ChapthuanClick(); });
    // The activated signal comes only from a choice by the user, so code that sets the index must
    // call the handler itself to refresh the boxes.
    connect(ui_->KieuMia, &QComboBox::activated, this, [this] { KieuMiaChange(); });
    connect(ui_->KieuMiaCX, &QComboBox::activated, this, [this] { KieuMiaCXChange(); });
    const auto spin = [](QLineEdit* box, bool up) { box->setText(fieldbook::spinTenth(box->text(), up)); };
    // The lambda holds its own copy of spin, which is a local and is gone by the time a click
    // arrives.
    connect(ui_->SpinButton1Up, &QToolButton::clicked, this, [=, this] { spin(ui_->Chenhsodoccx, true); });
    connect(ui_->SpinButton1Down, &QToolButton::clicked, this, [=, this] { spin(ui_->Chenhsodoccx, false); });
    connect(ui_->SpinButton2Up, &QToolButton::clicked, this, [=, this] { spin(ui_->Chenhcaodenvadocx, true); });
    connect(ui_->SpinButton2Down, &QToolButton::clicked, this, [=, this] { spin(ui_->Chenhcaodenvadocx, false); });
}

TFormSdtc::~TFormSdtc()
{
    // Only the shared instance clears the global, so that the next show builds a new dialog
    // instead of using a dead pointer.
    if (FormSdtc == this)
        FormSdtc = nullptr;
}

void TFormSdtc::KieuMiaChange()
{
    // The second entry of the list, index 1, enables both constants and their labels; other
    // choices grey them out but keep their values.
    const bool two = ui_->KieuMia->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Hangsomia1, ui_->Hangsomia2, ui_->LabelHangsomia1, ui_->LabelHangsomia2})
        w->setEnabled(two);
}

void TFormSdtc::KieuMiaCXChange()
{
    const bool two = ui_->KieuMiaCX->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Hangsomiacx1, ui_->Hangsomiacx2, ui_->LabelHangsomiacx1,
                                                      ui_->LabelHangsomiacx2})
        w->setEnabled(two);
}

// With 3 decimals the page index is 0; with 4 or more it is 1.
void TFormSdtc::chooseInstrument(int decimals)
{
    // Differences given to 0.01 mm (five decimals of a metre) want the fine page.
    const int page = decimals >= 4 ? 1 : 0;
    ui_->PageControl->setCurrentIndex(page);
}

fieldbook::LevelBookSettings TFormSdtc::Docthongso() const
{
    fieldbook::LevelBookSettings s;
    if (ui_->PageControl->currentIndex() == 0) {
        s.page = 0;
        s.shortBook = ui_->RadioGroupItem1->isChecked();
        s.twoFace = ui_->KieuMia->currentIndex() == 1;
        // The list position is turned into a value starting at 2: the first entry gives 2, the
        // second 3.
        s.Caomia = ui_->Loaimia->currentIndex() + 2;
        s.ChenhS = ui_->Chenhkhoangcach->value();
        s.ChenhTS = ui_->Chenhtongkhoangcach->value();
        s.Kcmiamay = ui_->Khoangcachtumaytoimia->value();
        s.Kcmiamay1 = ui_->Khoangcachtumaytoimia1->value();
        s.Kdendo = ui_->Chenhsodoc->value();
        s.Hsmia1 = ui_->Hangsomia1->value();
        s.Hsmia2 = ui_->Hangsomia2->value();
        s.Caotiangam = ui_->Chieucaotiangam->value();
        s.Caotiangam1 = ui_->Chieucaotiangam1->value();
        return s;
    }
    // Reached only when the current page is not the first; the page number stored here tells which
    // set of boxes and which scale the other fields came from.
    s.page = 1;
    s.shortBook = ui_->RadioGroupCXItem1->isChecked();
    s.twoFace = ui_->KieuMiaCX->currentIndex() == 1;
    s.Caomia = ui_->Loaimiacx->currentIndex() + 2;
    s.ChenhS = ui_->Chenhkhoangcachcx->value();
    s.ChenhTS = ui_->Chenhtongkhoangcachcx->value();
    s.Kcmiamay = ui_->Khoangcachtumaytoimiacx->value();
    s.Kcmiamay1 = ui_->Khoangcachtumaytoimiacx1->value();
    bool ok = false;
    const double kd = platform::parseDouble(ui_->Chenhsodoccx->text().trimmed(), &ok);
    // This box is free text, so it may not parse. A text of 0.5 passes 100 * 0.5 = 50 to R, and
    // unreadable text gives 50 directly.
    s.Kdendo = ok ? fieldbook::R(100 * kd) : 50;
    // The constants and the two heights below are multiplied by 100, so an entry of 3 is stored as
    // 300; the first page stores its entries unscaled.
    s.Hsmia1 = 100 * ui_->Hangsomiacx1->value();
    s.Hsmia2 = 100 * ui_->Hangsomiacx2->value();
    s.Caotiangam = 100 * ui_->Chieucaotiangamcx->value();
    s.Caotiangam1 = 100 * ui_->Chieucaotiangamcx1->value();
    return s;
}

void TFormSdtc::ChapthuanClick()
{
    if (!frame)
        return;
    // A design task is refused before any settings are read, and the dialog closes so that the
    // user can change the task on the page.
    if (frame->document().settings.design()) {
        platform::windowHost().showMessage(
            QStringLiteral("Tính sổ đo thủy chuẩn"),
            QStringLiteral("Chỉ tính toán cho sổ đo thủy chuẩn cho số liệu bình sai \"Hãy chọn vào mục bình sai\"!"),
            platform::DialogIcon::Warning);
        close();
        return;
    }
    QString path;
    const auto result = platform::runGuarded(windowTitle(), [&] {
        // The settings are read inside the guard too. The callback lets the book builder point at
        // a cell of the page's difference grid, through the frame already tested above.
        path = fieldbook::TaosodoTC(frame->document(), Docthongso(), fieldbook::programRandom(),
                                    [this](int col, int row) { frame->showDifferenceCell(col, row); });
    });
    if (result != platform::GuardResult::Completed)
        return;
    CurrentReportPath = path;
    if (platform::ReportTab* tab = shell::reportTabOf(shell::PageLevelNet))
        tab->showReport(path);
    close();
}

void ShowFormSdtc(QWidget* parent, TFrameADNET* frame)
{
    if (!FormSdtc)
        FormSdtc = new TFormSdtc(parent);
    FormSdtc->frame = frame;
    // Done at every show, so the document's decimals override the page the user last picked; the
    // values in the boxes stay.
    FormSdtc->chooseInstrument(fieldbook::Getsaudauphay(frame->document()));
    FormSdtc->setWindowState(FormSdtc->windowState() & ~Qt::WindowMinimized);
    FormSdtc->show();
    FormSdtc->raise();
    FormSdtc->activateWindow();
}
