// KML, KMZ and GPX features read with their styles and drawn into a drawing.
#include "drawtools/kml_import.h"

#include "companion/kml_import.h"
#include "datum/exchange/features.h"
#include "platform/cad/tables.h"

#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "tests/datum/exchange/exchange_test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace drawtools;
using namespace exchange_test;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

// One document holds the cases that the style and drawing tests count on. The styles stand after
// the placemarks that name them, and the pond reaches its style through a StyleMap, so a reader
// that resolves styles while passing the placemarks would miss them. The features give seven lines
// in this order: the pond's outline and two holes (0 to 2), the clear area (3), two points (4 and
// 5) and the road (6). The tests use these positions, so a new placemark belongs at the end or the
// indexes change.
const QByteArray kStyled = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Folder>
<Placemark><name>Hồ</name><description>0</description><styleUrl>#pond</styleUrl>
 <Polygon><outerBoundaryIs><LinearRing><coordinates>105.80,21.00,0 105.82,21.00,0 105.82,21.02,0 105.80,21.02,0 105.80,21.00,0</coordinates></LinearRing></outerBoundaryIs>
 <innerBoundaryIs><LinearRing><coordinates>105.805,21.005 105.807,21.005 105.807,21.007 105.805,21.005</coordinates></LinearRing></innerBoundaryIs>
 <innerBoundaryIs><LinearRing><coordinates>105.812,21.012 105.814,21.012 105.814,21.014 105.812,21.012</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
<Placemark><name>Vùng</name><styleUrl>#clear</styleUrl><Polygon><outerBoundaryIs><LinearRing><coordinates>105.9,21.0 105.91,21.0 105.91,21.01 105.9,21.0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
<Placemark><name>E 123456</name><Point><coordinates>105.81,21.01</coordinates></Point></Placemark>
<Placemark><name>E12</name><Point><coordinates>105.81,21.011,5</coordinates></Point></Placemark>
<Placemark><name>Đường</name><styleUrl>#road</styleUrl><LineString><coordinates>105.80,21.03,1 105.81,21.031,2 105.82,21.033,3</coordinates></LineString></Placemark>
</Folder>
<StyleMap id="pond"><Pair><key>normal</key><styleUrl>#pondN</styleUrl></Pair><Pair><key>highlight</key><styleUrl>#pondH</styleUrl></Pair></StyleMap>
<Style id="pondN"><LineStyle><color>ff0000ff</color><width>2</width></LineStyle><PolyStyle><color>7fff0000</color></PolyStyle></Style>
<Style id="pondH"><LineStyle><color>ff00ff00</color></LineStyle></Style>
<Style id="clear"><PolyStyle><color>00ffffff</color></PolyStyle></Style>
<Style id="road"><LineStyle><color>ff00ffff</color><width>3</width></LineStyle></Style>
</Document></kml>)";

// Returned by value, so a test can hand its own copy to DrawFeatures and later use that same copy
// to turn drawing coordinates back.
TKmlTransform wgs()
{
    TKmlTransform t;
    t.system = KmlSystem::WGS84;
    // L0 is in radians: 105 degrees becomes about 1.8326.
    t.L0 = 105.0 * 3.14159265358979323846 / 180.0;
    t.Heso = 0.9996;
    return t;
}

// Collects in the document's own entity order, which lets the tests find a feature's entity by its
// position. The pointers are borrowed from doc: read them before an Undo or another change to the
// drawing.
std::vector<const Entity*> ofType(const CadDocument& doc, EntityType type)
{
    std::vector<const Entity*> out;
    // The walk ends when an id converts to false, so an empty drawing gives an empty list.
    for (auto id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (doc.entity(id)->type == type)
            out.push_back(doc.entity(id));
    return out;
}

} // namespace

