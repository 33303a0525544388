#include "qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

QWidget* questionOwner(QWidget* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    const auto onTop = [](const QWidget* w) {
        return w && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)
               && (w->windowFlags() & Qt::WindowStaysOnTopHint);
    };
    if (onTop(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (onTop(w))
            return w;
    return active && active->isVisible() ? active : fallback;
}

DialogAnswer QtDialogs::ask(const QString& caption, const QString& text,
                            DialogButtons buttons, DialogIcon icon)
{
    QMessageBox box(questionOwner(parent_));
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case DialogIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case DialogIcon::Information: box.setIcon(QMessageBox::Information); break;
    case DialogIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case DialogIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case DialogIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case DialogButtons::Ok: set = QMessageBox::Ok; break;
    case DialogButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case DialogButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case DialogButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(set);
    box.setEscapeButton(buttons == DialogButtons::YesNo ? QMessageBox::No
                        : buttons == DialogButtons::Ok  ? QMessageBox::Ok
                                                        : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok: return DialogAnswer::Ok;
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    default: break;
    }
    return defaultAnswer(buttons);
}

} // namespace platform
