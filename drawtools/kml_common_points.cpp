/*
 * Reads the placemarks of a file and matches them to the rows of the common-point table. Rows that
 * already have a name and both system-1 coordinates are matched by name through a hash; blank
 * rows, and then new rows past the end, take the placemarks whose names are not in the table. The
 * set of placed names is shared by both steps and keeps a name from being added twice.
 */
#include "drawtools/kml_common_points.h"

#include "datum/exchange/exchange.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace drawtools {

std::vector<TPlacemarkPoint> ReadPlacemarkPoints(const QString& path)
{
    // A path that is not an existing file gives an empty list rather than a failure.
    if (!QFileInfo(path).isFile())
        return {};
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileKML(path);
    std::vector<TPlacemarkPoint> out;
    for (const auto& g : read.ListLine1)
        if (!g.B.empty())
            out.push_back({g.Ten.trimmed(), g.B.front(), g.L.front()});
    return out;
}

int FillPlacemarks(datum::TCellTable& grid, const std::vector<TPlacemarkPoint>& placemarks)
{
    if (placemarks.empty())
        return 0;
    // The first placemark of each name, found by a hash rather than a scan a row.
    QHash<QString, const TPlacemarkPoint*> firstByName;
    for (const TPlacemarkPoint& p : placemarks) {
        const QString key = p.name.toUpper();
        if (!firstByName.contains(key))
            firstByName.insert(key, &p);
    }
    QSet<QString> placed;
    // Data starts at row 2. Names already in the table are collected before filling, so a
    // placemark that matches a lower row is not also put into a blank one.
    for (int r = 2; r < grid.rowCount(); ++r)
        if (!grid.cell(1, r).trimmed().isEmpty())
            placed.insert(grid.cell(1, r).trimmed().toUpper());
    int filled = 0;
    size_t next = 0;
    // `next` only moves forward, so each placemark is offered at most once and the endless loop
    // below comes to its end.
    auto nextFree = [&]() -> const TPlacemarkPoint* {
        while (next < placemarks.size()) {
            const TPlacemarkPoint& p = placemarks[next++];
            if (!placed.contains(p.name.toUpper()))
                return &p;
        }
        return nullptr;
    };
    for (int r = 2;; ++r) {
        const bool inTable = r < grid.rowCount();
        const QString name = grid.cell(1, r).trimmed();
        if (inTable && !name.isEmpty() && !grid.cell(2, r).trimmed().isEmpty() && !grid.cell(3, r).trimmed().isEmpty()) {
            if (const TPlacemarkPoint* p = firstByName.value(name.toUpper())) {
                grid.setCell(5, r, platform::formatShortest(p->B));
                grid.setCell(6, r, platform::formatShortest(p->L));
                ++filled;
            }
            continue;
        }
        // A named row that lacks a coordinate keeps its contents and uses up no placemark.
        if (inTable && !name.isEmpty())
            continue;
        const TPlacemarkPoint* p = nextFree();
        if (!p)
            break;
        placed.insert(p->name.toUpper());
        grid.setCell(0, r, QString::number(r - 1));
        grid.setCell(1, r, p->name);
        grid.setCell(4, r, p->name);
        grid.setCell(5, r, platform::formatShortest(p->B));
        grid.setCell(6, r, platform::formatShortest(p->L));
        ++filled;
    }
    return filled;
}

} // namespace drawtools

namespace drawtools_ui {
int LoadKMLDiemTrung(datum::TCellTable& grid, const QString& path)
{
    return drawtools::FillPlacemarks(grid, drawtools::ReadPlacemarkPoints(path));
}
} // namespace drawtools_ui
