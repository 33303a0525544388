#pragma once
// Vietnamese for the texts of Qt's own dialogs and menus that a user reads:
// the standard buttons of every question, the file dialog with its kind and
// date columns, the print dialog with its printer properties and page set-up,
// the print preview, and the edit menus of line and text boxes. Qt ships no
// Vietnamese of its own, so the programs install this before their first window.

#include <QTranslator>

class QDateTime;
class QFileDialog;
class QFileInfo;

namespace platform {

class VietnameseQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs one translator for the whole program (once; later calls do nothing);
// every file dialog then opens with the Vietnamese columns below.
void installVietnameseQtTexts();

// The file dialog's kind and date of a file: "Tệp văn bản", "Thư mục", "Tệp
// DAT"; "18/12/2026 14:05". Numbers keep the program's "." decimals: only
// these two columns change.
QString fileKindName(const QFileInfo& file);
// Its size: "512 byte", "1.5 KB", "12 MB".
QString fileSizeText(qint64 bytes);
QString fileDateText(const QDateTime& at);
// Gives `dialog` those columns (a dialog with a proxy of its own keeps it).
void useVietnameseColumns(QFileDialog* dialog);

} // namespace platform
