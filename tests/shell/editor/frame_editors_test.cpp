// The report editor frame on the offscreen platform: loading reports, the save
// prompts, saving and reloading, formatting, tables, find and replace,
// printing to PDF and the commands that act on the editor in front.

#include "shell/editor/editor_commands.h"
#include "shell/editor/form_page_number.h"
#include "shell/editor/frame_editors.h"
#include "shell/editor/page_view.h"
#include "shell/editor/printer_choice.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/rtf/page_setup.h"
#include "platform/rtf/paged_output.h"
#include "platform/rtf/rtf_reader.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

using platform::DialogAnswer;

namespace {

// Copies a report into the test's own folder, because the tests save over it. QFile::copy takes
// over the permissions of the source, so a read-only fixture would give a copy that cannot be
// saved; hence the owner's rights are set here. An existing target is not replaced, so each name
// can be used once per folder.
QString fixtureCopy(const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::copy(testing_support::fixture(QStringLiteral("platform/rtf/") + name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Looks only at the direct children of the root frame, so a table nested in another one is not
// found. The table belongs to the document, and the pointer is good only until the table is
// removed or the document is replaced.
QTextTable* firstTable(QTextDocument* doc)
{
    for (QTextFrame* f : doc->rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    }
    return nullptr;
}

// Row and column count from 0. The selection runs from the first to the last cursor position of
// the cell, which covers a cell with several paragraphs; blanks at both ends are cut off.
QString cellText(QTextTable* t, int r, int c)
{
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cur = cell.firstCursorPosition();
    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText().trimmed();
}

// Counts pages with the external program pdfinfo, which must be installed where the tests run. If
// it does not start, does not finish within 15 seconds or prints no page count, the result is -1,
// which fails any comparison with an expected count.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(15000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Inserts at the caret of the page's text item without going through key events, so shortcuts are
// not involved. A line feed in the text starts a new paragraph, and a selection would be replaced.
// textCursor() returns a copy, so the changed cursor is handed back to set the caret.
void typeText(TFrameEditors& frame, const QString& text)
{
    QTextCursor c = frame.pageView()->textItem()->textCursor();
    c.insertText(text);
    frame.pageView()->textItem()->setTextCursor(c);
}

// Shows the frame at a fixed size. It has to be visible because the editor commands leave a hidden
// editor alone, as the end of PagesZoomAndThePageBox checks.
struct Shown {
    TFrameEditors frame;
    Shown()
    {
        frame.resize(1200, 800);
        frame.show();
    }
};

} // namespace

TEST(FrameEditors, OpensAReportUnmodifiedAtFullZoom)
{
    QTemporaryDir dir;
    const QString path = fixtureCopy(dir, QStringLiteral("plane_report.rtf"));
    Shown s;
    // Set up before the report is opened, so that any message during loading would be recorded and
    // fail the check for none.
    platform::ScriptedDialogs dialogs;
    ASSERT_TRUE(s.frame.OPenFileName(path));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(s.frame.FileName, path);
    EXPECT_EQ(s.frame.FileNameDoc, path);
    EXPECT_FALSE(s.frame.isModified());
    EXPECT_EQ(s.frame.zoom(), 100);
    EXPECT_TRUE(s.frame.document()->toPlainText().contains(QStringLiteral("Cầu Rồng")));
    QTextTable* t = firstTable(s.frame.document());
    ASSERT_TRUE(t);
    EXPECT_EQ(cellText(t, 3, 1), QStringLiteral("GPS-02"));
    EXPECT_EQ(s.frame.currentPage(), 1);
    EXPECT_GE(s.frame.pageCount(), 1);
    // The list of thumbnails must have one entry for each page right after loading.
    EXPECT_EQ(s.frame.thumbnails()->count(), s.frame.pageCount());
}

TEST(FrameEditors, MissingFileAndDocxLeaveTheDocument)
{
    QTemporaryDir dir;
    Shown s;
    typeText(s.frame, QStringLiteral("giữ lại"));
    // Typing has marked the document as changed. Without this reset, opening another file would
    // first ask whether to save, and the check for no messages would not be about the missing
    // file.
    s.frame.setModified(false);
    platform::ScriptedDialogs dialogs;
    EXPECT_FALSE(s.frame.OPenFileName(dir.filePath(QStringLiteral("khong-co.rtf"))));
    EXPECT_TRUE(dialogs.asked().empty());
    const QString docx = dir.filePath(QStringLiteral("bao cao.docx"));
    // The file has to exist, so that the refusal comes from its kind and not from a missing file:
    // a missing file fails without a message, a DOCX with exactly one.
    platform::writeFileAtomically(docx, QByteArray("PK\x03\x04"));
    EXPECT_FALSE(s.frame.OPenFileName(docx));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QLatin1String("DOCX")));
    // Neither failed opening may touch the text that was there before.
    EXPECT_EQ(s.frame.document()->toPlainText(), QStringLiteral("giữ lại"));
    // saving as DOCX says so and writes nothing
    dialogs.clear();
    EXPECT_FALSE(s.frame.saveTo(dir.filePath(QStringLiteral("x.docx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.docx"))));
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST(FrameEditors, SavePromptsCancelNoAndYes)
{
    QTemporaryDir dir;
    const QString first = fixtureCopy(dir, QStringLiteral("plane_report.rtf"));
    const QString second = fixtureCopy(dir, QStringLiteral("landscape_report.rtf"));
    Shown s;
    ASSERT_TRUE(s.frame.OPenFileName(first));
    typeText(s.frame, QStringLiteral("Sửa "));
    ASSERT_TRUE(s.frame.isModified());

    platform::ScriptedDialogs dialogs;
    // Answers are queued before the call that asks, one for each expected question.
    dialogs.queue(DialogAnswer::Cancel);
    // Cancel leaves by an exception, not by returning false, so that the caller's whole action
    // stops. The file name and the edited text must be as before.
    EXPECT_THROW(s.frame.OPenFileName(second), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi mở tệp tin khác \"plane_report.rtf\"?"));
    EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNoCancel);
    EXPECT_EQ(s.frame.FileName, first);
    EXPECT_TRUE(s.frame.document()->toPlainText().startsWith(QStringLiteral("Sửa ")));

