// A KMZ whose document links to layer files of the same package, as GDAL's
// LIBKML driver and globe viewers write it.

#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "datum/exchange/read_pages.h"

#include "exchange_test_support.h"

#include "platform/core/errors.h"
#include "tests/support/counted_heap.h"

#include <QStandardPaths>

#include <fstream>
#include <malloc.h>
#include <string>

using namespace datum::exchange;
using namespace exchange_test;

namespace {

QByteArray placemarkKml(const QString& name, double lon, double lat, const QStringList& links = {})
{
    QByteArray k = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
    for (const QString& l : links)
        k += "<NetworkLink><Link><href>" + l.toUtf8() + "</href></Link></NetworkLink>";
    if (!name.isEmpty())
        k += "<Placemark><name>" + name.toUtf8() + "</name><Point><coordinates>" + QByteArray::number(lon, 'f', 9) + ','
             + QByteArray::number(lat, 'f', 9) + "</coordinates></Point></Placemark>";
    return k + "</Document></kml>\n";
}

QStringList namesOf(const TFeatureRead& read)
{
    QStringList names;
    for (const TFeature& f : read.features)
        names << f.name;
    return names;
}

bool mentions(const QStringList& problems, const QString& what)
{
    for (const QString& p : problems)
        if (p.contains(what))
            return true;
    return false;
}

} // namespace

