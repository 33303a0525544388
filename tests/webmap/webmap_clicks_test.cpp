// The map page driven through the headless stand-in: scripted clicks, keys
// and item events, the rebuilds and their labels, the grid and the marker editor.
#include "drawing/plan_symbols.h"
#include "platform/core/dialogs.h"
#include "webmap/colours.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_angles.h"
#include "webmap/measure.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace webmap;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Latitude and longitude offsets of about `north` and `east` metres from a point near Hà Nội.
LatLon at(double north, double east)
{
    const double lat0 = 21.0285, lon0 = 105.8048;
    return {lat0 + north / 110760.0, lon0 + east / (111320.0 * std::cos(lat0 * kPi / 180.0))};
}

struct Page : ::testing::Test {
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    platform::ScriptedDialogs dialogs;

    void click(LatLon p, MapButton b = MapButton::Left) { map.click(p.lat, p.lon, b); }
    TPolylineItem* lastLine() { return map.Polylines[map.Polylines.Count() - 1]; }
};

// Records what reaches the drawing.
struct Mirror : DrawingMirror {
    int polylines = 0, closed = 0, markers = 0, slopes = 0, houses = 0;
    void polyline(const TPolylineItem&, bool c) override { ++polylines, closed += c; }
    void marker(const TMarker&) override { ++markers; }
    void slopeLine(double, double, double, double) override { ++slopes; }
    void house(const TPolylineItem&, const QString&) override { ++houses; }
};

struct Host : MapFrameHost {
    int picks = 0, pickX = -1, pickY = -1;
    QString pickHouseType(int x, int y) override { return ++picks, pickX = x, pickY = y, QStringLiteral("3"); }
};

} // namespace

TEST_F(Page, LineClicksRightClicksAndEnd)
{
    ASSERT_TRUE(f.DrawingAction("VeDuong"));
    EXPECT_EQ(map.mapType(), MapTypeId::mtSatellite);
    click(at(0, 0));
    EXPECT_FALSE(f.currentLine()->Shown);  // one vertex: no line yet
    EXPECT_EQ(f.FViewer.Lbel, QStringLiteral("Kích chuột trái chọn điểm thứ 2"));
    click(at(0, 100));
    ASSERT_TRUE(f.currentLine()->Shown);
    EXPECT_TRUE(f.LaKC.startsWith(QStringLiteral("Chiều dài : 10"))) << f.LaKC.toStdString();
    EXPECT_TRUE(f.BApplyVisible);
    const int before = map.Polylines.Count();
    click(at(100, 100));
    EXPECT_EQ(map.Polylines.Count(), before);             // rebuilt, not added
    EXPECT_EQ(map.Polylines.IndexOf(f.currentLine()), before - 1);
    EXPECT_EQ(f.currentLine()->Path.size(), 3u);
    EXPECT_FALSE(f.currentLine()->Clickable);
    EXPECT_TRUE(f.FViewer.Lbel.endsWith(QStringLiteral("\"Ấn Esc\" kết thúc vẽ đường")));
    click(at(0, 0), MapButton::Right);
    EXPECT_EQ(f.currentLine()->Path.size(), 2u);
    click(at(0, 0), MapButton::Right);
    click(at(0, 0), MapButton::Right);
    EXPECT_EQ(f.currentLine()->Path.size(), 0u);
    EXPECT_TRUE(f.CheckL);
    click(at(0, 0), MapButton::Right);  // no vertex left: the command ends
    EXPECT_FALSE(f.CheckL);
    EXPECT_EQ(map.mapType(), MapTypeId::mtHybrid);
}

TEST_F(Page, ClosedLineEnterGivesFourVerticesLengthAndArea)
{
    Mirror mirror;
    f.mirror = &mirror;
    f.DrawingAction("VeDuongKhepkin");
    click(at(0, 0));
    click(at(0, 100));
    click(at(100, 100));
    map.key(MapEventKind::KeyEnter);
    const TPolylineItem* done = map.Polylines[map.Polylines.Count() - 2];
    ASSERT_EQ(done->Path.size(), 4u);
    EXPECT_EQ(done->Path.back(), done->Path.front());
    EXPECT_TRUE(done->Clickable);
    EXPECT_TRUE(f.LaKC.startsWith(QStringLiteral("Chiều dài : 341.")));  // 100 + 100 + 141.4
    EXPECT_TRUE(f.LADT.startsWith(QStringLiteral("Diện tích: 49")));    // about 5000 m2
    EXPECT_TRUE(f.currentLine()->Path.empty());                        // the next line waits
    EXPECT_GE(mirror.closed, 1);
    // The finished line tells its area when clicked.
    map.polylineClick(map.Polylines.IndexOf(done));
    EXPECT_TRUE(f.LADT.startsWith(QStringLiteral("Diện tích: 49")));
}

