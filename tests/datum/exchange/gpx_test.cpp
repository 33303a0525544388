/*
 * Tests GPX exchange in both directions: documents made from rows in memory or streamed to disk,
 * and files read back into groups of points. In the round trips, rows go through writeGpx or
 * SaveGPX1 and the result is checked by xmllint, by GDAL and by the library's own reader. Reading
 * gives a TExchangeRead, whose ListLine1 holds the groups and whose problems holds messages about
 * what was passed over; placePoints then turns the groups into single named points. Input that
 * cannot be used as a whole raises platform::Failure instead, and the tests compare its message.
 */
#include "datum/exchange/exchange.h"
#include "exchange_test_support.h"

#include "datum/exchange/xml_support.h"
#include "platform/core/errors.h"
#include "tests/fuzz/exchange_file_outcome.h"

#include <optional>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTimeZone>

using namespace datum::exchange;
using namespace exchange_test;

namespace {

// The stamp is fixed because the output is compared byte for byte, with stored fixtures and with a
// second run of the writer; a running clock would make those comparisons fail at random.
TGpxOptions gpxOptions()
{
    TGpxOptions o;
    o.iconUrl = QStringLiteral("https://example.invalid/uploads/Symbol/Point.png");
    o.makerUrl = QStringLiteral("http://www.garmin.com");
    o.stamp = fixedStamp();
    return o;
}

// Each row brings its own difficulty: a plain name with a height, a name full of markup characters
// with height "0", and a non-ASCII name with quotes and an empty height. The fixtures depend on
// these values and their order, so a change here means new fixtures.
std::vector<TExchangeRow> sampleRows()
{
    return {row(QStringLiteral("M1"), 21.0, 105.5, QStringLiteral("12.5")),
            row(QStringLiteral("A&B<1>"), 21.1, 105.6, QStringLiteral("0")),
            row(QStringLiteral("Mốc \"3\""), 8.75, 104.25, QStringLiteral(""))};
}

// placePoints appends "_" and the point's number within its group, so the names show both which
// group a point came from and where it stood in it: a route "R" of two points gives R_1 and R_2.
QStringList placedNames(const TExchangeRead& read)
{
    QStringList names;
    for (const TPlacedPoint& p : placePoints(read.ListLine1))
        names << p.name;
    return names;
}

// Gives an empty string when f returns normally, so a check that the message contains or starts
// with some text also fails when nothing was thrown. Exceptions of other types are not caught here
// and fail the test by themselves.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.message();
    }
    return {};
}

} // namespace

// The whole layout receivers expect, byte for byte: waypoints and one route.
TEST(GpxWriter, WaypointsAndRouteAsReceiversExpect)
{
    const std::vector<TExchangeRow> rows = sampleRows();
    // The second argument picks the layout: 1 writes one waypoint per row, 2 writes one route
    // through the rows.
    EXPECT_EQ(writeGpx(rows, 1, gpxOptions()), readAll(fixture("waypoints.gpx")));
    TGpxOptions route = gpxOptions();
    route.routeName = QStringLiteral("M1 to ");  // the last grid row was empty
    EXPECT_EQ(writeGpx(rows, 2, route), readAll(fixture("route.gpx")));
}

