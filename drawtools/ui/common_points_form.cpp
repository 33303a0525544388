#include "drawtools/ui/common_points_form.h"

#include "common/grid_cells.h"
#include "datum/zones.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawtools/common_points_transform.h"
#include "drawtools/kml_common_points.h"
#include "drawtools/ui/kml_form.h"
#include "shell/services/run_keys.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace drawtools_ui {

using datum::CommonPointMode;
using datum::FitModel;

namespace {

const QString kEntryCaption = QStringLiteral("ĐANG NHẬP SỐ LIỆU CHUYỂN TỌA ĐỘ");
const QString kReportCaption = QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ");

QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        const int paren = caption.lastIndexOf(u'(');
        if (paren > 0)
            caption = caption.left(paren).trimmed();
        QString pattern = parts[i + 1];
        pattern.replace(u';', u' ');
        out << caption + QStringLiteral(" (") + pattern.simplified() + u')';
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace

std::function<TFrameDrawing*()>& TFDiemSongTrung::activeFrame()
{
    static std::function<TFrameDrawing*()> f = [] {
        return TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr;
    };
    return f;
}

std::function<QString(const QString&, const QString&, const QString&, bool)>& TFDiemSongTrung::fileDialog()
{
    static std::function<QString(const QString&, const QString&, const QString&, bool)> f;
    return f;
}

TFDiemSongTrung& TFDiemSongTrung::instance()
{
    // The window it was made under may close before the program ends: a form
    // gone with it is made anew.
    static QPointer<TFDiemSongTrung> form;
    if (!form) {
        form = new TFDiemSongTrung(QApplication::activeWindow());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete form;
            form = nullptr;
        });
    }
    return *form;
}

TFDiemSongTrung::TFDiemSongTrung(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FDiemSongTrung"));
    setWindowTitle(QStringLiteral("BẢNG TỌA ĐỘ SONG TRÙNG"));
    build();
    setTitles(datum::kCaptionPlane1, datum::kCaptionPlane2);
    for (int r = 2; r < grid().rowCount(); ++r)
        grid().setCell(0, r, QString::number(r - 1));
    grid().setModified(false);
    updateRun();
}

TFDiemSongTrung::~TFDiemSongTrung() = default;

