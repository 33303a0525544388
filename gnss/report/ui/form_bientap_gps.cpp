/*
 * Runs the GNSS report window: a command copies the controls into an options value, passes it with
 * a freshly built host to the report code, and takes the package tag and report name back into the
 * form. Choosing a folder or a single report file goes through the host's reader registry, and
 * applyDetection shows the result on the controls that the next run reads. For the network figure,
 * a .vel file named after the report is read into the member figure, which is then drawn into the
 * host's drawing. The two windows keep the same standard selected by reaching each other through
 * global pointers, set in EnsureGnssForms and cleared by the destructors.
 */
#include "gnss/report/ui/form_bientap_gps.h"

#include "ui_form_bientap_gps.h"
#include "ui_form_tieuchuan_gps.h"

#include "network/plane/network_diagram.h"
#include "network/plane/ui/form_tylebs.h"
#include "platform/cad/document.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"
#include "platform/core/shell_ops.h"
#include "shell/services/page_tabs.h"
#include "shell/services/page_frames.h"
#include "shell/core/dispatch.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTime>

// Null until EnsureGnssForms has run and again once the form is destroyed, so each click handler
// that reaches for the other form tests its pointer first.
TFormBientapGPS* FormBientapGPS = nullptr;
TFormTieuchuanGPS* FormTieuchuanGPS = nullptr;

namespace {

const QString kNoPackage = QStringLiteral("Không tìm thấy tệp tin có định dạng của các phần mềm bình sai GPS !");

// The dot counts when it comes after the last slash: "a/report.rtf" gives "a/report", while
// "a.b/report" stays whole. With neither character present both searches give -1, the test fails
// and the name comes back unchanged.
QString stripExt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > name.lastIndexOf(QLatin1Char('/')) ? name.left(dot) : name;
}

// Qt's file dialogs with the filter texts of the forms ("text|*.ext"),
// starting at `start` (a folder, or a file in one).
QString fileDialog(QWidget* parent, const QString& title, const QString& filter, bool save, const QString& start)
{
    // Qt takes the pattern from the parentheses in the text, so the part after the bar is dropped:
    // "... (*.vel)|*.vel" becomes "... (*.vel)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString qtFilter = parts.value(0);
    const QString chosen = save ? QFileDialog::getSaveFileName(parent, title, start, qtFilter)
                                : QFileDialog::getOpenFileName(parent, title, start, qtFilter);
    // A cancelled dialog gives an empty string, which must not replace the remembered choice.
    if (!chosen.isEmpty())
        platform::rememberDialogChoice(chosen);
    return chosen;
}

} // namespace

