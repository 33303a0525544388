// The main window driven as a user would: start-up from brelko.ini, pages and
// their tabs, files routed to fake page readers, the close questions, and
// the hand-off of a drawing to the companion.

#include "shell/auto_forms.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include "shell/form_wait.h"
#include "shell/core/shell_rules.h"
#include "shell/main_form.h"
#include "shell/services/companion_handoff.h"
#include "shell/services/document_commands.h"
#include "shell/services/file_readers.h"
#include "shell/services/page_frames.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/run_keys.h"
#include "shell/services/run_status.h"
#include "shell/services/timer_duties.h"
#include "shell/services/tab_creators.h"

#include "common/ui/log.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/point_actions.h"
#include "drawing/ui/point_forms.h"
#include "shell/editor/editor_commands.h"
#include "shell/editor/frame_editors.h"
#include "shell/editor/printer_choice.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"

#include <QScreen>
#include <QApplication>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include "platform/core/shell_ops.h"
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTabBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTemporaryDir>
#include "shell/core/instance_slot.h"

#include <QLockFile>
#include <cmath>
#include <gtest/gtest.h>

using platform::DialogAnswer;
using shell::FileReader;

namespace {

// A page that asks its save question like the real ones and counts its runs.
class FakePage : public TWorkFrame {
public:
    // The base class gets the name and the name plus ".doc", so page 5 gives the title
    // "FrameCoordinate.doc - BRELKO". The log is borrowed from the fixture and must outlive the
    // page.
    FakePage(const QString& name, QStringList* log) : TWorkFrame(name, name + QStringLiteral(".doc")), log_(log) {}
    // Makes the next close question throw instead of asking. It stays set until the test clears
    // it.
    bool failSave = false;
    int runs = 0;
    void CheckFileSaveClose() override
    {
        // The name is logged before anything can fail or be cancelled, so the log shows which
        // pages were reached, not which ones agreed to close.
        log_->push_back(objectName());
        if (failSave)
            platform::fail(QStringLiteral("Không ghi được tệp ") + objectName());
        // Yes and No both simply return, and nothing is saved here. Cancel leaves through
        // abandon(), which is what stops the closing.
        if (platform::askQuestion(objectName(), QStringLiteral("Ghi lại dữ liệu?"), platform::DialogButtons::YesNoCancel)
            == DialogAnswer::Cancel)
            platform::abandon();
    }
    void Run() override { ++runs; }
    void Save() override { log_->push_back(objectName() + QStringLiteral(" Save")); }

private:
    QStringList* log_;
};

// ASSERT_TRUE in a helper returns from the helper alone, so the calling test goes on after a
// failed open, with the failure recorded. An existing file is replaced, not appended to.
void writeFile(const QString& path, const QByteArray& bytes = "x\r\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test makes its own window as a local, so the window is destroyed before these members. That
// order matters because the page makers, the splash callback and the fake readers hold pointers
// into the fixture.
struct ShellTest : ::testing::Test {
    QTemporaryDir dir;
    // Answers are queued before the action that asks and are used up in order. The dialogs that
    // were shown can be read back through asked().
    platform::ScriptedDialogs dialogs;
    // Filled by the fake pages, both by their close questions and by Save, which adds " Save" to
    // the name.
    QStringList asked;
    QStringList readerCalls;
    std::vector<int> splash;

    QString ini() const { return dir.filePath(QStringLiteral("brelko.ini")); }

    // Builds start-up options on this test's own settings file. With fakePages false the page
    // table keeps its real frame makers, for tests that look at real pages or at the splash steps.
    TMainFormOptions options(bool fakePages = true)
    {
        TMainFormOptions o;
        o.settingsFile = ini();
        o.loading = [this](int p) { splash.push_back(p); };
        // The program's pages, with fake frames on pages 3 to 8.
        if (fakePages)
            for (shell::PageRow& row : o.pages)
                if (row.frame && row.page <= 8)
                    row.createFrame = [this, name = row.frameName](QWidget*) -> TWorkFrame* {
                        // The name is captured by value, since the row belongs to the local
                        // options object and a reference to it would not outlast this function.
                        // The log is reached through the fixture.
                        return new FakePage(name, &asked);
                    };
        return o;
    }

    // Puts recorders in place of the given readers. The registry is shared by the whole process,
    // so TearDown has to take them out again.
    void fakeReaders(std::initializer_list<FileReader> readers)
    {
        for (FileReader r : readers)
            shell::registerFileReader(r, [this, r](const QString& path, const QString& ext) {
                // One entry reads like "TFrameAPNET::LoadFile X.mb .MB": reader, file name without
                // folder, and the extension just as the dispatcher passed it. The three-argument
                // arg() fills all places in one pass, so a percent sign in a file name does no
                // harm.
                readerCalls << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(shell::fileReaderName(r)),
                                                              QFileInfo(path).fileName(), ext);
            });
    }

    void TearDown() override
    {
        // Walks the enum by number, from APNET_LoadFile up to but not including Log_LoadFromFile,
        // so a new reader must lie in that range to be cleaned up. The two left registered are
        // ones these tests do not replace.
        for (int r = int(FileReader::APNET_LoadFile); r < int(FileReader::Log_LoadFromFile); ++r)
            if (FileReader(r) != FileReader::Editors_OPenFileName)
                shell::unregisterFileReader(FileReader(r));
        // Both hooks are global and the tests' lambdas refer to their own locals, so leaving them
        // set would hand the next test dangling references.
        shell::setProgramStarter({});
        shell::setDrawingChooser({});
    }
};

} // namespace

