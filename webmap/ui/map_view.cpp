/*
 * Draws the map with QPainter and turns mouse, wheel and key input into events for the page.
 * Positions go through one projection, Mercator pixels at the current zoom, shifted so that
 * center() falls in the middle of the widget; painting and hit tests share it, so a click finds
 * what is seen under it. Missing tiles are asked for while painting and arrive through a callback
 * that repaints. A dragged marker is moved in the Markers list first and then reported with
 * post().
 */
#include "webmap/ui/map_view.h"

#include "platform/net/http.h"
#include "webmap/colours.h"
#include "webmap/ui/tile_source.h"

#include <QPointer>

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

using namespace webmap;

namespace webmap_ui {

namespace {

QColor qcolour(Colour c, int alpha = 255) { return QColor(redOf(c), greenOf(c), blueOf(c), alpha); }

// The colour an icon name stands for: the icon families end in their colour.
QColor iconColour(const QString& icon)
{
    // The first match wins and case counts: a name with both Red and Blue in it comes out red, and
    // one that matches nothing is nearly black.
    if (icon.contains(QLatin1String("Red")) || icon.startsWith(QLatin1String("CDCT")))
        return QColor(220, 30, 30);
    if (icon.contains(QLatin1String("Blue")) || icon.startsWith(QLatin1String("CDT")))
        return QColor(30, 80, 220);
    if (icon.contains(QLatin1String("Green")))
        return QColor(20, 160, 60);
    if (icon.contains(QLatin1String("Purple")) || icon.contains(QLatin1String("pink")))
        return QColor(200, 60, 200);
    return QColor(30, 30, 30);
}

// Projects p onto the line through a and b and clamps the result to the segment. For p (12, 5), a
// (0, 0) and b (10, 0), t is 1.2 and becomes 1, so the distance is taken to b: about 5.39. When a
// and b coincide, t stays 0, which avoids a division by zero.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p - a).x() * ab.x() + (p - a).y() * ab.y()) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

MapButton buttonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? MapButton::Right : b == Qt::MiddleButton ? MapButton::Middle : MapButton::Left;
}

} // namespace

TPaintedMapView::TPaintedMapView(QWidget* parent) : TMapView(parent)
{
    setObjectName(QStringLiteral("WebGMaps1"));
    // Without tracking, moves would arrive only while a button is held, and the page would get no
    // MapMouseMove as the mouse passes over.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setAutoFillBackground(false);
    setTileAddress(QString());
}

void TPaintedMapView::setTileAddress(const QString& address)
{
    tileAddress_ = address.trimmed();
    TileSource& source = TileSource::shared();
    // The tile source is shared, so its address is replaced only when it differs, and its
    // attribution is handed back unchanged.
    if (source.address(TileKind::Street) != tileAddress_)
        source.setAddress(TileKind::Street, tileAddress_, source.attribution(TileKind::Street));
    tiles_.clear();
    pending_.clear();
    // Tiles that failed are kept out of further requests by this set; emptying it lets them be
    // tried again.
    failed_.clear();
    setStatusText(tileAddress_.isEmpty() ? QStringLiteral("Bản đồ nền chưa được cài đặt: các đối tượng được vẽ trên nền trơn")
                                         : QString());
}

