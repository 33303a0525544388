#include "platform/grid/grid_model.h"

#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using namespace platform;

namespace {

// A 4 x 4 grid whose data cells name themselves ("c1r2").
void fill(GridModel& g)
{
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            g.setCell(c, r, QString("c%1r%2").arg(c).arg(r));
}

bool sameAttributes(const CellAttributes& a, const CellAttributes& b)
{
    return a.background == b.background && a.font == b.font && a.comment == b.comment && a.checkBox == b.checkBox
        && a.readOnly == b.readOnly;
}

} // namespace

TEST(GridModel, CellsAndAttributes)
{
    GridModel g(4, 3);
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedColumns(), 1);
    EXPECT_TRUE(g.setCell(3, 2, "x"));
    EXPECT_EQ(g.cell(3, 2), "x");
    EXPECT_EQ(g.cell(1, 2), "");
    EXPECT_FALSE(g.setCell(4, 0, "out"));
    EXPECT_EQ(g.cell(9, 9), "");
    g.setCell(1, 2, "a\x1f" "b"); // the storage separator never reaches a cell
    EXPECT_EQ(g.cell(1, 2), "a b");
    EXPECT_EQ(g.cell(3, 2), "x");
    EXPECT_EQ(g.rowCells(2), QStringList({"", "a b", "", "x"}));
    {
        // Rows stored shorter than the grid, one cell wide, empty.
        GridModel r(3, 4);
        r.setCell(0, 1, "a");
        r.setCell(2, 2, "z");
        r.setCell(1, 3, "m");
        r.setCell(1, 3, "");
        const std::vector<std::pair<int, QStringList>> rows{
            {1, {"a", "", ""}}, {2, {"", "", "z"}}, {3, {"", "", ""}}, {0, {"", "", ""}}};
        for (const auto& [row, cells] : rows)
            EXPECT_EQ(r.rowCells(row), cells) << row;
        EXPECT_TRUE(r.rowCells(4).isEmpty());
    }

    g.setCellColor(1, 1, kGridRed);
    g.setFontColor(1, 1, kGridWhite);
    g.setComment(1, 1, "sai");
    EXPECT_EQ(g.cellColor(1, 1), kGridRed);
    EXPECT_EQ(g.fontColor(1, 1), kGridWhite);
    EXPECT_EQ(g.comment(1, 1), "sai");
    EXPECT_EQ(g.cellColor(2, 1), kGridWindow);
    g.removeAllComments();
    EXPECT_FALSE(g.hasComment(1, 1));
    EXPECT_EQ(g.cellColor(1, 1), kGridRed);

    // Check boxes keep their state in the text, as the grid's check texts.
    g.setCheckTexts("Có", "Không");
    g.setCell(2, 1, "Có");
    g.addCheckBox(2, 1, false); // already a check text: kept
    bool state = false;
    EXPECT_TRUE(g.getCheckBoxState(2, 1, &state));
    EXPECT_TRUE(state);
    g.addCheckBox(3, 1, false);
    EXPECT_EQ(g.cell(3, 1), "Không");
    EXPECT_TRUE(g.setCheckBoxState(3, 1, true));
    EXPECT_EQ(g.cell(3, 1), "Có");
    EXPECT_FALSE(g.getCheckBoxState(1, 2, &state));
    g.removeCheckBox(3, 1);
    EXPECT_FALSE(g.hasCheckBox(3, 1));

    // Read-only cells refuse a user's edit, not the program's.
    g.setReadOnly(1, 2, true);
    EXPECT_FALSE(g.editCell(1, 2, "typed"));
    EXPECT_EQ(g.cell(1, 2), "a b");
    EXPECT_TRUE(g.setCell(1, 2, "computed"));
    EXPECT_FALSE(g.modified());
    EXPECT_TRUE(g.editCell(2, 2, "typed"));
    EXPECT_TRUE(g.modified());
}

// Every way a row's text is made: read in place, each cell is what cell()
// gives, and the cells a row walk passes over are empty.
TEST(GridModel, CellsReadInPlace)
{
    GridModel g(5, 9);
    g.setCell(3, 1, "far");                                  // into an empty row, past column 0
    g.setCell(0, 2, "only");                                 // a row of one cell
    g.setRowCells(3, {"a", "", "c", "", ""});                // empty cells at the end
    g.setRowCells(4, {"", "", "", "", ""});                  // a blank row
    g.setRowCells(5, {"x", "y"});                            // fewer cells than columns
    g.setCell(4, 5, "z");                                    // grown past them
    g.setRowCells(6, {"p", "q", "r", "s", "t"});
    g.setCell(2, 6, "r");                                    // the same text again
    g.setCell(4, 6, "");                                     // the last cell emptied
    g.setCell(1, 7, "gone");
    g.setCell(1, 7, "");
    g.setCell(0, 8, "whole");
    g.setCell(0, 8, "next");                                 // a whole-row cell rewritten
    g.setCell(2, 8, "two");
    const std::vector<QStringList> expected{
        {"", "", "", "", ""},  {"", "", "", "far", ""}, {"only", "", "", "", ""},
        {"a", "", "c", "", ""}, {"", "", "", "", ""},   {"x", "y", "", "", "z"},
        {"p", "q", "r", "s", ""}, {"", "", "", "", ""}, {"next", "", "two", "", ""}};
    const auto check = [&](const GridModel& m, const std::vector<QStringList>& rows) {
        for (int r = 0; r < int(rows.size()); ++r) {
            EXPECT_EQ(m.rowCells(r), rows[size_t(r)]) << r;
            for (int c = 0; c < m.columnCount(); ++c)
                EXPECT_EQ(m.cellView(c, r), m.cell(c, r)) << c << "," << r;
            int next = 0;
            m.forEachStoredCell(r, [&](int c, QStringView t) {
                EXPECT_EQ(c, next++) << r;
                EXPECT_EQ(t, rows[size_t(r)].value(c)) << c << "," << r;
            });
            for (int c = next; c < m.columnCount(); ++c)
                EXPECT_TRUE(rows[size_t(r)][c].isEmpty()) << c << "," << r;
        }
    };
    check(g, expected);
    EXPECT_TRUE(g.cellView(5, 1).isEmpty());
    EXPECT_TRUE(g.cellView(0, 9).isEmpty());
    EXPECT_TRUE(g.cellView(-1, 0).isEmpty());

    // Columns put in and taken out keep every row's cells in their places.
    g.insertColumns(1, 2);
    std::vector<QStringList> wider;
    for (QStringList row : expected) {
        row.insert(1, "");
        row.insert(1, "");
        wider.push_back(row);
    }
    check(g, wider);
    g.removeColumns(0, 4);
    std::vector<QStringList> narrower;
    for (const QStringList& row : expected)
        narrower.push_back(row.mid(2));
    check(g, narrower);

    // A row whose cells all have the defaults again is known to have none.
    EXPECT_FALSE(g.rowHasAttributes(1));
    g.setCellColor(0, 1, kGridRed);
    g.setComment(1, 1, "sai");
    EXPECT_TRUE(g.rowHasAttributes(1));
    g.setCellColor(0, 1, kGridWindow);
    EXPECT_TRUE(g.rowHasAttributes(1));
    g.removeComment(1, 1);
    EXPECT_FALSE(g.rowHasAttributes(1));
    EXPECT_FALSE(g.rowHasAttributes(99));
}

