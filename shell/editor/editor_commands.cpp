/*
 * Passes the main window's commands to the report editor and turns the texts of its boxes into
 * sizes, zoom values and page lists. Most commands first check that the frame is set and visible;
 * the shared edit commands report this as their result, so that the caller can try another target.
 * For printing, the range text is split into items, expanded into page numbers, arranged by copies
 * and collation, and then handed to the frame.
 */
#include "editor_commands.h"

#include "frame_editors.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/settings.h"
#include "platform/core/numtext.h"
#include "platform/core/shell_ops.h"
#include "platform/rtf/paged_output.h"

#include <QRegularExpression>

#include <cmath>

namespace editor_commands {

namespace {

TFrameEditors* front(TFrameEditors* frame) { return editorInFront(frame) ? frame : nullptr; }

// Returns the keyboard to the text after a command, so that typing goes on in the editor and not
// in the button or box just used.
void focus(TFrameEditors* frame) { frame->editor()->setFocus(); }

bool isColumnChar(QChar c)
{
    // Combining marks count as part of an item, so a letter written as base plus accent does not
    // split it.
    return c.isLetterOrNumber() || c.isMark() || QStringLiteral("%*+-./=?_").contains(c);
}

// Blanks around the number are allowed. Anything else that is not a number leaves through
// platform::fail, which throws, so callers never go on with a made-up size.
double readSize(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        platform::fail(QStringLiteral("'%1' không phải là số hợp lệ").arg(text));
    return v;
}

} // namespace

bool editorInFront(const TFrameEditors* frame) { return frame && frame->isVisible(); }

bool FineE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    frame->FindE();
    return true;
}

bool ReplaceE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    frame->ReplaceE();
    return true;
}

bool CopyE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    frame->CopyE();
    return true;
}

bool CutE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    frame->CutE();
    return true;
}

bool PasteE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    frame->PasteE();
    return true;
}

bool UnDoE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    // An empty undo history still returns true: the editor in front owns the command, and false
    // would send the undo on to the drawing or grid.
    if (frame->canUndo())
        frame->Undo();
    return true;
}

bool RedoE(TFrameEditors* frame)
{
    if (!front(frame))
        return false;
    if (frame->canRedo())
        frame->Redo();
    return true;
}

void InsertColumnExecute(TFrameEditors* frame) { if (front(frame)) frame->TableInsCol(); }
void InsertLineExecute(TFrameEditors* frame, bool ctrlHeld) { if (front(frame)) frame->TableInsRow(ctrlHeld); }
void DeleteColumnExecute(TFrameEditors* frame) { if (front(frame)) frame->TableDelCol(); }
void DeleteLineExecute(TFrameEditors* frame) { if (front(frame)) frame->TableDelRow(); }
void DeleteTableExecute(TFrameEditors* frame) { if (front(frame)) frame->TableDelete(); }
void SelectColumnExecute(TFrameEditors* frame) { if (front(frame)) frame->TableSelCol(); }
void SelectLineExecute(TFrameEditors* frame) { if (front(frame)) frame->TableSelRow(); }
void MergeCellExecute(TFrameEditors* frame) { if (front(frame)) frame->TableCombineCell(); }
void SplitCellExecute(TFrameEditors* frame) { if (front(frame)) frame->TableSplitCell(); }

void BorderExecute(TFrameEditors* frame, Border border)
{
    if (!front(frame))
        return;
    switch (border) {
    case Border::Outer: frame->TableBOuter(); break;
    case Border::Inner: frame->TableBInner(); break;
    case Border::Bottom: frame->TableBBottom(); break;
    case Border::Top: frame->TableBtop(); break;
    case Border::Left: frame->TableBLeft(); break;
    case Border::Right: frame->TableBRight(); break;
    case Border::AllOn: frame->TableBAllOn(); break;
    case Border::AllOff: frame->TableBAllOff(); break;
    }
}

void Uppercase1Execute(TFrameEditors* frame)
{
    if (!front(frame))
        return;
    frame->FontUPPERCASE();
    focus(frame);
}

