/*
 * Turns map events into drawing work: lines, slopes, houses, vertex chains, polygons, markers,
 * distance measuring and poles. handle() receives the events, passes them to a handler and then
 * tells the host that state changed. Check flags decide which sections of the click handler run,
 * and a start method sets its flag and usually adds an empty item that becomes current. Clicks
 * append vertices to that item, and the rebuild methods replace it by a new one, so a pointer
 * taken before a rebuild must be fetched again. The host and the mirror are optional and are
 * tested for null before use.
 */
#include "webmap/frame_google_maps.h"

#include "drawing/plan_symbols.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "webmap/colours.h"
#include "webmap/measure.h"

#include <cmath>

namespace webmap {

namespace {

constexpr double kPi = 3.14159265358979323846;
const QString kCaption = QStringLiteral("GOOGLE MAPS");

QString num(double v) { return platform::formatShortest(v); }

QString pointPrompt(int n) { return QStringLiteral("Kích chuột trái chọn điểm thứ ") + QString::number(n); }
QString lineEnterPrompt(int n)
{
    return pointPrompt(n) + QStringLiteral(", \"Ấn Enter\" kết thúc vẽ đường hiện tại; \"Ấn Esc\" kết thúc vẽ đường");
}
// Used while a slope line is drawn: Enter here leads to picking the slope side, not straight to
// the next line.
QString slopeEnterPrompt(int n)
{
    return pointPrompt(n) +
           QStringLiteral(", \"Ấn Enter\" chọn hướng taluy; \"Ấn Esc\" kết thúc vẽ đường kết hợp taluy");
}
QString houseEnterPrompt(int n)
{
    return pointPrompt(n) + QStringLiteral(", \"Ấn Enter\" kết thúc vẽ nhà hiện tại; \"Ấn Esc\" kết thúc vẽ nhà");
}
const QString kFirstPoint = QStringLiteral("Kích chuột trái chọn điểm đầu tiên");
const QString kSlopeSide = QStringLiteral("Kích chuột trái chọn điểm lấy hướng tauy");
const QString kMeasureStart = QStringLiteral("Kích chuột trái, chọn điểm bắt đầu tính khoảng cách/ Ấn ESC kết thúc");
const QString kPolePrompt = QStringLiteral("Kích chuột trái, chọn vị trí để chèn/ Ấn ESC kết thúc");

// Swapping the usual atan2 arguments measures the angle clockwise from north. Negative results are
// shifted by a full turn, so the range is 0 up to 2*pi: (1, 0) gives pi/2, and (-1, 0) gives
// -pi/2, which becomes 3*pi/2.
double azimuth(double dx, double dy)  // dx easting, dy northing
{
    double a = std::atan2(dx, dy);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

} // namespace

// ---- slope geometry

bool Giaocatbatky(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& xn,
                  double& yn)
{
    // Both lines are written as A*x + B*y = C and solved by Cramer's rule. D is zero when the
    // lines are parallel or when one pair of points coincides; xn and yn are then left untouched.
    const double D = (y2 - y1) * (x3 - x4) - (x1 - x2) * (y4 - y3);
    if (D == 0.0)
        return false;
    const double g = x1 * y2 - x2 * y1, h = x3 * y4 - x4 * y3;
    const double x = (g * (x3 - x4) - (x1 - x2) * h) / D;
    const double y = ((y2 - y1) * h - g * (y4 - y3)) / D;
    const double len = std::hypot(x4 - x3, y4 - y3);
    if (std::hypot(x - x3, y - y3) <= len && std::hypot(x - x4, y - y4) <= len) {
        xn = x;
        yn = y;
        return true;
    }
    return false;
}

// Walks from a to b and sets a tick at every multiple of spacing, turned by G from the direction
// of the edge. With a length of 10, spacing 3 and period 2 the stations are 0, 3, 6 and 9, and
// only the one at 6 is long. Coordinates are easting first, then northing.
std::vector<SlopeTick> slopeTicks(double ax, double ay, double bx, double by, double G, double spacing,
                                  double shortLength, double longLength, int period)
{
    std::vector<SlopeTick> ticks;
    const double L = std::hypot(bx - ax, by - ay);
    const double a = azimuth(bx - ax, by - ay);
    const double sa = std::sin(a), ca = std::cos(a), sg = std::sin(a + G), cg = std::cos(a + G);
    // The tick at the start point is present even for a zero spacing or a very short edge. Its
    // last flag is false, so TinhtoadoVetaluyPL sends it to the mirror but puts no polyline on the
    // map for it.
    ticks.push_back({ax, ay, ax + shortLength * sg, ay + shortLength * cg, false, false});
    // Written as a negation so that NaN is refused along with zero and negative spacing; the
    // division below needs a positive value.
    if (!(spacing > 0.0))
        return ticks;
    const long N = long(std::trunc(L / spacing));
    for (long k = 1; k <= N; ++k) {
        // Each station is computed from k instead of by adding to the previous one, so rounding
        // does not build up along a long edge.
        const double px = ax + k * spacing * sa, py = ay + k * spacing * ca;
        // The test on period comes first because k % 0 is undefined; a period of zero or less
        // makes every tick short.
        const bool isLong = period > 0 && k % period == 0;
        const double len = isLong ? longLength : shortLength;
        ticks.push_back({px, py, px + len * sg, py + len * cg, isLong, true});
    }
    return ticks;
}

// ---- the frame

TFrameGoogleMaps::TFrameGoogleMaps(WebMap& m) : map(m), GridNhapTF(9, 4)
{
    // What the map already shows stays: the page starts over the map as it is.
    map.setEventHandler([this](const MapEvent& e) { handle(e); });
    prepareGrid();
}

// The handler captures this while the map is only held by reference, so it is detached here to
// keep the map from calling into a destroyed frame.
TFrameGoogleMaps::~TFrameGoogleMaps() { map.setEventHandler({}); }

void TFrameGoogleMaps::changed()
{
    if (host)
        host->stateChanged();
}

// The switch is tested here and not by the callers, so they build their text even when logging is
// off.
void TFrameGoogleMaps::log(const QString& line)
{
    if (ShowEvents)
        MmEvents << line;
}

void TFrameGoogleMaps::enableDelete()
{
    if (host)
        host->setDeleteButtonEnabled(true);
}

// Only records the text and the shown flag; the host learns of it through changed(), which
// handle() calls after every event.
void TFrameGoogleMaps::showPrompt(const QString& text)
{
    FViewer.Lbel = text;
    FViewer.shown = true;
}

void TFrameGoogleMaps::closePrompt() { FViewer.shown = false; }

// The previous type is remembered only when a switch really happens. Mouse moves call this again
// and again while drawing, and without the test the second call would store satellite as the type
// to return to.
void TFrameGoogleMaps::switchToSatellite()
{
    if (map.mapType() != MapTypeId::mtSatellite) {
        MapType = map.mapType();
        map.setMapType(MapTypeId::mtSatellite);
    }
}

void TFrameGoogleMaps::restoreMapType()
{
    if (map.mapType() != MapType)
        map.setMapType(MapType);
}

// Writes the position twice: as WGS84 latitude and longitude with 8 decimals, then in the system
// chosen in settings. A plane system is labelled X and Y, the others B and L.
void TFrameGoogleMaps::showReadOut(double lat, double lon)
{
    QString a, b;
    Gettoadohientai(lat, lon, a, b);
    const QString head = QStringLiteral("Hệ TĐ WGS84(BL): B= ") + platform::formatFixed(lat, 8) + QStringLiteral(", L= ") +
                         platform::formatFixed(lon, 8) + QStringLiteral("; Hệ TĐ ") + kindText(settings.kind);
    LabelViewCoordinate = settings.planeKind() ? head + QStringLiteral(": X= ") + a + QStringLiteral(", Y= ") + b
                                               : head + QStringLiteral(": B= ") + a + QStringLiteral(", L= ") + b;
}

void TFrameGoogleMaps::handle(const MapEvent& e)
{
    // These fragments are built for every event, whatever its kind, so they may only read fields
    // of e that are valid to read for all kinds.
    const QString pos = QStringLiteral("Lat : ") + num(e.lat) + QStringLiteral(", Long :") + num(e.lon);
    const QString xy = QStringLiteral(", X :") + num(e.x) + QStringLiteral(", Y :") + num(e.y);
    const QString mk = QStringLiteral(", IdMarker :") + QString::number(e.index) + QStringLiteral(", TitleMarker :") + e.title;
    switch (e.kind) {
    case MapEventKind::MapClick: WebGMaps1MapClick(e.lat, e.lon, e.x, e.y, e.button); break;
    case MapEventKind::MapMouseMove: WebGMaps1MapMouseMove(e.lat, e.lon, e.x, e.y); break;
    case MapEventKind::MapDblClick: log(QStringLiteral("DblClick , ") + pos + xy); break;
    case MapEventKind::MapMouseEnter:
        showReadOut(e.lat, e.lon);
        log(QStringLiteral("MouseEnter , ") + pos + xy);
        break;
    case MapEventKind::MapMouseExit:
        LabelViewCoordinate.clear();
        log(QStringLiteral("MouseExit , ") + pos + xy);
        break;
    case MapEventKind::MapMove: log(QStringLiteral("MapMove , ") + pos + xy); break;
    case MapEventKind::MapMoveStart: log(QStringLiteral("MapMoveStart , ") + pos + xy); break;
    case MapEventKind::MapMoveEnd: log(QStringLiteral("MapMoveEnd , ") + pos + xy); break;
    case MapEventKind::MapIdle: log(QStringLiteral("MapIdle")); break;
    case MapEventKind::DownloadStart: log(QStringLiteral("DownloadStart")); break;
    case MapEventKind::DownloadFinish: log(QStringLiteral("DownloadFinish")); break;
    case MapEventKind::DownloadProgress:
        log(QStringLiteral("DownloadProgress : Max :") + QString::number(e.maximum) + QStringLiteral(", Current : ") +
            QString::number(e.progress));
        break;
    case MapEventKind::MapZoomChange:
        if (host)
            host->setZoomTrackBar(e.level);
        log(QStringLiteral("ZoomChange : ") + QString::number(e.level));
        break;
    case MapEventKind::MapTypeChange: {
        // Indexed by the numeric value of the map type, so the order must match MapTypeId, and a
        // new type needs a name here.
        static const char* names[] = {"Default", "Satellite", "Hybrid", "Terrain"};
        log(QStringLiteral("MapTypeChanged : ") + QLatin1String(names[int(e.mapType)]));
        break;
    }
    case MapEventKind::MarkerClick: WebGMaps1MarkerClick(e.index, e.title, e.button); break;
    case MapEventKind::MarkerDblClick:
        log(QStringLiteral("MarkerDblClick , Title :") + e.title + QStringLiteral(", IdMarker :") + QString::number(e.index));
        break;
    // The three drag phases share one handler, which tells them apart by the kind passed on.
    case MapEventKind::MarkerDragStart:
    case MapEventKind::MarkerDrag:
    case MapEventKind::MarkerDragEnd: WebGMaps1MarkerDrag(e.index, e.lat, e.lon, e.kind); break;
    case MapEventKind::MarkerMouseDown: log(QStringLiteral("MarkerMouseDown , ") + pos + mk); break;
    case MapEventKind::MarkerMouseUp: log(QStringLiteral("MarkerMouseUp , ") + pos + mk); break;
    case MapEventKind::MarkerMouseEnter: log(QStringLiteral("MarkerMouseEnter , ") + pos + mk); break;
    case MapEventKind::MarkerMouseExit: log(QStringLiteral("MarkerMouseExit , ") + pos + mk); break;
    case MapEventKind::MarkerInfoWindowCloseClick:
        log(QStringLiteral("MarkerInfoWindowCloseClick , , IdMarker :") + QString::number(e.index));
        break;
    case MapEventKind::PolygonClick: WebGMaps1PolygonClick(e.index, e.button); break;
    case MapEventKind::PolylineClick: WebGMaps1PolylineClick(e.index, e.button); break;
    case MapEventKind::KeyEnter: ViewerEnter(); break;
    case MapEventKind::KeyEscape: ViewerEscape(); break;
    }
    // Runs after every event, mouse moves included, so handlers reached from here need not notify
    // the host themselves.
    changed();
}

// ---- the click machine

void TFrameGoogleMaps::WebGMaps1MapClick(double lat, double lon, int x, int y, MapButton button)
{
    const QString where = QStringLiteral("Lat : ") + num(lat) + QStringLiteral(", Long :") + num(lon) +
                          QStringLiteral(", X :") + num(x) + QStringLiteral(", Y :") + num(y);
    // Any button but the left one is an undo: it takes back the last vertex of the current shape,
    // or ends the command when the path is already empty. A polyline of 3 points thus shrinks to
    // 2, 1 and 0, and the fourth such click ends drawing. The chain is ordered, so only the first
    // matching mode reacts.
    if (button != MapButton::Left) {
        log(QStringLiteral("RightClick , ") + where);
        TPolylineItem* line = currentLine();
        TPolygonItem* pg = currentPolygon();
        if (CheckPL && line && !line->Path.empty())
            UpdatePlineRClick();
        else if (CheckPL && line) {
            FPolyline.visible = false;
            EndCommand();
        } else if (CheckMP)
            CheckMP = false;
        else if (CheckPOL && pg && pg->PolygonType == TPolygonType::ptPath && !pg->Path.empty())
            UpdatePlygonRclick();
        else if (CheckPOL && pg) {
            FPolygon.visible = false;
            EndCommand();
        } else if (CheckL && line && !line->Path.empty())
            UpdateLineRClick();
        else if (CheckL && line)
            EndCommand();
        else if (CheckN && line && !line->Path.empty())
            UpdateHouseRClick();
        else if (CheckN && line)
            EndCommand();
        return;
    }

    log(QStringLiteral("LeftClick , ") + where);
    // Click counts clicks within the current shape, as the Draw methods set it back to 0. Click1
    // keeps counting across shapes until Enter, the end of the command or a full delete resets it.
    ++Click;
    ++Click1;
    ELatitude = num(lat);
    ELongitude = num(lon);
    showReadOut(lat, lon);

    // 3. text markers
    if (CheckMP) {
        LaKC.clear();
        LADT.clear();
        ++IdText;
        MarkerGettoadohientai(lat, lon, FMarker.EdLat, FMarker.EdLon);
        // The earlier marker is fixed in place before MarkerText below makes the new one current;
        // afterwards currentMarker() would no longer reach it. The default title is set only when
        // there is no earlier marker, and it has to be set before MarkerText, which reads it from
        // FMarker.
        if (TMarker* old = currentMarker()) {
            UpdateMarker(false);
            if (mirror)
                mirror->marker(*old);
        } else {
            FMarker.EdName = QStringLiteral("Chưa có tiêu đề");
            FMarker.Caption = QStringLiteral("Điểm có thể di chuyển, nhấn vị trí khác thì điểm cũ sẽ cố định");
        }
        if (host)
            host->placeTextWindow(1, x, y);
        TMarker* m = MarkerText(CurrentSymbol, true, lat, lon);
        if (mirror)
            mirror->marker(*m);
    }
    // 4. added text
    if (CheckText) {
        if (host)
            host->placeTextWindow(0, x, y);
        // The marker is created even for an empty text; the mirror is only told when there is text
        // to show.
        TMarker* m = MarkerAText(FAddtextText, lat, lon);
        if (mirror && !FAddtextText.isEmpty())
            mirror->marker(*m);
    }
    // 5. the click position into the grid
    if (sCheckBox1)
        writeClickToGrid(lat, lon);
    // 6. polyline
    if (TPolylineItem* pl = CheckPL ? currentLine() : nullptr) {
        // One point draws nothing, the second creates the line on the map, and from the third on
        // UpdatePline swaps in a new item. After that call pl is no longer the current line.
        pl->Path.push_back({lat, lon});
        const size_t n = pl->Path.size();
        if (n <= 1) {
            LaKC.clear();
            LADT.clear();
        } else if (n == 2) {
            map.CreateMapPolyline(pl);
            LaKC = FPolyline.sLabel3 = UpdateDistance();
            if (mirror)
                mirror->polyline(*pl, false);
        } else {
            UpdatePline(false);
        }
    }
    // 7. polygon
    if (TPolygonItem* pg = CheckPOL ? currentPolygon() : nullptr) {
        // Style 0 is a polygon clicked vertex by vertex, style 1 a circle around one click, and
        // style 2 a rectangle from two opposite corners. Style 2 shares the path type with style
        // 0, so the style has to be tested as well.
        if (pg->PolygonType == TPolygonType::ptPath && FPolygon.ComboBoxStyle == 0) {
            pg->Path.push_back({lat, lon});
            const size_t n = pg->Path.size();
            if (n <= 2) {
                LaKC.clear();
                LADT.clear();
            } else if (n == 3) {
                // Three vertices are the first that enclose an area, so the item is created here;
                // later vertices go through UpdatePlygon, which replaces it.
                map.CreateMapPolygon(pg);
                LaKC = FPolygon.perimeterLabel = UpdateDistancePg();
                if (FPolygon.TinhDienTich)
                    LADT = FPolygon.EditArea = TotalArea();
                if (mirror)
                    mirror->polygon(*pg);
            } else {
                UpdatePlygon(false);
            }
        } else if (pg->PolygonType == TPolygonType::ptCircle && Click == 1) {
            pg->Center = {lat, lon};
            // The radius comes from the form text, not from a second click.
            pg->Radius = leadingInt(FPolygon.Radius);
            pg->BorderColor = FPolygon.ColorBorder;
            pg->BorderOpacity = OpacityFromText(FPolygon.EdDomoBD);
            pg->BorderWidth = FPolygon.SEWidth;
            pg->BackgroundColor = FPolygon.ColorBackground;
            pg->BackgroundOpacity = OpacityFromText(FPolygon.EdDomoBG);
            map.CreateMapPolygon(pg);
            LADT = TotalArea();
            LaKC = UpdateDistancePg();
            if (mirror)
                mirror->polygon(*pg);
            // Setting the count back to 0 lets the next click count as 1 again, so it gives the
            // same item a new centre.
            Click = 0;
        } else if (pg->PolygonType == TPolygonType::ptPath && FPolygon.ComboBoxStyle == 2) {
            if (Click == 1) {
                BW = lat;
                LW = lon;
            } else if (Click == 2) {
                BE = lat;
                LE = lon;
                pg->BorderColor = FPolygon.ColorBorder;
                pg->BorderOpacity = OpacityFromText(FPolygon.EdDomoBD);
                pg->BorderWidth = FPolygon.SEWidth;
                pg->BackgroundColor = FPolygon.ColorBackground;
                pg->BackgroundOpacity = OpacityFromText(FPolygon.EdDomoBG);
            }
            // The corners are reset to kUnset in DrawPlygon, so this stays false until both clicks
            // of the current rectangle are in.
            if (BW != kUnset && LW != kUnset && BE != kUnset && LE != kUnset) {
                // The corners run around the outline, not across it. Clicks at (10, 106) and (11,
                // 107) give (10, 106), (10, 107), (11, 107), (11, 106); another order would make
                // the sides cross.
                pg->Path = {{BW, LW}, {BW, LE}, {BE, LE}, {BE, LW}};
                map.CreateMapPolygon(pg);
                LaKC = UpdateDistancePg();
                // The area text must be in the form before DrawPlygon below, because that call may
                // place the area label of the finished rectangle and takes its text from there.
                if (FPolygon.TinhDienTich)
                    FPolygon.EditArea = TotalArea();
                if (mirror)
                    mirror->polygon(*pg);
                // Starts the next rectangle at once: a new item, Click at 0 and all four corner
                // values unset.
                DrawPlygon(false);
            }
        }
    }
    // 8. line
    if (TPolylineItem* ln = CheckL ? currentLine() : nullptr) {
        // HTL means the line is finished and this click only picks the side of the slope, so it
        // must not become a vertex.
        if (!HTL) {
            ln->Path.push_back({lat, lon});
        } else {
            // SideX receives the northing and SideY the easting; Vetaluydon reads them swapped for
            // that reason.
            BLtoXY(settings, lat, lon, SideX, SideY);
            Vetaluydon();
            // Begins the next line only after the ticks are drawn, since Vetaluydon works on the
            // current one. DrawLine clears HTL and CheckTL, so CheckTL is set again to stay in
            // slope mode. The new line is empty, which makes n 0 below and clears the labels.
            DrawLine();
            CheckTL = true;
            ln = currentLine();
        }
        const int n = ln ? int(ln->Path.size()) : 0;
        if (n == 1)
            showPrompt(pointPrompt(2));
        if (n >= 2) {
            if (CheckTL) {
                BApplyHint = QStringLiteral("Ấn vào nút này để chọn hướng vẽ taluy");
                BCloseHint = QStringLiteral("Ấn vào nút này để kết thúc vẽ taluy");
            } else {
                BApplyHint = QStringLiteral("Ấn vào nút này để kết thúc vẽ đường hiện tại, tiếp tục vẽ đường mới");
                BCloseHint = QStringLiteral("Ấn vào nút này để kết thúc vẽ đường");
            }
            if (!CheckTL)
                showPrompt(lineEnterPrompt(n + 1));
            else if (!HTL)
                showPrompt(slopeEnterPrompt(n + 1));
            BApplyVisible = BCloseVisible = true;
            if (n == 2) {
                map.CreateMapPolyline(ln);
                LaKC = UpdateDistance();
                if (mirror)
                    mirror->polyline(*ln, false);
            } else {
                UpdateLine(false);
            }
        } else {
            LaKC.clear();
            LADT.clear();
        }
    }
    // 9. house
    if (TPolylineItem* h = CheckN ? currentLine() : nullptr) {
        // The click position is kept because completeHouse passes it to the host when asking for
        // the house type.
        FViewer.Xp = x;
        FViewer.Yp = y;
        h->Path.push_back({lat, lon});
        // Taken before UpdateHouse, which replaces the item h points to; the tests below use this
        // count and not h.
        const int n = int(h->Path.size());
        // NNha is 3 or 4 for a house with that many corners, and 5 for one with an open number.
        // The buttons for the open kind appear at the fifth corner.
        if (n < NNha)
            showPrompt(pointPrompt(n + 1));
        else if (n == 5 && NNha == 5) {
            BApplyHint = QStringLiteral("Ấn vào nút này để vẽ kiểu nhà");
            BCloseHint = QStringLiteral("Ấn vào nút này để kết thúc vẽ nhà");
            BApplyVisible = BCloseVisible = true;
            showPrompt(houseEnterPrompt(n + 1));
        }
        if (n == 2) {
            map.CreateMapPolyline(h);
            LaKC = UpdateDistance();
            if (mirror)
                mirror->polyline(*h, false);
        } else if (n > 2) {
            UpdateHouse();
        }
        // Houses of 3 or 4 corners finish themselves on the last click. With NNha 3 the second
        // click creates the outline, the third rebuilds it and completes the house. The open kind
        // waits for Enter.
        if (NNha < 5 && n == NNha)
            completeHouse();
        if (n <= 1) {
            LaKC.clear();
            LADT.clear();
        }
    }
    // 10. vertex line
    if (TPolylineItem* seg = CheckD ? currentLine() : nullptr) {
        // Dinh starts at -1, so the first click makes it 0 and is named DD, and the next ones are
        // D1, D2 and so on. It is raised before MarkerDinh, which chooses its icon by it.
        ++Dinh;
        seg->Path.push_back({lat, lon});
        const QString name = Dinh == 0 ? QStringLiteral("DD") : QStringLiteral("D") + QString::number(Dinh);
        if (seg->Path.size() == 1) {
            TMarker* m = MarkerDinh(name, lat, lon);
            if (mirror)
                mirror->marker(*m);
            LaKC.clear();
            LADT.clear();
        } else if (seg->Path.size() >= 2) {
            // Each stretch between two vertices is a polyline of its own. Clicks A, B, C give the
            // item A-B, then B-C: once a stretch is complete, DrawLineP opens a new item and its
            // end point is put in as the first point of the next. The path therefore has size 1
            // here only at the first click of the chain.
            TMarker* m = MarkerDinh(name, lat, lon);
            if (mirror)
                mirror->marker(*m);
            map.CreateMapPolyline(seg);
            LaKC = UpdateDistance();
            BB = lat;
            LL = lon;
            if (mirror)
                mirror->polyline(*seg, false);
            DrawLineP();
            if (TPolylineItem* next = currentLine())
                next->Path.push_back({BB, LL});
        }
    }
    // 11. measuring
    if (CheckS && Click == 1)
        BaseMarker = BaseMarkerDistance(lat, lon);
    // 12. poles
    if (CheckDT) {
        TMarker* m = MarkerPole(lat, lon);
        if (mirror)
            mirror->pole(*m, IDC);
        BB = lat;
        LL = lon;
    }
    if (Click1 > 0) {
        sN = ELatitude;
        sE = ELongitude;
    }
}

// The mirror has to get the outline before DrawHouse, which makes a new empty house current.
// DrawHouse keeps NNha, so the next house has the same kind of corner count. Without a host the
// type is "B".
void TFrameGoogleMaps::completeHouse()
{
    closePrompt();
    const QString type = host ? host->pickHouseType(FViewer.Xp, FViewer.Yp) : QStringLiteral("B");
    if (mirror && currentLine())
        mirror->house(*currentLine(), type);
    DrawHouse();
}

void TFrameGoogleMaps::WebGMaps1MapMouseMove(double lat, double lon, int x, int y)
{
    CurLat = lat;
    CurLon = lon;
    if (map.Markers.Count() || map.Polylines.Count() || map.Polygons.Count())
        enableDelete();
    // Lengths and areas stay on display only while a line, polyline, polygon or house is being
    // drawn. Values shown by clicking a finished shape vanish with the next mouse move.
    if (!CheckPL && !CheckPOL && !CheckL && !CheckN) {
        LADT.clear();
        LaKC.clear();
    }
    if (!CheckL && !CheckN && !CheckS && !CheckD && !CheckDT && FViewer.shown)
        closePrompt();
    showReadOut(lat, lon);
    if (TPolylineItem* ln = CheckL ? currentLine() : nullptr) {
        const int n = int(ln->Path.size());
        if (n == 0) {
            if (!HTL)
                showPrompt(kFirstPoint);
        } else if (n == 1)
            showPrompt(pointPrompt(2));
        else if (!CheckTL)
            showPrompt(lineEnterPrompt(n + 1));
        else if (!HTL)
            showPrompt(slopeEnterPrompt(n + 1));
        // Needed while the slope side is awaited: finishLine has stored that prompt, but
        // BApplyClick then hides it, and with HTL set a line of two or more points brings no new
        // text above. Setting the flag shows the stored text again.
        FViewer.shown = true;
        switchToSatellite();
    }
    if (TPolylineItem* h = CheckN ? currentLine() : nullptr) {
        const int n = int(h->Path.size());
        if (n == 0)
            showPrompt(kFirstPoint);
        else if (n < NNha)
            showPrompt(pointPrompt(n + 1));
        else if (NNha == 5)
            showPrompt(houseEnterPrompt(n + 1));
        FViewer.shown = true;
        switchToSatellite();
    }
    if (CheckD && currentLine()) {
        // Dinh is the number of the last vertex placed, so -1 asks for the start of the route and,
        // for example, 2 asks for vertex 3.
        showPrompt(Dinh == -1 ? QStringLiteral("Kích chuột trái chọn điểm đầu tuyến")
                              : QStringLiteral("Kích chuột trái chọn đỉnh thứ ") + QString::number(Dinh + 1) +
                                    QStringLiteral(" hoặc ấn ESC kết thúc"));
        switchToSatellite();
    }
    if (CheckS) {
        // Before the base marker exists the prompt asks for the start point; afterwards it shows
        // the distance from base to cursor with 3 decimals, renewed on each move.
        if (baseMarker())
            showPrompt(QStringLiteral("Khoảng cách: ") + platform::formatFixed(DistanceFromeBase(lat, lon), 3) +
                       QStringLiteral("m; Ấn ESC thoát"));
        else
            showPrompt(kMeasureStart);
    }
    if (CheckDT)
        showPrompt(kPolePrompt);
    log(QStringLiteral("MouseMove , Lat : ") + num(lat) + QStringLiteral(", Long :") + num(lon) + QStringLiteral(", X :") +
        num(x) + QStringLiteral(", Y :") + num(y));
}

void TFrameGoogleMaps::WebGMaps1MarkerClick(int index, const QString& title, MapButton button)
{
    TMarker* m = map.Markers[index];
    if (!m)
        return;
    if (button == MapButton::Left) {
        log(QStringLiteral("MarkerLeftClick , Title :") + title + QStringLiteral(", IdMarker :") + QString::number(index));
        // One above the highest value in use brings the clicked marker to the front; the map only
        // sees the change through the update call that follows.
        m->Zindex = CalcMaxZIndex() + 1;
        map.UpdateMapMarker(m);
        map.OpenMarkerInfoWindow(index);
        ELatitude = num(m->Latitude);
        ELongitude = num(m->Longitude);
        DeleteMarker = index;
        return;
    }
    // Kind tells the edit menu what IdP refers to: 0 is a marker, 1 a polyline and 2 a polygon,
    // each an index into its own collection.
    FEditOject.kind = 0;
    FEditOject.IdP = index;
    FEditOject.deleteCaption = QStringLiteral("Xóa đánh dấu");
    FEditOject.editCaption = QStringLiteral("Sửa đánh dấu");
    int x, y;
    // When the position cannot be turned into screen coordinates the menu is still shown, at the
    // place it had before.
    if (map.LatLonToScreen(m->Latitude, m->Longitude, x, y)) {
        FEditOject.left = x + map.width() / 2;
        FEditOject.top = y + map.height();
    }
    FEditOject.shown = true;
    log(QStringLiteral("MarkerRightClick , Title :") + title + QStringLiteral(", IdMarker :") + QString::number(index));
}

void TFrameGoogleMaps::WebGMaps1MarkerDrag(int index, double lat, double lon, MapEventKind phase)
{
    TMarker* dragged = map.Markers[index];
    // The current text marker keeps its stored position, its coordinate boxes and its text window
    // in step with the drag. The mirror is told only at the end of the drag, so one drag does not
    // send it a series of positions.
    if (CheckMP && currentMarker() && dragged == currentMarker()) {
        Marker->Latitude = lat;
        Marker->Longitude = lon;
        MarkerGettoadohientai(lat, lon, FMarker.EdLat, FMarker.EdLon);
        int x, y;
        if (host && map.LatLonToScreen(lat, lon, x, y))
            host->placeTextWindow(1, x + map.width() / 2, y + map.height() / 2);
        if (phase == MapEventKind::MarkerDragEnd && mirror)
            mirror->marker(*Marker);
    }
    // Moving the base marker moves the origin of the measurement, so the next mouse move already
    // shows the distance from the new place.
    if (CheckS && baseMarker() && dragged == baseMarker()) {
        BaseMarker->Latitude = lat;
        BaseMarker->Longitude = lon;
    }
    const QString head = phase == MapEventKind::MarkerDragStart ? QStringLiteral("MarkerDragStart , Lat : ")
                         : phase == MapEventKind::MarkerDrag    ? QStringLiteral("MarkerDrag , Lat : ")
                                                                : QStringLiteral("MarkerDragEnd , Lat : ");
    log(head + num(lat) + QStringLiteral(", Long :") + num(lon) + QStringLiteral(", IdMarker :") + QString::number(index) +
        QStringLiteral(", TitleMarker :") + (dragged ? dragged->Title : QString()));
}

void TFrameGoogleMaps::WebGMaps1PolygonClick(int index, MapButton button)
{
    const TPolygonItem* p = map.Polygons[index];
    if (!p)
        return;
    if (button == MapButton::Left) {
        LaKC = UpdateDistancePgId(index);
        LADT = TotalAreaId(index);
        return;
    }
    FEditOject.kind = 2;
    FEditOject.IdP = index;
    FEditOject.deleteCaption = QStringLiteral("Xóa đa giác");
    FEditOject.editCaption = QStringLiteral("Sửa đa giác");
    // The menu is placed at the centre for a circle, and for a path halfway between its first and
    // last vertex: (10, 106) and (12, 108) give (11, 107).
    LatLon at = p->Center;
    if (!p->Path.empty())
        at = {(p->Path.front().lat + p->Path.back().lat) / 2, (p->Path.front().lon + p->Path.back().lon) / 2};
    int x, y;
    if (map.LatLonToScreen(at.lat, at.lon, x, y)) {
        FEditOject.left = x + map.width() / 2;
        FEditOject.top = y + map.height();
    }
    FEditOject.shown = true;
}

void TFrameGoogleMaps::WebGMaps1PolylineClick(int index, MapButton button)
{
    const TPolylineItem* p = map.Polylines[index];
    if (!p)
        return;
    if (button == MapButton::Left) {
        LaKC = UpdateDistanceId(index);
        LADT = AreaPlolyLineCloseId(index);
        return;
    }
    if (p->Path.empty())
        return;
    const LatLon at{(p->Path.front().lat + p->Path.back().lat) / 2, (p->Path.front().lon + p->Path.back().lon) / 2};
    int x, y;
    // Unlike the marker and polygon handlers, this one gives up before touching the menu state
    // when there is no screen position.
    if (!map.LatLonToScreen(at.lat, at.lon, x, y))
        return;
    FEditOject.kind = 1;
    FEditOject.IdP = index;
    FEditOject.deleteCaption = QStringLiteral("Xóa đường");
    FEditOject.editCaption = QStringLiteral("Sửa đường");
    FEditOject.left = x + map.width() / 2;
    FEditOject.top = y + map.height();
    FEditOject.shown = true;
}

// ---- finishing

void TFrameGoogleMaps::finishLine(bool startNext)
{
    TPolylineItem* ln = currentLine();
    if (ln && !ln->Path.empty()) {
        // Closing needs at least three points. UpdateLineClose leaves the line not clickable, and
        // the UpdateLine call after it rebuilds the closed line as clickable, so the order
        // matters.
        if (CheckLKK && ln->Path.size() > 2)
            UpdateLineClose();
        UpdateLine(true);
    }
    if (!startNext)
        return;
    // For a slope line the finished line must stay current, since the coming click makes
    // Vetaluydon read its path; calling DrawLine here would replace it with an empty one.
    if (CheckTL) {
        FViewer.Lbel = kSlopeSide;
        HTL = true;
    } else {
        DrawLine();
    }
}

void TFrameGoogleMaps::BApplyClick()
{
    if (CheckL) {
        // Houses of 3 or 4 corners are not handled here because they complete on their last click.
        finishLine(true);
    } else if (CheckN && NNha >= 5) {
        if (currentLine() && !currentLine()->Path.empty())
            completeHouse();
    }
    Click = Click1 = 0;
    closePrompt();
    changed();
}

void TFrameGoogleMaps::ViewerEnter()
{
    if (CheckL && CheckLKK && currentLine() && currentLine()->Path.size() > 2 && mirror) {
        // The closing point is added to a copy. The current path must stay open, because
        // finishLine closes it right afterwards and the first point would otherwise be appended
        // twice.
        TPolylineItem closed = *currentLine();
        closed.Path.push_back(closed.Path.front());
        mirror->polyline(closed, true);
    }
    BApplyClick();
}

// Resets the drawing modes with the counters that belong to them, but leaves CheckEdMP, IDC, Click
// and the current items alone. A caller that wants to carry a value such as NNha or Dinh into the
// next shape must save it before and put it back after.
void TFrameGoogleMaps::clearFlags()
{
    CheckL = CheckPL = CheckMP = CheckPOL = CheckText = CheckTL = CheckN = CheckLKK = HTL = CheckD = CheckS = CheckDT =
        false;
    NNha = 0;
    Dinh = -1;
    BB = LL = kUnset;
}

void TFrameGoogleMaps::EndCommand()
{
    Click = Click1 = 0;
    closePrompt();
    BApplyVisible = BCloseVisible = false;
    // The line is finished while CheckL and CheckLKK still hold their values, so this has to come
    // before clearFlags.
    if (CheckL) {
        TPolylineItem* ln = currentLine();
        if (CheckLKK && ln && ln->Path.size() > 2) {
            if (mirror) {
                TPolylineItem closed = *ln;
                closed.Path.push_back(closed.Path.front());
                mirror->polyline(closed, true);
            }
            UpdateLineClose();
        }
        // Fetched anew, because UpdateLineClose has replaced the item ln points to.
        if (currentLine() && !currentLine()->Path.empty())
            UpdateLine(true);
    }
    restoreMapType();
    clearFlags();
    changed();
}

void TFrameGoogleMaps::ViewerEscape()
{
    // Read before EndCommand, which clears CheckS; otherwise the base marker would stay on the
    // map.
    const bool measuring = CheckS;
    EndCommand();
    if (measuring)
        if (TMarker* b = baseMarker()) {
            map.DeleteMapMarker(map.Markers.IndexOf(b));
            BaseMarker = nullptr;
        }
    changed();
}

// ---- starting commands

TPolylineItem* TFrameGoogleMaps::newLine(bool clickable)
{
    // Add only puts the item into the collection with its style. It is drawn when
    // CreateMapPolyline is called, which the click handler does once there are two points.
    TPolylineItem* p = map.Polylines.Add();
    p->Color = Setup.ColorLine;
    p->Width = Setup.SEditNetL;
    p->HoverColor = ColorHover(Setup.ColorKNha);
    p->Opacity = 255;
    p->Clickable = clickable;
    return p;
}

TPolylineItem* TFrameGoogleMaps::newHouse()
{
    TPolylineItem* p = map.Polylines.Add();
    p->Color = Setup.ColorNha;
    p->Width = Setup.SpinEditNetnha;
    p->HoverColor = ColorHover(Setup.ColorLine);
    p->Opacity = 255;
    p->Clickable = true;
    return p;
}

TPolylineItem* TFrameGoogleMaps::newPline(bool clickable)
{
    // Style comes from the polyline form here, whereas newLine and newHouse take theirs from
    // Setup.
    TPolylineItem* p = map.Polylines.Add();
    p->Color = FPolyline.ColorBorder;
    p->Width = FPolyline.SEWidth;
    p->HoverColor = ColorHover(FPolyline.ColorBorder);
    p->Opacity = OpacityFromText(FPolyline.EdDomo);
    p->Clickable = clickable;
    return p;
}

void TFrameGoogleMaps::DrawLine()
{
    if (mirror)
        mirror->newShape();
    // Only the closed-line setting survives clearFlags. CheckTL is lost, so callers that draw
    // slopes set it after this call.
    const bool lkk = CheckLKK;
    clearFlags();
    CheckLKK = lkk;
    Dinh = -1;
    CheckL = true;
    Click = 0;
    IDC = 0;
    PolylineItem = newLine(false);
}

void TFrameGoogleMaps::DrawLineP()
{
    if (mirror)
        mirror->newShape();
    // The vertex number and the last position are carried over, because this also runs between two
    // stretches of the same chain and the numbering must go on.
    const int dinh = Dinh;
    const double bb = BB, ll = LL;
    clearFlags();
    Dinh = dinh;
    BB = bb;
    LL = ll;
    CheckD = true;
    Click = 0;
    IDC = 0;
    PolylineItem = newLine(true);
}

void TFrameGoogleMaps::DrawHouse()
{
    if (mirror)
        mirror->newShape();
    const int nnha = NNha;
    clearFlags();
    NNha = nnha;
    CheckN = true;
    Click = 0;
    IDC = 0;
    PolylineItem = newHouse();
}

void TFrameGoogleMaps::DrawPline(bool clickable)
{
    if (mirror)
        mirror->newShape();
    clearFlags();
    CheckPL = true;
    Click = 0;
    IDC = 0;
    FPolyline.lengthUnitVisible = true;
    PolylineItem = newPline(clickable);
    enableDelete();
    FPolyline.visible = true;
    changed();
}

void TFrameGoogleMaps::DrawPlygon(bool clickable)
{
    // Must come first: it labels the polygon that is still current, and the new item takes that
    // place further down.
    AddTextTrongtam();
    clearFlags();
    CheckPOL = true;
    Click = 0;
    IDC = 0;
    // Without this the rectangle branch would still see the corners of the previous rectangle.
    BW = LW = BE = LE = kUnset;
    if (mirror)
        mirror->newShape();
    TPolygonItem* p = map.Polygons.Add();
    // Rectangles are stored as ordinary paths, so only style 1 gives a circle.
    p->PolygonType = FPolygon.ComboBoxStyle == 1 ? TPolygonType::ptCircle : TPolygonType::ptPath;
    p->BorderColor = FPolygon.ColorBorder;
    p->HoverBorderColor = ColorHover(FPolygon.ColorBorder);
    p->BorderOpacity = OpacityFromText(FPolygon.EdDomoBD);
    p->BorderWidth = FPolygon.SEWidth;
    p->BackgroundColor = FPolygon.ColorBackground;
    p->HoverBackgroundColor = ColorHover(FPolygon.ColorBackground);
    p->BackgroundOpacity = OpacityFromText(FPolygon.EdDomoBG);
    p->Clickable = clickable;
    PolygonItem = p;
    enableDelete();
    FPolygon.visible = true;
    changed();
}

void TFrameGoogleMaps::DrawMakers()
{
    CheckPL = CheckPOL = false;
    CheckMP = true;
    FMarker.Caption = QStringLiteral("Vị trí chưa xác định, nhấp chuột trái chọn vị trí");
    FMarker.visible = true;
    changed();
}

void TFrameGoogleMaps::GetKinhtuyentruc()
{
    // Zone 1 selects 0.9996 and any other value 0.9999.
    HHeso = settings.zone == 1 ? 0.9996 : 0.9999;
    // LL0 is in radians. 105 degrees and 45 minutes become 105.75 degrees, about 1.8457; dividing
    // by 60.0 keeps the fraction of the minutes.
    LL0 = (leadingInt(settings.meridianDegrees) + leadingInt(settings.meridianMinutes) / 60.0) * kPi / 180.0;
}

// Maps an action name to a drawing mode. The name is fully decoded first, so an unknown one
// returns false without changing the map type or any flag.
bool TFrameGoogleMaps::DrawingAction(const QString& name)
{
    bool line = false, lkk = false, tl = false;
    int house = 0, pole = 0;
    bool vertex = false, text = false;
    if (name == QLatin1String("VeDuong")) line = true;
    else if (name == QLatin1String("VeDuongKhepkin")) line = lkk = true;
    else if (name == QLatin1String("VeDuongTaluy")) line = tl = true;
    else if (name == QLatin1String("VeDuongkhepkinTaluy")) line = tl = lkk = true;
    else if (name == QLatin1String("VeNha3diem")) house = 3;
    else if (name == QLatin1String("Venha4diem")) house = 4;
    else if (name == QLatin1String("VeNhaNdiem")) house = 5;
    else if (name == QLatin1String("VeduongChendinh")) vertex = true;
    else if (name == QLatin1String("ThemText")) text = true;
    else if (name == QLatin1String("InsertD220")) pole = 1;
    else if (name == QLatin1String("InsertDT")) pole = 2;
    else if (name == QLatin1String("InsertDCT")) pole = 3;
    else return false;
    switchToSatellite();
    GetKinhtuyentruc();
    BApplyVisible = BCloseVisible = false;
    if (line) {
        // DrawLine keeps CheckLKK but clears CheckTL, hence the one is set before the call and the
        // other after it.
        CheckLKK = lkk;
        DrawLine();
        CheckTL = tl;
        CheckLKK = lkk;
    } else if (house) {
        // Set before the call because DrawHouse saves and restores it around clearFlags.
        NNha = house;
        DrawHouse();
    } else if (vertex) {
        clearFlags();
        // DrawLineP carries the old vertex number and position over, so they are reset here to
        // make a new chain begin at DD.
        Dinh = -1;
        BB = LL = kUnset;
        DrawLineP();
    } else if (text) {
        clearFlags();
        CheckText = true;
    } else {
        clearFlags();
        // IDC holds the pole kind, which goes to the mirror with each pole placed, and Symbol the
        // icon that MarkerPole uses. Both serve all following clicks until another command is
        // started.
        IDC = pole;
        CheckDT = true;
        Symbol = pole == 1 ? QStringLiteral("CD220.png") : pole == 2 ? QStringLiteral("CDT.png") : QStringLiteral("CDCT.png");
    }
    changed();
    return true;
}

void TFrameGoogleMaps::StartMeasuring()
{
    CheckS = true;
    BB = LL = kUnset;
    // The click handler places the base marker only when Click becomes 1, so the count has to
    // start from 0.
    Click = 0;
    switchToSatellite();
    changed();
}

void TFrameGoogleMaps::DeleteAllMapObjects()
{
    const QString q = QStringLiteral("Xóa toàn bộ các đối tượng đã tạo  \"%1\"?").arg(QStringLiteral("thực hiện ấn Yes, không ấn No"));
    // Anything but an explicit Yes leaves everything as it is.
    if (platform::askQuestion(kCaption, q, platform::DialogButtons::YesNo) != platform::DialogAnswer::Yes)
        return;
    Click = Click1 = IdK = IdText = IdPoint = IDC = 0;
    FPolygon.visible = FPolyline.visible = FMarker.visible = false;
    // Everything goes: the collections too, so no writer or export finds a deleted object.
    map.DeleteAllMapPolyline();
    map.DeleteAllMapCluster();
    map.DeleteAllMapPolygon();
    map.DeleteAllMapMarker();
    // The items are gone from the map at this point, so pointers to them must not outlive this
    // step.
    PolylineItem = nullptr;
    PolygonItem = nullptr;
    Marker = nullptr;
    BaseMarker = nullptr;
    DeleteMarker = -1;
    CheckPL = CheckPOL = CheckMP = CheckEdMP = CheckL = CheckN = CheckText = CheckTL = CheckD = CheckLKK = CheckS =
        CheckDT = false;
    NNha = 0;
    FPolyline.lengthUnitVisible = false;
    // Clears columns 6 to 8 from row 1 down; row 0 and the columns before them keep their content.
    for (int r = 1; r < GridNhapTF.rowCount(); ++r)
        for (int c = 6; c <= 8; ++c)
            GridNhapTF.setCell(c, r, QString());
    LaKC.clear();
    LADT.clear();
    changed();
}

void TFrameGoogleMaps::EditMarker(int index)
{
    TMarker* m = map.Markers[index];
    if (!m)
        return;
    Marker = m;
    // Reverses the scaling in MarkerText, where 1 stands for 20 pixels: a width of 40 shows as 2.
    // The result is rounded to a whole number.
    FMarker.sEdit1 = QString::number(platform::roundToInt(m->IconWidth / 20.0));
    FMarker.EdName = m->MapLabel.Text.isEmpty() ? m->Text : m->MapLabel.Text;
    FMarker.page = 1;
    FMarker.ColorText = m->MapLabel.FontColor;
    FMarker.ColorNen = m->MapLabel.Color;
    FMarker.ColorVien = m->MapLabel.BorderColor;
    // The form counts the top offset from 50 downwards, so a label offset of 20 appears as 30.
    FMarker.SpTren = 50 - m->MapLabel.OffsetTop;
    FMarker.SpTrai = m->MapLabel.OffsetLeft;
    MarkerGettoadohientai(m->Latitude, m->Longitude, FMarker.EdLat, FMarker.EdLon);
    FMarker.hasSaved = true;
    // A full copy, taken before any edit from the form reaches the marker.
    FMarker.saved = *m;
    CheckEdMP = true;
    FMarker.visible = true;
    changed();
}

void TFrameGoogleMaps::EditPolyline(int index)
{
    TPolylineItem* p = map.Polylines[index];
    if (!p)
        return;
    // Made current first, because UpdateDistance measures the current line and not the one at
    // index.
    PolylineItem = p;
    FPolyline.ColorBorder = p->Color;
    FPolyline.EdDomo = OpacityToText(p->Opacity);
    FPolyline.SEWidth = p->Width;
    FPolyline.sLabel3 = UpdateDistance();
    FPolyline.LaDt = AreaPlolyLineCloseId(index);
    FPolyline.visible = true;
    changed();
}

void TFrameGoogleMaps::EditPolyGon(int index)
{
    TPolygonItem* p = map.Polygons[index];
    if (!p)
        return;
    PolygonItem = p;
    FPolygon.ColorBorder = p->BorderColor;
    FPolygon.EdDomoBD = OpacityToText(p->BorderOpacity);
    FPolygon.ColorBackground = p->BackgroundColor;
    FPolygon.EdDomoBG = OpacityToText(p->BackgroundOpacity);
    FPolygon.SEWidth = p->BorderWidth;
    // A rectangle is stored as a path, so it comes back as style 0 and is edited like a free
    // polygon.
    FPolygon.ComboBoxStyle = p->PolygonType == TPolygonType::ptCircle ? 1 : 0;
    // The radius is shown as a whole number, 12.6 as 13. UpdatePlygon reads this text back, so a
    // rebuild after editing uses the rounded value.
    if (p->PolygonType == TPolygonType::ptCircle)
        FPolygon.Radius = QString::number(qRound(p->Radius));
    // Relies on PolygonItem having been set above, as TotalArea looks up the current polygon.
    FPolygon.EditArea = TotalArea();
    FPolygon.visible = true;
    changed();
}

// ---- rebuilds

TPolylineItem* TFrameGoogleMaps::rebuildPolyline(std::vector<LatLon> path, bool clickable, int style)
{
    // Replaces the current polyline by a new item with the same or a changed path. The path is
    // passed by value, so a caller can hand over the Path of the very item that is deleted here.
    // Style 1 builds a house, 2 a polyline styled by its form and any other value a plain line.
    if (TPolylineItem* old = currentLine())
        map.DeleteMapPolyline(map.Polylines.IndexOf(old));
    TPolylineItem* p = style == 1 ? newHouse() : style == 2 ? newPline(clickable) : newLine(clickable);
    if (style == 1)
        p->Clickable = true;
    p->Path = std::move(path);
    map.CreateMapPolyline(p);
    // From here on currentLine() gives the new item, which is what the callers' label computations
    // measure.
    PolylineItem = p;
    return p;
}

void TFrameGoogleMaps::UpdateLine(bool clickable)
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.size() < 2)
        return;
    // The style is read from Setup again, so a rebuild also picks up settings changed since the
    // line was begun.
    TPolylineItem* p = rebuildPolyline(ln->Path, clickable, 0);
    LaKC = UpdateDistance();
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdateLineClose()
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.size() < 3)
        return;
    std::vector<LatLon> path = ln->Path;
    // Closes the ring by repeating the first point: A, B, C becomes A, B, C, A. AreaPlolyLineClose
    // counts on that extra point and drops it again.
    path.push_back(path.front());
    TPolylineItem* p = rebuildPolyline(std::move(path), false, 0);
    LaKC = UpdateDistance();
    LADT = AreaPlolyLineClose();
    if (mirror)
        mirror->polyline(*p, true);
}