void TFDiemSongTrung::build()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);

    titleBar_ = new QToolBar(this);
    titleBar_->setObjectName(QStringLiteral("sTitleBar1"));
    titleBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The bar shows short labels; the full texts are the hints.
    auto add = [&](const char* name, const char* text, const char* label, void (TFDiemSongTrung::*slot)()) {
        QAction* a = titleBar_->addAction(QString::fromUtf8(text));
        a->setIconText(QString::fromUtf8(label));
        a->setToolTip(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { platform::runGuarded(QStringLiteral("BRELKO"), [&] { (this->*slot)(); }); });
        return a;
    };
    add("sTitleBar1Items0", "Tạo mới", "Tạo mới", &TFDiemSongTrung::NewDiemTrung);
    add("sTitleBar1Items1", "Mở tệp điểm song trùng", "Mở", &TFDiemSongTrung::OpenTrf);
    add("sTitleBar1Items2", "Lưu tệp điểm song trùng", "Lưu", &TFDiemSongTrung::SaveDiemTrung);
    add("sTitleBar1Items3", "Lưu tệp điểm song trùng tên khác", "Lưu tên khác", &TFDiemSongTrung::SaveDiemTrungAs);
    auto* swap = new QToolButton(titleBar_);
    swap->setText(QStringLiteral("Đổi hệ, đổi cột"));
    swap->setToolTip(QStringLiteral("Đổi hệ tọa độ cho nhau, Đổi cột X Y"));
    swap->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(swap);
    QAction* d1 = menu->addAction(QStringLiteral("Đổi cột tọa độ X<->Y"));
    d1->setObjectName(QStringLiteral("MenuD1"));
    connect(d1, &QAction::triggered, this, &TFDiemSongTrung::SwapXY);
    QAction* d2 = menu->addAction(QStringLiteral("Đổi tọa độ Hệ 1 <-> Hệ 2"));
    d2->setObjectName(QStringLiteral("MenuD2"));
    connect(d2, &QAction::triggered, this, &TFDiemSongTrung::SwapSystems);
    swap->setMenu(menu);
    titleBar_->addWidget(swap);
    auto* caption = new QLabel(QStringLiteral("  BẢNG TỌA ĐỘ SONG TRÙNG  "), titleBar_);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    titleBar_->addWidget(caption);
    add("sTitleBar1Items6", "Tính chuyển", "Tính chuyển", &TFDiemSongTrung::TitleBarRun);
    lay->addWidget(titleBar_);

    auto* top = new QHBoxLayout;
    auto* picks = new QVBoxLayout;
    btnHe1_ = new QPushButton(QStringLiteral("Lấy tọa độ điểm trùng Hệ 1"), this);
    btnHe1_->setObjectName(QStringLiteral("BtnLaydiemHe1"));
    btnHe2_ = new QPushButton(QStringLiteral("Lấy tọa độ điểm trùng Hệ 2"), this);
    btnHe2_->setObjectName(QStringLiteral("BtnLaydiemHe2"));
    connect(btnHe1_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { BtnLaydiemHe1Click(); }); });
    connect(btnHe2_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { BtnLaydiemHe2Click(); }); });
    picks->addWidget(btnHe1_);
    picks->addWidget(btnHe2_);
    province_ = new QComboBox(this);
    province_->setObjectName(QStringLiteral("ComboBox12"));
    province_->setEditable(true);
    province_->addItems(datum::provinceNames());
    province_->setCurrentIndex(datum::kDefaultProvinceIndex);
    province_->setEnabled(false);
    connect(province_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString fixed = datum::fixTypedProvince(province_->currentText());
        const int i = province_->findText(fixed);
        if (i >= 0)
            province_->setCurrentIndex(i);
    });
    picks->addWidget(province_);
    top->addLayout(picks);

    auto* methods = new QGroupBox(QStringLiteral("Phương pháp tính"), this);
    methods->setObjectName(QStringLiteral("GBoxPPtinhsongtrung"));
    auto* ml = new QGridLayout(methods);
    const char* names[6] = {"Helmert", "Affine bậc 1", "Affine bậc 2", "Affine bậc 3", "Affine bậc 4", "Affine bậc 5"};
    for (int i = 0; i < 6; ++i) {
        radios_[i] = new QRadioButton(QString::fromUtf8(names[i]), methods);
        radios_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        ml->addWidget(radios_[i], i % 3, i / 3);
        connect(radios_[i], &QRadioButton::toggled, this, [this] { keepScale_->setEnabled(model() == FitModel::Helmert); });
    }
    keepScale_ = new QCheckBox(QStringLiteral("Giữ nguyên tỷ lệ chiều dài"), methods);
    keepScale_->setObjectName(QStringLiteral("CheckBox2"));
    ml->addWidget(keepScale_, 3, 0, 1, 2);
    radios_[0]->setChecked(true);
    top->addWidget(methods);

    auto* right = new QVBoxLayout;
    buttonRun_ = new QPushButton(QStringLiteral("Tính chuyển"), this);
    buttonRun_->setObjectName(QStringLiteral("ButtonRun"));
    buttonRun_->setToolTip(QStringLiteral("Chạy tính chuyển (F9)"));
    connect(buttonRun_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { RunTC(); }); });
    right->addWidget(buttonRun_);
    angleBox_ = new QGroupBox(QStringLiteral("Định dạng góc số liệu"), this);
    angleBox_->setObjectName(QStringLiteral("GBoxDinhdangSL"));
    auto* al = new QVBoxLayout(angleBox_);
    angleFormat_ = new QComboBox(angleBox_);
    angleFormat_->setObjectName(QStringLiteral("CBoxDinhdanggocSL"));
    angleFormat_->addItems({QStringLiteral("DDDMMSS.xxx...(\")"), QStringLiteral("DDD.xxx...(˚)"),
                            QStringLiteral("DDD˚MM'SS\"N DDD˚MM'SS\"E"), QStringLiteral("Radial.xxx...(ra)")});
    al->addWidget(angleFormat_);
    angleBox_->hide();
    right->addWidget(angleBox_);
    right->addStretch();
    top->addLayout(right);
    lay->addLayout(top);

    grid_ = new platform::GridView(7, 10, this);
    grid_->setObjectName(QStringLiteral("GridDiemTrung"));
    grid().setFixedRows(2);
    grid().setFixedColumns(1);
    grid_->fixedChanged();
    grid_->setColumnWidth(0, 36);
    for (int c = 1; c <= 6; ++c)
        grid_->setColumnWidth(c, c == 1 || c == 4 ? 80 : c == 2 || c == 5 ? 170 : 110);
    grid_->installEventFilter(this);
    lay->addWidget(grid_, 1);
    connect(grid_->tableModel(), &QAbstractItemModel::dataChanged, this, [this] { updateRun(); });
    resize(800, 330);
}

