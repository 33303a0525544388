// The drawing written for Google Earth and GPS receivers: what each entity
// becomes, in which style, where; read back by our codec, by Python's XML
// parser and by GDAL, and the points brought back to the drawing's plane.

#include "companion/cad_to_kml.h"
#include "companion/geodesy.h"

#include "datum/exchange/exchange.h"
#include "platform/archive/archive.h"
#include "platform/cad/block_walk.h"
#include "platform/cad/document.h"
#include "platform/cad/palette.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

namespace cad = platform::cad;
namespace ex = datum::exchange;
constexpr double kDeg = M_PI / 180.0;
// The drawing and the geodesy name their axes the other way round: a drawing's x is the geodesy's
// Y, and its y the geodesy's X. The checks below therefore compare Y with X0 and X with Y0.
constexpr double X0 = 500000, Y0 = 2300000;  // drawing x east, y north (VN2000, 105°)

QString python(const QString& script, const QStringList& args = {})
{
    // With -c, what follows the script becomes sys.argv[1] onwards. A script that raises an
    // exception ends with a non-zero code, which fails the test and shows Python's own message.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args,
                                        {}, std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    return QString::fromUtf8(r.standardOutput).trimmed();
}

// A drawing made by ezdxf: what a surveyor's CAD program writes.
QString ezdxfDrawing(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("plan.dxf"));
    // The off layer, the frozen layer and the "&" in a layer name test the filters; the .VnTime
    // text is stored in a legacy font encoding. The solid's corners are given in DXF order, where
    // the last two are crossed. Inside the block the line sits on layer 0 and both it and the
    // hatch have colour 0, so layer and colour have to come from the reference, which is on ROAD,
    // coloured 6 and turned by 90°.
    python(QStringLiteral(R"(import ezdxf,sys
X0,Y0=500000,2300000
d=ezdxf.new('R2000')
d.layers.add('ROAD',color=1)
d.layers.add('OFF',color=3).off()
d.layers.add('ICE',color=4).freeze()
d.styles.add('VN',font='.VnTime')
m=d.modelspace()
m.add_line((X0,Y0,0),(X0+100,Y0+50,0),dxfattribs={'layer':'ROAD'})
m.add_lwpolyline([(X0,Y0),(X0+10,Y0),(X0+10,Y0+10)],close=True,dxfattribs={'layer':'A&B','color':2})
m.add_circle((X0+50,Y0+50),5,dxfattribs={'color':5})
m.add_solid([(X0,Y0),(X0+1,Y0),(X0,Y0+1),(X0+1,Y0+1)],dxfattribs={'color':3})
m.add_3dface([(X0,Y0,1),(X0+2,Y0,1),(X0+2,Y0+2,1),(X0,Y0+2,1)])
m.add_text('X: 2345678.12',dxfattribs={'insert':(X0+20,Y0+20)})
m.add_text('sè liÖu',dxfattribs={'style':'VN','insert':(X0+30,Y0+30)})
m.add_text('a<b>&c',dxfattribs={'insert':(X0+31,Y0+31)})
m.add_point((X0+40,Y0+40))
m.add_line((X0,Y0),(X0+1,Y0+1),dxfattribs={'layer':'OFF'})
m.add_line((X0,Y0),(X0+1,Y0+1),dxfattribs={'layer':'ICE'})
b=d.blocks.new('MOC')
h=b.add_hatch(color=0)
h.paths.add_polyline_path([(0,0),(4,0),(4,4),(0,4)],is_closed=True)
b.add_line((0,0),(10,0),dxfattribs={'layer':'0','color':0})
b.add_attdef('ELT',(0,0))
b.add_attdef('ELP',(1,0))
r=m.add_blockref('MOC',(X0+200,Y0+300),dxfattribs={'layer':'ROAD','color':6,'rotation':90})
r.add_attrib('ELT','12',(X0+200,Y0+300))
r.add_attrib('ELP','.35',(X0+201,Y0+300))
d.saveas(sys.argv[1])
)"),
           {path});
    return path;
}

// Holds what several runs of one test share: the geodesy, the options and the stop flag. A test
// changes options between runs, and go() builds a fresh host from them each time.
struct KmlRun {
    // VN2000 with the 105° meridian and scale 0.9999. The constructor takes the meridian in
    // radians, while the conversions take and return degrees.
    companion::TCompanionGeodesy geo{companion::kKmlVN2000, 105 * kDeg, 0.9999};
    companion::TKmlRunOptions o;
    bool stop = false;
    companion::TKmlRunResult go(const cad::CadDocument& doc, const QString& drawing)
    {
        companion::TKmlRunHost h;
        // The geodesy also returns a converted height, which is dropped here, so the writer gets
        // only latitude and longitude through this function.
        h.toWgs84 = [this](double X, double Y, double H, double& B, double& L) {
            double H1;
            return geo.XYtoBLWGS84(X, Y, H, B, L, H1);
        };
        // Reads the flag when it is called, so a test can set stop on the same object and have the
        // next run break off.
        h.stopRequested = [this] { return stop; };
        // A fixed clock keeps the written text the same from run to run, so a file can be compared
        // as a whole.
        o.clock = QDateTime(QDate(2026, 12, 17), QTime(23, 59, 58), Qt::UTC);
        return companion::TCADToKML(doc, o, h).run(drawing);
    }
};

// A file that cannot be opened reads as empty text and raises no failure here, so the checks that
// look for a text are the ones that notice it.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(CadToKmlRules, ColoursOpacitiesLabelsAndAttributePairs)
{
    // The text is eight hexadecimal digits with the opacity first and then blue, green and red: 70
    // is 46 in hexadecimal, followed by the colour as given.
    EXPECT_EQ(companion::KmlColor(0x808080, 70), QStringLiteral("46808080"));
    EXPECT_EQ(companion::KmlColor(0x0000FF, 255), QStringLiteral("ff0000ff"));
    // Short values are padded with zeros, for both the opacity and the colour, since a reader
    // takes the digits by position.
    EXPECT_EQ(companion::KmlColor(0x12, 0), QStringLiteral("00000012"));
    // Index 1 is red. With blue in the high byte that is 0x0000FF, not 0xFF0000.
    EXPECT_EQ(companion::aciToBgr(1), 0x0000FFu);
    EXPECT_EQ(companion::alphaOfPercent(50), 128);
    // 50 and 70 percent of 255 are 127.5 and 178.5, and each goes to its even neighbour, 128 and
    // 178. Rounding halves upwards would give 179 here, and cutting them off would give 127 above.
    EXPECT_EQ(companion::alphaOfPercent(70), 178);
    EXPECT_EQ(companion::alphaOfPercent(100), 255);
    // A label counts only as X or Y, a colon or equals sign, and a number reaching to the end. A
    // stray letter after the number, or no separator, makes it ordinary text, shown by a null
    // character.
    struct { const char* text; char letter; } labels[] = {
        {"X: 2345678.12", 'X'}, {"Y=567890.1", 'Y'}, {"N 12", 0}, {"X: 12.3a", 0}, {"Xa12345", 0}};
    for (const auto& c : labels)
        EXPECT_EQ(companion::coordinateLabel(QString::fromUtf8(c.text)), c.letter ? QChar(c.letter) : QChar()) << c.text;
    // The tags choose the joining rule and their case does not matter. ELT and ELP form a decimal
    // with one point whether or not the second part brings its own; the STAMAN and LEFT pairs are
    // joined with "+". Tags from two different pairs give an empty text, so nothing is joined.
    struct { const char *t1, *v1, *t2, *v2, *joined; } pairs[] = {
        {"ELT", "12", "ELP", ".35", "12.35"}, {"elt", "12", "ELP", "35", "12.35"},
        {"STAMAN", "Km1", "STAPRE", "200", "Km1+200"}, {"LEFT", "a", "RIGHT", "b", "a+b"},
        {"RELEV", "5", "LELEV", ".25", "525"}, {"RELEV", "5", "LELEV", ".", "5."}, {"ELT", "1", "LELEV", "2", ""}};
    for (const auto& p : pairs)
        EXPECT_EQ(companion::joinAttributePair(p.t1, p.v1, p.t2, p.v2), QString::fromUtf8(p.joined)) << p.t1 << p.t2;
    // Only the last extension is replaced, so a dot inside the drawing's name stays.
    EXPECT_EQ(companion::kmlOutputPath(QStringLiteral("/d/plan.v2.dxf"), companion::TKmlRunOptions::KMZ),
              QStringLiteral("/d/plan.v2.kmz"));
}