void TFrameGoogleMaps::UpdateLineRClick()
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.empty())
        return;
    std::vector<LatLon> path(ln->Path.begin(), ln->Path.end() - 1);
    // Must be read before the path is moved from. With fewer than two points left the length label
    // keeps its previous text.
    const bool label = path.size() >= 2;
    TPolylineItem* p = rebuildPolyline(std::move(path), false, 0);
    if (label)
        LaKC = UpdateDistance();
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdateHouse()
{
    TPolylineItem* h = currentLine();
    if (!h) {
        DrawHouse();
        return;
    }
    // A house without corners has no path to rebuild, so a fresh item simply becomes current.
    if (h->Path.empty()) {
        PolylineItem = newHouse();
        return;
    }
    if (h->Path.size() < 2)
        return;
    TPolylineItem* p = rebuildPolyline(h->Path, true, 1);
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdateHouseRClick()
{
    TPolylineItem* h = currentLine();
    if (!h || h->Path.empty())
        return;
    // The shortened path may hold one point or none; it still becomes the current item, so the
    // next click goes on from there.
    TPolylineItem* p = rebuildPolyline(std::vector<LatLon>(h->Path.begin(), h->Path.end() - 1), true, 1);
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdatePline(bool clickable)
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.size() < 2)
        return;
    TPolylineItem* p = rebuildPolyline(ln->Path, clickable, 2);
    LaKC = FPolyline.sLabel3 = UpdateDistance();
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdatePlineClose()
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.size() < 3)
        return;
    std::vector<LatLon> path = ln->Path;
    path.push_back(path.front());
    TPolylineItem* p = rebuildPolyline(std::move(path), false, 2);
    // The closed path is already current here, so this length includes the closing side.
    LaKC = FPolyline.sLabel3 = UpdateDistance();
    LADT = FPolyline.LaDt = AreaPlolyLineClose();
    if (mirror)
        mirror->polyline(*p, true);
}

