/*
 * Edits a table of points and a table of baselines and compiles a GPS report from them. The tables
 * are typed in, loaded from a file or taken from entities selected in the network drawing;
 * sSpeedButton4Click then completes the baselines, settles a file name, saves, and passes both
 * grids with the settings to XyhCompile. Filename ties the tables to their file, and the modified
 * flags of the grids decide whether New and Open ask before clearing. Commands leave early by
 * exceptions, so the buttons run them under platform::runGuarded.
 */
#include "gnss/page/form_xyh_to_gps.h"

#include "ui_form_xyh_to_gps.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "datum/zones.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "gnss/report/anomaly_model.h"
#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_grid_keys.h"
#include "gnss/report/xyh_triangles.h"
#include "gnss/report/ui/form_bientap_gps.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/errors.h"
#include "platform/core/settings.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/core/dispatch.h"
#include "shell/services/page_frames.h"
#include "shell/services/page_tabs.h"
#include "shell/services/result_tabs.h"
#include "shell/services/run_keys.h"
#include "shell/services/tab_creators.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <QGridLayout>

#include "platform/core/ui/window_fit.h"

#include <cmath>

TFormXYHtoGPS* FormXYHtoGPS = nullptr;

using namespace gnss_report;

namespace {

const QString kTableFilter = QStringLiteral("Số liệu tọa độ đuôi slxyh (*.slxyh)|*.slxyh|Tất cả  (*.*)|*.*");
const QString kOpenFilter = QStringLiteral("Số liệu tọa độ đuôi slxyh (*.slxyh, *.xyh)|*.slxyh; *.xyh|Tất cả  (*.*)|*.*");
const QString kHeightFilter = QStringLiteral("Định dạng text có phần mở rộng (*.h)|*.h|Phần mở rộng bất kỳ (*.*)|*.*");
const QString kTriangleCaption = QStringLiteral("Biên tập GPS từ X Y H");

// "text|*.a; *.b|text|*.*" as Qt's "text (*.a *.b);;text (*.*)".
QString qtFilter(const QString& filter)
{
    // Each text loses its parentheses and gets the pattern instead, with spaces for semicolons:
    // "Points (*.slxyh, *.xyh)|*.slxyh; *.xyh" becomes "Points (*.slxyh *.xyh)". A last text
    // without a pattern is dropped.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const qsizetype paren = text.indexOf(u'(');
        if (paren >= 0)
            text = text.left(paren).trimmed();
        out << text + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ').simplified() + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// For example 75 at a scale of 1.5 is 112.5 and gives 112, while 935 at 1.25 is 1168.75 and gives
// 1169.
int scaled(double v, double s) { return int(std::nearbyint(v * s)); } // halves to even

} // namespace

TFormXYHtoGPS::TFormXYHtoGPS(QWidget* parent, double scale)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(new Ui::TFormXYHtoGPS)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormXYHtoGPS"));
    SetupXyhPointGrid(Gridtoado);
    SetupXyhBaselineGrid(Gridtencanh);
    pointView_ = new platform::GridView(&Gridtoado, ui_->GridtoadoHost);
    pointView_->setObjectName(QStringLiteral("Gridtoado"));
    baselineView_ = new platform::GridView(&Gridtencanh, ui_->GridtencanhHost);
    baselineView_->setObjectName(QStringLiteral("Gridtencanh"));
    for (auto [host, v] : {std::pair{ui_->GridtoadoHost, pointView_}, std::pair{ui_->GridtencanhHost, baselineView_}}) {
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(v);
        v->fixedChanged();
        v->setDefaultRowHeight(24);
        // Lets eventFilter take Enter before the view handles it.
        v->installEventFilter(this);
    }
    ui_->TablesLayout->setStretch(0, 5);
    ui_->TablesLayout->setStretch(1, 3);
    // Must be set before applyColumnWidths, which multiplies by it.
    scale_ = scale;
    applyColumnWidths();
    alignNumbers();
    for (platform::GridModel* g : {&Gridtoado, &Gridtencanh})
        for (int c = 0; c < g->columnCount(); ++c)
            view(*g)->setCellAlignment(c, 0, Qt::AlignCenter);
    resize(scaled(935, scale), scaled(600, scale));

    // The province table and its meridians, item by item.
    ui_->ComboBox12->addItems(datum::provinceNames());
    // One item for each province, in the order of ComboBox12, so that a single index serves all
    // three boxes. A province without a known meridian still adds a default item, or the later
    // ones would be shifted.
    for (const QString& name : datum::provinceNames()) {
        const auto m = datum::GetkinhtuyenVN2000(name).value_or(datum::TProvinceMeridian{});
        ui_->ComboBox4->addItem(m.degreesText());
        ui_->ComboBox5->addItem(m.minutesText());
    }
    for (QComboBox* c : {ui_->ComboBox12, ui_->ComboBox4, ui_->ComboBox5})
        c->setCurrentIndex(datum::kDefaultProvinceIndex);
    ui_->sComboBox1->setCurrentIndex(3);
    ui_->sComboBox2->setCurrentIndex(4);
    ui_->sComboBox3->setCurrentIndex(2);
    ui_->sComboBox4->setCurrentIndex(6);