TEST_F(Page, HousesCompleteOnTheirCorner)
{
    Host host;
    Mirror mirror;
    f.host = &host;
    f.mirror = &mirror;
    f.DrawingAction("VeNha3diem");
    click(at(0, 0));
    click(at(0, 10));
    EXPECT_EQ(host.picks, 0);
    click(at(8, 10));
    EXPECT_EQ(host.picks, 1);
    EXPECT_EQ(mirror.houses, 1);
    EXPECT_TRUE(f.currentLine()->Path.empty());  // the next house
    EXPECT_TRUE(f.CheckN);

    f.DrawingAction("VeNhaNdiem");
    for (int i = 0; i < 6; ++i)
        click(at(i * 3.0, (i % 2) * 5.0));
    EXPECT_EQ(host.picks, 1);  // five and more wait for Enter or Apply
    EXPECT_TRUE(f.BApplyVisible);
    EXPECT_EQ(f.currentLine()->Path.size(), 6u);
    f.BApplyClick();
    EXPECT_EQ(host.picks, 2);
    EXPECT_TRUE(f.currentLine()->Path.empty());
}

TEST_F(Page, RectangleCornersAndCircle)
{
    f.FPolygon.ComboBoxStyle = 2;
    f.DrawPlygon(false);
    TPolygonItem* rect = f.PolygonItem;
    const LatLon a = at(0, 0), b = at(50, 80);
    click(a);
    click(b);
    ASSERT_EQ(rect->Path.size(), 4u);
    EXPECT_EQ(rect->Path[0], a);
    EXPECT_EQ(rect->Path[1], (LatLon{a.lat, b.lon}));
    EXPECT_EQ(rect->Path[2], b);
    EXPECT_EQ(rect->Path[3], (LatLon{b.lat, a.lon}));
    EXPECT_NE(f.PolygonItem, rect);  // a new one waits

    f.FPolygon.ComboBoxStyle = 1;
    f.FPolygon.Radius = QStringLiteral("10");
    f.DrawPlygon(false);
    click(at(0, 0));
    EXPECT_EQ(f.LaKC, QStringLiteral("Chu vi: 62.832 m"));
    EXPECT_EQ(f.LADT, QStringLiteral("Diện tích: 314.159m2"));
    EXPECT_EQ(f.Click, 0);
    // A radius that is not a whole number reads by its leading digits; no exception in the event.
    f.FPolygon.Radius = QStringLiteral("12.7m");
    click(at(5, 5));
    EXPECT_DOUBLE_EQ(f.PolygonItem->Radius, 12.0);
}

TEST_F(Page, VertexLineNamesAndSegments)
{
    f.DrawingAction("VeduongChendinh");
    const int lines0 = map.Polylines.Count();
    click(at(0, 0));
    click(at(0, 50));
    click(at(40, 50));
    QStringList names;
    for (const auto& m : map.Markers)
        names << m->Title;
    EXPECT_EQ(names, (QStringList{"DD", "D1", "D2"}));
    EXPECT_EQ(map.Markers[0]->Icon, "PSpace.png");
    EXPECT_EQ(map.Markers[1]->Icon, "PDtBlack.png");
    // Two finished segments of 2 vertices each, and the next one starting at the last vertex.
    EXPECT_EQ(map.Polylines.Count(), lines0 + 2);
    EXPECT_EQ(map.Polylines[lines0 - 1]->Path.size(), 2u);
    EXPECT_EQ(map.Polylines[lines0]->Path.size(), 2u);
    EXPECT_EQ(map.Polylines[lines0 - 1]->Path[1], map.Polylines[lines0]->Path[0]);
    EXPECT_EQ(f.currentLine()->Path.size(), 1u);
}

