// The network drawing of the report from coordinates and the height files
// beside it, over any bytes: byte 0 says which side file the drawing's folder
// holds (bit 0 "luoi.xyh", else "luoi.h"), bytes 1 and 2 its length (low
// byte first), then the side file; the rest is the drawing (DXF). As "Nhập số
// liệu từ lưới" takes it: every entity selected, the network into the grids,
// the heights from the folder when the drawing has none, then the same file
// opened as the heights file. The side file also gives the heights of a grid
// named by its own first lines, so its reading is tried whatever the drawing.
#include "common/column_rules.h"
#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_table.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::SideFileAndDrawing in;
    if (!fuzz_support::sideFileAndDrawing(data, size, &in))
        return 0;
    const QDir folder(fuzz_support::runFolder().filePath(QStringLiteral("drawing")));
    QDir().mkpath(folder.path());
    const bool xyh = in.options & 1;
    fuzz_support::putFile(folder.filePath(QStringLiteral("luoi.h")), !xyh, in.side);
    fuzz_support::putFile(folder.filePath(QStringLiteral("luoi.xyh")), xyh, in.side);
    const QString path = folder.filePath(xyh ? QStringLiteral("luoi.xyh") : QStringLiteral("luoi.h"));

    platform::cad::CadDocument drawing;
    QString error;
    if (platform::cad::readDxf(in.drawing, drawing, &error)) {
        std::vector<platform::cad::EntityId> all;
        for (platform::cad::EntityId id = drawing.GetFirstEntity(); id; id = drawing.GetNextEntity(id))
            all.push_back(id);
        const gnss_report::TDrawingNetwork net = gnss_report::EntityBySelect(drawing, all);
        platform::GridModel points, baselines;
        gnss_report::SetupXyhPointGrid(points);
        gnss_report::SetupXyhBaselineGrid(baselines);
        gnss_report::FillGridsFromNetwork(net, points, baselines);
        if (gnss_report::AllHeightsZero(net) && gnss_report::HeightsFromFolder(points, folder.path()) == 0)
            gnss_report::HeightsFromFile(points, path);
    }

    platform::GridModel points;
    gnss_report::SetupXyhPointGrid(points);
    QStringList names{QStringLiteral("GPS-01"), QStringLiteral("a"), QStringLiteral("Mốc 1")};
    const QString text = platform::decodeText(in.side).text;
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