    // Yes writes the edit back to the report, then opens the other one
    dialogs.clear();
    dialogs.queue(DialogAnswer::Yes);
    ASSERT_TRUE(s.frame.OPenFileName(second));
    EXPECT_EQ(s.frame.FileName, second);
    // The saved file is read into a separate document, because the frame already shows the second
    // report and only the file can prove that the edit was written.
    QTextDocument saved;
    QByteArray bytes;
    platform::readFile(first, &bytes);
    ASSERT_TRUE(platform::rtf::readRtf(bytes, &saved).ok);
    EXPECT_TRUE(saved.toPlainText().startsWith(QStringLiteral("Sửa ")));

    // No throws the edit away
    typeText(s.frame, QStringLiteral("bỏ đi"));
    dialogs.clear();
    dialogs.queue(DialogAnswer::No);
    ASSERT_TRUE(s.frame.OPenFileName(first));
    EXPECT_FALSE(s.frame.document()->toPlainText().contains(QStringLiteral("bỏ đi")));

    // the close and new prompts have their own texts
    typeText(s.frame, QStringLiteral("x"));
    dialogs.clear();
    // The record is not cleared between the next two calls, so entry 0 is the question before
    // closing and entry 1 the one before a new document.
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_THROW(s.frame.CheckFileSave(), platform::Abort);
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_THROW(s.frame.NewFile(), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi thoát \"plane_report.rtf\"?"));
    EXPECT_EQ(dialogs.asked()[1].text,
              QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi tạo mới \"plane_report.rtf\"?"));
    dialogs.queue(DialogAnswer::No);
    s.frame.NewFile();
    EXPECT_TRUE(s.frame.FileName.isEmpty());
    // A new document has no path yet: FileName is empty, and only FileNameDoc carries a name to
    // show.
    EXPECT_EQ(s.frame.FileNameDoc, QStringLiteral("Document.rtf"));
    EXPECT_FALSE(s.frame.isModified());
    EXPECT_TRUE(s.frame.document()->toPlainText().isEmpty());
}

