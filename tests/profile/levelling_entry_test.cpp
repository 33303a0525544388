// Typing levelling tables with Enter: each step types a cell where the
// surveyor would, presses Enter, and checks where the cursor went; the cells,
// marks and closures are checked against hand computations.
#include "profile/editor/levelling_entry.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace profile;
using platform::GridModel;

namespace {

struct Typist {
    GridModel g;
    QStringList warnings;
    LevellingHooks hooks{[this](const QString& m) { warnings << m; }, [this](int c, int r) { g.setCurrentCell(c, r); }};
    bool detail;

    explicit Typist(bool detailTable) : g(detailTable ? 7 : 8, 2), detail(detailTable)
    {
        detail ? ShowDCCT(g) : ShowDCTQ(g);
        g.setCell(0, 1, QStringLiteral("1"));
    }
    void type(int col, int row, const QString& text)
    {
        g.editCell(col, row, text);
        g.setCurrentCell(col, row);
        detail ? NhapDCCT(g, hooks) : NhapDCTQ(g, hooks);
    }
};

struct Step {
    int col, row;
    const char* text;
    int toCol, toRow;
};

void typeAll(Typist& t, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        t.type(s.col, s.row, QString::fromUtf8(s.text));
        EXPECT_EQ(t.g.col(), s.toCol) << "after " << s.text << " at " << s.col << "," << s.row;
        EXPECT_EQ(t.g.row(), s.toRow) << "after " << s.text << " at " << s.col << "," << s.row;
    }
}

} // namespace

TEST(LevellingEntry, ADetailLoopTypedRowByRowClosesOnItsBenchmark)
{
    Typist t(true);
    // A, side shot P1, a turning point, side shot P2, closing benchmark B.
    typeAll(t, {{1, 1, "A", 1, 2},      // the last row: a row is appended
                {2, 1, "1500", 2, 2},   // row 2 has no name yet: down
                {5, 1, "10.000", 1, 2}, // a height goes on to the next name
                {1, 2, "P1", 1, 3},
                {3, 2, "1200", 3, 3},   // the next row is the last one: down
                {2, 3, "1400", 2, 4},   // turning point, on the last row: appended
                {4, 3, "1300", 4, 4},   // its fore reading; the row below holds nothing
                {1, 4, "P2", 1, 5},
                {3, 4, "850", 3, 5},
                {1, 5, "B", 1, 6},
                {4, 5, "1200", 2, 5},   // no back reading on the row: to its back cell
                {5, 5, "10.380", 1, 6}});
    const GridModel& g = t.g;
    ASSERT_EQ(g.rowCount(), 7);
    for (int r = 1; r < g.rowCount(); ++r)
        EXPECT_EQ(g.cell(0, r), QString::number(r));
    // f = 1.5 + 1.4 + 10 - 1.3 - 1.2 - 10.38 = 0.02, v = 0.005 per reading.
    EXPECT_EQ(g.cell(6, 5), QStringLiteral("Sai số khép mốc (A - B) fh = 0.020"));
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("10.295")); // 1.5 - 0.005 + 10 - 1.2
    EXPECT_EQ(g.cell(5, 4), QStringLiteral("10.735")); // (11.495 - 1.305) + 1.395 - 0.85
    // The next loop starts on B with its height.
    EXPECT_EQ(g.cell(1, 6), QStringLiteral("B"));
    EXPECT_EQ(g.cell(5, 6), QStringLiteral("10.380"));
    EXPECT_EQ(g.cellColor(1, 6), kLevelHighlight);
    EXPECT_EQ(g.cellColor(5, 6), kLevelSkyBlue);
    const struct {
        int col, row;
        platform::GridColor mark;
    } marks[] = {{1, 1, kLevelHighlight}, {2, 1, kLevelGreen},  {5, 1, kLevelSkyBlue}, {1, 2, kLevelRose},
                 {3, 2, kLevelRose},      {2, 3, kLevelGreen},  {4, 3, kLevelGreen},   {3, 4, kLevelRose},
                 {4, 5, kLevelGreen},     {1, 5, kLevelHighlight}, {5, 5, kLevelSkyBlue}};
    for (const auto& m : marks)
        EXPECT_EQ(g.cellColor(m.col, m.row), m.mark) << m.col << "," << m.row;
    EXPECT_TRUE(t.warnings.isEmpty());
    // Typing leaves what was typed undoable.
    EXPECT_TRUE(t.g.canUndo());

    // The closure typed is the run's closure.
    QTemporaryDir dir;
    TinhDCCT(t.g, dir.filePath(QStringLiteral("t.prn")), t.hooks);
    EXPECT_EQ(g.cell(6, 5), QStringLiteral("Sai số khép mốc (A - B) fh = 0.020"));
    EXPECT_EQ(g.cell(5, 4), QStringLiteral("10.735"));
}