void TFrameGoogleMaps::UpdatePlineRClick()
{
    TPolylineItem* ln = currentLine();
    if (!ln || ln->Path.empty())
        return;
    TPolylineItem* p = rebuildPolyline(std::vector<LatLon>(ln->Path.begin(), ln->Path.end() - 1), false, 2);
    // With fewer than two points left UpdateDistance returns an empty text, which clears both
    // labels.
    LaKC = FPolyline.sLabel3 = UpdateDistance();
    if (mirror)
        mirror->polyline(*p, false);
}

void TFrameGoogleMaps::UpdatePlygon(bool clickable)
{
    TPolygonItem* old = currentPolygon();
    if (!old)
        return;
    // Copied before the delete, because the type, centre and path are still needed for the new
    // item.
    const TPolygonItem copy = *old;
    map.DeleteMapPolygon(map.Polygons.IndexOf(old));
    TPolygonItem* p = map.Polygons.Add();
    p->PolygonType = copy.PolygonType;
    p->BorderColor = FPolygon.ColorBorder;
    p->HoverBorderColor = ColorHover(FPolygon.ColorBorder);
    p->BorderOpacity = OpacityFromText(FPolygon.EdDomoBD);
    p->BorderWidth = FPolygon.SEWidth;
    p->BackgroundColor = FPolygon.ColorBackground;
    p->HoverBackgroundColor = ColorHover(FPolygon.ColorBackground);
    p->BackgroundOpacity = OpacityFromText(FPolygon.EdDomoBG);
    p->Clickable = clickable;
    if (copy.PolygonType == TPolygonType::ptCircle) {
        p->Center = copy.Center;
        // Taken from the form and not from the old item, so a radius typed by the user takes
        // effect on this rebuild.
        p->Radius = leadingInt(FPolygon.Radius);
    } else if (copy.Path.size() >= 3) {
        p->Path = copy.Path;
    }
    map.CreateMapPolygon(p);
    PolygonItem = p;
    LaKC = UpdateDistancePg();
    if (FPolygon.TinhDienTich)
        LADT = FPolygon.EditArea = TotalArea();
    FPolygon.perimeterLabel = LaKC;
    if (mirror)
        mirror->polygon(*p);
}

