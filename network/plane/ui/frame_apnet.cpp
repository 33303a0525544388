/*
 * Binds the toolbar boxes and grids of the plane network page to one PlaneDocument, and runs,
 * opens, saves and draws that document. A user's change goes through readControls into the
 * document's settings, then where needed through ShowKieu, which asks the document for the
 * resulting view state and writes the settings back to the controls. So readControls has to come
 * before ShowKieu, or changes not yet read are overwritten. A run turns the settings and grids
 * into engine input and reports back through callbacks that may switch the document's positioning
 * or method. The ribbon's two toggles live in shell globals, which are kept equal to the
 * document's values.
 */
#include "network/plane/ui/frame_apnet.h"

#include "ui_frame_apnet.h"

#include "network/plane/cell_validation.h"
#include "network/plane/closure_routes.h"
#include "network/plane/network_diagram.h"
#include "network/plane/plane_file.h"
#include "network/plane/plane_foreign.h"
#include "network/plane/plane_older.h"
#include "network/plane/table_checks.h"
#include "network/plane/ui/form_caichinh.h"
#include "network/plane/ui/form_dat_chitieu_luoi_mb.h"
#include "network/plane/ui/form_tylebs.h"
#include "network/plane_engine/network_figure.h"
#include "network/plane_engine/run/plane_run.h"

#include "shell/core/dispatch.h"
#include "shell/services/file_readers.h"
#include "shell/services/page_frames.h"
#include "shell/services/page_tabs.h"
#include "shell/services/program_values.h"
#include "shell/services/ribbon_state.h"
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
#include "platform/grid/ui/grid_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTime>

using plane::Grid;
using plane::PlaneDocument;
using network_ui::kCaption;
using network_ui::qtFilters;
using network_ui::scaled;
using platform::GridModel;
using platform::GridView;

namespace {

// The order of the entries is part of the code: Open switches on the 1-based position of the
// chosen filter and openForeign takes the same numbers. Excel is 4, the RTF report 7 and the
// AutoCAD drawing 8, so an entry put in the middle needs both switches, and the presets in Open,
// changed with it.
const QString kOpenFilter = QStringLiteral(
    "Định dạng brelko version 2013 (*.mb)|*.mb|Định dạng brelko version 3.22 (*.mb)|*.mb|Định dạng số liệu bình sai "
    "Picknet, Apnet, Pronet (*.dat, *.sl)|*.dat; *.sl|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls|Định dạng "
    "DPSurvey (*.mb)|*.mb|Định dạng Geosoft (*.sl)|*.sl|Định dạng Microsoft Word RTF (*.rtf)|*.rtf|Bản vẽ AutoCAD "
    "(*.dwg, *.dxf)|*.dwg; *.dxf|Tất cả (*.*)|*.*");

network_ui::NetworkPageTraits planeTraits()
{
    network_ui::NetworkPageTraits p;
    p.page = shell::PagePlaneNet;
    // The addresses of the global frame pointers are handed over, not their present values, so a
    // frame created after this page can still be found through them.
    p.editor = &EditorFramePlaneNet;
    p.drawing = &DrawingFramePlaneNet;
    p.createDrawing = CreadFrameDrawBSMB;
    p.documentPattern = QStringLiteral("*.mb");
    p.changedQuestion = QStringLiteral("Số liệu bình sai mặt bằng có thay đổi, lưu thay đổi vào tệp tin %1?");
    p.buttonNames = {"ButtonBSMB", "ButtonKTMB", "ButtonTutaokhep"};
    p.runHint = QStringLiteral("(F9) Xử lý bình sai mặt bằng");
    p.designHint = QStringLiteral("(F9) Xử lý đánh giá độ chính xác lưới (thiết kế lưới MB)");
    p.checkHint = QStringLiteral("Kiểm tra số liệu mặt bằng");
    p.runStopHint = QStringLiteral("Dừng bình sai mặt bằng");
    p.checkStopHint = QStringLiteral("Dừng kiểm tra số liệu mặt bằng");
    p.stopImage = 1;
    // Page 4 is the closure-route grid, the last of the five tabs that buildGrids adds (0 to 4). A
    // change of the tab order there must be followed here and in ShowKieu.
    p.routesPage = p.lastGridPage = 4;
    return p;
}

QString comboText(const QComboBox* c) { return c->currentText(); }

// Selects the entry with exactly this text if the list has one. Otherwise an editable box keeps
// the text as typed, while a fixed list is left with nothing selected. With the angle list, 2.0"
// selects an entry, but 2.5" is not in the list and survives only in an editable box.
void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else
        c->setCurrentIndex(-1);
}

// What the closure check reads of the page: the fixed-point grid's columns
// and direction cells (column 4), and the heights grid's names and heights.
void fillClosureInputs(plane_engine::PlaneEngineSettings& s, const PlaneDocument& doc)
{
    const GridModel& fixed = doc.Gridtoadogoc;
    s.fixedGridColumns = fixed.columnCount();
    // The lists are emptied before they are filled, so calling this again on the same settings
    // does not append a second copy. Row 0 holds the headings; data row r lands at index r - 1,
    // and blank rows are kept as entries so that this relation holds.
    s.fixedGridDirections.clear();
    for (int r = 1; r < fixed.rowCount(); ++r)
        s.fixedGridDirections << fixed.cell(4, r);
    s.heightRows.clear();
    const GridModel& heights = doc.Griddocao;
    for (int r = 1; r < heights.rowCount(); ++r)
        s.heightRows.emplace_back(heights.cell(1, r), heights.cell(2, r));
}

} // namespace

// Red marks of the engine's checks on the page's grids and a-priori boxes.
class TFrameAPNET::Marks : public platform::CellMarks {
public:
    explicit Marks(TFrameAPNET* f) : f_(f) {}
    void markCell(int table, int row, int column) override
    {
        // A table number outside 0 to 5 is pulled to the nearest grid, so 7 marks the route grid's
        // number 5 or whichever grid has that value. The engine gives row before column, while the
        // grid calls take column first.
        const Grid g = Grid(std::clamp(table, 0, 5));
        f_->selectCell(g, column, row);
        f_->document().grid(g).setCellColor(column, row, platform::kGridRed);
    }
    void markBox(int box, const QString& text, bool focus) override
    {
        // Box numbers 0 to 3 stand for ComboBox2 to ComboBox5 in this order; other numbers are
        // ignored.
        QComboBox* boxes[] = {f_->ComboBox2, f_->ComboBox3, f_->ComboBox4, f_->ComboBox5};
        if (box < 0 || box > 3)
            return;
        QComboBox* c = boxes[box];
        // The red stays until the user picks or types in the box: the handlers set in
        // connectControls clear the style sheet.
        c->setStyleSheet(QStringLiteral("QComboBox { background: #ff0000; color: white; }"));
        // A null string means that the text is to be left alone. An empty string that is not null
        // does replace it.
        if (!text.isNull())
            setComboText(c, text);
        if (focus)
            c->setFocus();
    }

private:
    // Not owned: the frame makes this object in its constructor and passes itself in, so the
    // pointer is good as long as the marks are used only during the frame's life.
    TFrameAPNET* f_;
};

