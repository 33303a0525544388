// The map page and the web page tab in the web engine, on a virtual display
// of their own (Xvfb) with pages and tiles from a local HTTP server: tiles,
// objects at their projected places, clicks and a drag in order, lengths and
// areas as on the painted view, the tile cache without the server, and the
// web tab's history and titles. Without Xvfb or the engine the tests skip.
#include "shell/frame_web_brows.h"
#include "support/loopback_only.h"
#include "webmap/frame_google_maps.h"
#include "webmap/ui/frame_google_maps_ui.h"
#include "webmap/ui/tile_source.h"
#include "webmap/ui/web_engine.h"
#include "webmap/ui/web_map_view.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace webmap;
using namespace webmap_ui;

namespace {

QProcess* xvfb = nullptr;
// Set by main before the tests run. While it is not empty, SetUp skips each WebMapPage test and
// prints it as the reason.
QString skipReason;

// Asks `done` first, so a condition that already holds returns at once without turning the event
// loop. After `ms` milliseconds it gives up with false, so callers have to check the result.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // qWait handles events while it waits. With a plain sleep the signals and page replies
        // that `done` depends on would not arrive.
        QTest::qWait(20);
    }
    return true;
}

// python3 -m http.server on 127.0.0.1, a port it picks, stopped with the object.
struct TileServer {
    // Declared before `process`, so it is destroyed after it: the folder is still there while the
    // server is being stopped.
    QTemporaryDir root;
    QProcess process;
    int port = 0;
    TileServer()
    {
        // Both output channels are read as one, so it does not matter on which of them the port is
        // announced. Port 0 lets the system pick a free one, and -u keeps python from holding the
        // line back in a buffer.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                       QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), root.path()});
        QByteArray out;
        const QRegularExpression re(QStringLiteral("port (\\d+)"));
        // Output may come in pieces, so it is gathered in `out` and searched again each time: "...
        // port 40123 ..." gives 40123. If python does not start or ends early the wait stops too,
        // and port stays 0, which the tests check before they go on.
        waitFor([&] {
            out += process.readAll();
            const auto m = re.match(QString::fromLatin1(out));
            if (m.hasMatch())
                port = m.captured(1).toInt();
            return port > 0 || process.state() == QProcess::NotRunning;
        }, 10000);
    }
    ~TileServer() { stop(); }
    // May be called twice: a test stops the server itself and the destructor then finds nothing
    // running. `port` keeps its value, so url() still builds the same address afterwards.
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        // Names may hold folders, such as 16/52029/28841.png, so the parent path is made first.
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

const QColor kTile(250, 236, 180);

// The tiles of zoom `z` around a place, in one colour.
void makeTiles(const TileServer& server, double lat, double lon, int z, int reach)
{
    double px, py;
    // World pixels at zoom z divided by 256 give the tile numbers. Longitude 105.8048 at zoom 16
    // is (105.8048 + 180) / 360 * 65536 = 52029.2, so column 52029.
    mercatorPixels(lat, lon, z, px, py);
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(kTile);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    // Writes a square of 2 * reach + 1 tiles a side. Reach 5 gives 11 by 11, at least 1280 pixels
    // on each side of the place, more than half of the 1600 pixel window.
    for (int x = int(px / 256) - reach; x <= int(px / 256) + reach; ++x)
        for (int y = int(py / 256) - reach; y <= int(py / 256) + reach; ++y)
            server.write(QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y), png);
}

// Takes the whole display as it is really shown, the engine's output included. Pixels are
// therefore looked up by global position, as Window::at returns it.
QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Compares the sum of the three channel differences: (250, 236, 180) against (245, 240, 175) is 5
// + 4 + 5 = 14, near at the default 40 but not at 12.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The render widget of the engine, which takes the mouse.
QWidget* mouseTarget(QWebEngineView* v) { return v->focusProxy() ? v->focusProxy() : v; }

// `b` is the button that caused the event and `held` the buttons down after it. A press has its
// button in both, a release only in `b`, and a move has NoButton as `b` even during a drag.
void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// `p` is in the coordinates of `w`. The pointer is moved there before the press, as a real mouse
// would be, and the wait at the end lets the event loop run while the page handles the click.
void clickAt(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(w, QEvent::MouseButtonPress, p, b, b);
    send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    QTest::qWait(120);
}

