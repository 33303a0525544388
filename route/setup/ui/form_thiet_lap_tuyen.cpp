/*
 * Builds the modal set-up dialog, turns its controls into RouteSettings and collects the sources
 * of surveyed points from its three grids. The constructor wires the controls and applies their
 * initial values. Showing the dialog refills the layer and block grids from the active drawing,
 * and closing it runs done(), which passes the settings to routeSetup(). Buttons that start a pick
 * close the dialog first, so the pick already works with the new settings. PointSettingsChanged is
 * raised here when a point source or window changes, and lowered by the code that reads the
 * points.
 */
#include "form_thiet_lap_tuyen.h"

#include "form_option_rai_tn.h"

#include "route/setup/dialog_rules.h"
#include "route/setup/route_unit.h"

#include "platform/cad/document.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_form_thiet_lap_tuyen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

TFormThietLapTuyen* FormThietLapTuyen = nullptr;

TFormThietLapTuyen& formThietLapTuyen()
{
    if (!FormThietLapTuyen)
        FormThietLapTuyen = new TFormThietLapTuyen();
    return *FormThietLapTuyen;
}

namespace {

platform::GridView* gridIn(platform::GridModel* grid, QWidget* host)
{
    auto* view = new platform::GridView(grid, host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    return view;
}

// Compares the elevation tag in column 1 with the description tag in column 3, ignoring case.
// GridCheckBoxChange needs the answer to decide which boxes a tick clears.
bool sameTags(const platform::GridModel& g, int row)
{
    return g.cell(1, row).toUpper() == g.cell(3, row).toUpper();
}

} // namespace

TFormThietLapTuyen::TFormThietLapTuyen(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormThietLapTuyen>())
{
    setObjectName(QStringLiteral("FormThietLapTuyen"));
    setWindowTitle(QStringLiteral("Thiết lập tuyến"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    Ui::TFormThietLapTuyen& u = *ui_;
    RGRkieuDL0 = u.RGRkieuDL0, RGRkieuDL1 = u.RGRkieuDL1, BtnDLBemat = u.BtnDLBemat, ButtonChontuyen = u.ButtonChontuyen;
    OK = u.OK, sButton1 = u.sButton1, sButton3 = u.sButton3;
    RGRkieuDL = u.RGRkieuDL, GBoxTD = u.GBoxTD, GBoxTN = u.GBoxTN, GBoxTLDL = u.GBoxTLDL, GroupBox3 = u.GroupBox3;
    CBoxLoadTD = u.CBoxLoadTD, CheckBoxYTC = u.CheckBoxYTC, sCheckBox8 = u.sCheckBox8, CBoxName = u.CBoxName;
    CheckBox3D = u.CheckBox3D, CheckBoxLayTN = u.CheckBoxLayTN, CheckBox8 = u.CheckBox8, CheckBox9 = u.CheckBox9;
    CheckBoxNoidinhtuyen = u.CheckBoxNoidinhtuyen, sCheckBox1 = u.sCheckBox1;
    sRadioButton1 = u.sRadioButton1, sRadioButton2 = u.sRadioButton2;
    RGroupSaveTDT0 = u.RGroupSaveTDT0, RGroupSaveTDT1 = u.RGroupSaveTDT1;
    EditKCCoc = u.EditKCCoc, EditKCGhiLT = u.EditKCGhiLT, EditKcTen = u.EditKcTen, EditCT = u.EditCT;
    EditKCT = u.EditKCT, EditKCP = u.EditKCP, EditKCTia = u.EditKCTia, EditCCTia = u.EditCCTia;
    EditKCT1 = u.EditKCT1, EditKCP1 = u.EditKCP1, EditDCXTD = u.EditDCXTD, EditDCXTN = u.EditDCXTN;
    EditYTC = u.EditYTC, EditCochu = u.EditCochu, EditCCTN = u.EditCCTN;
    ComboBoxDCXLT = u.ComboBoxDCXLT, ComboBoxDC = u.ComboBoxDC, ComboBoxTLBV = u.ComboBoxTLBV;
    ComboBoxTD = u.ComboBoxTD, ComboBoxTN = u.ComboBoxTN;
    PageBL = u.PageBL;

    Grid1.setFixedRows(1), Grid1.setFixedColumns(0);
    Grid1.setCell(0, 0, QStringLiteral("Tên lớp điểm text"));
    Grid1.setCell(1, 0, QStringLiteral("TD"));
    Grid1.setCell(2, 0, QStringLiteral("TN"));
    // Both block grids share one column layout: 0 block, 1 and 3 tags, 2, 4, 5 and 6 boxes.
    // fillRows, ticked and rowsOf rely on these positions.
    for (platform::GridModel* g : {&GridTD, &GridTN}) {
        g->setFixedRows(1), g->setFixedColumns(0);
        const char* heads[] = {"Tên Block", "Elev", "S", "Desp", "S", "L", "R"};
        for (int c = 0; c < 7; ++c)
            g->setCell(c, 0, QString::fromUtf8(heads[c]));
    }
    Grid1View = gridIn(&Grid1, u.Grid1Host);
    GridTDView = gridIn(&GridTD, u.GridTDHost);
    GridTNView = gridIn(&GridTN, u.GridTNHost);
    // Qt sends an item view's tooltip events to its viewport, so the filter has to sit there and
    // not on the view.
    Grid1View->viewport()->installEventFilter(this);
    GridTDView->viewport()->installEventFilter(this);
    GridTNView->viewport()->installEventFilter(this);
    connect(GridTDView, &platform::GridView::checkBoxClicked, this,
            [this](int c, int r, bool on) { GridCheckBoxChange(GridTD, c, r, on); });
    connect(GridTNView, &platform::GridView::checkBoxClicked, this,
            [this](int c, int r, bool on) { GridCheckBoxChange(GridTN, c, r, on); });

    // the half-width pairs stay equal; a box is normalised when it is left
    const auto mirror = [this](QLineEdit* from, QLineEdit* to, bool pointSetting) {
        // textEdited comes from typing alone. The setText on the partner box therefore does not
        // answer back, and the two directions of a pair cannot chase each other.
        connect(from, &QLineEdit::textEdited, this, [this, to, pointSetting](const QString& t) {
            to->setText(t);
            if (pointSetting)
                PointSettingsChanged = true;
        });
    };
    mirror(EditKCT, EditKCT1, false);
    mirror(EditKCP, EditKCP1, false);
    // Typing in the EditKCT1 and EditKCP1 boxes also marks the point settings as changed; typing
    // in their partners above does not.
    mirror(EditKCT1, EditKCT, true);
    mirror(EditKCP1, EditKCP, true);
    for (QLineEdit* e : {EditDCXTD, EditDCXTN})
        connect(e, &QLineEdit::textEdited, this, [this] { PointSettingsChanged = true; });
    // The first edit here also creates the thinning dialog, since fOpitonRaiTN() builds it on
    // demand.
    connect(EditKCTia, &QLineEdit::textEdited, this, [](const QString& t) { fOpitonRaiTN().EditKCTia->setText(t); });
    connect(EditCCTia, &QLineEdit::textEdited, this, [](const QString& t) { fOpitonRaiTN().EditCCTia->setText(t); });
    // Every box listed here is normalised by eventFilter when it loses the focus; a new number box
    // has to be added to this list to get the same treatment.
    for (QLineEdit* e : {EditKCCoc, EditKCGhiLT, EditKcTen, EditCT, EditKCT, EditKCP, EditKCTia, EditCCTia, EditKCT1,
                         EditKCP1, EditDCXTD, EditDCXTN, EditYTC, EditCochu, EditCCTN})
        e->installEventFilter(this);

    connect(RGRkieuDL0, &QRadioButton::clicked, this, [this] { RGRkieuDLChange(); });
    connect(RGRkieuDL1, &QRadioButton::clicked, this, [this] { RGRkieuDLChange(); });
    // This box and CheckBoxLayTN exclude each other, yet both may be off. setChecked does not emit
    // clicked, so neither handler triggers the other.
    connect(CheckBox3D, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBoxLayTN->setChecked(false);
    });
    connect(CheckBoxLayTN, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBox3D->setChecked(false);
    });
    connect(CheckBox9, &QCheckBox::clicked, this, [this](bool on) {
        sButton3->setVisible(on);
        Grid1View->setEnabled(on);
        // The layers are read again at the moment the text source is switched on, so the grid
        // shows those of the drawing active now.
        if (on && activeDrawing)
            if (platform::cad::CadDocument* d = activeDrawing())
                Getlayers(*d);
        PointSettingsChanged = true;
    });
    connect(BtnDLBemat, &QPushButton::clicked, this, [this] {
        if (showSurfaceSettings)
            showSurfaceSettings();
    });
    connect(sButton1, &QPushButton::clicked, this, [this] {
        if (!activeDrawing || !activeDrawing())
            return;
        // The dialog is modal and would block clicks in the drawing, so it closes before the pick
        // starts. Closing also applies the settings.
        accept();
        if (startBlockPick)
            startBlockPick();
    });
    connect(sButton3, &QPushButton::clicked, this, [this] {
        // Unlike the block button, this one closes the dialog even without a drawing; the pick is
        // then simply not started.
        const bool drawing = activeDrawing && activeDrawing();
        accept();
        if (drawing && startTextLayerPick)
            startTextLayerPick();
    });
    connect(ButtonChontuyen, &QPushButton::clicked, this, [this] { ButtonChontuyenClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { accept(); });

    // the surveyed-points groups wait for their source
    GroupBox3->hide();
    GBoxTLDL->hide();
    sButton3->hide();
    Grid1View->setEnabled(false);
    // Stakes computed earlier no longer count once the dialog exists, because the line below
    // replaces the settings with the dialog's initial values.
    route_setup::routeSetup().StakesComputed = false;
    SetInFValue();
}

TFormThietLapTuyen::~TFormThietLapTuyen()
{
    // The global is cleared only for the shared instance; the destruction of some other dialog of
    // this class leaves it alone.
    if (FormThietLapTuyen == this)
        FormThietLapTuyen = nullptr;
}

route_setup::RouteSettings TFormThietLapTuyen::readSettings() const
{
    // Number boxes are copied as raw text. Each radio pair becomes 0 or 1 by looking at its second
    // button, so a pair with nothing chosen reads as 0.
    route_setup::RouteSettings s;
    s.EditKCCoc = EditKCCoc->text(), s.EditKCGhiLT = EditKCGhiLT->text(), s.EditKcTen = EditKcTen->text();
    s.EditCT = EditCT->text(), s.EditKCT = EditKCT->text(), s.EditKCP = EditKCP->text();
    s.EditKCTia = EditKCTia->text(), s.EditCCTia = EditCCTia->text(), s.EditDCXTD = EditDCXTD->text();
    s.EditDCXTN = EditDCXTN->text(), s.EditYTC = EditYTC->text(), s.EditCochu = EditCochu->text();
    s.EditCCTN = EditCCTN->text();
    s.RGRkieuDL = RGRkieuDL1->isChecked() ? 1 : 0;
    s.CBoxLoadTD = CBoxLoadTD->isChecked(), s.CheckBoxYTC = CheckBoxYTC->isChecked();
    s.sCheckBox8 = sCheckBox8->isChecked(), s.ComboBoxDCXLT = ComboBoxDCXLT->currentIndex();
    s.ComboBoxDC = ComboBoxDC->currentIndex(), s.CBoxName = CBoxName->isChecked();
    s.CheckBox3D = CheckBox3D->isChecked(), s.CheckBoxLayTN = CheckBoxLayTN->isChecked();
    s.sRadioButton2 = sRadioButton2->isChecked(), s.CheckBoxNoidinhtuyen = CheckBoxNoidinhtuyen->isChecked();
    s.ComboBoxTLBV = ComboBoxTLBV->currentIndex(), s.sCheckBox1 = sCheckBox1->isChecked();
    s.ComboBoxTD = ComboBoxTD->currentIndex(), s.ComboBoxTN = ComboBoxTN->currentIndex();
    s.RGroupSaveTDT = RGroupSaveTDT1->isChecked() ? 1 : 0;
    return s;
}

void TFormThietLapTuyen::SetInFValue() { route_setup::routeSetup().applySettings(readSettings()); }

void TFormThietLapTuyen::Getlayers(const platform::cad::CadDocument& doc)
{
    QStringList rows;
    // Blank rows are passed on too, so that position i of the merged list still stands for grid
    // row i + 1.
    for (int r = 1; r < Grid1.rowCount(); ++r)
        rows << Grid1.cell(0, r);
    const QStringList merged = route_setup::MergeLayerRows(rows, route_setup::TextLayers(doc));
    // The grid only grows. Layers of a drawing shown earlier keep their rows and ticks.
    if (Grid1.rowCount() < int(merged.size()) + 1)
        Grid1.setRowCount(int(merged.size()) + 1);
    for (int i = 0; i < merged.size(); ++i) {
        const int r = i + 1;
        // An unchanged row is skipped because addCheckBox below would reset both of its ticks to
        // off.
        if (Grid1.cell(0, r) == merged[i])
            continue;
        Grid1.setCell(0, r, merged[i]);
        Grid1.addCheckBox(1, r, false);
        Grid1.addCheckBox(2, r, false);
    }
}

namespace {

void fillRows(platform::GridModel& g, const route_setup::BlockGridRows& rows)
{
    // The header and at least one data row remain: no blocks give 2 rows, five blocks give 6.
    g.setRowCount(std::max(2, int(rows.size()) + 1));
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < 7; ++c) {
            // Old boxes, texts and the highlight of a picked block go first; otherwise a shorter
            // list would leave remains in the spare row.
            g.removeCheckBox(c, r);
            g.setCell(c, r, QString());
            g.setCellColor(c, r, platform::kGridWindow);
        }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        const route_setup::BlockGridRow& b = rows[i];
        g.setCell(0, r, b.block);
        g.setCell(1, r, b.elev);
        g.setCell(3, r, b.desc);
        g.addCheckBox(2, r, b.el);
        g.addCheckBox(4, r, b.de);
        g.addCheckBox(5, r, b.left);
        g.addCheckBox(6, r, b.right);
    }
}

// Reads a box cell, and where the cell has no box, takes the text "Y" in either case as a tick.
// Other text and an empty cell count as off.
bool ticked(const platform::GridModel& g, int c, int r)
{
    bool on = false;
    if (g.getCheckBoxState(c, r, &on))
        return on;
    return g.cell(c, r).trimmed().toUpper() == QLatin1String("Y");
}

route_setup::BlockGridRows rowsOf(const platform::GridModel& g)
{
    route_setup::BlockGridRows out;
    for (int r = 1; r < g.rowCount(); ++r) {
        // Rows without a block name are left out, so the blank spare row never becomes a source.
        if (g.cell(0, r).trimmed().isEmpty())
            continue;
        out.push_back({g.cell(0, r), g.cell(1, r), g.cell(3, r), ticked(g, 2, r), ticked(g, 4, r), ticked(g, 5, r),
                       ticked(g, 6, r)});
    }
    return out;
}

} // namespace

