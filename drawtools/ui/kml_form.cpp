/*
 * Runs one tool window in two directions: it exports the drawing in front to KMZ, KML or GPX, and
 * draws the features read from such a file into that drawing. kmlMode_ holds the direction (0
 * export, 1 import), and the Show methods set it before they choose the layout. The run button
 * calls RunTC, which turns the fields into a transform, checks it, switches to the running layout
 * and hands the work to the export or the drawing step. An import needs OpenFileKML first, since
 * it fills lines_ and SourceFileName. During a run, running_ and stop_ turn the same button into a
 * stop button.
 */
#include "drawtools/ui/kml_form.h"

#include "drawing/ui/plan_actions.h"

#include "datum/zones.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawtools/cad_to_kml.h"
#include "drawtools/ui/common_points_form.h"
#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"
#include "platform/core/shell_ops.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace drawtools_ui {

using drawtools::KmlSystem;

namespace {

const QString kCaption = QStringLiteral("BRELKO");

// Reads a field as a number; text that does not parse gives the fallback instead of an error, so a
// half-typed value never interrupts the form.
double number(const QLineEdit* e, double fallback)
{
    bool ok = false;
    const double v = platform::parseDouble(e->text().trimmed(), &ok);
    return ok ? v : fallback;
}

} // namespace

// Hands out the function itself, by reference, so that it can be replaced. Hence the double call
// elsewhere: activeFrame() fetches the function and activeFrame()() asks it for the frame. The
// answer may be null, and the frame is asked for anew at each use because the drawing in front can
// change.
std::function<TFrameDrawing*()>& TFCADtoKML::activeFrame()
{
    static std::function<TFrameDrawing*()> f = [] {
        return TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr;
    };
    return f;
}

// Unset by default, in which case OpenFileKMLDLg uses Qt's own dialog. A replacement receives the
// title and the filter and returns the path, empty for a cancelled choice.
std::function<QString(const QString&, const QString&)>& TFCADtoKML::fileDialog()
{
    static std::function<QString(const QString&, const QString&)> f;
    return f;
}

// The source of the points that the HN72 transform needs. A missing archive and one that fails to
// load both end as an empty list, not an error, so the caller must expect no points;
// ReadJobSettings then asks again on the next run.
std::function<datum::CommonPointList()>& TFCADtoKML::commonPoints()
{
    static std::function<datum::CommonPointList()> f = [] {
        // The program's own folder only: a drive-root copy is not looked for.
        const QString archive = QDir(platform::programFolder()).filePath(datum::kCommonPointArchive);
        if (!QFileInfo::exists(archive))
            return datum::CommonPointList();
        try {
            return datum::LoadFileDATA(
                platform::ZipArchive(archive, platform::Settings().text(platform::settings::GeodataPassword).toUtf8()));
        } catch (const platform::Failure&) {
            return datum::CommonPointList();
        }
    };
    return f;
}

TFCADtoKML& TFCADtoKML::instance()
{
    // The window it was made under may close before the program ends: a form
    // gone with it is made anew.
    static QPointer<TFCADtoKML> form;
    if (!form) {
        form = new TFCADtoKML(QApplication::activeWindow());
        form->loadSettings();
        // A form made while no window was active has no parent to delete it, so it is deleted
        // here, while the application object still exists. Each newly made form adds one more such
        // connection; that does no harm, as the first deletes the form and the others find a null
        // pointer.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete form;
            form = nullptr;
        });
    }
    return *form;
}

// The lists are filled before their signals are connected in build(), so no handler has run yet.
// onSystemChanged is therefore called by hand to bring the fields in line with the first system,
// and applyLayout comes last because it touches widgets of all groups.
TFCADtoKML::TFCADtoKML(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FCADtoKML"));
    setWindowTitle(QStringLiteral("Google Earth KML/KMZ, Garmin GPX"));
    build();
    onSystemChanged();
    applyLayout(Layout::CadToKml);
}

TFCADtoKML::~TFCADtoKML() = default;