void TFrameGoogleMaps::UpdatePlygonRclick()
{
    TPolygonItem* old = currentPolygon();
    if (!old)
        return;
    const TPolygonItem copy = *old;
    map.DeleteMapPolygon(map.Polygons.IndexOf(old));
    TPolygonItem* p = map.Polygons.Add();
    p->PolygonType = copy.PolygonType;
    p->BorderColor = FPolygon.ColorBorder;
    p->BorderOpacity = OpacityFromText(FPolygon.EdDomoBD);
    p->BorderWidth = FPolygon.SEWidth;
    p->BackgroundColor = FPolygon.ColorBackground;
    p->BackgroundOpacity = OpacityFromText(FPolygon.EdDomoBG);
    p->Clickable = false;
    p->Center = copy.Center;
    p->Radius = copy.Radius;
    // Dropping a vertex must leave at least three, or nothing is kept: 5 points become 4, 4 become
    // 3, and 3 become an empty path. The next right click then finds an empty path and ends the
    // command.
    if (copy.PolygonType == TPolygonType::ptPath && copy.Path.size() >= 4)
        p->Path.assign(copy.Path.begin(), copy.Path.end() - 1);
    PolygonItem = p;
    if (p->PolygonType == TPolygonType::ptPath)
        map.CreateMapPolygon(p);
    LaKC = UpdateDistancePg();
    if (FPolygon.TinhDienTich)
        LADT = FPolygon.EditArea = TotalArea();
    FPolygon.perimeterLabel = LaKC;
    if (mirror)
        mirror->polygon(*p);
}