// Ours is well-formed for xmllint and read back by GDAL with the same names
// and coordinates; and by us, with the grid names of the waypoints.
TEST(GpxWriter, OutsideReadersAndOursReadBackNamesAndCoordinates)
{
    QTemporaryDir dir;
    std::vector<TExchangeRow> rows = sampleRows();
    // A tab is allowed in XML 1.0 but the character 0x01 is not, so the writer has to replace it,
    // and the name comes back with U+FFFD in its place. The literal is split because "\x01c" would
    // be read as the single character 0x1C. The row also brings a negative latitude and a height
    // in exponent form.
    rows.push_back(row(QStringLiteral("Tab\tand\x01" "control"), -33.5, 151.25, QStringLiteral("1e3")));
    const QString waypoints = dir.filePath("w.gpx");
    SaveGPX1(waypoints, 1, rows, gpxOptions());
    EXPECT_EQ(readAll(waypoints), writeGpx(rows, 1, gpxOptions()));
    const QString route = writeFile(dir, "r.gpx", writeGpx(rows, 2, gpxOptions()));
    // The folder does not exist, so the target cannot be created. The message names the file
    // alone, without its folder.
    const QString refused = failureOf([&] { SaveGPX1(dir.filePath("no/such/folder/x.gpx"), 1, rows, gpxOptions()); });
    EXPECT_TRUE(refused.startsWith("Không ghi được tệp \"x.gpx\"")) << refused.toStdString();
    for (const QString& path : {waypoints, route})
        EXPECT_EQ(xmllintComplaint(path), QString()) << path.toStdString();

    const QStringList expectedNames{"M1", "A&B<1>", "Mốc \"3\"", QStringLiteral("Tab\tand\uFFFDcontrol")};
    std::vector<OgrFeature> features = ogrFeatures(waypoints);
    // Asserted rather than expected, because the loop below indexes features by row number.
    ASSERT_EQ(features.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(features[i].layer, "waypoints");
        EXPECT_EQ(features[i].name, expectedNames[qsizetype(i)]);
        ASSERT_EQ(features[i].coordinates.size(), 1u);
        // GDAL gives x before y, so element 0 is the longitude L and element 1 the latitude B.
        EXPECT_NEAR(features[i].coordinates[0][0], rows[i].L, 1e-12);
        EXPECT_NEAR(features[i].coordinates[0][1], rows[i].B, 1e-12);
    }
    features = ogrFeatures(route);
    // Only the first feature is looked at, as GDAL can list the points of a route as further
    // features after it.
    ASSERT_GE(features.size(), 1u);
    EXPECT_EQ(features[0].layer, "routes");
    // Without a routeName the writer makes one from the first and last row, "M1 to " followed by
    // the last name, with the forbidden character replaced there too.
    EXPECT_EQ(features[0].name, "M1 to Tab\tand\uFFFDcontrol");
    EXPECT_EQ(features[0].coordinates.size(), rows.size());

    const TExchangeRead read = LoadfileGPX(waypoints);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join('\n').toStdString();
    const std::vector<TPlacedPoint> points = placePoints(read.ListLine1);
    ASSERT_EQ(points.size(), rows.size());
    // The heights as read from the texts "12.5", "0", "" and "1e3": an empty height reads back as
    // 0, and the exponent form as 1000.
    const double heights[] = {12.5, 0, 0, 1000};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each waypoint forms a group of its own, so its number is 1 whatever its place in the
        // file.
        EXPECT_EQ(points[i].name, expectedNames[qsizetype(i)] + "_1");
        EXPECT_NEAR(points[i].B, rows[i].B, 1e-13);
        EXPECT_NEAR(points[i].L, rows[i].L, 1e-13);
        EXPECT_EQ(points[i].H, heights[i]);
    }
    // A route is one group, so its four points share the route's name and are numbered 1 to 4; the
    // names of the rows do not come back from it.
    const QStringList routeNames = placedNames(LoadfileGPX(route));
    EXPECT_EQ(routeNames, (QStringList{"M1 to Tab\tand\uFFFDcontrol_1", "M1 to Tab\tand\uFFFDcontrol_2",
                                       "M1 to Tab\tand\uFFFDcontrol_3", "M1 to Tab\tand\uFFFDcontrol_4"}));
}

// What receivers and other programs write, however laid out.
TEST(GpxReader, NamesHeightsAndLayoutsOfOtherWriters)
{
    // The names are the expected results after placePoints, and heights has one entry for each
    // expected point, in the same order.
    struct Case {
        const char* what;
        const char* gpx;
        QStringList names;
        std::vector<double> heights;
    };
    // Groups without a name fall back to "P" for a waypoint and "PL" for a line. Names and heights
    // lose the blanks and line breaks around them, so " K7 " gives K7_1. The segments of a track
    // form one group: one point in the first and two in the second are numbered T_1 to T_3. A name
    // in the metadata makes no point.
    const Case cases[] = {
        {"nameless route of three points",
         "<gpx><rte><rtept lat='21' lon='105'/><rtept lat='21.1' lon='105.1'/><rtept lat='21.2' lon='105.2'/></rte></gpx>",
         {"PL_1", "PL_2", "PL_3"},
         {0, 0, 0}},
        {"nameless waypoint", "<gpx><wpt lat='21' lon='105'><ele>3</ele></wpt></gpx>", {"P_1"}, {3}},
        {"height after the name, lon before lat",
         "<gpx>\n<wpt lon=\"105.5\"\n     lat=\"21.0\">\n<name> K7 </name>\n<time>x</time>\n<ele>\n 12.25 \n</ele>\n</wpt>\n</gpx>",
         {"K7_1"},
         {12.25}},
        {"route point heights, their own names not read",
         "<gpx><rte><name>R</name><rtept lat='21' lon='105'><name>a</name><ele>1.5</ele></rtept>"
         "<rtept lat='21' lon='105.1'><ele>2.5</ele></rtept></rte></gpx>",
         {"R_1", "R_2"},
         {1.5, 2.5}},
        {"track segments joined, lines after the track",
         "<gpx><trk><name>T</name><trkseg><trkpt lat='1' lon='2'/></trkseg><trkseg><trkpt lat='3' lon='4'/>"
         "<trkpt lat='5' lon='6'/></trkseg></trk></gpx>\n<!-- end -->\n\n",
         {"T_1", "T_2", "T_3"},
         {0, 0, 0}},
        {"prefixed namespace and CDATA name",
         "<g:gpx xmlns:g='http://www.topografix.com/GPX/1/1'><g:wpt lat='21' lon='105'>"
         "<g:name><![CDATA[A&B]]></g:name></g:wpt></g:gpx>",
         {"A&B_1"},
         {0}},
        {"no points at all", "<gpx><metadata><name>x</name></metadata></gpx>", {}, {}},
    };
    for (const Case& c : cases) {
        const TExchangeRead read = readGpx(QByteArray(c.gpx));
        EXPECT_EQ(placedNames(read), c.names) << c.what;
        const std::vector<TPlacedPoint> points = placePoints(read.ListLine1);
        // Stops the test at a wrong count, since the loop below would otherwise index past the end
        // of c.heights.
        ASSERT_EQ(points.size(), c.heights.size()) << c.what;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(points[i].H, c.heights[i]) << c.what;
        // None of these layouts is a fault, so none may leave a message, not even the file without
        // points.
        EXPECT_TRUE(read.problems.isEmpty()) << c.what;
    }
    // The two values differ and the longitude is written first, so a reader that took the
    // attributes by position instead of by name would put 105.5 into B.
    const TExchangeRead swapped = readGpx(QByteArray("<gpx><wpt lon='105.5' lat='21.25'/></gpx>"));
    ASSERT_EQ(swapped.ListLine1.size(), 1u);
    EXPECT_EQ(swapped.ListLine1[0].B[0], 21.25);
    EXPECT_EQ(swapped.ListLine1[0].L[0], 105.5);
}