void TFormThietLapTuyen::GetBlockAtts(const platform::cad::CadDocument& doc)
{
    const route_setup::BlockGridRows rows = route_setup::GetBlockAtts(doc);
    // The comparison is with the last proposal and not with the grid, which is why the user's
    // corrections survive a repeated call. An empty proposal is written every time.
    if (rows == proposed_ && !rows.empty())
        return;
    proposed_ = rows;
    fillRows(GridTD, rows);
    // The section grid is derived from the same rows through SectionRowsOf, so both grids are
    // replaced together and never mix two drawings.
    fillRows(GridTN, route_setup::SectionRowsOf(rows));
    PointSettingsChanged = true;
}

route_setup::SurveyPointSources TFormThietLapTuyen::pointSources() const
{
    route_setup::SurveyPointSources s;
    s.td = rowsOf(GridTD);
    s.tn = rowsOf(GridTN);
    // Layers are listed even when neither box is ticked; the two flags travel with the name.
    for (int r = 1; r < Grid1.rowCount(); ++r)
        if (!Grid1.cell(0, r).trimmed().isEmpty())
            s.layers.push_back({Grid1.cell(0, r), ticked(Grid1, 1, r), ticked(Grid1, 2, r)});
    s.blocks = CheckBox8->isChecked();
    s.texts = CheckBox9->isChecked();
    return s;
}

