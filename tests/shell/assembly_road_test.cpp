// The program as it ships: the window main() makes, with every page, form and
// command of it, driven from the keyboard and the ribbon as a user drives it,
// and judged by the files it leaves on disk. Only the question box and the
// file dialogs' answers come from the test.

#include "shell/assembly.h"
#include "shell/frame_file.h"
#include "shell/main_form.h"
#include "shell/services/document_commands.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"
#include "shell/editor/frame_editors.h"
#include "shell/editor/page_view.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/dialogs.h"
#include "platform/core/shell_ops.h"
#include "platform/rtf/document_io.h"

#include "ui_frame_file.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <gtest/gtest.h>

using platform::DialogAnswer;

namespace {

// Answers the next file dialog as a user would: picks the filter whose caption
// holds `filter`, types the name and confirms. Gives up after five seconds.
void answerFileDialog(const QString& path, const QString& filter = {})
{
    auto* timer = new QTimer;
    auto* ticks = new int(0);
    auto* shown = new int(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog settles (its first listing, its preset name) before the answer.
        if (d && ++*shown < 5)
            return;
        if (!d && ++*ticks < 250)
            return;
        timer->stop();
        timer->deleteLater();
        delete ticks;
        delete shown;
        if (!d)
            return;
        if (!filter.isEmpty())
            for (const QString& f : d->nameFilters())
                if (f.contains(filter)) {
                    d->selectNameFilter(f);
                    break;
                }
        d->selectFile(path);
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        QMetaObject::invokeMethod(d, "accept");
    });
    timer->start(20);
}

// Types `text` into `w`, letters with marks too (QTest knows only ASCII keys).
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

QString plainTextOf(const QString& path)
{
    QTextDocument doc;
    const platform::rtf::LoadResult r = platform::rtf::loadDocument(path, &doc);
    EXPECT_TRUE(r.ok) << qPrintable(path) << ": " << qPrintable(r.error);
    // Text files are written in the legacy code page, whose marks come back as
    // combining ones: compare the composed forms.
    return doc.toPlainText().normalized(QString::NormalizationForm_C);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ezdxf's view of a DXF: "AC1015 audit=0 CIRCLE=1 LINE=2 WIPEOUT=1".
QString ezdxfSummary(const QString& path)
{
    using namespace std::chrono_literals;
    const char* script = R"(
import sys, collections, ezdxf
doc = ezdxf.readfile(sys.argv[1])
audit = doc.audit()
kinds = collections.Counter(e.dxftype() for e in doc.modelspace())
print(doc.dxfversion, "audit=%d" % len(audit.errors), *("%s=%d" % k for k in sorted(kinds.items())))
)";
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(script), path}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QString::fromUtf8(r.standardOutput).trimmed();
}

// An R2000 drawing made by ezdxf: two entities R12 has, and a wipeout it has not.
void makeDrawing(const QString& path)
{
    using namespace std::chrono_literals;
    const char* script = R"(
import sys, ezdxf
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((0, 0), (100, 50))
msp.add_circle((50, 25), 10)
msp.add_wipeout([(10, 10), (30, 10), (30, 30), (10, 30)])
doc.saveas(sys.argv[1])
)";
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(script), path}, {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
}

struct AssemblyTest : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = file("brelko.ini");
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // Nothing is asked on the way out: the tests leave their documents saved.
        for (int i = 0; i < 8; ++i)
            dialogs.queue(DialogAnswer::No);
        window.reset();
    }
    // Ctrl+`key` on `w` in the window in front (a closed dialog gives the
    // window back, as the desktop does).
    void ctrl(QWidget* w, Qt::Key key)
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        w->setFocus();
        QTest::keyClick(w, key, Qt::ControlModifier);
    }
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const auto& a : dialogs.asked())
            texts << a.text;
        return texts;
    }
};

} // namespace

// Everything the window hands a command to is filled, and every control that
// nobody handles is disabled and says why.
TEST_F(AssemblyTest, TheProgramsWindowLeavesNoHookEmpty)
{
    EXPECT_TRUE(window->emptyHooks().isEmpty()) << qPrintable(window->emptyHooks().join(QStringLiteral("; ")));
    EXPECT_TRUE(shell::emptyHooks(*window).isEmpty());
    // An empty document command is found, and its control says so when used.
    const shell::DocumentCommands kept = shell::documentCommands();
    shell::documentCommands().reportSave = {};
    EXPECT_EQ(shell::emptyHooks(*window), QStringList{QStringLiteral("Ghi tệp: reportSave")});
    window->selectPage(shell::PageEditor);
    window->SaveExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().back().text.startsWith(QStringLiteral("Ghi tệp: Chức năng này chưa có")));
    shell::documentCommands() = kept;
}

