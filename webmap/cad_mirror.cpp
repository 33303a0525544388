/*
 * Turns the map frame's polylines, polygons, houses and markers into entities of a CAD document. A
 * live call sets the current layer, converts positions with toPlane(), adds the entity and usually
 * ends in done(), which refreshes the view. The hEnt ids remember what was last drawn, so a
 * changed shape is erased and redrawn rather than doubled, until newShape() or a different marker
 * clears them. AllObjectToCad() walks the whole map instead, groups objects into layers by style
 * and refreshes once. The document's current layer, colour, text style and vertex list are shared
 * by these methods, so they have to be set before the entity that uses them.
 */
#include "webmap/cad_mirror.h"

#include "common/plane_geometry.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "webmap/colours.h"
#include "webmap/conversions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace webmap {

using platform::cad::EntityId;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Colour index that makes an entity follow its layer's colour. layer() sets it, and code that
// switches to another colour has to put it back.
constexpr int kByLayer = 256;
// Radians between neighbouring arc points, about 4 degrees.
constexpr double kArcStep = 0.0698;

// Ties an icon name prefix to the block drawing to insert, the layer it goes on and the text shown
// when the marker has none of its own.
struct Family {
    const char* prefix;
    const char* block;
    const char* layer;
    const char* text;
};
const Family kFamilies[] = {
    {"PDcc2", "bm", "DCC2", "DCC2"},
    {"PBm", "bm1", "BENMARK", "BM"},
    {"PGps", "gps1", "GPS", "GPS"},
    {"PDt", "dinh1", "Dinhtuyen", "Dinh"},
    {"PGpmb", "gpmb", "GPMB", "GPMB"},
};

// Strips the folder from the icon path and compares the rest, case included, with prefix + colour
// + ".png". "icons/PGpsRed.png" gives the "PGps" row. The null result for other icons is what
// sends a marker to the plain circle and text drawing.
const Family* familyOf(const QString& icon)
{
    const QString name = icon.mid(icon.lastIndexOf(u'/') + 1);
    static const char* colours[] = {"Black", "Blue", "Green", "Purple", "Red"};
    for (const Family& fam : kFamilies)
        for (const char* c : colours)
            if (name == QLatin1String(fam.prefix) + QLatin1String(c) + QLatin1String(".png"))
                return &fam;
    return nullptr;
}

// Takes the first non-empty of label, text and title. The result can still be empty, and
// markerBlock() then falls back to the family's text.
QString markerText(const TMarker& m)
{
    if (!m.MapLabel.Text.isEmpty())
        return m.MapLabel.Text;
    if (!m.Text.isEmpty())
        return m.Text;
    return m.Title;
}

double toDegrees(double rad) { return rad * 180.0 / kPi; }

} // namespace

// The cases meet in steps, not smoothly: opacity 1 gives 510, 200 gives 3 and 201 drops to 1. The
// zero result also guards the division and tells hatch() to draw no fill.
double HatchScale(int opacity)
{
    if (opacity <= 0)
        return 0.0;
    if (opacity > 200)
        return 1.0;
    return platform::roundHalfEven(510.0 / opacity);
}

