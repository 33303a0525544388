/*
 * Lets the user type true coordinates for points picked on a scanned image, fits a transform to
 * them and applies it to the image. Every edit of a cell or of the transform kind runs refit,
 * which calls fit and shows the residuals, the summary and whether applying is possible; apply
 * fits once more and changes the document. The flag filling_ marks the dialog's own writes to the
 * table so they don't start a refit. Columns follow survey axes, X north and Y east, so x and y
 * swap between table and points.
 */
#include "platform/cad/ui/cad_calibrate_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace platform::cad {
namespace {

// The order must match the header labels set in the constructor; ColCount gives the number of
// columns.
enum Column { ColName, ColPickX, ColPickY, ColTrueX, ColTrueY, ColResX, ColResY, ColCount };

// Fixed notation with a point as decimal sign, which cellNumber can read back.
QString num(double v, int places = 3) { return QString::number(v, 'f', places); }

// Accepts a decimal comma: "12,5" reads as 12.5. "1,234.5" becomes "1.234.5" and is refused, so
// thousands separators don't work. False also for a missing or blank cell.
bool cellNumber(const QTableWidget* t, int row, int col, double* out)
{
    const QTableWidgetItem* it = t->item(row, col);
    if (!it) return false;
    QString s = it->text().trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *out = s.toDouble(&ok);
    return ok && !s.isEmpty();
}

} // namespace

CadCalibrateDialog::CadCalibrateDialog(CadDocument* doc, EntityId image, const std::vector<Point3>& picked, QWidget* parent)
    : QDialog(parent), doc_(doc), image_(image), picked_(picked)
{
    setObjectName(QStringLiteral("CadCalibrateDialog"));
    setWindowTitle(QStringLiteral("Hiệu chỉnh ảnh quét theo điểm"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Nhập tọa độ thật của các điểm đã chọn trên ảnh (X: tọa độ bắc, Y: tọa độ đông). "
                                           "Điểm chưa nhập đủ X, Y thật không được dùng."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    table_ = new QTableWidget(int(picked_.size()), ColCount, this);
    table_->setObjectName(QStringLiteral("CalibrationPoints"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Điểm"), QStringLiteral("X trên ảnh"), QStringLiteral("Y trên ảnh"),
                                       QStringLiteral("X thật"), QStringLiteral("Y thật"), QStringLiteral("Sai số X"),
                                       QStringLiteral("Sai số Y")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    filling_ = true;
    for (int r = 0; r < int(picked_.size()); ++r) {
        // Makes a read-only cell; the table takes ownership of the item.
        const auto fixed = [&](int col, const QString& text) {
            auto* it = new QTableWidgetItem(text);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, col, it);
        };
        fixed(ColName, QString::number(r + 1));
        // Northing is the point's y: a pick at x = 500, y = 1200 shows X 1200.000 and Y 500.000.
        fixed(ColPickX, num(picked_[size_t(r)].y));
        fixed(ColPickY, num(picked_[size_t(r)].x));
        // Blank items are needed even before any input, because setTarget writes to them without a
        // null check.
        for (int col : {ColTrueX, ColTrueY}) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, col, it);
        }
        // fit relies on these items in the same way.
        fixed(ColResX, QString());
        fixed(ColResY, QString());
    }
    filling_ = false;
    layout->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Phép biến đổi:"), this));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("CalibrationKind"));
    // The item data carries the enum value that fit casts back, so the order and wording of the
    // entries are free to change.
    kind_->addItem(QStringLiteral("Tự động (2 điểm: đồng dạng, từ 3 điểm: affine)"), int(CalibrationKind::Auto));
    kind_->addItem(QStringLiteral("Đồng dạng (dịch, xoay, một tỷ lệ)"), int(CalibrationKind::Similarity));
    kind_->addItem(QStringLiteral("Affine (tỷ lệ và độ xiên riêng từng trục)"), int(CalibrationKind::Affine));
    row->addWidget(kind_, 1);
    layout->addLayout(row);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("CalibrationSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(QStringLiteral("Hiệu chỉnh ảnh"), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("CalibrationApply"));
    buttons->addButton(QStringLiteral("Hủy"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Nothing else accepts the dialog, so a failed apply leaves it open with the input intact.
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only now because refit needs kind_, summary_ and apply_ to exist.
    connect(table_, &QTableWidget::itemChanged, this, [this] { if (!filling_) refit(); });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { refit(); });
    resize(760, 360);
    refit();
}

// The row must exist. Values pass through the cell text and so are rounded to four decimals before
// the fit: 1234.56789 is used as 1234.5679. The flag turns two cell changes into one refit.
void CadCalibrateDialog::setTarget(int row, double northing, double easting)
{
    filling_ = true;
    table_->item(row, ColTrueX)->setText(num(northing, 4));
    table_->item(row, ColTrueY)->setText(num(easting, 4));
    filling_ = false;
    refit();
}

const CalibrationResult& CadCalibrateDialog::fit()
{
    std::vector<CalibrationPoint> pts;
    // Table row of each point used. With only rows 0 and 2 filled in, it holds {0, 2}, so residual
    // 1 is written to row 2.
    std::vector<int> rows;
    for (int r = 0; r < table_->rowCount(); ++r) {
        double n = 0, e = 0;
        if (cellNumber(table_, r, ColTrueX, &n) && cellNumber(table_, r, ColTrueY, &e)) {
            const Point3& p = picked_[size_t(r)];
            pts.push_back({{p.x, p.y}, {e, n}});
            rows.push_back(r);
        }
    }
    result_ = fitCalibration(pts, CalibrationKind(kind_->currentData().toInt()));
    // Without the flag each setText below would signal a change and call refit, and so fit, again
    // without end.
    filling_ = true;
    // All rows are cleared first, so a row that no longer takes part, or a failed fit, shows no
    // old residuals.
    for (int r = 0; r < table_->rowCount(); ++r) {
        table_->item(r, ColResX)->setText(QString());
        table_->item(r, ColResY)->setText(QString());
    }
    if (result_.ok)
        for (size_t i = 0; i < rows.size(); ++i) {
            table_->item(rows[i], ColResX)->setText(num(result_.residuals[i].y, 4));
            table_->item(rows[i], ColResY)->setText(num(result_.residuals[i].x, 4));
        }
    filling_ = false;
    return result_;
}

void CadCalibrateDialog::refit()
{
    fit();
    apply_->setEnabled(result_.ok);
    if (!result_.ok) {
        summary_->setText(result_.error);
        return;
    }
    // Taken from the result, not the combo box, whose choice may be the automatic one.
    const QString kind = result_.kind == CalibrationKind::Affine ? QStringLiteral("affine") : QStringLiteral("đồng dạng");
    summary_->setText(QStringLiteral("Phép %1 qua %2 điểm: tỷ lệ %3, góc xoay %4°, sai số trung phương %5")
                          .arg(kind)
                          .arg(result_.residuals.size())
                          .arg(result_.scale, 0, 'f', 6)
                          .arg(result_.rotationDeg, 0, 'f', 4)
                          .arg(result_.rms, 0, 'f', 4));
}

// Fits again so the transform matches the cells as they are now. Either failure puts its message
// in the summary and returns false. The document pointer must be valid here.
bool CadCalibrateDialog::apply()
{
    fit();
    if (!result_.ok) {
        summary_->setText(result_.error);
        return false;
    }
    QString error;
    if (!calibrateImage(*doc_, image_, result_.transform, &error)) {
        summary_->setText(error);
        return false;
    }
    return true;
}

} // namespace platform::cad
