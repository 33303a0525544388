// The drawing frame's file rules, its tools' host (prompt and value box)
// and the action module.

#include "drawing/tool_protocol.h"
#include "drawing/ui/drawing_actions.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/value_box.h"
#include "drawing/value_entry.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/recent_files.h"
#include "platform/cad/ui/cad_calibrate_dialog.h"
#include "platform/cad/ui/cad_page_dialogs.h"
#include "platform/cad/ui/cad_raster_dialog.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Gives each test a real drawing frame whose surroundings are scripted. The action module is
// pointed at this frame, the file dialog is replaced by a recorder that returns the preset answer,
// and message dialogs are caught by ScriptedDialogs.
struct FrameTest : ::testing::Test {
    void SetUp() override
    {
        // The action module asks this hook for the drawing in front on its own; without it
        // formDrawing() would have no frame to work on.
        TFormDrawing::activeFrame() = [this] { return &frame; };
        TFrameDrawing::fileDialog() = [this](const DrawingFileRequest& r, bool save) {
            requests.push_back(r);
            saves.push_back(save);
            return answer;
        };
    }
    void TearDown() override
    {
        // The hooks are static and their lambdas hold this fixture's address, so they must be
        // cleared before the fixture is destroyed. The recent-files hook is set by one test alone
        // but is cleared here as well, since it refers to that test's locals.
        TFormDrawing::activeFrame() = nullptr;
        TFrameDrawing::fileDialog() = nullptr;
        TFormDrawing::recentDialog() = nullptr;
    }
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // Declared after dir and dialogs, so it is destroyed first, while the temporary folder and the
    // dialog script still exist.
    TFrameDrawing frame;
    // Returned for each file request; a test sets it before saving, with the path and the filter
    // number the user would have picked.
    DrawingFileChoice answer;
    std::vector<DrawingFileRequest> requests;
    std::vector<bool> saves;
};

// Types into the value box once it waits.
void typeLater(TFrameDrawing& frame, const QString& text, int key)
{
    // Must be called before askValue, which blocks until the box is answered; the zero timer fires
    // inside that wait. Text and key are copied because this function has returned by then, while
    // the frame outlives the wait.
    QTimer::singleShot(0, [&frame, text, key] {
        frame.valueBox()->setEntry(text);
        frame.valueBox()->Edit2KeyDown(key);
    });
}

} // namespace

TEST(SaveAsTarget, TheFilterGivesTheExtensionAndFoldersKeepTheirDots)
{
    EXPECT_EQ(TFrameDrawing::SaveAsTarget(QStringLiteral("/d/ban ve.dwg"), 1), QStringLiteral("/d/ban ve.dxf"));
    // The dot in the folder a.b is not an extension. The name ve has none, so .dxf is appended
    // instead of cutting the path at the folder's dot.
    EXPECT_EQ(TFrameDrawing::SaveAsTarget(QStringLiteral("/d/a.b/ve"), 1), QStringLiteral("/d/a.b/ve.dxf"));
    // Filter 4 is the DWG one; the others tried here, 1 and 3, give .dxf.
    EXPECT_EQ(TFrameDrawing::SaveAsTarget(QStringLiteral("/d/ve.dxf"), 4), QStringLiteral("/d/ve.dwg"));
    EXPECT_EQ(TFrameDrawing::SaveAsTarget(QStringLiteral("/d/ve.dwg"), 3), QStringLiteral("/d/ve.dxf"));
}

