/*
 * Edits the stake grids of a Page and checks the stake records and curve list behind them. A cell
 * edit reaches a record through StoreEntry or RefreshStakeFromRow, and ShowStake brings a record
 * back into the two entry grids. Record i belongs to stake row i, so a change in the number of
 * stake rows has to be followed by the matching record call. Both lists are reached through free
 * functions and outlive a test, so a Page is built first to renew them. The older tables are
 * loaded from grids filled by hand.
 */
#include "coordinates/stake_list.h"
#include "stake_test_util.h"

#include "common/angles.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace coordinates;
using platform::GridModel;
using staketest::Page;

namespace {

// Types cells (from column 1) into row `row` of an entry grid for the stake
// of stake row s, as the user would.
void type(staketest::Page& p, int s, bool isLeft, int row, const QStringList& cells)
{
    // StoreEntry is given no stake, so the stake grid's current row has to be set before anything
    // is stored.
    p.stakes.setCurrentCell(1, s);
    GridModel& g = isLeft ? p.left : p.right;
    for (int c = 0; c < cells.size(); ++c) {
        g.editCell(c + 1, row, cells[c]);
        // Stored after each cell, as on the page, so the record also follows the cursor. Column 0
        // holds the row number and is not typed.
        p.grids.StoreEntry(isLeft, c + 1, row);
    }
}

QStringList cells(const QString& rowText) { return RowTextCells(rowText); }

} // namespace

TEST(StakeList, NewProjectHasOneRecordPerRowWithBlankEntries)
{
    Page p;
    ASSERT_EQ(StakeSectionList().size(), 30u);
    for (const TTDOTN& r : StakeSectionList()) {
        ASSERT_EQ(r.LIT.size(), 20);
        EXPECT_EQ(cells(r.LIT[0]), (QStringList{"TT", "K/cách", "Độ cao", "Mô tả"}));
        // An empty row still has one line break for each of its four columns, so fields can be
        // found by position even when nothing was typed.
        EXPECT_EQ(r.LIT[5], QString("\r\n").repeated(4));
        EXPECT_EQ(r.RowT, 1);
        EXPECT_EQ(r.ColP, 1);
    }
    EXPECT_EQ(p.stakes.cell(0, 1), " 1");
    EXPECT_EQ(p.stakes.cell(0, 2), "2");
    EXPECT_EQ(p.stakes.cell(8, 0), "Mô tả");
    // Filling the grids for a new project must not count as an edit by the user.
    EXPECT_FALSE(p.left.modified());
}

TEST(StakeList, EachStakeShowsItsOwnEntriesAndCursor)
{
    Page p;
    p.stakes.setCell(1, 3, "K3");
    p.stakes.setCell(1, 7, "K7");
    // The arguments are the stake row being left, the column, and the stake row to show.
    p.grids.ShowStake(1, 1, 3);
    type(p, 3, true, 1, {"2.5", "10.1"});
    type(p, 3, false, 2, {"4", "9.9", "mép"});
    // Stake 3 now has entries on both sides; none of them may remain visible when stake 7 comes
    // up.
    p.grids.ShowStake(3, 1, 7);
    EXPECT_EQ(p.left.cell(1, 1), "");
    EXPECT_EQ(p.right.cell(1, 2), "");
    type(p, 7, true, 3, {"1", "11"});
    EXPECT_EQ(p.grids.GroupCaption(7), "Trắc ngang cọc: K7");
    p.grids.ShowStake(7, 1, 3);
    EXPECT_EQ(p.left.cell(1, 1), "2.5");
    EXPECT_EQ(p.left.cell(2, 1), "10.1");
    EXPECT_EQ(p.left.cell(1, 3), "");
    EXPECT_EQ(p.right.cell(3, 2), "mép");
    EXPECT_EQ(p.right.cell(0, 2), "2"); // numbered so its fields keep their places
    // The cursor returns to the last cell stored for this stake on each side: two cells typed from
    // column 1 end at column 2, three end at column 3.
    EXPECT_EQ(p.left.row(), 1);
    EXPECT_EQ(p.left.col(), 2);
    EXPECT_EQ(p.right.row(), 2);
    EXPECT_EQ(p.right.col(), 3);
    p.grids.ShowStake(3, 1, 7);
    EXPECT_EQ(p.left.cell(2, 3), "11");
    EXPECT_EQ(p.left.row(), 3);

    // A stake grid whose column 1 is no name column titles the box without a name.
    p.stakes.setCell(1, 0, "Tên");
    EXPECT_EQ(p.grids.GroupCaption(7), "Trắc ngang cọc: ");
    // Hints by the column's header.
    EXPECT_EQ(p.grids.ShowStake(7, 5, 7).panel0, "Để Ô trống, nhận bán kính R =0");
    EXPECT_EQ(p.grids.ShowStake(7, 4, 7).panel1, "góc >180° rẽ phải, <180° rẽ trái");
    EXPECT_EQ(p.grids.ShowStake(7, 1, 7).panel0, "");
}

