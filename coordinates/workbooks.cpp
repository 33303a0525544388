/*
 * Moves a coordinate project between the page's grids and an Excel workbook. LoadFileXLS reads up
 * to three sheets into memory, settles the project kind, and converts stake tables on scratch
 * grids before it touches the page; only then does it start a new project and fill that kind's
 * grids. Stake conversion borrows the global section and curve lists, so those are saved, restored
 * and replaced only at the end. Observation sheets are also rearranged to fit a layout, which may
 * change the page's layout caption and so must precede whatever reads it. SaveFileXLS writes the
 * grids back out, except for the stake kinds, which it refuses.
 */
#include "coordinates/workbooks.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "coordinates/file_table.h"
#include "coordinates/project_files.h"
#include "coordinates/side_settings.h"
#include "platform/core/errors.h"
#include "platform/xls/xls_workbook.h"

#include <QFileInfo>

namespace coordinates {

namespace {

using platform::xls::Sheet;

// The sheet into the grid as the grid component imports it: the grid takes
// the sheet's size (at least a header row and a data row).
void importSheet(const Sheet& sheet, GridModel& grid)
{
    // Rows may differ in length, so the widest one sets the column count: rows of 3, 5 and 4 cells
    // give 5 columns.
    int cols = 0;
    for (const QStringList& r : sheet.rows)
        cols = std::max(cols, int(r.size()));
    grid.clear();
    grid.setColumnCount(std::max(cols, grid.fixedColumns() + 1));
    // An empty sheet still leaves one row below the fixed ones: with one fixed row the grid gets 2
    // rows, not 0.
    grid.setRowCount(std::max<int>(int(sheet.rows.size()), grid.fixedRows() + 1));
    for (int r = 0; r < int(sheet.rows.size()); ++r)
        grid.setRowCells(r, sheet.rows[size_t(r)]);
}

// With leadingColumn each row gains an empty first cell, header included, so a grid of 6 columns
// yields a sheet of 7.
Sheet sheetOf(const GridModel& grid, const QString& name, bool leadingColumn)
{
    Sheet s;
    s.name = name;
    s.rows.reserve(size_t(grid.rowCount()));
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells = grid.rowCells(r);
        if (leadingColumn)
            cells.prepend(QString());
        s.rows.push_back(cells);
    }
    return s;
}

// Carries the converted lists outside the globals until the caller is ready to replace the page's
// data.
struct StakeResult {
    TStakeList list;
    TCurveList curves;
};

// Runs the stake converters on grids of their own, so a bad table changes
// nothing on the page; the lists are put back whatever happens.
StakeResult convertStakes(ProjectKind kind, const std::vector<Sheet>& sheets, const GridModel& entryHeader,
                          GridModel& stakes, GridModel& left, GridModel& right)
{
    const TStakeList savedList = StakeSectionList();
    const TCurveList savedCurves = StakeCurveList();
    StakeResult result;
    try {
        // Both entry grids take their header row from the page's own entry grid, since they start
        // out as bare local models.
        for (GridModel* g : {&left, &right})
            g->setRowCells(0, entryHeader.rowCells(0));
        TStakeGrids page(stakes, left, right, kind);
        if (page.twoSide())
            SetTwoSideStakeColumns(stakes);
        else
            SetSectionStakeColumns(stakes);
        page.NewTDO();
        importSheet(sheets[0], stakes);
        // The left entry grid serves here as scratch space for the second sheet; it is emptied and
        // given its header back further down.
        if (sheets.size() > 1)
            importSheet(sheets[1], left);
        // importSheet sizes a grid to its sheet, so a narrow second sheet could leave fewer than 4
        // columns; they are widened again before the converter runs.
        for (GridModel* g : {&left, &right})
            g->setColumnCount(std::max(4, g->columnCount()));
        LoadFileNenPDF(page, left);
        if (!page.twoSide()) {
            // The stake grid is used twice: its first-sheet rows can be cleared only after
            // LoadFileNenPDF has run, and the third sheet then takes their place for
            // LoadFileNenDCF.
            ClearDataCells(stakes);
            if (sheets.size() > 2) {
                importSheet(sheets[2], stakes);
                Danhsothutu(stakes);
            }
            LoadFileNenDCF(page);
        }
        ClearGrid(left);
        left.setColumnCount(entryHeader.columnCount());
        left.setRowCells(0, entryHeader.rowCells(0));
        // Moving out of the globals is fine because both are assigned their saved contents just
        // below.
        result.list = std::move(StakeSectionList());
        result.curves = std::move(StakeCurveList());
    } catch (...) {
        StakeSectionList() = savedList;
        StakeCurveList() = savedCurves;
        throw;
    }
    StakeSectionList() = savedList;
    StakeCurveList() = savedCurves;
    return result;
}

} // namespace

