#include "cad_command_window.h"
#include "cad_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::cad {

CadCommandWindow::CadCommandWindow(CadController* controller, QWidget* parent) : QWidget(parent), ctl_(controller)
{
    history_ = new QPlainTextEdit(this);
    history_->setReadOnly(true);
    history_->setMaximumBlockCount(500);
    prompt_ = new QLabel(this);
    prompt_->setTextFormat(Qt::PlainText);
    input_ = new QLineEdit(this);
    auto* row = new QHBoxLayout;
    row->addWidget(prompt_);
    row->addWidget(input_, 1);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->addWidget(history_, 1);
    col->addLayout(row);
    for (const QString& line : ctl_->commandHistory())
        history_->appendPlainText(line);
    connect(ctl_, &CadController::commandMessage, history_, &QPlainTextEdit::appendPlainText);
    connect(ctl_, &CadController::promptChanged, prompt_, &QLabel::setText);
    // Typing over the drawing goes on here.
    ctl_->setHasCommandLine(true);
    controllerAlive_ = ctl_;
    connect(ctl_, &CadController::typedForCommandLine, this, [this](const QString& text) {
        if (!isVisible())
            return;
        input_->setFocus(Qt::OtherFocusReason);
        input_->insert(text);
    });
    // A command's prompt asks here: when the keyboard is on another part of
    // the window (a page's grid, the ribbon), the typing it asks for comes
    // here, not there. The drawing itself keeps the keyboard (its typing
    // comes here too).
    connect(ctl_, &CadController::OnCmdStart, this, [this](int, int) {
        takeTypingFromElsewhere();
        // once more when the menu that started it has closed and given the
        // keyboard back to where it was
        QTimer::singleShot(0, this, [this] { takeTypingFromElsewhere(); });
    });
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        const QString text = input_->text();
        input_->clear();
        ctl_->enterText(text);
    });
    input_->installEventFilter(this);
}

void CadCommandWindow::takeTypingFromElsewhere()
{
    if (!isVisible() || ctl_->currentCommand() == 0)
        return;
    QWidget* focus = QApplication::focusWidget();
    // this line or the drawing's view has the keyboard already (the view's
    // typing comes here); another window (a dialog, a tool window) keeps it
    if (focus && (isAncestorOf(focus) || focus->window() != window()))
        return;
    if (const auto* view = qobject_cast<const CadView*>(focus); view && view->controller() == ctl_)
        return;
    if (!focus && !window()->isActiveWindow())
        return;
    input_->setFocus(Qt::OtherFocusReason);
}

CadCommandWindow::~CadCommandWindow()
{
    // the frame may have freed its controller first
    if (controllerAlive_)
        controllerAlive_->setHasCommandLine(false);
}

bool CadCommandWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != input_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        input_->clear();
        ctl_->escape();
        return true;
    }
    if (!input_->text().isEmpty())
        return false;
    const int cmd = ctl_->currentCommand();
    // commands that wait for a typed text keep their spaces
    const bool takesText = cmd == CmdText || cmd == CmdMText || cmd == CmdInsertBlock;
    if (k->key() == Qt::Key_Space && !takesText) {
        ctl_->enterText(QString());
        return true;
    }
    if (k->key() == Qt::Key_Delete) {
        if (ctl_->document()->SelCount() > 0)
            ctl_->Execute(CmdErase);
        return true;
    }
    if (const int c = undoRedoKey(k)) {
        ctl_->Execute(c);
        return true;
    }
    return false;
}

QString CadCommandWindow::historyText() const { return history_->toPlainText(); }
QString CadCommandWindow::promptText() const { return prompt_->text(); }

} // namespace platform::cad
