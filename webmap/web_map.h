#pragma once
// The map behind the web map page, as the page's code sees it: three
// collections of items (markers, polylines, polygons) known by their index,
// the map's options, the page operations that show, change and delete items,
// and the map's events.
//
// Positions are WGS-84 latitude and longitude in decimal degrees. Colours are
// program colours: red in the low byte, blue in the high byte.
//
// Items live in the collections; a caller keeps a pointer to an item and asks
// for its index when it needs one. A new item is appended, so rebuilding an
// item (delete, then add) moves it to the end.
//
// Events reach the handler one at a time, in the order they arrived: an event
// posted while the handler runs waits until the handler has returned. The
// click machine relies on this: the mouse move after a click sees the flags
// that the click left.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace webmap {

using Colour = uint32_t;

struct LatLon {
    double lat = 0.0;
    double lon = 0.0;
    friend bool operator==(const LatLon&, const LatLon&) = default;
};

enum class MapButton { Left, Right, Middle };
enum class MapTypeId { mtDefault, mtSatellite, mtHybrid, mtTerrain };

struct TMapLabel {
    QString Text;
    Colour FontColor = 0xFFFFFF;
    int FontSize = 12;
    Colour Color = 0;
    Colour BorderColor = 0;
    int Margin = 0;
    int OffsetTop = 0;
    int OffsetLeft = 0;
};

struct TMarker {
    QString Title;
    double Latitude = 0.0;
    double Longitude = 0.0;
    // A packaged icon name ("PGpsBlack.png") or an https address; anything else shows no icon.
    QString Icon;
    int IconWidth = 0, IconHeight = 0, IconZoomWidth = 0, IconZoomHeight = 0;
    Colour IconColor = 0;  // 0: the icon's own colours
    bool Draggable = false;
    bool Visible = true;
    bool Clickable = true;
    bool Flat = false;
    bool DropAnimation = false;
    int Zindex = 0;
    QString Text;
    TMapLabel MapLabel;
    bool Shown = false;  // created on the page

    void setIconSize(int size) { IconWidth = IconHeight = IconZoomWidth = IconZoomHeight = size; }
};

struct TPolylineItem {
    std::vector<LatLon> Path;
    Colour Color = 0;
    int Width = 1;
    int Opacity = 255;
    Colour HoverColor = 0;
    bool Clickable = true;
    bool Shown = false;
};

enum class TPolygonType { ptPath, ptCircle };

struct TPolygonItem {
    TPolygonType PolygonType = TPolygonType::ptPath;
    std::vector<LatLon> Path;
    LatLon Center;
    double Radius = 0.0;  // metres, circles only
    Colour BorderColor = 0;
    int BorderOpacity = 255;
    int BorderWidth = 1;
    Colour BackgroundColor = 0;
    int BackgroundOpacity = 128;
    Colour HoverBorderColor = 0;
    Colour HoverBackgroundColor = 0;
    bool Clickable = true;
    bool Shown = false;
};