// Save As offers the version the drawing was read in and writes the one picked;
// the DWG filter keeps the drawing's own version.
TEST_F(FrameTest, SaveAsOffersTheDrawingsVersionAndWritesThePickedOne)
{
    // A file written as R2000 gives the frame a version to remember that differs from the one it
    // ends up with after the saves below.
    const QString r2000 = dir.filePath(QStringLiteral("r2000.dxf"));
    {
        cad::CadDocument d;
        d.AddLine(0, 0, 0, 3, 3, 0);
        cad::DxfWriteOptions opt;
        opt.version = cad::DxfVersion::R2000;
        ASSERT_TRUE(cad::writeDxfFile(r2000, d, opt, nullptr));
    }
    ASSERT_TRUE(frame.OpenFile(r2000));
    // Returns the stretch of the file from $ACADVER on, with line breaks collapsed to blanks; 40
    // bytes are enough to include the version code that follows the variable name.
    const auto header = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray text = f.readAll();
        const qsizetype at = text.indexOf("$ACADVER");
        return text.mid(at, 40).simplified();
    };
    struct Case {
        int filter;
        const char* name;
        const char* acadver;
    };
    // The order matters. AC1015 is R2000, AC1009 is R12 and AC1021 is R2007; the DWG case comes
    // last and expects AC1021 because the case before it made R2007 the drawing's own version.
    for (const Case& c : {Case{2, "a.dxf", "AC1015"}, Case{3, "b.dxf", "AC1009"}, Case{1, "c.dxf", "AC1021"},
                          Case{4, "d.dwg", "AC1021"}}) {
        answer = {dir.filePath(QString::fromLatin1(c.name)), c.filter};
        ASSERT_TRUE(frame.SaveASVeCAD1()) << c.name;
        // The header is read from the name the frame settled on, not from the name picked, because
        // the DWG filter writes a .dxf beside the chosen name.
        EXPECT_TRUE(header(frame.FileNameDWG).contains(c.acadver)) << c.name << " " << header(frame.FileNameDWG).constData();
    }
    // Each request is recorded before its save takes effect, so entry 0 shows the version as
    // opened and entry 3 the version left by the third save.
    EXPECT_EQ(requests[0].filterIndex, 2);   // read as R2000
    EXPECT_EQ(requests[3].filterIndex, 1);   // since saved as R2007
}

TEST_F(FrameTest, SaveAsWithTheDxfFilterWritesTheDxfName)
{
    frame.document()->AddLine(0, 0, 0, 1, 1, 0);
    // The typed name says .dwg but the filter says DXF, and the filter wins: the extension is
    // replaced, not added to.
    answer = {dir.filePath(QStringLiteral("ban ve.dwg")), 1};
    ASSERT_TRUE(frame.SaveASVeCAD1());
    EXPECT_EQ(requests.back().title, QStringLiteral("Ghi tệp bản vẽ"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("ban ve.dxf"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ban ve.dwg"))));
    EXPECT_EQ(frame.FileNameDWG, dir.filePath(QStringLiteral("ban ve.dxf")));
    EXPECT_FALSE(frame.isModified());
    // the DWG filter writes DXF too, beside it, and says so
    answer = {dir.filePath(QStringLiteral("khung")), 4};
    ASSERT_TRUE(frame.SaveASVeCAD1());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("khung.dxf"))));
    ASSERT_FALSE(dialogs.asked().empty());
    // The user picked DWG and gets a .dxf, so a notice must appear; it is information, not an
    // error, since the drawing was saved.
    EXPECT_EQ(dialogs.asked().back().icon, DialogIcon::Information);
}

TEST_F(FrameTest, ProgramDrawingCountsAsSavedOnlyWhenTheUserChangedNothing)
{
    // a computation fills an untouched drawing: closing asks nothing
    frame.document()->AddLine(0, 0, 0, 10, 0, 0);
    // VecadUpdate closes a computation's drawing. It marks the drawing as unchanged if the user
    // had changed nothing before, which is why the check below finds nothing to ask.
    frame.VecadUpdate();
    EXPECT_FALSE(frame.isModified());
    frame.CheckFileDrawing();
    EXPECT_TRUE(dialogs.asked().empty());

    // the user draws a line, then a computation draws: closing still asks
    frame.controller()->Execute(cad::CmdLine);
    frame.controller()->lbDown(0, 5);
    frame.controller()->lbDown(5, 5);
    // The right click ends the line command, so the user's own line is in the drawing before the
    // computed one is added.
    frame.controller()->rbDown();
    frame.document()->AddLine(0, 0, 0, 0, 10, 0);
    frame.VecadUpdate();
    EXPECT_TRUE(frame.isModified());
    // Answers the question that closing must now ask. The count of one further down also shows
    // that the first half of the test asked nothing.
    dialogs.queue(DialogAnswer::No);
    frame.CheckFileDrawing();
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST_F(FrameTest, AFailedSaveKeepsTheDrawingChanged)
{
    frame.document()->AddLine(0, 0, 0, 1, 1, 0);
    // The folder does not exist, so the write has to fail. The changed mark must survive, or
    // closing would drop the line without a question.
    frame.FileNameDWG = dir.filePath(QStringLiteral("no/such/folder/a.dxf"));
    formDrawing().SaveCadExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].icon, DialogIcon::Error);
    EXPECT_TRUE(frame.isModified());
}

