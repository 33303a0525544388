// Fuzz target of the alignment file (.Aline) reader: any bytes give a route
// (elements zeroed where a value does not fit), which is written again, read
// back and staked, never a crash or a hang; the same bytes read from a file
// by the reader of the disk, which reads in blocks.

#include "route/setup/aline_file.h"
#include "route/setup/route_stakes.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each read lets go of what it made before the next: the route of the
    // bytes once staked and written, the text written once read again.
    QString written;
    {
        route_setup::AlineStart start;
        const route_setup::AlineList route = route_setup::ParseAline(
            QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)), &start);
        // staked when that stays small (the staking of long routes is the bench's)
        if (!route.empty() && std::fabs(route.back().Lt + route.back().Le - route.front().Lt) < 2e4)
            route_setup::TinhtoadochitietDTM(route, {50, 50, 70, 20, true});
        written = QString::fromLatin1(route_setup::AlineBytes(route));
    }
    // (a vertex name that reads as a keyword starts an element of its own
    // when read again, so the two reads need not agree)
    route_setup::ParseAline(written);
    written = QString();
    QTemporaryDir& dir = fuzz_support::runFolder();
    const QString path = dir.filePath(QStringLiteral("fuzz.Aline"));
    QFile f(path);
    if (dir.isValid() && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
        route_setup::AlineList fromFile;
        route_setup::LoadAline(path, &fromFile);
    }
    return 0;
}