TEST(BlockWalk, ReferencesPlaceTheirEntitiesWithLayerZeroAndByBlockColour)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    ASSERT_TRUE(doc.FileOpen(ezdxfDrawing(dir.path())));
    int lines = 0;
    // The walker hands over entities already placed in the drawing, with the layer and colour they
    // end up with. Depth 1 means inside one block reference, which separates the block's line from
    // those drawn directly in the model space.
    cad::forEachWorldEntity(doc, [&](const cad::Entity& e, int layer, int color, const cad::WalkPlace& place) {
        if (place.depth == 1 && e.type == cad::EntityType::Line) {
            ++lines;
            // (0,0)-(10,0) turned 90° about the insert point
            EXPECT_NEAR(e.v[0].x, X0 + 200, 1e-9);
            EXPECT_NEAR(e.v[1].x, X0 + 200, 1e-9);
            EXPECT_NEAR(e.v[1].y, Y0 + 310, 1e-9);
            EXPECT_EQ(doc.LayerGetName(layer), QStringLiteral("ROAD"));
            EXPECT_EQ(color, 6);
        }
        if (place.depth == 1 && e.type == cad::EntityType::Hatch) {
            ASSERT_TRUE(e.extra && !e.extra->paths.empty());
            // The hatch corner (4, 0), turned by 90°, becomes (0, 4), which lies 4 above the
            // insert point at Y0 + 300.
            EXPECT_NEAR(e.extra->paths[0][1].y, Y0 + 304, 1e-9);
            EXPECT_EQ(color, 6);
        }
    });
    // The checks above run only if a line is met, so the count proves that they ran, and that the
    // block was visited once.
    EXPECT_EQ(lines, 1);
}

TEST(CadToKml, EveryEntityInItsStyleWherePeersReadIt)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    const QString dxf = ezdxfDrawing(dir.path());
    ASSERT_TRUE(doc.FileOpen(dxf));
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::KML;
    // Makes the writer leave out what the drawing does not show: the lines on OFF and ICE.
    run.o.visibleOnly = true;
    run.o.altitudeMode = 4;
    const companion::TKmlRunResult r = run.go(doc, dxf);
    // The file is placed beside the drawing under the same base name.
    EXPECT_EQ(r.path, dir.filePath(QStringLiteral("plan.kml")));
    const QString kml = readText(r.path);
    // the layer of a hidden or frozen layer is left out, an ampersand in a layer name becomes "+"
    EXPECT_FALSE(kml.contains(QStringLiteral("<description>OFF</description>")));
    EXPECT_FALSE(kml.contains(QStringLiteral("<description>ICE</description>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<description>A+B</description>")));
    // the legacy font text in Vietnamese, the markup signs cleaned, the attribute pair joined
    EXPECT_TRUE(kml.contains(QStringLiteral("<name>Số liệu</name>")));
    // The text was "a<b>&c": the angle brackets are dropped and the ampersand turns into "+", as
    // in layer names, so no escaping is needed.
    EXPECT_TRUE(kml.contains(QStringLiteral("<name>ab+c</name>")));
    // The reference carries ELT "12" and ELP ".35" as two separate attributes; one label comes out
    // for both.
    EXPECT_TRUE(kml.contains(QStringLiteral("<name>12.35</name>")));
    // zero heights: no altitude line even with "Tuyệt đối"; the 3D face at 1 m has one
    EXPECT_EQ(kml.count(QStringLiteral("<altitudeMode>absolute</altitudeMode>")), 2);  // the face and the hatch
    EXPECT_TRUE(kml.contains(QStringLiteral(",1.000 ")));  // heights to the millimetre
    // the solid a filled polygon, the circle a closed line string with a polygon style
    EXPECT_TRUE(kml.contains(QStringLiteral("<PolyStyle>\r\n\t\t   <color>ff00ff00</color>")));
    EXPECT_EQ(kml.count(QStringLiteral("<Polygon>")), 2);  // the solid and the hatch
    // Polygon and line styles are numbered separately, each from 000.
    EXPECT_TRUE(kml.contains(QStringLiteral("<Style id=\"Polygon_000\">")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<Style id=\"Polyline_000\">")));

    // the codec reads every placemark back; the points return to the drawing within 1 mm
    const ex::TExchangeRead back = ex::LoadfileKML(r.path);
    EXPECT_TRUE(back.problems.isEmpty()) << back.problems.join(u'\n').toStdString();
    // Brings a placemark's latitude and longitude back to the geodesy's plane. The height does not
    // matter for these checks, so 0 goes in and the returned one is dropped.
    const auto toPlane = [&](double B, double L, double& X, double& Y) {
        double H1;
        return run.geo.BLWGS84toXY(B, L, 0, X, Y, H1);
    };
    bool sawLine = false, sawCircle = false, sawClosed = false, sawLabel = false, sawHatch = false;
    // The placemarks are recognised by what they carry, not by their position in the file: the
    // layer in the description, the kind and the number of points. Each match sets a flag, because
    // a placemark that was never written would otherwise skip its checks unnoticed.
    for (const ex::TLine1& g : back.ListLine1) {
        double X, Y;
        if (g.description == QLatin1String("ROAD") && g.kind == ex::TGroupKind::Line && g.B.size() == 2 &&
            toPlane(g.B[1], g.L[1], X, Y) && std::fabs(Y - (X0 + 100)) < 1e-3 && std::fabs(X - (Y0 + 50)) < 1e-3)
            sawLine = true;
        // The only ring on ROAD is the block's hatch. Its second corner must lie where the turned
        // reference puts it, which shows that the block was placed before the conversion.
        if (g.description == QLatin1String("ROAD") && g.kind == ex::TGroupKind::Ring) {
            sawHatch = true;  // the hatch of the block, at the reference
            ASSERT_TRUE(toPlane(g.B[1], g.L[1], X, Y));
            EXPECT_NEAR(Y, X0 + 200, 1e-3);
            EXPECT_NEAR(X, Y0 + 304, 1e-3);
        }
        // The circle is cut into 48 chords; the 49th point repeats the first. The two must be
        // equal to the last digit, as a gap would leave the outline open.
        if (g.kind == ex::TGroupKind::Line && g.B.size() == 49) {
            sawCircle = true;
            EXPECT_EQ(g.B.front(), g.B.back());
        }
        // The polyline has three corners and is closed, so the first is written again as a fourth
        // point.
        if (g.description == QLatin1String("A+B")) {
            sawClosed = true;
            ASSERT_EQ(g.B.size(), 4u);
            EXPECT_EQ(g.L.front(), g.L.back());
        }
        // In KML an "X:" label is written 2 units north of its insertion point, so it comes back
        // at Y0 + 22 instead of Y0 + 20.
        if (g.Ten == QLatin1String("X: 2345678.12")) {
            sawLabel = true;  // 2 units north of its point
            ASSERT_TRUE(toPlane(g.B[0], g.L[0], X, Y));
            EXPECT_NEAR(X, Y0 + 22, 1e-3);
        }
    }
    EXPECT_TRUE(sawLine && sawCircle && sawClosed && sawLabel && sawHatch);

    // Python's XML parser and GDAL read the document
    EXPECT_EQ(python(QStringLiteral("import sys,xml.dom.minidom as m\nd=m.parse(sys.argv[1])\n"
                                    "print(len(d.getElementsByTagName('Placemark'))>10)"),
                     {r.path}),
              QStringLiteral("True"));
    const auto ogr = platform::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), r.path},
                                          {}, std::chrono::seconds(60));
    // With an exit code of -1 the GDAL check is passed over, so a machine without ogrinfo can
    // still run the rest of the test.
    if (ogr.exitCode != -1) {
        EXPECT_EQ(ogr.exitCode, 0) << ogr.standardError.toStdString();
        EXPECT_TRUE(ogr.standardOutput.contains("Feature Count")) << ogr.standardOutput.toStdString();
    }
}

