#include "caption_style.h"

#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionToolButton>
#include <QLayout>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace platform::skin {

CaptionStyle::CaptionStyle(QStyle* base) : QProxyStyle(base) {}

QString twoLineCaption(const QString& caption, const QFontMetrics& metrics, int width)
{
    if (caption.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(caption) <= width)
        return caption;
    int best = -1, bestWidth = 0;
    for (int i = caption.indexOf(QLatin1Char(' ')); i > 0; i = caption.indexOf(QLatin1Char(' '), i + 1)) {
        const int w = std::max(metrics.horizontalAdvance(caption.left(i)), metrics.horizontalAdvance(caption.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    if (best < 0)
        return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

void keepCaptionsReadable(QWidget* page, int available)
{
    if (!page || !page->layout())
        return;
    static const char* const kFormMinimum = "formMinimumWidth";
    struct Button {
        QToolButton* b;
        int formMinimum;
        int readable;
    };
    std::vector<Button> buttons;
    for (QToolButton* b : page->findChildren<QToolButton*>()) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon || b->text().isEmpty())
            continue;
        if (!b->property(kFormMinimum).isValid())
            b->setProperty(kFormMinimum, b->minimumWidth());
        const int formMinimum = b->property(kFormMinimum).toInt();
        if (formMinimum <= 0)
            continue;   // the form lets the layout size it by its caption
        const QFontMetrics fm(b->font());
        const QString text = b->text();
        int twoLines = 0;
        for (const QString& line : twoLineCaption(text, fm, 0).split(QLatin1Char('\n')))
            twoLines = std::max(twoLines, fm.horizontalAdvance(line));
        const int hint = b->sizeHint().width();
        const int needed = hint - (fm.horizontalAdvance(text) - twoLines);
        buttons.push_back({b, formMinimum, std::max(formMinimum, std::min(hint, needed))});
    }
    for (const Button& x : buttons)
        x.b->setMinimumWidth(x.readable);
    page->layout()->invalidate();
    int shortfall = page->layout()->minimumSize().width() - available;
    if (shortfall <= 0)
        return;
    // Too narrow even so: the buttons give back what they took beyond their
    // form's minimum, in proportion, and the widest captions are cut.
    int slack = 0;
    for (const Button& x : buttons)
        slack += x.readable - x.formMinimum;
    if (slack <= 0)
        return;
    shortfall = std::min(shortfall, slack);
    for (const Button& x : buttons) {
        const int give = int((long long)(x.readable - x.formMinimum) * shortfall / slack + 1);
        x.b->setMinimumWidth(std::max(x.formMinimum, x.readable - give));
    }
}

void CaptionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == CE_ToolButtonLabel) {
        if (const auto* tb = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            tb && tb->toolButtonStyle == Qt::ToolButtonTextUnderIcon && !tb->text.isEmpty()) {
            // The caption's room is the button's width less the frame the
            // label is drawn inside.
            const int room = tb->rect.width() - 4;
            const QString shown = twoLineCaption(tb->text, tb->fontMetrics, room);
            if (shown != tb->text) {
                QStyleOptionToolButton copy(*tb);
                copy.text = shown;
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QColor indicatorRim(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    if (base.lightnessF() >= 0.5)
        return {};
    QColor rim = palette.color(QPalette::Text);
    rim.setAlphaF(0.75);
    return rim;
}

void CaptionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox)
        return;
    QColor rim = indicatorRim(option->palette);
    if (!rim.isValid())
        return;
    if (!(option->state & State_Enabled))
        rim.setAlphaF(0.35);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(rim, 1.2));
    painter->setBrush(Qt::NoBrush);
    const QRectF r = QRectF(option->rect).adjusted(1.0, 1.0, -1.0, -1.0);
    if (element == PE_IndicatorRadioButton)
        painter->drawEllipse(r);
    else
        painter->drawRoundedRect(r, 1.5, 1.5);
    painter->restore();
}

} // namespace platform::skin
