// The drawing to KML, KMZ and GPX: sampled curves, the block table, labels,
// colours, widths and fills, hatches, survey block attributes, images, and
// the files as outside readers see them.
#include "drawtools/cad_to_kml.h"

#include "datum/exchange/exchange.h"
#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "tests/datum/exchange/exchange_test_support.h"
#include "tests/datum/proj_oracle.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

using namespace drawtools;
using namespace exchange_test;
using platform::cad::Block;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;
using platform::cad::Vertex;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seen from the false easting of 500000, kX lies 85 km east of the 105 degree meridian; x runs
// east and y north in the drawings below.
constexpr double kX = 585000, kY = 2323000;  // near Hà Nội in the WGS-84 zone of 105°

// Central meridian in radians and scale 0.9996, the same figures projBL gives PROJ. The two must
// change together, or the coordinate checks compare different projections.
TKmlTransform wgs()
{
    TKmlTransform t;
    t.system = KmlSystem::WGS84;
    t.L0 = 105.0 * kPi / 180.0;
    t.Heso = 0.9996;
    return t;
}

// Latitude and longitude of a drawing point by PROJ.
std::pair<double, double> projBL(double x, double y)
{
    // Built at the first call and shared by the later ones. The true asks for the inverse
    // direction, metres to angles, and the angles come back in radians.
    static const testing_support::ProjOracle tm("+proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84");
    const PJ_COORD c = tm.run(x, y, 0, true);
    return {c.lp.phi * 180 / kPi, c.lp.lam * 180 / kPi};
}

TCadToKmlSettings settings(int format)
{
    TCadToKmlSettings s;
    s.format = format;
    // A fixed clock keeps the export time the same from run to run.
    s.clock = QDateTime(QDate(2026, 12, 18), QTime(1, 0, 0), QTimeZone::utc());
    return s;
}

void addPolyline(CadDocument& doc, const std::vector<std::pair<double, double>>& pts, bool closed)
{
    // The document gathers vertices between calls, so what an earlier figure left is cleared
    // before this one's are added.
    doc.ClearVertices();
    for (const auto& [x, y] : pts)
        doc.AddVertex(x, y, 0);
    doc.AddPolyline(0, closed);
}

void addHatch(CadDocument& doc, const std::vector<std::vector<std::pair<double, double>>>& paths, const QString& pattern)
{
    // Each path is gathered as vertices and then closed off by AddHatchPath; AddHatch takes the
    // paths gathered so far as one hatch. The tests give the outer ring first and its holes after
    // it.
    for (const auto& path : paths) {
        doc.ClearVertices();
        for (const auto& [x, y] : path)
            doc.AddVertex(x, y, 0);
        doc.AddHatchPath();
    }
    doc.AddHatch(QString(), pattern, 1, 0);
}

std::vector<std::pair<double, double>> square(double x, double y, double side)
{
    // The first corner is repeated at the end: five points for four corners.
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

QString exportDrawing(const CadDocument& doc, const QTemporaryDir& dir, const TCadToKmlSettings& s,
                      const QString& name = "Site.dxf")
{
    TKmlTransform t = wgs();
    return CadToKML(doc, dir.filePath(name), t, s).path;
}

// The placemark blocks of a KML, in order.
QStringList placemarks(const QByteArray& kml)
{
    QStringList out;
    const QString text = QString::fromUtf8(kml);
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = text.indexOf("<Placemark>", from);
        if (a < 0)
            return out;
        const qsizetype b = text.indexOf("</Placemark>", a);
        // Each piece runs from the opening tag up to the closing one, which is left out; a count
        // or search in a piece sees that placemark alone.
        out << text.mid(a, b - a);
        from = b;
    }
}

} // namespace

