/*
 * Runs the whole plane-to-plane job on small tables: common points are read from one table, a
 * model is fitted to them, and the rows of a second table are converted and written back as text.
 * The tests follow what each stage leaves behind in the tables, the fit, the cell marks and the
 * run state, both on success and when a stage throws.
 */
#include "datum/common_point_run.h"

#include <gtest/gtest.h>

using namespace datum;

namespace {

// Two heading rows, so data starts at row 2. System 1 has X and Y in columns 2 and 3, system 2 in
// columns 6 and 7, and column 9 takes the row's messages.
TPointTable planeTable()
{
    TPointTable t;
    t.rows << QStringList{"", "Hệ tọa độ phẳng 1", "", "", "", "Hệ tọa độ phẳng 2", "", "", "", ""};
    t.rows << QStringList{" TT", kHeaderName, kHeaderX, kHeaderY, kHeaderH, kHeaderName, kHeaderX, kHeaderY, kHeaderH, kHeaderNote};
    return t;
}

void put(TPointTable& t, int row, const QString& x1, const QString& y1, const QString& x2 = {}, const QString& y2 = {})
{
    t.setCell(1, row, QStringLiteral("P%1").arg(row));
    t.setCell(2, row, x1);
    t.setCell(3, row, y1);
    t.setCell(6, row, x2);
    t.setCell(7, row, y2);
    t.setCell(9, row, QString());
}

} // namespace

TEST(CommonPointRun, FitsAndConvertsWithThreeDecimals)
{
    TPointTable common = planeTable();
    put(common, 2, "1000", "2000", "5000", "7000");
    put(common, 3, "", "9999", "1", "1");  // no system-1 X: not a common point
    put(common, 4, "1100", "2000", "5000", "7100");
    TPointTable points = planeTable();
    // The common points turn the plane by 90 degrees: X' = 5000 - (Y - 2000) and Y' = 7000 + (X -
    // 1000). So (1000, 2100) becomes (4900, 7000), and (1050.5, 2000.25) becomes (4999.75,
    // 7050.5).
    put(points, 2, "1000", "2100");
    put(points, 3, "", "");
    put(points, 4, "1050.5", "2000.25");
    TPlaneFit fit;
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(TinhChuyenhephangsongtrung(common, points, fit, FitOptions{FitModel::Helmert}, marks, run),
              RunResult::Completed);
    EXPECT_EQ(fit.FitPointCount, 2);
    // named for the report's residuals, which the fit leaves at each point
    ASSERT_EQ(fit.FitPointNames.size(), 3u);
    // Names and residuals count from 1, so two points need three entries.
    EXPECT_EQ(fit.FitPointNames[1], "P2");
    EXPECT_EQ(fit.FitPointNames[2], "P4");
    ASSERT_EQ(fit.FitResidualX.size(), 3u);
    EXPECT_EQ(common.cell(0, 3), "2") << "row numbers fill empty column-0 cells";
    EXPECT_EQ(points.cell(6, 2), "4900.000");
    EXPECT_EQ(points.cell(7, 2), "7000.000");
    EXPECT_EQ(points.cell(6, 4), "4999.750");
    EXPECT_EQ(points.cell(7, 4), "7050.500");
    EXPECT_TRUE(points.cell(6, 3).isEmpty());
    // The last row converted; the empty row 3 was passed over without ending the run.
    EXPECT_EQ(run.LineTF, 4);
}

TEST(CommonPointRun, FaultsAreCollectedThenRefused)
{
    TPointTable common = planeTable();
    put(common, 2, "1000", "2000", "5000", "");
    put(common, 3, "1100", "abc", "5000", "7100");
    put(common, 4, "1200", "2100", "5100", "7200");
    TPlaneFit fit;
    TCellMarks marks;
    try {
        DocCacDiemTrung(common, fit, marks);
        ADD_FAILURE();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kCommonPointTableFaulty);
    }
    // Messages start with a comma because those of one row are joined end to end.
    EXPECT_EQ(common.cell(9, 2), ", Chưa nhập tọa độ Y (Hệ 2)");
    EXPECT_EQ(common.cell(9, 3), ", Tọa độ Y (Hệ 1), nhập không đúng số thực");
    EXPECT_EQ(marks.list.size(), 2);

    // A faulty point row stops the conversion at that row; earlier rows keep their results.
    TPointTable good = planeTable();
    put(good, 2, "1000", "2000", "5000", "7000");
    put(good, 3, "1100", "2000", "5000", "7100");
    TPointTable points = planeTable();
    put(points, 2, "1000", "2100");
    put(points, 3, "1000", "");
    TRunState run;
    EXPECT_THROW(TinhChuyenhephangsongtrung(good, points, fit, FitOptions{FitModel::Helmert}, marks, run),
                 platform::Failure);
    EXPECT_EQ(points.cell(6, 2), "4900.000");
    EXPECT_EQ(points.cell(9, 3), ", Chưa nhập tọa độ Y (Hệ 1)");

    // Too few points for the model: nothing is converted.
    TPointTable fresh = planeTable();
    // Affine1 has six unknowns and needs three points, but the good table has two. The fit comes
    // before any row is converted, so the result cells stay empty.
    put(fresh, 2, "1000", "2100");
    TRunState run2;
    EXPECT_THROW(TinhChuyenhephangsongtrung(good, fresh, fit, FitOptions{FitModel::Affine1}, marks, run2),
                 ModelSwitchFailure);
    EXPECT_TRUE(fresh.cell(6, 2).isEmpty());
}
