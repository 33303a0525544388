/*
 * Runs the levelling page: the user edits grids and controls, and the computation works on the
 * document behind them. Control changes pass through readControls into the document's settings,
 * and showSettings carries settings back with syncing_ held, so the two directions cannot feed
 * each other. ShowKieu repeats that showing and then adapts visibility, enabled states and column
 * widths to the kind of document. A run or a drawing first calls readControls, then builds a host
 * from the document's settings and hands it the three grids. File commands choose a reader or
 * writer by the number of the dialog filter, and keep the document's name, its layout in OpenId
 * and foreignSource_ in step for the next save.
 */
#include "network/levelling/ui/frame_adnet.h"

#include "ui_frame_adnet.h"

#include "network/levelling/levelling_cell_entry.h"
#include "network/levelling/levelling_drawing.h"
#include "network/levelling/levelling_file.h"
#include "network/levelling/levelling_foreign.h"
#include "network/levelling/levelling_older.h"
#include "network/levelling/levelling_readers.h"
#include "network/levelling/levelling_routes.h"
#include "network/levelling/run/levelling_run.h"

#include "shell/core/dispatch.h"
#include "shell/services/page_frames.h"
#include "shell/services/page_tabs.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"
#include "platform/grid/ui/grid_table_model.h"
#include "platform/grid/ui/grid_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using levelling::LevellingDocument;
using levelling::LevellingGrid;
using network_ui::kCaption;
using network_ui::scaled;
using platform::GridModel;
using platform::GridView;

namespace {

const QString kRunHint = QStringLiteral("Xử lý bình sai (F9)");
const QString kCheckHint = QStringLiteral("Kiểm tra số liệu, tính sai số khép");
const QString kRoutesHint = QStringLiteral("Tự tạo tuyến khép bình sai độ cao, với số liệu định dạng chung");

// The place of an entry, counted from 1, is the number Open switches on: 3 Picknet, 4 Excel, 5
// DPSurvey, 6 Geosoft, 7 RTF, 8 drawings, 9 any file. Inserting or moving an entry means changing
// those cases, and the presets 7 and 8 in Open, too.
const QString kOpenFilter = QStringLiteral(
    "Định dạng brelko version 2013 (*.dc)|*.dc|Định dạng brelko version 3.22 (*.dc)|*.dc|Định dạng số liệu bình sai "
    "Picknet (*.dat, *.sl)|*.dat; *.sl|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls|Định dạng DPSurvey (*.*) "
    "|*.*|Định dạng Geosoft (*.*)|*.*|Định dạng Microsoft Word RTF (*.rtf)|*.rtf|Bản vẽ AutoCAD (*.dwg, "
    "*.dxf)|*.dwg; *.dxf|Tất cả (*.*)|*.*");
// SaveAS depends on this order in two places: its table of extensions and its choice of writer.
// Entries 1 and 2 are the page's own layouts, 3 to 6 are exports. The numbers differ from the open
// filter: Excel is 5 here and 4 there.
const QString kSaveFilter = QStringLiteral(
    "Định dạng brelko version 2013 (*.dc)|*.dc|Định dạng brelko version 3.22 (*.dc)|*.dc|Định dạng số liệu "
    "Picknet(*.dat)|*.dat|Định dạng số liệu Apnet (*.sl)|*.sl|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls|Định "
    "dạng DPSurvey (*.sl)|*.sl");

network_ui::NetworkPageTraits levellingTraits()
{
    network_ui::NetworkPageTraits p;
    p.page = shell::PageLevelNet;
    p.editor = &EditorFrameLevelNet;
    p.drawing = &DrawingFrameLevelNet;
    p.createDrawing = CreadFrameDrawBSDC;
    p.documentPattern = QStringLiteral("*.dc");
    p.changedQuestion = QStringLiteral("Số liệu bình sai độ cao có thay đổi, lưu thay đổi vào tệp tin %1?");
    // The order is that of buttons_ in the frame, where 0 is the adjustment, 1 the check and 2 the
    // search for routes; runComputation passes 0 or 1 accordingly.
    p.buttonNames = {"ButtonBSDC", "ButtonKTDC", "ButtonTaotuyenkhepDC"};
    p.runHint = p.designHint = kRunHint;
    p.checkHint = p.checkStopHint = kCheckHint;
    p.routesHint = kRoutesHint;
    p.runStopHint = QStringLiteral("Dừng bình sai độ cao");
    p.routesImage = 33;
    p.stopImage = 3;
    // Page 2 is the route grid, the third tab added by buildGrids; ShowKieu hides and shows it by
    // the same number.
    p.routesPage = p.lastGridPage = 2;
    return p;
}

// Builds the items so that the index of an item is its number of decimals. With unit "m" and count
// 3 the list is "0m", "0.0m", "0.00m"; QString(k, '0') supplies the k zeros after the point.
QStringList decimals(const QString& unit, int count)
{
    QStringList items{QStringLiteral("0") + unit};
    for (int k = 1; k < count; ++k)
        items << QStringLiteral("0.") + QString(k, QLatin1Char('0')) + unit;
    return items;
}

} // namespace