HouseFigure HouseFigureOf(const double* X, const double* Y, int n)
{
    HouseFigure h;
    for (int i = 0; i < 3; ++i) {
        h.X[i] = X[i];
        h.Y[i] = Y[i];
    }
    if (n >= 4) {
        h.X[3] = X[3];
        h.Y[3] = Y[3];
    } else {
        // The side from P1 to P0 is laid off again from P2. With P0 (0,0), P1 (0,10) and P2
        // (20,10) the distance is 10 towards the west, so P3 becomes (20,0).
        const double d = PlaneDistance(X[1], Y[1], X[0], Y[0]);
        const double a = Azimuth(X[1], Y[1], X[0], Y[0]);
        h.X[3] = X[2] + d * std::cos(a);
        h.Y[3] = Y[2] + d * std::sin(a);
    }
    const double d01 = PlaneDistance(h.X[0], h.Y[0], h.X[1], h.Y[1]);
    const double d12 = PlaneDistance(h.X[1], h.Y[1], h.X[2], h.Y[2]);
    h.CX = (h.X[0] + h.X[1] + h.X[2] + h.X[3]) / 4;
    h.CY = (h.Y[0] + h.Y[1] + h.Y[2] + h.Y[3]) / 4;
    // Sides of equal length count as P0 -> P1 being the long one, because the comparison is
    // strict.
    h.longIs12 = d12 > d01;
    // a and b are the ends of the long side, which the scale, the angle and the ridge all build
    // on.
    const int a = h.longIs12 ? 1 : 0, b = h.longIs12 ? 2 : 1;
    const double s = h.longIs12 ? d12 : d01;
    // A 20 m side gives scale 1, and from 100 m upwards the scale stays at 5.
    h.scale = std::min(s / 20.0, 5.0);
    const double azAB = Azimuth(h.X[a], h.Y[a], h.X[b], h.Y[b]);
    const double azBA = Azimuth(h.X[b], h.Y[b], h.X[a], h.Y[a]);
    // An azimuth runs clockwise from north, a drawing angle counter-clockwise from east, so the
    // one is a quarter turn minus the other. A long side running north has azimuth 0 and angle 90
    // degrees.
    h.angle = kPi / 2 - azAB;
    // The ridge is half as long as the long side and centred: RA lies a quarter of the side from
    // the centre towards corner a, RB the same towards b. For the corners (0,0), (0,10), (20,10),
    // (20,0) the centre is (10,5), RA is (5,5) and RB is (15,5).
    const double F = s / 4;
    h.RAX = h.CX + F * std::cos(azBA);
    h.RAY = h.CY + F * std::sin(azBA);
    h.RBX = h.CX + F * std::cos(azAB);
    h.RBY = h.CY + F * std::sin(azAB);
    return h;
}

void LongSideRule(const std::vector<double>& X, const std::vector<double>& Y, double& scale, double& angle)
{
    scale = 0.0;
    angle = 0.0;
    const size_t n = std::min(X.size(), Y.size());
    // Starting below zero lets the first side be taken even when its length is 0. Empty input
    // skips the loop and leaves scale and angle at 0.
    double best = -1.0;
    for (size_t i = 0; i < n; ++i) {
        // The modulo adds the closing side from the last corner back to the first, so the outline
        // must come without a repeated first corner.
        const size_t j = (i + 1) % n;
        const double d = PlaneDistance(X[i], Y[i], X[j], Y[j]);
        // The strict comparison keeps the first of several equally long sides.
        if (d > best) {
            best = d;
            scale = std::min(d / 20.0, 5.0);
            angle = kPi / 2 - Azimuth(X[i], Y[i], X[j], Y[j]);
        }
    }
}

std::vector<std::pair<double, double>> ArcPoints(double X, double Y, double R, double start, double swept)
{
    std::vector<std::pair<double, double>> out;
    const double count = platform::roundHalfEven(swept / kArcStep);
    // A sweep that is zero, negative or not finite gives no points, and the upper bound limits the
    // size of the result. The finite test must stay, since NaN would pass both comparisons and
    // then be converted to int.
    if (!std::isfinite(count) || count <= 0 || count > 100000)
        return out;
    // The end of the sweep is not added as a point of its own. A quarter circle, 1.5708 / 0.0698 =
    // 22.5042, gives 23 points, the last at start + 1.5356.
    for (int i = 0; i < int(count); ++i) {
        double t = start + i * kArcStep;
        if (t >= 2 * kPi)
            t -= 2 * kPi;
        out.emplace_back(X + R * std::cos(t), Y + R * std::sin(t));
    }
    return out;
}

// Frame and document are held by reference, so both must outlive the mirror.
CadMirror::CadMirror(TFrameGoogleMaps& frame, platform::cad::CadDocument& document, QString supportFolder)
    : f(frame), doc(document), support(std::move(supportFolder))
{
}

void CadMirror::toPlane(double lat, double lon, double& X, double& Y) const { BLtoXY(f.settings, lat, lon, X, Y); }

// Makes the layer current and resets the colour to by-layer, so entities added next land on it in
// its colour. Weight comes before linetype here but after it in AddLayer(), so take care when
// changing either call.
void CadMirror::layer(const QString& name, int colour, int weight, int linetype)
{
    const int index = doc.AddLayer(name, colour, linetype, weight);
    doc.SetCurLayer(index);
    doc.SetCurColor(kByLayer);
}

// While ZoomCad is false the refresh is asked to zoom to the extents. The flag is set even when no
// refresh is attached, so only the first call after a reset can zoom.
void CadMirror::done()
{
    if (refresh)
        refresh(!ZoomCad);
    ZoomCad = true;
}

