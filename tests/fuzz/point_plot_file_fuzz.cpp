// Fuzz target of the plotting dialog's point-file loader: any bytes, as a
// ".xyz" or a ".TDD" file (the first byte chooses), fill the grid, plot as
// survey points and save back without a crash or a hang.

#include "drawing/point_plotting.h"

#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir& dir = fuzz_support::runFolder();
    const bool tdd = size > 0 && (data[0] & 1);
    const QString path = dir.filePath(tdd ? QStringLiteral("input.TDD") : QStringLiteral("input.xyz"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        if (size > 1)
            f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    platform::GridModel grid(6, 2);
    drawing::PointFile file;
    try {
        if (!drawing::LoadPointFile(path, grid, &file))
            return 0;
        platform::cad::CadDocument doc;
        platform::cad::Block point;   // stands in for the Support block, found by name
        point.name = QStringLiteral("Point");
        for (const char* tag : {"POINT", "ELEV", "DESC"}) {
            platform::cad::AttribDef d;
            d.tag = QLatin1String(tag);
            point.attribs.push_back(d);
        }
        doc.addBlock(point);
        drawing::TPointPlotter plotter;
        plotter.PlotPointBlocks(doc, grid, {0, 2, 3, 4, 5}, drawing::PlotSettings{}, QStringLiteral("Point.dwg"),
                                QStringLiteral("DiemBD"));
        drawing::SavePointFile(file, grid);
    } catch (const platform::Failure&) {
    }
    return 0;
}
