// The plane network file reader over any bytes: the file and, beside it, no
// side files. The bytes go through a file so the reader's own decoding and
// side-file rules run as they do for a user's file.
#include "network/plane/plane_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir& dir = fuzz_support::runFolder();
    const QString path = dir.filePath(QStringLiteral("fuzz.mb"));
    for (const char* side : {"fuzz.ini", "fuzz.h"})
        QFile::remove(dir.filePath(QString::fromLatin1(side)));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        plane::PlaneDocument doc;
        if (plane::LoadFile(doc, path) == plane::LoadResult::Loaded)
            doc.ShowKieu();
    } catch (const std::exception&) {
        // A read abandoned at a bad number is an answer, not a fault.
    }
    return 0;
}
