// A run's host composed from the main window's steps, as a page composes it,
// reaches the real status bar, report and drawing tabs and input-error window.

#include "shell/commands.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/page_tabs.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"

#include "common/ui/amemo.h"
#include "common/ui/code_editor.h"
#include "common/ui/log.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/run_host.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// "Kết quả bình sai" as a report writer writes it.
const QByteArray kReport = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                           "\\f0\\fs26 K\\u7871?t qu\\u7843? b\\u236?nh sai\\par}";

} // namespace

TEST(WindowHost, APagesHostReachesTheStatusBarTheTabsAndTheInputErrorWindow)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    const QString report = dir.filePath(QStringLiteral("Ket_qua.rtf"));
    ASSERT_TRUE(platform::writeFileAtomically(report, kReport));
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.show();
    w.selectPage(shell::PagePlaneNet);

    platform::RunHost host = platform::windowHost();
    host.report = shell::reportTabOf(shell::PagePlaneNet);
    host.drawing = shell::drawingTabOf(shell::PagePlaneNet);

    // The status bar: the run's texts in panel 3, the progress bar hidden at the end.
    EXPECT_EQ(&platform::StatusSink::current(), static_cast<platform::StatusSink*>(&w));
    ComputationStartTime = QTime::currentTime();
    host.showText(QStringLiteral("Đang đọc số liệu"));
    EXPECT_TRUE(w.StatusPanel(3)->text().startsWith(QStringLiteral("Đang đọc số liệu Thời gian: 00:00:")));
    host.showProgress(QStringLiteral("Bình sai"), 500, 1000);
    EXPECT_TRUE(w.StatusPanel(3)->text().endsWith(QStringLiteral(", 50%")));
    platform::setProgress(3, 10);
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    host.clearStatus();
    EXPECT_TRUE(w.StatusPanel(3)->text().isEmpty());
    EXPECT_FALSE(w.ProgressBar1->isVisible());

    // The page's report tab, made on first use and in front.
    host.showReport(report);
    ASSERT_NE(EditorFramePlaneNet, nullptr);
    EXPECT_EQ(ActiveEditorFrame, EditorFramePlaneNet);
    EXPECT_EQ(FrameAPNET->activeTabCaption(), QStringLiteral("Kết quả"));
    EXPECT_TRUE(EditorFramePlaneNet->document()->toPlainText().contains(QStringLiteral("Kết quả bình sai")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ket_qua.rtf - BRELKO"));

    // The page's drawing tab: the run draws into its drawing.
    platform::cad::CadDocument* drawing = host.openDrawing(dir.filePath(QStringLiteral("Luoi.dxf")));
    ASSERT_NE(DrawingFramePlaneNet, nullptr);
    ASSERT_EQ(drawing, DrawingFramePlaneNet->document());
    EXPECT_EQ(ActiveDrawingFrame, DrawingFramePlaneNet);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Luoi.dxf - BRELKO"));
    drawing->AddLine(0, 0, 0, 10, 10, 0);
    host.drawingChanged(true);
    EXPECT_FALSE(drawing->modified());

    // The input-error window: a message, then the data file at its bad line.
    ASSERT_NE(Log, nullptr);
    host.addMessages({QStringLiteral("Thiếu điểm gốc")});
    const QString data = dir.filePath(QStringLiteral("Luoi.mb"));
    ASSERT_TRUE(platform::writeFileAtomically(data, "A 1 2\r\nB x 4\r\nC 5 6\r\n"));
    host.showFileAtLine(data, 2, QStringLiteral("Sai số liệu tại dòng: 2"), false);
    EXPECT_TRUE(Log->isVisible());
    EXPECT_EQ(Log->FileName, data);
    EXPECT_EQ(Log->aMemo1->toPlainText(), QStringLiteral("Thiếu điểm gốc\nSai số liệu tại dòng: 2"));
    EXPECT_EQ(Log->Editor->markers(), QList<int>{1});
    Log->hide();

    // A run's collected errors before it is abandoned show the window with them alone.
    host.showMessages({QStringLiteral("Điểm: P7 Không tính được tọa độ gần đúng")});
    EXPECT_TRUE(Log->isVisible());
    EXPECT_EQ(Log->Editor->toPlainText(), QStringLiteral("Điểm: P7 Không tính được tọa độ gần đúng"));
    Log->hide();

    // The window's own report step is the report page.
    platform::windowHost().showReport(report);
    EXPECT_EQ(w.activePage(), shell::PageEditor);
    EXPECT_EQ(EditorFrameMain->FileName, report);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST(WindowHost, TheWindowTakesItsStepsAwayWhenItGoes)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        TMainForm w(o);
        EXPECT_NE(platform::windowHost().status, nullptr);
        EXPECT_NE(platform::windowHost().panels, nullptr);
        EXPECT_NE(platform::windowHost().errors, nullptr);
        EXPECT_EQ(platform::windowHost().report, shell::reportTabOf(shell::PageEditor));
        EXPECT_EQ(platform::windowHost().drawing, shell::drawingTabOf(shell::PageDrawing));
    }
    const platform::RunHost& host = platform::windowHost();
    EXPECT_EQ(host.status, nullptr);
    EXPECT_EQ(host.panels, nullptr);
    EXPECT_EQ(host.errors, nullptr);
    EXPECT_EQ(host.report, nullptr);
    EXPECT_EQ(host.drawing, nullptr);
    EXPECT_EQ(host.questions, &dialogs);
    // Pages without tabs have no steps for them.
    for (int page : {0, 2, 7, 9, 10})
        EXPECT_EQ(shell::reportTabOf(page), nullptr) << page;
    for (int page : {0, 1, 10})
        EXPECT_EQ(shell::drawingTabOf(page), nullptr) << page;
}

