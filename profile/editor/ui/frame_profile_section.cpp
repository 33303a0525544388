/*
 * Runs the page where a longitudinal profile and its cross sections are typed, read, saved,
 * computed and drawn, beside a second table for levelling. One ProfileDocument holds the stakes
 * and the grid models: the views edit those models, the edit handlers copy typed cells into the
 * stake list, and showing a stake fills the side grids from it. Opening turns a chosen path into
 * an OpenPlan, settles unsaved work where the profile would be replaced, and lets openWithPlan
 * read it and bring the page up to date. Drawing hands the option panel to the parameters,
 * computes the sections, fills the shared run host and only then calls the installed runs. After a
 * change of settings or content, refresh() brings the widgets back in line with the document.
 */
#include "profile/editor/ui/frame_profile_section.h"

#include "ui_frame_profile_section.h"
#include "profile/editor/ui/value_dialogs.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/editor/cell_entry.h"
#include "profile/editor/chainage_exports.h"
#include "profile/editor/chainage_operations.h"
#include "profile/editor/foreign_files.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/overwrite_question.h"
#include "profile/editor/point_file.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/section_computations.h"

#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"

#include "common/grid_cells.h"
#include "common/ui/amemo.h"
#include "common/ui/code_editor.h"
#include "common/ui/log.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/grid/ui/grid_view.h"
#include "profile/editor/levelling.h"
#include "common/a_string_list.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include <cmath>

using namespace profile;
using platform::GridModel;
using platform::GridView;

namespace {

const QString kDataTab = QStringLiteral("Số liệu mặt cắt");
const QString kDrawingTab = QStringLiteral("Vẽ mặt cắt");
const QString kLevellingTab = QStringLiteral("Tính độ cao chi tiết");

// Caption and pattern alternate between bars, and the position of a pair is its filter index,
// counted from 1. Open() relies on that order: 4 and 5 mean the two levelling tables, 8 a drawing,
// and OpenXYZ plans with 9 for the point file. A pair inserted in the middle would shift all of
// these.
const QString kOpenFilter = QStringLiteral(
    "Định dạng trắc dọc trắc ngang độ cao và số liệu đo (*.dpf, *.dcf, *.dcfx, *.ntd, *.dc1, *.dc2, *.dc3, *.dc4, *.dc5, "
    "*.dc6, *.dcx1, *.dcx2, *.dcx3, *.dcx4, *.dcx5, *.dcx6, *.vmc)|*.dpf; *.dcf; *.dcfx; *.ntd; *.dc1; *.dc2; *.dc3; *.dc4; "
    "*.dc5; *.dc6; *.dcx1; *.dcx2; *.dcx3; *.dcx4; *.dcx5; *.dcx6; *.vmc"
    "|Định dạng trắc dọc trắc ngang độ cao(*.dpf, *.dcf, *.dcfx, *.ntd, *.xls, *.vmc)|*.dpf; *.dcf; *.dcfx; *.ntd; *.xls; *.vmc"
    "|Định dạng trắc dọc trắc ngang số liệu đo(*.dc1, *.dc2, *.dc3, *.dc4, *.dc5, *.dc6, *.dcx1, *.dcx2, *.dcx3, *.dcx4, "
    "*.dcx5, *.dcx6, *.xls)|*.dc1; *.dc2; *.dc3; *.dc4; *.dc5; *.dc6; *.dcx1; *.dcx2; *.dcx3; *.dcx4; *.dcx5; *.dcx6; *.xls"
    "|Định dạng số liệu tính độ cao chi tiết (*.prn, *.txt, *.csv, *.xls)|*.prn; *.txt; *.csv; *.xls"
    "|Định dạng số liệu tính độ cao tổng quát (*.prn, *.txt, *.csv, *.xls)|*.prn; *.txt; *.csv; *.xls"
    "|Định dạng SoftDesk Section(*.prn)|*.prn"
    "|Định dạng SoftDesk Station Offset(*.prn)|*.prn"
    "|Bản vẽ Autocad (*.dwg, *.dxf)|*.dwg; *.dxf"
    "|Định dạng tệp tọa độ (Pt X Y H Code)|*.xyz; *.xyh; *.txt");

void error(const QString& text)
{
    platform::showMessage(kCaption, text, platform::DialogIcon::Error);
}

// Trimming matters because a text may carry padding: the handler of Edit1 writes two blanks before
// the number it puts into ComboBox7.
double numberIn(const QString& text)
{
    return NumberOf(text.trimmed());
}

} // namespace

// The cast gives null when no frame is registered or when the registered one is of another type,
// so a caller has to test the result.
TFrameProfileSection* ProfileFrame()
{
    return dynamic_cast<TFrameProfileSection*>(FrameProfileSection);
}

// The order of construction counts. The form must be set up before buildGrids puts views into its
// hosts, the views must exist before connectOptions hides a column and connectGrids attaches to
// them, and refresh() comes last because it touches the menu, the tabs and the grids alike.
TFrameProfileSection::TFrameProfileSection(QWidget* parent)
    : TWorkFrame(QStringLiteral("FrameProfileSection"), DefaultMeasuredName(2), parent), ui_(new Ui::TFrameProfileSection),
      doc_(new ProfileDocument)
{
    tabs()->setObjectName(QStringLiteral("PagerTDTN"));
    // This asker is shared outside the page and captures it, so the destructor has to withdraw it.
    // The caller's number changes only on OK; after a cancel it keeps what it was and gets false.
    StartChainageAsker() = [this](double* value) {
        bool ok = false;
        const double v = QInputDialog::getDouble(this, kCaption, QStringLiteral("Nhập lý trình điểm đầu:"), *value, -1e9, 1e9, 3, &ok);
        if (ok)
            *value = v;
        return ok;
    };
    // The tabs are addressed by index in the rest of the page, so they must be added in this
    // order: 0 the data, 1 the drawing, 2 the levelling table, 3 the layout menu.
    auto* page = new QWidget;
    ui_->setupUi(page);
    tabs()->addTab(page, kDataTab);
    ensureTab(kDrawingTab);
    // Unlike the six grids of buildGrids, this one is made with its own size and is not bound to a
    // model of the document; its cells are reached through GridDC->grid().
    GridDC = new GridView(9, 30);
    GridDC->setObjectName(QStringLiteral("GridDC"));
    profile::ShowDCCT(GridDC->grid());
    tabs()->addTab(GridDC, kLevellingTab);
    // An empty page that is never meant to stay in front: its tab serves as a button for the
    // layout menu, and its caption names the layout in use.
    tabs()->addTab(new QWidget, SectionKindCaption(doc_->settings));
    // The methods that open and save profiles ask through this member instead of calling the
    // dialog directly, so another function can be put in its place. The flag is true for a save.
    fileDialog = [](const FileRequest& r, bool save) { return network_ui::runFileDialog(r, save); };

    PopupMenu1 = new QMenu(this);
    const QStringList captions = MeasuredLayoutMenuCaptions();
    // Eight actions serve two kinds of entry: 0 to 5 pick a measured layout, 6 and 7 a distance
    // kind, so i = 7 calls setDistanceKind(1). refresh() shows just the group that fits the
    // present entry.
    for (int i = 0; i < 8; ++i) {
        QAction* a = PopupMenu1->addAction(i < 6 ? captions[i] : HeightLayoutMenuCaption(i - 6));
        a->setObjectName(QStringLiteral("ItemDD%1").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] {
            platform::runGuarded(kCaption, [&] {
                if (i < 6)
                    setLayout(i);
                else
                    setDistanceKind(i - 6);
            });
        });
    }
    // Setting the index from in here emits currentChanged once more, but with 0 or 2, which the
    // test ignores, so it ends after one round. A user who came from the drawing tab lands on the
    // data tab.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 3) {
            // The layout tab opens its menu and gives the page back.
            tabs()->setCurrentIndex(shownTab_ == 2 ? 2 : 0);
            // The tab can also be changed while the page is hidden, and then no menu should open
            // over some other page.
            if (isVisible())
                PopupMenu1->popup(QCursor::pos());
        }
    });

    // Views first: the two connect methods below use them without testing for null.
    buildGrids();
    connectLevelling();
    // The profile above, the current stake's sections below, in equal parts.
    ui_->SplitterTD->setStretchFactor(0, 1);
    ui_->SplitterTD->setStretchFactor(1, 1);
    connectOptions();
    connectGrids();
    // The drawing's click in tool mode 2013 draws there.
    drawing::toolProtocol().setClick(2013, [](drawing::ToolContext& c) {
        if (TFrameProfileSection* f = ProfileFrame())
            platform::runGuarded(kCaption, [&] { f->RunVeTDTN1(c.p.x, c.p.y); });
    });
    // These handlers capture the page and are kept by TLog under their codes, not by the page, so
    // the destructor must replace the same three codes with empty handlers.
    TLog::setRereadHandler(71, [this](const QString& p) { platform::runGuarded(kCaption, [&] { LoadFileLoi71(p); }); });
    TLog::setRereadHandler(72, [this](const QString& p) { platform::runGuarded(kCaption, [&] { LoadFileLoi72(p); }); });
    TLog::setRereadHandler(73, [this](const QString& p) { platform::runGuarded(kCaption, [&] { LoadFileLoi73(p); }); });
    refresh();
}

// The callbacks registered outside the page would otherwise outlive it and call into a destroyed
// object. Connections that name the page as their context need no such care, since Qt drops them
// with it.
TFrameProfileSection::~TFrameProfileSection()
{
    StartChainageAsker() = nullptr;
    for (int code : {71, 72, 73})
        TLog::setRereadHandler(code, {});
    drawing::toolProtocol().setClick(2013, {});
}

