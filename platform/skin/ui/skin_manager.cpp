/*
 * Turns a skin's role colours into a Qt palette and a small style sheet and puts both on the
 * running application. The setters defined here store their values and then call apply(), which
 * reads the stored state afresh, so the application matches the state as a whole after each call.
 * setSkinName() also wraps the change in the beforeChange and afterChange signals. Switching
 * skinning off goes through apply() too, which then sets the style's standard palette and an empty
 * sheet.
 */
#include "skin_manager.h"

#include "caption_style.h"

#include <QApplication>
#include <QPointer>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace platform::skin {

namespace {

// The colour is packed as 0xRRGGBB: 0x3D7BD9 gives 61, 123, 217. Bits above the lowest 24 are
// dropped.
QColor toColor(Rgb c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

} // namespace

QColor shiftedColor(const QColor& color, int hue, int saturation)
{
    // Without a shift the colour is handed back as it came, with no rounding from a trip through
    // HSL.
    if (hue == 0 && saturation == 0)
        return color;
    float h, s, l, a;
    color.getHslF(&h, &s, &l, &a);
    // Qt reports hue -1 for greys. Any hue will do for them, as their saturation of 0 stays 0
    // under the scaling below.
    if (h < 0)
        h = 0;
    // fmod keeps the sign of its input, so a whole turn is added to keep negative shifts down to
    // -360 in range. Hue 0.9 turned by 90 degrees: 0.9 + 0.25 + 1 = 2.15, which gives 0.15.
    h = std::fmod(h + hue / 360.0f + 1.0f, 1.0f);
    // The change is relative: at +50, 0.4 becomes 0.6, while 0.8 would become 1.2 and is capped at
    // 1.
    s = std::clamp(s * (1.0f + saturation / 100.0f), 0.0f, 1.0f);
    return QColor::fromHslF(h, s, l, a);
}

QPalette skinPalette(const SkinColors& skin, int hue, int saturation)
{
    // Whatever role() returns is shifted, fallbacks included, so default colours turn along with
    // the skin's own.
    auto c = [&](const char* role, Rgb fallback) {
        return shiftedColor(toColor(skin.role(QString::fromLatin1(role), fallback)), hue, saturation);
    };
    const QColor window = c("Window", 0xF0F0F0);
    const QColor text = c("WindowText", 0x000000);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, c("Base", 0xFFFFFF));
    p.setColor(QPalette::AlternateBase, c("AlternateBase", 0xF7F7F7));
    p.setColor(QPalette::Text, c("Text", 0x000000));
    p.setColor(QPalette::Button, c("Button", 0xE0E0E0));
    p.setColor(QPalette::ButtonText, c("ButtonText", 0x000000));
    p.setColor(QPalette::Highlight, c("Highlight", 0x3D7BD9));
    p.setColor(QPalette::HighlightedText, c("HighlightedText", 0xFFFFFF));
    p.setColor(QPalette::ToolTipBase, c("ToolTipBase", 0xFFFFE8));
    p.setColor(QPalette::ToolTipText, c("ToolTipText", 0x000000));
    p.setColor(QPalette::Light, c("Light", 0xFFFFFF));
    // Midlight shares the Light role and Dark shares Shadow, so Qt's five bevel roles draw on
    // three skin colours.
    p.setColor(QPalette::Midlight, c("Light", 0xFFFFFF));
    p.setColor(QPalette::Mid, c("Mid", 0xA0A0A0));
    p.setColor(QPalette::Dark, c("Shadow", 0x606060));
    p.setColor(QPalette::Shadow, c("Shadow", 0x606060));
    p.setColor(QPalette::Link, c("Link", 0x1F5FBF));
    p.setColor(QPalette::PlaceholderText, c("PlaceholderText", 0x808080));
    p.setColor(QPalette::BrightText, QColor(Qt::white));
    // setColor() without a group writes all groups, so the Disabled entries must come after the
    // lines above or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c("PlaceholderText", 0x808080));
    return p;
}