// A row given its stored text whole reads as the cells in it: cut at the
// column count, its empty cells at the end dropped, its attributes kept, and
// inside an undo group a step like its cells written one by one.
TEST(GridModel, ARowGivenItsStoredTextWholeReadsAsItsCells)
{
    const QChar s(GridModel::kCellSeparator);
    QString wide;
    QStringList wideCells;
    for (int c = 0; c < 200; ++c) {
        wide += (c ? QString(s) : QString()) + QString::number(c * 7);
        wideCells << QString::number(c * 7);
    }
    struct Case {
        QString text;
        QStringList cells; // of 5 columns
        QString stored;
    };
    const auto row = [&](const QStringList& cells) { return cells.join(s); };
    const std::vector<Case> cases{
        {row({"a", "b", "", "d"}), {"a", "b", "", "d", ""}, row({"a", "b", "", "d"})},
        {row({"1", "2", "3", "4", "5", "6", "7"}), {"1", "2", "3", "4", "5"}, row({"1", "2", "3", "4", "5"})},
        {row({"a", "", "", ""}), {"a", "", "", "", ""}, "a"},
        {row({"", "", ""}), {"", "", "", "", ""}, ""},
        {"", {"", "", "", "", ""}, ""},
        {"a long single cell past the in-place room", {"a long single cell past the in-place room", "", "", "", ""},
         "a long single cell past the in-place room"},
    };
    for (const Case& k : cases) {
        GridModel g(5, 3);
        g.setRowCells(1, {"old", "old", "old", "old", "old"});
        g.setCellColor(2, 1, kGridRed);
        g.setStoredRowText(1, k.text);
        EXPECT_EQ(g.rowCells(1), k.cells) << k.text.toStdString();
        EXPECT_EQ(g.storedRowText(1), k.stored) << k.text.toStdString();
        EXPECT_EQ(g.cellColor(2, 1), kGridRed);
        EXPECT_FALSE(g.modified());
    }

    // A wide row reads its far cells through the cell starts made from it.
    GridModel w(200, 2);
    w.setStoredRowText(1, wide);
    EXPECT_EQ(w.cell(150, 1), "1050");
    EXPECT_EQ(w.rowCells(1), wideCells);
    w.setCell(150, 1, "x");
    EXPECT_EQ(w.cell(151, 1), "1057");
    EXPECT_EQ(w.cell(199, 1), "1393");

    // The numbered rows stay numbers.
    GridModel n(3, 200);
    for (int r = 0; r < 200; ++r)
        n.setCell(0, r, QString::number(r + 1));
    n.setStoredRowText(70, "71");
    n.setStoredRowText(71, row({"72", "P"}));
    EXPECT_EQ(n.rowCells(70), QStringList({"71", "", ""}));
    EXPECT_EQ(n.rowCells(71), QStringList({"72", "P", ""}));
    EXPECT_EQ(n.cell(0, 72), "73");

    // Recorded inside a group: one step, undone and redone whole.
    GridModel u(4, 3);
    u.setRowCells(1, {"a", "b", "c", "d"});
    {
        GridModel::UndoGroup group(u);
        u.setStoredRowText(1, row({"x", "", "z"}));
    }
    EXPECT_EQ(u.rowCells(1), QStringList({"x", "", "z", ""}));
    EXPECT_EQ(u.undoDepth(), 1);
    EXPECT_TRUE(u.modified());
    ASSERT_TRUE(u.undo());
    EXPECT_EQ(u.rowCells(1), QStringList({"a", "b", "c", "d"}));
    ASSERT_TRUE(u.redo());
    EXPECT_EQ(u.rowCells(1), QStringList({"x", "", "z", ""}));
}

TEST(GridModel, CellsWrittenFromViewsAgreeWithStrings)
{
    // The same writes through strings and through views (of a text beside
    // the grid, of the grid's own cells in the same and in other rows, with
    // the storage separator, short and long, recorded and undone) leave the
    // same cells.
    GridModel a(6, 5), b(6, 5);
    const QString line = QStringLiteral("P1 1000.5 2000.25 mốc\x1f" "cũ ") + QString(300, QLatin1Char('x'));
    const auto both = [&](int c, int r, QStringView v) {
        a.setCell(c, r, v.toString());
        b.setCell(c, r, v);
    };
    both(1, 1, QStringView(line).first(2));
    both(5, 1, QStringView(line).sliced(18));
    both(0, 2, QStringView(line).sliced(3, 6));
    both(2, 2, QStringView(line));
    both(3, 1, QStringView());
    b.setCell(4, 2, b.cellView(2, 2).sliced(1, 40)); // a view of the row's own text
    a.setCell(4, 2, a.cell(2, 2).mid(1, 40));
    b.setCell(0, 3, b.cellView(5, 1));               // of another row's
    a.setCell(0, 3, a.cell(5, 1));
    b.setCell(2, 2, b.cellView(2, 2).first(5));      // a cell rewritten from itself
    a.setCell(2, 2, a.cell(2, 2).left(5));
    for (GridModel* g : {&a, &b}) {
        GridModel::UndoGroup group(*g);
        g == &a ? a.setCell(1, 4, QStringLiteral("12.5")) : b.setCell(1, 4, QStringView(u"12.5"));
    }
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(b.rowCells(r), a.rowCells(r)) << r;
    EXPECT_EQ(b.cell(2, 2), "P1 10");
    ASSERT_TRUE(a.undo() && b.undo());
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(b.rowCells(r), a.rowCells(r)) << r;

    // A cell made from a view of a long line costs the row its text once:
    // no string of the line's own is made first.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const QString big(4 << 20, QLatin1Char('w'));
    GridModel g(9, 3);
    g.setCell(0, 1, QStringLiteral("7"));
    const long before = test_support::heapKb(test_support::Heap::Peak);
    g.setCell(5, 1, QStringView(big).sliced(1));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(g.cellView(5, 1).size(), big.size() - 1);
    EXPECT_LT(peak / (2.0 * big.size()), 1.5) << peak / 1048576 << " MB for a cell of " << 2.0 * big.size() / 1048576 << " MB";
}

TEST(GridModel, InsertAndRemoveKeepEverythingAligned)
{
    GridModel g(4, 4);
    fill(g);
    g.setCellColor(2, 2, kGridRed);
    g.setComment(3, 3, "note");
    g.addCheckBox(1, 3, true);
    g.setReadOnly(2, 1, true);

    g.insertRows(2, 2);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.cell(2, 4), "c2r2");
    EXPECT_EQ(g.cell(2, 2), "");
    EXPECT_EQ(g.cellColor(2, 4), kGridRed);
    EXPECT_EQ(g.cellColor(2, 2), kGridWindow);
    EXPECT_EQ(g.comment(3, 5), "note");
    EXPECT_TRUE(g.hasCheckBox(1, 5));
    EXPECT_TRUE(g.isReadOnly(2, 1));

    g.insertColumns(1, 1);
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.cell(0, 4), "c0r2");
    EXPECT_EQ(g.cell(1, 4), "");
    EXPECT_EQ(g.cell(3, 4), "c2r2");
    EXPECT_EQ(g.cellColor(3, 4), kGridRed);
    EXPECT_EQ(g.comment(4, 5), "note");
    EXPECT_TRUE(g.hasCheckBox(2, 5));
    EXPECT_TRUE(g.isReadOnly(3, 1));

    g.removeColumns(0, 2);
    EXPECT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.cell(1, 4), "c2r2");
    EXPECT_EQ(g.cellColor(1, 4), kGridRed);
    EXPECT_EQ(g.comment(2, 5), "note");
    EXPECT_TRUE(g.hasCheckBox(0, 5));

    g.removeRows(1, 3);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 1), "c2r2");
    EXPECT_EQ(g.cellColor(1, 1), kGridRed);
    EXPECT_EQ(g.comment(2, 2), "note");
    EXPECT_EQ(g.rowCells(0), QStringList({"c1r0", "c2r0", "c3r0"}));

    // The last column removed: the rest stays.
    g.removeColumns(2, 5);
    EXPECT_EQ(g.rowCells(0), QStringList({"c1r0", "c2r0"}));
    g.setColumnCount(4);
    EXPECT_EQ(g.cell(3, 0), "");
    g.setRowCount(1);
    EXPECT_EQ(g.rowCount(), 1);
}

