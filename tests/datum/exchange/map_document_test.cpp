/*
 * Checks a small map written as KML and GPX, both with the project's own readers and with outside
 * tools. The tests of written files start from one sample map, so the colours, counts, names and
 * coordinates they expect must change together with it. writeMapKml and writeMapGpx return bytes
 * that are searched line by line; the matching save functions put the file on disk, where xmllint,
 * Python and GDAL can open it. The outside readers matter because a mistake shared by writer and
 * reader would cancel out in a round trip.
 */
#include "datum/exchange/features.h"
#include "datum/exchange/map_document.h"
#include "exchange_test_support.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace datum::exchange;
using namespace exchange_test;

namespace {

// Packs red into the low byte and blue into the third, giving 0x00bbggrr. That is the order of
// KML's aabbggrr once an alpha is put in front: rgb(0, 0, 255) is 0x00ff0000, and with alpha 200
// (c8) the file holds c8ff0000. Each part must be 0 to 255, as nothing is masked.
constexpr quint32 rgb(int r, int g, int b) { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }

// Vertices are given latitude first. The polygon has four vertices and is not closed, so its KML
// ring grows to five points while its GPX track stays at four.
TMapDocument sampleMap()
{
    TMapDocument d;
    TMapPolygon pg;
    pg.path = {{21.0, 105.0}, {21.0, 105.01}, {21.01, 105.01}, {21.01, 105.0}};
    pg.border = rgb(0, 0, 255);
    pg.borderAlpha = 200;
    pg.fill = rgb(0, 255, 0);
    pg.fillAlpha = 100;
    pg.width = 2;
    pg.garminColor = QStringLiteral("Blue");
    d.polygons.push_back(pg);
    TMapPolyline pl;
    // Fifteen significant digits, so a writer that rounds to a shorter form is caught when the
    // value is read back.
    pl.path = {{21.0285110000001, 105.804817123456}, {21.03, 105.81}, {21.04, 105.8}};
    pl.colour = rgb(255, 0, 0);
    pl.width = 3;
    pl.garminColor = QStringLiteral("Red");
    d.polylines.push_back(pl);
    // The ampersand and angle brackets need escaping in XML, and GPX names also turn this
    // ampersand into a plus.
    d.markers.push_back({QStringLiteral("A&B<1>"), 21.02, 105.83, QStringLiteral("PGpsRed.png")});
    // A name outside ASCII exercises the UTF-8 output, and the empty icon must still produce a
    // style of its own.
    d.markers.push_back({QStringLiteral("Mốc 2"), 21.025, 105.835, QString()});
    return d;
}

TMapKmlOptions kmlOptions()
{
    TMapKmlOptions o;
    o.documentName = QStringLiteral("map.kml");
    return o;
}

// Keep the Z in the text: without it Qt reads local time, and the instant would depend on the
// machine's time zone.
TMapGpxOptions gpxOptions(const char* start = "2026-12-17T10:00:00Z")
{
    TMapGpxOptions o;
    o.start = QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate);
    return o;
}

// Drops three bytes for the UTF-8 byte order mark without checking them, so the input must start
// with one. Lines are split on the full CRLF pair; bare line feeds would leave lines joined and
// the lookups would fail.
QStringList linesOf(const QByteArray& bytes) { return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")); }

} // namespace

