#pragma once
// The map page on the web engine: a page of our own with Leaflet (shipped
// with the program, never fetched), behind the same map interface as the
// painted view. Commands reach the page as JSON over the web channel, the
// calls of one turn of the event loop in one round trip; the page's clicks,
// moves, drags and keys come back as the map's events. Tiles come from the
// shared tile source (its disk cache, then the network).

#include "webmap/ui/map_view.h"
#include "webmap/ui/tile_source.h"

#include <QObject>
#include <QStringList>

class QJsonObject;
class QLabel;
class QWebEngineView;
class QWebChannel;

namespace webmap_ui {

class TWebMapView;

// The object the page sees as "bridge".
class TWebMapBridge : public QObject {
    Q_OBJECT
public:
    explicit TWebMapBridge(TWebMapView& view) : view_(view) {}
    Q_INVOKABLE void ready();
    Q_INVOKABLE void applied(int seq);
    Q_INVOKABLE void pageEvent(const QString& json);
    Q_INVOKABLE void requestTile(int kind, int z, int x, int y, int id);
Q_SIGNALS:
    void commands(int seq, const QString& json);
    void tileReady(int id, const QString& data);

private:
    TWebMapView& view_;
};

class TWebMapView : public TMapView {
    Q_OBJECT
public:
    explicit TWebMapView(QWidget* parent = nullptr, TileSource* tiles = nullptr);
    ~TWebMapView() override;

    QString statusText() const override { return status_; }
    void setStatusText(const QString& text) override;
    void setTileAddress(const QString& address) override;
    // What the status line shows: the page's text, the engine's and the tiles'.
    QString statusLineText() const;
    QWebEngineView* engine() const { return engine_; }
    // The page has loaded and answers.
    bool pageReady() const { return ready_; }
    // Every command sent has been drawn by the page.
    bool idle() const { return ready_ && pending_.isEmpty() && appliedSeq_ == sentSeq_; }

Q_SIGNALS:
    void pageIdle();
    void pageLoaded(bool ok);

protected:
    void resizeEvent(QResizeEvent*) override;
    void pageShowMarker(int index, const webmap::TMarker&) override;
    void pageShowPolyline(int index, const webmap::TPolylineItem&) override;
    void pageShowPolygon(int index, const webmap::TPolygonItem&) override;
    void pageDeleteMarker(int index) override;
    void pageDeletePolyline(int index) override;
    void pageDeletePolygon(int index) override;
    void pageClear() override;
    void pageBatch(int firstMarker, int firstPolyline, int firstPolygon) override;
    void pageView() override;

private:
    friend class TWebMapBridge;
    void send(QString command);
    QString batchCommand(int firstMarker, int firstPolyline, int firstPolygon, bool shownOnly) const;
    void flush();
    void replay();
    void tilesCommand();
    void fromPage(const QJsonObject& e);
    void updateStatus();

    QWebEngineView* engine_ = nullptr;
    QWebChannel* channel_ = nullptr;
    TWebMapBridge bridge_{*this};
    TileSource* tiles_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QStringList pending_;  // commands as JSON text, sent together
    bool flushQueued_ = false;
    bool ready_ = false;
    bool fromPage_ = false;  // the view change came from the page
    int sentSeq_ = 0, appliedSeq_ = 0;
    QString status_, engineStatus_;
};

} // namespace webmap_ui
