// Enter in the page's cells: the checks, the moves and the names proposed.
#include "network/plane/cell_validation.h"

#include "tests/network/plane/plane_test_support.h"

using namespace plane;
using plane_testing::row;

namespace {

// The members are built in this order, and entry holds on to doc and writes to errors through
// this, so it must stay last. An Entry must also stay where it was made, since the callback keeps
// its address.
struct Entry {
    PlaneDocument doc;
    QStringList errors;
    CellEntry entry{doc, [this](const QString& t) { errors << t; }};
};

TEST(CellEntry, AngleGridProposesTheStationAndContinuesTheTraverse)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridgoc;
    row(g, 1, {QStringLiteral("P5")});
    g.setCurrentCell(1, 1);
    e.entry.KiemtraOGoc(g);
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("P6"));
    EXPECT_EQ(g.col(), 2);
    e.entry.KiemtraOGoc(g);
    EXPECT_EQ(g.cell(3, 1), QStringLiteral("P7"));
    g.setCell(4, 1, QStringLiteral("1203045"));
    g.setCurrentCell(4, 1);
    // A valid angle ends the row. The next one starts with P6, the station just measured, because
    // on a traverse it becomes the new backsight: P5, P6, P7 is followed by P6.
    e.entry.KiemtraOGoc(g);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("P6"));
    EXPECT_TRUE(e.errors.isEmpty());
}

TEST(CellEntry, RejectedEntriesKeepTheCursor)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridgoc;
    row(g, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("0")});
    g.setCurrentCell(4, 1);
    e.entry.KiemtraOGoc(g);
    // A decimal comma is refused in this cell. The cursor must still be in column 4 of row 1 after
    // both errors, so that the user can correct the entry.
    g.setCell(4, 1, QStringLiteral("12,5"));
    e.entry.KiemtraOGoc(g);
    EXPECT_EQ(e.errors, (QStringList{QStringLiteral("Giá trị góc không nhận nhỏ hơn hoặc bằng 0"), QStringLiteral("Nhập không đúng số thực")}));
    EXPECT_EQ(g.col(), 4);
    EXPECT_EQ(g.row(), 1);
}

TEST(CellEntry, FallingNamesKeepFalling)
{
    // The last argument is the name before the current one and sets the direction: P9 then P8
    // falls to P7, while P7 then P8 rises to P9.
    EXPECT_EQ(CellEntry::Proposal(QStringLiteral("P8"), QStringLiteral("P8"), QStringLiteral("P9")), QStringLiteral("P7"));
    EXPECT_EQ(CellEntry::Proposal(QStringLiteral("P8"), QStringLiteral("P8"), QStringLiteral("P7")), QStringLiteral("P9"));
    Entry e;
    platform::GridModel& g = e.doc.Griddocao;
    row(g, 1, {QStringLiteral("P9"), QStringLiteral("1")});
    row(g, 2, {QStringLiteral("P8"), QStringLiteral("2")});
    g.setCurrentCell(2, 2);
    e.entry.KiemtraODocao(g);
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("P7"));
}

TEST(CellEntry, LongDistances)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridcanh;
    row(g, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("35000")});
    g.setCurrentCell(3, 1);
    e.entry.KiemtraOCanh(g);
    // The long distance brings a message but is not refused: the cursor goes on to row 2, which
    // starts with the end point B.
    EXPECT_EQ(e.errors.value(0), QStringLiteral("Nhập cạnh chiều dài quá lớn, hoặc có thể thiếu dấu phẩy"));
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("B"));

    Entry t;
    t.doc.TaoMoiKieu(1, 0, 0);
    platform::GridModel& s = t.doc.Gridgoc;
    row(s, 1, {QStringLiteral("-300000"), QStringLiteral("35000")});
    s.setCurrentCell(1, 1);
    t.entry.KiemtraOGoccanh(s);
    // A negative angle is turned into the full circle: 360° - 30° = 330°, packed as 3300000.
    EXPECT_EQ(s.cell(1, 1), QStringLiteral("3300000"));
    t.entry.KiemtraOGoccanh(s);
    // In this layout, 35000 is taken as a distance typed without its decimal separator and is
    // divided by 1000.
    EXPECT_EQ(s.cell(2, 1), QStringLiteral("35"));
}

TEST(CellEntry, KnownPointsNoteColumn)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridtoadogoc;
    row(g, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    g.setCurrentCell(4, 1);
    e.entry.KiemtraOToadogoc(g);
    EXPECT_EQ(e.errors.value(0), QStringLiteral("Ô rỗng, nhập lại số thực"));
    Entry d;
    // With this layout the blank cell in column 5 is accepted, whereas column 4 of the default
    // layout asks for a number. The cursor goes down and stays in the same column.
    d.doc.TaoMoiKieu(0, 1, 0);
    platform::GridModel& h = d.doc.Gridtoadogoc;
    row(h, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    h.setCurrentCell(5, 1);
    d.entry.KiemtraOToadogoc(h);
    EXPECT_TRUE(d.errors.isEmpty());
    EXPECT_EQ(h.row(), 2);
    EXPECT_EQ(h.col(), 5);
}

TEST(CellEntry, DiemGocWordsTickTheBox)
{
    for (const char* typed : {"diem goc", "G", "*", "x"}) {
        Entry e;
        e.doc.TaoMoiKieu(0, 1, 0);
        platform::GridModel& g = e.doc.Gridtoadogoc;
        // The box is removed first, so the edit itself has to bring it back. Even "x", which is no
        // known-point word, must leave a box, just unticked.
        g.removeCheckBox(4, 1);
        g.setCell(4, 1, QLatin1String(typed));
        e.entry.DiemGocEdited(g, 4, 1);
        bool ticked = false;
        ASSERT_TRUE(g.getCheckBoxState(4, 1, &ticked));
        EXPECT_EQ(ticked, QLatin1String(typed) != QStringLiteral("x")) << typed;
    }
}

TEST(CellEntry, RouteGridGrowsToTheRight)
{
    Entry e;
    platform::GridModel& g = e.doc.Gridvongkhep;
    const int n = g.columnCount();
    // Columns count from 0, so n - 2 fillers take columns 1 to n - 2 and P1 lands in the last one,
    // n - 1. Enter there adds column n with its heading and the next name.
    row(g, 1, QStringList(n - 2, QStringLiteral("X")) << QStringLiteral("P1"));
    g.setCurrentCell(n - 1, 1);
    e.entry.KiemtraOVongkhep(g);
    EXPECT_EQ(g.columnCount(), n + 1);
    EXPECT_EQ(g.cell(n, 0), QStringLiteral("Điểm ") + QString::number(n));
    EXPECT_EQ(g.cell(n, 1), QStringLiteral("P2"));
}

} // namespace
