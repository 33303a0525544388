/*
 * Shows the map as a page in an embedded browser and keeps it in step with the object lists held
 * on this side. Changes are written as JSON commands, gathered in a queue and sent together as one
 * numbered text through the bridge object; the page calls the bridge back when it is ready, has
 * applied a text, needs a tile or has a user event. Nothing is sent before the page reports ready,
 * and then the whole state is replayed, which also restores the page after its process has
 * crashed. Moves that began on the page update the map under a flag that stops them from being
 * sent back.
 */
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

#include <charconv>
#include <cmath>

using namespace webmap;

// The page's files are built into the program (a static library's resources
// are registered by hand).
static void initPageResources() { Q_INIT_RESOURCE(webmap_page); }

namespace webmap_ui {

namespace {

// The commands are written as JSON text directly: a batch of thousands of
// objects costs one pass over them, with no document tree in between.
void putNumber(QString& s, double v)
{
    // JSON has no NaN or infinity; writing one would make the whole batch unreadable, so null
    // stands in its place.
    if (!std::isfinite(v)) {
        s += QLatin1String("null");
        return;
    }
    // to_chars gives the shortest text that reads back as the same double, with a point whatever
    // the locale. That is at most 24 characters, so the buffer cannot run out.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s += QLatin1String(buf, int(r.ptr - buf));
}

void putNumber(QString& s, qint64 v)
{
    // The longest value, the smallest qint64, takes 20 characters.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s += QLatin1String(buf, int(r.ptr - buf));
}

// Without this overload an int argument would be ambiguous between double and qint64.
void putNumber(QString& s, int v) { putNumber(s, qint64(v)); }
void putBool(QString& s, bool v) { s += v ? QLatin1String("true") : QLatin1String("false"); }

void putString(QString& s, const QString& text)
{
    // Quotes, backslashes and control characters are escaped, as JSON demands. Everything else,
    // accented letters included, is copied as it is.
    static const char hex[] = "0123456789abcdef";
    s += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            s += QLatin1Char('\\');
            s += c;
        } else if (u < 0x20) {
            switch (u) {
            case u'\n': s += QLatin1String("\\n"); break;
            case u'\r': s += QLatin1String("\\r"); break;
            case u'\t': s += QLatin1String("\\t"); break;
            default:
                s += QLatin1String("\\u00");
                s += QLatin1Char(hex[u >> 4]);
                s += QLatin1Char(hex[u & 15]);
            }
        } else {
            s += c;
        }
    }
    s += QLatin1Char('"');
}

// "name": the key and its colon, after a comma unless it opens the object
void putKey(QString& s, const char* name)
{
    // One look at the last character is enough: an opening brace means no key has been written
    // yet. A text value that ends in a brace does not mislead it, since its closing quote comes
    // after. The name is not escaped, so it must be a plain literal.
    if (!s.endsWith(QLatin1Char('{')))
        s += QLatin1Char(',');
    s += QLatin1Char('"');
    s += QLatin1String(name);
    s += QLatin1String("\":");
}

// a path as one flat list: lat, lon, lat, lon, ...
void putPath(QString& s, const std::vector<LatLon>& path)
{
    // Points (21, 105.8) and (21.1, 105.9) become [21,105.8,21.1,105.9]; an empty path becomes [].
    s += QLatin1Char('[');
    for (size_t k = 0; k < path.size(); ++k) {
        if (k)
            s += QLatin1Char(',');
        putNumber(s, path[k].lat);
        s += QLatin1Char(',');
        putNumber(s, path[k].lon);
    }
    s += QLatin1Char(']');
}

// a marker as a list, the page's order: lat, lon, icon, flags, size, label,
// and with a label its colours and font size
void putMarker(QString& s, const TMarker& m)
{
    // The map label's own text goes before the marker's plain text.
    const QString& label = !m.MapLabel.Text.isEmpty() ? m.MapLabel.Text : m.Text;
    // One bit each: an accepted icon that is visible and clickable but not draggable gives 1 + 4 +
    // 8 = 13.
    const int flags = (isAcceptedIcon(m.Icon) ? 1 : 0) | (m.Draggable ? 2 : 0) | (m.Visible ? 4 : 0) | (m.Clickable ? 8 : 0);
    s += QLatin1Char('[');
    putNumber(s, m.Latitude), s += QLatin1Char(',');
    putNumber(s, m.Longitude), s += QLatin1Char(',');
    putString(s, m.Icon), s += QLatin1Char(',');
    putNumber(s, flags), s += QLatin1Char(',');
    putNumber(s, m.IconWidth), s += QLatin1Char(',');
    putString(s, label);
    // The list has 6 entries without a label and 10 with one, so a reader must look at the label
    // before going on to the rest.
    if (!label.isEmpty()) {
        s += QLatin1Char(','), putNumber(s, qint64(m.MapLabel.FontColor));
        s += QLatin1Char(','), putNumber(s, qint64(m.MapLabel.Color));
        s += QLatin1Char(','), putNumber(s, qint64(m.MapLabel.BorderColor));
        s += QLatin1Char(','), putNumber(s, m.MapLabel.FontSize);
    }
    s += QLatin1Char(']');
}