TEST_F(Page, TextMarkersFixThePreviousOne)
{
    f.DrawMakers();
    click(at(0, 0));
    ASSERT_EQ(map.Markers.Count(), 1);
    EXPECT_TRUE(map.Markers[0]->Draggable);
    EXPECT_EQ(map.Markers[0]->Title, QStringLiteral("Chưa có tiêu đề"));
    click(at(10, 10));
    ASSERT_EQ(map.Markers.Count(), 2);
    EXPECT_FALSE(map.Markers[0]->Draggable);
    EXPECT_TRUE(map.Markers[1]->Draggable);
    map.drag(1, 21.03, 105.81);
    EXPECT_DOUBLE_EQ(map.Markers[1]->Latitude, 21.03);
    EXPECT_FALSE(f.FMarker.EdLat.isEmpty());
    click(at(0, 0), MapButton::Right);
    EXPECT_FALSE(f.CheckMP);
    EXPECT_EQ(map.Markers.Count(), 2);
}

TEST_F(Page, MeasuringEscRemovesTheBaseAndTitlesAreText)
{
    f.StartMeasuring();
    click(at(0, 0));
    ASSERT_TRUE(f.baseMarker());
    map.move(at(0, 100).lat, at(0, 100).lon);
    EXPECT_TRUE(f.FViewer.Lbel.startsWith(QStringLiteral("Khoảng cách: 10"))) << f.FViewer.Lbel.toStdString();
    EXPECT_TRUE(f.FViewer.Lbel.endsWith(QStringLiteral("m; Ấn ESC thoát")));
    map.key(MapEventKind::KeyEscape);
    EXPECT_EQ(f.baseMarker(), nullptr);
    EXPECT_EQ(map.Markers.Count(), 0);
    EXPECT_FALSE(f.CheckS);

    TMarker* m = f.GMakers("<b>x", "PGpsBlack.png", 0, 0, false, "<b>x", 21, 105);
    map.markerClick(map.Markers.IndexOf(m));
    EXPECT_EQ(map.InfoWindowTitle, "<b>x");
    EXPECT_TRUE(InfoWindowHtml(m->Title, 21, 105).startsWith("<b>&lt;b&gt;x<br />"));
    EXPECT_EQ(f.DeleteMarker, 0);

    // Icons: packaged names and https addresses only.
    EXPECT_TRUE(isAcceptedIcon("PGpsBlack.png"));
    EXPECT_TRUE(isAcceptedIcon("https://example.org/a.png"));
    EXPECT_FALSE(isAcceptedIcon("file:///etc/passwd"));
    EXPECT_FALSE(isAcceptedIcon("C:\\Icons\\a.png"));
    EXPECT_EQ(packagedIcons().size(), 41);
}

TEST_F(Page, EventsArriveOneAtATimeInOrder)
{
    QStringList seen;
    map.setEventHandler([&](const MapEvent& e) {
        seen << QString::number(int(e.kind));
        if (e.kind == MapEventKind::MapClick)
            map.move(1, 1);  // arrives while the click is handled: waits for it
        seen << QStringLiteral("end");
    });
    map.click(1, 1);
    EXPECT_EQ(seen, (QStringList{"0", "end", "2", "end"}));
}

