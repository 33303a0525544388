#pragma once
// The direction a 3D view looks from: its azimuth in the plane and its
// elevation above it, the controller's projection once accepted.

#include "platform/cad/controller.h"

#include <QDialog>

class QDoubleSpinBox;

namespace platform::cad {

class CadViewpointDialog : public QDialog {
    Q_OBJECT
public:
    explicit CadViewpointDialog(CadController* controller, QWidget* parent = nullptr);
    QDoubleSpinBox* azimuthBox() const { return azimuth_; }
    QDoubleSpinBox* elevationBox() const { return elevation_; }
    void apply();   // also OK

private:
    CadController* ctl_;
    QDoubleSpinBox* azimuth_;
    QDoubleSpinBox* elevation_;
};

} // namespace platform::cad