TEST_F(FrameTest, OpeningADrawingReadInItsOwnWayTellsTheUserHow)
{
    // Writes a small DXF text and returns its path. The file is closed when f goes out of scope,
    // so the content is on disk before OpenFile reads it.
    const auto write = [&](const char* name, const QByteArray& body) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return f.fileName();
    };
    // a block that never ends
    const QString odd = write("odd.dxf", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nMOC\n10\n0\n20\n0\n0\nLINE\n8\n0\n"
                                         "10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    // Opening succeeds although BLOCK has no ENDBLK before the section ends. The reader's own way
    // of handling it is reported in a note that names the block, MOC.
    ASSERT_TRUE(frame.OpenFile(odd));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].icon, DialogIcon::Information);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("MOC"))) << dialogs.asked()[0].text.toStdString();
    // a plain drawing says nothing
    dialogs.clear();
    const QString plain = write("plain.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                             "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(frame.OpenFile(plain));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_TRUE(frame.document()->readNote().isEmpty());
}

TEST_F(FrameTest, RecentFileAsksAboutUnsavedChangesFirst)
{
    const QString other = dir.filePath(QStringLiteral("other.dxf"));
    {
        cad::CadDocument d;
        d.AddLine(0, 0, 0, 3, 3, 0);
        ASSERT_TRUE(cad::writeDxfFile(other, d, {}, nullptr));
    }
    // An unsaved change, without which opening another drawing would have nothing to ask about.
    frame.document()->AddLine(0, 0, 0, 1, 1, 0);
    // Stands for the user picking the other file in the recent list.
    TFormDrawing::recentDialog() = [&](const QStringList&) { return other; };
    dialogs.queue(DialogAnswer::Cancel);
    // Cancel leaves by the Abort exception, so the steps after the question are skipped and the
    // frame keeps its default name.
    EXPECT_THROW(formDrawing().RecentExecute(), Abort);
    EXPECT_EQ(frame.FileNameDWG, QStringLiteral("Drawing.dwg"));
    // No discards the line and lets the same command go through; the opened file then heads the
    // recent list.
    dialogs.queue(DialogAnswer::No);
    formDrawing().RecentExecute();
    EXPECT_EQ(frame.FileNameDWG, other);
    EXPECT_EQ(TFrameDrawing::recentFiles().RecentGetFileName(0), other);
}

TEST_F(FrameTest, ValueBoxTakesEnterAsksAgainOnBadEntriesAndEscCancels)
{
    frame.resize(900, 600);
    frame.show();
    // Space ends an entry just as Return does. The value goes to the field that belongs to the
    // prompt, here the scale factor.
    typeLater(frame, QStringLiteral("1.5"), Qt::Key_Space);
    ASSERT_TRUE(frame.askValue(QStringLiteral("Nhập hệ số thay đổi: "), 60));
    EXPECT_EQ(drawing::typedValues().TypedScaleFactor, 1.5);
    // Once answered, the box returns to its standing height prompt instead of keeping the last
    // question.
    EXPECT_EQ(frame.valueBox()->promptText(), QStringLiteral("Nhập độ cao:"));

    QString message;
    QTimer::singleShot(0, [&] {
        // A scale factor of 0 is refused: the box shows a message and goes on waiting. The message
        // is read before Esc, which is then needed to end the wait and let askValue return.
        frame.valueBox()->setEntry(QStringLiteral("0"));
        frame.valueBox()->Edit2KeyDown(Qt::Key_Return);
        message = frame.valueBox()->messageText();
        EXPECT_TRUE(frame.valueBox()->isWaiting());
        frame.valueBox()->Edit2KeyDown(Qt::Key_Escape);
    });
    EXPECT_FALSE(frame.askValue(QStringLiteral("Nhập hệ số thay đổi: "), 60));
    EXPECT_FALSE(message.isEmpty());
    // The factor accepted in the first half is untouched by the refused entry and the cancel.
    EXPECT_EQ(drawing::typedValues().TypedScaleFactor, 1.5);
}