void putLine(QString& s, const TPolylineItem& l)
{
    s += QLatin1Char('{');
    putKey(s, "path"), putPath(s, l.Path);
    putKey(s, "colour"), putNumber(s, qint64(l.Color));
    putKey(s, "width"), putNumber(s, l.Width);
    putKey(s, "opacity"), putNumber(s, l.Opacity);
    putKey(s, "clickable"), putBool(s, l.Clickable);
    s += QLatin1Char('}');
}

void putPoly(QString& s, const TPolygonItem& g)
{
    s += QLatin1Char('{');
    // Path, centre and radius are written for every shape; this flag says whether it is a circle.
    putKey(s, "circle"), putBool(s, g.PolygonType == TPolygonType::ptCircle);
    putKey(s, "path"), putPath(s, g.Path);
    putKey(s, "lat"), putNumber(s, g.Center.lat);
    putKey(s, "lon"), putNumber(s, g.Center.lon);
    putKey(s, "radius"), putNumber(s, g.Radius);
    putKey(s, "border"), putNumber(s, qint64(g.BorderColor));
    putKey(s, "borderOpacity"), putNumber(s, g.BorderOpacity);
    putKey(s, "borderWidth"), putNumber(s, g.BorderWidth);
    putKey(s, "fill"), putNumber(s, qint64(g.BackgroundColor));
    putKey(s, "fillOpacity"), putNumber(s, g.BackgroundOpacity);
    putKey(s, "clickable"), putBool(s, g.Clickable);
    s += QLatin1Char('}');
}

// {"op":"<op>" ... : a command opened with its name
QString command(const char* op)
{
    // The brace is left open for the caller to close: command("clear") plus a brace gives
    // {"op":"clear"}. The text ends in a quote, so a following putKey() adds its comma.
    QString s = QStringLiteral("{\"op\":\"");
    s += QLatin1String(op);
    s += QLatin1Char('"');
    return s;
}

// The numbers are those of TileKind, 0 street and 1 imagery, and requestTile() reads them the same
// way.
int kindOf(MapTypeId type) { return type == MapTypeId::mtDefault || type == MapTypeId::mtTerrain ? 0 : 1; }

// The names the page uses for its events. "view" and "kind" are missing because fromPage() handles
// them before it looks here.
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
    // Set first, because flush() sends nothing without it.
    view_.ready_ = true;
    view_.replay();
    Q_EMIT view_.pageLoaded(true);
}

void TWebMapBridge::applied(int seq)
{
    // The number is the one flush() sent along with the commands.
    view_.appliedSeq_ = seq;
    if (view_.idle())
        Q_EMIT view_.pageIdle();
}

void TWebMapBridge::pageEvent(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Text that does not parse gives a null document, which is no object, so it is ignored.
    if (doc.isObject())
        view_.fromPage(doc.object());
}

void TWebMapBridge::requestTile(int kind, int z, int x, int y, int id)
{
    // The tile source can outlive the bridge, so a late answer must find out whether the bridge is
    // still there. The id goes back with the image because tiles may arrive in another order than
    // they were asked for.
    QPointer<TWebMapBridge> self(this);
    view_.tiles_->get(kind == 1 ? TileKind::Imagery : TileKind::Street, z, x, y, [self, id](const QByteArray& image) {
        if (!self)
            return;
        QString data;
        if (!image.isEmpty()) {
            // The type is told from the first bytes: the PNG signature, then the JPEG start
            // marker; whatever else comes is labelled WebP.
            const char* type = image.startsWith("\x89PNG") ? "image/png" : image.startsWith("\xff\xd8") ? "image/jpeg" : "image/webp";
            data = QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(image.toBase64());
        }
        // Empty data tells the page that there is no tile, so each request handled here gets an
        // answer.
        Q_EMIT self->tileReady(id, data);
    });
}

// ---- the view

