/*
 * Runs the coordinate conversion page: it reads the controls into records, hands the grid, a point
 * file or a drawing to the datum engines, and writes job files, exports and reports. setSystems()
 * and applyJobSettings() write the controls, and ShowHeTD() derives the job number, the open boxes
 * and the grid headings from them. The handlers of systems, zones and formats end in
 * settingChanged(), which clears the results and, when points are typed, calls RunTC(). Opening a
 * job asks about unsaved data, sets the systems, lays out the headings and only then loads points.
 * quiet_ holds the handlers back while code sets controls.
 */
#include "datum/ui/frame_change_coordinate.h"

#include "common/a_string_list.h"
#include "common/list_text.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "datum/common_point_run.h"
#include "datum/dxf_conversion.h"
#include "datum/engines.h"
#include "datum/exchange/exchange.h"
#include "datum/export_wgs84.h"
#include "datum/local_fit_engines.h"
#include "datum/report.h"
#include "datum/ui/form_symbol.h"
#include "datum/wgs84_zone.h"
#include "datum/zones.h"
#include "platform/cad/dxf.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/run_host.h"
#include "platform/core/settings.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/core/dispatch.h"
#include "shell/services/page_tabs.h"
#include "shell/services/tab_creators.h"
#include "ui_frame_change_coordinate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace datum;

namespace {

const QString kCaption = QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ");
const QString kDxfCaption = QStringLiteral("MỞ TỆP DXF");
const QString kExportCaption = QStringLiteral("Ghi GPX, KML");
const QString kEntryCaption = QStringLiteral("ĐANG NHẬP SỐ LIỆU CHUYỂN TỌA ĐỘ");
const QString kRunCaption = QStringLiteral("Tính chuyển");
const QString kStopCaption = QStringLiteral("Dừng tính");
// The one placeholder takes the job's name in CheckFileSave() and the ".xyt" name of the common
// points in OpenTrung(), so the wording has to fit both.
const QString kSaveQuestion = QStringLiteral("Số liệu chuyển đổi các hệ tọa độ có thay đổi, lưu thay đổi vào tệp tin %1?");
const QString kOverwriteQuestion = QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1");

// The item of a radio group: its buttons are named after it, "_0", "_1" ...
int radioIndex(const QGroupBox* group)
{
    // The loop has no bound of its own: it ends at the first number without a button, so the
    // buttons must be numbered from 0 without a gap. With "_0" and "_1" present and "_1" checked
    // it gives 1; with neither checked it finds no "_2" and gives -1.
    for (int i = 0;; ++i) {
        auto* b = group->findChild<QRadioButton*>(group->objectName() + QStringLiteral("_%1").arg(i));
        if (!b)
            return -1;
        if (b->isChecked())
            return i;
    }
}

void setRadioIndex(QGroupBox* group, int index)
{
    // A number without a button, such as the -1 that radioIndex() gives for a group with nothing
    // checked, leaves the group as it is.
    if (auto* b = group->findChild<QRadioButton*>(group->objectName() + QStringLiteral("_%1").arg(index)))
        b->setChecked(true);
}

QList<QRadioButton*> radios(const QGroupBox* group)
{
    QList<QRadioButton*> list;
    // Follows the same numbering as radioIndex(): after a gap in the names the later buttons would
    // be left out here and get no handler in connectHandlers().
    for (int i = 0;; ++i) {
        auto* b = group->findChild<QRadioButton*>(group->objectName() + QStringLiteral("_%1").arg(i));
        if (!b)
            return list;
        list << b;
    }
}

// The seven boxes of a parameter set, by the middle of their names.
const char* const kParameterNames[7] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "K"};

// Sets controls without their handlers running.
class Quiet {
public:
    // The old value is kept rather than taken as false, so guards can nest: ShowHeTD() holds one
    // while showParameterSets() makes its own, and the end of the inner one leaves the flag true
    // for the rest of the outer scope.
    explicit Quiet(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Quiet() { flag_ = old_; }
    // A copy would put the flag back a second time, at the end of its own life, and could let
    // handlers run too early.
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The page's "text|patterns|…" filter as Qt's filter list.
QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts go in pairs of text and patterns, and an odd last part is dropped. The patterns
    // "*.blh; *.xyh" become "(*.blh *.xyh)", with single blanks between them as Qt expects.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i].trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ').simplified() +
                   QStringLiteral(")");
    return out;
}

QString upperExt(const QString& file) { return PathExt(file).toUpper(); }

// A heading for a line that wraps: "L0  = 105°00'" and "HC = 100" stay whole
// on one line, their blanks round the sign made no-break.
QString unbrokenValues(QString heading)
{
    // The blanks before and after each sign are groups 1 and 2 and come back as the same number of
    // no-break spaces, so the width of the heading does not change. The text between the signs is
    // copied as it is and may still wrap.
    static const QRegularExpression sign(QStringLiteral("( *)=( *)"));
    QString out;
    qsizetype at = 0;
    for (auto m = sign.globalMatch(heading); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        out += heading.mid(at, one.capturedStart() - at) + QString(one.capturedLength(1), QChar(0x00A0)) + u'=' +
               QString(one.capturedLength(2), QChar(0x00A0));
        at = one.capturedEnd();
    }
    // The rest after the last sign; a heading without any sign comes back whole, because `at` is
    // still 0.
    return out + heading.mid(at);
}

QString readTransferReportText(const QString& file)
{
    QString text;
    // A missing report and one that LoadListText() refuses both give an empty text.
    return QFileInfo::exists(file) && LoadListText(file, &text) ? text : QString();
}

QString systemText(int system, bool newSide)
{
    // Each side has a list of its own, so a number has to be looked up in the list of the side it
    // was chosen on. A combo without a selection has index -1 and gives an empty text.
    const QStringList& t = newSide ? newSystemTexts() : oldSystemTexts();
    return system >= 0 && system < t.size() ? t[system] : QString();
}

// The order is part of the saved jobs, because the index is what goes into the settings and to
// GetDinhdangGoc(): 0 to 5 are packed with 2 to 7 decimals, 6 to 12 decimal degrees, 13 to 18
// marked, 19 to 24 radians. The zeros count too, as placeExchangePoints() takes its number of
// decimals from them.
QStringList resultAngleItems()
{
    QStringList items;
    for (int d = 2; d <= 7; ++d)
        items << QStringLiteral("DDDMMSS.") + QString(d, u'0');
    for (int d = 6; d <= 12; ++d)
        items << QStringLiteral("DDD.") + QString(d, u'0') + QStringLiteral("(˚)");
    for (int d = 2; d <= 7; ++d)
        items << QStringLiteral("DDD˚MM'SS.") + QString(d, u'0') + QStringLiteral("\"");
    for (int d = 6; d <= 11; ++d)
        items << QStringLiteral("Radial.") + QString(d, u'0') + QStringLiteral("(ra)");
    return items;
}

// A packed angle text of decimal degrees: D, MM, then SS with `d` decimals.
QString packedText(double degrees, int d)
{
    int D = 0, M = 0;
    double S = 0;
    RadToDmsRounded(degrees * kRadiansPerDegree, &D, &M, &S);
    QString s = platform::formatFixed(S, d);
    // Seconds below ten get a leading zero so that the packed digits keep their places: 105.5025
    // degrees is 105, 30 and 9 seconds, which with d = 2 gives "1053009.00".
    if (S < 10)
        s = QStringLiteral("0") + s;
    return QString::number(D) + QString::number(M).rightJustified(2, u'0') + s;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------

TFFrameChangeCoordinate::TFFrameChangeCoordinate(QWidget* parent)
    : TWorkFrame(QStringLiteral("FFrameChangeCoordinate"), QStringLiteral("Transfer.dtl"), parent),
      ui_(new Ui::FrameChangeCoordinate)
{
    QWidget* data = ensureTab(QStringLiteral("Số liệu"));
    auto* content = new QWidget(data);
    ui_->setupUi(content);
    data->layout()->addWidget(content);
    transfer_ = new TransferRun(this);
    // filterIndex counts from 1 and the list from 0, hence the -1 on the way in and the +1 on the
    // way out; 0 coming back means that the closing filter is not in the list. The request is a
    // reference because callers read the closing filter from it.
    openDialog = [this](TFileDialogRequest& r) {
        QString selected;
        const QStringList f = qtFilters(r.filter);
        if (r.filterIndex >= 1 && r.filterIndex <= f.size())
            selected = f[r.filterIndex - 1];
        const QString name = QFileDialog::getOpenFileName(this, r.title, r.fileName, f.join(QStringLiteral(";;")), &selected);
        r.filterIndex = int(f.indexOf(selected)) + 1;
        return name;
    };
    saveDialog = [this](TFileDialogRequest& r) {
        QString selected;
        const QStringList f = qtFilters(r.filter);
        if (r.filterIndex >= 1 && r.filterIndex <= f.size())
            selected = f[r.filterIndex - 1];
        // Qt's own overwrite question is off: SaveAS() and SaveGPXKML() settle the extension after
        // the dialog, and askOverwrite() then asks about the file that is really written.
        const QString name = QFileDialog::getSaveFileName(this, r.title, r.fileName, f.join(QStringLiteral(";;")), &selected,
                                                          QFileDialog::DontConfirmOverwrite);
        r.filterIndex = int(f.indexOf(selected)) + 1;
        return name;
    };
    // The setting is read at each call, so a program chosen later is used from the next start on
    // without the page being made anew.
    transferProgram = [] { return platform::Settings().text(platform::settings::TransferProgram).trimmed(); };
    buildGrids();
    fillCombos();
    // Gives the province table that belongs to a system. Systems other than VN2000 and HN72 have
    // none, and their side takes no meridian from a province.
    const auto tableOf = [](int system) {
        return system == kSystemVN2000 ? datum_ui::ProvinceTable::VN2000
               : system == kSystemHN72 ? datum_ui::ProvinceTable::HN72
                                       : datum_ui::ProvinceTable::None;
    };
    // The groups take the controls that setupUi() has made. They must exist before ShowFrames()
    // below, which reaches them through setSystems().
    groupOld_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHeTDCu, ui_->CBoxDiaphuongCu, ui_->EKTDoCu,
                                                         ui_->EKTPhutCu, tableOf);
    groupNew_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHeTDMoi, ui_->CBoxDiaphuongMoi, ui_->EKTdoMoi,
                                                         ui_->EKTPhutMoi, tableOf);
    // Connected after the combos are filled and the groups are made, since provinceChanged() uses
    // a group without testing it.
    connectHandlers();
    // The national common points, read once; without them the local fit says so at its run.
    try {
        const QString archive = QDir(platform::programFolder()).filePath(kCommonPointArchive);
        // A missing archive leaves the list empty without a message, and a failure while reading
        // ends in the same empty list, so the page opens in both cases.
        if (QFileInfo::exists(archive))
            CommonPointList = LoadFileDATA(
                platform::ZipArchive(archive, platform::Settings().text(platform::settings::GeodataPassword).toUtf8()));
    } catch (const platform::Failure&) {
        CommonPointList.clear();
    }
    // Brings the headings, the open boxes and the parameter group in line with the combos, which
    // were filled without their handlers.
    ShowFrames();
}

TFFrameChangeCoordinate::~TFFrameChangeCoordinate() = default;

platform::GridModel& TFFrameChangeCoordinate::gridToado() const { return GridToado->grid(); }
platform::GridModel& TFFrameChangeCoordinate::gridDiemTrung() const { return GridDiemTrung->grid(); }

// The order is the number of the method: methodIndex() gives the position, fitOptions() casts it
// to FitModel and the job settings store the position plus 1. Another order would change the
// meaning of saved jobs.
QList<QRadioButton*> TFFrameChangeCoordinate::methodButtons() const
{
    return {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3, ui_->RadioButton4, ui_->RadioButton5, ui_->RadioButton6};
}

int TFFrameChangeCoordinate::methodIndex() const
{
    const QList<QRadioButton*> buttons = methodButtons();
    for (int k = 0; k < buttons.size(); ++k)
        if (buttons[k]->isChecked())
            return k;
    return -1;
}

FitOptions TFFrameChangeCoordinate::fitOptions() const
{
    FitOptions options;
    // With no button checked methodIndex() gives -1, which is not a model; the first one is used
    // then.
    options.model = FitModel(std::max(0, methodIndex()));
    options.keepScale = ui_->CheckBox2->isChecked();
    options.english = radioIndex(ui_->RGroupLanguage) == 1;
    return options;
}

void TFFrameChangeCoordinate::buildGrids()
{
    auto make = [](QWidget* host, const QString& name) {
        auto* view = new platform::GridView(10, 25, host);
        view->setObjectName(name);
        // Row 0 holds the titles of the two systems and row 1 the column headers, so points start
        // at row 2. That is why the loops over points begin at 2 and a point's number is its row
        // less 1.
        view->grid().setFixedRows(2);
        view->fixedChanged();
        view->setDefaultColumnWidth(110);
        view->setColumnWidth(9, 120);
        // Angles as marked text ("106˚15'6.9335\"E") need more than the default width.
        for (int c : {2, 3, 6, 7})
            view->setColumnWidth(c, 130);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        return view;
    };
    GridToado = make(ui_->GridToadoHost, QStringLiteral("GridToado"));
    GridDiemTrung = make(ui_->GridDiemTrungHost, QStringLiteral("GridDiemTrung"));
    // Two heading rows and room for three common points to begin with; the point grid keeps the 25
    // rows it was made with.
    gridDiemTrung().setRowCount(5);
    ui_->SplitterGrids->setSizes({300, 500});
    for (int r = 2; r < gridToado().rowCount(); ++r)
        gridToado().setCell(0, r, QString::number(r - 1));
}

void TFFrameChangeCoordinate::fillCombos()
{
    Quiet q(quiet_);
    ui_->CBoxHeTDCu->addItems(oldSystemTexts());
    ui_->CBoxHeTDMoi->addItems(newSystemTexts());
    ui_->CBoxKieuTDcu->addItems(kindTexts());
    ui_->CBoxKieuTDmoi->addItems(kindTexts());
    ui_->CBoxKieuTDcu->setCurrentIndex(kKindXY);
    ui_->CBoxKieuTDmoi->setCurrentIndex(kKindXY);
    for (QComboBox* c : {ui_->CBoxDiaphuongCu, ui_->CBoxDiaphuongMoi}) {
        c->addItems(provinceNames());
        c->setCurrentIndex(kDefaultProvinceIndex);
        c->setEditable(true);
    }
    ui_->CBoxDinhdangtoado->addItems({"0.0m", "0.00m", "0.000m", "0.0000m", "0.00000m"});
    ui_->CBoxDinhdangtoado->setCurrentIndex(2);
    ui_->CBoxDinhdanggocKQ->addItems(resultAngleItems());
    // The packed items start at 2 decimals, so item 4 is the one with 6. The length item chosen
    // above, 2, is "0.000m".
    ui_->CBoxDinhdanggocKQ->setCurrentIndex(4);
    ui_->CBoxDinhdanggocSL->addItems({"DDDMMSS.ss", "DDD.xxx...(˚)", "DDD˚MM'SS.ss\"", "Radial.xxx...(ra)"});
    ui_->ComboBoxND->addItems({"Nối dạng Pline", "Nối dạng line"});
    // Shown by the handler of CBoxNoiduong once points are to be joined. The two controls hidden
    // below come up through ShowHeTD() and through the choice of the iteration method.
    ui_->ComboBoxND->setVisible(false);
    ui_->CBoxIcon->setChecked(true);
    ui_->CBoxNhapKTTWGS84->setVisible(false);
    ui_->GBoxDochinhxac->setVisible(false);
}

