// Levelling tables from Excel workbooks (written by LibreOffice when it is
// installed) and the marks restored from the cells.
#include "profile/editor/levelling.h"
#include "profile/editor/levelling_workbook.h"

#include "platform/core/errors.h"
#include "support/oracles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace profile;
using platform::GridModel;

namespace {

// Data starts at cell (1, 1), below the header. Rows are resized to fit but columns are not, so
// the grid must already have the width of its kind.
void fill(GridModel& g, const QList<QStringList>& rows)
{
    g.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c + 1, r + 1, rows[r][c]);
}

// Converts the .csv files (UTF-8) to .xls beside them with LibreOffice;
// false when it is not installed.
bool libreOfficeXls(const QTemporaryDir& dir, const QStringList& csvFiles)
{
    // Checked first, so that no conversion is started without the program. A conversion that does
    // not succeed gives false as well, and the caller then skips its test.
    if (!testing_support::haveOffice())
        return false;
    return testing_support::convertWithOffice(csvFiles, QStringLiteral("xls"), dir.path(), QStringLiteral("CSV:44,34,76"),
                                              std::chrono::seconds(180))
        .ok();
}

void writeText(const QString& path, const QByteArray& text)
{
    // The file is closed when f goes out of scope, so the text is complete on disk once this
    // returns. A failed assertion leaves only this helper; the calling test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(LevellingWorkbook, MarksComeBackFromTheCells)
{
    // The grid starts with one data row, and fill() makes room for the rest.
    GridModel d(7, 2);
    ShowDCCT(d);
    // name, back, side, fore, height
    fill(d, {{"A", "1500", "", "1000", "10"}, {"P1", "", "1200", "", "10.3"}, {"", "1400", "", "1300"}, {"Q", "", "", "", "5"}});
    // The marks are derived from which cells of a row are filled. No computation has run on this
    // grid, so the cell texts are all there is to go by.
    SetColorDCCT(d);
    EXPECT_EQ(d.cellColor(5, 1), kLevelSkyBlue); // back, fore, name and height on one row
    EXPECT_EQ(d.cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(d.cellColor(2, 1), kLevelGreen);
    EXPECT_EQ(d.cellColor(4, 1), kLevelGreen);
    // A named row with a side shot has its name, reading and height marked together.
    for (int c : {1, 3, 5})
        EXPECT_EQ(d.cellColor(c, 2), kLevelRose) << c;
    EXPECT_EQ(d.cellColor(2, 3), kLevelGreen);
    EXPECT_EQ(d.cellColor(4, 3), kLevelGreen);
    // A height without a reading is no benchmark.
    EXPECT_EQ(d.cellColor(5, 4), platform::kGridWindow);
    EXPECT_EQ(d.cellColor(1, 4), platform::kGridWindow);

    GridModel g(8, 2);
    ShowDCTQ(g);
    // name, back, fore, known height
    fill(g, {{"A", "1500", "", "100"}, {"", "1400", "1300"}, {"B", "", "1100"}, {"", "", "", "7"}});
    // The general layout marks a fore sight rose, where the detail one uses green. B has a fore
    // sight but no known height, so its name stays plain, while A with 100 is highlighted.
    SetColorDCTQ(g);
    EXPECT_EQ(g.cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(g.cellColor(4, 1), kLevelSkyBlue);
    EXPECT_EQ(g.cellColor(2, 2), kLevelGreen);
    EXPECT_EQ(g.cellColor(3, 2), kLevelRose);
    EXPECT_EQ(g.cellColor(3, 3), kLevelRose);
    EXPECT_EQ(g.cellColor(1, 3), platform::kGridWindow);
    EXPECT_EQ(g.cellColor(4, 4), platform::kGridWindow);
}

TEST(LevellingWorkbook, LibreOfficeWorkbooksOfBothKinds)
{
    QTemporaryDir dir;
    // A detail sheet whose first data row repeats the header; a general sheet
    // with its header once, and a column more than the layout has.
    const QByteArray header = "TT,Tên điểm,Số đọc sau,Số đọc tỏa,Số đọc trước,Độ cao(m),Sai số khép\n";
    writeText(dir.filePath(QStringLiteral("ct.csv")),
              header + header + "1,Mốc 1,1500,,,10,\n2,Đ1,,1200,,,\n3,B,,,1000,10.6,\n");
    writeText(dir.filePath(QStringLiteral("tq.csv")), "TT,Tên điểm,Số đọc sau,Số đọc trước,Độ cao gốc,,,,ghi chú\n"
                                                      "1,A,1500,,100,,,,x\n2,,1400,1300,,,,,\n3,B,,1100,100.48,,,,\n");
    // Both sheets are converted in one call, since starting the office program is the slow part.
    if (!libreOfficeXls(dir, {dir.filePath(QStringLiteral("ct.csv")), dir.filePath(QStringLiteral("tq.csv"))}))
        GTEST_SKIP() << "LibreOffice is not installed";

    GridModel d(5, 5);
    d.setCellColor(2, 2, kLevelRed); // a mark of the table shown before
    // The last argument chooses the layout: 3 is used for detail sheets and 4 for general ones.
    ASSERT_TRUE(LoadFileXLS(d, dir.filePath(QStringLiteral("ct.xls")), 3));
    // The grid was built with 5 columns and is widened to the layout's 7.
    EXPECT_EQ(d.columnCount(), 7);
    // The header and three points: the repeated header line must not become a data row.
    ASSERT_EQ(d.rowCount(), 4);
    EXPECT_EQ(d.rowCells(0), (QStringList{"TT", "Tên điểm", "Số đọc sau", "Số đọc tỏa", "Số đọc trước", "Độ cao(m)", "Sai số khép"}));
    EXPECT_EQ(d.cell(1, 1), QStringLiteral("Mốc 1"));
    EXPECT_EQ(d.cell(1, 2), QStringLiteral("Đ1"));
    EXPECT_EQ(d.cell(3, 2), QStringLiteral("1200"));
    // The cell was red before loading, and a side shot's back sight cell carries no mark, so the
    // old colour has to be cleared.
    EXPECT_EQ(d.cellColor(2, 2), platform::kGridWindow);
    EXPECT_EQ(d.cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(d.cellColor(5, 1), kLevelSkyBlue);
    EXPECT_EQ(d.cellColor(3, 2), kLevelRose);
    // The table computes as typed.
    LevellingHooks none;
    // The readings give the closure 1.5 + 10 - 1 - 10.6 = -0.1, half of which raises the
    // instrument height to 11.55, so Đ1 gets 11.55 - 1.2 = 10.350.
    TinhDCCT(d, dir.filePath(QStringLiteral("ct.prn")), none);
    EXPECT_EQ(d.cell(5, 2), QStringLiteral("10.350"));

    GridModel g(8, 2);
    ASSERT_TRUE(LoadFileXLS(g, dir.filePath(QStringLiteral("tq.xls")), 4));
    // The sheet has nine columns; the last one, with the notes, is cut off.
    EXPECT_EQ(g.columnCount(), 8);
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Tên điểm"));
    // The sheet left this caption empty, so the text comes from the layout.
    EXPECT_EQ(g.cell(5, 0), QStringLiteral("Tên đoạn"));
    EXPECT_EQ(g.cell(4, 3), QStringLiteral("100.48"));
    EXPECT_EQ(g.cellColor(4, 3), kLevelSkyBlue);
    EXPECT_EQ(g.cellColor(3, 2), kLevelRose);
    TinhDCTQ(g, dir.filePath(QStringLiteral("tq.prn")), none);
    // The sum of back minus fore is 0.2 + 0.3 = 0.5, and 100 + 0.5 - 100.48 = 0.020.
    EXPECT_EQ(g.cell(7, 3), QStringLiteral("Khép mốc (A - B): fh = 0.020"));
}

TEST(LevellingWorkbook, AFileThatIsNoWorkbookChangesNothing)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("table.xls"));
    writeText(text, "A       1500            10.000\r\n");
    GridModel g(7, 3);
    ShowDCCT(g);
    g.setCell(1, 1, QStringLiteral("K"));
    // A file that exists but cannot be read as a workbook raises a Failure naming it. A missing
    // file, tried further down, only returns false. In both cases the grid must keep its content.
    try {
        LoadFileXLS(g, text, 3);
        ADD_FAILURE() << "a text file read as a workbook";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("table.xls"))) << f.message().toStdString();
    }
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("K"));
    // The row count is checked as well as the cell, because a load that resized the grid before
    // failing would otherwise go unnoticed.
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_FALSE(LoadFileXLS(g, dir.filePath(QStringLiteral("missing.xls")), 4));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("K"));
}
