#pragma once
// The program's widget style over Fusion: a button with its caption under
// its icon that is given less width than the caption needs (a ribbon on a
// narrow window) breaks the caption onto two lines at a space instead of
// cutting letters out of it.

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

class QWidget;

namespace platform::skin {

class CaptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit CaptionStyle(QStyle* base = nullptr);
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // On a dark skin the rims of radio buttons and check boxes get the
    // text colour, so an unticked one stays visible.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// The colour an indicator's rim takes on `palette` (invalid: the style's own).
QColor indicatorRim(const QPalette& palette);

// The caption as it is shown in `width` pixels: itself when it fits, else
// broken at the space that makes the wider of its two lines narrowest.
QString twoLineCaption(const QString& caption, const QFontMetrics& metrics, int width);

// Keeps every button of `page` with its caption under its icon at least as
// wide as its caption on two lines (never below its form's minimum), so that
// a narrow window breaks ribbon captions onto two lines before it cuts
// letters; when `available` pixels cannot hold even that, the buttons give
// the difference back in proportion. Called when the page is shown or
// resized.
void keepCaptionsReadable(QWidget* page, int available);

} // namespace platform::skin
