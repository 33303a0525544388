#pragma once
// The true coordinates of the points picked on a scanned image: one row per
// point (where it lies on the image now, its true X and Y typed, the
// residuals once fitted), the kind of fit, and the image moved by it in one
// undo step. X is the northing and Y the easting, as the surveyor reads them.

#include "platform/cad/calibrate.h"
#include "platform/cad/document.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace platform::cad {

class CadCalibrateDialog : public QDialog {
    Q_OBJECT
public:
    CadCalibrateDialog(CadDocument* doc, EntityId image, const std::vector<Point3>& picked, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QComboBox* kindBox() const { return kind_; }
    QLabel* summary() const { return summary_; }
    QPushButton* applyButton() const { return apply_; }
    // Types a true point (northing X, easting Y) into row `row`.
    void setTarget(int row, double northing, double easting);
    // Fits the rows with both true coordinates; shows the residuals.
    const CalibrationResult& fit();
    // Moves the image by the fit (also the apply button); false when it cannot.
    bool apply();

private:
    void refit();

    CadDocument* doc_;
    EntityId image_;
    std::vector<Point3> picked_;
    QTableWidget* table_;
    QComboBox* kind_;
    QLabel* summary_;
    QPushButton* apply_;
    CalibrationResult result_;
    bool filling_ = false;
};

} // namespace platform::cad