platform::GridModel& TFDiemSongTrung::grid() const { return grid_->grid(); }

FitModel TFDiemSongTrung::model() const
{
    for (int i = 0; i < 6; ++i)
        if (radios_[i]->isChecked())
            return FitModel(i);
    return FitModel::Helmert;
}

void TFDiemSongTrung::setModel(FitModel m) { radios_[int(m)]->setChecked(true); }

bool TFDiemSongTrung::runEnabled() const { return buttonRun_->isEnabled(); }

int TFDiemSongTrung::angleFormat() const { return angleFormat_->currentIndex(); }

void TFDiemSongTrung::setTitles(const QString& c1, const QString& c2)
{
    datum::TGridTable t(grid());
    datum::SetTitleGrid(t, c1, c2, mode_);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 2; ++r)
            grid_->setCellAlignment(c, r, Qt::AlignCenter);
}

void TFDiemSongTrung::updateRun()
{
    const datum::TGridTable t(grid());
    buttonRun_->setEnabled(running_ || datum::NotEmptyGrid(t));
}

QString TFDiemSongTrung::drawingBase() const
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return {};
    const QFileInfo fi(f->FileNameDWG);
    if (!fi.isAbsolute())
        return {};
    return fi.dir().filePath(fi.completeBaseName());
}

void TFDiemSongTrung::ShowMode(CommonPointMode mode)
{
    mode_ = mode;
    const datum::TGridTable t(grid());
    const bool filled = datum::NotEmptyGrid(t);
    const bool wgs = mode == CommonPointMode::ToWgs84;
    const QString c1 = wgs ? datum::kCaptionDrawing : datum::kCaptionPlane1;
    const QString c2 = wgs ? datum::kCaptionWgs84 : datum::kCaptionPlane2;
    if (filled) {
        setTitles(c1, c2);
    } else {
        setTitles(c1, c2);
        const QString base = drawingBase();
        if (!base.isEmpty()) {
            if (QFileInfo(base + QStringLiteral(".sl")).isFile())
                OpenTrfFile(base + QStringLiteral(".sl"));
            else if (!wgs && QFileInfo(base + QStringLiteral(".rpt")).isFile())
                OpenTrfFile(base + QStringLiteral(".rpt"));
            else if (!wgs && QFileInfo(base + QStringLiteral(".tpt")).isFile())
                OpenTrfFile(base + QStringLiteral(".tpt"));
        }
    }
    btnHe2_->setText(wgs ? QStringLiteral("Mở Google Earth TĐ B L") : QStringLiteral("Lấy tọa độ điểm trùng Hệ 2"));
    angleBox_->setVisible(wgs);
    buttonRun_->setVisible(!wgs);
    province_->setEnabled(wgs);
    updateRun();
    show();
    raise();
}