// Twenty-four points from a GDAL-written file (an outside writer's layout).
TEST(GpxReader, ReadsWhatGdalWrites)
{
    QTemporaryDir dir;
    QByteArray csv = "name,lat,lon\n";
    // Each point is derived from its number, so the last one can be checked by hand: for i = 24
    // the latitude is 10.0 + 0.24 = 10.24 and the longitude 106.0 + 0.48 = 106.48.
    for (int i = 1; i <= 24; ++i)
        csv += QStringLiteral("Mốc %1,%2,%3\n").arg(i).arg(10.0 + i * 0.01, 0, 'f', 6).arg(106.0 + i * 0.02, 0, 'f', 6).toUtf8();
    const QString source = writeFile(dir, "points.csv", csv);
    const QString target = dir.filePath("gdal.gpx");
    // The two -oo options tell GDAL's CSV reader which columns hold x and y; without them the rows
    // would have no geometry to write as points.
    const ToolRun r = runTool("ogr2ogr", {"-f", "GPX", target, source, "-oo", "X_POSSIBLE_NAMES=lon", "-oo",
                                          "Y_POSSIBLE_NAMES=lat", "-nln", "waypoints"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<TPlacedPoint> points = placePoints(LoadfileGPX(target).ListLine1);
    ASSERT_EQ(points.size(), 24u);
    EXPECT_EQ(points[0].name, "Mốc 1_1");
    EXPECT_EQ(points[23].name, "Mốc 24_1");
    EXPECT_NEAR(points[23].B, 10.24, 1e-9);
    EXPECT_NEAR(points[23].L, 106.48, 1e-9);
}

// A point that cannot be read is passed over and named with its line; an
// unreadable height is taken as 0 and said so.
TEST(GpxReader, UnreadablePointsArePassedOverAndNamed)
{
    const QByteArray gpx = "<gpx>\n"
                           "<wpt lat='21' lon='105'><name>ok</name></wpt>\n"
                           "<wpt lat='abc' lon='105'><name>bad</name></wpt>\n"
                           "<wpt lat='95' lon='105'/>\n"
                           "<wpt lon='105'/>\n"
                           "<wpt lat='21' lon='105'><ele>1,5</ele></wpt>\n"
                           "<wpt lat='nan' lon='inf'/>\n"
                           "</gpx>\n";
    const TExchangeRead read = readGpx(gpx, "x.gpx");
    EXPECT_EQ(placedNames(read), (QStringList{"ok_1", "P_1"}));
    ASSERT_EQ(read.problems.size(), 5);
    EXPECT_TRUE(read.problems[0].startsWith("Dòng 3: ")) << read.problems[0].toStdString();
    EXPECT_TRUE(read.problems[0].contains("lat=\"abc\""));
    // 95 is a readable number but no latitude, so the message speaks of the range and not of the
    // text.
    EXPECT_TRUE(read.problems[1].startsWith("Dòng 4: ") && read.problems[1].contains("ngoài phạm vi"));
    // A comma is not taken as a decimal sign: "1,5" is reported as it stands, read neither as 1
    // nor as 1.5.
    EXPECT_TRUE(read.problems[3].startsWith("Dòng 6: ") && read.problems[3].contains("\"1,5\""));
}

// A damaged or truncated file is refused with a message saying where, and a
// reader never hangs or crashes on it.
TEST(GpxReader, DamagedFilesAreRefusedWithTheirLine)
{
    // A complete document of our own, halved for the first case and used whole for the size limit
    // at the end.
    QByteArray own = writeGpx(sampleRows(), 1, gpxOptions());
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"truncated", own.left(own.size() / 2), "không phải XML hợp lệ"},
        {"end tag mismatch", "<gpx>\n<wpt lat='1' lon='2'>\n</gpx>", "dòng 3"},
        {"empty", "", "tệp trống"},
        {"binary", QByteArray("\x00\x01\x02PK\x03\x04", 8), "không phải XML hợp lệ"},
        {"bad attribute", "<gpx><wpt lat=1 lon=2/></gpx>", "thuộc tính hỏng"},
    };
    for (const Case& c : cases) {
        // The second argument serves as the name shown in messages, so bytes in memory are
        // reported like a file.
        const QString message = failureOf([&] { readGpx(c.bytes, "hỏng.gpx"); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.startsWith("Tệp \"hỏng.gpx\"")) << c.what;
    }
    EXPECT_TRUE(failureOf([] { LoadfileGPX("/nonexistent/none.gpx"); }).contains("Không tìm thấy tệp"));
    TReadLimits small;
    small.maxBytes = 100;
    EXPECT_TRUE(failureOf([&] { readGpx(own, "big.gpx", small); }).contains("quá lớn"));
}

// Files not in UTF-8 keep their letters: a byte-order mark decides, else the
// declared encoding, else the legacy code page.
TEST(GpxReader, EncodingsKeepVietnameseNames)
{
    const QString name = QStringLiteral("Mốc Đ1");
    // The byte-order mark FF FE announces little-endian UTF-16, and the length is the number of
    // code units times two. QByteArray copies the units, so the temporary QString they come from
    // may go away at the end of the statement.
    const QByteArray utf16 = QByteArray("\xFF\xFE")
                             + QByteArray(reinterpret_cast<const char*>(
                                              QStringLiteral("<gpx><wpt lat='1' lon='2'><name>%1</name></wpt></gpx>").arg(name).utf16()),
                                          qsizetype(QStringLiteral("<gpx><wpt lat='1' lon='2'><name>%1</name></wpt></gpx>").arg(name).size() * 2));
    EXPECT_EQ(placedNames(readGpx(utf16)), QStringList{name + "_1"});
    // 0xE9 is "é" in ISO-8859-1 but not valid UTF-8 before "<", so the name survives only if the
    // declaration is followed.
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><gpx><wpt lat='1' lon='2'><name>Caf\xE9</name></wpt></gpx>";
    EXPECT_EQ(placedNames(readGpx(latin1)), QStringList{QStringLiteral("Café_1")});
    // There is neither a mark nor a declaration here. 0xD0 starts a two-byte sequence in UTF-8 and
    // "1" cannot continue it, so the bytes are not UTF-8; in windows-1258 the byte is "Đ". The
    // literal is split because "\xD01" would be read as one hexadecimal number.
    const QByteArray legacy = "<gpx><wpt lat='1' lon='2'><name>\xD0" "1</name></wpt></gpx>";  // windows-1258
    EXPECT_EQ(placedNames(readGpx(legacy)), QStringList{QStringLiteral("Đ1_1")});
}

// --- a drawing's GPX, streamed ---------------------------------------------------

TEST(GpxDocument, WaypointsThenTracksWithTheirNamesHeightsAndTimes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Site.gpx");
    TGpxDocumentOptions o;
    o.makerUrl = "http://www.garmin.com";
    o.start = QDateTime(QDate(2026, 12, 17), QTime(23, 59, 58), QTimeZone::utc());
    o.boundsKnown = true;
    o.minLat = 21.0;
    o.minLon = 105.5;
    o.maxLat = 21.5;
    o.maxLon = 106.0;
    TGpxDocumentWriter w(path, o);
    // The track is handed over before any waypoint on purpose: the GPX schema wants waypoints
    // ahead of tracks, so the writer has to put them in that order itself, as checked further
    // down.
    w.WriteGpxTrack({21.0, 21.1}, {105.5, 105.6}, 7);
    // The height is optional so that "no height" and "height 0" stay apart: K1 gets
    // <ele>0.000</ele>, while a point without a height gets no <ele> at all.
    struct Waypoint { const char* name; std::optional<double> H; };
    for (const Waypoint& p : {Waypoint{"12.5", {}}, Waypoint{"K1", 0.0}, Waypoint{"", 3.25}, Waypoint{"", {}},
                              Waypoint{"", {}}, Waypoint{"A&B", {}}})
        EXPECT_TRUE(w.WriteGpxWaypoint(p.name, 21.25, 105.5, p.H));
    // A point at latitude 0 is turned down with false, and its name must not turn up in the file.
    EXPECT_FALSE(w.WriteGpxWaypoint("zero", 0, 105.5, 0.0));
    w.finish();

    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);
    // The three waypoints with empty names are numbered 001 to 003 among themselves, not by their
    // place in the file, and "&" in a name becomes "+". Coordinates fill 18 characters, so 105.5
    // has 14 decimals and 21.25 has 15.
    for (const char* expected : {"<gpxx:DisplayColor>Black</gpxx:DisplayColor>", "<ele>0.000</ele>", "<ele>3.250</ele>",
                                 "<name>001</name>", "<name>002</name>", "<name>003</name>", "<name>A+B</name>",
                                 "lon=\"105.50000000000000\"", "lat=\"21.250000000000000\"",
                                 "maxlon=\"106.00000000000000\""})
        EXPECT_TRUE(bytes.contains(expected)) << expected;
    // The elevation is the height given, never the name read as a number, and
    // the waypoints carry no time: only the file's metadata has one.
    EXPECT_FALSE(bytes.contains("<ele>12.500</ele>"));
    EXPECT_EQ(bytes.count("<time>"), 1);
    EXPECT_FALSE(bytes.contains("zero"));
    EXPECT_LT(bytes.indexOf("<wpt"), bytes.indexOf("<trk>"));
    EXPECT_EQ(bytes.count("<ele>"), 2);  // "K1" at 0 and the third; the others have none
    EXPECT_EQ(xmllintComplaint(path), QString());
    const std::vector<OgrFeature> features = ogrFeatures(path);
    ASSERT_EQ(features.size(), 9u);  // six waypoints, one track, its two points
    EXPECT_EQ(features[0].name, "12.5");
    const TExchangeRead read = LoadfileGPX(path);
    // Six waypoints make six groups and the track one more. The track is last, at index 6, with
    // the name the writer gave it.
    ASSERT_EQ(read.ListLine1.size(), 7u);
    EXPECT_EQ(read.ListLine1[6].Ten, "Track1");
    EXPECT_EQ(read.ListLine1[6].B, (std::vector<double>{21.0, 21.1}));
    EXPECT_TRUE(read.problems.isEmpty());
}