// Looks for the block in the document before loading its DXF from the support folder, so repeated
// markers reuse one definition. Callers treat a negative index as no block and skip the insertion.
int CadMirror::blockFile(const QString& name)
{
    const int have = doc.GetBlockByName(name);
    if (have >= 0)
        return have;
    return doc.AddBlockFile(QDir(support).filePath(name + QStringLiteral(".dxf")));
}

EntityId CadMirror::polylineOf(const std::vector<LatLon>& path, bool closed, double width, size_t count)
{
    // The vertex list belongs to the document and is also filled by hatch() and the house code, so
    // leftovers have to go first.
    doc.ClearVertices();
    for (size_t i = 0; i < count && i < path.size(); ++i) {
        double X = 0, Y = 0;
        toPlane(path[i].lat, path[i].lon, X, Y);
        // Y (easting) goes in as the drawing's x and X (northing) as its y. The same swap appears
        // wherever a plane position is drawn.
        doc.AddVertex2(Y, X, 0, 0, width, width);
    }
    return doc.AddPolyline(0, closed);
}

void CadMirror::DrawPolyLineToCad()
{
    if (TPolylineItem* p = f.currentLine())
        polyline(*p, false);
}

void CadMirror::DrawPolyLineToCadClose()
{
    TPolylineItem* p = f.currentLine();
    if (!p)
        return;
    // Works on a copy, so the map's own item keeps its open path.
    TPolylineItem closed = *p;
    // polyline() leaves out the last vertex of a closed path, so a path that does not yet end on
    // its first vertex gets it appended. Without this a real corner would be lost.
    if (closed.Path.size() < 2 || !(closed.Path.back() == closed.Path.front()))
        closed.Path.push_back(closed.Path.front());
    polyline(closed, true);
}

void CadMirror::polyline(const TPolylineItem& item, bool closed)
{
    // the vertex line: each segment is a line of its own
    if (f.CheckD && item.Path.size() == 2 && !closed) {
        // DrawLineToCad() takes its line from the frame, so the frame is pointed at this item for
        // the call and set back afterwards. The item is matched by address, which means a copy of
        // a map polyline is not found.
        TPolylineItem* saved = f.PolylineItem;
        for (const auto& p : f.map.Polylines)
            if (p.get() == &item)
                f.PolylineItem = p.get();
        if (f.PolylineItem == &item)
            DrawLineToCad();
        f.PolylineItem = saved;
        return;
    }
    const int colour = ColortoCad(item.Color);
    layer(f.CheckL ? f.Setup.roadLayer() : QStringLiteral("PLine"), colour, item.Width);
    // The previous drawing of the same shape is replaced. newShape() zeroes the id first when a
    // new shape begins, which is what keeps finished shapes in the drawing.
    if (hEntPl)
        doc.EntityErase(hEntPl);
    // A closed path repeats its first vertex last; the drawing's polyline closes itself.
    const size_t count = closed && item.Path.size() > 1 ? item.Path.size() - 1 : item.Path.size();
    hEntPl = polylineOf(item.Path, closed, item.Width, count);
    done();
}

// Adds only the outline, on the current layer. A polygon without vertices gives 0, which hatch()
// takes as nothing to fill.
EntityId CadMirror::polygonEntity(const TPolygonItem& pg)
{
    if (pg.PolygonType == TPolygonType::ptCircle) {
        double X = 0, Y = 0;
        toPlane(pg.Center.lat, pg.Center.lon, X, Y);
        return doc.AddCircle(Y, X, 0, pg.Radius);
    }
    if (pg.Path.empty())
        return 0;
    return polylineOf(pg.Path, true, pg.BorderWidth, pg.Path.size());
}