bool TFDiemSongTrung::checkSave()
{
    if (!grid().modified())
        return true;
    const auto a = platform::askQuestion(
        QStringLiteral("BRELKO"),
        QStringLiteral("Số liệu chuyển đổi các hệ tọa độ có thay đổi, lưu thay đổi vào tệp tin %1?").arg(FileNameTrf),
        platform::DialogButtons::YesNoCancel);
    if (a == platform::DialogAnswer::Cancel)
        return false;
    if (a == platform::DialogAnswer::Yes)
        SaveDiemTrung();
    return true;
}

void TFDiemSongTrung::NewDiemTrung()
{
    if (!checkSave())
        return;
    FileNameTrf = QStringLiteral("Transfer.sl");
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c = 1; c < grid().columnCount(); ++c)
            grid().setCell(c, r, QString());
    ClearGridErrorMarks(grid());
    grid().setModified(false);
    keepScale_->setEnabled(model() == FitModel::Helmert);
    updateRun();
}

bool TFDiemSongTrung::OpenTrfFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    datum::TGridTable t(grid());
    if (ext == QLatin1String("KML") || ext == QLatin1String("KMZ")) {
        setTitles(datum::kCaptionDrawing, datum::kCaptionWgs84);
        const int filled = LoadKMLDiemTrung(t, path);
        if (filled > 0 && angleFormat_->currentIndex() == 0)
            angleFormat_->setCurrentIndex(1);
    } else {
        platform::DecodedText text;
        QString error;
        if (!platform::readTextFile(path, &text, &error)) {
            platform::showError(QStringLiteral("BRELKO"), error);
            return false;
        }
        const QStringList lines = text.text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        ClearGridErrorMarks(grid());
        if (ext == QLatin1String("RPT") || ext == QLatin1String("TPT")) {
            if (mode_ != CommonPointMode::ToWgs84)
                ext == QLatin1String("RPT") ? setTitles(datum::kCaptionHN72, datum::kCaptionVN2000)
                                            : setTitles(datum::kCaptionVN2000, datum::kCaptionHN72);
            const auto pts = datum::ReadRptLines(lines);
            grid().setRowCount(int(pts.size()) + 2);
            datum::FillCommonPoints(t, pts, 0);
            if (pts.size() <= 2)
                setModel(FitModel::Helmert);
        } else {
            if (mode_ != CommonPointMode::ToWgs84)
                setTitles(datum::kCaptionPlane1, datum::kCaptionPlane2);
            const auto pts = datum::ReadSlLines(lines);
            grid().setRowCount(std::max(10, int(pts.size()) + 3));
            datum::FillCommonPoints(t, pts, 10);
            if (pts.size() <= 1)
                setModel(FitModel::Helmert);
        }
    }
    FileNameTrf = path;
    grid().setModified(false);
    updateRun();
    return true;
}

void TFDiemSongTrung::OpenTrf()
{
    const bool wgs = mode_ == CommonPointMode::ToWgs84;
    const QString title = QStringLiteral("Mở tệp tọa độ các điểm song trùng ");
    const QString filter =
        wgs ? QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.kml, *.kmz)|*.sl; *.kml; *.kmz|Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*")
            : QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.rpt, *.tpt)|*.sl;*.rpt;*.tpt |Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*");
    QString path = fileDialog() ? fileDialog()(title, filter, QString(), false)
                                : QFileDialog::getOpenFileName(this, title, QFileInfo(FileNameTrf).path(), qtFilter(filter));
    if (path.isEmpty())
        return;
    keepScale_->setEnabled(model() == FitModel::Helmert);
    if (!checkSave())
        return;
    OpenTrfFile(path);
}

bool TFDiemSongTrung::SaveDiemTrungTo(const QString& path)
{
    const datum::TGridTable t(grid());
    const QStringList lines = datum::SaveSlLines(t);
    QString error;
    if (!platform::writeTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), platform::TextEncoding::Utf8Bom,
                                 &error))
        platform::fail(datum::saveFailedMessage(path));
    grid().setModified(false);
    return true;
}