TEST(KmlColours, KmlAndReceiverColoursToIndexes)
{
    // Starts at a value no alpha byte can have, so a call that leaves it unset fails the check
    // below.
    int alpha = -1;
    // KML writes colours as alpha, blue, green, red. 7fff0000 is therefore alpha 7f with full
    // blue, which is 0x0000FF once red comes first.
    EXPECT_EQ(KmlColorToRGB("7fff0000", &alpha), 0x0000FF);
    EXPECT_EQ(alpha, 0x7f);
    // Read from the right, ff0000ff has red ff and nothing else, index 1; ff00ffff has red and
    // green, which is yellow, index 2.
    EXPECT_EQ(KmlColorToAci("ff0000ff"), 1);
    EXPECT_EQ(KmlColorToAci("ff00ffff"), 2);
    EXPECT_EQ(KmlColorToAci("ffffffff"), 7);
    // Two kinds of bad text fall back to 7: one of the wrong length, and one of eight characters
    // that are not hex digits.
    EXPECT_EQ(KmlColorToAci("red"), 7);
    EXPECT_EQ(KmlColorToAci("zzzzzzzz"), 7);
    EXPECT_EQ(GarminColorToAci("Black"), 7);
    EXPECT_EQ(GarminColorToAci("White"), 7);
    EXPECT_EQ(GarminColorToAci("DarkCyan"), 134);
    // A lower-case red comes back as 7, the index that Black and White share.
    EXPECT_EQ(GarminColorToAci("red"), 7);
}

TEST(KmlImport, StylesAnywherePolygonsWithHolesAndLabels)
{
    const auto read = datum::exchange::readKmlFeatures(kStyled, "styled.kml");
    const std::vector<TLineD> lines = ListLineD(read);
    // Stops here on a wrong count, because the checks below index up to lines[6].
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[0].F && lines[0].BOut);
    // The normal style of the pond has a red line and a blue fill. Taking the LineStyle colour
    // first would give 1 here.
    EXPECT_EQ(lines[0].Color, 5);   // the PolyStyle colour (blue) colours the figure
    EXPECT_EQ(lines[0].CoLorF, 5);
    EXPECT_EQ(lines[0].Layer, "0");
    EXPECT_TRUE(lines[1].Bin && lines[2].Bin);
    EXPECT_FALSE(lines[3].F);       // alpha 00: no fill
    EXPECT_EQ(lines[4].Ten, "Point");
    EXPECT_EQ(lines[4].Layer, "Text7");
    EXPECT_EQ(lines[4].H[0], 0);    // two values: height 0
    // The road's ff00ffff is yellow, index 2, and its width of 3 is kept as a whole number until
    // it is drawn.
    EXPECT_EQ(lines[6].Color, 2);
    EXPECT_EQ(lines[6].Net, 3);
    ASSERT_EQ(lines[6].B.size(), 3u);  // a LineString on one line is a line

    CadDocument doc;
    doc.FileNew();
    TKmlTransform t = wgs();
    DrawFeatures(doc, lines, t, {});
    const auto hatches = ofType(doc, EntityType::Hatch);
    // The pond is the one filled area, as the clear one has no fill. Its hatch has three paths,
    // the outline and both holes, so the holes stay empty inside a single entity.
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0]->extra->paths.size(), 3u);
    EXPECT_EQ(hatches[0]->color, 5);
    // The layer read as "0" is called "Layer0" in the drawing.
    EXPECT_EQ(doc.layerIndex("Layer0"), hatches[0]->layer);
    // The outline and its two holes closed, the clear area and the road open:
    // no hole drawn a second time.
    const auto plines = ofType(doc, EntityType::Polyline);
    ASSERT_EQ(plines.size(), 5u);
    EXPECT_EQ(std::count_if(plines.begin(), plines.end(), [](const Entity* e) { return e->closed; }), 3);
    const auto texts = ofType(doc, EntityType::Text);
    ASSERT_EQ(texts.size(), 2u);
    // Text order follows the placemarks. "E 123456" is turned to 270, while "E12" also starts with
    // E and a digit but stays level.
    EXPECT_EQ(texts[0]->shape().rotation, 270);
    EXPECT_EQ(texts[1]->shape().rotation, 0);
    EXPECT_EQ(texts[1]->v[0].z, 5);  // heights unchanged
    EXPECT_EQ(texts[0]->shape().height, 2);
    // Where a label went, back to WGS-84.
    double B = 0, L = 0, H = 0;
    // The height goes in first, then x and y; latitude and longitude come out in degrees. The
    // tolerance of 1e-9 degree is about a tenth of a millimetre on the ground. It has to be the
    // transform that drew the text, or the way back would not match.
    t.DrawingToWgs84(texts[0]->v[0].z, texts[0]->v[0].x, texts[0]->v[0].y, B, L, H);
    EXPECT_NEAR(B, 21.01, 1e-9);
    EXPECT_NEAR(L, 105.81, 1e-9);
    // The road is the last feature read, so its polyline is the last one too. The height of its
    // second vertex is the third value of its second coordinate, and the width of 3 has become 0.3
    // in the drawing.
    const auto road = plines.back();
    EXPECT_EQ(road->v[1].z, 2);
    EXPECT_NEAR(road->v.startWidth(1), 0.3, 1e-12);
    // One undo takes the whole import back.
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(doc.CountEntities(), 0);
}

