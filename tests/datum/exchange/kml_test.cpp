/*
 * Tests KML and KMZ exchange: rows written as placemarks and joining lines, files of other
 * programs read back, and whole drawings streamed through TKmlDocumentWriter. Written files are
 * compared with a stored fixture or read again by xmllint, GDAL and the library's own reader. The
 * reader turns each geometry into a group of coordinates, and placePoints numbers the points
 * within it. The streaming writer takes styles and placemarks in any mixture and puts the document
 * at its path only on finish().
 */
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "exchange_test_support.h"

#include "platform/cad/document.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace datum::exchange;
using namespace exchange_test;

namespace {

// Joins nothing unless told to, so a test that only needs points gets no line placemarks. The
// fixed stamp keeps the output the same on each run, as the fixture comparison needs.
TKmlOptions kmlOptions(TKmlJoin join = TKmlJoin::None)
{
    TKmlOptions o;
    o.documentName = QStringLiteral("pts.kml");
    o.iconUrl = QStringLiteral("https://example.invalid/uploads/Symbol/Point.png");
    o.join = join;
    o.stamp = fixedStamp();
    return o;
}

// An empty result means that f finished without a platform::Failure, so checks for a piece of
// message text fail in that case too.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.message();
    }
    return {};
}

// The joining lines of a written file as lists of row names, found by their
// coordinates among the rows.
std::vector<QStringList> linesOf(const QByteArray& kml, const std::vector<TExchangeRow>& rows)
{
    std::vector<QStringList> lines;
    for (const TLine1& g : readKml(kml).ListLine1) {
        // The rows' own point placemarks are in the same document and are left out; only the lines
        // between them count here.
        if (g.kind != TGroupKind::Line)
            continue;
        // A vertex is given the name of the row at the same position, within 1e-12 degrees. A
        // vertex that matches no row adds no name, and rows at the same position would add one
        // each, so the rows passed in need distinct coordinates.
        QStringList names;
        for (size_t k = 0; k < g.B.size(); ++k)
            for (const TExchangeRow& r : rows)
                if (std::abs(r.B - g.B[k]) < 1e-12 && std::abs(r.L - g.L[k]) < 1e-12)
                    names << r.name;
        lines.push_back(names);
    }
    return lines;
}

std::vector<TExchangeRow> sixRows(const QStringList& marks)
{
    std::vector<TExchangeRow> rows;
    for (int i = 0; i < int(marks.size()); ++i)
        rows.push_back(row(QStringLiteral("P%1").arg(i + 1), 21.0 + i * 0.001, 105.0 + i * 0.001, {}, marks[i]));
    return rows;
}

QStringList placedNames(const TExchangeRead& read)
{
    QStringList names;
    for (const TPlacedPoint& p : placePoints(read.ListLine1))
        names << p.name;
    return names;
}

} // namespace

// The second row has the mark "e", which ends the polyline there: the first two rows form one line
// and the third starts another. Names with markup characters, an empty height and the height "0"
// are covered by the same fixture.
TEST(KmlWriter, PlacemarksStylesAndPolylinesAsViewersExpect)
{
    const std::vector<TExchangeRow> rows = {row("M1", 21.0, 105.5, "12.5"), row("A&B<1>", 21.1, 105.6, "", "e"),
                                            row("Mốc 3", 21.2, 105.7, "0")};
    EXPECT_EQ(writeKml(rows, kmlOptions(TKmlJoin::Pline)), readAll(fixture("pline.kml")));
    // Without the icon the two point styles keep their Icon element, empty.
    TKmlOptions noIcon = kmlOptions();
    noIcon.showIcon = false;
    const QByteArray plain = writeKml(rows, noIcon);
    EXPECT_FALSE(plain.contains("<href>"));
    EXPECT_EQ(plain.count("<Icon>"), 2);
    EXPECT_FALSE(plain.contains("inline"));
}

