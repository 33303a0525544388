#pragma once
// The command window: what the commands said, the prompt of the running step
// and a line for typed values, points and command numbers or names. Texts are
// plain. While the line is empty the drawing's keys work from it too: Esc,
// Delete, Space (as Enter), undo and redo. What is typed over the drawing
// view comes here, and a command that starts while the keyboard is on
// another part of the window brings it here, so every prompt takes typing.

#include "platform/cad/controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace platform::cad {

class CadCommandWindow : public QWidget {
    Q_OBJECT
public:
    explicit CadCommandWindow(CadController* controller, QWidget* parent = nullptr);
    ~CadCommandWindow() override;
    QString historyText() const;
    QString promptText() const;
    QLineEdit* input() const { return input_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A running command's prompt takes the keyboard from another part of the window.
    void takeTypingFromElsewhere();

    CadController* ctl_;
    QPointer<CadController> controllerAlive_;
    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLineEdit* input_;
};

} // namespace platform::cad
