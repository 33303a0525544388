/*
 * Keeps per-line information in the user state of each text block, so markers and change flags
 * travel with their lines while the text is edited. Edits reach markChanged through the document's
 * contentsChange signal, which sets the changed bit unless loading_ says the program itself is
 * replacing the text. The gutter widget stores nothing but its editor and is painted from those
 * bits by paintGutter. Loading turns CR LF into plain line feeds and remembers that in crlf_
 * together with the encoding; saving reverses both and then drops the changed bits.
 */
#include "code_editor.h"

#include "platform/core/file_io.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace {
// Bits of a block's user state (-1, the default, means none).
constexpr int kMarker = 1;
// The two bits combine: a marked line that was edited has state 3, and clearing one bit leaves the
// other.
constexpr int kChanged = 2;

// In -1 both bits are set, so without this mapping an untouched line would count as marked and
// changed.
int stateOf(const QTextBlock& b) { return b.userState() < 0 ? 0 : b.userState(); }
} // namespace

// Forwards painting to the editor, because the block geometry needed for it is protected in
// QPlainTextEdit. As a child widget it is deleted with the editor.
class TCodeEditorGutter : public QWidget {
public:
    explicit TCodeEditorGutter(TCodeEditor* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }

private:
    TCodeEditor* editor_;
};

// gutter_ is declared ahead of gutterWidth_, so the width has no value yet while the gutter is
// being built; its constructor may store the editor but not ask it for the width.
TCodeEditor::TCodeEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new TCodeEditorGutter(this))
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setViewportMargins(gutterWidth_, 0, 0, 0);
    // A nonzero dy means the text was scrolled by that many pixels, and the gutter shifts with it.
    // Otherwise just the strip at the height of the changed text is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TCodeEditor::showCurrentLine);
    // Tied to the document the editor has at this moment; after a setDocument the edits would no
    // longer be flagged.
    connect(document(), &QTextDocument::contentsChange, this, &TCodeEditor::markChanged);
    showCurrentLine();
}

// The viewport margin and the gutter must get the same width, or the gutter would cover text or
// leave a gap beside it.
void TCodeEditor::setGutterWidth(int width)
{
    gutterWidth_ = width;
    setViewportMargins(width, 0, 0, 0);
    const QRect cr = contentsRect();
    gutter_->setGeometry(QRect(cr.left(), cr.top(), width, cr.height()));
}

void TCodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    gutter_->setGeometry(QRect(cr.left(), cr.top(), gutterWidth_, cr.height()));
}

// Walks down from the first visible block until it passes the area to repaint. With a gutter width
// of 80 the change bar starts at x 76 and the number ends at 73; with a line height of 15 the dot
// is 11 wide and sits 2 below the line's top.
void TCodeEditor::paintGutter(QPaintEvent* event)
{
    QPainter p(gutter_);
    p.fillRect(event->rect(), QColor(0xEE, 0xEE, 0xEE));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible()) {
            const int state = stateOf(block);
            if (state & kChanged)
                p.fillRect(QRect(gutterWidth_ - 4, top, 3, lineHeight), QColor(0xE0, 0xA0, 0x00));
            if (state & kMarker) {
                // A red dot marks a line the reader found wrong.
                p.setBrush(QColor(0xD0, 0x20, 0x20));
                p.setPen(Qt::NoPen);
                const int d = std::min(lineHeight - 2, 11);
                p.drawEllipse(QRect(3, top + (lineHeight - d) / 2, d, d));
            }
            // Must follow the dot, which leaves the painter without a pen. Block numbers count
            // from 0, the printed ones from 1.
            p.setPen(block.blockNumber() == currentLine() ? Qt::black : Qt::darkGray);
            p.drawText(0, top, gutterWidth_ - 7, lineHeight, Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(block.blockNumber() + 1));
        }
        // The block's full height is added, so a wrapped line has its number beside its first row
        // and the next number below its last.
        top += qRound(blockBoundingRect(block).height());
        block = block.next();
    }
}

void TCodeEditor::markChanged(int position, int removed, int added)
{
    if (loading_)
        return;
    Q_UNUSED(removed);
    QTextBlock b = document()->findBlock(position);
    const QTextBlock last = document()->findBlock(position + added);
    while (b.isValid()) {
        b.setUserState(stateOf(b) | kChanged);
        if (b == last)
            break;
        b = b.next();
    }
    gutter_->update();
}

void TCodeEditor::showCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0, 99, 198));
    line.format.setForeground(Qt::white);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Without a selection the full-width property colours the caret's line instead of the selected
    // text.
    line.cursor.clearSelection();
    setExtraSelections({line});
    gutter_->update();
}