void TFCADtoKML::build()
{
    // The groups in a row, the export's options under them, the button at the right.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    left->addLayout(row);
    outer->addLayout(left);
    // Makes a field and files it in edits_ under its object name. ReadExportSettings looks the
    // fields up by the same strings, so a name changed here must be changed there too.
    auto edit = [&](const char* name, const char* text, int width, QWidget* parent) {
        auto* e = new QLineEdit(QString::fromUtf8(text), parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(width);
        edits_[e->objectName()] = e;
        return e;
    };

    systemBox_ = new QGroupBox(QStringLiteral("Tọa độ bản vẽ"), this);
    systemBox_->setObjectName(QStringLiteral("sGroupBox1"));
    auto* sl = new QGridLayout(systemBox_);
    system_ = new QComboBox(systemBox_);
    system_->setObjectName(QStringLiteral("ComboBox1"));
    // The order of these items is a contract: the current index is cast to KmlSystem and compared
    // with its values, and loadSettings restores an item by its number.
    system_->addItems({QStringLiteral("Hệ tọa độ VN2000"), QStringLiteral("Hệ tọa độ WGS-84"), QStringLiteral("Hệ tọa độ HN72"),
                       QStringLiteral("Hệ UTM trước 75"), QStringLiteral("TĐ phẳng theo địa vật")});
    sl->addWidget(system_, 0, 0, 1, 4);
    province_ = new QComboBox(systemBox_);
    province_->setObjectName(QStringLiteral("ComboBox12"));
    province_->setEditable(true);
    province_->addItems(datum::provinceNames());
    province_->setCurrentIndex(datum::kDefaultProvinceIndex);
    sl->addWidget(province_, 1, 0);
    degrees_ = edit("EKTdo", "105", 40, systemBox_);
    degrees_->setToolTip(QStringLiteral("Nhập hoặc chọn độ kinh tuyến trục bản vẽ"));
    minutes_ = edit("EKTPhut", "00", 30, systemBox_);
    minutes_->setToolTip(QStringLiteral("Nhập hoặc chọn phút kinh tuyến trục bản vẽ"));
    sl->addWidget(degrees_, 1, 1);
    sl->addWidget(minutes_, 1, 2);
    auto* zones = new QWidget(systemBox_);
    zones->setObjectName(QStringLiteral("RadioGroup1"));
    auto* zl = new QHBoxLayout(zones);
    zl->setContentsMargins(0, 0, 0, 0);
    zone3_ = new QRadioButton(QStringLiteral("3°"), zones);
    zone6_ = new QRadioButton(QStringLiteral("6°"), zones);
    zone3_->setChecked(true);
    zl->addWidget(zone3_);
    zl->addWidget(zone6_);
    sl->addWidget(zones, 1, 3);
    row->addWidget(systemBox_);
    connect(system_, &QComboBox::currentIndexChanged, this, [this] { onSystemChanged(); });
    connect(province_, &QComboBox::currentIndexChanged, this, [this] { onProvinceChanged(); });
    // The box is editable, so typed text is normalised and looked up when editing ends. A match
    // selects the item, which fills in the meridian through onProvinceChanged; text that matches
    // no province stays as typed and changes no index.
    connect(province_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const int i = province_->findText(datum::fixProvinceText(province_->currentText()));
        if (i >= 0)
            province_->setCurrentIndex(i);
    });

    objects_ = new QGroupBox(QStringLiteral("Đối tượng"), this);
    objects_->setObjectName(QStringLiteral("GEdit2"));
    auto* ol = new QGridLayout(objects_);
    ol->addWidget(new QLabel(QStringLiteral("Nét từ "), objects_), 0, 0);
    ol->addWidget(edit("Edit2", "1", 30, objects_), 0, 1);
    ol->addWidget(new QLabel(QStringLiteral("÷"), objects_), 0, 2);
    ol->addWidget(edit("sEdit1", "10", 30, objects_), 0, 3);
    ol->addWidget(new QLabel(QStringLiteral("Px"), objects_), 0, 4);
    ol->addWidget(new QLabel(QStringLiteral("Độ mờ "), objects_), 1, 0);
    ol->addWidget(edit("sEdit6", "100", 30, objects_), 1, 1);
    ol->addWidget(new QLabel(QStringLiteral("%"), objects_), 1, 2);
    auto* symbols = new QCheckBox(QStringLiteral("Chèn ký hiệu"), objects_);
    symbols->setObjectName(QStringLiteral("sCheckBox1"));
    QLineEdit* scale = edit("sEdit5", "0.7", 36, objects_);
    scale->hide();
    // The scale field shares the row with the check box, whose caption becomes the field's label
    // while symbols are on.
    connect(symbols, &QCheckBox::toggled, this, [symbols, scale](bool on) {
        scale->setVisible(on);
        symbols->setText(on ? QStringLiteral("Tỷ lệ:") : QStringLiteral("Chèn ký hiệu"));
    });
    ol->addWidget(symbols, 2, 0, 1, 3);
    ol->addWidget(scale, 2, 3);
    row->addWidget(objects_);

    fills_ = new QGroupBox(QStringLiteral("Tô màu hình"), this);
    fills_->setObjectName(QStringLiteral("sGroupBox3"));
    auto* fl = new QGridLayout(fills_);
    auto* hatch = new QCheckBox(QStringLiteral("Tô Hatch"), fills_);
    hatch->setObjectName(QStringLiteral("sCheckBox5"));
    hatch->setChecked(true);
    fl->addWidget(hatch, 0, 0, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("Độ mờ"), fills_), 1, 0);
    fl->addWidget(edit("sEdit4", "50", 30, fills_), 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("%"), fills_), 1, 2);
    row->addWidget(fills_);

    view3d_ = new QGroupBox(this);
    view3d_->setObjectName(QStringLiteral("GBView3D"));
    auto* vl = new QGridLayout(view3d_);
    vl->addWidget(new QLabel(QStringLiteral("Cao độ: "), view3d_), 0, 0);
    auto* elevation = new QComboBox(view3d_);
    elevation->setObjectName(QStringLiteral("CBoxViewElevation"));
    elevation->addItems({QStringLiteral("Được gắn với mặt đất"), QStringLiteral("Gắn xuống đáy biển"),
                         QStringLiteral("Tương đối so với mặt đất"), QStringLiteral("Tương đối so với đáy biển"),
                         QStringLiteral("Tuyệt đối")});
    vl->addWidget(elevation, 0, 1);
    auto* all = new QCheckBox(QStringLiteral("Tô màu tất cả đa giác"), view3d_);
    all->setObjectName(QStringLiteral("CBoxTomaudagiac"));
    vl->addWidget(all, 1, 0, 1, 2);
    auto* extrude = new QCheckBox(QStringLiteral("Mở rộng các chiều xuống mặt đất"), view3d_);
    extrude->setObjectName(QStringLiteral("CBoxMorongMatdat"));
    vl->addWidget(extrude, 2, 0, 1, 2);
    row->addWidget(view3d_);

    format_ = new QGroupBox(this);
    format_->setObjectName(QStringLiteral("sRadioGroup1"));
    auto* frl = new QVBoxLayout(format_);
    formatGroup_ = new QButtonGroup(this);
    // The ids 0, 1, 2 stand for KMZ, KML, GPX. applyLayout uses them as an index into its own list
    // of names, and ReadExportSettings passes them on as the export format, so a new format must
    // keep all of these in step.
    int id = 0;
    for (const char* f : {"KMZ", "KML", "GPX"}) {
        auto* b = new QRadioButton(QString::fromLatin1(f), format_);
        formatGroup_->addButton(b, id++);
        frl->addWidget(b);
    }
    formatGroup_->button(0)->setChecked(true);
    // Applying the current layout again is enough to put the chosen format's name in the run
    // button's tool tip.
    connect(formatGroup_, &QButtonGroup::idClicked, this, [this] { applyLayout(layout_); });
    row->addWidget(format_);

    options_ = new QWidget(this);
    auto* opl = new QHBoxLayout(options_);
    opl->setContentsMargins(0, 0, 0, 0);
    auto* visible = new QCheckBox(QStringLiteral("Chỉ tính chuyển các đối tượng xuất hiện trên màn hình"), options_);
    visible->setObjectName(QStringLiteral("CheckBoxTC"));
    visible->setChecked(true);
    // clicked and not toggled: the explanation appears only when the user changes the box, not
    // when code calls setChecked.
    connect(visible, &QCheckBox::clicked, this, [](bool on) {
        platform::showMessage(QStringLiteral("THÔNG BÁO"),
                              on ? QStringLiteral("A. CÁC ĐỐI TƯỢNG KHÔNG ĐƯỢC TÍNH CHUYỂN GỒM:\r\n1. Các lớp đã tắt (off)\r\n"
                                                  "2. Các lớp đông cứng (Freeze)\r\n\r\nB. CÁC LỚP KHÁC ĐỀU ĐƯỢC TÍNH CHUYỂN.")
                                 : QStringLiteral("TẤT CẢ ĐỐI TƯỢNG ĐỀU ĐƯỢC TÍNH CHUYỂN BAO GỒM CẢ:\r\n1. Các lớp đã tắt (off)\r\n"
                                                  "2. Các lớp đông cứng (Freeze)\r\n3. Các lớp đã khóa (Locked)"));
    });
    opl->addWidget(visible);
    auto* open = new QCheckBox(QStringLiteral("Mở Google Earth"), options_);
    open->setObjectName(QStringLiteral("CheckBox1"));
    open->setChecked(true);
    opl->addWidget(open);
    auto* split = new QHBoxLayout;
    auto* cut = new QCheckBox(QStringLiteral("Cắt file lớn, số dòng tối đa:"), options_);
    cut->setObjectName(QStringLiteral("sCheckBox2"));
    cut->setChecked(true);
    split->addWidget(cut);
    split->addWidget(edit("sEdit2", "1000000", 70, options_));
    opl->addLayout(split);
    opl->addStretch();
    left->addWidget(options_);

    importBox_ = new QWidget(this);
    auto* il = new QGridLayout(importBox_);
    il->addWidget(new QLabel(QStringLiteral("Cỡ chữ"), importBox_), 0, 0);
    cochu_ = edit("ECochu", "2", 40, importBox_);
    il->addWidget(cochu_, 0, 1);
    il->addWidget(new QLabel(QStringLiteral("mm"), importBox_), 0, 2);
    chenDiem_ = new QCheckBox(QStringLiteral("Chèn điểm"), importBox_);
    chenDiem_->setObjectName(QStringLiteral("CBoxCD"));
    il->addWidget(chenDiem_, 1, 0, 1, 3);
    row->addWidget(importBox_);

    auto* runBox = new QVBoxLayout;
    buttonStop_ = new QPushButton(this);
    buttonStop_->setObjectName(QStringLiteral("ButtonStop"));
    buttonStop_->setMinimumSize(62, 62);
    // RunTC lets exceptions out, from the check of the transform for instance, and Qt does not
    // support exceptions passing through its event loop, so the click goes through runGuarded.
    connect(buttonStop_, &QPushButton::clicked, this, [this] { platform::runGuarded(kCaption, [this] { RunTC(); }); });
    labelTC_ = new QLabel(QStringLiteral("Tính chuyển"), this);
    labelTC_->setObjectName(QStringLiteral("LabelTC"));
    runBox->addWidget(buttonStop_);
    runBox->addWidget(labelTC_);
    outer->addLayout(runBox);
}