TEST(CadToKml, StyleNumbersViewAndEmptyDrawings)
{
    QTemporaryDir dir;
    // No such drawing is ever written; the path only tells the writer where to put its output and
    // what to call it.
    const QString dxf = dir.filePath(QStringLiteral("empty.dxf"));
    cad::CadDocument doc;
    doc.FileNew();
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::KML;
    const QString path = run.go(doc, dxf).path;
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Looks at the raw bytes, since decoding to text could hide whether the byte-order mark is
    // there.
    EXPECT_TRUE(raw.readAll().startsWith("\xEF\xBB\xBF<?xml"));
    const QString kml = readText(path);
    // Even a drawing without entities gets one style of each kind.
    EXPECT_TRUE(kml.contains(QStringLiteral("<Style id=\"Polyline_000\">")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<Style id=\"Polygon_000\">")));
    // With nothing to look at, the view falls back to 105° east and 16° north from a range of
    // 500000. Once there are entities the range is another one, as checked further down.
    EXPECT_TRUE(kml.contains(QStringLiteral("<longitude>105</longitude>\r\n\t\t<latitude>16</latitude>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<range>500000</range>")));
    EXPECT_TRUE(kml.endsWith(QStringLiteral("</Document>\r\n</kml>\r\n")));

    // 120 colours: the 11th line style is Polyline_010, the 101st Polyline_100;
    // a one-point line writes nothing
    for (int c = 1; c <= 120; ++c) {
        // Each line has a colour of its own, so no style can be shared and the numbering has to
        // run past 100.
        doc.SetCurColor(c);
        doc.AddLine(X0 + c, Y0, 0, X0 + c, Y0 + 10, 0);
    }
    doc.ClearVertices();
    doc.AddVertex(X0, Y0);
    doc.AddPolyline(0, false);
    const QString many = readText(run.go(doc, dxf).path);
    EXPECT_TRUE(many.contains(QStringLiteral("<Style id=\"Polyline_010\">")));
    EXPECT_TRUE(many.contains(QStringLiteral("<Style id=\"Polyline_100\">")));
    // The number is padded to three digits as a whole. A fixed "00" put before it would give 0010
    // for the 11th style.
    EXPECT_FALSE(many.contains(QStringLiteral("Polyline_0010")));
    // Exactly one placemark for each of the 120 lines; the single-vertex polyline added none.
    EXPECT_EQ(many.count(QStringLiteral("<Placemark>")), 120);
    EXPECT_FALSE(many.contains(QStringLiteral("<range>500000</range>")));

    // a hatch of a drawing in local coordinates keeps its points at easting 0
    cad::CadDocument local;
    local.FileNew();
    local.ClearVertices();
    // Two of the corners have x = 0. That is a real position in local coordinates and must not be
    // taken for a missing one, or the ring would lose those points.
    for (const auto& [x, y] : {std::pair{0.0, Y0}, {4.0, Y0}, {4.0, Y0 + 4}, {0.0, Y0 + 4}})
        local.AddVertex(x, y);
    // Turns the vertices collected so far into a boundary, which AddHatch then uses, so the three
    // steps have to come in this order.
    local.AddHatchPath();
    local.AddHatch(QString(), QStringLiteral("SOLID"), 1, 0);
    const ex::TExchangeRead rings = ex::LoadfileKML(run.go(local, dir.filePath(QStringLiteral("local.dxf"))).path);
    ASSERT_EQ(rings.ListLine1.size(), 1u);
    // Four corners and the first one repeated to close the ring.
    EXPECT_EQ(rings.ListLine1[0].B.size(), 5u);

    // a stop leaves the earlier file as it was
    run.stop = true;
    // The run is left by an exception, so no result with a path comes back from a stopped run.
    EXPECT_THROW(run.go(doc, dxf), platform::Abort);
    // The text is still that of the 120 lines, so a stopped run neither shortens nor empties the
    // file already there.
    EXPECT_EQ(readText(dir.filePath(QStringLiteral("empty.kml"))), many);
}

