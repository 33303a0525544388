/*
 * Shows the page's five reduction choices in a dialog and keeps the two in step. A click is passed
 * to the matching group of the page, then the dialog is redrawn from the page's document, so the
 * document decides what is shown. Changes made elsewhere arrive through MirrorReductionChoices,
 * which does nothing while the global dialog pointer is null.
 */
#include "network/plane/ui/form_caichinh.h"

#include "ui_fcaichinh.h"

#include "network/plane/plane_document.h"
#include "network/plane/ui/frame_apnet.h"

TFCaichinh* FCaichinh = nullptr;

TFCaichinh::TFCaichinh(QWidget* parent) : QDialog(parent), ui_(new Ui::TFCaichinh)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FCaichinh"));
    RadioGroup3.attach(ui_->RadioGroup3, this);
    RadioGroup9.attach(ui_->RadioGroup9, this);
    RadioGroup32.attach(ui_->RadioGroup32, this);
    RadioGroup4.attach(ui_->RadioGroup4, this);
    RadioGroup12.attach(ui_->RadioGroup12, this);
    // Starting choices are set before the click handlers are hooked up below, so they do not reach
    // the page through clicked().
    RadioGroup3.SetItemIndex(2);
    RadioGroup9.SetItemIndex(0);
    RadioGroup32.SetItemIndex(1);
    RadioGroup4.SetItemIndex(1);
    RadioGroup12.SetItemIndex(1);
    ui_->RadioGroup3->setToolTip(QStringLiteral(
        "Lựa chọn cải chính Ellips chiều dài cạnh (Về mặt Ellipsoid- chọn mặt chuẩn có độ cao H=0, Về mặt có độ cao (m) "
        "- Nhập độ cao tùy chọn; Không hiệu chỉnh - chiều dài cạnh giữ nguyên)"));
    ui_->RadioGroup9->setToolTip(QStringLiteral(
        "Lựa chọn cách lấy cao độ để hiệu chỉnh Ellip (Htb khu đo lấy theo độ cao trung bình khu đo, khi độ cao các điểm "
        "chênh nhau ít <22m, H từng điểm lựa chọn nhập độ cao theo từng điểm) "));
    ui_->RadioGroup32->setToolTip(
        QStringLiteral("Lựa chọn hiệu chỉnh cạnh một chiều hay hai chiều (một chiều chọn Hđầu, hai chiều chọn Htb)"));
    ui_->RadioGroup4->setToolTip(QStringLiteral("Cải chính cạnh Ellipsoid về mặt phẳng"));
    ui_->RadioGroup12->setToolTip(QStringLiteral(
        "Chọn có khi bình sai góc bằng sẽ được cải chính góc đo về góc mặt phẳng; chọn không sẽ không cải chính"));
    for (plane_ui::RadioGroup* g : {&RadioGroup3, &RadioGroup9, &RadioGroup32, &RadioGroup4, &RadioGroup12})
        g->onClick = [this, g] { clicked(*g); };
}

TFCaichinh::~TFCaichinh()
{
    // Only the dialog that the global names clears it; destroying another instance leaves the
    // pointer alone.
    if (FCaichinh == this)
        FCaichinh = nullptr;
}

void TFCaichinh::clicked(plane_ui::RadioGroup& group)
{
    // SetItemIndex calls made by showPage must not be sent back to the page as user choices.
    if (syncing_)
        return;
    TFrameAPNET* page = PlaneFrame();
    if (!page)
        return;
    // Groups are matched by address, and whatever matches none of the first four falls to
    // RadioGroup12, so a sixth group needs its own branch here.
    plane_ui::RadioGroup* target = &group == &RadioGroup3 ? &page->RadioGroup3 : &group == &RadioGroup9 ? &page->RadioGroup9
                                 : &group == &RadioGroup32 ? &page->RadioGroup32 : &group == &RadioGroup4 ? &page->RadioGroup4
                                                                                                       : &page->RadioGroup12;
    // The page's own handler runs when its choice changes; it mirrors back.
    target->SetItemIndex(group.ItemIndex());
    showPage(page->document());
}

void TFCaichinh::showPage(const plane::PlaneDocument& doc)
{
    // Held until the last widget is updated; a return added in between must reset it, or later
    // clicks would be ignored.
    syncing_ = true;
    const plane::PlaneSettings& s = doc.settings;
    RadioGroup3.SetItemIndex(s.RadioGroup3);
    RadioGroup9.SetItemIndex(s.RadioGroup9);
    RadioGroup32.SetItemIndex(s.RadioGroup32);
    RadioGroup4.SetItemIndex(s.RadioGroup4);
    RadioGroup12.SetItemIndex(s.RadioGroup12);
    const plane::PlaneViewState v = doc.viewState();
    RadioGroup9.setEnabled(v.heightChoicesEnabled);
    RadioGroup32.setEnabled(v.RadioGroup32Enabled);
    ui_->Edit26->setEnabled(v.Edit26Enabled);
    ui_->Edit15->setEnabled(v.Edit15Enabled);
    syncing_ = false;
}

void MirrorReductionChoices(const plane::PlaneDocument& doc)
{
    if (FCaichinh)
        FCaichinh->showPage(doc);
}