// Rows joined in grid order, polylines broken at marked rows.
TEST(KmlWriter, JoiningLinesFollowTheMarks)
{
    struct Case {
        const char* what;
        TKmlJoin join;
        QStringList marks;
        std::vector<QStringList> lines;
    };
    // An end mark closes the line at its row and the next line starts with the following row, so
    // P3 appears once. A NUT mark closes the line and starts the next at the same row, so P3
    // appears in both. Case does not matter. A line may be left with a single vertex, as {"P4"}
    // shows. Line mode joins each row to the next and takes no notice of marks.
    const Case cases[] = {
        {"end on P3", TKmlJoin::Pline, {"", "", "E", "", "", ""}, {{"P1", "P2", "P3"}, {"P4", "P5", "P6"}}},
        {"node on P3", TKmlJoin::Pline, {"", "", "NUT", "", "", ""}, {{"P1", "P2", "P3"}, {"P3", "P4", "P5", "P6"}}},
        {"lower case", TKmlJoin::Pline, {"", "end", "", "nut", "", ""}, {{"P1", "P2"}, {"P3", "P4"}, {"P4", "P5", "P6"}}},
        {"no marks", TKmlJoin::Pline, {"", "", "", ""}, {{"P1", "P2", "P3", "P4"}}},
        {"one row", TKmlJoin::Pline, {""}, {{"P1"}}},
        {"end right before the last", TKmlJoin::Pline, {"", "", "END", ""}, {{"P1", "P2", "P3"}, {"P4"}}},
        {"pairs", TKmlJoin::Line, {"", "E", "", ""}, {{"P1", "P2"}, {"P2", "P3"}, {"P3", "P4"}}},
    };
    for (const Case& c : cases) {
        const std::vector<TExchangeRow> rows = sixRows(c.marks);
        EXPECT_EQ(linesOf(writeKml(rows, kmlOptions(c.join)), rows), c.lines) << c.what;
    }
    const std::vector<TExchangeRow> rows = sixRows({"", "", "", ""});
    const QByteArray pairs = writeKml(rows, kmlOptions(TKmlJoin::Line));
    EXPECT_EQ(pairs.count("<name>P2_P3</name>"), 1);
    // Four rows make three pairs, each a placemark of its own named after its two ends.
    EXPECT_EQ(pairs.count("<LineString>"), 3);
    const QByteArray pline = writeKml(rows, kmlOptions(TKmlJoin::Pline));
    EXPECT_EQ(pline.count("<name>Duong_noi</name>"), 1);
    // A tuple is longitude, latitude, height without blanks, and a blank separates it from the
    // next. Both coordinates are 18 characters long, and the empty height is written as 0.000.
    EXPECT_TRUE(pline.contains("\r\n          105.00000000000000,21.000000000000000,0.000 105.00100000000000,"))
        << pline.toStdString();
}

// Ours is well-formed for xmllint, read back by GDAL with names and
// coordinates, and by us with the grid names.
TEST(KmlWriter, OutsideReadersAndOursReadBackNamesAndCoordinates)
{
    QTemporaryDir dir;
    // "]]>" would end a CDATA section early and "&" and "<" would break plain text, so these names
    // come back whole only if they are escaped properly. The second row has no height and is
    // expected at 0.
    const std::vector<TExchangeRow> rows = {row("A&B<1>", 21.0, 105.5, "12.5"), row("Mốc \"2\"", 8.5, 104.25),
                                            row("]]>'", -1.5, 106.75, "3")};
    const QString path = dir.filePath("pts.kml");
    SaveKML(path, rows, kmlOptions(TKmlJoin::Pline));
    EXPECT_EQ(xmllintComplaint(path), QString());
    const std::vector<OgrFeature> features = ogrFeatures(path);
    // Three points and the one polyline through them; no row is marked, so the line is not broken.
    ASSERT_EQ(features.size(), 4u);
    const double heights[] = {12.5, 0, 3};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(features[i].name, rows[i].name);
        EXPECT_EQ(features[i].geometry, "POINT");
        ASSERT_EQ(features[i].coordinates.size(), 1u);
        EXPECT_NEAR(features[i].coordinates[0][0], rows[i].L, 1e-12);
        EXPECT_NEAR(features[i].coordinates[0][1], rows[i].B, 1e-12);
        EXPECT_EQ(features[i].coordinates[0][2], heights[i]);
    }
    EXPECT_EQ(features[3].name, "Duong_noi");
    EXPECT_EQ(features[3].geometry, "LINESTRING");
    EXPECT_EQ(features[3].coordinates.size(), 3u);
    EXPECT_TRUE(readAll(path).contains("<name>pts.kml</name>"));

    const TExchangeRead read = LoadfileKML(path);
    // The three points are groups of one, while the polyline is one group whose vertices are
    // numbered 1 to 3 under its fixed name.
    EXPECT_EQ(placedNames(read), (QStringList{"A&B<1>_1", "Mốc \"2\"_1", "]]>'_1", "Duong_noi_1", "Duong_noi_2",
                                              "Duong_noi_3"}));
    EXPECT_TRUE(read.problems.isEmpty());
}