void TFFrameChangeCoordinate::connectHandlers()
{
    // Wraps a handler so that it does nothing while quiet_ is set and otherwise runs under
    // runGuarded() with the page's caption. The variadic lambda drops the signal's arguments, so
    // the same wrapper fits activated(int), textEdited(QString) and clicked(bool).
    auto guarded = [this](auto fn) {
        return [this, fn](auto&&...) {
            if (quiet_)
                return;
            platform::runGuarded(kCaption, fn);
        };
    };
    connect(ui_->CBoxHeTDCu, &QComboBox::activated, this, guarded([this] { SetHeTDCu(); settingChanged(); }));
    connect(ui_->CBoxHeTDMoi, &QComboBox::activated, this, guarded([this] { SetHeTDMoi(); settingChanged(); }));
    connect(ui_->CBoxKieuTDcu, &QComboBox::activated, this, guarded([this] { ShowHeTD(); settingChanged(); }));
    connect(ui_->CBoxKieuTDmoi, &QComboBox::activated, this, guarded([this] { ShowHeTD(); settingChanged(); }));
    connect(ui_->CBoxDiaphuongCu, &QComboBox::activated, this, guarded([this] { provinceChanged(false); }));
    connect(ui_->CBoxDiaphuongMoi, &QComboBox::activated, this, guarded([this] { provinceChanged(true); }));
    for (QLineEdit* e : {ui_->EKTDoCu, ui_->EKTPhutCu, ui_->EKTdoMoi, ui_->EKTPhutMoi})
        connect(e, &QLineEdit::textEdited, this, guarded([this] { ShowHeTD(); settingChanged(); }));
    // Unlike activated, textEdited and clicked, valueChanged also comes from setValue(). Here it
    // is quiet_ alone that keeps applyJobSettings() from starting a run while half of its settings
    // are in place.
    for (QSpinBox* s : {ui_->EditHCcu, ui_->EditHCMoi})
        connect(s, &QSpinBox::valueChanged, this, guarded([this] { ShowHeTD(); settingChanged(); }));
    for (QComboBox* c : {ui_->CBoxDinhdangtoado, ui_->CBoxDinhdanggocKQ, ui_->CBoxDinhdanggocSL})
        connect(c, &QComboBox::activated, this, guarded([this] { ShowTypeGrid(); settingChanged(); }));
    for (QGroupBox* g : {ui_->RGroupMuichieuCu, ui_->RGroupMuichieuMoi, ui_->RGroupTSTCWGS84_VN2000,
                         ui_->RGroupTSTCWGS84_VN2000UTM, ui_->RaGroup7thamsoWGS84toHN72, ui_->RaGroup7thamsoHN72toWGS84,
                         ui_->RGroupTrongtamHct})
        for (QRadioButton* b : radios(g))
            connect(b, &QRadioButton::clicked, this, guarded([this] { ShowHeTD(); settingChanged(); }));
    for (QRadioButton* b : methodButtons())
        connect(b, &QRadioButton::clicked, this, guarded([this] {
                    // The keep-scale box is open for the first method only. Newf(), Opendxf() and
                    // OpenTrung() repeat this line, because setChecked() called from code does not
                    // emit clicked.
                    ui_->CheckBox2->setEnabled(ui_->RadioButton1->isChecked());
                    settingChanged();
                }));
    for (QCheckBox* c : {ui_->CheckBoxSuaW84_VN2000, ui_->CheckBoxSuaW84_UTM, ui_->CBoxNhapKTTWGS84, ui_->CheckBox2})
        connect(c, &QCheckBox::clicked, this, guarded([this] { showParameterSets(); ShowHeTD(); settingChanged(); }));
    // These boxes change numbers only and not which controls are open, so the run follows without
    // a new layout.
    for (QLineEdit* e : ui_->StackThamso->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, guarded([this] { settingChanged(); }));
    for (QRadioButton* b : radios(ui_->RaGroupPPVN2000toHN72))
        connect(b, &QRadioButton::clicked, this, guarded([this] {
                    const bool iterate = radioIndex(ui_->RaGroupPPVN2000toHN72) == 1;
                    ui_->GBoxDochinhxac->setVisible(iterate);
                    ui_->LabelNoteVN2000HN72->setText(
                        iterate ? QStringLiteral("Lưu ý:  Ở chương trình Trans.Exe chọn Format Style là HN72 (X Y), Hộp lựa chọn HN72 và VN2000 chọn kinh tuyến trục = ")
                                : QStringLiteral("Tính theo công thức triển khai lũy thừa bậc 2 (affine bậc 2), độ chính tương đương với Geotools - Coordinate transfer 1,2"));
                    // A change of method starts the iteration over: the next runIteration() counts
                    // 1, fixes its settings anew and passes no report from before.
                    Lanlap = 0;
                }));
    for (QRadioButton* b : radios(ui_->RaGroupPPHN72toVN2000))
        connect(b, &QRadioButton::clicked, this, guarded([this] {
                    const bool program = radioIndex(ui_->RaGroupPPHN72toVN2000) == 1;
                    ui_->LabelNoteHN72VN2000->setText(
                        program ? QStringLiteral("Phần này hoàn toàn chạy bằng chương trình Geotools; Lưu ý:  Ở chương trình Trans.Exe chọn Format Style là HN72 (X Y)")
                                : QStringLiteral("Tính theo công thức triển khai lũy thừa bậc 2 (affine bậc 2); Độ chính xác tương đương với Geotools - Coordinate transfer 1.2"));
                    // Choosing the program starts it at once, without a press of the run button;
                    // the report it writes is read when timerTick() sees it.
                    if (program)
                        startHn72ByProgram();
                }));
    connect(ui_->ButtonRun, &QPushButton::clicked, this, [this] {
        // One button starts and stops. During a run it only raises the stop flag, and RunTC(),
        // still on the stack, ends the run itself. While an outside program is waited for there is
        // no such call, so the waiting is cancelled here and the flags of both routes are cleared.
        if (running_ || transfer_->state() == TransferRun::State::Waiting) {
            stop_.request();
            if (transfer_->state() == TransferRun::State::Waiting) {
                transfer_->cancel();
                Tran72 = false;
                commonRoute_ = false;
                ui_->ButtonRun->setText(kRunCaption);
                platform::showMessage(kCaption, kTransferCancelled);
            }
            return;
        }
        platform::runGuarded(kCaption, [this] { RunTC(); });
    });
    connect(ui_->sCheckBox1, &QCheckBox::clicked, this, guarded([this] { VN2000toHN72f(); }));
    connect(ui_->sBitBtn3, &QPushButton::clicked, this, guarded([this] { Traodoihetoado(); }));
    connect(ui_->sSpeedButton1, &QPushButton::clicked, this, guarded([this] { OpenMoi(); }));
    connect(ui_->ButtonOpenTrung, &QPushButton::clicked, this, guarded([this] { OpenTrung(); }));
    connect(ui_->CBoxNoiduong, &QCheckBox::clicked, this, [this](bool on) { ui_->ComboBoxND->setVisible(on); });
    connect(ui_->CBoxIcon, &QCheckBox::clicked, this, [this](bool on) { ui_->BtnIcon->setVisible(on); });
    connect(ui_->BtnIcon, &QPushButton::clicked, this, [this] {
        // The result of exec() is not needed: a click has already stored the choice in
        // CurrentIconUrl(), and closing the window without one leaves the last choice in place.
        TFormSymbol picker(this);
        picker.exec();
    });
    // The heading of a WGS-84 side with the data's meridian follows the current row.
    connect(GridToado->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const TSystemPair p = systems();
        if (!quiet_ && p.newSystem == kSystemWGS84 && p.newKind == kKindXY && !ui_->CBoxNhapKTTWGS84->isChecked()) {
            Quiet q(quiet_);  // the grid's reset moves the current row again
            ShowTypeGrid();
        }
    });
    for (platform::GridView* g : {GridToado, GridDiemTrung})
        connect(g, &platform::GridView::keyDown, this, [this, g](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                platform::runGuarded(kEntryCaption, [this, g] { NhapToado(g); });
        });
}

// ---- Controls as records ----------------------------------------------------------------

TSystemPair TFFrameChangeCoordinate::systems() const
{
    // The order is old system, new system, old kind, new kind. All four are plain numbers, so a
    // pair given in another order would still compile and convert the wrong way.
    return {ui_->CBoxHeTDCu->currentIndex(), ui_->CBoxHeTDMoi->currentIndex(), ui_->CBoxKieuTDcu->currentIndex(),
            ui_->CBoxKieuTDmoi->currentIndex()};
}

void TFFrameChangeCoordinate::setSystems(const TSystemPair& p)
{
    // The combos are set with their handlers held back, so no run starts from a pair that is half
    // set. Headings and open boxes are not touched here; the callers follow with ShowHeTD() or
    // ShowFrames().
    Quiet q(quiet_);
    ui_->CBoxHeTDCu->setCurrentIndex(p.oldSystem);
    ui_->CBoxHeTDMoi->setCurrentIndex(p.newSystem);
    ui_->CBoxKieuTDcu->setCurrentIndex(p.oldKind);
    ui_->CBoxKieuTDmoi->setCurrentIndex(p.newKind);
    IDChuyen = GetIDChuyen(p.oldSystem, p.newSystem);
    // A side whose system changed shows its province's meridian.
    for (datum_ui::TSystemGroup* g : {groupOld_.get(), groupNew_.get()})
        if (g)
            g->systemSet();
}

TConversionControls TFFrameChangeCoordinate::controls() const
{
    // Numbers are taken as typed and not converted. GetMatinh() reads them and lists those that do
    // not read as faults, which refuseFaults() shows at their boxes.
    TConversionControls c;
    const TSystemPair p = systems();
    c.IDChuyen = GetIDChuyen(p.oldSystem, p.newSystem);
    c.CBoxHeTDCu = p.oldSystem;
    c.CBoxHeTDMoi = p.newSystem;
    c.CBoxKieuTDcu = p.oldKind;
    c.CBoxKieuTDmoi = p.newKind;
    c.RGroupMuichieuCu = radioIndex(ui_->RGroupMuichieuCu);
    c.RGroupMuichieuMoi = radioIndex(ui_->RGroupMuichieuMoi);
    c.EKTDoCu = ui_->EKTDoCu->text();
    c.EKTPhutCu = ui_->EKTPhutCu->text();
    c.EKTdoMoi = ui_->EKTdoMoi->text();
    c.EKTPhutMoi = ui_->EKTPhutMoi->text();
    c.EditHCcu = ui_->EditHCcu->value();
    c.EditHCMoi = ui_->EditHCMoi->value();
    c.CBoxDinhdangtoado = ui_->CBoxDinhdangtoado->currentText();
    c.CBoxDinhdanggocKQ = ui_->CBoxDinhdanggocKQ->currentIndex();
    c.RGroupTSTCWGS84_VN2000 = radioIndex(ui_->RGroupTSTCWGS84_VN2000);
    c.RGroupTSTCWGS84_VN2000UTM = radioIndex(ui_->RGroupTSTCWGS84_VN2000UTM);
    c.RaGroup7thamsoWGS84toHN72 = radioIndex(ui_->RaGroup7thamsoWGS84toHN72);
    c.RaGroup7thamsoHN72toWGS84 = radioIndex(ui_->RaGroup7thamsoHN72toWGS84);
    c.CheckBoxSuaW84_VN2000 = ui_->CheckBoxSuaW84_VN2000->isChecked();
    c.CheckBoxSuaW84_UTM = ui_->CheckBoxSuaW84_UTM->isChecked();
    for (int k = 0; k < 7; ++k) {
        const char* const* names = kParameterNames;
        auto text = [&](const QString& name) {
            // The 21 boxes are found by name: for "DX" they are "EditDXW84_VN2000",
            // "EditDXW84_UTM" and "EditDX". A name without a box gives an empty text, so a renamed
            // box would fail silently.
            auto* e = findChild<QLineEdit*>(name);
            return e ? e->text() : QString();
        };
        c.EditW84_VN2000[size_t(k)] = text(QStringLiteral("Edit%1W84_VN2000").arg(QLatin1String(names[k])));
        c.EditW84_UTM[size_t(k)] = text(QStringLiteral("Edit%1W84_UTM").arg(QLatin1String(names[k])));
        c.EditOther[size_t(k)] = text(QStringLiteral("Edit%1").arg(QLatin1String(names[k])));
    }
    c.EditBKCu = ui_->EditBKCu->text();
    c.EditDodetcu = ui_->EditDodetcu->text();
    c.EditBKmoi = ui_->EditBKmoi->text();
    c.EditDodetmoi = ui_->EditDodetmoi->text();
    c.EditDX2000 = ui_->EditDX2000->text();
    c.EditDY2000 = ui_->EditDY2000->text();
    // The eastings of the first two points go along because a zone number written before them
    // changes the old side's zone and meridian; prepareRun() then shows what came out. Column Y is
    // found through header row 1, which must stand by now.
    const TBlockColumns cols = FineColCu(gridToado().rowCells(1));
    c.firstRowY = gridToado().cell(cols.Y, 2);
    c.secondRowY = gridToado().cell(cols.Y, 3);
    return c;
}

TJobSettings TFFrameChangeCoordinate::jobSettings() const
{
    // Starts from controls(), so a saved job holds the values a run would read. Items that record
    // does not carry, such as the provinces, the method and the origin, are read here.
    const TConversionControls c = controls();
    TJobSettings s;
    s.CBoxHeTDCu = c.CBoxHeTDCu;
    s.CBoxHeTDMoi = c.CBoxHeTDMoi;
    s.CBoxKieuTDcu = c.CBoxKieuTDcu;
    s.CBoxKieuTDmoi = c.CBoxKieuTDmoi;
    s.CBoxDiaphuongCu = ui_->CBoxDiaphuongCu->currentIndex();
    s.CBoxDiaphuongMoi = ui_->CBoxDiaphuongMoi->currentIndex();
    s.EKTDoCu = c.EKTDoCu;
    s.EKTPhutCu = c.EKTPhutCu;
    s.EKTdoMoi = c.EKTdoMoi;
    s.EKTPhutMoi = c.EKTPhutMoi;
    s.EditHCcu = c.EditHCcu;
    s.EditHCMoi = c.EditHCMoi;
    s.RGroupMuichieuCu = c.RGroupMuichieuCu;
    s.RGroupMuichieuMoi = c.RGroupMuichieuMoi;
    s.CBoxDinhdanggocSL = ui_->CBoxDinhdanggocSL->currentIndex();
    s.CBoxDinhdanggocKQ = c.CBoxDinhdanggocKQ;
    s.CBoxDinhdangtoado = ui_->CBoxDinhdangtoado->currentIndex();
    s.RGroupLanguage = radioIndex(ui_->RGroupLanguage);
    s.RGroupTSTCWGS84_VN2000UTM = c.RGroupTSTCWGS84_VN2000UTM;
    s.RGroupTSTCWGS84_VN2000 = c.RGroupTSTCWGS84_VN2000;
    s.CheckBoxSuaW84_UTM = c.CheckBoxSuaW84_UTM;
    s.CheckBoxSuaW84_VN2000 = c.CheckBoxSuaW84_VN2000;
    s.EditW84_UTM = c.EditW84_UTM;
    s.EditW84_VN2000 = c.EditW84_VN2000;
    s.EditOther = c.EditOther;
    s.EditBKCu = c.EditBKCu;
    s.EditDodetcu = c.EditDodetcu;
    s.EditBKmoi = c.EditBKmoi;
    s.EditDodetmoi = c.EditDodetmoi;
    s.EditDX2000 = c.EditDX2000;
    s.EditDY2000 = c.EditDY2000;
    // Saved counting from 1, so the first method is "1". With none chosen the field keeps its
    // default.
    if (methodIndex() >= 0)
        s.GBoxPPtinhsongtrung = QString::number(methodIndex() + 1);
    s.RGroupTrongtamHct = radioIndex(ui_->RGroupTrongtamHct);
    s.EditTTX = ui_->EditTTX->text();
    s.EditTTY = ui_->EditTTY->text();
    return s;
}

void TFFrameChangeCoordinate::applyJobSettings(const TJobSettings& s)
{
    Quiet q(quiet_);
    // An index outside the list, such as the -1 of a missing entry, leaves the combo on what it
    // shows.
    auto combo = [](QComboBox* c, int i) {
        if (i >= 0 && i < c->count())
            c->setCurrentIndex(i);
    };
    combo(ui_->CBoxHeTDCu, s.CBoxHeTDCu);
    combo(ui_->CBoxHeTDMoi, s.CBoxHeTDMoi);
    combo(ui_->CBoxKieuTDcu, s.CBoxKieuTDcu);
    combo(ui_->CBoxKieuTDmoi, s.CBoxKieuTDmoi);
    combo(ui_->CBoxDiaphuongCu, s.CBoxDiaphuongCu);
    combo(ui_->CBoxDiaphuongMoi, s.CBoxDiaphuongMoi);
    ui_->EKTDoCu->setText(s.EKTDoCu);
    ui_->EKTPhutCu->setText(s.EKTPhutCu);
    ui_->EKTdoMoi->setText(s.EKTdoMoi);
    ui_->EKTPhutMoi->setText(s.EKTPhutMoi);
    ui_->EditHCcu->setValue(s.EditHCcu);
    ui_->EditHCMoi->setValue(s.EditHCMoi);
    setRadioIndex(ui_->RGroupMuichieuCu, s.RGroupMuichieuCu);
    setRadioIndex(ui_->RGroupMuichieuMoi, s.RGroupMuichieuMoi);
    combo(ui_->CBoxDinhdanggocSL, s.CBoxDinhdanggocSL);
    combo(ui_->CBoxDinhdanggocKQ, s.CBoxDinhdanggocKQ);
    combo(ui_->CBoxDinhdangtoado, s.CBoxDinhdangtoado);
    setRadioIndex(ui_->RGroupLanguage, s.RGroupLanguage);
    setRadioIndex(ui_->RGroupTSTCWGS84_VN2000UTM, s.RGroupTSTCWGS84_VN2000UTM);
    setRadioIndex(ui_->RGroupTSTCWGS84_VN2000, s.RGroupTSTCWGS84_VN2000);
    for (int k = 0; k < 7; ++k) {
        const char* const* names = kParameterNames;
        auto set = [&](const QString& name, const QString& v) {
            // A name without a box and an empty saved value both change nothing, so the box keeps
            // the number it has.
            if (auto* e = findChild<QLineEdit*>(name); e && !v.isEmpty())
                e->setText(v);
        };
        if (s.CheckBoxSuaW84_VN2000)
            set(QStringLiteral("Edit%1W84_VN2000").arg(QLatin1String(names[k])), s.EditW84_VN2000[size_t(k)]);
        if (s.CheckBoxSuaW84_UTM)
            set(QStringLiteral("Edit%1W84_UTM").arg(QLatin1String(names[k])), s.EditW84_UTM[size_t(k)]);
        set(QStringLiteral("Edit%1").arg(QLatin1String(names[k])), s.EditOther[size_t(k)]);
    }
    for (auto [edit, v] : {std::pair{ui_->EditBKCu, &s.EditBKCu}, {ui_->EditDodetcu, &s.EditDodetcu},
                           {ui_->EditBKmoi, &s.EditBKmoi}, {ui_->EditDodetmoi, &s.EditDodetmoi},
                           {ui_->EditDX2000, &s.EditDX2000}, {ui_->EditDY2000, &s.EditDY2000},
                           {ui_->EditTTX, &s.EditTTX}, {ui_->EditTTY, &s.EditTTY}})
        if (!v->isEmpty())
            edit->setText(*v);
    bool ok = false;
    const int method = s.GBoxPPtinhsongtrung.toInt(&ok);
    // A text that is no number or lies outside 1 to 6 leaves the method alone, which also keeps
    // the index inside the six buttons: "3" checks the one at index 2.
    if (ok && method >= 1 && method <= 6)
        methodButtons()[method - 1]->setChecked(true);
    setRadioIndex(ui_->RGroupTrongtamHct, s.RGroupTrongtamHct);
    IDChuyen = GetIDChuyen(s.CBoxHeTDCu, s.CBoxHeTDMoi);
    // The job's meridians are those it was saved with.
    groupOld_->adopt();
    groupNew_->adopt();
}

// ---- Layout ---------------------------------------------------------------------------------

