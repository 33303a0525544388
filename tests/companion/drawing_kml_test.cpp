// One drawing written by both programs through their own entry points: the
// same KML where their settings meet, and every coordinate of the KML, KMZ
// and GPX, as GDAL reads them, within 1e-8 degrees of PROJ.

#include "companion/cad_to_kml.h"
#include "companion/geodesy.h"
#include "datum/drawing_kml/kml_to_drawing.h"
#include "datum/exchange/features.h"
#include "drawtools/cad_to_kml.h"

#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/tcvn3.h"
#include "tests/datum/exchange/exchange_test_support.h"
#include "tests/datum/proj_oracle.h"
#include "datum/exchange/read_pages.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

namespace cad = platform::cad;
namespace dk = datum::drawing_kml;
using exchange_test::runTool;

constexpr double kDeg = M_PI / 180.0;
constexpr double X0 = 500000, Y0 = 2300000;  // drawing x east, y north (VN2000, 105°, 0.9999)

// A surveyor's plan made by ezdxf: lines, polylines, arcs and circles, texts,
// survey point blocks with their attributes, a closed figure and a solid
// hatch with a hole, on a few layers and colours.
QString planDrawing(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("plan.dxf"));
    const auto r = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(import ezdxf,sys
X0,Y0=500000,2300000
d=ezdxf.new('R2000')
d.layers.add('DUONG',color=1)
d.layers.add('NHA',color=5)
d.layers.add('CHU',color=2)
d.layers.add('DIEM',color=7)
m=d.modelspace()
m.add_line((X0,Y0,0),(X0+100,Y0+50,0),dxfattribs={'layer':'DUONG'})
m.add_lwpolyline([(X0+5,Y0+60),(X0+45,Y0+75),(X0+90,Y0+62)],dxfattribs={'layer':'DUONG','color':3})
m.add_lwpolyline([(X0+40,Y0),(X0+60,Y0),(X0+60,Y0+20),(X0+40,Y0+20)],close=True,dxfattribs={'layer':'NHA'})
h=m.add_hatch(color=4,dxfattribs={'layer':'NHA'})
h.paths.add_polyline_path([(X0+100,Y0),(X0+130,Y0),(X0+130,Y0+30),(X0+100,Y0+30)],is_closed=True)
h.paths.add_polyline_path([(X0+110,Y0+10),(X0+120,Y0+10),(X0+120,Y0+20),(X0+110,Y0+20)],is_closed=True)
m.add_circle((X0+50,Y0+50),5,dxfattribs={'color':6})
m.add_arc((X0+70,Y0+50),12,30,200,dxfattribs={'layer':'DUONG'})
m.add_text('Nhà ông Sơn',dxfattribs={'insert':(X0+20,Y0+20),'layer':'CHU','height':2})
m.add_text('Cống 2',dxfattribs={'insert':(X0+80,Y0+10),'layer':'CHU','color':1,'height':2})
b=d.blocks.new('POINT')
b.add_circle((0,0),0.5,dxfattribs={'layer':'0'})
b.add_attdef('POINT',(0.6,0.6))
b.add_attdef('ELEV',(0.6,-0.6))
for k,(dx,dy,z) in enumerate([(150,10,12.5),(160,12,13.25),(170,8,11.0)]):
    r=m.add_blockref('POINT',(X0+dx,Y0+dy),dxfattribs={'layer':'DIEM'})
    r.add_attrib('POINT',str(k+1),(X0+dx+0.6,Y0+dy+0.6))
    r.add_attrib('ELEV','%.2f'%z,(X0+dx+0.6,Y0+dy-0.6))
d.saveas(sys.argv[1])
)"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Brelko's form and Vostel's page set alike: the same system, opacities,
// widths, every layer, one file.
drawtools::TCadToKmlSettings brelkoSettings(int format)
{
    drawtools::TCadToKmlSettings s;
    s.format = format;
    s.fillAlpha = 128;
    s.visibleOnly = false;
    s.split = false;
    s.clock = QDateTime(QDate(2026, 12, 18), QTime(1, 0, 0), QTimeZone::utc());
    return s;
}

