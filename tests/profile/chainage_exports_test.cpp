/*
 * Checks the exports that turn a profile document into text lines of chainage, offset, height and
 * name in fixed columns. A document is typed in or loaded from a fixture, exported into a
 * temporary folder, and the files are read back and compared column by column. The exports work on
 * the document as it stands at the call, so a height shift has to be applied before them to show
 * in the points. The section test also resets the values behind TSDPC(), which live outside the
 * document.
 */
#include "profile_fixture.h"

#include "profile/editor/chainage_exports.h"
#include "profile/editor/height_shift.h"
#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

QStringList linesOf(const QString& path)
{
    return QString::fromLatin1(fileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList offsets(const QStringList& lines)
{
    QStringList o;
    for (const QString& l : lines)
        o << l.mid(12, 11).trimmed();
    return o;
}

} // namespace

TEST(ChainageExports, StakeFilesAlternateTheNameOffset)
{
    QTemporaryDir dir;
    ProfileDocument d;
    for (int k = 1; k <= 4; ++k)
        typeStake(d, k, QStringLiteral("C%1").arg(k), QString::number(k == 1 ? 1234.5 : 1234.5 + k), "10");
    SaveDPFToDPC(d, dir.filePath("r.dpc"), dir.filePath("r.dpo"), 2);
    const QStringList dpo = linesOf(dir.filePath("r.dpo"));
    ASSERT_EQ(dpo.size(), 4);
    EXPECT_EQ(dpo[0], QStringLiteral("     1234.50      50.00  C1"));
    // The side goes by the order of the stakes: the first and third names stand 50 to one side,
    // the second and fourth 50 to the other.
    EXPECT_EQ(offsets(dpo), (QStringList{"50.00", "-50.00", "50.00", "-50.00"}));
    EXPECT_EQ(linesOf(dir.filePath("r.dpc"))[0], QStringLiteral("     1234.50       0.00      10.00  C1"));
}

TEST(ChainageExports, SectionFilesThinAndGatherTheEdges)
{
    QTemporaryDir dir;
    ProfileDocument d;
    d.settings.sComboBox2 = 0;
    typeStake(d, 1, "C1", "100", "10");
    typeRows(d, 1, true, false, {{"1", "10.1"}, {"3", "10.2"}});
    // The distances here add up outwards from the centre: 1, 2 and 5 on the right stand at 1, 3
    // and 8, and the left's 1 and 3 at -1 and -4. The expected offsets below are these sums, not
    // the typed figures.
    typeRows(d, 1, false, false, {{"1", "9.9"}, {"2", "9.8"}, {"5", "9.7"}});
    // Right points only: the centre stands for the missing left side.
    typeStake(d, 2, "C2", "120", "11");
    typeRows(d, 2, false, false, {{"2", "11.1", "MD"}});
    // These values are shared by the whole test program, so they go back to their defaults before
    // the export and nothing set elsewhere can colour the result.
    TSDPC() = TSDPCValues{};
    SaveDCFToCNG(d, dir.filePath("r.cng"), dir.filePath("r.tia"), dir.filePath("r.cdcn"), 2);
    const QStringList cng = linesOf(dir.filePath("r.cng")), tia = linesOf(dir.filePath("r.tia"));
    // Stake 1 (no codes): edges -1 and 1, 3 in the first part. Stake 2: its
    // one "MD" point is the left edge, the right falls on the innermost right
    // point. Then the left edges, the right edges, the outermost left and
    // right lines of both stakes.
    EXPECT_EQ(offsets(cng), (QStringList{"3.00", "-1.00", "2.00", "1.00", "2.00", "-4.00", "0.00", "8.00", "2.00"}));
    // The same edges in another order: first the outermost left and right of each stake in turn
    // (-4 and 8, then 0 and 2), then the left edges of both stakes, then the right edges.
    EXPECT_EQ(offsets(tia), (QStringList{"-4.00", "8.00", "0.00", "2.00", "-1.00", "2.00", "1.00", "2.00"}));
    const QStringList cdcn = linesOf(dir.filePath("r.cdcn"));
    EXPECT_EQ(cdcn[0], QStringLiteral("      100.00       0.00      10.00  C1(TIM)"));
    // Stake 1 gives its centre and five points, stake 2 its centre, its one right point and the
    // centre again for the empty left side: 9 lines.
    EXPECT_EQ(cdcn.size(), 1 + 5 + 1 + 2);
}

TEST(ChainageExports, AFaultInTheSectionsIsToldAsItselfAndWritesNothing)
{
    QTemporaryDir dir;
    ProfileDocument d;
    d.settings.sComboBox2 = 0;
    typeStake(d, 1, "C1", "100", "10");
    typeRows(d, 1, true, false, {{"1", "10.1"}, {"3x", "10.2"}});
    try {
        SaveDCFToCNG(d, dir.filePath("r.cng"), dir.filePath("r.tia"), dir.filePath("r.cdcn"), 2);
        // Reached when the export returns without throwing; without it a missing refusal would
        // pass the test unseen.
        ADD_FAILURE() << "the bad distance was not refused";
    } catch (const platform::Failure& f) {
        // The message must open with the section of the stake at fault and end with the reason,
        // that the distance entered is not a real number. What stands between the two is left
        // free.
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Trắc ngang cọc C1"))) << f.message().toStdString();
        EXPECT_TRUE(f.message().endsWith(QStringLiteral("khoảng cách nhập không đúng số thực"))) << f.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.cng")));
}

TEST(ChainageExports, AMeasuredDocumentsPointsAreItsMeasuredRowsComputedWithTheShift)
{
    QTemporaryDir dir;
    ProfileDocument d;
    ReadFaults f;
    ASSERT_TRUE(LoadFileDCXX(d, copyFixture(dir, "route.dcx3"), 3, &f));
    ASSERT_EQ(d.settings.RadioGSLTN, 1);
    const auto cdcn = [&] {
        SaveDCFToCNG(d, dir.filePath("r.cng"), dir.filePath("r.tia"), dir.filePath("r.cdcn"), 2);
        return linesOf(dir.filePath("r.cdcn"));
    };
    QStringList lines = cdcn();
    // Each stake's centre, then its five points: staff 1500 with instrument
    // 1450 at 89°30' two metres out is 10.00 + 1.45 - 1.50 + 2 cos(89°30').
    ASSERT_GE(lines.size(), 6);
    // 34 characters hold the chainage (12), the offset (11) and the height (11), so the name that
    // follows is kept out of the comparison.
    EXPECT_EQ(lines[0].left(34), QStringLiteral("        0.00       0.00      10.00"));
    // 10.00 + 1.45 - 1.50 is 9.95, and 2 cos(89°30') adds 0.0175, which makes 9.9675 and is
    // written as 9.97.
    EXPECT_EQ(lines[3].left(34), QStringLiteral("        0.00      -2.00       9.97"));
    EXPECT_FALSE(linesOf(dir.filePath("r.cng")).isEmpty());
    EXPECT_FALSE(linesOf(dir.filePath("r.tia")).isEmpty());
    // Half a metre up on the first stake moves its points with it.
    d.GridTracdoc.setCell(kColdH, 1, QStringLiteral("0.5"));
    // The shift is applied before the second export, which overwrites the same files. The point
    // goes from 9.9675 to 10.4675, written as 10.47.
    CTDocaoTDTN(d, 2);
    lines = cdcn();
    EXPECT_EQ(lines[0].left(34), QStringLiteral("        0.00       0.00      10.50"));
    EXPECT_EQ(lines[3].left(34), QStringLiteral("        0.00      -2.00      10.47"));
}