// Shows the groups of one layout and hides the rest. The chosen layout is kept in layout_, and the
// button's text, tool tip and enabled state are set anew each time, so nothing of the former
// layout remains on it.
void TFCADtoKML::applyLayout(Layout l)
{
    layout_ = l;
    const bool cad = l == Layout::CadToKml, kml = l == Layout::KmlToCad, run = l == Layout::Running;
    systemBox_->setVisible(!run);
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(objects_), static_cast<QWidget*>(fills_), static_cast<QWidget*>(view3d_),
                       static_cast<QWidget*>(format_), options_})
        w->setVisible(cad);
    importBox_->setVisible(kml);
    static const char* formats[] = {"KMZ", "KML", "GPX"};
    if (cad) {
        buttonStop_->setText(QStringLiteral("▶"));
        labelTC_->setText(QStringLiteral("Tính chuyển"));
        // checkedId() is -1 when no button is checked; the max turns that into 0, the KMZ entry,
        // and keeps the index inside the array.
        buttonStop_->setToolTip(QStringLiteral("Tính chuyển -> %1...(F9)").arg(QString::fromLatin1(formats[std::max(0, formatGroup_->checkedId())])));
        TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
        // An export needs a drawing with at least one entity. This is judged when the layout is
        // applied and is not followed afterwards, so a drawing filled later needs the layout
        // applied again.
        buttonStop_->setEnabled(f && f->document() && f->document()->CountEntities() > 0);
    } else if (kml) {
        buttonStop_->setText(QStringLiteral("✎"));
        labelTC_->setText(QStringLiteral("Vẽ đối tượng lên CAD"));
        buttonStop_->setToolTip(QStringLiteral("Vẽ các đối tượng lên màn hình CAD...(F9)"));
        buttonStop_->setEnabled(true);
    } else {
        buttonStop_->setText(QStringLiteral("■"));
        buttonStop_->setToolTip(QStringLiteral("Dừng...(F9)"));
        // Enabled whatever the state before, because during a run this button is the form's means
        // to stop it.
        buttonStop_->setEnabled(true);
    }
    // Shrinks the window to the groups now visible; otherwise it would keep the size of the wider
    // layout.
    adjustSize();
}