companion::TKmlRunOptions vostelOptions(int format)
{
    companion::TKmlRunOptions o;
    o.output = format;
    o.fillAlpha = 128;
    o.visibleOnly = false;
    o.clock = QDateTime(QDate(2026, 12, 18), QTime(1, 0, 0), QTimeZone::utc());
    return o;
}

QString brelkoRun(const cad::CadDocument& doc, const QString& drawing, const drawtools::TCadToKmlSettings& s)
{
    drawtools::TKmlTransform t;  // VN2000, 105°, 0.9999
    t.L0 = 105 * kDeg;
    t.Heso = 0.9999;
    return drawtools::CadToKML(doc, drawing, t, s).path;
}

QString vostelRun(const cad::CadDocument& doc, const QString& drawing, const companion::TKmlRunOptions& o)
{
    companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * kDeg, 0.9999);
    companion::TKmlRunHost h;
    h.toWgs84 = [&geo](double X, double Y, double H, double& B, double& L) {
        double H1;
        return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
    };
    return companion::TCADToKML(doc, o, h).run(drawing).path;
}

// The drawing as one program writes it in one format, in a folder of its own.
QString writtenBy(bool vostel, const cad::CadDocument& doc, const QTemporaryDir& dir, int format)
{
    const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(vostel).arg(format));
    QDir().mkpath(folder);
    const QString drawing = QDir(folder).filePath(QStringLiteral("plan.dxf"));
    return vostel ? vostelRun(doc, drawing, vostelOptions(format)) : brelkoRun(doc, drawing, brelkoSettings(format));
}

} // namespace

TEST(DrawingKml, BothProgramsWriteOneDrawingAlikeWhereTheirRulesMeet)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(cad::readDxfFile(planDrawing(dir.path()), doc, &error)) << error.toStdString();
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    QDir(dir.path()).mkpath(QStringLiteral("v"));
    const QString inBrelko = dir.filePath(QStringLiteral("b/plan.dxf")), inVostel = dir.filePath(QStringLiteral("v/plan.dxf"));

    // Each program's own rules give files of their own ...
    const QByteArray brelkoOwn = readAll(brelkoRun(doc, inBrelko, brelkoSettings(drawtools::TCadToKmlSettings::KML)));
    const QByteArray vostelOwn = readAll(vostelRun(doc, inVostel, vostelOptions(companion::TKmlRunOptions::KML)));
    ASSERT_FALSE(brelkoOwn.isEmpty());
    ASSERT_FALSE(vostelOwn.isEmpty());
    EXPECT_NE(brelkoOwn, vostelOwn);

    // ... and the same file once Brelko takes Vostel's rules where they
    // differ for this drawing. The rules left at Brelko's own (widths,
    // heights, colours, texts, icons and the rest) give the same here.
    const dk::TKmlRules v = dk::vostelRules();
    drawtools::TCadToKmlSettings s = brelkoSettings(drawtools::TCadToKmlSettings::KML);
    s.rules.walk = v.walk;                       // the survey blocks' circles with the insert's layer
    s.rules.curves = v.curves;                   // arcs and circles in 48 parts a turn
    s.rules.attributes = v.attributes;           // attributes at their own places
    s.rules.hatches = v.hatches;                 // the solid hatch in the drawing's order
    s.rules.closedFiguresAreAreas = v.closedFiguresAreAreas;  // the closed figure an area style
    s.rules.threeDigitStyles = v.threeDigitStyles;            // style ids and height decimals
    const QByteArray brelkoMet = readAll(brelkoRun(doc, inBrelko, s));
    EXPECT_EQ(QString::fromUtf8(brelkoMet).toStdString(), QString::fromUtf8(vostelOwn).toStdString());

    // GPX as well: one waypoint a survey point in both.
    s.format = drawtools::TCadToKmlSettings::GPX;
    const QByteArray gpxB = readAll(brelkoRun(doc, inBrelko, s));
    const QByteArray gpxV = readAll(vostelRun(doc, inVostel, vostelOptions(companion::TKmlRunOptions::GPX)));
    EXPECT_EQ(QString::fromUtf8(gpxB).toStdString(), QString::fromUtf8(gpxV).toStdString());
}