TEST(FrameEditors, EditedReportSavesAndReloadsWithEveryCell)
{
    QTemporaryDir dir;
    const QString path = fixtureCopy(dir, QStringLiteral("plane_report.rtf"));
    {
        // The block ends the first frame before the file is opened again, so the second frame can
        // get the edit only from the file.
        Shown s;
        ASSERT_TRUE(s.frame.OPenFileName(path));
        QTextTable* t = firstTable(s.frame.document());
        // The caret goes behind the last character of the cell, so " mới" is added to "Mốc ĐC-01"
        // instead of splitting it.
        s.frame.setCaretPosition(t->cellAt(2, 1).lastCursorPosition().position());
        typeText(s.frame, QStringLiteral(" mới"));
        ASSERT_TRUE(s.frame.SaveFile());
        EXPECT_FALSE(s.frame.isModified());
    }
    Shown again;
    ASSERT_TRUE(again.frame.OPenFileName(path));
    QTextTable* t = firstTable(again.frame.document());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 5);
    EXPECT_EQ(cellText(t, 2, 1), QStringLiteral("Mốc ĐC-01 mới"));
    EXPECT_EQ(cellText(t, 4, 2), QStringLiteral("2345712.987"));
    EXPECT_EQ(cellText(t, 0, 2), QStringLiteral("Tọa độ"));
    // The heading that spans two columns and the page margin are easily lost in writing or
    // reading, so they are checked along with the texts.
    EXPECT_EQ(t->cellAt(0, 2).columnSpan(), 2);
    EXPECT_EQ(platform::rtf::pageSetupOf(again.frame.document()).marginLeft, 1276);
}

TEST(FrameEditors, SpacersCentreThePage)
{
    // The spacer is half of what is left beside the page and the look bar. At zoom 100 the page
    // takes 860, or 1200 with the flag set: (1500 - 860 - 161) / 2 = 239.
    EXPECT_EQ(TFrameEditors::centredSpacerWidth(1500, 1.0, false, 100, 161), (1500 - 860 - 161) / 2);
    EXPECT_EQ(TFrameEditors::centredSpacerWidth(1500, 1.0, true, 100, 161), (1500 - 1200 - 161) / 2);
    // Zoom 10 and zoom 30 give the same spacer, so a very small page does not widen it further.
    EXPECT_EQ(TFrameEditors::centredSpacerWidth(1500, 1.0, false, 10, 161),
              TFrameEditors::centredSpacerWidth(1500, 1.0, false, 30, 161));
    // The scale factor widens the page, 860 * 1.25 = 1075, but not the last argument; the caller
    // passes the look bar's width already scaled.
    EXPECT_EQ(TFrameEditors::centredSpacerWidth(1500, 1.25, false, 100, 161), int((1500 - 1075 - 161) / 2.0));
    // The page is wider than the window here, and the negative rest becomes 0.
    EXPECT_EQ(TFrameEditors::centredSpacerWidth(800, 1.0, true, 200, 161), 0);
}

// A frame first laid out wide follows its window down: the page's spacers do
// not keep it wider than the window, so the page is not cut off.
TEST(FrameEditors, TheFrameFollowsItsWindowDown)
{
    // The window owns the layout and the frame as its children, so both are deleted with it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TFrameEditors(&window);
    layout->addWidget(frame);
    window.resize(1900, 800);
    window.show();
    // Resizing takes effect through events; they have to be handled before any width is read.
    QApplication::processEvents();
    const int wide = frame->spacerWidth();
    // Has to be rounded the same way as in the frame, or the expected spacer could be one pixel
    // off on a scaled screen.
    const int lookBar = int(std::lround(161 * TFrameEditors::screenScale));
    // laid out before it was ever shown, the look bar already counts
    EXPECT_EQ(wide, TFrameEditors::centredSpacerWidth(1900, TFrameEditors::screenScale, false, frame->zoom(), lookBar));
    window.resize(1100, 800);
    QApplication::processEvents();
    EXPECT_EQ(frame->width(), 1100);
    EXPECT_EQ(frame->spacerWidth(),
              TFrameEditors::centredSpacerWidth(1100, TFrameEditors::screenScale, false, frame->zoom(), lookBar));
    EXPECT_LT(frame->spacerWidth(), wide);
}