// Sets the mode first, because RunTC and onSystemChanged both decide by kmlMode_. The common-point
// window learns its mode quietly and is brought up only when the chosen system depends on it and
// it is not already on the screen.
void TFCADtoKML::ShowCADtoKML()
{
    kmlMode_ = 0;
    TFDiemSongTrung::instance().setModeQuietly(datum::CommonPointMode::ToWgs84);
    applyLayout(Layout::CadToKml);
    if (system() == int(KmlSystem::ByCommonPoints) && !TFDiemSongTrung::instance().isVisible())
        TFDiemSongTrung::instance().ShowMode(datum::CommonPointMode::ToWgs84);
    show();
    raise();
}

void TFCADtoKML::ShowKMLtoCAD()
{
    kmlMode_ = 1;
    TFDiemSongTrung::instance().setModeQuietly(datum::CommonPointMode::Import);
    // The export may have left the common-point system selected, which an import cannot use.
    // kmlMode_ is already 1 here, so the handler that setSystem sets off treats the form as an
    // import.
    if (system() == int(KmlSystem::ByCommonPoints))
        setSystem(int(KmlSystem::UTM1975));
    applyLayout(Layout::KmlToCad);
    show();
    raise();
}

// The running layout is not undone at the end of a run: the form is hidden instead, and the next
// ShowCADtoKML or ShowKMLtoCAD sets its own layout.
void TFCADtoKML::ShowRun()
{
    applyLayout(Layout::Running);
    show();
}

bool TFCADtoKML::runEnabled() const { return buttonStop_->isEnabled(); }