TEST(KmlImport, KmzMembersPlainKmlAsKmzAndTheDrawingsName)
{
    QTemporaryDir dir;
    // The package's member bears the package's own name, with letters outside ASCII, and is found
    // although it is not called doc.kml.
    const QString named = makeZip(dir, "Sông.kmz", {{"Sông.kml", kStyled}});
    EXPECT_EQ(datum::exchange::LoadFeatures(named).features.size(), 7u);
    // Plain KML text under a .kmz name: the content decides how it is read, not the extension.
    const QString plain = writeFile(dir, "plain.kmz", kStyled);
    EXPECT_EQ(datum::exchange::LoadFeatures(plain).features.size(), 7u);
    // A member named neither after the package nor doc.kml is refused rather than guessed at.
    const QString none = makeZip(dir, "none.kmz", {{"other.kml", kStyled}});
    EXPECT_THROW(datum::exchange::LoadFeatures(none), platform::Failure);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // nothing unpacked

    // Asked before plain.dxf exists, so the name is free. Once the file is there, the same
    // question gives plain_1.dxf, and an existing drawing is not taken over. The file count above
    // has to come first, since this step adds a fourth file.
    EXPECT_EQ(importedDrawingName(dir.filePath("plain.kmz")), dir.filePath("plain.dxf"));
    writeFile(dir, "plain.dxf", "0\nEOF\n");
    EXPECT_EQ(importedDrawingName(dir.filePath("plain.kmz")), dir.filePath("plain_1.dxf"));
}

TEST(KmlImport, GpxRoutesTracksAndWaypoints)
{
    QByteArray gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxx="http://www.garmin.com/xmlschemas/GpxExtensions/v3">
<wpt lat="21.01" lon="105.81"><ele>12.5</ele><name>M1</name></wpt>
<rte><name>R</name><extensions><gpxx:RouteExtension><gpxx:DisplayColor>DarkCyan</gpxx:DisplayColor></gpxx:RouteExtension></extensions>
<rtept lat="21.0" lon="105.8"/><rtept lat="21.001" lon="105.801"/></rte>
<trk><name>T</name><trkseg>)";
    // Fifty track points, each 1e-4 degree further north with its index as height: point 3 is at
    // latitude 21.000300, height 3. The last height, 49, shows below that the tail of the track
    // was kept.
    for (int i = 0; i < 50; ++i)
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"105.85\"><ele>%2</ele></trkpt>").arg(21.0 + i * 1e-4, 0, 'f', 6).arg(i).toUtf8();
    gpx += "</trkseg></trk></gpx>";
    const auto lines = ListLineD(datum::exchange::readGpxFeatures(gpx, "t.gpx"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Layer, "Text");
    EXPECT_EQ(lines[1].Layer, "Route");
    // The colour comes from the DisplayColor in the route's extension.
    EXPECT_EQ(lines[1].Color, 134);
    EXPECT_EQ(lines[2].Layer, "Track");
    CadDocument doc;
    doc.FileNew();
    TKmlTransform t = wgs();
    TDrawFeaturesOptions o;
    o.pointMarks = true;
    // A text height of 0 does not give text of no size: the label is drawn at height 2, as with
    // the default options.
    o.textHeight = 0;
    DrawFeatures(doc, lines, t, o);
    // The route has two points and becomes a Line. The track, with fifty, is the one polyline.
    ASSERT_EQ(ofType(doc, EntityType::Line).size(), 1u);
    const auto plines = ofType(doc, EntityType::Polyline);
    ASSERT_EQ(plines.size(), 1u);
    EXPECT_EQ(plines[0]->v.size(), 50u);
    EXPECT_EQ(plines[0]->layer, doc.layerIndex("Track"));
    EXPECT_EQ(plines[0]->v[49].z, 49);
    // pointMarks gives the waypoint a point and an arc besides its name.
    EXPECT_EQ(ofType(doc, EntityType::Point).size(), 1u);
    EXPECT_EQ(ofType(doc, EntityType::Arc).size(), 1u);
    EXPECT_EQ(ofType(doc, EntityType::Text)[0]->shape().height, 2);
}