void TFrameGoogleMaps::UpdateMarker(bool draggable)
{
    if (TMarker* m = currentMarker()) {
        // The click handler calls this with false to pin the previous marker once a new one is
        // about to be placed.
        m->Draggable = draggable;
        map.UpdateMapMarker(m);
    }
}

// ---- labels

QString TFrameGoogleMaps::UpdateDistance() const
{
    const TPolylineItem* p = currentLine();
    if (!p || p->Path.size() < 2)
        return QString();
    // Measures the path exactly as stored, so the closing side counts only if the first point has
    // been repeated at the end. The unit is the one selected in the polyline form.
    return LengthText(pathLength(p->Path), FPolyline.sComboBox1);
}

QString TFrameGoogleMaps::UpdateDistanceId(int index) const
{
    const TPolylineItem* p = map.Polylines[index];
    if (!p || p->Path.empty())
        return QString();
    return LengthText(pathLength(p->Path), FPolyline.sComboBox1);
}

QString TFrameGoogleMaps::UpdateDistancePg() const
{
    const TPolygonItem* p = currentPolygon();
    if (!p)
        return QString();
    // A circle has no path, so its perimeter comes from the radius; the vertex count is tested
    // only for paths.
    if (p->PolygonType == TPolygonType::ptCircle)
        return PerimeterText(2 * kPi * p->Radius, FPolygon.sComboBox1);
    if (p->Path.size() < 3)
        return QString();
    return PerimeterText(ringPerimeter(p->Path), FPolygon.sComboBox1);
}

