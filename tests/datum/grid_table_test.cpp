// The readers and engines on the page's grid model: the same results as on
// plain rows, and the marks shown in the grid as the page shows them.

#include "common/grid_cells.h"
#include "datum/common_point_run.h"
#include "datum/engines.h"
#include "platform/grid/grid_model.h"

#include <gtest/gtest.h>

#include <memory>

using namespace datum;

namespace {

// The points grid as the page lays it out: 10 columns, two heading rows.
QStringList headerRow(int oldKind, int newKind, SourceAngleFormat form)
{
    // kindHeaders gives three texts for a block, so the row comes to 10 cells: number 0, old name
    // 1, old values 2 to 4, new name 5, new values 6 to 8, note 9.
    QStringList h{"TT", kHeaderName};
    h << kindHeaders(oldKind, form) << kHeaderName << kindHeaders(newKind, form) << kHeaderNote;
    return h;
}

// rows counts the two heading rows as well, so pointGrid(7, ...) has room for five points, in rows
// 2 to 6.
std::unique_ptr<platform::GridModel> pointGrid(int rows, int oldKind, int newKind, SourceAngleFormat form = kSourcePacked)
{
    auto g = std::make_unique<platform::GridModel>(10, rows);
    g->setFixedRows(2);
    g->setRowCells(0, {"", "old", "", "", "", "new", "", "", "", ""});
    g->setRowCells(1, headerRow(oldKind, newKind, form));
    return g;
}

TPointTable pointRows(int oldKind, int newKind, SourceAngleFormat form = kSourcePacked)
{
    TPointTable t;
    t.rows << QStringList{"", "old", "", "", "", "new", "", "", "", ""};
    t.rows << headerRow(oldKind, newKind, form);
    return t;
}

// Taking the base type TCellTable lets one function fill both the grid and the plain rows, so a
// difference between them can't come from the input. Row 2 gets number 1 and name P1. Columns 5 to
// 8 are left unwritten, for the engine's results.
void putRow(TCellTable& t, int row, const QString& a, const QString& b, const QString& c = {})
{
    t.setCell(0, row, QString::number(row - 1));
    t.setCell(1, row, QStringLiteral("P%1").arg(row - 1));
    t.setCell(2, row, a);
    t.setCell(3, row, b);
    t.setCell(4, row, c);
    t.setCell(9, row, QString());
}

TEngineContext context(int oldKind, int newKind, int job)
{
    TConversionControls c;
    c.CBoxHeTDCu = c.CBoxHeTDMoi = kSystemVN2000;
    c.CBoxKieuTDcu = oldKind;
    c.CBoxKieuTDmoi = newKind;
    c.IDChuyen = job;
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    c.CBoxDinhdanggocKQ = 15;  // marked text, 4 second decimals
    c.CBoxDinhdangtoado = "0.000m";
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    // This is EXPECT, not ASSERT, because ASSERT macros can only be used in functions returning
    // void. The calling test goes on after a failure here.
    EXPECT_TRUE(ctx.code.faults.isEmpty());
    ctx.oldSystem = c.CBoxHeTDCu;
    ctx.newSystem = c.CBoxHeTDMoi;
    return ctx;
}

} // namespace

