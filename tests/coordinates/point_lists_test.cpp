#include "coordinates/point_lists.h"
#include "coordinate_test_util.h"

#include <gtest/gtest.h>

using namespace coordinates;

TEST(PointLists, ControlPointClassesByName)
{
    const struct {
        const char* name;
        int cls;
    } cases[] = {{"DC12", 1}, {"GPS7", 2}, {"105", 2}, {"12", 0}, {"12A", 2}, {"K1", 0}, {"DC", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ControlPointClass(QString::fromLatin1(c.name)), c.cls) << c.name;
}

TEST(PointLists, ResultFileIntoTheGridOldRowsCleared)
{
    QTemporaryDir dir;
    const QString xyz = dir.filePath(QStringLiteral("a.xyz"));
    coordtest::writeText(xyz, QStringLiteral("P1        \t1000.000\t2100.000\t10.000\tNHA CAP 4\r\n"
                                             "13\t1000.000\t2000.000\t10.000\tDC12\t*\r\n"
                                             "NOI TRAM MAY\r\n"
                                             "K1\tK2\t1000.000\t2000.000\t1100.000\t2000.000\r\n"));
    platform::GridModel g(9, 100);
    SetResultGridLayout(g);
    g.setCell(1, 50, QStringLiteral("stale"));
    ASSERT_TRUE(LoadFiletoado(g, xyz));
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("10.000"));
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("NHA CAP 4"));
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("DC12"));
    bool ticked = false;
    EXPECT_TRUE(g.getCheckBoxState(7, 2, &ticked));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("NOI TRAM MAY"));
    EXPECT_EQ(g.cell(6, 4), QStringLiteral("2000.000"));
    EXPECT_FALSE(LoadFiletoado(g, dir.filePath(QStringLiteral("none.xyz"))));

    const QString xy = dir.filePath(QStringLiteral("b.xy"));
    coordtest::writeText(xy, QStringLiteral("P1 1 2 COT\n"));
    ASSERT_TRUE(LoadFiletoado(g, xy));
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("COT"));
    EXPECT_TRUE(g.cell(4, 1).isEmpty());
}

TEST(PointLists, KnownPointsFromCommaSeparatedText)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("k.csv"));
    coordtest::writeText(csv, QStringLiteral("K1,1000.5,2000.25,12.3\nbad line\n\nK2,1100,2000\n"));
    platform::GridModel g(6, 30);
    g.setModified(true);
    int skipped = 0;
    ASSERT_TRUE(LoadXYHgoc(g, csv, &skipped));
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("12.3"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("K2"));
    EXPECT_EQ(skipped, 1);
    EXPECT_FALSE(g.modified());
    coordtest::writeText(csv, QStringLiteral("a b\n"));
    ASSERT_TRUE(LoadXYHgoc(g, csv));
    EXPECT_EQ(g.rowCount(), 2);
}