void TFFrameChangeCoordinate::SetHeTDCu()
{
    // The qualifier is needed: this member hides the free function of the same name, which takes
    // the pair shown and gives the pair to set.
    setSystems(datum::SetHeTDCu(systems()));
    ShowHeTD();
}

void TFFrameChangeCoordinate::SetHeTDMoi()
{
    setSystems(datum::SetHeTDMoi(systems()));
    ShowHeTD();
}

// Works the whole layout out from the systems, kinds and ticks and changes none of these, so it
// can be called as often as needed. showParameterSets() and ShowTypeGrid() stand at the end, the
// latter last because its headings read the meridian, zone and height boxes.
void TFFrameChangeCoordinate::ShowHeTD()
{
    Quiet q(quiet_);
    const TSystemPair p = systems();
    IDChuyen = GetIDChuyen(p.oldSystem, p.newSystem);
    const bool commonPoints = p.oldSystem == kSystemCommonPoints;
    auto side = [&](bool newSide) {
        const int system = newSide ? p.newSystem : p.oldSystem;
        const int kind = newSide ? p.newKind : p.oldKind;
        // Only VN2000 and HN72 have provinces. In a common-point job the side's province, kind,
        // zone, meridian and height boxes are all closed, because the points go through a fit and
        // not through a projection.
        const bool national = system == kSystemVN2000 || system == kSystemHN72;
        (newSide ? ui_->CBoxDiaphuongMoi : ui_->CBoxDiaphuongCu)->setEnabled(national && !commonPoints);
        (newSide ? ui_->RGroupMuichieuMoi : ui_->RGroupMuichieuCu)
            ->setEnabled(!commonPoints && system != kSystemHN72 && system != kSystemConstruction && kind == kKindXY);
        const bool construction = system == kSystemConstruction;
        (newSide ? ui_->CBoxKieuTDmoi : ui_->CBoxKieuTDcu)->setEnabled(!construction && !commonPoints);
        bool meridian = !construction && !commonPoints && kind == kKindXY;
        // A WGS-84 plane side takes its meridian from the data, and GetL0String() fills the boxes
        // itself. They are open for typing only when the tick asks for a meridian of the user's
        // own.
        if (newSide && system == kSystemWGS84 && kind == kKindXY)
            meridian = ui_->CBoxNhapKTTWGS84->isChecked();
        for (QLineEdit* e : newSide ? QList<QLineEdit*>{ui_->EKTdoMoi, ui_->EKTPhutMoi}
                                    : QList<QLineEdit*>{ui_->EKTDoCu, ui_->EKTPhutCu})
            e->setEnabled(meridian);
        (newSide ? ui_->EditHCMoi : ui_->EditHCcu)->setEnabled(kind == kKindXY && !commonPoints);
        if (newSide)
            ui_->CBoxDinhdanggocKQ->setEnabled(kind == kKindBL || p.oldKind == kKindBL);
        else
            ui_->CBoxDinhdanggocSL->setEnabled(kind == kKindBL);
    };
    side(false);
    side(true);
    ui_->LabelGocMoi->setEnabled(ui_->CBoxDinhdanggocKQ->isEnabled());
    const bool wgsNew = p.newSystem == kSystemWGS84 && p.newKind == kKindXY;
    // For a WGS-84 plane side the tick for a typed meridian takes the place of the province list,
    // since that system has no provinces.
    ui_->CBoxNhapKTTWGS84->setVisible(wgsNew);
    ui_->CBoxDiaphuongMoi->setVisible(!wgsNew);
    ui_->GBoxDiemTrung->setVisible(commonPoints);
    if (commonPoints)
        ui_->LabelGridToado->setText(QStringLiteral("Bảng tọa độ điểm tính chuyển"));
    // The meridians are not touched here: a side takes its province's when
    // its own system or province changes (setSystems, provinceChanged).
    // The parameter group of the pair.
    QGroupBox* front = ui_->GBoxChuyenTDcungHe;
    // The first test that holds wins, so the order goes from special to general: a construction
    // system together with kSystemOther shows the construction group. A system paired with itself
    // that meets none of the tests keeps the same-system group set above.
    if (commonPoints)
        front = ui_->GBoxHeTDphang;
    else if (p.oldSystem == kSystemConstruction || p.newSystem == kSystemConstruction)
        front = ui_->GBoxHetoadoCT;
    else if (p.oldSystem == kSystemOther || p.newSystem == kSystemOther)
        front = ui_->GBoxHeTDkhac;
    else if (IDChuyen == kJobVN2000toHN72)
        front = ui_->GBoxVN2000toHN72;
    else if (IDChuyen == kJobHN72toVN2000)
        front = ui_->GBoxHeHN72_VN2000;
    else if (p.oldSystem == kSystemUTM1975 || p.newSystem == kSystemUTM1975) {
        // With UTM 1975 on both sides nothing passes from one datum to another, so the same-system
        // group stays in front; only a mixed pair shows the shift parameters.
        front = p.oldSystem == p.newSystem ? ui_->GBoxChuyenTDcungHe : ui_->GBoxUTMVN2000WG84;
    } else if (p.oldSystem != p.newSystem)
        front = ui_->GBoxTSTCWGS84_VN2000;
    ui_->StackThamso->setCurrentWidget(front);
    if (front == ui_->GBoxHetoadoCT)
        ui_->GBoxHetoadoCT->setTitle(QStringLiteral("Chuyển hệ tọa độ ") + systemText(p.oldSystem, false) +
                                     QStringLiteral(" sang hệ tọa độ ") + systemText(p.newSystem, true));
    if (front == ui_->GBoxHeTDkhac)
        ui_->GBoxHeTDkhac->setTitle(p.oldSystem == p.newSystem ? QStringLiteral("Nhập các thông số của hai hệ")
                                                               : QStringLiteral("Chuyển hệ tọa độ ") + systemText(p.oldSystem, false) +
                                                                     QStringLiteral(" sang hệ tọa độ ") + systemText(p.newSystem, true));
    if (front == ui_->GBoxChuyenTDcungHe)
        showSameSystemLabels();
    showParameterSets();
    ui_->sLabel4->setText(ui_->EKTdoMoi->text() + QStringLiteral("˚ ") + ui_->EKTPhutMoi->text() + QStringLiteral("'") +
                          (radioIndex(ui_->RGroupMuichieuCu) == 1
                               ? QStringLiteral(" , múi chiếu 6 độ (VN2000)...Tính lặp 3 đến 4 lần")
                               : QStringLiteral(" , múi chiếu 3 độ (VN2000)...Tính lặp 3 đến 4 lần")));
    ShowTypeGrid();
}

void TFFrameChangeCoordinate::showSameSystemLabels()
{
    const TSystemPair p = systems();
    ui_->GBoxChuyenTDcungHe->setTitle(QStringLiteral("Thông số chuyển tọa độ cùng hệ ") + systemText(p.oldSystem, false));
    // The tables below have entries for systems up to kSystemHN72 only. The new side is taken if
    // it lies in that range, else the old one; if neither does, the labels stay as they are.
    const int system = p.newSystem <= kSystemHN72 ? p.newSystem : p.oldSystem;
    if (system > kSystemHN72)
        return;
    // Both tables are indexed by the system number and must stay in step: 6378245.0 with 1/298.3,
    // for instance, is the Krasovsky ellipsoid.
    static const char* const radius[] = {"Bán kính R = 6378137.0", "Bán kính R = 6378137.0", "Bán kính R = 6377276.345",
                                         "Bán kính R = 6378245.0"};
    static const char* const flat[] = {"Độ dẹt 1/f = 1/298.257223563", "Độ dẹt 1/f = 1/298.257223563",
                                       "Độ dẹt 1/f = 1/300.8017", "Độ dẹt 1/f = 1/298.3"};
    ui_->LabelBKCH->setText(QString::fromUtf8(radius[system]));
    ui_->LabelDDCH->setText(QString::fromUtf8(flat[system]));
    ui_->LabelPCCH->setText(system == kSystemHN72 ? QStringLiteral("Phép chiếu GAUSS:") : QStringLiteral("Phép chiếu UTM:"));
    auto sideLabel = [&](int kind, int zone, bool newSide) {
        const QString k = newSide ? QStringLiteral("K2") : QStringLiteral("K1");
        if (kind == kKindBL)
            return QStringLiteral("Hệ tọa độ trắc địa");
        if (kind == kKindXYZ)
            return QStringLiteral("Hệ tọa độ địa tâm");
        if (system == kSystemHN72)
            return QStringLiteral("Hệ tọa độ phẳng, ") + k + QStringLiteral(" = 1");
        // Item 1 of the zone group is the 6-degree zone with scale 0.9996, the other item the
        // 3-degree zone with 0.9999. HN72 has left above, as its Gauss projection has scale 1.
        const QString scale = zone == 1 ? QStringLiteral("0.9996") : QStringLiteral("0.9999");
        if (system == kSystemUTM1975)
            return (newSide ? QStringLiteral("Hệ mới") : QStringLiteral("Hệ cũ")) + QStringLiteral(", múi chiếu ") +
                   (zone == 1 ? QStringLiteral("6°") : QStringLiteral("3°")) + QStringLiteral(", ") + k + u'=' + scale;
        return QStringLiteral("Hệ tọa độ phẳng, ") + k + u'=' + scale;
    };
    ui_->LabelK1CH->setText(sideLabel(p.oldKind, radioIndex(ui_->RGroupMuichieuCu), false));
    ui_->LabelK2CH->setText(sideLabel(p.newKind, radioIndex(ui_->RGroupMuichieuMoi), true));
}

// The seven boxes of a set show the set in use; "Sửa các hệ số" lets them be typed.
void TFFrameChangeCoordinate::showParameterSets()
{
    Quiet q(quiet_);
    const TSystemPair p = systems();
    auto show = [&](const QString& suffix, const ParameterTexts& texts, bool editable) {
        for (int k = 0; k < 7; ++k)
            if (auto* e = findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(QLatin1String(kParameterNames[k])) + suffix)) {
                // While the set may be edited its texts are left alone; ShowHeTD() calls this at
                // each change of a setting and would otherwise write the built-in set over what
                // was typed. With the tick off the built-in numbers come back.
                if (!editable)
                    e->setText(texts[size_t(k)]);
                e->setReadOnly(!editable);
            }
    };
    const Vn2000Set set = radioIndex(ui_->RGroupTSTCWGS84_VN2000) == 1 ? Vn2000Set::GeoTools : Vn2000Set::QD05_2007;
    const bool toWgs = p.oldSystem == kSystemVN2000;
    ui_->GBoxTSTCWGS84_VN2000->setTitle(toWgs ? kTitleVn2000ToWgs84 : kTitleWgs84ToVn2000);
    show(QStringLiteral("W84_VN2000"), toWgs ? vn2000ToWgs84Texts(set) : wgs84ToVn2000Texts(set),
         ui_->CheckBoxSuaW84_VN2000->isChecked());
    show(QStringLiteral("W84_UTM"), p.oldSystem == kSystemUTM1975 ? utm75ToWgs84Texts() : wgs84ToUtm75Texts(),
         ui_->CheckBoxSuaW84_UTM->isChecked());
}

void TFFrameChangeCoordinate::ShowTypeGrid()
{
    const TSystemPair p = systems();
    platform::GridModel& g = gridToado();
    const auto source = SourceAngleFormat(std::max(0, ui_->CBoxDinhdanggocSL->currentIndex()));
    const TAngleFormat result = GetDinhdangGoc(ui_->CBoxDinhdanggocKQ->currentIndex());
    // The header needs only the form of the angle and not its decimals. A format that is not
    // decimal, radian or marked counts as packed.
    const SourceAngleFormat resultForm = result.Deg == kDegDecimal   ? kSourceDegrees
                                         : result.Deg == kDegRadian  ? kSourceRadians
                                         : result.Deg == kDegMarked ? kSourceMarked
                                                                     : kSourcePacked;
    QStringList h{QStringLiteral("TT"), kHeaderName};
    h << kindHeaders(p.oldKind, source) << kHeaderName << kindHeaders(p.newKind, resultForm) << kHeaderNote;
    // Row 1 is more than a caption: FineColCu() and FineColMoi() find the name, X, Y and height
    // columns in it. It has to fit the kinds before points are placed, cleared or converted.
    g.setRowCells(1, h);
    auto heading = [&](bool newSide) {
        TSideHeading s;
        s.system = newSide ? p.newSystem : p.oldSystem;
        s.kind = newSide ? p.newKind : p.oldKind;
        s.name = systemText(s.system, newSide);
        s.degrees = (newSide ? ui_->EKTdoMoi : ui_->EKTDoCu)->text();
        s.minutes = (newSide ? ui_->EKTPhutMoi : ui_->EKTPhutCu)->text();
        s.zoneId = radioIndex(newSide ? ui_->RGroupMuichieuMoi : ui_->RGroupMuichieuCu);
        s.HC = (newSide ? ui_->EditHCMoi : ui_->EditHCcu)->value();
        return s;
    };
    QString oldHeading, newHeading;
    const bool automatic = p.newSystem == kSystemWGS84 && p.newKind == kKindXY && !ui_->CBoxNhapKTTWGS84->isChecked();
    // Has to come before heading(true) is built below: it can write the data's meridian into the
    // new side's boxes, which the heading then reads. It also needs header row 1, written just
    // above.
    const QString automaticHeading = automatic ? GetL0String() : QString();
    if (p.oldSystem == kSystemCommonPoints) {
        // Both grids carry the titles of the common points' two systems.
        platform::GridModel& common = gridDiemTrung();
        oldHeading = common.cell(1, 0).isEmpty() ? kTitlePlane1 : common.cell(1, 0);
        newHeading = common.cell(5, 0).isEmpty() ? kTitlePlane2 : common.cell(5, 0);
        // Titles that a file or the outside program's route has put there are kept. Only a common
        // grid without a title gets the plane titles and its header row, with plane coordinates on
        // both sides.
        if (common.cell(1, 0).isEmpty()) {
            gridDiemTrung().setRowCells(0, {QStringLiteral(" TT"), kTitlePlane1, {}, {}, {}, kTitlePlane2});
            QStringList ht{QStringLiteral("TT"), kHeaderName};
            ht << kindHeaders(kKindXY, kSourcePacked) << kHeaderName << kindHeaders(kKindXY, kSourcePacked) << kHeaderNote;
            gridDiemTrung().setRowCells(1, ht);
        }
    } else {
        ShowTieudeGrid(heading(false), heading(true), automatic, automaticHeading, oldHeading, newHeading);
    }
    // The three blanks put the new system's title in column 5, the same cell that Traodoihetoado()
    // and VN2000toHN72f() write.
    g.setRowCells(0, {QStringLiteral("TT"), oldHeading, {}, {}, {}, newHeading});
    // The two headings are long for the grid's columns: the line over the grid
    // says them whole, on two lines where the page is narrow.
    if (p.oldSystem != kSystemCommonPoints)
        ui_->LabelGridToado->setText(unbrokenValues(oldHeading) + QStringLiteral("   →   ") + unbrokenValues(newHeading));
    tintUntypedHeights();
}

// Heights that pass through unchanged are not typed: read-only and tinted.
// A skin chosen later tints them again on its own background.
void TFFrameChangeCoordinate::tintUntypedHeights()
{
    const TSystemPair p = systems();
    platform::GridModel& g = gridToado();
    const bool free = isHeightFree(p);
    const int last = std::min(g.rowCount() - 1, 25);
    // The tint of heights that are not typed; on a dark skin a shade of its own
    // background rather than the light grey, which would glare.
    platform::GridColor tint = 0xEEEBE8;
    if (const QColor base = palette().color(QPalette::Base); base.lightness() < 128) {
        const QColor t = base.lighter(140);
        // The grid's colour has red in the lowest byte, then green, then blue. QColor::rgb() has
        // them the other way round, so the bytes are put together by hand.
        tint = platform::GridColor(t.red()) | platform::GridColor(t.green()) << 8 | platform::GridColor(t.blue()) << 16;
    }
    // The lock on row 1 of the height columns is also a switch: NhapToado() reads it to learn
    // whether Enter goes on to the height or ends the row at Y.
    g.setReadOnly(4, 1, free);
    g.setReadOnly(8, 1, free);
    for (int r = 2; r <= last; ++r)
        for (int c : {4, 8}) {
            g.setReadOnly(c, r, free);
            g.setCellColor(c, r, free ? tint : platform::kGridWindow);
        }
    // The common points' heights are never typed: read-only and tinted too.
    if (p.oldSystem == kSystemCommonPoints) {
        platform::GridModel& common = gridDiemTrung();
        for (int r = 1; r < common.rowCount(); ++r)
            for (int c : {4, 8}) {
                common.setReadOnly(c, r, true);
                if (r >= 2)
                    common.setCellColor(c, r, tint);
            }
        GridDiemTrung->tableModel()->resetFromGrid();
    }
    GridToado->tableModel()->resetFromGrid();
}

void TFFrameChangeCoordinate::changeEvent(QEvent* e)
{
    TWorkFrame::changeEvent(e);
    // The pointer is tested because a palette change can arrive before buildGrids() has made the
    // grids.
    if (e->type() == QEvent::PaletteChange && GridToado)
        tintUntypedHeights();
}

