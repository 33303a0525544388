// Grid editing rules without a window: arithmetic on a column, the X/Y swap,
// fills, stripping to numbers (the sign of negative values kept) and row
// growth at the end of a grid.

#include "shell/core/grid_edits.h"

#include <gtest/gtest.h>

using platform::GridModel;
using shell::ColumnArithmetic;

namespace {

// Cells are addressed as column, row. The operator works on the current cell's column, with ':'
// for division, and results are compared as text: 10.0 : 4 must read 2.5, without padding zeros. A
// cell that is not a number stays as it is.
TEST(GridEdits, ColumnArithmeticKeepsTheDecimalsWritten)
{
    struct Case {
        QChar op;
        const char* value;
        const char* cell;
        const char* want;
    } cases[] = {
        {'+', "0.5", "100.125", "100.625"}, {'*', "2", "3", "6"},      {'-', "1.25", "10", "8.75"},
        {':', "4", "10.0", "2.5"},          {'+', "1", "-0.5", "0.5"}, {'+', "0.1", "abc", "abc"},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case keeps an earlier result out of the column being changed.
        GridModel g(3, 4);
        g.setCell(1, 2, QString::fromUtf8(c.cell));
        g.setCurrentCell(1, 2);
        ColumnArithmetic(g, c.op, QString::fromUtf8(c.value));
        EXPECT_EQ(g.cell(1, 2), QString::fromUtf8(c.want)) << c.cell << " " << char(c.op.unicode()) << " " << c.value;
    }
    GridModel g(3, 4);
    g.setCell(1, 1, QStringLiteral("5"));
    g.setCurrentCell(1, 1);
    // Division by zero and an operand that is not a number are refused: the count is 0 and the 5
    // stays.
    EXPECT_EQ(ColumnArithmetic(g, QLatin1Char(':'), QStringLiteral("0")), 0);
    EXPECT_EQ(ColumnArithmetic(g, QLatin1Char('+'), QStringLiteral("x")), 0);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("5"));
    // Fewer than two selected cells: the whole column, as one undo step.
    g.setCell(1, 3, QStringLiteral("7"));
    // Rows 1 and 3 hold 5 and 7 and the blank row 2 is passed over, so two cells change and the
    // single undo below brings both back.
    EXPECT_EQ(ColumnArithmetic(g, QLatin1Char('+'), QStringLiteral("1")), 2);
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("8"));
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("5"));
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("7"));
    // A selection that leaves out the current column changes nothing.
    g.setCurrentCell(1, 1);
    g.setSelection({1, 1, 2, 3});
    EXPECT_EQ(ColumnArithmetic(g, QLatin1Char('+'), QStringLiteral("1")), 2);
}

// The minus survives only when no digit comes before it: H=-7.1 gives -7.1, but 5-3 gives 53. The
// typographic minus becomes a plain one, a comma is dropped rather than read as a decimal point
// (12,5 gives 125), and a minus without digits gives nothing.
TEST(GridEdits, StripNonNumericKeepsALeadingMinus)
{
    const std::pair<const char*, const char*> cases[] = {
        {"-12.5 m", "-12.5"},  {"  −3.25", "-3.25"}, {"12,5 m", "125"}, {"H=-7.1", "-7.1"},
        {"Km 1+200", "1200"},  {"abc", ""},          {"-", ""},        {"  42  ", "42"},
        {"5-3", "53"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(shell::StripNonNumeric(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
    GridModel g(3, 3);
    g.setCell(1, 1, QStringLiteral("-12.5 m"));
    g.setCell(2, 1, QStringLiteral(" "));
    g.setSelection({1, 1, 2, 2});
    shell::DeleteCellNonumber(g);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("-12.5"));
    EXPECT_EQ(g.cell(2, 1), QStringLiteral(" ")) << "blank cells are left alone";
}

TEST(GridEdits, SwapFillAndCopy)
{
    GridModel g(5, 10);
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("X"),
                      QStringLiteral("Y")});
    g.setRowCells(1, {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Only the X(m) and Y(m) columns change places, so one swap is counted and column 3, headed by
    // a bare X, keeps its 3.
    EXPECT_EQ(shell::SwapXYColumns(g), 1) << "a single letter is no heading";
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("2"));
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("1"));
    EXPECT_EQ(g.cell(3, 1), QStringLiteral("3"));

    g.setCell(2, 3, QStringLiteral("10"));
    g.setCurrentCell(2, 3);
    // Counts up by one from the 10 in row 3 to the last row, 9: six cells, 11 to 16.
    EXPECT_EQ(shell::AscendingFill(g), 6);
    EXPECT_EQ(g.cell(2, 4), QStringLiteral("11"));
    EXPECT_EQ(g.cell(2, 9), QStringLiteral("16"));
    g.setCurrentCell(2, 8);
    // Row 9, the only one below, is already filled, and nothing is written.
    EXPECT_EQ(shell::AscendingFill(g), 0);

    g.setCurrentCell(1, 1);
    g.setSelection({1, 1, 2, 3});
    // The current cell holds 2 since the swap, and it overwrites the 10 at the far corner of the
    // selection.
    shell::CopyCurrentCellToSelection(g);
    EXPECT_EQ(g.cell(2, 3), QStringLiteral("2"));
}

TEST(GridEdits, RowGrowthAndTrimming)
{
    GridModel g(4, 25);
    g.setCurrentCell(1, 24);
    g.setCell(1, 1, QStringLiteral("typed"));
    {
        // The group closes when step goes out of scope, so the braces make this edit a finished
        // undo step before the row is added.
        GridModel::UndoGroup step(g);
        g.setCell(1, 2, QStringLiteral("edit"));
    }
    // Cleared here so that the check after the append shows that a new row does not mark the grid
    // as changed.
    g.setModified(false);
    // Growth needs the current cell in the last row, here row 24 of 25. The new row gets its own
    // number, 25, in column 0.
    EXPECT_TRUE(shell::AppendGridRow(g, false));
    EXPECT_EQ(g.cell(0, 25), QStringLiteral("25"));
    EXPECT_FALSE(g.modified());
    EXPECT_FALSE(shell::AppendGridRow(g, false)) << "the current row is no longer the last";
    EXPECT_TRUE(shell::TrimEmptyLastRow(g));
    EXPECT_EQ(g.rowCount(), 25);
    EXPECT_TRUE(g.undo()) << "earlier edits stay undoable";
    EXPECT_TRUE(g.undo());
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(1, 2), QString());

    const auto r = shell::selectionReadout(g, false);
    EXPECT_TRUE(r.minMax.isEmpty());
}

} // namespace