QString skinStyleSheet(const SkinColors& skin, int hue, int saturation)
{
    auto c = [&](const char* role, Rgb fallback) {
        return shiftedColor(toColor(skin.role(QString::fromLatin1(role), fallback)), hue, saturation).name();
    };
    // The numbers stand for the arguments below by position and are filled in one pass; %3 and %5
    // serve several rules, so a new colour must not shift their places.
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }"
                          "QStatusBar { background: %4; color: %5; }"
                          "QStatusBar QLabel { border-right: 1px solid %3; padding: 0 4px; }"
                          "QMenu { background: %6; color: %5; border: 1px solid %3; }"
                          "QMenu::item:selected { background: %7; color: %8; }"
                          "QMenu::item:disabled { color: %9; }"
                          "QTabWidget::pane { border: 1px solid %3; }")
        .arg(c("ToolTipText", 0x000000), c("ToolTipBase", 0xFFFFE8), c("Mid", 0xA0A0A0), c("Button", 0xE0E0E0),
             c("WindowText", 0x000000), c("Window", 0xF0F0F0), c("Highlight", 0x3D7BD9), c("HighlightedText", 0xFFFFFF),
             c("PlaceholderText", 0x808080));
}

SkinManager::SkinManager(QObject* parent) : QObject(parent) {}

QStringList SkinManager::skinNames() const
{
    QStringList out;
    for (const QString& n : builtInSkinNames())
        out << n + QStringLiteral(" (internal)");
    // Names are compared with the suffix on: a folder skin "Blue" stays in the list beside "Blue
    // (internal)".
    for (const QString& n : folderSkinNames(folder_))
        if (!out.contains(n))
            out << n;
    return out;
}

bool SkinManager::setSkinName(const QString& name)
{
    // The skin is loaded into a local first, so an unknown name leaves the current colours alone
    // and sends no signal.
    SkinColors next;
    if (!findSkin(folder_, name, &next))
        return false;
    Q_EMIT beforeChange();
    name_ = name;
    colors_ = next;
    apply();
    Q_EMIT afterChange(name_);
    return true;
}

void SkinManager::setActive(bool on)
{
    active_ = on;
    apply();
}

void SkinManager::setShift(int hue, int saturation)
{
    // Values out of range are cut, not wrapped: 370 becomes 360, which looks the same as 0.
    hue_ = std::clamp(hue, 0, 360);
    saturation_ = std::clamp(saturation, -100, 100);
    apply();
}

namespace {

// Each of these restyles every widget of the application: a window with its
// pages takes seconds. So what is already so is not set again (a program's
// start sets the skin, its state and its shift one after another).
void setPaletteOnce(QApplication* app, const QPalette& palette)
{
    if (app->palette() != palette)
        app->setPalette(palette);
}

void setStyleSheetOnce(QApplication* app, const QString& sheet)
{
    if (app->styleSheet() != sheet)
        app->setStyleSheet(sheet);
}

// The application's style as the last skin left it (ours over Fusion, or the
// style-sheet style around it); none while skinning is off.
QPointer<QStyle> skinStyle;

} // namespace

void SkinManager::apply() const
{
    // Without a QApplication nothing is applied, but the stored state stays for a later call.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!active_ || colors_.roles.isEmpty()) {
        // Forgetting the style makes the next skinned call set Fusion again.
        skinStyle = nullptr;
        if (!qobject_cast<CaptionStyle*>(app->style()))
            app->setStyle(new CaptionStyle(QStyleFactory::create(app->style()->name())));
        setPaletteOnce(app, app->style()->standardPalette());
        setStyleSheetOnce(app, QString());
        return;
    }
    // Fusion follows the palette everywhere, so dark skins stay dark. The
    // application keeps the style a skin gave it until someone sets another.
    if (!skinStyle || app->style() != skinStyle)
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            app->setStyle(new CaptionStyle(fusion));
    setPaletteOnce(app, skinPalette(colors_, hue_, saturation_));
    setStyleSheetOnce(app, skinStyleSheet(colors_, hue_, saturation_));
    // Read back last, because setting a style sheet can put Qt's style-sheet style around ours;
    // the comparison above must see that outer one, or each call would build a new style.
    skinStyle = app->style();
}

} // namespace platform::skin
