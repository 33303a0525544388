#pragma once
// A skin: the colours of the program's windows. The built-in skins are part
// of the program (their names also match with " (internal)"); the "Skins"
// folder beside the program, or the folder the settings name, holds more as
// "<name>.skin" files of this form (section [Skin]):
//
//   Name=BRELKO2019          the skin's name (the file name when missing)
//   Window=#F0F2F5           window background; also WindowText, Base,
//   AlternateBase=#F7F8FA    AlternateBase, Text, Button, ButtonText,
//   ...                      Highlight, HighlightedText, ToolTipBase,
//                            ToolTipText, Light, Mid, Shadow, Link,
//                            PlaceholderText
//   FORM=1                   the skin has a usable form section (0: the
//                            skin lists are left alone when it is chosen)
//
// A file without [Skin] or without a Window colour is not a skin.

#include "platform/skin/skin_tables.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace platform::skin {

struct SkinColors {
    QString name;
    bool usableForm = true;
    QMap<QString, Rgb> roles; // role name -> colour
    Rgb role(const QString& role, Rgb fallback) const { return roles.value(role, fallback); }
};

// The built-in skin of that name (with or without " (internal)"); false when
// there is none.
bool builtInSkin(const QString& name, SkinColors* out);
// Reads a skin file; false when it is not one.
bool readSkinFile(const QString& path, SkinColors* out);
// Skin names found in `folder` (files "*.skin"), sorted by name.
QStringList folderSkinNames(const QString& folder);
// The skin `name`: from `folder` first, then the built-in ones.
bool findSkin(const QString& folder, const QString& name, SkinColors* out);

} // namespace platform::skin
