#include "webmap/ui/web_map_view.h"

#include "webmap/ui/web_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace webmap;

// The page's files are built into the program (a static library's resources
// are registered by hand).
static void initPageResources() { Q_INIT_RESOURCE(webmap_page); }

namespace webmap_ui {

namespace {

QJsonArray pathJson(const std::vector<LatLon>& path)
{
    QJsonArray a;
    for (const LatLon& v : path)
        a.append(QJsonArray{v.lat, v.lon});
    return a;
}

QJsonObject markerJson(const TMarker& m)
{
    return QJsonObject{
        {QStringLiteral("lat"), m.Latitude}, {QStringLiteral("lon"), m.Longitude},
        {QStringLiteral("icon"), m.Icon}, {QStringLiteral("accepted"), isAcceptedIcon(m.Icon)},
        {QStringLiteral("size"), m.IconWidth}, {QStringLiteral("draggable"), m.Draggable},
        {QStringLiteral("visible"), m.Visible}, {QStringLiteral("clickable"), m.Clickable},
        {QStringLiteral("label"), !m.MapLabel.Text.isEmpty() ? m.MapLabel.Text : m.Text},
        {QStringLiteral("fontColour"), qint64(m.MapLabel.FontColor)}, {QStringLiteral("labelColour"), qint64(m.MapLabel.Color)},
        {QStringLiteral("borderColour"), qint64(m.MapLabel.BorderColor)}, {QStringLiteral("fontSize"), m.MapLabel.FontSize},
    };
}

QJsonObject lineJson(const TPolylineItem& l)
{
    return QJsonObject{
        {QStringLiteral("path"), pathJson(l.Path)}, {QStringLiteral("colour"), qint64(l.Color)},
        {QStringLiteral("width"), l.Width}, {QStringLiteral("opacity"), l.Opacity}, {QStringLiteral("clickable"), l.Clickable},
    };
}

QJsonObject polyJson(const TPolygonItem& g)
{
    return QJsonObject{
        {QStringLiteral("circle"), g.PolygonType == TPolygonType::ptCircle}, {QStringLiteral("path"), pathJson(g.Path)},
        {QStringLiteral("lat"), g.Center.lat}, {QStringLiteral("lon"), g.Center.lon}, {QStringLiteral("radius"), g.Radius},
        {QStringLiteral("border"), qint64(g.BorderColor)}, {QStringLiteral("borderOpacity"), g.BorderOpacity},
        {QStringLiteral("borderWidth"), g.BorderWidth}, {QStringLiteral("fill"), qint64(g.BackgroundColor)},
        {QStringLiteral("fillOpacity"), g.BackgroundOpacity}, {QStringLiteral("clickable"), g.Clickable},
    };
}

int kindOf(MapTypeId type) { return type == MapTypeId::mtDefault || type == MapTypeId::mtTerrain ? 0 : 1; }

const QHash<QString, MapEventKind>& eventKinds()
{
    static const QHash<QString, MapEventKind> kinds{
        {QStringLiteral("MapClick"), MapEventKind::MapClick}, {QStringLiteral("MapDblClick"), MapEventKind::MapDblClick},
        {QStringLiteral("MapMouseMove"), MapEventKind::MapMouseMove}, {QStringLiteral("MapMouseEnter"), MapEventKind::MapMouseEnter},
        {QStringLiteral("MapMouseExit"), MapEventKind::MapMouseExit}, {QStringLiteral("MapMoveStart"), MapEventKind::MapMoveStart},
        {QStringLiteral("MarkerClick"), MapEventKind::MarkerClick}, {QStringLiteral("MarkerDblClick"), MapEventKind::MarkerDblClick},
        {QStringLiteral("MarkerDragStart"), MapEventKind::MarkerDragStart}, {QStringLiteral("MarkerDrag"), MapEventKind::MarkerDrag},
        {QStringLiteral("MarkerDragEnd"), MapEventKind::MarkerDragEnd}, {QStringLiteral("PolygonClick"), MapEventKind::PolygonClick},
        {QStringLiteral("PolylineClick"), MapEventKind::PolylineClick}, {QStringLiteral("KeyEnter"), MapEventKind::KeyEnter},
        {QStringLiteral("KeyEscape"), MapEventKind::KeyEscape},
    };
    return kinds;
}

} // namespace

// ---- the bridge

void TWebMapBridge::ready()
{
    view_.ready_ = true;
    view_.replay();
    Q_EMIT view_.pageLoaded(true);
}

void TWebMapBridge::applied(int seq)
{
    view_.appliedSeq_ = seq;
    if (view_.idle())
        Q_EMIT view_.pageIdle();
}

void TWebMapBridge::pageEvent(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isObject())
        view_.fromPage(doc.object());
}