// Covers layouts our own writer does not produce. A geometry without a name is called "Point" or
// "PL", and each geometry numbers its points from 1, so the point and the line of one
// MultiGeometry both have a "_1".
TEST(KmlReader, PlacemarksOfOtherWriters)
{
    struct Case {
        const char* what;
        const char* kml;
        QStringList names;
    };
    // Blanks separate tuples except next to a comma: "1, 2, 0 3 ,4,0" is two tuples, (1,2,0) and
    // (3,4,0). In gx:coord the blanks separate the values themselves.
    const Case cases[] = {
        {"nameless one-line point",
         "<kml><Document><Placemark><Point><coordinates>106.5,21.0,0</coordinates></Point></Placemark></Document></kml>",
         {"Point_1"}},
        {"line string tuples on one line, a tuple of four values passed over",
         "<kml><Placemark><name>L</name><LineString><coordinates>\n  106.5,21.0,0 106.6,21.1,5 1,2,3,4 106.7,21.2,0\n"
         "</coordinates></LineString></Placemark></kml>",
         {"L_1", "L_2", "L_3"}},
        {"nameless line", "<kml><Placemark><LineString><coordinates>1,2,0 3,4,0</coordinates></LineString></Placemark></kml>",
         {"PL_1", "PL_2"}},
        {"multi-geometry in nested folders, CDATA name",
         "<kml><Document><Folder><Folder><Placemark><name><![CDATA[Mốc <A>]]></name><MultiGeometry>"
         "<Point><coordinates>1,2</coordinates></Point><LineString><coordinates>1,2 3,4</coordinates></LineString>"
         "</MultiGeometry></Placemark></Folder></Folder></Document></kml>",
         {"Mốc <A>_1", "Mốc <A>_1", "Mốc <A>_2"}},
        {"polygon rings and blanks around commas",
         "<kml><Placemark><name>Z</name><Polygon><outerBoundaryIs><LinearRing><coordinates>1, 2, 0 3 ,4,0 5,6,0 1,2,0"
         "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>",
         {"Z_1", "Z_2", "Z_3", "Z_4"}},
        {"track", "<kml xmlns:gx='http://www.google.com/kml/ext/2.2'><Placemark><gx:Track><when>t</when>"
                  "<gx:coord>105.1 21.1 7</gx:coord><gx:coord>105.2 21.2 8</gx:coord></gx:Track></Placemark></kml>",
         {"PL_1", "PL_2"}},
        {"coordinates outside placemarks are no points",
         "<kml><GroundOverlay><LatLonQuad><coordinates>1,2 3,4 5,6 7,8</coordinates></LatLonQuad></GroundOverlay></kml>",
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placedNames(readKml(QByteArray(c.kml))), c.names) << c.what;

    // The checks below pick cases by their place in the table, 1 for the tuple of four values and
    // 3 for the multi-geometry, so new cases belong after these.
    const TExchangeRead read = readKml(QByteArray(cases[1].kml));
    EXPECT_EQ(read.problems, QStringList{QStringLiteral("Dòng 1: bỏ qua bộ tọa độ \"1,2,3,4\" không đọc được.")});
    ASSERT_EQ(read.ListLine1.size(), 1u);
    // The tuple passed over leaves no gap: the heights of the three good ones follow each other
    // directly.
    EXPECT_EQ(read.ListLine1[0].H, (std::vector<double>{0, 5, 0}));
    const TExchangeRead twoValues = readKml(QByteArray(cases[3].kml));
    EXPECT_EQ(twoValues.ListLine1[0].kind, TGroupKind::Point);
    // The text "1,2" is longitude first, so B is 2, and the missing third value gives height 0.
    EXPECT_EQ(twoValues.ListLine1[0].B, std::vector<double>{2.0});
    EXPECT_EQ(twoValues.ListLine1[0].H, std::vector<double>{0.0});
}

// Guards the memory needed for a very long line. Lists that grew step by step would end with spare
// room and hold both the old and the new block while moving.
TEST(KmlReader, ALineOfTenMillionVerticesIsHeldOnceAtItsSize)
{
    // The report's line: 10^7 tuples as short as they come (40 MB), the
    // lists made once at their count; and a bad tuple with blanks around its
    // commas named without them.
    const qsizetype n = 10'000'000;
    const QByteArray kml = longKmlLine(n, "1 , x");
    const TExchangeRead read = readKml(kml);
    ASSERT_EQ(read.ListLine1.size(), 1u);
    const TLine1& line = read.ListLine1[0];
    ASSERT_EQ(line.B.size(), size_t(n));
    // The room is one more than the vertices kept, because the bad tuple is counted when the lists
    // are made and then left out.
    EXPECT_EQ(line.B.capacity(), size_t(n) + 1);
    EXPECT_EQ(line.L.capacity(), size_t(n) + 1);
    EXPECT_EQ(line.H.capacity(), size_t(n) + 1);
    // The generated values cycle through 1 to 9, the longitude with each tuple and the latitude
    // after every nine. For the last index, 9999999, that gives 1 + 0 = 1 and, with 1111111 % 9 =
    // 7, a latitude of 8.
    EXPECT_EQ(line.L[n - 1], double(1 + (n - 1) % 9));
    EXPECT_EQ(line.B[n - 1], double(1 + (n - 1) / 9 % 9));
    EXPECT_EQ(read.problems, QStringList{QStringLiteral("Dòng 1: bỏ qua bộ tọa độ \"1,x\" không đọc được.")});
}

// Bounded reading: no entity of a DTD is expanded, nesting is walked without
// recursion, a truncated file is refused with its line.
TEST(KmlReader, HostileAndDamagedInput)
{
    // One entity points at a file and the other multiplies text. The name must come back as the
    // literal "&x;&b;", which shows that neither was replaced by its content.
    const QByteArray entities = "<?xml version='1.0'?>\n<!DOCTYPE kml [<!ENTITY x SYSTEM 'file:///etc/passwd'>"
                                "<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]>\n"
                                "<kml><Placemark><name>&x;&b;</name><Point><coordinates>1,2,3</coordinates></Point>"
                                "</Placemark></kml>";
    EXPECT_EQ(placedNames(readKml(entities)), QStringList{"&x;&b;_1"});

    QByteArray deep;
    // Deep enough that a walk calling itself once per folder would be likely to exhaust the stack.
    constexpr int kDepth = 200000;
    for (int i = 0; i < kDepth; ++i)
        deep += "<Folder>";
    deep += "<Placemark><Point><coordinates>1,2,3</coordinates></Point></Placemark>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</Folder>";
    EXPECT_EQ(placedNames(readKml(deep)), QStringList{"Point_1"});

    const QByteArray own = writeKml({row("A", 1, 2)}, kmlOptions());
    const QByteArray cut = own.left(own.size() - 20);
    const QString truncated = failureOf([&] { readKml(cut, "pts.kml"); });
    EXPECT_TRUE(truncated.startsWith("Tệp \"pts.kml\" không phải XML hợp lệ")) << truncated.toStdString();
    // Cutting the last 20 bytes leaves the document open at its end, so the line to be named is
    // the last one: the line breaks before it plus one.
    EXPECT_TRUE(truncated.contains(QStringLiteral("dòng %1").arg(cut.count('\n') + 1))) << truncated.toStdString();
}

// A KMZ is read by member name in memory: doc.kml, else the KML named like the
// archive. Nothing is extracted, and members with folder parts are never read.
TEST(KmzReader, MembersReadByNameInMemory)
{
    // The archive lies one folder down, so what a member "../x" would make lands
    // in a folder of this test's own.
    QTemporaryDir outer;
    // QTemporaryDir replaces the XXXXXX with characters that make the name unique.
    QTemporaryDir dir(outer.path() + QStringLiteral("/work-XXXXXX"));
    // The two documents differ in their point names, so a result with EVIL in it would show that
    // the wrong member was read.
    const QByteArray kml = writeKml({row("K1", 21.0, 105.0), row("K2", 21.5, 105.5)}, kmlOptions());
    const QByteArray other = writeKml({row("EVIL", 1.0, 1.0)}, kmlOptions());

    // The members with folder parts come first, so a reader that took the first KML, or compared
    // only the last part of the name, would get the wrong document.
    const QString doc = makeZip(dir, "a.kmz", {{"../x", other}, {"../doc.kml", other}, {"doc.kml", kml}});
    // Listed after the archive has been made, so a.kmz is in both lists and only something added
    // by reading would make them differ.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(placedNames(LoadfileKML(doc)), (QStringList{"K1_1", "K2_1"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath("../x")));
    const platform::ZipArchive archive(doc);
    EXPECT_FALSE(archive.readMember("../x").has_value());
    EXPECT_FALSE(archive.readMemberAtMost("../doc.kml", 1 << 20).has_value());

    // The extension is recognised in capitals, and without a doc.kml the member with the archive's
    // own base name is used, here with non-ASCII letters.
    const QString named = makeZip(dir, "Sông Đà.KMZ", {{"Sông Đà.kml", kml}});
    EXPECT_EQ(placedNames(LoadfileKML(named)), (QStringList{"K1_1", "K2_1"}));

    // Both members would fit if their folders were ignored; the file is refused instead, with the
    // two names that were looked for.
    const QString none = makeZip(dir, "b.kmz", {{"../b.kml", other}, {"files/doc.kml", other}});
    EXPECT_EQ(failureOf([&] { LoadfileKML(none); }), "Tệp KMZ \"b.kmz\" không có \"doc.kml\" hay \"b.kml\".");

    TReadLimits small;
    small.maxBytes = 200;
    EXPECT_TRUE(failureOf([&] { LoadfileKML(doc, small); }).contains("quá lớn")) << failureOf([&] { LoadfileKML(doc, small); }).toStdString();
    // The extension decides how a file is opened: plain KML text named .kmz is refused as an
    // archive, not read as KML.
    const QString notZip = writeFile(dir, "c.kmz", kml);
    EXPECT_TRUE(failureOf([&] { LoadfileKML(notZip); }).contains("Không mở được tệp nén"));
}

// --- a drawing's KML, streamed --------------------------------------------------

TEST(KmlDocument, ColourTextsAndStyleNumbers)
{
    struct Colour { int index, alpha; const char* kml; };
    // KML writes colours as alpha, blue, green, red, so index 1, red, becomes ff0000ff. The alpha
    // is the plain value in hexadecimal: 70 gives 46 and 128 gives 80.
    for (const Colour& c : {Colour{1, 255, "ff0000ff"}, Colour{7, 255, "ffffffff"}, Colour{0, 255, "ff000000"},
                            Colour{8, 70, "46808080"}, Colour{12, 255, "ff0000a5"}, Colour{5, 128, "80ff0000"}, Colour{3, 0, "0000ff00"}})
        EXPECT_EQ(AciToKmlColor(c.index, c.alpha), c.kml) << c.index;
    EXPECT_EQ(RgbToKmlColor(0x123456, 255), "ff563412");
    EXPECT_EQ(withKmlAlpha("ff0000ff", 127), "7f0000ff");
    struct Number { int n; const char* text; };
    // Numbers below 100 get two zeros in front, whatever their length, so 10 becomes 0010 and not
    // 010; from 100 on they stand as they are. Style names are built with this, so a change would
    // alter the ids in the file.
    for (const Number& n : {Number{0, "000"}, Number{9, "009"}, Number{10, "0010"}, Number{99, "0099"}, Number{100, "100"},
                            Number{1234, "1234"}})
        EXPECT_EQ(kmlStyleNumber(n.n), n.text);
    struct Garmin { int index; const char* name; };
    for (const Garmin& g : {Garmin{1, "Red"}, Garmin{7, "White"}, Garmin{212, "Magenta"}, Garmin{252, "DarkGray"},
                            Garmin{147, "DarkBlue"}, Garmin{11, "Black"}, Garmin{300, "Black"}})
        EXPECT_EQ(AciToGarminColor(g.index), g.name) << g.index;
    // "&" becomes "+", and the carriage return and the control character after it leave a single
    // blank. The literal is split because "\x01C" would be read as one character.
    EXPECT_EQ(CleanKmlText("A & B\r\x01" "C"), "A + B C");
}

namespace {

TKmlDocumentOptions documentOptions(const QString& name = "Site.kml")
{
    TKmlDocumentOptions o;
    o.documentName = name;
    o.centreKnown = true;
    o.centreB = 21.0;
    o.centreL = 105.8;
    o.diagonal = 1234.4;
    return o;
}

} // namespace

// Writes one document with each kind of placemark and checks its text, then what GDAL and our own
// reader make of it. A style has to be registered before its names can be used in a placemark,
// apart from those numbered 000, which the document brings with it.
TEST(KmlDocument, StylesPlacemarksAndViewAsViewersReadThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Site.kml");
    TKmlDocumentWriter w(path, documentOptions());
    const TKmlStyleNames red = w.RegisterStyleK("ff0000ff", "", 1, 0, "1");
    EXPECT_EQ(red.Name, "Polyline_001");
    EXPECT_EQ(red.NameU, "InPolyline_MapPolyline_001");
    // The same values give the same names back, so a caller may register a style for each object
    // without filling the file with copies.
    EXPECT_EQ(w.RegisterStyleK("ff0000ff", "", 1, 0, "1").Name, "Polyline_001");  // registered once
    w.WriteLinePlacemark({21.0, 21.001}, {105.8, 105.801}, {0, 0}, red.Name, red.NameU, "A & B <b>", false);
    const TKmlStyleNames area = w.RegisterStyleK("ff00ff00", "", 2, 0, "2", true);
    // The last argument marks the line as closed, and GDAL then reports it as a polygon. The first
    // and last vertex are the same, as a KML ring requires.
    w.WriteLinePlacemark({21.0, 21.001, 21.001, 21.0}, {105.8, 105.8, 105.801, 105.8}, {1.5, 1.5, 1.5, 1.5}, area.Name,
                         area.NameU, "0", true);
    const TKmlStyleNames label = w.RegisterStyleP("ffffffff", "");
    // The longitude comes before the latitude in this call, the opposite of the line and polygon
    // calls. The height 12.3456 is written as 12.35, and the coordinates keep ten decimals.
    w.WritePointPlacemark("Trạm 1", label.NameU, "Mốc", 12.3456, 105.812345678901234, 21.0123456789012);
    // The first ring is the outer boundary and the other two are holes. Each vertex is a pair of
    // latitude and longitude.
    w.WritePolygonPlacemark({{{21.0, 105.8}, {21.0, 105.9}, {21.1, 105.9}, {21.0, 105.8}},
                             {{21.01, 105.81}, {21.01, 105.82}, {21.02, 105.82}, {21.01, 105.81}},
                             {{21.03, 105.83}, {21.03, 105.84}, {21.04, 105.84}, {21.03, 105.83}}},
                            "Polygon_000", "InPolygonMap_Polygon_000", "hatch");
    w.WriteLinePlacemark({21.0}, {105.8}, {0}, "one", red.NameU, "0", false);  // one point: nothing
    w.finish();

    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);
    for (const char* expected : {"<Style id=\"Polygon_000\">", "<color>46808080</color>", "<Style id=\"Polyline_001\">",
                                 "<color>ff0000ff</color>", "<styleUrl>#InPolyline_MapPolyline_001</styleUrl>",
                                 "<description>A + B &lt;b&gt;</description>", "<name>Site.kml</name>",
                                 "<longitude>105.8</longitude>", "<range>1234</range>",
                                 "<coordinates>105.8123456789,21.0123456789,12.35</coordinates>",
                                 "<innerBoundaryIs>", "<styleUrl>#Polyline_000</styleUrl>"})
        EXPECT_TRUE(bytes.contains(expected)) << expected;
    // The first style in the file is the polygon one, although a polyline style was the first to
    // be registered, so styles are grouped by kind and not by the order of the calls.
    EXPECT_EQ(bytes.indexOf("<Style id=\"Polygon_000\">"), bytes.indexOf("<Style id="));  // polygons first
    EXPECT_EQ(xmllintComplaint(path), QString());
    const std::vector<OgrFeature> features = ogrFeatures(path);
    ASSERT_EQ(features.size(), 4u);
    EXPECT_EQ(features[0].geometry, "LINESTRING");
    EXPECT_EQ(features[1].geometry, "POLYGON");
    EXPECT_EQ(features[2].name, "Trạm 1");
    EXPECT_EQ(features[3].geometry, "POLYGON");
    const TExchangeRead read = LoadfileKML(path);
    ASSERT_EQ(read.ListLine1.size(), 6u);  // line, ring, point, three rings
    // The expected value is the input cut to the ten decimals that were written, not the longer
    // number passed in.
    EXPECT_DOUBLE_EQ(read.ListLine1[2].L[0], 105.81234567890);
    EXPECT_TRUE(read.problems.isEmpty());
}

