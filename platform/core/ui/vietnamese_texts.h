#pragma once
// Vietnamese for the texts of Qt's own dialogs and menus that a user reads:
// the standard buttons of every question, the file dialog, and the edit
// menus of line and text boxes. Qt ships no Vietnamese of its own, so the
// programs install this translator before their first window.

#include <QTranslator>

namespace platform {

class VietnameseQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs one translator for the whole program (once; later calls do nothing).
void installVietnameseQtTexts();

} // namespace platform