TEST(CadToKml, KmzCarriesTheDocumentAndItsImagesAtItsRoot)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("site.dxf"));
    QFile png(dir.filePath(QStringLiteral("photo.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // Only a PNG signature followed by filler: the image is carried along as bytes and need not be
    // decodable.
    png.write("\x89PNG\r\n\x1a\nfake");
    png.close();
    cad::CadDocument doc;
    doc.FileNew();
    // Builds the entity by hand, with its file name and size. The 640 set here turns up again as
    // maxLodPixels in the written overlay.
    const auto image = [&](const QString& name) {
        cad::Entity e;
        e.type = cad::EntityType::Image;
        e.v.push_back({X0, Y0, 0});
        e.ext().name = name;
        e.ext().param0 = 640;
        e.ext().param1 = 480;
        e.ext().ux = 0.1;
        e.ext().vy = 0.1;
        doc.addEntity(e);
    };
    // Drawings store paths with backslashes; ".\" is resolved against the drawing's folder, where
    // photo.png lies.
    image(QStringLiteral(".\\photo.png"));
    // This image has no file made for it. It is left out of both the archive and the document, so
    // no link leads nowhere, and it does not count in r.images.
    image(QStringLiteral("..\\x.png"));
    doc.AddLine(X0, Y0, 0, X0 + 5, Y0 + 5, 0);
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::KMZ;
    const companion::TKmlRunResult r = run.go(doc, dxf);
    EXPECT_EQ(r.images, 1);
    platform::ZipArchive zip(r.path);
    const auto member = zip.readMember(QStringLiteral("site.kml"));
    ASSERT_TRUE(member.has_value());
    EXPECT_TRUE(zip.readMember(QStringLiteral("photo.png")).has_value());
    const QString kml = QString::fromUtf8(*member);
    // The link has no folder because the image lies at the archive's root beside site.kml.
    EXPECT_TRUE(kml.contains(QStringLiteral("<href>photo.png</href>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<maxLodPixels>640</maxLodPixels>")));
    EXPECT_FALSE(kml.contains(QStringLiteral("x.png")));
    // The document and the images exist only inside the archive; neither a loose site.kml nor an
    // "Images" folder remains beside it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("site.kml"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Images"))));
    // a plain KML refers to its copy in "Images"
    run.o.output = companion::TKmlRunOptions::KML;
    const QString plain = readText(run.go(doc, dxf).path);
    EXPECT_TRUE(plain.contains(QStringLiteral("<href>Images/photo.png</href>")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Images/photo.png"))));
}

TEST(CadToGpx, WaypointsAndTracksAsReceiversReadThem)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("gps.dxf"));
    cad::CadDocument doc;
    doc.FileNew();
    doc.AddPoint(X0, Y0, 0);
    doc.AddText(QStringLiteral("12.35"), X0 + 10, Y0 + 10, 0, 2);
    doc.AddText(QStringLiteral("A&B"), X0 + 11, Y0 + 10, 0, 2);
    doc.AddText(QStringLiteral("X: 2345678.12"), X0 + 13, Y0 + 10, 0, 2);
    doc.SetCurColor(2);
    doc.AddLine(X0, Y0, 0, X0 + 100, Y0 + 100, 0);
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::GPX;
    const companion::TKmlRunResult r = run.go(doc, dxf);
    const QString gpx = readText(r.path);
    // A point has no text of its own, so it is given a running number of three digits as its name.
    EXPECT_TRUE(gpx.contains(QStringLiteral("<name>001</name>")));
    // texts at height 0: no elevation, whatever their words read as
    EXPECT_EQ(gpx.count(QStringLiteral("<ele>")), 0);
    EXPECT_TRUE(gpx.contains(QStringLiteral("<name>A+B</name>")));
    // The line was drawn in colour 2. GPX carries tracks' colours by name, not as numbers.
    EXPECT_TRUE(gpx.contains(QStringLiteral("<gpxx:DisplayColor>Yellow</gpxx:DisplayColor>")));
    // no waypoint gets a time the drawing does not hold
    EXPECT_EQ(gpx.count(QStringLiteral("<time>")), gpx.count(QStringLiteral("<metadata>")));
    // no label shift in GPX
    const ex::TExchangeRead back = ex::LoadfileGPX(r.path);
    bool sawLabel = false;
    for (const ex::TLine1& g : back.ListLine1)
        if (g.Ten == QLatin1String("X: 2345678.12")) {
            double X, Y, H1;
            ASSERT_TRUE(run.geo.BLWGS84toXY(g.B[0], g.L[0], 0, X, Y, H1));
            // The label comes back at its own insertion point, Y0 + 10, whereas KML would have
            // moved it 2 units. A receiver navigates to a waypoint, so a shift would be a wrong
            // position.
            EXPECT_NEAR(X, Y0 + 10, 1e-3);
            EXPECT_NEAR(Y, X0 + 13, 1e-3);
            sawLabel = true;
        }
    EXPECT_TRUE(sawLabel);
    const auto ogr = platform::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), r.path},
                                          {}, std::chrono::seconds(60));
    if (ogr.exitCode != -1) {
        EXPECT_EQ(ogr.exitCode, 0) << ogr.standardError.toStdString();
        // Four waypoints: the point and the three texts. The line is a track and is counted in
        // another layer.
        EXPECT_TRUE(ogr.standardOutput.contains("Feature Count: 4")) << ogr.standardOutput.toStdString();
    }
}

} // namespace

// --- drawn back into a drawing ---------------------------------------------------

#include "companion/kml_import.h"