TFormBientapGPS::TFormBientapGPS(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(new Ui::TFormBientapGPS)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormBientapGPS"));
    ui_->FnameCbB->setVisible(false);
    Tieuchuan.attach(ui_->Tieuchuan, this);
    RadioGroup2.attach(ui_->RadioGroup2, this);
    RadioGroupBT.attach(ui_->RadioGroupBT, this);
    RadioGroupKT.attach(ui_->RadioGroupKT, this);
    RadioGroup1.attach(ui_->RadioGroup1, this);
    // Plain text makes the label show a title literally; left to itself, QLabel would render one
    // that looks like markup as rich text.
    for (QLabel* l : {ui_->TitleItem1})
        l->setTextFormat(Qt::PlainText);
    // Replaces the default decimals of the fields by what the combo boxes hold, so both agree
    // before the first run.
    DatThongso();

    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Chọn thư mục chứa các tệp báo cáo"), ui_->Efolder->text());
    };
    // The dialogs start beside the report (its figure lies there), else in the report folder.
    chooseFile = [this](const QString& title, const QString& filter, bool save) {
        const QString report = ui_->EFileKQ->text().trimmed();
        const QString folder = ui_->Efolder->text().trimmed();
        // With no report name, "." is appended to the folder: "D:/gps" gives "D:/gps/.", a path
        // whose directory part is the folder itself, just as it would be for a file lying in it.
        const QString document = !report.isEmpty() ? report : folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("."));
        return fileDialog(this, title, filter, save, platform::dialogStartPath(QString(), document));
    };
    // Called anew by each command, so the report and drawing tabs are looked up when the command
    // runs and not when the form is built.
    runHost = [] {
        gnss_report::TGnssRunHost h;
        h.host = platform::windowHost();
        h.host.report = shell::reportTabOf(shell::PageGNSS);
        h.host.drawing = shell::drawingTabOf(shell::PageGNSS);
        return h;
    };

    Tieuchuan.onClick = [this] {
        if (FormTieuchuanGPS)
            FormTieuchuanGPS->Tieuchuan.SetItemIndex(Tieuchuan.ItemIndex());
    };
    connect(ui_->CheckBoxCado, &QCheckBox::clicked, this, [this] { CheckBoxCadoClick(); });
    // activated comes from a choice by the user, not from setCurrentIndex, so applyDetection can
    // select an entry without FnameCbBChange replacing the report name it has just set.
    connect(ui_->FnameCbB, &QComboBox::activated, this, [this] { FnameCbBChange(); });
    // Wraps a member command into a slot that goes through platform::runGuarded. The title is read
    // at the click, so it is the one of the package detected last.
    const auto guarded = [this](void (TFormBientapGPS::*command)()) {
        return [this, command] { platform::runGuarded(title(), [this, command] { (this->*command)(); }); };
    };
    connect(ui_->BtBientap, &QPushButton::clicked, this, guarded(&TFormBientapGPS::RunBT));
    connect(ui_->TitleItem0, &QToolButton::clicked, this, guarded(&TFormBientapGPS::RunBT));
    connect(ui_->BtKiemtrakhep, &QPushButton::clicked, this, guarded(&TFormBientapGPS::RunKT));
    connect(ui_->BtOpen, &QPushButton::clicked, this, guarded(&TFormBientapGPS::OpenFile));
    connect(ui_->BtSave, &QPushButton::clicked, this, guarded(&TFormBientapGPS::SaveFile));
    connect(ui_->BTOpenBC, &QPushButton::clicked, this, guarded(&TFormBientapGPS::OpenReportFolder));
    connect(ui_->BtXoatep, &QPushButton::clicked, this, guarded(&TFormBientapGPS::DeleteReportFiles));
    connect(ui_->TitleItem2, &QToolButton::clicked, this, guarded(&TFormBientapGPS::Veluoi));
    connect(ui_->BtExit, &QPushButton::clicked, this, &QWidget::close);
}

TFormBientapGPS::~TFormBientapGPS()
{
    // The comparison keeps the global intact when some other instance of the form is destroyed.
    if (FormBientapGPS == this)
        FormBientapGPS = nullptr;
}

QString TFormBientapGPS::title() const { return ui_->TitleItem1->text(); }
void TFormBientapGPS::setFolder(const QString& folder) { ui_->Efolder->setText(folder); }
void TFormBientapGPS::setTitle(const QString& t) { ui_->TitleItem1->setText(t); }

// The position in each list is stored, not its text: index 3 in sComboBox1 becomes 3 decimals for
// the lengths in drawFigure.
void TFormBientapGPS::DatThongso()
{
    GnssDecimalsLength = ui_->sComboBox1->currentIndex();
    GnssDecimalsXyz = ui_->sComboBox2->currentIndex();
    GnssDecimalsAzimuth = ui_->sComboBox3->currentIndex();
    GnssDecimalsLatLon = ui_->sComboBox4->currentIndex();
}

// The decimals come from the fields and not from the combo boxes, so DatThongso has to run first
// to pick up a changed choice, as RunBT and RunKT do.
gnss_report::TGnssOptions TFormBientapGPS::options() const
{
    gnss_report::TGnssOptions o;
    o.PMBientap = PMBientap;
    o.Tieuchuan = Tieuchuan.ItemIndex();
    o.ParameterSet = RadioGroup2.ItemIndex();
    o.RadioGroupBT = RadioGroupBT.ItemIndex();
    o.RadioGroupKT = RadioGroupKT.ItemIndex();
    o.language = platform::report::reportLanguageFromItem(RadioGroup1.ItemIndex());
    // A box hidden by applyDetection does not count even if it is still checked. isHidden() is
    // used because isVisible() would also be false while the whole window is not shown, and a run
    // started then would lose the column.
    o.shiftColumn = !ui_->CheckBoxCado->isHidden() && ui_->CheckBoxCado->isChecked();
    o.sortByShift = ui_->CheckBoxSXcado->isChecked();
    o.anomalyConversion = ui_->CBTinhchuyenDT->isChecked();
    o.GnssDecimalsLength = GnssDecimalsLength;
    o.GnssDecimalsXyz = GnssDecimalsXyz;
    o.GnssDecimalsAzimuth = GnssDecimalsAzimuth;
    o.GnssDecimalsLatLon = GnssDecimalsLatLon;
    o.EFileKQ = ui_->EFileKQ->text().trimmed();
    o.Efolder = ui_->Efolder->text().trimmed();
    o.FileName = FileName;
    return o;
}

