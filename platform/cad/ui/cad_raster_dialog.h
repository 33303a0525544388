#pragma once
// The drawing to an image: the region (the whole drawing or the view on
// screen), the resolution (dots per inch at a scale, or the ground size of
// a pixel straight away), the background and the file; the world file goes
// beside it.

#include "platform/cad/ui/cad_raster_export.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace platform::cad {

class CadRasterDialog : public QDialog {
    Q_OBJECT
public:
    CadRasterDialog(const CadDocument* doc, const Box& viewBox, const QString& suggestedPath, QWidget* parent = nullptr);

    QComboBox* regionBox() const { return region_; }
    QDoubleSpinBox* dpiBox() const { return dpi_; }
    QDoubleSpinBox* scaleBox() const { return scale_; }
    QDoubleSpinBox* pixelBox() const { return pixel_; }
    QComboBox* backgroundBox() const { return background_; }
    QLineEdit* pathEdit() const { return path_; }
    QLabel* info() const { return info_; }
    RasterRequest request() const;
    // Writes the image and its world file (also the export button); false
    // with the reason shown.
    bool exportImage();
    const RasterResult& result() const { return result_; }

private:
    void update();

    const CadDocument* doc_;
    Box viewBox_;
    QComboBox* region_;
    QDoubleSpinBox* dpi_;
    QDoubleSpinBox* scale_;
    QDoubleSpinBox* pixel_;
    QComboBox* background_;
    QLineEdit* path_;
    QLabel* info_;
    RasterResult result_;
};

} // namespace platform::cad