void TFDiemSongTrung::SaveDiemTrung()
{
    // Names that came from a point list or a KML go through Save As: the
    // common-point layout never overwrites them.
    const QFileInfo fi(FileNameTrf);
    if (FileNameTrf.isEmpty() || fi.completeBaseName() == QLatin1String("Transfer") ||
        fi.suffix().compare(QLatin1String("sl"), Qt::CaseInsensitive) != 0 || !fi.isAbsolute()) {
        SaveDiemTrungAs();
        return;
    }
    SaveDiemTrungTo(FileNameTrf);
}

void TFDiemSongTrung::SaveDiemTrungAs()
{
    const QString title = QStringLiteral("Ghi tệp tọa độ điểm tính chuyển tọa độ phẳng");
    const QString filter = QStringLiteral("Định dạng số liệu tọa độ phẳng X Y (*.sl)|*.sl");
    const QFileInfo fi(FileNameTrf);
    QString name = fi.completeBaseName();
    QString path = fileDialog() ? fileDialog()(title, filter, name, true)
                                : QFileDialog::getSaveFileName(this, title, fi.isAbsolute() ? fi.dir().filePath(name) : name,
                                                               qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    const QFileInfo chosen(path);
    path = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".sl"));
    if (QFileInfo::exists(path) &&
        platform::askQuestion(QStringLiteral("BRELKO"), QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(path),
                              platform::DialogButtons::YesNoCancel) != platform::DialogAnswer::Yes)
        return;
    SaveDiemTrungTo(path);
    FileNameTrf = path;
}

void TFDiemSongTrung::SwapXY()
{
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c : {2, 5}) {
            const QString x = grid().cell(c, r);
            grid().editCell(c, r, grid().cell(c + 1, r));
            grid().editCell(c + 1, r, x);
        }
}

void TFDiemSongTrung::SwapSystems()
{
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c : {2, 3}) {
            const QString a = grid().cell(c, r);
            grid().editCell(c, r, grid().cell(c + 3, r));
            grid().editCell(c + 3, r, a);
        }
}

void TFDiemSongTrung::applyMarks(const datum::TCellMarks& marks)
{
    datum::ApplyCellMarks(marks, grid());
    if (!marks.list.isEmpty()) {
        grid_->setFocus();
        grid_->setCurrentCell(grid().col(), grid().row());
    }
}

bool TFDiemSongTrung::Giainghiem()
{
    ClearGridErrorMarks(grid());
    datum::TGridTable t(grid());
    datum::TCellMarks marks;
    datum::FitOptions o;
    o.model = model();
    o.keepScale = keepScale_->isChecked() && o.model == FitModel::Helmert;
    datum::TCommonReadOptions r;
    r.mode = mode_;
    r.angleFormat = angleFormat();
    r.stop = &stop_;
    r.rangeQuestion = [this](const QString& q) {
        if (!platform::askYesNo(QStringLiteral("Cảnh báo"), q))
            return false;
        angleFormat_->setFocus();
        return true;
    };
    bool done = false;
    try {
        done = datum::FitCommonPoints(t, fit_, marks, o, r);
    } catch (const datum::ModelSwitchFailure& e) {
        setModel(e.model());
        throw;
    } catch (...) {
        applyMarks(marks);
        throw;
    }
    applyMarks(marks);
    if (!done)
        return false;
    // The report beside the common-point file, else beside the drawing.
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    QString drawing = f ? f->FileNameDWG : QString();
    if (!QFileInfo(drawing).isAbsolute())
        drawing.clear();
    QString name = datum::CommonPointReportName(QFileInfo(FileNameTrf).isAbsolute() ? FileNameTrf : QString(), drawing);
    lastReport_.clear();
    if (!name.isEmpty()) {
        const auto doc = datum::CommonPointReport(fit_, o.model);
        QString error;
        if (!doc.save(name, &error)) {
            const QFileInfo fi(name);
            const QString other = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("1.rtf"));
            if (platform::askYesNo(kReportCaption, QStringLiteral("Tệp kết quả: [") + name +
                                                       QStringLiteral("], Word đang mở không ghi đè lên được  \"Ghi sang tên khác: [") +
                                                       other + QStringLiteral("]\"?")) &&
                doc.save(other, &error))
                lastReport_ = other;
        } else {
            lastReport_ = name;
        }
    }
    return true;
}