// Of all the options, the tag and the report name are what a run hands back. The name is compared
// trimmed, so the field is left alone when the run kept it.
void TFormBientapGPS::applyOptions(const gnss_report::TGnssOptions& o)
{
    PMBientap = o.PMBientap;
    if (o.EFileKQ != ui_->EFileKQ->text().trimmed())
        ui_->EFileKQ->setText(o.EFileKQ);
}

void TFormBientapGPS::RunBT()
{
    DatThongso();
    gnss_report::TGnssOptions o = options();
    const gnss_report::TGnssRunHost host = runHost();
    // The destructor writes back on every way out, including an exception from the run. `back` is
    // declared after `o` and therefore destroyed before it, so the pointer is still valid then.
    struct WriteBack {
        TFormBientapGPS* form;
        gnss_report::TGnssOptions* o;
        ~WriteBack() { form->applyOptions(*o); }
    } back{this, &o};
    gnss_report::RunBT(o, host, title());
}

void TFormBientapGPS::RunKT()
{
    DatThongso();
    gnss_report::TGnssOptions o = options();
    const gnss_report::TGnssRunHost host = runHost();
    // Same order rule as in RunBT: `o` has to outlive `back`, whose destructor reads it.
    struct WriteBack {
        TFormBientapGPS* form;
        gnss_report::TGnssOptions* o;
        ~WriteBack() { form->applyOptions(*o); }
    } back{this, &o};
    gnss_report::RunKT(o, host, title());
}

void TFormBientapGPS::OpenFile()
{
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    ui_->Efolder->setText(folder);
    const gnss_report::TGnssRunHost host = runHost();
    gnss_report::TGnssDetected found = host.registry().detect(folder);
    // With an empty tag, applyDetection clears the folder set just above and restores the general
    // title, so the message appears under that title.
    if (found.tag.isEmpty()) {
        applyDetection(found);
        host.host.showMessage(title(), kNoPackage);
        return;
    }
    // The reports may lie in a subfolder of the one chosen: the runs read there.
    if (found.folder.isEmpty())
        found.folder = folder;
    // The default name uses the folder the user chose, even when the reports were found in a
    // subfolder: tag TBC in "D:/gps" gives "D:/gps/KQBS_TBC.rtf".
    if (found.reportFile.isEmpty())
        found.reportFile = QDir(folder).filePath(QStringLiteral("KQBS_") + found.tag + QStringLiteral(".rtf"));
    // Has to come before the tests below, which read the PMBientap it sets.
    applyDetection(found);
    // Presets for the package just found; a tag not listed leaves the controls as they were. The
    // comparison is exact, so COMP and COMPS get opposite settings, and GPSV gets both this box
    // and the parameter set.
    if (PMBientap == QLatin1String("COMP"))
        ui_->CBTinhchuyenDT->setChecked(false);
    if (PMBientap == QLatin1String("GPSV") || PMBientap == QLatin1String("TBC") || PMBientap == QLatin1String("COMPS"))
        ui_->CBTinhchuyenDT->setChecked(true);
    if (PMBientap == QLatin1String("GPSV") || PMBientap == QLatin1String("TTC") || PMBientap == QLatin1String("TGO"))
        RadioGroup2.SetItemIndex(1);
}

bool TFormBientapGPS::OpenReportFile(const QString& path)
{
    const gnss_report::TGnssRunHost host = runHost();
    const gnss_report::TGnssReaderRegistry& registry = host.registry();
    // The reader for single files is optional: calling an empty std::function would throw.
    if (!registry.detectFile)
        return false;
    gnss_report::TGnssDetected found = registry.detectFile(path);
    if (found.tag.isEmpty())
        return false;
    if (found.folder.isEmpty())
        found.folder = QFileInfo(path).absolutePath();
    // Unlike OpenFile, the default report lies in the detected folder, which is the file's own
    // folder when the detection names none.
    if (found.reportFile.isEmpty())
        found.reportFile = QDir(found.folder).filePath(QStringLiteral("KQBS_") + found.tag + QStringLiteral(".rtf"));
    applyDetection(found);
    // Called directly and not through the guarded wrapper, so an exception reaches the caller. The
    // result true means that the package was recognised, not that a report was written.
    RunBT();
    return true;
}