struct WebMapPage : ::testing::Test {
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp and the test body is not run, so no test touches the engine
        // without a display.
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        // TileSource::shared() outlives the single test. A new cache folder and a reset address
        // keep the tiles and settings of one test out of the next.
        cache = std::make_unique<QTemporaryDir>();
        TileSource::shared().setCacheFolder(cache->path());
        TileSource::shared().setAddress(TileKind::Imagery, QString(), QString());
    }
    // Lives as long as the fixture, so the folder stays in place until the windows made in the
    // test body are gone.
    std::unique_ptr<QTemporaryDir> cache;
};

// `ui` is a child of `top` and goes with it; `ui` and `view` are plain pointers that own nothing.
// `view` is null when the frame's map is not a TWebMapView. ready() allows for that, but idle()
// and at() do not, so check `view` first.
struct Window {
    QWidget top;
    TFrameGoogleMapsUi* ui;
    TWebMapView* view;
    explicit Window(QSize size)
    {
        top.resize(size);
        // The display is 1600 by 1000, so the larger window fits only when it sits exactly at the
        // corner.
        top.move(0, 0);
        ui = new TFrameGoogleMapsUi(&top);
        ui->setGeometry(top.rect());
        view = qobject_cast<TWebMapView*>(ui->map());
        top.show();
    }
    bool ready() { return view && waitFor([&] { return view->pageReady(); }); }
    bool idle()
    {
        // Lets events that are still queued be handled first; otherwise idle() could answer before
        // the work has begun.
        QTest::qWait(50);
        return waitFor([&] { return view->idle(); });
    }
    // The screen point of a map position.
    QPoint at(double lat, double lon) const
    {
        int x = 0, y = 0;
        view->LatLonToScreen(lat, lon, x, y);
        return view->mapToGlobal(QPoint(x, y));
    }
};

} // namespace