TEST(CadToKmlSampling, CurvesReachTheirEndsAndRingsClose)
{
    struct Circle { double r; size_t points; };
    // A radius of 1 gives 13 samples and 250 gives 121, so the larger circle is cut finer; 0
    // points means the count is left unchecked.
    for (const Circle& c : {Circle{1, 13}, Circle{250, 121}, Circle{7, 0}}) {
        std::vector<double> x, y, H;
        // The centre goes in as y 100, then x 200, as the distance check below shows.
        CircleToPoints(x, y, H, 0.3, c.r, 5, 100, 200);
        if (c.points) {
            EXPECT_EQ(x.size(), c.points) << c.r;
        }
        EXPECT_DOUBLE_EQ(x.front(), x.back());
        EXPECT_DOUBLE_EQ(y.front(), y.back());
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(std::hypot(x[i] - 200, y[i] - 100), c.r, 1e-9);
        EXPECT_EQ(H.back(), 5);
    }
    {
        std::vector<double> x, y, H;
        ArcToPoints(x, y, H, kPi / 2, 0, 10, 0, 100, 200);  // from east to north
        EXPECT_NEAR(x.back(), 210, 1e-9);
        EXPECT_NEAR(y.back(), 100, 1e-9);
        EXPECT_NEAR(x.front(), 200, 1e-9);
        EXPECT_NEAR(y.front(), 110, 1e-9);
    }
    {
        // A rectangle whose last vertex shares x with the first ends on its first point.
        std::vector<double> x, y, H;
        // The last corner (0, 5) and the first (0, 0) differ only in y. A closing test on x alone
        // would take the figure as closed already and give four points; five are expected, the
        // fifth being the first again.
        BulgePolylineToPoints({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, x, y, H);
        ASSERT_EQ(x.size(), 5u);
        EXPECT_EQ(x.back(), 0);
        EXPECT_EQ(y.back(), 0);
    }
    {
        // Two half circles closed: the whole circle, every sample on it.
        std::vector<double> x, y, H;
        // A bulge is the tangent of a quarter of the arc's angle: tan 45° = 1, so each side is a
        // half circle on the 10 unit chord.
        BulgePolylineToPoints({{0, 0, 0, 1}, {10, 0, 0, 1}}, true, x, y, H);
        EXPECT_GE(x.size(), 11u);
        EXPECT_EQ(x.front(), x.back());
        EXPECT_EQ(y.front(), y.back());
        double north = -1e9, south = 1e9;
        for (size_t i = 0; i < x.size(); ++i) {
            // Here x holds the north and y the east, the other way round from the circle and arc
            // checks above: the centre, 5 east and 0 north, is y = 5, x = 0.
            EXPECT_NEAR(std::hypot(y[i] - 5, x[i]), 5, 1e-9);
            north = std::max(north, x[i]);
            south = std::min(south, x[i]);
        }
        // No sample need fall on the very top or bottom of the circle, so the extremes may miss 5
        // and -5 by up to 0.5. A figure that lost one of its halves would miss by far more.
        EXPECT_NEAR(north, 5, 0.5);
        EXPECT_NEAR(south, -5, 0.5);
    }
    {
        // A bulge of -1/3 runs clockwise, over the chord from west to east; the
        // samples run from the first vertex to the second.
        std::vector<double> x, y, H;
        BulgePolylineToPoints({{0, 0, 0, -1.0 / 3}, {10, 0, 0, 0}}, false, x, y, H);
        double cx, cy, R, a0, a1;
        // With half the chord 5 and a bulge of size 1/3 the arc rises 5/3 over the chord and its
        // radius is 5 * (1 + 1/9) / (2/3) = 8.333. The centre is then 8.333 - 1.667 = 6.667 below
        // the chord, so cy is negative.
        ASSERT_TRUE(BulgeArcCentre(0, 0, 10, 0, -1.0 / 3, cx, cy, R, a0, a1));
        EXPECT_NEAR(cx, 5, 1e-12);
        EXPECT_LT(cy, 0);
        for (size_t i = 1; i < x.size(); ++i) {
            // The east must grow from sample to sample: a clockwise arc turned round into a
            // counterclockwise one would list the second vertex first.
            EXPECT_GT(y[i], y[i - 1]);
            EXPECT_GE(x[i], -1e-12);  // above the chord
            EXPECT_NEAR(std::hypot(y[i] - cx, x[i] - cy), R, 1e-9);
        }
    }
}

TEST(CadToKmlBlocks, TableLeavesOutUnwantedLayersAndInsertsPlaceByTheirBase)
{
    CadDocument doc;
    doc.AddLayer("DEFPOINTS");
    doc.AddLayer("DIM LONG");
    doc.AddLayer("Mốc");
    Block hidden;
    hidden.name = "KHUNG";
    Entity line;
    line.type = EntityType::Line;
    line.layer = doc.layerIndex("defpoints");
    line.v = {{0, 0, 0}, {1, 1, 0}};
    hidden.entities.push_back(line);
    line.layer = doc.layerIndex("DIM LONG");
    hidden.entities.push_back(line);
    doc.addBlock(hidden);
    Block mark;
    mark.name = "MOC";
    mark.base = {5, 5, 0};
    line.layer = doc.layerIndex("Mốc");
    mark.entities.push_back(line);
    doc.addBlock(mark);

    const TBlockTable table = ReadBlockDefinitions(doc, settings(TCadToKmlSettings::KML));
    ASSERT_NE(table.find("KHUNG"), nullptr);
    // Both lines of KHUNG are on layers the table leaves out, yet the block keeps its entry, so a
    // lookup still finds a definition, only an empty one.
    EXPECT_TRUE(table.find("KHUNG")->Pl.empty());
    EXPECT_TRUE(table.find("KHUNG")->Text.empty());
    ASSERT_EQ(table.find("MOC")->Pl.size(), 1u);
    EXPECT_EQ(table.find("MOC")->Xb, 5);

    struct Case { double angleDeg, px, py; double north, east; };
    // The third case traced: (6, 5) is 1 east of the base, 2 after scaling, and the 90 degree turn
    // makes that 2 north, so the point is at north 102, east 100. In the first case the point lies
    // 5 short of the base both ways: 100 - 2 * 5 = 90.
    for (const Case& c : {Case{0, 0, 0, 90, 90}, Case{0, 5, 5, 100, 100}, Case{90, 6, 5, 102, 100}}) {
        double X, Y, Z;
        // Block point (north py, east px), base (5, 5), insert (100, 100), scale 2.
        BlockPointToDrawing(c.py, c.px, 1, 100, 100, 10, 5, 5, 0, 2, 2, 2, c.angleDeg * kPi / 180, X, Y, Z);
        EXPECT_NEAR(X, c.north, 1e-12) << c.angleDeg;
        EXPECT_NEAR(Y, c.east, 1e-12) << c.angleDeg;
        // Height 1 over a base at 0, scaled by 2, added to the insert's 10.
        EXPECT_EQ(Z, 12);
    }
}

TEST(CadToKmlTexts, LabelsCleanedAndDecoded)
{
    struct Case { const char* text; bool tcvn3; const char* label; };
    // The flag marks the text as TCVN3, but a font named inside the text counts too: .VnArial is
    // decoded with the flag false, and Arial is left alone. Text that already holds Unicode
    // letters stays as it is even with the flag true. A \P turns into a blank, an ampersand into a
    // plus, and angle brackets are dropped.
    const Case cases[] = {
        {"Tr\u00b9m", true, "Trạm"},
        {"{\\f.VnArial|b0|i0|c0|p34;C\u00e8ng\\PB\u00b6n}", false, "Cống Bản"},
        {"{\\fArial|b0;Tr\u00b9m 1}", false, "Tr\u00b9m 1"},  // not a TCVN3 font
        {"  A & B <x>  ", false, "A + B x"},
        {"Trạm 12", true, "Trạm 12"},                        // Unicode already
        {"\\fVnArial;\\lK12", true, "K12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanCadText(QString::fromUtf8(c.text), c.tcvn3), QString::fromUtf8(c.label)) << c.text;
}

TEST(CadToKmlImages, PixelSizesFromTheFirstBytes)
{
    const QByteArray png = labelIconPng(kPointIcon);
    const QByteArray gif = QByteArray("GIF89a\xe8\x03\xf4\x01", 10) + QByteArray(20, 0);
    QByteArray bmp("BM", 2);
    bmp += QByteArray(12, 0) + QByteArray("\x28\0\0\0\xe8\x03\0\0\x0c\xfe\xff\xff", 12) + QByteArray(20, 0);
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x01\xf4\x03\xe8", 17)
                            + QByteArray(16, 0);
    // kind picks the reader: 0 for PNG, 1 for GIF, 2 for GetImageSize, which is given both BMP and
    // JPEG here. The rows with ok false are headers cut short or bytes that are no image, and the
    // reader has to refuse them.
    struct Case { QByteArray bytes; int kind; bool ok; int w, h; };
    const Case cases[] = {{png, 0, true, 16, 16},        {gif, 1, true, 1000, 500},   {bmp, 2, true, 1000, 500},
                          {jpeg, 2, true, 1000, 500},    {png.left(20), 0, false, 0, 0}, {"GIF8", 1, false, 0, 0},
                          {jpeg.left(12), 2, false, 0, 0}, {QByteArray(40, '\xff'), 2, false, 0, 0}};
    for (const Case& c : cases) {
        quint16 w = 0, h = 0;
        const bool ok = c.kind == 0 ? GetPngSize(c.bytes, w, h) : c.kind == 1 ? GetGifSize(c.bytes, w, h)
                                                                               : GetImageSize(c.bytes, w, h);
        EXPECT_EQ(ok, c.ok) << c.bytes.toHex().left(24).constData();
        if (ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST(CadToKml, LinesColoursWidthsAndFillsAsGoogleEarthGetsThem)
{
    CadDocument doc;
    // Markup characters in a layer name must come out escaped, which the description check below
    // looks for.
    doc.AddLayer("<b>Đường</b>", 3);
    doc.AddLayer("Nhà", 5);
    doc.SetCurLayerByName("<b>Đường</b>");
    doc.SetCurColor(1);
    doc.SetCurLineweight(0);
    doc.AddLine(kX, kY, 0, kX + 100, kY + 50, 2.5);      // red, weight 0
    doc.SetCurLayerByName("Nhà");
    doc.SetCurColor(256);
    doc.SetCurLineweight(25);
    addPolyline(doc, {{kX, kY}, {kX + 20, kY}, {kX + 20, kY + 20}, {kX, kY + 20}}, true);  // by layer: blue
    doc.SetCurLineweight(-1);
    doc.AddArc(kX + 50, kY, 0, 10, 0, 90);
    doc.AddLayer("Hỏng", 300);  // a layer colour no index holds: white
    doc.SetCurLayerByName("Hỏng");
    doc.AddLine(kX, kY + 60, 0, kX + 10, kY + 60, 0);
    QTemporaryDir dir;
    TCadToKmlSettings s = settings(TCadToKmlSettings::KML);
    s.fillAll = true;
    const QString path = exportDrawing(doc, dir, s);
    EXPECT_EQ(QFileInfo(path).fileName(), "Site.kml");
    const QByteArray kml = readAll(path);
    const QStringList marks = placemarks(kml);
    // One placemark for each entity, in drawing order. Polygons and lines are numbered apart, so
    // the fourth is Polyline_003, after the first line and the arc.
    ASSERT_EQ(marks.size(), 4);
    EXPECT_TRUE(marks[0].contains("<name>Polyline_001</name>"));
    EXPECT_TRUE(marks[0].contains("<styleUrl>#InPolyline_MapPolyline_001</styleUrl>"));
    EXPECT_TRUE(marks[0].contains("<description>&lt;b&gt;Đường&lt;/b&gt;</description>"));
    EXPECT_TRUE(marks[0].contains("<LineString>"));
    EXPECT_TRUE(marks[1].contains("<Polygon>"));        // closed and all polygons filled
    EXPECT_TRUE(marks[1].contains("<name>Polygon_001</name>"));
    EXPECT_TRUE(marks[2].contains("<LineString>"));     // an arc stays a line
    EXPECT_TRUE(marks[3].contains("<name>Polyline_003</name>"));
    EXPECT_TRUE(kml.contains("<Style id=\"Polyline_003\">\r\n\t\t<LineStyle>\r\n\t\t  \t<color>ffffffff</color>"));
    // KML writes a colour as opacity, blue, green, red: ff0000ff is opaque red and ffff0000 opaque
    // blue. Weight 25 is held to a width of 10, and weights 0 and -1 both give 1.
    for (const char* expected : {"<Style id=\"Polyline_000\">\r\n\t\t<LineStyle>\r\n\t\t  \t<color>46808080</color>",
                                 "<Style id=\"Polyline_001\">\r\n\t\t<LineStyle>\r\n\t\t  \t<color>ff0000ff</color>\r\n\t\t  \t<width>1</width>",
                                 "<color>ffff0000</color>\r\n\t\t  \t<width>10</width>",     // weight 25, limit 10
                                 "\t\t   <color>7fff0000</color>",                       // fill: line colour, fill opacity
                                 "<Style id=\"Polyline_002\">\r\n\t\t<LineStyle>\r\n\t\t  \t<color>ffff0000</color>\r\n\t\t  \t<width>1</width>"})
        EXPECT_TRUE(kml.contains(expected)) << expected;
    EXPECT_EQ(xmllintComplaint(path), QString());

    // Outside reader: the same features at PROJ's coordinates.
    const std::vector<OgrFeature> features = ogrFeatures(path);
    ASSERT_EQ(features.size(), 4u);
    EXPECT_EQ(features[0].name, "Polyline_001");
    ASSERT_EQ(features[0].coordinates.size(), 2u);
    // The coordinates come longitude first, so index 0 is compared with l1 and index 1 with b1.
    const auto [b1, l1] = projBL(kX + 100, kY + 50);
    EXPECT_NEAR(features[0].coordinates[1][0], l1, 1e-8);
    EXPECT_NEAR(features[0].coordinates[1][1], b1, 1e-8);
    EXPECT_EQ(features[0].coordinates[1][2], 2.5);
    EXPECT_EQ(features[1].geometry, "POLYGON");
    EXPECT_EQ(features[1].coordinates.size(), 5u);
}

TEST(CadToKml, HatchesFillTheirFiguresOnceAndSolidOnesKeepTheirHoles)
{
    CadDocument doc;
    doc.AddLayer("Thửa");
    doc.SetCurLayerByName("Thửa");
    doc.SetCurColor(2);
    // The pattern hatch is drawn before the figure round it, so the two have to be matched by
    // where they lie, not by their order in the drawing.
    addHatch(doc, {square(kX + 2, kY + 2, 6)}, "ANSI31");             // inside the first figure
    doc.SetCurColor(4);
    addHatch(doc, {square(kX + 100, kY, 50), square(kX + 110, kY + 10, 5), square(kX + 120, kY + 20, 5)}, "solid");
    doc.SetCurColor(7);
    addPolyline(doc, square(kX, kY, 10), true);
    addPolyline(doc, square(kX, kY, 10), true);                       // the hatch is taken already
    addPolyline(doc, {{kX, kY}, {kX + 10, kY}, {kX + 10, kY + 10}, {kX, kY + 10}}, false);
    QTemporaryDir dir;
    const QString path = exportDrawing(doc, dir, settings(TCadToKmlSettings::KML));
    const QByteArray kml = readAll(path);
    const QStringList marks = placemarks(kml);
    // Five marks: the solid hatch, outline and fill of the first square, then the outline alone
    // for its copy and for the open polyline. The pattern hatch has no mark of its own; it becomes
    // the fill of one closed figure.
    ASSERT_EQ(marks.size(), 5);
    EXPECT_EQ(marks[0].count("<innerBoundaryIs>"), 2);                // the solid hatch first
    EXPECT_TRUE(marks[0].contains("<styleUrl>#InPolygonMap_Polygon_001</styleUrl>"));
    EXPECT_TRUE(marks[1].contains("<LineString>"));                   // outline
    EXPECT_TRUE(marks[2].contains("<Polygon>"));                      // then the hatch's fill
    // The fill takes the hatch's colour 2, yellow, at half opacity, not the outline's colour 7.
    EXPECT_TRUE(kml.contains("<color>ff00ffff</color>\r\n\t\t  \t<width>1</width>\r\n\t\t</LineStyle>\r\n\t\t<PolyStyle>\r\n\t\t   <color>7f00ffff</color>"));
    EXPECT_TRUE(marks[3].contains("<LineString>"));
    EXPECT_TRUE(marks[4].contains("<LineString>"));
    EXPECT_EQ(xmllintComplaint(path), QString());
    const std::vector<OgrFeature> features = ogrFeatures(path);
    ASSERT_EQ(features.size(), 5u);
    EXPECT_EQ(features[0].geometry, "POLYGON");
    EXPECT_EQ(features[2].geometry, "POLYGON");
}

TEST(CadToKml, TextsBlocksAndSurveyAttributesBecomeLabels)
{
    CadDocument doc;
    doc.AddLayer("Text");
    doc.SetCurLayerByName("Text");
    // The style's font makes the plain text TCVN3; the paragraph text below names its font within
    // its own words.
    doc.AddTStyle("VN", ".VnArial");
    doc.SetCurTStyleByName("VN");
    doc.AddText("Tr\u00b9m", kX, kY, 3.5, 2);
    doc.AddMText("{\\f.VnArial|b0|i0|c0|p34;C\u00e8ng\\PB\u00b6n}", kX + 10, kY, 0, 2);
    const auto block = [&](const QString& name, const QStringList& tags) {
        Block b;
        b.name = name;
        for (const QString& t : tags) {
            platform::cad::AttribDef d;
            d.tag = t;
            b.attribs.push_back(d);
        }
        return doc.addBlock(b);
    };
    const auto insert = [&](int b, double x, double y, const std::vector<std::pair<QString, QString>>& values) {
        const auto id = doc.AddInsBlock(b, x, y, 0, 1, 0);
        for (const auto& [tag, value] : values)
            doc.setInsertAttribValue(id, tag, value);
    };
    // The label rules differ by block: STALBL joins its two values with a plus, Km1+200; POINTX1
    // puts a decimal point between them, 12.345; POINTX runs them together, 12345.
    insert(block("STALBL", {"STAMAN", "STAPRE"}), kX + 20, kY, {{"STAMAN", "Km1"}, {"STAPRE", "200"}});
    insert(block("POINTX1", {"ELT", "ELP"}), kX + 30, kY, {{"ELT", "12"}, {"ELP", "345"}});
    insert(block("POINTX", {"ELT", "ELP"}), kX + 40, kY, {{"ELT", "12"}, {"ELP", "345"}});
    // This block yields three labels at different places: the number 2 east and 2 north of the
    // insert, the elevation 2 east and 2 south, the note on the insert itself.
    insert(block("DCC2", {"DCC2", "ELEV", "NOTE"}), kX + 50, kY, {{"DCC2", "GPS-01"}, {"ELEV", "5.12"}, {"NOTE", "x"}});
    Block moc;
    moc.name = "MOC";
    moc.base = {5, 5, 0};
    Entity p;
    p.type = EntityType::Line;
    p.layer = doc.layerIndex("Text");
    p.v = {{0, 0, 0}, {5, 5, 0}};
    moc.entities.push_back(p);
    doc.AddInsBlock(doc.addBlock(moc), kX + 100, kY + 100, 0, 2, 0);

    QTemporaryDir dir;
    const QString path = exportDrawing(doc, dir, settings(TCadToKmlSettings::KML));
    EXPECT_EQ(xmllintComplaint(path), QString());
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileKML(path);
    struct Label { const char* name; double x, y; };
    // The paragraph break is expected back as a line break, whereas CleanCadText alone gives a
    // blank for it.
    const Label labels[] = {{"Trạm", kX, kY},          {"Cống\nBản", kX + 10, kY}, {"Km1+200", kX + 20, kY},
                            {"12.345", kX + 30, kY},   {"12345", kX + 40, kY},    {"GPS-01", kX + 52, kY + 2},
                            {"5.12", kX + 52, kY - 2}, {"x", kX + 50, kY}};
    ASSERT_EQ(read.ListLine1.size(), std::size(labels) + 1);
    for (size_t i = 0; i < std::size(labels); ++i) {
        EXPECT_EQ(read.ListLine1[i].Ten, QString::fromUtf8(labels[i].name));
        const auto [b, l] = projBL(labels[i].x, labels[i].y);
        EXPECT_NEAR(read.ListLine1[i].B[0], b, 1e-8) << labels[i].name;
        EXPECT_NEAR(read.ListLine1[i].L[0], l, 1e-8) << labels[i].name;
    }
    EXPECT_EQ(read.ListLine1[0].H[0], 3.5);
    // The block's line from its origin: base (5, 5) at (100, 100) with scale 2 puts it at (90, 90).
    const auto [b0, l0] = projBL(kX + 90, kY + 90);
    EXPECT_NEAR(read.ListLine1.back().B[0], b0, 1e-8);
    EXPECT_NEAR(read.ListLine1.back().L[0], l0, 1e-8);
}

TEST(CadToKml, GpxTracksAndWaypoints)
{
    CadDocument doc;
    doc.AddLayer("0");
    doc.SetCurColor(7);
    doc.AddLine(kX, kY, 0, kX + 100, kY, 0);
    doc.AddText("12.5", kX, kY, 0, 2);
    doc.AddText("K1", kX + 5, kY, 7.25, 2);
    // An empty text is still a waypoint: with the two others and the track it makes the four
    // entries read back.
    doc.AddText("", kX + 6, kY, 0, 2);
    addHatch(doc, {square(kX, kY, 10), square(kX + 2, kY + 2, 2)}, "SOLID");  // nothing in GPX
    QTemporaryDir dir;
    const QString path = exportDrawing(doc, dir, settings(TCadToKmlSettings::GPX));
    EXPECT_EQ(QFileInfo(path).fileName(), "Site.gpx");
    const QByteArray gpx = readAll(path);
    for (const char* expected : {"<gpxx:DisplayColor>Black</gpxx:DisplayColor>", "<ele>7.250</ele>", "<name>001</name>",
                                 "<bounds maxlat="})
        EXPECT_TRUE(gpx.contains(expected)) << expected;
    // A text's elevation is its height, never its words read as a number, and
    // no waypoint gets a time the drawing does not hold.
    EXPECT_FALSE(gpx.contains("<ele>12.500</ele>"));
    EXPECT_EQ(gpx.count("<time>"), 1);  // the file's own, in its metadata
    EXPECT_EQ(xmllintComplaint(path), QString());
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileGPX(path);
    ASSERT_EQ(read.ListLine1.size(), 4u);
    // The track is last although the line was drawn first: the waypoints come ahead of it.
    EXPECT_EQ(read.ListLine1[3].kind, datum::exchange::TGroupKind::Track);
    const auto [b, l] = projBL(kX + 100, kY);
    EXPECT_NEAR(read.ListLine1[3].B[1], b, 1e-8);
    EXPECT_NEAR(read.ListLine1[3].L[1], l, 1e-8);
    EXPECT_EQ(ogrFeatures(path).size(), 6u);  // three waypoints, a track and its two points
}

TEST(CadToKml, KmzHoldsTheDocumentAndItsImagesAndLeavesTheUsersFilesAlone)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Images");
    // Stands for a file the user already keeps in a folder named Images beside the drawing; it
    // must be there, unchanged, after the run.
    writeFile(dir, "Images/mine.txt", "keep");
    const QString image = writeFile(dir, "photo.png", labelIconPng(kPointIcon));
    CadDocument doc;
    doc.AddLayer("0");
    doc.AddLine(kX, kY, 0, kX + 10, kY, 0);
    Entity e;
    e.type = EntityType::Image;
    e.v = {{kX, kY, 0}};
    e.ext().name = image;
    e.ext().ux = 0.001 * 1000 / 16;  // 16 pixels over 1 unit
    e.ext().vy = 0.0005 * 1000 / 16;
    doc.addEntity(e);
    TCadToKmlSettings s = settings(TCadToKmlSettings::KMZ);
    s.symbols = true;
    const QString path = exportDrawing(doc, dir, s);
    EXPECT_EQ(QFileInfo(path).fileName(), "Site.kmz");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Site.kml")));
    EXPECT_EQ(readAll(dir.filePath("Images/mine.txt")), QByteArray("keep"));
    const ToolRun list = runTool("unzip", {"-l", path});
    EXPECT_EQ(list.exitCode, 0);
    for (const char* member : {"Site.kml", "photo.png", "text_0.png", "Point.png"})
        EXPECT_TRUE(list.out.contains(member)) << member;
    const platform::ZipArchive zip(path);
    const QByteArray kml = zip.readMember("Site.kml").value_or(QByteArray());
    EXPECT_TRUE(kml.contains("<href>photo.png</href>"));
    EXPECT_TRUE(kml.contains("<maxLodPixels>16</maxLodPixels>"));
    // 16 x 16 pixels of 1/16 by 1/32 unit: 1 x 0.5 units from the insertion point.
    const auto [b2, l2] = projBL(kX + 1, kY + 0.5);
    // The expected text is made with formatGeneral, so the digits have to match as written, not
    // merely within a tolerance.
    EXPECT_TRUE(kml.contains("<north>" + platform::formatGeneral(b2).toLatin1() + "</north>"));
    EXPECT_TRUE(kml.contains("<east>" + platform::formatGeneral(l2).toLatin1() + "</east>"));
    EXPECT_EQ(xmllintComplaint(writeFile(dir, "inner.kml", kml)), QString());
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileKML(path);
    EXPECT_EQ(read.ListLine1.size(), 1u);
    const ToolRun ogr = runTool("ogrinfo", {"-ro", "-al", "-q", path});
    EXPECT_EQ(ogr.exitCode, 0) << ogr.err.toStdString();
    EXPECT_TRUE(ogr.out.contains("LINESTRING")) << ogr.out.toStdString();
}

TEST(CadToKml, AStoppedOrFailedRunKeepsTheEarlierFile)
{
    CadDocument doc;
    doc.AddLayer("0");
    doc.AddLine(kX, kY, 0, kX + 10, kY, 0);
    QTemporaryDir dir;
    for (const int format : {TCadToKmlSettings::KML, TCadToKmlSettings::KMZ, TCadToKmlSettings::GPX}) {
        // The old file is put exactly where the run would write, under the name exportPath gives
        // for the format.
        const QString old = writeFile(dir, QFileInfo(exportPath(dir.filePath("Site.dxf"), format)).fileName(), "old");
        platform::StopFlag stop;
        // Requested before the run starts, so the export meets the stop at its first check and has
        // to leave by Abort.
        stop.request();
        TCadToKmlSettings s = settings(format);
        s.stop = &stop;
        EXPECT_THROW(exportDrawing(doc, dir, s), platform::Abort);
        EXPECT_EQ(readAll(old), QByteArray("old"));
    }
    TKmlTransform hn72;
    hn72.system = KmlSystem::HN72;  // no common points
    EXPECT_THROW(CadToKML(doc, dir.filePath("Site.dxf"), hn72, settings(TCadToKmlSettings::KML)), platform::Failure);
    EXPECT_EQ(readAll(dir.filePath("Site.kml")), QByteArray("old"));
    // One file for each format and no more. Hidden files are listed too, so a temporary left by a
    // stopped or failed run would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(CadToKml, PointsOffTheGlobeAreLeftOut)
{
    CadDocument doc;
    doc.AddLayer("0");
    doc.AddLine(kX, kY, 0, 1e300, kY, 0);       // one point left: no line
    // The third of four points is dropped and the rest stay joined, hence three coordinates below.
    // The line above keeps a single point and the text none, so this polyline is the only entry.
    addPolyline(doc, {{kX, kY}, {kX + 10, kY}, {-1e300, 1e300}, {kX, kY + 10}}, false);
    doc.AddText("Xa", 1e300, -1e300, 0, 2);
    QTemporaryDir dir;
    for (const int format : {TCadToKmlSettings::KML, TCadToKmlSettings::GPX}) {
        const QString path = exportDrawing(doc, dir, settings(format));
        EXPECT_EQ(xmllintComplaint(path), QString());
        const auto read = format == TCadToKmlSettings::GPX ? datum::exchange::LoadfileGPX(path)
                                                          : datum::exchange::LoadfileKML(path);
        ASSERT_EQ(read.ListLine1.size(), 1u) << format;
        EXPECT_EQ(read.ListLine1[0].B.size(), 3u);
        EXPECT_TRUE(read.problems.isEmpty());
        // A nan or inf is well-formed text to xmllint, so it is looked for by name.
        EXPECT_FALSE(readAll(path).contains("nan"));
        EXPECT_FALSE(readAll(path).contains("inf"));
    }
}

// A receiver's file of a surveyed plan: each survey or control point once,
// named by its number, at its height, with no invented time; outside readers agree.
TEST(CadToKml, GpxSurveyPointsAreOneWaypointEachAtTheirHeight)
{
    CadDocument doc;
    doc.AddLayer("Diem");
    doc.SetCurLayerByName("Diem");
    const auto block = [&](const QString& name, const QStringList& tags) {
        Block b;
        b.name = name;
        for (const QString& t : tags) {
            platform::cad::AttribDef d;
            d.tag = t;
            b.attribs.push_back(d);
        }
        Entity c;  // the symbol's stroke: no track of its own
        c.type = EntityType::Line;
        c.layer = doc.layerIndex("Diem");
        c.v = {{-0.5, 0, 0}, {0.5, 0, 0}};
        b.entities.push_back(c);
        return doc.addBlock(b);
    };
    const int point = block("POINT", {"POINT", "ELEV", "DESC"});
    const int pointx1 = block("POINTX1", {"POINT", "ELT", "ELP"});
    const int dcc2 = block("DCC2", {"DCC2", "ELEV"});
    struct Case {
        int block;
        double x, y;
        std::vector<std::pair<QString, QString>> values;
        const char* name;
        double height;
    };
    // A height split over two attributes keeps its leading zero: 7 and 05 give 7.05, not 7.5. The
    // DESC value must add no waypoint.
    const Case cases[] = {
        {point, kX, kY, {{"POINT", "1"}, {"ELEV", "12.345"}, {"DESC", "coc"}}, "1", 12.345},
        {point, kX + 20, kY + 5, {{"POINT", "2"}, {"ELEV", "9.8"}}, "2", 9.8},
        {pointx1, kX + 40, kY + 10, {{"POINT", "3"}, {"ELT", "7"}, {"ELP", "05"}}, "3", 7.05},
        {dcc2, kX + 60, kY + 15, {{"DCC2", "GPS-01"}, {"ELEV", "5.12"}}, "GPS-01", 5.12},
    };
    for (const Case& c : cases) {
        const auto id = doc.AddInsBlock(c.block, c.x, c.y, 0, 1, 0);
        for (const auto& [tag, value] : c.values)
            doc.setInsertAttribValue(id, tag, value);
    }
    QTemporaryDir dir;
    const QString path = exportDrawing(doc, dir, settings(TCadToKmlSettings::GPX));
    const QByteArray gpx = readAll(path);
    EXPECT_EQ(xmllintComplaint(path), QString());
    EXPECT_FALSE(gpx.contains("<trk>"));
    EXPECT_EQ(gpx.count("<time>"), 1);  // the file's own, in its metadata

    // ours
    const datum::exchange::TExchangeRead read = datum::exchange::LoadfileGPX(path);
    ASSERT_EQ(read.ListLine1.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto [b, l] = projBL(c.x, c.y);
        EXPECT_EQ(read.ListLine1[i].Ten, QString::fromUtf8(c.name));
        EXPECT_NEAR(read.ListLine1[i].B[0], b, 1e-8) << c.name;
        EXPECT_NEAR(read.ListLine1[i].L[0], l, 1e-8) << c.name;
        EXPECT_DOUBLE_EQ(read.ListLine1[i].H[0], c.height) << c.name;
    }
    // GDAL
    const auto ogr = ogrFeatures(path);
    EXPECT_EQ(ogr.size(), std::size(cases));
    // gpsbabel and gpxpy: name, latitude, longitude, elevation of every waypoint
    QString expected;
    for (const Case& c : cases) {
        const auto [b, l] = projBL(c.x, c.y);
        // One line for each waypoint, with 8 places for the angles and 3 for the height, the
        // format the Python script prints, so the two can be compared as text.
        expected += QStringLiteral("%1 %2 %3 %4\n").arg(QString::fromUtf8(c.name)).arg(b, 0, 'f', 8).arg(l, 0, 'f', 8).arg(c.height, 0, 'f', 3);
    }
    // gpsbabel is optional: where it is not installed this block is passed over and the other
    // readers still check the file.
    if (!QStandardPaths::findExecutable("gpsbabel").isEmpty()) {
        // gpsbabel's own GPX of what it read: degrees to 9 places, heights to 3
        const ToolRun r = runTool("gpsbabel", {"-i", "gpx", "-f", path, "-o", "gpx", "-F", "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The middle part steps over text only as long as no closing wpt tag comes up, so a
        // waypoint without a name cannot borrow the name of the next one.
        const QRegularExpression wpt(
            "<wpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>(?:(?!</wpt>)[\\s\\S])*?<name>([^<]*)</name>");
        size_t i = 0;
        for (auto m = wpt.globalMatch(r.out); m.hasNext(); ++i) {
            const auto w = m.next();
            ASSERT_LT(i, std::size(cases));
            const auto [b, l] = projBL(cases[i].x, cases[i].y);
            EXPECT_NEAR(w.captured(1).toDouble(), b, 1e-8);
            EXPECT_NEAR(w.captured(2).toDouble(), l, 1e-8);
            EXPECT_DOUBLE_EQ(w.captured(3).toDouble(), cases[i].height);
            EXPECT_EQ(w.captured(4), QString::fromUtf8(cases[i].name));
        }
        EXPECT_EQ(i, std::size(cases)) << r.out.toStdString();
    }
    const ToolRun py = runTool("/usr/bin/python3",
                               {"-c",
                                "import sys, gpxpy\n"
                                "g = gpxpy.parse(open(sys.argv[1], encoding='utf-8-sig'))\n"
                                "for w in g.waypoints: print(w.name, '%.8f' % w.latitude, '%.8f' % w.longitude, "
                                "'%.3f' % w.elevation, w.time)\n",
                                path});
    // The skip comes last, after the checks with the other readers have run, so a missing gpxpy
    // module costs only this comparison.
    if (py.err.contains("No module named"))
        GTEST_SKIP() << "python3-gpxpy is not installed";
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    // The script prints w.time at the end of each line, and None there shows that the waypoint has
    // no time. The copy is needed because replace changes the string it is called on.
    EXPECT_EQ(py.out, QString(expected).replace('\n', " None\n"));
}

// A polygon of fewer than three corners encloses nothing: it is left out and
// counted, never written as a ring outside readers refuse.
TEST(CadToKml, PolygonsOfFewerThanThreeCornersAreLeftOutAndCounted)
{
    CadDocument doc;
    doc.AddLayer("0");
    addPolyline(doc, {{kX, kY}, {kX + 10, kY}}, true);                         // two corners
    addPolyline(doc, {{kX, kY}, {kX + 10, kY}, {kX + 10, kY}, {kX, kY}}, true);  // two, repeated
    addPolyline(doc, {{kX, kY}, {kX + 10, kY}, {kX + 10, kY + 10}}, true);     // a triangle
    addHatch(doc, {{{kX, kY}, {kX + 5, kY}, {kX, kY}}}, "SOLID");
    addHatch(doc, {square(kX, kY, 10), {{kX + 1, kY + 1}, {kX + 2, kY + 2}}}, "SOLID");  // a flat hole goes
    TCadToKmlSettings s = settings(TCadToKmlSettings::KML);
    s.fillAll = true;
    QTemporaryDir dir;
    TKmlTransform t = wgs();
    const TCadToKmlResult r = CadToKML(doc, dir.filePath("Site.dxf"), t, s);
    // The two flat polylines and the flat hatch. The flat hole dropped from the last hatch does
    // not count, as its polygon is still written.
    EXPECT_EQ(r.droppedPolygons, 3);
    const QByteArray kml = readAll(r.path);
    // The triangle and the square hatch; the latter has lost its only hole, so no inner ring is
    // left in the file.
    EXPECT_EQ(kml.count("<Polygon>"), 2);
    EXPECT_EQ(kml.count("<innerBoundaryIs>"), 0);
    EXPECT_EQ(xmllintComplaint(r.path), QString());
    const auto ogr = ogrFeatures(r.path);
    EXPECT_EQ(ogr.size(), 2u);
}