void TFormBientapGPS::applyDetection(const gnss_report::TGnssDetected& found)
{
    PMBientap = found.tag;
    const QString caption = found.caption.isEmpty() ? QStringLiteral("BIÊN TẬP BÌNH SAI GNSS") : found.caption;
    setTitle(caption);
    setWindowTitle(caption);
    ui_->TitleItem0->setToolTip(found.hint);
    // Nothing recognised: the folder and report name are emptied, while FileName, the file list
    // and the visible boxes stay as they were.
    if (found.tag.isEmpty()) {
        ui_->Efolder->clear();
        ui_->EFileKQ->clear();
        return;
    }
    if (!found.folder.isEmpty())
        ui_->Efolder->setText(found.folder);
    // A detection without a file name keeps the former FileName.
    if (!found.fileName.isEmpty())
        FileName = found.fileName;
    ui_->EFileKQ->setText(found.reportFile);
    // The list grows over successive detections, and findText keeps a file from being entered
    // twice.
    for (const QString& file : found.combo)
        if (ui_->FnameCbB->findText(file) < 0)
            ui_->FnameCbB->addItem(file);
    // Selects the last file of this detection. It is looked up by text because it may already
    // stand further up in the list.
    if (!found.combo.isEmpty())
        ui_->FnameCbB->setCurrentIndex(ui_->FnameCbB->findText(found.combo.back()));
    // The file list and the folder field exclude each other, and the label below names the one
    // that is shown.
    ui_->FnameCbB->setVisible(found.showCombo);
    ui_->Efolder->setVisible(!found.showCombo);
    ui_->LabelEfolder->setText(found.showCombo ? QStringLiteral("Tên tệp biên tập BC") : QStringLiteral("Thư mục chứa tệp BC    "));
    ui_->CheckBoxCado->setVisible(found.shiftBoxes);
    // Sorting by shift is offered only along with the shift column, the rule CheckBoxCadoClick
    // applies on each click.
    ui_->CheckBoxSXcado->setVisible(found.shiftBoxes && ui_->CheckBoxCado->isChecked());
}

void TFormBientapGPS::SaveFile()
{
    const QString name = chooseFile(QStringLiteral("Ghi kết quả biên tập"), QStringLiteral("Tệp định dạng Microsoft rich text (*.rtf)|*.rtf"), true);
    if (name.isEmpty())
        return;
    // Sets the name for the next run and writes no file. "net" becomes "net.rtf", "net.RTF" stays,
    // and "net.doc" becomes "net.doc.rtf".
    ui_->EFileKQ->setText(name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".rtf"));
}

void TFormBientapGPS::OpenReportFolder()
{
    const QString folder = ui_->Efolder->text().trimmed();
    if (!folder.isEmpty())
        platform::openWithDesktop(folder);
}

void TFormBientapGPS::DeleteReportFiles() { gnss_report::DeleteReportFiles(ui_->Efolder->text(), runHost(), title()); }

void TFormBientapGPS::CheckBoxCadoClick() { ui_->CheckBoxSXcado->setVisible(ui_->CheckBoxCado->isChecked()); }

void TFormBientapGPS::FnameCbBChange()
{
    FileName = ui_->FnameCbB->currentText().trimmed();
    // The title serves as the key to the package, so these strings must match the detected
    // captions exactly; under another title the report name is left alone.
    const QString t = title();
    QString prefix;
    if (t == QStringLiteral("BIÊN TẬP BÌNH SAI GNSS- COMPASS SOLUTION"))
        prefix = QStringLiteral("KQBS_COMPS-");
    else if (t == QStringLiteral("BIÊN TẬP BÌNH SAI GPSPRO (SOUTH)"))
        prefix = QStringLiteral("KQBS_SOUTH-");
    if (prefix.isEmpty())
        return;
    const QFileInfo info(FileName);
    // The report goes beside the chosen file. With the prefix "KQBS_COMPS-", "D:/gps/day1.txt"
    // gives "D:/gps/KQBS_COMPS-day1.rtf"; completeBaseName drops the last extension alone, so
    // "a.b.txt" keeps "a.b".
    ui_->EFileKQ->setText(QDir(info.path()).filePath(prefix + info.completeBaseName() + QStringLiteral(".rtf")));
}

