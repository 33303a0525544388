/*
 * Asks for an azimuth and an elevation in degrees and hands the controller the projection
 * directionProjection makes of them. The angles stay in the two spin boxes until apply() reads
 * them, so Cancel leaves the projection as it was.
 */
#include "platform/cad/ui/cad_viewpoint_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::cad {

CadViewpointDialog::CadViewpointDialog(CadController* controller, QWidget* parent) : QDialog(parent), ctl_(controller)
{
    setObjectName(QStringLiteral("CadViewpointDialog"));
    setWindowTitle(QStringLiteral("Đặt hướng nhìn"));
    auto* form = new QFormLayout;
    azimuth_ = new QDoubleSpinBox(this);
    // Set before the value: a new spin box ends at 99.99 and would clamp 315 to that.
    azimuth_->setRange(0, 360);
    azimuth_->setDecimals(1);
    azimuth_->setWrapping(true);
    azimuth_->setValue(315);
    azimuth_->setSuffix(QStringLiteral("°"));
    form->addRow(QStringLiteral("Góc từ trục X (ngược chiều kim đồng hồ):"), azimuth_);
    elevation_ = new QDoubleSpinBox(this);
    elevation_->setRange(-90, 90);
    elevation_->setDecimals(1);
    // With azimuth 315 this looks along a cube's diagonal: atan(1/sqrt 2) is 35.26 degrees, 35.3
    // at one decimal.
    elevation_->setValue(35.3);
    elevation_->setSuffix(QStringLiteral("°"));
    form->addRow(QStringLiteral("Góc nhìn so với mặt phẳng XY:"), elevation_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Đồng ý"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Hủy"));
    layout->addWidget(buttons);
    // Applied before accept(), so the projection is already set when the dialog reports it was
    // accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CadViewpointDialog::apply() { ctl_->setProjection(directionProjection(azimuth_->value(), elevation_->value())); }

} // namespace platform::cad
