// Files the coordinate page writes, read by the profile page, and the
// levelling network the profile page writes, read by the levelling page.
#include "profile_fixture.h"

#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"
#include "coordinates/section_files.h"
#include "coordinates/stake_list.h"
#include "network/levelling/levelling_document.h"
#include "network/levelling/levelling_file.h"
#include "profile/editor/levelling.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

QStringList linesOf(const QString& path)
{
    aStringList l;
    l.LoadFromFile(path);
    return l;
}

// The coordinate page's stake grids in the section layout, as that page makes them.
struct StakePage {
    // The grids object below is built from these three models, so they have to be declared before
    // it: members are constructed in the order of declaration.
    platform::GridModel stakes{9, 30}, left{4, 20}, right{4, 20};
    coordinates::TStakeGrids grids{stakes, left, right};
    StakePage()
    {
        grids.kind = coordinates::ProjectKind::SectionStakes;
        for (platform::GridModel* g : {&left, &right})
            g->setRowCells(0, {"TT", "K/cách", "Độ cao", "Mô tả"});
        coordinates::SetSectionStakeColumns(stakes);
        grids.NewTDO();
        // The curve list is shared outside the page, so it is emptied here lest curves from an
        // earlier page reach the file this one saves.
        coordinates::StakeCurveList().clear();
    }
};

} // namespace

TEST(CoordinatePageFiles, SectionEntriesAfterTwoTabsKeepDistanceHeightAndDescription)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("in.dcfx"), written = dir.filePath("coord.dcfx");
    // K1 has points on both sides, one of them without a description, and K2 on the right only, so
    // a reader that carries a side or a text over from the line or stake before is caught.
    writeFile(source, "POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t0\tđầu tuyến\r\n"
                      "L\t\t2.5\t5.10\tmép đường\r\nL\t\t4\t5.0\r\nR\t\t3\t5.3\r\n"
                      "POLE\tK2\t120\t6\t1800000\t0\t0\tNO\t0\r\nR\t\t1.5\t6.2\tcống\r\n");
    {
        // The page loads and saves the source itself, so the file read further down has the layout
        // that page really writes, not a copy of it typed into the test.
        StakePage p;
        coordinates::LoadFileTDTN(p.grids, source);
        coordinates::SaveFileTDTN(p.grids, written);
    }
    const QStringList lines = linesOf(written);
    ASSERT_GE(lines.size(), 6);
    // Pins the empty field between the two tabs. If the coordinate page stopped writing it, the
    // loop below would read the single-tab layout twice and prove nothing about the other.
    ASSERT_EQ(lines[1], QStringLiteral("L\t\t2.5\t5.10\tmép đường")); // the coordinate page's layout

    // Both layouts read alike: the profile page's own single tab and the
    // coordinate page's two.
    writeFile(dir.filePath("own.dcfx"), "POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t0\tđầu tuyến\r\n"
                                        "L\t2.5\t5.10\tmép đường\r\nL\t4\t5.0\r\nR\t3\t5.3\r\n"
                                        "POLE\tK2\t120\t6\t1800000\t0\t0\tNO\t0\r\nR\t1.5\t6.2\tcống\r\n");
    // Both files hold the same stakes and points, so one set of expectations serves for the two,
    // and the trace tells which file failed.
    for (const QString& name : {written, dir.filePath("own.dcfx")}) {
        SCOPED_TRACE(name.toStdString());
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ReadFaults faults;
        ASSERT_TRUE(LoadFileTDTN(*d, name, &faults));
        EXPECT_TRUE(faults.empty()) << faults.messages.join('\n').toStdString();
        EXPECT_EQ(d->GridTracdoc.cell(kColTen, 1), QStringLiteral("K1"));
        EXPECT_EQ(d->GridTracdoc.cell(kColDesp, 1), QStringLiteral("đầu tuyến"));
        const TTDTN& k1 = d->ListTDTN[1];
        ASSERT_TRUE(k1.CheckTN);
        // Row 0 of the stored rows is not a point, so two left points need a size of at least 3.
        // The check also guards the indexing that follows.
        ASSERT_GE(k1.LIT.size(), 3u);
        EXPECT_EQ(CellOf(k1.LIT[1], 1), QStringLiteral("2.5"));
        // Cells keep the text as written: 5.10 does not turn into 5.1.
        EXPECT_EQ(CellOf(k1.LIT[1], 2), QStringLiteral("5.10"));
        EXPECT_EQ(CellOf(k1.LIT[1], 3), QStringLiteral("mép đường"));
        EXPECT_EQ(CellOf(k1.LIT[2], 1), QStringLiteral("4"));
        // This line of the file ends after the height; the description has to come out empty, not
        // hold the one from the point above.
        EXPECT_EQ(CellOf(k1.LIT[2], 3), QString());
        ASSERT_GE(k1.LIP.size(), 2u);
        EXPECT_EQ(CellOf(k1.LIP[1], 1), QStringLiteral("3"));
        EXPECT_EQ(CellOf(k1.LIP[1], 2), QStringLiteral("5.3"));
        const TTDTN& k2 = d->ListTDTN[2];
        ASSERT_TRUE(k2.CheckTN);
        ASSERT_GE(k2.LIP.size(), 2u);
        EXPECT_EQ(CellOf(k2.LIP[1], 1), QStringLiteral("1.5"));
        EXPECT_EQ(CellOf(k2.LIP[1], 3), QStringLiteral("cống"));
    }
}