TEST(GridModel, UndoAndRedo)
{
    GridModel g(4, 4);
    fill(g);
    std::vector<QString> undone;
    g.setUndoListener([&](int c, int r, const QString& t) { undone.push_back(QString("%1,%2=%3").arg(c).arg(r).arg(t)); });
    EXPECT_FALSE(g.canUndo());

    g.editCell(1, 1, "new");
    {
        GridModel::UndoGroup step(g);
        g.setCell(2, 2, "a");
        g.setCell(3, 3, "b");
        g.removeRows(3, 1);
    }
    {
        GridModel::UndoGroup step(g);
        g.insertColumns(1, 2);
        g.setCell(1, 0, "head");
        g.removeColumns(4, 1);
    }
    EXPECT_EQ(g.undoDepth(), 3);
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.rowCount(), 3);

    ASSERT_TRUE(g.undo());
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.cell(3, 0), "c3r0");
    EXPECT_EQ(g.cell(1, 0), "c1r0");
    ASSERT_TRUE(g.undo());
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(3, 3), "c3r3");
    EXPECT_EQ(g.cell(2, 2), "c2r2");
    ASSERT_TRUE(g.undo());
    EXPECT_EQ(g.cell(1, 1), "c1r1");
    EXPECT_FALSE(g.undo());
    EXPECT_EQ(undone.back(), "1,1=c1r1");

    ASSERT_TRUE(g.redo());
    EXPECT_EQ(g.cell(1, 1), "new");
    ASSERT_TRUE(g.redo());
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(2, 2), "a");
    ASSERT_TRUE(g.redo());
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.cell(1, 0), "head");
    EXPECT_EQ(g.cell(3, 0), "c1r0");
    EXPECT_EQ(g.cell(4, 0), "c3r0");
    EXPECT_FALSE(g.canRedo());

    // A new edit drops the redo list.
    g.undo();
    g.editCell(1, 1, "other");
    EXPECT_FALSE(g.canRedo());

    // The program's own structural change clears the history it would break.
    g.insertRows(0, 1);
    EXPECT_FALSE(g.canUndo());
}

TEST(GridModel, UndoKeepsAHundredLevels)
{
    GridModel g(2, 2);
    for (int i = 1; i <= 130; ++i)
        g.editCell(1, 1, QString::number(i));
    EXPECT_EQ(g.undoDepth(), 100);
    int n = 0;
    while (g.undo())
        ++n;
    EXPECT_EQ(n, 100);
    EXPECT_EQ(g.cell(1, 1), "30");
    g.setMaxUndoLevel(5);
    while (g.redo()) {
    }
    EXPECT_EQ(g.cell(1, 1), "130");
    EXPECT_EQ(g.undoDepth(), 100); // redo brings back what it had; the cap applies to new steps
    g.editCell(1, 1, "x");
    EXPECT_EQ(g.undoDepth(), 5);
}

TEST(GridModel, SelectionStatistics)
{
    GridModel g(4, 5);
    const char* values[4][3] = {{"1.5", "x", ""}, {"-2", "1e2", "3"}, {"7,5", "4", " 0.5 "}, {"", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c + 1, r + 1, values[r][c]);
    g.setSelection({1, 1, 3, 4});
    const SelectionStats s = g.selectionStats();
    EXPECT_EQ(s.cells, 12);
    EXPECT_EQ(s.numbers, 6);
    EXPECT_DOUBLE_EQ(s.sum, 1.5 - 2 + 100 + 3 + 4 + 0.5);
    EXPECT_DOUBLE_EQ(s.min, -2);
    EXPECT_DOUBLE_EQ(s.max, 100);
    EXPECT_DOUBLE_EQ(s.average, s.sum / 6);
    EXPECT_EQ(g.selectedCellCount(), 12);

    g.setSelection({3, 4, 2, 4}); // corners in any order
    EXPECT_EQ(g.selection().left, 2);
    EXPECT_EQ(g.selectionStats().numbers, 0);
    EXPECT_EQ(g.selectionStats().average, 0);

    g.setCurrentCell(2, 3);
    EXPECT_EQ(g.selectedCellCount(), 1);
    EXPECT_EQ(g.selectionStats().sum, 4);
    // Removing rows under the selection keeps it inside the grid.
    g.removeRows(2, 3);
    EXPECT_LT(g.row(), g.rowCount());
    EXPECT_LE(g.selection().bottom, g.rowCount() - 1);
}

TEST(GridModel, PasteGrowsTheGridAsOneStep)
{
    GridModel g(3, 2);
    g.setReadOnly(1, 1, true);
    g.setCell(1, 1, "fixed");
    g.pasteText(1, 1, "a\tb\tc\r\nd\te\r\n");
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 1), "fixed");
    EXPECT_EQ(g.cell(3, 1), "c");
    EXPECT_EQ(g.cell(2, 2), "e");
    ASSERT_TRUE(g.undo());
    EXPECT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(2, 1), "");
}

TEST(GridModel, AMillionRows)
{
    GridModel g(6, 1);
    g.setRowCount(1000001);
    for (int r = 1; r < g.rowCount(); ++r)
        g.setRowCells(r, {QString::number(r), "P" + QString::number(r), "2345678.123", "567890.456", "12.5"});
    EXPECT_EQ(g.cell(1, 999999), "P999999");
    g.insertRows(500000, 1);
    g.removeRows(10, 1);
    EXPECT_EQ(g.cell(0, 999999), "999999");
    EXPECT_EQ(g.cell(1, 999999), "P999999");
    g.setSelection({2, 1, 2, g.rowCount() - 1});
    const SelectionStats s = g.selectionStats();
    EXPECT_EQ(s.numbers, 999999);
    EXPECT_DOUBLE_EQ(s.min, 2345678.123);
}

TEST(GridModel, WideRowsAgreeWithAListOfCells)
{
    // Edits of every kind on rows wide enough to keep their cell starts,
    // checked cell by cell against a plain list after each.
    const int columns = 200;
    GridModel g(columns, 3);
    std::vector<std::vector<QString>> want(3, std::vector<QString>(size_t(columns)));
    std::mt19937 random(80);
    const auto check = [&](int step) {
        ASSERT_EQ(g.columnCount(), int(want[0].size()));
        for (int r = 0; r < 3; ++r)
            for (int c = g.columnCount() - 1; c >= 0; --c)
                ASSERT_EQ(g.cell(c, r), want[size_t(r)][size_t(c)]) << "step " << step << " cell " << c << "," << r;
    };
    const QStringList texts{"", "x", "longer text", "12.5", "-"};
    for (int step = 0; step < 3000; ++step) {
        const int r = int(random() % 3), c = int(random() % uint32_t(g.columnCount()));
        switch (random() % 12) {
        case 0: {
            const int at = int(random() % uint32_t(g.columnCount())), n = 1 + int(random() % 3);
            g.insertColumns(at, n);
            for (auto& row : want)
                row.insert(row.begin() + at, size_t(n), QString());
            break;
        }
        case 1: {
            const int n = 1 + int(random() % 3);
            if (g.columnCount() - n < 40)
                break;
            const int at = int(random() % uint32_t(g.columnCount() - n));
            g.removeColumns(at, n);
            for (auto& row : want)
                row.erase(row.begin() + at, row.begin() + at + n);
            break;
        }
        case 2: {
            QStringList cells;
            for (int k = 0; k < g.columnCount(); ++k)
                cells << (random() % 4 ? QString() : texts[int(random() % 5)]);
            g.setRowCells(r, cells);
            for (int k = 0; k < g.columnCount(); ++k)
                want[size_t(r)][size_t(k)] = cells[k];
            break;
        }
        default: {
            const QString t = texts[int(random() % 5)] + (random() % 2 ? QString::number(step) : QString());
            g.setCell(c, r, t);
            want[size_t(r)][size_t(c)] = t;
        }
        }
        if (step % 97 == 0)
            check(step);
    }
    check(-1);
    // an undone edit far along a wide row
    const int far = g.columnCount() - 5;
    ASSERT_GT(far, 40);
    const QString before = g.cell(far, 1);
    g.editCell(far, 1, "edited far along");
    g.editCell(3, 1, "and near the start, longer than it was");
    EXPECT_EQ(g.cell(far, 1), "edited far along");
    g.undo();
    g.undo();
    EXPECT_EQ(g.cell(far, 1), before);
    check(-2);
}