TEST_F(WebMapPage, TilesObjectsEventsAndTheCache)
{
    TileServer server;
    ASSERT_GT(server.port, 0);
    const double lat0 = 21.0285, lon0 = 105.8048;
    makeTiles(server, lat0, lon0, 16, 5);
    for (const QSize size : {QSize(1600, 1000), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        // Made anew for each size and destroyed at the end of the round, so only one window is on
        // the display when the screen is read.
        Window w(size);
        ASSERT_NE(w.view, nullptr) << webEngineUnavailableReason().toStdString();
        ASSERT_TRUE(w.ready());
        WebMap& map = *w.view;
        w.view->setTileAddress(server.url() + QStringLiteral("/{z}/{x}/{y}.png"));
        map.setMapType(MapTypeId::mtDefault);
        map.MapPanTo(lat0, lon0);
        map.setZoom(16);
        // made through the interface: a marker one at a time, the rest in one batch
        TMarker* red = map.Markers.Add();
        red->Latitude = lat0 + 0.002;
        red->Longitude = lon0 - 0.003;
        red->Icon = QStringLiteral("PGpsRed.png");
        red->IconWidth = 30;
        map.CreateMapMarker(red);
        TPolylineItem line;
        line.Path = {{lat0 - 0.002, lon0 - 0.004}, {lat0 - 0.002, lon0 + 0.004}};
        // Colours are written blue, green, red: 0xFF0000 is checked below as QColor(0, 0, 255),
        // and 0x00A000 as QColor(0, 160, 0).
        line.Color = 0xFF0000;  // blue
        line.Width = 6;
        TPolygonItem poly;
        // Lies north-east of the centre, with the marker to the north-west and the line to the
        // south. None covers another, so each sampled point below belongs to one object or to bare
        // tile.
        poly.Path = {{lat0 + 0.001, lon0 + 0.001}, {lat0 + 0.001, lon0 + 0.004}, {lat0 + 0.003, lon0 + 0.004}, {lat0 + 0.003, lon0 + 0.001}};
        poly.BackgroundColor = 0x00A000;  // green
        poly.BackgroundOpacity = 255;
        poly.BorderColor = 0x00A000;
        map.CreateBatch({}, {line}, {poly});
        ASSERT_TRUE(w.idle());
        // An idle page may not be on the screen yet. This waits until a bare spot has the tile
        // colour, and the pause after it leaves time for the rest before the one picture that all
        // four checks read.
        ASSERT_TRUE(waitFor([&] { return near(screen().pixelColor(w.at(lat0 - 0.004, lon0 + 0.002)), kTile, 12); }));
        QTest::qWait(200);
        const QImage shot = screen();
        // With the variable set to a folder, the picture is kept there for a person to look at. It
        // has no effect on the result.
        if (const QByteArray dir = qgetenv("BRELKO_SHOT_DIR"); !dir.isEmpty())
            shot.save(QStringLiteral("%1/webmap_web_%2.png").arg(QString::fromLocal8Bit(dir)).arg(size.width()));
        EXPECT_TRUE(near(shot.pixelColor(w.at(lat0 - 0.004, lon0 + 0.002)), kTile, 12));
        EXPECT_TRUE(near(shot.pixelColor(w.at(red->Latitude, red->Longitude)), QColor(220, 30, 30)));
        EXPECT_TRUE(near(shot.pixelColor(w.at(lat0 - 0.002, lon0 + 0.001)), QColor(0, 0, 255), 60));
        EXPECT_TRUE(near(shot.pixelColor(w.at(lat0 + 0.002, lon0 + 0.0025)), QColor(0, 160, 0), 60));

        // the click machine: a closed line of four clicks, read as the painted view reads it
        TFrameGoogleMaps& f = w.ui->frame();
        f.ShowEvents = true;
        f.MmEvents.clear();
        ASSERT_TRUE(f.DrawingAction(QStringLiteral("VeDuongKhepkin")));
        ASSERT_TRUE(w.idle());
        QWidget* target = mouseTarget(w.view->engine());
        // A rectangle clear of the polygon, which starts at +0.001, and of the line at -0.002, so
        // the clicks land on bare map and not on an object.
        const LatLon corners[] = {{lat0 - 0.001, lon0 - 0.002}, {lat0 - 0.001, lon0 + 0.0005},
                                  {lat0 + 0.0005, lon0 + 0.0005}, {lat0 + 0.0005, lon0 - 0.002}};
        int reached = 0;
        for (const LatLon& c : corners) {
            // The position is worked out again for each click, after the map has come to rest, and
            // changed from screen to widget coordinates, which is what clickAt takes.
            const QPoint p = target->mapFromGlobal(w.at(c.lat, c.lon));
            clickAt(target, p);
            ASSERT_TRUE(w.idle());
        }
        for (const QString& line : f.MmEvents)
            if (line.startsWith(QStringLiteral("LeftClick")))
                ++reached;
        // Exactly four: a lost click and one reported twice both fail.
        EXPECT_EQ(reached, 4);
        const TPolylineItem* drawn = f.currentLine();
        ASSERT_NE(drawn, nullptr);
        // The closed line may hold more points than were clicked, so only the first four are
        // compared.
        ASSERT_GE(drawn->Path.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            // in click order, each where it was clicked (within a pixel)
            EXPECT_NEAR(drawn->Path[k].lat, corners[k].lat, 3e-5);
            EXPECT_NEAR(drawn->Path[k].lon, corners[k].lon, 3e-5);
        }
        // the same clicks on the painted view's model give the same length and area texts
        FakeWebMap painted;
        TFrameGoogleMaps p{painted};
        ASSERT_TRUE(p.DrawingAction(QStringLiteral("VeDuongKhepkin")));
        // Feeds in the positions the web map reported, not `corners`. Otherwise the rounding to
        // pixels alone could make the two texts differ.
        for (size_t k = 0; k < 4; ++k)
            painted.click(drawn->Path[k].lat, drawn->Path[k].lon);
        EXPECT_EQ(f.LaKC, p.LaKC);
        EXPECT_EQ(f.LADT, p.LADT);
        // Two empty texts would also be equal, so this makes sure that a length was computed at
        // all.
        EXPECT_FALSE(f.LaKC.isEmpty());
        f.EndCommand();

        // a drag of a draggable marker reaches the model: start, moves, end, in order
        red->Draggable = true;
        // The new Draggable has to reach the page before the button goes down, hence the update
        // and the wait for idle.
        map.UpdateMapMarker(red);
        ASSERT_TRUE(w.idle());
        f.MmEvents.clear();
        const QPoint from = target->mapFromGlobal(w.at(red->Latitude, red->Longitude));
        const QPoint to = from + QPoint(80, 40);
        send(target, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Forty moves of (2, 1) pixels, 10 ms apart, with the left button held in each, so that
        // the page sees a drag and not one jump.
        for (int k = 1; k <= 40; ++k) {
            send(target, QEvent::MouseMove, from + (to - from) * k / 40, Qt::NoButton, Qt::LeftButton);
            QTest::qWait(10);
        }
        send(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(waitFor([&] { return !f.MmEvents.filter(QStringLiteral("MarkerDragEnd")).isEmpty(); }, 5000))
            << f.MmEvents.join(QLatin1Char('\n')).toStdString();
        // Looks up where the first start line stands in the log. If there is none the result is
        // -1, which the next check catches.
        const int start = int(f.MmEvents.indexOf(f.MmEvents.filter(QStringLiteral("MarkerDragStart")).value(0)));
        const int end = int(f.MmEvents.indexOf(f.MmEvents.filter(QStringLiteral("MarkerDragEnd")).value(0)));
        EXPECT_GE(start, 0);
        EXPECT_LT(start, end);
        const LatLon dropped = map.ScreenToLatLon(w.view->mapFromGlobal(target->mapToGlobal(to)).x(),
                                                  w.view->mapFromGlobal(target->mapToGlobal(to)).y());
        // 2e-4 degrees is about ten pixels here. The drag is 80 by 40 pixels, about 0.0017 by
        // 0.0008 degrees, so a marker that stayed in place fails on both axes.
        EXPECT_NEAR(red->Latitude, dropped.lat, 2e-4);
        EXPECT_NEAR(red->Longitude, dropped.lon, 2e-4);
    }

    // the server stops: a new page shows the tiles seen before from the cache,
    // draws its objects, and says that it is offline for a tile never seen
    server.stop();
    Window w(QSize(1366, 768));
    ASSERT_TRUE(w.ready());
    WebMap& map = *w.view;
    // The same address text as before the stop; only the server behind it is gone.
    w.view->setTileAddress(server.url() + QStringLiteral("/{z}/{x}/{y}.png"));
    map.setMapType(MapTypeId::mtDefault);
    map.MapPanTo(lat0, lon0);
    map.setZoom(16);
    TMarker* m = map.Markers.Add();
    m->Latitude = lat0;
    m->Longitude = lon0;
    m->Icon = QStringLiteral("PGpsRed.png");
    map.CreateMapMarker(m);
    ASSERT_TRUE(w.idle());
    ASSERT_TRUE(waitFor([&] { return near(screen().pixelColor(w.at(lat0 - 0.002, lon0 + 0.002)), kTile, 12); }));
    EXPECT_TRUE(near(screen().pixelColor(w.at(lat0, lon0)), QColor(220, 30, 30)));
    // Tiles were written for zoom 16 alone, so those of zoom 12 cannot be in the cache and have to
    // be asked for from the stopped server.
    map.setZoom(12);
    ASSERT_TRUE(waitFor([&] { return TileSource::shared().offline(); }));
    // The message about the network belongs to the shared tile source; the view's own status stays
    // empty.
    EXPECT_TRUE(w.view->statusText().isEmpty());
    EXPECT_TRUE(TileSource::shared().statusText().startsWith(QStringLiteral("Không có mạng")));
}

TEST_F(WebMapPage, PageIndexesFollowTheListsThroughUnshownItemsAndClears)
{
    // an item of the list not shown yet keeps its place: a click on the one after it
    // names that one; emptying one list leaves the others on the page
    TWebMapView view;
    view.resize(1000, 700);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.pageReady(); }));
    view.setTileAddress(QString());
    view.setMapType(MapTypeId::mtDefault);
    view.MapPanTo(21.0285, 105.8048);
    view.setZoom(16);
    std::vector<MapEvent> events;
    view.setEventHandler([&](const MapEvent& e) {
        // Other kinds of event are dropped, so that `events` being non-empty means a click has
        // arrived.
        if (e.kind == MapEventKind::PolylineClick || e.kind == MapEventKind::MarkerClick || e.kind == MapEventKind::MapClick)
            events.push_back(e);
    });
    view.Polylines.Add()->Path = {{21.0, 105.0}};  // one vertex: not shown
    TPolylineItem* line = view.Polylines.Add();
    line->Path = {{21.0275, 105.8000}, {21.0275, 105.8100}};
    line->Width = 8;
    line->Color = 0xFF0000;
    view.CreateMapPolyline(line);
    TMarker* m = view.Markers.Add();
    m->Latitude = 21.0295;
    m->Longitude = 105.8048;
    m->Icon = QStringLiteral("PGpsRed.png");
    view.CreateMapMarker(m);
    ASSERT_TRUE(waitFor([&] { return view.idle(); }));
    QWidget* target = mouseTarget(view.engine());
    // Goes from map position to view, to screen, to the widget that takes the mouse.
    auto point = [&](double lat, double lon) {
        int x = 0, y = 0;
        view.LatLonToScreen(lat, lon, x, y);
        return target->mapFromGlobal(view.mapToGlobal(QPoint(x, y)));
    };
    // The point is halfway along the drawn line and about 100 pixels south of the marker, so only
    // the line can be hit.
    clickAt(target, point(21.0275, 105.8048));
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events.back().kind, MapEventKind::PolylineClick);
    // The index is the place in Polylines, where the one-vertex line holds 0. Counting only the
    // drawn lines would give 0 here.
    EXPECT_EQ(events.back().index, 1);
    view.DeleteAllMapPolyline();
    ASSERT_TRUE(waitFor([&] { return view.idle(); }));
    events.clear();
    // The same spot as before: with the lines gone from the page, the click has to fall through to
    // the map.
    clickAt(target, point(21.0275, 105.8048));
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events.back().kind, MapEventKind::MapClick);
    events.clear();
    clickAt(target, point(21.0295, 105.8048));
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events.back().kind, MapEventKind::MarkerClick);
    EXPECT_EQ(events.back().index, 0);
}