TEST_F(Page, RebuildsAndLabels)
{
    f.DrawLine();
    f.currentLine()->Path = {at(0, 0), at(0, 100), at(100, 100)};
    f.UpdateLineClose();
    EXPECT_EQ(f.currentLine()->Path.size(), 4u);
    EXPECT_EQ(f.currentLine()->Path[3], f.currentLine()->Path[0]);

    f.DrawPlygon(false);
    f.PolygonItem->Path = {at(0, 0), at(0, 10), at(10, 10), at(10, 0)};
    f.UpdatePlygonRclick();
    EXPECT_EQ(f.PolygonItem->Path.size(), 3u);
    f.UpdatePlygonRclick();
    EXPECT_TRUE(f.PolygonItem->Path.empty());

    // A square of 100 m in the measuring plane.
    const double L0 = measuringMeridian(105.8);
    std::vector<LatLon> sq;
    {
        // Corners found by walking the plane: inverse projection of a 100 m square.
        double X, Y;
        measuringProject(21.0, 105.8, L0, X, Y);
        const double c[4][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        for (const auto& d : c) {
            double B, L;
            XYUTMtoBL(X + d[0], Y + d[1], L0 * kPi / 180, 0.9999, 0.0, B, L);
            sq.push_back({B, L});
        }
    }
    f.PolygonItem->Path = sq;
    f.FPolygon.sComboBox1 = 0;
    EXPECT_EQ(f.UpdateDistancePg(), QStringLiteral("Chu vi: 400.000 m"));
    f.FPolygon.sComboBox1 = 1;
    EXPECT_EQ(f.UpdateDistancePg(), QStringLiteral("Chu vi: 0.400 km"));
    EXPECT_EQ(f.TotalArea(), QStringLiteral("Diện tích: 10000.000m2"));
}

TEST_F(Page, SlopesWithTheDefaults)
{
    Mirror mirror;
    f.mirror = &mirror;
    drawing::slopeSettings() = drawing::SlopeSettings{};
    f.settings.kind = 2;
    f.DrawingAction("VeDuongTaluy");
    // A straight line of 5.5 m due east (in the plane of the kind), the side click north of it.
    double X, Y, B, L;
    BLtoXY(f.settings, 21.0285, 105.8048, X, Y);
    XYtoBL(f.settings, X, Y + 5.5, B, L);
    click({21.0285, 105.8048});
    click({B, L});
    f.BApplyClick();
    EXPECT_TRUE(f.HTL);
    EXPECT_EQ(f.FViewer.Lbel, QStringLiteral("Kích chuột trái chọn điểm lấy hướng tauy"));
    const int before = map.Polylines.Count();
    XYtoBL(f.settings, X + 3, Y + 2, B, L);
    click({B, L});
    EXPECT_EQ(mirror.slopes, 6);                      // the first one into the drawing only
    EXPECT_EQ(map.Polylines.Count(), before + 5 + 1); // five hachures and the next line
    int longOnes = 0;
    for (int i = before; i < before + 5; ++i) {
        const TPolylineItem* t = map.Polylines[i];
        double x1, y1, x2, y2;
        BLtoXY(f.settings, t->Path[0].lat, t->Path[0].lon, x1, y1);
        BLtoXY(f.settings, t->Path[1].lat, t->Path[1].lon, x2, y2);
        EXPECT_GT(x2, x1);  // towards the side clicked
        longOnes += std::hypot(x2 - x1, y2 - y1) > 1.5;
    }
    EXPECT_EQ(longOnes, 2);
    EXPECT_TRUE(f.CheckTL);
    EXPECT_FALSE(f.HTL);

    drawing::slopeSettings().Spacing = 0;
    f.currentLine()->Path = {{21.0285, 105.8048}, {B, L}};
    f.SideX = X + 3;
    f.SideY = Y + 2;
    const int slopes = mirror.slopes, lines = map.Polylines.Count();
    f.Vetaluydon();
    EXPECT_EQ(map.Polylines.Count(), lines);  // spacing 0: only the first, drawing only
    EXPECT_EQ(mirror.slopes, slopes + 1);
    drawing::slopeSettings() = drawing::SlopeSettings{};
}

TEST_F(Page, DeleteAllEmptiesTheCollections)
{
    f.GMakers("A", "PGpsBlack.png", 0, 0, false, "A", 21, 105);
    f.StartMeasuring();
    click(at(0, 0));
    f.DeleteAllMapObjects();  // answered No
    EXPECT_EQ(map.Markers.Count(), 2);
    dialogs.queue(platform::DialogAnswer::Yes);
    f.DeleteAllMapObjects();
    EXPECT_EQ(map.Markers.Count(), 0);
    EXPECT_EQ(f.baseMarker(), nullptr);
    EXPECT_EQ(f.DeleteMarker, -1);
    EXPECT_EQ(dialogs.asked().back().text,
              QStringLiteral("Xóa toàn bộ các đối tượng đã tạo  \"thực hiện ấn Yes, không ấn No\"?"));
}

TEST_F(Page, GridEntry)
{
    auto& g = f.GridNhapTF;
    const int last = g.rowCount() - 1;
    g.setCell(1, last, "P09");
    g.setCell(2, last, "2323000");
    g.setCell(3, last, "500000");
    g.setCurrentCell(3, last);
    f.NhapToado();
    EXPECT_EQ(g.rowCount(), last + 2);
    EXPECT_EQ(g.cell(1, last + 1), "P10");
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), last + 1);

    f.settings.kind = 3;
    f.ShowHead();
    EXPECT_EQ(g.cell(2, 0), "B_WGS84");
    g.setCell(2, 1, "215960");
    g.setCurrentCell(2, 1);
    f.NhapToado();
    EXPECT_EQ(g.col(), 2);
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("giây")));
    g.setCell(2, 1, "215930.5");
    f.NhapToado();
    EXPECT_EQ(g.col(), 3);
    double lat, lon;
    f.Doitoado(210530.5, 1053000, lat, lon);
    EXPECT_NEAR(lat, 21.0918055, 1e-7);

    // "Chèn điểm" with two rows pans to their mean; a bad cell is marked and its row skipped.
    g.setCell(2, 1, "210000");
    g.setCell(3, 1, "1050000");
    g.setCell(2, 2, "211000");
    g.setCell(3, 2, "1051000");
    g.setCell(2, 3, "21x");
    g.setCell(3, 3, "1051000");
    f.sButton1Click();
    EXPECT_EQ(map.Markers.Count(), 2);
    EXPECT_NEAR(map.center().lat, 21.0 + 5 / 60.0, 1e-9);
    EXPECT_NEAR(map.center().lon, 105.0 + 5 / 60.0, 1e-9);
    EXPECT_EQ(g.cellColor(2, 3), platform::kGridRed);

    // Clicked positions are written as texts and read back by "Chèn tất cả vị trí".
    f.sCheckBox1 = true;
    click({21.0123, 105.8123});
    EXPECT_EQ(g.cell(6, 1), QStringLiteral("Vị trí thứ 1"));
    EXPECT_TRUE(g.cell(7, 1).contains(QStringLiteral("°")));
    const int markers = map.Markers.Count();
    f.ButtonChenVTClick();
    ASSERT_EQ(map.Markers.Count(), markers + 1);
    EXPECT_NEAR(map.Markers[markers]->Latitude, 21.0123, 1e-9);
    EXPECT_NEAR(map.Markers[markers]->Longitude, 105.8123, 1e-9);
}