int TFCADtoKML::system() const { return system_->currentIndex(); }
void TFCADtoKML::setSystem(int index) { system_->setCurrentIndex(index); }
void TFCADtoKML::setProvince(int index) { province_->setCurrentIndex(index); }
QString TFCADtoKML::meridianDegrees() const { return degrees_->text(); }
QString TFCADtoKML::meridianMinutes() const { return minutes_->text(); }
// 0 is the 3° zone and 1 the 6° zone; the same numbers are stored in the settings and tested in
// ReadJobSettings for the scale factor.
int TFCADtoKML::zone() const { return zone6_->isChecked() ? 1 : 0; }

// Gives a height above zero whatever was typed: "3" gives 3, while "0", "-1" and unreadable text
// all give 2.
double TFCADtoKML::textHeight() const
{
    const double h = number(cochu_, 2);
    return h > 0 ? h : 2;
}

// Fills in the central meridian that belongs to the province, for VN2000 and HN72 only; under the
// other systems a change of province leaves the meridian alone. A province without a known
// meridian also leaves the two fields as they are. The zone buttons are free in VN2000 and locked
// in HN72.
void TFCADtoKML::onProvinceChanged()
{
    const int s = system();
    if (s == int(KmlSystem::VN2000)) {
        if (const auto m = datum::GetkinhtuyenVN2000(province_->currentText())) {
            degrees_->setText(m->degreesText());
            minutes_->setText(m->minutesText());
        }
        zone3_->parentWidget()->setEnabled(true);
    } else if (s == int(KmlSystem::HN72)) {
        if (const auto m = datum::GetkinhtuyenHN72(province_->currentText())) {
            degrees_->setText(m->degreesText());
            minutes_->setText(m->minutesText());
        }
        zone3_->parentWidget()->setEnabled(false);
    }
}

// Brings the fields and the common-point window in line with the chosen system. It runs on every
// change of the index, also on changes made by code, so setSystem can open or hide the other
// window as a side effect.
void TFCADtoKML::onSystemChanged()
{
    const int s = system();
    QWidget* zones = zone3_->parentWidget();
    if (s == int(KmlSystem::ByCommonPoints)) {
        if (kmlMode_ == 1) {
            // Features of a file come in WGS-84: a common-point system cannot take them.
            setSystem(int(KmlSystem::UTM1975));
            // setSystem has changed the index, so this handler has already run to its end for the
            // new system; going on here would apply the state of the old one over it.
            return;
        }
        for (QWidget* w : {zones, static_cast<QWidget*>(degrees_), static_cast<QWidget*>(minutes_), static_cast<QWidget*>(province_)})
            w->setEnabled(false);
        TFDiemSongTrung::instance().ShowMode(datum::CommonPointMode::ToWgs84);
        return;
    }
    degrees_->setEnabled(true);
    minutes_->setEnabled(true);
    province_->setEnabled(s != int(KmlSystem::WGS84));
    if (s == int(KmlSystem::WGS84)) {
        zones->setEnabled(true);
        // A 6° zone with the central meridian 105° is zone 48 of UTM. Both stay editable, so a
        // drawing in another zone can be given its own meridian.
        zone6_->setChecked(true);
        degrees_->setText(QStringLiteral("105"));
        minutes_->setText(QStringLiteral("0"));
    } else if (s == int(KmlSystem::VN2000)) {
        // Switching to VN2000 starts from the 3° zone, so a zone that is to be kept must be set
        // after the system, as loadSettings does.
        zone3_->setChecked(true);
        onProvinceChanged();
    } else if (s == int(KmlSystem::HN72)) {
        onProvinceChanged();
    } else {
        // The zone buttons may still be locked from HN72 or the common-point system, so they are
        // freed here; the meridian keeps its last value.
        zones->setEnabled(true);
    }
    // The common-point window goes away once the system no longer uses it. In Plane mode it serves
    // the transformation between plane systems and not this form, so it is left open.
    if (TFDiemSongTrung::instance().isVisible() && TFDiemSongTrung::instance().mode() != datum::CommonPointMode::Plane)
        TFDiemSongTrung::instance().hide();
}

// Turns the fields into the transform for one run. The result holds pointers to hn72_ and to the
// fit of the common-point window, not copies, so it must not outlive them and is built afresh for
// each run.
drawtools::TKmlTransform TFCADtoKML::ReadJobSettings()
{
    drawtools::TKmlTransform t;
    t.system = KmlSystem(system());
    bool ok = false;
    const int d = degrees_->text().trimmed().toInt(&ok);
    // The central meridian in radians: 105 degrees and 30 minutes give 105.5°, about 1.8413.
    // Degrees that are not a whole number count as 105, unreadable minutes as 0.
    t.L0 = ((ok ? d : 105) + number(minutes_, 0) / 60.0) * 3.14159265358979323846 / 180.0;
    // The scale factor on the central meridian: 0.9996 for the 6° zone, 0.9999 for the 3° zone.
    t.Heso = zone() == 1 ? 0.9996 : 0.9999;
    if (t.system == KmlSystem::HN72) {
        // Loaded on first need and then kept, so later runs do not open the archive again; an
        // empty list is not taken as an answer and is asked for once more.
        if (hn72_.empty() && commonPoints())
            hn72_ = commonPoints()();
        t.commonPoints = &hn72_;
    }
    if (t.system == KmlSystem::ByCommonPoints) {
        t.fit = &TFDiemSongTrung::instance().fit();
        t.model = TFDiemSongTrung::instance().model();
    }
    return t;
}