TEST(KmlDocument, ViewFallsBackToTheCountryOutsideIt)
{
    struct Case { bool known; double B, L; const char* lat; const char* lon; const char* range; };
    // Latitude and longitude fall back separately: 30.5 is replaced by 16 while 105.5 stays, and
    // 95 is replaced by 105 while 10.5 stays. The range falls back to 500000 as soon as either
    // does, or when no centre is known; otherwise it is the diagonal 1234.4 without its decimals.
    for (const Case& c : {Case{true, 30.5, 105.5, "16", "105.5", "500000"}, Case{true, 10.5, 95, "10.5", "105", "500000"},
                          Case{false, 0, 0, "16", "105", "500000"}, Case{true, 10.5, 106.25, "10.5", "106.25", "1234"}}) {
        QTemporaryDir dir;
        TKmlDocumentOptions o = documentOptions();
        o.centreKnown = c.known;
        o.centreB = c.B;
        o.centreL = c.L;
        TKmlDocumentWriter w(dir.filePath("v.kml"), o);
        w.finish();
        const QByteArray bytes = readAll(dir.filePath("v.kml"));
        EXPECT_TRUE(bytes.contains(QByteArray("<latitude>") + c.lat + "</latitude>")) << c.B;
        EXPECT_TRUE(bytes.contains(QByteArray("<longitude>") + c.lon + "</longitude>")) << c.L;
        EXPECT_TRUE(bytes.contains(QByteArray("<range>") + c.range + "</range>")) << c.B;
    }
}