// The file at the path is replaced by finish() and not before: a writer destroyed without that
// call leaves the earlier content as it was. With default options the finished document has no
// metadata, and without points it is still well-formed.
TEST(GpxDocument, MetadataOnlyWithItsBoundsAndTheOldFileKeptUntilFinished)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "Site.gpx", "old");
    {
        // The block ends the writer's life before the file is looked at, and before a second
        // writer is opened on the same path.
        TGpxDocumentWriter dropped(path, {});
        dropped.WriteGpxWaypoint("A", 21, 105, std::nullopt);
    }
    EXPECT_EQ(readAll(path), QByteArray("old"));
    TGpxDocumentWriter w(path, {});
    w.finish();
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains("<metadata>"));
    EXPECT_TRUE(bytes.contains("gpx.xsd\">\r\n\r\n\r\n</gpx>"));
    EXPECT_EQ(xmllintComplaint(path), QString());
}

// An export is streamed to its file from rows handed over one at a time: the
// file is the document the writer makes in memory, and a stop while the rows
// are written (the source throws) keeps the earlier file whole.
TEST(GpxWriter, StreamedFileIsTheDocumentAndAStopKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString gpx = dir.filePath("pts.gpx"), kml = dir.filePath("pts.kml");
    std::vector<TExchangeRow> rows = sampleRows();
    // The mark makes the joined KML below break its polyline after the second row, so the streamed
    // and in-memory writers are also compared on a broken line.
    rows[1].mark = QStringLiteral("E");
    for (int Id : {1, 2}) {
        SaveGPX1(gpx, Id, rows, gpxOptions());
        EXPECT_EQ(readAll(gpx), writeGpx(rows, Id, gpxOptions())) << Id;
    }
    for (TKmlJoin join : {TKmlJoin::None, TKmlJoin::Pline, TKmlJoin::Line}) {
        TKmlOptions o;
        o.documentName = QStringLiteral("pts.kml");
        o.iconUrl = gpxOptions().iconUrl;
        o.join = join;
        o.stamp = fixedStamp();
        SaveKML(kml, rows, o);
        EXPECT_EQ(readAll(kml), writeKml(rows, o)) << int(join);
    }

    // The file now holds the route from the last pass of the loop above, which is what the stopped
    // export must leave behind.
    const QByteArray before = readAll(gpx);
    // A source is a row count and a function that fills row i on request. It promises 50000 rows,
    // cycling through the samples, and throws when asked for number 40000, so a large part of the
    // document has been produced by then.
    const TExchangeRowSource stopping{50000, [&](size_t i, TExchangeRow& r) {
                                          if (i == 40000)
                                              throw platform::Failure(QStringLiteral("Đã dừng."));
                                          r = rows[i % rows.size()];
                                      },
                                      {}};
    EXPECT_EQ(failureOf([&] { SaveGPX1(gpx, 1, stopping, gpxOptions()); }), QStringLiteral("Đã dừng."));
    EXPECT_EQ(readAll(gpx), before);
    // The two files are pts.gpx and pts.kml; a third would be what the stopped export left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
    EXPECT_TRUE(failureOf([&] { SaveGPX1(dir.filePath("none/pts.gpx"), 1, rows, gpxOptions()); })
                    .startsWith("Không ghi được tệp \"pts.gpx\""));
}

