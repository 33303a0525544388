#pragma once
// The GNSS package readers over any bytes: the input is the one report file
// of a folder of its own, which the detection and the readers then read.

#include "fuzz_support.h"
#include "gnss/import/reader_context.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace gnss_fuzz {

// A folder holding only the input, as `name`, and under each of `links` as
// links to it (one file of many names, which the run loads once); its path.
inline QString folderWith(const uint8_t* data, size_t size, const QString& name, const QStringList& links = {})
{
    fuzz_support::ensureApplication();
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/brelko-gnss-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/brelko-gnss-fuzz-XXXXXX"));
    QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    for (const QString& link : links) {
        const QString at = dir.filePath(link);
        if (QFileInfo(at).isSymLink())
            continue;
        QFile::remove(at);
        QFile::link(dir.filePath(name), at);
    }
    return dir.path();
}

// Runs `read` over the folder; a reader may stop (platform::Failure or
// Abort), never crash.
template <class F>
void run(const QString& folder, F read, const QString& fileName = QString())
{
    gnss_report::TGnssOptions o;
    o.Efolder = folder;
    o.FileName = fileName;
    gnss_import::TReportFiles files(folder);
    platform::RunHost host;
    gnss_import::TReaderContext ctx(o, host, files);
    // The dialog says "Có" to exercise the recomputation too.
    ctx.askCoordSystem = [](gnss_import::TCoordSystemChoice&) { return true; };
    gnss_report::TGnssResults r;
    try {
        read(ctx, r);
    } catch (const std::exception&) {
    }
}

} // namespace gnss_fuzz