QString TFrameGoogleMaps::UpdateDistancePgId(int index) const
{
    const TPolygonItem* p = map.Polygons[index];
    if (!p)
        return QString();
    if (p->PolygonType == TPolygonType::ptCircle)
        return PerimeterText(2 * kPi * p->Radius, FPolygon.sComboBox1);
    if (p->Path.empty())
        return QString();
    return PerimeterText(ringPerimeter(p->Path), FPolygon.sComboBox1);
}

// Depends on the collection giving null for the index of a polygon it does not hold; TotalAreaId
// then returns an empty text.
QString TFrameGoogleMaps::TotalArea() const { return TotalAreaId(map.Polygons.IndexOf(currentPolygon())); }

QString TFrameGoogleMaps::TotalAreaId(int index) const
{
    const TPolygonItem* p = map.Polygons[index];
    if (!p)
        return QString();
    if (p->PolygonType == TPolygonType::ptCircle)
        return AreaText(kPi * p->Radius * p->Radius, FPolygon.CBoxDvArea);
    if (p->Path.size() <= 2)
        return QString();
    return AreaText(ringArea(p->Path), FPolygon.CBoxDvArea);
}

QString TFrameGoogleMaps::AreaPlolyLineClose() const
{
    const TPolylineItem* p = currentLine();
    if (!p || p->Path.size() <= 2)
        return QString();
    // Drops the last point without checking it, so the current line must have been closed before;
    // on an open line a real vertex would be left out.
    return AreaText(ringArea(std::vector<LatLon>(p->Path.begin(), p->Path.end() - 1)), FPolyline.CBoxDvArea);
}

