// The height files beside a GNSS network drawing over any bytes: the input,
// as the folder's one "*.h" or one "*.xyh" file (the first byte chooses),
// gives the heights of a point grid whose names are those of its first lines
// as the program decodes them (and a few of its own), and the same file opened as the heights file.
#include "common/column_rules.h"
#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_table.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QDir folder(fuzz_support::runFolder().filePath(QStringLiteral("drawing")));
    QDir().mkpath(folder.path());
    const QString name = data[0] & 1 ? QStringLiteral("luoi.xyh") : QStringLiteral("luoi.h");
    QFile::remove(folder.filePath(data[0] & 1 ? QStringLiteral("luoi.h") : QStringLiteral("luoi.xyh")));
    const QString path = folder.filePath(name);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    platform::GridModel points;
    gnss_report::SetupXyhPointGrid(points);
    QStringList names{QStringLiteral("GPS-01"), QStringLiteral("a"), QStringLiteral("Mốc 1")};
    const QString text = platform::decodeText(QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1),
                                                                       qsizetype(size - 1))).text;
    QStringView rest(text);
    while (names.size() < 64 && !rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u'\n');
        const QStringList f = SplitFields(end < 0 ? rest : rest.first(end));
        if (!f.isEmpty())
            names << f[0];
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
    }
    for (int r = 1; r <= int(names.size()); ++r) {
        if (r >= points.rowCount())
            gnss_report::AppendXyhPointRow(points);
        points.setCell(1, r, names[r - 1]);
    }
    gnss_report::HeightsFromFolder(points, folder.path());
    gnss_report::HeightsFromFile(points, path);
    return 0;
}