void TWebMapBridge::requestTile(int kind, int z, int x, int y, int id)
{
    QPointer<TWebMapBridge> self(this);
    view_.tiles_->get(kind == 1 ? TileKind::Imagery : TileKind::Street, z, x, y, [self, id](const QByteArray& image) {
        if (!self)
            return;
        QString data;
        if (!image.isEmpty()) {
            const char* type = image.startsWith("\x89PNG") ? "image/png" : image.startsWith("\xff\xd8") ? "image/jpeg" : "image/webp";
            data = QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(image.toBase64());
        }
        Q_EMIT self->tileReady(id, data);
    });
}

// ---- the view

TWebMapView::TWebMapView(QWidget* parent, TileSource* tiles) : TMapView(parent), tiles_(tiles ? tiles : &TileSource::shared())
{
    setObjectName(QStringLiteral("WebGMaps1"));
    setMinimumSize(200, 150);
    initPageResources();
    prepareWebEngine();
    engine_ = new QWebEngineView(this);
    engine_->setObjectName(QStringLiteral("WebGMapsEngine"));
    engine_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* s = engine_->settings();
    // the page loads its own files only; tiles come over the channel
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("bridge"), &bridge_);
    engine_->page()->setWebChannel(channel_);
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("WebGMapsStatus"));
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setAutoFillBackground(true);
    statusLine_->setContentsMargins(6, 2, 6, 2);
    statusLine_->hide();
    connect(tiles_, &TileSource::stateChanged, this, &TWebMapView::updateStatus);
    connect(engine_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok) {
            engineStatus_ = QStringLiteral("Không mở được trang bản đồ");
            updateStatus();
            Q_EMIT pageLoaded(false);
        }
    });
    connect(engine_->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                // the page is made again from the map's objects, which stay here
                ready_ = false;
                engineStatus_ = QStringLiteral("Trình duyệt nhúng dừng bất thường; trang bản đồ được mở lại");
                updateStatus();
                QTimer::singleShot(500, this, [this] { engine_->load(QUrl(QStringLiteral("qrc:/webmap/map.html"))); });
            });
    engine_->load(QUrl(QStringLiteral("qrc:/webmap/map.html")));
}

TWebMapView::~TWebMapView()
{
    disconnect(tiles_, nullptr, this, nullptr);
    // the page goes before the channel and its bridge
    delete engine_;
    engine_ = nullptr;
}

void TWebMapView::resizeEvent(QResizeEvent*)
{
    engine_->setGeometry(rect());
    // as wide as its text: the tiles' attribution at the right stays in view
    const QSize hint = statusLine_->sizeHint();
    statusLine_->setGeometry(0, height() - hint.height(), std::min(width(), hint.width()), hint.height());
}

void TWebMapView::setStatusText(const QString& text)
{
    status_ = text;
    updateStatus();
}

QString TWebMapView::statusLineText() const { return statusLine_->text(); }

void TWebMapView::updateStatus()
{
    QStringList parts;
    for (const QString& p : {status_, engineStatus_, tiles_->statusText()})
        if (!p.isEmpty())
            parts << p;
    const QString text = parts.join(QStringLiteral(" — "));
    statusLine_->setText(text);
    statusLine_->setVisible(!text.isEmpty());
    resizeEvent(nullptr);
    statusLine_->raise();
}

