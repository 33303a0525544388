/*
 * Implements two overlay frames on the drawing: a passive prompt line, and an entry box that
 * blocks the calling tool in a nested event loop. ShowModalTop fills the box and runs the loop.
 * Keys reach Edit2KeyDown through the event filter, which hands the entry to drawing::acceptEntry.
 * finish() then records the outcome and quits the loop, so ShowModalTop can restore the box and
 * return.
 */
#include "drawing/ui/value_box.h"

#include "drawing/value_entry.h"

#include "ui_fcmd_view.h"
#include "ui_nhap_dc.h"

#include <QEventLoop>
#include <QKeyEvent>

TFCmdView::TFCmdView(QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::TFCmdView>())
{
    ui_->setupUi(this);
    hide();
}

TFCmdView::~TFCmdView() = default;

QString TFCmdView::text() const { return ui_->Edit->text(); }

void TFCmdView::shownhapdc(const QString& s, int bottomStrip)
{
    ui_->Edit->setText(s);
    const int w = ui_->Edit->fontMetrics().horizontalAdvance(s) + 16;
    const int h = ui_->Edit->fontMetrics().height() + 8;
    QWidget* p = parentWidget();
    resize(std::min(w, p ? p->width() - 40 : w), h);
    if (p)
        move(34, p->height() - bottomStrip - h - 4);
    show();
    raise();
}

TNhapDC::TNhapDC(QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::TNhapDC>())
{
    ui_->setupUi(this);
    ui_->Edit2->installEventFilter(this);
    setAutoFillBackground(true);
    hide();
}

TNhapDC::~TNhapDC() = default;

QString TNhapDC::promptText() const { return ui_->Edit1->text(); }
QString TNhapDC::messageText() const { return ui_->LabelMessage->isVisible() ? ui_->LabelMessage->text() : QString(); }
void TNhapDC::setEntry(const QString& text) { ui_->Edit2->setText(text); }

// Only one wait can run at a time, because loop_ holds a single loop; a nested call returns false,
// just as Esc does. The width has a floor: a prompt width of 85 with extraWidth 0 gives 85 + 45 +
// 24 = 154, raised to 180.
bool TNhapDC::ShowModalTop(const QString& prompt, int extraWidth, const QString& preset, int bottomStrip)
{
    if (waiting_)
        return false;
    ui_->Edit1->setText(prompt);
    ui_->Edit2->setText(preset);
    ui_->LabelMessage->hide();
    const int promptWidth = ui_->Edit1->fontMetrics().horizontalAdvance(prompt) + 8;
    ui_->Edit1->setFixedWidth(promptWidth);
    const int w = promptWidth + std::max(extraWidth, 45) + 24;
    resize(std::max(w, 180), sizeHint().height());
    if (QWidget* p = parentWidget())
        move(std::max(0, (p->width() - width()) / 2), p->height() - bottomStrip - height() - 40);
    show();
    raise();
    ui_->Edit2->setFocus();
    waiting_ = true;
    // Reset before the loop starts, so a loop that ends without finish() counts as cancelled.
    accepted_ = false;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    waiting_ = false;
    // back to the default look
    ui_->Edit2->clear();
    ui_->Edit1->setText(drawing::defaultValuePrompt());
    ui_->Edit1->setFixedWidth(85);
    ui_->LabelMessage->hide();
    hide();
    return accepted_;
}

void TNhapDC::finish(bool accepted)
{
    accepted_ = accepted;
    if (loop_)
        loop_->quit();
}

void TNhapDC::Edit2KeyDown(int key)
{
    if (!waiting_)
        return;
    if (key == Qt::Key_Escape) {
        finish(false);
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return;
    // The prompt is read back from the label, so the wording on screen decides where the value is
    // routed.
    const drawing::EntryResult r = drawing::acceptEntry(ui_->Edit1->text(), ui_->Edit2->text(), drawing::typedValues());
    if (r.outcome == drawing::EntryOutcome::Accepted) {
        finish(true);
        return;
    }
    ui_->LabelMessage->setText(r.message);
    ui_->LabelMessage->show();
    resize(width(), sizeHint().height());
    // A refused entry stays selected, so the next typing replaces it and the loop goes on waiting.
    ui_->Edit2->selectAll();
}

bool TNhapDC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Edit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape) {
            Edit2KeyDown(key);
            // Swallowing the key keeps Space from being inserted in the entry that it ends.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