// The boundary id only tells whether an outline exists; the fill's edge is built again from the
// polygon. The order is fixed: fill the vertex list, turn it into a path, then add the hatch.
void CadMirror::hatch(const TPolygonItem& pg, EntityId boundary)
{
    const double scale = HatchScale(pg.BackgroundOpacity);
    if (!boundary || scale <= 0)
        return;
    doc.SetCurColor(ColortoCad(pg.BackgroundColor));
    doc.ClearVertices();
    if (pg.PolygonType == TPolygonType::ptCircle) {
        double X = 0, Y = 0;
        toPlane(pg.Center.lat, pg.Center.lon, X, Y);
        // The circle's edge is approximated by 72 vertices, one every 5 degrees.
        for (int i = 0; i < 72; ++i) {
            const double t = 2 * kPi * i / 72;
            doc.AddVertex(Y + pg.Radius * std::cos(t), X + pg.Radius * std::sin(t));
        }
    } else {
        for (const LatLon& p : pg.Path) {
            double X = 0, Y = 0;
            toPlane(p.lat, p.lon, X, Y);
            doc.AddVertex(Y, X);
        }
    }
    doc.AddHatchPath();
    hEntPh = doc.AddHatch(QStringLiteral("hatches.pat"), QStringLiteral("SOLID"), scale, 0);
    // Without this reset, entities added next would take the fill colour instead of their layer's.
    doc.SetCurColor(kByLayer);
}

void CadMirror::DrawPolyGonToCad()
{
    if (TPolygonItem* pg = f.currentPolygon())
        polygon(*pg);
}

void CadMirror::polygon(const TPolygonItem& pg)
{
    layer(QStringLiteral("Polygon"), ColortoCad(pg.BorderColor), pg.BorderWidth);
    if (hEntPh)
        doc.EntityErase(hEntPh);
    if (hEntPg)
        doc.EntityErase(hEntPg);
    // hatch() returns without touching the id when there is no fill, so it is cleared here.
    // Otherwise the next redraw would erase an entity that is already gone.
    hEntPh = 0;
    hEntPg = polygonEntity(pg);
    hatch(pg, hEntPg);
    done();
}

// The new line's id is not kept, so later calls add segments and leave the earlier ones standing.
// With CheckD off the line goes on whichever layer is current.
void CadMirror::DrawLineToCad()
{
    TPolylineItem* p = f.currentLine();
    if (!p || p->Path.size() != 2)
        return;
    const int colour = ColortoCad(p->Color);
    // The segments of the vertex line land on the road layer.
    if (f.CheckD)
        layer(f.Setup.roadLayer(), colour, p->Width);
    doc.SetCurColor(kByLayer);
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    toPlane(p->Path[0].lat, p->Path[0].lon, X1, Y1);
    toPlane(p->Path[1].lat, p->Path[1].lon, X2, Y2);
    doc.AddLine(Y1, X1, 0, Y2, X2, 0);
    done();
}

// Brings a house figure back onto the map: the plane points are converted to latitude and
// longitude, added to a new house polyline, and the map polyline is created once all points are
// in.
TPolylineItem* CadMirror::housePolyline(Colour colour, int width, const std::vector<std::pair<double, double>>& pts)
{
    TPolylineItem* p = f.CreatePolyLineHouse(colour, width);
    for (const auto& [X, Y] : pts) {
        double B = 0, L = 0;
        XYtoBL(f.settings, X, Y, B, L);
        f.AddPline(B, L);
    }
    f.map.CreateMapPolyline(p);
    return p;
}

// Marks a house on both map and drawing. Type "4" inserts the roof block, and other types are
// written as text, which uses neither scale nor angle.
void CadMirror::houseLabel(const QString& type, double CX, double CY, int roofBlock, double scale, double angle)
{
    double B = 0, L = 0;
    // X is the northing, so the map marker sits 5 m south of the centre. The block or text in the
    // drawing stays on the centre itself.
    XYtoBL(f.settings, CX - 5, CY, B, L);
    TMarker* m = f.map.Markers.Add();
    m->Latitude = B;
    m->Longitude = L;
    if (type == QLatin1String("4")) {
        // The marker was already added above, so it is taken out again when there is no roof block
        // to show.
        if (roofBlock < 0) {
            f.map.Markers.Delete(f.map.Markers.Count() - 1);
            return;
        }
        m->Icon = QStringLiteral("Nton.png");
        f.map.CreateMapMarker(m);
        doc.SetCurColor(kByLayer);
        doc.AddInsBlock(roofBlock, CY, CX, 0, scale, toDegrees(angle));
        return;
    }
    m->Title = m->MapLabel.Text = type;
    m->Icon = QStringLiteral("PSpace.png");
    f.map.CreateMapMarker(m);
    doc.AddTStyle(QStringLiteral("TextKN"), QStringLiteral("vnArial"));
    doc.SetCurTStyleByName(QStringLiteral("TextKN"));
    // The text is converted to the TCVN3 encoding for the vnArial style, so the style and the
    // conversion have to be changed together.
    doc.AddText2(platform::cad::unicodeToTcvn3(type), CY, CX, 0, 4, MapHouseTypeTextHeight, 1, 0, 0);
}

