// The input-error window as a reader and the user meet it: marked lines,
// corrections saved back byte for byte, and the hand-back to the reader.

#include "common/ui/amemo.h"
#include "common/ui/code_editor.h"
#include "common/ui/log.h"

#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextOption>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Each line carries its own one-based number, as in "P15 1000.15 2000.0", so a test can tell which
// line it reached. The last line also ends in CR LF, and the file is closed by the time the caller
// gets the path.
QString writeLines(const QTemporaryDir& dir, const QString& name, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("P%1 1000.%2 2000.0").arg(i).arg(i);
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return path;
}

// Opened without text translation, so line ends and byte-order marks are compared exactly as they
// lie on disk.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The line counts from 0. The edit goes through a cursor on the document and not through key
// presses, so it works while the window is hidden or has no focus, and still counts as a change.
void typeAtEndOfLine(TCodeEditor* editor, int line, const QString& text)
{
    QTextCursor c(editor->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(text);
}

// Members are destroyed in reverse order, so the window goes first, while the scripted dialogs and
// the folder holding its files still exist.
struct LogTest : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TLog log;
    // The handlers belong to the class and outlive the window, while the tests' lambdas capture
    // local variables by reference. Left in place, a later test's save would call into variables
    // that are gone.
    void TearDown() override
    {
        TLog::setRereadHandler(11, {});
        TLog::setRereadHandler(72, {});
    }
};

} // namespace

TEST_F(LogTest, MessageNamesTheMarkedLine)
{
    log.FileName = writeLines(dir, QStringLiteral("luoi.mb"), 30);
    log.IdEr = 11;
    log.addMessages({QStringLiteral("Sai số liệu tại dòng: 15"), QStringLiteral("Thiếu điểm gốc tại dòng: 0"),
                     QStringLiteral("Sai tại dòng: x")});
    log.ShowRepair(false);
    EXPECT_EQ(log.Editor->markers(), QList<int>{14});
    EXPECT_EQ(log.Editor->currentLine(), 14);
    EXPECT_EQ(log.Editor->lineText(14), QStringLiteral("P15 1000.15 2000.0"));
    EXPECT_EQ(log.windowTitle(), QStringLiteral("BRELKO VERSION 2019 - ") + log.FileName);
    EXPECT_EQ(log.size(), QSize(900, 600));

    // The number must follow the word "dòng:", so "b: 4" gives nothing, and neither does a
    // negative one. A trailing blank is accepted: "dòng: 12 " gives index 11.
    EXPECT_EQ(TLog::markedLinesFromMessages({QStringLiteral("a dòng: 3"), QStringLiteral("dòng: 12 "),
                                             QStringLiteral("b: 4"), QStringLiteral("dòng: -2")}),
              (QList<int>{2, 11}));
    EXPECT_EQ(dialogs.asked().size(), 0u);
}

TEST_F(LogTest, SavedCorrectionIsHandedBackOnceForProfileFiles)
{
    const QString file = writeLines(dir, QStringLiteral("TDTN.dcf"), 5);
    QStringList reread;
    // Handlers are registered by error code, so the one for 72 runs only when the window was
    // opened with IdEr 72.
    TLog::setRereadHandler(72, [&](const QString& f) { reread << f; });
    log.FileName = file;
    log.IdEr = 72;
    log.ShowRepair(false);
    typeAtEndOfLine(log.Editor, 1, QStringLiteral(" 7"));
    // One Save does four things here: it writes the file, calls the handler with the file's path,
    // sets IdEr back to 0 and hides the window. Clearing the code is what stops the next file from
    // being handed back.
    log.Save->trigger();
    EXPECT_EQ(reread, QStringList{file});
    EXPECT_EQ(log.IdEr, 0);
    EXPECT_FALSE(log.isVisible());
    EXPECT_TRUE(bytesOf(file).contains("P2 1000.2 2000.0 7\r\n"));

    // Another file opened afterwards is not handed back.
    log.LoadFromFile(writeLines(dir, QStringLiteral("other.txt"), 2));
    log.show();
    typeAtEndOfLine(log.Editor, 0, QStringLiteral("x"));
    log.Save->trigger();
    // With the code cleared, Save only writes the file: no second call, and the window stays open
    // for more editing.
    EXPECT_EQ(reread.size(), 1);
    EXPECT_TRUE(log.isVisible());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(LogTest, PlaneNetworkKeepsItsCode)
{
    const QString file = writeLines(dir, QStringLiteral("old.mb"), 3);
    int calls = 0;
    TLog::setRereadHandler(11, [&](const QString&) { ++calls; });
    log.FileName = file;
    log.IdEr = 11;
    log.ShowRepair(false);
    // Nothing was edited, yet Save still hands the file back and closes the window. Unlike code
    // 72, code 11 stays set afterwards.
    log.Save->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.IdEr, 11);
    EXPECT_FALSE(log.isVisible());
}

