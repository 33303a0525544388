/*
 * Asks for the settings of an image export, shows the resulting size while they change, and runs
 * the export. The widgets are the state: request() reads them afresh for both the size shown and
 * the file written, so the two agree. Resolution and scale feed the pixel size, which is the one
 * figure the request carries. Errors land in the info label and keep the dialog open; a successful
 * export closes it when started from the button.
 */
#include "platform/cad/ui/cad_raster_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace platform::cad {

// The document is kept as a plain pointer and used in this constructor's last call, so it must not
// be null and must outlive the dialog. The view box is a copy, taken as the view stood when the
// dialog opened.
CadRasterDialog::CadRasterDialog(const CadDocument* doc, const Box& viewBox, const QString& suggestedPath, QWidget* parent)
    : QDialog(parent), doc_(doc), viewBox_(viewBox)
{
    setObjectName(QStringLiteral("CadRasterDialog"));
    setWindowTitle(QStringLiteral("Chuyển bản vẽ thành ảnh"));
    auto* form = new QFormLayout;
    region_ = new QComboBox(this);
    region_->addItems({QStringLiteral("Toàn bản vẽ"), QStringLiteral("Khung nhìn hiện tại")});
    form->addRow(QStringLiteral("Vùng xuất:"), region_);
    dpi_ = new QDoubleSpinBox(this);
    dpi_->setRange(10, 2400);
    dpi_->setDecimals(0);
    dpi_->setValue(300);
    form->addRow(QStringLiteral("Độ phân giải (dpi):"), dpi_);
    scale_ = new QDoubleSpinBox(this);
    scale_->setRange(1, 10'000'000);
    scale_->setDecimals(0);
    scale_->setValue(1000);
    scale_->setPrefix(QStringLiteral("1:"));
    form->addRow(QStringLiteral("Tỷ lệ in:"), scale_);
    pixel_ = new QDoubleSpinBox(this);
    pixel_->setRange(1e-6, 1e6);
    pixel_->setDecimals(6);
    // Matches the two start values above: 1000 * 0.0254 / 300 gives 0.084667 at six decimals.
    pixel_->setValue(pixelSizeFor(300, 1000));
    form->addRow(QStringLiteral("Kích thước điểm ảnh (m):"), pixel_);
    background_ = new QComboBox(this);
    background_->addItems({QStringLiteral("Trắng"), QStringLiteral("Đen"), QStringLiteral("Trong suốt (chỉ với PNG)")});
    form->addRow(QStringLiteral("Nền:"), background_);
    auto* fileRow = new QHBoxLayout;
    path_ = new QLineEdit(suggestedPath, this);
    path_->setMinimumWidth(340);   // a folder and a file name, not just the end of it
    auto* browse = new QPushButton(QStringLiteral("Chọn..."), this);
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Tệp ảnh:"), fileRow);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("RasterInfo"));
    info_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(info_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(QStringLiteral("Xuất ảnh"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Hủy"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The button's click is handled here instead of the box's accepted signal, so a failed export
    // leaves the dialog open with its reason.
    connect(go, &QPushButton::clicked, this, [this] {
        if (exportImage()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("Lưu ảnh"), path_->text(),
                                                       QStringLiteral("Ảnh PNG (*.png);;Ảnh JPEG (*.jpg *.jpeg);;Ảnh TIFF (*.tif *.tiff)"));
        if (!p.isEmpty()) path_->setText(p);
    });
    // Works one way: resolution and scale set the pixel size, while a pixel size typed in leaves
    // those two alone. The blocker keeps setValue from starting a second update(); the one call
    // below covers it.
    const auto fromScale = [this] {
        const QSignalBlocker b(pixel_);
        pixel_->setValue(pixelSizeFor(dpi_->value(), scale_->value()));
        update();
    };
    connect(dpi_, &QDoubleSpinBox::valueChanged, this, fromScale);
    connect(scale_, &QDoubleSpinBox::valueChanged, this, fromScale);
    connect(pixel_, &QDoubleSpinBox::valueChanged, this, [this] { update(); });
    connect(region_, &QComboBox::currentIndexChanged, this, [this] { update(); });
    // Runs last, since it reads the widgets made above and writes to the label.
    update();
}

RasterRequest CadRasterDialog::request() const
{
    RasterRequest r;
    // An empty box asks for the whole drawing; windowOf puts the extents in its place.
    r.window = region_->currentIndex() == 1 ? viewBox_ : Box();
    r.pixelSize = pixel_->value();
    // The transparent choice survives for PNG; rasterizeDrawing makes the ground opaque for the
    // other formats.
    r.background = background_->currentIndex() == 0 ? QColor(Qt::white)
                   : background_->currentIndex() == 1 ? QColor(Qt::black)
                                                      : QColor(Qt::transparent);
    return r;
}

// The dialog's own method, which hides QWidget::update(). It computes the size without drawing
// anything, so it can run on each change of a value.
void CadRasterDialog::update()
{
    int w = 0, h = 0;
    QString error;
    if (rasterSize(*doc_, request(), &w, &h, &error))
        info_->setText(QStringLiteral("Ảnh %1 x %2 điểm ảnh, kèm tệp tọa độ (world file) cùng tên.").arg(w).arg(h));
    else
        info_->setText(error);
}

bool CadRasterDialog::exportImage()
{
    QString error;
    if (path_->text().trimmed().isEmpty()) {
        info_->setText(QStringLiteral("Chưa chọn tệp ảnh."));
        return false;
    }
    // result_ is filled at the very end of a successful export, so after a failure it still holds
    // what it had before.
    if (!rasterizeDrawing(*doc_, request(), path_->text().trimmed(), &result_, &error)) {
        info_->setText(error);
        return false;
    }
    return true;
}

} // namespace platform::cad