// The order of the steps matters. The document exists before buildGrids takes the addresses of its
// grids, setupBody runs before the form's widgets are read, and the lists are filled before
// showSettings selects entries in them by index. ShowKieu comes last of these because it uses both
// the grids and the controls.
TFrameAPNET::TFrameAPNET(QWidget* parent)
    : TNetworkFrame(QStringLiteral("FrameAPNET"), plane::kUnnamedDocument, planeTraits(), parent),
      ui_(new Ui::TFrameAPNET), doc_(new PlaneDocument), marks_(new Marks(this))
{
    setupBody(*ui_);

    ComboBox1 = ui_->ComboBox1, ComboBox2 = ui_->ComboBox2, ComboBox3 = ui_->ComboBox3, ComboBox4 = ui_->ComboBox4;
    ComboBox5 = ui_->ComboBox5, ComboBox6 = ui_->ComboBox6, ComboBox19 = ui_->ComboBox19, ComboBox20 = ui_->ComboBox20;
    CboBoxTSDV = ui_->CboBoxTSDV, CBoxLamtron = ui_->CBoxLamtron;
    Edit1 = ui_->Edit1, Edit15 = ui_->Edit15, Edit26 = ui_->Edit26, sEdit1 = ui_->sEdit1, sEdit2 = ui_->sEdit2;
    CheckBox1 = ui_->CheckBox1, CheckBox5 = ui_->CheckBox5, sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2;
    CBoxLuuMT = ui_->CBoxLuuMT;
    sRadioGroup1.attach(ui_->sRadioGroup1, this);
    RadioGroupBS.attach(ui_->RadioGroupBS, this);
    RadioGroupTK.attach(ui_->RadioGroupTK, this);
    RadioGroup1.attach(ui_->RadioGroup1, this);
    RadioGroup3.attach(ui_->RadioGroup3, this);
    RadioGroup9.attach(ui_->RadioGroup9, this);
    RadioGroup32.attach(ui_->RadioGroup32, this);
    RadioGroup4.attach(ui_->RadioGroup4, this);
    RadioGroup12.attach(ui_->RadioGroup12, this);
    RadioGroup10.attach(ui_->RadioGroup10, this);

    buildGrids();
    fillCombos();
    restoreRunButtons();
    showSettings();
    connectControls();
    ShowKieu();
    // Filling the page is no edit by the user, so the new document starts as unchanged.
    doc_->SetModified(false);
    EnsurePlaneForms(this);
    // The a-priori boxes take a row of their own when the page is narrow (a
    // small screen, a large scale): the page then needs no sideways scrolling.
    if (auto* bar = ui_->ToolBar->layout(); bar && ui_->ToolBarRow2) {
        wrappedRow_ = new QHBoxLayout;
        wrappedRow_->setSpacing(ui_->ToolBarRow2->spacing());
        // The cast is not checked at run time: the form has to keep giving ToolBar a box layout.
        static_cast<QBoxLayout*>(bar)->addLayout(wrappedRow_);
    }
    // The frame learns through its eventFilter when the toolbar is shown; only then is the window
    // around the page known and the row's width worth measuring.
    ui_->ToolBar->installEventFilter(this);
    // the project's name stands whole, the usual one at least
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(plane::kDefaultProjectName) + 12);
    ui_->ToolBarRow1->setStretchFactor(Edit1, 1);
}

// The second row's last boxes move to a third row while the row is wider
// than the page, and back when it is not.
void TFrameAPNET::wrapToolBar()
{
    // Null when the form has no toolbar layout or no second row; the boxes then stay where they
    // are.
    if (!wrappedRow_)
        return;
    QWidget* const moving[] = {ui_->Label5, ui_->ComboBox5, ui_->LabelTSDV, ui_->CboBoxTSDV};
    // what the window shows of the page: the page less its margins
    const QWidget* shown = window() == this ? static_cast<const QWidget*>(this) : window();
    const int available = std::min(shown->width(), width()) - 16;
    const bool wrapped = wrappedRow_->count() > 0;
    // The row is measured as if the four widgets were still in it, so both states are compared by
    // about the same width and the layout does not flip back and forth. Say 800 is available and
    // the full row needs 900: it wraps, the row shrinks to 600, and the next call adds 276 for the
    // widgets and 4 x 6 for spacing, gets 900 again and leaves things alone.
    int rowWidth = ui_->ToolBarRow2->minimumSize().width();
    if (wrapped)
        for (QWidget* w : moving)
            rowWidth += w->minimumSizeHint().width() + ui_->ToolBarRow2->spacing();
    const bool wrap = rowWidth > available;
    if (wrap == wrapped)
        return;
    // The widgets move one by one from left to right. On the way back each is inserted just before
    // the last item of the row, so it lands after the one moved before it and the order is kept.
    for (QWidget* w : moving) {
        if (wrap) {
            ui_->ToolBarRow2->removeWidget(w);
            wrappedRow_->addWidget(w);
        } else {
            wrappedRow_->removeWidget(w);
            // back before the row's closing spacer
            ui_->ToolBarRow2->insertWidget(ui_->ToolBarRow2->count() - 1, w);
        }
    }
    // The stretch pushes the wrapped boxes to the left. When they have gone back it is the only
    // item left, at index 0. takeAt gives up its ownership, hence the delete. It must not stay
    // behind, because a count above zero is what marks the row as wrapped.
    if (wrap)
        wrappedRow_->addStretch(1);
    else if (QLayoutItem* stretch = wrappedRow_->takeAt(0))
        delete stretch;
}

// Defined here, where Marks and the form's class are complete types, as smart pointers to them
// need when they destroy what they hold.
TFrameAPNET::~TFrameAPNET() = default;

