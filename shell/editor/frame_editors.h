#pragma once
// The report editor frame shown in the report tabs: an RTF document viewer
// and editor.

#include <QFrame>

class QTextEdit;

class TFrameEditors : public QFrame {
    Q_OBJECT
public:
    explicit TFrameEditors(QWidget* parent = nullptr);

    // Loads the report `fileName` (RTF, HTML or plain text) into the editor.
    // False, with a message to the user, when it cannot be read.
    bool OPenFileName(const QString& fileName);
    // The file shown, empty for a new document.
    QString FileName;

    QTextEdit* editor() const { return editor_; }

private:
    QTextEdit* editor_;
};
