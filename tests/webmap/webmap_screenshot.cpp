// Shows the map page with a drawn plan, or one of its windows, in a skin and
// photographs the screen with ImageMagick's import (run under Xvfb):
//   webmap_screenshot <skin> <page|setup|polyline|polygon|marker|edit|house|events|markers|languages|
//                     file|view|control|option|finder|mirror|web>
//                     <width> <height> <out.png> [tile address with {z} {x} {y}] [web: a page to open]

#include "shell/frame_gmaps.h"
#include "shell/frame_web_brows.h"
#include "support/loopback_only.h"
#include "webmap/ui/tile_source.h"
#include "webmap/ui/web_engine.h"
#include "webmap/ui/web_map_view.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "platform/skin/ui/skin_manager.h"
#include "webmap/ui/frame_google_maps_ui.h"
#include "webmap/ui/map_windows.h"
#include "webmap/ui/control_point_finder.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using namespace webmap;

namespace {

// Turns an offset in metres from one fixed origin into latitude and longitude, so the plan below
// can be written in metres. A degree of longitude shrinks with the cosine of the latitude, hence
// the division by it. For example, at(60, 0) adds 60 / 110760 = 0.00054 degrees to the latitude
// and leaves the longitude alone.
LatLon at(double north, double east)
{
    return {21.0285 + north / 110760.0, 105.8048 + east / (111320.0 * std::cos(21.0285 * 3.14159265358979 / 180.0))};
}

// Posts a finished click event to the map, with no mouse involved. The event carries the
// geographic position and the matching pixel, and the pixel depends on the current zoom and
// centre, so the view must be set before the first click.
void click(WebMap& map, LatLon p, MapButton b = MapButton::Left)
{
    MapEvent e;
    e.kind = MapEventKind::MapClick;
    e.lat = p.lat;
    e.lon = p.lon;
    map.LatLonToScreen(p.lat, p.lon, e.x, e.y);
    e.button = b;
    map.post(e);
}

// Posts a key event that carries no position or button, just its kind.
void key(WebMap& map, MapEventKind k)
{
    MapEvent e;
    e.kind = k;
    map.post(e);
}

// A small plan: a road with its slope, a closed parcel, a house, a vertex line, a polygon and texts.
void drawPlan(webmap_ui::TFrameGoogleMapsUi& ui)
{
    TFrameGoogleMaps& f = ui.frame();
    WebMap& map = *ui.map();
    // Zoom and centre come first, because click() converts its points to pixels through the view
    // as it stands at that moment.
    map.setZoom(18);
    map.MapPanTo(at(0, 0).lat, at(0, 0).lon);
    f.DrawingAction("VeDuongTaluy");
    click(map, at(-60, -150));
    click(map, at(-40, -20));
    click(map, at(-55, 120));
    key(map, MapEventKind::KeyEnter);
    // This click comes after Enter has finished the three road vertices but while the command is
    // still open, so it belongs to the road's command. EndCommand then closes it before the next
    // drawing starts.
    click(map, at(-70, -20));
    f.EndCommand();
    f.DrawingAction("VeDuongKhepkin");
    click(map, at(10, -140));
    click(map, at(60, -130));
    click(map, at(55, -60));
    click(map, at(5, -70));
    key(map, MapEventKind::KeyEnter);
    f.EndCommand();
    f.DrawingAction("VeduongChendinh");
    click(map, at(20, 20));
    click(map, at(70, 40));
    click(map, at(60, 110));
    // Unlike the road and the parcel, this command is ended without an Enter.
    f.EndCommand();
    f.FPolygon.CheckBoxWArea = true;
    f.DrawPlygon(false);
    click(map, at(-10, 40));
    click(map, at(5, 130));
    click(map, at(-30, 150));
    click(map, at(-35, 60));
    f.DrawPlygon(false);
    f.EndCommand();
    // Clears the polygon window's flag so that the window does not cover the plan. The "polygon"
    // mode calls DrawPlygon again later to bring it back.
    f.FPolygon.visible = false;
    f.GMakers(QStringLiteral("Mốc GPS-01"), QStringLiteral("PGpsRed.png"), f.ColorNen, f.ColorText, false,
              QStringLiteral("Mốc GPS-01"), at(40, -100).lat, at(40, -100).lon);
    f.MarkerAText(QStringLiteral("Nhà văn hóa"), at(45, 130).lat, at(45, 130).lon);
    // Measuring is started with one click and one mouse move and is deliberately not ended here,
    // so the unfinished measurement is still on the map when drawPlan returns.
    f.StartMeasuring();
    click(map, at(40, -100));
    MapEvent m;
    m.kind = MapEventKind::MapMouseMove;
    const LatLon p = at(10, 60);
    m.lat = p.lat;
    m.lon = p.lon;
    map.post(m);
}

} // namespace