// Red marks of the engine's checks on the page's grids and its criterion box.
class TFrameADNET::Marks : public platform::CellMarks {
public:
    explicit Marks(TFrameADNET* f) : f_(f) {}
    void markCell(int table, int row, int column) override
    {
        // The clamp comes before the cast, so a table number outside 0 to 2 still lands on an
        // existing grid. The engine gives row before column, while selectCell takes the column
        // first.
        f_->selectCell(LevellingGrid(std::clamp(table, 0, 2)), column, row);
    }
    void markBox(int, const QString& text, bool focus) override
    {
        // The red stays until the user finishes an edit in the box; the editingFinished handler in
        // connectControls then clears the style.
        f_->EditCT->setStyleSheet(QStringLiteral("QLineEdit { background: #ff0000; color: white; }"));
        // A null text means "mark only" and leaves the box as it is, whereas an empty but non-null
        // text blanks it.
        if (!text.isNull()) {
            f_->EditCT->setText(text);
            // setText from code does not emit editingFinished, so without this call the document
            // would keep the old criterion.
            f_->readControls();
        }
        if (focus)
            f_->EditCT->setFocus();
    }

private:
    // Not owned: the frame holds this object in marks_, so the pointer is valid as long as the
    // marks are.
    TFrameADNET* f_;
};

// The order of the steps matters: the control pointers are taken from ui_ after setupBody, the
// combos are filled through those pointers, and ShowKieu comes once grids, items and handlers are
// there. The modified flag is cleared last, so a new page starts unchanged.
TFrameADNET::TFrameADNET(QWidget* parent)
    : TNetworkFrame(QStringLiteral("FrameADNET"), levelling::kUnnamedLevellingDocument, levellingTraits(), parent),
      ui_(new Ui::TFrameADNET), doc_(new LevellingDocument), marks_(new Marks(this))
{
    setupBody(*ui_);

    ComboBoxD = ui_->ComboBoxD, ComboBoxCapluoi = ui_->ComboBoxCapluoi, ComboBox1 = ui_->ComboBox1;
    ComboBox2 = ui_->ComboBox2, ComboBox3 = ui_->ComboBox3, ComboBox4 = ui_->ComboBox4;
    ComboBoxS1 = ui_->ComboBoxS1, ComboBoxS2 = ui_->ComboBoxS2, ComboBox5 = ui_->ComboBox5;
    EditCT = ui_->EditCT, Edit34 = ui_->Edit34, Edit37 = ui_->Edit37;
    sEdit1 = ui_->sEdit1, sEdit2 = ui_->sEdit2, sEdit3 = ui_->sEdit3;
    CheckBox5 = ui_->CheckBox5, sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2;
    sLabelFX1 = ui_->sLabelFX1;
    const std::pair<plane_ui::RadioGroup*, QGroupBox*> groups[] = {
        {&sRadioGroup1, ui_->sRadioGroup1},   {&RadioGroupBS, ui_->RadioGroupBS},   {&RadioGroupTK, ui_->RadioGroupTK},
        {&RadioGroup15, ui_->RadioGroup15},   {&RadioGroup2, ui_->RadioGroup2},     {&RadioGroupNDC, ui_->RadioGroupNDC},
        {&RadioGroupNcc, ui_->RadioGroupNcc}, {&RadioGroup1, ui_->RadioGroup1},     {&RadioGroup3, ui_->RadioGroup3},
        {&RadioGroup4, ui_->RadioGroup4},     {&RadioGroup23, ui_->RadioGroup23}};
    for (const auto& [g, box] : groups)
        g->attach(box, this);

    buildGrids();
    fillCombos();
    restoreRunButtons();
    connectControls();
    ShowKieu();
    doc_->DatThaydoi(false);
}

// Defined here and not in the header, because the unique_ptr members can only delete
// Ui::TFrameADNET and Marks where those types are complete.
TFrameADNET::~TFrameADNET() = default;

// Gives null when no frame is set or the one set is of another class, so callers must test the
// result.
TFrameADNET* LevelFrame() { return dynamic_cast<TFrameADNET*>(FrameADNET); }