// Gives null when there is no plane page or when the global holds another type of frame, so
// callers have to test the result.
TFrameAPNET* PlaneFrame() { return dynamic_cast<TFrameAPNET*>(FrameAPNET); }

void TFrameAPNET::buildGrids()
{
    // Each view gets the address of a grid model inside the document. The document is therefore
    // refilled in place on opening; putting another object into doc_ would leave the views with
    // the old addresses.
    const auto make = [&](Grid g, const char* name, QWidget* parent) {
        GridView* v = makeGrid(int(g), &doc_->grid(g), name, parent);
        // The grid's number is captured by value, since the connection lives on long after this
        // call of the lambda has returned.
        connect(v, &GridView::cellEdited, this, [this, g](int c, int r) { cellEdited(g, c, r); });
        return v;
    };
    splitter0_ = new QSplitter(Qt::Horizontal);
    Gridtoadogoc = make(Grid::Toadogoc, "Gridtoadogoc", splitter0_);
    Griddocao = make(Grid::Docao, "Griddocao", splitter0_);
    splitter0_->addWidget(Gridtoadogoc);
    splitter0_->addWidget(Griddocao);
    // With factors 3 and 1, the coordinates take about three quarters of the width and the heights
    // one quarter.
    splitter0_->setStretchFactor(0, 3);
    splitter0_->setStretchFactor(1, 1);
    tabs()->addTab(splitter0_, QStringLiteral("Tọa độ gốc"));
    // No parent is given for the single grids, because addTab puts the widget under the tab widget
    // itself.
    Gridgoc = make(Grid::Goc, "Gridgoc", nullptr);
    tabs()->addTab(Gridgoc, QStringLiteral("Góc đo"));
    Gridcanh = make(Grid::Canh, "Gridcanh", nullptr);
    tabs()->addTab(Gridcanh, QStringLiteral("Cạnh đo"));
    Gridpv = make(Grid::Pv, "Gridpv", nullptr);
    tabs()->addTab(Gridpv, QStringLiteral("Phương vị đo"));
    Gridvongkhep = make(Grid::Vongkhep, "Gridvongkhep", nullptr);
    Gridvongkhep->setDefaultColumnWidth(scaled(80));
    tabs()->addTab(Gridvongkhep, QStringLiteral("Tuyến kiểm tra khép"));
}

void TFrameAPNET::fillCombos()
{
    // For this box, and for ComboBox6, ComboBox19, ComboBox20, CboBoxTSDV and CBoxLamtron, the
    // settings hold the index. Reordering their entries would change the meaning of the stored
    // numbers. ComboBox2 to ComboBox5 are stored as text instead.
    ComboBox1->addItems({QStringLiteral("Định dạng chung"), QStringLiteral("Định dạng tuyến đơn")});
    QStringList angles, lengths;
    for (int k = 1; k <= 9; ++k)
        angles << QStringLiteral("0.%1\"").arg(k), lengths << QStringLiteral("0.%1mm").arg(k);
    // One loop fills both lists: after the tenths, the angles run from 1.0" to 120.0" and the
    // lengths from 1mm to 150mm, which makes 129 and 159 entries. Whole angles are written with .0
    // and whole lengths without; setComboText finds an entry only by that exact spelling.
    for (int k = 1; k <= 150; ++k) {
        if (k <= 120)
            angles << QStringLiteral("%1.0\"").arg(k);
        lengths << QStringLiteral("%1mm").arg(k);
    }
    for (QComboBox* c : {ComboBox2, ComboBox5})
        c->addItems(angles);
    for (QComboBox* c : {ComboBox3, ComboBox4})
        c->addItems(lengths);
    ComboBox6->addItems({QStringLiteral("   a + b. ppm"), QStringLiteral("   sqrt(a.a + b.b.ppm) ")});
    // The index is the number of decimals in the pattern, from 0 to 3 here and from 0 to 4 in the
    // next list.
    ComboBox19->addItems({QStringLiteral("0(\")"), QStringLiteral("0.0(\")"), QStringLiteral("0.00(\")"),
                          QStringLiteral("0.000(\")")});
    ComboBox20->addItems({QStringLiteral("0m"), QStringLiteral("0.0m"), QStringLiteral("0.00m"), QStringLiteral("0.000m"),
                          QStringLiteral("0.0000m")});
    CboBoxTSDV->addItems({QStringLiteral("1"), QStringLiteral("Mb")});
    CBoxLamtron->addItems({QStringLiteral("đ.vị"), QStringLiteral("chục"), QStringLiteral("trăm"), QStringLiteral("nghìn")});
}

// ---- Settings between the controls and the document

void TFrameAPNET::showSettings()
{
    // The counterpart of readControls. A setting that is read there but not shown here would be
    // overwritten by whatever the control held before, as soon as the user touches another
    // control.
    syncing_ = true;
    const plane::PlaneSettings& s = doc_->settings;
    ComboBox1->setCurrentIndex(s.ComboBox1);
    // The selection handlers do not run while the document is shown.
    const std::pair<plane_ui::RadioGroup*, int> groups[] = {
        {&sRadioGroup1, s.sRadioGroup1}, {&RadioGroupBS, s.RadioGroupBS}, {&RadioGroupTK, s.RadioGroupTK},
        {&RadioGroup1, s.RadioGroup1},   {&RadioGroup3, s.RadioGroup3},   {&RadioGroup9, s.RadioGroup9},
        {&RadioGroup32, s.RadioGroup32}, {&RadioGroup4, s.RadioGroup4},   {&RadioGroup12, s.RadioGroup12},
        {&RadioGroup10, s.RadioGroup10}};
    for (const auto& [g, v] : groups)
        g->showItemIndex(v);
    Edit26->setText(s.Edit26);
    Edit15->setText(s.Edit15);
    Edit1->setText(s.Edit1);
    // a name longer than its box shows from its start
    Edit1->setCursorPosition(0);
    sEdit1->setText(s.sEdit1);
    sEdit2->setText(s.sEdit2);
    ComboBox19->setCurrentIndex(s.ComboBox19);
    ComboBox20->setCurrentIndex(s.ComboBox20);
    CBoxLamtron->setCurrentIndex(s.CBoxLamtron);
    ComboBox6->setCurrentIndex(s.ComboBox6);
    CboBoxTSDV->setCurrentIndex(s.CboBoxTSDV);
    // These four go by text and not by index, so that a value typed by hand, which is in no list,
    // comes back as it was.
    setComboText(ComboBox2, s.ComboBox2);
    setComboText(ComboBox3, s.ComboBox3);
    setComboText(ComboBox4, s.ComboBox4);
    setComboText(ComboBox5, s.ComboBox5);
    CheckBox1->setChecked(s.CheckBox1);
    CheckBox5->setChecked(s.CheckBox5);
    sCheckBox1->setChecked(s.sCheckBox1);
    sCheckBox2->setChecked(s.sCheckBox2);
    CBoxLuuMT->setChecked(s.CBoxLuuMT);
    syncing_ = false;
}