    RadioGroupPDRA.attach(ui_->RadioGroupPDRA, this);
    RadioGroup1.attach(ui_->RadioGroup1, this);
    RadioGroupPDRA.onClick = [this] { RadioGroupPDRAChange(); };
    // Called once by hand, so that the limits shown match the initial choice before any click.
    RadioGroupPDRAChange();

    // Saving proposes the full current name, opening only its folder.
    chooseFile = [this](const QString& title, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, title, Filename, qtFilter(filter))
                    : QFileDialog::getOpenFileName(this, title, QFileInfo(Filename).path(), qtFilter(filter));
    };
    // The host is built at each call: the window host, with report and drawing directed to the
    // GNSS page.
    runHost = [] {
        platform::RunHost h = platform::windowHost();
        h.report = shell::reportTabOf(shell::PageGNSS);
        h.drawing = shell::drawingTabOf(shell::PageGNSS);
        return h;
    };
    draw = XyhDraw;

    // Exceptions must not pass through a Qt slot, and CheckFileSave stops a command by throwing
    // platform::Abort. The returned function copies the member pointer, as it outlives this
    // lambda's call.
    const auto guarded = [this](void (TFormXYHtoGPS::*command)()) {
        return [this, command] { platform::runGuarded(kXyhCaption, [this, command] { (this->*command)(); }); };
    };
    connect(ui_->BtNew, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::New));
    connect(ui_->BtOpen, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::Open));
    connect(ui_->BtSave, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::Save));
    connect(ui_->BtTamgiac, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::BuildTriangles));
    connect(ui_->sSpeedButton4, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::sSpeedButton4Click));
    connect(ui_->BtNhapluoi, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::NhapSolieuTuLuoi));
    connect(ui_->BtRaidiem, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::Raidiem));
    connect(ui_->BtVeluoi, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::Veluoi));
    connect(ui_->BtTieuchuan, &QToolButton::clicked, this, guarded(&TFormXYHtoGPS::ShowTieuchuan));
    connect(ui_->ComboBox12, &QComboBox::activated, this, [this] { ComboBox12Change(); });
    for (QComboBox* c : {ui_->sComboBox1, ui_->sComboBox2, ui_->sComboBox3, ui_->sComboBox4})
        connect(c, &QComboBox::activated, this, [this] { mirrorDecimals(); });
    // A click in the baseline table works out again whether the triangle button has anything to
    // complete.
    connect(baselineView_, &platform::GridView::clicked, this,
            [this] { ui_->BtTamgiac->setEnabled(BaselineTableIncomplete(Gridtoado, Gridtencanh)); });
    auto* saveMenu = new QMenu(ui_->BtSave);
    saveMenu->addAction(QStringLiteral("Ghi tệp tên hiện tại"), this, [this] {
        platform::runGuarded(kXyhCaption, [this] {
            // This entry writes only to a name already given; without one it does nothing, where
            // Save would ask for a name.
            if (!Filename.isEmpty())
                SaveFile(Filename);
        });
    });
    saveMenu->addAction(QStringLiteral("Ghi tệp tên sang khác"), this, guarded(&TFormXYHtoGPS::SaveAS));
    ui_->BtSave->setMenu(saveMenu);
    updateSaveButton();

    // The selection tool of the network drawing ends here.
    drawing::toolProtocol().setFinish(1054, [](drawing::ToolContext& c) {
        // Goes through the global and not a captured pointer, because this handler stays
        // registered after the form is destroyed. The number must equal the one NhapSolieuTuLuoi
        // starts the tool with.
        if (FormXYHtoGPS)
            platform::runGuarded(kXyhCaption, [&c] { FormXYHtoGPS->EntityBySelect(c.doc); });
        // Cleared only now, since EntityBySelect reads the selection from the document.
        c.doc.SelClear();
    });
    shell::registerRunKeyWindow(
        QStringLiteral("FormXYHtoGPS"), [this] { return isVisible() && ui_->sSpeedButton4->isEnabled(); },
        [this] { platform::runGuarded(kXyhCaption, [this] { sSpeedButton4Click(); }); });
}

TFormXYHtoGPS::~TFormXYHtoGPS()
{
    // Both registered functions capture this form, so they have to be withdrawn under the same
    // name before it goes.
    shell::unregisterRunKeyWindow(QStringLiteral("FormXYHtoGPS"));
    if (FormXYHtoGPS == this)
        FormXYHtoGPS = nullptr;
}