TEST(FrameEditors, StylesAndParagraphs)
{
    Shown s;
    typeText(s.frame, QStringLiteral("một"));
    // Ctrl+I through the page view toggles italic for what is typed next
    QApplication::setActiveWindow(&s.frame);
    // A key sent to the view is passed on to the scene's focus item. Without the focus set on the
    // text item, the keys below would reach no text.
    s.frame.pageView()->setFocus();
    s.frame.pageView()->scene()->setFocusItem(s.frame.pageView()->textItem());
    QKeyEvent ctrlI(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier, QStringLiteral("\t"));
    QApplication::sendEvent(s.frame.pageView(), &ctrlI);
    typeText(s.frame, QStringLiteral("hai"));
    EXPECT_TRUE(s.frame.currentCharFormat().fontItalic());
    s.frame.toggleStyle(Qt::Key_I);
    typeText(s.frame, QStringLiteral("ba"));
    EXPECT_FALSE(s.frame.currentCharFormat().fontItalic());
    // a Tab without Ctrl is text
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(s.frame.pageView(), &tab);
    EXPECT_TRUE(s.frame.document()->toPlainText().contains(QLatin1Char('\t')));

    // FontNORMAL clears the styles but keeps hidden text hidden
    s.frame.selectAll();
    s.frame.FontBOLD();
    s.frame.FontHIDDEN();
    s.frame.FontNORMAL();
    EXPECT_NE(s.frame.currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(s.frame.currentCharFormat().boolProperty(platform::rtf::kHiddenTextProperty));

    // numbering: on, continued from the paragraph before, off again
    s.frame.setModified(false);
    s.frame.NewFile();
    typeText(s.frame, QStringLiteral("a"));
    s.frame.WPI_CO_NUMBERS();
    QTextCursor c = s.frame.pageView()->textItem()->textCursor();
    // A block inserted in a numbered paragraph takes over its list, so all three paragraphs are
    // numbered before the command is used again.
    c.insertBlock();
    c.insertText(QStringLiteral("b"));
    c.insertBlock();
    c.insertText(QStringLiteral("c"));
    s.frame.pageView()->textItem()->setTextCursor(c);
    QTextList* list = s.frame.document()->findBlockByNumber(0).textList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDecimal);
    s.frame.WPI_CO_NUMBERS();   // on a numbered paragraph: off
    EXPECT_EQ(s.frame.document()->findBlockByNumber(2).textList(), nullptr);
    s.frame.WPI_CO_NUMBERS();   // a plain paragraph after a numbered one: continued
    // Comparing the list itself, and not just its style, shows that the paragraph joined the old
    // numbering instead of starting a new one at 1.
    EXPECT_EQ(s.frame.document()->findBlockByNumber(2).textList(), list);
    s.frame.WPI_CO_CENTER();
    EXPECT_EQ(s.frame.state().alignment, Qt::AlignHCenter);
    s.frame.SetParColor(QColor(255, 255, 0));
    EXPECT_EQ(s.frame.document()->findBlockByNumber(2).blockFormat().background().color(), QColor(255, 255, 0));
    // An invalid colour removes the background instead of painting one.
    s.frame.SetParColor(QColor());
    EXPECT_EQ(s.frame.document()->findBlockByNumber(2).blockFormat().background().style(), Qt::NoBrush);
    EXPECT_TRUE(s.frame.canUndo());
    s.frame.Undo();
    EXPECT_TRUE(s.frame.canRedo());
}

