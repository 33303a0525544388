// The ribbon, its menus, the title bar and the File page: every control runs
// through the one command table and is enabled exactly when it has a
// handler; the toggles keep their state; the style buttons keep theirs on the
// "Soạn thảo" copy; the File page's information; the sheet list.

#include "shell/core/dispatch.h"
#include "shell/form_add_name.h"
#include "shell/form_view_khung.h"
#include "coordinates/ui/frame_coordinate.h"
#include "shell/frame_file.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"
#include "shell/services/tab_creators.h"
#include "shell/form_set_default_printer.h"
#include "shell/editor/printer_choice.h"
#include "ui_form_set_default_printer.h"
#include "ui_frame_file.h"

#include "shell/editor/frame_editors.h"

#include "drawing/add_point_auto.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/drawing_actions.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "terrain/ui/point_insert_state.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/skin/ui/caption_style.h"
#include "platform/skin/ui/skin_manager.h"
#include "platform/grid/ui/grid_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>
#include <QShortcut>
#include <QStatusBar>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QAction>
#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Accepts an action or a widget. Whatever is not a QAction is cast to QWidget without a check, so
// the pointer must be non-null and of one of these two kinds.
bool enabled(const QObject* o)
{
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->isEnabled();
    return static_cast<const QWidget*>(o)->isEnabled();
}

// Reads the hint under the same precondition as enabled(): anything that is not an action is taken
// for a widget, unchecked.
QString hintOf(const QObject* o)
{
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->toolTip();
    return static_cast<const QWidget*>(o)->toolTip();
}

// Searches the menu depth first and stops at the first entry that can run. An entry with a submenu
// counts by what that submenu holds, not by its own enabled flag, so a drop-down full of disabled
// entries is false at each level. Separators and hidden entries do not count, and an empty menu
// gives false. The menu itself must not be null.
bool menuCanRun(const QMenu* m)
{
    for (const QAction* a : m->actions())
        if (!a->isSeparator() && a->isVisible() && (a->menu() ? menuCanRun(a->menu()) : a->isEnabled()))
            return true;
    return false;
}

// Every row: enabled exactly when it has a handler (a drop-down: when its
// menu has an entry that runs), but for one that waits for its page's state;
// a disabled one says so in its hint.
void expectEnabledByHandler(const shell::CommandTable& table)
{
    // An ASSERT inside this loop leaves only this helper: the rows after it go unchecked, but the
    // calling test carries on. The trace above each check puts the control's name into the failure
    // message.
    for (const shell::CommandRow& row : table.rows()) {
        SCOPED_TRACE(row.control.toStdString());
        ASSERT_TRUE(row.object);
        // A drop-down is judged by its menu and its handler is not looked at. The row must then
        // hold a QToolButton that already has a menu, since the cast and the menu pointer are used
        // unchecked.
        const bool on = row.dropDown ? menuCanRun(qobject_cast<QToolButton*>(row.object.data())->menu()) : bool(row.handler);
        // A hidden action reads as disabled: look at it shown.
        auto* action = qobject_cast<QAction*>(row.object.data());
        // Visibility is changed only for actions that were hidden, and put back after the check,
        // so the table leaves this loop as it came in. Widgets are left as they are: their enabled
        // flag does not depend on being shown.
        const bool hidden = action && !action->isVisible();
        if (hidden)
            action->setVisible(true);
        // The restore of the profile's height shift waits for a shift to take back.
        const bool waits = row.control == QLatin1String("P1");
        // For P1 the expected value is false even when a handler exists, because the window has
        // just been built and no shift has been made. For the other rows it is simply whether
        // something can run.
        EXPECT_EQ(enabled(row.object), on && !waits);
        if (hidden)
            action->setVisible(false);
        // This tests for a missing handler, not for the disabled state, so P1 waiting for its
        // shift is not required to carry the hint.
        if (!on) {
            // The text is matched from its second letter on, so the hint may start with a capital
            // or a small letter and may have other words before it.
            EXPECT_TRUE(hintOf(row.object).contains(QStringLiteral("hức năng này chưa có trong phiên bản này")));
        }
    }
    // The check in the other direction: handlers that the table reports as having no row. Their
    // names are joined into the failure message, so a mistyped control name can be read straight
    // from the output.
    EXPECT_TRUE(table.orphanHandlers().isEmpty()) << table.orphanHandlers().join(QLatin1Char(' ')).toStdString();
}

// Each test gets its own settings folder, scripted dialogs and run counters. A window made in a
// test body is a local there, so it is destroyed before these members; the command lambdas, which
// capture the fixture, therefore stay valid for the window's whole life.
struct RibbonTest : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    int positioningRuns = 0;
    int designRuns = 0;
    int runs = 0;

    // Builds window options that touch only the temporary settings file and then shapes the plane
    // page's row. With planePage false the row stays in the list but is emptied; with true it gets
    // a plain work frame and commands that merely count. The options are a value the test may
    // still edit before it constructs the window.
    TMainFormOptions options(bool planePage)
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.createForms = false;
        o.updateCheck = false;
        shell::PageRow* row = shell::pageRow(o.pages, shell::PagePlaneNet);
        // Frame, commands, readers, run function and timer duties are all taken away. Leaving one
        // of them would still offer part of the page, and controls expected to be disabled could
        // come out enabled.
        if (!planePage) {
            // The plane page not built: its row makes no frame and offers no command.
            row->createFrame = nullptr;
            row->commands.clear();
            row->readers.clear();
            row->run = nullptr;
            row->timerDuties.clear();
        } else {
            // The factory ignores the parent it is given and returns a frame allocated with new,
            // so whoever calls it has to place and own the frame.
            row->createFrame = [](QWidget*) { return new TWorkFrame(QStringLiteral("FrameAPNET"), QStringLiteral("Binhsai.mb")); };
            // These two stand for the page re-reading the toggle state. The toggle itself is done
            // by the shell, so a count here shows that the page was told after the click.
            row->commands[QStringLiteral("sButton26")] = [this] { ++positioningRuns; };
            row->commands[QStringLiteral("sButton27")] = [this] { ++designRuns; };
            row->commands[QStringLiteral("ButtonBSMB")] = [this] { ++runs; };
            // The prefix before the dot sends the command to the File page's control instead of
            // the ribbon's. It shares its counter with ButtonBSMB: one click on each brings the
            // count to 2.
            row->commands[QStringLiteral("FrameFile.OpenPN")] = [this] { ++runs; };
        }
        return o;
    }

    // Gives null both for an unknown name and for a control that is not a button, such as a menu
    // action or a combo box. Many tests use the result directly, so a renamed control shows up
    // there as a crash, not as a failed check.
    static QAbstractButton* button(TMainForm& w, const char* name)
    {
        return qobject_cast<QAbstractButton*>(w.ribbonControl(QString::fromLatin1(name)));
    }
};

} // namespace

