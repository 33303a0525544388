// The PICKNET/APNET and GEOSOFT levelling readers over any bytes; the first
// byte chooses the reader. A point number outside the file's table ends the
// read with its message, which is an answer, not a fault.
#include "network/levelling/levelling_foreign.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QTemporaryDir& dir = fuzz_support::runFolder();
    const QString path = dir.filePath(QStringLiteral("fuzz.sl"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    try {
        levelling::LevellingDocument doc;
        if (data[0] & 1)
            levelling::LoadFileGeoSoft(doc, path);
        else
            levelling::LoadFilePickNet(doc, path);
        doc.ShowKieu();
        QString error;
        levelling::SavePickNet(doc, dir.filePath(QStringLiteral("again.sl")), true, &error);
    } catch (const std::exception&) {
    }
    return 0;
}
