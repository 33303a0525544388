/*
 * Reads the stored skin settings and hands them to a SkinManager, folder first because skin names
 * are looked up in it.
 */
#include "stored_skin.h"

#include "skin_manager.h"

#include "platform/core/app_paths.h"
#include "platform/core/settings.h"

#include <QDir>

namespace platform::skin {

QString storedSkinsFolder()
{
    const QString folder = platform::Settings().text(platform::settings::SkinDirectory);
    // The empty path needs its own test, as QDir takes it for the current directory, which exists.
    if (folder.isEmpty() || !QDir(folder).exists())
        return platform::programFolder() + QStringLiteral("/Skins");
    return folder;
}

void applyStoredSkin(SkinManager& skins)
{
    const platform::Settings settings;
    skins.setSkinsDirectory(storedSkinsFolder());
    // Just the text "0" switches skinning off; other values leave it on.
    skins.setActive(settings.text(platform::settings::SkinActive) != QLatin1String("0"));
    if (!skins.setSkinName(settings.text(platform::settings::SkinName)))
        skins.setSkinName(QString::fromLatin1(platform::settings::SkinName.fallback));
    skins.setShift(settings.integer(platform::settings::SkinHue), settings.integer(platform::settings::SkinSaturation));
}

} // namespace platform::skin