void TFDiemSongTrung::setRunning(bool on)
{
    running_ = on;
    buttonRun_->setText(on ? QStringLiteral("Dừng tính") : QStringLiteral("Tính chuyển"));
    buttonRun_->setToolTip(on ? QStringLiteral("Dừng tính chuyển...(F9)") : QStringLiteral("Tính chuyển bản vẽ...(F9)"));
    platform::setStatusText(3, on ? QStringLiteral("Đang chạy...ấn STOP để dừng") : QString());
    if (!on)
        platform::setProgress(0, 100);
    updateRun();
}

void TFDiemSongTrung::RunTC()
{
    if (running_) {
        stop_.request();
        return;
    }
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f || !f->document())
        return;
    if (!System1DrawingName.isEmpty() && System1DrawingName != f->FileNameDWG) {
        if (!platform::askYesNo(QStringLiteral("Thông báo"), QStringLiteral("Bản vẽ tính chuyển phải là bản vẽ có tọa độ Hệ 1. Tên tệp: ") +
                                                               System1DrawingName + QStringLiteral(" \" Mở tệp cần tính chuyển \"?")))
            return;
        if (QFileInfo(System1DrawingName).isFile())
            f->OpenFile(System1DrawingName);
    }
    stop_.reset();
    setRunning(true);
    try {
        if (!Giainghiem()) {
            setRunning(false);
            return;
        }
        platform::cad::CadDocument& doc = *f->document();
        const FitModel m = model();
        drawtools::ChangeTD(doc, drawtools::fitTransform(fit_, m), &stop_, [](int p) { platform::setProgress(p, 100); });
        f->VecadUpdate();
        f->FileNameDWG = drawtools::he2FileName(f->FileNameDWG);
        doc.setFileName(f->FileNameDWG);
        doc.setModified(true);
    } catch (...) {
        setRunning(false);
        throw;
    }
    setRunning(false);
    // Points picked in the old drawing belong to its old name.
    System1DrawingName.clear();
    hide();
}

void TFDiemSongTrung::TitleBarRun()
{
    // The drawing is moved only between plane systems; with WGS-84 points the
    // item runs the KML export, and the import has nothing to run here.
    if (mode_ == CommonPointMode::Plane)
        RunTC();
    else if (mode_ == CommonPointMode::ToWgs84)
        TFCADtoKML::instance().RunTC();
}

void TFDiemSongTrung::GetHe1(double X, double Y)
{
    ++PickCountHe1;
    if (grid().rowCount() < PickCountHe1 + 2)
        grid().setRowCount(PickCountHe1 + 2);
    datum::TGridTable t(grid());
    datum::GetHe1(t, PickCountHe1, X, Y);
    grid().setModified(true);
    updateRun();
}

void TFDiemSongTrung::GetHe2(double X, double Y)
{
    ++PickCountHe2;
    if (grid().rowCount() < PickCountHe2 + 2)
        grid().setRowCount(PickCountHe2 + 2);
    datum::TGridTable t(grid());
    datum::GetHe2(t, PickCountHe2, X, Y);
    grid().setModified(true);
    updateRun();
}

namespace {

// Starts the pick of `mode` on the drawing in front, after the warning when
// the other system's points came from this same drawing.
void startPick(TFrameDrawing* f, QString& mine, const QString& other, int& count, int mode, const QString& warning)
{
    mine = f->FileNameDWG;
    count = 0;
    if (!other.isEmpty() && mine == other) {
        platform::showMessage(QStringLiteral("Cảnh báo"), warning);
        f->OpenCAD1();
        mine = f->FileNameDWG;
    }
    drawing::toolProtocol().startTool(*f, mode);
}

} // namespace

void TFDiemSongTrung::BtnLaydiemHe1Click()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    startPick(f, System1DrawingName, System2DrawingName, PickCountHe1, 7000,
              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 1, trùng với bản vẽ lấy điểm song trùng Hệ 2"));
}