TEST(WindowHost, ARunShowsItsOwnTimeAndItsLastStepTextGoesWhenItEnds)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    TMainForm w(o);
    w.show();
    const platform::RunHost host = platform::windowHost();
    QLabel* panel = w.StatusPanel(3);
    const QString ownTime = QStringLiteral(" Thời gian: 00:00:0");
    // An earlier run's start, an hour ago, is not this job's.
    ComputationStartTime = QTime::currentTime().addSecs(-3600);

    // A command of the window: timed from its start; its step text goes at
    // its end, a hint another part wrote after it stays.
    shell::runAsJob([&] {
        host.showText(QStringLiteral("Đang tính cao độ gần đúng..."));
        EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Đang tính cao độ gần đúng...") + ownTime)) << panel->text().toStdString();
        host.showProgress(QStringLiteral("Kết thúc bình sai lưới độ cao "), 2, 1);
        EXPECT_TRUE(panel->text().contains(ownTime)) << panel->text().toStdString();
    });
    EXPECT_EQ(panel->text(), QString());
    shell::runAsJob([&] {
        host.showText(QStringLiteral("Đang kiểm tra số liệu..."));
        platform::setStatusText(3, QStringLiteral("Enter: Chuyển ô"));
    });
    EXPECT_EQ(panel->text(), QStringLiteral("Enter: Chuyển ô"));

    // A page that marks its start of reading during the command is timed from it.
    shell::runAsJob([&] {
        ComputationStartTime = QTime::currentTime();
        host.showText(QStringLiteral("Đang đọc số liệu"));
        EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Đang đọc số liệu") + ownTime)) << panel->text().toStdString();
    });

    // Outside a command, a run is timed from its first text until it clears.
    ComputationStartTime = QTime::currentTime().addSecs(-3600);
    host.showText(QStringLiteral("Đang viết báo cáo kết quả..."));
    EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Đang viết báo cáo kết quả...") + ownTime)) << panel->text().toStdString();
    host.clearStatus();
    EXPECT_EQ(panel->text(), QString());
    EXPECT_EQ(dialogs.unexpected(), 0);
}