TEST(LevellingNetworkFile, TheLevellingPageReadsTheGeneralTablesNetwork)
{
    QTemporaryDir dir;
    platform::GridModel g(8, 7);
    // Sets the grid up as the general table before it is filled; the values then go in from column
    // 1 and row 1.
    profile::ShowDCTQ(g);
    // Each row holds a point name, the back reading, the fore reading and a known height. A to B
    // runs over one unnamed turning point, B is entered twice to close one stretch and open the
    // next, and the heights of A and C are given.
    const QList<QStringList> rows{{"A", "1500", "", "100"}, {"", "1300", "1000"}, {"B", "", "1100"},
                                  {"B", "1200"},           {"C", "", "1000", "100.9"}, {"", "", ""}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c + 1, r + 1, rows[r][c]);
    const QString table = dir.filePath("net.prn");
    profile::TinhDCTQ(g, table, {});
    levelling::LevellingDocument back;
    // The call above names just net.prn; the network file is written beside it under the same base
    // name.
    ASSERT_EQ(levelling::LoadFile(back, dir.filePath("net.dc")), levelling::LevellingLoadResult::Loaded);
    EXPECT_EQ(back.Gridcaodogoc.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(back.Gridcaodogoc.cell(2, 1), QStringLiteral("100"));
    // C is the second known height and follows A directly, so B, whose height is not given, is not
    // listed among the known points.
    EXPECT_EQ(back.Gridcaodogoc.cell(1, 2), QStringLiteral("C"));
    EXPECT_EQ(back.Gridtridochenhcao.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(back.Gridtridochenhcao.cell(2, 1), QStringLiteral("B"));
    // Back less fore over both set-ups, in millimetres: (1500 - 1000) + (1300 - 1100) = 700, which
    // is 0.7000 m.
    EXPECT_EQ(back.Gridtridochenhcao.cell(3, 1), QStringLiteral("0.7000"));
    EXPECT_EQ(back.Gridtridochenhcao.cell(2, 2), QStringLiteral("C"));
    // The closing line runs between the two known points, from A to C. The readings fit it
    // exactly: B to C is 1200 - 1000 = 200 mm, and 100 + 0.7 + 0.2 is the 100.9 given for C.
    EXPECT_EQ(back.Gridvongkhep.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("C"));
}