// Reads the file into lines_ and opens the form for drawing; nothing is drawn until RunTC. False
// means there is no such file or nothing in it to draw, while a read error is thrown on to the
// caller.
bool TFCADtoKML::OpenFileKML(const QString& path)
{
    // Cleared first and set again only when there are features to draw, so a failed opening does
    // not leave the name of an earlier file.
    SourceFileName.clear();
    if (!QFileInfo(path).isFile())
        return false;
    const QString ext = QFileInfo(path).suffix().toUpper();
    platform::setStatusText(3, ext == QLatin1String("GPX") ? QStringLiteral("Đang mở tệp Garmin GPX...")
                                                           : QStringLiteral("Đang mở tệp Google Earth KML/ KMZ..."));
    QStringList problems;
    try {
        auto read = datum::exchange::LoadFeatures(path);
        // Taken out before the next statement moves the whole read result away.
        problems = read.problems;
        lines_ = drawtools::ListLineD(std::move(read));
    } catch (...) {
        // Without this the "opening" text would stay in the status bar after the error has gone to
        // the caller.
        platform::setStatusText(3, QString());
        throw;
    }
    // What the reader passed over (links it did not follow, items it could not read) is said.
    if (!problems.isEmpty())
        platform::showMessage(QStringLiteral("Google Earth KML/KMZ -> DWG"),
                              QStringLiteral("Có %1 mục trong tệp không đọc được, đã bỏ qua:\n").arg(problems.size())
                                  + problems.mid(0, 10).join(u'\n'));
    if (lines_.empty()) {
        platform::setStatusText(3, QString());
        platform::showMessage(QStringLiteral("Google Earth KML/KMZ -> DWG"),
                              QStringLiteral("Tệp \"%1\" không có đối tượng nào để vẽ.").arg(QFileInfo(path).fileName()));
        return false;
    }
    SourceFileName = path;
    platform::setStatusText(3, QStringLiteral("Đã đọc xong, đặt thông số và vẽ"));
    ShowKMLtoCAD();
    return true;
}

void TFCADtoKML::OpenFileKMLDLg()
{
    const QString title = QStringLiteral("Mở tệp số liệu tọa độ định dạng Google Earth, Garmin GPX");
    const QString filter = QStringLiteral("Định dạng Google Earth/ GAMIN (*.kml *.kmz *.gpx)");
    const QString path = fileDialog() ? fileDialog()(title, filter) : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (!path.isEmpty())
        OpenFileKML(path);
}

// Starts a run or, while one is going on, only asks it to stop: the second call returns at once,
// and the first one ends by itself when the work notices the request.
void TFCADtoKML::RunTC()
{
    if (running_) {
        stop_.request();
        return;
    }
    if (kmlMode_ == 0) {
        RunExport();
        return;
    }
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f || !f->document())
        return;
    drawtools::TKmlTransform t = ReadJobSettings();
    // Checked before running_ is set and the layout changes, so a refused transform leaves the
    // form ready for correction.
    t.check();
    // Clears a request left from an earlier run, which would otherwise still stand when this one
    // starts.
    stop_.reset();
    running_ = true;
    ShowRun();
    platform::setStatusText(3, QStringLiteral("Đang vẽ ĐT lên CAD...ấn STOP(F9)"));
    auto end = [this] {
        running_ = false;
        platform::setStatusText(3, QString());
        platform::setProgress(0, 0);  // the bar goes with the run
    };
    try {
        drawtools::TDrawFeaturesOptions o;
        o.textHeight = textHeight();
        o.pointMarks = chenDiem_->isChecked();
        o.stop = &stop_;
        o.progress = [](int p) { platform::setProgress(p, 100); };
        // The features go as they are drawn: a long line is not held twice.
        drawtools::DrawFeatures(*f->document(), std::move(lines_), t, o);
    } catch (...) {
        // The state is reset before the error goes on; with running_ left true, every later click
        // would only ask for a stop.
        end();
        hide();
        throw;
    }
    end();
    // A moved-from list is in no promised state, so it is emptied explicitly. The features are
    // used up, and another import begins with OpenFileKML.
    lines_.clear();
    f->VecadUpdate();
    // The frame and its document both take the name derived from the source file, so the two
    // agree, and the drawing is marked modified because its new content is not saved yet.
    f->FileNameDWG = drawtools::importedDrawingName(SourceFileName);
    f->document()->setFileName(f->FileNameDWG);
    f->document()->setModified(true);
    saveSettings();
    hide();
}

