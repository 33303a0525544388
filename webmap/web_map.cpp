/*
 * Keeps the collections of map items in step with what the page draws, converts between positions
 * and pixels, and feeds events to the handler. An operation on an item finds it by pointer or
 * index, changes the collection and calls a virtual page hook, so the same bookkeeping serves any
 * page implementation. Centre, zoom and map type are stored first and then announced through
 * pageView. Events go through one queue in post, which the scripted actions of FakeWebMap also
 * use, so they take the same path to the handler.
 */
#include "webmap/web_map.h"

#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace webmap {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// World pixels start at longitude -180 and grow east and south. At zoom 0 the world is 256 pixels
// wide, so latitude 0, longitude 0 gives (128, 128); each further zoom level doubles that.
// Longitude is not wrapped: 190 lands beyond the right edge of the world.
void mercatorPixels(double lat, double lon, int zoom, double& px, double& py)
{
    const double scale = 256.0 * std::pow(2.0, zoom);
    // At a pole the sine is 1 or -1 and the logarithm below would be infinite, so latitudes beyond
    // 85 degrees get the row of 85.
    const double s = std::sin(std::clamp(lat, -85.0, 85.0) * kPi / 180.0);
    px = (lon + 180.0) / 360.0 * scale;
    py = (0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi)) * scale;
}

// An item that is null or not in the collection is ignored. Shown is set before the hook runs, so
// the hook receives the marker with it already true.
void WebMap::CreateMapMarker(TMarker* m)
{
    const int i = Markers.IndexOf(m);
    if (i < 0)
        return;
    m->Shown = true;
    pageShowMarker(i, *m);
}

void WebMap::CreateMapPolyline(TPolylineItem* p)
{
    const int i = Polylines.IndexOf(p);
    if (i < 0)
        return;
    p->Shown = true;
    pageShowPolyline(i, *p);
}

void WebMap::CreateMapPolygon(TPolygonItem* p)
{
    const int i = Polygons.IndexOf(p);
    if (i < 0)
        return;
    p->Shown = true;
    pageShowPolygon(i, *p);
}

void WebMap::UpdateMapMarker(TMarker* m) { CreateMapMarker(m); }

bool WebMap::DeleteMapMarker(int index)
{
    if (!Markers[index])
        return false;
    // The page goes first, while the index still means this item on both sides. Delete then
    // destroys the marker, so pointers to it dangle, and later ones move down: after deleting 2,
    // the old 3 is 2.
    pageDeleteMarker(index);
    Markers.Delete(index);
    return true;
}

bool WebMap::DeleteMapPolyline(int index)
{
    if (!Polylines[index])
        return false;
    pageDeletePolyline(index);
    Polylines.Delete(index);
    return true;
}

bool WebMap::DeleteMapPolygon(int index)
{
    if (!Polygons[index])
        return false;
    pageDeletePolygon(index);
    Polygons.Delete(index);
    return true;
}

void WebMap::DeleteAllMapMarker()
{
    Markers.Clear();
    pageClear();
}

void WebMap::DeleteAllMapPolyline()
{
    Polylines.Clear();
    pageClear();
}

void WebMap::DeleteAllMapPolygon()
{
    Polygons.Clear();
    pageClear();
}

void WebMap::CreateBatch(std::vector<TMarker> markers, std::vector<TPolylineItem> polylines,
                         std::vector<TPolygonItem> polygons)
{
    std::vector<std::unique_ptr<TMarker>> made;
    made.reserve(markers.size());
    for (TMarker& m : markers)
        made.push_back(std::make_unique<TMarker>(std::move(m)));
    // Gives back the array of moved-from markers before the collection grows.
    markers = std::vector<TMarker>();
    CreateMadeBatch(std::move(made), std::move(polylines), std::move(polygons));
}