// The item is not used, since the house comes from the frame's current line. The type is copied
// because DrawNhaToCad() may rewrite its argument.
void CadMirror::house(const TPolylineItem&, const QString& houseType)
{
    QString kn = houseType;
    DrawNhaToCad(kn);
}

void CadMirror::DrawNhaToCad(QString& KN)
{
    TPolylineItem* p = f.currentLine();
    if (!p)
        return;
    const int width = f.Setup.SpinEditNetnha;
    layer(MapHouseLayer, ColortoCad(p->Color), width);
    const int roof = blockFile(QStringLiteral("Ton"));
    doc.AddTStyle(QStringLiteral("TextKN"), QStringLiteral("vnArial"));
    std::vector<double> X, Y;
    for (const LatLon& c : p->Path) {
        double x = 0, y = 0;
        toPlane(c.lat, c.lon, x, y);
        X.push_back(x);
        Y.push_back(y);
    }
    // A closed outline repeats its first corner last.
    if (X.size() > 3 && p->Path.back() == p->Path.front()) {
        X.pop_back();
        Y.pop_back();
    }
    // Counted after the closing point is dropped: a four-cornered house stored as five points
    // counts 4 and takes the ridge branch, not the many-corner one.
    const size_t n = X.size();
    if (n < 3) {
        done();
        return;
    }
    const Colour typeColour = f.Setup.ColorKNha;
    // Replaces the traced line with the finished outline in both drawing and map. It leaves the
    // house layer current, so the roof lines or label that follow land there; outline() must
    // therefore run before them.
    auto outline = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        if (hEntPl)
            doc.EntityErase(hEntPl);
        layer(MapHouseLayer, ColortoCad(p->Color), width);
        doc.ClearVertices();
        for (size_t i = 0; i < xs.size(); ++i)
            doc.AddVertex2(ys[i], xs[i], 0, 0, width, width);
        hEntPl = doc.AddPolyline(0, true);
        const int index = f.map.Polylines.IndexOf(p);
        // The colour of p was read before this point, and nothing after the deletion may read p.
        // Width and roof colour are held in locals for that reason.
        f.map.DeleteMapPolyline(index);
        std::vector<std::pair<double, double>> pts;
        for (size_t i = 0; i < xs.size(); ++i)
            pts.emplace_back(xs[i], ys[i]);
        // The map polyline is closed by repeating the first corner, while the CAD polyline above
        // closes through its flag.
        pts.push_back(pts.front());
        housePolyline(f.Setup.ColorNha, width, pts);
        layer(f.Setup.houseLayer(), ColortoCad(typeColour), width);
    };
    auto roofLine = [&](std::vector<std::pair<double, double>> pts) {
        housePolyline(typeColour, width, pts);
        doc.ClearVertices();
        for (const auto& [x, y] : pts)
            doc.AddVertex2(y, x, 0, 0, width, width);
        doc.AddPolyline(0, false);
    };
    if (n <= 4) {
        const HouseFigure h = HouseFigureOf(X.data(), Y.data(), int(n));
        // The pointer pairs select the range constructor of the vectors, so all four corners are
        // passed even when the fourth was worked out from three.
        outline({h.X, h.X + 4}, {h.Y, h.Y + 4});
        const std::pair<double, double> P0{h.X[0], h.Y[0]}, P1{h.X[1], h.Y[1]}, P2{h.X[2], h.Y[2]},
            P3{h.X[3], h.Y[3]}, RA{h.RAX, h.RAY}, RB{h.RBX, h.RBY};
        if (KN == QLatin1String("3")) {
            // One hip line at each ridge end, from opposite corners. For the corners (0,0),
            // (0,10), (20,10), (20,0) the line runs (0,0), (5,5), (15,5), (20,10). RA is the end
            // near P1 when the long side is P1 -> P2 and near P0 otherwise, hence the two vertex
            // orders.
            roofLine(h.longIs12 ? std::vector{P0, RA, RB, P2} : std::vector{P1, RB, RA, P3});
        } else if (KN == QLatin1String("2")) {
            // Two lines share the ridge, so together they join all four corners to its ends.
            if (h.longIs12) {
                roofLine({P0, RA, RB, P2});
                roofLine({P1, RA, RB, P3});
            } else {
                roofLine({P1, RB, RA, P3});
                roofLine({P2, RB, RA, P0});
            }
        } else if (KN == QLatin1String("1")) {
            // Type "1" is the two diagonals, drawn as separate lines without using the ridge.
            housePolyline(typeColour, width, {P0, P2});
            housePolyline(typeColour, width, {P1, P3});
            doc.AddLine(P0.second, P0.first, 0, P2.second, P2.first, 0);
            doc.AddLine(P1.second, P1.first, 0, P3.second, P3.first, 0);
        } else {
            houseLabel(KN, h.CX, h.CY, roof, h.scale, h.angle);
        }
    } else {
        outline(X, Y);
        double CX = 0, CY = 0;
        for (size_t i = 0; i < n; ++i) {
            // The centre is the mean of the corners, so closely spaced corners pull it towards
            // them.
            CX += X[i] / double(n);
            CY += Y[i] / double(n);
        }
        // The ridge figures need four corners, so the digits turn into letters that houseLabel()
        // writes as text. KN is a reference, so the caller sees the letter too. Type "4" passes
        // unchanged and still inserts the roof block.
        if (KN == QLatin1String("1"))
            KN = QStringLiteral("T");
        else if (KN == QLatin1String("2"))
            KN = QStringLiteral("G");
        else if (KN == QLatin1String("3"))
            KN = QStringLiteral("B");
        // The roof block of a many-cornered house follows its longest side.
        double scale = 0, angle = 0;
        LongSideRule(X, Y, scale, angle);
        houseLabel(KN, CX, CY, roof, scale, angle);
    }
    done();
}