// Runs two windows in turn on one settings file: the first restores written values and changes
// them, the second must come up with the changes.
TEST_F(ShellTest, StartUpRestoresAndCloseWritesPlacementAndPage)
{
    // SkinName is a key the test never changes through the window. It is there to show that
    // closing keeps entries it does not rewrite.
    writeFile(ini(), "[brelko]\r\nWidth=1400\r\nHeight=800\r\nsPageControl1=5\r\nTop=40\r\nLeft=30\r\nSkinName=Keep\r\n");
    {
        // The inner block destroys the first window before the file is read and before a second
        // window takes over the global frame pointers.
        TMainForm w(options());
        w.show();
        EXPECT_EQ(w.activePage(), 5);
        // The stored place and size, fitted to the screen the tests run on.
        const QRect fitted = shell::fitToScreen(QRect(30, 40, 1400, 800), w.screen()->availableGeometry());
        EXPECT_EQ(w.size(), fitted.size());
        EXPECT_EQ(w.pos(), fitted.topLeft());
        EXPECT_TRUE(FrameCoordinate->isVisible());
        EXPECT_FALSE(FrameAPNET->isVisible());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("FrameCoordinate.doc - BRELKO"));
        w.setCurrentFileName(QString());   // a page without a document
        EXPECT_EQ(w.windowTitle(), QStringLiteral("BRELKO"));
        // The tab control is moved directly, as a click would do it, not through selectPage(). Tab
        // index and page number are the same, so index 4 shows FrameADNET.
        w.sPageControl1->setCurrentIndex(4);
        EXPECT_TRUE(FrameADNET->isVisible());
        w.resize(1500, 900);
        w.move(60, 70);
        // One answer for each of the six fake pages, which ask on every close whether or not
        // anything changed.
        for (int i = 0; i < 6; ++i)
            dialogs.queue(DialogAnswer::No);
        EXPECT_TRUE(w.close());
    }
    // A fresh reader is opened after the close, so these checks see what reached the disk.
    platform::IniFile written(ini());
    EXPECT_EQ(written.readString(QStringLiteral("brelko"), QStringLiteral("sPageControl1")), QStringLiteral("4"));
    EXPECT_EQ(written.readString(QStringLiteral("brelko"), QStringLiteral("Width")), QStringLiteral("1500"));
    EXPECT_EQ(written.readString(QStringLiteral("brelko"), QStringLiteral("Height")), QStringLiteral("900"));
    EXPECT_EQ(written.readString(QStringLiteral("brelko"), QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
    EXPECT_EQ(written.readString(QStringLiteral("brelko"), QStringLiteral("SkinName")), QStringLiteral("Keep"));

    TMainForm again(options());
    again.show();
    EXPECT_EQ(again.activePage(), 4);
    // The expectation goes through fitToScreen() because the test screen may be smaller than 1500
    // by 900; the raw numbers would hold only on a large one.
    const QRect fitted = shell::fitToScreen(QRect(60, 70, 1500, 900), again.screen()->availableGeometry());
    EXPECT_EQ(again.size(), fitted.size());
    EXPECT_EQ(again.pos(), fitted.topLeft());
    // The global pointers must now name the second window's frames, not the destroyed ones.
    EXPECT_EQ(FrameADNET, workFrameOfPage(4));
    EXPECT_EQ(again.pageControl()->count(), 11);
    EXPECT_EQ(again.pageControl()->tabText(3), QStringLiteral("Bình sai mặt bằng"));
}

// A second copy of the program opens a title bar lower and to the right of the
// first; the slot frees when a copy ends.
TEST_F(ShellTest, ASecondCopyOpensAsideFromTheFirst)
{
    QTemporaryDir slots;
    std::unique_ptr<QLockFile> first;
    // This lock is held to the end of the test and plays the first running copy. The window
    // started below therefore gets slot 1.
    ASSERT_EQ(shell::claimInstanceSlot(slots.path(), &first), 0);
    {
        // Claims slot 1 and gives it back at the end of the block. If it were not released, the
        // window would land in a later slot and its place would not match.
        std::unique_ptr<QLockFile> second;
        EXPECT_EQ(shell::claimInstanceSlot(slots.path(), &second), 1);
    }
    // A stored corner of 0,0 makes the shift readable straight from the position: slot 1 gives
    // 30,30 before fitting.
    writeFile(ini(), "[brelko]\r\nWidth=600\r\nHeight=600\r\nTop=0\r\nLeft=0\r\n");
    TMainFormOptions o = options();
    o.instanceFolder = slots.path();
    TMainForm w(o);
    w.show();
    const QRect fitted = shell::fitToScreen(QRect(QPoint(30, 30), w.size()), w.screen()->availableGeometry());
    EXPECT_EQ(w.pos(), fitted.topLeft());
    // On a very small screen, fitting could pull the expected place back to the corner, and the
    // check above would then pass with no shift at all. This one rules that out.
    EXPECT_NE(w.pos(), QPoint(0, 0));
    for (int i = 0; i < 6; ++i)
        dialogs.queue(DialogAnswer::No);
    EXPECT_TRUE(w.close());
}

// A place stored off the screen (a scale factor since changed, a screen since
// gone) comes back with the whole window on the screen.
TEST_F(ShellTest, AStoredPlaceOffTheScreenComesBackOnIt)
{
    // Both the negative corner and the large size have to be corrected: moving the window alone
    // would not bring it inside a screen smaller than 2100 by 1350.
    writeFile(ini(), "[brelko]\r\nWidth=2100\r\nHeight=1350\r\nTop=-93\r\nLeft=-206\r\n");
    TMainForm w(options());
    w.show();
    const QRect available = w.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(QRect(w.pos(), w.size()))) << w.pos().x() << "," << w.pos().y();
    EXPECT_LE(w.width(), available.width());
    for (int i = 0; i < 6; ++i)
        dialogs.queue(DialogAnswer::No);
    EXPECT_TRUE(w.close());
    // The corrected place is what gets stored, so the bad values do not come back at the next
    // start.
    platform::IniFile written(ini());
    EXPECT_GE(written.readString(QStringLiteral("brelko"), QStringLiteral("Top")).toInt(), available.top());
    EXPECT_GE(written.readString(QStringLiteral("brelko"), QStringLiteral("Left")).toInt(), available.left());
}