// The heading of a WGS-84 plane side whose meridian follows the data: the
// zone of the current row's point, whose meridian the new meridian boxes
// show. A row without a point (or one that does not convert) leaves the
// boxes as they are.
QString TFFrameChangeCoordinate::GetL0String()
{
    const int zoneId = radioIndex(ui_->RGroupMuichieuMoi);
    const int HC = ui_->EditHCMoi->value();
    const platform::GridModel& g = gridToado();
    const TBlockColumns c = FineColCu(g.rowCells(1));
    // With a heading row current the first point row is used instead.
    const int row = std::max(2, g.row());
    if (c.X <= 0 || c.Y <= 0 || g.cell(c.X, row).trimmed().isEmpty() || g.cell(c.Y, row).trimmed().isEmpty())
        return wgsAutomaticHeading(false, 0, zoneId, HC);
    TConversionControls controls = this->controls();
    // The settings and the case code are worked out into locals; the page's own are left for
    // prepareRun() to assign, so making a heading does not stand in for preparing a run.
    TConversionSettings s;
    TCaseCode k = GetMatinh(controls, s, code);
    const TSystemPair p = systems();
    std::optional<double> L0;
    int label = 0;
    bool ok = false;
    // The row read as the run reads it: the input's angle format, the
    // zone-prefixed eastings; the marks of a faulty cell are the run's to give.
    TGridTable table(gridToado());
    TCellMarks marks;
    const TReadContext read{p.oldSystem, SourceAngleFormat(std::max(0, ui_->CBoxDinhdanggocSL->currentIndex())), &k};
    // Geocentric input has no branch here: L0 stays unset and the heading is written without a
    // zone.
    if (p.oldKind == kKindXY) {
        double X = kMissingValue, Y = kMissingValue;
        DocToadoXY(table, row, c, read, marks, X, Y);
        ok = !isMissing(X) && !isMissing(Y);
        if (ok)
            L0 = GetL0XY(X, Y, zoneId, p.oldSystem, s, k, CommonPointList);
    } else if (p.oldKind == kKindBL) {
        double B = kMissingValue, L = kMissingValue;
        DocGocBL(table, row, c, read, marks, B, L);
        // The longitude is packed, so it goes to radians and then to degrees before its zone is
        // looked up: 1053000 stands for 105 degrees 30 minutes and gives 105.5.
        if (!isMissing(L))
            L0 = GetL0(PackedDmsToRad(L) * kDegreesPerRadian, zoneId);
    }
    if (!L0 || !std::isfinite(*L0))
        return wgsAutomaticHeading(false, 0, zoneId, HC);
    GetL0AndZone(*L0 * kDegreesPerRadian, zoneId, label);
    {
        Quiet q(quiet_);
        // lround() takes off the noise of the radian conversion, so 104.99999999 shows as "105"
        // where a plain cut would give 104.
        ui_->EKTdoMoi->setText(QString::number(std::lround(*L0 * kDegreesPerRadian)));
        ui_->EKTPhutMoi->setText(QStringLiteral("00"));
    }
    return wgsAutomaticHeading(true, label, zoneId, HC);
}

void TFFrameChangeCoordinate::provinceChanged(bool newSide)
{
    {
        Quiet q(quiet_);
        const int system = newSide ? ui_->CBoxHeTDMoi->currentIndex() : ui_->CBoxHeTDCu->currentIndex();
        // provinceChosen() stands first in the test because it has to run for HN72 as well. For
        // the other systems a province that was taken also selects zone item 0, the 3-degree zone;
        // HN72 has no zone to choose.
        if ((newSide ? groupNew_ : groupOld_)->provinceChosen() && system != kSystemHN72)
            setRadioIndex(newSide ? ui_->RGroupMuichieuMoi : ui_->RGroupMuichieuCu, 0);
    }
    // The meridian edits take the province without a run of their own: one run.
    ShowHeTD();
    settingChanged();
}

// Any setting that changes the conversion clears every result and runs anew
// from the first row, so the grid never mixes two conversions.
void TFFrameChangeCoordinate::settingChanged()
{
    Dong = 2;
    ClearGridKQ();
    // Nothing typed yet: nothing to convert, and no fit to complain about.
    const platform::GridModel& g = gridToado();
    const int X = FineColCu(g.rowCells(1)).X;
    bool anyPoint = false;
    for (int r = 2; r < g.rowCount() && !anyPoint && X > 0; ++r)
        anyPoint = !g.cell(X, r).trimmed().isEmpty();
    // With a drawing open a changed setting starts nothing: that run writes a file, so it waits
    // for the button.
    if (!CheckOpenDxf && anyPoint)
        RunTC();
}

void TFFrameChangeCoordinate::ClearGridKQ()
{
    platform::GridModel& g = gridToado();
    const TBlockColumns c = FineColCu(g.rowCells(1));
    if (c.newBlock <= 0)
        return;
    // newBlock is the column of the second point name. It is kept, because it comes from the typed
    // name, and the results and the note to its right are blanked.
    for (int r = 2; r < g.rowCount(); ++r)
        for (int col = c.newBlock + 1; col < g.columnCount(); ++col)
            g.setCell(col, r, QString());
    LineTF = 0;
}

void TFFrameChangeCoordinate::ShowFrames()
{
    // The old side is settled first; SetHeTDMoi() then works on the pair the first call has left
    // in the combos.
    SetHeTDCu();
    SetHeTDMoi();
    ShowHeTD();
    FileName = FileNameTrf;
}

// ---- New jobs ---------------------------------------------------------------------------------

void TFFrameChangeCoordinate::clearData()
{
    for (platform::GridModel* g : {&gridToado(), &gridDiemTrung()}) {
        for (int r = 2; r < g->rowCount(); ++r)
            for (int c = 1; c < g->columnCount(); ++c)
                g->setCell(c, r, QString());
        ClearGridErrorMarks(*g);
    }
    // The grid is not shortened here: below 25 rows it grows back to 25, and a longer one keeps
    // its length with blank cells.
    gridToado().setRowCount(std::max(gridToado().rowCount(), 25));
    Dong = 2;
    LineTF = 0;
}

void TFFrameChangeCoordinate::setJobName(const QString& name)
{
    FileNameTrf = name;
    FileName = name;
    showCurrentFileName(name);
}

void TFFrameChangeCoordinate::startJob(const std::optional<TSystemPair>& pair, const QString& name, bool clearModified)
{
    // The pair is set before the data is cleared and ShowFrames() comes last, so the headings are
    // written for the new job. Without a pair the systems shown stay, and with an empty name the
    // job keeps its name, as startOpen() needs.
    if (pair)
        setSystems(*pair);
    CheckOpenDxf = false;
    if (!name.isEmpty())
        setJobName(name);
    clearData();
    if (clearModified) {
        gridToado().setModified(false);
        gridDiemTrung().setModified(false);
    }
    ShowFrames();
}

void TFFrameChangeCoordinate::startOpen()
{
    // The question about unsaved data comes before anything is cleared. Systems and name are left
    // as they are, since the file about to be opened settles them.
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    startJob(std::nullopt, {}, true);
}

void TFFrameChangeCoordinate::NewCH()
{
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    TSystemPair p = systems();
    if (p.oldSystem > kSystemHN72)
        p.oldSystem = kSystemVN2000;
    p.newSystem = p.oldSystem;
    // p has not been written to the combos yet. NewBLH() and NewXYZ() read the combos themselves
    // and therefore repeat the fall-back to VN2000 for systems above HN72.
    if (p.oldKind == kKindBL && p.newKind == kKindXYZ)
        return NewBLH();
    if (p.oldKind == kKindXYZ)
        return NewXYZ();
    startJob(p, sameSystemTemplate(p.oldKind, p.newKind), true);
}

void TFFrameChangeCoordinate::NewBLH()
{
    const int system = systems().oldSystem > kSystemHN72 ? kSystemVN2000 : systems().oldSystem;
    startJob(TSystemPair{system, system, kKindBL, kKindXYZ}, kTemplateBLH, true);
}

void TFFrameChangeCoordinate::NewXYZ()
{
    const int system = systems().oldSystem > kSystemHN72 ? kSystemVN2000 : systems().oldSystem;
    startJob(TSystemPair{system, system, kKindXYZ, kKindBL}, kTemplateXYZ, true);
}

void TFFrameChangeCoordinate::NewVN2000WGS84()
{
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    startJob(std::nullopt, kTemplateBLH, true);
}

void TFFrameChangeCoordinate::NewVN2000toHN72()
{
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    // An iteration begun for the job before must not go on with the new points; with 0 here the
    // next run fixes its settings again.
    Lanlap = 0;
    startJob(TSystemPair{kSystemVN2000, kSystemHN72, kKindXY, kKindXY}, kTemplateVN2, false);
}

void TFFrameChangeCoordinate::NewHN72toVN2000()
{
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    Lanlap = 0;
    startJob(TSystemPair{kSystemHN72, kSystemVN2000, kKindXY, kKindXY}, kTemplateH72, false);
}

void TFFrameChangeCoordinate::Newf()
{
    CheckFileSave();
    selectTab(QStringLiteral("Số liệu"));
    ui_->CheckBox2->setEnabled(ui_->RadioButton1->isChecked());
    startJob(TSystemPair{kSystemCommonPoints, kSystemCommonPoints, kKindXY, kKindXY}, kTemplateSL, true);
}

void TFFrameChangeCoordinate::New()
{
    // The job on the page decides, so a new job is of the same sort as the one it replaces.
    // Same-system and construction jobs both end in the default.
    switch (IDChuyen) {
    case kJobOtherDatum: return NewVN2000WGS84();
    case kJobVN2000toHN72: return NewVN2000toHN72();
    case kJobHN72toVN2000: return NewHN72toVN2000();
    case kJobCommonPoints: return Newf();
    default: return NewCH();
    }
}

// ---- The run ------------------------------------------------------------------------------------

bool TFFrameChangeCoordinate::refuseFaults(const TCaseCode& c)
{
    // The marks of the last refusal are taken off first, also when nothing is wrong now. This
    // empties the style sheet of every line edit on the page, so one given for another purpose
    // would be lost here.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(QString());
    if (c.faults.isEmpty())
        return false;
    // A value that does not read is marked and the run refused: it never
    // runs on numbers the user no longer sees.
    QStringList messages;
    for (const TControlFault& f : c.faults) {
        // A fault at a control that is not a line edit is still told in the message, only without
        // a mark.
        if (auto* e = findChild<QLineEdit*>(f.control))
            e->setStyleSheet(QStringLiteral("background-color: #ff6060;"));
        messages << f.message;
    }
    platform::showError(kCaption, messages.join(u'\n'));
    return true;
}

void TFFrameChangeCoordinate::startRun()
{
    running_ = true;
    // The flag is lowered here, or a request left from the last run would end the new one at once.
    // Each startRun() needs an endRun() on every way out, exceptions included, else the next press
    // would only ask for a stop.
    stop_.reset();
    ui_->ButtonRun->setText(kStopCaption);
    platform::setStatusText(3, QStringLiteral("Đang tính chuyển tọa độ..."));
}

void TFFrameChangeCoordinate::endRun()
{
    running_ = false;
    ui_->ButtonRun->setText(kRunCaption);
    platform::setStatusText(3, QString());
}

void TFFrameChangeCoordinate::RunTC()
{
    // A second call during a run does not start another one but asks the first to stop; the first
    // call then ends it.
    if (running_) {
        stop_.request();
        return;
    }
    // Prepared before startRun(), so a refused run leaves the button and the status text as they
    // were.
    if (!prepareRun())
        return;
    startRun();
    try {
        if (CheckOpenDxf)
            runDrawing();
        else
            runGrid();
    } catch (...) {
        // The page goes back to its idle state and the failure travels on to the caller, where it
        // is shown.
        endRun();
        throw;
    }
    endRun();
}

// Makes settings, code and Matinh, which the grid run, the file run, the drawing run and the
// report read afterwards. A run that skipped this would work with the values of the run before.
bool TFFrameChangeCoordinate::prepareRun()
{
    TConversionControls c = controls();
    code = GetMatinh(c, settings, code);
    Matinh = code.Matinh;
    if (code.oldSideChanged) {
        // The zone of a prefixed easting, shown without running the handlers.
        Quiet q(quiet_);
        setRadioIndex(ui_->RGroupMuichieuCu, c.RGroupMuichieuCu);
        ui_->EKTDoCu->setText(c.EKTDoCu);
        ui_->EKTPhutCu->setText(c.EKTPhutCu);
    }
    return !refuseFaults(code);
}

TEngineContext TFFrameChangeCoordinate::engineContext() const
{
    // Settings and code are copied into the context, so an engine can change its own without
    // touching the page. runFileOnePass() relies on this when it makes an engine for each thread.
    TEngineContext ctx;
    ctx.settings = settings;
    ctx.code = code;
    const TSystemPair p = systems();
    ctx.oldSystem = p.oldSystem;
    ctx.newSystem = p.newSystem;
    ctx.oldKind = p.oldKind;
    ctx.newKind = p.newKind;
    ctx.sourceAngles = SourceAngleFormat(std::max(0, ui_->CBoxDinhdanggocSL->currentIndex()));
    ctx.automaticWgsMeridian = p.newSystem == kSystemWGS84 && !ui_->CBoxNhapKTTWGS84->isChecked();
    ctx.newZoneId = radioIndex(ui_->RGroupMuichieuMoi);
    ctx.oldZoneId = radioIndex(ui_->RGroupMuichieuCu);
    ctx.originChoice = radioIndex(ui_->RGroupTrongtamHct);
    ctx.EditTTX = ui_->EditTTX->text();
    ctx.EditTTY = ui_->EditTTY->text();
    return ctx;
}

void TFFrameChangeCoordinate::runGrid()
{
    platform::GridModel& g = gridToado();
    ClearGridErrorMarks(g);
    lastGridRun_ = RunResult::NothingToDo;
    TEngineContext ctx = engineContext();
    TGridTable table(g);
    TCellMarks marks;
    TRunState run;
    // A run that was stopped left its next row in Dong and goes on from there; otherwise this is
    // 2, the first point row.
    run.Dong = Dong;
    RunResult result = RunResult::NothingToDo;
    switch (IDChuyen) {
    case kJobSameSystem:
        if (code.Matinh.isEmpty())
            break;  // a pair without a case converts nothing
        // The same choice of engine stands in runFileOnePass(). The two must agree, or a long file
        // would be converted in another way than the same points in the grid.
        result = (code.Matinh == QLatin1String("BLtoBL") || code.Matinh == QLatin1String("XYZtoXYZ"))
                     ? TinhChuyenCungHeBL_XYZ(table, ctx, marks, run, &stop_)
                     : TinhChuyenCungHe(table, ctx, marks, run, &stop_);
        break;
    case kJobOtherDatum: result = TinhChuyenKhacHe(table, ctx, marks, run, &stop_); break;
    case kJobVN2000toHN72:
        // Item 1 is the iteration with the outside program. runIteration() writes the grid and
        // LineTF itself, so the lines after the switch are passed over.
        if (radioIndex(ui_->RaGroupPPVN2000toHN72) == 1)
            return runIteration();
        result = TinhchuyenVN2000toHN72VQ(table, ctx, CommonPointList, marks, run, &stop_);
        break;
    case kJobHN72toVN2000:
        if (radioIndex(ui_->RaGroupPPHN72toVN2000) == 1) {
            LineTF = TinhchuyenHN72toVN2000(g, readTransferReport(reportOfInput(FileNameTrf)));
            return;
        }
        result = TinhchuyenHN72toVN2000VQ(table, ctx, CommonPointList, marks, run, &stop_);
        break;
    case kJobConstruction: result = Tinhchuyenhecongtrinh(table, ctx, marks, run, &stop_); break;
    case kJobCommonPoints: {
        // The outside program's report is taken as common points only while the first of them has
        // no X, so points that were typed or loaded are not replaced.
        if (ui_->sCheckBox1->isChecked() && gridDiemTrung().cell(2, 2).trimmed().isEmpty()) {
            const QString report = reportOfInput(datFileOf(FileNameTrf, platform::programFolder()));
            if (QFileInfo::exists(report))
                OpenGeoTooldao(gridDiemTrung(), g, readTransferReportText(report));
        }
        const FitOptions options = fitOptions();
        TGridTable common(gridDiemTrung());
        try {
            result = TinhChuyenhephangsongtrung(common, table, fit, options, marks, run, &stop_);
        } catch (const ModelSwitchFailure& e) {
            // The exception carries the model to use instead of the chosen one. Its button is
            // checked, which starts no run, and the failure still goes up, so the user sees the
            // reason and runs again.
            methodButtons()[int(e.model())]->setChecked(true);
            ApplyCellMarks(marks, gridDiemTrung());
            throw;
        } catch (const platform::Failure&) {
            ApplyCellMarks(marks, gridDiemTrung());
            ApplyCellMarks(marks, g);
            throw;
        }
        break;
    }
    default: break;
    }
    ApplyCellMarks(marks, g);
    lastGridRun_ = result;
    Xg = ctx.Xg;
    Yg = ctx.Yg;
    // The larger value stays, so a run that goes on after a stop cannot lower what the part before
    // it reached. ClearGridKQ() is what brings it back to 0.
    LineTF = std::max(LineTF, run.LineTF);
    // Only a stopped run keeps its place; after any other outcome the next run starts at the first
    // point again.
    Dong = result == RunResult::Stopped ? run.Dong : 2;
    GridToado->tableModel()->resetFromGrid();
}

// ---- File to file ---------------------------------------------------------------------------------

namespace {

// The lines of a file, counted without reading it whole.
qint64 countLines(const QString& fName)
{
    QFile f(fName);
    // A file that does not open counts as 0 lines, so RunFileToFile() sends it the way of the
    // grid.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 0;
    // Starting as a line end makes an empty file count 0. A last line without its own line end is
    // added after the loop: "a", a line end and "b" hold one line end and give 2.
    char last = '\n';
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 got; (got = f.read(buffer.data(), buffer.size())) > 0;) {
        lines += std::count(buffer.constData(), buffer.constData() + got, '\n');
        last = buffer[got - 1];
    }
    return lines + (last != '\n' ? 1 : 0);
}

} // namespace

// These two jobs convert each point by itself, without common points or a fit, so a file can be
// cut into blocks and shared among threads. The other jobs go through the grid however long the
// file is.
bool TFFrameChangeCoordinate::convertsPointByPoint() const
{
    return IDChuyen == kJobSameSystem || IDChuyen == kJobOtherDatum;
}

// Gives how many values of a result are written: 2 for X Y or B L, 3 when a height or a Z goes
// with them. It reads code, so prepareRun() has to come before it.
int TFFrameChangeCoordinate::resultValues() const
{
    // As the report's result file: plane and geodetic results of one datum
    // without their heights.
    return IDChuyen == kJobSameSystem && !code.Matinh.contains(QLatin1String("XYZ")) ? 2 : 3;
}

