// The cycle files a free adjustment finds beside its network over any bytes:
// the input as the levelling folder's latest "CK_4.hh" (its second line's
// date says whether it is rewritten or followed by the next number) and as
// the plane folder's "CK_4.OXY" (its first line's cycle number gives the
// next one). Each writer then writes its cycle file, never over another.
#include "network/levelling/levelling_adjustment.h"
#include "network/plane_engine/free_adjustment.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// A folder of the run holding only the document and the input as `cycle`.
QString folderWith(const QString& name, const QString& document, const QString& cycle, const uint8_t* data,
                   size_t size)
{
    QDir folder(fuzz_support::runFolder().filePath(name));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    QFile doc(folder.filePath(document));
    if (doc.open(QIODevice::WriteOnly))
        doc.write("x\r\n");
    QFile f(folder.filePath(cycle));
    if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return folder.filePath(document);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        levelling::testing::ScriptedLevellingHost scripted;
        levelling::SharedAdjustmentData d;
        levelling::LevellingState s;
        levelling::LevellingRun run{d, s, scripted.host};
        d.ProjectName = QStringLiteral("LƯỚI LÚN");
        d.PointName = {QString(), QStringLiteral("P1"), QStringLiteral("A")};
        d.PointH = {0.0, 12345.6789, 10000.0};
        d.PointCount = 2;
        d.FigureNewCount = 1;
        d.FixedCount = 1;
        s.ComputationDate = QStringLiteral("05/09/2024");
        s.CycleFileDays = 7;
        const QString document = folderWith(QStringLiteral("levelling"), QStringLiteral("Luoi.dc"),
                                            QStringLiteral("CK_4.hh"), data, size);
        const QString written = levelling::WriteCycleHeightFile(run, document);
        if (!written.isEmpty() && QFileInfo(written).fileName() != QStringLiteral("CK_4.hh") &&
            QFileInfo(written).fileName() != QStringLiteral("CK_5.hh"))
            __builtin_trap();  // neither the latest nor the one after it
    }
    try {
        plane_engine::SharedAdjustmentData d;
        d.PointCount = 2;
        d.PointName = {QString(), QStringLiteral("M1"), QStringLiteral("M2")};
        d.PointX = {0, 2300000.12346, 2300100.5};
        d.PointY = {0, 560000.5, 560100.25};
        const QString document = folderWith(QStringLiteral("plane"), QStringLiteral("Luoi.mb"),
                                            QStringLiteral("CK_4.OXY"), data, size);
        const QString written = plane_engine::WriteCycleFile(d, document);
        if (QFileInfo(written).fileName().compare(QStringLiteral("CK_4.OXY"), Qt::CaseInsensitive) == 0)
            __builtin_trap();  // a cycle file replaced
    } catch (const std::exception&) {
        // a write refused with its message
    }
    return 0;
}