TEST_F(ShellTest, ThePrinterAndTheCalculatorUseTheWindowsSettingsFile)
{
    // The blanks around the path are deliberate: the program name must come back trimmed.
    writeFile(ini(), "[brelko]\r\nCalculator= /bin/true \r\n");
    TMainForm w(options());
    EXPECT_EQ(editor_commands::calculatorProgram(), QStringLiteral("/bin/true"));
    ASSERT_TRUE(editor_printing::setProgramPrinterName(editor_printing::pdfPrinterName()));
    // Read while the window is still open, so the printer name must be written when it is set, not
    // at closing.
    EXPECT_EQ(platform::IniFile(ini()).readString(QStringLiteral("brelko"), QStringLiteral("Printer")),
              editor_printing::pdfPrinterName());
}

TEST_F(ShellTest, StartUpDefaultsSplashAndForms)
{
    // Width is not a number and page 10 is one that start-up does not reopen, so both must fall
    // back, to 1270 and page 3. The window state is valid and must be kept.
    writeFile(ini(), "[brelko]\r\nWidth=abc\r\nsPageControl1=10\r\nWindowState=wsMaximized\r\n");
    TMainForm w(options(false));
    // Map and web pages start on the plane-network page.
    EXPECT_EQ(w.activePage(), 3);
    // The window is never shown here, so its width is still the normal one although the maximized
    // flag is set. On a screen 1024 wide the expected value is 1024.
    EXPECT_EQ(w.width(), std::min(1270, w.screen()->availableGeometry().width()));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // Progress may repeat a value but must never go back. The first step reported is 2 and the
    // last is 100.
    EXPECT_TRUE(std::is_sorted(splash.begin(), splash.end()));
    EXPECT_EQ(splash.front(), 2);
    EXPECT_EQ(splash.back(), 100);
    EXPECT_NE(std::find(splash.begin(), splash.end(), 74), splash.end());
    EXPECT_EQ(autoCreatedForms().size(), 69u);
    // The position is part of the check: a form added ahead of TLog moves it from index 56 and
    // changes the count above.
    EXPECT_STREQ(autoCreatedForms()[56].className, "TLog");
    ASSERT_NE(Log, nullptr);
    // The cast turns Log into its InputErrorWindow part, so that two pointers of the same type are
    // compared.
    EXPECT_EQ(inputErrorWindow(), static_cast<InputErrorWindow*>(Log));
    // The point tools' forms live under the main window from start-up on: a
    // region insertion finds its settings form without making one.
    for (QWidget* form : std::initializer_list<QWidget*>{FormAddPointAuto, FViewBlock, Form1, Form2, Form3, FormAdd}) {
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->parentWidget(), &w);
    }
    // The design width is 632 and follows the screen scale with rounding: a factor of 1.25 gives
    // 790.
    EXPECT_EQ(FormAddPointAuto->width(), int(std::lround(632 * ScreenScaleFactor)));
    // Pages not built yet show empty frames of their names.
    EXPECT_EQ(FrameAPNET->objectName(), QStringLiteral("FrameAPNET"));
    EXPECT_EQ(FrameAPNET->FileName, QStringLiteral("Binhsai.mb"));
    EXPECT_EQ(FrameWebBrows->objectName(), QStringLiteral("FrameWebBrows"));
}