platform::GridView* TFormXYHtoGPS::view(const platform::GridModel& grid) const
{
    // Compared by address: pass one of the form's own two grids, as a copy or another grid would
    // get the baseline view.
    return &grid == &Gridtoado ? pointView_ : baselineView_;
}

// Rearranges the form into a narrower shape when it cannot fit, and returns true only when it did
// so. A minimum of 1010 with a frame of 16 needs 1026, so a width of 1024 brings the change. It
// happens once: compact_ is not lowered here, and a second call returns false.
bool TFormXYHtoGPS::fitWidth(int width)
{
    const int frame = platform::windowFrameMargins(this).left() + platform::windowFrameMargins(this).right();
    if (compact_ || minimumSizeHint().width() + frame <= width)
        return false;
    compact_ = true;
    // The tools from "Tạo đồ hình tam giác" on take a second row.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(ui_->ToolBar->spacing());
    const int split = ui_->ToolBar->indexOf(ui_->BtTamgiac);
    // Each takeAt moves the next tool down to the same position, so split stays put and the tools
    // keep their order. A missing button gives -1 and moves nothing.
    while (split >= 0 && ui_->ToolBar->count() > split)
        tools->addItem(ui_->ToolBar->takeAt(split));
    ui_->ToolBar->addStretch();
    ui_->MainLayout->insertLayout(ui_->MainLayout->indexOf(ui_->ToolBar) + 1, tools);
    // The four groups of settings two by two.
    auto* settings = new QGridLayout;
    settings->setSpacing(ui_->SettingsLayout->spacing());
    int n = 0;
    for (QWidget* group : {static_cast<QWidget*>(ui_->GroupPoints), static_cast<QWidget*>(ui_->GroupBaselines),
                           static_cast<QWidget*>(ui_->GroupMeridian), static_cast<QWidget*>(ui_->GroupReport)}) {
        ui_->SettingsLayout->removeWidget(group);
        // Counting from 0, group 2 lands in row 1, column 0.
        settings->addWidget(group, n / 2, n % 2);
        ++n;
    }
    ui_->MainLayout->insertLayout(ui_->MainLayout->indexOf(ui_->SettingsLayout) + 1, settings);
    return true;
}

void TFormXYHtoGPS::setVisible(bool visible)
{
    // Before the window comes up: the screen's fitting then sees the form's own width.
    if (visible && !compact_)
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            fitWidth(screen->availableGeometry().width());
    QDialog::setVisible(visible);
}

void TFormXYHtoGPS::showEvent(QShowEvent* e)
{
    PrepareXyhPointRows(Gridtoado);
    PrepareXyhBaselineRows(Gridtencanh);
    // With no active frame, EntityBySelect falls back on DrawingFrameGNSS for the drawing's
    // folder, unless another frame has become active by then.
    ActiveDrawingFrame = nullptr;
    ActiveEditorFrame = nullptr;
    updateSaveButton();
    // The main window's grid style may have set its own widths since.
    applyColumnWidths();
    QDialog::showEvent(e);
    // At the right edge of the screen, level with the main window, once the
    // layout has its final width (best effort: a window manager may not let us).
    if (!placed_) {
        // Only the first showing places the window; after NhapSolieuTuLuoi hides it and it
        // returns, it is not moved here again.
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
            // right() is the last pixel inside the area, hence the 1: on a screen of 1920 a frame
            // of 1000 goes to 920. A window wider than the screen starts at the left edge.
            move(std::max(area.left(), area.right() + 1 - frameGeometry().width()), main ? main->y() : area.top());
        }
    }
}

bool TFormXYHtoGPS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == pointView_ || watched == baselineView_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* v = static_cast<platform::GridView*>(watched);
        // While a cell editor is open the key is left to it. Otherwise it is used up here, so the
        // view does not act on it a second time.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !v->editorOpen()) {
            enterKey(v);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormXYHtoGPS::enterKey(platform::GridView* v)
{
    // The Enter rules work on the grid model, so alignment and the view's current cell are brought
    // up to date from it afterwards. The message comes last, with the cell already in place.
    const QString message = v == pointView_ ? GridtoadoEnterKey(Gridtoado) : GridtencanhEnterKey(Gridtencanh);
    alignNumbers();
    v->setCurrentCell(v->grid().col(), v->grid().row());
    if (!message.isEmpty())
        runHost().showMessage(kXyhCaption, message, platform::DialogIcon::Error);
}