namespace {

// VN2000 plane (105°, 0.9999) to WGS-84 by PROJ: the inverse projection, then
// the seven-parameter change on earth-centred coordinates.
std::pair<double, double> projBL(double x, double y)
{
    static const testing_support::ProjOracle vn(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84");
    const PJ_COORD c = vn.run(x, y, 0);
    return {c.lpz.phi / kDeg, c.lpz.lam / kDeg};
}

// The ellipsoidal height of a drawing point at height 0, by PROJ.
double projH(double x, double y)
{
    static const testing_support::ProjOracle vn(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84");
    return vn.run(x, y, 0).lpz.z;
}

// The plane point of a latitude and longitude, by PROJ.
std::pair<double, double> projXY(double B, double L)
{
    static const testing_support::ProjOracle vn(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84");
    // At the WGS-84 height of the plane's height 0, so the way back is the way there.
    PJ_COORD c = vn.run(L * kDeg, B * kDeg, 0, true);
    for (int k = 0; k < 3; ++k)
        c = vn.run(L * kDeg, B * kDeg, projH(c.xy.x, c.xy.y), true);
    return {c.xy.x, c.xy.y};
}

// Every (longitude, latitude) of the geometries GDAL reads from a file.
std::vector<std::pair<double, double>> gdalCoordinates(const QString& path)
{
    const auto r = runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    static const QRegularExpression geometry(QStringLiteral("^\\s+(POINT|LINESTRING|POLYGON|MULTILINESTRING|MULTIPOLYGON)( Z)? (\\(.*\\))$"));
    std::vector<std::pair<double, double>> out;
    for (const QString& line : r.out.split(u'\n')) {
        const auto m = geometry.match(line);
        if (!m.hasMatch())
            continue;
        QString body = m.captured(3);
        body.remove(u'(').remove(u')');
        for (const QString& tuple : body.split(u',')) {
            const QStringList v = tuple.split(u' ', Qt::SkipEmptyParts);
            if (v.size() >= 2)
                out.emplace_back(v[0].toDouble(), v[1].toDouble());
        }
    }
    return out;
}

} // namespace

TEST(DrawingKml, GdalReadsEveryCoordinateOfBothProgramsFilesWhereProjPutsIt)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(cad::readDxfFile(planDrawing(dir.path()), doc, &error)) << error.toStdString();
    // The drawing's points a file may hold (x east, y north): vertices, text,
    // insert and attribute points, the survey labels 2 units above their insert.
    std::vector<std::pair<double, double>> points{{0, 0}, {100, 50}, {5, 60}, {45, 75}, {90, 62}, {40, 0}, {60, 0},
                                                  {60, 20}, {40, 20}, {100, 0}, {130, 0}, {130, 30}, {100, 30},
                                                  {110, 10}, {120, 10}, {120, 20}, {110, 20}, {20, 20}, {80, 10}};
    for (const auto& [dx, dy] : {std::pair{150.0, 10.0}, {160.0, 12.0}, {170.0, 8.0}})
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, {0.0, 2.0}, {0.6, 0.6}, {0.6, -0.6}})
            points.emplace_back(dx + ox, dy + oy);
    struct Circle { double cx, cy, r, from, to; };  // degrees counter-clockwise
    std::vector<Circle> circles{{50, 50, 5, 0, 360}, {70, 50, 12, 30, 200}};
    for (const auto& [dx, dy] : {std::pair{150.0, 10.0}, {160.0, 12.0}, {170.0, 8.0}})
        circles.push_back({dx, dy, 0.5, 0, 360});

