// The levelling network file reader over any bytes: the file with no side
// file beside it, so the settings of its "[BSDC]" tail are read (taken as
// they stand: the page writes them to a side file first and reads that, the
// same text through the same parse). The document read is then laid out and
// its file made again, side file lines and all, in memory: the save's own
// writing goes through temporary files that a run would pay for twice over.
// The input file lives in the run's folder in memory
// (fuzz_support::inputFile).
#include "common/a_string_list.h"
#include "network/levelling/levelling_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dc"));
    try {
        levelling::LevellingDocument doc;
        if (levelling::LoadFile(doc, path, levelling::TailSettings::ReadOnly) == levelling::LevellingLoadResult::Loaded) {
            doc.ShowKieu();
            // The side file as the save writes it, and its lines as the save reads them back.
            aStringList settings;
            settings.SetText(levelling::SettingsFileOf(doc, levelling::LevellingIniFileOf(path)).text());
            levelling::LevellingFileLines(doc, settings).join(QStringLiteral("\r\n"));
        }
    } catch (const std::exception&) {
        // A read refused is an answer, not a fault.
    }
    return 0;
}