TEST(GridModel, ARowOfAHundredThousandCells)
{
    // Written from left to right and read back in both directions, each
    // cell found in a step or two: the cells walked past are counted (a walk
    // from the row's start for each cell is n^2/2 of them, 12.5 million at
    // 5,000 cells and at once; at 100,000 it took minutes).
    for (const int n : {5000, 100000}) {
        GridModel g(n + 1, 2);
        const uint64_t before = GridModel::cellsWalked();
        for (int c = 1; c <= n; ++c)
            g.setCell(c, 1, QString::number(c));
        for (int c = n; c >= 1; c -= 7)
            ASSERT_EQ(g.cellView(c, 1), QString::number(c));
        const double walked = double(GridModel::cellsWalked() - before);
        ASSERT_LT(walked, 64.0 * n) << walked << " cells walked for " << n;
        int next = 0;
        g.forEachStoredCell(1, [&](int c, QStringView t) { EXPECT_EQ(t, c ? QString::number(c) : QString()); next = c + 1; });
        EXPECT_EQ(next, n + 1);
        g.setCell(n / 2, 1, "");
        EXPECT_EQ(g.cell(n / 2, 1), "");
        EXPECT_EQ(g.cell(n / 2 + 1, 1), QString::number(n / 2 + 1));
        EXPECT_EQ(g.cell(n, 1), QString::number(n));
    }
}

TEST(GridModel, ARowOfPaintedCellsHoldsRoomForItsCellsAlone)
{
    // Rows whose ten cells are painted one by one, as a page paints a
    // station row: each row's attribute list takes room for the row's cells,
    // not the doubling's sixteen.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    {
        const int rows = 50000;
        GridModel g(11, rows + 1);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= 10; ++c)
                g.setCellColor(c, r, GridColor(0x00c0ffu));
        EXPECT_EQ(g.attributes(10, rows).background, GridColor(0x00c0ffu));
        EXPECT_EQ(g.attributes(5, 1).background, GridColor(0x00c0ffu));
        const double perRow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / rows;
        EXPECT_LT(perRow, 750) << "a row of ten painted cells held " << perRow << " bytes";
    }
}

TEST(GridModel, ARowWrittenCellByCellHoldsItsTextAlone)
{
    // Rows of nine cells written one by one, as a reader fills a stake row:
    // each row's text takes room for its characters, not a string's growth.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    {
        const int rows = 100000;
        GridModel g(9, rows + 1);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < 9; ++c)
                g.setCell(c, r, QStringLiteral("%1.25").arg(r * 10 + c, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(g.cell(8, rows), QStringLiteral("1000008.25"));
        EXPECT_EQ(g.storedRowView(7).size(), 9 * 8 + 8);
        // 80 characters: 160 bytes, the string's header and the row's 48.
        const double perRow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / rows;
        EXPECT_LT(perRow, 290) << "a row of nine cells held " << perRow << " bytes";
    }
}

TEST(GridModel, RowsMarkedAlikeCostNoMoreThanTheirText)
{
    // Rows marked as the pages mark them, row by row: a read-only button
    // cell beside a check box (a point list), and a station row of ten cells
    // painted background and text. Rows of the same marks share them, so a
    // row costs its 48 bytes and little more; one row changed later changes
    // alone.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const int rows = 100000;
    struct Case {
        const char* what;
        std::function<void(GridModel&, int)> mark;
    };
    const Case cases[] = {
        {"a read-only cell and a check box", [](GridModel& g, int r) {
             g.setReadOnly(4, r, true);
             g.addCheckBox(5, r, true);
         }},
        {"ten painted cells", [](GridModel& g, int r) {
             for (int c = 1; c <= 10; ++c) {
                 g.setCellColor(c, r, GridColor(0xFEE8DA));
                 g.setFontColor(c, r, GridColor(0xAA7035));
             }
         }},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(test_support::restartHeapPeak());
        const long before = test_support::heapKb(test_support::Heap::Held);
        GridModel g(11, rows + 1);
        for (int r = 1; r <= rows; ++r) {
            g.setCell(1, r, QString::number(r));
            k.mark(g, r);
        }
        const double perRow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / rows;
        EXPECT_LT(perRow, 64) << k.what << ": a row held " << perRow << " bytes";
        const CellAttributes first = g.attributes(4, 1), last = g.attributes(4, rows);
        EXPECT_TRUE(sameAttributes(first, last)) << k.what;
        g.setCellColor(4, 7, kGridRed);
        g.setComment(5, 8, QStringLiteral("ghi chú"));
        EXPECT_EQ(g.cellColor(4, 7), kGridRed) << k.what;
        EXPECT_EQ(g.comment(5, 8), QStringLiteral("ghi chú")) << k.what;
        for (int r : {6, 8, 9})
            EXPECT_EQ(g.cellColor(4, r), first.background) << k.what << " row " << r;
        for (int r : {7, 9})
            EXPECT_TRUE(g.comment(5, r).isEmpty()) << k.what << " row " << r;
    }
}

TEST(GridModel, AMillionBlankRowsCostNextToNothing)
{
    // A grid sized to a million rows it never writes, its rows moved by
    // inserts and removals in the middle and read everywhere, a few written
    // far apart: its peak stays at a few bytes a row (a row once cost 48).
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    {
        GridModel g(14, 1);
        g.setRowCount(1000001);
        g.insertRows(500000, 1000);
        g.removeRows(20, 300);
        g.setCell(3, 999999, "12.50");
        g.addCheckBox(12, 400000, true);
        g.removeRows(0, 10);
        int stored = 0;
        for (int r = 0; r < g.rowCount(); r += 997)
            stored += !g.storedRowView(r).isEmpty() + g.rowHasAttributes(r) + !g.cell(5, r).isEmpty();
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(g.rowCount(), 1000691);
        EXPECT_EQ(g.cell(3, 999989), "12.50");
        EXPECT_TRUE(g.hasCheckBox(12, 399990));
        EXPECT_EQ(g.cell(12, 399990), "Y");
        g.setSelection({1, 1, 13, g.rowCount() - 1});
        EXPECT_EQ(g.selectionStats().numbers, 1);
        const long peakKb = test_support::heapKb(test_support::Heap::Peak) - before;
        EXPECT_LE(peakKb, 2048) << "a million blank rows held " << peakKb << " kB at their peak";
    }
}

