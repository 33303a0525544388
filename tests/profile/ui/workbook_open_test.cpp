// Workbooks opened through the profile page's open commands, the file dialog
// answered by the test: the grids a user then sees, and the stakes found
// nowhere said once in the input-error window.
#include "profile_page_fixture.h"

#include "ui_frame_profile_section.h"

#include "common/ui/code_editor.h"
#include "common/ui/log.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/xls/xls_workbook.h"

#include <QComboBox>
#include <QTabWidget>

using namespace profile;

namespace {

// Writes small .xls workbooks to disk, opens them through the page's own commands and checks the
// grids that result. workbook() saves a file in the fixture's folder, choose() sets the dialog's
// answer to its path and a filter, and only then may a test call Open or OpenTDTNDC, which takes
// that answer. The request the page made stays in asked, so its title can be checked afterwards.
// The log window is shared by the tests, so each teardown hides it.
struct WorkbookPage : profile_ui_test::ProfilePage {
    FileRequest asked;

    void TearDown() override
    {
        // Log may still be null when nothing was reported. A window left visible by one test would
        // fail the check in the height test that no errors are shown.
        if (Log)
            Log->hide();
        ProfilePage::TearDown();
    }

    // The dialog answers `path` with `filter`.
    void choose(const QString& path, int filter)
    {
        // path and filter are captured by value because the page calls this after choose() has
        // returned.
        page->fileDialog = [this, path, filter](const FileRequest& r, bool) {
            asked = r;
            return FileChoice{path, filter};
        };
    }
    QString workbook(const QString& name, const QString& sectionSheet, const std::vector<QStringList>& sections)
    {
        platform::xls::Writer w;
        // Stakes K1, TD2 and K3 take profile rows 1, 2 and 3. Rows may differ in length: TD2 stops
        // after its height and has no offset or description.
        w.addSheet({QStringLiteral("Trắc dọc"),
                    {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"},
                     {"1", "K1", "100", "11", "0.5", "ruộng *"},
                     {"2", "TD2", "150", "12"},
                     {"3", "K3", "200", "12.5"}}});
        w.addSheet({QStringLiteral("Đường cong"), {{"TT"}, {"1", "P", "150", "30", "15", "20", "150", "40", ""},
                                                  {"2", "T", "900", "45", "0", "0", "200", "0", "Đ9"}}});
        w.addSheet({sectionSheet, sections});
        const QString path = dir.filePath(name);
        EXPECT_TRUE(w.save(path));
        return path;
    }
};

} // namespace

TEST_F(WorkbookPage, MeasuredWorkbookOpensInItsLayout)
{
    // Under a stake name, the lone 1.45 goes to column 4 of the first reading, and the 1.6 that
    // ends the reading at 5 goes to column 4 of the next one, at 8. The empty row after them
    // switches to the right side, so 3 / 1.1 lands in the right grid.
    const QString path = workbook(QStringLiteral("road.xls"), QStringLiteral("Trắc ngang (DC3)"),
                                  {{}, {"", "K1"}, {"", "1.45"}, {"", "5", "1.2", "", "taluy", "", "1.6"}, {"", "8", "1.5"},
                                   {}, {"", "3", "1.1"}, {"", "K9"}, {"", "1", "1"}});
    choose(path, 3);
    page->Open();
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp"));
    const ProfileDocument& d = page->document();
    EXPECT_EQ(page->form().sComboBox1->currentIndex(), 2);
    EXPECT_EQ(page->tabs()->tabText(3), QStringLiteral("Định dạng trắc ngang (K/C dồn, số đọc mia)"));
    // Neither name is that of the workbook: both keep its base name and folder and change only the
    // extension.
    EXPECT_EQ(page->FileName, dir.filePath(QStringLiteral("road.dcx3")));
    EXPECT_EQ(d.FileNameDCF, dir.filePath(QStringLiteral("road.dcfx")));
    const platform::GridModel& g = page->GridTracdoc->grid();
    EXPECT_EQ(g.cell(kColTen, 1), QStringLiteral("K1"));
    EXPECT_EQ(g.cell(kColOff, 1), QStringLiteral("0.5"));
    // The sheet has "ruộng *"; the blank and the star at the end do not reach the grid.
    EXPECT_EQ(g.cell(kColDesp, 1), QStringLiteral("ruộng"));
    EXPECT_EQ(g.cell(kColDi, 2), QStringLiteral("DD2"));
    EXPECT_EQ(g.cell(kColBK, 2), QStringLiteral("150"));
    EXPECT_TRUE(page->form().GroupBYTC->isVisible());
    EXPECT_EQ(page->GridBYTC->grid().cell(8, 1), QStringLiteral("Đ9"));
    // The first stake's measured rows in front.
    EXPECT_TRUE(page->form().StackTNT->currentIndex() == 1);
    const platform::GridModel& left = page->TNTCGrid->grid();
    EXPECT_EQ(left.columnCount(), 7);
    EXPECT_EQ(left.rowCells(1), (QStringList{"1", "5", "1.2", "", "1.45", "taluy", ""}));
    EXPECT_EQ(left.cell(4, 2), QStringLiteral("1.6"));
    EXPECT_EQ(page->TNPCGrid->grid().cell(1, 1), QStringLiteral("3"));
    // K9 is no stake of the profile: said once, as messages.
    ASSERT_NE(Log, nullptr);
    EXPECT_TRUE(Log->isVisible());
    const QString said = Log->Editor->toPlainText();
    EXPECT_TRUE(said.contains(QStringLiteral("Tên cọc trắc ngang K9, không có trong trắc dọc"))) << said.toStdString();
    // Counting the common start of the message also catches a second complaint about any other
    // stake.
    EXPECT_EQ(said.count(QStringLiteral("Tên cọc trắc ngang")), 1);
    EXPECT_FALSE(page->document().Modified);
}

TEST_F(WorkbookPage, HeightWorkbookOpensFromTheHeightCommand)
{
    // Only TD2 has a section: one left point, the separating empty row, then one right point.
    const QString path = workbook(QStringLiteral("cao.xls"), QStringLiteral("Trắc ngang"),
                                  {{}, {"", "TD2"}, {"", "2", "11.8", "bờ"}, {}, {"", "4", "12.2"}});
    choose(path, 3);
    page->OpenTDTNDC();
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp trắc dọc trắc ngang độ cao"));
    const ProfileDocument& d = page->document();
    EXPECT_EQ(d.settings.RadioGSLTN, 0);
    EXPECT_TRUE(page->form().RadioGSLTNItem0->isChecked());
    EXPECT_EQ(page->FileName, dir.filePath(QStringLiteral("cao.dcfx")));
    EXPECT_TRUE(d.ListTDTN[2].CheckTN);
    // The section grids show the current stake, so row 2, TD2, must be selected before they are
    // read.
    page->GridTracdoc->setCurrentCell(1, 2);
    EXPECT_EQ(page->TNTGrid->grid().rowCells(1), (QStringList{"1", "2", "11.8", "bờ"}));
    EXPECT_EQ(page->TNPGrid->grid().cell(2, 1), QStringLiteral("12.2"));
    EXPECT_FALSE(Log && Log->isVisible());
}
