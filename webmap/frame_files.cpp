// The page's files and the map-side builders of the frame.

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "webmap/cad_mirror.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"
#include "datum/exchange/exchange.h"

#include <QFileInfo>

namespace webmap {

TPolylineItem* TFrameGoogleMaps::CreatePolyLineHouse(Colour colour, int width)
{
    TPolylineItem* p = map.Polylines.Add();
    p->Clickable = true;
    p->Color = colour;
    p->Width = width;
    p->HoverColor = ColorHover(Setup.ColorLine);
    p->Opacity = 255;
    PolylineItem = p;
    return p;
}

void TFrameGoogleMaps::AddPline(double B, double L)
{
    if (TPolylineItem* p = currentLine())
        p->Path.push_back({B, L});
}

void TFrameGoogleMaps::AddPlygon(double B, double L)
{
    if (TPolygonItem* p = currentPolygon())
        p->Path.push_back({B, L});
}

void TFrameGoogleMaps::ArcToPlyline(Colour colour, int width, double X, double Y, double R, double start,
                                    double swept)
{
    CreatePolyLineHouse(colour, width);
    for (const auto& [x, y] : ArcPoints(X, Y, R, start, swept)) {
        double B = 0, L = 0;
        XYtoBL(settings, x, y, B, L);
        AddPline(B, L);
    }
    map.CreateMapPolyline(PolylineItem);
}

TMarker* TFrameGoogleMaps::MarkerAndPanto(const QString& text, const QString& icon, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = text;
    m->Icon = icon;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.Color = ColorNen;
    m->MapLabel.FontColor = ColorText;
    map.CreateMapMarker(m);
    map.MapPanTo(lat, lon);
    return m;
}

MarkerListResult TFrameGoogleMaps::LoadCSVMarkers(const QString& fileName, platform::GridModel* list)
{
    MarkerListResult r = ReadMarkerList(map, fileName, list);
    if (const TMarker* first = map.Markers[0]) {
        ELatitude = platform::formatGeneral(first->Latitude);
        ELongitude = platform::formatGeneral(first->Longitude);
        map.MapPanTo(first->Latitude, first->Longitude);
    }
    return r;
}

MapDocumentSettings TFrameGoogleMaps::documentSettings() const
{
    MapDocumentSettings s;
    s.IDHetoado = settings.kind;
    s.IDTinhthanh = IDTinhthanh;
    s.Kinhtuyentrucdo = settings.meridianDegrees;
    s.Kinhtuyentrucphut = settings.meridianMinutes;
    s.IDMuichieu = settings.zone;
    s.IDThamso = settings.set == datum::Vn2000Set::QD05_2007 ? 0 : 1;
    return s;
}

void TFrameGoogleMaps::applyDocumentSettings(const MapDocumentSettings& s)
{
    settings.kind = s.IDHetoado;
    IDTinhthanh = s.IDTinhthanh;
    settings.meridianDegrees = s.Kinhtuyentrucdo;
    settings.meridianMinutes = s.Kinhtuyentrucphut;
    settings.zone = s.IDMuichieu;
    settings.set = s.IDThamso == 0 ? datum::Vn2000Set::QD05_2007 : datum::Vn2000Set::GeoTools;
    ShowHead();
    changed();
}

bool TFrameGoogleMaps::Open(const QString& fileName, QString* error)
{
    FileName = fileName;
    try {
        Doctoado(GridNhapTF, fileName);
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        changed();
        return false;
    }
    MapDocumentSettings s = documentSettings();
    LoadIni(DocumentIniName(fileName), s);
    applyDocumentSettings(s);
    GridNhapTF.setModified(false);
    return true;
}

bool TFrameGoogleMaps::SaveAS(const QString& fileName, QString* error)
{
    if (QFileInfo::exists(fileName) &&
        platform::askQuestion(QStringLiteral("Ghi tệp"),
                              QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(fileName),
                              platform::DialogButtons::YesNoCancel) != platform::DialogAnswer::Yes)
        return false;
    try {
        Ghitoado(GridNhapTF, fileName);
        SaveIni(DocumentIniName(fileName), documentSettings());
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        return false;
    }
    FileName = fileName;
    GridNhapTF.setModified(false);
    return true;
}

bool TFrameGoogleMaps::Save(QString* error)
{
    if (FileName.isEmpty())
        return false;
    try {
        Ghitoado(GridNhapTF, FileName);
        SaveIni(DocumentIniName(FileName), documentSettings());
    } catch (const platform::Failure& e) {
        if (error)
            *error = e.message();
        return false;
    }
    GridNhapTF.setModified(false);
    return true;
}

} // namespace webmap