void TFrameADNET::buildGrids()
{
    // The number of the grid serves as its index in the frame, and the order of the three calls
    // below makes it the index of its tab as well. Marks, selectCell and the hiding of tab 2 count
    // on this agreement, so a new tab must not come between them.
    const auto make = [&](LevellingGrid g, const char* name, const QString& caption) {
        GridView* v = makeGrid(int(g), &doc_->grid(g), name, nullptr);
        tabs()->addTab(v, caption);
        return v;
    };
    Gridcaodogoc = make(LevellingGrid::FixedHeights, "Gridcaodogoc", QStringLiteral("Độ cao gốc"));
    Gridtridochenhcao = make(LevellingGrid::Differences, "Gridtridochenhcao", QStringLiteral("Chênh cao đo"));
    Gridvongkhep = make(LevellingGrid::Routes, "Gridvongkhep", QStringLiteral("Tuyến kiểm tra khép"));
    Gridvongkhep->setDefaultColumnWidth(scaled(80));
    // What a click on a grid tells on the status bar.
    connect(Gridcaodogoc, &QAbstractItemView::clicked, this, [this] {
        const GridModel& g = doc_->Gridcaodogoc;
        // Column 3 alone does not decide the hint: its header must be the base header and the
        // document a design, since only then are base marks typed there.
        const bool base = g.col() == 3 && plane::HeaderOf(g, 3) == levelling::kLevellingBaseHeader && doc_->settings.design();
        platform::setStatusText(3, base ? QStringLiteral("Nhập (g) hoặc (*) mã điểm gốc, Enter chuyển ô; ấn chuột phải Biên tập")
                                        : QStringLiteral("Gõ Enter thay đổi ô trong bảng; ấn chuột phải Biên tập"));
    });
    connect(Gridvongkhep, &QAbstractItemView::clicked, this, [this] { showRouteStatus(); });
    // Typed text is handled by the document's cell entry, which works on the model. After an edit
    // in column 3 the view is moved to the model's current cell, as the two keep separate
    // positions.
    connect(Gridcaodogoc, &GridView::cellEdited, this, [this](int c, int r) {
        levelling::LevellingCellEntry entry(*doc_, {});
        entry.GridcaodogocEditCellDone(doc_->Gridcaodogoc, c, r);
        if (c == 3)
            Gridcaodogoc->setCurrentCell(doc_->Gridcaodogoc.col(), doc_->Gridcaodogoc.row());
    });
}

void TFrameADNET::fillCombos()
{
    ComboBoxD->addItems({QStringLiteral("Định dạng chung"), QStringLiteral("Định dạng tuyến đơn")});
    ComboBoxCapluoi->addItems(levelling::NetworkClassNames());
    // Seven items give 0 to 6 decimals of a metre, and the four in millimetres below give 0 to 3.
    // Both lists therefore end at the same fineness, 0.000001 m being 0.001 mm.
    for (QComboBox* c : {ComboBox1, ComboBox3, ComboBoxS1})
        c->addItems(decimals(QStringLiteral("m"), 7));
    for (QComboBox* c : {ComboBox2, ComboBox4, ComboBoxS2})
        c->addItems(decimals(QStringLiteral("mm"), 4));
    ComboBox5->addItems(levelling::DrawingScaleItems());
}

// ---- Settings between the controls and the document

void TFrameADNET::showSettings()
{
    // While this is set readControls returns at once. Otherwise a handler that fires halfway would
    // copy controls not yet updated over settings still waiting to be shown.
    syncing_ = true;
    const levelling::LevellingPageSettings& s = doc_->settings;
    ComboBoxD->setCurrentIndex(s.ComboBoxD);
    ComboBoxCapluoi->setCurrentIndex(s.ComboBoxCapluoi);
    // The selection handlers do not run while the document is shown.
    const std::pair<plane_ui::RadioGroup*, int> groups[] = {
        {&sRadioGroup1, s.sRadioGroup1}, {&RadioGroupBS, s.RadioGroupBS},   {&RadioGroupTK, s.RadioGroupTK},
        {&RadioGroup15, s.RadioGroup15}, {&RadioGroup2, s.RadioGroup2},     {&RadioGroupNDC, s.RadioGroupNDC},
        {&RadioGroupNcc, s.RadioGroupNcc}, {&RadioGroup1, s.RadioGroup1},   {&RadioGroup3, s.RadioGroup3},
        {&RadioGroup4, s.RadioGroup4},   {&RadioGroup23, s.RadioGroup23}};
    for (const auto& [g, v] : groups)
        g->showItemIndex(v);
    ComboBox1->setCurrentIndex(s.ComboBox1);
    ComboBox2->setCurrentIndex(s.ComboBox2);
    ComboBox3->setCurrentIndex(s.ComboBox3);
    ComboBox4->setCurrentIndex(s.ComboBox4);
    ComboBoxS1->setCurrentIndex(s.ComboBoxS1);
    ComboBoxS2->setCurrentIndex(s.ComboBoxS2);
    ComboBox5->setCurrentIndex(s.ComboBox5);
    EditCT->setText(s.EditCT);
    Edit34->setText(s.Edit34);
    Edit37->setText(s.Edit37);
    sEdit1->setText(s.sEdit1);
    sEdit2->setText(s.sEdit2);
    sEdit3->setText(s.sEdit3);
    CheckBox5->setChecked(s.CheckBox5);
    sCheckBox1->setChecked(s.sCheckBox1);
    sCheckBox2->setChecked(s.sCheckBox2);
    syncing_ = false;
}

