#pragma once
// What the fuzz targets share: the application object the readers expect,
// and the input as a file for readers that take a path.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzz_support {

// A core application, created once for the run.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The run's own temporary folder, for the input and whatever the reader writes
// beside it. The folder is in memory where the system has such a place:
// rewriting a file on disk thousands of times a second costs more than the
// reading, and far more on a disk mounted with discard, where each truncation
// and removal waits for the device, as does each save's flush to disk.
inline QTemporaryDir& runFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/brelko-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/brelko-fuzz-XXXXXX"));
    return dir;
}

// The input written to `name` in the run's folder; its path. Written in one
// call, unbuffered: a device buffer is a 16 KB block per input.
inline QString inputFile(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = runFolder().filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// An input of a side file and a drawing: byte 0 is the target's own (which
// files, which options), bytes 1 and 2 the side file's length (low byte
// first, cut to what follows), then the side file; the rest is the drawing.
// Both are views of the input.
struct SideFileAndDrawing {
    uint8_t options = 0;
    QByteArray side, drawing;
};
inline bool sideFileAndDrawing(const uint8_t* data, size_t size, SideFileAndDrawing* out)
{
    if (size < 3)
        return false;
    const size_t side = std::min(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
    const char* at = reinterpret_cast<const char*>(data + 3);
    out->options = data[0];
    out->side = QByteArray::fromRawData(at, qsizetype(side));
    out->drawing = QByteArray::fromRawData(at + side, qsizetype(size - 3 - side));
    return true;
}

// Writes `bytes` to `path` when `present`, else removes the file there.
inline void putFile(const QString& path, bool present, const QByteArray& bytes)
{
    if (!present) {
        QFile::remove(path);
        return;
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        f.write(bytes);
}

} // namespace fuzz_support
