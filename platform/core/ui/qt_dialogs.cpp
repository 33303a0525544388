#include "qt_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace platform {

QWidget* questionOwner(QWidget* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    const auto onTop = [](const QWidget* w) {
        // a tool window kept on top (the common-point table) counts as well: a box
        // owned by the main window would open beneath it, out of reach
        return w && w->isVisible()
               && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool)
               && (w->windowFlags() & Qt::WindowStaysOnTopHint);
    };
    if (onTop(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (onTop(w))
            return w;
    return active && active->isVisible() ? active : fallback;
}

int titleBarWidth(const QWidget* window, const QString& title)
{
    QFont font = window->font();
    font.setBold(true);   // the window system's title font is bold more often than not
    const int bar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 24);
    // The title, the window's icon at the left and three buttons at the right.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * bar + 16;
}

namespace {

void keepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty())
        return;
    int width = titleBarWidth(&box, box.windowTitle());
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 16);
    // The box sizes itself to its layout's minimum when it is shown: a row
    // as wide as the title widens it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The caption a standard button shows (the Vietnamese of Qt's own buttons).
QString shownCaption(const QString& name)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("YES"))
        return QStringLiteral("Có");
    if (n == QLatin1String("NO"))
        return QStringLiteral("Không");
    if (n == QLatin1String("OK"))
        return QStringLiteral("Đồng ý");
    return QStringLiteral("Hủy");
}

QString renamed(const QString& text, const QRegularExpression& rule, int nameGroup)
{
    QString out;
    qsizetype at = 0;
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart(nameGroup) - at);
        out += shownCaption(m.captured(nameGroup));
        at = m.capturedEnd(nameGroup);
    }
    out += QStringView(text).mid(at);
    return out;
}

} // namespace

QString nameShownButtons(const QString& text)
{
    static const QString names = QStringLiteral("(Yes|YES|No|NO|OK|Ok|Cancel|CANCEL)");
    static const auto opts = QRegularExpression::UseUnicodePropertiesOption;
    // "ấn Yes", "Ấn [OK]", "chọn <No>", "ấn \"Yes\"": a button named where the text says to press it
    static const QRegularExpression press(
        QStringLiteral("(?:\\b|^)(?:ấn|Ấn|nhấn|Nhấn|bấm|Bấm|chọn|Chọn)\\s*[\\[<\"]?") + names + QStringLiteral("\\b"), opts);
    // "[Yes]", "<No>": a button named in brackets
    static const QRegularExpression bracketed(QStringLiteral("[\\[<]") + names + QStringLiteral("[\\]>]"), opts);
    // "Yes:   Cùng chiều ...": a line that tells what a button does
    static const QRegularExpression line(QStringLiteral("(?:^|\\n)") + names + QStringLiteral(":"), opts);
    // "\"OK thoát\"": a quoted hint that starts with the button
    static const QRegularExpression quoted(QStringLiteral("\"") + names + QStringLiteral("\\b"), opts);
    QString t = text;
    for (const QRegularExpression* rule : {&press, &bracketed, &line, &quoted})
        t = renamed(t, *rule, 1);
    return t;
}

DialogAnswer QtDialogs::ask(const QString& caption, const QString& text,
                            DialogButtons buttons, DialogIcon icon)
{
    return show(caption, text, buttons, icon, nullptr);
}

DialogAnswer QtDialogs::askPreselected(const QString& caption, const QString& text, DialogButtons buttons,
                                       DialogIcon icon, DialogAnswer preselected)
{
    return show(caption, text, buttons, icon, &preselected);
}

DialogAnswer QtDialogs::show(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon,
                             const DialogAnswer* preselected)
{
    QMessageBox box(questionOwner(parent_));
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(nameShownButtons(text));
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
    keepTitleWhole(box);
    box.setEscapeButton(buttons == DialogButtons::YesNo ? QMessageBox::No
                        : buttons == DialogButtons::Ok  ? QMessageBox::Ok
                                                        : QMessageBox::Cancel);
    if (preselected) {
        const QMessageBox::StandardButton enter = *preselected == DialogAnswer::Yes ? QMessageBox::Yes
                                                  : *preselected == DialogAnswer::No ? QMessageBox::No
                                                  : *preselected == DialogAnswer::Ok ? QMessageBox::Ok
                                                                                      : QMessageBox::Cancel;
        if (set & enter)
            box.setDefaultButton(enter);
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return DialogAnswer::Ok;
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    default: break;
    }
    return defaultAnswer(buttons);
}

} // namespace platform