// Copies the whole set of controls, not just the one that changed. A setting altered in the
// document must therefore reach its control before the next call, or the old control value
// overwrites it; this is why handlers that change settings finish with showSettings or ShowKieu.
void TFrameADNET::readControls()
{
    if (syncing_)
        return;
    levelling::LevellingPageSettings& s = doc_->settings;
    s.ComboBoxD = ComboBoxD->currentIndex();
    s.ComboBoxCapluoi = ComboBoxCapluoi->currentIndex();
    s.sRadioGroup1 = sRadioGroup1.ItemIndex();
    s.RadioGroupBS = RadioGroupBS.ItemIndex();
    s.RadioGroupTK = RadioGroupTK.ItemIndex();
    s.RadioGroup15 = RadioGroup15.ItemIndex();
    s.RadioGroup2 = RadioGroup2.ItemIndex();
    s.RadioGroupNDC = RadioGroupNDC.ItemIndex();
    s.RadioGroupNcc = RadioGroupNcc.ItemIndex();
    s.RadioGroup1 = RadioGroup1.ItemIndex();
    s.RadioGroup3 = RadioGroup3.ItemIndex();
    s.RadioGroup4 = RadioGroup4.ItemIndex();
    s.RadioGroup23 = RadioGroup23.ItemIndex();
    s.ComboBox1 = ComboBox1->currentIndex();
    s.ComboBox2 = ComboBox2->currentIndex();
    s.ComboBox3 = ComboBox3->currentIndex();
    s.ComboBox4 = ComboBox4->currentIndex();
    s.ComboBoxS1 = ComboBoxS1->currentIndex();
    s.ComboBoxS2 = ComboBoxS2->currentIndex();
    s.ComboBox5 = ComboBox5->currentIndex();
    s.EditCT = EditCT->text();
    s.Edit34 = Edit34->text();
    s.Edit37 = Edit37->text();
    s.sEdit1 = sEdit1->text();
    s.sEdit2 = sEdit2->text();
    s.sEdit3 = sEdit3->text();
    s.CheckBox5 = CheckBox5->isChecked();
    s.sCheckBox1 = sCheckBox1->isChecked();
    s.sCheckBox2 = sCheckBox2->isChecked();
}

void TFrameADNET::connectControls()
{
    // The signals activated, clicked and textEdited come from the user only, not from
    // setCurrentIndex, setChecked or setText, so showing a document does not set off these
    // handlers.
    connect(ComboBoxD, &QComboBox::activated, this, [this] { readControls(); ShowKieu(); });
    connect(ComboBoxCapluoi, &QComboBox::activated, this, [this] {
        readControls();
        // The criterion depends on both the network class and the weighting. An empty answer means
        // there is none to propose, and the criterion already entered stays.
        const QString c = levelling::ChitieuTheoCapluoi(doc_->settings.ComboBoxCapluoi, doc_->settings.RadioGroup15);
        if (!c.isEmpty())
            doc_->settings.EditCT = c;
        showSettings();
    });
    connect(EditCT, &QLineEdit::editingFinished, this, [this] {
        // readControls has its own guard, but CriterionEdited does not go through it, so the
        // handler must stop here while settings are being shown.
        if (syncing_)
            return;
        EditCT->setStyleSheet(QString());
        readControls();
        // Comes after readControls because it works on the document, which has to hold the new
        // text first; showSettings then displays whatever the document made of it.
        doc_->CriterionEdited();
        showSettings();
    });
    // The new choice is stored before ModeChosen lets the document react to it, and ShowKieu
    // follows to show the outcome. RadioGroup15 below keeps the same order with WeightingChosen.
    sRadioGroup1.onClick = [this] {
        readControls();
        doc_->ModeChosen();
        ShowKieu();
    };
    RadioGroup15.onClick = [this] {
        readControls();
        doc_->WeightingChosen();
        ShowKieu();
    };
    // These groups refresh the page after storing, since ShowKieu works out the view from the
    // settings; the groups in the next loop only store their value.
    for (auto* g : {&RadioGroupBS, &RadioGroupTK, &RadioGroup1, &RadioGroup2, &RadioGroup3, &RadioGroup4})
        g->onClick = [this] { readControls(); ShowKieu(); };
    for (auto* g : {&RadioGroupNDC, &RadioGroupNcc, &RadioGroup23})
        g->onClick = [this] { readControls(); };
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBoxS1, ComboBoxS2, ComboBox5})
        connect(c, &QComboBox::activated, this, [this] { readControls(); });
    // Stored at each keystroke, unlike EditCT, whose text starts further changes in the document
    // and so waits until editing is finished.
    for (QLineEdit* e : {Edit34, Edit37, sEdit1, sEdit2, sEdit3})
        connect(e, &QLineEdit::textEdited, this, [this] { readControls(); });
    for (QCheckBox* b : {CheckBox5, sCheckBox1, sCheckBox2})
        connect(b, &QCheckBox::clicked, this, [this] { readControls(); });
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int page) { showPage(page); });
}