namespace {

// The returned function keeps a reference to geo, so geo must live at least as long as the
// function is used. X comes back as the northing and Y as the easting, and the drawing code swaps
// them.
companion::Wgs84ToPlane planeOf(companion::TCompanionGeodesy& geo)
{
    return [&geo](double B, double L, double H, double& X, double& Y, double& H1) {
        return geo.BLWGS84toXY(B, L, H, X, Y, H1);
    };
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An assertion in a helper leaves only the helper: the failure is recorded, but the calling
    // test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(KmlImport, WrittenThenDrawnBackGivesTheDrawingsPoints)
{
    QTemporaryDir dir;
    cad::CadDocument doc;
    const QString dxf = ezdxfDrawing(dir.path());
    ASSERT_TRUE(doc.FileOpen(dxf));
    KmlRun run;
    // Both packagings must give back the same drawing, so the whole check runs for each with a
    // fresh target document.
    for (const int output : {companion::TKmlRunOptions::KMZ, companion::TKmlRunOptions::KML}) {
        run.o.output = output;
        const QString written = run.go(doc, dxf).path;
        const companion::TReadObjects read = companion::LoadImportFile(written);
        EXPECT_FALSE(read.gpx);
        cad::CadDocument back;
        back.FileNew();
        companion::TDrawOptions d;
        d.markPoints = true;
        EXPECT_GT(companion::DrawCAD(back, read, planeOf(run.geo), d), 10);
        bool line = false, text = false, point = false;
        back.forEachEntity([&](const cad::Entity& e) {
            // Both ends are compared, so a line that is shifted, turned round or cut short does
            // not pass.
            if (e.type == cad::EntityType::Line && back.LayerGetName(e.layer) == QLatin1String("ROAD") &&
                std::fabs(e.v[1].x - (X0 + 100)) < 1e-3 && std::fabs(e.v[1].y - (Y0 + 50)) < 1e-3 &&
                std::fabs(e.v[0].x - X0) < 1e-3 && std::fabs(e.v[0].y - Y0) < 1e-3)
                line = true;
            if (e.type == cad::EntityType::Text && e.shape().text == QStringLiteral("Số liệu")) {
                text = true;
                EXPECT_NEAR(e.v[0].x, X0 + 30, 1e-3);
                EXPECT_NEAR(e.v[0].y, Y0 + 30, 1e-3);
            }
            // The original has its point at X0 + 40. One at X0 + 30 can only come from markPoints,
            // which sets a point where the text "Số liệu" stands.
            if (e.type == cad::EntityType::Point && std::fabs(e.v[0].x - (X0 + 30)) < 1e-3)
                point = true;
        });
        EXPECT_TRUE(line && text && point) << output;
        // The layer was "A&B" before writing. The replacement is not undone, so it comes back as
        // "A+B".
        EXPECT_GE(back.layerIndex(QStringLiteral("A+B")), 0);
        // the colours come back: the red ROAD line, the blue circle, the yellow outline
        std::set<std::pair<QString, int>> colours;
        back.forEachEntity([&](const cad::Entity& e) {
            if (e.type == cad::EntityType::Line || e.type == cad::EntityType::Polyline)
                colours.insert({back.LayerGetName(e.layer), e.color});
        });
        // What was on layer 0 may come back as "Layer0", so both names are accepted for it.
        // Colours are compared as palette indices.
        for (const auto& [layer, colour] : {std::pair{QStringLiteral("ROAD"), 1}, {QStringLiteral("0"), 5}, {QStringLiteral("A+B"), 2}}) {
            const bool found = std::any_of(colours.begin(), colours.end(), [&](const auto& c) {
                return c.second == colour && (c.first == layer || (layer == QLatin1String("0") && c.first == QLatin1String("Layer0")));
            });
            EXPECT_TRUE(found) << layer.toStdString() << " " << colour << " output " << output;
        }
        // ezdxf reads the drawing back and finds nothing to mend
        const QString saved = dir.filePath(QStringLiteral("back.dxf"));
        ASSERT_TRUE(back.FileSaveAs(saved));
        // ezdxf's audit lists structural errors in a DXF file. The second value makes sure that
        // polylines were really saved, as an empty file would pass the audit too.
        EXPECT_EQ(python(QStringLiteral("import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\na=d.audit()\n"
                                        "print(len(a.errors), len(d.modelspace().query('LWPOLYLINE POLYLINE')) > 0)"),
                         {saved}),
                  QStringLiteral("0 True"));
    }
}

TEST(KmlImport, WaypointsRoutesTracksAndLayersOfOtherWriters)
{
    QTemporaryDir dir;
    companion::TCompanionGeodesy geo{companion::kKmlVN2000, 105 * kDeg, 0.9999};
    // Field data as another program might write it: waypoints labelled like coordinates, one with
    // an elevation and one without a name, then a route of two points and a coloured track.
    QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                     "<wpt lat=\"21.0\" lon=\"105.1\"><ele>3.5</ele><name>Y: 2345678.12</name></wpt>\n"
                     "<wpt lat=\"21.0\" lon=\"105.2\"><name>X: 567890.12</name></wpt>\n"
                     "<wpt lat=\"21.0\" lon=\"105.3\"></wpt>\n"
                     "<rte><name>R</name><rtept lat=\"21.0\" lon=\"105.0\"/><rtept lat=\"21.1\" lon=\"105.0\"/></rte>\n"
                     "<trk><name>T</name><extensions><gpxx:TrackExtension xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">"
                     "<gpxx:DisplayColor>DarkBlue</gpxx:DisplayColor></gpxx:TrackExtension></extensions><trkseg>\n";
    // A thousand points, to show that a long track stays one polyline and loses none of them.
    for (int k = 0; k < 1000; ++k)
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"105.0\"/>\n").arg(20 + k * 1e-4, 0, 'f', 6).toLatin1();
    gpx += "</trkseg></trk>\n</gpx>\n";
    // The extension is in capitals on purpose; the kind of file must be recognised all the same.
    const QString path = dir.filePath(QStringLiteral("field.GPX"));
    writeFile(path, gpx);
    const companion::TReadObjects read = companion::LoadImportFile(path);
    EXPECT_TRUE(read.gpx);
    cad::CadDocument doc;
    doc.FileNew();
    companion::TDrawOptions d;
    d.textHeight = 2;
    // Two texts, the route and the track. The waypoint without a name is not counted.
    EXPECT_EQ(companion::DrawCAD(doc, read, planeOf(geo), d), 4);
    // Gives the expected place in the drawing, with the geodesy's northing and easting swapped
    // into y and x.
    const auto at = [&](double B, double L, double H, double& x, double& y) {
        double X, Y, H1;
        geo.BLWGS84toXY(B, L, H, X, Y, H1);
        x = Y;
        y = X;
    };
    int polylines = 0, lines = 0, texts = 0;
    doc.forEachEntity([&](const cad::Entity& e) {
        const QString layer = doc.LayerGetName(e.layer);
        double x, y;
        if (e.type == cad::EntityType::Text) {
            ++texts;
            EXPECT_EQ(layer, QStringLiteral("Text"));
            const bool east = e.shape().text.startsWith(u'Y');
            at(21.0, east ? 105.1 : 105.2, east ? 3.5 : 0, x, y);
            // A "Y:" label is drawn 3 below its point and an "X:" label 1 above it, with a text
            // height of 2. A pair belonging to one point thus stands in two rows and does not
            // overlap.
            EXPECT_NEAR(e.v[0].y, east ? y - 3 : y + 1, 1e-6) << e.shape().text.toStdString();
            EXPECT_NEAR(e.v[0].z, east ? 3.5 : 0, 1e-9);
        }
        // Two points make a plain line, more make a polyline, which is why the route and the track
        // arrive as different entity types.
        if (e.type == cad::EntityType::Line) {
            ++lines;
            EXPECT_EQ(layer, QStringLiteral("Route"));
        }
        if (e.type == cad::EntityType::Polyline) {
            ++polylines;
            EXPECT_EQ(layer, QStringLiteral("Track"));
            // 0x00008B is the RGB value of DarkBlue. The drawing takes the palette index nearest
            // to it.
            EXPECT_EQ(e.color, cad::nearestAci(0x00008B));
            EXPECT_EQ(e.v.size(), 1000u);
            // The track is a 3D polyline even though its points carry no elevation.
            EXPECT_TRUE(e.is3d);
        }
    });
    EXPECT_EQ(texts, 2);  // the nameless waypoint draws nothing
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(polylines, 1);

    // a KML whose description is "0" lands on Layer0, a longer one on its first word
    const QString kml = dir.filePath(QStringLiteral("b.kml"));
    // The three placemarks differ in their description: "0", a phrase, and none at all. Each must
    // end on a layer with a usable name.
    writeFile(kml, "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                   "<Placemark><name>M1</name><description>0</description><Point><coordinates>105.1,21,0</coordinates></Point></Placemark>"
                   "<Placemark><description>Đường 2 làn</description><LineString><coordinates>105.1,21 105.2,21 105.3,21.1</coordinates></LineString></Placemark>"
                   "<Placemark><LineString><coordinates>105.1,21 105.2,21</coordinates></LineString></Placemark>"
                   "</Document></kml>");
    cad::CadDocument k;
    k.FileNew();
    EXPECT_EQ(companion::DrawCAD(k, companion::LoadImportFile(kml), planeOf(geo), d), 3);
    EXPECT_GE(k.layerIndex(QStringLiteral("Layer0")), 0);
    EXPECT_GE(k.layerIndex(QStringLiteral("Đường")), 0);
    // Without a description the layer is named after the kind of object and its colour value, 0
    // when no colour is given.
    EXPECT_GE(k.layerIndex(QStringLiteral("Line0")), 0);
    // a stop ends the drawing with its own words; HN72 without its table refuses
    d.stopRequested = [] { return true; };
    // The exception is caught by hand and not with EXPECT_THROW because its message is what the
    // user reads and has to be compared. ADD_FAILURE reports a call that returns normally.
    try {
        companion::DrawCAD(k, companion::LoadImportFile(kml), planeOf(geo), d);
        ADD_FAILURE();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(QString::fromUtf8(f.what()), QStringLiteral("Dừng vẽ giữa chừng"));
    }
    // Line weights are in hundredths of a millimetre and only certain steps exist: 0.26 mm goes to
    // 25. A width of 0 gives -3, the DXF value for the default weight.
    EXPECT_EQ(companion::nearestLineweight(0.26), 25);
    EXPECT_EQ(companion::nearestLineweight(0), -3);
}

TEST(KmlImport, StylesGiveColoursWidthsAndHatchesWithHoles)
{
    QTemporaryDir dir;
    // An outer ring of five positions and a triangular hole of four, each repeating its first
    // point at the end as KML requires.
    const QString ring = QStringLiteral("<outerBoundaryIs><LinearRing><coordinates>105,21,0 105.01,21,0 105.01,21.01,0 105,21.01,0 105,21,0"
                                        "</coordinates></LinearRing></outerBoundaryIs>"
                                        "<innerBoundaryIs><LinearRing><coordinates>105.002,21.002,0 105.004,21.002,0 105.004,21.004,0 "
                                        "105.002,21.002,0</coordinates></LinearRing></innerBoundaryIs>");
    const QString kml = dir.filePath(QStringLiteral("styled.kml"));
    // KML colours read opacity, blue, green, red, so ff0000ff is opaque red and 80ff0000
    // half-transparent blue. The styles cover one case each: a map with two states, a border and
    // fill of different colours, a fill of opacity 0, and a label colour.
    writeFile(kml, (QStringLiteral("<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                                   "<Style id=\"red\"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle></Style>"
                                   "<Style id=\"blue\"><LineStyle><color>ffff0000</color></LineStyle></Style>"
                                   "<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair>"
                                   "<Pair><key>highlight</key><styleUrl>#blue</styleUrl></Pair></StyleMap>"
                                   "<Style id=\"area\"><LineStyle><color>ff00ff00</color><width>5</width></LineStyle>"
                                   "<PolyStyle><color>80ff0000</color></PolyStyle></Style>"
                                   "<Style id=\"clear\"><LineStyle><color>ff00ff00</color></LineStyle><PolyStyle><color>00ff0000</color></PolyStyle></Style>"
                                   "<Style id=\"label\"><LabelStyle><color>ff00ffff</color></LabelStyle></Style>"
                                   "<Placemark><styleUrl>#m</styleUrl><LineString><coordinates>105,21 105.1,21 105.1,21.1</coordinates></LineString></Placemark>"
                                   "<Placemark><styleUrl>#area</styleUrl><description>THUA 12</description><Polygon>%1</Polygon></Placemark>"
                                   "<Placemark><styleUrl>#clear</styleUrl><description>AO</description><Polygon>%1</Polygon></Placemark>"
                                   "<Placemark><name>M1</name><styleUrl>#label</styleUrl><Point><coordinates>105.2,21,0</coordinates></Point></Placemark>"
                                   "<Placemark><name>M2</name><Point><coordinates>105.3,21,0</coordinates></Point></Placemark>"
                                   "</Document></kml>")
                       .arg(ring))
                      .toUtf8());
    companion::TCompanionGeodesy geo{companion::kKmlVN2000, 105 * kDeg, 0.9999};
    cad::CadDocument doc;
    doc.FileNew();
    // a line, two rings and a hatch, two rings without one, two texts
    EXPECT_EQ(companion::DrawCAD(doc, companion::LoadImportFile(kml), planeOf(geo), {}), 8);
    struct Drawn {
        cad::EntityType type;
        QString layer;
        int color, lineweight;
    };
    std::vector<Drawn> drawn;
    const cad::Entity* hatch = nullptr;
    // Collected in drawing order, since the comparison below goes by position. The border comes
    // first, then its hatch, then the hole.
    doc.forEachEntity([&](const cad::Entity& e) {
        drawn.push_back({e.type, doc.LayerGetName(e.layer), e.color, e.lineweight()});
        if (e.type == cad::EntityType::Hatch)
            hatch = &e;
    });
    // A width of 3 becomes weight 30, and a missing one gives the default, -3. Without a
    // description the layer name takes the colour value: red is 0x0000FF = 255 and yellow 0x00FFFF
    // = 65535, blue being the high byte. With one, the first word is used, so "THUA 12" gives
    // THUA.
    const std::vector<Drawn> expected = {
        {cad::EntityType::Polyline, QStringLiteral("Line255"), 1, 30},  // the style map's normal style
        {cad::EntityType::Polyline, QStringLiteral("THUA"), 3, 50},     // border green, 5 -> 0.50 mm
        {cad::EntityType::Hatch, QStringLiteral("THUA"), 5, -1},        // fill blue
        {cad::EntityType::Polyline, QStringLiteral("THUA"), 3, 50},     // the hole
        {cad::EntityType::Polyline, QStringLiteral("AO"), 3, -3},       // alpha 0: no hatch
        {cad::EntityType::Polyline, QStringLiteral("AO"), 3, -3},
        {cad::EntityType::Text, QStringLiteral("Text65535"), 2, -3},    // label colour yellow
        {cad::EntityType::Text, QStringLiteral("Text0"), 256, -3},      // no colour: by layer
    };
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_EQ(drawn[k].type, expected[k].type) << k;
        EXPECT_EQ(drawn[k].layer, expected[k].layer) << k;
        EXPECT_EQ(drawn[k].color, expected[k].color) << k;
        // Line weight is compared for outlines and texts only; the -1 in the hatch's row is a
        // filler and is not checked.
        if (expected[k].type != cad::EntityType::Hatch) {
            EXPECT_EQ(drawn[k].lineweight, expected[k].lineweight) << k;
        }
    }
    ASSERT_NE(hatch, nullptr);
    // The first path is the outer boundary and the second the hole. They have to be in one hatch,
    // or the hole would be filled as well.
    ASSERT_EQ(hatch->extra->paths.size(), 2u);
    EXPECT_EQ(hatch->extra->name, QStringLiteral("ANSI31"));
    EXPECT_EQ(hatch->extra->paths[0].size(), 4u);  // the closing vertex is the boundary's own
    // The triangle's four positions lose their closing one, as the outer ring's five did.
    EXPECT_EQ(hatch->extra->paths[1].size(), 3u);
    double X, Y, H1;
    // The hole's second corner is longitude 105.004, latitude 21.002. Checking one that is not the
    // first also shows that the order of the corners is kept.
    geo.BLWGS84toXY(21.002, 105.004, 0, X, Y, H1);
    EXPECT_NEAR(hatch->extra->paths[1][1].x, Y, 1e-6);
    EXPECT_NEAR(hatch->extra->paths[1][1].y, X, 1e-6);