void TFFrameChangeCoordinate::RunFileToFile()
{
    if (running_) {
        stop_.request();
        return;
    }
    // Both outcomes are set back before the dialogs, so a cancelled choice does not leave the
    // result of an earlier run standing.
    lastGridRun_ = lastFileRun_ = RunResult::NothingToDo;
    TFileDialogRequest r;
    r.title = QStringLiteral("Chọn tệp số liệu tọa độ cần tính chuyển");
    r.filter = QStringLiteral("Tệp số liệu tọa độ (*.dtg, *.dtp, *.dtl, *.bl, *.blh, *.xyh, *.xyz, *.txt)|"
                              "*.dtg; *.dtp; *.dtl; *.bl; *.blh; *.xyh; *.xyz; *.txt|Tất cả tệp tin (*.*)|*");
    const QString source = chooseOpen(r);
    if (source.isEmpty())
        return;
    if (!QFileInfo::exists(source))
        platform::fail(openErrorMessage(source));
    TFileDialogRequest w;
    w.title = QStringLiteral("Ghi tệp kết quả tính chuyển tọa độ");
    w.filter = QStringLiteral("Tệp kết quả dạng văn bản (*.txt)|*.txt|Tất cả tệp tin (*.*)|*");
    w.defaultExt = QStringLiteral("*.txt");
    // "points.dtl" is offered as "points_KQ.txt", which keeps the result beside its source under
    // another name.
    w.fileName = StripPathExt(source) + QStringLiteral("_KQ.txt");
    const QString target = chooseSave(w);
    if (target.isEmpty())
        return;
    // The points typed in the source are never written over by their results.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath() ||
        (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()))
        platform::fail(QStringLiteral("Tệp kết quả phải khác tệp số liệu: \"") + target + QStringLiteral("\""));
    if (!askOverwrite(target))
        return;
    // Blank lines are counted too, so this is an upper bound: a file near the limit may take the
    // one-pass way with fewer points than fileRunRows.
    const qint64 lines = countLines(source);
    if (lines > fileRunRows && convertsPointByPoint())
        runFileOnePass(source, target);
    else
        runFileOnGrid(source, target);
}

void TFFrameChangeCoordinate::runFileOnGrid(const QString& source, const QString& target)
{
    // The file becomes the page's points, shown whole, as when it is
    // opened; the common points typed for the job stay.
    CheckFileSave();
    platform::GridModel& g = gridToado();
    for (int r = 2; r < g.rowCount(); ++r)
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(c, r, QString());
    ClearGridErrorMarks(g);
    CheckOpenDxf = false;
    Dong = 2;
    LineTF = 0;
    selectTab(QStringLiteral("Số liệu"));
    // Besides filling the grid this names the job after the source and sets the zone of prefixed
    // eastings on the old side, so prepareRun() has to come after it.
    const TPointFileLoad load = LoadFileToado(source);
    if (!prepareRun())
        return;
    startRun();
    try {
        runGrid();
    } catch (...) {
        endRun();
        throw;
    }
    endRun();
    // A stopped run writes no result file, and neither does one that had nothing to do.
    if (lastGridRun_ != RunResult::Completed)
        return;
    const QList<int> columns = resultFileColumns(gridToado().rowCells(1), resultValues());
    if (RowsWithCoordinates(gridToado(), load.lines) == 0) {
        // rows without coordinates: nothing converted, no file of names and blanks
        platform::showMessage(kCaption, QStringLiteral("Không tính chuyển được tệp tin: \"") + source +
                                            QStringLiteral("\", hãy kiểm tra hệ tọa độ và kiểu tọa độ"));
        return;
    }
    SaveResultFile(gridToado(), target, load.lines, columns);
    platform::showMessage(kCaption, QStringLiteral("Đã tính chuyển %1 dòng số liệu, kết quả ghi vào tệp: \"%2\"")
                                        .arg(load.lines)
                                        .arg(target));
}

void TFFrameChangeCoordinate::runFileOnePass(const QString& source, const QString& target)
{
    // Too many points for the grid to show: read, converted and written
    // block by block; the grid keeps what it holds.
    if (!prepareRun())
        return;
    // Made on this thread for each converting one, from the controls as they are then.
    const auto makeEngine = [this]() -> TBlockEngine {
        // The context, the case and the job are captured by value and `mutable` lets the engine
        // change its own copy. The inner lambda holds no `this`, so a converting thread touches
        // neither the controls nor the grid.
        return [ctx = engineContext(), m = code.Matinh, job = IDChuyen](TCellTable& t, TCellMarks& marks,
                                                                          TRunState& run) mutable {
            if (job == kJobOtherDatum)
                return TinhChuyenKhacHe(t, ctx, marks, run);
            if (m.isEmpty())
                return RunResult::NothingToDo;
            return m == QLatin1String("BLtoBL") || m == QLatin1String("XYZtoXYZ")
                       ? TinhChuyenCungHeBL_XYZ(t, ctx, marks, run)
                       : TinhChuyenCungHe(t, ctx, marks, run);
        };
    };
    const QStringList header = gridToado().rowCells(1);
    // A lambda because the file may be converted twice. resultValues() and makeEngine read the
    // page at each call, so the second pass works in the zone set between the two.
    const auto convert = [&] {
        return ConvertPointFile(source, target, header, resultFileColumns(header, resultValues()), makeEngine,
                                fileRunThreads, &stop_);
    };
    startRun();
    platform::setStatusText(3, QStringLiteral("Đang tính chuyển tệp tin: ") + source);
    TPointFileRun done;
    try {
        done = convert();
        // Eastings with a zone before them set the old side's zone, as when
        // the file is opened: known only once the file is read, the file is
        // converted again in that zone.
        if (done.result == RunResult::Completed && done.load.zoneMeridian && applyFileZone(*done.load.zoneMeridian)) {
            if (!prepareRun()) {
                endRun();
                return;
            }
            // There is no third pass: applyFileZone() is not asked again, and this result is the
            // one reported.
            done = convert();
        }
    } catch (...) {
        endRun();
        throw;
    }
    endRun();
    lastFileRun_ = done.result;
    if (done.result == RunResult::Stopped) {
        platform::showMessage(kCaption, QStringLiteral("Đã dừng tính chuyển, tệp kết quả không thay đổi: \"") + target +
                                            QStringLiteral("\""));
        return;
    }
    if (done.result != RunResult::Completed) {
        platform::showMessage(kCaption, QStringLiteral("Không tính chuyển được tệp tin: \"") + source +
                                            QStringLiteral("\", hãy kiểm tra hệ tọa độ và kiểu tọa độ"));
        return;
    }
    // A row can carry several marks; the set counts it once, so the message gives rows and not
    // marks.
    QSet<int> faulty;
    for (const TCellMark& mark : done.marks.list)
        faulty.insert(mark.row);
    QString text = QStringLiteral("Tệp có %1 dòng số liệu, nhiều hơn bảng số liệu hiện được (%2 dòng): đã tính chuyển "
                                  "thẳng từ tệp sang tệp, kết quả ghi vào tệp: \"%3\"")
                       .arg(done.lines)
                       .arg(fileRunRows)
                       .arg(target);
    if (!faulty.isEmpty())
        text += QStringLiteral("\nCó %1 dòng số liệu có lỗi hoặc cần kiểm tra").arg(faulty.size());
    platform::showMessage(kCaption, text);
}

// ---- Drawings -------------------------------------------------------------------------------------

void TFFrameChangeCoordinate::LoadFileDxf(const QString& fn)
{
    if (!QFileInfo::exists(fn))
        return;
    platform::setStatusText(3, QStringLiteral("Đang đọc tệp tin: ") + fn);
    // Read into a new document first, so a file that cannot be read leaves the drawing held
    // before, its name and the job as they were.
    auto doc = std::make_unique<platform::cad::CadDocument>();
    QString error;
    if (!platform::cad::readDxfFile(fn, *doc, &error)) {
        platform::showError(kDxfCaption, error);
        return;
    }
    drawing_ = std::move(doc);
    FileNameDxf = fn;
    CheckOpenDxf = true;
    // The document is as the file has it, so the first run can use it without reading the file
    // again.
    reloadDrawing_ = false;
    {
        // A drawing holds plane coordinates, so both kinds become XY whatever the page showed. The
        // old side starts in zone item 0, the 3-degree zone, for the user to check.
        TSystemPair p = systems();
        p.oldKind = p.newKind = kKindXY;
        setSystems(p);
        Quiet q(quiet_);
        setRadioIndex(ui_->RGroupMuichieuCu, 0);
    }
    ShowHeTD();
    platform::setStatusText(3, QStringLiteral("Đã đọc xong tệp tin: ") + fn);
    platform::showMessage(kDxfCaption, QStringLiteral("Đã đọc xong tệp tin: ") + fn +
                                           QStringLiteral("\nhãy kiểm tra và đặt hệ tọa độ, kinh tuyến trục, múi chiếu chính xác mới thực hiện tính chuyển!"));
}

void TFFrameChangeCoordinate::Opendxf()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp bản vẽ định dạng DXF");
    r.defaultExt = QStringLiteral("*.dxf");
    r.filter = QStringLiteral("Bản vẽ AutoCAD DXF tính chuyển múi (*.dxf)|*.dxf|Bản vẽ AutoCAD DXF tính chuyển hệ WGS-84 ↔ VN2000 (*.dxf)|*.dxf|Bản vẽ AutoCAD DXF tính chuyển hệ tọa độ phẳng (*.dxf)|*.dxf");
    // The entry of the job chosen is offered; taken, the job's systems stay.
    const bool otherDatum = IDChuyen == kJobOtherDatum || IDChuyen == kJobVN2000toHN72 || IDChuyen == kJobHN72toVN2000;
    // The filters stand for same system, other datum and plane systems, in this order. The number
    // offered is kept to see later whether the user took another one.
    r.filterIndex = otherDatum ? 2 : IDChuyen == kJobCommonPoints ? 3 : 1;
    const int offered = r.filterIndex;
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    TSystemPair p = systems();
    p.oldKind = p.newKind = kKindXY;
    // Only a filter other than the one offered changes the systems: 2 means VN2000 to WGS-84, 3
    // the common points, 1 makes the new system equal to the old. A job from WGS-84 to VN2000 that
    // is offered 2 and keeps it so keeps its direction.
    if (r.filterIndex != offered) {
        if (r.filterIndex == 2)
            p.oldSystem = kSystemVN2000, p.newSystem = kSystemWGS84;
        else if (r.filterIndex == 3)
            p.oldSystem = p.newSystem = kSystemCommonPoints;
        else
            p.newSystem = p.oldSystem;
    }
    setSystems(p);
    ui_->CheckBox2->setEnabled(ui_->RadioButton1->isChecked());
    selectTab(QStringLiteral("Số liệu"));
    LoadFileDxf(file);
    // The common points of a plane-system drawing, looked for beside it.
    if (r.filterIndex == 3 && gridDiemTrung().cell(2, 2).trimmed().isEmpty()) {
        // For "plan.dxf" the file "plan.rpt" is tried first, then "plan.sl", and with neither the
        // user is asked. All this happens only while the first common point is empty, so points
        // already in the grid are kept.
        const QString rpt = StripPathExt(file) + QStringLiteral(".rpt"), sl = StripPathExt(file) + QStringLiteral(".sl");
        if (QFileInfo::exists(rpt))
            OpenDiemtrung(gridDiemTrung(), rpt);
        else if (QFileInfo::exists(sl))
            Opentext(gridDiemTrung(), gridToado(), sl);
        else
            OpenTrung();
        GridDiemTrung->tableModel()->resetFromGrid();
    }
    ShowHeTD();
}

void TFFrameChangeCoordinate::runDrawing()
{
    // A run that stopped left the drawing as it was read; read it again only
    // when an earlier run changed it.
    if (!drawing_ || reloadDrawing_) {
        auto doc = std::make_unique<platform::cad::CadDocument>();
        QString error;
        if (!platform::cad::readDxfFile(FileNameDxf, *doc, &error))
            platform::fail(error);
        drawing_ = std::move(doc);
    }
    platform::setStatusText(3, QStringLiteral("Đang tính chuyển tệp tin DXF"));
    TEngineContext ctx;
    ctx.settings = settings;
    ctx.code = code;
    ctx.code.Tpdai = 9;  // micrometres: the drawing keeps its precision
    const TSystemPair p = systems();
    ctx.oldSystem = p.oldSystem;
    ctx.newSystem = p.newSystem;
    ctx.oldZoneId = radioIndex(ui_->RGroupMuichieuCu);
    ctx.newZoneId = radioIndex(ui_->RGroupMuichieuMoi);
    double north = 0, east = 0;
    // Without a centre both uses below fall away: the meridian stays the one of the case code and
    // the origin stays as the user chose it.
    const bool centre = drawingCentre(*drawing_, north, east);
    // One meridian for the whole drawing: the zone of its centre.
    if (p.newSystem == kSystemWGS84 && !ui_->CBoxNhapKTTWGS84->isChecked() && centre)
        if (const auto L0 = GetL0XY(north, std::max(east, 100000.0), ctx.newZoneId, p.oldSystem, settings, code, CommonPointList))
            ctx.code.L01 = *L0;
    ctx.originChoice = radioIndex(ui_->RGroupTrongtamHct);
    ctx.EditTTX = ui_->EditTTX->text();
    ctx.EditTTY = ui_->EditTTY->text();
    // Choice 1 takes the centre as origin. It is turned into choice 2, a typed origin, with the
    // centre's coordinates as the texts, so that one origin holds for the whole drawing.
    if (ctx.originChoice == 1 && centre) {
        ctx.originChoice = 2;
        ctx.EditTTX = platform::formatGeneral(north);
        ctx.EditTTY = platform::formatGeneral(east);
    }
    const FitOptions options = fitOptions();
    const int job = IDChuyen;
    // Chooses the engine as runGrid() does, with one difference: the two jobs between VN2000 and
    // HN72 use the local fit whichever method is checked, because the outside program works on
    // point files.
    const TDrawingConversion done = TinhchuyenDxf(*drawing_, [&](TPointTable& t, TCellMarks& marks, TRunState& run) {
        switch (job) {
        case kJobSameSystem:
            return code.Matinh.isEmpty() ? RunResult::NothingToDo : TinhChuyenCungHe(t, ctx, marks, run, &stop_);
        case kJobOtherDatum: return TinhChuyenKhacHe(t, ctx, marks, run, &stop_);
        case kJobVN2000toHN72: return TinhchuyenVN2000toHN72VQ(t, ctx, CommonPointList, marks, run, &stop_);
        case kJobHN72toVN2000: return TinhchuyenHN72toVN2000VQ(t, ctx, CommonPointList, marks, run, &stop_);
        case kJobConstruction: return Tinhchuyenhecongtrinh(t, ctx, marks, run, &stop_);
        case kJobCommonPoints: {
            TGridTable common(gridDiemTrung());
            return TinhChuyenhephangsongtrung(common, t, fit, options, marks, run, &stop_);
        }
        default: return RunResult::NothingToDo;
        }
    });
    if (done.result != RunResult::Completed) {
        platform::setStatusText(3, QString());
        return;
    }
    // Set before the result is written: the document in memory now holds converted points, so if
    // the writing fails the next run must read the file again or it would convert them twice.
    reloadDrawing_ = true;
    const QString result = dxfResultName(FileNameDxf, job, systemText(p.newSystem, true));
    // The copy keeps the drawing's own version when that holds the whole
    // drawing; else it is written in the newest, which loses nothing.
    QString error, note;
    platform::cad::DxfWriteOptions version;
    version.version = drawing_->fileVersion();
    QByteArray bytes = platform::cad::writeDxf(*drawing_, version, &error, &note);
    // A note with the first writing means that the drawing's own version could not hold all of it,
    // so it is written once more with the default options. For R2007 a second writing would gain
    // nothing.
    if (!bytes.isEmpty() && !note.isEmpty() && version.version != platform::cad::DxfVersion::R2007)
        bytes = platform::cad::writeDxf(*drawing_, {}, &error);
    // A failure here leaves FileNameDxf and CheckOpenDxf as they are, so the same drawing can be
    // run again once the cause is gone.
    if (bytes.isEmpty() || !platform::writeFileAtomically(result, bytes, &error))
        platform::fail(writeErrorMessage(result) + QStringLiteral("\n") + error);
    QString text = QStringLiteral("Đã tính chuyển %1 điểm của bản vẽ, ghi vào tệp tin: ").arg(done.points) + result;
    if (done.failed > 0)
        text += QStringLiteral("\n%1 điểm không tính chuyển được, giữ nguyên.").arg(done.failed);
    // The drawing job ends here: the document is let go, and with CheckOpenDxf false the next run
    // converts the grid.
    FileNameDxf = result;
    CheckOpenDxf = false;
    drawing_.reset();
    platform::setStatusText(3, text);
    platform::showMessage(kDxfCaption, text);
}

// ---- The outside transfer program -----------------------------------------------------------