TEST(KmzLinks, LayersWrittenByOgrLibkmlAreRead)
{
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir dir;
    writeFile(dir, "plan.csv",
              "WKT,name\n\"POINT (105.8 21.0)\",P1\n\"LINESTRING (105.8 21.0,105.81 21.01)\",L1\n"
              "\"POLYGON ((105.8 21.0,105.82 21.0,105.82 21.02,105.8 21.0))\",A1\n");
    const QString kmz = dir.filePath("plan.kmz");
    const ToolRun r = runTool("ogr2ogr", {"-f", "LIBKML", kmz, dir.filePath("plan.csv"), "-oo", "GEOM_POSSIBLE_NAMES=WKT"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const TFeatureRead read = LoadFeatures(kmz);
    EXPECT_EQ(namesOf(read), (QStringList{"P1", "L1", "A1"}));
    ASSERT_EQ(read.features.size(), 3u);
    EXPECT_EQ(read.features[1].kind, TFeatureKind::Line);
    EXPECT_DOUBLE_EQ(read.features[1].L[1], 105.81);
    EXPECT_DOUBLE_EQ(read.features[1].B[1], 21.01);
    EXPECT_EQ(read.features[2].kind, TFeatureKind::Ring);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join('\n').toStdString();

    // the point readers (the common-point table, the conversion page) follow the same links
    const TExchangeRead points = LoadfileKML(kmz);
    ASSERT_EQ(points.ListLine1.size(), 3u);
    EXPECT_DOUBLE_EQ(points.ListLine1[0].B[0], 21.0);
    EXPECT_DOUBLE_EQ(points.ListLine1[0].L[0], 105.8);
    EXPECT_TRUE(points.problems.isEmpty()) << points.problems.join('\n').toStdString();
}

TEST(KmzLinks, OnlyMembersOfThePackageOnceEachAndBoundedInDepth)
{
    QTemporaryDir outer;
    QTemporaryDir dir(outer.path() + "/work-XXXXXX");
    writeFile(outer, "outside.kml", placemarkKml("OUTSIDE", 1, 1));
    std::vector<std::pair<QString, QByteArray>> members{
        {"doc.kml", placemarkKml("ROOT", 105, 21,
                                 {"layers/a.kml", "http://example.invalid/x.kml", "../outside.kml", "/etc/x.kml",
                                  "C:/x.kml", "layers/none.kml", "deep/0.kml", "layers/a.kml#frag"})},
        // a link back up and a link to itself read nothing twice
        {"layers/a.kml", placemarkKml("A", 105.1, 21.1, {"../doc.kml", "a.kml", "./b.kml"})},
        {"layers/b.kml", placemarkKml("B", 105.2, 21.2, {"../../outside.kml"})},
    };
    // a chain of links deeper than any package needs
    for (int k = 0; k < kMaxLinkDepth + 4; ++k)
        members.push_back({QStringLiteral("deep/%1.kml").arg(k),
                           placemarkKml(QStringLiteral("D%1").arg(k), 105, 21, {QStringLiteral("%1.kml").arg(k + 1)})});
    const QString kmz = makeZip(dir, "links.kmz", members);
    const TFeatureRead read = LoadFeatures(kmz);
    QStringList expected{"ROOT", "A", "B"};
    for (int k = 0; k < kMaxLinkDepth; ++k)
        expected << QStringLiteral("D%1").arg(k);
    QStringList names = namesOf(read);
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    for (const QString& skipped : QStringList{"http://example.invalid/x.kml", "../outside.kml", "/etc/x.kml", "C:/x.kml",
                                   "layers/none.kml", "../../outside.kml", QStringLiteral("%1.kml").arg(kMaxLinkDepth)})
        EXPECT_TRUE(mentions(read.problems, "\"" + skipped + "\"")) << skipped.toStdString() << "\n"
                                                                    << read.problems.join('\n').toStdString();

    // A plain KML's links are named, not followed.
    const QString kml = writeFile(dir, "plain.kml", placemarkKml("K", 105, 21, {"outside.kml"}));
    const TFeatureRead plain = LoadFeatures(kml);
    EXPECT_EQ(namesOf(plain), QStringList{"K"});
    EXPECT_TRUE(mentions(plain.problems, "\"outside.kml\""));
    EXPECT_TRUE(mentions(LoadfileKML(kml).problems, "\"outside.kml\""));
    const TExchangeRead linked = LoadfileKML(kmz);
    EXPECT_EQ(linked.ListLine1.size(), size_t(3 + kMaxLinkDepth));
    EXPECT_TRUE(mentions(linked.problems, "\"http://example.invalid/x.kml\""));

    // Every member of the package counts toward one bound.
    TReadLimits small;
    small.maxBytes = 1200;
    QString why;
    try {
        LoadFeatures(kmz, small);
    } catch (const platform::Failure& f) {
        why = f.message();
    }
    EXPECT_TRUE(why.contains("quá lớn")) << why.toStdString();
}

// A file's text is parsed where it lies and goes as it is read; what is
// passed over is still named by its element's line, whatever the line ends,
// the byte-order mark or the encoding, as the same bytes read in memory name
// it; a file that is no XML is refused at its line and column alike.
TEST(KmlFile, ItemsPassedOverAreNamedByTheirLineOnceTheTextIsLetGo)
{
    QTemporaryDir dir;
    const QByteArray kml = "<?xml version=\"1.0\"?>\n<kml><Document>\n<Placemark><name>A</name>\n"
                           "<LineString><coordinates>1,2 x,3\n4,5 6,7,8,9</coordinates></LineString></Placemark>\n"
                           "<Placemark><Point><coordinates>\n\n1,2,y</coordinates></Point></Placemark>\n</Document></kml>\n";
    const QByteArray crlf = QByteArray(kml).replace("\n", "\r\n");
    const QString text = QString::fromUtf8(kml);
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QStringList expected{QStringLiteral("Dòng 4: bỏ qua điểm \"x,3\" không đọc được."),
                               QStringLiteral("Dòng 4: bỏ qua điểm \"6,7,8,9\" không đọc được."),
                               QStringLiteral("Dòng 6: bỏ qua điểm \"1,2,y\" không đọc được.")};
    for (const QByteArray& bytes : {kml, crlf, QByteArray("\xEF\xBB\xBF") + kml, utf16}) {
        const TFeatureRead inMemory = readKmlFeatures(bytes, "a.kml");
        EXPECT_EQ(inMemory.problems, expected);
        for (const char* name : {"a.kml", "a.kmz"}) {
            const TFeatureRead read = LoadFeatures(writeFile(dir, name, bytes));
            EXPECT_EQ(read.problems, expected) << name;
            ASSERT_EQ(read.features.size(), 1u);  // the point of no readable tuple is no feature
            EXPECT_EQ(read.features[0].B, (std::vector<double>{2, 5}));
        }
        const TFeatureRead packed = LoadFeatures(makeZip(dir, "p.kmz", {{"doc.kml", bytes}}));
        EXPECT_EQ(packed.problems, expected);
    }
    // the parser rewrites the name where it lies; the column is counted on the text as read
    const QByteArray broken = "<kml>\n<Document>\n  <Placemark><name>A&amp;B Đường</name></Document></kml>";
    QString inMemory, fromFile;
    try {
        readKmlFeatures(broken, "b.kml");
    } catch (const platform::Failure& f) {
        inMemory = f.message();
    }
    try {
        LoadFeatures(writeFile(dir, "b.kml", broken));
    } catch (const platform::Failure& f) {
        fromFile = f.message();
    }
    EXPECT_TRUE(inMemory.contains(QStringLiteral("ở dòng 3, cột 42"))) << inMemory.toStdString();
    EXPECT_EQ(fromFile, inMemory);
    QString fromPackage;
    try {
        LoadFeatures(makeZip(dir, "b.kmz", {{"doc.kml", broken}}));
    } catch (const platform::Failure& f) {
        fromPackage = f.message();
    }
    EXPECT_EQ(fromPackage, QString(inMemory).replace("b.kml", "b.kmz"));
    // an empty file is no XML either
    QString empty;
    try {
        LoadFeatures(writeFile(dir, "e.kml", {}));
    } catch (const platform::Failure& f) {
        empty = f.message();
    }
    EXPECT_TRUE(empty.contains(QStringLiteral("tệp trống hoặc không có phần tử gốc"))) << empty.toStdString();
}

using test_support::heapKb;
using test_support::Heap;

// A long line written with a viewer's digits (38 bytes a vertex) is read
// from its file as its text goes: the file's bytes held once (the text was
// held twice before, the parser's copy beside it) and given back page by
// page as the points fill, and every point as the same bytes read in memory
// give it, from a KML or a KMZ, by the feature reader and the point reader
// alike (which held its placemark's copy beside the file before). (The
// resident peak this makes, about the file, is the readers bench's figure.)
TEST(KmlFile, ALongLineIsReadAsItsTextGoes)
{
    const qsizetype n = 1'000'000;
    QByteArray kml = "<kml><Placemark><name>T</name><LineString><coordinates>\n";
    kml.reserve(n * 38 + 200);
    char tuple[64];
    for (qsizetype i = 0; i < n; ++i)
        kml.append(tuple, std::snprintf(tuple, sizeof tuple, "105.%013lld,21.%014lld,%lld\n", (long long)(i * 7919 % 10000000000000LL),
                                        (long long)(i * 104729 % 100000000000000LL), (long long)(i % 100)));
    kml += "</coordinates></LineString></Placemark></kml>";
    const TFeatureRead inMemory = readKmlFeatures(kml, "a.kml");
    ASSERT_EQ(inMemory.features.size(), 1u);
    ASSERT_EQ(inMemory.features[0].B.size(), size_t(n));
    QTemporaryDir dir;
    const QString plain = writeFile(dir, "a.kml", kml);
    const QString packed = makeZip(dir, "a.kmz", {{"doc.kml", kml}});
    // the text once, its places (a quarter of it at most), the points' three lists
    const double once = 1.3 * double(kml.size()) + 24.0 * double(n);
    for (const QString& path : {plain, packed}) {
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = heapKb(Heap::Held);
        const std::uint64_t given = bytesGivenBack();
        const TFeatureRead read = LoadFeatures(path);
        const double peak = double(heapKb(Heap::Peak) - before) * 1024;
        const double back = double(bytesGivenBack() - given);
        ASSERT_EQ(read.features.size(), 1u);
        const TFeature& f = read.features[0];
        EXPECT_TRUE(f.B == inMemory.features[0].B && f.L == inMemory.features[0].L && f.H == inMemory.features[0].H) << path.toStdString();
        EXPECT_EQ(f.H[n - 1], double((n - 1) % 100));
        EXPECT_LT(peak, once) << path.toStdString();
        EXPECT_GT(back, 0.9 * double(kml.size())) << path.toStdString();
        // the point reader parses the placemark where it lies and gives its text back as it reads the points too
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long beforePoints = heapKb(Heap::Held);
        const std::uint64_t givenPoints = bytesGivenBack();
        const TExchangeRead points = LoadfileKML(path);
        const double pointsPeak = double(heapKb(Heap::Peak) - beforePoints) * 1024;
        EXPECT_LT(pointsPeak, once) << path.toStdString();
        EXPECT_GT(double(bytesGivenBack() - givenPoints), 0.9 * double(kml.size())) << path.toStdString();
        ASSERT_EQ(points.ListLine1.size(), 1u);
        EXPECT_TRUE(points.ListLine1[0].B == f.B && points.ListLine1[0].L == f.L && points.ListLine1[0].H == f.H);
    }
}

namespace {

// What a read gives, or the message it is refused with.
std::string outcomeOf(const std::function<TExchangeRead()>& read)
{
    try {
        const TExchangeRead r = read();
        QString text = r.problems.join(u'\n');
        for (const TLine1& g : r.ListLine1) {
            text += QStringLiteral("\n%1|%2|%3:").arg(g.Ten, g.description).arg(int(g.kind));
            for (size_t k = 0; k < g.B.size(); ++k)
                text += QStringLiteral(" %1,%2,%3").arg(g.B[k], 0, 'g', 17).arg(g.L[k], 0, 'g', 17).arg(g.H[k], 0, 'g', 17);
        }
        return text.toStdString();
    } catch (const platform::Failure& f) {
        return (QStringLiteral("refused: ") + f.message()).toStdString();
    }
}

} // namespace

// The point reader parses each placemark of a file where its bytes lie (no
// copy of it), and reads and refuses every file as it does the same bytes in
// memory: the same points, the items passed over named by their line, a
// refusal by its line and column counted on the text as read, whatever the
// line ends, entities and encodings of the placemarks read before.
TEST(KmlFile, ThePointReaderReadsEachPlacemarkWhereItLiesAsTheSameBytesInMemory)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n<kml><Document>\n";
    const QByteArray first = "<Placemark id=\"a&#10;b\"><name>A&amp;B\nĐường</name><description>x\r\ny</description>\n"
                             "<LineString><coordinates>1,2 x,3\n4,5\r6,7,8,9 &#49;,1</coordinates></LineString></Placemark>\n";
    const QByteArray second = "<Placemark><Point><coordinates>\n\n1,2,y</coordinates></Point></Placemark>"
                              "<Placemark><name>C</name><Point><coordinates>3,4,5</coordinates></Point></Placemark>\n";
    const QByteArray tail = "</Document></kml>\n";
    const QByteArray good = head + first + second + tail;
    const QByteArray oneLine = QByteArray(good).replace('\n', ' ');
    const QByteArray crlf = QByteArray(good).replace("\n", "\r\n");
    const QString text = QString::fromUtf8(good);
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray cases[] = {
        good, oneLine, crlf, QByteArray(good).replace('\n', '\r'), QByteArray("\xEF\xBB\xBF") + good, utf16,
        // refused inside a placemark after others, outside any, and at the end
        head + first + second + "<Placemark><name>D</Point></Placemark>" + tail,
        QByteArray(head + first + second + "<Placemark><name>D</Point></Placemark>" + tail).replace('\n', ' '),
        head + first + first + "<Folder></Document>" + tail, head + first + second + "</Document>",
        head + first + "<Placemark><name>E & F</name></Placemark>" + tail,
        // a placemark cut short: its end is the file's
        head + first + "<Placemark><name>G</name><Point>",
        // a NUL inside a placemark, where the parser ends a text given in place
        head + first + QByteArray("<Placemark><name>N\0\0</name><Point><coordinates>1,2</coordinates></Point></Placemark>", 84) + tail,
        head + first + QByteArray("<Placemark><name>N</name><Point><coordinates>1,2\0</coordinates></Point>\0</Placemark>", 84) + tail,
        head + first + QByteArray("<Placemark><name>N</name><Point><c\0\0oordinates>1,2</coordinates></Point></Placemark>", 84) + tail,
        // a placemark cut short at a lone "<"
        head + first + "<Placemark><name>H</name><P>x<\n", head + first + "<Placemark><name>H</name><",
    };
    QTemporaryDir dir;
    int k = 0;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(k++);
        const QString plain = writeFile(dir, "a.kml", bytes);
        EXPECT_EQ(outcomeOf([&] { return LoadfileKML(plain); }), outcomeOf([&] { return readKml(bytes, "a.kml"); }));
        const QString packed = makeZip(dir, "p.kmz", {{"doc.kml", bytes}});
        EXPECT_EQ(outcomeOf([&] { return LoadfileKML(packed); }), outcomeOf([&] { return readKml(bytes, "p.kmz/doc.kml"); }));
        // the feature reader, which parses the whole file where it lies, refuses it alike
        const auto refusal = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const platform::Failure& f) {
                return f.message().toStdString();
            }
            return std::string();
        };
        EXPECT_EQ(refusal([&] { LoadFeatures(plain); }), refusal([&] { readKmlFeatures(bytes, "a.kml"); }));
    }
    EXPECT_NE(outcomeOf([&] { return readKml(cases[7], "a.kml"); }).find("dòng 1, cột "), std::string::npos);

    const QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n<wpt lat=\"21\" lon=\"105\"><name>A&amp;B\nC</name></wpt>\n"
                           "<trk><trkseg><trkpt lat=\"x\" lon=\"1\"/>\n<trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n";
    for (const QByteArray& bytes : {gpx + "</gpx>", gpx + "<wpt lat=\"1\" lon=\"2\"></trk></gpx>",
                                    gpx + QByteArray("<wpt lat=\"1\" lon=\"2\"><name>\0</nam></wpt></gpx>", 46),
                                    gpx + QByteArray("<wpt lat=\"1\" lon=\"2\"><na\0me>A</name></wpt></gpx>", 47),
                                    gpx + "<wpt lat=\"1\" lon=\"2\"><name>A<\n"}) {
        const QString path = writeFile(dir, "a.gpx", bytes);
        EXPECT_EQ(outcomeOf([&] { return LoadfileGPX(path); }), outcomeOf([&] { return readGpx(bytes, "a.gpx"); }));
    }
}