TEST(StakeList, EntriesStayAtTheirRowIndex)
{
    Page p;
    // The reference points into the record list, so it holds only while no record is added or
    // removed. Typing changes the lists inside the record.
    TTDOTN& rec = StakeSectionList()[2];
    rec.LIT = rec.LIT.mid(0, 2); // a stake with two entries
    type(p, 2, true, 2, {"3"});
    // Index 0 is the heading and index 1 the first entry, so typing in row 2 appends exactly one
    // item.
    ASSERT_EQ(rec.LIT.size(), 3);
    EXPECT_EQ(cells(rec.LIT[2])[1], "3");
    // Row 1 already has an item, which is replaced in place: the size stays 3 and the entry of row
    // 2 does not move.
    type(p, 2, true, 1, {"1.5"});
    EXPECT_EQ(rec.LIT.size(), 3);
    EXPECT_EQ(cells(rec.LIT[1])[1], "1.5");
    // Far below the end: padded, so entry 9 is row 9.
    rec.LIT = rec.LIT.mid(0, 2);
    type(p, 2, true, 9, {"7", "12"});
    // The list grows from 2 to 10 items, with blank ones at 2 to 8. The new item carries its row
    // number 9 and keeps an empty fourth field for the description that was not typed.
    ASSERT_EQ(rec.LIT.size(), 10);
    EXPECT_EQ(cells(rec.LIT[9]), (QStringList{"9", "7", "12", ""}));
    EXPECT_EQ(cells(rec.LIT[5])[1], "");
}

TEST(StakeList, InsertDeleteAndGrowthKeepRecordIAtRowI)
{
    Page p;
    for (int r = 1; r < 30; ++r) {
        p.stakes.setCell(1, r, QString("K%1").arg(r));
        // Setting a name changes the grid only; the record's Ten is brought up to date by this
        // call.
        p.grids.RefreshStakeFromRow(r);
    }
    p.stakes.insertRows(5, 3);
    // InsertTN adds one record per call while insertRows added three rows at once, so it is called
    // three times at the same index. RemoveTN below takes a count and needs one call.
    p.grids.InsertTN(5);
    p.grids.InsertTN(5);
    p.grids.InsertTN(5);
    p.stakes.removeRows(10, 2);
    p.grids.RemoveTN(10, 2);
    // Put straight into the grid without StoreEntry, so no record owns this value. It must not
    // find its way into the records that the growth adds.
    p.left.setCell(1, 2, "3.5");
    p.stakes.setRowCount(60);
    p.stakes.setCell(1, 59, "K59");
    // Runs after the row count and the new name are set: the grid had 30 + 3 - 2 = 31 rows, so 29
    // records are added and the last one has to pick up K59.
    p.grids.FollowStakeRows();
    ASSERT_EQ(int(StakeSectionList().size()), p.stakes.rowCount());
    for (int r = 0; r < p.stakes.rowCount(); ++r)
        EXPECT_EQ(StakeSectionList()[size_t(r)].Ten, p.stakes.cell(1, r)) << r;
    // The records the growth added are new ones: the heading and blank rows,
    // the entry grids emptied as a new record leaves them.
    EXPECT_EQ(p.left.cell(1, 2), "");
    // Begins two rows before the first added record. After the insert and the removal K28 and K29
    // stand in rows 29 and 30, and as they never had entries they must look the same as new ones.
    for (int r = 29; r < 60; ++r) {
        const TTDOTN& rec = StakeSectionList()[size_t(r)];
        ASSERT_EQ(rec.LIT.size(), p.left.rowCount()) << r;
        ASSERT_EQ(rec.LIP.size(), p.right.rowCount()) << r;
        EXPECT_EQ(cells(rec.LIT[0]), (QStringList{"TT", "K/cách", "Độ cao", "Mô tả"}));
        EXPECT_EQ(rec.LIT[2], QString("\r\n").repeated(4));
        EXPECT_EQ(rec.LIP[1], QString("\r\n").repeated(p.right.columnCount()));
        EXPECT_EQ(rec.Line.text(), RowText(p.stakes, r));
        EXPECT_EQ(rec.RowP, 1);
    }
}