// True means that the icon belongs to a block family, also when the block could not be loaded and
// nothing was inserted. It does not refresh; that is left to the callers.
bool CadMirror::markerBlock(const TMarker& m)
{
    const Family* fam = familyOf(m.Icon);
    if (!fam)
        return false;
    doc.AddTStyle(QStringLiteral("chu0"), QStringLiteral("Arial"));
    doc.SetCurTStyleByName(QStringLiteral("chu0"));
    const int block = blockFile(QLatin1String(fam->block));
    layer(QLatin1String(fam->layer), ColortoCad(m.MapLabel.FontColor), 1);
    QString text = markerText(m);
    if (text.isEmpty())
        text = QLatin1String(fam->text);
    double X = 0, Y = 0;
    toPlane(m.Latitude, m.Longitude, X, Y);
    if (block >= 0) {
        const double cc = f.cc > 0 ? f.cc : 2.0;
        // The text becomes the default of the DESC attribute before the insertion, so the order of
        // these two calls matters. A text height of 2 gives scale 1.
        platform::cad::CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("DESC")), text);
        hEntP = doc.AddInsBlock(block, Y, X, 0, cc / 2, 0);
    }
    return true;
}

bool CadMirror::MarkerToCad()
{
    TMarker* m = f.currentMarker();
    if (!m || !markerBlock(*m))
        return false;
    done();
    return true;
}

// Leaves out done(), so AllObjectToCad() can refresh once after its loop.
bool CadMirror::ImportBlock(int index)
{
    const TMarker* m = f.map.Markers[index];
    return m && markerBlock(*m);
}

void CadMirror::InsertMarkerToCad()
{
    TMarker* m = f.currentMarker();
    if (!m || f.FMarker.EdName.trimmed().isEmpty())
        return;
    // The default height is written into the frame itself, so later calls see 2 as well.
    if (f.cc == 0)
        f.cc = 2;
    // Both ids are erased before MarkerToCad(), because a new block overwrites hEntP and the old
    // entity could no longer be reached.
    if (hEntP)
        doc.EntityErase(hEntP);
    if (hEntVt)
        doc.EntityErase(hEntVt);
    if (MarkerToCad())
        return;
    layer(QStringLiteral("Marker"), ColortoCad(m->MapLabel.FontColor), 1, 0);
    double X = 0, Y = 0;
    toPlane(m->Latitude, m->Longitude, X, Y);
    hEntVt = doc.AddCircle(Y, X, 0, 0.05);
    doc.AddTStyle(QStringLiteral("Text"), QStringLiteral("vnArial"));
    doc.SetCurTStyleByName(QStringLiteral("Text"));
    hEntP = doc.AddText2(platform::cad::unicodeToTcvn3(m->MapLabel.Text), Y, X, 0, 0, f.cc, 1, 0, 0);
    done();
}

