// The coordinate grid of the map page and the marker editor's typed positions.
#include "common/angles.h"
#include "common/names.h"
#include "datum/zones.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_angles.h"

namespace webmap {

namespace {

constexpr double kPi = 3.14159265358979323846;
const QString kCaption = QStringLiteral("GOOGLE MAPS");
const QString kButton = QStringLiteral("Kích chuột");

// A packed angle cell of a B/L kind that is no angle: a minute or second part
// of 60 or more, a degree part of 360 or more, or, for a latitude, more than
// 90 degrees. Such a value is never put on the map.
bool packedAngleFaulty(QStringView text, bool latitude)
{
    // The limits below are tested on the size of the angle, so a leading sign comes off before the
    // digits are split.
    QStringView t = text.trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        t = t.mid(1);
    const PackedDigits p = SplitPackedDigits(t);
    // A degree part up to 359 passes here, which is enough for a longitude; the tighter bound of a
    // latitude follows.
    if (p.D >= 360 || p.M >= 60 || p.S >= 60.0)
        return true;
    // The parts are summed to decimal degrees, so exactly 90°00'00" passes while 90°00'01" gives
    // about 90.0003 and is faulty.
    return latitude && p.D + p.M / 60.0 + p.S / 3600.0 > 90.0;
}

// The messages of Enter on such a cell: the part checks' own boxes, then the latitude's.
bool packedAngleAccepted(QStringView text, double v, bool latitude)
{
    int D, M, faults = 0;
    double S;
    // Only the fault count is used afterwards; D, M and S are there because the call fills them.
    PackedDmsToRadChecked(v, &D, &M, &S, &faults);
    // The latitude is tested only when the parts raised no fault, so one bad cell does not bring
    // up a second box for the same mistake.
    if (faults == 0 && latitude && packedAngleFaulty(text, true)) {
        platform::showError(kCaption, QStringLiteral("Vĩ độ nhập vào = %1 (> 90 độ)").arg(text.trimmed()));
        ++faults;
    }
    return faults == 0;
}

} // namespace

QStringList markerEditorProvinces()
{
    // A copy of the datum's list: the label changed below is for display, and the names used for
    // lookups stay as they are.
    QStringList names = datum::provinceNames();
    if (names.size() > 60)
        names[60] = QStringLiteral("Bảng Liêu");
    return names;
}

// The index is the position in the editor's list. It is looked up in the unchanged datum names, so
// both lists must keep the same order and length. An index out of range gives an empty choice, and
// a province with no meridian found keeps its name but gets no degrees or minutes.
ProvinceChoice markerEditorProvince(int index)
{
    const QStringList& names = datum::provinceNames();
    ProvinceChoice c;
    if (index < 0 || index >= names.size())
        return c;
    c.pageName = names[index];
    if (const auto m = datum::GetkinhtuyenVN2000(c.pageName)) {
        c.degrees = m->degreesText();
        c.minutes = m->minutesText();
    }
    return c;
}

void TFrameGoogleMaps::ShowHead()
{
    static const char* heads[4][4] = {{"X_VN2000", "Y_VN2000", "Vị trí (X_VN2000)", "Vị trí (Y_VN2000)"},
                                      {"B_VN2000", "L_VN2000", "Vị trí (B_VN2000)", "Vị trí (L_VN2000)"},
                                      {"X_WGS84", "Y_WGS84", "Vị trí (X_WGS84)", "Vị trí (Y_WGS84)"},
                                      {"B_WGS84", "L_WGS84", "Vị trí (B_WGS84)", "Vị trí (L_WGS84)"}};
    // The kind picks the row of heads: 0 and 1 are VN2000, 2 and 3 WGS84, the even ones plane and
    // the odd ones angles. Clamping keeps an out-of-range kind from indexing past the table.
    const int k = std::clamp(settings.kind, 0, 3);
    GridNhapTF.setCell(2, 0, QString::fromUtf8(heads[k][0]));
    GridNhapTF.setCell(3, 0, QString::fromUtf8(heads[k][1]));
    GridNhapTF.setCell(6, 0, QStringLiteral("Vị trí"));
    GridNhapTF.setCell(7, 0, QString::fromUtf8(heads[k][2]));
    GridNhapTF.setCell(8, 0, QString::fromUtf8(heads[k][3]));
}

// Makes a row ready for use: its number, the insert button's caption in a read-only cell, and the
// check box. The coordinate and name cells are left alone, so it can be called on a row that
// already holds text.
void TFrameGoogleMaps::addGridRow(int row)
{
    GridNhapTF.setCell(0, row, QString::number(row));
    GridNhapTF.addCheckBox(5, row, true);
    GridNhapTF.setCell(4, row, kButton);
    GridNhapTF.setReadOnly(4, row, true);
}

void TFrameGoogleMaps::prepareGrid()
{
    GridNhapTF.setFixedRows(1);
    GridNhapTF.setFixedColumns(1);
    GridNhapTF.setCell(0, 0, QStringLiteral("TT"));
    GridNhapTF.setCell(1, 0, QStringLiteral("Tên điểm"));
    GridNhapTF.setCell(4, 0, QStringLiteral("Chèn điểm"));
    GridNhapTF.setCell(5, 0, QStringLiteral("Chọn"));
    for (int r = 1; r < GridNhapTF.rowCount(); ++r)
        addGridRow(r);
    ShowHead();
    GridNhapTF.setCurrentCell(1, 1);
    // Comes last, so that the grid starts out unmodified after the filling above.
    GridNhapTF.setModified(false);
}

// Checks the current cell and moves the cursor on: name, first coordinate, second coordinate, then
// the name of the next row. A cell that fails its check shows a message and keeps the cursor.
void TFrameGoogleMaps::NhapToado()
{
    const int c = GridNhapTF.col(), r = GridNhapTF.row();
    const QString text = GridNhapTF.cell(c, r).trimmed();
    // Moves to the next row, adding one only when the current row is the last. A name already
    // there is kept; an empty one is derived from this row's name.
    const auto newRow = [&] {
        if (r == GridNhapTF.rowCount() - 1)
            GridNhapTF.setRowCount(GridNhapTF.rowCount() + 1);
        const int next = r + 1;
        GridNhapTF.setCurrentCell(1, next);
        GridNhapTF.setCell(0, next, QString::number(next));
        if (GridNhapTF.cell(1, next).trimmed().isEmpty())
            GridNhapTF.setCell(1, next, NextPointName(GridNhapTF.cell(1, r).trimmed()));
        GridNhapTF.addCheckBox(5, next, true);
        GridNhapTF.setCell(4, next, kButton);
        GridNhapTF.setReadOnly(4, next, true);
    };
    // Tested first, so the last column opens a new row whatever its number is.
    if (c == GridNhapTF.columnCount() - 1) {
        newRow();
    } else if (c == 1) {
        if (!text.isEmpty())
            GridNhapTF.setCurrentCell(2, r);
        else
            platform::showError(kCaption, QStringLiteral("Chưa nhập tên điểm"));
    } else if (c == 2 || c == 3) {
        bool ok = false;
        const double v = platform::parseDouble(text, &ok);
        if (text.isEmpty())
            platform::showError(kCaption, c == 2 ? QStringLiteral("Chưa nhập tọa độ X(m)") : QStringLiteral("Chưa nhập tọa độ Y(m)"));
        else if (!ok)
            platform::showError(kCaption, c == 2 ? QStringLiteral("Tọa độ X nhập không đúng số thực")
                                                 : QStringLiteral("Tọa độ Y nhập không đúng số thực"));
        else if (settings.planeKind() || packedAngleAccepted(text, v, c == 2)) {
            // (an angle that is none keeps the cursor where it is)
            if (c == 3)
                newRow();
            else
                GridNhapTF.setCurrentCell(3, r);
        }
    } else if (r + 1 < GridNhapTF.rowCount()) {
        // The remaining columns just step down, and on the last row the cursor stays; no row is
        // added from here.
        GridNhapTF.setCurrentCell(c, r + 1);
    }
    changed();
}

// Reads two neighbouring cells, the first at col, and returns true only when both hold usable
// values. An output whose cell is empty or bad is not written, so callers must not use x and y
// after false.
bool TFrameGoogleMaps::GetXY(int col, int row, double& x, double& y)
{
    bool all = true;
    for (int i = 0; i < 2; ++i) {
        const QString t = GridNhapTF.cell(col + i, row).trimmed();
        // An empty cell fails the pair without being coloured, since a row not filled in yet is no
        // mistake.
        if (t.isEmpty()) {
            all = false;
            continue;
        }
        bool ok = false;
        const double v = platform::parseDouble(t, &ok);
        // The loop goes on after a bad cell, so both get marked when both are bad, and the cursor
        // ends on the second one.
        if (!ok || (!settings.planeKind() && packedAngleFaulty(t, i == 0))) {
            GridNhapTF.setCurrentCell(col + i, row);
            GridNhapTF.setCellColor(col + i, row, platform::kGridRed);
            all = false;
            continue;
        }
        (i == 0 ? x : y) = v;
    }
    return all;
}

// Turns a coordinate pair of the current kind into WGS84 degrees, the form the map and its markers
// take. For the angle kinds x and y are packed digits, so 1053000 stands for 105°30'00" and
// becomes 105.5.
void TFrameGoogleMaps::Doitoado(double x, double y, double& lat, double& lon) const
{
    switch (settings.kind) {
    case 0:
        XYUTMtoBL(x, y, settings.L0(), settings.k0(), 0.0, lat, lon);
        // lat and lon are both input and output here, which works only while Vn2000ToWgs84 takes
        // in both before it writes either.
        Vn2000ToWgs84(settings.set, lat, lon, lat, lon);
        break;
    case 1:
        Vn2000ToWgs84(settings.set, PackedDmsToRad(x) * 180.0 / kPi, PackedDmsToRad(y) * 180.0 / kPi, lat, lon);
        break;
    case 2: XYUTMtoBL(x, y, settings.L0(), settings.k0(), 0.0, lat, lon); break;
    default:
        lat = PackedDmsToRad(x) * 180.0 / kPi;
        lon = PackedDmsToRad(y) * 180.0 / kPi;
        break;
    }
}

// The way back from Doitoado: WGS84 degrees become the two texts of the current kind. Angles come
// out as degree-minute-second texts, not packed digits, so they have to be read with TextToAngle.
void TFrameGoogleMaps::Gettoadohientai(double lat, double lon, QString& first, QString& second) const
{
    double B = lat, L = lon;
    if (settings.vn2000Kind())
        Wgs84ToVn2000(settings.set, lat, lon, B, L);
    if (settings.planeKind()) {
        double X, Y;
        // BLtoXYUTM takes radians, whereas XYUTMtoBL gives degrees; hence the conversion on this
        // side only.
        BLtoXYUTM(B * kPi / 180.0, L * kPi / 180.0, settings.L0(), settings.k0(), 0.0, X, Y);
        first = platform::formatFixed(X, 3);
        second = platform::formatFixed(Y, 3);
    } else {
        first = RatoGocS(B * kPi / 180.0, 6);
        second = RatoGocS(L * kPi / 180.0, 6);
    }
}

void TFrameGoogleMaps::GridNhapTFButtonClick(int col, int row)
{
    // Row 0 is the heading, so only the button cells of the point rows react.
    if (col != 4 || row < 1 || row >= GridNhapTF.rowCount())
        return;
    // Leaving before GetXY means a half-filled row is ignored quietly, with no cell marked.
    if (GridNhapTF.cell(2, row).trimmed().isEmpty() || GridNhapTF.cell(3, row).trimmed().isEmpty())
        return;
    double x = 0, y = 0, lat, lon;
    if (!GetXY(2, row, x, y))
        return;
    Doitoado(x, y, lat, lon);
    const QString name = GridNhapTF.cell(1, row);
    GMakers(name, CurrentSymbol, ColorNen, ColorText, false, name, lat, lon);
    map.MapPanTo(lat, lon);
    changed();
}

void TFrameGoogleMaps::sButton1Click()
{
    double sumLat = 0, sumLon = 0;
    int n = 0;
    for (int r = 1; r < GridNhapTF.rowCount(); ++r) {
        bool ticked = false;
        // A row without a check box is passed over just like an unticked one.
        if (!GridNhapTF.getCheckBoxState(5, r, &ticked) || !ticked)
            continue;
        if (GridNhapTF.cell(2, r).trimmed().isEmpty() || GridNhapTF.cell(3, r).trimmed().isEmpty())
            continue;
        double x = 0, y = 0, lat, lon;
        if (!GetXY(2, r, x, y))
            continue;  // the bad cell is marked; the row is skipped
        Doitoado(x, y, lat, lon);
        const QString name = GridNhapTF.cell(1, r);
        GMakers(name, CurrentSymbol, ColorNen, ColorText, false, name, lat, lon);
        sumLat += lat;
        sumLon += lon;
        ++n;
    }
    // The map moves to the mean of the placed points: latitudes 21 and 22 give 21.5. With none
    // placed it stays, which also avoids dividing by zero.
    if (n > 0)
        map.MapPanTo(sumLat / n, sumLon / n);
    changed();
}

// Places markers from the position columns 7 and 8, with the name from column 6. The tick in
// column 5 plays no part here.
void TFrameGoogleMaps::ButtonChenVTClick()
{
    double sumLat = 0, sumLon = 0;
    int n = 0;
    for (int r = 1; r < GridNhapTF.rowCount(); ++r) {
        const QString a = GridNhapTF.cell(7, r).trimmed(), b = GridNhapTF.cell(8, r).trimmed();
        if (a.isEmpty() || b.isEmpty())
            continue;
        double lat, lon;
        if (settings.planeKind()) {
            double x = 0, y = 0;
            if (!GetXY(7, r, x, y))
                continue;
            Doitoado(x, y, lat, lon);
        } else {
            // The positions were written as degree-minute-second texts.
            const auto B = TextToAngle(a, 0), L = TextToAngle(b, 0);
            if (!B || !L) {
                // One cell is marked per row: the first text if it cannot be read, the second only
                // when the first one can.
                GridNhapTF.setCellColor(B ? 8 : 7, r, platform::kGridRed);
                continue;
            }
            lat = *B * 180.0 / kPi;
            lon = *L * 180.0 / kPi;
            if (settings.vn2000Kind())
                Vn2000ToWgs84(settings.set, lat, lon, lat, lon);
        }
        const QString name = GridNhapTF.cell(6, r);
        GMakers(name, CurrentSymbol, ColorNen, ColorText, false, name, lat, lon);
        sumLat += lat;
        sumLon += lon;
        ++n;
    }
    if (n > 0)
        map.MapPanTo(sumLat / n, sumLon / n);
    changed();
}

void TFrameGoogleMaps::writeClickToGrid(double lat, double lon)
{
    ++IdPoint;
    // Row 0 is the heading, so point 5 needs a row count of 6. The grid only grows here.
    if (GridNhapTF.rowCount() - 1 < IdPoint)
        GridNhapTF.setRowCount(IdPoint + 1);
    addGridRow(IdPoint);
    GridNhapTF.setCell(6, IdPoint, QStringLiteral("Vị trí thứ ") + QString::number(IdPoint));
    QString a, b;
    Gettoadohientai(lat, lon, a, b);
    GridNhapTF.setCell(7, IdPoint, a);
    GridNhapTF.setCell(8, IdPoint, b);
}

void TFrameGoogleMaps::Toadovuatao()
{
    const int n = map.Markers.Count();
    if (GridNhapTF.rowCount() < n + 1)
        GridNhapTF.setRowCount(n + 1);
    for (int i = 1; i <= n; ++i) {
        const TMarker* m = map.Markers[i - 1];
        // A row that already has its check box is not prepared again, so its tick is left as the
        // user set it.
        if (!GridNhapTF.hasCheckBox(5, i))
            addGridRow(i);
        GridNhapTF.setCell(0, i, QString::number(i));
        GridNhapTF.setCell(1, i, m->Title);
        QString a, b;
        Gettoadohientai(m->Latitude, m->Longitude, a, b);
        GridNhapTF.setCell(2, i, a);
        GridNhapTF.setCell(3, i, b);
    }
    changed();
}

void TFrameGoogleMaps::CBoxBangTDClick(bool checked)
{
    CBoxBangTD = checked;
    GBoxGridHeight = checked ? 120 : 25;
    changed();
}

// ---- the marker editor

void TFrameGoogleMaps::MarkerGettoadohientai(double lat, double lon, QString& first, QString& second) const
{
    double B = lat, L = lon;
    if (settings.vn2000Kind())
        Wgs84ToVn2000(settings.set, lat, lon, B, L);
    if (settings.planeKind()) {
        double X, Y;
        BLtoXYUTM(B * kPi / 180.0, L * kPi / 180.0, settings.L0(), settings.k0(), 0.0, X, Y);
        first = platform::formatFixed(X, 3);
        second = platform::formatFixed(Y, 3);
    } else {
        // The form has to be the one ChangeCoordinateMarker reads with, since these texts go back
        // through TextToAngle.
        first = AngleToText(6, FMarker.angleForm, B * kPi / 180.0);
        second = AngleToText(6, FMarker.angleForm, L * kPi / 180.0);
    }
}

// Applies the typed position to the current marker. Both texts must read before the marker is
// touched; on false it keeps its old position.
bool TFrameGoogleMaps::ChangeCoordinateMarker()
{
    TMarker* m = currentMarker();
    if (!m)
        return false;
    double lat = 0, lon = 0;
    if (settings.planeKind()) {
        bool okX = false, okY = false;
        const double X = platform::parseDouble(FMarker.EdLat.trimmed(), &okX);
        const double Y = platform::parseDouble(FMarker.EdLon.trimmed(), &okY);
        if (!okX || !okY) {
            platform::showError(kCaption, QStringLiteral("Tọa độ nhập không đúng số thực"));
            return false;
        }
        XYUTMtoBL(X, Y, settings.L0(), settings.k0(), 0.0, lat, lon);
        // Kind 2 is WGS84 already, so only kind 0 needs the datum shift.
        if (settings.kind == 0)
            Vn2000ToWgs84(settings.set, lat, lon, lat, lon);
    } else {
        const auto B = TextToAngle(FMarker.EdLat, FMarker.angleForm);
        const auto L = TextToAngle(FMarker.EdLon, FMarker.angleForm);
        if (!B || !L) {
            platform::showError(kCaption, QStringLiteral("Góc nhập không đúng dạng độ, phút, giây"));
            return false;
        }
        lat = *B * 180.0 / kPi;
        lon = *L * 180.0 / kPi;
        if (settings.kind == 1)
            Vn2000ToWgs84(FMarker.ownSet, lat, lon, lat, lon);
    }
    m->Latitude = lat;
    m->Longitude = lon;
    map.UpdateMapMarker(m);
    changed();
    return true;
}

void TFrameGoogleMaps::MarkerEditorOK()
{
    if (TMarker* m = currentMarker()) {
        // Set before the update and the mirror call, so both pass on a marker that can no longer
        // be dragged.
        m->Draggable = false;
        map.UpdateMapMarker(m);
        if (mirror)
            mirror->marker(*m);
    }
    // The main window stays where it is.
    CheckMP = false;
    CheckEdMP = false;
    // The saved copy is dropped, so a later Cancel cannot bring back a state from this session.
    FMarker.hasSaved = false;
    FMarker.visible = false;
    restoreMapType();
    changed();
}

// What Cancel undoes depends on the mode, so the flags are read first and cleared only after the
// branches. Editing is tested before placing, which keeps an existing marker from being deleted.
void TFrameGoogleMaps::MarkerEditorCancel()
{
    if (CheckEdMP && FMarker.hasSaved) {
        // Editing: the marker gets back what it had; nothing is deleted.
        if (TMarker* m = currentMarker()) {
            *m = FMarker.saved;
            // Restoring the object changes only the program's copy; this call brings the page in
            // line with it.
            map.UpdateMapMarker(m);
        }
    } else if (CheckMP) {
        // Placing: the marker just placed goes.
        if (TMarker* m = currentMarker()) {
            map.DeleteMapMarker(map.Markers.IndexOf(m));
            // The marker has left the list, so the pointer to it must not be kept.
            Marker = nullptr;
        }
    }
    CheckMP = false;
    CheckEdMP = false;
    FMarker.hasSaved = false;
    FMarker.visible = false;
    restoreMapType();
    changed();
}

} // namespace webmap