// Makes the page agree with the kind of the document. It is called after changes of layout, mode,
// weighting or method, and works from the document, so pending control values must have been read
// before or showSettings replaces them.
void TFrameADNET::ShowKieu()
{
    const levelling::LevellingViewState v = doc_->ShowKieu();
    const levelling::LevellingPageSettings& s = doc_->settings;
    showSettings();
    // The two method groups exclude each other: design() shows RadioGroupTK, an adjustment shows
    // RadioGroupBS.
    RadioGroupBS.box()->setVisible(!s.design());
    RadioGroupTK.box()->setVisible(s.design());
    sCheckBox2->setVisible(v.freeExtrasVisible);
    sEdit3->setVisible(v.freeExtrasVisible);
    ui_->LsEdit3->setVisible(v.freeExtrasVisible);
    RadioGroup2.setEnabled(v.designBasisEnabled);
    for (QWidget* w : {static_cast<QWidget*>(Edit37), static_cast<QWidget*>(ui_->LEdit37), static_cast<QWidget*>(ui_->Label47)})
        w->setEnabled(v.stabilityEnabled);
    sLabelFX1->setText(v.criterionLabel);
    // Of each pair of decimal boxes one is enabled: the metre box or the millimetre box, according
    // to the unit the view state gives for heights, differences and errors.
    ComboBox1->setEnabled(!v.heightDecimalsInMm);
    ComboBox2->setEnabled(v.heightDecimalsInMm);
    ComboBox3->setEnabled(!v.differenceDecimalsInMm);
    ComboBox4->setEnabled(v.differenceDecimalsInMm);
    ComboBoxS1->setEnabled(!v.errorDecimalsInMm);
    ComboBoxS2->setEnabled(v.errorDecimalsInMm);
    // Column 3 is a column of the model, and viewCol translates it, because hiding works on the
    // columns of the view.
    Gridcaodogoc->setColumnHidden(Gridcaodogoc->tableModel()->viewCol(3), !v.baseColumnVisible);
    tabs()->setTabVisible(2, v.routeTabVisible);
    showRunCaption(v.runCaption);
    sizeNoteColumns();
    pushRibbon();
}

void TFrameADNET::sizeNoteColumns()
{
    // The last column is widened when its header says it holds faults: 400 units before scaling
    // instead of 120. The width follows the header, so this has to run again whenever the headers
    // may have changed.
    for (LevellingGrid g : {LevellingGrid::FixedHeights, LevellingGrid::Differences}) {
        GridModel& m = doc_->grid(g);
        const int last = m.columnCount() - 1;
        view(g)->setColumnWidth(last, scaled(plane::HeaderOf(m, last) == levelling::kLevellingFaultHeader ? 400 : 120));
    }
    // The sum stands for a single column index. That holds as long as the grid has just one of the
    // two headers and the search gives 0 for the other: length in column 4 and no setups gives 4 +
    // 0 = 4.
    const int w = FindGridColumn(doc_->Gridtridochenhcao, levelling::kLengthHeader) +
                  FindGridColumn(doc_->Gridtridochenhcao, levelling::kSetupsHeader);
    if (w > 0)
        Gridtridochenhcao->setColumnWidth(w, scaled(110));
    for (LevellingGrid g : {LevellingGrid::FixedHeights, LevellingGrid::Differences, LevellingGrid::Routes})
        view(g)->setColumnWidth(0, scaled(45));
}

void TFrameADNET::showDifferenceCell(int col, int row)
{
    selectCell(LevellingGrid::Differences, col, row);
}

void TFrameADNET::selectCell(LevellingGrid g, int col, int row)
{
    // The number goes in twice because grid and tab share the same index. The widths are set again
    // afterwards, since marking a cell can come with a changed last header.
    showCell(int(g), int(g), col, row);
    sizeNoteColumns();
}

// ---- Runs