// Runs the same checks with and without the plane page. A new window is made for each round and
// destroyed at its end, so FrameFile must be read again inside the loop and not kept from the
// round before.
TEST_F(RibbonTest, EveryControlIsEnabledExactlyWhenItHasAHandler)
{
    for (bool planePage : {false, true}) {
        SCOPED_TRACE(planePage ? "with a plane page" : "without the plane page");
        TMainForm w(options(planePage));
        expectEnabledByHandler(w.commandTable());
        ASSERT_NE(FrameFile, nullptr);
        expectEnabledByHandler(FrameFile->commands());
        // The tables hold the ribbon, its menus, the title bar and the File page.
        for (const char* name : {"ButtonBSMB", "sButton136", "sButton26", "sButton68", "BTTinhChuyen", "sBitBtn8", "ComboBox1",
                                 "sFontName5", "sTitleBar1Items22", "Help", "sButtonMenu", "MenuXYHtoMB", "Btttkhungbnv1", "D10",
                                 "UnDoE", "GotoPage", "Vinngoi1", "BDiemBD4", "ButonTaokhung"})
            EXPECT_NE(w.commandTable().row(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_NE(FrameFile->commands().row(QStringLiteral("OpenPN")), nullptr);
        // A page's handlers reach its controls; without the page they wait.
        EXPECT_EQ(button(w, "ButtonBSMB")->isEnabled(), planePage);
        // One page row feeds two tables: its handlers must enable the ribbon's buttons and the
        // File page's buttons alike, so both are compared with planePage.
        EXPECT_EQ(FrameFile->form().NewBSMBC->isEnabled(), planePage);
        // The shell's own commands are there either way.
        EXPECT_TRUE(button(w, "sButton136")->isEnabled());
        EXPECT_TRUE(w.ribbonAction(QStringLiteral("Btttkhungbnv1"))->isEnabled());
        // Drop-downs follow their menus: the sheet list keeps the insert menu
        // open; the plane page's reverse computations (with its field book)
        // come with the page.
        EXPECT_TRUE(button(w, "BChenBD4")->isEnabled());
        // This button has no handler of its own to judge by: without the page nothing in its menu
        // can run, and the button has to follow.
        EXPECT_EQ(button(w, "sButton68")->isEnabled(), planePage);
        // "Đóng tệp" closes what is in front; the network pages' formats come with a page.
        EXPECT_TRUE(FrameFile->form().BTclose->isEnabled());
    }
}

TEST_F(RibbonTest, EscLeavesTheFilePage)
{
    TMainForm w(options(false));
    w.resize(1366, 768);
    w.show();
    ASSERT_TRUE(w.commandTable().run(QStringLiteral("sButtonMenu")));
    ASSERT_NE(FrameFile, nullptr);
    ASSERT_TRUE(FrameFile->isVisible());
    // Lets the pending show and layout events run before the shortcut is looked at.
    QApplication::processEvents();
    auto* back = FrameFile->findChild<QShortcut*>(QStringLiteral("FileBackKey"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->key(), QKeySequence(Qt::Key_Escape));
    // The key sequence is checked on the line above and the signal is raised by hand, so the
    // result does not depend on the test window having the keyboard focus.
    Q_EMIT back->activated();
    EXPECT_FALSE(FrameFile->isVisible());
}

// Checks that the page's commands reach both tables, then that choosing a kind, from the ribbon
// menu or from the File page, changes the button's caption and the page together. The plane page
// is left out, so nothing here can lean on it.
TEST_F(RibbonTest, TheCoordinatePagesCommandsAreOnItsRibbon)
{
    TMainForm w(options(false));
    w.selectPage(shell::PageCoordinate);
    TFrameCoordinate* page = CoordinateFrame();
    ASSERT_NE(page, nullptr);
    // Run and plot, the kind menu, the data menu and the File page's entries.
    for (const char* name : {"BTTinhChuyen3", "BRaidiem", "TD1", "TD2", "TD3", "TD3B", "TD4", "TD4B", "sBitBtn2", "nhtacc1",
                             "nhtavunggc1"})
        EXPECT_TRUE(w.commandTable().hasHandler(QString::fromLatin1(name))) << name;
    for (const char* name : {"NewTDDM", "NewTDD", "NewTDTDTN", "NewTD2B", "NewTDC", "NewTDCTD", "OentTDdmsd", "Opentdtt",
                             "OpenTDYTCSD", "OpenXYH_TDC", "OpentCTD", "OpenTTDTN", "openttd2b", "OpenTDMiaDT", "OpenTDGoc"})
        EXPECT_TRUE(FrameFile->commands().hasHandler(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(button(w, "sSpeedButton11")->isEnabled());
    // A kind chosen from the menu shows on the kind button and on the page.
    ASSERT_TRUE(w.commandTable().run(QStringLiteral("TD3B")));
    // The caption belongs to the chosen kind: TD3B gives the traverse caption here, and NewTDDM
    // replaces it with that of the detail points below.
    EXPECT_EQ(button(w, "sSpeedButton11")->text(), QStringLiteral("Tính chuyền tọa độ"));
    EXPECT_EQ(page->kind(), coordinates::ProjectKind::Traverse);
    // The plot button does not apply to the traverse kind, so the same choice that sets the kind
    // also has to switch this button off.
    EXPECT_FALSE(button(w, "BRaidiem")->isEnabled());
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("NewTDDM")));
    EXPECT_EQ(button(w, "sSpeedButton11")->text(), QStringLiteral("Tính tọa độ điểm mia"));
    // Neither choosing a kind nor starting new data on an untouched page may stop to ask the user
    // something.
    EXPECT_TRUE(dialogs.asked().empty());
}

// A handler that fails must end as one message carrying its own text, with the window still
// usable. The failing command is put into the options before the window is built from them.
TEST_F(RibbonTest, APageRowsHandlerRunsInsideTheGuard)
{
    TMainFormOptions o = options(true);
    shell::pageRow(o.pages, shell::PagePlaneNet)->commands[QStringLiteral("ButtonKTMB")] = [] {
        platform::fail(QStringLiteral("Chưa có số liệu góc"));
    };
    TMainForm w(o);
    button(w, "ButtonBSMB")->click();
    EXPECT_EQ(runs, 1);
    button(w, "ButtonKTMB")->click();
    // Exactly one dialog: the successful click before it showed none, and the failure is reported
    // once. The size is asserted because the next line reads element 0.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chưa có số liệu góc"));
    FrameFile->form().OpenPN->click();
    // The File page's button still runs after the failure, taking the shared counter from 1 to 2.
    EXPECT_EQ(runs, 2);
}

TEST_F(RibbonTest, TheDesignTogglesKeepTheirStateAndShowIt)
{
    // The two states are globals that outlive a window, so they are set before it is built.
    // Otherwise the first caption would depend on which test ran earlier.
    PlaneNetPositioning = shell::PlanePositioning::ByPointPosition;
    PlaneNetDesignInput = shell::PlaneDesignInput::ByCoordinates;
    TMainForm w(options(true));
    QAbstractButton* b26 = button(w, "sButton26");
    ASSERT_NE(b26, nullptr);
    EXPECT_EQ(b26->text(), QStringLiteral("Định vị lưới theo vị trí điểm"));
    b26->click();
    // One click flips the global state, and caption, image and hint follow it: image 58 for
    // direction, image 0 for point position. The hint names the current state and what the next
    // click will choose.
    EXPECT_EQ(PlaneNetPositioning, shell::PlanePositioning::ByDirection);
    EXPECT_EQ(b26->text(), QStringLiteral("Định vị lưới theo hướng"));
    EXPECT_EQ(b26->property("imageIndex").toInt(), 58);
    EXPECT_EQ(b26->toolTip(), QStringLiteral("Hiện tại đang định vị lưới theo Hướng, ấn chuột để chọn định vị lưới theo vị trí điểm"));
    b26->click();
    EXPECT_EQ(b26->text(), QStringLiteral("Định vị lưới theo vị trí điểm"));
    EXPECT_EQ(b26->property("imageIndex").toInt(), 0);
    EXPECT_EQ(PlaneNetPositioning, shell::PlanePositioning::ByPointPosition);
    EXPECT_EQ(positioningRuns, 2); // the page re-reads the state after each

    QAbstractButton* b27 = button(w, "sButton27");
    b27->click();
    EXPECT_EQ(b27->text(), QStringLiteral("Thiết kế lưới theo góc cạnh"));
    EXPECT_EQ(b27->property("imageIndex").toInt(), 29);
    b27->click();
    EXPECT_EQ(b27->text(), QStringLiteral("Thiết kế lưới theo tọa độ"));
    // The image for this state depends on the active skin, so the expected number is asked from
    // designInputLook with the window's skin name instead of being written down like the 29 above.
    EXPECT_EQ(b27->property("imageIndex").toInt(),
              shell::designInputLook(shell::PlaneDesignInput::ByCoordinates, w.sSkinManager1->skinName()).image);
    EXPECT_EQ(designRuns, 2);
}

// The report's style buttons and the main editor's buttons must show one state. In the pairs used
// here the numbers differ by 135: sButton136 goes with sButton1, and sButton145 with sButton10.
TEST_F(RibbonTest, StyleButtonsKeepTheirStateOnTheEditorTabsCopy)
{
    TMainForm w(options(true));
    w.show();
    w.selectPage(shell::PagePlaneNet);
    // The order matters: the page is selected, then its report editor is created, then ShowFrames
    // makes what is in front the active editor. The assertion below stops the test if that did not
    // happen, since the style commands act on the active editor.
    CreadFrameEditorBSMB();
    w.ShowFrames();
    ASSERT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    TFrameEditors* e = EditorFramePlaneNet;

    QAbstractButton* mainBold = button(w, "sButton1");
    EXPECT_FALSE(mainBold->isChecked());
    button(w, "sButton136")->click();
    // Weights are compared with Bold as a threshold, not for equality, so a heavier face still
    // counts as bold and any lighter one as not bold.
    EXPECT_GE(e->currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(mainBold->isChecked());
    EXPECT_TRUE(w.styleButtonPressed(1));
    button(w, "sButton136")->click();
    EXPECT_LT(e->currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(mainBold->isChecked());

    // Bullets, then numbering; numbering pressed again turns both off.
    button(w, "sButton144")->click();
    // Only the newly pressed list style is checked after each of these clicks. That both are off
    // is checked once numbering has been pressed a second time.
    EXPECT_TRUE(e->state().bullets);
    button(w, "sButton145")->click();
    EXPECT_TRUE(e->state().numbering);
    EXPECT_TRUE(w.styleButtonPressed(10));
    button(w, "sButton145")->click();
    EXPECT_FALSE(e->state().numbering);
    EXPECT_FALSE(e->state().bullets);
    EXPECT_FALSE(button(w, "sButton10")->isChecked());

    // "Tới trang" is there while the report is in front, and opens the page box.
    EXPECT_EQ(w.GotoPage->text(), QStringLiteral("Tới trang"));
    EXPECT_TRUE(w.GotoPage->isVisible());
    EXPECT_TRUE(w.sTrackBar3->isVisible());
    w.GotoPage->trigger();
    // The page box is looked up by object name among the window's children, so it has to be
    // created with the main window as its parent and keep this name.
    QWidget* box = w.findChild<QWidget*>(QStringLiteral("FormPageNumber"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // The box is hidden before the page changes, so the checks that follow concern the ribbon
    // alone.
    box->hide();
    // Leaving the report hides them again.
    w.selectPage(shell::PageLevelNet);
    EXPECT_FALSE(w.GotoPage->isVisible());
    EXPECT_FALSE(w.sTrackBar3->isVisible());
    // Counts dialogs that came up without a prepared answer. None of the steps above should ask
    // anything.
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The ribbon groups must follow the inner tab of a page, not just the page. Switching by the tab
// widget itself, as a user does, has to update ActiveEditorFrame and the visible groups without a
// call to ShowFrames.
TEST_F(RibbonTest, APagesTabSwitchBringsTheRibbonGroupsOfWhatIsInFront)
{
    TMainForm w(options(true));
    w.show();
    w.selectPage(shell::PageEditor);
    w.selectPage(shell::PagePlaneNet);
    // The data tab is made before the report so that it takes index 0, which the switch below
    // relies on.
    FrameAPNET->ensureTab(QStringLiteral("Số liệu"));
    CreadFrameEditorBSMB();
    w.ShowFrames();
    QWidget* data = w.findChild<QWidget*>(QStringLiteral("GroupBoxBSMB"));
    QWidget* report = w.findChild<QWidget*>(QStringLiteral("GroupBoxEDBSMB"));
    ASSERT_TRUE(data && report);
    ASSERT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(data->isVisible());
    // the user clicks the data tab: the page's own groups, no report in front
    FrameAPNET->tabs()->setCurrentIndex(0);
    EXPECT_EQ(ActiveEditorFrame, nullptr);
    EXPECT_TRUE(data->isVisible());
    EXPECT_FALSE(report->isVisible());
    // and back to the report
    FrameAPNET->selectTab(QStringLiteral("Kết quả"));
    EXPECT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    EXPECT_TRUE(report->isVisible());
}

TEST_F(RibbonTest, TheClearButtonsDeleteByTheirCaption)
{
    TMainForm w(options(false));
    w.show();
    // The grid is a local with the window as parent. Declared after the window it is destroyed
    // first and takes itself out of the parent's children; the other way round the window would
    // delete an object on the stack.
    platform::GridView grid(3, 4, &w);
    w.WireGrid(&grid);
    grid.grid().setCell(1, 1, QStringLiteral("A"));
    grid.grid().setCell(1, 2, QStringLiteral("B"));
    // Makes this grid the one the ribbon's commands act on. It has to follow WireGrid and come
    // before the clear buttons are used.
    w.GetGridDi(&grid);
    grid.setCurrentCell(1, 1);
    // The rectangle is given as left, top, right, bottom: column 1, rows 1 to 2, that is the cells
    // holding A and B.
    grid.selectCells({1, 1, 1, 2});
    EXPECT_EQ(button(w, "sButton43")->text(), QStringLiteral("Xóa vùng"));
    // The profile tab's button follows the conversion tab's caption.
    button(w, "sButton43")->setText(QStringLiteral("Xóa bảng"));
    // With the other caption the same button must leave cell A in place, which shows that the
    // click reads sButton43's text at that moment instead of having one fixed action.
    button(w, "sButton73")->click();
    EXPECT_EQ(grid.grid().cell(1, 1), QStringLiteral("A"));
    button(w, "sButton43")->setText(QStringLiteral("Xóa vùng"));
    ASSERT_TRUE(button(w, "sButton73")->isEnabled());
    // These checks establish that the grid is still current and the selection still reaches row 2
    // after the first click. Without them the emptied cells below would not prove which selection
    // was cleared.
    EXPECT_EQ(w.Grid, &grid);
    EXPECT_EQ(grid.grid().selection().bottom, 2);
    button(w, "sButton73")->click();
    EXPECT_EQ(grid.grid().cell(1, 1), QString());
    EXPECT_EQ(grid.grid().cell(1, 2), QString());
}

TEST_F(RibbonTest, TheNamePrefixGoesBeforeEverySelectedCell)
{
    TMainForm w(options(false));
    platform::GridView grid(4, 5, &w);
    w.WireGrid(&grid);
    // Cells are addressed column first and filled with row times ten plus column, so column 2 of
    // row 2 holds "22" and a mix-up of the two indexes would be visible in the results.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            grid.grid().setCell(c, r, QStringLiteral("%1").arg(r * 10 + c));
    // One selected cell is emptied to fix what happens to blanks: it receives the prefix alone and
    // ends up as "DC-".
    grid.grid().setCell(2, 3, QString());
    w.GetGridDi(&grid);
    grid.selectCells({1, 1, 2, 3});
    ASSERT_TRUE(w.runCommand(QStringLiteral("D10")));
    ASSERT_NE(FormAddName, nullptr);
    EXPECT_EQ(FormAddName->sEdit1->text(), QStringLiteral("DC-"));
    FormAddName->ok();
    EXPECT_EQ(grid.grid().cell(1, 1), QStringLiteral("DC-11"));
    EXPECT_EQ(grid.grid().cell(2, 2), QStringLiteral("DC-22"));
    EXPECT_EQ(grid.grid().cell(2, 3), QStringLiteral("DC-"));
    EXPECT_EQ(grid.grid().cell(3, 1), QString()); // outside the selection
    EXPECT_FALSE(FormAddName->isVisible());
    // A single undo must be enough for the whole change, although several cells were written: the
    // first cell, "DC-11", goes back to "11".
    grid.undo();
    EXPECT_EQ(grid.grid().cell(1, 1), QStringLiteral("11"));
}

// Walks several files through the File page. The panel reads the current file when the page is
// opened, so each change of name is followed by sButtonMenu before anything is checked.
TEST_F(RibbonTest, TheFilePanelTellsTheCurrentFile)
{
    TMainForm w(options(false));
    w.show();
    struct Case {
        const char* name;
        int bytes;
        const char* size;
        const char* kind;
    };
    // The sizes sit on halves of a kilobyte to pin the rounding to the even neighbour: 1536 bytes
    // are 1.5 and give 2, 2560 are 2.5 and also give 2, 3584 are 3.5 and give 4. The second row
    // also shows that the extension is matched without regard to case.
    const Case cases[] = {{"tuyen.dcx3", 1536, "Dung lượng: 2 KB", "Thể loại: Số liệu tính độ cao trắc ngang"},
                          {"tuyen.DCX3", 2560, "Dung lượng: 2 KB", "Thể loại: Số liệu tính độ cao trắc ngang"},
                          {"luoi.mb", 3584, "Dung lượng: 4 KB", "Thể loại: Bình sai mặt bằng"}};
    // Kept outside the loop because the checks after it read the same form, including text left
    // there by the last case.
    Ui::TFrameFile* f = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        w.setCurrentFileName(path);
        ASSERT_TRUE(w.runCommand(QStringLiteral("sButtonMenu")));
        f = &FrameFile->form();
        EXPECT_TRUE(FrameFile->isVisible());
        EXPECT_TRUE(f->sDungluong->isVisible());
        EXPECT_EQ(f->sDungluong->text(), QString::fromUtf8(c.size));
        EXPECT_EQ(f->sTheloai->text(), QString::fromUtf8(c.kind));
        EXPECT_EQ(f->sFileName->text(), QStringLiteral("Tên tệp tin: ") + path);
        EXPECT_TRUE(f->sThoigian->text().startsWith(QStringLiteral("Thời gian tạo: ")));
    }
    // An unknown extension keeps the kind line; a missing file hides the lines.
    const QString text = dir.filePath(QStringLiteral("ghi chu.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement, so the
    // file exists when the panel looks for it.
    QFile(text).open(QIODevice::WriteOnly);
    w.setCurrentFileName(text);
    w.runCommand(QStringLiteral("sButtonMenu"));
    // The text is what luoi.mb, the last case of the loop, left behind: the kind line is not
    // cleared for an extension that has no kind.
    EXPECT_EQ(f->sTheloai->text(), QStringLiteral("Thể loại: Bình sai mặt bằng"));
    w.setCurrentFileName(dir.filePath(QStringLiteral("none.mb")));
    w.runCommand(QStringLiteral("sButtonMenu"));
    EXPECT_FALSE(f->sDungluong->isVisible());
    // The report page opens on the information, a data page on the open panel.
    EXPECT_EQ(FrameFile->defaultButton(), f->BTInfo);
    w.selectPage(shell::PageTransform);
    w.runCommand(QStringLiteral("sButtonMenu"));
    EXPECT_EQ(FrameFile->defaultButton(), f->BTopen);
    EXPECT_EQ(f->FormatMenus->currentWidget(), f->MenuCTD);
    // isVisibleTo asks whether the button would show inside FrameFile, so the answer depends on
    // the button and the panels between, not on whether the page itself is on screen.
    EXPECT_TRUE(f->Openfile2->isVisibleTo(FrameFile));
    w.selectPage(shell::PageProfile);
    w.runCommand(QStringLiteral("sButtonMenu"));
    EXPECT_EQ(f->FormatMenus->currentWidget(), f->MenuTDTN);
    // The second open button was available for the conversion page just before, so it has to be
    // hidden again when the page changes, not merely left alone.
    EXPECT_FALSE(f->Openfile2->isVisibleTo(FrameFile));
    f->BTBack->click();
    EXPECT_FALSE(FrameFile->isVisible());
}

TEST_F(RibbonTest, AMissingHelpFileIsNamedInFull)
{
    TMainForm w(options(false));
    // The test needs the help file to be absent where the program looks for it. It stops here if
    // one is there, because the command would then open it instead of showing the message.
    ASSERT_FALSE(QFile::exists(TMainForm::helpFile()));
    // The answer is queued before the command runs, since the message is asked for and answered
    // inside that call.
    dialogs.queue(platform::DialogAnswer::Ok);
    ASSERT_TRUE(w.runCommand(QStringLiteral("Help")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BRELKO2019"));
    // The path is shown with the separators of the platform, while helpFile() itself uses forward
    // slashes, as the check on its ending shows.
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không tìm thấy tệp tin: ") + QDir::toNativeSeparators(TMainForm::helpFile()));
    EXPECT_EQ(dialogs.asked()[0].icon, platform::DialogIcon::Error);
    EXPECT_TRUE(TMainForm::helpFile().endsWith(QStringLiteral("/help/help.pdf")));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Ứng dụng khảo sát"));
}

TEST(UserGuide, ShipsBesideTheProgramWithEveryPage)
{
    // What F1 opens in the built program: help/help.pdf beside it.
    const QString guide = QString(BRELKO_BIN_DIR) + "/help/help.pdf";
    ASSERT_TRUE(QFileInfo(guide).isFile()) << guide.toStdString();
    QProcess text;
    // Needs the pdftotext tool on the search path; the last argument sends the text to standard
    // output. If the tool cannot be started, waitForFinished returns false and the test fails
    // instead of being skipped.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), guide, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    ASSERT_EQ(text.exitCode(), 0);
    // Runs of white space, line breaks included, become one blank, so a caption that the guide
    // wraps over two lines is still found.
    const QString body = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    // each page of the main window, by its tab's caption, and the drawing page's typed points
    for (const char* caption : {"Soạn thảo", "Bình đồ", "Bình sai mặt bằng", "Bình sai độ cao", "Tọa độ", "Chuyển tọa độ",
                                "Trắc dọc trắc ngang", "Biên tập GPS", "@10<90", "X là hướng Bắc"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(caption))) << caption;
}

// The list is built from layer names alone. After the prefix, the part behind the last underscore
// is the layer's role and what precedes it is the sheet, so "Manh: A_B_KhungN" belongs to sheet
// "A_B". The document is declared before the list, which reaches it through a callback, and so
// outlives it.
TEST(SheetList, GroupsLayersIntoSheetsAndSwitchesThemTogether)
{
    platform::cad::CadDocument doc;
    const char* parts[] = {"KhungN", "KhungT", "LuoiN", "LuoiT", "TextLuoi", "TextTieuDe", "TextGhichu"};
    for (const char* p : parts)
        doc.AddLayer(QStringLiteral("Manh: A_B_%1").arg(QLatin1String(p)));
    // TextGhichu is the last layer added for this sheet. The other six stay on, yet the sheet
    // reads as off, because the last layer decides the state shown.
    doc.LayerPutVisible(doc.layerIndex(QStringLiteral("Manh: A_B_TextGhichu")), false);
    // Has the prefix but no underscore, hence no role: it is not a sheet and gets no row. It also
    // serves below to show that the header box leaves such layers alone.
    doc.AddLayer(QStringLiteral("Manh: X"));
    doc.AddLayer(QStringLiteral("Manh: C-1_KhungN"));
    int regenerated = 0;
    TFormViewKhung list(nullptr, [&] { return &doc; }, [&] { ++regenerated; });
    list.Getlayers(doc);
    platform::GridModel& g = list.Grid1->grid();
    // The header row plus the sheets A_B and C-1: nine layers make only two sheet rows.
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Tên mảnh bản đồ"));
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Chọn cả"));
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("A_B"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("Đang tắt")); // its last layer is off
    EXPECT_EQ(g.cellColor(0, 1), platform::GridColor(0x808080));
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("C-1"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("Đang bật"));
    bool header = true;
    ASSERT_TRUE(g.getCheckBoxState(2, 0, &header));
    // The header box stands for all sheets, so one sheet that is off is enough to clear it.
    EXPECT_FALSE(header);

    // Row 1 is A_B. Ticking it must turn on all seven of its layers, the six that were on already
    // included, and then bring the state text and the header box up to date.
    list.checkClicked(1, true);
    for (const char* p : parts)
        EXPECT_TRUE(doc.LayerGetVisible(doc.layerIndex(QStringLiteral("Manh: A_B_%1").arg(QLatin1String(p))))) << p;
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("Đang bật"));
    ASSERT_TRUE(g.getCheckBoxState(2, 0, &header));
    EXPECT_TRUE(header); // every sheet is on now
    // The header box switches every sheet.
    list.checkClicked(0, false);
    EXPECT_FALSE(doc.LayerGetVisible(doc.layerIndex(QStringLiteral("Manh: C-1_KhungN"))));
    EXPECT_FALSE(doc.LayerGetVisible(doc.layerIndex(QStringLiteral("Manh: A_B_KhungN"))));
    EXPECT_TRUE(doc.LayerGetVisible(doc.layerIndex(QStringLiteral("Manh: X"))));
    EXPECT_TRUE(list.changed());

    // Many sheets: 240 high and 338 wide, and it scrolls.
    for (int i = 0; i < 15; ++i)
        doc.AddLayer(QStringLiteral("Manh: S%1_KhungN").arg(i));
    list.Getlayers(doc);
    EXPECT_EQ(list.width(), 338);
    EXPECT_EQ(list.height(), 240);
    // A drawing without sheet layers leaves the list as it was.
    platform::cad::CadDocument empty;
    list.Getlayers(empty);
    EXPECT_EQ(g.rowCount(), 18);
}

// Packed angles are read from the right: two digits of seconds with their decimals, two of
// minutes, the rest degrees. So 1234530.5 becomes 123 45 30.5, and the short 530 is filled up with
// zeros to 00 05 30.
TEST_F(RibbonTest, TheAngleSplitterSpacesPackedAnglesOfThePlaneAngleGrid)
{
    TMainForm w(options(true));
    w.show();
    w.selectPage(shell::PagePlaneNet);
    // The frame owns this grid, so it is not deleted here. Its name and its place on the plane
    // page are what set it apart from the second grid further down.
    auto* g = new platform::GridView(4, 4, FrameAPNET);
    g->setObjectName(QStringLiteral("Gridgoc"));
    w.WireGrid(g);
    g->grid().setCell(2, 0, QStringLiteral("Góc bằng(đpg)"));
    // The blanks around the number are dropped before it is split, while the cell below, which
    // holds only blanks, must come through unchanged.
    g->grid().setCell(2, 1, QStringLiteral(" 1234530.5 "));
    g->grid().setCell(2, 2, QStringLiteral("   "));
    g->grid().setCell(2, 3, QStringLiteral("530"));
    g->grid().setCell(1, 1, QStringLiteral("1234530.5")); // another column stays
    w.GetGridDi(g);
    EXPECT_TRUE(w.TachGocDPG->isVisible());
    ASSERT_TRUE(w.runCommand(QStringLiteral("T5")));
    EXPECT_EQ(g->grid().cell(2, 1), QStringLiteral("123 45 30.5"));
    EXPECT_EQ(g->grid().cell(2, 2), QStringLiteral("   "));
    EXPECT_EQ(g->grid().cell(2, 3), QStringLiteral("00 05 30"));
    EXPECT_EQ(g->grid().cell(1, 1), QStringLiteral("1234530.5"));
    EXPECT_TRUE(g->grid().modified());
    // Another grid is left alone.
    platform::GridView other(4, 3, &w);
    w.WireGrid(&other);
    // Same heading and same value as the first grid, so the heading alone must not be enough to
    // let the command change the cells.
    other.grid().setCell(2, 0, QStringLiteral("Góc bằng(đpg)"));
    other.grid().setCell(2, 1, QStringLiteral("1234530.5"));
    w.GetGridDi(&other);
    w.runCommand(QStringLiteral("T5"));
    EXPECT_EQ(other.grid().cell(2, 1), QStringLiteral("1234530.5"));
}

TEST(ProgramPrinter, TheDialogChoosesTheProgramsPrinterNeverTheSystems)
{
    editor_printing::setStoreChoice(false);
    TFormSetDefaulPrinter dialog;
    Ui::TFormSetDefaulPrinter& f = dialog.form();
    const QList<QListWidgetItem*> pdf = f.ListBox1->findItems(editor_printing::pdfPrinterName(), Qt::MatchExactly);
    // The PDF printer must be listed exactly once, whatever printers the machine has, since its
    // entry is then selected and used.
    ASSERT_EQ(pdf.size(), 1);
    f.ListBox1->setCurrentItem(pdf.first());
    // Calls the button's handler directly. It works on the list's current row, so the row has to
    // be set first; the label and the program's printer name are then both read back.
    dialog.Button2Click();
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Cài đặt mặc định máy in:  ") + editor_printing::pdfPrinterName());
    EXPECT_EQ(editor_printing::programPrinterName(), editor_printing::pdfPrinterName());
}

// Fills in the options itself instead of calling options(), so every page row keeps its default.
// What is enabled here comes from the program's own levelling row and not from a test command.
TEST_F(RibbonTest, TheLevellingPagesCommandsAreOnItsRibbonAndTheFilePage)
{
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.createForms = false;
    o.updateCheck = false;
    TMainForm w(o);
    for (const char* name : {"ButtonBSDC", "ButtonKTDC", "ButtonTaotuyenkhepDC", "ButtonVeLuoiDC"}) {
        ASSERT_NE(button(w, name), nullptr) << name;
        EXPECT_TRUE(button(w, name)->isEnabled()) << name;
    }
    ASSERT_NE(FrameFile, nullptr);
    // The casts give the entries one common type. The list in braces needs that for its type to be
    // deduced, even if the form declares different button classes.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(FrameFile->form().NewBSDCC), static_cast<QAbstractButton*>(FrameFile->form().NewBSDCTD),
                               static_cast<QAbstractButton*>(FrameFile->form().NewBSDCTDO), static_cast<QAbstractButton*>(FrameFile->form().NewTKDCPT),
                               static_cast<QAbstractButton*>(FrameFile->form().NewTKDCTDO)})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(RibbonTest, TheDrawingCommandsRunFromTheDrawingGroupsMenus)
{
    TMainForm w(options(false));
    w.show();
    w.selectPage(shell::PageDrawing);
    ASSERT_NE(ActiveDrawingFrame, nullptr);
    // the drop-downs of the drawing group open the action module's menus
    for (const char* name : {"BVeMain", "BSuaMain", "BCircleMain", "BArcMain", "BDimMain", "BInsertMain", "BFormatMain",
                             "BSnapMain", "BSelectMain", "BViewMain", "BToolsMain"}) {
        QToolButton* b = qobject_cast<QToolButton*>(w.ribbonControl(QString::fromLatin1(name)));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_NE(b->menu(), nullptr) << name;
        // Enabled must equal what the menu can do, in both directions: a menu with nothing to run
        // needs a disabled button as well.
        EXPECT_EQ(b->isEnabled(), menuCanRun(b->menu())) << name;
    }
    // every drawing command is a row of the table: the engine's run, the others say why not
    const shell::CommandTable& t = w.commandTable();
    for (const char* name : {"Line", "Polyline", "CircleCenterradius", "Arc", "Text", "MoveCad", "ZoomE", "SnapEndpoint",
                             "SelectByRectangle", "Layer", "Measuredistance"}) {
        ASSERT_NE(t.row(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(t.hasHandler(QString::fromLatin1(name))) << name;
    }
    const shell::CommandRow* xref = t.row(QStringLiteral("InsertXREF"));
    ASSERT_NE(xref, nullptr);
    EXPECT_TRUE(qobject_cast<QAction*>(xref->object.data())->isEnabled());
    EXPECT_TRUE(t.hasHandler(QStringLiteral("InsertXREF")));
    expectEnabledByHandler(t);

    ASSERT_TRUE(t.run(QStringLiteral("Line")));
    EXPECT_EQ(ActiveDrawingFrame->controller()->currentCommand(), 205);
    ASSERT_TRUE(t.run(QStringLiteral("ZoomE")));
    // The number is the one Line left in the controller. The zoom must go through without
    // replacing it, so a user can zoom in the middle of drawing.
    EXPECT_EQ(ActiveDrawingFrame->controller()->currentCommand(), 205);   // a zoom leaves the running command alone
}

// The point menu's entries stand for drawing actions: each has a handler and
// does just what the drawing module's action of that name does.
TEST_F(RibbonTest, ThePointMenuRunsTheDrawingsPointActionsByName)
{
    TMainForm w(options(false));
    w.show();
    w.selectPage(shell::PageDrawing);
    ASSERT_NE(ActiveDrawingFrame, nullptr);
    const shell::CommandTable& t = w.commandTable();
    QMenu* menu = w.findChild<QMenu*>(QStringLiteral("PopupMenuDiemBD"));
    ASSERT_NE(menu, nullptr);

    // What a run leaves behind: tool mode, control command, region kind and
    // the file and settings windows it asked for (all answered "cancel").
    QStringList asked;
    formAddPointAuto(&w); // it installs itself as the settings window: before ours
    // Both window hooks are shared by the whole program. They are saved here and put back at the
    // end, because the replacements capture locals of this test and must not be called after it
    // returns.
    const auto savedFiles = TFrameDrawing::fileDialog();
    const auto savedSettings = drawing::autoPointDialog();
    // Returning an empty choice is the same as the user cancelling. The request is only noted,
    // with its title and whether it was to open or to save.
    TFrameDrawing::fileDialog() = [&](const DrawingFileRequest& r, bool save) {
        asked << (save ? QStringLiteral("save ") : QStringLiteral("open ")) + r.title;
        return DrawingFileChoice{};
    };
    drawing::autoPointDialog() = [&](drawing::AutoPointLayout layout, bool wait) {
        asked << QStringLiteral("settings %1 %2").arg(int(layout)).arg(wait);
        return false;
    };
    // Runs one action from a fixed starting state and describes what it left as text: tool mode,
    // command, region kind, number of dialogs, then the windows asked for. Two actions behave
    // alike when their texts are equal.
    const auto trace = [&](const std::function<void()>& run) {
        drawing::toolState().DrawingToolMode = 0;
        pointInsertState().RegionInsertKind = 0;
        // (ending a region tool closes its settings window, which stores them)
        ActiveDrawingFrame->controller()->Execute(205);
        // The spacing is reset after Execute and not before, because ending the previous tool may
        // store the settings once more. The records are cleared last for the same reason: what
        // that ending asked for must not be counted for the next run.
        drawing::autoPointSettings().AutoPointSpacing = 0;
        asked.clear();
        dialogs.clear();
        run();
        return QStringLiteral("%1 %2 %3 %4 | %5")
            .arg(drawing::toolState().DrawingToolMode)
            .arg(ActiveDrawingFrame->controller()->currentCommand())
            .arg(pointInsertState().RegionInsertKind)
            .arg(dialogs.asked().size())
            .arg(asked.join(QLatin1String("; ")));
    };
    // The description of doing nothing. Each menu entry is compared with it further down, so two
    // runs that are equal only because both did nothing do not pass.
    const QString idle = trace([] {});

    // Held in a std::function so that the lambda can call itself for submenus. An ASSERT in it
    // leaves only the current level of the walk, and the code that restores the hooks is still
    // reached.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            // Entries without this property do not stand for a drawing action and are passed over;
            // submenus have already been handled by then.
            const QString name = a->property("drawingAction").toString();
            if (name.isEmpty())
                continue;
            SCOPED_TRACE(a->objectName().toStdString());
            ASSERT_NE(drawingAction(name), nullptr);
            const shell::CommandRow* row = t.row(a->objectName());
            ASSERT_NE(row, nullptr);
            // The table must hold this very action object. A second object with the same name
            // would be enabled and run apart from the entry the user sees.
            ASSERT_EQ(row->object.data(), a);
            ASSERT_TRUE(t.hasHandler(a->objectName()));
            EXPECT_TRUE(a->isEnabled());
            // Both runs start from the same reset state, so a difference can only come from the
            // route taken: through the command table or straight to the drawing module.
            const QString byMenu = trace([&] { t.run(a->objectName()); });
            const QString byName = trace([&] { formDrawing().run(name); });
            EXPECT_EQ(byMenu.toStdString(), byName.toStdString());
            EXPECT_NE(byMenu.toStdString(), idle.toStdString()) << "the entry did nothing";
        }
    };
    walk(menu);

    // A few by what they do: a point by click, a region from a polyline on
    // the reference heights, a point file, the selection export.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"MNChenDSD", QStringLiteral("1 201 0 0 | ")},
        {"MNChenGPMB", QStringLiteral("7 201 0 0 | ")},
        {"MNChenVdiemPLDCao", QStringLiteral("2020 501 4 0 | settings %1 1").arg(int(drawing::AutoPointLayout::FormDefault))},
        {"MNNhapDiemSD", QStringLiteral("0 205 0 0 | open Mở tệp số liệu tọa độ X Y Z")},
        {"MNXuatSDSLE", QStringLiteral("20 502 0 0 | ")},
    };
    for (const auto& [control, expected] : cases)
        EXPECT_EQ(trace([&] { t.run(QString::fromLatin1(control)); }).toStdString(), expected.toStdString()) << control;

    TFrameDrawing::fileDialog() = savedFiles;
    drawing::autoPointDialog() = savedSettings;
}

TEST_F(RibbonTest, TheSharedEditCommandsActOnTheDrawingInFront)
{
    TMainForm w(options(false));
    w.show();
    w.selectPage(shell::PageDrawing);
    ASSERT_NE(ActiveDrawingFrame, nullptr);
    platform::cad::CadDocument& doc = *ActiveDrawingFrame->document();
    // The new line is selected at once, since the cut acts on the selection; it is the only
    // entity, so the count goes from 1 to 0 and back to 1 with the undo.
    doc.SelectEntity(doc.AddLine(0, 0, 0, 5, 5, 0));
    w.CutEExecute();
    EXPECT_EQ(doc.CountEntities(), 0);
    w.UnDoEExecute();
    EXPECT_EQ(doc.CountEntities(), 1);
    w.PasteEExecute();
    // Paste is judged by the command it starts in the controller, not by the number of entities.
    EXPECT_EQ(ActiveDrawingFrame->controller()->currentCommand(), 305);
}

// A narrow window breaks big buttons' captions onto two lines before it cuts
// letters out of them; only when even that cannot fit do the buttons give
// width back, never below their form's minimum.
TEST(RibbonCaptions, TwoLinesBeforeCutLetters)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    std::vector<QToolButton*> buttons;
    for (const char* text : {"Dịch chuyển thời gian tệp tin Rinex", "Tạo 7 bảng từ tọa độ XYH", "Vẽ lưới"}) {
        auto* b = new QToolButton(&page);
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        // Stands for the minimum a form gives its buttons. It is the floor that the last narrowing
        // must respect.
        b->setMinimumWidth(58);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        row->addWidget(b);
        buttons.push_back(b);
    }
    const QFontMetrics fm(buttons[0]->font());
    const QString split = platform::skin::twoLineCaption(buttons[0]->text(), fm, 100);
    ASSERT_EQ(split.count(QLatin1Char('\n')), 1);
    for (const QString& line : split.split(QLatin1Char('\n')))
        EXPECT_LT(fm.horizontalAdvance(line), fm.horizontalAdvance(buttons[0]->text()) * 2 / 3) << line.toStdString();
    EXPECT_EQ(platform::skin::twoLineCaption(QStringLiteral("Vẽ lưới"), fm, 1000), QStringLiteral("Vẽ lưới"));

    // With plenty of room each button's minimum is wide enough for the longer of its two lines,
    // yet stays below the size hint, which counts the caption on one line.
    platform::skin::keepCaptionsReadable(&page, 2000);
    for (const QString& line : split.split(QLatin1Char('\n')))
        EXPECT_GT(buttons[0]->minimumWidth(), fm.horizontalAdvance(line));
    EXPECT_LT(buttons[0]->minimumWidth(), buttons[0]->sizeHint().width());

    // Three buttons at 58 already need 174, more than the 150 given, so the captions cannot fit.
    // The buttons go down towards their floor but not below it, and the first becomes narrower
    // than its own first line.
    platform::skin::keepCaptionsReadable(&page, 150);
    for (QToolButton* b : buttons)
        EXPECT_GE(b->minimumWidth(), 58);
    EXPECT_LT(buttons[0]->minimumWidth(), fm.horizontalAdvance(split.section(QLatin1Char('\n'), 0, 0)));
}

// 1366x768 at a scale of 1.5 leaves 910x512 for the window: every page's
// ribbon shows its captions whole, on two lines at most, and nothing of it
// lies outside the window.
TEST_F(RibbonTest, EveryRibbonCaptionIsWholeOnASmallScreenAtOneAndAHalf)
{
    TMainForm w(options(false));
    w.resize(910, 512);
    w.show();
    QTabWidget* ribbon = w.pageControl();
    ASSERT_NE(ribbon, nullptr);
    for (int page = 1; page <= shell::PageWeb; ++page) {
        w.selectPage(page);
        // Geometry is read only after the pending layout events have run. Without this the
        // rectangles could still be those of the page before.
        QApplication::processEvents();
        QWidget* tab = ribbon->currentWidget();
        ASSERT_NE(tab, nullptr) << page;
        for (QToolButton* b : tab->findChildren<QToolButton*>()) {
            // Hidden buttons and buttons showing only an icon have no caption to cut. Visibility
            // is asked relative to the tab.
            if (!b->isVisibleTo(tab) || b->text().isEmpty())
                continue;
            const std::string where = std::to_string(page) + " " + b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
            // Each button is mapped into window coordinates, because its own position is relative
            // to its group and would not show that the group sticks out.
            const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
            EXPECT_TRUE(w.rect().contains(r)) << where;
            const QFontMetrics fm(b->font());
            if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                // Four pixels of the width are kept for the button's edges, and each line of the
                // broken caption has to fit into what remains.
                const int room = b->width() - 4;
                for (const QString& line : platform::skin::twoLineCaption(b->text(), fm, room).split(QLatin1Char('\n')))
                    EXPECT_LE(fm.horizontalAdvance(line), room) << where;
            } else if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
                // Captions beside an icon stay on one line, so these buttons need their full size
                // hint.
                EXPECT_GE(b->width(), b->sizeHint().width()) << where;
            }
        }
        for (QComboBox* c : tab->findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(tab))
                continue;
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = c->isEditable();
            // Asks the style for the text field alone. The combo box's full width includes the
            // arrow and frame, and would pass even with the text cut.
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            EXPECT_GE(field.width(), QFontMetrics(c->font()).horizontalAdvance(c->currentText()))
                << page << " " << c->objectName().toStdString();
        }
        // The status bar's clock and zoom bars stay inside the window.
        QStatusBar* bar = w.statusBar();
        QApplication::processEvents();
        for (QWidget* item : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Items that are hidden or have no width take no room and would only give meaningless
            // rectangles.
            if (!item->isVisibleTo(&w) || item->width() <= 0)
                continue;
            const QRect r(item->mapTo(&w, QPoint(0, 0)), item->size());
            EXPECT_LE(r.right(), w.rect().right()) << page << " " << item->objectName().toStdString();
        }
    }
}

// Draws the unticked indicators with a dark palette and measures how far the brightest pixel
// stands out from the background. The window colour is grey 43 and the button colour 58, so a rim
// in the button colour would differ by only 15, well short of the 80 required.
TEST(SkinStyle, AnUntickedRadioButtonKeepsAVisibleRimOnADarkSkin)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    dark.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    platform::skin::CaptionStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto rimContrast = [&](QStyle::PrimitiveElement element) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(dark.color(QPalette::Window));
        QStyleOptionButton o;
        o.rect = QRect(2, 2, 16, 16);
        o.palette = dark;
        o.state = QStyle::State_Enabled | QStyle::State_Off;
        QPainter p(&image);
        style.drawPrimitive(element, &o, &p);
        // Painting has to be finished before the image's pixels are read.
        p.end();
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
        // The image was filled with the window colour, so if nothing brighter is drawn the result
        // is 0.
        return brightest - qGray(dark.color(QPalette::Window).rgb());
    };
    EXPECT_GT(rimContrast(QStyle::PE_IndicatorRadioButton), 80);
    EXPECT_GT(rimContrast(QStyle::PE_IndicatorCheckBox), 80);
    // light skins keep the style's own look
    EXPECT_FALSE(platform::skin::indicatorRim(QPalette(Qt::white)).isValid());
}