TEST(LevellingEntry, ADetailCursorFollowsTheRowsAlreadyThere)
{
    // Readings typed into a table that is already laid out.
    Typist t(true);
    t.g.setRowCount(7);
    const QList<QStringList> rows{{"A", "", "", "", "10"}, {"P1"}, {"", "1400", "", ""}, {"P2"}, {"", "1000", "", "900"}, {"B"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            t.g.setCell(c + 1, r + 1, rows[r][c]);
    typeAll(t, {{2, 1, "1500", 3, 2},  // a named row below: its side reading
                {3, 2, "1200", 4, 3},  // a turning point below without its fore reading
                {4, 3, "1300", 3, 4},  // set up again: the side shot below
                {3, 4, "800", 3, 6},   // past the turning point to the next side shot
                {3, 6, "", 3, 7}});    // an empty side cell: down (appended)
    EXPECT_EQ(t.g.cellColor(3, 6), platform::kGridWindow);
    // A side reading without a point name asks for one.
    t.type(3, 5, QStringLiteral("700"));
    EXPECT_EQ(t.g.cellColor(1, 5), kLevelYellow);
}

TEST(LevellingEntry, ABadNumberIsToldAndKeepsItsTextAndTheCursor)
{
    const struct {
        bool detail;
        int col;
        const char* label;
    } cases[] = {{true, 2, "Số đọc sau"},   {true, 3, "Số đọc tỏa"}, {true, 4, "Số đọc trước"},
                 {true, 5, "Cao độ mốc"},   {false, 2, "Số đọc sau"}, {false, 3, "Số đọc trước"},
                 {false, 4, "Cao độ mốc"}};
    for (const auto& c : cases) {
        Typist t(c.detail);
        t.g.setRowCount(4);
        t.g.setCell(1, 2, QStringLiteral("K1"));
        t.type(c.col, 2, QStringLiteral("12,5"));
        ASSERT_EQ(t.warnings.size(), 1) << c.label;
        EXPECT_EQ(t.warnings[0], QString::fromUtf8(c.label) + QStringLiteral(" nhập không đúng số thực"));
        EXPECT_EQ(t.g.cell(c.col, 2), QStringLiteral("12,5"));
        EXPECT_EQ(t.g.col(), c.col);
        EXPECT_EQ(t.g.row(), 2);
        EXPECT_EQ(t.g.rowCount(), 4);
    }
    // The fore reading of a named general row is checked from its name cell
    // too; the cursor goes to the bad reading.
    Typist t(false);
    t.g.setRowCount(4);
    t.g.setCell(3, 2, QStringLiteral("1o00"));
    t.type(1, 2, QStringLiteral("B"));
    ASSERT_EQ(t.warnings.size(), 1);
    EXPECT_EQ(t.g.col(), 3);
    EXPECT_EQ(t.g.row(), 2);
    EXPECT_TRUE(KiemtraSothuc(t.g, 3, QStringLiteral("Số đọc trước"), 2, t.hooks));
    EXPECT_FALSE(KiemtraSothuc(t.g, 1, QStringLiteral("x"), 3, t.hooks));
}

TEST(LevellingEntry, AClosingBenchmarkWithoutAStartOrAboveAnotherPoint)
{
    // No start benchmark above: no closure is made up.
    Typist t(true);
    t.g.setRowCount(4);
    t.g.setCell(1, 1, QStringLiteral("B"));
    t.g.setCell(4, 1, QStringLiteral("1200"));
    t.g.setCell(1, 2, QStringLiteral("C"));
    t.g.setCell(2, 2, QStringLiteral("1300"));
    t.type(5, 1, QStringLiteral("10.5"));
    EXPECT_EQ(t.g.cell(6, 1), QString());
    // The row below names another point: it keeps its name and gets no height.
    EXPECT_EQ(t.g.cell(1, 2), QStringLiteral("C"));
    EXPECT_EQ(t.g.cell(5, 2), QString());
    EXPECT_EQ(t.g.col(), 1);
    EXPECT_EQ(t.g.row(), 2);
}

TEST(LevellingEntry, AGeneralTableTypedRowByRowGivesItsSectionAndClosure)
{
    Typist t(false);
    typeAll(t, {{1, 1, "A", 1, 2},
                {2, 1, "1500", 2, 2},
                {4, 1, "100.000", 1, 2},
                {2, 2, "1400", 2, 3},  // turning point on the last row: appended
                {3, 2, "1300", 3, 3},
                {1, 3, "B", 1, 4},     // after a turning point the new row takes the name
                {3, 3, "1100", 3, 4},
                {4, 3, "100.480", 1, 4}});
    const GridModel& g = t.g;
    EXPECT_EQ(g.cell(5, 3), QStringLiteral("A\tB"));
    EXPECT_EQ(g.cell(6, 3), QStringLiteral("0.5"));
    // 100 + 0.5 - 100.48
    EXPECT_EQ(g.cell(7, 3), QStringLiteral("Khép mốc (A - B): fh = 0.020"));
    EXPECT_EQ(g.cell(1, 4), QStringLiteral("B"));
    EXPECT_EQ(g.cellColor(1, 4), kLevelHighlight);
    const struct {
        int col, row;
        platform::GridColor mark;
    } marks[] = {{1, 1, kLevelHighlight}, {2, 1, kLevelGreen}, {4, 1, kLevelSkyBlue}, {2, 2, kLevelGreen},
                 {3, 2, kLevelRose},      {3, 3, kLevelRose},  {1, 3, kLevelHighlight}, {4, 3, kLevelSkyBlue}};
    for (const auto& m : marks)
        EXPECT_EQ(g.cellColor(m.col, m.row), m.mark) << m.col << "," << m.row;

    // The next section from B, closed on the last row: the benchmark is
    // carried into the appended row with its height.
    t.g.setCell(4, 4, QStringLiteral("100.480"));
    typeAll(t, {{2, 4, "1200", 2, 5}});
    t.g.setCell(1, 5, QStringLiteral("C"));
    t.g.setCell(3, 5, QStringLiteral("1000"));
    typeAll(t, {{4, 5, "100.700", 1, 6}});
    EXPECT_EQ(g.cell(6, 5), QStringLiteral("0.2"));
    EXPECT_EQ(g.cell(7, 5), QStringLiteral("Khép mốc (B - C): fh = -0.020")); // 100.48 + 0.2 - 100.7
    EXPECT_EQ(g.cell(1, 6), QStringLiteral("C"));
    EXPECT_EQ(g.cell(4, 6), QStringLiteral("100.700"));
    EXPECT_EQ(g.cellColor(4, 6), kLevelSkyBlue);

    // The run gives the same closures.
    QTemporaryDir dir;
    TinhDCTQ(t.g, dir.filePath(QStringLiteral("g.prn")), t.hooks);
    EXPECT_EQ(g.cell(7, 3), QStringLiteral("Khép mốc (A - B): fh = 0.020"));
    EXPECT_EQ(g.cell(7, 5), QStringLiteral("Khép mốc (B - C): fh = -0.020"));
    EXPECT_TRUE(t.warnings.isEmpty());
}

TEST(LevellingEntry, GeneralEnterOnTheLastRowsCarriesTheNameOn)
{
    // Enter past the computed columns of a named row with a fore reading.
    Typist t(false);
    t.g.setCell(1, 1, QStringLiteral("K"));
    t.g.setCell(3, 1, QStringLiteral("1000"));
    t.type(6, 1, QString());
    EXPECT_EQ(t.g.rowCount(), 3);
    EXPECT_EQ(t.g.cell(1, 2), QStringLiteral("K"));
    EXPECT_EQ(t.g.cellColor(3, 1), kLevelRose);
    EXPECT_EQ(t.g.cell(0, 2), QStringLiteral("2"));
    // A back reading on a named last row with a fore reading.
    t.type(2, 2, QStringLiteral("1500"));
    EXPECT_EQ(t.g.rowCount(), 4);
    EXPECT_EQ(t.g.cell(1, 3), QString()); // row 2 has no fore reading
}