TEST(StakeList, RowLabelsOfAnImportedSheet)
{
    GridModel g(4, 6);
    g.setCell(1, 1, "K12");
    g.setCell(1, 2, "1.45");
    g.setCell(1, 3, "5.0");
    g.setCell(2, 3, "12.3");
    g.setCell(1, 5, "4.0");
    g.setCell(2, 5, "12.1");
    // Row 3 is the first row of points and becomes T. 1. The blank row 4 gets no label and ends
    // that side, so the count starts again and row 5 becomes P. 1.
    Danhsothutu(g);
    EXPECT_EQ(g.cell(0, 1), "Tên cọc");
    EXPECT_EQ(g.cell(0, 2), "Cao máy");
    EXPECT_EQ(g.cell(0, 3), "T. 1");
    EXPECT_EQ(g.cell(0, 4), "");
    EXPECT_EQ(g.cell(0, 5), "P. 1");
}

TEST(StakeList, NameCodesAndNumberTexts)
{
    struct {
        QString name, ytc, nd;
    } const names[] = {{"TD12", "TD", "12"}, {" nd5 ", "nd", "5"}, {"ND", "ND", ""}, {"TC7", "TC", ""}, {"K", "", ""}, {"", "", ""}};
    // The code is trimmed but keeps its case, as " nd5 " gives "nd". The number is given for TD
    // and ND names only: TC7 has a code and no number, and K has neither.
    for (const auto& n : names) {
        EXPECT_EQ(GetTenYTC(n.name), n.ytc) << n.name.toStdString();
        EXPECT_EQ(GetTenND(n.name), n.nd) << n.name.toStdString();
    }
    EXPECT_EQ(GetSb("12.3456", 3), "12.346");
    EXPECT_EQ(GetSb("5", 3), "5.000");
    EXPECT_EQ(GetSb("-2", 3), "-2.000");
    // Text that is no number gives an empty text and not "0.000", so a blank cell stays blank.
    EXPECT_EQ(GetSb("abc", 3), "");
    EXPECT_EQ(GetSb("", 3), "");
}

