// INI files: loaded from a file (encoding by the reading rule), then every
// section and key read in each type, and the file saved back as the
// programs save it.

#include "platform/core/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QCryptographicHash>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

namespace {

// One digest of the sections' names in order, so the list need not be held
// while the text is written back and read again.
QByteArray digestOf(const QStringList& names)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& n : names) {
        h.addData(QByteArray::number(n.size()) + ':');
        h.addData(QByteArrayView(reinterpret_cast<const char*>(n.utf16()), n.size() * 2));
    }
    return h.result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray digest;
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("input.ini"));
    {
        platform::IniFile ini;
        ini.load(path);
        {
            const QStringList sections = ini.sections();
            for (const QString& section : sections) {
                ini.sectionExists(section);
                for (const QString& key : ini.keys(section)) {
                    ini.valueExists(section, key);
                    ini.readString(section, key);
                    ini.readInteger(section, key, -1);
                    ini.readBool(section, key);
                    ini.readFloat(section, key, -1.0);
                }
            }
            digest = digestOf(sections);
        }
        if (!ini.save())
            __builtin_trap();
    }
    // The file saved reads as the same sections, read by a file of its own
    // once the first is gone (a program holds one of them).
    platform::IniFile again;
    again.load(path);
    if (digestOf(again.sections()) != digest)
        __builtin_trap();
    return 0;
}