TEST(GridModel, NumberedRowsCostAFewBytesEach)
{
    // Two million rows numbered in column 0 as a page numbers them (a
    // settlement file of empty lines), then read as a save and a run read
    // them, cell by cell and whole, other cells emptied and a value column
    // removed: the numbers cost a few bytes a row (a row of its number alone
    // once cost its 48 bytes). A row then written otherwise, an attribute
    // set, rows inserted above them and the change undone all read as before.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const int rows = 2000000;
    const long before = test_support::heapKb(test_support::Heap::Held);
    GridModel g(4, rows + 1);
    g.setCell(0, 0, QStringLiteral("TT"));
    g.setCell(1, 1, QStringLiteral("M1"));
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 1; r <= rows; ++r)
            g.setCell(0, r, QString::number(r));
    long digits = 0;
    for (int r = 1; r <= rows; ++r) {
        digits += g.cell(0, r).size();
        g.setCell(2, r, QString());
        ASSERT_TRUE(g.cell(1, r).isEmpty() == (r != 1)) << r;
        ASSERT_FALSE(g.isReadOnly(0, r) || g.hasCheckBox(1, r) || g.rowHasAttributes(r)) << r;
    }
    EXPECT_EQ(g.rowCells(rows), QStringList({QString::number(rows), {}, {}, {}}));
    EXPECT_EQ(g.storedRowText(1234567), "1234567");
    g.removeColumns(3, 1);
    g.insertColumns(2, 1);
    g.setSelection({0, 1, 0, rows});
    EXPECT_EQ(g.selectionStats().sum, double(rows) * (rows + 1) / 2);
    const double perRow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / rows;
    EXPECT_LT(perRow, 4) << "a numbered row held " << perRow << " bytes";
    EXPECT_EQ(digits, 12888896);

    EXPECT_EQ(g.cellView(0, 777777), QStringLiteral("777777"));
    g.setCell(1, 100000, QStringLiteral("M2"));
    g.setCellColor(0, 100001, kGridRed);
    {
        GridModel::UndoGroup group(g);
        g.insertRows(5, 3);
        g.setCell(0, 6, QStringLiteral("x"));
    }
    EXPECT_EQ(g.cell(0, 100003), "100000");
    EXPECT_EQ(g.cell(1, 100003), "M2");
    EXPECT_EQ(g.cellColor(0, 100004), kGridRed);
    EXPECT_EQ(g.cell(0, 6), "x");
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.rowCount(), rows + 1);
    EXPECT_EQ(g.cell(0, 5), "5");
    EXPECT_EQ(g.cell(0, rows), QString::number(rows));
    EXPECT_EQ(g.cell(1, 100000), "M2");
    EXPECT_EQ(g.cellColor(0, 100001), kGridRed);
    g.removeColumns(0, 1);
    EXPECT_EQ(g.cell(0, 100000), "M2");
    EXPECT_TRUE(g.cell(0, 100002).isEmpty());
    EXPECT_EQ(g.cell(0, 1), "M1");
}

TEST(GridModel, AMillionShortPlainRowsCostLittleMoreThanTheirText)
{
    // A million rows of a few characters, one grid row a line as readers
    // fill them (most of one short cell, some of two, every fourth with a
    // check box), then read as a save reads them: they cost little more
    // than their characters and their marks (about 21 bytes a row; a row
    // once cost its 48). Then edited, painted, inserted into and cut from
    // across their blocks, undone and redone: every cell and its colour as a
    // model of row ids says, and the moves never make every row again at once.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const int rows = 1000000;
    static const char16_t* const words[] = {u"A1", u"12", u"x", u"bờ", u"5.50", u"P", u"107", u"-"};
    const auto text = [](int id, int col) -> QString {
        if (id <= 0)
            return QString(); // a row inserted since
        if (col == 0)
            return QString::fromUtf16(words[id % 8]);
        if (col == 2 && id % 8 == 3)
            return QString::number(id % 1000);
        if (col == 3 && id % 4 == 0)
            return QStringLiteral("N");
        return QString();
    };
    const long before = test_support::heapKb(test_support::Heap::Held);
    GridModel g(4, 1);
    g.setCell(0, 0, QStringLiteral("Điểm"));
    g.reserveRows(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.insertRows(r, 1);
        for (int c = 0; c < 3; ++c)
            if (const QString t = text(r, c); !t.isEmpty())
                g.setCell(c, r, t);
        if (r % 4 == 0)
            g.addCheckBox(3, r, false);
    }
    qsizetype chars = 0, want = 0;
    for (int r = 1; r <= rows; ++r) {
        ASSERT_EQ(g.rowHasAttributes(r), r % 4 == 0) << r;
        for (int c = 0; c < 4; ++c) {
            chars += g.cellView(c, r).size();
            want += text(r, c).size();
            ASSERT_EQ(g.cell(c, r), text(r, c)) << c << "," << r;
        }
    }
    EXPECT_EQ(chars, want);
    EXPECT_EQ(g.rowCells(11), QStringList({"bờ", {}, "11", {}}));
    EXPECT_EQ(g.storedRowText(11), QStringLiteral("bờ\x1f\x1f" "11"));
    g.setSelection({2, 1, 2, rows});
    EXPECT_EQ(g.selectionStats().numbers, 125000);
    const double perRow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / rows;
    EXPECT_LT(perRow, 24) << "a short row held " << perRow << " bytes";

    // The model: the id of each row (below 0 for a row inserted since), the
    // cells written since and the cells painted, by id; each step as what it
    // did to the ids, with the cells written before and after it.
    std::vector<int> ids(size_t(rows) + 1);
    ids.reserve(size_t(rows) + 10000);
    for (int r = 0; r <= rows; ++r)
        ids[size_t(r)] = r;
    std::map<std::pair<int, int>, QString> written;
    std::map<std::pair<int, int>, GridColor> painted;
    int nextNew = -1;
    const auto cellOf = [&](int r, int c) {
        const int id = ids[size_t(r)];
        if (auto it = written.find({id, c}); it != written.end())
            return it->second;
        return text(id, c);
    };
    struct Step {
        int at = 0;
        std::vector<int> in, out; // ids inserted and removed at `at`
        std::map<std::pair<int, int>, QString> before, after;
    };
    std::vector<Step> undone, redone;
    const auto play = [&](const Step& s, bool forward) {
        const std::vector<int>& gone = forward ? s.out : s.in;
        const std::vector<int>& come = forward ? s.in : s.out;
        ids.erase(ids.begin() + s.at, ids.begin() + s.at + qsizetype(gone.size()));
        ids.insert(ids.begin() + s.at, come.begin(), come.end());
        written = forward ? s.after : s.before;
    };
    // The largest rise of the peak over what the process held before a step.
    long rise = 0;
    std::mt19937 random(2026);
    for (int step = 0; step < 40; ++step) {
        ASSERT_TRUE(test_support::restartHeapPeak());
        const long held = test_support::heapKb(test_support::Heap::Held);
        Step done;
        done.before = written;
        GridModel::UndoGroup group(g);
        const int r = 1 + int(random() % uint32_t(g.rowCount() - 1));
        done.at = r;
        switch (step % 4) {
        case 0: { // cells of rows far apart
            for (int k = 0; k < 50; ++k) {
                const int at = 1 + int(random() % uint32_t(g.rowCount() - 1)), c = int(random() % 4);
                const QString t = k % 3 ? QString::number(k) : QString();
                g.setCell(c, at, t);
                written[{ids[size_t(at)], c}] = t;
            }
            break;
        }
        case 1: { // rows in, not on a block's edge, some of them written
            const int n = 1 + int(random() % 100);
            g.insertRows(r, n);
            for (int k = 0; k < n; ++k)
                done.in.push_back(nextNew--);
            ids.insert(ids.begin() + r, done.in.begin(), done.in.end());
            g.setCell(1, r, QStringLiteral("mới"));
            written[{ids[size_t(r)], 1}] = QStringLiteral("mới");
            break;
        }
        case 2: { // rows out
            const int n = std::min(g.rowCount() - r, 1 + int(random() % 200));
            g.removeRows(r, n);
            done.out.assign(ids.begin() + r, ids.begin() + r + n);
            ids.erase(ids.begin() + r, ids.begin() + r + n);
            break;
        }
        case 3: { // one cell edited
            g.editCell(0, r, QStringLiteral("sửa"));
            written[{ids[size_t(r)], 0}] = QStringLiteral("sửa");
            break;
        }
        }
        if (step % 8 == 7) {
            // A few cells of rows read at first painted (not recorded: they
            // stay through undo and redo) and one cleared again.
            for (int k = 0; k < 5; ++k) {
                int at;
                do
                    at = 1 + int(random() % uint32_t(g.rowCount() - 1));
                while (ids[size_t(at)] < 0);
                g.setCellColor(3, at, kGridRed);
                painted[{ids[size_t(at)], 3}] = kGridRed;
            }
            const int at = 1 + int(random() % uint32_t(g.rowCount() - 1));
            g.setCellColor(3, at, kGridWindow);
            painted.erase({ids[size_t(at)], 3});
        }
        done.after = written;
        undone.push_back(std::move(done));
        rise = std::max(rise, test_support::heapKb(test_support::Heap::Peak) - held);
    }
    const auto check = [&](const char* when) {
        ASSERT_EQ(g.rowCount(), int(ids.size())) << when;
        for (int r = 1; r < g.rowCount(); ++r) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(g.cell(c, r), cellOf(r, c)) << when << " " << c << "," << r;
                const auto p = painted.find({ids[size_t(r)], c});
                ASSERT_EQ(g.cellColor(c, r), p == painted.end() ? kGridWindow : p->second) << when << " " << c << "," << r;
            }
            const bool box = ids[size_t(r)] > 0 && ids[size_t(r)] % 4 == 0;
            ASSERT_EQ(g.hasCheckBox(3, r), box) << when << " " << r;
            ASSERT_EQ(g.rowHasAttributes(r), box || painted.count({ids[size_t(r)], 3}) > 0) << when << " " << r;
        }
    };
    check("after the edits");
    for (int k = 0; k < 25; ++k) {
        ASSERT_TRUE(test_support::restartHeapPeak());
        const long held = test_support::heapKb(test_support::Heap::Held);
        ASSERT_TRUE(g.undo());
        rise = std::max(rise, test_support::heapKb(test_support::Heap::Peak) - held);
        play(undone.back(), false);
        redone.push_back(std::move(undone.back()));
        undone.pop_back();
    }
    check("undone");
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(g.redo());
        play(redone.back(), true);
        redone.pop_back();
    }
    check("redone");
    // A step making every row again would cost 48 MB (a step rose by about
    // 0.4 MB here).
    EXPECT_LT(rise, 4096) << "a step's peak rose by " << rise << " kB";
}