namespace webmap {

void TFrameGoogleMaps::Newfile()
{
    FileName.clear();
    for (int r = 1; r < GridNhapTF.rowCount(); ++r)
        for (int c = 0; c < GridNhapTF.columnCount(); ++c) {
            GridNhapTF.removeCheckBox(c, r);
            GridNhapTF.setCell(c, r, QString());
        }
    GridNhapTF.setRowCount(3);
    for (int r = 1; r < 3; ++r)
        addGridRow(r);
    GridNhapTF.setModified(false);
    changed();
}

QString TFrameGoogleMaps::ExportFileName(const QString& chosen, const QString& ext)
{
    const qsizetype slash = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\'));
    const qsizetype dot = chosen.lastIndexOf(u'.');
    const QString base = dot > slash + 1 ? chosen.left(dot) : chosen;
    return base + ext;
}

void TFrameGoogleMaps::DeleteSelectedMarker()
{
    MmEvents << QStringLiteral("DeleteMarker , ID :") + QString::number(DeleteMarker);
    if (DeleteMarker != -1 && DeleteMarker < map.Markers.Count())
        map.DeleteMapMarker(DeleteMarker);
    changed();
}

namespace {

std::vector<datum::exchange::TExchangeRow> markerRows(const WebMap& map)
{
    std::vector<datum::exchange::TExchangeRow> rows;
    for (const auto& m : map.Markers) {
        datum::exchange::TExchangeRow r;
        r.name = !m->MapLabel.Text.isEmpty() ? m->MapLabel.Text : m->Title;
        r.B = m->Latitude;
        r.L = m->Longitude;
        rows.push_back(r);
    }
    return rows;
}

QString shapesLeftOut(const WebMap& map)
{
    if (!map.Polylines.Count() && !map.Polygons.Count())
        return {};
    return QStringLiteral("Các đường và đa giác trên bản đồ không được ghi vào tệp này; chỉ các điểm được ghi.");
}

} // namespace

bool TFrameGoogleMaps::SaveFileKML(const QString& fileName, QString* message)
{
    const auto rows = markerRows(map);
    if (rows.empty()) {
        if (message)
            *message = QStringLiteral("Trên bản đồ không có điểm nào để xuất.");
        return false;
    }
    try {
        datum::exchange::SaveKML(fileName, rows, {});
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    if (message)
        *message = shapesLeftOut(map);
    return true;
}

bool TFrameGoogleMaps::SaveFileGPX(const QString& fileName, QString* message)
{
    const auto rows = markerRows(map);
    if (rows.empty()) {
        if (message)
            *message = QStringLiteral("Trên bản đồ không có điểm nào để xuất.");
        return false;
    }
    try {
        datum::exchange::SaveGPX1(fileName, 1, rows, {});
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    if (message)
        *message = shapesLeftOut(map);
    return true;
}

bool TFrameGoogleMaps::OpenKML(const QString& fileName, bool withIcons, QString* message)
{
    datum::exchange::TExchangeRead read;
    try {
        read = fileName.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive) ? datum::exchange::LoadfileGPX(fileName)
                                                                              : datum::exchange::LoadfileKML(fileName);
    } catch (const platform::Failure& e) {
        if (message)
            *message = e.message();
        return false;
    }
    using datum::exchange::TGroupKind;
    std::vector<TMarker> markers;
    std::vector<TPolylineItem> lines;
    std::vector<TPolygonItem> polygons;
    for (const auto& g : read.ListLine1) {
        const size_t n = std::min(g.B.size(), g.L.size());
        if (n == 0)
            continue;
        if (n == 1 || g.kind == TGroupKind::Point || g.kind == TGroupKind::Waypoint) {
            for (size_t i = 0; i < n; ++i) {
                TMarker m;
                m.Title = m.MapLabel.Text = g.Ten;
                m.Latitude = g.B[i];
                m.Longitude = g.L[i];
                m.Icon = withIcons ? CurrentSymbol : QStringLiteral("PSpace.png");
                m.MapLabel.Color = ColorNen;
                m.MapLabel.FontColor = ColorText;
                markers.push_back(m);
            }
        } else if (g.kind == TGroupKind::Ring) {
            TPolygonItem p;
            for (size_t i = 0; i < n; ++i)
                p.Path.push_back({g.B[i], g.L[i]});
            if (p.Path.size() > 1 && p.Path.back() == p.Path.front())
                p.Path.pop_back();
            p.BorderColor = FPolygon.ColorBorder;
            p.BackgroundColor = FPolygon.ColorBackground;
            polygons.push_back(p);
        } else {
            TPolylineItem p;
            for (size_t i = 0; i < n; ++i)
                p.Path.push_back({g.B[i], g.L[i]});
            p.Color = FPolyline.ColorBorder;
            p.Width = FPolyline.SEWidth;
            lines.push_back(p);
        }
    }
    LatLon first{};
    const bool any = !markers.empty() || !lines.empty() || !polygons.empty();
    if (!markers.empty())
        first = {markers.front().Latitude, markers.front().Longitude};
    else if (!lines.empty())
        first = lines.front().Path.front();
    else if (!polygons.empty())
        first = polygons.front().Path.front();
    map.CreateBatch(std::move(markers), std::move(lines), std::move(polygons));
    if (any)
        map.MapPanTo(first.lat, first.lon);
    if (message)
        *message = read.problems.join(u'\n');
    changed();
    return true;
}

} // namespace webmap