// On an unknown name *kind is left untouched, and LoadFileXLS relies on this to fall back to the
// page's current kind. Stake workbooks share one first-sheet name, so the sheet count decides: 2
// sheets mean two-side stakes, 3 mean section stakes.
bool KindOfFirstSheet(const QString& name, int sheetCount, ProjectKind* kind)
{
    using namespace sheetname;
    if (name == KnownPoints)
        *kind = ProjectKind::StaffPoints;
    else if (name == Apexes)
        *kind = ProjectKind::Apexes;
    else if (name == Polar)
        *kind = ProjectKind::Polar;
    else if (name == Traverse)
        *kind = ProjectKind::Traverse;
    else if (name == Profile)
        *kind = sheetCount < 3 ? ProjectKind::TwoSideStakes : ProjectKind::SectionStakes;
    else
        return false;
    return true;
}

void LoadFileXLS(WorkbookPage& page, const QString& file)
{
    // A missing file is ignored silently, whereas one that exists but cannot be read throws.
    if (!QFileInfo(file).isFile())
        return;
    // Everything is read before the page changes.
    platform::xls::WorkbookReader reader;
    QString error;
    if (!reader.open(file, &error))
        throw platform::Failure(error);
    const QStringList names = reader.sheetNames();
    std::vector<Sheet> sheets;
    for (int k = 0; k < std::min<int>(3, int(names.size())); ++k) {
        Sheet s;
        if (!reader.readSheet(k, &s, &error))
            throw platform::Failure(error);
        sheets.push_back(std::move(s));
    }
    if (sheets.empty())
        throw platform::Failure(QStringLiteral("Tệp \"") + file + QStringLiteral("\" không có bảng tính nào."));

    const QString base = StripPathExt(file);
    const QString ini = sideSettingsFileName(file);
    ProjectKind kind = page.kind ? page.kind() : ProjectKind::StaffPoints;
    const bool withIni = QFileInfo(ini).isFile();
    if (withIni) {
        SideSettings s;
        // Seeded with the current kind, which therefore stands if the settings leave the field
        // alone. When the side file exists but fails to load or holds a kind out of range, the
        // current kind is also kept and the sheet name is not consulted.
        s.kind = int(kind);
        ColumnRoles roles;
        if (LoadIniF(ini, s, roles) && s.kind >= 0 && s.kind < kKindCount)
            kind = ProjectKind(s.kind);
    } else {
        KindOfFirstSheet(names.value(0), int(names.size()), &kind);
    }

    const bool stakeKind = kind == ProjectKind::SectionStakes || kind == ProjectKind::TwoSideStakes;
    GridModel stakes(9, 30), left(4, 20), right(4, 20);
    StakeResult converted;
    // This can throw, so it has to stay ahead of loadIni and startNew, the first calls that change
    // the page.
    if (stakeKind)
        converted = convertStakes(kind, sheets, page.stakes->TNTGrid, stakes, left, right);

    if (withIni && page.loadIni)
        page.loadIni(ini);
    if (page.startNew)
        page.startNew(kind);
    const bool second = sheets.size() > 1 && !names.value(1).isEmpty();
    switch (kind) {
    case ProjectKind::StaffPoints: {
        importSheet(sheets[0], *page.Gridtoadogoc2);
        if (second) {
            importSheet(sheets[1], *page.Gridtridotd);
            NormalizeObservationSheet(*page.Gridtridotd);
            // Must follow the normalizing, which can switch the caption that selects between 2 and
            // 3 here.
            MarkStationRows(*page.Gridtridotd, isFourColumnLayout(coordinatePage().caption()) ? 2 : 3);
        }
        // Named by the layout the sheet turned out to have.
        const int layout = layoutIndexOfCaption(coordinatePage().caption());
        // Only layout indexes 0 to 4 rename the document; for any higher one FileName stays as
        // startNew left it.
        if (layout < 5 && page.FileName)
            *page.FileName = base + layoutExtension(layout);
        break;
    }
    case ProjectKind::Apexes:
        if (page.FileNameTDD)
            *page.FileNameTDD = base + QStringLiteral(".tdd");
        importSheet(sheets[0], *page.Gridtoadod);
        if (second)
            importSheet(sheets[1], *page.GridLTDB);
        break;
    case ProjectKind::Polar:
    case ProjectKind::Traverse:
        if (page.FileNameK)
            *page.FileNameK = base + (kind == ProjectKind::Polar ? QStringLiteral(".xyh") : QStringLiteral(".slg"));
        importSheet(sheets[0], *page.GridKhac);
        break;
    case ProjectKind::SectionStakes:
    case ProjectKind::TwoSideStakes: {
        TStakeGrids& s = *page.stakes;
        s.kind = kind;
        if (page.FileNameTDTN)
            *page.FileNameTDTN = base + (kind == ProjectKind::SectionStakes ? QStringLiteral(".dcfx") : QStringLiteral(".opex"));
        CopyGridCells(stakes, s.GridTracdoc);
        CopyGridCells(left, s.TNTGrid);
        CopyGridCells(right, s.TNPGrid);
        StakeSectionList() = std::move(converted.list);
        StakeCurveList() = std::move(converted.curves);
        // Comes last, once the grids and both lists belong to the same project.
        s.ShowFirstStake();
        break;
    }
    }
}