TEST(StakeList, OlderTwoSideTableMovesItsColumnsAndPlacesCurves)
{
    Page p(ProjectKind::TwoSideStakes);
    GridModel& g = p.stakes;
    // Seven columns make this the older table: columns 4 to 6 hold the two values and the
    // description that belong in 8 to 10 of the present layout.
    g.setColumnCount(7);
    g.setRowCount(4);
    const QStringList rows[] = {{"K1", "1000", "5.1", "3", "4", "cầu"}, {"K2", "1250.000", "5.2", "", "", ""},
                                {"K3", "1500", "5.3", "", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c + 1, r + 1, rows[r][c]);
    GridModel curves(9, 4);
    // The first curve lies 0.004 from K2 at 1250.000 and counts as being on that stake. The second
    // lies 0.02 away, which is too far.
    const QStringList t1{"P", "1250.004", "30", "15", "20", "150", "40", "Đ3"};
    const QStringList t2{"T", "1250.02", "10", "0", "0", "300", "", "Đ4"};
    for (int c = 0; c < 8; ++c) {
        curves.setCell(c + 1, 1, t1[c]);
        curves.setCell(c + 1, 2, t2[c]);
    }
    StakeCurveList().push_back(TAddC{}); // left from an earlier project
    const int missing = LoadFileNenPDF(p.grids, curves);
    EXPECT_EQ(missing, 1); // the second curve has no transition
    ASSERT_EQ(g.columnCount(), 11);
    // The old columns 4, 5 and 6 move right by four, which frees 4 to 7 for the curve's angle,
    // radius, transition and name. K1 has no curve, so its freed cells must be empty and not keep
    // the old values.
    EXPECT_EQ(g.cell(8, 1), "3");
    EXPECT_EQ(g.cell(9, 1), "4");
    EXPECT_EQ(g.cell(10, 1), "cầu");
    EXPECT_EQ(g.cell(4, 1), "");
    EXPECT_EQ(g.cell(5, 1), "");
    EXPECT_EQ(g.cell(6, 1), "");
    // The curve on K2 went into its row, the other to the curve list.
    const double a = DmsToRad(30, 15, 20);
    // A curve marked P is stored as the rest of the full circle: 30°15'20" becomes 329°44'40". The
    // one marked T keeps its 10° as typed.
    EXPECT_EQ(g.cell(4, 2), RadToPackedDmsText(2 * std::numbers::pi - a));
    EXPECT_EQ(g.cell(5, 2), "150");
    EXPECT_EQ(g.cell(6, 2), "40");
    EXPECT_EQ(g.cell(7, 2), "Đ3");
    // One curve and not two: the entry pushed before the load has to be gone.
    ASSERT_EQ(StakeCurveList().size(), 1u);
    const TAddC& c = StakeCurveList()[0];
    EXPECT_DOUBLE_EQ(c.LT, 1250.02);
    EXPECT_DOUBLE_EQ(c.BK, 300);
    // The transition cell was blank, which reads as 0 and is what the returned count reports.
    EXPECT_DOUBLE_EQ(c.LN, 0);
    EXPECT_DOUBLE_EQ(c.Gocc, DmsToRad(10, 0, 0));
    EXPECT_EQ(c.Di, "Đ4");
    ASSERT_GE(StakeSectionList().size(), 4u);
    EXPECT_EQ(StakeSectionList()[2].Ten, "K2");
    EXPECT_DOUBLE_EQ(StakeSectionList()[3].LT, 1500);
    EXPECT_EQ(cells(StakeSectionList()[1].Line.text())[10], "cầu");
    // The curve table is emptied once its rows have been taken over.
    EXPECT_EQ(curves.cell(1, 1), "");
}

TEST(StakeList, AnOlderTableOfManyStakesGivesRecordsThatShareTheirBlankEntries)
{
    // 20,000 stakes beside section grids of 1,000 rows: each new record's
    // blank entries are one shared list (a workbook of 7 KB asked 4.7 GB when
    // each record held its own).
    Page p(ProjectKind::TwoSideStakes);
    const int n = 20000, rows = 1000;
    GridModel& g = p.stakes;
    g.setColumnCount(7);
    g.setRowCount(n + 1);
    for (int r = 1; r <= n; ++r) {
        g.setCell(1, r, QStringLiteral("K%1").arg(r));
        g.setCell(2, r, QString::number(10 * r));
    }
    // Sized before the load, because new records get as many blank entries as the entry grids have
    // rows.
    p.left.setRowCount(rows);
    p.right.setRowCount(rows);
    GridModel curves(9, 2);
    EXPECT_EQ(LoadFileNenPDF(p.grids, curves), 0);
    const TStakeList& list = StakeSectionList();
    ASSERT_EQ(list.size(), size_t(n + 1));
    // Rows 29 and 30 lie on either side of the 30 records the Page began with, so both the old and
    // the added records are looked at.
    for (size_t r : {size_t(1), size_t(29), size_t(30), size_t(n / 2), size_t(n)}) {
        EXPECT_EQ(list[r].Ten, QStringLiteral("K%1").arg(r));
        EXPECT_DOUBLE_EQ(list[r].LT, 10.0 * double(r));
    }
    for (size_t r = 30; r <= size_t(n); r += 331) {
        ASSERT_EQ(list[r].LIT.size(), rows);
        ASSERT_EQ(list[r].LIP.size(), rows);
        EXPECT_EQ(cells(list[r].LIT[0]), (QStringList{"TT", "K/cách", "Độ cao", "Mô tả"}));
        EXPECT_EQ(list[r].LIT[rows - 1], QString("\r\n").repeated(4));
        // Equal contents would not be enough here: this fails as soon as a record holds a separate
        // copy of the blank list.
        EXPECT_TRUE(list[r].LIT.isSharedWith(list[n].LIT)) << r;
        EXPECT_TRUE(list[r].LIP.isSharedWith(list[n].LIP)) << r;
    }
}

TEST(StakeList, BadCurveCellIsNamedAndNothingChanges)
{
    Page p;
    GridModel& g = p.stakes;
    g.setColumnCount(6);
    g.setCell(1, 1, "K1");
    g.setCell(2, 1, "100");
    g.setCell(5, 1, "đầu tuyến");
    GridModel curves(9, 3);
    // The fifth cell, the seconds of the angle, is "12a"; the message has to name it as row 1,
    // column 5.
    const QStringList t{"T", "100", "12", "30", "12a", "200", "0", "D1"};
    for (int c = 0; c < 8; ++c)
        curves.setCell(c + 1, 1, t[c]);
    // Two old curves are put in so that a load which clears the list before checking the cells
    // would be noticed.
    StakeCurveList() = TCurveList(2, TAddC{});
    try {
        LoadFileNenPDF(p.grids, curves);
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains("dòng 1 cột 5")) << f.message().toStdString();
        EXPECT_TRUE(f.message().contains("Phần giấy góc A bảng yếu tố cong nhập không đúng số thực"));
    }
    // Still six columns: the cells have to be checked before the table is moved to the wider
    // layout.
    EXPECT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.cell(5, 1), "đầu tuyến");
    EXPECT_EQ(StakeCurveList().size(), 2u);
    // K1 was set in the grid without a refresh, so a name here would mean that the failed load had
    // already written records.
    EXPECT_EQ(StakeSectionList()[1].Ten, "");
}