// No key runs two commands at once, on any page, in the report and in the
// drawing in front.
TEST_F(AssemblyTest, NoKeyIsBoundTwiceOnAnyPage)
{
    for (int page = shell::PageEditor; page < shell::PageCount; ++page) {
        window->selectPage(page);
        QApplication::processEvents();
        const QStringList clashes = shell::shortcutClashes(*window);
        EXPECT_TRUE(clashes.isEmpty()) << "page " << page << ": " << qPrintable(clashes.join(QStringLiteral("; ")));
    }
    window->selectPage(shell::PageDrawing);
    ASSERT_NE(DrawingFrameMain, nullptr);
    ASSERT_TRUE(DrawingFrameMain->isVisible());
    DrawingFrameMain->view()->setFocus();
    const QStringList clashes = shell::shortcutClashes(*window);
    EXPECT_TRUE(clashes.isEmpty()) << qPrintable(clashes.join(QStringLiteral("; ")));
}

// A window made after another runs each drawing command once.
TEST_F(AssemblyTest, ASecondWindowRunsTheDrawingCommandsOnce)
{
    window.reset();
    TMainFormOptions o;
    o.settingsFile = file("brelko.ini");
    o.updateCheck = false;
    window = std::make_unique<TMainForm>(o);
    window->show();
    window->selectPage(shell::PageDrawing);
    ASSERT_EQ(ActiveDrawingFrame, DrawingFrameMain);
    dialogs.clear();
    dialogs.queue(DialogAnswer::Ok);
    dialogs.queue(DialogAnswer::Ok);
    formDrawing().action(QStringLiteral("Properties"))->trigger();
    EXPECT_EQ(dialogs.asked().size(), 1u) << "the properties of the selection, shown once";
}