void SubUppercase1Execute(TFrameEditors* frame)
{
    if (!front(frame))
        return;
    frame->FontUPPERCASE1();
    focus(frame);
}

void PriorpageExecute(TFrameEditors* frame)
{
    if (!front(frame))
        return;
    frame->Priorpage();
    focus(frame);
}

void NextPageExecute(TFrameEditors* frame)
{
    if (!front(frame))
        return;
    frame->Nextpage();
    focus(frame);
}

bool GoToPageText(TFrameEditors* frame, const QString& text)
{
    if (!front(frame))
        return false;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    const bool shown = ok && n >= 1 && n <= frame->pageCount();
    if (shown)
        frame->showPage(n);
    focus(frame);
    return shown;
}

// Both branches meet at 100 in the middle, but the upper half is ten times as steep. Position 25
// gives 45 + 10 = 55, 49 gives 88 + 10 = 98, 51 gives 118 and 100 gives 1000. Positions outside 0
// to 100 count as the nearest end.
int zoomForSliderPosition(int p)
{
    p = std::clamp(p, 0, 100);
    if (p == 50)
        return 100;
    if (p == 0)
        return 10;
    if (p < 50)
        return int(std::lround(1.8 * p)) + 10;
    return 18 * p - 800;
}

SliderZoom sTrackBar3Change(TFrameEditors* frame, int position)
{
    SliderZoom result;
    result.position = position;
    result.zoom = zoomForSliderPosition(position);
    if (!front(frame))
        return result;
    frame->setZoom(result.zoom);
    // Position 49 asks for 98, so just below the middle the slider jumps to a full 100. The zoom
    // is read back from the frame because what it reports, and not the computed value, decides
    // this and goes to the status bar.
    if (position <= 49 && (frame->zoom() == 98 || frame->zoom() == 99)) {
        frame->setZoom(100);
        result.position = 50;
    }
    result.zoom = frame->zoom();
    return result;
}

// Steps widen with the size: by 1 up to 15, by 2 from 16 to 28, then to the next multiple of ten.
// So 14 gives 15, 16 gives 18, 29 gives 30, 30 gives 40 and 45 gives 50.
int growFontSize(int s)
{
    if (s <= 14)
        return s + 1;
    if (s == 15)
        return 16;
    if (s <= 28)
        return s + 2;
    if (s == 29)
        return 30;
    if (s <= 39)
        return 40;
    return s / 10 * 10 + 10;
}

// Not the exact reverse of growing. From 29 to 39 it falls to 28, and from 40 on it goes ten below
// the size's own multiple of ten, so 50 gives 40 but 45 gives 30. Sizes of 1 or less stay, which
// keeps the result from reaching 0.
int shrinkFontSize(int s)
{
    if (s <= 1)
        return s;
    if (s <= 14)
        return s - 1;
    if (s == 15)
        return 14;
    if (s <= 28)
        return s - 2;
    if (s <= 39)
        return 28;
    return s / 10 * 10 - 10;
}

QString GrowFontExecute(TFrameEditors* frame, const QString& sizeBoxText)
{
    // The text is read before the frame is checked, so a bad size throws even with no editor in
    // front. The fraction is dropped first: 11.5 counts as 11 and grows to 12. The new size is
    // returned for the box in either case.
    const int s = int(std::trunc(readSize(sizeBoxText)));
    const int size = growFontSize(s);
    if (front(frame)) {
        frame->setFontSize(size);
        focus(frame);
    }
    return QString::number(size);
}

QString ShrinkFontExecute(TFrameEditors* frame, const QString& sizeBoxText)
{
    const int s = int(std::trunc(readSize(sizeBoxText)));
    const int size = shrinkFontSize(s);
    if (front(frame)) {
        frame->setFontSize(size);
        focus(frame);
    }
    return QString::number(size);
}