void TFormThietLapTuyen::GetcheckSelectBL_Att(const QString& blockName)
{
    if (blockName.isEmpty())
        return;
    // The second page of PageBL holds the section points. Any other page, or no page control,
    // means the centreline grid.
    const bool sections = PageBL && PageBL->currentIndex() == 1;
    platform::GridModel& g = sections ? GridTN : GridTD;
    // The search stops at the first row with this name. A block that occurs in several rows gets
    // one highlight, and an unknown name changes nothing.
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cell(0, r) == blockName) {
            g.setCurrentCell(0, r);
            for (int c = 0; c < 7; ++c)
                g.setCellColor(c, r, 0xFFD8B0);
            return;
        }
}

void TFormThietLapTuyen::AddcheckSelectLayer(const QString& layer)
{
    if (layer.isEmpty())
        return;
    // An unlisted layer is ignored rather than added, so the layer must already be in Grid1
    // through Getlayers.
    for (int r = 1; r < Grid1.rowCount(); ++r)
        if (Grid1.cell(0, r) == layer) {
            Grid1.addCheckBox(1, r, true);
            Grid1.addCheckBox(2, r, true);
            Grid1.setCurrentCell(0, r);
            PointSettingsChanged = true;
            return;
        }
}

void TFormThietLapTuyen::RGRkieuDLChange()
{
    const bool points = RGRkieuDL1->isChecked();
    // The factor scales the fixed design widths: at 1.5 the points layout gets int(215 * 1.5) =
    // 322 and the surface layout 396, unless the group's minimum hint is wider. Without a
    // scaleFactor callback it is 1.
    const double k = scaleFactor ? scaleFactor() : 1.0;
    GBoxTN->setVisible(!points);
    GroupBox3->setVisible(points);
    GBoxTLDL->setVisible(points);
    // the group's width of each source, widened rather than cutting its items
    RGRkieuDL->setFixedWidth(std::max(int((points ? 215 : 264) * k), RGRkieuDL->minimumSizeHint().width()));
    EditKCCoc->setEnabled(!points);
    CheckBoxYTC->setEnabled(!points);
    CBoxLoadTD->setText(points ? QStringLiteral("Đọc lý trình, độ cao từ tệp(*.dpf)")
                               : QStringLiteral("Đọc lý trình từ tệp (*.dpf; *.sta)"));
    Grid1View->setVisible(points);
    BtnDLBemat->setVisible(!points);
}

