// The levelling network file reader over any bytes: the file and, beside it,
// no side file (so the "[BSDC]" tail is written back and read). The bytes go
// through a file so the reader's own decoding runs as for a user's file; the
// document read is then laid out and written again. The files live in the
// run's folder in memory (fuzz_support::inputFile): a save is made durable on
// disk, which on a real disk costs more than the reading.
#include "network/levelling/levelling_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dc"));
    const QString folder = QFileInfo(path).absolutePath();
    QFile::remove(levelling::LevellingIniFileOf(path));
    try {
        levelling::LevellingDocument doc;
        if (levelling::LoadFile(doc, path) == levelling::LevellingLoadResult::Loaded) {
            doc.ShowKieu();
            QString error;
            levelling::SaveFile(doc, folder + QStringLiteral("/again.dc"), &error);
        }
    } catch (const std::exception&) {
        // A write refused is an answer, not a fault.
    }
    return 0;
}