// Copies the whole page into the settings, whichever control was changed. Code that changes one of
// these settings directly must show it, through showSettings or ShowKieu, before the next call, or
// the old value in the control wins. The two ribbon choices, sButton26 and sButton27, are not
// touched here.
void TFrameAPNET::readControls()
{
    plane::PlaneSettings& s = doc_->settings;
    s.ComboBox1 = ComboBox1->currentIndex();
    s.sRadioGroup1 = sRadioGroup1.ItemIndex();
    s.RadioGroupBS = RadioGroupBS.ItemIndex();
    s.RadioGroupTK = RadioGroupTK.ItemIndex();
    s.RadioGroup1 = RadioGroup1.ItemIndex();
    s.RadioGroup3 = RadioGroup3.ItemIndex();
    s.RadioGroup9 = RadioGroup9.ItemIndex();
    s.RadioGroup32 = RadioGroup32.ItemIndex();
    s.RadioGroup4 = RadioGroup4.ItemIndex();
    s.RadioGroup12 = RadioGroup12.ItemIndex();
    s.RadioGroup10 = RadioGroup10.ItemIndex();
    s.Edit26 = Edit26->text();
    s.Edit15 = Edit15->text();
    s.Edit1 = Edit1->text();
    s.sEdit1 = sEdit1->text();
    s.sEdit2 = sEdit2->text();
    s.ComboBox19 = ComboBox19->currentIndex();
    s.ComboBox20 = ComboBox20->currentIndex();
    s.CBoxLamtron = CBoxLamtron->currentIndex();
    s.ComboBox6 = ComboBox6->currentIndex();
    s.CboBoxTSDV = CboBoxTSDV->currentIndex();
    s.ComboBox2 = comboText(ComboBox2);
    s.ComboBox3 = comboText(ComboBox3);
    s.ComboBox4 = comboText(ComboBox4);
    s.ComboBox5 = comboText(ComboBox5);
    s.CheckBox1 = CheckBox1->isChecked();
    s.CheckBox5 = CheckBox5->isChecked();
    s.sCheckBox1 = sCheckBox1->isChecked();
    s.sCheckBox2 = sCheckBox2->isChecked();
    s.CBoxLuuMT = CBoxLuuMT->isChecked();
}

// The signals used for boxes, lines and check boxes are activated, textEdited and clicked, which
// Qt sends for the user's actions and not when code sets a value. That lets ShowKieu write the
// settings back to the controls from inside a handler without starting the handlers again.
void TFrameAPNET::connectControls()
{
    // Handlers of the user's changes; the settings follow every change.
    connect(ComboBox1, &QComboBox::activated, this, [this] { readControls(); ShowKieu(); });
    sRadioGroup1.onClick = [this] {
        readControls();
        // On entering design, existing observations decide the basis: when both tested cells of
        // the angle grid, or both of the side grid, are filled, the design goes by angles and
        // sides. One filled cell is not enough. The choice is set before ShowKieu, which carries
        // it to the ribbon.
        if (doc_->settings.design()) {
            const GridModel& g = doc_->Gridgoc;
            const GridModel& c = doc_->Gridcanh;
            if ((!plane::Cleaned(g, 1, 4).isEmpty() && !plane::Cleaned(g, 2, 4).isEmpty()) ||
                (!plane::Cleaned(c, 1, 3).isEmpty() && !plane::Cleaned(c, 2, 3).isEmpty()))
                doc_->settings.sButton27 = plane::kDesignByAnglesAndSides;
        }
        ShowKieu();
    };
    RadioGroupBS.onClick = [this] { readControls(); ShowKieu(); };
    RadioGroupTK.onClick = [this] { readControls(); ShowKieu(); };
    RadioGroup1.onClick = [this] {
        readControls();
        const plane::PlaneSettings& s = doc_->settings;
        // Index 1 does not go with a design or with RadioGroupBS at 1. When both conditions hold,
        // the design message is the one shown.
        if (s.RadioGroup1 == 1 && (s.design() || s.RadioGroupBS == 1))
            platform::showError(plane::kPlaneCaption, s.design() ? QStringLiteral("Thiết kế lưới không tính cạnh nghiêng")
                                                                 : QStringLiteral("Bình sai lưới tự do không tính cạnh nghiêng"));
        ShowKieu();
    };
    // The mirroring comes after ShowKieu, so it works from the settings as ShowKieu leaves them.
    RadioGroup3.onClick = [this] { readControls(); ShowKieu(); MirrorReductionChoices(*doc_); };
    RadioGroup9.onClick = [this] { readControls(); ShowKieu(); MirrorReductionChoices(*doc_); };
    for (auto* g : {&RadioGroup32, &RadioGroup4, &RadioGroup12})
        g->onClick = [this] { readControls(); MirrorReductionChoices(*doc_); };
    RadioGroup10.onClick = [this] { readControls(); };
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox19, ComboBox20, CboBoxTSDV, CBoxLamtron}) {
        connect(c, &QComboBox::activated, this, [this, c] {
            c->setStyleSheet(QString());
            readControls();
        });
        // Only an editable box has a line edit. Typing does not send activated, so without this
        // second connection a typed value would not reach the settings and a red mark would stay.
        if (c->lineEdit())
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] {
                c->setStyleSheet(QString());
                readControls();
            });
    }
    for (QLineEdit* e : {Edit26, Edit15, sEdit1, sEdit2, Edit1})
        connect(e, &QLineEdit::textEdited, this, [this] { readControls(); });
    // A click on the project name empties it while it holds the default.
    Edit1->installEventFilter(this);
    for (QCheckBox* b : {CheckBox1, CheckBox5, sCheckBox1, sCheckBox2, CBoxLuuMT})
        connect(b, &QCheckBox::clicked, this, [this] { readControls(); });
    // Connected after buildGrids has added the tabs, since adding the first tab already sends
    // currentChanged.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int page) { showPage(page); });
}