void FontSizeExecute(TFrameEditors* frame, const QString& sizeBoxText)
{
    // Unlike the two buttons, this keeps the fraction, so 11.5 is set as 11.5.
    const double size = readSize(sizeBoxText);
    if (!front(frame))
        return;
    frame->setFontSize(size);
    focus(frame);
}

QString calculatorProgram()
{
    return platform::Settings().text(platform::settings::Calculator).trimmed();
}

bool Calculate(const QString& program)
{
    if (program.isEmpty()) {
        platform::showMessage(QStringLiteral("BRELKO2019"),
                              QStringLiteral("Chưa đặt chương trình máy tính: hãy ghi đường dẫn của nó "
                                             "vào khóa Calculator trong tệp brelko.ini."));
        return false;
    }
    if (!platform::startProgram(program, {})) {
        platform::showError(QStringLiteral("BRELKO2019"), QStringLiteral("Khởi động máy tính lỗi!"));
        return false;
    }
    return true;
}

bool printerInstalled() { return true; }

QStringList pageRangeItems(const QString& text)
{
    QStringList items;
    QString item;
    for (QChar c : text) {
        if (isColumnChar(c)) {
            item += c;
        } else if (!item.isEmpty()) {
            items << item;
            item.clear();
        }
    }
    // The last item has no separator after it and must be added here; without this "1-3,5" would
    // lose the 5.
    if (!item.isEmpty())
        items << item;
    return items;
}

// Page numbers keep the order and repeats of the text, and are not compared with the page count,
// which is unknown here. Blanks separate items, so "1 - 3" is three items and gives pages 1 and 3,
// while "1-3" gives 1, 2 and 3.
QList<int> GetPages(const QString& text)
{
    QList<int> pages;
    for (QString item : pageRangeItems(text)) {
        for (QChar& c : item) {
            // Turning the joining signs into blanks and skipping empty parts means a sign at
            // either end is ignored: "-5" and "5-" both give page 5. A "." is not replaced, so
            // "1.5" fails as a whole number and gives nothing.
            if (QStringLiteral("+-/=_").contains(c))
                c = QLatin1Char(' ');
        }
        const QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okA = false, okB = false;
        if (parts.size() == 1) {
            const int a = parts[0].toInt(&okA);
            if (okA && a >= 1)
                pages << a;
        } else if (parts.size() == 2) {
            const int a = parts[0].toInt(&okA);
            const int b = parts[1].toInt(&okB);
            // The limit on b - a keeps one item to at most 100000 pages, so a mistyped range
            // cannot fill the memory.
            if (okA && okB && a >= 1 && b >= a && b - a < 100000) {
                for (int p = a; p <= b; ++p)
                    pages << p;
            }
        }
    }
    return pages;
}

QList<int> panelPageSequence(PrintStyle style, bool collate, int copies, const QString& rangeText,
                             int pageCount, int currentPage)
{
    QList<int> pages;
    switch (style) {
    case PrintStyle::AllPages:
        for (int p = 1; p <= pageCount; ++p)
            pages << p;
        return platform::rtf::pageSequence(pages, copies, collate);
    case PrintStyle::CurrentPage:
        // With a single page, collated and uncollated copies come out the same, so the collate
        // choice is not used.
        return platform::rtf::pageSequence({currentPage}, copies, false);
    case PrintStyle::ChosenPages:
        return platform::rtf::pageSequence(GetPages(rangeText), copies, collate);
    }
    return pages;
}

bool printFromPanel(TFrameEditors* frame, PrintStyle style, bool collate, int copies, const QString& rangeText)
{
    // Only a null frame is refused; a hidden one can still print, unlike with the commands that
    // check for the editor in front.
    if (!frame)
        return false;
    const QList<int> sequence =
        panelPageSequence(style, collate, copies, rangeText, frame->pageCount(), frame->currentPage());
    // A range text that names no page ends here with false, and nothing is sent to the printer.
    if (sequence.isEmpty())
        return false;
    return frame->printOnProgramPrinter(sequence);
}

} // namespace editor_commands
