// The page's files and the map-side builders of the frame.

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "webmap/cad_mirror.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"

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