TEST_F(ShellTest, CloseAsksPagesInOrderAndCancelKeepsTheWindowOpen)
{
    TMainForm w(options());
    w.show();
    // The drawing exists but has not been changed, so it must not ask. The six answers below go to
    // the six pages and none is missing.
    CreadFDrawMain();
    ASSERT_NE(DrawingFrameMain, nullptr);

    // All answer No: every page is asked once, in order, and the window closes.
    for (int i = 0; i < 6; ++i)
        dialogs.queue(DialogAnswer::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(asked, (QStringList{"FrameAPNET", "FrameADNET", "FrameCoordinate", "FrameProfileSection", "FrameGPS",
                                  "FFrameChangeCoordinate"}));
    EXPECT_EQ(dialogs.unexpected(), 0);

    // Cancel on the levelling page: the window stays and no later page is asked.
    w.show();
    asked.clear();
    // Forgets the earlier questions as well as unused answers, so the indexes used below count
    // from this attempt.
    dialogs.clear();
    dialogs.queue(DialogAnswer::No);
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(asked, (QStringList{"FrameAPNET", "FrameADNET"}));

    // A failed save is reported, the other pages are still asked, and the window stays.
    asked.clear();
    dialogs.clear();
    // The cast holds because options() put FakePage objects on these pages; with real pages it
    // would be invalid.
    static_cast<FakePage*>(FrameCoordinate)->failSave = true;
    // The third dialog is the error message of FrameCoordinate, which takes Ok instead of a
    // Yes/No/Cancel answer. That page throws before its own question, so index 2 is the message.
    for (int i = 0; i < 5; ++i)
        dialogs.queue(i == 2 ? DialogAnswer::Ok : DialogAnswer::No);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(asked.size(), 6);
    ASSERT_GE(dialogs.asked().size(), 3u);
    EXPECT_EQ(dialogs.asked()[2].text, QStringLiteral("Không ghi được tệp FrameCoordinate"));
    static_cast<FakePage*>(FrameCoordinate)->failSave = false;
}

TEST_F(ShellTest, CloseAsksTheDrawingThenTheReportThenTheConversionPage)
{
    TMainForm w(options());
    w.show();
    CreadFDrawMain();
    ASSERT_NE(DrawingFrameMain, nullptr);
    ASSERT_NE(EditorFrameMain, nullptr);
    // Adding an entity is what makes the drawing count as changed, so it joins the close
    // questions.
    DrawingFrameMain->document()->AddLine(0, 0, 0, 10, 10, 0);
    EditorFrameMain->document()->setPlainText(QStringLiteral("Báo cáo đã sửa"));
    EditorFrameMain->document()->setModified(true);

    // Every page answers No except the report, which answers Cancel.
    for (int i = 0; i < 6; ++i)
        dialogs.queue(DialogAnswer::No);
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.asked().size(), 7u);
    // Indexes 0 to 4 are the pages, 5 the drawing and 6 the report. Another page ahead of the
    // drawing would shift both.
    EXPECT_TRUE(dialogs.asked()[5].text.startsWith(QStringLiteral("Bản vẽ có thay đổi")));
    EXPECT_TRUE(dialogs.asked()[6].text.startsWith(QStringLiteral("Tệp tin soạn thảo có thay đổi")));
    // The conversion page, after the report, was not asked.
    EXPECT_FALSE(asked.contains(QStringLiteral("FFrameChangeCoordinate")));
    // Clears both flags so that no unsaved work is left when the window is destroyed.
    EditorFrameMain->document()->setModified(false);
    DrawingFrameMain->document()->setModified(false);
}