QString TFrameGoogleMaps::AreaPlolyLineCloseId(int index) const
{
    const TPolylineItem* p = map.Polylines[index];
    if (!p || p->Path.size() <= 2)
        return QString();
    // Any line can be passed here, so it is first checked for being closed. The ends may differ by
    // up to 1e-8 degrees in each coordinate; beyond that the line counts as open and has no area.
    const LatLon a = p->Path.front(), b = p->Path.back();
    if (std::abs(a.lat - b.lat) > 1e-8 || std::abs(a.lon - b.lon) > 1e-8)
        return QString();
    return AreaText(ringArea(std::vector<LatLon>(p->Path.begin(), p->Path.end() - 1)), FPolyline.CBoxDvArea);
}

double TFrameGoogleMaps::DistanceFromeBase(double lat, double lon) const
{
    const TMarker* b = baseMarker();
    // Zero also stands for having no base marker, so a caller has to tell the two apart itself, as
    // the mouse move handler does.
    if (!b)
        return 0.0;
    return distanceFrom({b->Latitude, b->Longitude}, {lat, lon});
}

// ---- slopes

void TFrameGoogleMaps::Vetaluydon()
{
    TPolylineItem* ln = currentLine();
    if (!ln)
        return;
    if (mirror)
        mirror->polyline(*ln, false);
    // Collected as plane coordinates before any tick is drawn, since drawing ticks changes the
    // current polyline. BLtoXY yields the northing first, hence the swap when storing.
    std::vector<std::pair<double, double>> pts;  // (easting, northing)
    for (const LatLon& v : ln->Path) {
        double X, Y;
        BLtoXY(settings, v.lat, v.lon, X, Y);
        pts.emplace_back(Y, X);
    }
    const double sx = SideY, sy = SideX;
    double G = 0.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto [ax, ay] = pts[i];
        const auto [bx, by] = pts[i + 1];
        const double a = azimuth(bx - ax, by - ay);
        // A second point at right angles to the edge, a quarter turn to its left. The distance of
        // 200 has no influence, as Giaocatbatky extends this line both ways.
        const double px = sx + 200.0 * std::sin(a + 3 * kPi / 2), py = sy + 200.0 * std::cos(a + 3 * kPi / 2);
        double fx, fy;
        // Looks for the foot of the perpendicular from the clicked point. An edge whose foot falls
        // outside its ends says nothing about the side and is skipped.
        if (!Giaocatbatky(sx, sy, px, py, ax, ay, bx, by, fx, fy))
            continue;
        // The turn from the edge to the clicked side, brought into 0 up to 2*pi. For an edge from
        // (0, 0) to (0, 10) and a click at (5, 4) the foot is (0, 4) and g is pi/2, the right
        // side; a click at (-5, 4) gives 3*pi/2, the left.
        double g = azimuth(sx - fx, sy - fy) - a;
        if (g < 0)
            g += 2 * kPi;
        else if (g >= 2 * kPi)
            g -= 2 * kPi;
        // When several edges qualify, the last one along the path decides.
        G = g;
    }
    // Zero means that no edge gave a side, so no ticks are drawn.
    if (G == 0.0)
        return;
    // One angle serves all edges, which keeps the ticks on the same side of the line along its
    // whole length.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        TinhtoadoVetaluyPL(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, G);
    ZoomCad = true;
}

