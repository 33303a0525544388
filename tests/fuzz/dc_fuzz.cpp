// The levelling network file reader over any bytes: the file and, beside it,
// no side file (so the "[BSDC]" tail is written back and read). The bytes go
// through a file so the reader's own decoding runs as for a user's file; the
// document read is then laid out and written again.
#include "network/levelling/levelling_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.dc"));
    QFile::remove(dir.filePath(QStringLiteral("fuzz_dc.ini")));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        levelling::LevellingDocument doc;
        if (levelling::LoadFile(doc, path) == levelling::LevellingLoadResult::Loaded) {
            doc.ShowKieu();
            QString error;
            levelling::SaveFile(doc, dir.filePath(QStringLiteral("again.dc")), &error);
        }
    } catch (const std::exception&) {
        // A write refused is an answer, not a fault.
    }
    return 0;
}
