// A skin file ("<name>.skin" of the skins folder) over any bytes: read alone,
// listed with the folder's names, and found by the name it gives itself.
#include "platform/skin/skin_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    QDir(fuzz_support::runFolder().path()).mkpath(QStringLiteral("Skins"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("Skins/Fuzz.skin"));
    const QString folder = QFileInfo(path).absolutePath();
    platform::skin::SkinColors read;
    const bool isSkin = platform::skin::readSkinFile(path, &read);
    const QStringList names = platform::skin::folderSkinNames(folder);
    if (isSkin && !names.contains(read.name))
        __builtin_trap();  // a skin read alone but not listed
    platform::skin::SkinColors found;
    if (isSkin && (!platform::skin::findSkin(folder, read.name, &found) || found.roles != read.roles))
        __builtin_trap();
    return 0;
}