TEST_F(WebMapPage, APageProcessThatDiesIsMadeAgainWithTheObjects)
{
    TWebMapView view;
    view.resize(900, 600);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.pageReady(); }));
    view.setTileAddress(QString());
    view.MapPanTo(21.0285, 105.8048);
    view.setZoom(16);
    TMarker* m = view.Markers.Add();
    m->Latitude = 21.0285;
    m->Longitude = 105.8048;
    m->Icon = QStringLiteral("PGpsRed.png");
    view.CreateMapMarker(m);
    ASSERT_TRUE(waitFor([&] { return view.idle(); }));
    // The middle of the 900 by 600 view, where MapPanTo has put the marker. The same point is read
    // again after the page is rebuilt.
    const QPoint at = view.mapToGlobal(QPoint(450, 300));
    ASSERT_TRUE(waitFor([&] { return near(screen().pixelColor(at), QColor(220, 30, 30)); }, 5000));
    bool saidSo = false;
    // The status line is read inside the signal, because the page is soon made again and the text
    // may have changed by the time the waits below return.
    QObject::connect(view.engine()->page(), &QWebEnginePage::renderProcessTerminated, &view,
                     [&] { saidSo = view.statusLineText().contains(QStringLiteral("dừng bất thường")); });
    // A built-in address of Chromium that makes the page's render process crash.
    view.engine()->load(QUrl(QStringLiteral("chrome://crash")));
    // Wait for the loss first. Without this the next wait could succeed on the old state, before
    // the crash has been noticed.
    ASSERT_TRUE(waitFor([&] { return !view.pageReady(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return view.pageReady() && view.idle(); }, 20000));
    EXPECT_TRUE(saidSo);
    // The test adds nothing after the crash, so a marker seen here was put back by the view
    // itself.
    EXPECT_TRUE(waitFor([&] { return near(screen().pixelColor(at), QColor(220, 30, 30)); }, 5000));
}