void WebMap::CreateMadeBatch(std::vector<std::unique_ptr<TMarker>> markers, std::vector<TPolylineItem> polylines,
                             std::vector<TPolygonItem> polygons)
{
    // The counts before appending are the indexes of the first new items: with 10 markers present
    // and 3 added, the page gets 10 and draws 10 to 12.
    const int m0 = Markers.Count(), l0 = Polylines.Count(), g0 = Polygons.Count();
    for (std::unique_ptr<TMarker>& m : markers) {
        // The pointers must not be null.
        m->Shown = true;
        Markers.Add(std::move(m));
    }
    for (TPolylineItem& p : polylines) {
        p.Shown = true;
        *Polylines.Add() = std::move(p);
    }
    for (TPolygonItem& p : polygons) {
        p.Shown = true;
        *Polygons.Add() = std::move(p);
    }
    pageBatch(m0, l0, g0);
}

// Title and position are copied, so the window does not depend on the marker living on. An unknown
// index leaves the current window as it is.
void WebMap::OpenMarkerInfoWindow(int index)
{
    if (const TMarker* m = Markers[index]) {
        InfoWindowTitle = m->Title;
        InfoWindowPosition = {m->Latitude, m->Longitude};
        InfoWindowOpen = true;
        pageView();
    }
}

void WebMap::MapPanTo(double lat, double lon)
{
    center_ = {lat, lon};
    pageView();
}

void WebMap::setZoom(int level)
{
    // A level outside 1 to 19 is brought to the nearest end, so 25 becomes 19.
    zoom_ = std::clamp(level, 1, 19);
    pageView();
}

void WebMap::setMapType(MapTypeId type)
{
    MapOptions.MapType = type;
    pageView();
}

bool WebMap::LatLonToScreen(double lat, double lon, int& x, int& y) const
{
    double px, py, cx, cy;
    mercatorPixels(lat, lon, zoom_, px, py);
    mercatorPixels(center_.lat, center_.lon, zoom_, cx, cy);
    // The centre of the map sits in the middle of the widget: on a 1000 by 600 map it comes out at
    // (500, 300).
    const double sx = px - cx + width() / 2.0, sy = py - cy + height() / 2.0;
    // NaN would pass the range comparisons, hence the finite test before rounding. On false, x and
    // y keep the caller's values; the right and bottom edges count as inside.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx < 0 || sy < 0 || sx > width() || sy > height())
        return false;
    x = int(std::lround(sx));
    y = int(std::lround(sy));
    return true;
}

// Inverts mercatorPixels: n runs from pi at the top of the world through 0 at the equator to -pi
// at the bottom, and atan(sinh(n)) turns it back into a latitude.
LatLon WebMap::ScreenToLatLon(int x, int y) const
{
    double cx, cy;
    mercatorPixels(center_.lat, center_.lon, zoom_, cx, cy);
    const double scale = 256.0 * std::pow(2.0, zoom_);
    const double px = cx + x - width() / 2.0, py = cy + y - height() / 2.0;
    const double lon = px / scale * 360.0 - 180.0;
    const double n = kPi - 2.0 * kPi * py / scale;
    const double lat = 180.0 / kPi * std::atan(std::sinh(n));
    return {lat, lon};
}

void WebMap::post(const MapEvent& e)
{
    queue_.push_back(e);
    // A post from inside the handler only queues; the loop of the outer call delivers it once the
    // handler returns.
    if (dispatching_)
        return;
    dispatching_ = true;
    while (!queue_.empty()) {
        // Copied and removed before the call, so the handler can post more without disturbing the
        // event it is reading. With no handler set, events are dropped.
        const MapEvent next = queue_.front();
        queue_.pop_front();
        if (handler_)
            handler_(next);
    }
    dispatching_ = false;
}

const QStringList& packagedIcons()
{
    static const QStringList icons = [] {
        QStringList list;
        // Seven families in five colours make the 35 point symbols; a name joins the two, as in
        // "PGps" + "Red" + ".png".
        for (const char* family : {"P", "PDcc2", "PGpmb", "PGps", "PDc", "PBm", "PDt"})
            for (const char* colour : {"Black", "Blue", "Green", "Purple", "Red"})
                list << QString::fromLatin1(family) + QString::fromLatin1(colour) + QStringLiteral(".png");
        list << QStringLiteral("PSpace.png") << QStringLiteral("Nton.png") << QStringLiteral("CD220.png")
             << QStringLiteral("CDT.png") << QStringLiteral("CDCT.png") << QStringLiteral("pink-circle.png");
        return list;
    }();
    return icons;
}