    // The drawing point a coordinate stands for: a listed point within 5 mm,
    // else the point of a circle or arc it lies on, radially.
    const auto drawingPoint = [&](double x, double y, double& px, double& py) {
        for (const auto& [ex, ey] : points)
            if (std::hypot(x - X0 - ex, y - Y0 - ey) < 0.005) {
                px = X0 + ex;
                py = Y0 + ey;
                return true;
            }
        for (const Circle& c : circles) {
            const double dx = x - X0 - c.cx, dy = y - Y0 - c.cy, d = std::hypot(dx, dy);
            double a = std::atan2(dy, dx) / kDeg;
            if (a < c.from - 0.05)
                a += 360;
            if (std::abs(d - c.r) < 0.005 && a <= c.to + 0.05) {
                px = X0 + c.cx + c.r * dx / d;
                py = Y0 + c.cy + c.r * dy / d;
                return true;
            }
        }
        return false;
    };

    int checked = 0;
    for (const bool vostel : {false, true}) {
        for (const int format : {dk::TKmlOptions::KML, dk::TKmlOptions::KMZ, dk::TKmlOptions::GPX}) {
            const QString file = writtenBy(vostel, doc, dir, format);
            const auto coordinates = gdalCoordinates(file);
            EXPECT_GE(coordinates.size(), format == dk::TKmlOptions::GPX ? 30u : 60u) << file.toStdString();
            for (const auto& [L, B] : coordinates) {
                const auto [x, y] = projXY(B, L);
                double px = 0, py = 0;
                ASSERT_TRUE(drawingPoint(x, y, px, py))
                    << file.toStdString() << ": " << L << " " << B << " is no point of the drawing (" << x << ", " << y << ")";
                const auto [b, l] = projBL(px, py);
                EXPECT_NEAR(B, b, 1e-8) << file.toStdString() << " at " << px - X0 << ", " << py - Y0;
                EXPECT_NEAR(L, l, 1e-8) << file.toStdString() << " at " << px - X0 << ", " << py - Y0;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 400);
}

// A long line goes into the drawing at its size, in both programs' ways of
// drawing: its vertices made once at their count, not grown by doubling in
// the document's vertex buffer and copied from there into the polyline.
TEST(DrawingKml, ALongLineIsDrawnAsOnePolylineHeldAtItsSize)
{
    const qsizetype n = 1'000'000;
    const QByteArray kml = exchange_test::longKmlLine(n);
    const dk::Wgs84ToDrawing plane = [](double B, double L, double H, double& x, double& y, double& z) {
        x = L * 1000;
        y = B * 1000;
        z = H;
        return true;
    };
    for (const dk::TImportRules& rules : {dk::brelkoImportRules(), dk::vostelImportRules()}) {
        std::vector<dk::TLineD> lines = dk::ListLineD(datum::exchange::readKmlFeatures(kml), rules);
        ASSERT_EQ(lines.size(), 1u);
        cad::CadDocument doc;
        EXPECT_EQ(dk::DrawFeatures(doc, lines, plane, rules, {}), 1);
        ASSERT_EQ(doc.CountEntities(), 1);
        const cad::Entity* drawn = nullptr;
        doc.forEachEntity([&](const cad::Entity& e) { drawn = &e; });
        ASSERT_NE(drawn, nullptr);
        const cad::Entity& e = *drawn;
        EXPECT_EQ(e.type, cad::EntityType::Polyline);
        ASSERT_EQ(e.v.size(), size_t(n));
        EXPECT_EQ(e.v.capacity(), size_t(n));
        EXPECT_EQ(e.v[n - 1].x, 1000.0 * double(1 + (n - 1) % 9));
        EXPECT_EQ(e.v[n - 1].y, 1000.0 * double(1 + (n - 1) / 9 % 9));
        EXPECT_EQ(doc.vertices().capacity(), 0u);
    }
}

namespace {

// A plane in metres of the degrees, to see every vertex come where it was read.
bool plainPlane(double B, double L, double H, double& x, double& y, double& z)
{
    x = L * 1000;
    y = B * 1000;
    z = H;
    return true;
}

// Many features around a long line: styled, filled polygons with holes
// before and after it, named points (one at longitude 0), a two-point line.
QByteArray mixedKml(qsizetype longLine)
{
    QByteArray k = "<kml><Document><Style id=\"s\"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle>"
                   "<PolyStyle><color>7f00ff00</color></PolyStyle></Style>";
    const QByteArray polygon = "<Placemark><styleUrl>#s</styleUrl><description>Ao</description><Polygon>"
                               "<outerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,2 1,1</coordinates></LinearRing></outerBoundaryIs>"
                               "<innerBoundaryIs><LinearRing><coordinates>1.2,1.2 1.4,1.2 1.4,1.4 1.2,1.2</coordinates></LinearRing></innerBoundaryIs>"
                               "</Polygon></Placemark>";
    k += polygon;
    k += "<Placemark><name>P1</name><Point><coordinates>3,4,5</coordinates></Point></Placemark>";
    k += "<Placemark><name>P0</name><Point><coordinates>0,4</coordinates></Point></Placemark>";
    k += "<Placemark><name>Tuyen</name><styleUrl>#s</styleUrl><LineString><coordinates>";
    for (qsizetype i = 0; i < longLine; ++i)
        k += QByteArray::number(1 + double(i % 1000) / 1000, 'f', 3) + ',' + QByteArray::number(1 + double(i / 1000) / 1000, 'f', 3)
             + ',' + QByteArray::number(i % 7) + ' ';
    k += "</coordinates></LineString></Placemark>";
    k += "<Placemark><LineString><coordinates>5,5 6,6</coordinates></LineString></Placemark>";
    k += polygon;
    return k + "</Document></kml>";
}

using test_support::heapKb;
using test_support::Heap;

} // namespace

// Drawn from features taken, each let go as it is drawn (a long line's
// points as its vertices are placed), the drawing is the one drawn from
// features kept, by both programs' rules, with and without point marks.
TEST(DrawingKml, FeaturesTakenAreDrawnAsTheKeptOnesAndLetGo)
{
    const QByteArray kml = mixedKml(700'000);  // past the first pages given back
    const QByteArray gpx = "<gpx><wpt lat=\"21\" lon=\"105\"><name>W</name></wpt><trk><name>T</name><trkseg>"
                           "<trkpt lat=\"21\" lon=\"105\"/><trkpt lat=\"21.1\" lon=\"105.1\"/><trkpt lat=\"21.2\" lon=\"105\"/>"
                           "</trkseg></trk></gpx>";
    for (const bool isGpx : {false, true})
        for (const dk::TImportRules& rules : {dk::brelkoImportRules(), dk::vostelImportRules()})
            for (const bool marks : {false, true}) {
                SCOPED_TRACE(testing::Message() << (isGpx ? "GPX" : "KML") << " rules " << int(rules.drawing) << " marks " << marks);
                const auto read = [&] {
                    return isGpx ? datum::exchange::readGpxFeatures(gpx) : datum::exchange::readKmlFeatures(kml);
                };
                dk::TImportOptions o;
                o.pointMarks = marks;
                o.gpxFile = isGpx;
                cad::CadDocument kept, taken;
                kept.FileNew();
                taken.FileNew();
                const std::vector<dk::TLineD> lines = dk::ListLineD(read(), rules, isGpx);
                std::vector<dk::TLineD> toTake = dk::ListLineD(read(), rules, isGpx);
                const int drawn = dk::DrawFeatures(kept, lines, plainPlane, rules, o);
                EXPECT_EQ(dk::DrawFeatures(taken, std::move(toTake), plainPlane, rules, o), drawn);
                EXPECT_TRUE(toTake.empty());
                EXPECT_GT(drawn, isGpx ? 1 : 6);
                ASSERT_EQ(taken.CountEntities(), kept.CountEntities());
                // Entity for entity, every vertex of the long line among them.
                std::vector<const cad::Entity*> a, b;
                kept.forEachEntity([&](const cad::Entity& e) { a.push_back(&e); });
                taken.forEachEntity([&](const cad::Entity& e) { b.push_back(&e); });
                ASSERT_EQ(a.size(), b.size());
                size_t longest = 0;
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i]->type, b[i]->type) << i;
                    EXPECT_EQ(a[i]->layer, b[i]->layer) << i;
                    EXPECT_TRUE(a[i]->v == b[i]->v) << i;
                    longest = std::max(longest, b[i]->v.size());
                }
                EXPECT_EQ(longest, isGpx ? 3u : 700'000u);
                EXPECT_EQ(cad::writeDxf(taken), cad::writeDxf(kept));
            }
}

// A long line read and drawn from its features taken holds its drawn
// vertices and little beside: the read points go page by page as the
// vertices fill, not after the whole line is drawn (that was 24 bytes a
// vertex more at the peak), and a drawn vertex is its position alone. (The
// resident peak this makes, about the drawn vertices, is the bench's figure.)
TEST(DrawingKml, ALongLineDrawnFromItsFeaturesTakenPeaksAtItsDrawnVertices)
{
    const qsizetype n = 2'000'000;
    const QByteArray kml = exchange_test::longKmlLine(n);  // 4 bytes a vertex
    for (const dk::TImportRules& rules : {dk::brelkoImportRules(), dk::vostelImportRules()}) {
        cad::CadDocument doc;
        doc.FileNew();
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        std::vector<dk::TLineD> lines = dk::ListLineD(datum::exchange::readKmlFeatures(kml), rules);
        const long before = heapKb(Heap::Held);
        const std::uint64_t given = datum::exchange::bytesGivenBack();
        EXPECT_EQ(dk::DrawFeatures(doc, std::move(lines), plainPlane, rules, {}), 1);
        const double held = double(heapKb(Heap::Held) - before) * 1024 / double(n);
        const double back = double(datum::exchange::bytesGivenBack() - given) / double(n);
        // the drawn vertices held once the read points are gone: a vertex of
        // no arc and no width is its position alone (it was 48 bytes)
        EXPECT_LT(held, double(sizeof(cad::Vertex)) + 8) << held << " bytes a vertex";
        EXPECT_LT(held, 30);
        // the read points (24 bytes a point) given back as the vertices filled
        EXPECT_GT(back, 20.0) << back << " bytes a vertex given back";
        doc.forEachEntity([](const cad::Entity& e) { EXPECT_FALSE(e.v.hasArcs()); });
    }
}

// A filled polygon drawn from its features taken holds, at its peak, what the
// drawing holds of it, each ring's polyline and hatch boundary, and little
// beside: Brelko's vertex buffer is made at the ring's size and handed to the
// hatch (it grew by doubling and was copied, 196 bytes a vertex), Vostel's
// hole goes into its boundary with no list between.
TEST(DrawingKml, AFilledPolygonDrawnFromItsFeaturesTakenPeaksAtItsRingsAndBoundaries)
{
    const qsizetype n = 1'000'000;
    const auto tuples = [](QByteArray& k, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            k += char('1' + i % 9);
            k += ',';
            k += char('1' + i / 9 % 9);
            k += ' ';
        }
    };
    QByteArray kml = "<kml><Placemark><Style><PolyStyle><color>7f00ff00</color><fill>1</fill></PolyStyle></Style>"
                     "<Polygon><outerBoundaryIs><LinearRing><coordinates>";
    tuples(kml, n);
    kml += "</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>";
    tuples(kml, n / 4);
    kml += "</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark></kml>";
    const double vertices = double(n + n / 4);
    for (const dk::TImportRules& rules : {dk::brelkoImportRules(), dk::vostelImportRules()}) {
        cad::CadDocument doc;
        doc.FileNew();
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = heapKb(Heap::Held);
        const std::uint64_t given = datum::exchange::bytesGivenBack();
        std::vector<dk::TLineD> lines = dk::ListLineD(datum::exchange::readKmlFeatures(kml), rules);
        dk::DrawFeatures(doc, std::move(lines), plainPlane, rules, {});
        // the most the read and the drawing held, less what they gave back of the text and points as they went
        const double bytesAVertex =
            (double(heapKb(Heap::Peak) - before) * 1024 - double(datum::exchange::bytesGivenBack() - given)) / vertices;
        size_t drawn = 0, bounded = 0;
        doc.forEachEntity([&](const cad::Entity& e) {
            drawn += e.v.size();
            if (e.type == cad::EntityType::Hatch && e.extra)
                for (const auto& path : e.extra->paths)
                    bounded += path.size();
        });
        EXPECT_EQ(drawn, size_t(n + n / 4));
        EXPECT_GE(bounded + 2, size_t(n + n / 4));
        EXPECT_LT(bytesAVertex, double(sizeof(cad::Vertex) + sizeof(cad::PolyVertex)) + 40);  // beside: the read points not yet let go
    }
}