void TFormBientapGPS::Veluoi()
{
    QString name = ui_->EFileKQ->text().trimmed();
    // An empty report name makes this ".vel", which is why the next test looks at the name before
    // the file.
    QString vel = stripExt(name) + QStringLiteral(".vel");
    if (name.isEmpty() || !QFileInfo::exists(vel)) {
        // Said first: a file dialog alone reads as if the figure were lost.
        if (!name.isEmpty())
            runHost().host.showMessage(title(), QStringLiteral("Chưa có tệp sơ đồ lưới: [") + QDir::toNativeSeparators(vel)
                                                    + QStringLiteral("]. Hãy chạy \"Biên tập\" để tạo sơ đồ, hoặc chọn một tệp .vel."));
        const QString chosen = chooseFile(QStringLiteral("Mở tệp số liệu tọa độ và hướng để vẽ lưới"),
                                          QStringLiteral("Định dạng brelko 4.00 (*.vel)|*.vel"), false);
        if (chosen.isEmpty())
            return;
        // Whatever extension the choice has, the .vel file of the same base name is the one read.
        vel = stripExt(chosen) + QStringLiteral(".vel");
        if (!QFileInfo::exists(vel))
            return;
    }
    VeluoiLoad(vel);
}

void TFormBientapGPS::VeluoiLoad(const QString& path)
{
    // Read into a local first, so a failed read leaves the earlier figure in place.
    plane_engine::NetworkFigure read;
    QString error;
    if (!plane_engine::ReadNetworkDrawingFile(path, &read, &error)) {
        platform::showError(title(), error);
        return;
    }
    // The figure is kept: a second drawing without reading again still has its sides.
    figure = std::move(read);
    // The drawing takes the figure's base name: "net.vel" is drawn into "net.dwg".
    drawFigure(stripExt(path) + QStringLiteral(".dwg"));
}

void TFormBientapGPS::drawFigure(const QString& drawingName)
{
    const gnss_report::TGnssRunHost host = runHost();
    if (!host.host.drawing || figure.pointCount() == 0)
        return;
    plane::DiagramOptions o;
    // The scale dialog over this window, which stays on top of the others,
    // with the start of this drawing as its clock's start.
    const auto previous = ShowDrawingOptionsModal;
    // The wrapper calls its own copy of the earlier hook; calling the global here would call the
    // wrapper itself without end.
    ShowDrawingOptionsModal = [previous](TTylebs& d) {
        const Qt::WindowFlags flags = d.windowFlags();
        d.setWindowFlags(flags | Qt::WindowStaysOnTopHint);
        d.ShowTime(QTime::currentTime(), QTime());
        previous(d);
        d.setWindowFlags(flags);
    };
    // Puts the hook back on every return below and on an exception; otherwise each drawing would
    // wrap the wrapper of the one before.
    struct Restore {
        std::function<void(TTylebs&)> previous;
        ~Restore() { ShowDrawingOptionsModal = previous; }
    } restore{previous};
    // Asked before openDrawing, so giving up here opens no drawing.
    if (!RunDrawingOptions(figure, &o))
        return;
    // Zero decimals are replaced by 3; for example, 2 stays 2.
    o.lengthDecimals = GnssDecimalsLength == 0 ? 3 : GnssDecimalsLength;
    platform::cad::CadDocument* doc = host.host.openDrawing(drawingName);
    if (!doc)
        return;
    QString error;
    if (!plane::DrawNetworkDiagram(*doc, figure, o, &error)) {
        platform::showError(title(), error);
        return;
    }
    // Reached only after the diagram was drawn without error, so a failed drawing is neither
    // announced nor marked as modified here.
    host.host.drawingChanged(true);
    doc->setModified(true);
}

TFormTieuchuanGPS::TFormTieuchuanGPS(QWidget* parent) : QDialog(parent, Qt::Tool), ui_(new Ui::TFormTieuchuanGPS)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormTieuchuanGPS"));
    Tieuchuan.attach(ui_->Tieuchuan, this);
    // Counterpart of the handler in TFormBientapGPS: a click in either window selects the same
    // item in the other.
    Tieuchuan.onClick = [this] {
        if (FormBientapGPS)
            FormBientapGPS->Tieuchuan.SetItemIndex(Tieuchuan.ItemIndex());
    };
}

TFormTieuchuanGPS::~TFormTieuchuanGPS()
{
    if (FormTieuchuanGPS == this)
        FormTieuchuanGPS = nullptr;
}

// The main form is made first because the small one copies its selected standard. Each pointer is
// tested by itself, so if one form has been destroyed only that one is made again.
TFormBientapGPS& EnsureGnssForms(QWidget* parent)
{
    if (!FormBientapGPS)
        FormBientapGPS = new TFormBientapGPS(parent);
    if (!FormTieuchuanGPS) {
        FormTieuchuanGPS = new TFormTieuchuanGPS(parent);
        FormTieuchuanGPS->Tieuchuan.SetItemIndex(FormBientapGPS->Tieuchuan.ItemIndex());
    }
    return *FormBientapGPS;
}