void TFormThietLapTuyen::GridCheckBoxChange(platform::GridModel& grid, int col, int row, bool state)
{
    // Only setting a tick clears others; taking one away leaves the row as it is. UntickedBy names
    // the columns to clear, given whether both tags are the same.
    if (state)
        for (int c : route_setup::UntickedBy(col, sameTags(grid, row)))
            if (grid.hasCheckBox(c, row))
                grid.setCheckBoxState(c, row, false);
    PointSettingsChanged = true;
}

void TFormThietLapTuyen::ButtonChontuyenClick()
{
    // Accepting first applies the settings through done(), so the route pick reads the current
    // limits, and it frees the drawing from the modal dialog.
    accept();
    if (startRoutePick)
        startRoutePick();
}

void TFormThietLapTuyen::setThinningTexts(const QString* kcTia, const QString* ccTia)
{
    // A null pointer means "leave this box alone", which lets the caller pass on one changed text
    // at a time.
    if (kcTia)
        EditKCTia->setText(*kcTia);
    if (ccTia)
        EditCCTia->setText(*ccTia);
}

void TFormThietLapTuyen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs on every showing, so layers and blocks added to the drawing since the last time appear.
    // Without a callback or an open drawing the grids stay as they were.
    if (activeDrawing)
        if (platform::cad::CadDocument* d = activeDrawing()) {
            Getlayers(*d);
            GetBlockAtts(*d);
        }
}