namespace {

// A drawing of texts that hold more than one line, or drawing codes, each
// with the lines a reader of the drawing sees in it.
struct LabelCase {
    QString text;
    bool mtext;
    bool tcvn3;      // in the ".VnTime" style
    QStringList lines;
};

std::vector<LabelCase> labelCases()
{
    const auto vn = [](const char* s) { return cad::unicodeToTcvn3(QString::fromUtf8(s)); };
    return {
        {QStringLiteral("M1\\Pdòng hai"), true, false, {"M1", "dòng hai"}},
        {QStringLiteral("{\\fArial|b1|i0;đậm}\\Pdòng {\\H3;hai}"), true, false, {"đậm", "dòng hai"}},
        {QStringLiteral("a\\~b\\Pc"), true, false, {"a b", "c"}},
        {QStringLiteral("trên\\Xdưới"), true, false, {"trên", "dưới"}},
        {QStringLiteral("một^Jhai"), true, false, {"một", "hai"}},
        {vn("Cống") + QStringLiteral("\\P") + vn("bản"), true, true, {"Cống", "bản"}},
        {QStringLiteral("%%UM1%%U"), false, false, {"M1"}},
        {QStringLiteral("45%%d30' %%p0.05 %%c100 100%%%"), false, false, {"45°30' ±0.05 Ø100 100%"}},
    };
}

void drawLabels(cad::CadDocument& doc)
{
    doc.FileNew();
    doc.AddTStyle(QStringLiteral("VN"), QStringLiteral(".VnTime"));
    int k = 0;
    for (const LabelCase& c : labelCases()) {
        const double x = X0 + 10 * k, y = Y0 + 7 * k;
        ++k;
        doc.SetCurTStyleByName(c.tcvn3 ? QStringLiteral("VN") : QStringLiteral("Standard"));
        c.mtext ? doc.AddMText(c.text, x, y, 0, 2) : doc.AddText(c.text, x, y, 0, 2);
    }
}

// The JSON list of texts a Python script prints about a file.
QStringList pythonTexts(const char* script, const QString& path)
{
    const auto r = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList texts;
    for (const QJsonValue v : QJsonDocument::fromJson(r.out.toUtf8()).array())
        texts << v.toString();
    return texts;
}

// The names of a file's features as GDAL reads them, in file order.
QStringList gdalNames(const QString& path)
{
    return pythonTexts(R"(import sys,json
from osgeo import ogr
ds=ogr.Open(sys.argv[1])
out=[]
for i in range(ds.GetLayerCount()):
    for f in ds.GetLayer(i):
        n=f.GetField('Name') if f.GetFieldIndex('Name')>=0 else f.GetField('name')
        if n: out.append(n)
print(json.dumps(out))
)",
                       path);
}