void TWebMapView::setTileAddress(const QString& address)
{
    if (tiles_->address(TileKind::Street) != address.trimmed())
        tiles_->setAddress(TileKind::Street, address, tiles_->attribution(TileKind::Street));
    tilesCommand();
}

void TWebMapView::tilesCommand()
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("tiles")},
                     {QStringLiteral("addresses"), QJsonArray{!tiles_->address(TileKind::Street).isEmpty(), !tiles_->address(TileKind::Imagery).isEmpty()}},
                     {QStringLiteral("attributions"), QJsonArray{tiles_->attribution(TileKind::Street), tiles_->attribution(TileKind::Imagery)}},
                     {QStringLiteral("kind"), kindOf(mapType())}});
}

void TWebMapView::send(QJsonObject command)
{
    pending_.append(command);
    if (!ready_ || flushQueued_)
        return;
    flushQueued_ = true;
    // the calls of this turn of the event loop go together
    QTimer::singleShot(0, this, &TWebMapView::flush);
}

void TWebMapView::flush()
{
    flushQueued_ = false;
    if (!ready_ || pending_.isEmpty())
        return;
    const QString json = QString::fromUtf8(QJsonDocument(pending_).toJson(QJsonDocument::Compact));
    pending_ = QJsonArray();
    Q_EMIT bridge_.commands(++sentSeq_, json);
}

void TWebMapView::replay()
{
    // A new page: everything the map holds, in one batch.
    pending_ = QJsonArray();
    tilesCommand();
    pageView();
    // items not shown yet keep their places (null), so indexes stay the lists' own
    QJsonArray markers, lines, polys;
    for (const auto& m : Markers)
        markers.append(m->Shown ? QJsonValue(markerJson(*m)) : QJsonValue());
    for (const auto& l : Polylines)
        lines.append(l->Shown ? QJsonValue(lineJson(*l)) : QJsonValue());
    for (const auto& g : Polygons)
        polys.append(g->Shown ? QJsonValue(polyJson(*g)) : QJsonValue());
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("clear")}});
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("batch")}, {QStringLiteral("markers"), markers},
                     {QStringLiteral("lines"), lines}, {QStringLiteral("polys"), polys}, {QStringLiteral("at"), QJsonArray{0, 0, 0}}});
    engineStatus_.clear();
    updateStatus();
    flushQueued_ = true;
    QTimer::singleShot(0, this, &TWebMapView::flush);
}

// The page keeps its items in the order of the lists. An item not shown yet
// (the list grew without page calls) makes the page take the lists again.
void TWebMapView::pageShowMarker(int index, const TMarker& m)
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("marker")}, {QStringLiteral("i"), index}, {QStringLiteral("m"), markerJson(m)}});
}

void TWebMapView::pageShowPolyline(int index, const TPolylineItem& l)
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("line")}, {QStringLiteral("i"), index}, {QStringLiteral("l"), lineJson(l)}});
}

void TWebMapView::pageShowPolygon(int index, const TPolygonItem& g)
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("poly")}, {QStringLiteral("i"), index}, {QStringLiteral("g"), polyJson(g)}});
}

void TWebMapView::pageDeleteMarker(int index) { send({{QStringLiteral("op"), QStringLiteral("delMarker")}, {QStringLiteral("i"), index}}); }
void TWebMapView::pageDeletePolyline(int index) { send({{QStringLiteral("op"), QStringLiteral("delLine")}, {QStringLiteral("i"), index}}); }
void TWebMapView::pageDeletePolygon(int index) { send({{QStringLiteral("op"), QStringLiteral("delPoly")}, {QStringLiteral("i"), index}}); }

void TWebMapView::pageClear()
{
    // one list was emptied: the page takes what the others still hold
    if (!ready_)
        return;
    replay();
}