void TFormXYHtoGPS::applyColumnWidths()
{
    pointView_->setColumnWidth(0, 36);
    pointView_->setColumnWidth(1, 110);
    for (int c = 2; c <= 4; ++c)
        pointView_->setColumnWidth(c, 115);
    pointView_->setColumnWidth(5, scaled(50, scale_));
    pointView_->setColumnWidth(6, scaled(50, scale_));
    baselineView_->setColumnWidth(0, 36);
    baselineView_->setColumnWidth(1, 95);
    baselineView_->setColumnWidth(2, 95);
    baselineView_->setColumnWidth(3, scaled(75, scale_));
    for (platform::GridView* v : {pointView_, baselineView_})
        v->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Alignment is set cell by cell, so this has to run again after the rows of a table have been
// rebuilt or added to. Row 0 is left out, its headings having been centred by the constructor.
void TFormXYHtoGPS::alignNumbers()
{
    for (int r = 1; r < Gridtoado.rowCount(); ++r) {
        pointView_->setCellAlignment(0, r, Qt::AlignCenter);
        for (int c = 2; c <= 4; ++c)
            pointView_->setCellAlignment(c, r, Qt::AlignRight | Qt::AlignVCenter);
        for (int c = 5; c <= 6; ++c)
            pointView_->setCellAlignment(c, r, Qt::AlignCenter);
    }
    for (int r = 1; r < Gridtencanh.rowCount(); ++r) {
        baselineView_->setCellAlignment(0, r, Qt::AlignCenter);
        baselineView_->setCellAlignment(3, r, Qt::AlignCenter);
    }
}

void TFormXYHtoGPS::updateSaveButton()
{
    // Without a name a click simply saves and the menu opens only on a long press; with one the
    // button shows a separate menu arrow. Call this whenever Filename changes.
    ui_->BtSave->setPopupMode(Filename.isEmpty() ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
}

void TFormXYHtoGPS::mirrorDecimals()
{
    if (!FormBientapGPS)
        return;
    // The boxes of the two forms are matched by object name, so renaming one on either side ends
    // its copying without a message. DatThongso runs once, after all the indexes are set.
    for (QComboBox* mine : {ui_->sComboBox1, ui_->sComboBox2, ui_->sComboBox3, ui_->sComboBox4})
        if (auto* theirs = FormBientapGPS->findChild<QComboBox*>(mine->objectName()))
            theirs->setCurrentIndex(mine->currentIndex());
    FormBientapGPS->DatThongso();
}

// ---- Settings.

TXyhSettings TFormXYHtoGPS::settings() const
{
    // Spin boxes are read as text, so that a box left empty stays different from one holding a
    // number.
    TXyhSettings s;
    s.SSMX = ui_->SSMX->text(), s.SSMY = ui_->SSMY->text(), s.SSMH = ui_->SSMH->text();
    s.SSMS = ui_->SSMS->text(), s.SSRMS = ui_->SSRMS->text();
    s.SSRatioMin = ui_->SSRatioMin->text(), s.SSRatioMax = ui_->SSRatioMax->text();
    s.SSPdopMin = ui_->SSPdopMin->text(), s.SSPdopMax = ui_->SSPdopMax->text();
    s.SSPv = ui_->SSPv->text();
    s.Combobox4 = ui_->ComboBox4->currentText(), s.Combobox5 = ui_->ComboBox5->currentText();
    s.Combobox12 = ui_->ComboBox12->currentIndex();
    s.RadioGroup1 = RadioGroup1.ItemIndex();
    return s;
}

void TFormXYHtoGPS::applySettings(const TXyhSettings& s)
{
    const std::pair<QSpinBox*, const QString*> spins[] = {{ui_->SSMX, &s.SSMX},         {ui_->SSMY, &s.SSMY},
                                                          {ui_->SSMH, &s.SSMH},         {ui_->SSMS, &s.SSMS},
                                                          {ui_->SSRMS, &s.SSRMS},       {ui_->SSRatioMin, &s.SSRatioMin},
                                                          {ui_->SSRatioMax, &s.SSRatioMax}, {ui_->SSPv, &s.SSPv}};
    // An empty text clears the box. Others are rounded to whole numbers, halves away from zero, so
    // "2.5" gives 3; a text that is no number counts as 0, and the box then applies its own range.
    for (const auto& [box, text] : spins) {
        if (text->trimmed().isEmpty())
            box->clear();
        else
            box->setValue(int(std::lround(text->toDouble())));
    }
    ui_->SSPdopMin->setText(s.SSPdopMin);
    ui_->SSPdopMax->setText(s.SSPdopMax);
    // activated does not fire for changes made in code, so ComboBox12Change does not run here and
    // a saved meridian that differs from the province's own one is kept.
    ui_->ComboBox12->setCurrentIndex(s.Combobox12);
    ui_->ComboBox4->setCurrentText(s.Combobox4);
    ui_->ComboBox5->setCurrentText(s.Combobox5);
    RadioGroup1.SetItemIndex(s.RadioGroup1);
}

void TFormXYHtoGPS::LoadIniFile()
{
    TXyhSettings s = settings();
    // When the settings file cannot be loaded, the controls keep what they show.
    if (LoadXyhSettingsFile(IniFName(), s))
        applySettings(s);
}

void TFormXYHtoGPS::SaveIniFile()
{
    if (Filename.isEmpty())
        return;
    QString error;
    if (!SaveXyhSettingsFile(IniFName(), settings(), &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + IniFName() + QStringLiteral("], ") + error);
}

void TFormXYHtoGPS::ComboBox12Change()
{
    // The province text is corrected first, because the index found for it then picks the degrees
    // and minutes.
    const QString fixed = datum::fixProvinceText(ui_->ComboBox12->currentText());
    if (fixed != ui_->ComboBox12->currentText()) {
        const int i = ui_->ComboBox12->findText(fixed);
        if (i >= 0)
            ui_->ComboBox12->setCurrentIndex(i);
        else
            ui_->ComboBox12->setEditText(fixed);
    }
    const int i = ui_->ComboBox12->currentIndex();
    ui_->ComboBox4->setCurrentIndex(i);
    ui_->ComboBox5->setCurrentIndex(i);
}

void TFormXYHtoGPS::RadioGroupPDRAChange()
{
    // Only the chosen pair of limits is shown. The hidden pair keeps its values, and settings()
    // still collects it.
    const bool ratio = RadioGroupPDRA.ItemIndex() == 0;
    ui_->SSRatioMin->setVisible(ratio);
    ui_->SSRatioMax->setVisible(ratio);
    ui_->SSPdopMin->setVisible(!ratio);
    ui_->SSPdopMax->setVisible(!ratio);
    ui_->LabelPdop->setText(ratio ? QStringLiteral("Ratio từ") : QStringLiteral("Pdop từ"));
}

// ---- The document.

void TFormXYHtoGPS::CheckFileSave()
{
    if (!Gridtoado.modified() && !Gridtencanh.modified())
        return;
    const auto answer = runHost().ask(kXyhCaption,
                                      QStringLiteral("Số liệu tại các bảng có thay đổi, lưu thay đổi vào tệp tin %1?").arg(Filename),
                                      platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
    // No continues without saving. Any answer besides Yes and No raises Abort, which also ends New
    // or Open before they have touched the tables.
    if (answer == platform::DialogAnswer::Yes)
        Save();
    else if (answer != platform::DialogAnswer::No)
        throw platform::Abort();
}

void TFormXYHtoGPS::New()
{
    CheckFileSave();
    Filename.clear();
    for (platform::GridModel* g : {&Gridtoado, &Gridtencanh}) {
        const QStringList headings = g->rowCells(0);
        g->setRowCount(kXyhStartRows);
        for (int r = 1; r < g->rowCount(); ++r) {
            for (int c = 0; c < g->columnCount(); ++c) {
                // Rows that survive the new row count keep their check boxes, colours and
                // comments, so each cell is cleaned as well as emptied.
                g->removeCheckBox(c, r);
                g->setCellColor(c, r, platform::kGridWindow);
                g->removeComment(c, r);
            }
            g->setRowCells(r, QStringList(g->columnCount(), QString()));
        }
        // Lowered after the rows are emptied, since CheckFileSave asks whenever the flag is up.
        // Dropping the history keeps undo from bringing the former table back into the new one.
        g->setModified(false);
        g->clearUndoHistory();
    }
    PrepareXyhPointRows(Gridtoado);
    PrepareXyhBaselineRows(Gridtencanh);
    alignNumbers();
    updateSaveButton();
}

void TFormXYHtoGPS::Open()
{
    // Runs before a file is chosen, so cancelling the choice leaves empty tables without a name.
    New();
    const QString path = chooseFile(QStringLiteral("Mở tệp số liệu tọa độ"), kOpenFilter, false);
    if (path.isEmpty())
        return;
    Filename = path;
    LoadFile(path);
    updateSaveButton();
}

void TFormXYHtoGPS::LoadFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    QString error;
    if (!LoadXyhTableFile(path, Gridtoado, Gridtencanh, &error))
        platform::fail(QStringLiteral("Không mở được tệp tin \"%1\": %2").arg(path, error));
    Filename = path;
    alignNumbers();
    // Completes the baselines as BuildTriangles does, but the flags are lowered afterwards, so
    // what loading and building wrote does not count as a change by the user.
    const TTriangleBuild built = BuildTriangleNetwork(Gridtoado, Gridtencanh);
    Gridtoado.setModified(false);
    Gridtencanh.setModified(false);
    LoadIniFile();
    ui_->BtTamgiac->setEnabled(BaselineTableIncomplete(Gridtoado, Gridtencanh));
    if (built.ran && !built.coincident.isEmpty())
        runHost().showMessage(kTriangleCaption, QStringLiteral("Điểm trùng: ") + built.coincident.join(QStringLiteral("; ")),
                              platform::DialogIcon::Error);
}

bool TFormXYHtoGPS::SaveFile(const QString& path)
{
    QString error;
    if (!SaveXyhTableFile(path, Gridtoado, Gridtencanh, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + path + QStringLiteral("], ") + error);
    // Taken only once the table is written, so a failed write keeps the former name. SaveIniFile
    // needs it, as it writes nothing without a name. The flags drop last, and a failure in either
    // file leaves them up.
    Filename = path;
    SaveIniFile();
    Gridtoado.setModified(false);
    Gridtencanh.setModified(false);
    updateSaveButton();
    return true;
}

void TFormXYHtoGPS::Save()
{
    if (Filename.isEmpty())
        SaveAS();
    else
        SaveFile(Filename);
}

void TFormXYHtoGPS::SaveAS()
{
    QString path = chooseFile(QStringLiteral("Ghi tệp"), kTableFilter, true);
    if (path.trimmed().isEmpty())
        return;
    // "net" becomes "net.slxyh", while "net.txt" stays as typed. This comes before the question
    // about overwriting, so that the name checked is the name written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".slxyh");
    if (QFileInfo::exists(path)
        && runHost().ask(kXyhCaption, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(path),
                         platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question)
               != platform::DialogAnswer::Yes)
        return;
    SaveFile(path);
}

// ---- The figure and the run.

void TFormXYHtoGPS::BuildTriangles()
{
    const TTriangleBuild built = BuildTriangleNetwork(Gridtoado, Gridtencanh);
    alignNumbers();
    ui_->BtTamgiac->setEnabled(BaselineTableIncomplete(Gridtoado, Gridtencanh));
    if (built.ran && !built.coincident.isEmpty())
        runHost().showMessage(kTriangleCaption, QStringLiteral("Điểm trùng: ") + built.coincident.join(QStringLiteral("; ")),
                              platform::DialogIcon::Error);
    // Baselines made by the button are unsaved work, so CheckFileSave has to ask about them.
    if (built.baselines > 0)
        Gridtencanh.setModified(true);
}

bool TFormXYHtoGPS::meridianIsDefault() const
{
    // The province may match by name or by index, but the degrees and minutes must read "105" and
    // "00": with "0" in the minutes box the meridian does not count as the default.
    const bool province = ui_->ComboBox12->currentText().trimmed() == QStringLiteral("Hà Nội")
                          || ui_->ComboBox12->currentIndex() == datum::kDefaultProvinceIndex;
    return province && ui_->ComboBox4->currentText().trimmed() == QLatin1String("105")
           && ui_->ComboBox5->currentText().trimmed() == QLatin1String("00") && RadioGroup1.ItemIndex() == 0;
}

void TFormXYHtoGPS::sSpeedButton4Click()
{
    const platform::RunHost host = runHost();
    // Reset first, so that an early return does not leave the result of the previous run behind.
    lastRun = TXyhCompile();
    if (BaselineTableIncomplete(Gridtoado, Gridtencanh))
        BuildTriangles();
    // Yes means that the user wants to set another meridian: the run stops, the focus goes to the
    // province box and lastRun is marked as failed. No carries on with the default.
    if (meridianIsDefault()
        && host.ask(QStringLiteral("THÔNG BÁO"),
                    QStringLiteral("Đang biên tập 7 bảng theo kinh tuyến trục mặc định : 105 độ 00 phút : \n"
                                   "1. Đặt lại kinh tuyến trục chọn <Yes>\n"
                                   "2. Nếu kinh tuyến trục đúng tiếp tục chọn <No>"),
                    platform::DialogButtons::YesNo, platform::DialogIcon::Question)
               == platform::DialogAnswer::Yes) {
        ui_->ComboBox12->setFocus();
        lastRun.tableError = true;
        return;
    }
    ClearGridErrorMarks(Gridtencanh);
    // At least two points are needed: a heading and two rows, with columns 1 and 2 filled in both.
    const bool filled = Gridtoado.rowCount() > 2 && !XyhCell(Gridtoado, 1, 1).isEmpty() && !XyhCell(Gridtoado, 2, 1).isEmpty()
                        && !XyhCell(Gridtoado, 1, 2).isEmpty() && !XyhCell(Gridtoado, 2, 2).isEmpty();
    if (!filled)
        return;
    // The table is named after the GNSS drawing, or by the user.
    if (Filename.isEmpty()) {
        // A GNSS drawing lends its name, so "Net1.dwg" gives "Net1.slxyh". One whose base name is
        // "Drawing" in any case does not, and the user is asked.
        const QString drawingName = DrawingFrameGNSS ? DrawingFrameGNSS->FileNameDWG.trimmed() : QString();
        if (!drawingName.isEmpty() && ExtractBaseName(drawingName).compare(QLatin1String("Drawing"), Qt::CaseInsensitive) != 0)
            SaveFile(StripPathExt(drawingName) + QStringLiteral(".slxyh"));
        else
            SaveAS();
    }
    // A second chance after a cancelled save. If there is still no name the run ends below,
    // because the compile inputs carry the table's file name.
    if (Filename.isEmpty()
        && host.ask(kXyhCaption, QStringLiteral("Tên tệp tin chưa có.  \" hãy ghi dữ liệu để thực hiện các bước tiếp theo\"?"),
                    platform::DialogButtons::YesNo, platform::DialogIcon::Question)
               == platform::DialogAnswer::Yes)
        SaveAS();
    if (Filename.isEmpty())
        return;
    SaveFile(Filename); // the file holds what the report is built from

    TXyhInputs in;
    in.settings = settings();
    in.RadioGroupPDRA = RadioGroupPDRA.ItemIndex();
    in.tableFileName = Filename;
    TGnssOptions o = EnsureGnssForms(parentWidget()).options();
    SetZoneSettings(ui_->ComboBox4->currentText(), ui_->ComboBox5->currentText(), RadioGroup1.ItemIndex(), o.english(), in.zone);
    const TAnomalyLoad model =
        LoadFileDATA(AnomalyArchivePath(), platform::Settings().text(platform::settings::GeodataModelPassword).toUtf8());
    // A model error is only a warning here, and the run goes on with whatever was loaded.
    if (model.newError)
        host.showMessage(kXyhCaption, model.error, platform::DialogIcon::Warning);
    // in borrows this pointer, so model has to stay in scope until XyhCompile has returned.
    in.model = model.model.get();
    // The failure is raised again with its own text first and the notice about the calculation on
    // the next line, so the cause stays visible.
    try {
        lastRun = XyhCompile(Gridtoado, Gridtencanh, in, o, host, draw);
    } catch (const platform::Failure& f) {
        platform::fail(QString::fromUtf8(f.what()) + QStringLiteral("\nCó lỗi trong quá trình tính toán"));
    }
    if (lastRun.tableError) {
        // Brings the view to the grid model's current cell and gives it the focus. The form stays
        // open for the correction, whatever sCheckBox1 says.
        baselineView_->setCurrentCell(Gridtencanh.col(), Gridtencanh.row());
        baselineView_->setFocus();
        return;
    }
    // Without a written report the form stays open and the result tab is not brought up.
    if (!lastRun.written)
        return;
    if (ui_->sCheckBox1->isChecked())
        close();
    if (FrameGPS)
        FrameGPS->selectTab(QStringLiteral("Kết quả biên tập"));
}

// ---- The drawing.

void TFormXYHtoGPS::NhapSolieuTuLuoi()
{
    // The network drawing is the GNSS page's: that page comes to the front.
    if (FrameGPS && !FrameGPS->isVisible())
        shell::selectPage(shell::PageGNSS);
    if (!FrameGPS || !EditorFrameGNSS)
        return;
    if (!DrawingFrameGNSS)
        CreadFrameDrawGPS();
    // Tested again because creating the frame may not have produced one.
    if (!DrawingFrameGNSS)
        return;
    FrameGPS->selectTab(QStringLiteral("Bản vẽ lưới"));
    // The form stays on top of other windows, so it is hidden while entities are picked.
    // EntityBySelect shows it again, and so does the refusal below.
    hide();
    platform::cad::CadDocument* doc = DrawingFrameGNSS->document();
    if (!doc || doc->CountEntities() == 0) {
        const auto answer = runHost().ask(
            QStringLiteral("BRELKO"),
            QStringLiteral("Bản vẽ trống rỗng, chưa có đối tượng.  \"%1\"?")
                .arg(QStringLiteral("Mở một tệp bản vẽ chứa đồ hình lưới sau đó chọn các đối tượng")),
            platform::DialogButtons::YesNo, platform::DialogIcon::Question);
        if (answer != platform::DialogAnswer::Yes) {
            show();
            return;
        }
        DrawingFrameGNSS->OpenCAD1();
    }
    // The selected entities are not available here: they reach EntityBySelect through the finish
    // handler that the constructor registered for this number.
    drawing::toolProtocol().startTool(*DrawingFrameGNSS, 1054);
}

void TFormXYHtoGPS::EntityBySelect(platform::cad::CadDocument& doc)
{
    drawing::toolState().DrawingToolMode = 0;
    // The qualification is needed, as the member of the same name would otherwise hide the
    // function that reads the network.
    const TDrawingNetwork net = gnss_report::EntityBySelect(doc, doc.selection());
    FillGridsFromNetwork(net, Gridtoado, Gridtencanh);
    alignNumbers();
    // A selection that gave neither segments nor points does not raise the modified flags.
    if (!net.segments.empty() || !net.points.empty()) {
        Gridtoado.setModified(true);
        Gridtencanh.setModified(true);
    }
    const platform::RunHost host = runHost();
    // Heights are sought in steps: first in the drawing's folder, and only if that yields none is
    // the user asked for a file.
    if (AllHeightsZero(net)) {
        const QString drawingFile = ActiveDrawingFrame ? ActiveDrawingFrame->FileNameDWG
                                    : DrawingFrameGNSS ? DrawingFrameGNSS->FileNameDWG
                                                       : QString();
        // Only a full path names a folder; a drawing with a bare name gives an empty one.
        const QString folder = QFileInfo(drawingFile).isAbsolute() ? QFileInfo(drawingFile).path() : QString();
        if (HeightsFromFolder(Gridtoado, folder) == 0
            && host.ask(QStringLiteral("BRELKO"),
                        QStringLiteral("Chưa nhận được số liệu về độ cao  \"%1\"?")
                            .arg(QStringLiteral("Hãy mở một tệp chứa độ cao định dạng <Tên điểm  độ cao>")),
                        platform::DialogButtons::YesNo, platform::DialogIcon::Question)
                   == platform::DialogAnswer::Yes) {
            const QString file = chooseFile(QStringLiteral("Mở tệp độ cao"), kHeightFilter, false);
            if (!file.isEmpty())
                HeightsFromFile(Gridtoado, file);
        }
    }
    if (!net.farNames.isEmpty())
        host.showMessage(kXyhCaption,
                         QStringLiteral("Các cạnh lấy tên điểm từ chữ ở xa đầu cạnh (quá 10 lần chiều cao chữ), hãy kiểm tra: ")
                             + net.farNames.join(QStringLiteral(", ")),
                         platform::DialogIcon::Warning);
    ui_->BtTamgiac->setEnabled(BaselineTableIncomplete(Gridtoado, Gridtencanh));
    // Undoes the hiding done when the selection began, whether or not the selection held anything.
    showNormal();
    raise();
}

void TFormXYHtoGPS::Raidiem()
{
    if (!FrameGPS || !FrameGPS->isVisible())
        return;
    if (!DrawingFrameGNSS)
        CreadFrameDrawGPS();
    if (!DrawingFrameGNSS || !DrawingFrameGNSS->document())
        return;
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->move(0, main->y());
    // Leaves two thirds of the form on the screen so that the drawing can be seen: a form 900 wide
    // on a screen of 1920 goes to 1320, with its last 300 pixels past the edge.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().width() - int(std::nearbyint(2.0 * width() / 3)), 0);
    FrameGPS->selectTab(QStringLiteral("Bản vẽ lưới"));
    QString error;
    const int n = InsertPointBM(*DrawingFrameGNSS->document(), Gridtoado, platform::programPath(QStringLiteral("Support")), false, &error);
    // A message and inserted points can come together, so the two are checked separately and the
    // drawing is still refreshed.
    if (!error.isEmpty())
        runHost().showMessage(kXyhCaption, error, platform::DialogIcon::Warning);
    if (n > 0)
        DrawingFrameGNSS->VecadUpdate();
}

void TFormXYHtoGPS::Veluoi() { EnsureGnssForms(parentWidget()).Veluoi(); }

void TFormXYHtoGPS::ShowTieuchuan()
{
    // Called for its effect: it gives the forms a chance to be made before FormTieuchuanGPS is
    // tested.
    EnsureGnssForms(parentWidget());
    if (!FormTieuchuanGPS)
        return;
    // Lines the window up 2 pixels inside the right edge of this form: with the form at 100, 900
    // wide, a window of 300 goes to 698.
    FormTieuchuanGPS->move(x() + width() - FormTieuchuanGPS->width() - 2, y() + ui_->BtNew->height() + 27);
    FormTieuchuanGPS->show();
    FormTieuchuanGPS->raise();
}

TFormXYHtoGPS& EnsureFormXYHtoGPS(QWidget* parent)
{
    // Parent and scale count only when the form is made; later calls return the existing one. At
    // 120 dots per inch the scale is 1.25, and without a screen it is 1.
    if (!FormXYHtoGPS) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        FormXYHtoGPS = new TFormXYHtoGPS(parent, screen ? screen->logicalDotsPerInch() / 96.0 : 1.0);
    }
    return *FormXYHtoGPS;
}