void TPaintedMapView::drawTiles(QPainter& p)
{
    double cx, cy;
    mercatorPixels(center().lat, center().lon, zoom(), cx, cy);
    const int n = 1 << zoom();
    // Tile numbers come from the world pixels at the edges. At zoom 3 there are 8 columns; with cx
    // 100 and a width of 800, x0 is floor(-1.17) = -2 and x1 is 1. Truncating instead of floor
    // would give -1 and leave a gap at the left.
    const int x0 = int(std::floor((cx - width() / 2.0) / 256)), x1 = int(std::floor((cx + width() / 2.0) / 256));
    const int y0 = int(std::floor((cy - height() / 2.0) / 256)), y1 = int(std::floor((cy + height() / 2.0) / 256));
    // The cap is checked before the loop, so tiles still in view are asked for again in this same
    // pass.
    if (tiles_.size() > 600)
        tiles_.clear();
    for (int ty = std::max(0, y0); ty <= std::min(n - 1, y1); ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            // Columns wrap round the world while rows are cut at its top and bottom: with n = 8,
            // column -2 shows tile 6. The drawing position keeps the unwrapped tx.
            const int wx = ((tx % n) + n) % n;
            const QString key = QStringLiteral("%1/%2/%3").arg(zoom()).arg(wx).arg(ty);
            const auto it = tiles_.constFind(key);
            if (it != tiles_.constEnd()) {
                p.drawImage(QPointF(tx * 256.0 - cx + width() / 2.0, ty * 256.0 - cy + height() / 2.0), *it);
                continue;
            }
            if (pending_.contains(key) || failed_.contains(key))
                continue;
            // Marked before the request is made: if the source answers inside get(), the callback
            // must find the key to remove it, or it would stay pending and never be asked for
            // again.
            pending_.insert(key);
            // The answer may come after the view is gone; the guarded pointer is then null and the
            // bytes are dropped.
            QPointer<TPaintedMapView> self(this);
            // the same tiles and cache as the web map
            TileSource::shared().get(TileKind::Street, zoom(), wx, ty, [self, key](const QByteArray& bytes) {
                if (!self)
                    return;
                self->pending_.remove(key);
                QImage image;
                if (!bytes.isEmpty() && image.loadFromData(bytes))
                    self->tiles_.insert(key, image);
                else
                    self->failed_.insert(key);
                // With no reason from the source, only the two messages about failed loading and
                // no network are cleared. Other status texts, such as why the web engine cannot
                // run, stay.
                const QString why = TileSource::shared().statusText();
                if (!why.isEmpty())
                    self->status_ = why;
                else if (self->status_.startsWith(QStringLiteral("Không tải được")) || self->status_.startsWith(QStringLiteral("Không có mạng")))
                    self->status_.clear();
                self->update();
            });
        }
}

void TPaintedMapView::setStatusText(const QString& text)
{
    status_ = text;
    update();
}

// A point 100 pixels east of the centre lands at x = 500 in a widget 800 wide.
QPointF TPaintedMapView::screen(double lat, double lon) const
{
    double px, py, cx, cy;
    mercatorPixels(lat, lon, zoom(), px, py);
    mercatorPixels(center().lat, center().lon, zoom(), cx, cy);
    return {px - cx + width() / 2.0, py - cy + height() / 2.0};
}