// "Tọa độ vừa tạo" lists the markers with their titles and coordinates as the grid reads them back.
TEST_F(Page, GridListsTheMarkers)
{
    for (int kind : {0, 3}) {
        map.Markers.Clear();
        f.settings.kind = kind;
        f.ShowHead();
        const LatLon pts[] = {at(100, 200), at(-350, 40)};
        for (int i = 0; i < 2; ++i) {
            TMarker* m = map.Markers.Add();
            m->Title = QStringLiteral("M%1").arg(i + 1);
            m->Latitude = pts[i].lat;
            m->Longitude = pts[i].lon;
        }
        f.Toadovuatao();
        auto& g = f.GridNhapTF;
        ASSERT_GE(g.rowCount(), 3);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(g.cell(0, i), QString::number(i));
            EXPECT_EQ(g.cell(1, i), QStringLiteral("M%1").arg(i));
            double lat = 0, lon = 0;
            if (kind == 0) {
                double x = 0, y = 0;
                ASSERT_TRUE(f.GetXY(2, i, x, y));
                f.Doitoado(x, y, lat, lon);
            } else {
                // Latitude and longitude are listed as degree-minute-second texts.
                const auto b = TextToAngle(g.cell(2, i), 0), l = TextToAngle(g.cell(3, i), 0);
                ASSERT_TRUE(b && l) << g.cell(2, i).toStdString();
                lat = *b * 180.0 / kPi, lon = *l * 180.0 / kPi;
            }
            EXPECT_NEAR(lat, pts[i - 1].lat, 1e-6) << kind;
            EXPECT_NEAR(lon, pts[i - 1].lon, 1e-6) << kind;
        }
    }
}

TEST_F(Page, MarkerEditorTypingAndCancel)
{
    f.settings.kind = 3;
    TMarker* m = f.GMakers("M", "PGpsBlack.png", 0, 0, false, "M", 21, 105);
    f.EditMarker(map.Markers.IndexOf(m));
    f.FMarker.EdLat = "1053015.25";
    f.FMarker.EdLon = "21 01 05.5";
    ASSERT_TRUE(f.ChangeCoordinateMarker());
    EXPECT_NEAR(m->Latitude, 105 + 30 / 60.0 + 15.25 / 3600, 1e-12);
    EXPECT_NEAR(m->Longitude, 21 + 1 / 60.0 + 5.5 / 3600, 1e-12);
    f.FMarker.EdLat = "105.5";
    EXPECT_FALSE(f.ChangeCoordinateMarker());  // refused, the marker stays
    EXPECT_NEAR(m->Latitude, 105 + 30 / 60.0 + 15.25 / 3600, 1e-12);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // Cancel while editing puts the marker back and deletes nothing.
    f.GMakers("Other", "PGpsBlack.png", 0, 0, false, "Other", 20, 104);
    f.MarkerEditorCancel();
    EXPECT_EQ(map.Markers.Count(), 2);
    EXPECT_DOUBLE_EQ(map.Markers[0]->Latitude, 21.0);

    const ProvinceChoice c = markerEditorProvince(60);
    EXPECT_EQ(markerEditorProvinces()[60], QStringLiteral("Bảng Liêu"));
    EXPECT_EQ(c.pageName, QStringLiteral("Bạc Liêu"));
    EXPECT_EQ(c.degrees, "105");
    EXPECT_EQ(c.minutes, "00");
}