// Each view is laid over a model owned by the document, so what a user types and what the
// document's functions write meet in the same cells. The default width is set before single
// columns, which then differ from it.
void TFrameProfileSection::buildGrids()
{
    const auto make = [&](GridModel& m, const char* name, QWidget* host) {
        auto* v = new GridView(&m, nullptr);
        v->setObjectName(QString::fromLatin1(name));
        v->setDefaultColumnWidth(70);
        v->setDefaultAlignment(Qt::AlignCenter);
        host->layout()->addWidget(v);
        return v;
    };
    GridTracdoc = make(doc_->GridTracdoc, "GridTracdoc", ui_->GridTracdocHost);
    GridBYTC = make(doc_->GridBYTC, "GridBYTC", ui_->GridBYTCHost);
    TNTGrid = make(doc_->TNTGrid, "TNTGrid", ui_->TNTGridHost);
    TNPGrid = make(doc_->TNPGrid, "TNPGrid", ui_->TNPGridHost);
    TNTCGrid = make(doc_->TNTCGrid, "TNTCGrid", ui_->TNTCGridHost);
    TNPCGrid = make(doc_->TNPCGrid, "TNPCGrid", ui_->TNPCGridHost);
    GridTracdoc->setColumnWidth(kColTen, 75);
    GridTracdoc->setColumnWidth(kColLt, 75);
    GridTracdoc->setColumnWidth(kColGoc, 97);
    GridTracdoc->setColumnWidth(kColDesp, 110);
    GridTracdoc->setColumnWidth(kColCong, 75);
    GridTracdoc->setColumnWidth(kColVeTN, 60);
    GridTracdoc->setColumnWidth(kColCat, 40);
    GridTracdoc->setColumnWidth(kColCong, 90);
    GridBYTC->setDefaultColumnWidth(90);
    GridBYTC->setColumnWidth(6, 110);
    GridBYTC->setColumnWidth(7, 130);
    for (GridView* v : {TNTGrid, TNPGrid, TNTCGrid, TNPCGrid})
        v->setDefaultColumnWidth(84);
}

// ---- Option panel

void TFrameProfileSection::updateColumnLabel()
{
    Ui::TFrameProfileSection& u = *ui_;
    // With CheckBox1 ticked, Edit6 stands for a frame length, so its label changes and no column
    // count is worked out.
    if (u.CheckBox1->isChecked()) {
        u.sLabel8->setText(QStringLiteral("C/dài khung trắc ngang"));
        return;
    }
    const double w = numberIn(u.ComboBox7->currentText()), s = numberIn(u.ComboBox3->currentText());
    int n = 1;
    // The divisor is the width in ComboBox7 taken twice and brought to the scale in ComboBox3.
    // With 10, 200 and an Edit6 of 560 it is 10 * 2000 / 200 = 100, and 5.6 is cut to 5 columns. A
    // zero width or scale would divide by zero and leaves n at 1. The clamp comes before the cast,
    // because a huge quotient does not fit an int.
    if (w > 0 && s > 0)
        n = int(std::clamp(std::trunc(numberIn(u.Edit6->text()) / (w * 2000 / s)), 0.0, 1e6));
    // A distance shorter than one section still counts as one column: 280 / 400 = 0.7 is cut to 0
    // and raised to 1.
    if (n <= 0)
        n = 1;
    u.sLabel8->setText(QStringLiteral("K/cách %1 cột trắc ngang").arg(n));
}

// Recomputes the shared paper values from the panel. The usable length must be set here as well,
// because the check on a typed cut length reads it later without working it out again. The cut
// length is read back from the field, so that the shared value is exactly the number the user
// sees.
void TFrameProfileSection::updateCutLength()
{
    Ui::TFrameProfileSection& u = *ui_;
    profile_drawing::ProfilePaperLength = numberIn(u.ComboBox8->currentText());
    profile_drawing::ProfileScaleH = numberIn(u.ComboBox1->currentText());
    profile_drawing::ProfileUsableLength = profile_drawing::ProfilePaperLength - 56;
    const QSignalBlocker b(u.Edit2);
    u.Edit2->setText(QString::number(CutLength(profile_drawing::ProfilePaperLength, profile_drawing::ProfileScaleH)));
    profile_drawing::ProfileCutLength = numberIn(u.Edit2->text());
}

void TFrameProfileSection::connectOptions()
{
    Ui::TFrameProfileSection& u = *ui_;
    // These fields belong to cutting the profile into sheets and stay hidden until that kind is
    // chosen; profileKind below shows them again.
    for (QWidget* w : {static_cast<QWidget*>(u.ComboBox8), static_cast<QWidget*>(u.LabelCB8), static_cast<QWidget*>(u.Edit2),
                       static_cast<QWidget*>(u.LEdit2), static_cast<QWidget*>(u.sCheckBox5), static_cast<QWidget*>(u.EditCaoTD),
                       static_cast<QWidget*>(u.LEditCaoTD)})
        w->setVisible(false);
    connect(u.ComboBox1, &QComboBox::currentTextChanged, this, [this] { updateCutLength(); });
    connect(u.ComboBox8, &QComboBox::currentTextChanged, this, [this] { updateCutLength(); });
    // textEdited is emitted for typing alone, so the setText that corrects the field does not
    // enter this handler again.
    connect(u.Edit2, &QLineEdit::textEdited, this, [this] {
        Ui::TFrameProfileSection& u = *ui_;
        profile_drawing::ProfileScaleH = numberIn(u.ComboBox1->currentText());
        // The longest stretch that fits the usable paper at this scale. A paper length of 856
        // leaves 800, and at a scale of 1000 the limit is 800; typing 900 then reports the error
        // and puts 800 back into the field.
        const double most = profile_drawing::ProfileUsableLength * profile_drawing::ProfileScaleH / 1000;
        profile_drawing::ProfileCutLength = numberIn(u.Edit2->text());
        if (profile_drawing::ProfileCutLength > most) {
            error(QStringLiteral("Khoảng cách này vượt quá cỡ giấy"));
            u.Edit2->setText(platform::formatShortest(std::trunc(most)));
            profile_drawing::ProfileCutLength = numberIn(u.Edit2->text());
        }
    });
    connect(u.ComboBox3, &QComboBox::currentTextChanged, this, [this] { updateColumnLabel(); });
    connect(u.Edit6, &QLineEdit::textChanged, this, [this] { updateColumnLabel(); });
    // A new width also ticks CheckBox7, which lendDrawingHost passes on as writeClipped.
    // setChecked emits no clicked signal, so nothing else reacts to it.
    connect(u.ComboBox7, &QComboBox::currentTextChanged, this, [this] {
        profile_drawing::SectionDrawWidth = numberIn(ui_->ComboBox7->currentText());
        ui_->CheckBox7->setChecked(true);
        updateColumnLabel();
    });
    // Entries 0 to 3 take their number from the table and any later one gives 1140. Setting Edit6
    // emits textChanged, and that brings the column label up to date.
    connect(u.ComboBox6, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        static const char* const edits[] = {"280", "380", "560", "800"};
        ui_->Edit6->setText(QString::fromLatin1(i >= 0 && i < 4 ? edits[i] : "1140"));
    });
    // A range above zero switches on the controls that say how to extrapolate and ticks CheckBox9;
    // zero or an empty field switches them off.
    connect(u.Edit1, &QLineEdit::textChanged, this, [this] {
        Ui::TFrameProfileSection& u = *ui_;
        const double range = numberIn(u.Edit1->text());
        profile_drawing::SectionExtrapolationRange = range;
        const bool on = range > 0;
        for (QWidget* w : {static_cast<QWidget*>(u.RadioButton1), static_cast<QWidget*>(u.RadioButton2),
                           static_cast<QWidget*>(u.Edit3), static_cast<QWidget*>(u.LEdit3)})
            w->setEnabled(on);
        u.CheckBox9->setChecked(on);
        // A range above 35 is also offered as the drawing width: 40 is passed as "  40". When the
        // combo takes that text, its own handler updates SectionDrawWidth and ticks CheckBox7.
        if (range > 35)
            u.ComboBox7->setCurrentText(QStringLiteral("  ") + u.Edit1->text());
        updateColumnLabel();
    });
    connect(u.CheckBox11, &QCheckBox::clicked, this, [this](bool on) {
        ui_->Edit4->setEnabled(on);
        ui_->Label11->setEnabled(on);
        ui_->CheckBox9->setChecked(on);
    });
    // Shared by both radio buttons and by CheckBox1, so that the visible fields depend on the
    // state of the controls and not on which of them was clicked.
    const auto profileKind = [this] {
        Ui::TFrameProfileSection& u = *ui_;
        const bool cut = u.RadioGroup2Item1->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(u.ComboBox8), static_cast<QWidget*>(u.LabelCB8), static_cast<QWidget*>(u.Edit2),
                           static_cast<QWidget*>(u.LEdit2), static_cast<QWidget*>(u.sCheckBox5)})
            w->setVisible(cut);
        u.EditCaoTD->setVisible(cut && u.CheckBox1->isChecked());
        // isVisibleTo asks whether the field would show if the panel did. isVisible would answer
        // false whenever the panel or the whole page is hidden, and the label would then part from
        // its field.
        u.LEditCaoTD->setVisible(u.EditCaoTD->isVisibleTo(u.PanelOptions));
    };
    connect(u.RadioGroup2Item0, &QRadioButton::clicked, this, profileKind);
    connect(u.RadioGroup2Item1, &QRadioButton::clicked, this, profileKind);
    // The radio button is set first, because profileKind reads it. Setting it from code emits no
    // clicked signal, so profileKind has to be called by hand.
    connect(u.CheckBox1, &QCheckBox::clicked, this, [this, profileKind](bool on) {
        profile_drawing::TSTDTN().CBoxMssCD = !on;
        profile_drawing::TSTDTN().CBoxMssCDTN = !on;
        (on ? ui_->RadioGroup2Item1 : ui_->RadioGroup2Item0)->setChecked(true);
        profile_drawing::SectionDrawWidth = numberIn(ui_->ComboBox7->currentText());
        updateColumnLabel();
        profileKind();
        updateCutLength();
    });
    connect(u.sCheckBox3, &QCheckBox::clicked, this, [](bool on) { profile_drawing::TSTDTN().CheckBox4 = on; });
    // Cutting at the marks in the kColCat column replaces cutting by paper length, so the column
    // appears as the paper fields go. The choice is kept in the settings, from which
    // lendDrawingHost later takes it.
    connect(u.sCheckBox5, &QCheckBox::clicked, this, [this](bool on) {
        Ui::TFrameProfileSection& u = *ui_;
        doc_->settings.sCheckBox5 = on;
        // The view numbers its columns in its own way; viewCol translates the grid's column before
        // it can be hidden.
        GridTracdoc->setColumnHidden(GridTracdoc->tableModel()->viewCol(kColCat), !on);
        u.ComboBox8->setVisible(!on);
        u.Edit2->setVisible(!on);
        u.LEdit2->setVisible(!on);
        u.RadioGroup2Item1->setText(on ? QStringLiteral("Cắt trắc dọc:") : QStringLiteral("Cắt TD theo khổ giấy chiều dài:"));
        ShowTD(*doc_);
        ShowYTC(*doc_);
    });
    connect(u.sButton2, &QToolButton::clicked, this, [this] { ui_->GroupBYTC->setVisible(false); });
    // Hiding the preview also lifts the minimum width of the left group, which would otherwise
    // keep holding its space.
    connect(u.sButton1, &QToolButton::clicked, this, [this] {
        ui_->GroupBoxVTN->setVisible(false);
        ui_->GroupTNT->setMinimumWidth(0);
        // The ribbon's toggle says "Nổi cửa sổ xem TN" again.
        if (previewClosed)
            previewClosed();
    });
    // setEntry passes on a failure of the computation, so the slot runs it guarded. refresh() sets
    // these same buttons with setChecked, which emits no clicked signal and so does not come back
    // here.
    connect(u.RadioGSLTNItem0, &QRadioButton::clicked, this, [this] { platform::runGuarded(kCaption, [&] { setEntry(0); }); });
    connect(u.RadioGSLTNItem1, &QRadioButton::clicked, this, [this] { platform::runGuarded(kCaption, [&] { setEntry(1); }); });
    // activated is emitted for a user's choice alone; the setCurrentIndex calls in refresh()
    // therefore start no second round.
    connect(u.sComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { setLayout(i); });
    connect(u.sComboBox2, qOverload<int>(&QComboBox::activated), this, [this](int i) { setDistanceKind(i); });
    // The state goes into the document as well, because refresh() restores this box from
    // HeaderVeTN.
    connect(u.CheckVeTNAll, &QCheckBox::clicked, this, [this](bool on) {
        doc_->HeaderVeTN = on;
        if (on)
            SetCheckALL_TN(*doc_, doc_->ColV);
        else
            RemoveCheckAll_TN(*doc_, doc_->ColV);
    });
    // The column of cut marks starts hidden, and a click on sCheckBox5 brings it up.
    GridTracdoc->setColumnHidden(GridTracdoc->tableModel()->viewCol(kColCat), true);
    // Takes the form's initial values into the shared parameters, since no change signal has been
    // handled for them yet.
    updateCutLength();
    updateColumnLabel();
}

