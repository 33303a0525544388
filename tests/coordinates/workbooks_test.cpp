/*
 * Checks how workbooks are turned into projects and back. Most tests write a small workbook into a
 * temporary folder, load it through a page made of bare grid models, and compare the chosen kind,
 * the derived file names, the grids and the shared stake lists. Saved workbooks are read back by
 * an outside Python reader. The stake and curve lists are global, so every page resets them when
 * it is built.
 */
#include "coordinates/workbooks.h"

#include "coordinate_test_util.h"
#include "coordinates/file_table.h"
#include "coordinates/side_settings.h"
#include "platform/core/errors.h"
#include "platform/xls/xls_workbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace coordinates;
using platform::GridModel;
using platform::xls::Sheet;

namespace {

// Stands in for the coordinate page without any window. WorkbookPage holds only pointers to these
// members and callbacks that capture this, so a Page must stay where it was built: a copy would
// still refer to the first one. The models are declared before grids, which is built on them.
struct Page {
    GridModel known{6, 20}, obs{11, 20}, apexes{6, 20}, special{4, 20}, other{6, 28};
    GridModel stakes{9, 30}, left{4, 20}, right{4, 20};
    TStakeGrids grids{stakes, left, right};
    QString FileName, FileNameTDD, FileNameK, FileNameTDTN;
    ProjectKind kind = ProjectKind::StaffPoints;
    int news = 0;
    WorkbookPage page;