TEST_F(ShellTest, DispatcherCallsThePageReaders)
{
    TMainForm w(options());
    w.show();
    fakeReaders({FileReader::APNET_LoadFile, FileReader::APNET_LoadFilePickNet, FileReader::Coordinate_LoadToadoAll,
                 FileReader::ProfileSection_LoadFileByExt, FileReader::ChangeCoordinate_LoadFileToado});
    const QString mb = dir.filePath(QStringLiteral("X.mb"));
    const QString sl = dir.filePath(QStringLiteral("X.sl"));
    const QString dc12 = dir.filePath(QStringLiteral("X.dc12"));
    const QString xyh = dir.filePath(QStringLiteral("X.xyh"));
    for (const QString& f : {mb, sl, dc12, xyh})
        writeFile(f);

    // Starts away from page 3, so that the jump there must come from the dispatcher.
    w.selectPage(5);
    w.DispatchFile(mb);
    EXPECT_EQ(w.activePage(), 3);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("X.mb - BRELKO"));
    // The same .sl file goes to different readers depending on the active page, so the page is
    // chosen before each call.
    w.DispatchFile(sl); // on page 3: the foreign-format reader
    w.selectPage(5);
    w.DispatchFile(sl); // on page 5: the coordinate page
    EXPECT_EQ(w.activePage(), 5);
    w.selectPage(1);
    w.DispatchFile(xyh);
    EXPECT_EQ(w.activePage(), 6);
    EXPECT_EQ(readerCalls, (QStringList{"TFrameAPNET::LoadFile X.mb .MB", "TFrameAPNET::LoadFilePickNet X.sl .SL",
                                        "TFrameCoordinate::LoadToadoAll X.sl .SL",
                                        "TFFrameChangeCoordinate::LoadFileToado X.xyh .XYH"}));

    // Anything else opens as text in the input-error window, with its save hint.
    w.selectPage(1);
    w.DispatchFile(dc12);
    // Still four calls: the .dc12 file reached none of the page readers.
    EXPECT_EQ(readerCalls.size(), 4);
    ASSERT_NE(Log, nullptr);
    EXPECT_TRUE(Log->isVisible());
    EXPECT_EQ(Log->FileName, dc12);
    // The save button's hint belongs to the file being shown. Closing the window puts the usual
    // hint back, as checked below.
    EXPECT_EQ(Log->Save->toolTip(), QStringLiteral("Ghi dữ liệu"));
    EXPECT_EQ(w.activePage(), 1);
    Log->close();
    EXPECT_EQ(Log->Save->toolTip(), QStringLiteral("Ghi lại sửa chữa"));
}

TEST_F(ShellTest, CommandLineAndDropsTakeTheSameRoad)
{
    const QString folder = dir.filePath(QStringLiteral("My Data"));
    QDir().mkpath(folder);
    const QString mb = folder + QStringLiteral("/A.mb");
    writeFile(mb);
    TMainFormOptions o = options();
    // The path contains "My Data", so splitting gives at least two arguments, neither of which is
    // a file. Start-up has to join them again to find A.mb.
    o.arguments = mb.split(QLatin1Char(' ')); // unquoted, with a blank
    TMainForm w(o);
    // Registering after the window is built is still in time, because the command line is opened
    // on activation and not in the constructor.
    fakeReaders({FileReader::APNET_LoadFile});
    w.show();
    w.FormActivate();
    w.FormActivate(); // only the first activation opens it
    EXPECT_EQ(readerCalls, QStringList{"TFrameAPNET::LoadFile A.mb .MB"});
    EXPECT_FALSE(CommandLinePending);

    readerCalls.clear();
    const QString other = dir.filePath(QStringLiteral("B.mb"));
    writeFile(other);
    // Three paths are dropped but one is opened, the first, with its quotes removed. The other two
    // must leave no call behind.
    w.DropFiles({QLatin1Char('"') + other + QLatin1Char('"'), mb, mb});
    EXPECT_EQ(readerCalls, QStringList{"TFrameAPNET::LoadFile B.mb .MB"});
    w.DropFiles({dir.filePath(QStringLiteral("missing.mb"))});
    EXPECT_EQ(readerCalls.size(), 1);
}