TEST_F(FrameTest, ToolPromptShowsOverTheDrawingAndGoesWithTheCommand)
{
    frame.resize(900, 600);
    frame.show();
    // The frame is the host here, so the prompt that the protocol sends appears in the frame's own
    // prompt window.
    ASSERT_TRUE(drawing::toolProtocol().startTool(frame, 20));
    EXPECT_TRUE(frame.showed());
    EXPECT_TRUE(frame.promptWindow()->text().startsWith(QStringLiteral("Chọn vùng")));
    // The right click ends the command, and the prompt must go with it.
    frame.controller()->rbDown();
    EXPECT_FALSE(frame.showed());
}

// A dialog that takes the focus from the drawing and gives it back, as the
// user's click on a dialog button that has just started a tool does.
void focusToADialogAndBack(TFrameDrawing& frame)
{
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // Activation is up to the window system and arrives later, so the test waits for it. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_FALSE(frame.view()->hasFocus());
    dialog.close();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Activating the window alone need not put the focus on the drawing view, so it is given back
    // explicitly.
    frame.view()->setFocus();
}

TEST_F(FrameTest, AToolsPromptOutlastsTheFocusGoingAwayAndGoesWithTheTool)
{
    frame.resize(900, 600);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.view()->setFocus();
    // ended by a right click, then by Esc
    for (const bool byEsc : {false, true}) {
        ASSERT_TRUE(drawing::toolProtocol().startTool(frame, 20));
        // Kept to show that the very same prompt survives the trip to the dialog, not just that
        // some prompt is on screen.
        const QString shown = frame.promptWindow()->text();
        ASSERT_TRUE(frame.showed());
        focusToADialogAndBack(frame);
        EXPECT_TRUE(frame.showed()) << "the tool still waits: " << shown.toStdString();
        EXPECT_EQ(frame.promptWindow()->text(), shown);
        if (byEsc)
            QTest::keyClick(frame.view(), Qt::Key_Escape);
        else
            frame.controller()->rbDown();
        // Both ways of ending must leave no command running; Esc goes through the view's key
        // handling, the right click straight to the controller.
        EXPECT_EQ(frame.controller()->currentCommand(), 0);
        EXPECT_FALSE(frame.showed()) << "ended by " << (byEsc ? "Esc" : "a right click");
    }
    // a note of no running tool goes with the focus
    frame.showPrompt(QStringLiteral("Đã chèn 3 điểm"));
    focusToADialogAndBack(frame);
    EXPECT_FALSE(frame.showed());
}

