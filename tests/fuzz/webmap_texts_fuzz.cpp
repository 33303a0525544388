// The map page's readers of typed texts: the input is a table (lines of
// tab-separated cells) typed into the coordinate grid in each coordinate kind
// and put on the map row by row, all at once and as clicked positions, into
// the marker editor's position boxes, and read as angles, colours and opacities.

#include "platform/core/dialogs.h"
#include "tests/fuzz/fuzz_support.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_angles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace webmap;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first 24 lines and their first 9 cells, cut as views: the rest of
    // a big input is never made into strings.
    QList<QStringList> rows;
    QStringView rest(text);
    for (int k = 0; k < 24; ++k) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringList cells;
        for (QStringView cell : (end < 0 ? rest : rest.first(end)).split(u'\t')) {
            if (cells.size() == 9)
                break;
            cells << cell.toString();
        }
        rows << cells;
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }

    for (const QStringList& cells : rows) {
        for (const QString& cell : cells) {
            TextToAngle(cell, 0);
            TextToAngle(cell, 1);
            int alpha = 0;
            KMLToColor(cell, alpha);
            ColorGPXtoColor(cell);
            leadingInt(cell);
            OpacityFromText(cell);
        }
    }

    platform::ScriptedDialogs dialogs;
    for (int kind = 0; kind < 4; ++kind) {
        FakeWebMap map;
        TFrameGoogleMaps f{map};
        f.settings.kind = kind;
        f.ShowHead();
        auto& g = f.GridNhapTF;
        g.setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                g.setCell(c, r + 1, rows[r][c]);
        for (int r = 1; r <= rows.size(); ++r) {
            g.setCurrentCell(2 + r % 2, r);
            f.NhapToado();
            f.GridNhapTFButtonClick(4, r);
        }
        f.sButton1Click();
        f.ButtonChenVTClick();
        f.Toadovuatao();

        f.Marker = map.Markers.Add();
        for (const QStringList& cells : rows) {
            f.FMarker.EdLat = cells.value(0);
            f.FMarker.EdLon = cells.value(1);
            f.FMarker.angleForm = kind % 2;
            f.ChangeCoordinateMarker();
        }
    }
    return 0;
}