void TFrameADNET::runComputation(bool checkOnly)
{
    // The engine gets its settings from the document, so text still only in the controls must be
    // copied before engineSettings is called below.
    readControls();
    if (GridIsEmpty(doc_->Gridcaodogoc))
        return;
    // Shared by the two lambdas: the first sets it from the result of the run, the second reads it
    // to decide about the drawing. It stays false for a mere check or when the network was not
    // adjusted.
    bool drawn = false;
    runGuarded(checkOnly ? 1 : 0, [&] {
        levelling::LevellingEngineHost host;
        host.window = pageHost(marks_.get());
        host.settings = doc_->engineSettings();
        // Set after the assignment of the settings, which would otherwise replace it.
        host.settings.checkOnlyRun = checkOnly;
        host.mainCaption = kCaption;
        host.runStopped = [this] { DungtoIconRun(); };
        // Changes the method in the settings for the task the engine names, then calls ShowKieu so
        // that the page shows it.
        host.setMethodFree = [this](levelling::LevellingTask task) {
            network_ui::setMethodFree(doc_->settings, task == levelling::LevellingTask::Design);
            ShowKieu();
        };
        // Writes the document and the box together; with only the first, the next readControls
        // would bring the old criterion back.
        host.criterionSet = [this](const QString& text) {
            doc_->settings.EditCT = text;
            EditCT->setText(text);
        };
        host.errorColumnShown = [this](LevellingGrid g) { selectCell(g, doc_->grid(g).col(), doc_->grid(g).row()); };
        levelling::run::LevellingReportOutcomes outcomes;
        // The report steps are plugged into the host before the run is built from it. The outcomes
        // object is declared ahead of the run, so it outlives it.
        levelling::run::PlugLevellingRunSteps(host, outcomes);
        levelling::LevellingRun run(host);
        levelling::run::RunLevellingNetwork(run, {doc_->Gridcaodogoc, doc_->Gridtridochenhcao, doc_->Gridvongkhep});
        drawn = !checkOnly && run.state.results.adjusted;
    }, [&] {
        // An adjusted network is drawn when its coordinate file lies beside it.
        const QString xyh = ReplaceFileExt(doc_->FileName, u".xyh");
        if (drawn && !doc_->unnamed() && QFileInfo::exists(xyh))
            drawNetwork(xyh, true);
    });
}

void TFrameADNET::searchRoutes(const plane::RouteSearchHost& host) { levelling::Tutaotuyenkhep(*doc_, host); }

// ---- Document commands

std::array<int, 3> TFrameADNET::currentKind() const
{
    const levelling::LevellingPageSettings& s = doc_->settings;
    // The order is layout, mode, method, the same as the parameters of resetDocument.
    return {s.ComboBoxD, s.sRadioGroup1, s.method()};
}

// NewKind takes mode, method, layout, so the layout moves from first to last place; three ints in
// the wrong order would still compile.
void TFrameADNET::resetDocument(int layout, int mode, int method) { doc_->NewKind(mode, method, layout); }

bool TFrameADNET::OpenDocument(const QString& path)
{
    // A name left over from an imported file must not make this document count as unnamed when it
    // is saved.
    foreignSource_.clear();
    const levelling::LevellingLoadResult r = levelling::LoadFile(*doc_, path);
    // A missing file is answered with false alone; the other failures also show a message with
    // their reason.
    if (r == levelling::LevellingLoadResult::Missing)
        return false;
    if (r != levelling::LevellingLoadResult::Loaded) {
        platform::showMessage(kCaption, levelling::LevellingNotReadMessage(r, path), platform::DialogIcon::Warning);
        return false;
    }
    showDocument();
    return true;
}

void TFrameADNET::Open()
{
    if (running_)
        return;
    // A preset filter wins. Without one, a visible report editor proposes RTF (7), then a visible
    // drawing proposes drawings (8), and otherwise the page's own format (1) is offered.
    const FileChoice c = chooseFileToOpen(kOpenFilter, openFilterPreset_ > 0                                 ? openFilterPreset_
                                                       : ActiveEditorFrame && ActiveEditorFrame->isVisible() ? 7
                                                       : ActiveDrawingFrame && ActiveDrawingFrame->isVisible() ? 8
                                                                                                                : 1);
    if (c.path.isEmpty())
        return;
    doc_->OpenId = 0;
    switch (c.filterIndex) {
    case 7:
        CreadFrameEditorBSDC();
        openReportFile(c.path);
        return;
    case 8:
        openDrawingFile(c.path);
        return;
    case 3:
    case 4:
    case 5:
    case 6:
        askAndOpenForeign(c.filterIndex, c.path);
        return;
    default:
        // Under "any file" an .xls name, in upper or lower case, goes to the Excel reader. What
        // remains is read as a .dc; filters 1 and 2 share this path, as LoadFile receives the path
        // and not the filter.
        if (c.filterIndex == 9 && c.path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
            askAndOpenForeign(4, c.path);
            return;
        }
        // Must come before OpenDocument, which replaces the content of the page's document.
        CheckFileSave();
        tabs()->setCurrentIndex(0);
        OpenDocument(c.path);
        return;
    }
}