// Brings the whole page into line with the document's settings. It reads nothing from the
// controls, so a caller reacting to the user calls readControls first.
void TFrameAPNET::ShowKieu()
{
    showTogglesOnRibbon();
    const plane::PlaneViewState v = doc_->ShowKieu();
    const plane::PlaneSettings& s = doc_->settings;
    // Comes after the document's own ShowKieu, so that any setting it adjusted is seen in the
    // controls too.
    showSettings();
    // The two groups exclude each other: one belongs to an adjustment, the other to a design.
    RadioGroupBS.box()->setVisible(!s.design());
    RadioGroupTK.box()->setVisible(s.design());
    sCheckBox2->setVisible(v.sCheckBox2Visible);
    CBoxLuuMT->setVisible(v.CBoxLuuMTVisible);
    sCheckBox1->setVisible(v.sCheckBox1Visible);
    tabs()->setTabText(0, v.tab0Caption);
    tabs()->setTabText(1, v.tab1Caption);
    // Sides, azimuths and closure routes are shown or hidden together. Tabs 0 and 1 always stay
    // and only change their captions.
    for (int t = 2; t <= 4; ++t)
        tabs()->setTabVisible(t, v.observationTabsVisible);
    RadioGroup9.setEnabled(v.heightChoicesEnabled);
    RadioGroup32.setEnabled(v.RadioGroup32Enabled);
    Edit26->setEnabled(v.Edit26Enabled);
    Edit15->setEnabled(v.Edit15Enabled);
    Griddocao->setVisible(v.heightsGridVisible);
    showRunCaption(v.runCaption);
    // These controls are searched by object name in the window around the page, and one that is
    // not found is skipped. While the page stands in no other window, window() is the page itself.
    if (QWidget* w = window()) {
        if (auto* b = w->findChild<QWidget*>(QStringLiteral("sButton27")))
            b->setEnabled(v.sButton27Enabled);
        for (const char* n : {"sButton26", "Edit19", "sLabel1", "sLabel5"})
            if (auto* c = w->findChild<QWidget*>(QString::fromLatin1(n)))
                c->setEnabled(v.freeControlsEnabled);
    }
    sizeNoteColumns();
    pushRibbon();
}

// The last column of the four data grids is the note column: it gets a width of 400 before scaling
// when its heading is the fault heading, and 100 otherwise. The result depends on the present
// headings and column count, so this has to run again after either changes.
void TFrameAPNET::sizeNoteColumns()
{
    for (Grid g : {Grid::Toadogoc, Grid::Goc, Grid::Canh, Grid::Pv}) {
        GridModel& m = doc_->grid(g);
        view(g)->setColumnWidth(m.columnCount() - 1, scaled(plane::HeaderOf(m, m.columnCount() - 1) == plane::kFaultHeader ? 400 : 100));
    }
    const int base = FindGridColumn(doc_->Gridtoadogoc, plane::kBaseHeader);
    // Column 0 holds no base column, so zero and below both count as not found.
    if (base > 0)
        Gridtoadogoc->setColumnWidth(base, scaled(70));
    for (Grid g : {Grid::Toadogoc, Grid::Goc, Grid::Canh, Grid::Pv, Grid::Vongkhep, Grid::Docao})
        view(g)->setColumnWidth(0, scaled(45));
}

// Gives the table checks their way back to the page. The callbacks hold a pointer to this frame,
// so the returned view must not be used after the frame is gone.
plane::CheckView TFrameAPNET::fieldBookView()
{
    plane::CheckView view;
    view.select = [this](Grid g, int c, int r) { selectCell(g, c, r); };
    view.tableFailed = [this](Grid g) { tableFailed(g); };
    return view;
}

void TFrameAPNET::selectCell(Grid g, int col, int row)
{
    showCell(plane::PageOf(g), int(g), col, row);
}

void TFrameAPNET::tableFailed(Grid g)
{
    // The widths come first, because a failed check can leave the fault heading in the last
    // column, which then needs the wide setting. After that the cell the check left as current in
    // the grid model is shown, and the run buttons are put back.
    sizeNoteColumns();
    selectCell(g, doc_->grid(g).col(), doc_->grid(g).row());
    restoreRunButtons();
}

// ---- Runs

void TFrameAPNET::runComputation(bool checkOnly)
{
    readControls();
    // An error file left by an earlier run of the same document is removed first, so it cannot be
    // taken for a result of this one. For net.mb this is net.err.
    const QString err = ReplaceFileExt(doc_->FileName, u".err");
    if (QFileInfo::exists(err))
        QFile::remove(err);
    // With no fixed points entered there is nothing to compute, and the command ends without a
    // message.
    if (GridIsEmpty(doc_->Gridtoadogoc))
        return;
    // The settings first: a box that holds no number ends the command.
    plane_engine::PlaneEngineSettings settings = plane::SettingBsMb(doc_->settings, doc_->FileName);
    // The lambda uses the locals of this method by reference, settings among them, so it has to
    // finish before runComputation returns.
    runGuarded(checkOnly ? 1 : 0, [&] {
        ComputationStartTime = QTime::currentTime();
        plane::TableChecks checks(*doc_, fieldBookView());
        plane_engine::run::PlaneNetworkTables tables;
        checks.Docsolieu(tables);
        // The settings were built before Docsolieu read the grids. If the document's reduction
        // choice differs now, they are out of date and are built anew. This must come before the
        // next steps, whose additions to the old settings would be lost.
        if (settings.distanceReduction != plane_engine::DistanceReduction(doc_->settings.RadioGroup3)) {
            // One fixed point and one azimuth: no reductions, on the page too.
            settings = plane::SettingBsMb(doc_->settings, doc_->FileName);
            showSettings();
        }
        ApplyCriteria(settings);
        settings.checkOnlyRun = checkOnly;
        fillClosureInputs(settings, *doc_);
        plane_engine::PlaneEngineHost host;
        host.window = pageHost(marks_.get());
        // Assigned only when the criteria, the check-only flag and the closure inputs are all in.
        host.settings = settings;
        // A network of one fixed point and one azimuth is located by the
        // azimuth: the page's button and fixed-point grid follow.
        host.locationSwitchedToDirection = [this] {
            // The global is set first because ToggleDinhvi takes the new positioning from it.
            // ShowKieu then finds the global and the document already equal and may have nothing
            // to tell the ribbon, which is why it is notified separately below.
            PlaneNetPositioning = shell::PlanePositioning::ByDirection;
            ToggleDinhvi();
            // A direction the user has entered for the first point is kept; only a blank cell
            // becomes 0.
            if (doc_->Gridtoadogoc.cell(4, 1).trimmed().isEmpty())
                doc_->Gridtoadogoc.setCell(4, 1, QStringLiteral("0"));
            shell::notifyRibbonStateChanged();
        };
        host.runStopped = [this] { restoreRunButtons(); };
        host.setMethodFree = [this](plane_engine::PlaneTask task) {
            network_ui::setMethodFree(doc_->settings, task == plane_engine::PlaneTask::Design);
            ShowKieu();
        };
        // Declared before the run object, and so destroyed after it: the steps plugged into the
        // host can use the results for the whole run.
        plane_engine::run::PlaneRunResults results;
        plane_engine::run::PlugPlaneRunSteps(host, results);
        host.writeNetworkDrawingData = [](plane_engine::PlaneRun& run, const QString& dataFile) {
            QString error;
            // A figure that cannot be written is reported, and the callback then returns normally,
            // without throwing an exception of its own.
            if (!plane_engine::WriteNetworkDrawingData(plane_engine::FigureOfRun(run.data, run.state), dataFile, &error))
                run.showErrorBox(plane_engine::kPlaneCaption, error);
        };
        plane_engine::PlaneRun run(host);
        try {
            plane_engine::run::RunPlaneNetwork(run, tables);
        } catch (const plane_engine::PlaneRunStopped& e) {
            // The engine's own exception is replaced by the platform's error with the same
            // message, so it does not leave the lambda as an engine type.
            platform::fail(e.message());
        }
        // A check alone does not touch this time, which belongs to the last adjustment or design.
        if (!checkOnly)
            PlaneRunEndTime = QTime::currentTime();
    });
}