// An ordered collection of items owned by the map.
template <typename T>
class Collection {
public:
    int Count() const { return int(items_.size()); }
    T* operator[](int index) const { return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr; }
    T* Add()
    {
        items_.push_back(std::make_unique<T>());
        return items_.back().get();
    }
    // Appends an item made elsewhere, and owns it.
    T* Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // The index of `item`, -1 when it is not in the collection (or null). The
    // search starts at the newest item, the one callers ask for most.
    int IndexOf(const T* item) const
    {
        if (!item)
            return -1;
        for (size_t i = items_.size(); i-- > 0;)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    bool Contains(const T* item) const { return item && IndexOf(item) >= 0; }
    void Delete(int index)
    {
        if (index >= 0 && index < Count())
            items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// Options of the map. Those the page cannot offer (the photo layer, the pan
// and overview controls) are kept and ignored.
struct TMapOptions {
    MapTypeId MapType = MapTypeId::mtHybrid;
    bool ShowBicycling = false;
    bool ShowPanoramio = false;
    bool ShowTraffic = false;
    bool Draggable = true;
    bool DisableControls = false;
    bool DisableDoubleClickZoom = false;
    bool ScrollWheel = true;
    bool EnableKeyboard = true;
    int Language = 51;  // Vietnamese
    double DefaultLatitude = 21.0285;
    double DefaultLongitude = 105.8048;
    bool PanControl = true;
    bool OverviewMapControl = false;
    bool ScaleControl = true;
    bool ZoomControl = true;
    bool MapTypeControl = true;
    bool StreetViewVisible = false;
};

enum class MapEventKind {
    MapClick, MapDblClick, MapMouseMove, MapMouseEnter, MapMouseExit,
    MapMove, MapMoveStart, MapMoveEnd, MapIdle,
    DownloadStart, DownloadProgress, DownloadFinish,
    MapZoomChange, MapTypeChange,
    MarkerClick, MarkerDblClick, MarkerDragStart, MarkerDrag, MarkerDragEnd,
    MarkerMouseDown, MarkerMouseUp, MarkerMouseEnter, MarkerMouseExit, MarkerInfoWindowCloseClick,
    PolygonClick, PolylineClick,
    // A key pressed in the prompt window (the page forwards Enter and Esc).
    KeyEnter, KeyEscape,
};

struct MapEvent {
    MapEventKind kind = MapEventKind::MapIdle;
    double lat = 0.0, lon = 0.0;
    int x = 0, y = 0;                       // pixels inside the map
    MapButton button = MapButton::Left;
    int index = -1;                         // marker, polygon or polyline
    QString title;                          // marker events
    int level = 0;                          // zoom change
    int maximum = 0, progress = 0;          // download progress
    MapTypeId mapType = MapTypeId::mtDefault;
};

class WebMap {
public:
    virtual ~WebMap() = default;

    Collection<TMarker> Markers;
    Collection<TPolylineItem> Polylines;
    Collection<TPolygonItem> Polygons;
    TMapOptions MapOptions;
    // The info window of the marker clicked last: its title, shown as text, and position.
    QString InfoWindowTitle;
    LatLon InfoWindowPosition;
    bool InfoWindowOpen = false;

    // ---- Page operations: the item is shown (again) with its current properties.
    void CreateMapMarker(TMarker* m);
    void CreateMapPolyline(TPolylineItem* p);
    void CreateMapPolygon(TPolygonItem* p);
    // Shows `m` again with its current properties; it keeps its place in the
    // list, so a caller holding it still holds the listed marker.
    void UpdateMapMarker(TMarker* m);
    // Deletes the item at `index` from the page and the collection; false for no such item.
    bool DeleteMapMarker(int index);
    bool DeleteMapPolyline(int index);
    bool DeleteMapPolygon(int index);
    // Empties the page and the collections.
    void DeleteAllMapMarker();
    void DeleteAllMapPolyline();
    void DeleteAllMapPolygon();
    void DeleteAllMapCluster() {}
    // Appends many items and shows them with one page call.
    void CreateBatch(std::vector<TMarker> markers, std::vector<TPolylineItem> polylines,
                     std::vector<TPolygonItem> polygons);
    // The same with markers made one by one: each is taken as it is, not
    // copied beside the list of many.
    void CreateMadeBatch(std::vector<std::unique_ptr<TMarker>> markers, std::vector<TPolylineItem> polylines = {},
                         std::vector<TPolygonItem> polygons = {});
    // Opens the info window of marker `index` with its title (as text) and position.
    void OpenMarkerInfoWindow(int index);

    void MapPanTo(double lat, double lon);
    LatLon center() const { return center_; }
    int zoom() const { return zoom_; }
    void setZoom(int level);
    MapTypeId mapType() const { return MapOptions.MapType; }
    void setMapType(MapTypeId type);
    // The map's size in pixels.
    virtual int width() const { return 1000; }
    virtual int height() const { return 600; }
    // Screen position of a map position (pixels inside the map, Web Mercator at the
    // current zoom and centre); false when it lies outside the map.
    virtual bool LatLonToScreen(double lat, double lon, int& x, int& y) const;
    LatLon ScreenToLatLon(int x, int y) const;

    // ---- Events.
    using EventHandler = std::function<void(const MapEvent&)>;
    void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }
    // Queues `e` and, unless an event is being handled, handles the queue in order.
    void post(const MapEvent& e);

protected:
    // What the page does; the stand-in records, the view draws.
    virtual void pageShowMarker(int /*index*/, const TMarker&) {}
    virtual void pageShowPolyline(int /*index*/, const TPolylineItem&) {}
    virtual void pageShowPolygon(int /*index*/, const TPolygonItem&) {}
    virtual void pageDeleteMarker(int /*index*/) {}
    virtual void pageDeletePolyline(int /*index*/) {}
    virtual void pageDeletePolygon(int /*index*/) {}
    virtual void pageClear() {}
    virtual void pageBatch(int /*firstMarker*/, int /*firstPolyline*/, int /*firstPolygon*/) {}
    virtual void pageView() {}  // centre, zoom or map type changed

private:
    LatLon center_{21.0285, 105.8048};
    int zoom_ = 16;
    EventHandler handler_;
    std::deque<MapEvent> queue_;
    bool dispatching_ = false;
};

// Web Mercator world pixels (256-pixel tiles) of a position at `zoom`.
void mercatorPixels(double lat, double lon, int zoom, double& px, double& py);

// The icons that ship with the program: the 35 point symbols ("PGpsBlack.png"...),
// the empty picture "PSpace.png", the poles and the base point.
const QStringList& packagedIcons();
// Whether a marker may show `icon`: a packaged icon or an https address. Local
// files and other schemes from marker lists are not shown.
bool isAcceptedIcon(const QString& icon);

// The info window's text of a marker: its title and position, every part as
// plain text (a title "<b>x" shows those characters).
QString InfoWindowHtml(const QString& title, double lat, double lon);

// The headless stand-in that tests drive: it records each page call and offers
// scripted user actions that arrive as events.
class FakeWebMap : public WebMap {
public:
    QStringList pageLog;
    int batches = 0;

    void click(double lat, double lon, MapButton button = MapButton::Left);
    void move(double lat, double lon);
    void markerClick(int index, MapButton button = MapButton::Left);
    void polylineClick(int index, MapButton button = MapButton::Left);
    void polygonClick(int index, MapButton button = MapButton::Left);
    void drag(int index, double lat, double lon, MapEventKind phase = MapEventKind::MarkerDragEnd);
    void key(MapEventKind enterOrEscape);

protected:
    void pageShowMarker(int index, const TMarker&) override;
    void pageShowPolyline(int index, const TPolylineItem&) override;
    void pageShowPolygon(int index, const TPolygonItem&) override;
    void pageDeleteMarker(int index) override;
    void pageDeletePolyline(int index) override;
    void pageDeletePolygon(int index) override;
    void pageClear() override;
    void pageBatch(int firstMarker, int firstPolyline, int firstPolygon) override;
};

} // namespace webmap