TWebMapView::TWebMapView(QWidget* parent, TileSource* tiles) : TMapView(parent), tiles_(tiles ? tiles : &TileSource::shared())
{
    setObjectName(QStringLiteral("WebGMaps1"));
    setMinimumSize(200, 150);
    // Both calls must come before the view is made and the page loaded: the page is read from
    // these resources, and the engine takes its switches from the environment when it starts.
    initPageResources();
    prepareWebEngine();
    engine_ = new QWebEngineView(this);
    engine_->setObjectName(QStringLiteral("WebGMapsEngine"));
    engine_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* s = engine_->settings();
    // the page loads its own files only; tiles come over the channel
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The bridge is registered and the channel attached before the load at the end, so that the
    // page's script finds them when it starts.
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("bridge"), &bridge_);
    engine_->page()->setWebChannel(channel_);
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("WebGMapsStatus"));
    // The texts can hold addresses and messages; plain text keeps their characters from being read
    // as markup.
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setAutoFillBackground(true);
    statusLine_->setContentsMargins(6, 2, 6, 2);
    statusLine_->hide();
    connect(tiles_, &TileSource::stateChanged, this, &TWebMapView::updateStatus);
    // Only a failure is handled here. Success is reported by ready(), when the page's script has
    // called in and can take commands.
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
                // The view is the timer's context, so the reload is dropped if the view is deleted
                // within the half second.
                QTimer::singleShot(500, this, [this] { engine_->load(QUrl(QStringLiteral("qrc:/webmap/map.html"))); });
            });
    engine_->load(QUrl(QStringLiteral("qrc:/webmap/map.html")));
}

TWebMapView::~TWebMapView()
{
    // The source may be the shared one and live on; its signals must not reach updateStatus()
    // while the view is being taken apart.
    disconnect(tiles_, nullptr, this, nullptr);
    // the page goes before the channel and its bridge
    delete engine_;
    engine_ = nullptr;
}

void TWebMapView::resizeEvent(QResizeEvent*)
{
    // updateStatus() calls this with a null event, so the parameter must stay unused.
    engine_->setGeometry(rect());
    // as wide as its text: the tiles' attribution at the right stays in view
    const QSize hint = statusLine_->sizeHint();
    // At the bottom left, no wider than the view: a 300 pixel text takes 300 pixels in a view of
    // 800, but 200 in a view of 200.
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
    // The caller's text, then the engine's, then the tiles'; empty ones are left out so that no
    // stray dash appears.
    for (const QString& p : {status_, engineStatus_, tiles_->statusText()})
        if (!p.isEmpty())
            parts << p;
    const QString text = parts.join(QStringLiteral(" — "));
    statusLine_->setText(text);
    statusLine_->setVisible(!text.isEmpty());
    // The line's size depends on its text, so it is laid out again, then raised above the browser
    // view that fills the same area.
    resizeEvent(nullptr);
    statusLine_->raise();
}

void TWebMapView::setTileAddress(const QString& address)
{
    // setAddress() would clear the offline status, so an unchanged address is not set again. The
    // comparison is with the trimmed text because that is what the source stores.
    if (tiles_->address(TileKind::Street) != address.trimmed())
        tiles_->setAddress(TileKind::Street, address, tiles_->attribution(TileKind::Street));
    tilesCommand();
}

void TWebMapView::tilesCommand()
{
    QString c = command("tiles");
    putKey(c, "addresses");
    // The page learns only whether each address is set, street first and then imagery; the tiles
    // themselves come through requestTile(). With a street address alone this writes [true,false].
    c += QLatin1Char('['), putBool(c, !tiles_->address(TileKind::Street).isEmpty());
    c += QLatin1Char(','), putBool(c, !tiles_->address(TileKind::Imagery).isEmpty()), c += QLatin1Char(']');
    putKey(c, "attributions");
    c += QLatin1Char('['), putString(c, tiles_->attribution(TileKind::Street));
    c += QLatin1Char(','), putString(c, tiles_->attribution(TileKind::Imagery)), c += QLatin1Char(']');
    putKey(c, "kind"), putNumber(c, kindOf(mapType()));
    c += QLatin1Char('}');
    send(std::move(c));
}

void TWebMapView::send(QString command)
{
    pending_.append(std::move(command));
    // Before the page is ready the command just waits in the queue. Once a flush is due, further
    // calls join it: a hundred calls in one turn leave as one text.
    if (!ready_ || flushQueued_)
        return;
    flushQueued_ = true;
    // the calls of this turn of the event loop go together
    QTimer::singleShot(0, this, &TWebMapView::flush);
}

