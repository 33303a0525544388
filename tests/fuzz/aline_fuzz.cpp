// Fuzz target of the alignment file (.Aline) reader: any bytes give a route
// (elements zeroed where a value does not fit), which is saved and read back
// as the program saves and opens it, and staked, never a crash or a hang;
// the same bytes read from a file by the reader of the disk, which reads in
// blocks.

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
    QTemporaryDir& dir = fuzz_support::runFolder();
    if (!dir.isValid())
        return 0;
    const QString again = dir.filePath(QStringLiteral("again.Aline"));
    {
        // The route of the bytes, staked and saved, then let go: the file
        // written (ten times the bytes of a flood of bare keywords) goes to
        // the disk a block at a time, never held whole.
        route_setup::AlineStart start;
        const route_setup::AlineList route = route_setup::ParseAline(
            QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)), &start);
        // staked when that stays small (the staking of long routes is the bench's)
        if (!route.empty() && std::fabs(route.back().Lt + route.back().Le - route.front().Lt) < 2e4)
            route_setup::TinhtoadochitietDTM(route, {50, 50, 70, 20, true});
        QFile::remove(again);
        route_setup::SaveAline(route, again);
    }
    // (a vertex name that reads as a keyword starts an element of its own
    // when read again, so the two reads need not agree)
    {
        route_setup::AlineList back;
        route_setup::LoadAline(again, &back);
    }
    const QString path = dir.filePath(QStringLiteral("fuzz.Aline"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
        route_setup::AlineList fromFile;
        route_setup::LoadAline(path, &fromFile);
    }
    return 0;
}
