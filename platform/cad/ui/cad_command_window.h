#pragma once
// The command window: what the commands said, the prompt of the running step
// and a line for typed values, points and command numbers or names. Texts are
// plain. While the line is empty the drawing's keys work from it too: Esc,
// Delete, Space (as Enter), undo and redo.

#include "platform/cad/controller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace platform::cad {

class CadCommandWindow : public QWidget {
    Q_OBJECT
public:
    explicit CadCommandWindow(CadController* controller, QWidget* parent = nullptr);
    QString historyText() const;
    QString promptText() const;
    QLineEdit* input() const { return input_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CadController* ctl_;
    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLineEdit* input_;
};

} // namespace platform::cad