void TFrameGoogleMaps::TinhtoadoVetaluyPL(double ax, double ay, double bx, double by, double G)
{
    const drawing::SlopeSettings& s = drawing::slopeSettings();
    for (const SlopeTick& t : slopeTicks(ax, ay, bx, by, G, s.Spacing, s.ShortLength, s.LongLength, s.LongEvery)) {
        // The mirror takes plane coordinates, easting first, and gets every tick; the map needs
        // latitude and longitude and gets only those marked for it.
        if (mirror)
            mirror->slopeLine(t.x1, t.y1, t.x2, t.y2);
        if (!t.onMap)
            continue;
        TPolylineItem* p = map.Polylines.Add();
        double B1, L1, B2, L2;
        // XYtoBL expects the northing first, so y goes before x.
        XYtoBL(settings, t.y1, t.x1, B1, L1);
        XYtoBL(settings, t.y2, t.x2, B2, L2);
        p->Path = {{B1, L1}, {B2, L2}};
        p->Clickable = true;
        p->Color = Setup.ColorTaluy;
        p->Width = Setup.SEditTL;
        p->HoverColor = ColorHover(Setup.ColorKNha);
        p->Opacity = 255;
        map.CreateMapPolyline(p);
        // Leaves the last tick as the current polyline. The click handler calls DrawLine right
        // after the slope is done, so that new vertices do not go into a tick.
        PolylineItem = p;
    }
}

// ---- marker builders

TMarker* TFrameGoogleMaps::GMakers(const QString& title, const QString& icon, Colour labelColour, Colour fontColour,
                                   bool draggable, const QString& labelText, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = title;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.Text = labelText;
    m->MapLabel.OffsetTop = 25;
    m->Icon = icon;
    m->setIconSize(20);
    m->Draggable = draggable;
    m->MapLabel.FontColor = fontColour;
    m->MapLabel.Color = m->MapLabel.BorderColor = labelColour;
    m->MapLabel.Margin = 0;
    // The fields are filled before this call, which puts the marker on the map. Unlike MarkerText,
    // this builder does not make its marker current.
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

TMarker* TFrameGoogleMaps::MarkerText(const QString& icon, bool draggable, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = FMarker.EdName;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.FontColor = FMarker.ColorText;
    m->MapLabel.Color = FMarker.ColorNen;
    m->MapLabel.BorderColor = FMarker.ColorVien;
    m->MapLabel.OffsetTop = 25;
    m->Icon = icon;
    // Scales typed in the form: a size of 2 gives a 40 pixel icon, and a text scale of 1.5 gives
    // font size 18. The value 1.0 stands in for text that is not a number.
    m->setIconSize(int(platform::roundToInt(platform::parseDoubleOr(FMarker.sEdit1, 1.0) * 20)));
    m->MapLabel.FontSize = int(platform::roundToInt(platform::parseDoubleOr(FMarker.Edtyle, 1.0) * 12));
    m->Draggable = draggable;
    // This marker now follows drags in WebGMaps1MarkerDrag, so the previous one has to be pinned
    // before this method is called.
    Marker = m;
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

TMarker* TFrameGoogleMaps::MarkerAText(const QString& text, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = text;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.FontColor = Setup.ColorChu;
    m->MapLabel.Color = m->MapLabel.BorderColor = Setup.ColorNen;
    m->MapLabel.OffsetTop = 50;
    m->Icon = QStringLiteral("PSpace.png");
    m->setIconSize(30);
    m->MapLabel.FontSize = 13;
    Marker = m;
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

TMarker* TFrameGoogleMaps::MarkerDinh(const QString& text, double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = text;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.FontColor = Setup.ColorChu;
    m->MapLabel.Color = m->MapLabel.BorderColor = Setup.ColorNen;
    m->MapLabel.OffsetTop = 25;
    // Vertex 0, the start of the route, has a different icon from the numbered ones. Dinh must
    // already hold the number of this vertex.
    m->Icon = Dinh != 0 ? QStringLiteral("PDtBlack.png") : QStringLiteral("PSpace.png");
    m->setIconSize(16);
    m->MapLabel.FontSize = 13;
    Marker = m;
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

TMarker* TFrameGoogleMaps::MakerTrongTam(double lat, double lon)
{
    // The area box holds a whole label ("Diện tích: 12.000m2") when it was filled by the
    // computation; the marker then shows that label rather than repeating its words.
    const QString value = FPolygon.EditArea.trimmed();
    const bool whole = value.startsWith(QStringLiteral("Diện tích: "));
    static const char* units[] = {"m2", "ha", "km2"};
    // The clamp keeps a selection outside 0 to 2, such as -1 for none, from reading past the
    // table.
    const QString unit = QLatin1String(units[std::clamp(FPolygon.CBoxDvArea, 0, 2)]);
    TMarker* m = map.Markers.Add();
    m->Title = whole ? value : QStringLiteral("Diện tích: ") + value + unit;
    // 11 is the length of the prefix tested above, so the two must change together. "Diện tích:
    // 12.000m2" is shown as "12.000m2", while a bare 500 with unit index 1 becomes "500ha".
    m->MapLabel.Text = whole ? value.mid(11) : value + unit;
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.FontColor = ColorText;
    m->MapLabel.Color = m->MapLabel.BorderColor = FPolygon.ColorBackground;
    m->MapLabel.OffsetTop = 50;
    m->Icon = QStringLiteral("PSpace.png");
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

TMarker* TFrameGoogleMaps::BaseMarkerDistance(double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Title = m->MapLabel.Text = QStringLiteral("Điểm gốc");
    m->Latitude = lat;
    m->Longitude = lon;
    m->MapLabel.OffsetTop = 18;
    m->Icon = QStringLiteral("pink-circle.png");
    m->setIconSize(20);
    // Dragging is allowed so that the origin can be moved during a measurement; the caller keeps
    // the returned pointer as BaseMarker.
    m->Draggable = true;
    map.CreateMapMarker(m);
    return m;
}

TMarker* TFrameGoogleMaps::MarkerPole(double lat, double lon)
{
    TMarker* m = map.Markers.Add();
    m->Latitude = lat;
    m->Longitude = lon;
    // Symbol is chosen in DrawingAction when the pole command starts.
    m->Icon = Symbol;
    m->setIconSize(32);
    map.CreateMapMarker(m);
    enableDelete();
    return m;
}

void TFrameGoogleMaps::AddTextTrongtam()
{
    const TPolygonItem* p = currentPolygon();
    // Circles and unfinished paths get no area label, nor does anything when the option in the
    // form is off.
    if (!p || !FPolygon.CheckBoxWArea || p->PolygonType != TPolygonType::ptPath || p->Path.size() < 3)
        return;
    // Takes the mean of the vertices, which is not the centroid of the area: many vertices close
    // together pull the label towards them. The rectangle (10, 106), (10, 107), (11, 107), (11,
    // 106) gives (10.5, 106.5).
    double lat = 0, lon = 0;
    for (const LatLon& v : p->Path) {
        lat += v.lat;
        lon += v.lon;
    }
    MakerTrongTam(lat / double(p->Path.size()), lon / double(p->Path.size()));
}

int TFrameGoogleMaps::CalcMaxZIndex() const
{
    // Starting at 0 covers a map without markers and makes the result at least 0, so the first
    // clicked marker is raised to 1 or more.
    int z = 0;
    for (const auto& m : map.Markers)
        z = std::max(z, m->Zindex);
    return z;
}

} // namespace webmap
