/*
 * Checks the helpers that read, mark, search and clean the text cells of a grid, each on small
 * GridModel objects built inside the test. Cells are addressed column first, then row; column 0
 * holds row numbers and row 0 holds headings. A faulty number is reported both by a thrown Failure
 * and by marks left on the cell, so the tests look at both. Steps within a test build on the cells
 * set before them, so their order matters.
 */
#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

using platform::GridModel;

TEST(GridCells, TrimToToken)
{
    struct Case {
        QString text, expected;
    };
    // Blanks, commas, semicolons and double quotes go from the ends only; brackets, signs and
    // blanks inside the text stay.
    const Case cases[] = {
        {" 12 ", "12"},   {"12,", "12"},   {",;", ""},        {"  12.5 ;", "12.5"}, {"(A)", "(A)"},
        {"A B", "A B"},   {"   ", ""},     {"\"P1\"", "P1"},  {"-12.5 m", "-12.5 m"},
        // Vietnamese letters are token characters, as in the column rule.
        {"ĐC1", "ĐC1"}, {"C1Đ", "C1Đ"}, {" Mốc 1;", "Mốc 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimToToken(c.text), c.expected) << c.text.toStdString();
}

TEST(GridCells, ReadingNumbersMarksFaultyCells)
{
    GridModel g(3, 4);
    g.setCell(1, 1, " 1.5e2 ");
    // Planted so that the good read below can be seen to remove a stale comment.
    g.setComment(1, 1, "old fault");
    EXPECT_DOUBLE_EQ(GridCellToFloat(g, 1, 1, "Cạnh"), 150.0);
    EXPECT_FALSE(g.hasComment(1, 1));
    EXPECT_DOUBLE_EQ(GridCellToFloat(g, 2, 1, "Cạnh"), 0.0); // empty

    // A decimal comma is refused. The failure also moves the current cell here and leaves the red
    // colour and the message behind.
    g.setCell(2, 2, "1,5");
    try {
        GridCellToFloat(g, 2, 2, "Cạnh");
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Cạnh nhập không đúng số thực");
    }
    EXPECT_EQ(g.col(), 2);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.cellColor(2, 2), platform::kGridRed);
    EXPECT_EQ(g.comment(2, 2), "Cạnh nhập không đúng số thực");

    g.setCell(1, 3, "12.0");
    EXPECT_EQ(GridCellToInt(g, 1, 3, "Số đo"), 12);
    // A fraction, a word, and a whole number beyond the 32-bit range all fail with the same
    // message, while "12.0" above passes because its fraction is zero.
    for (const char* bad : {"12.5", "abc", "99999999999"}) {
        g.setCell(2, 3, bad);
        try {
            GridCellToInt(g, 2, 3, "Số đo");
            ADD_FAILURE() << bad;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), "Số đo nhập không đúng số nguyên");
        }
    }
    EXPECT_EQ(g.comment(2, 3), "Số đo nhập không đúng số nguyên");

    // A good read later removes the comment; the red stays until cleared.
    g.setCell(2, 2, "1.5");
    EXPECT_DOUBLE_EQ(GridCellToFloat(g, 2, 2, "Cạnh"), 1.5);
    EXPECT_FALSE(g.hasComment(2, 2));
    EXPECT_EQ(g.cellColor(2, 2), platform::kGridRed);

    g.setCellColor(1, 2, 0x0000FE);
    g.setFontColor(2, 2, platform::kGridWhite);
    // This cell was not turned red, so its comment must go on its own account, not because of a
    // colour.
    g.setComment(1, 1, "x");
    ClearGridErrorMarks(g);
    EXPECT_EQ(g.cellColor(2, 2), platform::kGridWindow);
    EXPECT_EQ(g.fontColor(2, 2), platform::kGridBlack);
    EXPECT_EQ(g.cellColor(1, 2), 0x0000FEu); // not exactly red: left alone
    EXPECT_FALSE(g.hasComment(1, 1));
}