    // ezdxf finds nothing to mend and reads the hatch with its hole
    const QString saved = dir.filePath(QStringLiteral("styled.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(saved));
    // Besides the clean audit this reads back the pattern, the two paths, the fill's blue as 5,
    // and green, 3, as the colour of the layer THUA, which is the border's and not the fill's.
    EXPECT_EQ(python(QStringLiteral("import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\na=d.audit()\n"
                                    "h=d.modelspace().query('HATCH')[0]\n"
                                    "print(len(a.errors), h.dxf.pattern_name, len(h.paths), h.dxf.color, d.layers.get('THUA').color)"),
                     {saved}),
              QStringLiteral("0 ANSI31 2 5 3"));

    // the colour texts as files write them
    struct Case {
        const char* text;
        int rgb;
    };
    // The result is RGB, so the blue and red bytes change places. Blanks around the text are
    // ignored. A text of the wrong length gives white, while an empty one or one that is not
    // hexadecimal gives -1, meaning no colour.
    for (const Case& c : {Case{"ff0000ff", 0xFF0000}, {" 7f00ff00 ", 0x00FF00}, {"ff123", 0xFFFFFF}, {"zzzzzzzz", -1}, {"", -1}})
        EXPECT_EQ(companion::kmlColourRgb(QString::fromLatin1(c.text)), c.rgb) << c.text;
    // A name that is not known gives white, and only an empty text means that no colour was given.
    for (const Case& c : {Case{"DarkBlue", 0x00008B}, {"Yellow", 0xFFFF00}, {"Mauve", 0xFFFFFF}, {"", -1}})
        EXPECT_EQ(companion::garminColourRgb(QString::fromLatin1(c.text)), c.rgb) << c.text;
}

TEST(KmlImport, PolygonsWithHolesFromGdal)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("p.csv"));
    // The WKT has an outer ring and two holes. The description "DAT ruộng" must lead to the layer
    // DAT, its first word.
    writeFile(csv, "WKT,Name,Description\n\"POLYGON ((105 21,105.01 21,105.01 21.01,105 21.01,105 21),"
                   "(105.001 21.001,105.002 21.001,105.002 21.002,105.001 21.001),"
                   "(105.005 21.005,105.006 21.005,105.006 21.006,105.005 21.005))\",Thua 5,DAT ruộng\n");
    const QString kml = dir.filePath(QStringLiteral("p.kml"));
    // GDAL writes the KML, so the import is tried on a file laid out by a foreign writer and not
    // by our own.
    const auto r = platform::runProgram(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("KML"), kml, csv},
                                        {}, std::chrono::seconds(60));
    if (r.exitCode != 0)
        GTEST_SKIP() << "ogr2ogr is not installed";
    companion::TCompanionGeodesy geo{companion::kKmlVN2000, 105 * kDeg, 0.9999};
    cad::CadDocument doc;
    doc.FileNew();
    // The three objects are the outer ring and its two holes. No hatch is drawn here.
    EXPECT_EQ(companion::DrawCAD(doc, companion::LoadImportFile(kml), planeOf(geo), {}), 3);
    int rings = 0;
    doc.forEachEntity([&](const cad::Entity& e) {
        if (e.type == cad::EntityType::Polyline && doc.LayerGetName(e.layer) == QLatin1String("DAT"))
            ++rings;
    });
    EXPECT_EQ(rings, 3);
}