namespace {

// Stakes (name, chainage) in rows 1.., then the older cross-section table in the stake grid.
void stakesAndTable(Page& p, const std::vector<QStringList>& stakes, const std::vector<QStringList>& table)
{
    GridModel& g = p.stakes;
    g.setRowCount(int(stakes.size()) + 1);
    // Cuts the records down to the new row count. 1000 is simply more than the 30 a Page begins
    // with, so everything past the last stake goes.
    p.grids.RemoveTN(g.rowCount(), 1000);
    for (int r = 0; r < int(stakes.size()); ++r) {
        g.setCell(1, r + 1, stakes[size_t(r)][0]);
        g.setCell(2, r + 1, stakes[size_t(r)][1]);
        p.grids.RefreshStakeFromRow(r + 1);
    }
    // The stakes now live in the records, so the same grid can be emptied and used for the
    // cross-section table.
    ClearDataCells(g);
    g.setRowCount(int(table.size()) + 2);
    // The table starts in column 0, where its row labels stand, while the stakes above started in
    // column 1.
    for (int r = 0; r < int(table.size()); ++r)
        for (int c = 0; c < table[size_t(r)].size(); ++c)
            g.setCell(c, r + 1, table[size_t(r)][c]);
}

} // namespace

TEST(StakeList, OlderCrossSectionTableFillsTheRecordsByName)
{
    Page p;
    stakesAndTable(p, {{"K1", "0"}, {"A", "100"}, {"K2", "500"}, {"A", "900"}},
                   {{"Tên cọc", "K1"}, {"T. 1", "2", "10.5", "bờ"}, {"", ""}, {"P. 1", "3", "10.6"}, {"Tên cọc", "a"},
                    {"T. 1", "1", "11"}, {"Tên cọc", "K2"}, {"Tên cọc", "A"}, {"T. 1", "4", "12"}, {"T. 2", "6", "12.5"},
                    {"Tên cọc", "X"}, {"P. 1", "8", "13"}});
    LoadFileNenDCF(p.grids);
    const TStakeList& list = StakeSectionList();
    // The label "T. 1" chooses the left list and entry 1, and the number replaces it in the stored
    // row. "P. 1" does the same on the right, even after a blank row.
    EXPECT_EQ(cells(list[1].LIT[1]), (QStringList{"1", "2", "10.5", "bờ"}));
    EXPECT_EQ(cells(list[1].LIP[1]).mid(0, 3), (QStringList{"1", "3", "10.6"}));
    // Names match without regard to case, and two stakes are called A. The block "a" after K1 goes
    // to record 2 at 100; the block "A" after K2 goes to record 4 at 900.
    EXPECT_EQ(cells(list[2].LIT[1])[1], "1");
    EXPECT_EQ(cells(list[4].LIT[1])[1], "4");
    EXPECT_EQ(cells(list[4].LIT[2])[1], "6");
    // The point of X comes right after this stake's block and must not be added to it.
    EXPECT_EQ(cells(list[4].LIP[1])[1], "");
    // The stake X has no record: its point is shown but stored nowhere.
    EXPECT_EQ(p.right.cell(1, 1), "8");
    // The stake grid is back from the records.
    EXPECT_EQ(p.stakes.rowCount(), 5);
    EXPECT_EQ(p.stakes.cell(1, 4), "A");
    EXPECT_EQ(p.stakes.cell(2, 4), "900");
    EXPECT_EQ(p.stakes.cell(8, 0), "Mô tả");
    EXPECT_EQ(p.stakes.row(), 1);
}