TEST(FrameEditors, RedoAnswersBothKeysTheGridsAnswer)
{
    Shown s;
    QApplication::setActiveWindow(&s.frame);
    s.frame.pageView()->setFocus();
    s.frame.pageView()->scene()->setFocusItem(s.frame.pageView()->textItem());
    // sendEvent delivers the key at once, so the event can live on the stack and the text can be
    // checked right after the call.
    const auto press = [&](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(s.frame.pageView(), &e);
    };
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
    } redoKeys[] = {{"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
                    {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& k : redoKeys) {
        // Both keys start from an empty, unchanged document, so the second pass cannot profit from
        // what the first one left to redo.
        s.frame.setModified(false);
        s.frame.NewFile();
        typeText(s.frame, QStringLiteral("mốc"));
        // The word was inserted in one go, so a single undo must empty the document.
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(s.frame.document()->toPlainText(), QString()) << k.name;
        press(k.key, k.mods);
        EXPECT_EQ(s.frame.document()->toPlainText(), QStringLiteral("mốc")) << k.name;
    }
}

TEST(FrameEditors, TableOperationsKeepTablesRectangular)
{
    Shown s;
    // outside a table the table commands do nothing
    editor_commands::DeleteTableExecute(&s.frame);
    editor_commands::InsertLineExecute(&s.frame);
    EXPECT_FALSE(s.frame.state().inTable);
    s.frame.TableCreate(2, 3);
    // Inserting and deleting rows or columns changes this same table, so t can be used until
    // DeleteTableExecute. After that only firstTable may be asked.
    QTextTable* t = firstTable(s.frame.document());
    ASSERT_TRUE(t);
    EXPECT_TRUE(s.frame.state().inTable);
    editor_commands::InsertLineExecute(&s.frame);
    editor_commands::InsertColumnExecute(&s.frame);
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 4);
    // There must be one width for each column; a column added without its width would be sized
    // differently from the others.
    EXPECT_EQ(t->format().columnWidthConstraints().size(), 4);
    // the new cells are ruled like their neighbours
    EXPECT_GT(t->cellAt(1, 0).format().toTableCellFormat().leftBorder(), 0.0);
    // Column and line are taken out again, which brings the table back from 3 x 4 to 2 x 3.
    editor_commands::DeleteColumnExecute(&s.frame);
    editor_commands::DeleteLineExecute(&s.frame);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 3);
    // select a row and merge it, then split again
    s.frame.setCaretPosition(t->cellAt(0, 0).firstCursorPosition().position());
    editor_commands::SelectLineExecute(&s.frame);
    EXPECT_TRUE(s.frame.state().canMerge);
    editor_commands::MergeCellExecute(&s.frame);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 3);
    // The caret goes back into the merged cell, so that canSplit and the split are about that cell
    // and not about the earlier row selection.
    s.frame.setCaretPosition(t->cellAt(0, 0).firstCursorPosition().position());
    EXPECT_TRUE(s.frame.state().canSplit);
    editor_commands::SplitCellExecute(&s.frame);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 1);
    // borders off, then the outer ones back
    s.frame.setCaretPosition(t->cellAt(1, 1).firstCursorPosition().position());
    editor_commands::BorderExecute(&s.frame, editor_commands::Border::AllOff);
    EXPECT_EQ(t->cellAt(1, 1).format().toTableCellFormat().leftBorder(), 0.0);
    // One side is switched on alone: the left border returns, the top one stays at 0.
    editor_commands::BorderExecute(&s.frame, editor_commands::Border::Left);
    EXPECT_GT(t->cellAt(1, 1).format().toTableCellFormat().leftBorder(), 0.0);
    EXPECT_EQ(t->cellAt(1, 1).format().toTableCellFormat().topBorder(), 0.0);
    editor_commands::DeleteTableExecute(&s.frame);
    EXPECT_EQ(firstTable(s.frame.document()), nullptr);
}

TEST(FrameEditors, FindAndReplace)
{
    QTemporaryDir dir;
    Shown s;
    ASSERT_TRUE(s.frame.OPenFileName(fixtureCopy(dir, QStringLiteral("plane_report.rtf"))));
    EXPECT_TRUE(s.frame.findNext(QStringLiteral("GPS-02")));
    // A match is left selected, and that is how the user sees where it is.
    EXPECT_EQ(s.frame.selectedText(), QStringLiteral("GPS-02"));
    EXPECT_FALSE(s.frame.findNext(QStringLiteral("không có trong báo cáo")));
    EXPECT_EQ(s.frame.replaceAll(QStringLiteral("Người"), QStringLiteral("Cán bộ")), 2);
    EXPECT_TRUE(s.frame.document()->toPlainText().contains(QStringLiteral("Cán bộ đo đạc")));
    // A read-only report is searched but not changed: replaceAll counts 0, and ReplaceE does not
    // even create its dialog.
    s.frame.setReadOnly(true);
    EXPECT_EQ(s.frame.replaceAll(QStringLiteral("Cán bộ"), QStringLiteral("X")), 0);
    s.frame.ReplaceE();
    EXPECT_EQ(s.frame.findDialog(), nullptr);
}

