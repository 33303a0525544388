#pragma once
// The accuracy criteria dialog ("Đặt các chỉ tiêu lưới mặt bằng"): the class
// of the network and its limits, accepted into the one limit set the plane
// engine tests. Made once; every start begins with the default class.

#include "network/plane/ui/radio_group.h"
#include "network/plane_engine/network_criteria.h"
#include "network/plane_engine/plane_engine_host.h"

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;

namespace Ui {
class TFormDatChitieuLuoiMB;
}

class TFormDatChitieuLuoiMB : public QDialog {
    Q_OBJECT
public:
    explicit TFormDatChitieuLuoiMB(QWidget* parent = nullptr);
    ~TFormDatChitieuLuoiMB() override;

    Ui::TFormDatChitieuLuoiMB& form() { return *ui_; }
    plane_ui::RadioGroup RadioGroupLuoi;
    plane_engine::NetworkCriteriaModel& model() { return *model_; }

    void RadioGroupLuoiClick();
    void BtExitClick();

private:
    void showModel(const plane_engine::NetworkCriteriaModel& m);
    void read();
    std::array<QComboBox*, plane_engine::kCriteriaBoxCount> boxes_{};
    std::unique_ptr<Ui::TFormDatChitieuLuoiMB> ui_;
    std::unique_ptr<plane_engine::NetworkCriteriaModel> model_;
};

extern TFormDatChitieuLuoiMB* FormDatChitieuLuoiMB;

// The class and the two texts of the dialog the plane reports print.
void ApplyCriteria(plane_engine::PlaneEngineSettings& settings);
// The page's forms, made on first use (the drawing options, the reduction
// options and the criteria dialog).
void EnsurePlaneForms(QWidget* parent);