// ---- Grids

void TFrameProfileSection::showCurrentStake(int row)
{
    // Row 0 is the header and stakes run from 1 to stakeCount() - 1. shownStake_ spares refilling
    // grids that already show this stake. Code that changed the data sets it to -1 first to force
    // a refill; the fault handlers do the opposite and set it to the current row, so that what a
    // computation left in the grids stays.
    if (row == shownStake_ || row <= 0 || row >= doc_->stakeCount())
        return;
    shownStake_ = row;
    ShowStake(*doc_, row);
    VeTNViewStake(row);
    const QString name = doc_->GridTracdoc.cell(kColTen, row).trimmed();
    // A stake without a name leaves the former title standing.
    if (!name.isEmpty())
        ui_->GroupTN->setTitle(QStringLiteral("Trắc ngang cọc: ") + name);
}

// Called by a drawing run to lead the user to the cell that stopped it. Side 0 is the left height
// grid and any other value the right one. The stake is shown before the cell is marked, because
// the side grids hold one stake at a time. A position outside the grid still brings up the stake,
// just without a mark.
void TFrameProfileSection::markSectionFault(int side, int stake, const QString& message, int row, int col)
{
    if (stake <= 0 || stake >= doc_->stakeCount())
        return;
    tabs()->setCurrentIndex(0);
    GridTracdoc->setCurrentCell(std::max(1, GridTracdoc->grid().col()), stake);
    // When the current cell did not change, no signal has shown the stake, so it is asked for
    // here; if the signal did it already, this returns at once.
    showCurrentStake(stake);
    GridView* v = side == 0 ? TNTGrid : TNPGrid;
    if (row < 0 || row >= v->grid().rowCount() || col < 0 || col >= v->grid().columnCount())
        return;
    v->grid().setCellColor(col, row, platform::kGridRed);
    v->grid().setComment(col, row, message);
    v->setCurrentCell(col, row);
}

// Fills one part of the run host, and lendDrawingHost fills the other; both must run before a
// drawing run starts. The boxes are copied as they stand now, so a later click takes effect in the
// next run only.
void TFrameProfileSection::lendRunOptions()
{
    profile_drawing::RunHost& h = profile_drawing::runHost();
    h.extendFlat = ui_->RadioButton1->isChecked();
    h.variedSteps = ui_->CheckBox14->isChecked();
    h.writeInterpolated = ui_->CheckBox9->isChecked();
    // The run host outlives the page: a page closed since marks nothing.
    h.MarkSectionCellError = [self = QPointer<TFrameProfileSection>(this)](int side, int stake, const QString& message,
                                                                          int row, int col) {
        if (self)
            self->markSectionFault(side, stake, message, row, col);
    };
}

void TFrameProfileSection::connectGrids()
{
    connect(GridTracdoc->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
        // refresh() moves the current cell of every grid while it sets things up; reacting to that
        // would show stakes halfway through.
        if (syncing_)
            return;
        const int row = GridTracdoc->tableModel()->gridRow(now.row());
        const int col = GridTracdoc->tableModel()->gridCol(now.column());
        // The hints are looked up by the text of the column header, so a header worded differently
        // gets none. An unknown header yields an empty string, which clears the former hint.
        static const QHash<QString, QString> hints{
            {QStringLiteral("Góc đỉnh cong"), QStringLiteral("Góc:(° ' \") nhập liền nhau, hoặc để trống,")},
            {QStringLiteral("Bán kính"), QStringLiteral("Để Ô trống, nhận bán kính R =0")},
            {QStringLiteral("Dịch tim"), QStringLiteral("Âm dịch bên trái, dương dịch về bên phải")},
            {QStringLiteral("± Độ cao"), QStringLiteral("Âm trừ độ cao, dương cộng độ cao tim")},
            {QStringLiteral("Lý trình"), QStringLiteral("K/C lẻ->+LT cọc trên,K/C dồn->+LT đầu")},
            {QStringLiteral("Vẽ TD cống"), QStringLiteral("Tích vào sẽ vẽ trắc dọc cống theo TN")}};
        const QString header = doc_->GridTracdoc.cell(col, 0).trimmed();
        platform::setStatusText(0, hints.value(header));
        platform::setStatusText(1, header == QStringLiteral("Góc đỉnh cong") ? QStringLiteral("góc >180° rẽ phải, <180° rẽ trái") : QString());
        showCurrentStake(row);
    });
    connect(GridTracdoc, &GridView::cellEdited, this, [this](int col, int row) {
        GridModel& g = doc_->GridTracdoc;
        // A row typed into for the first time gets its own row number in column 0; a number
        // already there is kept.
        if (g.cell(0, row).trimmed().isEmpty())
            g.setCell(0, row, QString::number(row));
        // A row of the grid may lie beyond the list of stakes. With 10 stakes and an edit in row
        // 12, three are added, which makes 13 and turns 12 into a valid index for the lines below.
        while (doc_->stakeCount() <= row)
            AddNew(*doc_);
        GetValues(*doc_, col, row);
        doc_->ListTDTN[size_t(row)].Line = RowMark::of(g, row);
        doc_->Modified = true;
        platform::setStatusText(2, QStringLiteral("Thay đổi"));
        // A cell typed with what is no number is marked as the readers mark
        // theirs; put right, the mark goes.
        const EntryCheck e = g.cell(col, row).trimmed().isEmpty() ? EntryCheck() : CheckProfileCell(g, col, row);
        // An emptied cell counts as free of faults, so deleting a wrong entry also takes its mark
        // away.
        if (!e.message.isEmpty()) {
            g.setCellColor(col, row, platform::kGridRed);
            g.setComment(col, row, e.message);
            platform::setStatusText(3, e.message);
        } else if (g.cellColor(col, row) == platform::kGridRed) {
            // Only the red of a fault is taken back; a cell coloured otherwise keeps its colour
            // and its comment.
            g.setCellColor(col, row, platform::kGridWindow);
            g.removeComment(col, row);
        }
    });
    connect(GridTracdoc, &GridView::checkBoxClicked, this, [this](int col, int row, bool state) {
        // The header row has no stake, and a row can exist in the grid before its stake does.
        // Ticks in ColV and ColC are copied into the stake, since the list is kept beside the
        // grid.
        if (row > 0 && row < doc_->stakeCount()) {
            if (col == doc_->ColV)
                doc_->ListTDTN[size_t(row)].CheckTN = state;
            else if (col == doc_->ColC)
                doc_->ListTDTN[size_t(row)].CheckC = state;
            doc_->Modified = true;
        }
    });
    connect(GridTracdoc, &GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) { profileKey(key); });
    connect(GridTracdoc, &GridView::clicked, this, [this] {
        platform::setStatusText(2, doc_->Modified ? QStringLiteral("Thay đổi") : QString());
        platform::setStatusText(3, QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên trái tiếp theo. Chuột phải: Hiện Menu"));
    });
    const struct {
        GridView* v;
        bool left, measured;
    } sides[] = {{TNTGrid, true, false}, {TNPGrid, false, false}, {TNTCGrid, true, true}, {TNPCGrid, false, true}};
    // The four section grids differ just in side and kind, which the handlers receive as
    // arguments. The lambdas copy the entry, because the table ends with this method.
    for (const auto& s : sides) {
        connect(s.v, &GridView::cellEdited, this, [this, s](int col, int row) { sectionEdited(s.left, s.measured, col, row); });
        connect(s.v, &GridView::keyDown, this, [this, s](int key, Qt::KeyboardModifiers) { sectionKey(s.v, s.left, s.measured, key); });
        connect(s.v, &GridView::clicked, this, [this, s] {
            platform::setStatusText(3, s.left ? QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên phải. Chuột phải: Hiện Menu")
                                              : QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên trái cọc tiếp. Chuột phải: Hiện Menu"));
        });
    }
    connect(GridBYTC, &GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return;
        GridModel& g = doc_->GridBYTC;
        // The check may hand back a tidied text, which is written first, so that the cell already
        // shows it when the error box opens.
        const EntryCheck e = CheckCurveCell(g, g.col(), g.row());
        if (e.replace)
            g.setCell(g.col(), g.row(), e.text);
        if (!e.message.isEmpty())
            error(e.message);
    });
}