TEST_F(LogTest, SavesInTheLoadedEncodingAsEdited)
{
    // windows-1258, CR LF, a fixed-width line with trailing blanks, no BOM.
    const QString text = QStringLiteral("Mốc 1   \r\nĐiểm 2\t12.5  \r\n");
    const QByteArray legacy = platform::encodeWindows1258(text);
    const QString path = dir.filePath(QStringLiteral("fixed.ytc"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(legacy);
    }
    log.LoadFromFile(path);
    EXPECT_EQ(log.Editor->encoding(), platform::TextEncoding::Legacy);
    // The text ends in CR LF, so index 2 is the empty line after the last line end. What is typed
    // there is added at the end of the file, and the bytes before it must not change.
    typeAtEndOfLine(log.Editor, 2, QStringLiteral("Hà Nam"));
    EXPECT_TRUE(log.Editor->lineChanged(2));
    EXPECT_FALSE(log.Editor->lineChanged(0));
    log.Save->trigger();
    // Comparing with the original bytes plus the new ones shows that trailing blanks, the tab and
    // CR LF come through a save untouched.
    EXPECT_EQ(bytesOf(path), legacy + platform::encodeWindows1258(QStringLiteral("Hà Nam")));
    // Lines count as changed relative to the last save, so saving clears the mark.
    EXPECT_FALSE(log.Editor->lineChanged(2));

    // A letter the code page cannot hold: written as UTF-8 with a byte-order
    // mark rather than lost.
    typeAtEndOfLine(log.Editor, 2, QStringLiteral(" ☆"));
    log.Save->trigger();
    platform::DecodedText back;
    ASSERT_TRUE(platform::readTextFile(path, &back));
    EXPECT_EQ(back.encoding, platform::TextEncoding::Utf8Bom);
    // Windows-1258 holds some Vietnamese letters as a base letter followed by a combining tone
    // mark, so the text is brought to composed form before it is compared.
    EXPECT_EQ(back.text.normalized(QString::NormalizationForm_C), text + QStringLiteral("Hà Nam ☆"));

    // A UTF-8 file with a byte-order mark stays so.
    const QString utf = dir.filePath(QStringLiteral("u.txt"));
    {
        QFile f(utf);
        f.open(QIODevice::WriteOnly);
        // The literal is split after the byte-order mark because "a" is a hexadecimal digit, and
        // joined to it would be read as part of the last escape.
        f.write("\xEF\xBB\xBF" "a\nb\n");
    }
    log.LoadFromFile(utf);
    typeAtEndOfLine(log.Editor, 0, QStringLiteral("ố"));
    log.Save->trigger();
    // The new letter is written as its three UTF-8 bytes, the mark is not doubled, and the lone LF
    // line ends are not turned into CR LF.
    EXPECT_EQ(bytesOf(utf), QByteArray("\xEF\xBB\xBF" "a\xE1\xBB\x91\nb\n"));
}

TEST_F(LogTest, NewAndClearForgetTheFileName)
{
    const QString file = writeLines(dir, QStringLiteral("keep.sl"), 3);
    const QByteArray before = bytesOf(file);
    log.LoadFromFile(file);
    log.ToolButton5->trigger(); // "Tạo mới"
    EXPECT_TRUE(log.FileName.isEmpty());
    EXPECT_EQ(log.windowTitle(), QStringLiteral("BRELKO VERSION 2019 - New"));
    log.Editor->setPlainText(QStringLiteral("new text"));
    int asked = 0;
    const QString target = dir.filePath(QStringLiteral("new.txt"));
    // Stands in for the file dialog, which would otherwise block the test, and counts how often a
    // name is asked for.
    log.chooseSaveFileName = [&] { ++asked; return target; };
    log.Save->trigger();
    EXPECT_EQ(asked, 1);
    // Had the old name survived "Tạo mới", this save would have replaced the earlier file with the
    // new text.
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(target), QByteArray("new text"));

    log.ToolButton4->trigger(); // "Xóa toàn bộ dữ liệu"
    EXPECT_TRUE(log.FileName.isEmpty());
    // An empty name is what a cancelled dialog returns.
    log.chooseSaveFileName = [] { return QString(); };
    log.Save->trigger(); // no name given: nothing written
    EXPECT_EQ(bytesOf(target), QByteArray("new text"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(LogTest, GotoLine)
{
    log.LoadFromFile(writeLines(dir, QStringLiteral("g.txt"), 10));
    // Highlight counts from 0, so the cursor stands on index 3. The rejected inputs below must
    // leave it there and not send it to the first line.
    log.Highlight(3);
    for (const char* typed : {"0", "abc", "-4", ""}) {
        log.sEdit1->setText(QString::fromLatin1(typed));
        QTest::keyClick(log.sEdit1, Qt::Key_Return);
        EXPECT_EQ(log.Editor->currentLine(), 3) << typed;
    }
    // The typed number counts from 1 and may have blanks around it, so " 7 " leads to index 6.
    log.sEdit1->setText(QStringLiteral(" 7 "));
    log.GotoTypedLine();
    EXPECT_EQ(log.Editor->currentLine(), 6);
    // An index past the end goes to the first line, whereas a typed number that is not valid
    // leaves the cursor where it is.
    log.Highlight(99);
    EXPECT_EQ(log.Editor->currentLine(), 0);
}

TEST_F(LogTest, CloseAsksAboutUnsavedChanges)
{
    const QString file = writeLines(dir, QStringLiteral("c.txt"), 3);
    log.LoadFromFile(file);
    log.show();
    EXPECT_EQ(log.size(), QSize(700, 500)); // viewer mode: the message pane is hidden
    typeAtEndOfLine(log.Editor, 0, QStringLiteral("9"));
    int closedSignals = 0;
    QObject::connect(&log, &TLog::closed, [&] { ++closedSignals; });

    // The answers have to be queued before close(), because the question is asked and answered
    // inside that call.
    dialogs.queue(platform::DialogAnswer::Cancel);
    log.close();
    EXPECT_TRUE(log.isVisible());
    EXPECT_EQ(closedSignals, 0);
    // An assertion and not an expectation: the next lines index the first question and must not
    // run without one.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Xác nhận"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Lưu thay đổi vào tệp tin %1?").arg(file));
    EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNoCancel);

    dialogs.queue(platform::DialogAnswer::Yes);
    log.close();
    EXPECT_FALSE(log.isVisible());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_TRUE(bytesOf(file).startsWith("P1 1000.1 2000.09\r\n"));
    // Closing puts the repair layout back.
    EXPECT_FALSE(log.sGroupBox1->isHidden());
    EXPECT_EQ(log.Save->toolTip(), QStringLiteral("Ghi lại sửa chữa"));
}

// "No" at the window's close holds: closing the program asks nothing more
// about it, until the text is edited again.
TEST_F(LogTest, NoAtCloseIsNotAskedAgain)
{
    const QString file = writeLines(dir, QStringLiteral("n.txt"), 3);
    log.LoadFromFile(file);
    log.show();
    typeAtEndOfLine(log.Editor, 0, QStringLiteral("9"));
    dialogs.queue(platform::DialogAnswer::No);
    log.close();
    EXPECT_FALSE(log.isVisible());
    log.CheckFileSave(); // what the main window's close asks
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // The "No" covers only the text as it was then. A new edit makes the text unsaved again, and
    // the count of questions rises to two.
    typeAtEndOfLine(log.Editor, 1, QStringLiteral("8"));
    dialogs.queue(platform::DialogAnswer::No);
    log.CheckFileSave();
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST_F(LogTest, ShowFileAtLineForReaders)
{
    const QString file = writeLines(dir, QStringLiteral("r.txt"), 20);
    // Readers reach the window through a shared pointer and do not know the class behind it. It is
    // reset at the end of the test, before the fixture destroys the window.
    installInputErrorWindow(&log);
    inputErrorWindow()->showFileAtLine(file, 15, QStringLiteral("Sai số liệu tại dòng: 15"), false);
    EXPECT_EQ(log.Editor->markers(), QList<int>{14});
    EXPECT_EQ(log.Editor->currentLine(), 14);
    EXPECT_EQ(log.aMemo1->lines(), QStringList{QStringLiteral("Sai số liệu tại dòng: 15")});
    EXPECT_TRUE(log.isVisible());
    installInputErrorWindow(nullptr);
}

TEST_F(LogTest, MessageMode)
{
    // Each message becomes a line of its own in the editor, the window takes the viewer's size,
    // and closing it brings the repair mode back.
    log.ShowMessages({QStringLiteral("Điểm A trùng tên"), QStringLiteral("Đã dừng")});
    EXPECT_FALSE(log.isRepairMode());
    EXPECT_EQ(log.size(), QSize(700, 500));
    EXPECT_EQ(log.Editor->toPlainText(), QStringLiteral("Điểm A trùng tên\nĐã dừng"));
    log.close();
    EXPECT_TRUE(log.isRepairMode());
}

// A message longer than the window is wrapped, never cut at its edge; the
// messages are no document, so the file an earlier reader left in the window
// is not written with them.
TEST_F(LogTest, MessagesWrapAndAreNeverSavedOverTheWindowsFile)
{
    const QString file = writeLines(dir, QStringLiteral("m.txt"), 3);
    log.LoadFromFile(file);
    const QByteArray before = bytesOf(file);
    const QString line = QStringLiteral("Điểm: N3 , Tính được tọa độ gần đúng, nhưng không tìm được điểm gốc thứ 2 để "
                                        "xoay tọa độ");
    log.ShowMessages({line, line});
    // Wrapping is computed when the shown window is laid out at its real width; the line count
    // read before that would not tell whether the message fits.
    QApplication::processEvents();
    EXPECT_EQ(log.Editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A horizontal scroll bar with range 0 means that no part of the text lies beyond the window's
    // edge.
    EXPECT_EQ(log.Editor->horizontalScrollBar()->maximum(), 0);
    const QTextBlock first = log.Editor->document()->firstBlock();
    EXPECT_GT(first.layout()->lineCount(), 1) << "the message runs past the window on one line";
    // Typing into the messages asks nothing at the close and writes nothing.
    QTest::keyClicks(log.Editor, QStringLiteral("xyz"));
    log.close();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(bytesOf(file), before);
    // A file opened again is edited line by line, as it stands.
    log.LoadFromFile(file);
    EXPECT_EQ(log.Editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(log.Editor->isReadOnly());
}

TEST_F(LogTest, AQuestionAboutATextWithoutAFileSaysSo)
{
    log.NewText();
    log.show();
    QTest::keyClicks(log.Editor, QStringLiteral("P1 1 2"));
    dialogs.queue(platform::DialogAnswer::No);
    log.close();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // With no name to insert, the question uses a sentence of its own, since the usual one would
    // show a gap where the file name belongs.
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Văn bản chưa có tên tệp tin, lưu thay đổi vào một tệp tin mới?"));
}

TEST(aMemoTest, CursorOperations)
{
    aMemo memo;
    memo.setPlainText(QStringLiteral("a\nbb\nccc"));
    memo.GotoLine(2);
    EXPECT_EQ(memo.CurrentEditLineNumber, 1);
    memo.GotoLine(9);
    EXPECT_EQ(memo.CurrentEditLineNumber, 0);
    memo.Highlight(2);
    EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("ccc"));
    memo.GotoLine(2);
    memo.DelLineAtCursor();
    EXPECT_EQ(memo.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("ccc")}));
    memo.Append(QStringLiteral("x"));
    // The appended line takes the place of the memo's text and is not added to it: "a" and "ccc"
    // are gone afterwards.
    memo.SavePrivateStringList();
    EXPECT_EQ(memo.lines(), QStringList{QStringLiteral("x")});
}

// Tab-separated columns keep a visible gap: each column's stop lies past the
// widest field before it, so "567890.456" never runs into "12.345".
TEST(CodeEditorTest, TabColumnsLineUpPastTheirWidestField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cols.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Ten\tX\tY\tH\r\nA1\t2345678.123\t567890.456\t12.345\r\nNHA1\t2345612.1\t567811.4\t9.1\r\n");
    f.close();
    TCodeEditor editor;
    ASSERT_TRUE(editor.loadFile(path));
    // Four columns have three separators, so there are three stops. The last column has nothing
    // after it and needs none.
    const QList<qreal> stops = editor.document()->defaultTextOption().tabArray();
    ASSERT_EQ(stops.size(), 3);
    const QFontMetricsF fm(editor.font());
    const QStringList widest = {QStringLiteral("NHA1"), QStringLiteral("2345678.123"), QStringLiteral("567890.456")};
    qreal before = 0;
    for (int i = 0; i < 3; ++i) {
        // Stops are distances from the left edge, so the previous one is subtracted to get a
        // column's own width. That width must exceed the widest field plus a blank.
        EXPECT_GT(stops[i] - before, fm.horizontalAdvance(widest[i] + QStringLiteral(" "))) << i;
        before = stops[i];
    }
    // Three rows with three tabs each: alignment comes from the stops, and no tab is replaced by
    // blanks that would end up in the saved file.
    EXPECT_EQ(editor.toPlainText().count(QLatin1Char('\t')), 9);   // the separators stay tabs
}