TEST(PageStart, KeepsWhatTheMapAlreadyShows)
{
    // the page starts over a map that holds objects: they stay on it, shown
    FakeWebMap map;
    map.CreateMapMarker(map.Markers.Add());
    map.CreateMapPolyline(map.Polylines.Add());
    map.CreateMapPolygon(map.Polygons.Add());
    TFrameGoogleMaps f{map};
    EXPECT_EQ(map.Markers.Count(), 1);
    EXPECT_EQ(map.Polylines.Count(), 1);
    EXPECT_EQ(map.Polygons.Count(), 1);
    EXPECT_TRUE(map.Markers[0]->Shown);
}

TEST_F(Page, FixedTextMarkerIsStillTheListedOne)
{
    // the next click fixes the current text marker: whoever holds it holds the
    // marker of the list, at its place, shown again as fixed
    f.DrawMakers();
    click(at(0, 0));
    TMarker* held = f.currentMarker();
    ASSERT_NE(held, nullptr);
    map.pageLog.clear();
    click(at(10, 10));
    ASSERT_EQ(map.Markers.Count(), 2);
    EXPECT_EQ(map.Markers[0], held);
    EXPECT_EQ(map.Markers.IndexOf(held), 0);
    EXPECT_FALSE(held->Draggable);
    EXPECT_TRUE(map.pageLog.contains(QStringLiteral("marker 0")));
    EXPECT_NE(f.currentMarker(), held);
}

// What a house or a slope leaves for the next one (an empty line on the map),
// and a line of one click given up, are no lines: KML and GPX written after
// them hold every line and track with two points or more.
TEST_F(Page, ExportsHoldNoLineOfFewerThanTwoPoints)
{
    Host host;
    f.host = &host;
    drawing::slopeSettings() = drawing::SlopeSettings{};
    f.DrawingAction("VeNha3diem");
    click(at(0, 0));
    click(at(0, 10));
    click(at(8, 10));
    f.DrawingAction("VeDuongTaluy");
    click(at(20, 0));
    click(at(20, 6));
    f.BApplyClick();
    click(at(23, 2));
    f.DrawingAction("VeDuong");
    click(at(40, 0));
    ASSERT_GT(map.Polylines.Count(), 2);
    QTemporaryDir dir;
    for (const char* ext : {".kml", ".gpx"}) {
        SCOPED_TRACE(ext);
        const QString path = dir.filePath(QStringLiteral("sau_nha") + QLatin1String(ext));
        QString message;
        ASSERT_TRUE(QLatin1String(ext) == QLatin1String(".kml") ? f.SaveFileKML(path, &message) : f.SaveFileGPX(path, &message))
            << message.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        int lines = 0;
        if (QLatin1String(ext) == QLatin1String(".kml")) {
            static const QRegularExpression lineString(QStringLiteral("<LineString>\\s*<coordinates>([^<]*)</coordinates>"));
            for (auto m = lineString.globalMatch(text); m.hasNext(); ++lines)
                EXPECT_GE(m.next().captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size(), 2);
        } else {
            static const QRegularExpression track(QStringLiteral("<trkseg>(.*?)</trkseg>"), QRegularExpression::DotMatchesEverythingOption);
            for (auto m = track.globalMatch(text); m.hasNext(); ++lines)
                EXPECT_GE(m.next().captured(1).count(QStringLiteral("<trkpt")), 2);
        }
        EXPECT_GT(lines, 0) << "the house's and the slope's lines are written";
    }
}

// A latitude typed as 21°01'48" is 21.03 degrees, whatever the sum of its
// parts gives in binary: the GPX says 21.030000000000000.
TEST_F(Page, GpxSaysTheAnglesTyped)
{
    f.settings.kind = 3;
    f.ShowHead();
    f.GridNhapTF.setCell(1, 1, QStringLiteral("P1"));
    f.GridNhapTF.setCell(2, 1, QStringLiteral("210148"));
    f.GridNhapTF.setCell(3, 1, QStringLiteral("1055115"));
    f.GridNhapTFButtonClick(4, 1);
    ASSERT_EQ(map.Markers.Count(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.gpx"));
    QString message;
    ASSERT_TRUE(f.SaveFileGPX(path, &message)) << message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<wpt lat=\"21.030000000000000\" lon=\"105.85416666666700\">")) << text.constData();
}