// Gives the row commands of the shell the callbacks that keep the stakes in step with the grid.
// Each one finds out which grid was changed, leaves other grids alone, applies the same change to
// the stake list when it was the profile grid, and ends in follow. Without them, grid row and
// stake number would drift apart after the first inserted row.
shell::GridEditHooks TFrameProfileSection::GridHooks()
{
    // The hooks outlive no frame: each asks its one shared guard whether the
    // frame is still there. (Copies of a QPointer through the nested lambdas
    // made g++ see a use after free that is none.)
    struct Self {
        std::shared_ptr<QPointer<TFrameProfileSection>> p;
        TFrameProfileSection* operator->() const { return p->data(); }
        explicit operator bool() const { return !p->isNull(); }
    };
    const Self self{std::make_shared<QPointer<TFrameProfileSection>>(this)};
    // Which of the page's grids a command ran on: the profile grid, or a
    // section grid (side and kind); none for any other grid.
    enum class Which { None, Stakes, Section };
    struct Target {
        Which which = Which::None;
        bool left = false, measured = false;
    };
    // The page is tested here once for all the hooks: when it is gone the target is None, each
    // hook returns, and nothing dereferences the empty guard.
    const auto targetOf = [self](GridView* g) {
        Target t;
        if (!self || !g)
            return t;
        if (g == self->GridTracdoc) {
            t.which = Which::Stakes;
            return t;
        }
        const struct {
            GridView* v;
            bool left, measured;
        } sides[] = {{self->TNTGrid, true, false}, {self->TNPGrid, false, false}, {self->TNTCGrid, true, true}, {self->TNPCGrid, false, true}};
        for (const auto& s : sides)
            if (g == s.v)
                t = {Which::Section, s.left, s.measured};
        return t;
    };
    // After a change of a section grid's rows the current stake keeps them
    // all; after one of the profile grid's the current stake is shown again.
    const auto follow = [self](const Target& t) {
        ProfileDocument& d = *self->doc_;
        if (t.which == Which::Section)
            StoreSectionGrid(d, d.GridTracdoc.row(), t.left, t.measured);
        else {
            // The row number alone does not tell whether the stake changed. When a row is inserted
            // at 5 while 5 is current, the number stays and the stake behind it is a new one, so
            // the grids must be refilled.
            self->shownStake_ = -1;
            self->showCurrentStake(std::max(1, d.GridTracdoc.row()));
        }
        d.Modified = true;
        platform::setStatusText(2, QStringLiteral("Thay đổi"));
    };
    shell::GridEditHooks h;
    h.rowsInserted = [self, targetOf, follow](GridView* g, int at, int count) {
        const Target t = targetOf(g);
        if (t.which == Which::None)
            return;
        if (t.which == Which::Stakes)
            StakeRowsInserted(*self->doc_, at, count);
        follow(t);
    };
    h.rowsRemoved = [self, targetOf, follow](GridView* g, int first, int count) {
        const Target t = targetOf(g);
        if (t.which == Which::None)
            return;
        if (t.which == Which::Stakes)
            StakeRowsRemoved(*self->doc_, first, count);
        follow(t);
    };
    h.rowsReplayed = [self, targetOf, follow](GridView* g, int at, int count, bool inserted) {
        const Target t = targetOf(g);
        if (t.which == Which::None)
            return;
        if (t.which == Which::Stakes)
            StakeRowsReplayed(*self->doc_, at, count, inserted);
        follow(t);
    };
    // One body for three hooks, with an inclusive range of rows. A restored cell passes its row
    // twice, as 7 to 7, and a paste passes the selection from top to bottom.
    const auto changed = [self, targetOf, follow](GridView* g, int top, int bottom) {
        const Target t = targetOf(g);
        if (t.which == Which::None)
            return;
        if (t.which == Which::Stakes)
            StakeRowsChanged(*self->doc_, top, bottom);
        follow(t);
    };
    h.rowsChanged = changed;
    h.pasted = [changed](GridView* g) {
        const platform::GridRect s = g->grid().selection();
        // The paste selects what it pasted.
        changed(g, s.top, s.bottom);
    };
    h.cellRestored = [changed](GridView* g, int, int row, const QString&) { changed(g, row, row); };
    return h;
}

// Carries one edited row of a side grid into the current stake of the profile grid. The side grids
// are only a window on that stake, so an edit not stored here would be lost when another stake is
// shown.
void TFrameProfileSection::sectionEdited(bool left, bool measured, int col, int row)
{
    const int k = doc_->GridTracdoc.row();
    if (k <= 0 || k >= doc_->stakeCount())
        return;
    TTDTN& s = doc_->ListTDTN[size_t(k)];
    GridModel& g = doc_->sideGrid(left, measured);
    // The row number is filled in before the row is read, so that the stored copy has it too.
    if (col == 1 && g.cell(0, row).trimmed().isEmpty())
        g.setCell(0, row, QString::number(row));
    StoreRow(ProfileDocument::storedRows(s, left, measured), row, RowOf(g, row));
    SectionState& st = s.section();
    // The section remembers its last edited cell separately for each of the four grids; the two
    // references pick the pair that fits the side and kind.
    int& rememberedRow = measured ? (left ? st.RowTC : st.RowPC) : (left ? st.RowT : st.RowP);
    int& rememberedCol = measured ? (left ? st.ColTC : st.ColPC) : (left ? st.ColT : st.ColP);
    rememberedRow = row;
    rememberedCol = col;
    // The first left cell decides whether the section is to be drawn: an entry in row 1, column 1
    // ticks the stake, and emptying it removes the tick. Grid and stake are changed together, as a
    // click on the box would do. Without a ColV column there is nothing to tick.
    if (left && row == 1 && col == 1 && doc_->ColV > 0) {
        const bool on = !g.cell(1, 1).trimmed().isEmpty();
        AddCheck(doc_->GridTracdoc, doc_->ColV, k, on);
        s.CheckTN = on;
    }
    doc_->Modified = true;
    platform::setStatusText(2, QStringLiteral("Thay đổi"));
}

