/*
 * Turns the settings of a plane network into the shape of its six grids: column sets, headings,
 * row numbers and base-point boxes, plus the flags the frame needs for its controls. A change of
 * kind goes through ShowKieu, which first corrects the settings that the kind forces, then heads
 * the grids from them and ends with viewState. TaoMoiKieu empties the data before taking the same
 * path. Columns are looked up by their heading texts, so a heading has to be the same constant
 * wherever it is written and searched.
 */
#include "network/plane/plane_document.h"

#include "common/grid_cells.h"

#include <vector>

namespace plane {

using platform::GridModel;

// Rewrites row 0 only. Data cells stay at their column index when the set changes, even where the
// heading above them now means something else. The count is set first so that each heading has a
// column to go into.
void SetHeaders(GridModel& g, const QStringList& headers)
{
    if (g.columnCount() != int(headers.size()))
        g.setColumnCount(int(headers.size()));
    for (int c = 0; c < int(headers.size()); ++c)
        g.setCell(c, 0, headers[c]);
}

QString HeaderOf(const GridModel& g, int c) { return g.cell(c, 0).trimmed(); }

QString Cleaned(const GridModel& g, int c, int r) { return TrimToToken(g.cell(c, r)); }

namespace {

const QString kStt = QStringLiteral("STT");

void prepare(GridModel& g)
{
    g.setFixedRows(1);
    g.setFixedColumns(1);
    g.setCheckTexts(QStringLiteral("1"), QStringLiteral("0"));
}

} // namespace

PlaneDocument::PlaneDocument()
{
    for (GridModel* g : {&Gridtoadogoc, &Gridgoc, &Gridcanh, &Gridpv, &Gridvongkhep, &Griddocao})
        prepare(*g);
    ShowKieu();
    // Comes after ShowKieu so that the headings and row numbers it writes do not leave a new
    // document counted as changed by Cothaydoi.
    SetModified(false);
}

GridModel& PlaneDocument::grid(Grid g)
{
    switch (g) {
    case Grid::Toadogoc: return Gridtoadogoc;
    case Grid::Goc: return Gridgoc;
    case Grid::Canh: return Gridcanh;
    case Grid::Pv: return Gridpv;
    case Grid::Vongkhep: return Gridvongkhep;
    case Grid::Docao: break;
    }
    return Griddocao;
}

const GridModel& PlaneDocument::grid(Grid g) const { return const_cast<PlaneDocument*>(this)->grid(g); }

bool PlaneDocument::unnamed() const { return FileName.isEmpty() || FileName == kUnnamedDocument; }

bool PlaneDocument::Cothaydoi() const
{
    for (const GridModel* g : {&Gridtoadogoc, &Gridgoc, &Gridcanh, &Gridpv, &Gridvongkhep, &Griddocao})
        if (g->modified())
            return true;
    return false;
}

void PlaneDocument::SetModified(bool modified)
{
    for (GridModel* g : {&Gridtoadogoc, &Gridgoc, &Gridcanh, &Gridpv, &Gridvongkhep, &Griddocao})
        g->setModified(modified);
}

// Sets the method of the given mode only; the other mode keeps the one it had. The layout passed
// in is not final: ShowKieu puts it back to 0 in design mode and in free adjustment.
PlaneViewState PlaneDocument::TaoMoiKieu(int layout, int mode, int method)
{
    settings.ComboBox1 = layout;
    settings.sRadioGroup1 = mode;
    if (mode == 0)
        settings.RadioGroupBS = method;
    else
        settings.RadioGroupTK = method;
    for (GridModel* g : {&Gridtoadogoc, &Gridgoc, &Gridcanh, &Gridpv, &Gridvongkhep, &Griddocao}) {
        // Every data cell: texts, colours, comments and check boxes. A row
        // whose cells all have the default attributes needs only its texts
        // emptied, and only those it holds.
        std::vector<int> written;
        for (int r = 1; r < g->rowCount(); ++r) {
            if (!g->rowHasAttributes(r)) {
                written.clear();
                // The columns are collected first and emptied afterwards, so that no cell is
                // written while the row's stored cells are being walked. Column 0 is left out to
                // keep the row number.
                g->forEachStoredCell(r, [&](int c, QStringView text) {
                    if (c >= 1 && !text.isEmpty())
                        written.push_back(c);
                });
                for (int c : written)
                    g->setCell(c, r, QString());
                continue;
            }
            for (int c = 1; c < g->columnCount(); ++c) {
                if (g->hasCheckBox(c, r))
                    g->removeCheckBox(c, r);
                g->setCell(c, r, QString());
                g->setCellColor(c, r, platform::kGridWindow);
                g->removeComment(c, r);
            }
        }
        g->clearUndoHistory();
    }
    for (GridModel* g : {&Gridtoadogoc, &Gridgoc, &Gridcanh, &Gridpv, &Gridvongkhep})
        g->setRowCount(30);
    // The heights grid is not cut here: with 500 rows it keeps 500, now empty, while the other
    // five go to exactly 30.
    Griddocao.setRowCount(std::max(Griddocao.rowCount(), 30));
    // Has to happen before ShowKieu, since TieudeGridvongkhep leaves a last column with this
    // heading as it is.
    if (HeaderOf(Gridvongkhep, Gridvongkhep.columnCount() - 1) == kFaultHeader)
        Gridvongkhep.setColumnCount(Gridvongkhep.columnCount() - 1);
    return ShowKieu();
}

PlaneViewState PlaneDocument::viewState() const
{
    const PlaneSettings& s = settings;
    PlaneViewState v;
    v.sCheckBox2Visible = !s.design() && s.RadioGroupBS == 1;
    v.CBoxLuuMTVisible = s.design();
    v.runCaption = s.design() ? QStringLiteral("Thiết kế") : QStringLiteral("Bình sai");
    v.sButton27Enabled = s.design();
    v.freeControlsEnabled = s.design() ? s.RadioGroupTK == 1 : s.RadioGroupBS == 1;
    v.tab0Caption = s.design() ? QStringLiteral("Tọa độ") : QStringLiteral("Tọa độ gốc");
    v.tab1Caption = s.singleTraverse() ? QStringLiteral("Góc cạnh đo") : QStringLiteral("Góc đo");
    v.observationTabsVisible = !s.singleTraverse();
    // Heights matter only when distances are reduced, which choice 2 switches off. With
    // RadioGroup3 at 0 and RadioGroup9 at 1, for example, the heights grid shows and RadioGroup32
    // is enabled, while Edit15 and Edit26 are not.
    const bool reduce = s.RadioGroup3 != 2;
    v.heightChoicesEnabled = reduce;
    v.Edit26Enabled = s.RadioGroup3 == 1;
    v.Edit15Enabled = reduce && s.RadioGroup9 == 0;
    v.RadioGroup32Enabled = reduce && s.RadioGroup9 == 1;
    v.heightsGridVisible = reduce && s.RadioGroup9 == 1;
    v.sCheckBox1Visible = !s.singleTraverse();
    return v;
}

PlaneViewState PlaneDocument::ShowKieu()
{
    PlaneSettings& s = settings;
    // The selectors are forced before any heading is laid, because the heading methods branch on
    // RadioGroup1 and ComboBox1.
    if (s.design()) {
        s.RadioGroup1 = 0;
        s.ComboBox1 = 0;
    } else if (s.RadioGroupBS == 1) {
        s.RadioGroup1 = 0;
        s.ComboBox1 = 0;
    }
    TieudeGridtoadogoc();
    TieudeGridgoc();
    TieudeGridcanh();
    DanhsoGridpv();
    TieudeGridvongkhep();
    TieudeGriddocao();
    return viewState();
}

void PlaneDocument::DanhsoDong(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, QString::number(r));
}