TEST(FrameEditors, PagesZoomAndThePageBox)
{
    Shown s;
    // A second cursor on the same document builds the pages without going through the text item.
    QTextCursor c(s.frame.document());
    for (int p = 1; p <= 8; ++p) {
        // Page 1 uses the paragraph that an empty document already has; a new block there would
        // leave a blank line on top. Each later paragraph forces a page break before itself, so 8
        // paragraphs make exactly 8 pages.
        if (p > 1) {
            c.insertBlock();
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        c.insertText(QStringLiteral("Trang %1").arg(p));
    }
    ASSERT_EQ(s.frame.pageCount(), 8);
    // Blanks around the number are ignored. The texts in the loop below are refused, and the page
    // stays at 3.
    EXPECT_TRUE(editor_commands::GoToPageText(&s.frame, QStringLiteral(" 3 ")));
    EXPECT_EQ(s.frame.currentPage(), 3);
    for (const char* bad : {"0", "9", "", "ba"}) {
        EXPECT_FALSE(editor_commands::GoToPageText(&s.frame, QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(s.frame.currentPage(), 3);
    }
    editor_commands::NextPageExecute(&s.frame);
    EXPECT_EQ(s.frame.currentPage(), 4);
    // Twice back from page 4 gives 2, so each call moves by one page.
    editor_commands::PriorpageExecute(&s.frame);
    editor_commands::PriorpageExecute(&s.frame);
    EXPECT_EQ(s.frame.currentPage(), 2);

    // Position 49 would give 98 percent, but next to the middle the slider snaps to 50 and 100
    // percent. Position 48 is far enough away and keeps its 96.
    const auto z49 = editor_commands::sTrackBar3Change(&s.frame, 49);
    EXPECT_EQ(z49.zoom, 100);
    EXPECT_EQ(z49.position, 50);
    EXPECT_EQ(editor_commands::sTrackBar3Change(&s.frame, 48).zoom, 96);
    EXPECT_EQ(s.frame.zoom(), 96);
    EXPECT_EQ(editor_commands::sTrackBar3Change(&s.frame, 0).zoom, 10);
    EXPECT_EQ(editor_commands::sTrackBar3Change(&s.frame, 100).zoom, 1000);

    // a hidden editor is not in front: the commands leave it alone
    s.frame.hide();
    EXPECT_FALSE(editor_commands::GoToPageText(&s.frame, QStringLiteral("5")));
    EXPECT_FALSE(editor_commands::CopyE(&s.frame));
}

TEST(FrameEditors, PrintsThePagesAskedForToPdf)
{
    editor_printing::setStoreChoice(false);
    // PrintF and printFromPanel are not told where to write, so the PDF printer has to be chosen
    // first; the result then goes beside the report.
    ASSERT_TRUE(editor_printing::setProgramPrinterName(editor_printing::pdfPrinterName()));
    QTemporaryDir dir;
    Shown s;
    QTextCursor c(s.frame.document());
    for (int p = 1; p <= 8; ++p) {
        if (p > 1) {
            c.insertBlock();
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        c.insertText(QStringLiteral("Trang %1").arg(p));
    }
    const QString report = dir.filePath(QStringLiteral("bao_cao.rtf"));
    // Saving gives the document its path, and the PDF takes its name from there: bao_cao.rtf
    // becomes bao_cao.pdf.
    ASSERT_TRUE(s.frame.saveTo(report));

    const QString listed = dir.filePath(QStringLiteral("list.pdf"));
    // The text stands for pages 1, 3, 5, 6 and 7, hence 5 pages in the file.
    ASSERT_TRUE(s.frame.printToPdf(listed, editor_commands::GetPages(QStringLiteral("1, 3; 5-7"))));
    EXPECT_EQ(pdfPages(listed), 5);

    // the File page's print: 2 copies of pages 2 to 4, not collated, on the PDF printer
    platform::ScriptedDialogs dialogs;
    // The answer is for the message that tells where the file went.
    dialogs.queue(DialogAnswer::Ok);
    ASSERT_TRUE(editor_commands::printFromPanel(&s.frame, editor_commands::PrintStyle::ChosenPages, false, 2,
                                                QStringLiteral("2-4")));
    const QString beside = dir.filePath(QStringLiteral("bao_cao.pdf"));
    // Three pages in two copies make 6. The next print writes 8 pages to the same path, so the
    // count also shows that the earlier file was replaced and not added to.
    EXPECT_EQ(pdfPages(beside), 6);
    // "In nhanh": the whole report; each print says where its file went
    dialogs.queue(DialogAnswer::Ok);
    s.frame.PrintF();
    EXPECT_EQ(pdfPages(beside), 8);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    for (const auto& a : dialogs.asked())
        EXPECT_EQ(a.text, QStringLiteral("Đã in ra tệp: ") + QDir::toNativeSeparators(QFileInfo(beside).absoluteFilePath()));
    // a range that names no page prints nothing
    EXPECT_FALSE(editor_commands::printFromPanel(&s.frame, editor_commands::PrintStyle::ChosenPages, true, 1,
                                                 QStringLiteral("7-5")));
}

TEST(FrameEditors, SkinColours)
{
    Shown s;
    const QColor before = s.frame.deskColor();
    s.frame.SkinChange(QStringLiteral("not a skin"));
    EXPECT_EQ(s.frame.deskColor(), before);
    // The suffix (internal) does not keep the skin from being recognised.
    s.frame.SkinChange(QStringLiteral("BLUE (internal)"));
    EXPECT_EQ(s.frame.deskColor(), QColor(224, 224, 224));   // 14737632 = 0x00E0E0E0
    s.frame.SkinChange(QStringLiteral("ACAD"));
    // The lowest byte of the number is red and the highest blue, so 0x53443B is read backwards as
    // 3B, 44, 53.
    EXPECT_EQ(s.frame.deskColor(), QColor(0x3B, 0x44, 0x53));   // 5456955 = 0x0053443B
}

TEST(FrameEditors, GoToPageWindow)
{
    Shown s;
    QTextCursor c(s.frame.document());
    for (int p = 1; p <= 4; ++p) {
        if (p > 1) {
            c.insertBlock();
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        c.insertText(QStringLiteral("Trang %1").arg(p));
    }
    // Inserting text at a position pushes along the other cursors that stand there, the editor's
    // own caret included, so it is put back on page 1.
    s.frame.setCaretPosition(0);
    TFrameEditors* inFront = nullptr;
    // The window asks this function for the editor each time instead of keeping a pointer. inFront
    // is captured by reference, so the change further down takes effect without a new window.
    TFormPageNumber form(nullptr, [&inFront] { return inFront; });
    form.showOrRestore();
    form.sEdit1->setText(QStringLiteral("3"));
    form.ok();   // no editor in front: nothing, the window stays
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(s.frame.currentPage(), 1);
    inFront = &s.frame;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter in the number box must do the same as ok(): go to the page and close the window.
    QApplication::sendEvent(form.sEdit1, &enter);
    EXPECT_EQ(s.frame.currentPage(), 3);
    EXPECT_FALSE(form.isVisible());
    // a number beyond the pages closes the window and leaves the page
    form.showOrRestore();
    form.sEdit1->setText(QStringLiteral("9"));
    form.ok();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.frame.currentPage(), 3);
}

TEST(FrameEditors, InsertedPictureIsSavedAsPng)
{
    QTemporaryDir dir;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    const QString png = dir.filePath(QStringLiteral("ảnh.png"));
    ASSERT_TRUE(image.save(png));
    Shown s;
    platform::ScriptedDialogs dialogs;
    // A picture that cannot be read is refused with one message and leaves no trace in the
    // document.
    EXPECT_FALSE(s.frame.insertPicture(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_EQ(dialogs.asked().size(), 1u);
    ASSERT_TRUE(s.frame.insertPicture(png));
    const QString rtf = dir.filePath(QStringLiteral("with picture.rtf"));
    ASSERT_TRUE(s.frame.saveTo(rtf));
    // A second frame reads the saved file, so that the picture must come from the RTF and not from
    // memory.
    Shown again;
    ASSERT_TRUE(again.frame.OPenFileName(rtf));
    bool found = false;
    // Goes through the fragments of the first paragraph only, which is enough because the picture
    // was inserted into an empty document.
    for (auto it = again.frame.document()->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
            found = true;
            // Sizes in the image format are floating point values and have been through the file,
            // so a small difference is allowed.
            EXPECT_NEAR(f.toImageFormat().width(), 300, 0.1);
            EXPECT_NEAR(f.toImageFormat().height(), 200, 0.1);
        }
    }
    EXPECT_TRUE(found);
}

TEST(FrameEditors, ReportTextStaysDarkOnThePaperUnderADarkSkin)
{
    // A dark skin gives the windows light text; the paper stays white.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        dark.setColor(role, QColor(0xEC, 0xEF, 0xF4));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x24, 0x33));
    // The palette has to be in place before the frame is created, and it applies to the whole
    // program. It is put back after the frame is gone, so that later tests do not run with dark
    // colours.
    QApplication::setPalette(dark);
    int darkest = 255;
    {
        Shown s;
        // The solid blocks at the end give pixels in the full text colour; thin letters alone
        // might show only blended greys.
        typeText(s.frame, QStringLiteral("KẾT QUẢ BÌNH SAI LƯỚI MẶT BẰNG ██████"));
        TPageTextItem* item = s.frame.pageView()->textItem();
        const QRectF page(QPointF(0, 0), s.frame.document()->pageSize());
        QImage image(page.size().toSize(), QImage::Format_RGB32);
        // The image plays the white paper, so anything darker must come from the text.
        image.fill(Qt::white);
        {
            QPainter p(&image);
            QStyleOptionGraphicsItem option;
            // Tells the item which part needs drawing; here that is the whole page.
            option.exposedRect = page;
            item->paint(&p, &option, nullptr);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    QApplication::setPalette(before);
    // The skin's light text would have a grey value of about 238, so a darkest pixel under 60
    // proves that the text was drawn in a dark colour.
    EXPECT_LT(darkest, 60);
}

namespace {

// Builds an A4 report with body plain lines, a heading marked keepn, which ties it to the next
// paragraph, and that paragraph. All lines use the same font and size, so a page can be filled by
// counting lines.
QByteArray headingReport(int body)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw11906\\paperh16838\n";
    for (int i = 1; i <= body; ++i)
        rtf += "\\pard\\plain\\f0\\fs24 Dong " + QByteArray::number(i) + "\\par\n";
    return rtf + "\\pard\\keepn\\plain\\f0\\fs24 Tieu de\\par\n\\pard\\plain\\f0\\fs24 Noi dung\\par}";
}

// Gives the page of the first match. The text has to be in the document, since a failed search has
// no position to look up.
int pageOfText(const QTextDocument& doc, const QString& text)
{
    return platform::rtf::pageOfPosition(doc, doc.find(text).selectionStart());
}

// Runs an event loop instead of sleeping, so that the frame's own timers and layout work go on
// during the wait.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(FrameEditors, HeadingFollowsItsParagraphAsTheUserTypes)
{
    // the most plain lines page 1 holds
    int full = 0;
    {
        QTextDocument probe;
        ASSERT_TRUE(platform::rtf::readRtf(headingReport(200), &probe).ok);
        // The count is measured because it depends on the font found on the machine. 200 lines are
        // meant to run well past page 1, so the loop ends at the first paragraph that starts on
        // page 2.
        for (QTextBlock b = probe.begin(); b.isValid() && platform::rtf::pageOfPosition(probe, b.position()) == 1;
             b = b.next())
            ++full;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dau_muc.rtf"));
    // With full - 3 lines the heading is line full - 2 and its paragraph line full - 1, so both
    // still fit on page 1. Two more lines move the heading to line full, the last one, and its
    // paragraph no longer fits.
    ASSERT_TRUE(platform::writeFileAtomically(path, headingReport(full - 3)));
    Shown s;
    ASSERT_TRUE(s.frame.OPenFileName(path));
    QTextDocument* doc = s.frame.document();
    ASSERT_EQ(pageOfText(*doc, QStringLiteral("Tieu de")), 1);

    // two lines typed on top push the heading to the last line of page 1: it goes on with its paragraph
    typeText(s.frame, QStringLiteral("Mot\nHai\n"));
    // The heading is moved only after a pause in typing, so the test must wait longer than that
    // pause before it looks at the pages.
    waitMs(700);
    EXPECT_EQ(pageOfText(*doc, QStringLiteral("Tieu de")), 2);
    EXPECT_EQ(pageOfText(*doc, QStringLiteral("Noi dung")), 2);

    // undo takes the lines and the break back; the redo survives the pause
    s.frame.Undo();
    waitMs(700);
    EXPECT_EQ(pageOfText(*doc, QStringLiteral("Tieu de")), 1);
    // A new edit clears what can be redone. The work done after the pause must therefore not add
    // an edit of its own after an undo.
    ASSERT_TRUE(doc->isRedoAvailable());
    s.frame.Redo();
    // There is no wait here: the redo brings back the page break together with the lines, so the
    // pages are right at once.
    EXPECT_EQ(pageOfText(*doc, QStringLiteral("Tieu de")), 2);
    EXPECT_EQ(pageOfText(*doc, QStringLiteral("Noi dung")), 2);
}

// A package's HTML report, whose unclosed cells nest every table in the one
// before, opens at once, laid out on its pages, and says its inner tables are
// shown as lines; the file it came from is named.
TEST(FrameEditors, AnHtmlReportOfTablesInTablesOpensAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BaselineSummary.htm"));
    ASSERT_TRUE(QFile::copy(QString(BRELKO_FIXTURES_DIR) + QStringLiteral("/gnss/import/net8/chc/BaselineSummary.htm"), path));
    Shown s;
    platform::ScriptedDialogs dialogs;
    ASSERT_TRUE(s.frame.OPenFileName(path));
    // Exactly one message for the whole report, however many tables are nested in it.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("bảng lồng trong bảng"))) << dialogs.asked()[0].text.toStdString();
    EXPECT_EQ(s.frame.FileName, path);
    EXPECT_GE(s.frame.pageCount(), 2);
    EXPECT_TRUE(s.frame.document()->toPlainText().contains(QStringLiteral("B18 GPS06")));
    // Turning the inner tables into lines happens while loading and must not count as a change by
    // the user, or closing the report would ask to save it.
    EXPECT_FALSE(s.frame.isModified());
}