    Page()
    {
        // Clears what an earlier test left in the shared page state, before the grids below fill
        // it anew.
        resetCoordinatePage();
        for (GridModel* g : {&left, &right})
            g->setRowCells(0, {"TT", "K/cách", "Độ cao", "Mô tả"});
        SetSectionStakeColumns(stakes);
        grids.NewTDO();
        page.Gridtoadogoc2 = &known;
        page.Gridtridotd = &obs;
        page.Gridtoadod = &apexes;
        page.GridLTDB = &special;
        page.GridKhac = &other;
        page.stakes = &grids;
        page.FileName = &FileName;
        page.FileNameTDD = &FileNameTDD;
        page.FileNameK = &FileNameK;
        page.FileNameTDTN = &FileNameTDTN;
        page.kind = [this] { return kind; };
        // The news counter lets a test prove that a failed load never got as far as starting a new
        // project.
        page.startNew = [this](ProjectKind k) {
            kind = k;
            ++news;
            grids.kind = k;
            grids.NewTDO();
        };
        page.loadIni = [this](const QString& ini) {
            SideSettings s;
            ColumnRoles roles;
            const bool ok = LoadIniF(ini, s, roles);
            kind = ProjectKind(s.kind);
            return ok;
        };
        // Only the kind is taken from the page; the other settings are written with their
        // defaults.
        page.saveIni = [this](const QString& ini) {
            SideSettings s;
            s.kind = int(kind);
            SaveIniF(ini, s, QString());
        };
    }
};

// A failed ASSERT returns from this helper alone, so the caller goes on to its own checks.
void writeWorkbook(const QString& path, const std::vector<Sheet>& sheets)
{
    platform::xls::Writer w;
    for (const Sheet& s : sheets)
        ASSERT_TRUE(w.addSheet(s));
    ASSERT_TRUE(w.save(path));
}

// The sheets of a workbook as xlrd reads them.
QJsonArray xlrdSheets(const QString& path)
{
    // If the reader cannot run or prints no valid JSON, the result is an empty array, which the
    // callers catch by checking the number of sheets.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QString(BRELKO_SOURCE_DIR) + "/tests/platform/xls/read_xls.py", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The K2 row is shorter than the header, so loading must cope with missing trailing cells.
const Sheet stakeTable{"Trắc dọc",
                       {{"TT", "Tên cọc", "Lý trình", "Độ cao", "K/c trái", "K/c phải", "Mô tả"},
                        {"1", "K1", "100", "5.1", "3", "4", "cống"},
                        {"2", "K2", "150", "5.2"}}};
// The curve's 149.996 is 0.004 off K2's 150 in the stake table, so it is matched to a stake only
// if near values count as equal.
const Sheet curveTable{"Đường cong", {{"TT", "Loại", "Lý trình"}, {"1", "P", "149.996", "30", "15", "20", "150", "40", "Đ3"}}};

} // namespace

// The sheet name alone does not decide everything: Trắc dọc means two-side stakes in a workbook of
// two sheets and section stakes in one of three.
TEST(Workbooks, FirstSheetNamesTheKind)
{
    const struct {
        QString name;
        int sheets;
        ProjectKind kind;
    } cases[] = {{"Bảng tọa độ gốc", 2, ProjectKind::StaffPoints}, {"Bảng tọa độ đỉnh", 2, ProjectKind::Apexes},
                 {"Bảng tọa độ vuông góc", 1, ProjectKind::Polar},  {"Bảng số liệu góc cạnh", 1, ProjectKind::Traverse},
                 {"Trắc dọc", 2, ProjectKind::TwoSideStakes},       {"Trắc dọc", 3, ProjectKind::SectionStakes}};
    for (const auto& c : cases) {
        ProjectKind k = ProjectKind::StaffPoints;
        EXPECT_TRUE(KindOfFirstSheet(c.name, c.sheets, &k));
        EXPECT_EQ(k, c.kind) << c.name.toStdString();
    }
    // An unknown name returns false and must leave the caller's kind as it was, here Polar.
    ProjectKind k = ProjectKind::Polar;
    EXPECT_FALSE(KindOfFirstSheet("Sheet1", 1, &k));
    EXPECT_EQ(k, ProjectKind::Polar);
}

TEST(Workbooks, TwoSheetProfileOpensAsBothSideStakes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tuyen.xls");
    writeWorkbook(path, {stakeTable, curveTable});
    Page p;
    LoadFileXLS(p.page, path);
    EXPECT_EQ(p.kind, ProjectKind::TwoSideStakes);
    // The project file name is the workbook's path with the extension of the detected kind.
    EXPECT_EQ(p.FileNameTDTN, dir.filePath("tuyen.opex"));
    ASSERT_EQ(p.stakes.columnCount(), 11);
    // Sheet columns 5, 6 and 7 counted from one, the two widths and the description, land in grid
    // columns 8, 9 and 10. The columns between hold the curve values.
    EXPECT_EQ(p.stakes.cell(8, 1), "3");
    EXPECT_EQ(p.stakes.cell(9, 1), "4");
    EXPECT_EQ(p.stakes.cell(10, 1), "cống");
    EXPECT_EQ(p.stakes.cell(7, 2), "Đ3"); // the curve on K2
    EXPECT_EQ(StakeSectionList()[2].Ten, "K2");
    // The curve has been written into K2's row, so the separate curve list stays empty.
    EXPECT_TRUE(StakeCurveList().empty());
    EXPECT_EQ(p.left.cell(1, 1), "");
    EXPECT_EQ(p.left.cell(1, 0), "K/cách");
}

TEST(Workbooks, ThreeSheetProfileFillsTheCrossSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tn.xls");
    // The second row names the stake the section belongs to. Rows up to the empty one go to its
    // left side, those after it to its right side.
    const Sheet sections{"Trắc ngang", {{"TT", "K/c", "Độ cao"}, {"", "K2"}, {"", "1.45"}, {"", "2", "5.0"}, {}, {"", "3", "5.4"}}};
    writeWorkbook(path, {stakeTable, curveTable, sections});
    Page p;
    LoadFileXLS(p.page, path);
    EXPECT_EQ(p.kind, ProjectKind::SectionStakes);
    EXPECT_EQ(p.FileNameTDTN, dir.filePath("tn.dcfx"));
    EXPECT_EQ(p.stakes.cell(8, 1), "4"); // column 5 of the older table is the description; 4 is not kept
    EXPECT_EQ(p.stakes.cell(1, 2), "K2");
    const TTDOTN& k2 = StakeSectionList()[2];
    // The leading 1 is the entry number, which the sheet does not have. The 1.45 row is not taken
    // as an entry, so 2 and 5.0 come first.
    EXPECT_EQ(RowTextCells(k2.LIT[1]).mid(0, 3), (QStringList{"1", "2", "5.0"}));
    EXPECT_EQ(RowTextCells(k2.LIP[1]).mid(0, 3), (QStringList{"1", "3", "5.4"}));
    EXPECT_EQ(p.stakes.row(), 1);
}

// A load must be all or nothing: with one unreadable cell in the second sheet, neither the grids
// nor the shared lists may change, although the first sheet is good.
TEST(Workbooks, BadCurveCellLeavesThePageAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hong.xls");
    // The cell 12a is at row 1, column 5 counted from zero, with the header as row 0; the error
    // message must give the same numbers.
    const Sheet bad{"Đường cong", {{"TT"}, {"1", "T", "150", "30", "15", "12a", "150", "40", "Đ3"}}};
    writeWorkbook(path, {stakeTable, bad});
    Page p;
    p.known.setCell(1, 1, "K9");
    p.stakes.setCell(1, 1, "giữ");
    // Writing the cell changes only the grid, so the name is copied into the stake's record as
    // well. With one curve added to the list next, a partial load would show in either place.
    p.grids.RefreshStakeFromRow(1);
    StakeCurveList() = TCurveList(1, TAddC{});
    try {
        LoadFileXLS(p.page, path);
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains("dòng 1 cột 5")) << f.message().toStdString();
    }
    EXPECT_EQ(p.news, 0);
    EXPECT_EQ(p.kind, ProjectKind::StaffPoints);
    EXPECT_EQ(p.known.cell(1, 1), "K9");
    EXPECT_EQ(p.stakes.cell(1, 1), "giữ");
    EXPECT_EQ(p.stakes.columnCount(), 9);
    EXPECT_EQ(StakeSectionList()[1].Ten, "giữ");
    EXPECT_EQ(StakeSectionList().size(), 30u);
    EXPECT_EQ(StakeCurveList().size(), 1u);
}