TEST(KmlImport, OgrPolygonWithTwoHolesAndAStop)
{
    QTemporaryDir dir;
    const QString json = writeFile(dir, "p.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"Name":"Ao"},"geometry":{"type":"Polygon","coordinates":[[[105.80,21.00],[105.82,21.00],[105.82,21.02],[105.80,21.02],[105.80,21.00]],[[105.805,21.005],[105.807,21.005],[105.807,21.007],[105.805,21.005]],[[105.812,21.012],[105.814,21.012],[105.814,21.014],[105.812,21.012]]]}}]})");
    const ToolRun r = runTool("/usr/bin/ogr2ogr", {"-f", "KML", dir.filePath("p.kml"), json, "-dsco", "NameField=Name"});
    // Any exit code other than 0 skips the test instead of failing it, as the input cannot be made
    // without the tool.
    if (r.exitCode != 0)
        GTEST_SKIP() << "ogr2ogr: " << r.err.toStdString();
    const auto lines = ListLineD(datum::exchange::LoadFeatures(dir.filePath("p.kml")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].BOut);
    EXPECT_FALSE(lines[0].F);  // ogr2ogr's PolyStyle says fill 0
    EXPECT_TRUE(lines[1].Bin && lines[2].Bin);
    EXPECT_EQ(lines[0].Color, 1);

    CadDocument doc;
    doc.FileNew();
    TKmlTransform t = wgs();
    platform::StopFlag stop;
    // The stop is requested before drawing begins, so the outcome does not depend on timing. The
    // options hold just a pointer to the flag, which must outlive the DrawFeatures call.
    stop.request();
    TDrawFeaturesOptions o;
    o.stop = &stop;
    // A try block, because the message is compared as well as the type. FAIL records the failure
    // and leaves the test if nothing is thrown.
    try {
        DrawFeatures(doc, lines, t, o);
        FAIL();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kStoppedReading);
    }
    // A stopped import leaves nothing half drawn.
    EXPECT_EQ(doc.CountEntities(), 0);
}

// One rule for both programs: a name is drawn in the form its text style's
// face shows, Unicode in a new style, TCVN3 bytes in a drawing's ".Vn" one.
TEST(KmlImport, BothProgramsDrawANameAsItsStylesFaceShowsIt)
{
    QTemporaryDir dir;
    const QString kml = writeFile(dir, "names.kml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                                  "<Document><Placemark><name>Nguyễn Văn An</name><Point><coordinates>105.81,21.01</coordinates>"
                                  "</Point></Placemark></Document></kml>");
    struct Case {
        const char* font;  // the drawing's "Text" style; none: the import makes it
        QString expected;
    };
    const QString name = QStringLiteral("Nguyễn Văn An");
    for (const Case& c : {Case{nullptr, name}, Case{".VnArial", platform::cad::unicodeToTcvn3(name)},
                          Case{"times.ttf", name}}) {
        QStringList drawn;
        // Program 0 draws through drawtools, program 1 through companion. Each gets a new
        // document, so a style made by the first cannot affect the second.
        for (int program = 0; program < 2; ++program) {
            CadDocument doc;
            doc.FileNew();
            // Must come before the import, which then finds a "Text" style with this face instead
            // of making one.
            if (c.font)
                doc.AddTStyle("Text", c.font);
            if (program == 0) {
                TKmlTransform t = wgs();
                DrawFeatures(doc, ListLineD(datum::exchange::LoadFeatures(kml)), t, {});
            } else {
                // Simple scaling is enough for the position, since the test compares just the text
                // and its style: latitude 21.01 becomes X 2101000.
                companion::DrawCAD(doc, companion::LoadImportFile(kml),
                                   [](double B, double L, double H, double& X, double& Y, double& H1) {
                                       X = B * 1e5;
                                       Y = L * 1e5;
                                       H1 = H;
                                       return true;
                                   },
                                   {});
            }
            const auto texts = ofType(doc, EntityType::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(doc.textStyle(texts[0]->shape().style)->name, "Text");
            drawn << texts[0]->shape().text;
        }
        EXPECT_EQ(drawn, (QStringList{c.expected, c.expected})) << (c.font ? c.font : "new style");
    }
}
