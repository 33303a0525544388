#pragma once
// The message pane of the input-error window: plain text with the caret's
// line and column kept for callers, and a private list that callers fill
// line by line and put into view at once.

#include <QPlainTextEdit>
#include <QStringList>

class aMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit aMemo(QWidget* parent = nullptr);

    int CurrentEditLineNumber = 0;   // 0-based, as of the last UpdateCursorPos
    int CurrentEditColumeNumber = 0; // 0-based

    void UpdateCursorPos();
    // Caret to column 0 of line LineNumber (1-based range check as the callers
    // use it); anything else: the start of the text.
    void GotoLine(int LineNumber);
    // Selects the whole line (0-based); out of range: the start of the text.
    void Highlight(int LineNumber);
    void DelLineAtCursor();

    QStringList lines() const;
    int lineCount() const { return blockCount(); }

    void LoadPrivateStringList();
    void SavePrivateStringList();
    void Append(const QString& InString) { mStringList.push_back(InString); }

private:
    QStringList mStringList;
};