// What we write we read, however long: the reader takes a file waypoint by
// waypoint, so the size limit bounds one waypoint, not the file.
TEST(GpxReader, ReadsBackTheWaypointsOfABigExport)
{
    QTemporaryDir dir;
    const QString gpx = dir.filePath("big.gpx");
    constexpr size_t kPoints = 100000;
    // Sets each field it needs and clears the two coordinate texts, because the caller may hand in
    // the same row again, as the checking loop below does. The steps keep the points distinct and
    // within range: the last one lies near 22.49986, 106.999975.
    const auto rowAt = [](size_t i, TExchangeRow& r) {
        r.name = QStringLiteral("Mốc %1").arg(i + 1);
        r.B = 8.5 + double(i) * 1.4e-4;
        r.L = 104.5 + double(i) * 2.5e-5;
        r.latText.clear();
        r.lonText.clear();
        r.height = QStringLiteral("12.345");
    };
    SaveGPX1(gpx, 1, TExchangeRowSource{kPoints, rowAt, {}}, gpxOptions());
    TReadLimits limits;
    limits.maxBytes = 4096;  // far below the file, above one waypoint
    // Shows that the limit is put to the test: the file is over 1000 times 4096 bytes, so it could
    // not pass if the limit were applied to its whole size.
    ASSERT_GT(QFileInfo(gpx).size(), limits.maxBytes * 1000);
    const TExchangeRead read = LoadfileGPX(gpx, limits);
    ASSERT_EQ(read.ListLine1.size(), kPoints);
    EXPECT_TRUE(read.problems.isEmpty());
    TExchangeRow r;
    for (size_t i = 0; i < kPoints; ++i) {
        rowAt(i, r);
        const TLine1& g = read.ListLine1[i];
        // Ten holds the bare name of the group; the "_1" seen in other tests is added by
        // placePoints.
        ASSERT_EQ(g.Ten, r.name) << i;
        // 15 decimals cut to 18 characters: the text as written.
        ASSERT_EQ(g.B.at(0), coordinateText(r.B).toDouble()) << i;
        ASSERT_EQ(g.L.at(0), coordinateText(r.L).toDouble()) << i;
        ASSERT_EQ(g.H.at(0), 12.345) << i;
    }
    // One waypoint above the limit is refused, with its line.
    const QByteArray one = "<gpx>\n<wpt lat='1' lon='2'/>\n<wpt lat='1' lon='2'><name>" + QByteArray(200, 'x') + "</name></wpt></gpx>";
    limits.maxBytes = 100;
    const QString message = failureOf([&] { readGpx(one, "x.gpx", limits); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Tệp \"x.gpx\" có phần tử <wpt> ở dòng 3 quá lớn để đọc")))
        << message.toStdString();
}

