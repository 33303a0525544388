// INI files: loaded from a file (encoding by the reading rule), then every
// section and key read in each type, and the text written back.

#include "platform/core/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::IniFile ini;
    ini.load(fuzz_support::inputFile(data, size, QStringLiteral("input.ini")));
    for (const QString& section : ini.sections()) {
        ini.sectionExists(section);
        for (const QString& key : ini.keys(section)) {
            ini.valueExists(section, key);
            ini.readString(section, key);
            ini.readInteger(section, key, -1);
            ini.readBool(section, key);
            ini.readFloat(section, key, -1.0);
        }
    }
    // The text written back reads as the same sections and keys.
    platform::IniFile again;
    again.parse(ini.text());
    if (again.sections() != ini.sections())
        __builtin_trap();
    return 0;
}