void TFFrameChangeCoordinate::runIteration()
{
    // The work files are named after the job, so one that still has a template's name is saved
    // first. If that is cancelled the name is still a template's and nothing is started.
    if (isTemplateName(FileNameTrf)) {
        SaveAS();
        if (isTemplateName(FileNameTrf))
            return;
    }
    ++Lanlap;
    if (Lanlap == 1) {
        // The first iteration's settings hold for the whole iteration.
        iteration.K = radioIndex(ui_->RGroupMuichieuCu) == 1 ? 0.9996 : 0.9999;
        iteration.DXLap = code.DXLap;
        iteration.DYLap = code.DYLap;
        auto meridian = [](const QLineEdit* d, const QLineEdit* m) {
            // Degrees and minutes to radians: "105" and "45" are 105.75 degrees, about 1.8457.
            return (d->text().trimmed().toInt() + m->text().trimmed().toDouble() / 60.0) * M_PI / 180.0;
        };
        iteration.L0CuLap = meridian(ui_->EKTDoCu, ui_->EKTPhutCu);
        iteration.L0MoiLap = meridian(ui_->EKTdoMoi, ui_->EKTPhutMoi);
        iteration.oldDegrees = ui_->EKTDoCu->text();
        iteration.oldMinutes = ui_->EKTPhutCu->text();
        iteration.newDegrees = ui_->EKTdoMoi->text();
        iteration.newMinutes = ui_->EKTPhutMoi->text();
    }
    const QString reportFile = iterationReportFile(FileNameTrf);
    const TTransferReport report = readTransferReport(reportFile);
    TCellMarks marks;
    TIterationStep step;
    try {
        // The first pass gets no report, even if a file of that name lies beside the job from
        // earlier; only later passes have an answer to compare with.
        step = TranVN2000toHN72(gridToado(), FileNameTrf, Lanlap > 1 ? &report : nullptr, iteration, marks);
    } catch (const platform::Failure&) {
        ApplyCellMarks(marks, gridToado());
        throw;
    }
    LineTF = step.LineTF;
    // The report does not match the points of the grid. The count goes back to 0, so the next run
    // begins a new iteration, and no work file is written from this step.
    if (step.countMismatch) {
        Lanlap = 0;
        platform::showError(kCaption, step.message);
        return;
    }
    auto write = [](const QString& path, const QStringList& lines) {
        QString text;
        for (const QString& l : lines)
            text += l + QStringLiteral("\r\n");
        if (!platform::writeTextFile(path, text, platform::TextEncoding::Utf8Bom))
            platform::fail(writeErrorMessage(path));
    };
    // Both files are written on each pass, the last one included. The guess file is the input
    // given to the outside program further down.
    write(iterationGuessFile(FileNameTrf), step.t72);
    write(finalReportFile(FileNameTrf), step.tpt);
    // With the iteration at its end the program is not started again, and the count of 0 lets a
    // later run begin from the first pass.
    if (step.finished) {
        Lanlap = 0;
        transfer_->cancel();
        GridToado->tableModel()->resetFromGrid();
        platform::showError(kCaption, step.message);
        return;
    }
    const int timeout = platform::Settings().integer(platform::settings::TransferTimeout);
    // This only starts the program and the waiting. timerTick() sees the report arrive, and the
    // user's next run takes it as the answer to this step.
    if (!transfer_->start(transferProgram(), iterationGuessFile(FileNameTrf), reportFile, timeout))
        platform::showError(kCaption, transfer_->error());
    else
        ui_->ButtonRun->setText(kStopCaption);
}

void TFFrameChangeCoordinate::startHn72ByProgram()
{
    if (isTemplateName(FileNameTrf)) {
        SaveAS();
        if (isTemplateName(FileNameTrf))
            return;
    }
    const int timeout = platform::Settings().integer(platform::settings::TransferTimeout);
    if (!transfer_->start(transferProgram(), FileNameTrf, reportOfInput(FileNameTrf), timeout)) {
        platform::showError(kCaption, transfer_->error());
        return;
    }
    // Tells timerTick() that the report to come holds converted points for the point grid. It is
    // set only after a start that worked.
    Tran72 = true;
    ui_->ButtonRun->setText(kStopCaption);
}

// The common-point job with the outside program: the points exported for it,
// and its report, once there, read as the common points.
void TFFrameChangeCoordinate::VN2000toHN72f()
{
    const bool on = ui_->sCheckBox1->isChecked();
    // Both grids get the titles at once. ShowTypeGrid() reads them back from the common grid, so
    // they outlast a later layout.
    for (platform::GridModel* g : {&gridDiemTrung(), &gridToado()}) {
        g->setCell(1, 0, on ? kTitleVN2000 : kTitlePlane1);
        g->setCell(5, 0, on ? kTitleHN72 : kTitlePlane2);
    }
    ui_->LabelGridToado->setText(QStringLiteral("Bảng tọa độ điểm tính chuyển"));
    GridDiemTrung->tableModel()->resetFromGrid();
    GridToado->tableModel()->resetFromGrid();
    if (!on)
        return;
    const QString dat = datFileOf(FileNameTrf, platform::programFolder());
    QString text;
    for (const QString& l : transferDatLines(gridToado()))
        text += l + QStringLiteral("\r\n");
    if (!platform::writeTextFile(dat, text, platform::TextEncoding::Utf8Bom))
        platform::fail(writeErrorMessage(dat));
    const QString report = reportOfInput(dat);
    // A report that is already there is used straight away. The program is started all the same,
    // and the report it writes is read in timerTick().
    if (QFileInfo::exists(report)) {
        OpenGeoTooldao(gridDiemTrung(), gridToado(), readTransferReportText(report));
        GridDiemTrung->tableModel()->resetFromGrid();
    }
    const int timeout = platform::Settings().integer(platform::settings::TransferTimeout);
    if (!transfer_->start(transferProgram(), dat, report, timeout)) {
        platform::showError(kCaption, transfer_->error());
        return;
    }
    // Set only after the start has worked, so that a report is not taken for common points when
    // the program never ran.
    commonRoute_ = true;
    ui_->ButtonRun->setText(kStopCaption);
}

void TFFrameChangeCoordinate::timerTick()
{
    if (transfer_->state() != TransferRun::State::Waiting)
        return;
    switch (transfer_->poll()) {
    case TransferRun::State::ReportReady:
        ui_->ButtonRun->setText(kRunCaption);
        // The flags say whose report this is: commonRoute_ that of the common points, Tran72 that
        // of the HN72 points. With neither set it belongs to the iteration, which reads it at the
        // next run.
        if (commonRoute_) {
            OpenGeoTooldao(gridDiemTrung(), gridToado(), readTransferReportText(transfer_->reportFile()));
            GridDiemTrung->tableModel()->resetFromGrid();
            commonRoute_ = false;
        }
        // The user may have changed the job while the program worked; the results go into the grid
        // only if the page still converts HN72 to VN2000.
        if (Tran72 && IDChuyen == kJobHN72toVN2000) {
            LineTF = TinhchuyenHN72toVN2000(gridToado(), readTransferReport(transfer_->reportFile()));
            GridToado->tableModel()->resetFromGrid();
        }
        Tran72 = false;
        break;
    case TransferRun::State::TimedOut:
        ui_->ButtonRun->setText(kRunCaption);
        Tran72 = false;
        commonRoute_ = false;
        platform::showError(kCaption, kTransferTimedOut);
        break;
    default: break;
    }
}

// ---- File dialogs ----------------------------------------------------------------------------------

// The dialogs start in the job's folder, else in the one last chosen; what
// is chosen is the next one's start.
QString TFFrameChangeCoordinate::chooseOpen(TFileDialogRequest& r)
{
    // A name already in the request is kept as the proposal and placed in the start folder. The
    // dialog leaves its closing filter in r, which Open() and others read afterwards.
    r.fileName = platform::dialogStartPath(r.fileName, FileNameTrf);
    const QString name = openDialog(r);
    if (!name.isEmpty())
        platform::rememberDialogChoice(name);
    return name;
}

// The request is a copy here, so the closing filter comes back through `index` and the caller's
// own filterIndex does not change.
QString TFFrameChangeCoordinate::chooseSave(TFileDialogRequest r, int* index)
{
    r.fileName = platform::dialogStartPath(r.fileName, FileNameTrf);
    const QString name = saveDialog(r);
    if (index)
        *index = r.filterIndex;
    if (!name.isEmpty())
        platform::rememberDialogChoice(name);
    return name;
}

bool TFFrameChangeCoordinate::askOverwrite(const QString& file)
{
    // A file that does not exist yet needs no question. For one that does, No and Cancel both
    // count as a refusal, and the callers then write nothing.
    if (!QFileInfo::exists(file))
        return true;
    return platform::askQuestion(kCaption, kOverwriteQuestion.arg(file), platform::DialogButtons::YesNoCancel) ==
           platform::DialogAnswer::Yes;
}

void TFFrameChangeCoordinate::CheckFileSave()
{
    // Changed common points count in a common-point job only; in the others their grid is hidden
    // and writeJob() does not save it.
    const bool modified = gridToado().modified() || (IDChuyen == kJobCommonPoints && gridDiemTrung().modified());
    if (!modified)
        return;
    const platform::DialogAnswer a =
        platform::askQuestion(kCaption, kSaveQuestion.arg(FileNameTrf), platform::DialogButtons::YesNoCancel);
    // Cancel has to leave the whole operation and not just this method, because the callers go on
    // to clear the grids as soon as it returns.
    if (a == platform::DialogAnswer::Cancel)
        platform::abandon();
    if (a == platform::DialogAnswer::Yes)
        Save();
}

void TFFrameChangeCoordinate::CheckFileSaveClose() { CheckFileSave(); }

void TFFrameChangeCoordinate::writeJob(const QString& target, bool excel)
{
    const TSystemPair p = systems();
    if (IDChuyen == kJobCommonPoints) {
        if (excel)
            SaveXLSf(gridDiemTrung(), gridToado(), target);
        else
            SavedataF(gridDiemTrung(), gridToado(), target);
        gridDiemTrung().setModified(false);
    } else if (excel) {
        SaveXLS(gridToado(), target);
    } else {
        SaveData(gridToado(), target, IDChuyen, p.oldKind);
    }
    // Reached only when the writer has not thrown, so a job that could not be written still counts
    // as changed and is asked about again.
    gridToado().setModified(false);
    // A job saved as Excel is named after the point file that belongs to it: "a.xls" in a job with
    // the extension ".dtl" makes the job "a.dtl". The side file takes its name from that, and a
    // later Save writes the point file.
    const QString job = excel ? StripPathExt(target) + pointExtension(IDChuyen, p.oldKind, p.newKind) : target;
    // The side file goes with the point file, and only when the job is saved.
    SaveIni(sideFileName(job), jobSettings(), IDChuyen);
    setJobName(job);
}

void TFFrameChangeCoordinate::Save()
{
    if (saveNeedsDialog(FileNameTrf))
        return SaveAS();
    writeJob(FileNameTrf, false);
}