bool isAcceptedIcon(const QString& icon)
{
    return packagedIcons().contains(icon) || icon.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString InfoWindowHtml(const QString& title, double lat, double lon)
{
    // Only the title can carry markup characters, so it alone is escaped; the coordinates are
    // formatted numbers.
    return QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("<br />Lat : ") + platform::formatShortest(lat) +
           QStringLiteral("<br />Lon : ") + platform::formatShortest(lon) + QStringLiteral("</b><br />");
}

// ---- the stand-in

void FakeWebMap::click(double lat, double lon, MapButton button)
{
    MapEvent e;
    e.kind = MapEventKind::MapClick;
    e.lat = lat;
    e.lon = lon;
    // For a position outside the map the pixels stay 0, 0 and the event is still posted.
    LatLonToScreen(lat, lon, e.x, e.y);
    e.button = button;
    post(e);
}

void FakeWebMap::move(double lat, double lon)
{
    MapEvent e;
    e.kind = MapEventKind::MapMouseMove;
    e.lat = lat;
    e.lon = lon;
    LatLonToScreen(lat, lon, e.x, e.y);
    post(e);
}

void FakeWebMap::markerClick(int index, MapButton button)
{
    MapEvent e;
    e.kind = MapEventKind::MarkerClick;
    e.index = index;
    e.button = button;
    // An index with no marker still posts the click, with an empty title and position 0, 0.
    if (const TMarker* m = Markers[index]) {
        e.title = m->Title;
        e.lat = m->Latitude;
        e.lon = m->Longitude;
    }
    post(e);
}

void FakeWebMap::polylineClick(int index, MapButton button)
{
    MapEvent e;
    e.kind = MapEventKind::PolylineClick;
    e.index = index;
    e.button = button;
    post(e);
}

void FakeWebMap::polygonClick(int index, MapButton button)
{
    MapEvent e;
    e.kind = MapEventKind::PolygonClick;
    e.index = index;
    e.button = button;
    post(e);
}

// Only reports the drag: the marker's own latitude and longitude stay unchanged, and the handler
// gets the new position from the event.
void FakeWebMap::drag(int index, double lat, double lon, MapEventKind phase)
{
    MapEvent e;
    e.kind = phase;
    e.index = index;
    e.lat = lat;
    e.lon = lon;
    if (const TMarker* m = Markers[index])
        e.title = m->Title;
    post(e);
}

void FakeWebMap::key(MapEventKind enterOrEscape)
{
    MapEvent e;
    e.kind = enterOrEscape;
    post(e);
}

void FakeWebMap::pageShowMarker(int index, const TMarker&) { pageLog << QStringLiteral("marker %1").arg(index); }
void FakeWebMap::pageShowPolyline(int index, const TPolylineItem& p)
{
    // The number in brackets is the count of path points, so "polyline 2 (5)" is item 2 with five
    // points.
    pageLog << QStringLiteral("polyline %1 (%2)").arg(index).arg(p.Path.size());
}
void FakeWebMap::pageShowPolygon(int index, const TPolygonItem& p)
{
    pageLog << QStringLiteral("polygon %1 (%2)").arg(index).arg(p.Path.size());
}
void FakeWebMap::pageDeleteMarker(int index) { pageLog << QStringLiteral("delete marker %1").arg(index); }
void FakeWebMap::pageDeletePolyline(int index) { pageLog << QStringLiteral("delete polyline %1").arg(index); }
void FakeWebMap::pageDeletePolygon(int index) { pageLog << QStringLiteral("delete polygon %1").arg(index); }
void FakeWebMap::pageClear() { pageLog << QStringLiteral("clear"); }
// Batches are counted and leave no line in pageLog.
void FakeWebMap::pageBatch(int, int, int) { ++batches; }

} // namespace webmap