// A file is read item by item through a window that moves on, never held
// whole: whatever lies across the window's edges (a comment, an item longer
// than a read, a file on one line, a fault far on, a name in another code
// page, a file cut short), the file reads and is refused as its bytes in
// memory are, point for point and message for message, while the window
// holds room for the markup it reads, not the file.
TEST(GpxReader, AFileReadThroughAWindowIsReadAsItsBytesAre)
{
    QTemporaryDir dir;
    QByteArray body;
    for (int k = 1; k <= 9000; ++k)
        body += "<wpt lat=\"21." + QByteArray::number(k) + "\" lon=\"105." + QByteArray::number(k) + "\">\n  <ele>"
                + QByteArray::number(k % 97) + ".5</ele>\n  <name>Mốc " + QByteArray::number(k)
                + "</name>\n  <desc>" + QByteArray(180, 'd') + "</desc>\n</wpt>\n";
    // The body must be longer than the largest read used below, 1 MB, or the window would never
    // have to move on.
    ASSERT_GT(body.size(), 2 << 20);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n<metadata><name>m</name></metadata>\n";
    const QByteArray tail = "</gpx>\n";
    // The search starts at half the body and stops at the start of a waypoint, so a piece inserted
    // here falls between two whole elements, and more than 1 MB into the file.
    const qsizetype middle = body.indexOf("<wpt", body.size() / 2);
    const auto inserted = [&](const QByteArray& piece) { return head + body.left(middle) + piece + body.mid(middle) + tail; };
    QByteArray oneLine = head + body + tail;
    oneLine.replace('\n', ' ');
    QByteArray damagedLine = oneLine;
    // Takes the opening quote off the last latitude, so lat="21.9000" becomes lat=21.9000", a
    // fault at the far end of a file that has a single line.
    damagedLine.replace(damagedLine.lastIndexOf("lat=\""), 5, "lat=");
    // The byte 0xD0 before "1" is not valid UTF-8 and comes only after more than 1 MB of good
    // text, so the reader has already handed out points when it meets it.
    QByteArray legacy = inserted("<wpt lat='1' lon='2'><name>\xD0" "1</name></wpt>\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 limit = qint64(256) << 20;
    };
    // The comment and the long items are 3 MB, more than one read can hold. "--" is replaced in
    // the comment because XML forbids it there. The UTF-16 text has 33 characters, hence 66 bytes.
    // The document type case drops the XML declaration, which may stand only at the very start,
    // and has a ">" inside a quoted value that does not end the declaration.
    const Case cases[] = {
        {"whole", head + body + tail},
        {"with a mark", "\xEF\xBB\xBF" + head + body + tail},
        {"one line", oneLine},
        {"one line, damaged far on", damagedLine},
        {"a long comment", inserted("<!-- " + QByteArray(3 << 20, '-').replace("--", "-x") + " -->\n")},
        {"a long item", inserted("<wpt lat='1' lon='2'><desc>" + QByteArray(3 << 20, 'q') + "</desc></wpt>\n")},
        {"a long item above the limit", inserted("<wpt lat='1' lon='2'><desc>" + QByteArray(3 << 20, 'q') + "</desc></wpt>\n"),
         qint64(2) << 20},
        {"a bad attribute far on", inserted("<wpt lat=1 lon='2'/>\n")},
        {"points passed over far on", inserted("<wpt lat='x' lon='2'/>\n<wpt lon='3'/>\n")},
        {"a mismatched end far on", inserted("<wpt lat='1' lon='2'></trk>\n")},
        {"cut short", (head + body).left(head.size() + body.size() * 3 / 4)},
        {"cut short in a comment", head + body + "<!-- never closed"},
        {"a name in the code page", legacy},
        {"the code page above the limit", legacy, qint64(2) << 20},
        {"UTF-16", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(QStringLiteral("<gpx><wpt lat='1' lon='2'/></gpx>").utf16()), 66)},
        {"a document type", "<!DOCTYPE gpx [<!ENTITY a 'x>y'>]>\n" + head.mid(head.indexOf("<gpx")) + body + tail},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        TReadLimits limits;
        limits.maxBytes = c.limit;
        // The file has the same name as the one given to readGpx, because the name is part of the
        // messages being compared.
        const QString path = writeFile(dir, "big.gpx", c.bytes);
        const fuzz_support::ExchangeOutcome memory =
            fuzz_support::exchangeOutcome([&] { return readGpx(c.bytes, QStringLiteral("big.gpx"), limits); });
        // Besides the 1 MB read, an odd size of 4093 bytes is used so that the edges of the reads
        // fall at ever different places within the waypoints.
        for (const qint64 chunk : {qint64(1) << 20, qint64(4093)}) {
            limits.readChunk = chunk;
            const fuzz_support::ExchangeOutcome file = fuzz_support::exchangeOutcome([&] { return LoadfileGPX(path, limits); });
            EXPECT_TRUE(fuzz_support::sameOutcome(memory, file))
                << c.what << ", read " << chunk << " bytes at a time: " << memory.message.toStdString() << " | "
                << file.message.toStdString() << " | " << memory.read.ListLine1.size() << " and "
                << file.read.ListLine1.size() << " items";
            // Compared as string_view because c.what is a plain pointer. The count guards against
            // two outcomes that agree only because both are empty.
            if (std::string_view(c.what) == "whole") {
                EXPECT_EQ(file.read.ListLine1.size(), 9000u);
            }
        }
    }
    // The window holds room for a few reads of the file, not the file.
    const QString path = writeFile(dir, "big.gpx", head + body + tail);
    // The input is used directly here because the size of its window cannot be seen through
    // LoadfileGPX, which returns only what was read.
    datum::exchange::detail::XmlInput input(path, QStringLiteral("big.gpx"), TReadLimits{});
    int items = 0;
    input.forEachItem({"wpt"}, [&](const pugi::xml_node&) { ++items; });
    EXPECT_EQ(items, 9000);
    EXPECT_LE(input.windowBytes(), qsizetype(3) << 20);
}

