#pragma once
// The repair editor of the input-error window: plain text with a line-number
// gutter, line markers, flags on changed lines and the current line shown in
// white on blue. A file is written back in the encoding and with the line
// ends it was read with, exactly as edited.

#include "platform/core/encoding.h"

#include <QPlainTextEdit>

class TCodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TCodeEditor(QWidget* parent = nullptr);

    // Loads `path` by the reading rule of platform/core/encoding.h. False, with
    // the reason, when it cannot be read; the editor is unchanged then.
    bool loadFile(const QString& path, QString* error = nullptr);
    // Writes the text to `path` in the loaded encoding and line ends (a new
    // text: the legacy code page, CR LF). Clears the modified flags.
    bool saveFile(const QString& path, QString* error = nullptr);
    // Empties the editor, its markers and flags, and forgets the encoding.
    void clearAll();

    platform::TextEncoding encoding() const { return encoding_; }
    int lineCount() const { return blockCount(); }
    QString lineText(int line) const;

    // Markers on lines (0-based); they move with their lines while editing.
    void addMarker(int line);
    void clearMarkers();
    bool hasMarker(int line) const;
    QList<int> markers() const;
    bool lineChanged(int line) const;

    // Caret to column 0 of `line` (0-based); out of range: the start of the text.
    void gotoLine(int line);
    int currentLine() const { return textCursor().blockNumber(); }

    void setGutterWidth(int width);
    int gutterWidth() const { return gutterWidth_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TCodeEditorGutter;
    void paintGutter(QPaintEvent* event);
    void markChanged(int position, int removed, int added);
    void showCurrentLine();
    void alignTabColumns();

    QWidget* gutter_;
    int gutterWidth_ = 80;
    platform::TextEncoding encoding_ = platform::TextEncoding::Legacy;
    bool crlf_ = true;
    bool loading_ = false;
};
