#pragma once
// The skin manager: the skin folder, the current skin, whether skinning is
// on, and a hue offset (0 to 360 degrees) and saturation change (-100 to
// 100 percent) over the skin's colours. Applying a skin sets the
// application's palette and a style sheet for the few controls a palette
// does not reach. It tells before and after each change of skin.

#include "platform/skin/skin_file.h"

#include <QObject>
#include <QPalette>

namespace platform::skin {

// A colour with its hue turned by `hue` degrees and its saturation changed
// by `saturation` percent of itself (-100 grey, +100 double, capped).
QColor shiftedColor(const QColor& color, int hue, int saturation);
// The palette of a skin under a hue and saturation shift.
QPalette skinPalette(const SkinColors& skin, int hue = 0, int saturation = 0);
// The style sheet of a skin (tool tips, menus, status bar).
QString skinStyleSheet(const SkinColors& skin, int hue = 0, int saturation = 0);

class SkinManager : public QObject {
    Q_OBJECT
public:
    explicit SkinManager(QObject* parent = nullptr);

    QString skinsDirectory() const { return folder_; }
    void setSkinsDirectory(const QString& folder) { folder_ = folder; }
    // Built-in skins as "NAME (internal)", then the folder's skins.
    QStringList skinNames() const;

    QString skinName() const { return name_; }
    // Changes the skin: beforeChange, the new colours, afterChange. False
    // (and nothing changes) for an unknown name.
    bool setSkinName(const QString& name);
    bool active() const { return active_; }
    void setActive(bool on);
    // The current skin has a usable form section.
    bool currentHasForm() const { return colors_.usableForm; }
    const SkinColors& colors() const { return colors_; }

    int hueOffset() const { return hue_; }
    int saturation() const { return saturation_; }
    // Both shifts in one repaint.
    void setShift(int hue, int saturation);
    void setHueOffset(int hue) { setShift(hue, saturation_); }
    void setSaturation(int saturation) { setShift(hue_, saturation); }
    bool glowing() const { return glow_; }
    void setGlowing(bool on) { glow_ = on; }

    // Applies the current skin to the application (palette and style sheet).
    void apply() const;

Q_SIGNALS:
    void beforeChange();
    void afterChange(const QString& name);

private:
    QString folder_;
    QString name_;
    SkinColors colors_;
    bool active_ = true;
    int hue_ = 0;
    int saturation_ = 0;
    bool glow_ = true;
};

} // namespace platform::skin