TEST(GridCells, FindColumnAndEmptiness)
{
    GridModel g(4, 3);
    g.setCell(0, 0, "Góc bằng(đpg)");
    g.setCell(2, 0, " Góc bằng(đpg) ");
    // Column 0 carries the very same heading, yet 2 is found, its outer blanks ignored. The result
    // 0 therefore stands for "not found", as the small first letter shows next.
    EXPECT_EQ(FindGridColumn(g, u"Góc bằng(đpg)"), 2);
    EXPECT_EQ(FindGridColumn(g, u"góc bằng(đpg)"), 0);

    EXPECT_TRUE(GridIsEmpty(g));
    g.setCell(1, 1, " ; ");
    g.setCell(0, 2, "2"); // row numbers do not count
    EXPECT_TRUE(GridIsEmpty(g));
    g.addCheckBox(2, 1, false); // nor the state a check box keeps as text
    g.addCheckBox(2, 2, true);
    EXPECT_TRUE(GridIsEmpty(g));
    g.setCell(2, 1, "x"); // a check box's cell holds no data, whatever its text
    EXPECT_TRUE(GridIsEmpty(g));
    g.setCell(3, 2, "x");
    EXPECT_FALSE(GridIsEmpty(g));
    // Emptied again so that the next check rests on the row 1 cell alone.
    g.setCell(3, 2, "");
    g.setRowCells(1, {"", "", "", "(1)"}); // the last cell of a row, brackets are data
    EXPECT_FALSE(GridIsEmpty(g));
    // One row is the heading row alone, which leaves no data to find.
    GridModel one(3, 1);
    EXPECT_TRUE(GridIsEmpty(one));
}

TEST(GridCells, DataNearTop)
{
    GridModel g(5, 3);
    g.setCurrentCell(4, 1);
    g.setCell(1, 1, "row 1 is not looked at");
    EXPECT_FALSE(GridHasDataNearTop(g));
    g.setCell(2, 2, "x"); // three rows: row 2 alone
    EXPECT_TRUE(GridHasDataNearTop(g));
    g.addCheckBox(2, 2, true);
    EXPECT_FALSE(GridHasDataNearTop(g));
    g.setCell(3, 2, "y");
    EXPECT_TRUE(GridHasDataNearTop(g));
    g.setCurrentCell(1, 1); // no column before the current one
    EXPECT_FALSE(GridHasDataNearTop(g));
    // With two rows there is no row 2 to look at, so the text in row 1 does not count.
    GridModel two(5, 2);
    two.setCell(1, 1, "x");
    two.setCurrentCell(4, 1);
    EXPECT_FALSE(GridHasDataNearTop(two));
}

TEST(GridCells, RemoveEmptyRows)
{
    // A grid of two rows keeps both, even though its only data row is empty.
    GridModel two(3, 2);
    two.setCell(0, 1, " 1");
    RemoveEmptyGridRows(two);
    EXPECT_EQ(two.rowCount(), 2);

    GridModel g(3, 7);
    const char* rows[7][3] = {{"", "Tên", "X"},   {" 1", "P1", "10"}, {" 2", "", ""}, {" 3", ";", ""},
                              {" 4", "P4", ""}, {"", "P5", ""},     {" 6", "", ""}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, rows[r][c]);
    // Rows 2, 3 and 6 go, the ";" in row 3 counting as empty, so 7 rows become 4. Those that stay
    // are renumbered: " 4" becomes " 2", and P5 receives " 3".
    RemoveEmptyGridRows(g);
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.rowCells(1), QStringList({" 1", "P1", "10"}));
    EXPECT_EQ(g.rowCells(2), QStringList({" 2", "P4", ""}));
    // A data cell without a row number is data all the same.
    EXPECT_EQ(g.rowCells(3), QStringList({" 3", "P5", ""}));
}

TEST(GridCells, AngleCells)
{
    GridModel g(4, 4);
    g.setCell(1, 0, "Góc bằng");
    g.setCell(2, 0, "Cạnh");
    g.setCell(1, 1, "103030");
    g.setCell(1, 2, "54545.5");
    g.setCell(2, 1, "500");
    g.setSelection({1, 1, 2, 3});
    // 10°30'30" + 5°45'45.5": the seconds make 75.5, carrying 1 minute; the minutes make 76,
    // carrying 1 degree. Column 2 is selected too, but its 500 adds nothing.
    EXPECT_EQ(SumSelectedAngles(g), "16° 16' 15.5\"");
    g.setSelection({2, 1, 2, 3});
    EXPECT_EQ(SumSelectedAngles(g), "");

    platform::ScriptedDialogs dialogs;
    g.setCell(3, 1, "901530");
    EXPECT_FALSE(CheckVerticalAngleCell(g, 3, 1));
    g.setCell(3, 1, "8.75"); // D.MM: 75 minutes
    EXPECT_TRUE(CheckVerticalAngleCell(g, 3, 1));
    // One question in all: 90°15'30" passed without asking, and 8.75 asked once.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, "Góc đứng phần phut là: 75 ≥ 60'");
    g.setCell(3, 1, "1853000");
    EXPECT_TRUE(CheckVerticalAngleCell(g, 3, 1));
    EXPECT_EQ(dialogs.asked().back().text, "Góc đứng nhập vào phần độ: 185 ≥ 180º");
    g.setCell(3, 1, "x");
    EXPECT_THROW(CheckVerticalAngleCell(g, 3, 1), platform::Failure);
    EXPECT_EQ(g.comment(3, 1), "Góc đứng nhập không đúng số thực");
}
