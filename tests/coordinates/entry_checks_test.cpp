/*
 * Plays a user typing into the grids: a value is put in a cell, the cursor is set on it and the
 * check for that kind of grid runs. A check that accepts returns true and may move the cursor, add
 * a row or fill the next name; one that refuses returns false, and its message is read from the
 * scripted dialogs. The checks work on the cell under the cursor, so the cursor has to be set
 * before each call. The entry context supplies what the grid does not hold, such as the project
 * kind and the angle format.
 */
#include "coordinates/entry_checks.h"
#include "coordinate_test_util.h"

#include "platform/core/dialogs.h"

#include <gtest/gtest.h>

using namespace coordinates;
using coordtest::fill;
using platform::GridModel;

namespace {

// Follows the order of real entry: text first, then cursor, then check. The check gets no column
// or row and has to take them from the grid.
bool enter(GridModel& g, int col, int row, const QString& text, bool (*check)(GridModel&, const EntryContext&),
           const EntryContext& x)
{
    g.setCell(col, row, text);
    g.setCurrentCell(col, row);
    return check(g, x);
}

} // namespace

TEST(EntryChecks, TraverseNamesFollowTheSeriesAndAnglesAreChecked)
{
    platform::ScriptedDialogs dialogs;
    // Three rows are the header and rows 1 and 2, so the cursor reaching row 3 shows that a row
    // was added.
    GridModel g(6, 3);
    EntryContext x;
    x.kind = ProjectKind::Traverse;
    x.direction = 0;
    g.setCell(1, 1, QStringLiteral("P1"));
    EXPECT_TRUE(enter(g, 1, 2, QStringLiteral("P2"), CheckTraverseCell, x));
    EXPECT_EQ(g.row(), 3);
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("P3"));
    EXPECT_EQ(g.cell(5, 1), QString()); // row 1's remark is written when the cursor stands there
    g.setCell(1, 3, QString());
    g.setCell(1, 1, QStringLiteral("P3"));
    enter(g, 1, 2, QStringLiteral("P2"), CheckTraverseCell, x);
    // The next name continues the step between the two above it: P1, P2 leads to P3, and P3, P2
    // leads down to P1.
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("P1"));
    EXPECT_EQ(g.cell(5, 3), QStringLiteral("Bắt đầu giá trị đo"));

    g.setRowCount(6);
    // 1234567 reads as 123 degrees, 45 minutes and 67 seconds. The seconds are out of range, so
    // the cursor stays on the cell for correction.
    EXPECT_FALSE(enter(g, 2, 4, QStringLiteral("1234567"), CheckTraverseCell, x));
    EXPECT_EQ(g.row(), 4);
    EXPECT_EQ(g.col(), 2);
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("67"))) << dialogs.asked().back().text.toStdString();

    // The remark takes the words the page writes there.
    EXPECT_TRUE(enter(g, 5, 4, QStringLiteral("Điểm gốc đặt máy"), CheckTraverseCell, x));
    EXPECT_EQ(g.row(), 5);
    EXPECT_EQ(g.col(), 1);
    dialogs.clear();
    // The same column 2 holds an angle in a traverse but an X coordinate in a polar project, so
    // the kind alone changes which rule and message apply.
    x.kind = ProjectKind::Polar;
    EXPECT_FALSE(enter(g, 2, 5, QStringLiteral("abc"), CheckTraverseCell, x));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Tọa độ X không đúng số thực"));
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("TÍNH TỌA ĐỘ"));
}