TEST(CadToKml, TrueColoursGiveTheStylesTheirExactColourAndComeBackFromTheImport)
{
    QTemporaryDir dir;
    const QString dxf = QDir(dir.path()).filePath(QStringLiteral("tc.dxf"));
    // Two ways to reach a true colour: set on the line itself, where it must win over the layer's
    // colour 1, and set on a reference whose block holds a by-block line.
    python(QStringLiteral(R"(import ezdxf,sys
X0,Y0=500000,2300000
d=ezdxf.new('R2018')
d.layers.add('ROAD',color=1)
m=d.modelspace()
m.add_line((X0,Y0),(X0+100,Y0+50),dxfattribs={'layer':'ROAD','true_color':0x1A2B3C})
b=d.blocks.new('MOC')
b.add_line((0,0),(10,0),dxfattribs={'color':0})
m.add_blockref('MOC',(X0+200,Y0+300),dxfattribs={'true_color':0x445566})
d.saveas(sys.argv[1])
)"),
           {dxf});
    cad::CadDocument doc;
    ASSERT_TRUE(doc.FileOpen(dxf));
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::KML;
    const QString kml = readText(run.go(doc, dxf).path);
    // 0x1A2B3C is red 1A, green 2B, blue 3C. KML wants the bytes in the opposite order after the
    // opacity, hence ff3c2b1a.
    EXPECT_TRUE(kml.contains(QStringLiteral("<color>ff3c2b1a</color>"))) << kml.toStdString();
    // the by-block line inside the true-coloured reference takes its colour
    EXPECT_TRUE(kml.contains(QStringLiteral("<color>ff665544</color>")));
    // GPX names the nearest index's colour
    run.o.output = companion::TKmlRunOptions::GPX;
    const QString gpx = readText(run.go(doc, dxf).path);
    // GPX has only colour names, so the exact value cannot survive there; the expected name is
    // worked out through the same nearest index.
    EXPECT_TRUE(gpx.contains(ex::AciToGarminColor(cad::nearestAci(0x1A2B3C)))) << gpx.toStdString();

    // drawn back: the exact colour beside its nearest index, kept when saved
    run.o.output = companion::TKmlRunOptions::KML;
    const companion::TReadObjects read = companion::LoadImportFile(run.go(doc, dxf).path);
    cad::CadDocument back;
    back.FileNew();
    ASSERT_GT(companion::DrawCAD(back, read, planeOf(run.geo), {}), 0);
    std::set<std::uint32_t> colours;
    back.forEachEntity([&](const cad::Entity& e) {
        if (e.type == cad::EntityType::Line) {
            colours.insert(e.trueColor());
            // Both forms are kept on the entity, so a program that knows only palette colours
            // still shows a close one. The two must agree.
            EXPECT_EQ(e.color, cad::nearestAci(e.trueColor()));
        }
    });
    // Comparing the whole set also excludes a third colour, such as the layer's red or a rounded
    // palette value.
    EXPECT_EQ(colours, (std::set<std::uint32_t>{0x1A2B3C, 0x445566}));
    const QString saved = dir.filePath(QStringLiteral("back.dxf"));
    ASSERT_TRUE(back.FileSaveAs(saved));
    // The exact colours must also survive the DXF file, read here by ezdxf and not by our own
    // reader.
    EXPECT_EQ(python(QStringLiteral("import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\n"
                                    "print(sorted(hex(e.dxf.true_color) for e in d.modelspace().query('LINE')))"),
                     {saved}),
              QStringLiteral("['0x1a2b3c', '0x445566']"));
}

} // namespace