TEST(StakeList, ABlockIsNotGivenToAStakeFarBeyondThePreviousOne)
{
    Page p;
    stakesAndTable(p, {{"B", "100"}, {"B", "900"}}, {{"Tên cọc", "B"}, {"T. 1", "1", "1"}, {"Tên cọc", "B"}, {"T. 1", "2", "2"}});
    LoadFileNenDCF(p.grids);
    // The first B at 100 takes the first block. The second B is 800 further on and gets nothing,
    // whereas a step of 400, from K2 to A, is accepted in the test before.
    EXPECT_EQ(cells(StakeSectionList()[1].LIT[1])[1], "1");
    EXPECT_EQ(cells(StakeSectionList()[2].LIT[1])[1], "");
}

// A record keeps its row's text in a smaller form that gives back RowText's
// text exactly: Vietnamese and four-byte characters, a lone half of a
// surrogate pair, empty cells inside and after, a long cell, no columns.
TEST(StakeRowTexts, GiveBackTheRowTextTheyWereTakenFrom)
{
    const QString lone = QString(QChar(0xD83D)) + "x";
    // The row of 11 columns gives only three cells, so the empty ones after them must come back
    // too. The 70000 characters are more than a 16-bit length can count.
    const struct {
        int columns;
        QStringList cells;
    } cases[] = {
        {9, {" 1", "Km0+100", "100", "5.25", "", "", "", "", "đầu tuyến"}},
        {9, {" 2", "TĐ1", "", "", "1234512", "", "", "Đ1"}},
        {4, {"", "", "", ""}},
        {11, {" 3", QString::fromUtf8("\xF0\x9F\x98\x80 cầu"), "10"}},
        {3, {" 4", lone, lone.right(1) + QChar(0xDC00)}},
        {2, {" 5", QString(70000, QChar(u'ệ'))}},
        {0, {}},
    };
    for (const auto& c : cases) {
        GridModel g(c.columns, 2);
        g.setRowCells(1, c.cells);
        const StakeRowText t = StakeRowText::of(g, 1);
        EXPECT_EQ(t.text(), RowText(g, 1)) << c.columns << " " << c.cells.join('|').left(40).toStdString();
        // Two texts taken separately from the same row must be equal, so the comparison goes by
        // content.
        EXPECT_EQ(t, StakeRowText::of(g, 1));
    }
    GridModel a(3, 2), b(3, 2);
    a.setRowCells(1, {"1", "K1"});
    b.setRowCells(1, {"1", "K2"});
    EXPECT_FALSE(StakeRowText::of(a, 1) == StakeRowText::of(b, 1));
}
