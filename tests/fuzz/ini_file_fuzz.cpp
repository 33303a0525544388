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
    QStringList sections;
    QString text;
    {
        platform::IniFile ini;
        ini.load(fuzz_support::inputFile(data, size, QStringLiteral("input.ini")));
        sections = ini.sections();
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
        text = ini.text();
    }
    // The text written back reads as the same sections, read by a file of
    // its own once the first is gone (a program holds one of them).
    platform::IniFile again;
    again.parse(text);
    text.clear();
    if (again.sections() != sections)
        __builtin_trap();
    return 0;
}