void TFormThietLapTuyen::done(int r)
{
    // Accept and reject both end here, so cancelling does not bring the earlier settings back.
    SetInFValue();
    QDialog::done(r);
}

bool TFormThietLapTuyen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QLineEdit*>(o)) {
            // Text height and EditCCTN use the millimetre form of the normaliser, all other boxes
            // the general one.
            const bool mm = box == EditCochu || box == EditCCTN;
            const QString t = mm ? route_setup::GetStrFValueMm(box->text()) : route_setup::GetStrFValue(box->text());
            // The text is set only when it differs, which spares the box a needless change signal.
            if (t != box->text())
                box->setText(t);
        }
    } else if (e->type() == QEvent::ToolTip) {
        // The views are still null while the constructor runs, hence the tests before their
        // viewports are compared.
        const bool td = GridTDView && o == GridTDView->viewport(), tn = GridTNView && o == GridTNView->viewport();
        if (td || tn) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QModelIndex at = (td ? GridTDView : GridTNView)->indexAt(help->pos());
            const QString hint = at.isValid() ? route_setup::BlockGridHint(at.column(), tn) : QString();
            if (!hint.isEmpty()) {
                QToolTip::showText(help->globalPos(), hint, static_cast<QWidget*>(o));
                // Returning true ends the event here; passed on, the view's own tooltip handling
                // could replace the hint just shown.
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}