// The lines of the texts of a drawing, each text's lines joined by "|", as
// ezdxf reads the drawing from a file.
QStringList ezdxfTexts(const QString& path)
{
    return pythonTexts(R"(import sys,json,ezdxf
d=ezdxf.readfile(sys.argv[1])
print(json.dumps(sorted('|'.join(e.plain_text().split('\n')) for e in d.modelspace().query('TEXT MTEXT'))))
)",
                       path);
}

std::vector<std::string> utf8(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

// A text of two lines is a label of two lines in both programs' KML and KMZ
// (one line for a receiver's GPX), its drawing codes gone; GDAL reads the
// lines apart, our importer brings them back as texts of two lines, and the
// drawing written again holds them so.
TEST(DrawingKml, TextsOfTwoLinesAreLabelsOfTwoLinesInBothPrograms)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    drawLabels(doc);
    QStringList kmlNames, gpxNames, drawn;
    for (const LabelCase& c : labelCases()) {
        kmlNames << c.lines.join(u'\n');
        gpxNames << c.lines.join(u' ');
        drawn << c.lines.join(u'|');
    }
    std::sort(drawn.begin(), drawn.end());
    for (const bool vostel : {false, true}) {
        for (const int format : {dk::TKmlOptions::KML, dk::TKmlOptions::KMZ, dk::TKmlOptions::GPX}) {
            const QString file = writtenBy(vostel, doc, dir, format);
            const std::string what = file.toStdString();
            EXPECT_EQ(utf8(gdalNames(file)), utf8(format == dk::TKmlOptions::GPX ? gpxNames : kmlNames)) << what;
            if (format == dk::TKmlOptions::GPX)
                continue;
            // Our importer, by each program's rules: texts of the lines read.
            for (const dk::TImportRules& rules : {dk::brelkoImportRules(), dk::vostelImportRules()}) {
                cad::CadDocument back;
                back.FileNew();
                dk::DrawFeatures(back, dk::ListLineD(datum::exchange::LoadFeatures(file), rules), plainPlane, rules, {});
                const QString saved = QFileInfo(file).dir().filePath(QStringLiteral("back.dxf"));
                ASSERT_TRUE(back.FileSaveAs(saved));
                EXPECT_EQ(utf8(ezdxfTexts(saved)), utf8(drawn)) << what;
            }
        }
    }
}

