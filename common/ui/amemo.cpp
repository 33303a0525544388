/*
 * A plain text editor addressed by line number, with a private list that can hold a copy of its
 * lines. The moving and deleting methods finish by refreshing the stored cursor position, which is
 * zero-based.
 */
#include "amemo.h"

#include <QTextBlock>

aMemo::aMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
}

void aMemo::UpdateCursorPos()
{
    const QTextCursor c = textCursor();
    CurrentEditLineNumber = c.blockNumber();
    CurrentEditColumeNumber = c.positionInBlock();
}

// Counts lines from 1, whereas Highlight counts from 0; a number out of range puts the cursor at
// the start of the text.
void aMemo::GotoLine(int LineNumber)
{
    QTextCursor c(document());
    if (LineNumber >= 1 && LineNumber <= blockCount())
        c = QTextCursor(document()->findBlockByNumber(LineNumber - 1));
    setTextCursor(c);
    UpdateCursorPos();
}

void aMemo::Highlight(int LineNumber)
{
    QTextCursor c(document());
    if (LineNumber >= 0 && LineNumber < blockCount()) {
        c = QTextCursor(document()->findBlockByNumber(LineNumber));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
    UpdateCursorPos();
}

void aMemo::DelLineAtCursor()
{
    UpdateCursorPos();
    QTextCursor c = textCursor();
    c.select(QTextCursor::BlockUnderCursor);
    // The block selection includes the break before the line. An empty first line has neither, so
    // the break after it is removed instead.
    if (!c.hasSelection()) {
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
    setTextCursor(c);
    UpdateCursorPos();
}

QStringList aMemo::lines() const
{
    QStringList result;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        result.push_back(b.text());
    // An empty document still has one block, so it is reported as no lines.
    if (result.size() == 1 && result.first().isEmpty())
        result.clear();
    return result;
}

void aMemo::LoadPrivateStringList() { mStringList = lines(); }

void aMemo::SavePrivateStringList()
{
    setPlainText(mStringList.join(QLatin1Char('\n')));
    GotoLine(blockCount());
}