// Later steps cover earlier ones: ground, tiles or graticule, polygons, lines, markers with
// labels, the info window, and the status bar on top. mouseReleaseEvent tests objects in the
// reverse of this order, so the two must change together.
void TPaintedMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool satellite = mapType() == MapTypeId::mtSatellite || mapType() == MapTypeId::mtHybrid;
    const QColor base = palette().color(QPalette::Base);
    const bool dark = base.lightness() < 110;
    p.fillRect(rect(), satellite ? (dark ? QColor(28, 40, 34) : QColor(214, 226, 210)) : base);
    if (!tileAddress_.isEmpty())
        drawTiles(p);
    // A graticule so that panning and zooming are seen without tiles.
    if (tileAddress_.isEmpty()) {
    p.setPen(QPen(dark ? QColor(60, 75, 68) : QColor(190, 200, 188), 1));
    const LatLon tl = ScreenToLatLon(0, 0), br = ScreenToLatLon(width(), height());
    const double span = std::max(1e-6, std::abs(br.lon - tl.lon));
    // The step is a power of ten, or five times one, that gives a handful of lines. A span of 0.5
    // degrees gives 0.1 and 5 intervals; a span of 2 gives 0.1, which would be 20, so the step
    // becomes 0.5 and there are 4.
    double step = std::pow(10.0, std::floor(std::log10(span / 4)));
    if (span / step > 10)
        step *= 5;
    for (double lon = std::floor(tl.lon / step) * step; lon <= br.lon; lon += step) {
        const double x = screen(tl.lat, lon).x();
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    for (double lat = std::floor(br.lat / step) * step; lat <= tl.lat; lat += step) {
        const double y = screen(lat, tl.lon).y();
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    }

    for (const auto& g : Polygons) {
        if (!g->Shown)
            continue;
        QPainterPath path;
        if (g->PolygonType == TPolygonType::ptCircle) {
            const QPointF c = screen(g->Center.lat, g->Center.lon);
            // The radius becomes a span of latitude, 1113.2 giving 0.01 degrees, and its height on
            // screen is used in both directions, so the shape is a true circle. polygonAt repeats
            // this sum and has to agree with it.
            const QPointF e = screen(g->Center.lat + g->Radius / 111320.0, g->Center.lon);
            const double r = std::abs(c.y() - e.y());
            path.addEllipse(c, r, r);
        } else if (!g->Path.empty()) {
            path.moveTo(screen(g->Path[0].lat, g->Path[0].lon));
            for (size_t i = 1; i < g->Path.size(); ++i)
                path.lineTo(screen(g->Path[i].lat, g->Path[i].lon));
            path.closeSubpath();
        }
        p.setBrush(qcolour(g->BackgroundColor, g->BackgroundOpacity));
        // The outline has a least opacity of 40 and a least width of 1, so it still shows when
        // either is set to 0; the fill has no such floor.
        p.setPen(QPen(qcolour(g->BorderColor, std::max(40, g->BorderOpacity)), std::max(1, g->BorderWidth)));
        p.drawPath(path);
    }
    p.setBrush(Qt::NoBrush);
    for (const auto& l : Polylines) {
        if (!l->Shown || l->Path.size() < 2)
            continue;
        QPolygonF poly;
        for (const LatLon& v : l->Path)
            poly << screen(v.lat, v.lon);
        p.setPen(QPen(qcolour(l->Color, std::max(40, l->Opacity)), std::max(1, l->Width), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPolyline(poly);
    }
    // Markers: those on screen only; when very many are, points without labels,
    // so that a pan stays smooth (their labels would cover each other anyway).
    double cx, cy;
    // The centre is projected once for the whole loop; calling screen() would project it again for
    // each marker.
    mercatorPixels(center().lat, center().lon, zoom(), cx, cy);
    const double ox = width() / 2.0 - cx, oy = height() / 2.0 - cy;
    std::vector<std::pair<const TMarker*, QPointF>> visible;
    visible.reserve(size_t(Markers.Count()));
    for (const auto& m : Markers) {
        if (!m->Shown || !m->Visible)
            continue;
        double px, py;
        mercatorPixels(m->Latitude, m->Longitude, zoom(), px, py);
        const QPointF c(px + ox, py + oy);
        // The margin keeps markers just past the edge, whose icon or label may still reach into
        // view: x = -150 is drawn, x = -201 is not.
        if (c.x() < -200 || c.y() < -100 || c.x() > width() + 200 || c.y() > height() + 100)
            continue;
        visible.emplace_back(m.get(), c);
    }
    const bool dense = visible.size() > 1500;
    if (dense) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Points are gathered by colour so that each colour needs one pen and one draw call,
        // however many markers share it.
        QHash<QRgb, QPolygonF> byColour;
        for (const auto& [m, c] : visible)
            if (m->Icon != QLatin1String("PSpace.png") && isAcceptedIcon(m->Icon))
                byColour[iconColour(m->Icon).rgb()] << c;
        for (auto it = byColour.cbegin(); it != byColour.cend(); ++it) {
            p.setPen(QPen(QColor::fromRgb(it.key()), 5, Qt::SolidLine, Qt::SquareCap));
            p.drawPoints(it.value());
        }
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    QFont f = font();
    QHash<int, QFontMetrics> metrics;
    for (const auto& [m, c] : visible) {
        if (dense)
            break;
        const int size = std::clamp(m->IconWidth ? m->IconWidth : 20, 6, 48);
        // Only the icon depends on this test; the label below is drawn for a marker without an
        // icon too.
        if (m->Icon != QLatin1String("PSpace.png") && isAcceptedIcon(m->Icon)) {
            const QColor ic = iconColour(m->Icon);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(ic);
            if (m->Icon.startsWith(QLatin1String("CD"))) {
                // Poles: a ring with a cross.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(ic, 2));
                p.drawEllipse(c, size / 4.0, size / 4.0);
                p.drawLine(c - QPointF(size / 3.0, 0), c + QPointF(size / 3.0, 0));
            } else if (m->Icon.startsWith(QLatin1String("PDt"))) {
                p.drawEllipse(c, 3.5, 3.5);
            } else {
                // A pin: its point on the position.
                QPainterPath pin;
                // For size 24, r is 8: the left side rises from the position to (-6.4, -12.8), and
                // the arc runs clockwise over the top from lower left to lower right. Its circle
                // is centred 1.6 r = 12.8 above the position, where the white dot goes as well.
                const double r = size / 3.0;
                pin.moveTo(c);
                pin.lineTo(c + QPointF(-r * 0.8, -r * 1.6));
                pin.arcTo(QRectF(c.x() - r, c.y() - 2.6 * r, 2 * r, 2 * r), 215, -250);
                pin.closeSubpath();
                p.drawPath(pin);
                p.setBrush(Qt::white);
                p.drawEllipse(c + QPointF(0, -1.6 * r), r / 3, r / 3);
            }
        }
        const QString text = !m->MapLabel.Text.isEmpty() ? m->MapLabel.Text : m->Text;
        if (text.isEmpty())
            continue;
        const int fontSize = std::clamp(m->MapLabel.FontSize, 8, 32);
        f.setPointSizeF(fontSize * 0.75);
        p.setFont(f);
        auto fm = metrics.find(fontSize);
        if (fm == metrics.end())
            fm = metrics.insert(fontSize, QFontMetrics(f));
        const double tw = fm->horizontalAdvance(text);
        // The height terms cancel out, so the box's lower edge lies 0.6 of OffsetTop above the
        // position: 24 pixels for an OffsetTop of 40. Across, the box is centred on the position
        // plus OffsetLeft.
        const QRectF box(c.x() + m->MapLabel.OffsetLeft - tw / 2.0 - 3, c.y() - m->MapLabel.OffsetTop * 0.6 - fm->height() - 2,
                         tw + 6, fm->height() + 2);
        p.setPen(qcolour(m->MapLabel.BorderColor));
        p.setBrush(qcolour(m->MapLabel.Color, 220));
        p.drawRoundedRect(box, 3, 3);
        p.setPen(qcolour(m->MapLabel.FontColor));
        p.drawText(box, Qt::AlignCenter, text);  // titles and labels as plain text
    }
    if (InfoWindowOpen) {
        // The info window: the title and the position, as plain text.
        const QPointF c = screen(InfoWindowPosition.lat, InfoWindowPosition.lon);
        const QString text = InfoWindowTitle + QStringLiteral("\nLat : ") + QString::number(InfoWindowPosition.lat, 'f', 8) +
                             QStringLiteral("\nLon : ") + QString::number(InfoWindowPosition.lon, 'f', 8);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // Measured with the same bold font that draws it, then grown by the margins that the
        // drawing below takes off again. The box ends 34 pixels above the position.
        const QRect r = QFontMetrics(bold).boundingRect(QRect(0, 0, 400, 200), Qt::AlignLeft, text).adjusted(-6, -4, 6, 4);
        const QRectF box(c.x() - r.width() / 2.0, c.y() - 34 - r.height(), r.width(), r.height());
        p.setPen(QColor(90, 90, 90));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
    }
    if (!status_.isEmpty()) {
        p.setFont(font());
        const QFontMetrics fm(font());
        const QRect bar(0, height() - fm.height() - 6, width(), fm.height() + 6);
        p.fillRect(bar, QColor(0, 0, 0, 120));
        p.setPen(Qt::white);
        p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, status_);
    }
}

int TPaintedMapView::markerAt(QPoint pt) const
{
    // Backwards, because later markers are painted over earlier ones and the top one should be
    // hit. The target is a circle raised above the position, towards the body of the pin: an
    // IconWidth of 20 gives r = 10, centred 8 pixels up.
    for (int i = Markers.Count() - 1; i >= 0; --i) {
        const TMarker* m = Markers[i];
        if (!m->Shown || !m->Visible || !m->Clickable)
            continue;
        const QPointF c = screen(m->Latitude, m->Longitude);
        const double r = std::max(6, (m->IconWidth ? m->IconWidth : 20) / 2);
        if (std::hypot(pt.x() - c.x(), pt.y() - (c.y() - r * 0.8)) <= r)
            return i;
    }
    return -1;
}

int TPaintedMapView::polylineAt(QPoint pt) const
{
    for (int i = Polylines.Count() - 1; i >= 0; --i) {
        const TPolylineItem* l = Polylines[i];
        if (!l->Shown || !l->Clickable)
            continue;
        // A click may miss by a few pixels: the reach is 4 for a line of width 1 and 7 for a width
        // of 5. A path with fewer than two points cannot be hit.
        for (size_t k = 1; k < l->Path.size(); ++k)
            if (segmentDistance(pt, screen(l->Path[k - 1].lat, l->Path[k - 1].lon), screen(l->Path[k].lat, l->Path[k].lon)) <=
                std::max(4, l->Width + 2))
                return i;
    }
    return -1;
}

int TPaintedMapView::polygonAt(QPoint pt) const
{
    for (int i = Polygons.Count() - 1; i >= 0; --i) {
        const TPolygonItem* g = Polygons[i];
        if (!g->Shown || !g->Clickable)
            continue;
        if (g->PolygonType == TPolygonType::ptCircle) {
            const QPointF c = screen(g->Center.lat, g->Center.lon);
            const double r = std::abs(c.y() - screen(g->Center.lat + g->Radius / 111320.0, g->Center.lon).y());
            if (std::hypot(pt.x() - c.x(), pt.y() - c.y()) <= r)
                return i;
            continue;
        }
        QPolygonF poly;
        for (const LatLon& v : g->Path)
            poly << screen(v.lat, v.lon);
        // The odd-even rule is also the default of the QPainterPath that paints the shape, so a
        // hole in a self-crossing polygon is not clickable either.
        if (poly.containsPoint(pt, Qt::OddEvenFill))
            return i;
    }
    return -1;
}

void TPaintedMapView::postAt(MapEventKind kind, QPoint pt, MapButton button, int index)
{
    MapEvent e;
    e.kind = kind;
    const LatLon ll = ScreenToLatLon(pt.x(), pt.y());
    e.lat = ll.lat;
    e.lon = ll.lon;
    e.x = pt.x();
    e.y = pt.y();
    e.button = button;
    e.index = index;
    // The index may belong to a line or a polygon, so the kind is tested before the marker's title
    // is used. The range test relies on the marker kinds standing together in MapEventKind.
    if (const TMarker* m = Markers[index]; m && kind >= MapEventKind::MarkerClick && kind <= MapEventKind::MarkerInfoWindowCloseClick)
        e.title = m->Title;
    post(e);
}

void TPaintedMapView::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    pressAt_ = e->position().toPoint();
    pressButton_ = e->button();
    moved_ = false;
    dragMarker_ = -1;
    panning_ = false;
    if (e->button() == Qt::LeftButton) {
        const int m = markerAt(pressAt_);
        if (m >= 0 && Markers[m]->Draggable)
            dragMarker_ = m;
        // The centre at the time of the press is the base for the whole pan in mouseMoveEvent.
        panCentre_ = center();
    }
}

void TPaintedMapView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    // Up to 3 pixels of movement, across and down added, still count as a click: (2, 1) does, (3,
    // 1) starts a drag.
    if (pressButton_ == Qt::LeftButton && (pt - pressAt_).manhattanLength() > 3) {
        if (!moved_ && dragMarker_ >= 0)
            postAt(MapEventKind::MarkerDragStart, pt, MapButton::Left, dragMarker_);
        moved_ = true;
        if (dragMarker_ >= 0) {
            if (TMarker* m = Markers[dragMarker_]) {
                const LatLon ll = ScreenToLatLon(pt.x(), pt.y());
                m->Latitude = ll.lat;
                m->Longitude = ll.lon;
                update();
            }
            postAt(MapEventKind::MarkerDrag, pt, MapButton::Left, dragMarker_);
            return;
        }
        // Panning: the position under the press stays under the mouse.
        double px, py;
        // The new centre is worked out from the press each time, not from the last move, so
        // rounding does not add up. The lines below undo the Mercator projection: at zoom 10 the
        // world is 262144 pixels wide, so dragging 100 to the right moves the centre about 0.137
        // degrees west.
        mercatorPixels(panCentre_.lat, panCentre_.lon, zoom(), px, py);
        const double scale = 256.0 * std::pow(2.0, zoom());
        const double nx = px - (pt.x() - pressAt_.x()), ny = py - (pt.y() - pressAt_.y());
        const double lon = nx / scale * 360.0 - 180.0;
        const double n = 3.14159265358979323846 * (1 - 2 * ny / scale);
        const double lat = 180.0 / 3.14159265358979323846 * std::atan(std::sinh(n));
        panning_ = true;
        MapPanTo(lat, lon);
        return;
    }
    postAt(MapEventKind::MapMouseMove, pt);
}

