// DXF drawings into the drawing engine's document, and its extents, which
// opening a drawing takes to show it whole. The same bytes are read from a
// file too, in blocks small enough that lines fall across their seams, and
// must read the same.

#include "platform/cad/dxf.h"
#include "platform/cad/dxf_read_blocks.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    platform::cad::dxf_detail::setReadBlockSize(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the fuzzer's own bytes, not a copy: a read past their end is caught
    // there, and a big input costs no second buffer
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::cad::CadDocument document;
    QString error;
    const bool read = platform::cad::readDxf(bytes, document, &error);
    if (read)
        document.GetExtentRect();

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.dxf"));
    // a new file each time: cutting the last one short would have its bytes
    // written out to the disk, and the run wait for that, at every input
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return 0;
    f.close();
    platform::cad::CadDocument fromFile;
    QString fileError;
    const bool readFromFile = platform::cad::readDxfFile(path, fromFile, &fileError);
    // (the texts of the errors may differ: the file's one names the file)
    if (readFromFile != read || fromFile.CountEntities() != document.CountEntities() ||
        fromFile.layers().size() != document.layers().size() || fromFile.CountBlocks() != document.CountBlocks())
        std::abort();   // the blocks read otherwise than the whole
    return 0;
}