// Tab-separated columns line up under one another, each at least two blanks
// wide apart, however long its widest field: a fixed tab stop would run a
// long number into the next column.
void TCodeEditor::alignTabColumns()
{
    // Limits on the measuring: lines after the first 20000 are not looked at, and a field counts
    // for at most 60 characters, so one long text cannot push the later columns far away.
    constexpr int kLinesLooked = 20000;
    constexpr int kColumns = 200;
    constexpr int kWidest = 60;
    std::vector<int> widths;
    int looked = 0;
    for (QTextBlock b = document()->firstBlock(); b.isValid() && looked < kLinesLooked; b = b.next(), ++looked) {
        const QString line = b.text();
        int column = 0;
        int start = 0;
        for (int i = 0; i <= line.size() && column < kColumns; ++i) {
            if (i < line.size() && line[i] != QLatin1Char('\t'))
                continue;
            if (i == line.size())
                break;   // the last field needs no stop after it
            if (int(widths.size()) <= column)
                widths.resize(column + 1, 0);
            // For "12", tab, "345", tab, "6" this records widths 2 and 3; the 6 is not measured.
            widths[column] = std::max(widths[column], std::min(i - start, kWidest));
            ++column;
            start = i + 1;
        }
    }
    const qreal cw = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QTextOption option = document()->defaultTextOption();
    QList<qreal> stops;
    qreal at = 0;
    for (int w : widths) {
        // Stops are pixel distances from the line's start. Widths 3 and 12 give stops at 5 and 19
        // characters.
        at += (w + 2) * cw;
        stops << at;
    }
    option.setTabArray(stops);
    option.setTabStopDistance(8 * cw);
    document()->setDefaultTextOption(option);
}

bool TCodeEditor::loadFile(const QString& path, QString* error)
{
    platform::DecodedText text;
    if (!platform::readTextFile(path, &text, error))
        return false;
    // Has to look at the text before the replacement below removes the pairs.
    crlf_ = text.text.contains(QLatin1String("\r\n"));
    QString plain = text.text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Raised just around the replacement, so that loaded lines are not flagged as edited.
    loading_ = true;
    setPlainText(plain);
    loading_ = false;
    alignTabColumns();
    encoding_ = text.encoding;
    document()->setModified(false);
    showCurrentLine();
    return true;
}

bool TCodeEditor::saveFile(const QString& path, QString* error)
{
    QString text = toPlainText();
    if (crlf_)
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    platform::TextEncoding used = encoding_;
    // The write may report another encoding in used. It is adopted only after success; on failure
    // the flags and the modified state stay as they were.
    if (!platform::writeTextFile(path, text, encoding_, error, &used))
        return false;
    encoding_ = used;
    // Markers survive a save: state 3 becomes 1.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        b.setUserState(stateOf(b) & ~kChanged);
    document()->setModified(false);
    gutter_->update();
    return true;
}

void TCodeEditor::clearAll()
{
    loading_ = true;
    clear();
    loading_ = false;
    encoding_ = platform::TextEncoding::Legacy;
    crlf_ = true;
    document()->setModified(false);
    gutter_->update();
}

QString TCodeEditor::lineText(int line) const { return document()->findBlockByNumber(line).text(); }

void TCodeEditor::addMarker(int line)
{
    QTextBlock b = document()->findBlockByNumber(line);
    if (b.isValid())
        b.setUserState(stateOf(b) | kMarker);
    gutter_->update();
}

void TCodeEditor::clearMarkers()
{
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        b.setUserState(stateOf(b) & ~kMarker);
    gutter_->update();
}

bool TCodeEditor::hasMarker(int line) const
{
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() && (stateOf(b) & kMarker);
}

// Reads the numbers from the blocks as they stand now, in ascending order, so they include shifts
// from earlier edits.
QList<int> TCodeEditor::markers() const
{
    QList<int> lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (stateOf(b) & kMarker)
            lines.push_back(b.blockNumber());
    return lines;
}

bool TCodeEditor::lineChanged(int line) const
{
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() && (stateOf(b) & kChanged);
}

// The new cursor has no selection, so an earlier one is dropped. With 10 lines, 0 to 9 are
// reached, while 10 or -1 goes to the start.
void TCodeEditor::gotoLine(int line)
{
    QTextCursor c(document());
    if (line >= 0 && line < blockCount())
        c = QTextCursor(document()->findBlockByNumber(line));
    else
        c.movePosition(QTextCursor::Start);
    setTextCursor(c);
    centerCursor();
}
