#pragma once
// The map drawn by the program itself: the map's markers, lines and polygons
// painted over a plain background in Web Mercator at the map's zoom and
// centre, with the mouse and keys turned into the map's events. It needs no
// tiles and no network, so a surveyor always sees and clicks the objects.

#include "webmap/web_map.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

namespace webmap_ui {

class TileSource;

// A map on screen: the map interface on a widget, with a status line.
class TMapView : public QWidget, public webmap::WebMap {
    Q_OBJECT
public:
    using QWidget::QWidget;
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    // The status line at the foot of the map.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    // The street map's address with {z}, {x} and {y}; empty: a plain background.
    virtual void setTileAddress(const QString& address) = 0;
};

class TPaintedMapView : public TMapView {
    Q_OBJECT
public:
    explicit TPaintedMapView(QWidget* parent = nullptr);

    void setTileAddress(const QString& address) override;
    QString tileAddress() const { return tileAddress_; }
    int tilesLoaded() const { return int(tiles_.size()); }
    QString statusText() const override { return status_; }
    void setStatusText(const QString& text) override;
    // The item under a screen point: marker, polyline or polygon index, -1 none.
    int markerAt(QPoint p) const;
    int polylineAt(QPoint p) const;
    int polygonAt(QPoint p) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

    void pageShowMarker(int, const webmap::TMarker&) override { update(); }
    void pageShowPolyline(int, const webmap::TPolylineItem&) override { update(); }
    void pageShowPolygon(int, const webmap::TPolygonItem&) override { update(); }
    void pageDeleteMarker(int) override { update(); }
    void pageDeletePolyline(int) override { update(); }
    void pageDeletePolygon(int) override { update(); }
    void pageClear() override { update(); }
    void pageBatch(int, int, int) override { update(); }
    void pageView() override { update(); }

private:
    QPointF screen(double lat, double lon) const;
    void postAt(webmap::MapEventKind kind, QPoint p, webmap::MapButton button = webmap::MapButton::Left, int index = -1);

    void drawTiles(QPainter& p);

    QString status_;
    QString tileAddress_;
    QHash<QString, QImage> tiles_;
    QSet<QString> pending_, failed_;
    QPoint pressAt_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    int dragMarker_ = -1;
    bool panning_ = false;
    bool moved_ = false;
    webmap::LatLon panCentre_;
};

} // namespace webmap_ui