void PlaneDocument::ClearColor(GridModel& g)
{
    g.removeAllComments();
    if (g.columnCount() > 1)
        g.setCell(g.columnCount() - 1, 0, kNoteHeader);
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.columnCount(); ++c)
            if (g.cellColor(c, r) == platform::kGridRed)
                g.setCellColor(c, r, platform::kGridWindow);
}

void PlaneDocument::TieudeGridtoadogoc()
{
    const PlaneSettings& s = settings;
    const QString name = QStringLiteral("Tên điểm"), x = QStringLiteral("Tọa độ X(m)"), y = QStringLiteral("Tọa độ Y(m)");
    QStringList h{kStt, name, x, y};
    // The optional column 4 depends on the kind: base-point boxes in design, a direction in free
    // adjustment positioned by direction, a height with inclined distances in dependent
    // adjustment. It makes the grid 6 columns wide instead of 5, and SaveFile goes by that width.
    if (s.design())
        h << kBaseHeader;
    else if (s.RadioGroupBS == 1 && !s.singleTraverse()) {
        if (s.sButton26 == kByDirection)
            h << QStringLiteral("Góc định hướng");
    } else if (s.RadioGroup1 == 1)
        h << QStringLiteral("Độ cao H(m)");
    h << kNoteHeader;
    SetHeaders(Gridtoadogoc, h);
    DanhsoDong(Gridtoadogoc);
    // CotDiemgoc: the boxes of the design; out of design, no box stays.
    GridModel& g = Gridtoadogoc;
    if (s.design()) {
        const int c = FindGridColumn(g, kBaseHeader);
        if (c > 0)
            for (int r = 1; r < g.rowCount(); ++r) {
                bool ticked = false;
                // A cell without a box is judged by its text: g, G or * becomes a tick, anything
                // else an empty box. A cell that has one keeps its state, so laying the grid out
                // again loses no tick.
                if (!g.getCheckBoxState(c, r, &ticked)) {
                    const QString t = Cleaned(g, c, r).toUpper();
                    ticked = t == QStringLiteral("G") || t == QStringLiteral("*");
                }
                g.setCell(c, r, QString());
                g.addCheckBox(c, r, ticked);
                g.setCheckBoxState(c, r, ticked);
            }
    } else {
        // SetHeaders has already replaced the kBaseHeader heading, so the boxes can no longer be
        // found by column and every data cell is tested.
        for (int r = 1; r < g.rowCount(); ++r)
            for (int c = 1; c < g.columnCount(); ++c)
                if (g.hasCheckBox(c, r)) {
                    g.removeCheckBox(c, r);
                    g.setCell(c, r, QString());
                }
    }
}