// Escape walks through the sections in typing order, from the left side to the right and on to the
// left side of the next stake. Enter checks the cell, stores a corrected text and grows the grid
// when needed. Other keys are left alone.
void TFrameProfileSection::sectionKey(GridView* v, bool left, bool measured, int key)
{
    GridModel& g = v->grid();
    if (key == Qt::Key_Escape) {
        if (left) {
            (measured ? TNPCGrid : TNPGrid)->setFocus();
            platform::setStatusText(3, QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên trái cọc tiếp. Chuột phải: Hiện Menu"));
        } else if (doc_->GridTracdoc.row() < doc_->GridTracdoc.rowCount() - 1) {
            // Moving the current cell loads the next stake through the selection signal before the
            // focus arrives. From the right side of stake 4 this leads to the left side of stake
            // 5; below the last row the focus returns to the profile grid.
            GridTracdoc->setCurrentCell(std::max(1, doc_->GridTracdoc.col()), doc_->GridTracdoc.row() + 1);
            (measured ? TNTCGrid : TNTGrid)->setFocus();
        } else {
            GridTracdoc->setFocus();
            platform::setStatusText(3, QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên trái. Chuột phải: Hiện Menu"));
        }
        // The preview shows the section as the grids now hold it.
        VeTNViewStake(doc_->GridTracdoc.row());
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Tells in which direction Enter moves. Going along the row, the grid grows only from the last
    // column of the last row; going down a column, it grows from any cell of the last row.
    const bool byRow = ui_->RadioGNTNItem0->isChecked();
    const EntryCheck e = CheckSectionCell(g, g.col(), g.row(), byRow);
    if (e.replace)
        g.setCell(g.col(), g.row(), e.text);
    if (!e.message.isEmpty())
        error(e.message);
    // When the angle check answers true, the key ends here: nothing is stored and no row is added.
    if (e.verticalAngle && CheckVerticalAngleCell(g, g.col(), g.row()))
        return;
    // A text put in by the check goes to the stake by the same way as a typed one; without this
    // the grid and the stake would differ.
    if (e.replace)
        sectionEdited(left, measured, g.col(), g.row());
    // Enter on the last row grows the grid by one row to move into.
    if (!e.stay && g.row() == g.rowCount() - 1 && (!byRow || g.col() == g.columnCount() - 1))
        g.setRowCount(g.rowCount() + 1);
}

// Escape goes to the left grid of the entry in use, measured or heights. Enter checks the cell
// and, on the last row, adds a stake. A message alone does not prevent that; e.stay does.
void TFrameProfileSection::profileKey(int key)
{
    GridModel& g = doc_->GridTracdoc;
    if (key == Qt::Key_Escape) {
        (doc_->settings.RadioGSLTN == 1 ? TNTCGrid : TNTGrid)->setFocus();
        platform::setStatusText(3, QStringLiteral("Enter: Chuyển ô. ESC: Chuyển nhập TN bên phải. Chuột phải: Hiện Menu"));
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const EntryCheck e = CheckProfileCell(g, g.col(), g.row());
    if (!e.message.isEmpty())
        error(e.message);
    if (!e.stay && g.row() == g.rowCount() - 1) {
        // A new stake below the last.
        g.setRowCount(g.rowCount() + 1);
        // The new row needs its own boxes, unticked. The one for kColCat is added only when the
        // grid has its 14 columns.
        AddCheck(g, doc_->ColV, g.rowCount() - 1, false);
        AddCheck(g, doc_->ColC, g.rowCount() - 1, false);
        if (g.columnCount() == 14)
            AddCheck(g, kColCat, g.rowCount() - 1, false);
        // Keeps the stake list growing along with the grid. The number is the index of the row:
        // with 11 rows after growing, the new one is row 10 and is labelled 10.
        AddNew(*doc_);
        g.setCell(0, g.rowCount() - 1, QString::number(g.rowCount() - 1));
    }
}

// ---- Entry

void TFrameProfileSection::setEntry(int radioGSLTN)
{
    // Heights shown for measured sections are those sections computed: a
    // fault in them keeps the page in measured entry, at the faulty cell.
    if (radioGSLTN == 0 && doc_->settings.RadioGSLTN == 1 && HasMeasuredRows(*doc_)) {
        // The computation runs before the setting is changed, so a fault leaves the document in
        // measured entry. The step is taken only on the way from measured entry to heights, and
        // only if there are measured rows.
        QStringList warnings;
        try {
            Tinhdocaotracngang(*doc_, doc_->settings.sComboBox1, &warnings);
        } catch (const platform::Failure&) {
            // Marks this stake as already shown. Otherwise moving the current cells below would
            // refill the side grids from the list, and the computation's marks in them could be
            // lost.
            shownStake_ = doc_->GridTracdoc.row();
            for (GridView* v : {GridTracdoc, TNTCGrid, TNPCGrid})
                v->setCurrentCell(v->grid().col(), v->grid().row());
            // The click has already moved the button to heights while the settings still say
            // measured; this puts it back. The failure then goes on to the guarded slot.
            ui_->RadioGSLTNItem1->setChecked(true);
            throw;
        }
        showWarnings(warnings);
    }
    doc_->settings.RadioGSLTN = radioGSLTN == 0 ? 0 : 1;
    // The grids in front take the row count and the numbers of the others.
    GridModel& from = doc_->settings.RadioGSLTN == 1 ? doc_->TNTGrid : doc_->TNTCGrid;
    // Both sides take their row count from the left grid of the other kind, and they only grow: 12
    // rows there raise 8 here to 12, while 15 here stay 15.
    for (bool left : {true, false}) {
        GridModel& to = doc_->sideGrid(left, doc_->settings.RadioGSLTN == 1);
        if (to.rowCount() < from.rowCount())
            to.setRowCount(from.rowCount());
    }
    ShowTN(*doc_);
    // The stake number is the same as before but other grids now show it, so the refill has to be
    // forced.
    shownStake_ = -1;
    showCurrentStake(std::max(1, doc_->GridTracdoc.row()));
    refresh();
}

void TFrameProfileSection::setLayout(int index)
{
    // The six layouts are numbered 0 to 5. An index of -1, as a combo without a choice reports,
    // becomes 0.
    doc_->settings.sComboBox1 = std::clamp(index, 0, 5);
    ShowTN(*doc_);
    refresh();
}

void TFrameProfileSection::setDistanceKind(int kind)
{
    // Kind 1 is kept and any other value counts as 0.
    doc_->settings.sComboBox2 = kind == 1 ? 1 : 0;
    ShowTN(*doc_);
    ShowTNDC(*doc_, doc_->TNTGrid);
    ShowTNDC(*doc_, doc_->TNPGrid);
    refresh();
}

// Sets the widgets from the document, never the other way round, and can be called at any time.
// While syncing_ is set, the selection handler stays quiet; after that the current stake is shown
// once.
void TFrameProfileSection::refresh()
{
    syncing_ = true;
    Ui::TFrameProfileSection& u = *ui_;
    const ProfileSettings& s = doc_->settings;
    u.RadioGSLTNItem0->setChecked(s.RadioGSLTN == 0);
    u.RadioGSLTNItem1->setChecked(s.RadioGSLTN == 1);
    u.sComboBox1->setCurrentIndex(s.sComboBox1);
    u.sComboBox2->setCurrentIndex(s.sComboBox2);
    u.sComboBox1->setVisible(s.RadioGSLTN == 1);
    u.sComboBox2->setVisible(s.RadioGSLTN == 0);
    u.StackTNT->setCurrentIndex(s.RadioGSLTN == 1 ? 1 : 0);
    u.StackTNP->setCurrentIndex(s.RadioGSLTN == 1 ? 1 : 0);
    u.CheckVeTNAll->setChecked(doc_->HeaderVeTN);
    u.sEdit1->setText(s.sEdit1);
    const QString caption = SectionKindCaption(s);
    tabs()->setTabText(3, caption);
    const QList<QAction*> items = PopupMenu1->actions();
    for (int i = 0; i < items.size() && i < 8; ++i) {
        // Measured entry offers the first six actions and height entry the last two. The tick is
        // found by comparing the action's text with the caption of the tab, so both must be worded
        // alike.
        items[i]->setVisible(s.RadioGSLTN == 1 ? i < 6 : i >= 6);
        items[i]->setChecked(items[i]->text() == caption);
    }
    // Row 0 and column 0 hold headers and numbers; the cursor is moved off them to the first cell
    // for data.
    for (GridView* v : {GridTracdoc, GridBYTC, TNTGrid, TNPGrid, TNTCGrid, TNPCGrid})
        v->setCurrentCell(std::max(1, v->grid().col()), std::max(1, v->grid().row()));
    // The curve table appears only when there are curves. The list itself may be absent, so it is
    // tested before it is asked.
    ui_->GroupBYTC->setVisible(doc_->ListAddC && !doc_->ListAddC->empty());
    syncing_ = false;
    // Forces the refill, since reading a file or changing the layout can alter a stake while its
    // number stays the same.
    shownStake_ = -1;
    showCurrentStake(std::max(1, doc_->GridTracdoc.row()));
    updateTitle();
    showHeightShift();
}

void TFrameProfileSection::updateTitle()
{
    FileName = CurrentDocumentName(*doc_);
    showCurrentFileName(FileName);
}

// ---- Documents

void TFrameProfileSection::CheckFileSave()
{
    // To be called before the document is replaced. Returning means the caller may go on, either
    // because nothing was changed, the work was saved, or the user gave it up. A cancel leaves
    // through abandon() and does not return to the caller's next step.
    if (!doc_->Modified)
        return;
    switch (platform::askQuestion(kCaption, SaveQuestionText(*doc_), platform::DialogButtons::YesNoCancel)) {
    case platform::DialogAnswer::Yes:
        saveProfile();
        // A save the user cancelled (its name or its overwrite) keeps the
        // document and stops what asked.
        if (doc_->Modified)
            platform::abandon();
        break;
    // Modified stays set here; it is up to the caller to replace the document.
    case platform::DialogAnswer::No: break;
    default: platform::abandon();
    }
}

void TFrameProfileSection::CheckFileSaveClose()
{
    // The drawing, the profile and the levelling table are asked about in turn. A cancel at one of
    // them stops the rest and the closing with it.
    if (DrawingFrameProfile)
        DrawingFrameProfile->CheckFileDrawing();
    CheckFileSave();
    CheckFileSaveDC();
}

void TFrameProfileSection::NewTN()
{
    CheckFileSave();
    // The member of the same name hides the free function, so without the qualifier this would
    // call itself. The other calls with profile:: here are written that way for the same reason.
    profile::NewTN(*doc_);
    ShowTN(*doc_);
    tabs()->setCurrentIndex(0);
    refresh();
}

void TFrameProfileSection::New()
{
    if (tabs()->currentIndex() == 0)
        NewTN();
}

void TFrameProfileSection::Showlog(const ReadFaults& faults)
{
    if (faults.empty())
        return;
    // The log window is used only when there is a file to show beside the messages; otherwise they
    // go to the plain error window, if there is one.
    if (!Log || !faults.showsFile) {
        if (InputErrorWindow* w = inputErrorWindow())
            w->showMessages(faults.messages);
        return;
    }
    Log->IdEr = faults.IdEr;
    Log->FileName = faults.fileName;
    Log->aMemo1->clear();
    Log->addMessages(faults.messages);
    Log->sEdit1->setText(QString::number(faults.lastLine));
    Log->resize(GridTracdoc->width() + 37, Log->height());
    // The messages are shown even if the file is gone; only the steps that need its text are
    // skipped. Markers of an earlier file are cleared before the new text is loaded.
    if (!faults.fileName.isEmpty() && QFileInfo(faults.fileName).isFile()) {
        Log->Editor->clearMarkers();
        Log->LoadF();
        for (int line : faults.lines)
            Log->Editor->addMarker(line);
        if (faults.lastLine > 0)
            Log->Highlight(faults.lastLine - 1);
    }
    Log->show();
    Log->raise();
}

void TFrameProfileSection::afterRead(const ReadFaults& faults)
{
    ShowTN(*doc_);
    refresh();
    ReadFaults shown = faults;
    // Faults that name no file are put down to the document just read, so that the log has a text
    // to load.
    if (shown.fileName.isEmpty())
        shown.fileName = CurrentDocumentName(*doc_);
    Showlog(shown);
}

// Carries out a plan in three branches: a drawing goes to the drawing tab, a levelling table to
// its own grid, and the rest into the document. Saving old work is the caller's duty, because
// nothing here asks about it. When the profile reader declines, false comes back and the tab is
// left as it was.
bool TFrameProfileSection::openWithPlan(const OpenPlan& plan)
{
    if (plan.drawing) {
        CreadFrameDrawTDTN();
        tabs()->setCurrentIndex(1);
        if (DrawingFrameProfile && DrawingFrameProfile->OpenFile(plan.readPath)) {
            DrawingFrameProfile->VecadUpdate();
            showCurrentFileName(plan.readPath);
        }
        return true;
    }
    // A workbook chosen as a levelling table is one.
    if ((plan.reader == ProfileReader::Prn && QFileInfo::exists(plan.readPath) && !IsSoftDeskListing(plan.readPath)) ||
        (plan.reader == ProfileReader::Xls && levellingKind_ > 0)) {
        // The kind is copied and cleared before the reading starts, so it holds for one opening
        // only, even if the reader throws.
        const int kind = levellingKind_;
        levellingKind_ = 0;
        return openLevellingTable(plan.readPath, kind);
    }
    // Levelling workbooks fill the levelling grid, not a profile document.
    if (plan.reader == ProfileReader::Xls && levellingKind_ != 0) {
        levellingKind_ = 0;
        throw platform::Failure(notReadYetText(plan.readPath));
    }
    ReadFaults faults;
    if (!RunOpenPlanInto(*doc_, plan, &faults))
        return false;
    tabs()->setCurrentIndex(0);
    afterRead(faults);
    return true;
}

// A drawing does not touch the profile document, so unsaved stakes are no concern and the question
// is left out.
void TFrameProfileSection::LoadFileByExt(const QString& path, const QString& extension)
{
    const OpenPlan plan = PlanLoadFileByExt(path, extension);
    if (!plan.drawing)
        CheckFileSave();
    openWithPlan(plan);
}

void TFrameProfileSection::Open()
{
    FileRequest r;
    r.title = QStringLiteral("Mở tệp");
    r.filter = kOpenFilter;
    // Preselects the file type that fits the tab in front: 8 for an existing drawing, 4 for
    // levelling, 1 for the profile.
    r.filterIndex = tabs()->currentIndex() == 1 && DrawingFrameProfile ? 8 : tabs()->currentIndex() == 2 ? 4 : 1;
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    const OpenPlan plan = PlanOpen(c.path, c.filterIndex);
    if (!plan.drawing)
        CheckFileSave();
    // Set after the save question on purpose. A cancel there would otherwise leave the kind
    // behind, and the next workbook would be taken for a levelling table.
    levellingKind_ = c.filterIndex == 4 ? 1 : c.filterIndex == 5 ? 2 : 0;
    openWithPlan(plan);
}

bool TFrameProfileSection::openLevellingTable(const QString& path, int kind)
{
    // The last argument says whether the table is a workbook. The comparison ignores case, so
    // "XLS" counts as well.
    return readLevellingTable(path, kind, QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0);
}

void TFrameProfileSection::OpenTDTNDC()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp trắc dọc trắc ngang độ cao");
    r.filter = QStringLiteral("Định dạng brelko 2013 (*.dcfx)|*.dcfx|Định dạng brelko 3.22(*.dpf, *.dcf)|*.dpf; *.dcf|Định dạng "
                              "Microsoft Excel 97-2003 (*.xls)|*.xls");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    OpenPlan p;
    p.readPath = p.heightName = c.path;
    // Follows the order of the filter above: first type Dcfx, second DpfDcf, and anything else a
    // workbook.
    p.reader = c.filterIndex == 1 ? ProfileReader::Dcfx : c.filterIndex == 2 ? ProfileReader::DpfDcf : ProfileReader::Xls;
    // A workbook is only a source. The document gets a .dcfx name beside it, so that its name
    // never points to the workbook.
    if (c.filterIndex == 3)
        p.heightName = BaseOf(c.path) + QStringLiteral(".dcfx");
    CheckFileSave();
    openWithPlan(p);
}

void TFrameProfileSection::OpenTDTNSLD()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp trắc dọc trắc ngang số liệu đo");
    r.filter = QStringLiteral("Định dạng brelko 2013 (*.dcx1, *.dcx2, *.dcx3, *.dcx4, *.dcx5, *.dcx6)|*.dcx1; *.dcx2; *.dcx3; "
                              "*.dcx4; *.dcx5; *.dcx6|Định dạng brelko 3.22(*.dc1, *.dc2, *.dc3, *.dc4, *.dc5, *.dc6)|*.dc1; "
                              "*.dc2; *.dc3; *.dc4; *.dc5; *.dc6|Định dạng Microsoft Excel 97-2003 (*.xls)|*.xls");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    // The layout is taken from the extension, which is passed with its dot and in capitals: "dcx3"
    // becomes ".DCX3".
    OpenPlan p = PlanLoadFileByExt(c.path, QStringLiteral(".") + QFileInfo(c.path).suffix().toUpper());
    if (c.filterIndex == 3) {
        p.reader = ProfileReader::Xls;
        // The extension of a workbook does not reveal measured data, so it is stated here along
        // with the reader.
        p.entry = 1;
    }
    CheckFileSave();
    openWithPlan(p);
}

void TFrameProfileSection::OpenFileSD()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp trắc dọc trắc ngang định dạng SoftDesk ");
    r.filter = QStringLiteral("Định dạng Softdesk(*.prn)|*.prn|Tất cả file(*.*)|*.*");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    ShowDTSSDK(this);
    OpenPlan p;
    p.readPath = c.path;
    p.reader = ProfileReader::SoftDesk;
    p.heightName = BaseOf(c.path) + QStringLiteral(".dcfx");
    CheckFileSave();
    openWithPlan(p);
}

void TFrameProfileSection::OpenFiledocaoCTtoTD()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp độ cao chi tiết nhập vào trắc dọc");
    r.filter = QStringLiteral("Định dạng tệp kết quả tính độ cao chi tiết(*.cdo)|*.cdo|Tất cả(*.*)|*.*");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    // These heights are brought into the present document instead of replacing it. That is why no
    // save question comes first and why the document counts as changed afterwards.
    if (profile::OpenFiledocaoCTtoTD(*doc_, c.path)) {
        doc_->Modified = true;
        refresh();
    }
}

