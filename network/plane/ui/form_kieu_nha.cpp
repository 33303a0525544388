/*
 * Asks for one short text in a modal box and leaves the answer in KN. askName sets up the box,
 * PositionFormView places and runs it, and done restores width and caption.
 */
#include "network/plane/ui/form_kieu_nha.h"

#include "ui_fkieunha.h"

#include <QKeyEvent>
#include <QTabWidget>

TFKieuNha* FKieuNha = nullptr;

namespace {
const QString kHousePrompt = QStringLiteral("Kiểu nhà");
}

TFKieuNha::TFKieuNha(QWidget* parent) : QDialog(parent), ui_(new Ui::TFKieuNha)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FKieuNha"));
    ui_->sPanel1->setTextFormat(Qt::PlainText);
    if (!FKieuNha)
        FKieuNha = this;
}

TFKieuNha::~TFKieuNha()
{
    if (FKieuNha == this)
        FKieuNha = nullptr;
}

void TFKieuNha::keyPressEvent(QKeyEvent* event)
{
    // Esc is caught here because QDialog would reject on it without storing the text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        KN = ui_->Edit2->text().trimmed();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFKieuNha::done(int result)
{
    QDialog::done(result);
    resize(575, height());
    ui_->sPanel1->setText(kHousePrompt);
}

void TFKieuNha::PositionFormView(int x, int y)
{
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (main) {
        int top = main->y();
        if (auto* pages = main->findChild<QTabWidget*>())
            top += pages->height();
        move(main->x() + x - 10, top + y + 20);
    }
    // exec must not be entered twice; a visible box is only raised.
    if (isVisible()) {
        raise();
        return;
    }
    exec();
}

QString TFKieuNha::askName(const QString& caption, const QString& text, int width)
{
    resize(width, height());
    ui_->sPanel1->setText(caption);
    ui_->Edit2->setText(text);
    // Closing the box by its title bar leaves KN alone, so the caller gets this text back
    // unchanged.
    KN = text;
    PositionFormView(100, 100);
    return KN;
}