void TFFrameChangeCoordinate::SaveAS()
{
    const TSystemPair p = systems();
    TFileDialogRequest r;
    r.fileName = ExtractBaseName(FileNameTrf);
    const QString ext = pointExtension(IDChuyen, p.oldKind, p.newKind);
    static const QHash<QString, QString> texts{
        {".blh", "Định dạng tọa độ trắc địa B L H (*.blh)"}, {".xyh", "Định dạng tọa độ phẳng X Y H (*.xyh)"},
        {".xyz", "Định dạng tọa độ địa tâm X Y Z (*.xyz)"},  {".dtg", "Định dạng tọa độ phẳng X Y (*.dtg)"},
        {".dtp", "Định dạng tọa độ B L (*.dtp)"},            {".dtl", "Định dạng tọa độ phẳng X Y (*.dtl)"},
        {".vn2", "Định dạng tạo độ phẳng X Y (*.vn2)"},      {".t72", "Định dạng tọa độ phẳng X Y (*.t72)"},
        {".sl", "Định dạng số liệu tọa độ phẳng X Y (*.sl)"}, {".bl", "Định dạng tọa độ B L (*.bl)"}};
    r.filter = texts.value(ext) + u'|' + u'*' + ext + QStringLiteral("|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    r.defaultExt = u'*' + ext;
    switch (IDChuyen) {
    case kJobOtherDatum: r.title = QStringLiteral("Ghi tệp số liệu tính chuyển tọa độ giữa hai hệ tọa độ"); break;
    case kJobVN2000toHN72: r.title = QStringLiteral("Ghi tệp số liệu tính chuyển tọa độ VN2000"); break;
    case kJobHN72toVN2000: r.title = QStringLiteral("Ghi tệp số liệu tính chuyển tọa độ HN72"); break;
    case kJobConstruction: r.title = QStringLiteral("Ghi tệp số liệu tính tọa độ công trình"); break;
    case kJobCommonPoints: r.title = QStringLiteral("Ghi tệp tọa độ điểm tính chuyển tọa độ phẳng"); break;
    default: r.title = QStringLiteral("Ghi tệp số liệu tính chuyển tọa độ cùng hệ"); break;
    }
    int index = 1;
    const QString chosen = chooseSave(r, &index);
    if (chosen.isEmpty())
        return;
    // The filter has two entries, the job's own format and Excel. The extension follows the entry
    // and not the name typed: "a.txt" in a ".dtl" job becomes "a.dtl". The overwrite question
    // therefore comes after this.
    const bool excel = index == 2;
    const QString target = StripPathExt(chosen) + (excel ? QStringLiteral(".xls") : ext);
    if (!askOverwrite(target))
        return;
    writeJob(target, excel);
}

// ---- Opening --------------------------------------------------------------------------------------

bool TFFrameChangeCoordinate::applyFileZone(int meridian)
{
    // The zone of the prefixed eastings, once for the file.
    const QString degrees = QString::number(meridian);
    // True is given only when something has changed, because runFileOnePass() converts the whole
    // file again on true; a zone already shown must give false.
    if (radioIndex(ui_->RGroupMuichieuCu) == 1 && ui_->EKTDoCu->text() == degrees &&
        ui_->EKTPhutCu->text() == QLatin1String("00"))
        return false;
    Quiet q(quiet_);
    // Prefixed eastings are counted in 6-degree zones, so item 1 goes together with the meridian.
    setRadioIndex(ui_->RGroupMuichieuCu, 1);
    ui_->EKTDoCu->setText(degrees);
    ui_->EKTPhutCu->setText(QStringLiteral("00"));
    return true;
}

TPointFileLoad TFFrameChangeCoordinate::LoadFileToado(const QString& fn)
{
    if (isCompressedProject(fn))
        platform::fail(compressedProjectMessage(fn));
    const TPointFileLoad r = datum::LoadFileToado(gridToado(), fn);
    // Without a value the lock that ShowTypeGrid() has put on the heights stays. A value from the
    // file replaces it on row 1, where NhapToado() looks for it.
    if (r.heightLocked) {
        gridToado().setReadOnly(4, 1, *r.heightLocked);
    }
    for (int row : r.centredRows) {
        GridToado->setCellAlignment(4, row, Qt::AlignCenter);
        GridToado->setCellAlignment(8, row, Qt::AlignCenter);
    }
    if (r.zoneMeridian)
        applyFileZone(*r.zoneMeridian);
    setJobName(fn);
    // Filling the grid from a file is no change by the user; left marked, the next new or opened
    // job would ask to save what was just read.
    gridToado().setModified(false);
    GridToado->tableModel()->resetFromGrid();
    return r;
}

void TFFrameChangeCoordinate::LoadFileAll(const QString& fn, const QString& ext)
{
    // `ext` is compared in capitals and with its dot, the form upperExt() gives; ".dtg" in small
    // letters would match no branch.
    TSystemPair p = systems();
    if (ext == QLatin1String(".DTG") || ext == QLatin1String(".DTP") || ext == QLatin1String(".XYCT") ||
        ext == QLatin1String(".BL") || ext == QLatin1String(".DTL")) {
        // The file's layout gives the kinds; the systems stay the surveyor's.
        startOpen();
        // Read again, because startOpen() goes through ShowFrames(), which can change the pair.
        p = systems();
        if (ext == QLatin1String(".DTG"))
            p.oldKind = kKindXY, p.newKind = kKindBL;
        else if (ext == QLatin1String(".DTP"))
            p.oldKind = kKindBL, p.newKind = kKindXY;
        else if (ext == QLatin1String(".BL"))
            p.oldKind = kKindBL;
        else
            p.oldKind = p.newKind = kKindXY;
        if (ext == QLatin1String(".XYCT"))
            p.newSystem = kSystemConstruction;
        setSystems(p);
    } else if (ext == QLatin1String(".BLH") || ext == QLatin1String(".XYH")) {
        NewVN2000WGS84();
        p = systems();
        p.oldKind = ext == QLatin1String(".BLH") ? kKindBL : kKindXY;
        setSystems(p);
    } else if (ext == QLatin1String(".VN2")) {
        NewVN2000toHN72();
    } else if (ext == QLatin1String(".T72") || ext == QLatin1String(".H72")) {
        NewHN72toVN2000();
    }
    // The job's own settings, when it has them: a dropped job converts as it was saved.
    TJobSettings side = jobSettings();
    if (LoadIni(sideFileName(fn), side)) {
        // The kinds that the extension gave are noted before the side file is applied. If the side
        // file has no kinds, shown by a negative number, they are put back beside the systems it
        // brought.
        const TSystemPair kinds = systems();
        applyJobSettings(side);
        if (side.CBoxKieuTDcu < 0 || side.CBoxKieuTDmoi < 0)
            setSystems({systems().oldSystem, systems().newSystem, kinds.oldKind, kinds.newKind});
    }
    ShowHeTD();
    LoadFileToado(fn);
}

void TFFrameChangeCoordinate::loadByExtension(int id, const QString& file)
{
    const QString ext = upperExt(file);
    // `id` is the number of an entry in Open()'s filter, and other openers pass the number that
    // fits them. Entry 7 is the plane-system job: it fills the common points too, so the same
    // extension goes to other readers there.
    if (id == 7) {
        if (ext == QLatin1String(".XLS"))
            OpenXLSf(gridDiemTrung(), gridToado(), file);
        else if (ext == QLatin1String(".RPT")) {
            const TCommonPointRead r = OpenDiemtrung(gridDiemTrung(), file);
            // The titles go to the cells where ShowTypeGrid() looks for them, so the headings of
            // both grids follow the file.
            gridDiemTrung().setCell(1, 0, r.title1);
            gridDiemTrung().setCell(5, 0, r.title2);
        } else if (ext == QLatin1String(".DXF")) {
            LoadFileDxf(file);
        } else if (Opentext(gridDiemTrung(), gridToado(), file) < 2) {
            ui_->RadioButton1->setChecked(true);
        }
        return;
    }
    if (ext == QLatin1String(".XLS"))
        OpenXLS(gridToado(), file);
    else if (ext == QLatin1String(".DXF"))
        LoadFileDxf(file);
    else if (ext == QLatin1String(".GPX")) {
        const auto read = exchange::LoadfileGPX(file);
        placeExchangePoints(exchange::placePoints(read.ListLine1));
    } else if (ext == QLatin1String(".KML") || ext == QLatin1String(".KMZ")) {
        const auto read = exchange::LoadfileKML(file);
        placeExchangePoints(exchange::placePoints(read.ListLine1));
    } else {
        LoadFileToado(file);
    }
}

void TFFrameChangeCoordinate::Open()
{
    // An entry's place, counted from 1, is its id in the switch below, in byJob[] and in
    // loadByExtension(). An entry put in the middle would shift all three.
    static const char* const entries[10][2] = {
        {"Định dạng tính chuyển tọa độ cùng hệ XY ↔ BL; XoYo → X1Y1 (*.dtg, *.dtp, *.dtl,*.xyct, *.bl, *.xls, *.dxf, *.gpx, *.kml, *.kmz, *.blh, *.xyh, *.xyz)",
         "*.dtg; *.dtp; *.dtl; *.xyct; *.bl; *.xls; *.dxf; *.gpx; *.kml; *.kmz; *.blh; *.xyh; *.xyz"},
        {"Định dạng tính chuyển tọa độ cùng hệ BLH → XYZ (*.blh, *.dxf, *.xls, *.gpx, *.kml, *.kmz)",
         "*.blh; *.dxf; *.xls; *.gpx; *.kml; *.kmz"},
        {"Định dạng tính chuyển tọa độ cùng hệ XYZ → BLH (*.xyz, *.dxf, *.xls)", "*.xyz; *.dxf; *.xls"},
        {"Định dạng tính chuyển tọa độ  WGS-84 ↔ VN2000 (*.blh, *.xyh, *.dxf, *.xls, *.gpx, *.kml, *.kmz)",
         "*.blh; *.xyh; *.dxf; *.xls; *.gpx; *.kml; *.kmz"},
        {"Định dạng tính chuyển tọa độ VN2000 → HN72 (*.vn2, *.dxf, *.xls)", "*.vn2; *.dxf; *.xls"},
        {"Định dạng tính chuyển tọa độ HN72 → VN2000 (*.t72, *.dxf, *.xls)", "*.t72; *.dxf; *.xls"},
        {"Định dạng tính chuyển tọa độ phẳng (*.sl, *.rpt, *.dxf, *.xls)", "*.sl; *.rpt; *.dxf; *.xls"},
        {"Định dạng tính chuyển tọa độ công trình (*.xyct, *.dxf, *.xls)", "*.xyct; *.dxf; *.xls"},
        {"Định dạng Microsoft Word RTF (*.rtf)", "*.rtf"},
        {"Bản vẽ Autocad (*.dwg, *.dxf)", "*.dwg; *.dxf"}};
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp");
    QStringList parts;
    for (const auto& e : entries)
        parts << QString::fromUtf8(e[0]) << QString::fromUtf8(e[1]);
    r.filter = parts.join(u'|');
    const TSystemPair p = systems();
    // Turns the job number into the entry to offer: 0 gives entry 1, 4 gives entry 8 and 5 gives
    // entry 7. clamp() keeps an unexpected number inside the six, and the same-system jobs with a
    // geocentric side get entry 2 or 3 just below.
    static const int byJob[6] = {1, 4, 5, 6, 8, 7};
    r.filterIndex = byJob[std::clamp(IDChuyen, 0, 5)];
    if (IDChuyen == kJobSameSystem && p.oldKind == kKindBL && p.newKind == kKindXYZ)
        r.filterIndex = 2;
    else if (IDChuyen == kJobSameSystem && p.oldKind == kKindXYZ)
        r.filterIndex = 3;
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    const int id = r.filterIndex;
    TJobSettings side = jobSettings();
    const bool hasSide = LoadIni(sideFileName(file), side);
    // Reports and drawings only open in their own tabs. The job on the page is neither asked about
    // nor changed.
    if (id == 9) {
        if (auto* tab = shell::reportTabOf(shell::PageTransform))
            tab->showReport(file);
        return;
    }
    if (id == 10) {
        if (auto* tab = shell::drawingTabOf(shell::PageTransform)) {
            if (auto* doc = tab->openDrawing(file)) {
                QString error;
                if (!doc->FileOpen(file, &error))
                    platform::showError(kDxfCaption, error);
                tab->drawingChanged(true);
            }
        }
        return;
    }
    const QString ext = upperExt(file);
    const bool exchangeFile = ext == QLatin1String(".GPX") || ext == QLatin1String(".KML") || ext == QLatin1String(".KMZ");
    // The entry and the file's layout give the kinds; the systems stay those
    // the surveyor chose, but for the files whose extension names a job of
    // their own (".xyct", ".vn2", ".t72", ".sl") and the GPX, KML and KMZ,
    // whose points are WGS-84 latitudes and longitudes.
    switch (id) {
    case 1: {
        startOpen();
        // An ".xls" file matches none of the lines below and keeps the kinds shown, since its
        // extension does not tell them.
        TSystemPair q = systems();
        if (ext == QLatin1String(".DTG")) q.oldKind = kKindXY, q.newKind = kKindBL;
        else if (ext == QLatin1String(".DTP")) q.oldKind = kKindBL, q.newKind = kKindXY;
        else if (ext == QLatin1String(".XYCT")) q.oldKind = q.newKind = kKindXY, q.newSystem = kSystemConstruction;
        else if (ext == QLatin1String(".BL")) q.oldKind = kKindBL;
        else if (ext == QLatin1String(".DTL") || ext == QLatin1String(".DXF")) q.oldKind = q.newKind = kKindXY;
        else if (exchangeFile) q.oldSystem = kSystemWGS84, q.oldKind = kKindBL, q.newKind = kKindXY;
        else if (ext == QLatin1String(".BLH")) q.oldKind = kKindBL, q.newKind = kKindXY;
        else if (ext == QLatin1String(".XYH")) q.oldKind = kKindXY, q.newKind = kKindBL;
        else if (ext == QLatin1String(".XYZ")) q.oldKind = kKindXYZ, q.newKind = kKindBL;
        setSystems(q);
        break;
    }
    case 2: {
        startOpen();
        TSystemPair q = systems();
        q.oldKind = kKindBL, q.newKind = kKindXYZ;
        if (exchangeFile)
            q.oldSystem = kSystemWGS84;
        setSystems(q);
        break;
    }
    case 3: {
        startOpen();
        TSystemPair q = systems();
        q.oldKind = kKindXYZ, q.newKind = kKindBL;
        setSystems(q);
        break;
    }
    // NewVN2000WGS84() asks about unsaved data itself, as do the calls of entries 5 to 7; the
    // other point entries do it through startOpen().
    case 4: {
        NewVN2000WGS84();
        TSystemPair q = systems();
        if (ext == QLatin1String(".BLH") || exchangeFile)
            q.oldKind = kKindBL;
        if (exchangeFile)
            q.oldSystem = kSystemWGS84;
        if (ext == QLatin1String(".XYH") || ext == QLatin1String(".TDT"))
            q.oldKind = kKindXY;
        setSystems(q);
        break;
    }
    case 5: NewVN2000toHN72(); break;
    case 6: NewHN72toVN2000(); break;
    case 7: Newf(); break;
    case 8: {
        startOpen();
        TSystemPair q = systems();
        q.newSystem = kSystemConstruction;
        q.oldKind = q.newKind = kKindXY;
        setSystems(q);
        break;
    }
    default: return;
    }
    // The job's own settings hold over the set-up of the dialog's entry.
    if (hasSide)
        applyJobSettings(side);
    // The header row has to stand before the points are loaded: placeExchangePoints() finds its
    // columns in it and places nothing when they are missing.
    ShowHeTD();
    loadByExtension(id, file);
    // A file of another kind keeps its name: Save then asks for a point file.
    if (!CheckOpenDxf)
        setJobName(file);
    gridToado().setModified(false);
    gridDiemTrung().setModified(false);
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenCH()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tính chuyển tọa độ cùng hệ");
    r.filter = QStringLiteral("Định dạng brelko 3.22 (*.dtg, *.dtp, *.dtl, *.xyz, *.blh, *.xyct)|*.dtg; *.dtp; *.dtl; *.xyz; *.blh; *.xyct|AutoCAD DXF Format (*.dxf)|*.dxf|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    // Called after the dialog, so a cancelled choice of file clears nothing and asks nothing.
    NewCH();
    const QString ext = upperExt(file);
    TSystemPair q = systems();
    q.newSystem = q.oldSystem;
    if (ext == QLatin1String(".DTG")) q.oldKind = kKindXY, q.newKind = kKindBL;
    else if (ext == QLatin1String(".DTP")) q.oldKind = kKindBL, q.newKind = kKindXY;
    else if (ext == QLatin1String(".XYZ")) q.oldKind = kKindXYZ, q.newKind = kKindBL;
    else if (ext == QLatin1String(".BLH")) q.oldKind = kKindBL, q.newKind = kKindXYZ;
    else if (ext == QLatin1String(".XYCT")) q.oldKind = q.newKind = kKindXY, q.newSystem = kSystemConstruction;
    else q.oldKind = q.newKind = kKindXY;
    setSystems(q);
    TJobSettings side = jobSettings();
    // The side file gives the meridians, zones and formats, but its systems and kinds are not
    // wanted here: setSystems(q) puts those of the file's extension back over them.
    if (LoadIni(sideFileName(file), side))
        applyJobSettings(side), setSystems(q);
    ShowHeTD();
    loadByExtension(1, file);
    // An Excel file is only the source of the points. The job takes the name of a point file
    // beside it, so Save does not write text over the workbook.
    if (ext == QLatin1String(".XLS"))
        setJobName(StripPathExt(file) + pointExtension(IDChuyen, q.oldKind, q.newKind));
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenVN2000WGS84()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tính chuyển tọa độ VN2000 và WGS84");
    r.filter = QStringLiteral("Định dạng brelko 3.22 (*.blh, *.xyh)|*.blh; *.xyh|AutoCAD DXF Format (*.dxf)|*.dxf|Định dạng Garmin; Google Earth (*.gpx, *.kml)|*.gpx; *.kml|Định dạng tọa độ tim tuyến (*.tdt)|*.tdt|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    NewVN2000WGS84();
    TJobSettings side = jobSettings();
    if (LoadIni(sideFileName(file), side))
        applyJobSettings(side);
    const QString ext = upperExt(file);
    TSystemPair q = systems();
    // The extension is looked at after the side file has been applied, so the kind it names holds
    // over the saved one. Other files keep the kind that is set.
    if (ext == QLatin1String(".BLH") || ext == QLatin1String(".GPX") || ext == QLatin1String(".KML"))
        q.oldKind = kKindBL;
    if (ext == QLatin1String(".XYH") || ext == QLatin1String(".TDT"))
        q.oldKind = kKindXY;
    setSystems(q);
    ShowHeTD();
    loadByExtension(4, file);
    // These files are sources and not the job's own format. Under the ".blh" name a later Save
    // leaves them as they are.
    if (ext == QLatin1String(".GPX") || ext == QLatin1String(".KML") || ext == QLatin1String(".XLS") ||
        ext == QLatin1String(".TDT"))
        setJobName(StripPathExt(file) + QStringLiteral(".blh"));
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenVN2000toHN72()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tọa độ phẳng VN-2000");
    r.defaultExt = QStringLiteral("*.vn2");
    r.filter = QStringLiteral("Định dạng brelko 3.22 (*.vn2)|*.vn2|Tất cả tệp tin (*.*)|*");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    Lanlap = 0;
    NewVN2000toHN72();
    TJobSettings side = jobSettings();
    if (LoadIni(sideFileName(file), side))
        applyJobSettings(side);
    // A new iteration: only the iteration's own work files are cleared.
    for (const QString& own : {iterationGuessFile(file), iterationReportFile(file)})
        QFile::remove(own);
    // Set again because the side file may have brought other systems, while this entry is always
    // from VN2000 to HN72 in plane coordinates.
    setSystems({kSystemVN2000, kSystemHN72, kKindXY, kKindXY});
    ShowHeTD();
    LoadFileToado(file);
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenHN72toVN2000()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu hệ tọa độ HN-72");
    r.defaultExt = QStringLiteral("*.t72");
    r.filter = QStringLiteral("Tệp số liệu hệ tọa độ HN-72 (*.t72)|*.t72|Tất cả tệp dạng text (*.*)|*");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    NewHN72toVN2000();
    TJobSettings side = jobSettings();
    if (LoadIni(sideFileName(file), side))
        applyJobSettings(side);
    setSystems({kSystemHN72, kSystemVN2000, kKindXY, kKindXY});
    ShowHeTD();
    LoadFileToado(file);
    // With the program method checked the file goes to the program at once. LoadFileToado() has
    // made it the job's file, so no name is asked for.
    if (radioIndex(ui_->RaGroupPPHN72toVN2000) == 1)
        startHn72ByProgram();
    ShowFrames();
}

namespace {

// Whether a page grid holds anything below its headings (rows from 2; the
// first column only numbers the rows).
bool holdsData(const platform::GridModel& g)
{
    for (int row = 2; row < g.rowCount(); ++row)
        for (int c = 1; c < g.columnCount(); ++c)
            if (!g.cellView(c, row).trimmed().isEmpty())
                return true;
    return false;
}

} // namespace

void TFFrameChangeCoordinate::OpenTDF()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tính chuyển hệ tọa độ phẳng");
    r.defaultExt = QStringLiteral("*.sl");
    r.filter = QStringLiteral("Số liệu định dạng nén (*.sl)|*.sl|Định dạng text(*.sl)|*.sl|Định dạng AutoCad DXF file (*.dxf)|*.dxf|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    Newf();
    TJobSettings side = jobSettings();
    if (LoadIni(sideFileName(file), side))
        applyJobSettings(side);
    setSystems({kSystemCommonPoints, kSystemCommonPoints, kKindXY, kKindXY});
    ShowHeTD();
    loadByExtension(7, file);
    // Filter 4 is the Excel entry, whose job is named as an ".sl" file beside the workbook. With a
    // drawing open the job keeps the name it has.
    if (r.filterIndex == 4)
        setJobName(StripPathExt(file) + QStringLiteral(".sl"));
    else if (!CheckOpenDxf)
        setJobName(file);
    // A job of common points and points to convert converts as it opens (a
    // drawing's run stays the user's: it writes a drawing beside it).
    if (r.filterIndex != 3 && !CheckOpenDxf && holdsData(gridDiemTrung()) && holdsData(gridToado()))
        platform::runGuarded(kCaption, [this] { RunTC(); });
    // Cleared after the run above, because the results it wrote into the grid are no change that
    // the user has to save.
    gridToado().setModified(false);
    gridDiemTrung().setModified(false);
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenMoi()
{
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tính chuyển hệ tọa độ phẳng");
    r.defaultExt = QStringLiteral("*.sl");
    r.filter = QStringLiteral("Định dạng text phần mở rộng (*.sl)|*.sl| Định dạng text tất cả (*.*)|*");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    // Only the points to convert are emptied; the common points and the method stay and serve for
    // the new points.
    platform::GridModel& g = gridToado();
    for (int row = 2; row < g.rowCount(); ++row)
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(c, row, QString());
    OpentextNew(g, file);
    setJobName(file);
    GridToado->tableModel()->resetFromGrid();
}

void TFFrameChangeCoordinate::OpenTrung()
{
    if (gridDiemTrung().modified()) {
        // The common points alone are offered under the job's name with ".xyt". A job with a
        // template's name has no file to stand beside, so the place is asked for then.
        const QString xyt = StripPathExt(FileNameTrf) + QStringLiteral(".xyt");
        const platform::DialogAnswer a =
            platform::askQuestion(kCaption, kSaveQuestion.arg(xyt), platform::DialogButtons::YesNoCancel);
        if (a == platform::DialogAnswer::Cancel)
            platform::abandon();
        if (a == platform::DialogAnswer::Yes) {
            QString target = xyt;
            if (isTemplateName(FileNameTrf)) {
                TFileDialogRequest s;
                s.title = QStringLiteral("Ghi tệp tọa độ điểm tính chuyển tọa độ phẳng");
                s.defaultExt = QStringLiteral("*.xyt");
                s.filter = QStringLiteral("Định dạng số liệu tọa độ phẳng X Y (*.xyt)|*.xyt|Định dạng số liệu tọa độ phẳng X Y (*.*)|*");
                target = chooseSave(s);
            }
            if (!target.isEmpty())
                SavedataFTrung(gridDiemTrung(), target);
        }
    }
    TFileDialogRequest r;
    r.title = QStringLiteral("Mở tệp tọa độ các điểm song trùng");
    r.defaultExt = QStringLiteral("*.rpt");
    r.filter = QStringLiteral("Định dạng tọa độ phẳng điểm song trùng X Y (*.xyt, *.rpt, *.tpt)|*.xyt; *.rpt; *.tpt|Tất cả định dạng text Tên điểm X1 Y1 X2 Y2(*.*)|*");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    platform::GridModel& g = gridDiemTrung();
    // Emptied before reading, so a shorter list does not leave rows of the old one below its last
    // point.
    for (int row = 2; row < g.rowCount(); ++row)
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(c, row, QString());
    const TCommonPointRead read = OpenDiemtrung(g, file);
    g.setCell(1, 0, read.title1);
    g.setCell(5, 0, read.title2);
    // Two points give four equations, as many as a Helmert fit has unknowns (two shifts, a turn
    // and a scale), so with two or fewer the first method is set.
    if (read.points <= 2)
        ui_->RadioButton1->setChecked(true);
    ui_->CheckBox2->setEnabled(ui_->RadioButton1->isChecked());
    g.setModified(false);
    GridDiemTrung->tableModel()->resetFromGrid();
}

void TFFrameChangeCoordinate::Traodoihetoado()
{
    platform::GridModel& c = gridDiemTrung();
    // The title of the common grid tells which way round the table stands. One that is not titled
    // HN72 first, plane titles included, comes out as HN72 first.
    const bool hn72First = c.cell(1, 0) == kTitleHN72;
    const QString first = hn72First ? kTitleVN2000 : kTitleHN72, second = hn72First ? kTitleHN72 : kTitleVN2000;
    for (platform::GridModel* g : {&c, &gridToado()}) {
        g->setCell(1, 0, first);
        g->setCell(5, 0, second);
    }
    for (int r = 2; r < c.rowCount(); ++r) {
        // x and y hold the first system's point while columns 6 and 7 move to 2 and 3. Only the
        // common points change sides; the point grid gets new titles and keeps its cells.
        const QString x = c.cell(2, r), y = c.cell(3, r);
        c.setCell(2, r, c.cell(6, r));
        c.setCell(3, r, c.cell(7, r));
        c.setCell(6, r, x);
        c.setCell(7, r, y);
    }
    GridDiemTrung->tableModel()->resetFromGrid();
    GridToado->tableModel()->resetFromGrid();
}

// ---- Manual entry -------------------------------------------------------------------------------------

void TFFrameChangeCoordinate::NhapToado(platform::GridView* view)
{
    platform::GridModel& g = view->grid();
    const QStringList header = g.rowCells(1);
    const TBlockColumns c = FineColCu(header);
    // Row 1's lock on column 4 tells whether heights are typed. If they are, a row is finished at
    // H, else at Y.
    const bool heightsTyped = !g.isReadOnly(4, 1) && c.H > 0;
    const int last = heightsTyped ? c.H : c.Y;
    const int col = g.col(), row = g.row();
    if (c.name <= 0 || last <= 0 || c.newBlock <= 0 || row < 2)
        return;
    auto check = [&](int column) {
        const QString text = g.cell(column, row).trimmed();
        if (text.isEmpty())
            return true;
        bool ok = false;
        text.toDouble(&ok);
        // A cell passes as a plain number or as an angle text that PackedAngleOfText() can read.
        // An empty cell passes as well, so Enter can step over it.
        if (!ok && !PackedAngleOfText(text)) {
            platform::showError(kEntryCaption, header.value(column).trimmed() + QStringLiteral("; nhập không đúng số thực"));
            return false;
        }
        return true;
    };
    // Inside a row Enter goes one column to the right. Leaving the name copies it to the name
    // column of the new side, and a value that does not read keeps the current cell where it is.
    if (col < last) {
        if (col == c.name)
            g.setCell(c.newBlock, row, g.cell(c.name, row));
        else if (!check(col))
            return;
        view->setCurrentCell(col + 1, row);
        return;
    }
    if (col == last && !check(col))
        return;
    const int next = row + 1;
    // Enter in the last row adds one, so points can be typed on without end.
    if (next >= g.rowCount())
        g.setRowCount(next + 1);
    g.setCell(0, next, QString::number(next - 1));
    // A name is proposed only after a last column that holds a value and only for a row without a
    // name, so names already there are not replaced. It goes to both name columns, as a typed one
    // would.
    if (col == last && !g.cell(col, row).trimmed().isEmpty() && g.cell(c.name, next).trimmed().isEmpty()) {
        const QString name = proposeRowName(next, g.cell(c.name, row), g.cell(c.name, row - 1));
        g.setCell(c.name, next, name);
        g.setCell(c.newBlock, next, name);
    }
    // From the last typed column entry goes on at the next row's name; from a column further right
    // it goes straight down.
    view->setCurrentCell(col == last ? c.name : col, next);
}

// ---- GPX, KML and KMZ -----------------------------------------------------------------------------------

void TFFrameChangeCoordinate::placeExchangePoints(const std::vector<exchange::TPlacedPoint>& points)
{
    platform::GridModel& g = gridToado();
    const TBlockColumns c = FineColCu(g.rowCells(1));
    if (c.name <= 0 || c.X <= 0 || c.Y <= 0 || c.H <= 0)
        return;
    // The number of decimals is the number of zeros in the format's text: "DDDMMSS.000000" gives
    // 6.
    const int d = int(ui_->CBoxDinhdanggocKQ->currentText().count(u'0'));
    // The 2 stands for the heading rows. Rows below the last point are not blanked here; the
    // callers have laid out an empty job before.
    g.setRowCount(std::max(25, int(points.size()) + 2));
    int row = 2;
    for (const exchange::TPlacedPoint& p : points) {
        g.setCell(0, row, QString::number(row - 1));
        g.setCell(c.X, row, packedText(p.B, d));
        g.setCell(c.Y, row, packedText(p.L, d));
        g.setCell(c.H, row, platform::formatFixed(p.H, 3));
        g.setCell(c.name, row, p.name);
        g.setCell(c.newBlock, row, p.name);
        ++row;
    }
    GridToado->tableModel()->resetFromGrid();
}

// A GPX, KML or KMZ file as the source points of a new WGS-84 job; the
// filter the dialog closed on chooses the reader.
void TFFrameChangeCoordinate::openExchange(bool gpxFirst)
{
    const QString gpx = QStringLiteral("Định máy GPS cầm tay GAMIN (*.gpx)|*.gpx");
    const QString kml = QStringLiteral("Định dạng KML/KMZ(*.kml, *.kmz)|*.kml; *.kmz");
    TFileDialogRequest r;
    r.filter = gpxFirst ? gpx + u'|' + kml : kml + u'|' + gpx;
    r.defaultExt = gpxFirst ? QStringLiteral("*.gpx") : QStringLiteral("*.kml");
    const QString file = chooseOpen(r);
    if (file.isEmpty())
        return;
    NewVN2000WGS84();
    TSystemPair p = systems();
    p.oldSystem = kSystemWGS84;
    p.oldKind = kKindBL;
    setSystems(p);
    ShowHeTD();
    // The order of the two filters depends on gpxFirst, so filter 1 means GPX when GPX came first
    // and KML when it did not: filter 2 with gpxFirst false gives false == false, so GPX is read.
    // The name of the file is not looked at.
    const bool readGpx = (r.filterIndex == 1) == gpxFirst;
    const auto read = readGpx ? exchange::LoadfileGPX(file) : exchange::LoadfileKML(file);
    placeExchangePoints(exchange::placePoints(read.ListLine1));
    // Told after the points are placed: what could be read stands in the grid, and the problems do
    // not stop the job.
    if (!read.problems.isEmpty())
        platform::showMessage(kCaption, read.problems.join(u'\n'), platform::DialogIcon::Warning);
    setJobName(StripPathExt(file) + QStringLiteral(".blh"));
    ShowFrames();
}

void TFFrameChangeCoordinate::OpenFileGPX() { openExchange(true); }

void TFFrameChangeCoordinate::OpenKMLKMZ() { openExchange(false); }

void TFFrameChangeCoordinate::SaveGPXKML(int kind)
{
    platform::GridModel& g = gridToado();
    const TBlockColumns c = FineColMoi(g.rowCells(1));
    if (c.name <= 0 || c.newBlock <= 0 || c.X <= 0 || c.Y <= 0)
        return;
    // Two rows are looked at, so one first point without a result is not taken for a table that
    // has not been converted.
    const bool empty = g.cell(c.X, 2).trimmed().isEmpty() && g.cell(c.Y, 2).trimmed().isEmpty() &&
                       g.cell(c.X, 3).trimmed().isEmpty() && g.cell(c.Y, 3).trimmed().isEmpty();
    if (empty) {
        const QString q = QStringLiteral("Các cột kết quả: %1, %2, trống do chưa tính chuyển; ghi cần phải tính chuyển").arg(c.X).arg(c.Y) +
                          QStringLiteral(" \" Bạn có tính chuyển và ghi \"?");
        if (platform::askQuestion(kExportCaption, q) != platform::DialogAnswer::Yes)
            return;
        // The run may be refused or stopped. Rows still without a result are passed over below, so
        // the export then holds only what was converted.
        RunTC();
    }
    TFileDialogRequest r;
    if (kind == 1) {
        r.title = QStringLiteral("Ghi tệp tọa độ trắc địa B L H sang định dạng GPS cầm tay GPX");
        r.filter = QStringLiteral("Định dạng Waypoints(*.gpx)|*.gpx|Định dạng Route(*.gpx)|*.gpx|Định dạng Google Earth(*.kml)|*.kml");
        r.defaultExt = QStringLiteral("*.gpx");
    } else {
        r.title = QStringLiteral("Ghi tệp tọa độ trắc địa B L H sang định dạng Google Earth KML");
        r.filter = QStringLiteral("Định dạng Google Earth(*.kml)|*.kml|Định dạng Waypoints(*.gpx)|*.gpx|Định dạng Route(*.gpx)|*.gpx");
        r.defaultExt = QStringLiteral("*.kml");
    }
    r.fileName = ExtractBaseName(FileNameTrf);
    int index = 1;
    const QString chosen = chooseSave(r, &index);
    if (chosen.isEmpty())
        return;
    // What the closing filter chooses: GPX waypoints (1), a GPX route (2) or KML (0).
    const int gpx = kind == 1 ? (index == 3 ? 0 : index) : (index == 1 ? 0 : index - 1);
    // With kind 1 the filters are waypoints, route and KML, so filter 3 gives 0. With the other
    // kind KML comes first, and filter 3 gives 2, the route.
    const QString target = StripPathExt(chosen) + (gpx == 0 ? QStringLiteral(".kml") : QStringLiteral(".gpx"));
    if (!askOverwrite(target))
        return;
    // A second set of settings, for the step from the result's system to WGS-84. It goes into a
    // record of its own, so the settings of the conversion stay as the run left them.
    TConversionControls controls = this->controls();
    TConversionSettings toWgs;
    const TCaseCode wgs = GetThamsoHeMoiWGS84(controls, toWgs, code);
    const TSystemPair p = systems();
    const TAngleFormat resultFormat = GetDinhdangGoc(ui_->CBoxDinhdanggocKQ->currentIndex());
    // The rows that give a point, with their latitude and longitude, are
    // found first (the writer needs their count, a GPX its bounds), then
    // handed to the writer one at a time from the grid, so no list of every
    // row's texts is held. The texts written are those TranAlltoBLWGS84
    // gives: the result cells themselves for WGS-84 latitudes and longitudes
    // in decimal degrees, else the latitude and longitude with 15 decimals,
    // cut to 18 characters.
    struct Kept {
        int row;
        double B, L;
    };
    std::vector<Kept> kept;
    QStringList skipped;
    for (int row = 2; row < g.rowCount(); ++row) {
        const QString x = g.cell(c.X, row).trimmed(), y = g.cell(c.Y, row).trimmed();
        if (x.isEmpty() || y.isEmpty())
            continue;
        if (const auto point = TranAlltoBLWGS84(x, y, g.cell(c.H, row), p.newSystem, p.newKind, resultFormat, toWgs, wgs))
            kept.push_back({row, point->BB, point->LL});
        else
            skipped << QString::number(row - 1);
    }
    const bool cellTexts = p.newSystem == kSystemWGS84 && p.newKind == kKindBL && resultFormat.Deg == kDegDecimal;
    // The functions put into this record refer to `kept`, the grid and the helpers below by
    // reference, so it must be used up before this method returns, as both writers do.
    exchange::TExchangeRowSource rows;
    rows.count = kept.size();
    // The writer's row is filled in place: its texts keep their room from row to row.
    const auto put = [&](QString& to, int column, int row, qsizetype most = -1) {
        const QStringView text = g.cellView(column, row).trimmed();
        to.resize(0);
        to.append(most < 0 ? text : text.left(most));
    };
    const auto degrees = [](QString& to, double v) {
        // of its 15 significant digits: a latitude typed prints as typed
        char16_t digits[kFixedTextRoom];
        const int n = platform::fixedTextCharsSignificant(v, 15, 15, digits);
        // A negative count is no length to cut the buffer by; the text function gives the digits
        // then, cut to the same 18 characters.
        if (n < 0) {
            to = platform::formatFixedSignificant(v, 15).left(18);
            return;
        }
        to.resize(0);
        // With 15 decimals a latitude of two whole digits has 2 + 1 + 15 = 18 characters and stays
        // whole, while a longitude of three has 19 and loses its last decimal.
        to.append(QStringView(digits, std::min(n, 18)));
    };
    rows.row = [&](size_t i, exchange::TExchangeRow& e) {
        const int row = kept[i].row;
        put(e.name, 1, row);
        e.B = kept[i].B;
        e.L = kept[i].L;
        if (cellTexts) {
            put(e.latText, c.X, row, 18);
            put(e.lonText, c.Y, row, 18);
        } else {
            degrees(e.latText, e.B);
            degrees(e.lonText, e.L);
        }
        put(e.height, c.H, row);
        put(e.mark, g.columnCount() - 1, row);
    };
    rows.position = [&](size_t i, double& B, double& L) {
        B = kept[i].B;
        L = kept[i].L;
    };
    // An icon address in the settings goes before the one picked in TFormSymbol, for both formats.
    const QString icon = platform::Settings().text(platform::settings::PointIconUrl);
    if (gpx == 0) {
        exchange::TKmlOptions o;
        o.iconUrl = icon.isEmpty() ? TFormSymbol::CurrentIconUrl() : icon;
        o.showIcon = ui_->CBoxIcon->isChecked();
        o.join = !ui_->CBoxNoiduong->isChecked()          ? exchange::TKmlJoin::None
                 : ui_->ComboBoxND->currentIndex() == 1 ? exchange::TKmlJoin::Line
                                                         : exchange::TKmlJoin::Pline;
        exchange::SaveKML(target, rows, o);
        platform::openWithDesktop(target);
    } else {
        exchange::TGpxOptions o;
        o.iconUrl = icon.isEmpty() ? TFormSymbol::CurrentIconUrl() : icon;
        o.makerUrl = platform::Settings().text(platform::settings::GpsMakerUrl);
        exchange::SaveGPX1(target, gpx, rows, o);
    }
    if (!skipped.isEmpty())
        platform::showMessage(kExportCaption,
                              QStringLiteral("Các dòng không đọc được kết quả, không ghi: ") + skipped.join(QStringLiteral(", ")),
                              platform::DialogIcon::Warning);
    // A job that still has a template's name takes the name given to the export, with the
    // extension of its point file; a job that has its own name keeps it.
    if (isTemplateName(FileNameTrf)) {
        const QString ext = exportJobExtension(IDChuyen, p.oldKind, p.newKind);
        if (!ext.isEmpty())
            setJobName(StripPathExt(chosen) + ext);
    }
}

// ---- The report ---------------------------------------------------------------------------------------

void TFFrameChangeCoordinate::SaveRTFCTD()
{
    const TSystemPair p = systems();
    TReportInput in;
    // The record points at the grids, and further down at the fit, instead of copying them. They
    // must not change between the two CreatRTF() calls.
    in.points = &gridToado();
    in.common = &gridDiemTrung();
    in.job = IDChuyen;
    in.Matinh = Matinh;
    in.LineTF = LineTF;
    in.oldSystem = p.oldSystem;
    in.newSystem = p.newSystem;
    in.oldKind = p.oldKind;
    in.newKind = p.newKind;
    in.sourceAngles = ui_->CBoxDinhdanggocSL->currentIndex();
    in.resultAngles = ui_->CBoxDinhdanggocKQ->currentIndex();
    in.lengthItem = ui_->CBoxDinhdangtoado->currentIndex();
    in.EKTDoCu = ui_->EKTDoCu->text();
    in.EKTPhutCu = ui_->EKTPhutCu->text();
    in.EKTdoMoi = ui_->EKTdoMoi->text();
    in.EKTPhutMoi = ui_->EKTPhutMoi->text();
    in.EditHCcu = ui_->EditHCcu->text();
    in.EditHCMoi = ui_->EditHCMoi->text();
    in.zoneOld = radioIndex(ui_->RGroupMuichieuCu);
    in.zoneNew = radioIndex(ui_->RGroupMuichieuMoi);
    in.Heso = code.Heso;
    in.Heso1 = code.Heso1;
    in.Xg = Xg;
    in.Yg = Yg;
    in.Tpdai = code.Tpdai;
    in.method = methodIndex();
    in.fit = &fit;
    in.language = platform::report::reportLanguageFromItem(radioIndex(ui_->RGroupLanguage));
    in.FileNameTrf = FileNameTrf;
    // Nothing converted: said, and no name asked for a report that is not there.
    if (!CreatRTF(in).hasContent) {
        platform::showMessage(kCaption, kNothingConverted);
        return;
    }
    QString name;
    if (!isTemplateName(FileNameTrf)) {
        name = reportNameOf(FileNameTrf);
    } else {
        TFileDialogRequest r;
        r.title = QStringLiteral("Ghi tệp kết quả tính chuyển tọa độ định dạng RTF");
        r.defaultExt = QStringLiteral("*.rtf");
        r.filter = QStringLiteral("Định dạng Word RTF(*.rtf)|*.rtf");
        r.fileName = ExtractBaseName(FileNameTrf);
        const QString chosen = chooseSave(r);
        if (chosen.isEmpty())
            return;
        name = reportNameOf(chosen);
        const QString ext = reportJobExtension(IDChuyen, p.oldKind, p.newKind);
        if (!ext.isEmpty())
            setJobName(StripPathExt(chosen) + ext);
    }
    // Result files stand beside the job, or beside the report of a job still unnamed.
    in.FileNameTrf = isTemplateName(FileNameTrf) ? name : FileNameTrf;
    // Made a second time because the name that is settled by now goes into the report; the first
    // call only told whether there was anything to write.
    const TReportOutput report = CreatRTF(in);
    if (!askOverwrite(name))
        return;
    QStringList problems;
    // What is shown is the file SaveReportFiles() says it wrote. An empty name means that none was
    // written, and CurrentReportPath then keeps the last report.
    const QString written = SaveReportFiles(report, name, &problems);
    if (!problems.isEmpty())
        platform::showError(kCaption, problems.join(u'\n'));
    if (written.isEmpty())
        return;
    CurrentReportPath = written;
    if (auto* tab = shell::reportTabOf(shell::PageTransform))
        tab->showReport(written);
}