TEST_F(FrameTest, EachActionRunsItsCommandOrSaysWhyNot)
{
    TFormDrawing& m = formDrawing();
    // run takes the action's name and returns whether it was carried out; the controller's current
    // command shows which one was started.
    EXPECT_TRUE(m.run(QStringLiteral("Line")));
    EXPECT_EQ(frame.controller()->currentCommand(), 205);
    EXPECT_TRUE(m.run(QStringLiteral("Point")));
    // Point is plain point input, not a tool. The mode is shared state in which earlier tests may
    // have left 20, and it must read 0 here so that no tool takes the clicks.
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0);
    EXPECT_EQ(frame.controller()->currentCommand(), 201);
    frame.controller()->escape();
    // a 3D view shows the drawing from aside; drawing waits for the plan and says so
    QAction* iso = m.action(QStringLiteral("NWIsometric"));
    ASSERT_NE(iso, nullptr);
    EXPECT_TRUE(iso->isEnabled());
    EXPECT_TRUE(m.run(QStringLiteral("NWIsometric")));
    EXPECT_TRUE(frame.controller()->in3d());
    // In a 3D view the line command must not start. The refusal is written to the command history
    // with the word for the plan view, so the user learns what to switch to.
    m.run(QStringLiteral("Line"));
    EXPECT_EQ(frame.controller()->currentCommand(), 0);
    EXPECT_TRUE(frame.controller()->commandHistory().last().contains(QStringLiteral("mặt bằng")));
    EXPECT_TRUE(m.run(QStringLiteral("TopPlanview")));
    EXPECT_FALSE(frame.controller()->in3d());
    // the SHX font conversion stays off and says why
    EXPECT_FALSE(m.run(QStringLiteral("ConvertfontSHXfonttoVCFfont")));
    EXPECT_TRUE(frame.promptWindow()->text().contains(QStringLiteral("phông của hệ thống")));
    // one command behind two actions
    EXPECT_EQ(m.action(QStringLiteral("BlockEditor"))->property("command"), m.action(QStringLiteral("Attribute"))->property("command"));
    EXPECT_EQ(m.action(QStringLiteral("SelectBykey"))->property("command").toInt(), 510);
    EXPECT_EQ(m.action(QStringLiteral("ZoomWindow"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    // no drawing in front: nothing runs
    TFormDrawing::activeFrame() = [] { return static_cast<TFrameDrawing*>(nullptr); };
    EXPECT_FALSE(m.run(QStringLiteral("Line")));
}

TEST_F(FrameTest, MenusHoldTheirActionsAndTheToolBarsTheFrameButtons)
{
    TFormDrawing& m = formDrawing();
    ASSERT_NE(m.menu(QStringLiteral("PopupMenuSnap")), nullptr);
    const QList<QAction*> snaps = m.menu(QStringLiteral("PopupMenuSnap"))->actions();
    ASSERT_EQ(snaps.size(), 11);
    EXPECT_EQ(snaps.first()->objectName(), QStringLiteral("SnapEndpoint"));
    EXPECT_EQ(snaps.last()->objectName(), QStringLiteral("SnapSettings"));
    EXPECT_EQ(m.menu(QStringLiteral("PopupMenuCircle"))->actions().size(), 4);
    EXPECT_EQ(m.menus().size(), 11);
    // Counts buttons by the prefix of their object name, because findChildren also returns buttons
    // that the tool bar makes for itself.
    const auto buttons = [&](int bar) {
        int n = 0;
        for (const QToolButton* b : frame.toolBar(bar)->findChildren<QToolButton*>())
            n += b->objectName().startsWith(QLatin1String("Button"));
        return n;
    };
    EXPECT_EQ(buttons(2), 20);
    EXPECT_EQ(buttons(3), 20);
    auto* stop = frame.findChild<QToolButton*>(QStringLiteral("sSpeedButton1"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->toolTip(), QStringLiteral("Dừng"));
}

TEST_F(FrameTest, EveryCommandShowsVietnameseWordsAndItsTypedName)
{
    // A letter outside ASCII is what sets Vietnamese words apart here.
    const auto vietnamese = [](const QString& t) {
        // One accented letter is enough to pass; captions that really have none are listed as
        // exceptions below.
        for (QChar c : t)
            if (c.unicode() > 0x7f && c.isLetter())
                return true;
        return false;
    };
    TFormDrawing& m = formDrawing();
    // Collects the failing actions instead of stopping at the first, so a single run names the
    // whole list to correct.
    QStringList bare;
    for (const DrawingAction& d : drawingActions()) {
        QAction* a = m.action(QString::fromLatin1(d.name));
        ASSERT_NE(a, nullptr) << d.name;
        // Vietnamese captions written without tone marks
        static const QStringList plain = {QStringLiteral("Tia"), QStringLiteral("In nhanh"),
                                          QStringLiteral("Xoay text, mtext")};
        // The tip must begin with the caption less its trailing dots: "Tùy chọn..." needs a tip
        // starting "Tùy chọn". text() returns a copy, so remove does not alter the action.
        if ((!vietnamese(a->text()) && !plain.contains(a->text())) || !a->toolTip().startsWith(a->text().remove(QStringLiteral("..."))))
            bare << QString::fromLatin1(d.name);
    }
    EXPECT_TRUE(bare.isEmpty()) << bare.join(QLatin1Char(' ')).toStdString();
    // The menus say what a command does; the tip adds the name typed for it.
    const std::pair<const char*, const char*> shown[] = {
        {"ZoomE", "Thu phóng toàn bản vẽ"}, {"TrimCad", "Cắt xén"}, {"BlockEditor", "Sửa khối"},
        {"Options", "Tùy chọn..."},         {"Calibrate", "Hiệu chỉnh theo bản quét..."}};
    for (const auto& [name, caption] : shown)
        EXPECT_EQ(m.action(QString::fromLatin1(name))->text(), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(m.action(QStringLiteral("ZoomE"))->toolTip(), QStringLiteral("Thu phóng toàn bản vẽ (lệnh ZOOM E)"));
    EXPECT_EQ(m.action(QStringLiteral("TrimCad"))->toolTip(), QStringLiteral("Cắt xén (lệnh TRIM)"));
    // The 3D submenu hangs inside the view menu, so it is found by object name among that menu's
    // children.
    EXPECT_EQ(m.menu(QStringLiteral("PopupMenuView"))->findChild<QMenu*>(QStringLiteral("V1_PopupMenuView"))->title(),
              QStringLiteral("Xem 3D"));
    // a command the engine lacks keeps its reason after the words
    EXPECT_TRUE(m.action(QStringLiteral("ConvertfontSHXfonttoVCFfont"))->toolTip().contains(QStringLiteral(": Chữ được vẽ")));
    for (const char* name : {"InsertXREF", "XrefManeger", "CreatPage", "SelectPage"})
        EXPECT_TRUE(m.action(QString::fromLatin1(name))->isEnabled()) << name;
    // Qt menus hide the tips of their actions unless told otherwise, and the typed command names
    // would then go unseen.
    for (QMenu* menu : m.menus())
        EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
}

TEST_F(FrameTest, TheEightNamedSkinsTakeTheLightImages)
{
    TFormDrawing& m = formDrawing();
    struct Case {
        const char* skin;
        bool light;
    };
    // Skin names are compared with their case: BLUE is one of the named skins and takes the light
    // images, while Blue is not and takes the other set.
    for (const Case& c : {Case{"BLUE", true}, Case{"Dark Gray (internal)", true}, Case{"BRELKO2019", true},
                          Case{"Blue", false}, Case{"BLACK", false}}) {
        m.SetIConAction(QString::fromLatin1(c.skin));
        EXPECT_EQ(m.imageIndex(QStringLiteral("Linear")), c.light ? 11 : 141) << c.skin;
        EXPECT_EQ(m.imageIndex(QStringLiteral("UndoCad")), c.light ? 28 : 185) << c.skin;
        // This image is the same in both sets, so its index must not move with the skin.
        EXPECT_EQ(m.imageIndex(QStringLiteral("Buttonview")), 204);
        EXPECT_EQ(m.menuImageIndex(QStringLiteral("PopupMenuSnap")), c.light ? 99 : 228);
    }
    m.SetIConAction(QStringLiteral("STEEL"));
    // Some actions share one picture on purpose, such as the two orders of drawing an arc from
    // centre, start and angle.
    EXPECT_EQ(m.imageIndex(QStringLiteral("ArcStartCenterAngle")), m.imageIndex(QStringLiteral("ArcCenterStartAngle")));
    EXPECT_EQ(m.imageIndex(QStringLiteral("Layerorder")), m.imageIndex(QStringLiteral("SelectCurrentLayer")));
    EXPECT_FALSE(m.action(QStringLiteral("Line"))->icon().isNull());
}

TEST_F(FrameTest, CalibrateFitsAnInsertedScanAndMakeRasterizeWritesTheImage)
{
    using namespace platform::cad;
    TFormDrawing& m = formDrawing();
    frame.resize(900, 600);
    frame.show();
    // A scan with its corner at the origin, 100 wide and 80 high in drawing units. It is the only
    // entity, so both the fit and the exported image can be worked out from these numbers.
    Entity e;
    e.type = EntityType::Image;
    e.v = {PolyVertex{0, 0, 0}};
    e.ext().param0 = 100;
    e.ext().param1 = 80;
    const EntityId img = frame.document()->addEntity(e);
    for (const char* name : {"Calibrate", "MakeRasterize"}) {
        QAction* a = m.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << name << ": " << a->toolTip().toStdString();
    }
    ASSERT_TRUE(m.run(QStringLiteral("Calibrate")));
    CadController& c = *frame.controller();
    // The first click picks the scan at its middle; the next two, at (10, 10) and (90, 70), are
    // the points to be matched.
    c.lbDown(50, 40);
    c.lbDown(10, 10);
    c.lbDown(90, 70);
    bool shown = false;
    // The right click further down opens a modal dialog and blocks, so the entries are queued
    // first. The shown flag proves that the dialog really appeared.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CadCalibrateDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = true;
        // Targets come as northing, then easting. Point (10, 10) goes to easting 500010 and
        // northing 2000010, and (90, 70) to 500090 and 2000070: both move by 500000 and 2000000,
        // so there is no turn or change of scale.
        dlg->setTarget(0, 2000010, 500010);   // X northing, Y easting: a plain shift
        dlg->setTarget(1, 2000070, 500090);
        dlg->applyButton()->click();
    });
    c.rbDown();
    EXPECT_TRUE(shown);
    EXPECT_NEAR(frame.document()->entity(img)->v[0].x, 500000, 1e-9);
    EXPECT_NEAR(frame.document()->entity(img)->v[0].y, 2000000, 1e-9);
    EXPECT_TRUE(frame.isModified());
    ASSERT_TRUE(m.run(QStringLiteral("UndoCad")));
    // Undo must restore the corner exactly, hence no tolerance; the export below also relies on
    // the scan being back in place.
    EXPECT_EQ(frame.document()->entity(img)->v[0], (Vertex{0, 0, 0}));

    const QString png = dir.filePath(QStringLiteral("ban_ve.png"));
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CadRasterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->pathEdit()->setText(png);
        // Half a drawing unit per pixel: 100 / 0.5 = 200 pixels wide and 80 / 0.5 = 160 high, the
        // size checked at the end.
        dlg->pixelBox()->setValue(0.5);
        ASSERT_TRUE(dlg->exportImage());
        dlg->accept();
    });
    ASSERT_TRUE(m.run(QStringLiteral("MakeRasterize")));
    // The world file beside the PNG holds its place in the drawing; without it the image could not
    // be put back at its coordinates.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ban_ve.pgw"))));
    EXPECT_EQ(QImage(png).size(), QSize(200, 160));
}

