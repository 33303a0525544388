// Enter in the levelling grids: the messages of a rejected cell and where
// the cursor goes with the name it proposes.
#include "network/levelling/levelling_cell_entry.h"

#include "tests/network/plane/plane_test_support.h"

using namespace levelling;
using plane_testing::row;

namespace {

// The members are initialised in the order they stand, so doc and errors exist before entry is
// built on them. The handler captures this, so an Entry must stay where it was built: a copy would
// still report into the first one's list.
struct Entry {
    LevellingDocument doc;
    QStringList errors;
    LevellingCellEntry entry{doc, [this](const QString& t) { errors << t; }};
    // Gives an empty string when nothing was reported, so an expected "" in the tables below means
    // that the cell was accepted.
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last(); }
};

TEST(LevellingEntry, FixedHeightsRefuseEmptyAndCommaHeightsAndProposeNames)
{
    // Only the point is a decimal sign here: "12,5" is refused although "12.5" passes, and an
    // empty height has a message of its own.
    const struct {
        const char* height;
        const char* error;
    } cases[] = {{"", "Ô rỗng, nhập lại số thực"}, {"12,5", "Nhập không đúng số thực"}, {"12.5", ""}};
    for (const auto& c : cases) {
        // A fresh Entry for each case keeps the message of one height from answering for the next.
        Entry e;
        row(e.doc.Gridcaodogoc, 1, {QStringLiteral("A"), QString::fromUtf8(c.height)});
        // Grid coordinates are column first, then row: this is column 2, the height, of row 1.
        e.doc.Gridcaodogoc.setCurrentCell(2, 1);
        e.entry.KiemtraOCaodogoc(e.doc.Gridcaodogoc);
        EXPECT_EQ(e.lastError(), QString::fromUtf8(c.error)) << c.height;
    }
    // The proposal carries on the step between the last two names and keeps their zeros: 009, 008
    // goes down to 007, and 001, 002 goes up to 003.
    const struct {
        const char *first, *second, *proposed;
    } names[] = {{"009", "008", "007"}, {"001", "002", "003"}};
    for (const auto& n : names) {
        Entry e;
        platform::GridModel& g = e.doc.Gridcaodogoc;
        row(g, 1, {QString::fromLatin1(n.first), QStringLiteral("1")});
        row(g, 2, {QString::fromLatin1(n.second), QStringLiteral("2")});
        // The height of row 2 is the last entry of its row, so Enter has to move to column 1 of
        // row 3, where the proposed name is expected.
        g.setCurrentCell(2, 2);
        e.entry.KiemtraOCaodogoc(g);
        EXPECT_EQ(g.cell(1, 3), QString::fromLatin1(n.proposed));
        EXPECT_EQ(g.row(), 3);
        EXPECT_EQ(g.col(), 1);
    }
}

TEST(LevellingEntry, GeneralLayoutNamesAndWeighting)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridtridochenhcao;
    row(g, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("0.1"), QStringLiteral("1")});
    row(g, 2, {QStringLiteral("A"), QStringLiteral("B")});
    // Row 2 repeats the pair A, B of row 1, and the message has to name row 1 as the earlier one.
    // The check runs on the second name, when the pair is complete.
    g.setCurrentCell(2, 2);
    e.entry.KiemtraOChenhcao(g);
    EXPECT_EQ(e.lastError(), QStringLiteral("Tên cạnh trùng với dòng 1"));
    // The reversed observation is fine.
    row(g, 2, {QStringLiteral("B"), QStringLiteral("A")});
    // Messages pile up in the list, so it is emptied before a call that is expected to report
    // nothing.
    e.errors.clear();
    e.entry.KiemtraOChenhcao(g);
    EXPECT_TRUE(e.errors.isEmpty());
    EXPECT_EQ(g.col(), 3);
    // Set-ups must be whole; lengths need not.
    for (int weighting : {0, 1}) {
        // The order 0, 1 matters: 12.5 is refused as a number of set-ups, then accepted as a
        // length. The second pass moves the cursor to row 3, which the checks after the loop rely
        // on.
        e.doc.settings.RadioGroup15 = weighting;
        e.errors.clear();
        g.setCell(4, 2, QStringLiteral("12.5"));
        g.setCurrentCell(4, 2);
        e.entry.KiemtraOChenhcao(g);
        EXPECT_EQ(e.lastError(), weighting == 0 ? QStringLiteral("Trạm đo nhập không đúng số nguyên") : QString());
    }
    // The next row starts where this one ended.
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("A"));
    EXPECT_EQ(g.row(), 3);
}

TEST(LevellingEntry, SingleLineRefusesFractionsOfSetupsAndRoutesGrow)
{
    Entry e;
    // The third argument chooses the single-line layout, whose columns are the difference, the
    // weighting and the point name.
    e.doc.NewKind(0, 0, 1);
    e.doc.settings.RadioGroup15 = 0;
    platform::GridModel& g = e.doc.Gridtridochenhcao;
    row(g, 1, {QStringLiteral("0.5"), QStringLiteral("12.5"), QStringLiteral("A")});
    g.setCurrentCell(2, 1);
    e.entry.KiemtraOTuyendon(g);
    EXPECT_EQ(e.lastError(), QStringLiteral("Nhập số trạm đo không đúng số nguyên"));
    // The row was filled only up to column 3, so column 4 is an empty name, and this layout
    // refuses it.
    g.setCurrentCell(4, 1);
    e.entry.KiemtraOTuyendon(g);
    EXPECT_EQ(e.lastError(), QStringLiteral("Tên điểm không nhập trống"));

    platform::GridModel& v = e.doc.Gridvongkhep;
    // Three columns are the caption column and two points. M1 and M2 fill the row, so Enter on M2
    // must add a fourth column, caption it and propose M3 there.
    v.setColumnCount(3);
    row(v, 1, {QStringLiteral("M1"), QStringLiteral("M2")});
    v.setCurrentCell(2, 1);
    e.entry.KiemtraOVongkhep(v);
    EXPECT_EQ(v.columnCount(), 4);
    EXPECT_EQ(v.cell(3, 0), QStringLiteral("Điểm 3"));
    EXPECT_EQ(v.cell(3, 1), QStringLiteral("M3"));
}

TEST(LevellingEntry, BaseColumnTicksOnGAndStar)
{
    for (const char* typed : {"*", "g", "x"}) {
        Entry e;
        e.doc.NewKind(1, 0, 0);
        platform::GridModel& g = e.doc.Gridcaodogoc;
        // The typed text has to be in the cell before the call, which turns it into a tick or
        // drops it.
        g.setCell(3, 1, QString::fromLatin1(typed));
        e.entry.GridcaodogocEditCellDone(g, 3, 1);
        bool ticked = false;
        const bool box = g.getCheckBoxState(3, 1, &ticked);
        EXPECT_EQ(box && ticked, QByteArray(typed) != "x") << typed;
        // Text may remain only in a cell that has a box, so a rejected "x" cannot stay behind as
        // plain text.
        EXPECT_TRUE(g.cell(3, 1).isEmpty() || box);
        EXPECT_EQ(g.row(), 2);
    }
}

} // namespace