// A member that is no XML, or is refused past its first markup, is read
// from the package once and refused from that one buffer, by every reader
// (the map page and the drawing import read features, the common-point
// window points): never inflated again for the message nor copied for the
// parser, and where its lines end is noted in bits, not in a list of them.
// The refusal names the line and column the same bytes read in memory do.
TEST(KmzFile, AMemberRefusedIsHeldOnce)
{
    const qsizetype size = qsizetype(16) << 20;
    const QByteArray blanks(size, ' '), feeds(size, '\n');
    QByteArray afterMarkup = "<kml><Document><name>A\nĐường</name>\n";
    afterMarkup += QByteArray(size, '\n') + "<Placemark><name>Đ&amp;ư</name></Document></kml>";
    QByteArray tabsAndFeeds(size, '\t');
    for (qsizetype i = 0; i < size; i += 3)
        tabsAndFeeds[i] = '\n';
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* fault;
    } cases[] = {
        {"blanks", blanks, "tệp trống hoặc không có phần tử gốc ở dòng 1, cột 16777217"},
        {"line feeds", feeds, "tệp trống hoặc không có phần tử gốc ở dòng 16777217, cột 1"},
        {"tabs and line feeds", tabsAndFeeds, "tệp trống hoặc không có phần tử gốc ở dòng 5592407, cột 1"},
        {"line feeds after markup", afterMarkup, "ở dòng 16777219, cột 34"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString kmz = makeZip(dir, "blank.kmz", {{"doc.kml", c.bytes}});
        const auto refusal = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const platform::Failure& f) {
                return f.message();
            }
            return QString();
        };
        QString inMemory = refusal([&] { readKmlFeatures(c.bytes, "blank.kmz"); });
        EXPECT_TRUE(inMemory.contains(QString::fromUtf8(c.fault))) << c.what << ": " << inMemory.toStdString();
        inMemory.replace("blank.kmz", "blank.kmz/doc.kml");
        QString features, points;
        const double featuresPeak = test_support::heapUseOf([&] { features = refusal([&] { LoadFeatures(kmz); }); }).peak;
        const double pointsPeak = test_support::heapUseOf([&] { points = refusal([&] { LoadfileKML(kmz); }); }).peak;
        EXPECT_EQ(features, QString(inMemory).replace("blank.kmz/doc.kml", "blank.kmz")) << c.what;
        EXPECT_EQ(points, refusal([&] { readKml(c.bytes, "blank.kmz/doc.kml"); })) << c.what;
        if (test_support::countedHeapWorks()) {
            EXPECT_LT(featuresPeak, 1.35 * double(c.bytes.size())) << c.what << ": " << featuresPeak / 1048576 << " MB";
            EXPECT_LT(pointsPeak, 1.35 * double(c.bytes.size())) << c.what << ": " << pointsPeak / 1048576 << " MB";
        }
    }
}

