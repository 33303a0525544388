/*
 * Checks how the texts chosen for the observation columns become a layout. A test selects texts,
 * runs the layout check and compares the messages with the texts left afterwards; the check may
 * change the selection it examines, so the texts are read back after it. Messages and roles count
 * columns from 1, while text() and setText() count from 0.
 */
#include "coordinates/column_layout.h"

#include <gtest/gtest.h>

using coordinates::ColumnRoles;
using coordinates::ObservationColumns;

namespace {

QStringList check(ObservationColumns& c)
{
    QStringList messages;
    c.CheckColumnLayout([&](const QString& m) { messages << m; });
    return messages;
}

void select(ObservationColumns& c, const QStringList& texts)
{
    for (int k = 0; k < texts.size(); ++k)
        c.setText(k, texts[k]);
}

const QStringList kDefault = {"Tên điểm đo", "Góc bằng", "Cạnh nghiêng", "Góc đứng", "Cao gương", "Mã điểm"};

} // namespace

TEST(ColumnLayout, DefaultSelectionPassesWithHeightsAndGivesItsRoles)
{
    ObservationColumns c;
    select(c, kDefault);
    EXPECT_TRUE(check(c).isEmpty());
    ColumnRoles r;
    QString header;
    EXPECT_EQ(c.GetnameItem(r, &header), QStringLiteral("Định dạng (Pt, Ha, Sd, Va, Ht, Desc)"));
    EXPECT_EQ(header, QStringLiteral("Pt Ha Sd Va Ht Desc"));
    EXPECT_EQ(r.pt, 1);
    EXPECT_EQ(r.ha, 2);
    EXPECT_EQ(r.sd, 3);
    EXPECT_EQ(r.va, 4);
    EXPECT_EQ(r.ht, 5);
    EXPECT_EQ(r.de, 6);
    EXPECT_EQ(r.hd, -1);
    EXPECT_EQ(r.vd, -1);
}

TEST(ColumnLayout, SameSelectionWithoutHeightsResetsAndReportsWhatIsMissing)
{
    ObservationColumns c;
    select(c, kDefault);
    // Mode 0 drops the heights, so the selection that passes in the default mode now fails over
    // its slope distance and vertical angle. Column 3 in the messages is text(2).
    c.setMode(0);
    const QStringList m = check(c);
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0], QStringLiteral("Không tính độ cao, thì cột 3 phải nhập cạnh:  \"Chạnh ngang\""));
    EXPECT_EQ(m[1], QStringLiteral("Không tính độ cao, thì cột 4 không nhập:  \"Góc đứng\""));
    EXPECT_EQ(m[2], QStringLiteral("Bảng trị đo thiếu:  \"Cạnh ngang\""));
    EXPECT_EQ(m[3], QStringLiteral("Bảng trị đo thiếu:  \"Mã điểm\""));
    EXPECT_EQ(c.text(2), QStringLiteral("Góc bằng"));
    EXPECT_EQ(c.text(3), QStringLiteral("Mã điểm"));
}

TEST(ColumnLayout, DuplicatePutsTheFirstColumnBack)
{
    ObservationColumns c;
    // The saved selection is what a refused choice goes back to: column 1 returns to the text it
    // had at this call.
    c.recordSaved();
    c.setText(0, QStringLiteral("Góc bằng"));
    const QStringList m = check(c);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m[0], QStringLiteral("Cột 1 và cột 2, trùng trị đo:  \"Góc bằng\""));
    EXPECT_EQ(c.text(0), QStringLiteral("Tên điểm đo"));
    EXPECT_EQ(m.size(), 1); // (2,1) sees the restored column
}

TEST(ColumnLayout, SetnameItemSelectsByPosition)
{
    ObservationColumns c;
    // The arguments are 0-based positions by role, -1 for an absent one: slope distance at 1 and
    // horizontal angle at 2 put Sd before Ha.
    EXPECT_EQ(c.SetnameItem(0, 4, 1, -1, 2, 3, -1, 5), QStringLiteral("Định dạng (Pt, Sd, Ha, Va, Ht, Desc)"));
    EXPECT_EQ(c.text(1), QStringLiteral("Cạnh nghiêng"));
    EXPECT_EQ(c.text(4), QStringLiteral("Cao gương"));
    ObservationColumns d;
    EXPECT_EQ(d.SetnameItem(0, -1, -1, 2, 1, -1, -1, 3), QStringLiteral("Định dạng (Pt, Ha, Hd, Desc)"));
    EXPECT_EQ(d.text(4), QStringLiteral("Cao gương")); // columns 5 and 6 keep theirs
}