// Survey point blocks of a surveyor's drawing (made by ezdxf) to GPX: each
// point once, named by its number, its height as the elevation, no tracks of
// its symbol and no invented times; gpsbabel reads the same.
TEST(CadToGpx, SurveyPointBlocksAreOneWaypointEachAtTheirHeight)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("points.dxf"));
    // The references are inserted at height 0 and the height is only in the ELEV attribute, as
    // text. The circle is the point's symbol and must not become a track.
    python(QStringLiteral(R"(import ezdxf,sys
d=ezdxf.new('R2000')
b=d.blocks.new('POINT')
b.add_circle((0,0),0.5)
b.add_attdef('POINT',(1,1))
b.add_attdef('ELEV',(1,-1))
m=d.modelspace()
for n,x,y,h in (('1',500010,2300020,'12.345'),('2',500030,2300040,'9.8')):
    r=m.add_blockref('POINT',(x,y))
    r.add_attrib('POINT',n,(x+1,y+1))
    r.add_attrib('ELEV',h,(x+1,y-1))
d.saveas(sys.argv[1])
)"),
           {dxf});
    cad::CadDocument doc;
    ASSERT_TRUE(doc.FileOpen(dxf));
    KmlRun run;
    run.o.output = companion::TKmlRunOptions::GPX;
    const companion::TKmlRunResult r = run.go(doc, dxf);
    const QString gpx = readText(r.path);
    EXPECT_FALSE(gpx.contains(QStringLiteral("<trk>")));
    EXPECT_EQ(gpx.count(QStringLiteral("<time>")), gpx.count(QStringLiteral("<metadata>")));
    const ex::TExchangeRead back = ex::LoadfileGPX(r.path);
    struct Point { const char* name; double x, y, h; };
    const Point points[] = {{"1", 500010, 2300020, 12.345}, {"2", 500030, 2300040, 9.8}};
    // One entry for each reference: the number, the height and the symbol must not add entries of
    // their own. It also guards the indexing below.
    ASSERT_EQ(back.ListLine1.size(), std::size(points));
    for (size_t i = 0; i < std::size(points); ++i) {
        double B, L, H1;
        // The expected position is computed straight from the drawing's numbers, northing first,
        // so y goes in before x.
        ASSERT_TRUE(run.geo.XYtoBLWGS84(points[i].y, points[i].x, points[i].h, B, L, H1));
        EXPECT_EQ(back.ListLine1[i].Ten, QString::fromLatin1(points[i].name));
        EXPECT_NEAR(back.ListLine1[i].B[0], B, 1e-9);
        EXPECT_NEAR(back.ListLine1[i].L[0], L, 1e-9);
        // The height comes from the attribute's text and must arrive without any rounding.
        EXPECT_DOUBLE_EQ(back.ListLine1[i].H[0], points[i].h);
    }
    const auto babel = platform::runProgram(QStringLiteral("gpsbabel"),
                                            {"-i", "gpx", "-f", r.path, "-o", "unicsv", "-F", "-"}, {}, std::chrono::seconds(60));
    // The check by gpsbabel runs only if the program ends without an error, so it is not needed
    // for the test to pass.
    if (babel.exitCode == 0) {
        const QStringList lines = QString::fromUtf8(babel.standardOutput).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << babel.standardOutput.toStdString();  // the header and the two points
        // No,Latitude,Longitude,Name,Altitude (gpsbabel rounds the altitude to a decimal)
        EXPECT_EQ(lines[1].section(QChar(44), 3, 4), QStringLiteral("\"1\",12.3")) << lines[1].toStdString();
        // Character 44 is the comma, and fields 3 and 4, counted from 0, are the name and the
        // altitude.
        EXPECT_EQ(lines[2].section(QChar(44), 3, 4), QStringLiteral("\"2\",9.8")) << lines[2].toStdString();
    }
}

namespace {

// Reduces each result to the entry's index and whether the row takes the name from it, so that a
// whole table can be compared in one step. An index of -1 means that no placemark was found.
std::vector<std::pair<int, bool>> fills(const std::vector<companion::TCommonRowKey>& rows,
                                        const std::vector<companion::TKmlNamedPoint>& entries)
{
    std::vector<std::pair<int, bool>> out;
    for (const companion::TKmlRowFill& f : companion::AssignKmlPoints(rows, entries))
        out.emplace_back(f.entry, f.takesName);
    return out;
}

} // namespace

TEST(KmlImport, CommonRowsTakeTheFirstPlacemarkOfTheirNameOrTheFirstNoRowAboveHolds)
{
    using Row = companion::TCommonRowKey;
    // Entries 0 and 3 have the same name but for its case. The first always wins, so 3 is in none
    // of the expected results. "đ3" checks that case is ignored for Vietnamese letters too.
    const std::vector<companion::TKmlNamedPoint> entries = {
        {QStringLiteral("m1"), 21, 105}, {QStringLiteral("M2"), 21, 105}, {QStringLiteral("đ3"), 21, 105},
        {QStringLiteral("M1"), 21, 105}, {QStringLiteral("M4"), 21, 105}};
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::pair<int, bool>> want;
    } cases[] = {
        {"no rows: a row for every placemark whose name no row above holds", {},
         {{0, true}, {1, true}, {2, true}, {4, true}}},
        {"a filled row finds the first of its name in any case, the others follow",
         {{QStringLiteral(" M1 "), true}},
         {{0, false}, {1, true}, {2, true}, {4, true}}},
        {"an empty row takes the first name no row above holds",
         {{QStringLiteral("Đ3"), true}, {QString(), false}, {QString(), false}},
         {{2, false}, {0, true}, {1, true}, {4, true}}},
        {"a name the rows below hold is still taken by an empty row above",
         {{QString(), false}, {QStringLiteral("m1"), true}},
         {{0, true}, {0, false}, {1, true}, {2, true}, {4, true}}},
        {"rows beyond the placemarks get none",
         {{QStringLiteral("M4"), false}, {}, {}, {}, {}, {}},
         {{0, true}, {1, true}, {2, true}, {4, true}, {-1, false}, {-1, false}}},
        {"a filled row of a name no placemark has", {{QStringLiteral("X9"), true}},
         {{-1, false}, {0, true}, {1, true}, {2, true}, {4, true}}},
    };
    // The flag in a row, not its text, decides whether it is filled: the row "M4" with false
    // counts as empty and takes entry 0. After the given rows, further ones are added for entries
    // whose names are still free; from {"Đ3", empty, empty} the rows get 2, 0 and 1, and then a
    // row for 4 follows.
    for (const Case& c : cases)
        EXPECT_EQ(fills(c.rows, entries), c.want) << c.what;
}

TEST(KmlImport, AHundredThousandCommonRowsFindTheirPlacemarksOnce)
{
    // 200,000 placemarks; the first 100,000 rows name the second half of them
    // from the last, the next 100,000 are empty and take the first half in order.
    const int n = 200000;
    std::vector<companion::TKmlNamedPoint> entries;
    for (int k = 0; k < n; ++k)
        entries.push_back({QStringLiteral("p%1").arg(k), 21, 105});
    std::vector<companion::TCommonRowKey> rows;
    // Naming them from the last one is the worst case for a search from the front: each of these
    // rows would pass at least 100,000 entries, over ten thousand million comparisons in all. The
    // names differ in case, so the lookup has to ignore case at this size as well.
    for (int k = n - 1; k >= n / 2; --k)
        rows.push_back({QStringLiteral("P%1").arg(k), true});
    // The added rows have no name and are not filled, which makes them take whatever is still
    // free.
    rows.resize(size_t(n), companion::TCommonRowKey{});
    const std::vector<companion::TKmlRowFill> got = companion::AssignKmlPoints(rows, entries);
    ASSERT_EQ(got.size(), size_t(n));
    for (int r = 0; r < n; ++r) {
        // Row 0 expects entry 199999 and row 99999 entry 100000; from row 100000 on the count
        // starts again at entry 0.
        const int want = r < n / 2 ? n - 1 - r : r - n / 2;
        // Assertions, so that a wrong assignment stops at the first bad row and does not print a
        // failure for each of the 200,000.
        ASSERT_EQ(got[size_t(r)].entry, want) << r;
        ASSERT_EQ(got[size_t(r)].takesName, r >= n / 2) << r;
    }
}
