// The coordinate page's project and field files as the page uses them: a
// dropped field file, a field file that cannot be read, the apex project's
// header fields, and the instrument export form on the ribbon.
#include "coordinates/ui/frame_coordinate.h"

#include "common/input_error_window.h"
#include "coordinates/file_table.h"
#include "coordinates/ui/form_xyh_to_toandac.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The constructor puts this object in place as the input error window and the destructor puts the
// previous one back, so a test catches a reported line only while the object is in scope. The line
// stays 0 until a file is shown.
struct ErrorWindow : platform::InputErrorWindow {
    ErrorWindow() { previous = installInputErrorWindow(this); }
    ~ErrorWindow() override { installInputErrorWindow(previous); }
    void showFileAtLine(const QString&, int l, const QString&, bool) override { line = l; }
    void addMessages(const QStringList&) override {}
    void showMessages(const QStringList&) override {}
    int line = 0;
    platform::InputErrorWindow* previous = nullptr;
};

// Each test gets its own main window with its settings in a temporary folder. TearDown destroys
// the window while the folder and the scripted dialogs still exist; page is a borrowed pointer and
// must not be used after that.
struct CoordinateFilesPage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameCoordinate* page = nullptr;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageCoordinate);
        page = CoordinateFrame();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { window.reset(); }
    QString write(const char* name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
};

// The station STN1 stands at 1000.000, 2000.000 and takes its direction from STN2 at 1100.000,
// 2000.000. Point 1001 is read at 90 degrees from there with a level sight of 100.000, so it comes
// out at 1000.000 and 2000 + 100 = 2100.000, the values the test expects after the run.
const QByteArray kGsi = "*110001+000000000000STN2 81...0+0000000002000000 82...0+0000000001100000 83...0+0000000000010000\r\n"
                        "*110002+000000000000STN1 84...0+0000000002000000 85...0+0000000001000000 86...0+0000000000010000 88...0+0000000000001500\r\n"
                        "*110003+0000000000001001 21.324+0000000009000000 22.324+0000000009000000 31...0+0000000000100000 87...0+0000000000001500\r\n";

} // namespace

TEST_F(CoordinateFilesPage, ADroppedGsiFileFillsTheGridsAndABadOneLeavesThePageAsItWas)
{
    page->LoadToadoAll(write("d.gsi", kGsi), QStringLiteral(".gsi"));
    EXPECT_EQ(page->Gridtoadogoc2.cell(1, 1), QStringLiteral("STN2"));
    EXPECT_EQ(page->Gridtridotd.cell(2, 1), QStringLiteral("STN1"));
    EXPECT_EQ(page->Gridtridotd.cell(1, 2), QStringLiteral("1001"));
    // The field file does not become the project file: the page goes on under the same base name
    // with .slk.
    EXPECT_EQ(page->FileName, dir.filePath(QStringLiteral("d.slk")));
    page->Run();
    EXPECT_EQ(page->Gridtridotd.cell(7, 2), QStringLiteral("1000.000"));
    EXPECT_EQ(page->Gridtridotd.cell(8, 2), QStringLiteral("2100.000"));

    ErrorWindow w;
    QByteArray cut = kGsi;
    cut.chop(20);
    const QString before = page->FileName;
    // The guard turns the failed load into a result that can be compared. The old name and
    // readings must survive it, and no c.slk may be left behind.
    EXPECT_EQ(platform::runGuarded(QStringLiteral("BRELKO"), [&] { page->LoadToadoAll(write("c.gsi", cut), QStringLiteral(".gsi")); }),
              platform::GuardResult::Aborted);
    EXPECT_EQ(w.line, 3);
    EXPECT_EQ(page->FileName, before);
    EXPECT_EQ(page->Gridtridotd.cell(1, 2), QStringLiteral("1001"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.slk"))));
}

TEST_F(CoordinateFilesPage, TheApexProjectsHeaderTravelsWithItsFile)
{
    window->commandTable().run(QStringLiteral("TD2"));
    page->findChild<QLineEdit*>(QStringLiteral("Edit47"))->setText(QStringLiteral("Tuyến đường A"));
    page->findChild<QLineEdit*>(QStringLiteral("Edit49"))->setText(QStringLiteral("25"));
    page->Gridtoadod.setCell(1, 1, QStringLiteral("A"));
    page->Gridtoadod.setCell(2, 1, QStringLiteral("1000"));
    page->Gridtoadod.setCell(3, 1, QStringLiteral("2000"));
    const QString tdd = dir.filePath(QStringLiteral("r.tdd"));
    // The call hands over just the two grids and the path, yet the header fields must reach the
    // file as well.
    coordinates::coordinateFiles().SaveFiletoadodinh(page->Gridtoadod, page->GridLTDB, tdd);
    // Once emptied, the field can show its text again only if the load brings it back from the
    // file.
    page->findChild<QLineEdit*>(QStringLiteral("Edit47"))->clear();
    page->Gridtoadod.setModified(false);
    page->LoadToadoAll(tdd, QStringLiteral(".tdd"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("Edit47"))->text(), QStringLiteral("Tuyến đường A"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("Edit49"))->text(), QStringLiteral("25"));
    EXPECT_EQ(page->Gridtoadod.cell(1, 1), QStringLiteral("A"));
}

TEST_F(CoordinateFilesPage, TheRibbonsExportCommandsShowTheFormWhichWritesTheFile)
{
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("M1")));
    ASSERT_NE(FXYHtoToandac, nullptr);
    EXPECT_TRUE(FXYHtoToandac->isVisible());
    EXPECT_EQ(InstrumentExportKind, 1);
    EXPECT_EQ(FXYHtoToandac->windowTitle(), QStringLiteral("Đặt thông số"));
    const QString xyz = write("p.xyz", "S 1000 2000 10 *\r\nB 1100 2000 10 *\r\nS B 1.5\r\nP 1000 2100 12.2 NHA\r\n");
    // Stands in for the file picker, which would otherwise wait for a user.
    FXYHtoToandac->choosePointFile = [&] { return xyz; };
    // Declines the offer to open the result, so the test ends with the written file.
    dialogs.queue(platform::DialogAnswer::Cancel);
    FXYHtoToandac->sButton1Click();
    EXPECT_FALSE(FXYHtoToandac->isVisible());
    // The output takes the folder and base name of the input: p.xyz gives p.sdr.
    QFile f(dir.filePath(QStringLiteral("p.sdr")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readLine().startsWith("00NMSDR33 V04-04.02"));
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Tạo file máy toàn đạc điện tử SOKKIA đã xong \"Mở xem kết quả\""));
}