// Collects the export options by the object names given in build(). A check box that is not found
// counts as off.
drawtools::TCadToKmlSettings TFCADtoKML::ReadExportSettings() const
{
    const auto box = [this](const char* name) {
        const QCheckBox* c = findChild<QCheckBox*>(QString::fromLatin1(name));
        return c && c->isChecked();
    };
    const auto value = [this](const char* name, double fallback) {
        const auto it = edits_.find(QString::fromLatin1(name));
        return it == edits_.end() ? fallback : number(it->second, 0);
    };
    // Percent to an alpha of 0 to 255, rounded and clamped: 100 gives 255, 50 gives 127.5 and so
    // 128, and 120 would give 306 but is held at 255.
    const auto alpha = [](double percent) { return int(std::clamp(std::nearbyint(percent * 255 / 100), 0.0, 255.0)); };
    drawtools::TCadToKmlSettings s;
    s.format = std::max(0, formatGroup_->checkedId());
    s.visibleOnly = box("CheckBoxTC");
    s.symbols = box("sCheckBox1");
    s.symbolScale = edits_.at(QStringLiteral("sEdit5"))->text().trimmed();
    s.hatchFill = box("sCheckBox5");
    s.fillAll = box("CBoxTomaudagiac");
    s.extrude = box("CBoxMorongMatdat");
    if (const QComboBox* c = findChild<QComboBox*>(QStringLiteral("CBoxViewElevation")))
        s.altitudeMode = c->currentIndex();
    s.widthMin = value("Edit2", 1);
    s.widthMax = value("sEdit1", 10);
    s.lineAlpha = alpha(value("sEdit6", 100));
    s.fillAlpha = alpha(value("sEdit4", 50));
    s.split = box("sCheckBox2");
    // At least one line per file, so 0 or a negative entry cannot reach the splitting; a fraction
    // is cut off.
    s.maxLines = qint64(std::max(1.0, value("sEdit2", 1000000)));
    const platform::Settings settings;
    s.symbolBase = settings.text(kKmlSymbolBase).trimmed();
    s.makerUrl = settings.text(kGpxMakerUrl).trimmed();
    return s;
}

// Does all that may refuse the export (the check, the drawing's path, the question about
// overwriting) before running_ is set, so a refusal needs no clean-up. A successful export ends
// silently unless polygons were left out.
void TFCADtoKML::RunExport()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f || !f->document() || f->document()->CountEntities() == 0)
        return;
    platform::cad::CadDocument& doc = *f->document();
    drawtools::TKmlTransform t = ReadJobSettings();
    t.check();
    drawtools::TCadToKmlSettings s = ReadExportSettings();
    // Selection mode with nothing selected exports the whole drawing.
    const bool selection = selectionMode_ && doc.SelCount() > 0;
    s.selectionOnly = selection;
    s.stop = &stop_;
    s.progress = [](int p) { platform::setProgress(p, 100); };
    s.status = [](const QString& text) { platform::setStatusText(3, text); };
    const QString caption = s.format == drawtools::TCadToKmlSettings::GPX ? QStringLiteral("CAD to GAMIN GPX")
                            : s.format == drawtools::TCadToKmlSettings::KML ? QStringLiteral("DXF -> KML")
                                                                            : QStringLiteral("DXF -> KMZ");
    // The export is written beside the drawing, so a full path is needed. The frame's name is
    // tried first, then the document's; a bare name such as "plan.dwg" in both means no folder is
    // known, and the run is refused.
    QString drawing = f->FileNameDWG;
    if (!QFileInfo(drawing).isAbsolute())
        drawing = doc.GetFileName();
    if (!QFileInfo(drawing).isAbsolute())
        platform::fail(QStringLiteral("Bản vẽ chưa được lưu: hãy lưu bản vẽ trước, tệp KML, KMZ, GPX được ghi cạnh bản vẽ."));
    // An older export beside the drawing is replaced only when the user says so.
    const QString target = drawtools::exportPath(drawing, s.format);
    if (QFileInfo::exists(target)
        && !platform::askYesNo(caption, QStringLiteral("Tệp \"%1\" đã có. Ghi đè lên tệp này?").arg(QDir::toNativeSeparators(target))))
        return;
    stop_.reset();
    running_ = true;
    ShowRun();
    buttonStop_->setToolTip(QStringLiteral("Dừng tính...(F9)"));
    platform::setStatusText(3, QStringLiteral("Đang chạy...ấn STOP dừng(F9)"));
    auto end = [this] {
        running_ = false;
        platform::setStatusText(3, QString());
        platform::setProgress(0, 0);  // the bar goes with the run
        hide();
    };
    drawtools::TCadToKmlResult result;
    try {
        result = drawtools::CadToKML(doc, drawing, t, s);
    } catch (const platform::Abort&) {
        // An abort ends the run without a message.
        end();
        return;
    } catch (const platform::Failure& e) {
        end();
        // A failure that follows the user's own request to stop is taken as the stop and not
        // reported as an error.
        if (stop_.requested())
            return;
        const QString text = s.format == drawtools::TCadToKmlSettings::GPX
                                 ? QStringLiteral("Quá trình thực hiện có lỗi... \"%1\"?").arg(QStringLiteral("Kiểm tra lại"))
                                 : QStringLiteral("Không ghi được tệp tin KML ... \"%1\"?").arg(QStringLiteral("Kiểm tra lại tệp tin DXF"));
        platform::showError(caption, text + QStringLiteral("\n") + e.message());
        return;
    }
    end();
    saveSettings();
    lastExport_ = result.path;
    // The selection is used up only by a successful export. After a stop or a failure it stays,
    // with selection mode still on, so the export can be repeated on the same entities.
    if (selection) {
        doc.SelClear();
        selectionMode_ = false;
        f->VecadUpdate();
    }
    const QCheckBox* open = findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    // A GPX file is not meant for Google Earth, so it is not opened even with the box checked.
    if (s.format != drawtools::TCadToKmlSettings::GPX && open && open->isChecked() && openDesktop()) {
        platform::setStatusText(3, QStringLiteral("Đang mở Google Earth..."));
        openDesktop()(result.path);
        platform::setStatusText(3, QString());
    }
    if (result.droppedPolygons > 0)
        platform::showMessage(caption, QStringLiteral("Đã ghi tệp \"%1\". Bỏ qua %2 đa giác có ít hơn 3 đỉnh.")
                                           .arg(QDir::toNativeSeparators(result.path))
                                           .arg(result.droppedPolygons));
}

