#include "cad_command_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        const QString text = input_->text();
        input_->clear();
        ctl_->enterText(text);
    });
}

QString CadCommandWindow::historyText() const { return history_->toPlainText(); }
QString CadCommandWindow::promptText() const { return prompt_->text(); }

} // namespace platform::cad
