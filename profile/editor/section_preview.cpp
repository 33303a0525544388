/*
 * Draws a side of a stake's cross section into a CAD view, one ground segment and one vertical
 * drop line per grid row. VeTNViewAll walks the filled rows and hands each to VeTNView, which gets
 * distance and height from TinhdoccaoTNLine for measured grids or GetTNDC for the others. Rows
 * must come in order, because the last pen position, running distance, heights, instrument values
 * and code stay in members for the next row. InsertPreviewBlock prepares the layers and base
 * drawing.
 */
#include "profile/editor/section_preview.h"

#include "common/grid_cells.h"
#include "platform/cad/document.h"

#include <cmath>
#include <optional>

namespace profile {

using platform::GridModel;

namespace {

// The cell of the column headed `header` in row `row`; none when the grid
// has no such column or the cell is empty.
std::optional<QString> cellUnder(const GridModel& g, const char* header, int row)
{
    const int c = FindGridColumn(g, QString::fromUtf8(header));
    // Column 0 counts as not found, so a header there gives none.
    if (c <= 0)
        return std::nullopt;
    const QString t = g.cell(c, row).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Grids are told apart by address, so callers must pass the document's own grid; a copy would
// count as right-hand and not measured.
bool isLeft(const ProfileDocument& d, const GridModel& g) { return &g == &d.TNTGrid || &g == &d.TNTCGrid; }
bool isMeasured(const ProfileDocument& d, const GridModel& g) { return &g == &d.TNTCGrid || &g == &d.TNPCGrid; }

} // namespace

bool InsertPreviewBlock(platform::cad::CadDocument& doc, const QString& blockFile)
{
    const int block = doc.AddBlockFile(blockFile);
    if (block < 0)
        return false;
    for (const auto& [name, color] : {std::pair{"Tim", 1}, {"TN", 3}, {"C", 8}, {"D", 9}}) {
        // The block's own entities may have brought the layer in already,
        // without its colour.
        const int i = doc.AddLayer(QString::fromLatin1(name), color, 1, 1);
        // The layer is changed in a copy and takes effect only through setLayer.
        platform::cad::Layer l = *doc.GetLayerByID(i);
        l.color = color;
        doc.setLayer(i, l);
    }
    doc.SetCurLayerByName(QStringLiteral("Tim"));
    doc.AddInsBlock(block, kPreviewCentreX, kPreviewBaseY, 0, 1, 0);
    return true;
}

// Changes no member: the step runs on a local walk, and VeTNView stores the result for the next
// row.
TSectionPreview::MeasuredLine TSectionPreview::TinhdoccaoTNLine(const GridModel& grid, int ARow, int Ik) const
{
    MeasuredRow m;
    m.d = NumberOf(grid.cell(1, ARow));
    m.h = NumberOf(grid.cell(2, ARow));
    // Only codes 1 and 2 mean anything; 1.7 counts as 1, as in the computation.
    const double code = NumberOf(grid.cell(grid.columnCount() - 1, ARow));
    m.code = code >= 1 && code < 3 ? int(code) : 0;
    // Without an angle, m.v keeps its default of π/2.
    if (const auto v = cellUnder(grid, "Góc đứng", ARow))
        m.v = GocDungValue(*v);
    const auto i = cellUnder(grid, "Cao máy", ARow);
    const auto t = cellUnder(grid, "Cao gương", ARow);
    // An empty instrument or target height takes over the value carried from the row before.
    m.i = i ? NumberOf(*i) : Cmm;
    m.t = t ? NumberOf(*t) : Cgg;
    MeasuredLine line;
    line.walk = SectionWalk{Tss, hh, Hpre};
    const SectionStep s = StepMeasuredRow(Ik, m, Maa, line.walk);
    line.code = m.code;
    line.x = s.x;
    line.y = s.y;
    // Carried on as the formulas took them: metres below 10 become millimetres.
    const bool metres = Ik == 2 || Ik == 5;
    // For example, 1.5 is carried on as 1500, which a second conversion leaves alone.
    line.Cm = metres ? MillimetresOf(m.i) : m.i;
    line.Cg = metres ? MillimetresOf(m.t) : m.t;
    return line;
}

SectionStep TSectionPreview::GetTNDC(const GridModel& grid, int ARow, double accumulated, int distanceKind) const
{
    SectionStep s;
    if (distanceKind == 1) {
        const auto d = cellUnder(grid, "K/Cách dồn", ARow);
        // With 5 m accumulated, a typed 8 gives a step of 3.
        s.x = (d ? NumberOf(*d) : 0.0) - accumulated;
    } else {
        const auto d = cellUnder(grid, "K/Cách lẻ", ARow);
        s.x = d ? NumberOf(*d) : 0.0;
    }
    const auto h = cellUnder(grid, "Độ cao", ARow);
    s.y = h ? NumberOf(*h) : 0.0;
    return s;
}

void TSectionPreview::VeTNView(platform::cad::CadDocument* view, const ProfileDocument& d, const GridModel& grid, int ARow,
                               double StakeHeight)
{
    if (!view)
        return;
    if (sideStart_) {
        sideStart_ = false;
        XX = kPreviewCentreX;
        YY = kPreviewCentreY;
        hh = Hpre = StakeHeight;
        Tss = 0;
    }
    double x = 0, y = 0;
    if (isMeasured(d, grid)) {
        const MeasuredLine line = TinhdoccaoTNLine(grid, ARow, d.settings.sComboBox1);
        x = line.x;
        y = line.y;
        Tss = line.walk.P;
        hh = line.walk.S;
        Cmm = line.Cm;
        Cgg = line.Cg;
        Maa = line.code;
    } else {
        const SectionStep s = GetTNDC(grid, ARow, Tss, d.settings.sComboBox2);
        x = s.x;
        y = s.y;
        // For cumulative distances this brings Tss to the typed value: 5 + (8 - 5) = 8.
        Tss += x;
    }
    Hpre = y;
    const double k = kPreviewUnitsPerMetre;
    const double px = isLeft(d, grid) ? XX - k * x : XX + k * x;
    // Heights are drawn relative to the stake's, so a point 2 m above it lies 2k above the centre
    // line.
    const double py = kPreviewCentreY + k * (y - StakeHeight);
    // Without the base drawing's layers the lines go on the current layer.
    view->SetCurLayerByName(QStringLiteral("TN"));
    view->AddLine(XX, YY, 0, px, py, 0);
    view->SetCurLayerByName(QStringLiteral("C"));
    view->AddLine(px, py, 0, px, kPreviewBaseY, 0);
    XX = px;
    YY = py;
}

void TSectionPreview::VeTNViewAll(platform::cad::CadDocument* view, const ProfileDocument& d, const GridModel& grid,
                                  int StakeIndex)
{
    // Index 0 is refused as well; stakes count from 1 here.
    if (StakeIndex <= 0 || StakeIndex >= d.stakeCount())
        return;
    Tss = 0;
    const double Hdt = d.ListTDTN[size_t(StakeIndex)].Hdt;
    // The first row drawn starts at the centre, wherever it stands in the grid.
    sideStart_ = true;
    // A row lacking either of its first two values is skipped, and the next segment starts from
    // the last point drawn.
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!grid.cell(1, r).trimmed().isEmpty() && !grid.cell(2, r).trimmed().isEmpty())
            VeTNView(view, d, grid, r, Hdt);
    // If no row was drawn the flag is still set, and would send a later single row back to the
    // centre.
    sideStart_ = false;
}

} // namespace profile