// Opens the exported file with the desktop's own program; replaceable, and when unset the export
// simply skips this step.
std::function<bool(const QString&)>& TFCADtoKML::openDesktop()
{
    static std::function<bool(const QString&)> f = [](const QString& path) { return platform::openWithDesktop(path); };
    return f;
}

void TFCADtoKML::loadSettings()
{
    const platform::Settings s;
    const int stored = s.integer(platform::settings::KmlSystem);
    // Only index 2 and index 0 are restored, everything else becomes 0. So the common-point system
    // never comes back from the settings, where selecting it would bring up the other window while
    // this form is being made.
    setSystem(stored == 2 ? 2 : 0);
    const int p = s.integer(platform::settings::KmlProvince);
    // A stored index outside the present list of provinces falls back to the default one.
    setProvince(p >= 0 && p < province_->count() ? p : datum::kDefaultProvinceIndex);
    (s.integer(platform::settings::KmlZone) == 1 ? zone6_ : zone3_)->setChecked(true);
    // Called by hand because setProvince sends no signal when the index is already the current
    // one, and the meridian would then not be filled in.
    onProvinceChanged();
}

// Both runs call this once they have succeeded, so choices from a stopped or failed run are not
// stored by them.
void TFCADtoKML::saveSettings() const
{
    platform::Settings s;
    s.setInteger(platform::settings::KmlSystem, system());
    s.setInteger(platform::settings::KmlProvince, province_->currentIndex());
    s.setInteger(platform::settings::KmlZone, zone());
    s.save();
}

// Closing only hides the form, so its fields and the features already read are there when it is
// shown again.
void TFCADtoKML::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void AddKmlCommands(std::map<QString, std::function<void()>>& commands)
{
    commands[QStringLiteral("MNCADtoKMLALL")] = [] {
        // Selection mode can be left on from an earlier command, so it is switched off to export
        // the whole drawing.
        TFCADtoKML::instance().setSelectionMode(false);
        TFCADtoKML::instance().ShowCADtoKML();
    };
    commands[QStringLiteral("MNCADtoKMLSE")] = [] {
        // through the drawing page's own action, as the page's menu runs it: the
        // selection ends in the form's finish step
        TFrameDrawing* f = TFCADtoKML::activeFrame() ? TFCADtoKML::activeFrame()() : nullptr;
        // This only starts the selection; the form opens later, from the hook below, when the
        // drawing page reports that the selection is finished.
        if (f)
            RunPlanAction(QStringLiteral("DwgToGmapSelection"), *f);
    };
    // The drawing page ends its selection for Google Earth here: the form opens
    // on the selection, which it exports as the whole drawing is exported.
    PlanHook hook;
    // The hook is called with the name of an operation and answers to these two only; any other
    // name, or a missing frame, is passed over.
    hook.run = [](TFrameDrawing* frame, const QString& operation, int) {
        if (!frame || (operation != QLatin1String("DrawingToKml") && operation != QLatin1String("DwgToGEartSelection")))
            return;
        TFCADtoKML::instance().setSelectionMode(true);
        TFCADtoKML::instance().ShowCADtoKML();
    };
    hook.query = [](TFrameDrawing*, const QString&) { return 0; };
    registerPlanHook(QStringLiteral("kml"), hook);
    commands[QStringLiteral("MenuItem70")] = [] { TFCADtoKML::instance().OpenFileKMLDLg(); };
}

} // namespace drawtools_ui