// Exit codes: 2 for too few arguments, 3 when the skin cannot be set, 4 when the map page is not
// there. Otherwise the result of the import command is returned.
int main(int argc, char** argv)
{
    // as the program does: the web engine's switches before it starts
    webmap_ui::prepareWebEngine();
    QApplication app(argc, argv);
    test_support::loopbackOnly();
    if (argc < 6)
        return 2;
    const QString skin = QString::fromUtf8(argv[1]);
    const QString what = QString::fromUtf8(argv[2]);
    const int width = QString::fromUtf8(argv[3]).toInt(), height = QString::fromUtf8(argv[4]).toInt();
    const QString out = QString::fromUtf8(argv[5]);
    // Settings go to a temporary folder, so a run neither reads nor changes the user's own. The
    // folder is declared before the form and therefore outlives it.
    QTemporaryDir dir;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    TMainForm w(o);
    w.resize(width, height);
    // The window sits at the screen's corner because the photograph is cropped to width x height
    // from +0+0.
    w.move(0, 0);
    w.show();
    if (!w.sSkinManager1 || !w.sSkinManager1->setSkinName(skin))
        return 3;
    w.selectPage(shell::PageGoogleMaps);
    auto* maps = qobject_cast<TFGmaps*>(FGmaps);
    if (!maps || !maps->FrameGoogleMaps())
        return 4;
    maps->selectTab(0);
    webmap_ui::TFrameGoogleMapsUi& ui = *maps->FrameGoogleMaps();
    if (argc > 6) {  // a tile address, as the setting would give it, for both kinds
        webmap_ui::TileSource::shared().setAddress(webmap_ui::TileKind::Imagery, QString::fromUtf8(argv[6]),
                                                   QStringLiteral("Ảnh: máy chủ thử"));
        ui.map()->setTileAddress(QString::fromUtf8(argv[6]));
    }
    // The drawing waits until the event loop has run for a while and the window has its real size.
    // Capturing by reference works because main's locals live until app.exec() returns.
    QTimer::singleShot(300, [&] {
        drawPlan(ui);
        // Stays null for modes that have no window of this kind, and the placing step further down
        // is then skipped.
        QWidget* window = nullptr;
        if (what == QLatin1String("setup"))
            window = ui.FSetupDraw;
        else if (what == QLatin1String("polyline")) {
            ui.frame().DrawPline(false);
            window = ui.FPolyline;
        } else if (what == QLatin1String("polygon")) {
            ui.frame().DrawPlygon(false);
            window = ui.FPolygon;
        } else if (what == QLatin1String("marker")) {
            // Takes the marker before the last, so this index depends on the order in which
            // drawPlan adds its markers and texts.
            ui.frame().EditMarker(ui.map()->Markers.Count() - 2);
            window = ui.FMarker;
        } else if (what == QLatin1String("edit")) {
            // Fills in the state of the edit window directly, where a user would right-click a
            // line.
            ui.frame().FEditOject = {true, 1, 0, QStringLiteral("Xóa đường"), QStringLiteral("Sửa đường"), 700, 900};
            window = ui.FEditOject;
        } else if (what == QLatin1String("house"))
            window = ui.FKieuNha;
        else if (what == QLatin1String("events")) {
            ui.ShowEvents(true);
            click(*ui.map(), at(0, 0));
            window = ui.FrmEvent;
        } else if (what == QLatin1String("markers")) {
            ui.ShowMarkers();
            window = ui.FrmMarkers;
        } else if (what == QLatin1String("languages")) {
            ui.ShowLanguages();
            window = ui.FrmLanguages;
        }
        // Static, so the list outlives this lambda while the finder is still open on the screen.
        static const std::vector<webmap::TDiemBL> points{{QStringLiteral("123"), 21.0290, 105.8052}};
        const struct { const char* mode; const char* button; } menus[] = {
            {"file", "BtnGMFile"}, {"view", "BtnGMView"}, {"control", "BtnGMControl"}, {"option", "BtnGMOption"}};
        // popup() returns at once, where exec() would block, so the code goes on to start the
        // capture timer with the menu still open.
        for (const auto& m : menus)
            if (what == QLatin1String(m.mode))
                if (auto* b = w.findChild<QToolButton*>(QString::fromLatin1(m.button)); b && b->menu())
                    b->menu()->popup(b->mapToGlobal(QPoint(0, b->height())));
        if (what == QLatin1String("finder")) {
            auto* finder = new webmap_ui::TFTimdiemKC(ui.frame(), points, QString(), &w);
            finder->sEdit1->setText(QStringLiteral("0123"));
            finder->search();
            finder->move(ui.map()->mapToGlobal(QPoint(10, 65)));
            finder->show();
        } else if (what == QLatin1String("mirror")) {
            if (auto* add = ui.findChild<QPushButton*>(QStringLiteral("ButtonAddOjects")))
                add->click();
            maps->selectTab(1);
        } else if (what == QLatin1String("web")) {
            w.selectPage(shell::PageWeb);
            // The page is the seventh argument, so a tile address must be given before it.
            if (auto* web = qobject_cast<TFrameWebBrows*>(FrameWebBrows); web && argc > 7)
                web->OpenAddress(QString::fromUtf8(argv[7]));  // a page to show, after the tile address
        }
        // Brings the windows in line with the state changed above, before the chosen window is
        // shown and placed.
        ui.stateChanged();
        if (window) {
            window->show();
            window->move(w.x() + width / 2 - window->width() / 2, w.y() + 160);
            window->raise();
        }
        // The web view gets 3000 ms to load and draw, the painted map 700 ms. execute() blocks
        // until import has finished, and its exit code becomes the program's.
        QTimer::singleShot(qobject_cast<webmap_ui::TWebMapView*>(ui.map()) ? 3000 : 700, [&] {
            const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                                        QStringLiteral("-crop"),
                                                                        QStringLiteral("%1x%2+0+0").arg(width).arg(height), out});
            app.exit(rc);
        });
    });
    return app.exec();
}