void TFrameProfileSection::OpenFileSDoffset()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp trắc dọc trắc ngang định dạng SoftDesk ");
    r.filter = QStringLiteral("Định dạng Softdesk(*.prn)|*.prn|Tất cả file(*.*)|*.*");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    ShowLuachonTD(this);
    OpenPlan p;
    p.readPath = c.path;
    p.reader = ProfileReader::SoftOS;
    p.heightName = BaseOf(c.path) + QStringLiteral(".dpf");
    CheckFileSave();
    openWithPlan(p);
}

void TFrameProfileSection::OpenXYZ()
{
    FileRequest r;
    r.title = QStringLiteral("Mở tệp tọa độ X Y H");
    r.filter = QStringLiteral("Tệp tọa độ định dạng (Pt X Y H Code) |*.xyz; *.xyh; *.txt");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    CheckFileSave();
    // 9 is the place of the point file in kOpenFilter; this dialog has a filter of its own with a
    // single type, whose index would mislead the plan.
    openWithPlan(PlanOpen(c.path, 9));
}

void TFrameProfileSection::SaveSDMR()
{
    // An unnamed document asks for a name; cancelling cancels the export.
    if (doc_->unnamedHeights()) {
        const QString path = askSaveName(QStringLiteral("Ghi tệp số liệu trắc dọc, trắc ngang sang định dạng Sofdesk mở rộng"),
                                         QStringLiteral("*.dpf"), QStringLiteral("Định dạng Sofdesk mở rộng (*.dpf)|*.dpf"));
        if (path.isEmpty())
            return;
        // The targets below are derived from the document's name, so the chosen path is stored
        // there first, with the extension of a height document. The name stays even if the
        // overwrite question is then declined.
        doc_->FileNameDCF = BaseOf(path) + QStringLiteral(".dcfx");
    }
    const QStringList targets = SDMRTargets(*doc_);
    // One question for the pair, whichever of them is there.
    if (!AskOverwriteOnce(targets))
        return;
    SaveToFileSDMR(*doc_, targets[0], targets[1], profile_drawing::SoThapPhanTDTN);
}