void TFrameAPNET::searchRoutes(const plane::RouteSearchHost& host) { plane::Tutaotuyenkhep(*doc_, host); }

// The ribbon's toggles: the shell flips its state first; the page follows it.
void TFrameAPNET::ToggleDinhvi()
{
    readControls();
    // The value is taken from the global and not flipped here, so a second call changes nothing.
    // It has to be stored before ShowKieu: showTogglesOnRibbon would otherwise set the global back
    // to the document's old choice.
    doc_->settings.sButton26 = PlaneNetPositioning == shell::PlanePositioning::ByDirection ? plane::kByDirection : plane::kByPosition;
    ShowKieu();
}

void TFrameAPNET::ToggleThietke()
{
    // Works like ToggleDinhvi, for the design basis: the page is read first, the document then
    // follows the global, and ShowKieu shows the result.
    readControls();
    doc_->settings.sButton27 = PlaneNetDesignInput == shell::PlaneDesignInput::ByAnglesAndSides ? plane::kDesignByAnglesAndSides
                                                                                               : plane::kDesignByCoordinates;
    ShowKieu();
}

// The document's positioning and design basis are what the ribbon shows.
void TFrameAPNET::showTogglesOnRibbon()
{
    const auto positioning = doc_->settings.sButton26 == plane::kByDirection ? shell::PlanePositioning::ByDirection
                                                                               : shell::PlanePositioning::ByPointPosition;
    const auto design = doc_->settings.sButton27 == plane::kDesignByAnglesAndSides ? shell::PlaneDesignInput::ByAnglesAndSides
                                                                                     : shell::PlaneDesignInput::ByCoordinates;
    // The shell is told only of a real change, and after both globals are set, so whoever is
    // notified already reads the new pair.
    if (positioning != PlaneNetPositioning || design != PlaneNetDesignInput) {
        PlaneNetPositioning = positioning;
        PlaneNetDesignInput = design;
        shell::notifyRibbonStateChanged();
    }
}

// ---- Document commands

std::array<int, 3> TFrameAPNET::currentKind() const
{
    // Layout, mode and method, in the order in which resetDocument takes them.
    const plane::PlaneSettings& s = doc_->settings;
    return {s.ComboBox1, s.sRadioGroup1, s.method()};
}

void TFrameAPNET::resetDocument(int layout, int mode, int method)
{
    // The name is reset as well, so a caller that wants another name sets it after the reset.
    doc_->TaoMoiKieu(layout, mode, method);
    doc_->FileName = plane::kUnnamedDocument;
}

void TFrameAPNET::readerCannotRead(const QString& what)
{
    platform::showMessage(kCaption, QStringLiteral("Chương trình chưa đọc được định dạng: ") + what,
                          platform::DialogIcon::Warning);
}

// Opens a file in the program's own layouts. A missing file gives false without a message. A file
// in the older layout is passed on to openForeign as kind 2, whichever filter the user had chosen.
// Other failures are explained to the user. The page is refreshed only after a successful load.
bool TFrameAPNET::OpenDocument(const QString& path)
{
    foreignSource_.clear();
    const plane::LoadResult r = plane::LoadFile(*doc_, path);
    if (r == plane::LoadResult::Missing)
        return false;
    if (r == plane::LoadResult::OlderLayout)
        return openForeign(2, path);
    if (r != plane::LoadResult::Loaded) {
        platform::showMessage(kCaption, plane::NotReadMessage(r, path), platform::DialogIcon::Warning);
        return false;
    }
    afterOpen();
    return true;
}

void TFrameAPNET::afterOpen()
{
    // The document is shown before the coordinate check, and a second time only when that check
    // returns true.
    showDocument();
    // A first known point outside the projection's range: local coordinates,
    // not reduced.
    if (plane::LocalCoordinatesCheck(*doc_))
        ShowKieu();
}

