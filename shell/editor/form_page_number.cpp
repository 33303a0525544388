/*
 * Asks for a page number and passes the typed text to the go-to-page command of the editor in
 * front. The editor is looked up through a callback at the moment of confirming, so the window
 * holds no pointer to a frame that may have gone. The button and the key filter both end in ok(),
 * which hides the window only after the command was sent. showOrRestoreWindow() is a general
 * helper that showOrRestore() builds on.
 */
#include "form_page_number.h"

#include "editor_commands.h"
#include "frame_editors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cmath>

TFormPageNumber* FormPageNumber = nullptr;

TFormPageNumber::TFormPageNumber(QWidget* parent, std::function<TFrameEditors*()> editorInFront)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      editorInFront_(std::move(editorInFront))
{
    setObjectName(QStringLiteral("FormPageNumber"));
    auto* row = new QHBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Tới trang"), this);
    sEdit1 = new QLineEdit(QStringLiteral("1"), this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    auto* button = new QPushButton(QStringLiteral("Đồng ý"), this);
    button->setDefault(true);
    row->addWidget(label);
    row->addWidget(sEdit1, 1);
    row->addWidget(button);
    const double s = TFrameEditors::screenScale;
    // The base size of 208 by 74 grows with the screen scale: at 1.5 it is 312 by 111.
    resize(int(std::lround(208 * s)), int(std::lround(74 * s)));
    connect(button, &QPushButton::clicked, this, &TFormPageNumber::ok);
    // The box's keys must be seen before the line edit handles them, since a space would otherwise
    // be typed into the text.
    sEdit1->installEventFilter(this);
}

void TFormPageNumber::ok()
{
    // An empty callback counts as no editor. In that case the method returns before hide(), so the
    // typed number is kept.
    TFrameEditors* frame = editorInFront_ ? editorInFront_() : nullptr;
    if (!editor_commands::editorInFront(frame))
        return;
    editor_commands::GoToPageText(frame, sEdit1->text());
    hide();
}

void showOrRestoreWindow(QWidget* window, QWidget* centreOn)
{
    if (window->isVisible()) {
        // A minimised window still counts as visible in Qt, so clearing the minimised bit is what
        // brings it back. Its position is left alone in this branch, wherever the user put it.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        return;
    }
    if (centreOn)
        window->move(centreOn->geometry().center() - window->rect().center());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    window->raise();
}

void TFormPageNumber::showOrRestore()
{
    // Read before the window is shown, because afterwards it would be true in both cases. A window
    // that was already open keeps its focus and selection.
    const bool wasShown = isVisible();
    showOrRestoreWindow(this, nullptr);
    if (!wasShown) {
        sEdit1->setFocus();
        sEdit1->selectAll();
    }
}

bool TFormPageNumber::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            ok();
            // Returning true swallows the key. Otherwise Enter would travel on to the dialog and
            // press the default button, running ok() a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