void TFrameProfileSection::OpenNOVA()
{
    FileRequest r;
    r.title = QStringLiteral("Mở tệp trắc dọc trắc ngang định dạng NOVA ");
    r.filter = QStringLiteral("Định dạng NOVA(*.ntd)|*.ntd");
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    OpenPlan p;
    p.readPath = p.heightName = c.path;
    p.reader = ProfileReader::Ntd;
    CheckFileSave();
    openWithPlan(p);
}

void TFrameProfileSection::ExportNTD(int version)
{
    const QString path = askSaveName(QStringLiteral("Ghi tệp trắc dọc trắc ngang định dạng NOVA"), QStringLiteral("*.ntd"),
                                     QStringLiteral("Định dạng NOVA(*.ntd)|*.ntd"), QFileInfo(BaseOf(doc_->FileNameDCF)).fileName());
    if (path.isEmpty())
        return;
    // The extension is put on here whatever the user typed, and the question is asked about this
    // final name, not about the typed one.
    const QString target = BaseOf(path) + QStringLiteral(".ntd");
    if (!AskOverwriteOnce({target}))
        return;
    SaveToFileNTD(*doc_, target, version, profile_drawing::TSTDTN().sCheckBox3);
}

void TFrameProfileSection::SaveTDTNtoDPC()
{
    // An unnamed document asks for a name; cancelling cancels the export.
    if (doc_->unnamedHeights()) {
        const QString path = askSaveName(QStringLiteral("Ghi tệp số liệu trắc dọc, trắc ngang sang định dạng lý trình offset"),
                                         QStringLiteral("*.dpc"), QStringLiteral("Định dạng text (*.dpc)|*.dpc"));
        if (path.isEmpty())
            return;
        doc_->FileNameDCF = BaseOf(path) + QStringLiteral(".dcfx");
    }
    // The order of the list is fixed by its use below: the first two files go to SaveDPFToDPC and
    // the last three to SaveDCFToCNG.
    const QStringList t = DPCTargets(*doc_);
    // One question for the five files, whichever of them is there.
    if (!AskOverwriteOnce(t))
        return;
    ShowTSDPC(this);
    SaveDPFToDPC(*doc_, t[0], t[1], profile_drawing::SoThapPhanTDTN);
    SaveDCFToCNG(*doc_, t[2], t[3], t[4], profile_drawing::SoThapPhanTDTN);
}

void TFrameProfileSection::DaoLytrinhTDTN()
{
    double start = 0;
    // Offers the chainage of the first named stake as the default. Rows without a name are passed
    // over, and with none at all the offer is 0.
    for (int k = 1; k < doc_->stakeCount(); ++k)
        if (!doc_->ListTDTN[size_t(k)].Ten.isEmpty()) {
            start = doc_->ListTDTN[size_t(k)].lt;
            break;
        }
    bool ok = false;
    const double v = QInputDialog::getDouble(this, kCaption, QStringLiteral("Nhập giá trị lý trình đầu"), start, -1e9, 1e9, 3, &ok);
    if (!ok)
        return;
    profile::DaoLytrinhTDTN(*doc_, v);
    refresh();
}

// Returns an empty string when the user cancels, which the exports take as a reason to stop before
// anything is written.
QString TFrameProfileSection::askSaveName(const QString& title, const QString& defaultExt, const QString& filter,
                                          const QString& fileName)
{
    FileRequest r;
    r.title = title;
    r.defaultExt = defaultExt;
    r.filter = filter;
    r.fileName = fileName;
    return fileDialog(r, true).path;
}

void TFrameProfileSection::saveAs()
{
    const SaveAsRequest q = SaveAsRequestFor(*doc_);
    FileRequest r;
    r.title = q.title;
    r.defaultExt = q.defaultExt;
    r.filter = q.filter;
    r.fileName = q.fileName;
    r.filterIndex = q.filterIndex;
    const FileChoice c = fileDialog(r, true);
    if (c.path.isEmpty())
        return;
    // The name asked about must be the name written, so the target is worked out from path and
    // file type before the question.
    const QString target = SaveAsTarget(*doc_, c.path, c.filterIndex);
    if (!AskOverwriteOnce({target}))
        return;
    WriteAs(*doc_, target);
    updateTitle();
    afterSave(target);
}

// Runs before the document is saved, because text in an open editor has not yet reached the model
// that is written.
void TFrameProfileSection::finishGridEdits()
{
    // A cell still being typed into is part of what the user saves.
    for (GridView* v : {GridTracdoc, TNTGrid, TNPGrid, TNTCGrid, TNPCGrid})
        if (v && v->editorOpen())
            v->finishEditing();
}

void TFrameProfileSection::afterSave(const QString& file)
{
    // A text here means that some rows did not get into the file. The status then goes on saying
    // that there are changes, and the user is told which.
    const QString left = UnwrittenRowsText(*doc_, file);
    platform::setStatusText(2, left.isEmpty() ? QString() : QStringLiteral("Thay đổi"));
    if (!left.isEmpty())
        platform::showMessage(kCaption, left, platform::DialogIcon::Warning);
}

void TFrameProfileSection::Save()
{
    // The command follows the tab in front: the levelling table on tab 2, the profile on tab 0,
    // and nothing from here on the drawing tab.
    if (tabs()->currentIndex() == 2) {
        // The levelling table, always as a fixed-width ".prn".
        SaveDC();
        return;
    }
    if (tabs()->currentIndex() != 0)
        return;
    saveProfile();
}

void TFrameProfileSection::saveProfile()
{
    finishGridEdits();
    // A document without a name goes on to saveAs, which updates the title and reports for itself.
    // Other outcomes do nothing here; CheckFileSave recognises them by Modified still being set.
    const SaveOutcome o = profile::Save(*doc_);
    if (o == SaveOutcome::NeedsName)
        saveAs();
    else if (o == SaveOutcome::Written) {
        updateTitle();
        afterSave(CurrentDocumentName(*doc_));
    }
}

void TFrameProfileSection::SaveAS()
{
    if (tabs()->currentIndex() == 0) {
        finishGridEdits();
        saveAs();
    } else if (tabs()->currentIndex() == 2)
        SaveASDC();
}

void TFrameProfileSection::LoadFileLoi71(const QString& path)
{
    // A file that is gone, or whose extension belongs to no measured layout, is passed over
    // silently. The rereading asks no save question, so the stakes on the page give way to the
    // file.
    if (!QFileInfo(path).isFile() || LayoutOfExtension(QStringLiteral(".") + QFileInfo(path).suffix()) == 0)
        return;
    openWithPlan(PlanLoadFileByExt(path, QStringLiteral(".") + QFileInfo(path).suffix().toUpper()));
}

void TFrameProfileSection::LoadFileLoi72(const QString& path)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).suffix().toUpper() != QLatin1String("DCF"))
        return;
    OpenPlan p;
    p.readPath = p.heightName = path;
    p.reader = ProfileReader::DpfDcf;
    // The measured file belonging to the heights gets the number of the present layout, so layout
    // 3 gives a name ending in .dc3.
    p.measuredName = BaseOf(path) + QStringLiteral(".dc%1").arg(doc_->settings.layoutNumber());
    openWithPlan(p);
}

void TFrameProfileSection::LoadFileLoi73(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    OpenPlan p;
    p.readPath = path;
    p.reader = ProfileReader::LTec;
    p.heightName = BaseOf(path) + QStringLiteral(".dpf");
    openWithPlan(p);
}

// ---- Run

bool TFrameProfileSection::computeSections()
{
    // Measured entry is first turned into heights, and only then are all sections evaluated, since
    // that step works on what the first one produced. Failures are reported here and returned as
    // false, so callers need only stop.
    QStringList warnings;
    try {
        if (doc_->settings.RadioGSLTN == 1)
            Tinhdocaotracngang(*doc_, doc_->settings.sComboBox1, &warnings);
        GetValueAllTN(*doc_, &warnings);
    } catch (const platform::Failure& f) {
        // The faulty stake and cell are shown as the computation left them.
        shownStake_ = doc_->GridTracdoc.row();
        // Moves the visible cursors to the cells that the computation made current in the models.
        // The stake was marked as shown just before, so this does not refill the grids.
        for (GridView* v : {GridTracdoc, TNTGrid, TNPGrid, TNTCGrid, TNPCGrid})
            v->setCurrentCell(v->grid().col(), v->grid().row());
        showWarnings(warnings);
        error(f.message());
        return false;
    }
    showWarnings(warnings);
    // The computation may have changed the rows of the stake in view, so its grids are filled
    // anew.
    shownStake_ = -1;
    showCurrentStake(std::max(1, doc_->GridTracdoc.row()));
    return true;
}

void TFrameProfileSection::showWarnings(const QStringList& warnings)
{
    if (warnings.isEmpty())
        return;
    // Every warning of the run at once, not one box per row.
    if (InputErrorWindow* w = inputErrorWindow())
        w->showMessages(warnings);
    else
        platform::showMessage(kCaption, warnings.join(QLatin1Char('\n')), platform::DialogIcon::Warning);
}