void TFrameAPNET::Open()
{
    if (running_)
        return;
    // A preset above zero decides the filter offered first. Without one it is 7 with an active
    // editor frame, 8 with an active drawing frame, and otherwise 1.
    const FileChoice c =
        chooseFileToOpen(kOpenFilter, openFilterPreset_ > 0 ? openFilterPreset_ : ActiveEditorFrame ? 7 : ActiveDrawingFrame ? 8 : 1);
    if (c.path.isEmpty())
        return;
    // A coordinate list is no network: it goes to the network data builder,
    // as the dispatcher hands it over while this page is in front.
    if (c.filterIndex != 7 && c.filterIndex != 8 && shell::upperExtension(c.path) == QStringLiteral(".XYH")
        && shell::callFileReader(shell::FileReader::TinhnguocBSMB_LoadFile, c.path, QStringLiteral(".XYH")))
        return;
    doc_->OpenIP = 0;
    switch (c.filterIndex) {
    case 7:
        openReportFile(c.path);
        doc_->SetModified(false);
        return;
    case 8:
        openDrawingFile(c.path);
        doc_->SetModified(false);
        return;
    case 1:
        // The question about unsaved data comes before the reader replaces what the document
        // holds.
        CheckFileSave();
        if (!OpenDocument(c.path))
            return;
        return;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        askAndOpenForeign(c.filterIndex, c.path);
        return;
    default:
        CheckFileSave();
        // Under the filter for all files the name decides: .xls in any letter case goes to the
        // Excel reader as kind 4, and everything else to OpenDocument, which recognises the older
        // layout by itself.
        if (c.path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
            openForeign(4, c.path);
        else
            OpenDocument(c.path);
        return;
    }
}

// The kinds 2 to 6 are the positions in kOpenFilter. A true result means that the document was
// filled and shown; a missing file is refused before anything changes.
bool TFrameAPNET::openForeign(int filterIndex, const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // What the older layout's reader would refuse is refused before the
    // document changes.
    if (filterIndex == 2) {
        const plane::OlderReadResult probe = plane::CheckFileOld(path);
        if (probe.compressed || probe.notNetwork) {
            platform::showMessage(kCaption,
                                  probe.compressed ? plane::CompressedDocumentMessage(path) : plane::NotNetworkMessage(path),
                                  platform::DialogIcon::Warning);
            return false;
        }
    }
    // Every reader fills a new document of the current kind; the caller has
    // asked about unsaved data already.
    doc_->SetModified(false);
    NewCurent();
    doc_->FileName = ReplaceFileExt(path, u".mb");
    // The older layout is saved back in its own layout; a file that already
    // has the name of a document read from another program's file (that
    // file itself, as for a DPSurvey ".mb", or another one) is not written
    // over unasked.
    foreignSource_ = filterIndex >= 3 && QFileInfo::exists(doc_->FileName) ? doc_->FileName : QString();
    switch (filterIndex) {
    case 2: {
        const plane::OlderReadResult r = plane::LoadFileOld(*doc_, path);
        // The file is read again here, after the probe, so the refusal is tested again. The
        // document has been renewed by now, and it goes back to the unnamed state so as not to
        // carry the refused file's name.
        if (r.compressed || r.notNetwork) {
            platform::showMessage(kCaption,
                                  r.compressed ? plane::CompressedDocumentMessage(path) : plane::NotNetworkMessage(path),
                                  platform::DialogIcon::Warning);
            doc_->FileName = plane::kUnnamedDocument;
            return false;
        }
        break;
    }
    case 3: {
        const QString ext = QFileInfo(path).suffix().toUpper();
        plane::LoadFilePickNet(*doc_, path);
        (void)ext;
        break;
    }
    case 4: {
        QString error;
        if (!plane::LoadFileXLS(*doc_, path, &error)) {
            platform::showError(kCaption, error);
            return false;
        }
        break;
    }
    case 5:
        plane::LoadFileDPSurvey(*doc_, path);
        break;
    case 6:
        plane::LoadFileGeoSoft(*doc_, path);
        break;
    default:
        return false;
    }
    afterOpen();
    return true;
}

// OpenIP chooses the layout: 1 writes version 3.22, anything else the 2013 layout. SaveAS sets it
// from the chosen filter, so later saves stay in the same layout. A failed write is shown to the
// user and gives false.
bool TFrameAPNET::writeDocument(const QString& target)
{
    QString error;
    const bool ok = doc_->OpenIP == 1 ? plane::SaveFile322(*doc_, target, &error) : plane::SaveFile(*doc_, target, &error);
    if (!ok)
        showWriteError(target, error, true);
    return ok;
}

void TFrameAPNET::SaveAS()
{
    if (running_)
        return;
    // Read first, because both the filters offered and the data written depend on the settings.
    readControls();
    const bool design = doc_->settings.design();
    QString filter = QStringLiteral(
        "Định dạng brelko version 2013 (*.mb)|*.mb|Định dạng brelko version 3.22 (*.mb)|*.mb|Định dạng PICNET(*.dat)|*.dat|"
        "Định dạng APNET(*.sl)|*.sl|");
    if (!design)
        filter += doc_->settings.singleTraverse() ? QStringLiteral("Định dạng chung version 2013(*.mb)|*.mb|")
                                                  : QStringLiteral("Định dạng DPSUVEY(*.mb)|*.mb|");
    filter += QStringLiteral("Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    const FileChoice c = chooseFileToSave(filter);
    if (c.path.isEmpty())
        return;
    // The filters: 2013, 3.22, PICNET, APNET, then (not in design) DPSurvey or
    // the general layout, then Excel.
    const int count = int(qtFilters(filter).size());
    // Excel is always last, but its position varies. In a design there are 5 filters, so position
    // 5 becomes kind 6. Otherwise there are 6, position 5 stays kind 5 and position 6 is Excel.
    const int kind = c.filterIndex == count ? 6 : c.filterIndex;
    // Kinds count from 1, so index 0 is only a filler. The extension is forced to fit the kind,
    // whatever the user typed.
    const QString exts[] = {QString(), QStringLiteral(".mb"), QStringLiteral(".mb"), QStringLiteral(".dat"),
                            QStringLiteral(".sl"), QStringLiteral(".mb"), QStringLiteral(".xls")};
    doc_->OpenIP = kind == 2 ? 1 : 0;
    const QString target = ReplaceFileExt(c.path, exts[std::clamp(kind, 1, 6)]);
    if (!mayOverwrite(target))
        return;
    QString error;
    bool ok = false;
    switch (kind) {
    case 2:
        ok = plane::SaveFile322(*doc_, target, &error);
        break;
    case 3:
    case 4:
        ok = plane::SavePickNet(*doc_, target, kind == 3 ? plane::ForeignFormat::PickNet : plane::ForeignFormat::ApNet,
                                &error);
        break;
    case 5:
        // The same test chose the filter text above; the two must agree, or the file would not be
        // in the layout the user picked.
        ok = doc_->settings.singleTraverse() ? plane::SaveFileC(*doc_, target, &error)
                                             : plane::SaveFileDPS(*doc_, target, &error);
        break;
    case 6:
        ok = plane::SaveXLS(*doc_, target, &error);
        break;
    default:
        ok = plane::SaveFile(*doc_, target, &error);
        break;
    }
    // A failed write leaves the document's name, title and changed state as they were.
    if (!ok) {
        showWriteError(target, error, true);
        return;
    }
    // A foreign or general-layout copy leaves the document under its ".mb" name.
    if (kind == 1 || kind == 2) {
        foreignSource_.clear();
        doc_->FileName = target;
        setTitle(target);
        doc_->SetModified(false);
        return;
    }
    // A copy in another program's layout is no save of this document: it
    // takes the copy's name, but the close question still asks.
    if (kind == 3 || kind == 4 || kind == 6) {
        // A copy net.sl gives the document the name net.mb. If that is a new name for the document
        // and such a file already exists, it is remembered in foreignSource_, as openForeign does.
        const QString named = ReplaceFileExt(target, u".mb");
        if (named != doc_->FileName && QFileInfo::exists(named))
            foreignSource_ = named;
        doc_->FileName = named;
        setTitle(doc_->FileName);
    }
}

// ---- The network drawing

void TFrameAPNET::drawFigure(const plane_engine::NetworkFigure& figure, const QString& drawingName)
{
    platform::DrawingTab* tab = shell::drawingTabOf(shell::PagePlaneNet);
    if (!tab)
        return;
    // The options are asked for before the drawing is opened, so a dialog box without a valid
    // number leaves no empty drawing behind. RunDrawingOptions has told the user by then.
    plane::DiagramOptions options;
    if (!RunDrawingOptions(figure, &options))
        return;
    platform::cad::CadDocument* drawing = tab->openDrawing(drawingName);
    if (!drawing)
        return;
    QString error;
    if (!plane::DrawNetworkDiagram(*drawing, figure, options, &error)) {
        platform::showError(plane::kPlaneCaption, error);
        return;
    }
    tab->drawingChanged(true);
    // The new figure is a drawing not saved yet.
    drawing->setModified(true);
    // The tab is looked up by the frame's parent widget, since that is the page the tab widget
    // holds, not the frame itself.
    if (DrawingFramePlaneNet)
        tabs()->setCurrentIndex(tabs()->indexOf(DrawingFramePlaneNet->parentWidget()));
}

void TFrameAPNET::Veluoi()
{
    // The figure comes from a .vel file and not from the grids, so edits made since that file was
    // written are not in the drawing. A named document uses the file beside it, net.vel for
    // net.mb; an unnamed one makes the user choose a file.
    QString path = doc_->FileName;
    if (doc_->unnamed() || path == QStringLiteral("Document.rtf")) {
        FileRequest r;
        r.title = QStringLiteral("Mở tệp số liệu tọa độ và hướng để vẽ lưới");
        r.defaultExt = QStringLiteral("*.vel");
        r.filter = QStringLiteral("Định dạng brelko 4.00 (*.vel)|*.vel");
        const FileChoice c = chooseOpenFile(r);
        if (c.path.isEmpty())
            return;
        path = c.path;
    }
    VeluoiLoad(ReplaceFileExt(path, u".vel"));
}

// Reads the figure and passes it to drawFigure under the same base name, so net.vel is drawn as
// net.dwg. A file that cannot be read is reported and nothing is drawn.
void TFrameAPNET::VeluoiLoad(const QString& path)
{
    plane_engine::NetworkFigure figure;
    QString error;
    if (!plane_engine::ReadNetworkDrawingFile(path, &figure, &error)) {
        platform::showError(plane::kPlaneCaption, error);
        return;
    }
    drawFigure(figure, ReplaceFileExt(path, u".dwg"));
}

// ---- Grid entry

bool TFrameAPNET::eventFilter(QObject* watched, QEvent* event)
{
    // The window is looked up when the toolbar is shown, as the page may be placed in it after
    // construction. The comparison keeps the filter from being installed again at each showing.
    if (watched == ui_->ToolBar && event->type() == QEvent::Show && window() != watchedWindow_) {
        // the page is as wide as its window shows it, however wide its rows ask it to be
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    // The row is measured when it appears and whenever the watched window changes size.
    if ((watched == ui_->ToolBar && event->type() == QEvent::Show)
        || (watched == watchedWindow_ && event->type() == QEvent::Resize))
        wrapToolBar();
    if (watched == Edit1 && event->type() == QEvent::MouseButtonPress) {
        if (Edit1->text() == plane::kDefaultProjectName) {
            // Clearing from code does not send textEdited, so the settings are read here by hand.
            // The false returned below lets the click go on and place the cursor.
            Edit1->clear();
            readControls();
        }
        return false;
    }
    return TNetworkFrame::eventFilter(watched, event);
}

void TFrameAPNET::routeGridRight()
{
    GridModel& m = doc_->Gridvongkhep;
    // Moving right from the last column adds one, so a route can have any number of points. With 5
    // columns and the cursor in column 4, the count becomes 6 and the new column 5 gets the
    // heading number 5.
    if (m.col() == m.columnCount() - 1) {
        m.setColumnCount(m.columnCount() + 1);
        m.setCell(m.columnCount() - 1, 0, QStringLiteral("Điểm ") + QString::number(m.columnCount() - 1));
    }
}

// Runs the entry check of the grid in which the user pressed Enter. The checks work on the model
// and its current cell.
void TFrameAPNET::gridEnter(int index)
{
    const Grid g = Grid(index);
    GridModel& m = doc_->grid(g);
    plane::CellEntry entry(*doc_, [](const QString& text) { platform::showError(plane::kPlaneCaption, text); });
    switch (g) {
    case Grid::Toadogoc: entry.KiemtraOToadogoc(m); break;
    case Grid::Docao: entry.KiemtraODocao(m); break;
    // In the single-traverse layout this grid has a check of its own.
    case Grid::Goc:
        if (doc_->settings.singleTraverse())
            entry.KiemtraOGoccanh(m);
        else
            entry.KiemtraOGoc(m);
        break;
    case Grid::Canh: entry.KiemtraOCanh(m); break;
    case Grid::Pv: entry.KiemtraOPhuongvi(m); break;
    case Grid::Vongkhep: entry.KiemtraOVongkhep(m); break;
    }
    // The view is set last, so it follows the current cell to wherever the check has left it in
    // the model.
    view(g)->setCurrentCell(m.col(), m.row());
}

void TFrameAPNET::cellEdited(Grid g, int col, int row)
{
    // Only the fixed-point grid reacts to the edit itself; the other grids are checked in
    // gridEnter. No message callback is passed below, unlike there.
    if (g != Grid::Toadogoc)
        return;
    plane::CellEntry entry(*doc_, {});
    entry.DiemGocEdited(doc_->Gridtoadogoc, col, row);
}