TEST(GridTable, EnginesWriteTheGridAsTheyWriteRows)
{
    // B[i] and L[i] go to row i + 2. Rows 2 and 3 hold the same point, once packed and once as
    // separate parts; "abc" lands in row 4, the empty latitude in row 5 and the two-part angle in
    // row 6.
    const QStringList B{"210233.5", "21 02 33.5", "abc", "", "20 58"};
    const QStringList L{"1053045.25", "105\u02DA30'45.25\"", "1053000", "1053000", "1053000"};
    auto g = pointGrid(7, kKindBL, kKindXY);
    TGridTable grid(*g);
    TPointTable rows = pointRows(kKindBL, kKindXY);
    for (int i = 0; i < B.size(); ++i) {
        putRow(grid, i + 2, B[i], L[i]);
        putRow(rows, i + 2, B[i], L[i]);
    }
    EXPECT_EQ(grid.header(), rows.header());

    // Each run has its own context, marks and run state, so nothing left by the grid run can reach
    // the run on rows.
    TEngineContext onGrid = context(kKindBL, kKindXY, 0), onRows = context(kKindBL, kKindXY, 0);
    ASSERT_EQ(onGrid.code.Matinh, "BLtoXY");
    TCellMarks gridMarks, rowMarks;
    TRunState gridRun, rowRun;
    EXPECT_EQ(TinhChuyenCungHe(grid, onGrid, gridMarks, gridRun), RunResult::Completed);
    EXPECT_EQ(TinhChuyenCungHe(rows, onRows, rowMarks, rowRun), RunResult::Completed);
    // Columns 5 to 9 are the new block and the note, compared for all five points.
    for (int r = 2; r < 7; ++r)
        for (int c = 5; c < 10; ++c)
            EXPECT_EQ(g->cell(c, r), rows.cell(c, r)) << c << "," << r;
    // Without this check, two tables both left empty would also pass the comparison above.
    EXPECT_FALSE(g->cell(6, 2).trimmed().isEmpty());
    EXPECT_EQ(g->cell(6, 2), g->cell(6, 3)) << "a packed angle typed as columns reads the same";
    EXPECT_TRUE(g->cell(6, 4).isEmpty()) << "a faulty row is skipped";
    EXPECT_EQ(gridMarks.list, rowMarks.list);
    EXPECT_EQ(gridRun.LineTF, rowRun.LineTF);
    EXPECT_FALSE(g->canUndo()) << "results are the program's own changes, not the user's edits";

    // The page shows the marks: red, with the message as comment, and the
    // cursor on the last cell read as faulty.
    ApplyCellMarks(gridMarks, *g);
    EXPECT_EQ(g->cellColor(2, 4), platform::kGridRed);
    EXPECT_EQ(g->comment(2, 4), kMsgAngleBad);
    EXPECT_EQ(g->cellColor(2, 6), platform::kGridRed);
    EXPECT_EQ(g->comment(2, 6), kMsgAngleBad) << "two columns are no angle";
    EXPECT_EQ(g->col(), 2);
    EXPECT_EQ(g->row(), 6);
    EXPECT_EQ(g->cellColor(2, 2), platform::kGridWindow);
    // And the program's clearing of error marks takes them away again.
    ClearGridErrorMarks(*g);
    EXPECT_EQ(g->cellColor(2, 4), platform::kGridWindow);
    EXPECT_FALSE(g->hasComment(2, 4));
}

TEST(GridTable, ReadersOnTheGrid)
{
    auto g = pointGrid(5, kKindXY, kKindBL);
    TGridTable grid(*g);
    putRow(grid, 2, "2300000", "18512345.678");
    putRow(grid, 3, "2300000", "18;512345.678");  // the column rule: ";" separates the zone
    putRow(grid, 4, "10000000", "99999");
    TCaseCode code;
    // L0D and HesoD are the page's own values; L0 and Heso are the working ones, which a zone
    // prefix in the easting replaces.
    code.L0 = code.L0D = 106.5 * kRadiansPerDegree;
    code.Heso = code.HesoD = 0.9999;
    const TReadContext ctx{kSystemVN2000, kSourcePacked, &code};
    const TBlockColumns c = FineColCu(grid.header());
    TCellMarks marks;
    double X, Y;
    for (int row : {2, 3}) {
        // Row 2 leaves L0 at 105 degrees. Going back to 106.5 before each read means that the 105
        // found afterwards was set by this row's own prefix.
        code.L0 = code.L0D;
        DocToadoXY(grid, row, c, ctx, marks, X, Y);
        EXPECT_DOUBLE_EQ(Y, 512345.678) << row;
        EXPECT_DOUBLE_EQ(code.L0, 105 * kRadiansPerDegree) << row;
    }
    // Values out of range are marked but still returned as typed, so both numbers can be checked
    // along with their two marks.
    DocToadoXY(grid, 4, c, ctx, marks, X, Y);
    EXPECT_EQ(X, 10000000.0);
    EXPECT_EQ(Y, 99999.0);
    ApplyCellMarks(marks, *g);
    EXPECT_EQ(g->comment(2, 4), kMsgNorthPole);
    EXPECT_EQ(g->comment(3, 4), kMsgYOutOfZone);
    EXPECT_EQ(g->col(), 1) << "range marks do not move the cursor";
    EXPECT_FALSE(HasKetQua(grid));
    // Names and old coordinates did not count as results above. One value in the new block is
    // enough, even in row 3 with nothing in row 2.
    g->setCell(6, 3, "21\u02DA2'33.5\"N");
    EXPECT_TRUE(HasKetQua(grid));

    // Marks are applied from where the page left off.
    TCellMarks more = marks;
    // more starts as a copy of the marks already shown. The third argument of ApplyCellMarks is
    // their number, so just the mark added here is applied, and being a selecting one it takes the
    // cursor to (3, 2).
    more.select(3, 2, kMsgYBad);
    ApplyCellMarks(more, *g, int(marks.list.size()));
    EXPECT_EQ(g->comment(3, 2), kMsgYBad);
    EXPECT_EQ(g->col(), 3);
    EXPECT_EQ(g->row(), 2);

    // A cell written outside the grid grows it, as a row table grows.
    grid.setCell(10, 6, "x");
    // Indexes count from 0, so writing column 10 and row 6 turns 10 by 5 cells into 11 by 7.
    EXPECT_EQ(g->columnCount(), 11);
    EXPECT_EQ(g->rowCount(), 7);
    EXPECT_EQ(grid.cell(10, 6), "x");
    // The header is read from the second heading row, which a grid of one row lacks, so it comes
    // back empty.
    platform::GridModel one(10, 1);
    EXPECT_TRUE(TGridTable(one).header().isEmpty());
}