TEST(EntryChecks, KnownPointsAndApexes)
{
    platform::ScriptedDialogs dialogs;
    GridModel k(6, 3);
    k.setCell(5, 0, QStringLiteral("Chú ý"));
    fill(k, {{"K1", "1000", "2000"}, {"K2", "1000", "2000"}});
    EntryContext x;
    // K2 would have both coordinates of K1. One metre of difference in Y is enough for the next
    // attempt to pass.
    EXPECT_FALSE(enter(k, 3, 2, QStringLiteral("2000"), CheckKnownPointCell, x));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Tọa độ điểm K2 và K1 trùng nhau"));
    EXPECT_TRUE(enter(k, 3, 2, QStringLiteral("2001"), CheckKnownPointCell, x));
    EXPECT_EQ(k.col(), 4);

    GridModel a(6, 3);
    fill(a, {{"D0", "1", "2", "", ""}, {"D1", "5", "6", "", ""}});
    // fill() leaves a blank row at the end; removing it makes the check append row 3 itself.
    a.setRowCount(3);
    EXPECT_TRUE(enter(a, 3, 2, QStringLiteral("6"), CheckApexCell, x));
    EXPECT_EQ(a.cell(4, 2), QStringLiteral("0"));
    EXPECT_EQ(a.col(), 4);
    // Text that is no number is replaced by 0 in this column and the entry still passes, unlike a
    // bad coordinate in the polar grid.
    EXPECT_TRUE(enter(a, 5, 2, QStringLiteral("abc"), CheckApexCell, x));
    EXPECT_EQ(a.cell(5, 2), QStringLiteral("0"));
    EXPECT_EQ(a.row(), 3);
    EXPECT_EQ(a.cell(1, 3), QStringLiteral("D2")); // appended and series-filled
}

TEST(EntryChecks, ObservationRowsStationsAndAngleParts)
{
    platform::ScriptedDialogs dialogs;
    GridModel g(11, 4);
    EntryContext x;
    x.layoutCaption = layoutCaption(ObservationLayout::DH7);
    fill(g, {{"*", "K1", "K2", "1.5", "0"}, {"1", "0", "10", "900000", "1.5", "A"}, {"tram", "1", "K1", "1.5", "0"}});
    g.setCurrentCell(2, 3);
    SetObservationHeaders(g, x);
    EXPECT_EQ(g.cell(2, 0), QStringLiteral("Góc bằng")); // a detail-point row's headers
    g.setCurrentCell(2, 3);
    // The row starts as "tram" with the headers of a detail point. Accepting the station name
    // turns its first cell into "*", colours it and switches the headers to those of a station.
    EXPECT_TRUE(enter(g, 2, 3, QStringLiteral("1"), CheckObservationCell, x)); // "Tên trạm" of a station row
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("*"));
    EXPECT_EQ(g.cellColor(1, 3), kStationBackground);
    EXPECT_EQ(g.cell(2, 0), QStringLiteral("Tên trạm"));
    // no header of the station row stands blank
    for (int c = 1; c < g.columnCount(); ++c)
        EXPECT_FALSE(g.cell(c, 0).trimmed().isEmpty()) << c;

    // The headers follow the row under the cursor, so they are set again after moving from the
    // station row to a detail point; the messages below name the column by its header there.
    g.setCurrentCell(2, 2);
    SetObservationHeaders(g, x);
    // 1236075 splits into 123, 60 and 75, and each bad part gets its own message, minutes before
    // seconds.
    EXPECT_FALSE(enter(g, 2, 2, QStringLiteral("1236075"), CheckObservationCell, x));
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Góc bằng, nhập phần phút = 60 \"≥ 60\""));
    EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("Góc bằng, nhập phần giây = 75 \"≥ 60\""));
    EXPECT_EQ(g.col(), 2);
    x.angleFormat = 2;
    dialogs.clear();
    EXPECT_FALSE(enter(g, 2, 2, QStringLiteral("400"), CheckObservationCell, x));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Góc bằng, nhập phần độ = 400 \"≥ 360\""));
}

TEST(EntryChecks, CursorRestoreAndRoundedReadBack)
{
    GridModel g(4, 5);
    // Column and row are judged separately: row 9 is outside rows 1 to 4 and falls back to 1 while
    // column 2 is kept, and below column 7 falls back while row 3 is kept.
    RestoreGridCursor(g, 2, 9);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 2);
    RestoreGridCursor(g, 7, 3);
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 3);
    EXPECT_DOUBLE_EQ(Getdb(12.34567, 3), 12.346);
    EXPECT_DOUBLE_EQ(Getdb(std::nan(""), 3), 0.0);
}
