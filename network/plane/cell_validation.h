#pragma once
// What Enter does in a cell of the page's grids: the cell is checked, a
// rejected entry shows its error box ("BÌNH SAI LƯỚI MẶT BẰNG") and keeps the
// cursor, an accepted one moves the cursor on and proposes the next point
// name where a name is due (rising, or falling when the names typed fall:
// P9, P8 propose P7). Each validator works on the grid's current cell.

#include "network/plane/plane_document.h"

#include <functional>

namespace plane {

class CellEntry {
public:
    using ErrorBox = std::function<void(const QString& text)>;
    CellEntry(PlaneDocument& doc, ErrorBox errorBox) : doc_(doc), error_(std::move(errorBox)) {}

    void KiemtraOToadogoc(platform::GridModel& g);
    void KiemtraODocao(platform::GridModel& g);
    void KiemtraOGoc(platform::GridModel& g);
    void KiemtraOGoccanh(platform::GridModel& g);
    void KiemtraOCanh(platform::GridModel& g);
    void KiemtraOPhuongvi(platform::GridModel& g);
    void KiemtraOVongkhep(platform::GridModel& g);
    // An edit of column 4 of the known points done, under "Điểm gốc": the
    // text typed ticks the box ("G", "*", "DIEM GOC" in any case) or not.
    void DiemGocEdited(platform::GridModel& g, int col, int row);

    // The name proposed after `base` (earlier entries e1 nearer, e2 before it).
    static QString Proposal(const QString& base, const QString& e1, const QString& e2);

private:
    void fail(const QString& text);
    void right(platform::GridModel& g);
    // Next row: added when the row is the last, numbered, the cursor in `col`.
    void down(platform::GridModel& g, int col);
    void put(platform::GridModel& g, int col, int row, const QString& text);
    // The own-error and note columns of the angle, distance and azimuth grids.
    void ownErrorOrNote(platform::GridModel& g);
    // A packed angle or azimuth accepted: on to the next row.
    void acceptAngle(platform::GridModel& g, double packed);
    // The two point names of a distance or an azimuth; `repeated` begins the
    // message of a pair equal to the row above's.
    void pointPair(platform::GridModel& g, const QString& repeated);

    PlaneDocument& doc_;
    ErrorBox error_;
};

} // namespace plane