bool TFrameADNET::openForeign(int filter, const QString& path)
{
    tabs()->setCurrentIndex(0);
    // The Excel branch below takes mode, method and layout over from the settings, so the controls
    // are read first.
    readControls();
    // Excel keeps the page's kind (its side file sets it); the text formats
    // make a new constrained adjustment in the general layout.
    if (filter == 4)
        doc_->NewKind(doc_->settings.sRadioGroup1, doc_->settings.method(), doc_->settings.ComboBoxD);
    else
        doc_->NewKind(0, 0, 0);
    // Importing net.dat names the document net.dc. If net.dc already exists, foreignSource_ gets
    // that name, documentUnnamed becomes true and the file is not overwritten by a plain save.
    doc_->FileName = StripPathExt(path) + QStringLiteral(".dc");
    foreignSource_ = QFileInfo::exists(doc_->FileName) ? doc_->FileName : QString();
    try {
        // Only the Excel reader fills this text. When it fails with a reason the message appears,
        // but the page is still shown and the result is true.
        QString error;
        if (filter == 3)
            levelling::LoadFilePickNet(*doc_, path);
        else if (filter == 5)
            levelling::LoadFileDPSurvey(*doc_, path);
        else if (filter == 6)
            levelling::LoadFileGeoSoft(*doc_, path);
        else if (!levelling::LoadFileXLS(*doc_, path, &error) && !error.isEmpty())
            platform::showError(kCaption, error);
    } catch (...) {
        // The document was already reset and perhaps partly filled, so the page is brought in line
        // with it before the exception goes on.
        showDocument();
        throw;
    }
    showDocument();
    return true;
}

bool TFrameADNET::writeDocument(const QString& target)
{
    // OpenId 0 means the 2013 layout; another value sends the save to the 3.22 writer, so the file
    // keeps its layout.
    if (doc_->OpenId != 0)
        return write322(target);
    QString error;
    if (!levelling::SaveFile(*doc_, target, &error)) {
        showWriteError(target, error, true);
        return false;
    }
    return true;
}

bool TFrameADNET::write322(const QString& target)
{
    QString error;
    if (!levelling::SaveFile322(*doc_, target, &error)) {
        showWriteError(target, error, false);
        return false;
    }
    return true;
}

void TFrameADNET::SaveAS()
{
    if (running_)
        return;
    readControls();
    const FileChoice c = chooseFileToSave(kSaveFilter);
    if (c.path.isEmpty())
        return;
    // Reset for the exports too: a plain save after exporting writes the 2013 layout. Filter 2
    // sets it to 1 again below.
    doc_->OpenId = 0;
    // Parallel to kSaveFilter, with the filter number less one as index: filter 3 gives ".dat",
    // filter 5 ".xls". The overwrite question follows the replacement, so it concerns the name
    // that will really be written.
    const char16_t* const extensions[] = {u".dc", u".dc", u".dat", u".sl", u".xls", u".sl"};
    const QString target = ReplaceFileExt(c.path, extensions[std::clamp(c.filterIndex, 1, 6) - 1]);
    if (!mayOverwrite(target))
        return;
    if (c.filterIndex <= 2) {
        // Filter 1 becomes 0 and filter 2 becomes 1, which is how writeDocument tells the two
        // layouts apart.
        doc_->OpenId = c.filterIndex - 1;
        if (!writeDocument(target))
            return;
    } else {
        QString error;
        // Filters 3 and 4 share SavePickNet; the flag is true for 4, the Apnet form with extension
        // ".sl".
        const bool written = c.filterIndex == 5   ? levelling::SaveXLS(*doc_, target, &error)
                             : c.filterIndex == 6 ? levelling::SaveDPSurvey(*doc_, target, &error)
                                                  : levelling::SavePickNet(*doc_, target, c.filterIndex == 4, &error);
        if (!written) {
            showWriteError(target, error, false);
            return;
        }
    }
    // After an export the document keeps the current layout under its stem,
    // so a plain save never writes that layout into the exported file; nor,
    // unasked, into another file that already has that name.
    const QString named = ReplaceFileExt(target, u".dc");
    // Exporting to old.xls while an unrelated old.dc exists puts old.dc into foreignSource_, so
    // the next save asks for a name. If the name is already the document's own, nothing changes
    // here.
    if (c.filterIndex <= 2)
        foreignSource_.clear();
    else if (named != doc_->FileName && QFileInfo::exists(named))
        foreignSource_ = named;
    doc_->FileName = named;
    setTitle(doc_->FileName);
    // An export does not clear the modified flag, because the document itself has not been written
    // in its own layout.
    if (c.filterIndex <= 2)
        doc_->DatThaydoi(false);
}