TEST_F(ShellTest, ReportAndDrawingInFront)
{
    TMainForm w(options());
    w.show();
    w.selectPage(1);
    // At most one of the two active pointers is set: bringing a report to the front clears the
    // drawing, and the other way round. Both are null on a page's data tab.
    EXPECT_EQ(ActiveEditorFrame, EditorFrameMain);
    EXPECT_EQ(ActiveDrawingFrame, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Document.rtf - BRELKO"));

    w.selectPage(2);
    ASSERT_NE(DrawingFrameMain, nullptr);
    EXPECT_EQ(ActiveDrawingFrame, DrawingFrameMain);
    EXPECT_EQ(ActiveEditorFrame, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Drawing.dwg - BRELKO"));

    w.selectPage(3);
    EXPECT_EQ(ActiveEditorFrame, nullptr);
    // Creates the report and brings its tab to the front in one call, so no tab is selected here
    // by hand.
    CreadFrameEditorBSMB();
    ASSERT_NE(EditorFramePlaneNet, nullptr);
    EXPECT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    EXPECT_EQ(FrameAPNET->activeTabCaption(), QStringLiteral("Kết quả"));
    CreadFrameDrawBSMB();
    EXPECT_EQ(ActiveDrawingFrame, DrawingFramePlaneNet);
    EXPECT_EQ(ActiveEditorFrame, nullptr);
    // Back to the result tab: the page change finds the report again.
    FrameAPNET->selectTab(QStringLiteral("Kết quả"));
    // Works out the frame in front again from the tab now selected. The checks below rely on this
    // call after the tab was changed directly.
    w.ShowFrames();
    EXPECT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    EXPECT_EQ(ActiveDrawingFrame, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Document.rtf - BRELKO"));

    // The coordinate page's drawing tab before its drawing exists: nothing in front.
    w.selectPage(5);
    // Makes the tab without its drawing, a state in which the tab caption alone must not be taken
    // for a drawing in front.
    FrameCoordinate->ensureTab(QStringLiteral("Bản vẽ"));
    FrameCoordinate->selectTab(QStringLiteral("Bản vẽ"));
    w.ShowFrames();
    EXPECT_EQ(ActiveDrawingFrame, nullptr);
    EXPECT_EQ(ActiveEditorFrame, nullptr);
    CreadFrameDrawTD();
    EXPECT_EQ(ActiveDrawingFrame, DrawingFrameCoord);

    // The GNSS page's report is made with the page and is in front there.
    w.selectPage(8);
    EXPECT_EQ(ActiveEditorFrame, EditorFrameGNSS);
    // Tab creators of hidden pages that need their page showing do nothing.
    CreateFrameKQCTD();
    EXPECT_EQ(EditorFrameTransform, nullptr);
    w.selectPage(10);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BRELKO"));
}

TEST_F(ShellTest, EscOutsideTheDrawingClearsItsSelection)
{
    TMainForm w(options());
    w.show();
    w.selectPage(2);
    ASSERT_NE(DrawingFrameMain, nullptr);
    platform::cad::CadDocument* doc = DrawingFrameMain->document();
    const auto line = doc->AddLine(0, 0, 0, 10, 10, 0);
    // Where the focus may be when Esc is pressed: the page tabs, a ribbon button.
    QWidget* tabs = w.findChild<QTabBar*>();
    QWidget* button = nullptr;
    // Hidden or disabled buttons are passed over because they would not receive the key press. The
    // first suitable one will do, whichever it is.
    for (auto* b : w.findChildren<QToolButton*>())
        if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty()) {
            button = b;
            break;
        }
    for (QWidget* focus : {tabs, button}) {
        ASSERT_NE(focus, nullptr);
        // Selected again in each round, since the Esc of the round before has cleared it. The
        // count of 1 proves there is something to clear.
        doc->SelectEntity(line);
        ASSERT_EQ(doc->SelCount(), 1);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_EQ(doc->SelCount(), 0) << focus->metaObject()->className();
    }
    doc->setModified(false);
}

TEST_F(ShellTest, RunKeyStatusAndTimer)
{
    TMainForm w(options());
    w.show();
    // The run key acts on the active page alone: pages 3 and 7 run once each and page 4, never
    // selected, stays at 0.
    w.selectPage(3);
    w.RunALLExecute();
    w.selectPage(7);
    w.RunALLExecute();
    EXPECT_EQ(static_cast<FakePage*>(FrameAPNET)->runs, 1);
    EXPECT_EQ(static_cast<FakePage*>(FrameProfileSection)->runs, 1);
    EXPECT_EQ(static_cast<FakePage*>(FrameADNET)->runs, 0);

    // A drawing tool window runs only while a drawing is in front.
    int kmlRuns = 0;
    // The first function says the tool window is open and the second runs it. Although it reports
    // open all the time, page 7 has no drawing in front, so the count stays 0 until page 2.
    shell::registerRunKeyWindow(QStringLiteral("FCADtoKML"), [] { return true; }, [&] { ++kmlRuns; });
    w.RunALLExecute();
    EXPECT_EQ(kmlRuns, 0);
    w.selectPage(2);
    w.RunALLExecute();
    EXPECT_EQ(kmlRuns, 1);
    // Removed before the test ends, because the run function refers to the local counter.
    shell::unregisterRunKeyWindow(QStringLiteral("FCADtoKML"));

    int duties = 0;
    const int id = shell::addTimerDuty([&] { ++duties; });
    // Hh() is called directly instead of waiting for a timer. The second call, after removal, must
    // leave the count at 1.
    w.Hh();
    shell::removeTimerDuty(id);
    w.Hh();
    EXPECT_EQ(duties, 1);
    EXPECT_TRUE(w.StatusPanel(6)->text().contains(QLatin1Char('/')));

    // Starting from the present moment keeps the elapsed time under a minute, which fixes the
    // "00:00:" part. Step 300 of 1000 gives 30%.
    ComputationStartTime = QTime::currentTime();
    MainformShow(QStringLiteral("Bình sai"), 300, 1000);
    EXPECT_TRUE(w.StatusPanel(3)->text().startsWith(QStringLiteral("Bình sai Thời gian: 00:00:")));
    EXPECT_TRUE(w.StatusPanel(3)->text().endsWith(QStringLiteral(", 30%")));
    // Emptied first, so that any text found afterwards could only come from step 301. That step
    // must write nothing.
    w.StatusPanel(3)->clear();
    MainformShow(QStringLiteral("Bình sai"), 301, 1000);
    EXPECT_TRUE(w.StatusPanel(3)->text().isEmpty());
    w.setProgress(3, 10);
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    // A progress of 0 out of 0 means no work is running and hides the bar.
    w.setProgress(0, 0);
    EXPECT_FALSE(w.ProgressBar1->isVisible());

    // On a narrow window the message panel gives way: the clock and the
    // report's zoom bar at the right end stay inside the window, with the
    // progress bar shown too.
    w.setProgress(3, 10);
    auto* zoom = w.findChild<QWidget*>(QStringLiteral("sTrackBar3"));
    ASSERT_TRUE(zoom);
    // Shown by hand so that it takes up room in the status bar; the events are then processed so
    // that the geometry read below is laid out.
    zoom->show();
    QApplication::processEvents();
    QStatusBar* bar = w.statusBar();
    EXPECT_LT(bar->minimumSizeHint().width(), 1300) << "fits a 1366 pixel screen";
    EXPECT_LE(zoom->geometry().right(), bar->width());
    EXPECT_LE(w.StatusPanel(6)->geometry().right(), bar->width());
}

TEST_F(ShellTest, HandOffWritesTheHintBesideTheDrawingAndStartsOnce)
{
    TMainForm w(options());
    w.show();
    // The folder name has a dot and the drawing has no extension. Cutting the full path at its
    // last dot would give "ban.64" beside the folder instead of "khung.64" inside it.
    const QString folder = dir.filePath(QStringLiteral("ban.ve"));
    QDir().mkpath(folder);
    const QString drawing = folder + QStringLiteral("/khung");
    writeFile(drawing, "0\nEOF\n");

    // No companion: a clear message and no hint file.
    CompanionExePath = dir.filePath(QStringLiteral("Vostel"));
    int starts = 0;
    QStringList startedWith;
    // Records program, arguments and working folder in one list and reports success, so nothing is
    // really started in this test.
    shell::setProgramStarter([&](const QString& program, const QStringList& args, const QString& wd) {
        ++starts;
        startedWith = QStringList{program} + args + QStringList{wd};
        return true;
    });
    w.selectPage(2);
    DrawingFrameMain->FileNameDWG = drawing;
    dialogs.queue(DialogAnswer::Ok);
    w.ChuyenTDbvVostelClick();
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/khung.64")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Không tìm thấy chương trình Vostel")));

    writeFile(CompanionExePath, "#!/bin/sh\n");
    QFile::setPermissions(CompanionExePath, QFile::permissions(CompanionExePath) | QFileDevice::ExeOwner);
    w.ChuyenTDbvVostelClick();
    EXPECT_EQ(starts, 1);
    // The companion gets the bare file name and finds it through the working folder, so the two
    // must always be passed together.
    EXPECT_EQ(startedWith, (QStringList{CompanionExePath, "khung", QDir::cleanPath(folder)}));
    QFile hint(folder + QStringLiteral("/khung.64"));
    ASSERT_TRUE(hint.open(QIODevice::ReadOnly));
    // The hint is the number 2 followed by CR LF, the same number CompanionRoundTrip passes to
    // StartCompanion().
    EXPECT_EQ(hint.readAll(), QByteArray("2\r\n"));

    // No drawing with a file: the open dialog; Cancel does nothing.
    DrawingFrameMain->FileNameDWG = QStringLiteral("Drawing.dwg");
    shell::setDrawingChooser([] { return QString(); });
    w.MNBVtoKMLVostel64Click();
    EXPECT_EQ(starts, 1);
    const QString chosen = dir.filePath(QStringLiteral("Tuyen A.dwg"));
    writeFile(chosen);
    shell::setDrawingChooser([&] { return chosen; });
    w.MNBVtoKMLVostel64Click();
    EXPECT_EQ(starts, 2);
    // The blank stays inside one argument, with no quoting or splitting. For the hint, .dwg is
    // replaced: "Tuyen A.dwg" gives "Tuyen A.64".
    EXPECT_EQ(startedWith.at(1), QStringLiteral("Tuyen A.dwg"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Tuyen A.64"))));
    // TearDown does not reset this global path, so the test clears it itself.
    CompanionExePath.clear();
}

TEST_F(ShellTest, LongHintsAreWrappedAsPlainText)
{
    TMainForm w(options());
    w.show();
    auto* button = w.findChild<QWidget*>(QStringLiteral("sSpeedButton6"));
    ASSERT_NE(button, nullptr);
    // The text is long enough to need a break and contains tags, which Qt would otherwise take for
    // rich text and show as bold.
    button->setToolTip(QStringLiteral("Chuyển bản vẽ <b>sang</b> KML, KMZ và GPX rồi mở bằng chương trình xem bản đồ "
                                      "trên máy tính của người dùng"));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    // The event is sent straight to the button, so no mouse rest or tooltip delay is needed.
    QApplication::sendEvent(button, &help);
    const QString shownText = QToolTip::text();
    EXPECT_TRUE(shownText.contains(QStringLiteral("<br>")));
    // The tags must come out escaped, while the line breaks put in by the wrapping stay real
    // markup.
    EXPECT_TRUE(shownText.contains(QStringLiteral("&lt;b&gt;sang&lt;/b&gt;")));
    QToolTip::hideText();
}

TEST(Splash, EscapeEndsTheProgramAtTheNextStep)
{
    TFormWait splash;
    int quits = 0;
    // Replaces the program's exit with a counter, so that the test run survives the Esc key.
    splash.quit = [&] { ++quits; };
    splash.show();
    splash.Loading(36);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(splash.percent(), 36);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key press is merely remembered. Quitting waits for the next Loading() call, so the count
    // is still 0 here and becomes 1 at step 38.
    QApplication::sendEvent(&splash, &escape);
    EXPECT_EQ(quits, 0);
    splash.Loading(38);
    EXPECT_EQ(quits, 1);
}

TEST(CompanionRoundTrip, VostelTakesTheHintBrelkoWrote)
{
    // Brelko's side and Vostel's side of the contract, with both programs:
    // the bare name in the drawing's folder, the hint beside the drawing.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ban.ve"));
    QDir().mkpath(folder);
    const QString drawing = folder + QStringLiteral("/khung");
    writeFile(drawing, "0\nEOF\n");
    // Needs the built Vostel program in the binaries folder, since this test really starts it.
    CompanionExePath = QString(BRELKO_BIN_DIR) + "/Vostel";
    qint64 pid = 0;
    // Starts the real process but keeps its id, which StartCompanion() does not hand back and the
    // clean-up below needs.
    shell::setProgramStarter([&](const QString& program, const QStringList& args, const QString& folder) {
        return platform::startProgram(program, args, folder, &pid);
    });
    platform::ScriptedDialogs dialogs;
    ASSERT_TRUE(shell::StartCompanion(drawing, 2));
    EXPECT_TRUE(QFile::exists(drawing + QStringLiteral(".64")));
    // Vostel deletes the hint once it has shown the page.
    QElapsedTimer clock;
    clock.start();
    // Looks every 50 ms for at most 15 seconds. Sleeping is enough, because the file is removed by
    // the other process and nothing in this one has to run meanwhile.
    while (QFile::exists(drawing + QStringLiteral(".64")) && clock.elapsed() < 15000)
        QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(drawing + QStringLiteral(".64")));
    // The id stays 0 if no process was started, and kill() with 0 would signal the whole process
    // group of the test run.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // This test has no fixture and so no TearDown; both globals are reset by hand.
    shell::setProgramStarter({});
    CompanionExePath.clear();
    EXPECT_EQ(dialogs.asked().size(), 0u);
}