void PlaneDocument::TieudeGridgoc()
{
    const PlaneSettings& s = settings;
    // A single traverse takes 5 columns, or 8 with inclined distances; the general layout takes 7.
    // The note column stays last in each set, since SaveFile writes the data up to the column
    // before it.
    if (s.singleTraverse()) {
        if (s.RadioGroup1 == 1)
            SetHeaders(Gridgoc, {kStt, QStringLiteral("Góc bằng(đpg)"), QStringLiteral("Cạnh(m)"),
                                 QStringLiteral("Góc đứng(đpg)"), QStringLiteral("Cao máy(m)"),
                                 QStringLiteral("Cao gương(m)"), QStringLiteral("Tên điểm"), kNoteHeader});
        else
            SetHeaders(Gridgoc, {kStt, QStringLiteral("Góc bằng(đpg)"), QStringLiteral("Cạnh(m)"),
                                 QStringLiteral("Tên điểm"), kNoteHeader});
    } else {
        SetHeaders(Gridgoc, {kStt, QStringLiteral("Điểm trái"), QStringLiteral("Điểm giữa"),
                             QStringLiteral("Điểm phải"), QStringLiteral("Góc bằng(đpg)"),
                             QStringLiteral("Sai số góc(\")"), kNoteHeader});
    }
    DanhsoDong(Gridgoc);
}

void PlaneDocument::TieudeGridcanh()
{
    const PlaneSettings& s = settings;
    if (!s.design() && s.RadioGroupBS == 0 && s.RadioGroup1 == 1)
        SetHeaders(Gridcanh, {kStt, QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"),
                              QStringLiteral("Cạnh đo (m)"), QStringLiteral("Góc đ.(đpg)"),
                              QStringLiteral("Cao máy(m)"), QStringLiteral("C.gương(m)"),
                              QStringLiteral("Sai số ms(m)"), kNoteHeader});
    else
        SetHeaders(Gridcanh, {kStt, QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"),
                              QStringLiteral("Cạnh đo (m)"), QStringLiteral("Sai số ms(m)"), kNoteHeader});
    DanhsoDong(Gridcanh);
}

void PlaneDocument::DanhsoGridpv()
{
    SetHeaders(Gridpv, {kStt, QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"), QStringLiteral("Góc PV(đpg)"),
                        QStringLiteral("Sai số (\")"), kNoteHeader});
    DanhsoDong(Gridpv);
}

void PlaneDocument::TieudeGridvongkhep()
{
    GridModel& g = Gridvongkhep;
    g.setCell(0, 0, QStringLiteral("Tuyến"));
    // This grid has no fixed width, so the count is left alone and only the headings are renewed.
    // A fault column is recognised solely in the last position.
    const int last = g.columnCount() - 1;
    for (int c = 1; c < g.columnCount(); ++c)
        if (!(c == last && HeaderOf(g, c) == kFaultHeader))
            g.setCell(c, 0, QStringLiteral("Điểm ") + QString::number(c));
    DanhsoDong(g);
}

void PlaneDocument::TieudeGriddocao()
{
    SetHeaders(Griddocao, {kStt, QStringLiteral("Tên điểm"), QStringLiteral("H(m)")});
    DanhsoDong(Griddocao);
}

} // namespace plane