// The report page: open, type, Ctrl+S, Save As in each format the editor
// writes (ribbon, title bar and File page), an overwrite declined, reopen.
TEST_F(AssemblyTest, TheReportPageSavesWhatWasTyped)
{
    const QString report = file("bao cao.rtf");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs26 B\\u225?o c\\u225?o \\u273?o\\par}");
    }
    window->selectPage(shell::PageEditor);
    window->DispatchFile(report);
    ASSERT_EQ(ActiveEditorFrame, EditorFrameMain);
    ASSERT_EQ(EditorFrameMain->FileName, QFileInfo(report).absoluteFilePath());
    QWidget* editor = EditorFrameMain->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    typeText(editor, QStringLiteral(" Điểm M1"));
    ASSERT_TRUE(EditorFrameMain->isModified());

    ctrl(editor, Qt::Key_S);
    EXPECT_FALSE(EditorFrameMain->isModified());
    EXPECT_TRUE(plainTextOf(report).contains(QStringLiteral("Báo cáo đo Điểm M1"))) << qPrintable(plainTextOf(report));

    // "Ghi tệp tên khác" of the title bar, as HTML.
    answerFileDialog(file("ket qua.html"));
    window->ribbonAction(QStringLiteral("sTitleBar1Items7"))->trigger();
    EXPECT_TRUE(plainTextOf(file("ket qua.html")).contains(QStringLiteral("Điểm M1")));
    EXPECT_EQ(EditorFrameMain->FileName, file("ket qua.html"));

    // "Lưu dạng khác" of the File page, as text; Ctrl+S then writes the text file.
    answerFileDialog(file("ket qua.txt"));
    FrameFile->form().BTsaveAS->click();
    typeText(editor, QStringLiteral("!"));
    ctrl(editor, Qt::Key_S);
    EXPECT_TRUE(plainTextOf(file("ket qua.txt")).contains(QStringLiteral("Điểm M1!")));
    EXPECT_FALSE(plainTextOf(report).contains(QStringLiteral("!")));

    // Save As onto the first report, the overwrite declined: nothing changes.
    const QByteArray before = bytesOf(report);
    dialogs.clear();
    dialogs.queue(DialogAnswer::No);
    answerFileDialog(report);
    window->SaveASExecute();
    EXPECT_EQ(bytesOf(report), before);
    EXPECT_EQ(dialogs.asked().size(), 1u);

    // Ctrl+O reopens the report as it was saved.
    answerFileDialog(report);
    ctrl(editor, Qt::Key_O);
    EXPECT_EQ(EditorFrameMain->FileName, QFileInfo(report).absoluteFilePath());
    EXPECT_EQ(EditorFrameMain->document()->toPlainText().trimmed(), QStringLiteral("Báo cáo đo Điểm M1"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The drawing page: open a DXF, draw, Ctrl+S in its own version, Save As R12
// (asked before the wipeout is left out), a plain save of the R12 drawing
// (asked again: R2000 keeps it), a ".dwg" name, New and reopen.
TEST_F(AssemblyTest, TheDrawingPageSavesR2000AndR12)
{
    const QString source = file("nen.dxf");
    makeDrawing(source);
    ASSERT_EQ(ezdxfSummary(source), QStringLiteral("AC1015 audit=0 CIRCLE=1 LINE=1 WIPEOUT=1"));
    window->selectPage(shell::PageDrawing);
    TFrameDrawing* frame = DrawingFrameMain;
    ASSERT_TRUE(frame && frame->isVisible());
    QWidget* view = frame->view();
    view->setFocus();

    answerFileDialog(source, QStringLiteral("dxf"));
    ctrl(view, Qt::Key_O);
    ASSERT_EQ(frame->FileNameDWG, source);
    ASSERT_EQ(frame->document()->CountEntities(), 3);

    // A line drawn with the mouse.
    formDrawing().action(QStringLiteral("Line"))->trigger();
    for (const QPoint p : {QPoint(100, 100), QPoint(300, 200)})
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_EQ(frame->document()->CountEntities(), 4);
    ASSERT_TRUE(frame->isModified());

    ctrl(view, Qt::Key_S);
    EXPECT_FALSE(frame->isModified());
    EXPECT_EQ(ezdxfSummary(source), QStringLiteral("AC1015 audit=0 CIRCLE=1 LINE=2 WIPEOUT=1"));
    EXPECT_TRUE(dialogs.asked().empty());

    // Save As R12: the question comes before the write; No writes R12 without the wipeout.
    const QString r12 = file("nen r12.dxf");
    dialogs.queue(DialogAnswer::No);
    answerFileDialog(r12, QStringLiteral("R12"));
    window->ribbonAction(QStringLiteral("sTitleBar1Items7"))->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("R2000"))) << qPrintable(dialogs.asked()[0].text);
    EXPECT_EQ(ezdxfSummary(r12), QStringLiteral("AC1009 audit=0 CIRCLE=1 LINE=2"));
    EXPECT_EQ(frame->FileNameDWG, r12);

    // A plain save of the R12 drawing asks again: Cancel writes nothing, Yes writes R2000.
    const QByteArray before = bytesOf(r12);
    dialogs.clear();
    dialogs.queue(DialogAnswer::Cancel);
    window->SaveExecute();
    EXPECT_EQ(bytesOf(r12), before);
    dialogs.queue(DialogAnswer::Yes);
    ctrl(view, Qt::Key_S);
    EXPECT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(ezdxfSummary(r12), QStringLiteral("AC1015 audit=0 CIRCLE=1 LINE=2 WIPEOUT=1"));

    // A ".dwg" name under the DWG filter writes DXF beside it and says so.
    dialogs.clear();
    dialogs.queue(DialogAnswer::Ok);
    answerFileDialog(file("ban ve.dwg"), QStringLiteral("dwg"));
    window->SaveASExecute();
    EXPECT_FALSE(QFile::exists(file("ban ve.dwg")));
    EXPECT_EQ(ezdxfSummary(file("ban ve.dxf")), QStringLiteral("AC1015 audit=0 CIRCLE=1 LINE=2 WIPEOUT=1"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("ban ve.dxf")));

    // Ctrl+N starts an empty drawing without a question; Ctrl+O reopens the R12 name.
    ctrl(view, Qt::Key_N);
    EXPECT_EQ(frame->document()->CountEntities(), 0);
    EXPECT_EQ(frame->FileNameDWG, QStringLiteral("Drawing.dwg"));
    answerFileDialog(r12, QStringLiteral("dxf"));
    ctrl(view, Qt::Key_O);
    EXPECT_EQ(frame->document()->CountEntities(), 4);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.unexpected(), 0);
}