// The label of one text by both rules, for the codes around the line breaks.
TEST(DrawingKml, TextLabelsKeepTheirLinesAndShowTheirSigns)
{
    const auto vn = [](const char* s) { return cad::unicodeToTcvn3(QString::fromUtf8(s)); };
    struct Case { QString text; bool mtext; const char* font; const char* label; };
    const Case cases[] = {
        {QStringLiteral("a\\\\Pb"), true, "Arial", "a\\Pb"},               // an escaped backslash breaks nothing
        {QStringLiteral("\\S1^2;\\Pc"), true, "Arial", "1/2\nc"},          // a stacked fraction keeps its caret
        {QStringLiteral("a^Ib^ c^M"), true, "Arial", "a b^c"},    // caret codes: a tab, a caret, a CR
        {QStringLiteral("a\\P\\P  \\Pb\r\nc"), true, "Arial", "a\nb\nc"},  // empty lines out, CR LF a break
        {QStringLiteral("%%010a%%zz%%"), false, "Arial", "a%%zz%%"},       // no control character; unknown codes stay
        {vn("cống") + QStringLiteral("\\P") + vn("bản"), true, ".VnTime", "Cống\nbản"},
        {vn("cống") + QStringLiteral("\\P") + vn("bản"), true, ".VnTimeH", "CỐNG\nBẢN"},
        {vn("cống") + QStringLiteral("|~`#@$!*\\P") + vn("bản"), true, ".VnTime", "Cống|~`#@$!*\nBản"},
    };
    for (const Case& c : cases) {
        cad::CadDocument doc;
        doc.FileNew();
        doc.AddTStyle(QStringLiteral("S"), QString::fromUtf8(c.font));
        doc.SetCurTStyleByName(QStringLiteral("S"));
        const cad::EntityId id = c.mtext ? doc.AddMText(c.text, 0, 0, 0, 2) : doc.AddText(c.text, 0, 0, 0, 2);
        const cad::Entity& e = *doc.entity(id);
        const QString want = QString::fromUtf8(c.label);
        EXPECT_EQ(dk::DrawingTextLabel(doc, e, dk::TKmlRules::Texts::AsDrawn, {}, u'\n').toStdString(), want.toStdString())
            << c.text.toStdString();
        EXPECT_EQ(dk::DrawingTextLabel(doc, e, dk::TKmlRules::Texts::AsDrawn, {}, u' ').toStdString(),
                  QString(want).replace(u'\n', u' ').toStdString());
        if (!QByteArrayView(c.font).startsWith(".Vn")) {
            EXPECT_EQ(dk::DrawingTextLabel(doc, e, dk::TKmlRules::Texts::Cleaned, {}, u'\n').toStdString(), want.toStdString())
                << c.text.toStdString();
        }
    }
}