// Files of many features (a point a placemark, in a KML or a KMZ, a
// waypoint each, a track of many points) make their lists once at their count: the count is just past
// a power of two, where a list grown by doubling held three times its
// features at its peak.
TEST(FeatureFile, ManyFeaturesAreListedOnceAtTheirCount)
{
    const qsizetype n = (1 << 15) + 1;
    struct Case {
        const char* name;
        QByteArray head, item, tail;
        size_t features, points;
        double bound;  // peak against the file
    };
    const Case cases[] = {
        {"points.kml", "<kml><Document>\n", "<Placemark><Point><coordinates>105.%1,21.%1,3</coordinates></Point></Placemark>\n",
         "</Document></kml>", size_t(n), 1, 12},
        {"points.kmz", "<kml><Document>\n", "<Placemark><Point><coordinates>105.%1,21.%1,3</coordinates></Point></Placemark>\n",
         "</Document></kml>", size_t(n), 1, 12},
        {"waypoints.gpx", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n",
         "<wpt lat=\"21.%1\" lon=\"105.%1\"><ele>2</ele><name>P%1</name></wpt>\n", "</gpx>", size_t(n), 1, 18},
        {"track.gpx", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n",
         "<trkpt lat=\"21.%1\" lon=\"105.%1\"/>\n", "</trkseg></trk></gpx>", 1, size_t(n), 5.6},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        QByteArray bytes = c.head;
        for (qsizetype i = 0; i < n; ++i)
            bytes += QString::fromLatin1(c.item).arg(i).toLatin1();
        bytes += c.tail;
        const QString name = QString::fromLatin1(c.name);
        const QString path = name.endsWith(QLatin1String(".kmz")) ? makeZip(dir, name, {{"doc.kml", bytes}})
                                                                   : writeFile(dir, name, bytes);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = heapKb(Heap::Held);
        const TFeatureRead read = LoadFeatures(path);
        const double peak = double(heapKb(Heap::Peak) - before) * 1024 / double(bytes.size());
        ASSERT_EQ(read.features.size(), c.features) << c.name;
        EXPECT_EQ(read.features.back().B.size(), c.points) << c.name;
        EXPECT_DOUBLE_EQ(read.features.back().B.back(), 21 + double(n - 1) / 1e5) << c.name;
        std::printf("%s: %.2f x the file\n", c.name, peak);
        EXPECT_LT(peak, c.bound) << c.name;
    }
}