// ---- The network drawing

void TFrameADNET::VeLuoi()
{
    // An unnamed document has no stem from which the name of a coordinate file could be formed.
    if (doc_->unnamed())
        return;
    QString xyh = ReplaceFileExt(doc_->FileName, u".xyh");
    if (!QFileInfo::exists(xyh)) {
        FileRequest r;
        r.title = QStringLiteral("Mở tệp tọa độ X Y để vẽ lưới");
        r.defaultExt = QStringLiteral(".xyh");
        r.filter = QStringLiteral("Tệp tọa độ đuôi XYH (*.xyh)|*.xyh|Tất cả tệp (*.*)|*.*");
        xyh = chooseOpenFile(r).path;
        // Covers a cancelled dialog as well as a chosen name that does not exist.
        if (xyh.isEmpty() || !QFileInfo::exists(xyh))
            return;
    }
    // The drawing frame is created first, since drawNetwork returns without a word when the page
    // has no drawing tab.
    CreadFrameDrawBSDC();
    drawNetwork(xyh, false);
}

void TFrameADNET::drawNetwork(const QString& coordinateFile, bool)
{
    // Draws from the current content of the grids, not from an earlier result. A separate run is
    // built just to read the observations and form the figure, and coordinates then come from the
    // file.
    readControls();
    if (GridIsEmpty(doc_->Gridtridochenhcao))
        return;
    platform::DrawingTab* tab = shell::drawingTabOf(shell::PageLevelNet);
    if (!tab)
        return;
    levelling::LevellingEngineHost host;
    host.window = pageHost(marks_.get());
    host.settings = doc_->engineSettings();
    host.mainCaption = kCaption;
    levelling::LevellingRun run(host);
    run.setGrids(&doc_->Gridcaodogoc, &doc_->Gridtridochenhcao, &doc_->Gridvongkhep);
    levelling::Docsolieu(run, doc_->Gridcaodogoc, doc_->Gridtridochenhcao, doc_->Gridvongkhep);
    // The figure is taken before the reset that follows, because that call acts on the data and
    // state the figure is made from.
    levelling::LevellingFigure figure = levelling::LevellingFigureOfRun(run);
    levelling::ResetLevellingAdjustment(run.data, run.state);
    const QStringList missing = levelling::ReadLevellingCoordinates(figure, coordinateFile);
    // The drawing takes the document's stem, so net.dc gives net.dwg, even when the coordinates
    // come from a file with another name.
    platform::cad::CadDocument* drawing = tab->openDrawing(ReplaceFileExt(doc_->FileName, u".dwg"));
    if (!drawing)
        return;
    levelling::DrawLevellingFigure(*drawing, figure, ComboBox5->currentText(), doc_->settings.byLength(),
                                   platform::programPath(QStringLiteral("Support")));
    tab->drawingChanged(true);
    drawing->setModified(true);
    // Points without coordinates do not stop the drawing; they are named once the rest has been
    // drawn.
    if (!missing.isEmpty())
        platform::showMessage(kCaption, levelling::UnplacedPointsMessage(missing, coordinateFile),
                              platform::DialogIcon::Warning);
}

// ---- Grid entry

void TFrameADNET::routeGridRight()
{
    levelling::LevellingCellEntry entry(*doc_, {});
    entry.RouteGridRight(doc_->Gridvongkhep);
}

void TFrameADNET::gridEnter(int index)
{
    const LevellingGrid g = LevellingGrid(index);
    GridModel& m = doc_->grid(g);
    // Enter in a grid can report a wrong entry through this callback, while the edit handler in
    // buildGrids and routeGridRight pass an empty one.
    levelling::LevellingCellEntry entry(
        *doc_, [](const QString& text) { platform::showError(levelling::kLevellingEntryCaption, text); });
    switch (g) {
    case LevellingGrid::FixedHeights: entry.KiemtraOCaodogoc(m); break;
    case LevellingGrid::Differences:
        // Both layouts use the same differences grid but need different checks, so the layout
        // decides which one handles Enter.
        if (doc_->settings.singleLine())
            entry.KiemtraOTuyendon(m);
        else
            entry.KiemtraOChenhcao(m);
        break;
    case LevellingGrid::Routes: entry.KiemtraOVongkhep(m); break;
    }
    // The check works on the model's current cell; the view is set to it afterwards so that the
    // cursor on screen follows.
    view(g)->setCurrentCell(m.col(), m.row());
}
