/*
 * Builds a small window that stays on top, where each operator button passes its sign and the
 * typed text to the column arithmetic on the main form's grid. It stays open after a click, and
 * the global pointer names the newest instance.
 */
#include "form_calculate.h"

#include "main_form.h"
#include "shell/core/grid_edits.h"

#include "platform/grid/ui/grid_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormCalculate* FormCalculate = nullptr;

TFormCalculate::TFormCalculate(TMainForm* mainForm) : QDialog(mainForm), main_(mainForm)
{
    setObjectName(QStringLiteral("FormCalculate"));
    setWindowTitle(QStringLiteral("Phép tính cộng trừ, nhân chia"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(259, 145);
    auto* layout = new QVBoxLayout(this);
    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    layout->addWidget(sEdit1);
    auto* row = new QHBoxLayout;
    const std::pair<QPushButton**, QChar> buttons[] = {
        {&ButtonPlus, QLatin1Char('+')}, {&ButtonMinus, QLatin1Char('-')}, {&ButtonTimes, QLatin1Char('*')}, {&ButtonDivide, QLatin1Char(':')}};
    for (const auto& [slot, op] : buttons) {
        auto* b = new QPushButton(QString(op), this);
        row->addWidget(b);
        // Before C++20 a lambda cannot capture a structured binding, hence the copy.
        const QChar o = op;
        connect(b, &QPushButton::clicked, this, [this, o] { Operate(o); });
        *slot = b;
    }
    layout->addLayout(row);
    ::FormCalculate = this;
}

TFormCalculate::~TFormCalculate()
{
    // Destroying an older instance must not clear the pointer to a newer one.
    if (::FormCalculate == this)
        ::FormCalculate = nullptr;
}

void TFormCalculate::Operate(QChar op)
{
    // Without a grid the click does nothing; the text goes on unparsed.
    if (main_->Grid)
        shell::ColumnArithmetic(main_->Grid->grid(), op, sEdit1->text());
}