void TWebMapView::flush()
{
    // Cleared before the early return, or no later send() would start a timer again.
    flushQueued_ = false;
    if (!ready_ || pending_.isEmpty())
        return;
    // Two brackets, and for each command its length and a comma, so the text is built without
    // growing.
    qsizetype size = 2;
    for (const QString& c : std::as_const(pending_))
        size += c.size() + 1;
    QString json;
    json.reserve(size);
    json += QLatin1Char('[');
    for (const QString& c : std::as_const(pending_)) {
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += c;
    }
    json += QLatin1Char(']');
    // Emptied before the signal, so that a command sent in response to it starts a new queue and
    // is not lost.
    pending_.clear();
    Q_EMIT bridge_.commands(++sentSeq_, json);
}

// A batch command: the items from the given places of the lists on, where an
// item not shown yet keeps its place as null.
QString TWebMapView::batchCommand(int firstMarker, int firstPolyline, int firstPolygon, bool shownOnly) const
{
    QString c = command("batch");
    // A rough guess that saves repeated growth: 1000 markers and no polygons reserve 80064
    // characters. The text still grows if it needs more.
    c.reserve(64 + (Markers.Count() - firstMarker) * 80 + (Polygons.Count() - firstPolygon) * 200);
    putKey(c, "markers");
    c += QLatin1Char('[');
    for (int i = firstMarker; i < Markers.Count(); ++i) {
        if (i > firstMarker)
            c += QLatin1Char(',');
        // Later commands name items by their index, so a gap must be kept: with the third marker
        // not shown the list reads first, second, null, fourth.
        if (shownOnly && !Markers[i]->Shown)
            c += QLatin1String("null");
        else
            putMarker(c, *Markers[i]);
    }
    putKey(c += QLatin1Char(']'), "lines");
    c += QLatin1Char('[');
    for (int i = firstPolyline; i < Polylines.Count(); ++i) {
        if (i > firstPolyline)
            c += QLatin1Char(',');
        if (shownOnly && !Polylines[i]->Shown)
            c += QLatin1String("null");
        else
            putLine(c, *Polylines[i]);
    }
    putKey(c += QLatin1Char(']'), "polys");
    c += QLatin1Char('[');
    for (int i = firstPolygon; i < Polygons.Count(); ++i) {
        if (i > firstPolygon)
            c += QLatin1Char(',');
        if (shownOnly && !Polygons[i]->Shown)
            c += QLatin1String("null");
        else
            putPoly(c, *Polygons[i]);
    }
    putKey(c += QLatin1Char(']'), "at");
    // Where each list starts: 12 markers sent from place 10 on give two entries and a 10 here.
    c += QLatin1Char('['), putNumber(c, firstMarker), c += QLatin1Char(','), putNumber(c, firstPolyline);
    c += QLatin1Char(','), putNumber(c, firstPolygon), c += QLatin1String("]}");
    return c;
}

void TWebMapView::replay()
{
    // A new page: everything the map holds, in one batch.
    pending_.clear();
    // The page is emptied before the batch fills it, so old items cannot remain beside the new
    // ones. What was waiting in the queue is already part of the lists and would be applied twice
    // if it stayed.
    tilesCommand();
    pageView();
    send(command("clear") + QLatin1Char('}'));
    send(batchCommand(0, 0, 0, true));
    // The page is up again, so the note about a crash or a failed load goes.
    engineStatus_.clear();
    updateStatus();
    flushQueued_ = true;
    QTimer::singleShot(0, this, &TWebMapView::flush);
}

// The page keeps its items in the order of the lists. An item not shown yet
// (the list grew without page calls) makes the page take the lists again.
void TWebMapView::pageShowMarker(int index, const TMarker& m)
{
    // The marker is sent whole even if one field changed, so the page needs nothing from an
    // earlier command.
    QString c = command("marker");
    putKey(c, "i"), putNumber(c, index);
    putKey(c, "m"), putMarker(c, m);
    send(c += QLatin1Char('}'));
}

void TWebMapView::pageShowPolyline(int index, const TPolylineItem& l)
{
    QString c = command("line");
    putKey(c, "i"), putNumber(c, index);
    putKey(c, "l"), putLine(c, l);
    send(c += QLatin1Char('}'));
}

void TWebMapView::pageShowPolygon(int index, const TPolygonItem& g)
{
    QString c = command("poly");
    putKey(c, "i"), putNumber(c, index);
    putKey(c, "g"), putPoly(c, g);
    send(c += QLatin1Char('}'));
}