TEST_F(ShellTest, SaveActsOnWhatIsInFront)
{
    TMainForm w(options());
    w.show();
    QStringList saved;
    // The commands are shared by the whole process. These replacements record the call and write
    // no file.
    shell::documentCommands().reportSave = [&](TFrameEditors* e) { saved << e->objectName(); };
    int drawingSaves = 0;
    shell::documentCommands().drawingSave = [&](TFrameDrawing*) { ++drawingSaves; };

    // The network data in front: the page saves its document.
    w.selectPage(3);
    w.SaveExecute();
    // Fake pages log Save and close questions in the same list; no window has been closed yet, so
    // this is its sole entry.
    EXPECT_EQ(asked, QStringList{"FrameAPNET Save"});
    // Its result tab "Kết quả" in front: the report is saved, not the network.
    CreadFrameEditorBSMB();
    w.SaveExecute();
    EXPECT_EQ(saved, QStringList{"EditorFramePlaneNet"});
    EXPECT_EQ(asked.size(), 1);
    // A drawing in front wins.
    CreadFrameDrawBSMB();
    w.SaveExecute();
    EXPECT_EQ(drawingSaves, 1);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(asked.size(), 1);
    // Back to defaults, because the handlers refer to locals of this test.
    shell::documentCommands() = {};
}