TEST_F(WebMapPage, TextsReachThePageAsTextAndABatchWithoutAPlaceStillDraws)
{
    // texts with the characters JSON and script treat specially come out as
    // they went in; a position that is not a number does not stop the batch
    TWebMapView view;
    view.resize(900, 600);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.pageReady(); }));
    view.setTileAddress(QString());
    view.MapPanTo(21.0285, 105.8048);
    view.setZoom(16);
    // Each text aims at one way of breaking: quotes, backslashes, line ends, a closing script tag,
    // an end of string and statement, control characters, the U+2028 line separator with a
    // character outside the 16-bit range, and template syntax.
    const QStringList texts{
        QStringLiteral("he said \"hi\""), QStringLiteral("C:\\dir\\n"), QStringLiteral("line\nbreak\ttab\r"),
        QStringLiteral("</script><b>x</b>"), QStringLiteral("'); bk = null; ('"), QString(QChar(1)) + QChar(0x1f),
        QStringLiteral("Đường số 5 \u2028 \U0001D465"), QStringLiteral("${x} `y`"),
    };
    std::vector<TMarker> markers;
    for (int i = 0; i < texts.size(); ++i) {
        TMarker m;
        m.Latitude = 21.0285;
        m.Longitude = 105.8 + i * 0.001;
        m.MapLabel.Text = texts[i];
        markers.push_back(m);
    }
    // no place: the page keeps its index empty and draws the rest
    TMarker nowhere;
    nowhere.Latitude = std::nan("");
    nowhere.Longitude = 105.8;
    nowhere.MapLabel.Text = QStringLiteral("nowhere");
    // Takes index 1, so texts[1] and those after it move up by one. The batch holds nine markers
    // and the single one added later gets index 9.
    markers.insert(markers.begin() + 1, nowhere);
    view.CreateBatch(std::move(markers), {}, {});
    ASSERT_TRUE(waitFor([&] { return view.idle(); }));
    TMarker* single = view.Markers.Add();
    single->Latitude = 21.0285;
    single->Longitude = 105.81;
    single->MapLabel.Text = texts[3];
    single->Title = texts[0] + texts[2];
    view.CreateMapMarker(single);
    view.OpenMarkerInfoWindow(view.Markers.IndexOf(single));
    ASSERT_TRUE(waitFor([&] { return view.idle(); }));
    QVariant got;
    bool done = false;
    // textContent gives the characters as shown: had the page read a label as markup,
    // "</script><b>x</b>" would come back as "x". JSON.stringify packs everything into one string,
    // with control characters escaped on the way. A marker without a place gives null.
    view.engine()->page()->runJavaScript(
        QStringLiteral("JSON.stringify({labels: bk.markers.map(function (l) { var s = l && l.options.icon && "
                       "l.options.icon.options.html.querySelector('.bk-label'); return s ? s.textContent : null; }), "
                       "title: bk.info ? bk.info.getContent().firstChild.firstChild.textContent : null})"),
        [&](const QVariant& r) { got = r, done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const QJsonObject page = QJsonDocument::fromJson(got.toString().toUtf8()).object();
    QStringList labels;
    for (const QJsonValue& v : page.value(QStringLiteral("labels")).toArray())
        labels << v.toString();
    // The order of the page's list: texts[0], an empty entry for the marker without a place (its
    // null reads as an empty string), texts[1] to texts[7], then the single marker with texts[3].
    QStringList expected = texts;
    expected.insert(1, QString());
    expected << texts[3];
    // Joined with 0x1e, which occurs in none of the texts, so one comparison covers content, order
    // and count.
    EXPECT_EQ(labels.join(QChar(0x1e)).toStdString(), expected.join(QChar(0x1e)).toStdString());
    EXPECT_EQ(page.value(QStringLiteral("title")).toString().toStdString(), (texts[0] + texts[2]).toStdString());
}

TEST_F(WebMapPage, WebTabPagesLinksHistoryAndTitles)
{
    TileServer server;
    ASSERT_GT(server.port, 0);
    // The title is escaped in the HTML and reads "<b>x" once parsed. The tab has to show those
    // characters and not bold text.
    server.write(QStringLiteral("a.html"), "<html><head><title>&lt;b&gt;x</title></head><body>"
                                           "<a id='l' href='b.html'>B</a></body></html>");
    server.write(QStringLiteral("b.html"), "<html><head><title>Trang B</title></head><body>B</body></html>");
    TFrameWebBrows tab;
    tab.resize(1366, 768);
    tab.show();
    ASSERT_NE(tab.WebView, nullptr);
    // Runs one navigation and returns its outcome. It connects before `go`, so a quick finish is
    // not missed, and disconnects before returning, because the slot writes to locals of this
    // call. A navigation that never reports counts as failed after 20 seconds.
    auto load = [&](const std::function<void()>& go) {
        bool done = false, ok = false;
        auto c = QObject::connect(&tab, &TFrameWebBrows::navigationDone, [&](bool good) { done = true, ok = good; });
        go();
        waitFor([&] { return done; });
        QObject::disconnect(c);
        return ok;
    };
    const QString a = server.url() + QStringLiteral("/a.html"), b = server.url() + QStringLiteral("/b.html");
    ASSERT_TRUE(load([&] { tab.sComboEdit1->setText(a); tab.showW(); }));
    // The title can arrive after the navigation has finished, so it is waited for separately.
    ASSERT_TRUE(waitFor([&] { return tab.PageTitle->text() == QStringLiteral("<b>x"); }));
    EXPECT_EQ(tab.PageTitle->textFormat(), Qt::PlainText);
    // a link followed in the page
    ASSERT_TRUE(load([&] { tab.WebView->page()->runJavaScript(QStringLiteral("document.getElementById('l').click()")); }));
    // Newest first, and a link followed inside the page counts like an address typed in.
    EXPECT_EQ(tab.History.entries(), (QStringList{b, a}));
    EXPECT_EQ(tab.sComboEdit1->text(), b);
    ASSERT_TRUE(load([&] { tab.BackClick(); }));
    EXPECT_EQ(tab.WebView->url().toString(), a);
    ASSERT_TRUE(load([&] { tab.ForwardClick(); }));
    EXPECT_EQ(tab.WebView->url().toString(), b);
    EXPECT_TRUE(waitFor([&] { return tab.PageTitle->text() == QStringLiteral("Trang B"); }));
    // only web pages open
    EXPECT_FALSE(load([&] { tab.sComboEdit1->setText(QStringLiteral("file:///etc/passwd")); tab.showW(); }));
    EXPECT_EQ(tab.WebView->url().toString(), b);

    // a download of a page is saved where the user says, as a file nobody runs from here
    server.write(QStringLiteral("setup.exe"), "MZ installer bytes");
    QTemporaryDir dir;
    // Set before the load, so that the target is known when the download begins.
    tab.downloadTarget = dir.filePath(QStringLiteral("saved.exe"));
    bool done = false, ok = false;
    QObject::connect(&tab, &TFrameWebBrows::downloadDone, [&](bool good, const QString&) { done = true, ok = good; });
    tab.WebView->load(QUrl(server.url() + QStringLiteral("/setup.exe")));
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(ok);
    QFile saved(tab.downloadTarget);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("MZ installer bytes"));
    EXPECT_FALSE(QFileInfo(tab.downloadTarget).isExecutable());
    // and the tab says where it went, not that the page failed
    QApplication::processEvents();
    EXPECT_TRUE(tab.PageTitle->text().contains(tab.downloadTarget)) << qPrintable(tab.PageTitle->text());
    EXPECT_TRUE(tab.status().startsWith(QStringLiteral("Đã lưu tệp tải về"))) << qPrintable(tab.status());
}