namespace {

// Takes a copy of the panel as plain text. Taothongso works from this copy, so it does not depend
// on the widgets, and the numbers are not interpreted here.
OptionPanel panelOf(const Ui::TFrameProfileSection& u)
{
    OptionPanel o;
    o.ComboBox1 = u.ComboBox1->currentText();
    o.ComboBox2 = u.ComboBox2->currentText();
    o.ComboBox3 = u.ComboBox3->currentText();
    o.ComboBox4 = u.ComboBox4->currentText();
    o.ComboBox5 = u.ComboBox5->currentText();
    o.Edit5 = u.Edit5->text();
    o.Edit6 = u.Edit6->text();
    o.ComboBox7 = u.ComboBox7->currentText();
    o.ComboBox6 = u.ComboBox6->currentText();
    o.EditCaoTD = u.EditCaoTD->text();
    o.Edit1 = u.Edit1->text();
    o.Edit3 = u.Edit3->text();
    o.Edit4 = u.Edit4->text();
    o.ComboBox8 = u.ComboBox8->currentText();
    o.Edit2 = u.Edit2->text();
    o.RadioGroup2 = u.RadioGroup2Item1->isChecked() ? 1 : 0;
    o.CheckBox1 = u.CheckBox1->isChecked();
    o.CheckBox11 = u.CheckBox11->isChecked();
    return o;
}

// What the drawing runs borrow of the page: its drawing tab, its own
// choices, the picked point and its questions.
void lendDrawingHost(Ui::TFrameProfileSection& u, const profile::ProfileDocument& d, bool picked, double x, double y)
{
    profile_drawing::RunHost& h = profile_drawing::runHost();
    // The drawing frame must exist before this line for a run to have a document to draw into,
    // which is why RunVeTDTN creates it first.
    h.drawing = DrawingFrameProfile ? DrawingFrameProfile->document() : nullptr;
    h.cutAtMarks = d.settings.sCheckBox5;
    h.writeClipped = u.CheckBox7->isChecked();
    // The frame depends on two things: the box is ticked and its height field is offered, which
    // also takes the cutting kind. Asking relative to the panel keeps the answer right while the
    // page is not in front.
    h.framed = u.CheckBox1->isChecked() && u.EditCaoTD->isVisibleTo(u.PanelOptions);
    // Without a picked point the coordinates are passed as 0 and this flag says that they carry no
    // meaning.
    h.picked = picked;
    h.pickX = x;
    h.pickY = y;
    h.supportFolder = platform::programPath(QStringLiteral("Support"));
    // These functions capture nothing of the page, so they can stay in the shared host after it is
    // closed.
    h.ask = [](const QString& caption, const QString& text) { return platform::askYesNo(caption, text); };
    h.saveProfileTable = [](profile::ProfileDocument& doc, const QString& file, int ik) { profile::SaveFileDPF(doc, file, ik); };
    h.report = [](const QString& text) { platform::showMessage(kCaption, text, platform::DialogIcon::Warning); };
}

} // namespace

void TFrameProfileSection::Run()
{
    if (tabs()->currentIndex() == 2) {
        if (GridIsEmpty(GridDC->grid()))
            return;
        // The reading-count warnings of every loop and section are shown
        // together after the run, also when a fault stops it.
        QStringList warnings;
        LevellingHooks hooks;
        // The warnings are collected by reference in a local list, so the hooks must not be kept
        // beyond this call.
        hooks.warn = [&warnings](const QString& m) { warnings.append(m); };
        hooks.select = [this](int col, int row) {
            tabs()->setCurrentIndex(2);
            GridDC->grid().setCurrentCell(col, row);
        };
        try {
            // The caption of the tab is what tells the general computation from the detailed one,
            // so changing the wording in one place alone would pick the wrong branch.
            if (tabs()->tabText(2) == kGeneralLevellingCaption)
                TinhDCTQ(GridDC->grid(), FileNameDC, hooks);
            else
                TinhDCCT(GridDC->grid(), FileNameDC, hooks);
        } catch (...) {
            showWarnings(warnings);
            throw;
        }
        showWarnings(warnings);
        return;
    }
    // In this mode nothing is drawn yet. The tool is started on the drawing, and the user's click
    // there reaches RunVeTDTN1 with the chosen point.
    if (drawing::toolState().DrawingToolMode == 2013) {
        CreadFrameDrawTDTN();
        tabs()->setCurrentIndex(1);
        if (DrawingFrameProfile) {
            ActiveDrawingFrame = DrawingFrameProfile;
            drawing::toolProtocol().startTool(*DrawingFrameProfile, 2013);
        }
        return;
    }
    RunVeTDTN();
}

void TFrameProfileSection::RunVeTDTN()
{
    // Draws without a picked point. The steps depend on each other: parameters before the
    // computation, the computation before any drawing, the drawing frame before the host is lent.
    // A fault in the sections thus ends the run before anything is drawn.
    const QString why = NothingToDrawText(*doc_);
    if (!why.isEmpty()) {
        platform::showMessage(kCaption, why, platform::DialogIcon::Warning);
        return;
    }
    platform::setStatusText(3, QStringLiteral("Đang vẽ trắc dọc, trắc ngang..."));
    Taothongso(panelOf(*ui_));
    const bool computed = computeSections();
    // Cleared before the result is tested, so that a failed computation does not leave the drawing
    // message in the status line.
    platform::setStatusText(3, QString());
    if (!computed)
        return;
    profile_drawing::ProfileDrawingRuns* runs = profile_drawing::installedRuns();
    if (!runs) {
        platform::showMessage(kCaption, profile_drawing::unavailableText());
        return;
    }
    CreadFrameDrawTDTN();
    lendDrawingHost(*ui_, *doc_, false, 0, 0);
    lendRunOptions();
    // The longitudinal profile is left out when a section centre is shifted, even if its box is
    // ticked; the cross sections depend only on there being any.
    if (!HasShiftedSectionCentre(*doc_) && ui_->sCheckBox2->isChecked())
        runs->DrawLongitudinalProfile(*doc_);
    if (HasCrossSections(*doc_))
        runs->DrawCrossSections(*doc_);
    tabs()->setCurrentIndex(1);
    if (DrawingFrameProfile) {
        ActiveDrawingFrame = DrawingFrameProfile;
        // The drawing takes its name from the profile: the same base with .dwg.
        DrawingFrameProfile->FileNameDWG = BaseOf(doc_->FileNameDCF) + QStringLiteral(".dwg");
        DrawingFrameProfile->VecadUpdate();
        showCurrentFileName(DrawingFrameProfile->FileNameDWG);
    }
    if (profile_drawing::TSTDTN().CheckBox5)
        runs->WriteLengthSummary(doc_->FileNameDCF);
}

void TFrameProfileSection::RunVeTDTN1(double x, double y)
{
    // This runs on a click in the drawing, so with nothing to draw it ends quietly instead of
    // opening a box as RunVeTDTN does.
    if (!NothingToDrawText(*doc_).isEmpty())
        return;
    Taothongso(panelOf(*ui_));
    if (!computeSections())
        return;
    // The tool is put down only after the sections are computed. If they fail, the mode stays, and
    // the user can correct the cell and click again.
    drawing::toolState().DrawingToolMode = 0;
    profile_drawing::ProfileDrawingRuns* runs = profile_drawing::installedRuns();
    if (!runs) {
        platform::showMessage(kCaption, profile_drawing::unavailableText());
        return;
    }
    // The same host as in RunVeTDTN, but now with the clicked point as the place to draw.
    lendDrawingHost(*ui_, *doc_, true, x, y);
    lendRunOptions();
    if (!HasShiftedSectionCentre(*doc_) && ui_->sCheckBox2->isChecked())
        runs->DrawLongitudinalProfile(*doc_);
    if (HasCrossSections(*doc_))
        runs->DrawCrossSections(*doc_);
    if (DrawingFrameProfile) {
        ActiveDrawingFrame = DrawingFrameProfile;
        DrawingFrameProfile->FileNameDWG = BaseOf(doc_->FileNameDCF) + QStringLiteral(".dwg");
        DrawingFrameProfile->VecadUpdate();
    }
}

void TFrameProfileSection::Raituyendiem()
{
    RouteStakeOut* route = installedRouteStakeOut();
    if (!route) {
        platform::showMessage(kCaption, QStringLiteral("Chức năng rải tuyến và điểm trắc dọc, trắc ngang chưa có trong phiên bản này."));
        return;
    }
    std::vector<TTDOTN> stakes = OffsetStakeList(*doc_);
    const bool fromRoute = drawing::toolState().DrawingToolMode == 2018;
    StartPoints points;
    const QString dau = StartPointFile(*doc_);
    // Remembered before anything is written, because it decides twice: whether start points are
    // read, and whether they are stored afterwards.
    const bool had = QFileInfo(dau).isFile();
    if (!fromRoute && had)
        ReadStartPoints(dau, &points);
    const QString base = BaseOf(doc_->FileNameDCF);
    // The two flags tell the dialog whether the .xyh and .tdd files of this profile exist. A
    // cancel ends here, before any file is written.
    if (!route->confirmStartPoints(&points, QFileInfo(base + QStringLiteral(".xyh")).isFile(),
                                   QFileInfo(base + QStringLiteral(".tdd")).isFile()))
        return;
    // Confirmed points are stored only when there was no file yet; an existing one is left as it
    // is, even if other points were confirmed.
    if (!had)
        WriteStartPoints(dau, points);
    if (!fromRoute)
        tabs()->setCurrentIndex(1);
    // Both calls share one stake list, and the centre line comes first, so the section points
    // follow with the list as that call left it.
    route->ComputeCenterlineStakes(doc_->FileNameDCF, stakes);
    route->ComputeSectionPointCoordinates(doc_->FileNameDCF, stakes);
    drawing::toolState().DrawingToolMode = 0;
}

void TFrameProfileSection::Raitimtuyen()
{
    // Takes the name of the open drawing, or without one the name the drawing of this profile
    // would have.
    if (RouteStakeOut* route = installedRouteStakeOut())
        route->DrawCenterlineFromApexFile(DrawingFrameProfile ? DrawingFrameProfile->FileNameDWG : BaseOf(doc_->FileNameDCF) + ".dwg");
    else
        platform::showMessage(kCaption, QStringLiteral("Chức năng rải tim tuyến chưa có trong phiên bản này."));
}