void CadMirror::AddMarkerToCad()
{
    TMarker* m = f.currentMarker();
    if (!m || f.FAddtextText.trimmed().isEmpty())
        return;
    if (hEntP)
        doc.EntityErase(hEntP);
    // Draws the text alone, without the small circle that InsertMarkerToCad() adds.
    layer(QStringLiteral("Marker"), ColortoCad(m->MapLabel.FontColor), 1, 0);
    double X = 0, Y = 0;
    toPlane(m->Latitude, m->Longitude, X, Y);
    doc.AddTStyle(QStringLiteral("Text"), QStringLiteral("vnArial"));
    doc.SetCurTStyleByName(QStringLiteral("Text"));
    const double cc = f.cc > 0 ? f.cc : 2.0;
    hEntP = doc.AddText2(platform::cad::unicodeToTcvn3(m->MapLabel.Text), Y, X, 0, 0, cc, 1, 0, 0);
    done();
}

void CadMirror::AddDinhToCad(const QString& name)
{
    TMarker* m = f.currentMarker();
    if (!m)
        return;
    const double cc = f.cc > 0 ? f.cc : 2.0;
    const int block = blockFile(QStringLiteral("dinh1"));
    layer(QStringLiteral("Dinhtuyen"), 3, 1);
    double X = 0, Y = 0;
    toPlane(m->Latitude, m->Longitude, X, Y);
    // With Dinh above 0 the vertex is a block carrying the name, otherwise plain text set 1.5 text
    // heights to the north, 3 m for a height of 2. Earlier vertices are not erased here.
    if (f.Dinh > 0) {
        if (block >= 0) {
            platform::cad::CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("DESC")), name);
            hEntP = doc.AddInsBlock(block, Y, X, 0, cc / 2, 0);
        }
    } else {
        doc.AddTStyle(QStringLiteral("Text"), QStringLiteral("Arial"));
        doc.SetCurTStyleByName(QStringLiteral("Text"));
        hEntP = doc.AddText2(name, Y, X + 1.5 * cc, 0, 0, cc, 1, 0, 0);
    }
}

void CadMirror::InsertBlockCad()
{
    TMarker* m = f.currentMarker();
    // IDC is used as a 1-based index into the two arrays below, which must keep the same order and
    // length.
    if (!m || f.IDC <= 0 || f.IDC > 3)
        return;
    static const char* files[] = {"D220", "DT", "DCT"};
    static const char* layers[] = {"Dienhathe", "Dienthoai", "Diencaothe"};
    const double cc = f.cc > 0 ? f.cc : 2.0;
    const int block = blockFile(QLatin1String(files[f.IDC - 1]));
    layer(QLatin1String(layers[f.IDC - 1]), 3, 1);
    double X = 0, Y = 0;
    toPlane(m->Latitude, m->Longitude, X, Y);
    double angle = 0;
    // The block is turned towards the point BB, LL. A target due east has azimuth pi/2 and gives
    // angle 0; when either value is unset the angle stays 0.
    if (f.BB != kUnset && f.LL != kUnset) {
        double QX = 0, QY = 0;
        toPlane(f.BB, f.LL, QX, QY);
        angle = kPi / 2 - Azimuth(X, Y, QX, QY);
    }
    if (block >= 0)
        doc.AddInsBlock(block, Y, X, 0, cc / 2, toDegrees(angle));
    done();
}

void CadMirror::marker(const TMarker& m)
{
    // The frame hands over the marker it just placed or changed; another marker
    // than the last keeps what was drawn for that one.
    if (&m != lastMarker_)
        hEntP = hEntVt = 0;
    // Kept only to compare addresses on the next call; it is not dereferenced.
    lastMarker_ = &m;
    // The drawing methods read the frame's current marker, so it is swapped for the call and
    // restored at the end.
    TMarker* saved = f.Marker;
    for (const auto& item : f.map.Markers)
        if (item.get() == &m)
            f.Marker = item.get();
    if (f.CheckD) {
        const QString name = m.MapLabel.Text.isEmpty() ? m.Title : m.MapLabel.Text;
        AddDinhToCad(name);
    } else if (f.CheckText) {
        AddMarkerToCad();
    } else {
        InsertMarkerToCad();
    }
    f.Marker = saved;
}

