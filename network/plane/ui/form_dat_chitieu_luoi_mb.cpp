/*
 * Fills the criteria dialog from a NetworkCriteriaModel and carries the user's texts back into it.
 * showModel moves model to widgets and read moves widgets to model; both handlers call read first,
 * then let the model work on the shared Thongso1Current. The file also hands three of the model's
 * values to the engine settings and creates the page's pop-ups on demand.
 */
#include "network/plane/ui/form_dat_chitieu_luoi_mb.h"

#include "ui_form_dat_chitieu_luoi_mb.h"

#include "network/plane/ui/form_caichinh.h"
#include "network/plane/ui/form_tylebs.h"

TFormDatChitieuLuoiMB* FormDatChitieuLuoiMB = nullptr;

TFormDatChitieuLuoiMB::TFormDatChitieuLuoiMB(QWidget* parent)
    : QDialog(parent), ui_(new Ui::TFormDatChitieuLuoiMB),
      model_(new plane_engine::NetworkCriteriaModel(plane_engine::sharedAdjustmentData().Thongso1Current))
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormDatChitieuLuoiMB"));
    // The position in this array is the box index used for CriteriaItemText and boxText, so the
    // order has to match constants such as kSSKhepTDDC.
    boxes_ = {ui_->SSTPGOC, ui_->SSTDcanhyeu, ui_->SSChieudaimin, ui_->SSKhepTDDC, ui_->ChenhgocCD,
              ui_->SSChieudaiMax, ui_->SSKhepgoc, ui_->SSKhepTG, ui_->SSChieudaiGocMax};
    for (int b = 0; b < plane_engine::kCriteriaBoxCount; ++b)
        for (int c = 0; c < 5; ++c)
            boxes_[b]->addItem(plane_engine::CriteriaItemText(b, c));
    RadioGroupLuoi.attach(ui_->RadioGroupLuoi, this);
    RadioGroupLuoi.SetItemIndex(model_->networkClass);
    // Attached after the start index is set, so that step cannot run the handler, which would read
    // the boxes before showModel has put the model's texts in them.
    RadioGroupLuoi.onClick = [this] { RadioGroupLuoiClick(); };
    showModel(*model_);
    connect(ui_->BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
}

TFormDatChitieuLuoiMB::~TFormDatChitieuLuoiMB()
{
    if (FormDatChitieuLuoiMB == this)
        FormDatChitieuLuoiMB = nullptr;
}

void TFormDatChitieuLuoiMB::showModel(const plane_engine::NetworkCriteriaModel& m)
{
    for (int b = 0; b < plane_engine::kCriteriaBoxCount; ++b) {
        const int i = boxes_[b]->findText(m.boxText[b]);
        // A text that is not one of the five items is kept as typed text.
        if (i >= 0)
            boxes_[b]->setCurrentIndex(i);
        else
            boxes_[b]->setEditText(m.boxText[b]);
        boxes_[b]->setEnabled(m.boxesEnabled);
    }
    ui_->SSVTDYeuNhat->setText(m.pointErrorText);
    ui_->SSVTDYeuNhat->setEnabled(m.boxesEnabled);
}

void TFormDatChitieuLuoiMB::read()
{
    for (int b = 0; b < plane_engine::kCriteriaBoxCount; ++b)
        model_->boxText[b] = boxes_[b]->currentText();
    model_->pointErrorText = ui_->SSVTDYeuNhat->text();
}

void TFormDatChitieuLuoiMB::RadioGroupLuoiClick()
{
    // Without this read, showModel below would overwrite what the user typed with the model's
    // older texts.
    read();
    model_->networkClass = RadioGroupLuoi.ItemIndex();
    model_->ApplyNetworkClass(plane_engine::sharedAdjustmentData().Thongso1Current);
    showModel(*model_);
}

void TFormDatChitieuLuoiMB::BtExitClick()
{
    read();
    model_->Datthongsogioihan(plane_engine::sharedAdjustmentData().Thongso1Current);
    accept();
}

void ApplyCriteria(plane_engine::PlaneEngineSettings& s)
{
    // With no dialog made yet, the settings keep the values the caller gave them.
    if (!FormDatChitieuLuoiMB)
        return;
    const plane_engine::NetworkCriteriaModel& m = FormDatChitieuLuoiMB->model();
    s.networkClass = m.networkClass;
    s.criteriaMskText = m.boxText[plane_engine::kSSKhepTDDC];
    s.criteriaDsGocMaxText = m.boxText[plane_engine::kSSChieudaiGocMax];
}

void EnsurePlaneForms(QWidget* parent)
{
    if (!Tylebs)
        Tylebs = new TTylebs(parent);
    if (!FCaichinh)
        FCaichinh = new TFCaichinh(parent);
    if (!FormDatChitieuLuoiMB)
        FormDatChitieuLuoiMB = new TFormDatChitieuLuoiMB(parent);
}