// The file's layout: one style per object, polygons before polylines before
// markers, colours aabbggrr with each object's alpha, an empty href for the
// default marker, and every text escaped.
TEST(MapKml, StylesAndPlacemarksInTheirOrder)
{
    const QByteArray kml = writeMapKml(sampleMap(), kmlOptions());
    ASSERT_TRUE(kml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const QStringList lines = linesOf(kml);
    const auto at = [&](const char* line) { return lines.indexOf(QString::fromUtf8(line)); };
    // Each entry is a complete line, tabs and spaces included, because the list lookup compares
    // whole strings. The entries must stand in file order.
    const struct {
        const char* line;
    } expected[] = {
        {"\t<name>map.kml</name>"},
        {"\t<Style id=\"Polygon1\">"},
        {"      <color>c8ff0000</color>"},
        {"\t\t  \t<color>6400ff00</color>"},
        {"\t<Style id=\"PLine1\">"},
        {"\t\t\t<color>ff0000ff</color>"},
        {"\t\t\t<width>3</width>"},
        {"\t<Style id=\"Point1\">"},
        {"\t\t\t\t<href>PGpsRed.png</href>"},
        {"\t<Style id=\"Point2\">"},
        {"\t\t\t\t<href></href>"},
        {"\t<Folder>"},
        {"\t\t\t<styleUrl>#Polygon1</styleUrl>"},
        {"\t\t\t<styleUrl>#PLine1</styleUrl>"},
        {"\t\t\t\t 105.804817123456,21.0285110000001,0 105.81,21.03,0 105.8,21.04,0"},
        {"\t\t\t<name>A&amp;B&lt;1&gt;</name>"},
        {"\t\t\t<styleUrl>#Point1</styleUrl>"},
        {"\t\t\t\t<coordinates>105.83,21.02,0</coordinates>"},
        {"\t\t\t<name>Mốc 2</name>"},
        {"\t</Folder>"},
        {"</kml>"},
    };
    // indexOf returns -1 for a missing line, which is not greater than the starting -1, so even a
    // missing first entry fails. It finds the first occurrence, so that is the one whose position
    // is compared.
    int last = -1;
    for (const auto& e : expected) {
        const int i = int(lines.indexOf(QString::fromUtf8(e.line)));
        EXPECT_GT(i, last) << e.line;
        // Keeping the larger index stops one missing line from lowering the bar for the entries
        // after it.
        last = std::max(last, i);
    }
    // The ring is closed on the file, as a LinearRing must be.
    EXPECT_GE(at("\t\t\t\t 105,21,0 105.01,21,0 105.01,21.01,0 105,21.01,0 105,21,0"), 0);

    // Without polygons and lines their styles must be absent too, while markers keep their own
    // numbering from 1.
    TMapDocument markersOnly;
    markersOnly.markers = sampleMap().markers;
    const QString only = QString::fromUtf8(writeMapKml(markersOnly, kmlOptions()));
    EXPECT_FALSE(only.contains(QStringLiteral("Polygon1")));
    EXPECT_FALSE(only.contains(QStringLiteral("PLine1")));
    EXPECT_TRUE(only.contains(QStringLiteral("<styleUrl>#Point2</styleUrl>")));
}

// What the map writes, the map's reader takes back with its styles; a style
// map gives its normal colour and the highlight's as the hover colour.
TEST(MapKml, ReadBackWithStylesAndStyleMaps)
{
    const TFeatureRead read = readKmlFeatures(writeMapKml(sampleMap(), kmlOptions()));
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join('\n').toStdString();
    // One polygon, one polyline and two markers, in the order written. The fatal assert protects
    // the indexing below.
    ASSERT_EQ(read.features.size(), 4u);
    const TFeature& ring = read.features[0];
    EXPECT_EQ(ring.kind, TFeatureKind::Ring);
    EXPECT_EQ(ring.look.border, "c8ff0000");
    EXPECT_EQ(ring.look.fill, "6400ff00");
    EXPECT_EQ(ring.look.width, "2");
    // The reader keeps the closing vertex, hence five and not four.
    EXPECT_EQ(ring.B.size(), 5u);
    const TFeature& line = read.features[1];
    EXPECT_EQ(line.kind, TFeatureKind::Line);
    EXPECT_EQ(line.look.border, "ff0000ff");
    EXPECT_EQ(line.look.width, "3");
    ASSERT_EQ(line.B.size(), 3u);
    EXPECT_NEAR(line.B[0], 21.0285110000001, 1e-13);
    EXPECT_NEAR(line.L[0], 105.804817123456, 1e-12);
    EXPECT_EQ(read.features[2].name, "A&B<1>");
    EXPECT_EQ(read.features[2].look.icon, "PGpsRed.png");
    // An empty href still counts as a resolved style: found is true although the icon text is
    // empty.
    EXPECT_TRUE(read.features[3].look.found);
    EXPECT_EQ(read.features[3].look.icon, "");

    // Covers what the sample map does not produce: a StyleMap, a folder inside a folder, and a
    // placemark with both a styleUrl and its own Style. For the first placemark #rb leads through
    // normal to #red, which gives border ff0000ff, width 4 and the icon, and through highlight to
    // #blue, which gives 7fff0000.
    const QByteArray styleMap =
        "<kml><Document>"
        "<Style id='red'><IconStyle><Icon><href>https://x.invalid/r.png</href></Icon></IconStyle>"
        "<LineStyle><color>ff0000ff</color><width>4</width></LineStyle></Style>"
        "<Style id='blue'><LineStyle><color>7fff0000</color></LineStyle></Style>"
        "<StyleMap id='rb'><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair>"
        "<Pair><key>highlight</key><styleUrl>#blue</styleUrl></Pair></StyleMap>"
        "<Folder><Folder><Placemark><name>L</name><styleUrl>#rb</styleUrl>"
        "<LineString><coordinates>105,21,0 105.1,21.1,0</coordinates></LineString></Placemark>"
        "<Placemark><name>inline</name><styleUrl>#rb</styleUrl><Style><LineStyle><color>ff00ff00</color></LineStyle></Style>"
        "<Point><coordinates>105,21</coordinates></Point></Placemark></Folder></Folder></Document></kml>";
    const TFeatureRead mapped = readKmlFeatures(styleMap);
    ASSERT_EQ(mapped.features.size(), 2u);
    EXPECT_EQ(mapped.features[0].look.border, "ff0000ff");
    EXPECT_EQ(mapped.features[0].look.highlight, "7fff0000");
    EXPECT_EQ(mapped.features[0].look.width, "4");
    EXPECT_EQ(mapped.features[0].look.icon, "https://x.invalid/r.png");
    EXPECT_EQ(mapped.features[1].look.border, "ff00ff00");  // the placemark's own style wins
}

// Folders nested far deeper than any viewer writes are walked without
// recursion: the placemark at the bottom is read, nothing crashes.
TEST(MapKml, DeeplyNestedFoldersAreRead)
{
    const int depth = 200000;
    QByteArray kml = "<kml><Document>";
    // A level costs 17 bytes, 8 for the opening tag and 9 for the closing one, so 200000 levels
    // take 3,400,000 bytes. The extra 400 covers the text around them.
    kml.reserve(depth * 17 + 400);
    for (int i = 0; i < depth; ++i)
        kml += "<Folder>";
    kml += "<Placemark><name>deep</name><Point><coordinates>105.5,21.5,0</coordinates></Point></Placemark>";
    for (int i = 0; i < depth; ++i)
        kml += "</Folder>";
    kml += "</Document></kml>";
    const TFeatureRead read = readKmlFeatures(kml);
    ASSERT_EQ(read.features.size(), 1u);
    EXPECT_EQ(read.features[0].name, "deep");
    // readKml gets the same bytes and must cope with the same depth.
    EXPECT_EQ(placePoints(readKml(kml).ListLine1).size(), 1u);
}

// The cases share one counter that the function advances, so their order matters. An empty title
// uses up a number and a given one does not: K1 between empty titles leaves the next at 003. The
// ampersand becomes a plus inside A&B but stays when it ends the title.
TEST(MapGpx, WaypointNamesAsReceiversTakeThem)
{
    // The last three titles carry formatting codes. The leading run up to and including \l is
    // dropped when text follows, giving NHA; with nothing after it the result is l, and \fx, which
    // has no semicolon, loses just the backslash.
    const struct {
        const char* title;
        const char* written;
    } cases[] = {
        {"", "001"}, {"", "002"}, {"K1", "K1"}, {"", "003"},
        {"A&B", "A+B"}, {"A&", "A&"}, {"\\fArial|b0;\\lNHA", "NHA"}, {"\\fArial|b0;\\l", "l"}, {"\\fx", "fx"},
    };
    int unnamed = 0;
    for (const auto& c : cases)
        EXPECT_EQ(GpxWaypointName(QString::fromUtf8(c.title), unnamed), QString::fromUtf8(c.written)) << c.title;
    // Three digits are a minimum width, so the number after 999 is written with four.
    unnamed = 999;
    EXPECT_EQ(GpxWaypointName({}, unnamed), "1000");
}

// Waypoints one second apart in UTC (the date turns at midnight), none for a
// point at latitude or longitude 0, tracks after them in the receiver's
// colour; xmllint and GDAL read the file, and so do we, to 1e-9 degrees.
TEST(MapGpx, WaypointsThenTracksReadByOthersAndUs)
{
    // Four markers go in and three waypoints come out. The one at latitude 0 is dropped without
    // using up a second, and the last marker, the only one without a title, becomes 001.
    TMapDocument d = sampleMap();
    d.markers.insert(d.markers.begin() + 1, TMapMarker{QStringLiteral("zero"), 0.0, 105.9, {}});
    d.markers.push_back({QString(), 21.03, 105.84, {}});
    // The first waypoint comes one second after the start, so 23:59:59 gives 00:00:00, 00:00:01
    // and 00:00:02 of the next day.
    const QByteArray gpx = writeMapGpx(d, gpxOptions("2026-12-17T23:59:59Z"));
    const QString text = QString::fromUtf8(gpx);
    EXPECT_FALSE(text.contains(QStringLiteral("zero")));
    const QStringList lines = linesOf(gpx);
    QStringList times;
    // The four-space indent matches the metadata's time as well as the waypoints', which is why
    // four times are expected for three waypoints.
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("    <time>")))
            times << l.trimmed();
    // the metadata's time is the last waypoint's
    EXPECT_EQ(times, (QStringList{"<time>2026-12-18T00:00:02Z</time>", "<time>2026-12-18T00:00:00Z</time>",
                                  "<time>2026-12-18T00:00:01Z</time>", "<time>2026-12-18T00:00:02Z</time>"}));
    // Both numbers are 18 characters long, which leaves 15 decimals for the latitude and 14 for
    // the longitude.
    EXPECT_TRUE(lines.contains(QStringLiteral("  <wpt lat=\"21.020000000000000\" lon=\"105.83000000000000\">")));
    // The ampersand is already a plus here, so just the angle brackets appear as entities.
    EXPECT_TRUE(lines.contains(QStringLiteral("    <name>A+B&lt;1&gt;</name>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    <name>001</name>")));
    EXPECT_LT(lines.indexOf(QStringLiteral("    <name>Track1</name>")), lines.indexOf(QStringLiteral("    <name>Track2</name>")));
    EXPECT_GT(lines.indexOf(QStringLiteral("        <gpxx:DisplayColor>Blue</gpxx:DisplayColor>")), lines.indexOf(QStringLiteral("  </wpt>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("        <gpxx:DisplayColor>Red</gpxx:DisplayColor>")));

    QTemporaryDir dir;
    const QString path = dir.filePath("map.gpx");
    SaveMapGpx(path, d, gpxOptions());
    EXPECT_EQ(xmllintComplaint(path), QString());
    std::vector<OgrFeature> features;
    // GDAL also offers the vertices of tracks as a layer of their own. Without them three
    // waypoints and two tracks remain, five features.
    for (OgrFeature& f : ogrFeatures(path))
        if (f.layer != "track_points")
            features.push_back(std::move(f));
    ASSERT_EQ(features.size(), 5u);
    EXPECT_EQ(features[0].layer, "waypoints");
    EXPECT_EQ(features[0].name, "A+B<1>");
    EXPECT_EQ(features[1].name, "Mốc 2");
    EXPECT_EQ(features[3].layer, "tracks");
    EXPECT_EQ(features[3].name, "Track1");
    EXPECT_EQ(features[3].coordinates.size(), 4u);  // a polygon goes as the open track it is drawn

    const TFeatureRead back = LoadGpxFeatures(path);
    ASSERT_EQ(back.features.size(), 5u);
    // Index 4 is the polyline, after three waypoints and the polygon's track.
    EXPECT_EQ(back.features[4].garminColor, "Red");
    const std::vector<TMapVertex>& path0 = d.polylines[0].path;
    ASSERT_EQ(back.features[4].B.size(), path0.size());
    for (size_t i = 0; i < path0.size(); ++i) {
        EXPECT_NEAR(back.features[4].B[i], path0[i].B, 1e-9);
        EXPECT_NEAR(back.features[4].L[i], path0[i].L, 1e-9);
    }
    EXPECT_NEAR(back.features[0].B[0], 21.02, 1e-9);

    // Nothing but a point at 0: no bounds to give, and the file is still valid GPX.
    TMapDocument none;
    none.markers.push_back({QStringLiteral("z"), 0, 0, {}});
    const QString empty = writeFile(dir, "none.gpx", writeMapGpx(none, gpxOptions()));
    EXPECT_FALSE(QString::fromUtf8(readAll(empty)).contains(QStringLiteral("bounds")));
    EXPECT_EQ(xmllintComplaint(empty), QString());
}

// GDAL's KML reader takes the file with the same names and coordinates, the
// old file stays whole when the write is stopped, and a folder that is not
// there is reported.
TEST(MapKml, OutsideReadersStopAndFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("map.kml");
    // No options are passed, so the document name checked below has to come from the file name.
    SaveMapKml(path, sampleMap());
    EXPECT_EQ(xmllintComplaint(path), QString());
    EXPECT_TRUE(QString::fromUtf8(readAll(path)).contains(QStringLiteral("<name>map.kml</name>")));
    // ElementTree matches tags by namespace and undoes the escapes, so this shows the names an
    // independent parser sees. The polygon and the polyline have no name and print as empty, hence
    // the two leading bars.
    const ToolRun python = runTool(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                                   "n='{http://www.opengis.net/kml/2.2}'\n"
                                                   "r=E.parse(sys.argv[1]).getroot()\n"
                                                   "print('|'.join(p.findtext(n+'name') or '' for p in r.iter(n+'Placemark')))"),
                                    path});
    EXPECT_EQ(python.out.trimmed(), "||A&B<1>|Mốc 2") << python.err.toStdString();
    // GDAL's two KML drivers: LIBKML first, then the plain one
    for (const char* skip : {"KML", "LIBKML"}) {
        // The second argument names the driver to leave out, so skipping KML lets LIBKML read the
        // file and the other way round.
        const std::vector<OgrFeature> features = ogrFeatures(path, QString::fromLatin1(skip));
        ASSERT_EQ(features.size(), 4u) << skip;
        EXPECT_EQ(features[0].geometry, "POLYGON");
        EXPECT_EQ(features[0].coordinates.size(), 5u);
        EXPECT_EQ(features[1].geometry, "LINESTRING");
        EXPECT_EQ(features[2].name, "A&B<1>");
        ASSERT_EQ(features[3].coordinates.size(), 1u);
        // Index 0 is the longitude, since KML and GDAL put x first.
        EXPECT_NEAR(features[3].coordinates[0][0], 105.835, 1e-12);
        EXPECT_NEAR(features[3].coordinates[0][1], 21.025, 1e-12);
    }

    TMapKmlOptions stopping;
    // Breaks off the save by throwing from the callback. It has to be called with done equal to 3,
    // or nothing is thrown and the expectation below fails.
    stopping.progress = [](int done, int) {
        if (done == 3)
            platform::fail(QStringLiteral("Dừng giữa chừng"));
    };
    const QByteArray before = readAll(path);
    EXPECT_THROW(SaveMapKml(path, sampleMap(), stopping), platform::Failure);
    EXPECT_EQ(readAll(path), before);
    // A try block and not EXPECT_THROW, because the message is checked too: it names the file
    // without its folders.
    try {
        SaveMapGpx(dir.filePath("no/such/x.gpx"), sampleMap());
        ADD_FAILURE() << "written into a missing folder";
    } catch (const platform::Failure& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Không ghi được tệp \"x.gpx\""))) << e.message().toStdString();
    }
}
