#pragma once
// The table of the drawing commands: every action of the drawing action
// module with its category, caption, hint, images (standard and light-skin
// set), shortcut and the engine command it runs. Data only; the module
// (form_drawing.h) makes the actions and menus from it.

#include <QString>
#include <QStringList>

#include <vector>

struct DrawingAction {
    const char* name;
    const char* category;
    const char* caption;
    int command;            // the engine command; 0: a handler of the module's own
    int image;              // the standard set
    int lightImage;         // the light-skin set (the eight named skins)
    const char* shortcut;   // "" for none
    bool lightSet;          // takes the light-skin image with those skins
    // Why a command the engine does not have is not offered ("" when it is).
    const char* missing;
};

const std::vector<DrawingAction>& drawingActions();
const DrawingAction* drawingAction(const QString& name);

// The Vietnamese words for a command whose table caption is the engine's
// English one ("" when the caption is Vietnamese already).
QString drawingActionHint(const QString& name);
// What the menus and tool bars show: the Vietnamese words, with the dots of
// a command that opens a dialog ("Tùy chọn...").
QString drawingActionCaption(const DrawingAction& action);
// Its tool tip: the caption, the name a user types for it in the command
// line ("Cắt xén (lệnh TRIM)"), and why it is not offered (`missing`, "" when
// it is).
QString drawingActionTip(const DrawingAction& action, const QString& missing);

// The ten menus and their entries; "-" is a separator, ">D1" opens the
// submenu of that name (its entries follow until "<").
struct DrawingMenu {
    const char* name;
    const char* caption;
    QStringList entries;
};
const std::vector<DrawingMenu>& drawingMenus();

// The skins that take the light-skin images.
bool takesLightIcons(const QString& skinName);