void SaveFileXLS(WorkbookPage& page, const QString& file)
{
    const ProjectKind kind = page.kind ? page.kind() : ProjectKind::StaffPoints;
    platform::xls::Writer w;
    QString error;
    // A rejected sheet throws before w.save is reached, so nothing has been written to the target
    // by then.
    const auto add = [&](const Sheet& s) {
        if (!w.addSheet(s, &error))
            throw platform::Failure(writeFailureText(file) + QStringLiteral(": ") + error);
    };
    switch (kind) {
    case ProjectKind::StaffPoints: {
        const QString caption = coordinatePage().caption();
        const int layout = layoutIndexOfCaption(caption);
        const bool leading = layout == 0 || isFourColumnLayout(caption);
        add(sheetOf(*page.Gridtoadogoc2, sheetname::KnownPoints, false));
        add(sheetOf(*page.Gridtridotd, sheetname::Observations, leading));
        break;
    }
    case ProjectKind::Apexes:
        add(sheetOf(*page.Gridtoadod, sheetname::Apexes, false));
        add(sheetOf(*page.GridLTDB, sheetname::SpecialStakes, false));
        break;
    case ProjectKind::Polar:
        add(sheetOf(*page.GridKhac, sheetname::Polar, false));
        break;
    case ProjectKind::Traverse:
        add(sheetOf(*page.GridKhac, sheetname::Traverse, false));
        break;
    case ProjectKind::SectionStakes:
    case ProjectKind::TwoSideStakes:
        // Stake projects are read from workbooks but saved as section files.
        throw platform::Failure(cannotWriteText(file));
    }
    if (!w.save(file, &error))
        throw platform::Failure(writeFailureText(file) + QStringLiteral(": ") + error);
    // Written only after the workbook itself is saved, so a failed save leaves the old side file,
    // which decides the kind on the next load, unchanged.
    if (page.saveIni)
        page.saveIni(sideSettingsFileName(file));
    if (page.show)
        page.show();
}

// Cells are addressed column first, then row, and row 0 is skipped as the header. Column counts
// other than 4, 6 and 7 leave the grid and caption as they are.
void NormalizeObservationSheet(GridModel& g)
{
    const int cols = g.columnCount();
    if (cols == 7 || cols == 4) {
        coordinatePage().setCaption(layoutCaption(cols == 7 ? ObservationLayout::DH1 : ObservationLayout::DH5));
        for (int r = 1; r < g.rowCount(); ++r) {
            if (g.cell(1, r).trimmed() != QStringLiteral("Trạm máy"))
                continue;
            // Drops the station label by shifting the row left. With 7 columns, "Trạm máy", "A",
            // "B", "1.5" in columns 1 to 4 becomes "A", "B", "1.5" and an empty cell.
            g.setCell(1, r, g.cell(2, r).trimmed());
            g.setCell(2, r, g.cell(3, r).trimmed());
            if (cols == 7) {
                g.setCell(3, r, g.cell(4, r).trimmed());
                g.setCell(4, r, QString());
            }
        }
    } else if (cols == 6) {
        // Rows moved one column to the right keep their last value.
        int numbered = 0;
        bool widened = false;
        for (int r = 1; r < g.rowCount(); ++r) {
            QString joined;
            for (int c = 0; c < g.columnCount(); ++c)
                joined += g.cell(c, r) + QLatin1Char(' ');
            const int fields = ColumnCount(joined.trimmed());
            if (fields == 3 && g.cell(1, r).trimmed().isEmpty()) {
                g.setCell(4, r, QString());
            } else if (fields > 3) {
                // The shift below would push a filled column 5 into column 6, so a seventh column
                // is added first; once is enough for the whole grid.
                if (!widened && !g.cell(5, r).isEmpty()) {
                    g.setColumnCount(7);
                    widened = true;
                }
                // Runs from right to left so no cell is overwritten before it is copied. A row
                // holding "A", 10, 20, 30 in columns 1 to 4 ends up as 1, "A", 10, 20, 30 in
                // columns 1 to 5.
                for (int c = 5; c >= 1; --c)
                    g.setCell(c + 1, r, g.cell(c, r));
                // The number counts shifted rows over the whole sheet and does not restart after
                // the three-field rows between them.
                g.setCell(1, r, QString::number(++numbered));
            }
        }
    }
}

} // namespace coordinates