// A long document is written in parts and joined on finish(). The joined file must look as if it
// had been written in one go: a single byte-order mark, all placemarks, and no part left in the
// folder.
TEST(KmlDocument, CutIntoPartsAndJoinedWithOneByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Big.kml");
    TKmlDocumentOptions o = documentOptions("Big.kml");
    o.maxLines = 100;
    // The blanks around the scale must not reach the file, where 1.2 is expected.
    o.symbolScale = " 1.2 ";
    TKmlDocumentWriter w(path, o);
    const TKmlStyleNames label = w.RegisterStyleP("ff00ffff", "");
    for (int i = 0; i < 35; ++i)  // 35 labels of 10 lines
        w.WritePointPlacemark(QString("P%1").arg(i), label.NameU, "0", 0, 105.8 + i * 1e-4, 21.0);
    w.finish();
    // 35 labels of 10 lines are 350 lines, which at 100 lines a part need at least three parts.
    EXPECT_GE(w.partCount(), 3);
    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);
    EXPECT_TRUE(bytes.contains("<name>Big.kml</name>\r\n\t<open>1</open>"));
    EXPECT_TRUE(bytes.contains("<scale>1.2</scale>"));
    // Hidden files are listed too, so that parts kept under a hidden name would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Big.kml"});
    EXPECT_EQ(xmllintComplaint(path), QString());
    EXPECT_EQ(ogrFeatures(path).size(), 35u);
}

// Destroying the writer without finish() is how an export is given up: the earlier file stays, and
// the writer clears away what it had written so far.
TEST(KmlDocument, AnUnfinishedDocumentLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "Site.kml", "old");
    {
        TKmlDocumentWriter w(path, documentOptions());
        // The style is named directly, without registering one, because this document is not meant
        // to be completed.
        w.WritePointPlacemark("A", "InPointMap_Point_000", "0", 0, 105.8, 21.0);
    }
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Site.kml"});
}
