#pragma once
// The skin kept in the settings file (folder, name, on/off, hue and
// saturation shift), set on a skin manager. Both programs start with it, so
// the companion looks like the main program.

#include <QString>

namespace platform::skin {

class SkinManager;

// The stored skins folder; the program's "Skins" folder when none is stored
// or it is gone.
QString storedSkinsFolder();

// Sets the stored folder, then on/off, the stored skin (the default one when the
// stored name is unknown) and its shift. Applies the skin to the application.
void applyStoredSkin(SkinManager& skins);

} // namespace platform::skin