// By sheet name and count this workbook would be two-side stakes. The settings file with the same
// base name says Apexes, and that must win.
TEST(Workbooks, SideSettingsChooseTheKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dinh.xls");
    writeWorkbook(path, {{"Trắc dọc", {{"TT", "Tên đỉnh"}, {"1", "Đ1", "100", "200"}}}, {"Hai", {{"x"}}}});
    SideSettings s;
    s.kind = int(ProjectKind::Apexes);
    SaveIniF(dir.filePath("dinh.ini"), s, QString());
    Page p;
    LoadFileXLS(p.page, path);
    EXPECT_EQ(p.kind, ProjectKind::Apexes);
    EXPECT_EQ(p.FileNameTDD, dir.filePath("dinh.tdd"));
    EXPECT_EQ(p.apexes.cell(1, 1), "Đ1");
    // The second sheet goes into the special table cell for cell, its header row included.
    EXPECT_EQ(p.special.cell(0, 0), "x");
}

TEST(Workbooks, ApexSaveWritesBothTablesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dinh.xls");
    Page p;
    p.kind = ProjectKind::Apexes;
    p.apexes.setRowCells(0, {"TT", "Tên đỉnh", "X", "Y"});
    p.apexes.setRowCells(1, {"1", "Đ1", "2100000.5", "500000"});
    p.special.setRowCells(1, {"1", "Cầu Rạch Miễu", "1250.5"});
    SaveFileXLS(p.page, path);
    const QJsonArray sheets = xlrdSheets(path);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Bảng tọa độ đỉnh");
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Bảng lý trình đặc biệt");
    // Row 0 is the header, so index 1 is the first data row.
    const QJsonArray row = sheets[0].toObject()["rows"].toArray()[1].toArray();
    EXPECT_EQ(row[1].toString(), "Đ1");
    EXPECT_EQ(row[2].toString(), "2100000.5");
    EXPECT_EQ(sheets[1].toObject()["rows"].toArray()[1].toArray()[1].toString(), "Cầu Rạch Miễu");
    // Saving also writes the settings file beside the workbook, which is what lets a later load
    // pick the kind.
    EXPECT_TRUE(QFile::exists(dir.filePath("dinh.ini")));

    // A save the format cannot hold fails and keeps the old workbook.
    const QByteArray before = [&] {
        // The file is closed when the lambda returns, so it is not held open during the save that
        // follows.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // An xls sheet holds at most 65536 rows, so 70000 cannot be written. The byte comparison
    // afterwards shows that the file on disk was not touched.
    p.special.setRowCount(70000);
    EXPECT_THROW(SaveFileXLS(p.page, path), platform::Failure);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Stake projects are not saved as workbooks.
    p.kind = ProjectKind::SectionStakes;
    // The refusal has to come before anything is created, so no file may be left behind.
    EXPECT_THROW(SaveFileXLS(p.page, dir.filePath("tn.xls")), platform::Failure);
    EXPECT_FALSE(QFile::exists(dir.filePath("tn.xls")));
}

TEST(Workbooks, CalcWorkbookOfStaffPointsImportsWithStations)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mia.xls");
    // The load derives its project file name from the workbook's path, so the fixture is copied to
    // keep that name inside the temporary folder.
    ASSERT_TRUE(QFile::copy(testing_support::fixture("coordinates/staff_calc.xls"), path));
    Page p;
    // Starting from another kind shows that StaffPoints comes from the workbook and not from the
    // page's default.
    p.kind = ProjectKind::Apexes;
    LoadFileXLS(p.page, path);
    EXPECT_EQ(p.kind, ProjectKind::StaffPoints);
    EXPECT_EQ(p.known.cell(1, 2), "K2");
    EXPECT_EQ(p.known.cell(4, 1), "10.5");
    // Seven columns: the first layout; the station row moved left and painted.
    EXPECT_EQ(pageValues().caption, layoutCaption(ObservationLayout::DH1));
    EXPECT_EQ(p.FileName, dir.filePath("mia.sla"));
    EXPECT_EQ(p.obs.columnCount(), 7);
    EXPECT_EQ(p.obs.cell(1, 1), "K1");
    EXPECT_EQ(p.obs.cell(2, 1), "K2");
    EXPECT_EQ(p.obs.cell(3, 1), "1.45");
    EXPECT_EQ(p.obs.cell(4, 1), "");
    // Row 1 is a station row and gets its own colour; row 2 is an ordinary observation and keeps
    // the window colour.
    EXPECT_NE(p.obs.cellColor(1, 1), platform::kGridWindow);
    EXPECT_EQ(p.obs.cellColor(1, 2), platform::kGridWindow);
    EXPECT_EQ(p.obs.cell(6, 2), "nhà");
}

// Observation rows move one column right to make room for a running number, so nhà goes from
// column 5 to 6. With six columns there is no column 6, and the grid must widen to seven first or
// the value is lost.
TEST(Workbooks, SixColumnSheetKeepsItsLastValueWhenShifted)
{
    GridModel g(6, 3);
    // A station row is known by its empty leading cells; it moves left instead, and its old place
    // in column 4 must end up empty.
    g.setRowCells(1, {"", "", "K1", "K2", "x", ""});
    g.setRowCells(2, {"", "P1", "1.5", "100", "900000", "nhà"});
    NormalizeObservationSheet(g);
    EXPECT_EQ(g.cell(4, 1), "");
    ASSERT_EQ(g.columnCount(), 7);
    EXPECT_EQ(g.rowCells(2), (QStringList{"", "1", "P1", "1.5", "100", "900000", "nhà"}));
}