// A file that another program cuts short while it is read is refused with
// a message that says so, whatever was read of it.
TEST(GpxReader, AFileCutShortWhileItIsReadIsRefused)
{
    QTemporaryDir dir;
    QByteArray bytes = "<gpx>\n";
    while (bytes.size() < (3 << 20))
        bytes += "<wpt lat='21.5' lon='105.5'><name>" + QByteArray(200, 'n') + "</name></wpt>\n";
    bytes += "</gpx>\n";
    const QString path = writeFile(dir, "cut.gpx", bytes);
    datum::exchange::detail::XmlInput input(path, QStringLiteral("cut.gpx"), TReadLimits{});
    int items = 0;
    const QString message = failureOf([&] {
        input.forEachItem({"wpt"}, [&](const pugi::xml_node&) {
            // The file is halved once, while the first item is being handled, so the end that the
            // reader counted on is gone when it comes to read on.
            if (++items == 1)
                QFile(path).resize(bytes.size() / 2);
        });
    });
    EXPECT_TRUE(message.contains(QStringLiteral("bị cắt ngắn trong khi đọc"))) << message.toStdString();
    // At least one item was handed out, so the refusal came in the middle of reading. Callers must
    // not rely on items received before a failure.
    EXPECT_GT(items, 0);
}

// Read item by item, the markup between the items is still checked as a whole
// document would be, and what only looks like an item is none.
TEST(GpxReader, MarkupBetweenTheWaypointsIsCheckedAndLookalikesAreNotRead)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int waypoints;  // -1: refused
    };
    // Each accepted case yields exactly one point. An item is known by its local name at any
    // depth, so x:wpt counts, and a waypoint inside another belongs to the outer one. The refused
    // cases have their fault outside the waypoint, which by itself is fine.
    const Case cases[] = {
        {"in a comment", "<gpx><!-- <wpt lat='1' lon='2'/> --><wpt lat='3' lon='4'/></gpx>", 1},
        {"in CDATA", "<gpx><x><![CDATA[<wpt lat='1' lon='2'/>]]></x><wpt lat='3' lon='4'/></gpx>", 1},
        {"a '>' in a value", "<gpx><wpt lat='1' lon='2' note='a>b'><name>q</name></wpt></gpx>", 1},
        {"deeper, prefixed", "<gpx><extensions><x:wpt lat='5' lon='6'/></extensions></gpx>", 1},
        {"one inside another", "<gpx><wpt lat='1' lon='2'><wpt lat='3' lon='4'/></wpt></gpx>", 1},
        {"a document type", "<!DOCTYPE gpx [<!ENTITY a 'x>y'>]><gpx><wpt lat='1' lon='2'/></gpx>", 1},
        {"bad attribute outside", "<gpx version=1.1><wpt lat='1' lon='2'/></gpx>", -1},
        {"document type inside", "<gpx><!DOCTYPE x><wpt lat='1' lon='2'/></gpx>", -1},
        {"comment not closed", "<gpx><wpt lat='1' lon='2'/><!-- </gpx>", -1},
        {"bad instruction", "<gpx><wpt lat='1' lon='2'/><? x?></gpx>", -1},
        {"end tag mismatch outside", "<gpx><a><wpt lat='1' lon='2'/></b></gpx>", -1},
        {"not closed", "<gpx><metadata><wpt lat='1' lon='2'/>", -1},
        {"no element", "<!-- nothing -->", -1},
    };
    for (const Case& c : cases) {
        // Stays at -1 unless readGpx returns, so a refusal gives the value the table uses for it.
        int read = -1;
        try {
            read = int(readGpx(c.bytes, "x.gpx").ListLine1.size());
        } catch (const platform::Failure& e) {
            EXPECT_TRUE(e.message().startsWith("Tệp \"x.gpx\" không phải XML hợp lệ")) << c.what;
        }
        EXPECT_EQ(read, c.waypoints) << c.what;
    }
}