TEST(GridModel, ShortAndLongRowsAgreeWithAListThroughEditsUndoAndRedo)
{
    // Rows that cross from held in place to long and back with every edit:
    // texts around the in-place length, runs of blank rows moved across the
    // grid's blocks, letters beyond Latin-1, the storage
    // separator; recorded edits, rows and columns inserted and removed,
    // undone and redone, and unrecorded writes; after each step every cell,
    // row and column count against a plain list of rows (and a stack of its
    // states for undo and redo). Now and then the rows from one on are
    // numbered as a page numbers them (held as numbers alone until written),
    // or a run of rows is written as a reader writes them (blocks of plain
    // text left behind are packed), and most steps read the cells' texts
    // without views of them, so numbered and packed rows meet the edits as
    // they are held.
    using Rows = std::vector<std::vector<QString>>;
    GridModel g(6, 8);
    Rows want(8, std::vector<QString>(6));
    std::vector<Rows> undone, redone;
    std::mt19937 random(1980);
    const QStringList texts{"", "1", "12.50", "123456", "bờ ruộng", "a\x1f" "b", "0123456789012345678",
                            "01234567890123456789", "a longer text than any row holds in place", "-"};
    const auto cleaned = [](QString t) { return t.replace(QChar(0x1F), QLatin1Char(' ')); };
    const auto pick = [&] { return texts[int(random() % uint32_t(texts.size()))]; };
    const auto check = [&](int step) {
        ASSERT_EQ(g.rowCount(), int(want.size())) << "step " << step;
        for (int r = 0; r < g.rowCount(); ++r) {
            ASSERT_EQ(g.columnCount(), int(want[size_t(r)].size())) << "step " << step;
            QStringList row;
            for (int c = 0; c < g.columnCount(); ++c) {
                ASSERT_EQ(g.cell(c, r), want[size_t(r)][size_t(c)]) << "step " << step << " cell " << c << "," << r;
                ASSERT_FALSE(g.hasCheckBox(c, r)) << "step " << step;
                row << want[size_t(r)][size_t(c)];
            }
            ASSERT_EQ(g.rowCells(r), row) << "step " << step << " row " << r;
            ASSERT_EQ(g.storedRowText(r).split(QChar(0x1F)).first(), want[size_t(r)][0]) << "step " << step;
            if (step % 5)
                continue;
            for (int c = 0; c < g.columnCount(); ++c)
                ASSERT_EQ(g.cellView(c, r), QStringView(want[size_t(r)][size_t(c)])) << "step " << step;
            int seen = 0;
            g.forEachStoredCell(r, [&](int c, QStringView t) {
                EXPECT_EQ(c, seen++);
                EXPECT_EQ(t, QStringView(want[size_t(r)][size_t(c)])) << "step " << step;
            });
            for (int c = seen; c < g.columnCount(); ++c)
                ASSERT_TRUE(want[size_t(r)][size_t(c)].isEmpty()) << "step " << step;
        }
    };
    const auto recorded = [&](const Rows& before) {
        undone.push_back(before);
        if (undone.size() > 100)
            undone.erase(undone.begin());
        redone.clear();
    };
    for (int step = 0; step < 6000; ++step) {
        const int rows = g.rowCount(), cols = g.columnCount();
        const int r = rows ? int(random() % uint32_t(rows)) : 0, c = int(random() % uint32_t(cols));
        const Rows before = want;
        switch (random() % 18) {
        case 17: { // a run of rows written cell by cell, unrecorded, the grid grown to hold it
            const int at = int(random() % uint32_t(rows + 1)), n = 64 + int(random() % 300);
            if (at + n > 520)
                break;
            if (at + n > rows) {
                g.setRowCount(at + n);
                want.resize(size_t(at + n), std::vector<QString>(size_t(cols)));
            }
            for (int k = at; k < at + n; ++k)
                for (int col = 0; col < cols; ++col)
                    if (random() % 2) {
                        // a text of its own, as a line read from a file
                        const QString t = QStringView(pick()).toString();
                        g.setCell(col, k, t);
                        want[size_t(k)][size_t(col)] = cleaned(t);
                    }
            g.clearUndoHistory();
            undone.clear(), redone.clear();
            break;
        }
        case 16: { // the rows from one on numbered, unrecorded: the history goes with it
            const int first = int(random() % uint32_t(rows + 1)), offset = int(random() % 3);
            for (int k = first; k < rows; ++k) {
                g.setCell(0, k, QString::number(k - offset));
                want[size_t(k)][0] = QString::number(k - offset);
            }
            g.clearUndoHistory();
            undone.clear(), redone.clear();
            break;
        }
        case 0: { // rows in, recorded
            // now and then a run of rows across the grid's blocks of rows
            const int at = int(random() % uint32_t(rows + 1)), n = random() % 8 ? 1 + int(random() % 3) : 60 + int(random() % 80);
            GridModel::UndoGroup group(g);
            g.insertRows(at, n);
            want.insert(want.begin() + at, size_t(n), std::vector<QString>(size_t(cols)));
            recorded(before);
            break;
        }
        case 1: { // rows out, recorded
            if (rows < 4)
                break;
            const int at = int(random() % uint32_t(rows)),
                      n = std::min(rows - at, rows > 120 && random() % 3 == 0 ? 60 + int(random() % 80) : 1 + int(random() % 2));
            GridModel::UndoGroup group(g);
            g.removeRows(at, n);
            want.erase(want.begin() + at, want.begin() + at + n);
            recorded(before);
            break;
        }
        case 2: { // a column in or out, recorded
            GridModel::UndoGroup group(g);
            if (cols > 3 && random() % 2) {
                g.removeColumns(c, 1);
                for (auto& row : want)
                    row.erase(row.begin() + c);
            } else if (cols < 12) {
                g.insertColumns(c, 1);
                for (auto& row : want)
                    row.insert(row.begin() + c, QString());
            } else {
                break;
            }
            recorded(before);
            break;
        }
        case 3:
        case 4: // undo
            if (g.undo()) {
                redone.push_back(want);
                want = undone.back();
                undone.pop_back();
            } else {
                ASSERT_TRUE(undone.empty()) << "step " << step;
            }
            break;
        case 5: // redo
            if (g.redo()) {
                undone.push_back(want);
                want = redone.back();
                redone.pop_back();
            } else {
                ASSERT_TRUE(redone.empty()) << "step " << step;
            }
            break;
        case 6: { // a whole row, unrecorded: the history goes with it
            if (!rows)
                break;
            QStringList cells;
            for (int k = 0; k < cols; ++k)
                cells << (random() % 3 ? QString() : pick());
            g.setRowCells(r, cells);
            for (int k = 0; k < cols; ++k)
                want[size_t(r)][size_t(k)] = cleaned(cells[k]);
            g.clearUndoHistory();
            undone.clear(), redone.clear();
            break;
        }
        default: { // one cell, recorded
            if (!rows)
                break;
            const QString t = pick() + (random() % 3 ? QString() : QString::number(step));
            if (g.editCell(c, r, t) && cleaned(t) != want[size_t(r)][size_t(c)]) {
                want[size_t(r)][size_t(c)] = cleaned(t);
                recorded(before);
            }
        }
        }
        check(step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(GridModel, PackedRowsKeepTheirCellsAndAttributesThroughEveryChange)
{
    // Runs of rows written as readers write them, their cells marked as
    // pages mark them (check boxes, read-only cells, colours, comments), so
    // the blocks left behind are packed with their attributes; then edits,
    // marks, rows and columns inserted and removed, comments taken off,
    // undone and redone, every cell's text and attributes checked against a
    // plain model after each step.
    struct Cell {
        QString text;
        CellAttributes a;
    };
    using Rows = std::vector<std::vector<Cell>>;
    GridModel g(6, 1);
    Rows want(1, std::vector<Cell>(6));
    std::vector<Rows> undone, redone;
    std::mt19937 random(7);
    const QStringList texts{"", "7", "12.345", "Y", "N", "điểm", "a text longer than a row holds in place"};
    const auto pick = [&] { return QStringView(texts[int(random() % uint32_t(texts.size()))]).toString(); };
    const auto check = [&](int step) {
        ASSERT_EQ(g.rowCount(), int(want.size())) << "step " << step;
        ASSERT_EQ(g.columnCount(), int(want[0].size())) << "step " << step;
        for (int r = 0; r < g.rowCount(); ++r) {
            bool any = false;
            for (int c = 0; c < g.columnCount(); ++c) {
                const Cell& w = want[size_t(r)][size_t(c)];
                ASSERT_EQ(g.cell(c, r), w.text) << "step " << step << " cell " << c << "," << r;
                ASSERT_EQ(g.cellView(c, r), QStringView(w.text)) << "step " << step << " cell " << c << "," << r;
                ASSERT_TRUE(sameAttributes(g.attributes(c, r), w.a)) << "step " << step << " cell " << c << "," << r;
                any |= !w.a.isDefault();
            }
            ASSERT_EQ(g.rowHasAttributes(r), any) << "step " << step << " row " << r;
        }
    };
    const auto recorded = [&](const Rows& before) {
        undone.push_back(before);
        redone.clear();
    };
    const auto unrecorded = [&] {
        g.clearUndoHistory();
        undone.clear(), redone.clear();
    };
    for (int step = 0; step < 400; ++step) {
        const int rows = g.rowCount(), cols = g.columnCount();
        const int r = int(random() % uint32_t(rows)), c = int(random() % uint32_t(cols));
        const Rows before = want;
        switch (step < 12 ? 0 : random() % 10) {
        case 0: { // a run of rows written and marked as a reader does
            const int at = int(random() % uint32_t(rows + 1)), n = 64 + int(random() % 200);
            if (at + n > 1400)
                break;
            if (at + n > rows) {
                g.setRowCount(at + n);
                want.resize(size_t(at + n), std::vector<Cell>(size_t(cols)));
            }
            for (int k = at; k < at + n; ++k) {
                for (int col = 0; col < cols; ++col)
                    if (random() % 2) {
                        const QString t = pick();
                        g.setCell(col, k, t);
                        want[size_t(k)][size_t(col)].text = t;
                    }
                if (k % 3 == 0) {
                    g.addCheckBox(cols - 1, k, k % 2);
                    Cell& w = want[size_t(k)][size_t(cols - 1)];
                    w.a.checkBox = true;
                    if (w.text != "Y" && w.text != "N")
                        w.text = k % 2 ? "Y" : "N";
                }
                if (k % 7 == 0) {
                    g.setReadOnly(0, k, true);
                    want[size_t(k)][0].a.readOnly = true;
                }
            }
            unrecorded();
            break;
        }
        case 1: { // a mark on one cell
            Cell& w = want[size_t(r)][size_t(c)];
            switch (random() % 4) {
            case 0:
                g.setCellColor(c, r, kGridRed);
                w.a.background = kGridRed;
                break;
            case 1:
                g.setComment(c, r, QStringLiteral("sai số"));
                w.a.comment = QStringLiteral("sai số");
                break;
            case 2:
                g.removeCheckBox(c, r);
                w.a.checkBox = false;
                break;
            case 3:
                g.setReadOnly(c, r, false);
                w.a.readOnly = false;
                break;
            }
            unrecorded();
            break;
        }
        case 2: // every comment taken off
            g.removeAllComments();
            for (auto& row : want)
                for (Cell& w : row)
                    w.a.comment.clear();
            unrecorded();
            break;
        case 3: { // rows in or out, recorded
            GridModel::UndoGroup group(g);
            const int n = 1 + int(random() % 70);
            if (random() % 2 && rows > n + 1) {
                const int at = std::min(r, rows - n);
                g.removeRows(at, n);
                want.erase(want.begin() + at, want.begin() + at + n);
            } else {
                g.insertRows(r, n);
                want.insert(want.begin() + r, size_t(n), std::vector<Cell>(size_t(cols)));
            }
            recorded(before);
            break;
        }
        case 4: { // a column in or out, recorded
            GridModel::UndoGroup group(g);
            if (cols > 4 && random() % 2) {
                g.removeColumns(c, 1);
                for (auto& row : want)
                    row.erase(row.begin() + c);
            } else if (cols < 10) {
                g.insertColumns(c, 1);
                for (auto& row : want)
                    row.insert(row.begin() + c, Cell());
            } else {
                break;
            }
            recorded(before);
            break;
        }
        case 5:
        case 6: // undo
            if (g.undo()) {
                redone.push_back(want);
                want = undone.back();
                undone.pop_back();
            } else {
                ASSERT_TRUE(undone.empty()) << "step " << step;
            }
            break;
        case 7: // redo
            if (g.redo()) {
                undone.push_back(want);
                want = redone.back();
                redone.pop_back();
            } else {
                ASSERT_TRUE(redone.empty()) << "step " << step;
            }
            break;
        default: { // a user's edit, refused in a read-only cell
            const QString t = pick() + QString::number(step);
            Cell& w = want[size_t(r)][size_t(c)];
            if (g.editCell(c, r, t) != !w.a.readOnly) {
                ADD_FAILURE() << "step " << step << " edit of " << c << "," << r;
                return;
            }
            if (!w.a.readOnly) {
                w.text = t;
                recorded(before);
            }
        }
        }
        check(step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(GridModel, ALongRowOfAPackedBlockSharesItsStoredText)
{
    // Records kept beside rows hold each row's stored text and tell a row
    // unchanged by its data: a long row of a block packed since is shared
    // as a row's own text was, and its cells read the same.
    GridModel g(3, 400);
    for (int r = 0; r < 400; ++r)
        g.setCell(1, r, QStringLiteral("Cọc %1 là một cọc có tên dài").arg(r));
    const QString kept = g.storedRowText(5);
    EXPECT_EQ(kept, QStringLiteral("\x1f" "Cọc 5 là một cọc có tên dài"));
    EXPECT_EQ(QStringView(kept).utf16(), g.storedRowView(5).utf16());
    EXPECT_EQ(QStringView(g.storedRowText(5)).utf16(), QStringView(kept).utf16());
    EXPECT_EQ(g.cell(1, 6), QStringLiteral("Cọc 6 là một cọc có tên dài"));
    EXPECT_EQ(g.storedRowText(6), QStringLiteral("\x1f" "Cọc 6 là một cọc có tên dài"));
}

TEST(GridModel, AttributesFollowTheirCellsWhetherCheckBoxesAreBitsOrEntries)
{
    // A cell whose only attribute is a check box (within the first 62
    // columns) is held as a bit of its row, any other as an entry, and rows
    // of the same attributes share them: random attribute writes, columns
    // marked alike in every row, rows and columns in and out (grids wider
    // than 62 columns among them), removals undone and redone and the grid
    // cleared, every cell's attributes checked against a plain table after
    // each step.
    struct Want {
        bool check = false, readOnly = false;
        GridColor color = kGridWindow, font = kGridWindowText;
        QString comment;
        bool isDefault() const
        {
            return !check && !readOnly && color == kGridWindow && font == kGridWindowText && comment.isEmpty();
        }
    };
    using Table = std::vector<std::vector<Want>>;
    GridModel g(6, 6);
    Table want(6, std::vector<Want>(6));
    std::mt19937 random(64);
    const auto check = [&](int step) {
        ASSERT_EQ(g.rowCount(), int(want.size())) << "step " << step;
        for (int r = 0; r < g.rowCount(); ++r) {
            bool any = false;
            for (int c = 0; c < g.columnCount(); ++c) {
                const Want& w = want[size_t(r)][size_t(c)];
                const CellAttributes a = g.attributes(c, r);
                ASSERT_EQ(a.checkBox, w.check) << "step " << step << " cell " << c << "," << r;
                ASSERT_EQ(g.hasCheckBox(c, r), w.check) << "step " << step;
                ASSERT_EQ(a.readOnly, w.readOnly) << "step " << step;
                ASSERT_EQ(a.background, w.color) << "step " << step;
                ASSERT_EQ(a.font, w.font) << "step " << step;
                ASSERT_EQ(g.isReadOnly(c, r), w.readOnly) << "step " << step;
                ASSERT_EQ(a.comment, w.comment) << "step " << step;
                bool on = false;
                ASSERT_EQ(g.getCheckBoxState(c, r, &on), w.check) << "step " << step;
                any = any || !w.isDefault();
            }
            ASSERT_EQ(g.rowHasAttributes(r), any) << "step " << step << " row " << r;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const int rows = g.rowCount(), cols = g.columnCount();
        const int r = rows ? int(random() % uint32_t(rows)) : 0, c = int(random() % uint32_t(cols));
        switch (random() % 17) {
        case 0:
        case 1:
        case 2:
            if (rows) {
                g.addCheckBox(c, r, random() % 2);
                want[size_t(r)][size_t(c)].check = true;
            }
            break;
        case 3:
            if (rows) {
                g.removeCheckBox(c, r);
                want[size_t(r)][size_t(c)].check = false;
            }
            break;
        case 4:
            if (rows) {
                const GridColor color = random() % 2 ? kGridRed : kGridWindow;
                g.setCellColor(c, r, color);
                want[size_t(r)][size_t(c)].color = color;
                if (random() % 2) {
                    const GridColor font = random() % 2 ? kGridBlack : kGridWindowText;
                    g.setFontColor(c, r, font);
                    want[size_t(r)][size_t(c)].font = font;
                }
            }
            break;
        case 5:
            if (rows) {
                const QString comment = random() % 2 ? QStringLiteral("ghi chú") : QString();
                g.setComment(c, r, comment);
                want[size_t(r)][size_t(c)].comment = comment;
            }
            break;
        case 6:
            if (rows) {
                const bool on = random() % 2;
                g.setReadOnly(c, r, on);
                want[size_t(r)][size_t(c)].readOnly = on;
            }
            break;
        case 7: { // rows in or out, unrecorded
            const int at = int(random() % uint32_t(rows + 1)), n = 1 + int(random() % 2);
            if (rows > 3 && random() % 2 && at < rows) {
                const int k = std::min(n, rows - at);
                g.removeRows(at, k);
                want.erase(want.begin() + at, want.begin() + at + k);
            } else if (rows < 10) {
                g.insertRows(at, n);
                want.insert(want.begin() + at, size_t(n), std::vector<Want>(size_t(cols)));
            }
            break;
        }
        case 8: { // columns in or out, unrecorded, across the 62nd
            const int n = 1 + int(random() % 30);
            if (cols > 3 && random() % 2) {
                const int k = std::min({n, cols - c, cols - 3}); // a few columns stay
                g.removeColumns(c, k);
                for (auto& row : want)
                    row.erase(row.begin() + c, row.begin() + c + k);
            } else if (cols < 80) {
                g.insertColumns(c, n);
                for (auto& row : want)
                    row.insert(row.begin() + c, size_t(n), Want());
            }
            break;
        }
        case 9: { // rows taken out and put back by an undo
            if (rows < 3)
                break;
            const int k = std::min(2, rows - r);
            {
                GridModel::UndoGroup group(g);
                g.removeRows(r, k);
            }
            ASSERT_TRUE(g.undo());
            break;
        }
        case 10: { // columns taken out and put back by an undo, now and then out again by a redo
            if (cols < 3)
                break;
            const int k = std::min(1 + int(random() % 3), cols - c);
            {
                GridModel::UndoGroup group(g);
                g.removeColumns(c, k);
            }
            ASSERT_TRUE(g.undo());
            if (cols - k >= 3 && random() % 3 == 0) {
                ASSERT_TRUE(g.redo());
                for (auto& row : want)
                    row.erase(row.begin() + c, row.begin() + c + k);
            }
            break;
        }
        case 13:
        case 14: { // a column marked alike in every row, as a page marks its rows
            const int kind = int(random() % 4);
            for (int k = 0; k < rows; ++k) {
                Want& w = want[size_t(k)][size_t(c)];
                if (kind == 0)
                    g.setReadOnly(c, k, true), w.readOnly = true;
                else if (kind == 1)
                    g.setCellColor(c, k, 0xFEE8DA), w.color = 0xFEE8DA;
                else if (kind == 2)
                    g.setFontColor(c, k, 0xAA7035), w.font = 0xAA7035;
                else
                    g.setReadOnly(c, k, false), w.readOnly = false;
            }
            break;
        }
        case 15: { // rows taken out and put back by an undo, now and then out again by a redo
            if (rows < 3)
                break;
            const int k = std::min(3, rows - r);
            {
                GridModel::UndoGroup group(g);
                g.removeRows(r, k);
            }
            ASSERT_TRUE(g.undo());
            if (random() % 2) {
                ASSERT_TRUE(g.redo());
                want.erase(want.begin() + r, want.begin() + r + k);
            }
            break;
        }
        case 11:
            g.removeAllComments();
            for (auto& row : want)
                for (Want& w : row)
                    w.comment.clear();
            break;
        case 12:
            if (random() % 8 == 0) {
                g.clear();
                for (auto& row : want)
                    std::fill(row.begin(), row.end(), Want());
            }
            break;
        default: // a column of check boxes, as a page gives its rows
            for (int k = 0; k < rows; ++k) {
                g.addCheckBox(c, k, false);
                want[size_t(k)][size_t(c)].check = true;
            }
            break;
        }
        check(step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