TEST(GridTable, CommonPointRunOnBothGrids)
{
    auto planeGrid = [](int rows) {
        auto g = std::make_unique<platform::GridModel>(10, rows);
        g->setRowCells(0, {"", "Hệ tọa độ phẳng 1", "", "", "", "Hệ tọa độ phẳng 2", "", "", "", ""});
        g->setRowCells(1, {" TT", kHeaderName, kHeaderX, kHeaderY, kHeaderH, kHeaderName, kHeaderX, kHeaderY, kHeaderH,
                           kHeaderNote});
        return g;
    };
    auto commonGrid = planeGrid(5), pointsGrid = planeGrid(4);
    // Each entry is X1, Y1, X2, Y2. The middle point has no X1 and is left out of the fit, which
    // is why FitPointCount is 2 below.
    const QStringList common[] = {{"1000", "2000", "5000", "7000"}, {"", "9999", "1", "1"}, {"1100", "2000", "5000", "7100"}};
    for (int i = 0; i < 3; ++i) {
        commonGrid->setCell(1, i + 2, QStringLiteral("P%1").arg(i));
        // k of 0 and 1 goes to columns 2 and 3, k of 2 and 3 to columns 6 and 7.
        for (int k = 0; k < 4; ++k)
            commonGrid->setCell(k < 2 ? 2 + k : 4 + k, i + 2, common[i][k]);
    }
    pointsGrid->setCell(2, 2, "1000");
    pointsGrid->setCell(3, 2, "2100");
    pointsGrid->setCell(2, 3, "1050.5");
    pointsGrid->setCell(3, 3, "2000.25");
    TGridTable commonTable(*commonGrid), points(*pointsGrid);
    TPlaneFit fit;
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(TinhChuyenhephangsongtrung(commonTable, points, fit, FitOptions{FitModel::Helmert}, marks, run),
              RunResult::Completed);
    EXPECT_EQ(fit.FitPointCount, 2);
    // The run numbers the rows itself, the one left out of the fit included: row 3 gets "2".
    EXPECT_EQ(commonGrid->cell(0, 3), "2");
    // The two points fix a quarter turn at scale 1: X2 = 5000 - (Y1 - 2000) and Y2 = 7000 + (X1 -
    // 1000). So (1000, 2100) gives 4900 and 7000, and (1050.5, 2000.25) gives 4999.75 and 7050.5.
    EXPECT_EQ(pointsGrid->cell(6, 2), "4900.000");
    EXPECT_EQ(pointsGrid->cell(7, 2), "7000.000");
    EXPECT_EQ(pointsGrid->cell(6, 3), "4999.750");
    EXPECT_EQ(pointsGrid->cell(7, 3), "7050.500");
}