void TPaintedMapView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const Qt::MouseButton b = pressButton_;
    pressButton_ = Qt::NoButton;
    // Once the mouse has moved, the release ends a drag or a pan and is not also reported as a
    // click.
    if (moved_) {
        if (dragMarker_ >= 0)
            postAt(MapEventKind::MarkerDragEnd, pt, MapButton::Left, dragMarker_);
        else if (panning_)
            postAt(MapEventKind::MapMoveEnd, pt);
        dragMarker_ = -1;
        return;
    }
    if (b != e->button())
        return;
    const MapButton button = buttonOf(b);
    // Markers come before lines and lines before polygons, as painted from the top down; one click
    // is reported for one object only.
    if (const int m = markerAt(pt); m >= 0)
        postAt(MapEventKind::MarkerClick, pt, button, m);
    else if (const int l = polylineAt(pt); l >= 0)
        postAt(MapEventKind::PolylineClick, pt, button, l);
    else if (const int g = polygonAt(pt); g >= 0)
        postAt(MapEventKind::PolygonClick, pt, button, g);
    else {
        // Only a click that hits no object closes the info window, and it is closed before the
        // page hears of the click.
        if (InfoWindowOpen) {
            InfoWindowOpen = false;
            update();
        }
        postAt(MapEventKind::MapClick, pt, button);
    }
}

void TPaintedMapView::wheelEvent(QWheelEvent* e)
{
    const int before = zoom();
    setZoom(zoom() + (e->angleDelta().y() > 0 ? 1 : -1));
    // setZoom may leave the level as it was, and the page is told only of a real change.
    if (zoom() != before) {
        MapEvent z;
        z.kind = MapEventKind::MapZoomChange;
        z.level = zoom();
        post(z);
    }
}

void TPaintedMapView::keyPressEvent(QKeyEvent* e)
{
    MapEvent k;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        k.kind = MapEventKind::KeyEnter;
    else if (e->key() == Qt::Key_Escape)
        k.kind = MapEventKind::KeyEscape;
    else
        return QWidget::keyPressEvent(e);
    post(k);
}

void TPaintedMapView::enterEvent(QEnterEvent* e) { postAt(MapEventKind::MapMouseEnter, e->position().toPoint()); }

// A leave event carries no position, so the event reports the view's top left corner.
void TPaintedMapView::leaveEvent(QEvent*) { postAt(MapEventKind::MapMouseExit, QPoint(0, 0)); }

} // namespace webmap_ui