void TWebMapView::pageBatch(int firstMarker, int firstPolyline, int firstPolygon)
{
    QJsonArray markers, lines, polys;
    for (int i = firstMarker; i < Markers.Count(); ++i)
        markers.append(markerJson(*Markers[i]));
    for (int i = firstPolyline; i < Polylines.Count(); ++i)
        lines.append(lineJson(*Polylines[i]));
    for (int i = firstPolygon; i < Polygons.Count(); ++i)
        polys.append(polyJson(*Polygons[i]));
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("batch")}, {QStringLiteral("markers"), markers},
                     {QStringLiteral("lines"), lines}, {QStringLiteral("polys"), polys},
                     {QStringLiteral("at"), QJsonArray{firstMarker, firstPolyline, firstPolygon}}});
}

void TWebMapView::pageView()
{
    if (fromPage_)
        return;
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("view")}, {QStringLiteral("lat"), center().lat},
                     {QStringLiteral("lon"), center().lon}, {QStringLiteral("zoom"), zoom()}, {QStringLiteral("kind"), kindOf(mapType())}});
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("info")}, {QStringLiteral("open"), InfoWindowOpen},
                     {QStringLiteral("title"), InfoWindowTitle}, {QStringLiteral("lat"), InfoWindowPosition.lat},
                     {QStringLiteral("lon"), InfoWindowPosition.lon}});
}

void TWebMapView::fromPage(const QJsonObject& o)
{
    const QString k = o.value(QStringLiteral("k")).toString();
    if (k == QLatin1String("view")) {
        // the user moved or zoomed the map on the page: the map follows without echo
        const int before = zoom();
        fromPage_ = true;
        MapPanTo(o.value(QStringLiteral("lat")).toDouble(), o.value(QStringLiteral("lon")).toDouble());
        setZoom(o.value(QStringLiteral("zoom")).toInt(zoom()));
        fromPage_ = false;
        if (o.value(QStringLiteral("quiet")).toBool())
            return;
        MapEvent e;
        if (zoom() != before) {
            e.kind = MapEventKind::MapZoomChange;
            e.level = zoom();
            post(e);
        }
        e = MapEvent();
        e.kind = MapEventKind::MapMoveEnd;
        e.lat = center().lat;
        e.lon = center().lon;
        post(e);
        return;
    }
    if (k == QLatin1String("kind")) {
        fromPage_ = true;
        setMapType(o.value(QStringLiteral("kind")).toInt() == 1 ? MapTypeId::mtSatellite : MapTypeId::mtDefault);
        fromPage_ = false;
        MapEvent e;
        e.kind = MapEventKind::MapTypeChange;
        e.mapType = mapType();
        post(e);
        return;
    }
    const auto kind = eventKinds().constFind(k);
    if (kind == eventKinds().constEnd())
        return;
    MapEvent e;
    e.kind = *kind;
    e.lat = o.value(QStringLiteral("lat")).toDouble();
    e.lon = o.value(QStringLiteral("lon")).toDouble();
    e.x = o.value(QStringLiteral("x")).toInt();
    e.y = o.value(QStringLiteral("y")).toInt();
    const int b = o.value(QStringLiteral("b")).toInt();
    e.button = b == 1 ? MapButton::Right : b == 2 ? MapButton::Middle : MapButton::Left;
    e.index = o.value(QStringLiteral("i")).toInt(-1);
    const bool markerEvent = e.kind >= MapEventKind::MarkerClick && e.kind <= MapEventKind::MarkerInfoWindowCloseClick;
    if (markerEvent) {
        TMarker* m = Markers[e.index];
        if (!m)
            return;
        e.title = m->Title;
        if (e.kind == MapEventKind::MarkerDrag || e.kind == MapEventKind::MarkerDragEnd) {
            m->Latitude = e.lat;
            m->Longitude = e.lon;
        } else {
            e.lat = m->Latitude;
            e.lon = m->Longitude;
        }
    }
    if (e.kind == MapEventKind::MapClick && InfoWindowOpen) {
        InfoWindowOpen = false;
        pageView();
    }
    post(e);
}

} // namespace webmap_ui