// The coordinates are passed on as given, without the swap of X and Y that map positions get.
void CadMirror::slopeLine(double x1, double y1, double x2, double y2)
{
    layer(f.Setup.roadLayer(), ColortoCad(f.Setup.ColorTaluy), f.Setup.SEditTL);
    doc.AddLine(x1, y1, 0, x2, y2, 0);
}

// Lends the frame this marker and block number while InsertBlockCad() runs, then restores both.
void CadMirror::pole(const TMarker& m, int idc)
{
    TMarker* saved = f.Marker;
    const int savedIdc = f.IDC;
    for (const auto& item : f.map.Markers)
        if (item.get() == &m)
            f.Marker = item.get();
    f.IDC = idc;
    InsertBlockCad();
    f.Marker = saved;
    f.IDC = savedIdc;
}

bool CadMirror::AllObjectToCad()
{
    auto& map = f.map;
    if (!map.Polylines.Count() && !map.Markers.Count() && !map.Polygons.Count()) {
        platform::showMessage(QStringLiteral("GOOGLE MAPS"), QStringLiteral("Không có đổi tượng nào để nhập vào bản vẽ CAD"),
                              platform::DialogIcon::Warning);
        return false;
    }
    // One conversion for the whole drawing: the page's kind, as the live mirror draws.
    f.GetKinhtuyentruc();
    std::vector<TLayers> polygons, polylines, texts;
    // Returns the layer of an equal style already met, or names a new one by its position in the
    // list. Two polygons with the same colours and width share "Polygon1"; a third that differs
    // only in width gets "Polygon2". Texts leave the weight out of the comparison.
    auto layerFor = [](std::vector<TLayers>& list, const TLayers& style, const char* stem, bool weight) {
        for (const TLayers& l : list)
            if (l.Cl == style.Cl && l.ClF == style.ClF && (!weight || l.w == style.w))
                return l.La;
        TLayers made = style;
        made.La = QLatin1String(stem) + QString::number(list.size() + 1);
        list.push_back(made);
        return made.La;
    };
    for (const auto& pg : map.Polygons) {
        const TLayers style{ColortoCad(pg->BorderColor), ColortoCad(pg->BackgroundColor), pg->BorderWidth, {}};
        layer(layerFor(polygons, style, "Polygon", true), style.Cl, style.w);
        const EntityId e = polygonEntity(*pg);
        hatch(*pg, e);
    }
    for (const auto& pl : map.Polylines) {
        // The second colour is the same for all polylines, so only line colour and width separate
        // their layers.
        const TLayers style{ColortoCad(pl->Color), 7, pl->Width, {}};
        layer(layerFor(polylines, style, "Polyline", true), style.Cl, style.w);
        if (!pl->Path.empty())
            polylineOf(pl->Path, false, pl->Width, pl->Path.size());
    }
    if (map.Markers.Count()) {
        doc.AddTStyle(QStringLiteral("chu0"), QStringLiteral("Arial"));
        const double cc = f.cc;
        for (int i = 0; i < map.Markers.Count(); ++i) {
            // Markers with a family icon are drawn on the family's own layer and need no style
            // layer.
            if (ImportBlock(i))
                continue;
            const TMarker& m = *map.Markers[i];
            const TLayers style{ColortoCad(m.MapLabel.FontColor), ColortoCad(m.MapLabel.Color), 0, {}};
            layer(layerFor(texts, style, "Text", false), style.Cl, 0);
            double X = 0, Y = 0;
            toPlane(m.Latitude, m.Longitude, X, Y);
            doc.AddCircle(Y, X, 0, 0.05);
            doc.AddTStyle(QStringLiteral("Text"), QStringLiteral("vnArial"));
            doc.SetCurTStyleByName(QStringLiteral("Text"));
            doc.AddText2(platform::cad::unicodeToTcvn3(m.MapLabel.Text), Y, X, 0, 0, cc, 1, 0, 0);
        }
    }
    // Zooms to the extents on each export, whatever ZoomCad holds; done() would do so only once.
    if (refresh)
        refresh(true);
    ZoomCad = true;
    return true;
}

} // namespace webmap