TEST_F(ShellTest, MapPageMenusAndMirror)
{
    TMainForm w(options(false));
    w.selectPage(shell::PageGoogleMaps);
    // Each row lists just the first entries of a menu, in order, so entries may be added at the
    // end without touching the test.
    const struct { const char* button; QStringList firstItems; } menus[] = {
        {"BtnGMFile", {"Tạo mới", "Mở tệp tọa độ", "Lưu tệp tọa độ", "Lưu tệp tọa độ tên khác"}},
        {"BtnGMView", {"Bản đồ", "Vệ tinh", "Hỗn hợp", "Địa hình"}},
        {"BtnGMControl", {"Kiểu điều khiển"}},
        {"BtnGMOption", {"Kéo", "Vô hiệu hóa điều khiển", "Vô hiệu hóa kích đúp chuột"}},
    };
    for (const auto& m : menus) {
        auto* b = w.findChild<QToolButton*>(QString::fromLatin1(m.button));
        ASSERT_TRUE(b && b->menu()) << m.button;
        EXPECT_TRUE(b->isEnabled()) << m.button;
        QStringList texts;
        // Separators do not count, and collecting stops at the length of the expected list. A
        // submenu is known by its own title instead of the text of its action.
        for (QAction* a : b->menu()->actions())
            if (!a->isSeparator() && texts.size() < m.firstItems.size())
                texts << (a->menu() ? a->menu()->title() : a->text());
        EXPECT_EQ(texts, m.firstItems) << m.button;
    }
    auto* add = w.findChild<QPushButton*>(QStringLiteral("ButtonAddOjects"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
}