void TFDiemSongTrung::BtnLaydiemHe2Click()
{
    if (mode_ == CommonPointMode::ToWgs84) {
        lookAt();
        return;
    }
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    startPick(f, System2DrawingName, System1DrawingName, PickCountHe2, 7001,
              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 2, trùng với bản vẽ lấy điểm song trùng Hệ 1"));
}

void TFDiemSongTrung::lookAt()
{
    const QString text = datum::provinceLookAtText(province_->currentIndex());
    const QStringList parts = text.split(u',');
    // A folder of the program's own: nothing of the user's is written over.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/brelko-lookat");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/doc.kml");
    QString error;
    if (!platform::writeFileAtomically(path, datum::GoogleEarthLookAtKml(parts.value(0).trimmed(), parts.value(1).trimmed()), &error)) {
        platform::showError(QStringLiteral("BRELKO"), error);
        return;
    }
    platform::openWithDesktop(path);
}

void TFDiemSongTrung::NextCell()
{
    const auto [n1, n2] = datum::FineColName(datum::TGridTable(grid()).header());
    if (!n1 || n2 <= 3)
        return;
    const int c = grid().col(), r = grid().row();
    auto appendRowIfLast = [&] {
        if (r == grid().rowCount() - 1) {
            grid().setRowCount(r + 2);
            grid().setCell(0, r + 1, QString::number(r));
        }
    };
    if (c >= n2) {
        if (c < grid().columnCount() - 1) {
            grid_->setCurrentCell(c + 1, r);
        } else {
            appendRowIfLast();
            grid_->setCurrentCell(1, r + 1);
        }
    } else if (c == n1) {
        grid().editCell(n2, r, grid().cell(n1, r));
        grid_->setCurrentCell(c + 1, r);
    } else if (c > n1 && c < n2) {
        const QString text = grid().cell(c, r).trimmed();
        const QString heading = grid().cell(c, 1).trimmed();
        if (text.isEmpty()) {
            platform::showError(kEntryCaption, QStringLiteral("Chưa nhập ") + heading);
            return;
        }
        bool ok = false;
        platform::parseDouble(text, &ok);
        if (!ok) {
            platform::showError(kEntryCaption, heading + QStringLiteral("; nhập không đúng số thực"));
            return;
        }
        if (c == n1 + 1) {
            grid_->setCurrentCell(c + 1, r);
        } else {
            appendRowIfLast();
            grid_->setCurrentCell(c, r + 1);
        }
    }
}

bool TFDiemSongTrung::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !grid_->editorOpen()) {
            NextCell();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFDiemSongTrung::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void AddCommonPointCommands(std::map<QString, std::function<void()>>& commands)
{
    drawing::toolProtocol().setClick(7000, [](drawing::ToolContext& c) {
        auto& form = TFDiemSongTrung::instance();
        if (form.isVisible())
            form.GetHe1(c.p.y, c.p.x);
    });
    drawing::toolProtocol().setClick(7001, [](drawing::ToolContext& c) {
        auto& form = TFDiemSongTrung::instance();
        if (form.isVisible())
            form.GetHe2(c.p.y, c.p.x);
    });
    commands[QStringLiteral("CBV4")] = [] { TFDiemSongTrung::instance().ShowMode(CommonPointMode::Plane); };
    AddKmlCommands(commands);
    // F9 runs the shown window's run.
    shell::registerRunKeyWindow(
        QStringLiteral("FDiemSongTrung"),
        [] { auto& f = TFDiemSongTrung::instance(); return f.isVisible() && f.runEnabled() && f.mode() == CommonPointMode::Plane; },
        [] { platform::runGuarded(QStringLiteral("BRELKO"), [] { TFDiemSongTrung::instance().RunTC(); }); });
    shell::registerRunKeyWindow(
        QStringLiteral("FCADtoKML"), [] { auto& f = TFCADtoKML::instance(); return f.isVisible() && f.runEnabled(); },
        [] { platform::runGuarded(QStringLiteral("BRELKO"), [] { TFCADtoKML::instance().RunTC(); }); });
}

} // namespace drawtools_ui