static QString deleteCommand(const char* op, int index)
{
    // Index 3 with "delMarker" gives {"op":"delMarker","i":3}.
    QString c = command(op);
    putKey(c, "i"), putNumber(c, index);
    return c += QLatin1Char('}');
}

void TWebMapView::pageDeleteMarker(int index) { send(deleteCommand("delMarker", index)); }
void TWebMapView::pageDeletePolyline(int index) { send(deleteCommand("delLine", index)); }
void TWebMapView::pageDeletePolygon(int index) { send(deleteCommand("delPoly", index)); }

void TWebMapView::pageClear()
{
    // one list was emptied: the page takes what the others still hold
    if (!ready_)
        return;
    replay();
}

void TWebMapView::pageBatch(int firstMarker, int firstPolyline, int firstPolygon)
{
    // Unlike the replay, this sends the items whether or not they are marked as shown.
    send(batchCommand(firstMarker, firstPolyline, firstPolygon, false));
}

void TWebMapView::pageView()
{
    // The page already has this view; sending it back could pull the map to an older place while
    // the user is still moving it.
    if (fromPage_)
        return;
    QString c = command("view");
    putKey(c, "lat"), putNumber(c, center().lat);
    putKey(c, "lon"), putNumber(c, center().lon);
    putKey(c, "zoom"), putNumber(c, zoom());
    putKey(c, "kind"), putNumber(c, kindOf(mapType()));
    send(c += QLatin1Char('}'));
    // The info window's state goes along with each view, so a change to it is sent by calling
    // pageView().
    c = command("info");
    putKey(c, "open"), putBool(c, InfoWindowOpen);
    putKey(c, "title"), putString(c, InfoWindowTitle);
    putKey(c, "lat"), putNumber(c, InfoWindowPosition.lat);
    putKey(c, "lon"), putNumber(c, InfoWindowPosition.lon);
    send(c += QLatin1Char('}'));
}

void TWebMapView::fromPage(const QJsonObject& o)
{
    const QString k = o.value(QStringLiteral("k")).toString();
    if (k == QLatin1String("view")) {
        // the user moved or zoomed the map on the page: the map follows without echo
        const int before = zoom();
        fromPage_ = true;
        MapPanTo(o.value(QStringLiteral("lat")).toDouble(), o.value(QStringLiteral("lon")).toDouble());
        // A message without a zoom keeps the present one.
        setZoom(o.value(QStringLiteral("zoom")).toInt(zoom()));
        fromPage_ = false;
        // A quiet view updates the map but posts no event.
        if (o.value(QStringLiteral("quiet")).toBool())
            return;
        MapEvent e;
        // Going from 15 to 16 posts MapZoomChange with level 16 and then MapMoveEnd; a plain move
        // posts only the second.
        if (zoom() != before) {
            e.kind = MapEventKind::MapZoomChange;
            e.level = zoom();
            post(e);
        }
        // A fresh event, so that the zoom level does not travel along with the move.
        e = MapEvent();
        e.kind = MapEventKind::MapMoveEnd;
        e.lat = center().lat;
        e.lon = center().lon;
        post(e);
        return;
    }
    if (k == QLatin1String("kind")) {
        fromPage_ = true;
        // Only the two kinds come back from the page, so 0 gives mtDefault.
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
    // A missing index reads as -1, while a missing button above reads as 0 and so as the left one.
    e.index = o.value(QStringLiteral("i")).toInt(-1);
    // This relies on the order of the enum: a kind added between these two would be treated as a
    // marker event.
    const bool markerEvent = e.kind >= MapEventKind::MarkerClick && e.kind <= MapEventKind::MarkerInfoWindowCloseClick;
    if (markerEvent) {
        TMarker* m = Markers[e.index];
        // The page runs in its own process, so its event can arrive after the marker was removed
        // here.
        if (!m)
            return;
        e.title = m->Title;
        // While dragging, the page knows the new place and the marker takes it over. For the other
        // marker events the marker's own position replaces the one the page sent.
        if (e.kind == MapEventKind::MarkerDrag || e.kind == MapEventKind::MarkerDragEnd) {
            m->Latitude = e.lat;
            m->Longitude = e.lon;
        } else {
            e.lat = m->Latitude;
            e.lon = m->Longitude;
        }
    }
    // A click on the map closes the info window. This is done before the event is posted, so that
    // a handler which opens a new window does not have it closed again.
    if (e.kind == MapEventKind::MapClick && InfoWindowOpen) {
        InfoWindowOpen = false;
        pageView();
    }
    post(e);
}

} // namespace webmap_ui