// The display has to run, and the environment has to name it, before QApplication is made, because
// Qt picks its platform there. That is why the tests have a main of their own.
int main(int argc, char** argv)
{
    // A display of our own: Xvfb picks a free one and names it on its output.
    bool listing = false;
    // Listing the tests needs no display. It takes the offscreen branch below, so it also works
    // where Xvfb is not installed.
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    QProcess display;
    // -displayfd 1 makes Xvfb write the number it chose to its standard output. The screen is as
    // large as the largest window tested.
    if (!listing)
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
    QByteArray number;
    if (!listing && display.waitForStarted(5000)) {
        // Waits at most 100 times 100 ms for the line end, which shows that the number has arrived
        // whole.
        for (int i = 0; i < 100 && !number.contains('\n'); ++i)
            if (display.waitForReadyRead(100))
                number += display.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        skipReason = QStringLiteral("Xvfb did not start");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        // The output "99" and a line end become the display name ":99".
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    xvfb = &display;
    // Has to come before the QApplication below; Qt WebEngine needs its setup done before the
    // application object exists.
    webmap_ui::prepareWebEngine();
    int rc = 0;
    {
        // the application lets its display go before the display ends
        QApplication app(argc, argv);
        test_support::loopbackOnly();
        if (skipReason.isEmpty())
            skipReason = webmap_ui::webEngineUnavailableReason();
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    // Does nothing if Xvfb was never started, as when listing.
    display.terminate();
    display.waitForFinished(5000);
    return rc;
}