TEST_F(FrameTest, CreatPageShowsTheNewPageAndSelectPageSwitchesBackToTheModel)
{
    using namespace platform::cad;
    TFormDrawing& m = formDrawing();
    frame.resize(900, 600);
    frame.show();
    // Large plane coordinates as in real surveys. The line runs from easting 545000 to 545100, so
    // after zoomExtents the view is centred on 545050.
    frame.document()->AddLine(545000, 2345000, 0, 545100, 2345050, 0);
    frame.controller()->zoomExtents();
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CadPageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->sheetBox()->setCurrentText(QStringLiteral("A4"));
        dlg->scaleEdit()->setText(QStringLiteral("1000"));
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(m.run(QStringLiteral("CreatPage")));
    ASSERT_EQ(frame.document()->CountPages(), 1);
    // Pages count from 0, and -1 stands for the model. What the controller shows and what the
    // document holds as current must agree.
    EXPECT_EQ(frame.controller()->shownPage(), 0);
    EXPECT_EQ(frame.document()->currentPage(), 0);
    const PaperViewport& v = frame.document()->page(0)->viewports.at(0);
    EXPECT_NEAR(v.viewX, 545050, 1e-6);   // the window is centred where the view was
    EXPECT_NEAR(v.scaleDenominator(), 1000, 1e-9);
    // drawing waits for the model; the cursor is told in millimetres of the sheet
    EXPECT_FALSE(frame.controller()->Execute(CmdLine));
    QString status;
    QObject::connect(&frame, &TFrameDrawing::statusText, [&](int panel, const QString& text) {
        if (panel == 0) status = text;
    });
    double px, py;
    // (105, 148.5) is the middle of an upright A4 sheet of 210 by 297 mm. Rounding to whole pixels
    // can shift the reading slightly, so only its leading digits, 10, are compared.
    frame.controller()->viewport().toScreen(105, 148.5, &px, &py);
    frame.controller()->mouseMoveScreen(int(std::lround(px)), int(std::lround(py)), 0, 0);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Trên giấy: 10"))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral(" mm"))) << status.toStdString();
    // the page list: the model chosen, the drawing is back
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CadPageSelectDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->chosen(), 0);
        // choose switches at once; reject merely closes the dialog, and the choice still holds
        // afterwards.
        dlg->choose(-1);
        dlg->reject();
    });
    ASSERT_TRUE(m.run(QStringLiteral("SelectPage")));
    EXPECT_EQ(frame.controller()->shownPage(), -1);
    EXPECT_EQ(frame.document()->currentPage(), -1);
    EXPECT_FALSE(frame.controller()->in3d());
    // Back in the model the command refused on the page starts again; it is then cancelled so that
    // it does not run on into the next page switch.
    EXPECT_TRUE(frame.controller()->Execute(CmdLine));
    frame.controller()->escape();
    // and the page again
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CadPageSelectDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Returning by index shows that leaving for the model did not remove the page.
        dlg->choose(0);
        dlg->reject();
    });
    ASSERT_TRUE(m.run(QStringLiteral("SelectPage")));
    EXPECT_EQ(frame.controller()->shownPage(), 0);
}
