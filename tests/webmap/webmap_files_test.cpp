// The web map page's files (marker list, point files and their settings, the
// map's default centre), the control point finder, and the page's drawing as
// ezdxf reads it back.
#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/core/run_host.h"
#include "tests/support/counted_heap.h"
#include "webmap/cad_mirror.h"
#include "webmap/colours.h"
#include "webmap/control_points.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace webmap;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The file is replaced and opened without text translation, so line ends reach the disk as given.
// The ASSERT leaves this helper alone, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file; tests that care
// about the difference ask QFile::exists.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's folder as the tests find the Support blocks.
QString supportFolder()
{
    // The folder is built from the source path given at compile time, so the tests do not depend
    // on the directory they are started in.
    return QDir(QString(BRELKO_SOURCE_DIR)).filePath(QStringLiteral("resources/Support"));
}

// What ezdxf reads of a drawing: each entity with its layer and what the checks need.
QJsonArray ezdxfEntities(const QString& path)
{
    // The script reads model space alone and prints one JSON object an entity. Polyline points are
    // flattened to x, y, x, y, so a polyline of four vertices has eight numbers under "p". The
    // drawing's path comes in as an argument and needs no quoting inside the script.
    static const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    d = {"type": e.dxftype(), "layer": e.dxf.layer}
    t = e.dxftype()
    if t == "HATCH":
        d["pattern"] = e.dxf.pattern_name
        d["scale"] = e.dxf.get("pattern_scale", 1.0)
        d["solid"] = e.dxf.solid_fill
    elif t == "LWPOLYLINE":
        d["p"] = [c for p in e.get_points("xy") for c in p]
        d["closed"] = e.closed
    elif t == "CIRCLE":
        d["p"] = list(e.dxf.center) + [e.dxf.radius]
    elif t == "LINE":
        d["p"] = list(e.dxf.start)[:2] + list(e.dxf.end)[:2]
    elif t == "TEXT":
        d["text"] = e.dxf.text
        d["style"] = e.dxf.style
    elif t == "INSERT":
        d["block"] = e.dxf.name
        d["scale"] = e.dxf.xscale
        d["rotation"] = e.dxf.rotation
        d["attribs"] = {a.dxf.tag: a.dxf.text for a in e.attribs}
    out.append(d)
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // A python that does not start, runs past 60 seconds or ends with an error marks the test as
    // failed and gives an empty array. The callers' ASSERTs on entity counts then stop them before
    // they index into it.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().constData();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The checks read the drawing through a second program instead of the document that made it, so an
// entity that is held in memory but written wrongly shows up. A failed save is recorded and the
// read is still tried.
QJsonArray saved(platform::cad::CadDocument& doc, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("mirror.dxf"));
    QString error;
    EXPECT_TRUE(doc.FileSaveAs(path, &error)) << error.toStdString();
    return ezdxfEntities(path);
}

// The order of the drawing is kept, which lets the tests address entities by the order they were
// drawn in, such as polylines[2] for the third outline.
QList<QJsonObject> ofType(const QJsonArray& all, const char* type)
{
    QList<QJsonObject> out;
    for (const auto& v : all)
        if (v.toObject().value("type").toString() == QLatin1String(type))
            out << v.toObject();
    return out;
}

} // namespace

TEST(WebMapFiles, MarkerListLines)
{
    // A line is title, latitude, longitude, icon, five flags and the z-index, and the z-index too
    // must end with ";". Flags read -1 and "true" in any case as yes, 0 and "false" as no; "maybe"
    // refuses the line. Text after the last ";" is ignored, and 9999999999 does not fit a 32-bit
    // z-index.
    const struct {
        const char* line;
        bool reads;
        bool draggable, visible, clickable, flat, drop;
        int z;
    } cases[] = {
        {"Nhà;21.0285;105.8048;;-1;-1;-1;0;-1;3;", true, true, true, true, false, true, 3},
        {"A;21;105;PGpsRed.png;true;FALSE;False;TRUE;0;-2;rest", true, true, false, false, true, false, -2},
        {"Nhà;21.0285;105.8048;;-1;-1;-1;0;-1;3", false, false, false, false, false, false, 0},  // the z-index lacks its ";"
        {"A;x;105;;0;0;0;0;0;0;", false, false, false, false, false, false, 0},
        {"A;21;105;;maybe;0;0;0;0;0;", false, false, false, false, false, false, 0},
        {"A;21;105;;0;0;0;0;0;9999999999;", false, false, false, false, false, false, 0},
        {"", false, false, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        // A new marker for each line, so that a field the parser leaves unset cannot pass on a
        // value from the line before.
        TMarker m;
        ASSERT_EQ(ParseMarkerLine(QString::fromUtf8(c.line), m), c.reads) << c.line;
        // The flags of a refused line mean nothing; the table holds false and 0 there just to fill
        // the columns.
        if (!c.reads)
            continue;
        EXPECT_EQ(m.Draggable, c.draggable) << c.line;
        EXPECT_EQ(m.Visible, c.visible) << c.line;
        EXPECT_EQ(m.Clickable, c.clickable) << c.line;
        EXPECT_EQ(m.Flat, c.flat) << c.line;
        EXPECT_EQ(m.DropAnimation, c.drop) << c.line;
        EXPECT_EQ(m.Zindex, c.z) << c.line;
    }
    TMarker m;
    ASSERT_TRUE(ParseMarkerLine(QStringLiteral("Nhà;21.0285;105.8048;;-1;-1;-1;0;-1;3;"), m));
    EXPECT_EQ(m.Title, QStringLiteral("Nhà"));
    EXPECT_EQ(m.Icon, QStringLiteral("file://"));
    EXPECT_DOUBLE_EQ(m.Latitude, 21.0285);
    // A local path gets the prefix and forward slashes; an address that already names its scheme
    // is left as it is.
    EXPECT_EQ(PrepareIconString(QStringLiteral("C:\\icons\\a.png")), QStringLiteral("file://C:/icons/a.png"));
    EXPECT_EQ(PrepareIconString(QStringLiteral("https://x/a.png")), QStringLiteral("https://x/a.png"));
}

TEST(WebMapFiles, MarkerListLoadStopsAtTheFirstBadLineAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DefaultMarkers.csv"));
    // windows-1258 bytes for the title "Mốc"
    QByteArray bytes = platform::encodeText(QStringLiteral("Mốc;21.5;105.5;;0;1;1;0;0;1;\r\n"), platform::TextEncoding::Legacy);
    bytes += "B;21.6;105.6;;0;1;1;0;0;2;\r\nbad;21;105\r\nC;21.7;105.7;;0;1;1;0;0;3;\r\n";
    writeBytes(path, bytes);

    FakeWebMap map;
    TFrameGoogleMaps f{map};
    map.Markers.Add();  // an old marker goes
    // GridModel takes columns first and then rows, and cell() likewise takes the column before the
    // row. This list has no heading row: row 0 belongs to the first line.
    platform::GridModel list(3, 1);
    const MarkerListResult r = f.LoadCSVMarkers(path, &list);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.error.contains(QStringLiteral("Dòng 3")));
    ASSERT_EQ(map.Markers.Count(), 2);
    EXPECT_EQ(map.Markers[0]->Title, QStringLiteral("Mốc"));
    // The grid shows a row for each of the file's four lines, though two markers were made; the
    // lines that were not read keep empty rows.
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.cell(0, 1), QStringLiteral("B"));
    EXPECT_EQ(list.cell(1, 1), QStringLiteral("21.6"));
    // The first marker of the list, not the last, sets the latitude box and the map's centre.
    EXPECT_EQ(f.ELatitude, QStringLiteral("21.5"));
    EXPECT_EQ(map.center(), (LatLon{21.5, 105.5}));

    // a missing list leaves the map without markers, and no message
    const MarkerListResult none = f.LoadCSVMarkers(dir.filePath(QStringLiteral("none.csv")));
    EXPECT_EQ(map.Markers.Count(), 0);
    EXPECT_TRUE(none.error.isEmpty());
}

TEST(WebMapFiles, PointFileAndItsSettingsRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.b.txt"));
    // The first name is spelt with a combining accent. The literal is split after \x81 because the
    // "c" that follows is a hexadecimal digit and would be taken into the escape. Row 2 is parted
    // by blanks, and row 3 has two tabs in a row for an empty name.
    writeBytes(path, "1\tM\xc3\xb4\xcc\x81" "c 1\t2323000.5\t500000.25\n2 D2 2323100 500100\n3\t\t2323200\t500200\n");
    EXPECT_EQ(DocumentIniName(path), dir.filePath(QStringLiteral("a.b.ini")));
    // Only the last suffix is exchanged, so "a.b" keeps its dot; a name without a suffix gets one
    // added.
    EXPECT_EQ(DocumentIniName(QStringLiteral("/x/noext")), QStringLiteral("/x/noext.ini"));

    FakeWebMap map;
    TFrameGoogleMaps f{map};
    writeBytes(DocumentIniName(path), "[GoogleMaps]\r\nIDHetoado = 2\r\nIDTinhthanh = 19\r\nKinhtuyentrucdo = 107\r\n"
                                      "Kinhtuyentrucphut = 45\r\nIDMuichieu = 1\r\nIDThamso = 7\r\nIDMuichieu=0\r\n");
    ASSERT_TRUE(f.Open(path));
    const auto& g = f.GridNhapTF;
    // Row 0 holds the headings, so three points make four rows and the point number equals its
    // row.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(1, 1), QString::fromUtf8("M\xc3\xb4\xcc\x81" "c 1"));  // a blank inside a name survives tabs
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("D2"));
    EXPECT_EQ(g.cell(3, 2), QStringLiteral("500100"));
    // Two tabs in a row hold an empty column; if they were taken as one separator, the northing
    // would slide into the name.
    EXPECT_EQ(g.cell(1, 3), QString());
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g.cell(4, r), QStringLiteral("Kích chuột"));
        EXPECT_TRUE(g.hasCheckBox(5, r));
    }
    // the settings: kind 2, zone "6 °", meridian 107 45; a set index of 7 is no choice
    // and "IDMuichieu=0" without blanks is one column, so it is skipped
    EXPECT_EQ(f.settings.kind, 2);
    EXPECT_EQ(f.settings.zone, 1);
    EXPECT_EQ(f.IDTinhthanh, 19);
    EXPECT_EQ(f.settings.set, datum::Vn2000Set::QD05_2007);
    // The meridian and scale are worked out from the settings when asked: zone 1 gives 0.9996, and
    // 107 degrees 45 minutes is 107 + 45 / 60 = 107.75 degrees, kept in radians.
    f.GetKinhtuyentruc();
    EXPECT_DOUBLE_EQ(f.HHeso, 0.9996);
    EXPECT_NEAR(f.LL0, 107.75 * kPi / 180, 1e-15);

    // written back: tab-joined rows in the code page, a letter it lacks as UTF-8 with a mark;
    // the rows that hold nothing but their number (made ready for typing) are not written
    f.GridNhapTF.setRowCount(6);
    f.GridNhapTF.setCell(0, 4, QStringLiteral("4"));
    f.GridNhapTF.setCell(0, 5, QStringLiteral("5"));
    f.GridNhapTF.setCell(4, 5, QStringLiteral("Kích chuột"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(f.SaveAS(out));
    EXPECT_EQ(f.FileName, out);
    // The row that was parted by blanks comes back with tabs. The name is spelt here with one
    // composed letter while the cell holds a combining accent, and both must give the same bytes
    // in the code page.
    QByteArray expected = platform::encodeText(QStringLiteral("1\tMốc 1\t2323000.5\t500000.25\r\n2\tD2\t2323100\t500100\r\n3\t\t2323200\t500200\r\n"),
                                               platform::TextEncoding::Legacy);
    EXPECT_EQ(readBytes(out), expected);
    // The set index is written as 0, not as the 7 that was read: what was refused on opening does
    // not find its way back into the file.
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("out.ini"))),
              QByteArray("[GoogleMaps]\r\nIDHetoado = 2\r\nIDTinhthanh = 19\r\nKinhtuyentrucdo = 107\r\n"
                         "Kinhtuyentrucphut = 45\r\nIDMuichieu = 1\r\nIDThamso = 0\r\n"));
    // This letter has no place in the code page, so the whole file changes to UTF-8. The three
    // bytes at its start are the mark by which that is known.
    f.GridNhapTF.setCell(1, 2, QStringLiteral("Ⓧ"));
    ASSERT_TRUE(f.Save());
    EXPECT_TRUE(readBytes(out).startsWith("\xef\xbb\xbf"));

    // a refused overwrite writes nothing and keeps the page's name
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    writeBytes(other, "keep");
    // No and Cancel must act alike. The scripted dialogs are made anew for each answer, so exactly
    // one question is counted and its text can be checked against the target's path.
    for (auto answer : {platform::DialogAnswer::No, platform::DialogAnswer::Cancel}) {
        platform::ScriptedDialogs dialogs;
        dialogs.queue(answer);
        EXPECT_FALSE(f.SaveAS(other));
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ") + other);
        EXPECT_EQ(f.FileName, out);
        EXPECT_EQ(readBytes(other), QByteArray("keep"));
    }
    // a folder cannot be read as a point file
    QString error;
    FakeWebMap map2;
    TFrameGoogleMaps f2{map2};
    EXPECT_TRUE(f2.Open(dir.filePath(QStringLiteral("missing.txt")), &error));  // a missing file reads nothing
    // Opening a missing file succeeds and leaves the grid as large as in a page that has just been
    // made, so the comparison does not depend on a fixed number of rows.
    EXPECT_EQ(f2.GridNhapTF.rowCount(), TFrameGoogleMaps{map2}.GridNhapTF.rowCount());
}

TEST(WebMapFiles, BigMarkerListAndPointFileOfBlankLines)
{
    QTemporaryDir dir;
    // 200,000 markers: one page call for the list, every marker in order
    const QString list = dir.filePath(QStringLiteral("DefaultMarkers.csv"));
    QByteArray bytes;
    const int n = 200000;
    // The index is written behind "21.", which keeps the latitudes between 21 and 22 for 200,000
    // markers: number 199,999 lies at 21.199999.
    for (int i = 0; i < n; ++i)
        bytes += "M" + QByteArray::number(i) + ";21." + QByteArray::number(i) + ";105.5;;0;1;1;0;0;1;\r\n";
    writeBytes(list, bytes);
    FakeWebMap map;
    const MarkerListResult r = ReadMarkerList(map, list);
    EXPECT_EQ(r.loaded, n);
    EXPECT_TRUE(r.error.isEmpty());
    // The markers reach the page in one batch; a call for each marker would make the count
    // 200,000.
    EXPECT_EQ(map.batches, 1);
    ASSERT_EQ(map.Markers.Count(), n);
    EXPECT_EQ(map.Markers[n - 1]->Title, QStringLiteral("M%1").arg(n - 1));
    EXPECT_TRUE(map.Markers[n - 1]->Shown);
    EXPECT_EQ(map.Markers.IndexOf(map.Markers[7]), 7);

    // 10^7 blank lines with two points among them: a row for each point only
    const QString points = dir.filePath(QStringLiteral("blank.txt"));
    QByteArray blank(10'000'000, '\n');
    // The inserted text has no line end of its own. The newline before it closes the previous line
    // and the one after it closes this row.
    blank.insert(5'000'000, "1\tA\t2323000\t500000");
    // A line of blanks and a tab counts as empty too; it must not become a row between the two
    // points.
    blank.append(" \t \n2\tB\t2323100\t500100\n\n");
    writeBytes(points, blank);
    // The grid starts with four rows and ends with three, the headings and two points, so rows
    // from before the read do not stay behind.
    platform::GridModel grid(9, 4);
    Doctoado(grid, points);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(grid.cell(3, 2), QStringLiteral("500100"));
    EXPECT_TRUE(grid.hasCheckBox(5, 2));
}

// A marker list is read into markers made where the map keeps them, the
// file's text let go before they go onto the map and the grid: the read
// holds a few times the file, not the text, the markers and their copies on
// the map at once (11 times the file), and gives the markers it gave.
TEST(WebMapFiles, ABigMarkerListHoldsAFewTimesTheFile)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("DefaultMarkers.csv"));
    QByteArray bytes;
    const int n = 150000;
    // Each field repeats with a period of its own (9973, 89, 4, 3, 17), so a marker that took a
    // field from a neighbour is likely to show. Titles count down from n, which keeps them apart
    // from the marker's index.
    for (int i = 0; i < n; ++i)
        bytes += "Tr\xe1\xba\xa1m " + QByteArray::number(n - i) + ";10." + QByteArray::number(i % 9973) + ";106.7" +
                 QByteArray::number(i % 89) + (i % 4 ? ";Blue.png;" : ";;") + (i % 3 ? "true" : "0") +
                 ";False;1;0;TRUE;" + QByteArray::number(i % 17) + ";\n";
    // The last line cannot be read. It lets the test check a flood of good markers together with
    // an error at the end: lines is n + 1 while loaded stays n.
    bytes += "-;-;-\n";
    writeBytes(list, bytes);
    FakeWebMap map;
    platform::GridModel grid(3, 2);
    MarkerListResult r;
    // A negative peak means the heap could not be counted here, and the test is skipped. The
    // result is assigned to an outer variable because it is checked after the measured call.
    const double peak = test_support::peakBytesOf([&] { r = ReadMarkerList(map, list, &grid); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(r.loaded, n);
    EXPECT_EQ(r.lines, n + 1);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(map.batches, 1);
    ASSERT_EQ(map.Markers.Count(), n);
    ASSERT_EQ(grid.rowCount(), n + 1);
    // Indexes 0 to 3 cover lines with and without an icon and both spellings of the first flag;
    // 7777 and the last one reach further into the file.
    for (const int i : {0, 1, 2, 3, 7777, n - 1}) {
        const TMarker& m = *map.Markers[i];
        EXPECT_EQ(m.Title, QStringLiteral("Trạm %1").arg(n - i)) << i;
        // An exact comparison is right here, as both sides convert the same decimal text: marker
        // 7777 has "10.7777".
        EXPECT_EQ(m.Latitude, QStringLiteral("10.%1").arg(i % 9973).toDouble()) << i;
        EXPECT_EQ(m.Icon, i % 4 ? QStringLiteral("file://Blue.png") : QStringLiteral("file://")) << i;
        EXPECT_EQ(m.Draggable, i % 3 != 0) << i;
        EXPECT_TRUE(!m.Visible && m.Clickable && !m.Flat && m.DropAnimation && m.Shown) << i;
        EXPECT_EQ(m.Zindex, i % 17) << i;
        EXPECT_EQ(grid.cell(0, i), m.Title) << i;
        EXPECT_EQ(grid.cell(1, i), platform::formatGeneral(m.Latitude)) << i;
    }
    // The line that failed still has its row, left empty.
    EXPECT_TRUE(grid.cell(0, n).isEmpty());
    EXPECT_LT(peak / double(bytes.size()), 9.0) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
}

// Each reader of the page on a flood (lines that hold nothing it reads, 4 MB
// of them) holds a small multiple of the file, and reads what is among them.
TEST(WebMapFiles, ReadersOfFloodsHoldASmallMultipleOfTheFile)
{
    QTemporaryDir dir;
    // Up to 1,000 words alone keep their rows, as the file shows them; more
    // than that, and more than the points, are a flood and get none.
    for (const int alone : {3, 1000, 1001}) {
        const QString path = dir.filePath(QStringLiteral("words.txt"));
        QByteArray bytes = "1\tA\t2323000\t500000\n";
        for (int i = 0; i < alone; ++i)
            bytes += "w" + QByteArray::number(i) + "\n";
        writeBytes(path, bytes + "2 B 2323100 500100\n");
        platform::GridModel grid(6, 2);
        Doctoado(grid, path);
        const bool flood = alone > 1000;
        ASSERT_EQ(grid.rowCount(), flood ? 3 : alone + 3) << alone;
        // The row after A tells which way was taken: it is the first word, or point 2 when the
        // words were dropped.
        EXPECT_EQ(grid.cell(0, 2), flood ? QStringLiteral("2") : QStringLiteral("w0")) << alone;
        EXPECT_EQ(grid.cell(1, grid.rowCount() - 1), QStringLiteral("B")) << alone;
    }
    // The marker list the same: a row for each line, unless its unread lines are a flood.
    for (const int unread : {1000, 1001}) {
        const QString path = dir.filePath(QStringLiteral("DefaultMarkers.csv"));
        writeBytes(path, "A;21.5;105.5;;0;1;1;0;0;1;\r\n" + QByteArray(unread, '\n'));
        FakeWebMap map;
        platform::GridModel list(3, 1);
        EXPECT_EQ(ReadMarkerList(map, path, &list).loaded, 1);
        // This list has no headings, so one marker and 1000 unread lines give 1001 rows, while one
        // line more leaves the marker's row alone.
        EXPECT_EQ(list.rowCount(), unread > 1000 ? 1 : unread + 1) << unread;
        EXPECT_EQ(list.cell(0, 0), QStringLiteral("A"));
    }
    const QByteArray empty(4'000'000, '\n');
    QByteArray words;
    // A million lines of one number each. "12" looks like the start of a point, but a line with
    // one column gives none.
    for (int i = 0; i < 1'000'000; ++i)
        words += "12\n";
    // A case carries its own reader with its own checks. An ASSERT inside the lambda leaves that
    // lambda, and the loop below still compares the memory.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<void(const QString&)> read;
    };
    const Case cases[] = {
        {"marker list, then empty lines", "A;21.5;105.5;;0;1;1;0;0;1;\r\nB;21.6;105.6;;0;1;1;0;0;2;\r\n" + empty,
         [](const QString& path) {
             FakeWebMap map;
             platform::GridModel list(3, 1);
             const MarkerListResult r = ReadMarkerList(map, path, &list);
             EXPECT_EQ(r.lines, 4'000'002);
             EXPECT_EQ(r.loaded, 2);
             EXPECT_TRUE(r.error.contains(QStringLiteral("Dòng 3")));
             // a row for each marker; the flood's lines get none
             ASSERT_EQ(list.rowCount(), 2);
             EXPECT_EQ(list.cell(0, 1), QStringLiteral("B"));
             EXPECT_EQ(map.Markers.Count(), 2);
         }},
        {"point file of words alone", "1\tA\t2323000\t500000\n" + words + "2 B 2323100 500100\n",
         [](const QString& path) {
             platform::GridModel grid(6, 2);
             Doctoado(grid, path);
             ASSERT_EQ(grid.rowCount(), 3);
             EXPECT_EQ(grid.cell(1, 1), QStringLiteral("A"));
             EXPECT_EQ(grid.cell(3, 2), QStringLiteral("500100"));
             EXPECT_TRUE(grid.isReadOnly(4, 2));
             EXPECT_TRUE(grid.hasCheckBox(5, 2));
         }},
        {"point settings among empty lines", empty + "IDHetoado = 3\r\n" + empty + "Kinhtuyentrucdo = 104\r\n",
         [](const QString& path) {
             // The keys stand here without a section heading and between millions of empty lines,
             // so they must be found by their own names and not by their position.
             MapDocumentSettings s;
             LoadIni(path, s);
             EXPECT_EQ(s.IDHetoado, 3);
             EXPECT_EQ(s.Kinhtuyentrucdo, QStringLiteral("104"));
         }},
        {"map centre among empty lines", empty + "Vidomacdinh = 20.5\r\n" + empty + "Kinhdomacdinh = 106\r\n",
         [](const QString& path) {
             TMapOptions o;
             LoadIniCf(path, o);
             EXPECT_EQ(o.DefaultLatitude, 20.5);
             EXPECT_EQ(o.DefaultLongitude, 106);
         }},
        {"control points among empty lines and words", "12 21.1 105.1\n" + empty + words + "12B 21.2 105.2\n",
         [](const QString& path) {
             // The parser takes bytes, so the file's content as loaded by readBytes is part of the
             // measured memory: one of the six times allowed below.
             const auto points = ParseControlPoints(readBytes(path));
             ASSERT_EQ(points.size(), 2u);
             EXPECT_EQ(points[1].Ten, QStringLiteral("12B"));
             EXPECT_EQ(points[1].L, 105.2);
         }},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("flood.txt"));
        writeBytes(path, c.bytes);
        // The peak is reset after the file is written. Done earlier, the memory used for writing
        // would hide what the reader takes.
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        // Right after the reset the peak equals what is in use now, so the difference afterwards
        // is the reader's own. The counter gives kilobytes, hence the 1024.
        const long before = test_support::heapKb(test_support::Heap::Peak);
        c.read(path);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(c.bytes.size()), 6.0) << c.name << ": " << peak / 1048576 << " MB";
    }
}

// The page's point file and its settings files are read a block of lines at
// a time: beyond the grid's own rows a read holds a line or two, not the
// file's bytes and its text (three times the file, held while the rows were
// made or the settings read).
TEST(WebMapFiles, APointFileAndItsSettingsAreReadWithoutTheirWholeText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    QByteArray points;
    for (int k = 0; k < 100000; ++k)
        points += QByteArray::number(k + 1) + "\tP" + QByteArray::number(k) + "\t2323000." + QByteArray::number(k % 1000) +
                  "\t500000.25\r\n";
    writeBytes(path, points);
    // Two grids of one shape: the first is filled by the reader, the second by hand from the
    // first, so that both end with the same rows.
    platform::GridModel grid(6, 2), rows(6, 2);
    const double read = test_support::peakBytesOf([&] { Doctoado(grid, path); });
    // the same rows made by hand: what the grid's rows cost
    const double own = test_support::peakBytesOf([&] {
        rows.setRowCount(grid.rowCount());
        // Row 0, the headings, is left out since it belongs to the grid and not to the points.
        for (int r = 1; r < grid.rowCount(); ++r) {
            rows.setRowCells(r, grid.rowCells(r));
            rows.setReadOnly(4, r, true);
            rows.addCheckBox(5, r, true);
        }
    });
    if (own < 0 || read < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(grid.rowCount(), 100001);
    EXPECT_EQ(grid.cell(1, 100000), QStringLiteral("P99999"));
    // The fraction is k % 1000: the last point has k = 99,999 and so 999.
    EXPECT_EQ(grid.cell(2, 100000), QStringLiteral("2323000.999"));
    EXPECT_TRUE(grid.hasCheckBox(5, 100000));
    // Taking off the cost of the rows leaves the reader's own share. Holding the file's bytes
    // alone would already make it 1.0 times the file, above the 0.75 allowed.
    EXPECT_LT(read - own, 0.75 * double(points.size()))
        << read / 1048576 << " MB read, " << own / 1048576 << " MB the rows alone";

    const QByteArray empty(4'000'000, '\n');
    // One file of about 8 MB serves both readers. Each picks out its own keys and passes over the
    // other's.
    const QByteArray settings = empty + "IDHetoado = 3\r\n" + empty + "Vidomacdinh = 20.5\r\nKinhtuyentrucdo = 104\r\n";
    writeBytes(path, settings);
    MapDocumentSettings s;
    TMapOptions o;
    const double ini = test_support::peakBytesOf([&] { LoadIni(path, s); });
    const double cf = test_support::peakBytesOf([&] { LoadIniCf(path, o); });
    EXPECT_EQ(s.IDHetoado, 3);
    EXPECT_EQ(s.Kinhtuyentrucdo, QStringLiteral("104"));
    EXPECT_EQ(o.DefaultLatitude, 20.5);
    // A quarter of the file cannot hold its whole content, so the bound fails as soon as a reader
    // loads it in one piece.
    EXPECT_LT(ini, 0.25 * double(settings.size())) << ini / 1048576 << " MB";
    EXPECT_LT(cf, 0.25 * double(settings.size())) << cf / 1048576 << " MB";
}

TEST(WebMapFiles, DefaultCentre)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Googlegmaps.ini"));
    // A centre out of range gives way to 21, 105, and so does text that is no number, since it
    // reads as 0. The last line has no blanks around "=", so it is a single column and sets
    // nothing.
    const struct { const char* text; double lat, lon; } cases[] = {
        {"[GoogleMaps]\r\nVidomacdinh = 21.25\r\nKinhdomacdinh = 106.5\r\n", 21.25, 106.5},
        {"[GoogleMaps]\r\nVidomacdinh = 30\r\nKinhdomacdinh = 101\r\n", 21, 105},
        {"[GoogleMaps]\r\nVidomacdinh = abc\r\nKinhdomacdinh = \r\n", 21, 105},  // not numbers: read as 0
        {"Vidomacdinh=10\r\n", 7, 7},
    };
    for (const auto& c : cases) {
        writeBytes(path, c.text);
        TMapOptions o;
        // Both values start at 7, which is no result of the other cases, so a file that sets
        // nothing can be told from one that sets the default.
        o.DefaultLatitude = o.DefaultLongitude = 7;
        LoadIniCf(path, o);
        EXPECT_DOUBLE_EQ(o.DefaultLatitude, c.lat) << c.text;
        EXPECT_DOUBLE_EQ(o.DefaultLongitude, c.lon) << c.text;
    }
    QFile::remove(path);
    // Saving 0, 0 reports success without making a file; the values of the last run would
    // otherwise be replaced by a centre nobody chose.
    ASSERT_TRUE(SaveIniCf(path, 0, 0));
    EXPECT_FALSE(QFile::exists(path));  // the mouse never moved over the map
    ASSERT_TRUE(SaveIniCf(path, 21.028511, 105.80481));
    // The numbers are written with the digits they need, without trailing zeros, and with blanks
    // around "=", which LoadIniCf needs to see a key and a value.
    EXPECT_EQ(readBytes(path), QByteArray("[GoogleMaps]\r\nVidomacdinh = 21.028511\r\nKinhdomacdinh = 105.80481\r\n"));
    TMapOptions o;
    LoadIniCf(path, o);
    EXPECT_DOUBLE_EQ(o.DefaultLatitude, 21.028511);
    QString error;
    // The folder is not made on the way: the save fails and says why.
    EXPECT_FALSE(SaveIniCf(dir.filePath(QStringLiteral("no/such/folder/x.ini")), 21, 105, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(GetFileNameIni().endsWith(QStringLiteral("/Googlegmaps.ini")));
}

TEST(WebMapFinder, NamesAndLeadingNumbers)
{
    // A point is a line of exactly three columns, name, latitude, longitude. The heading has five
    // words and "Mốc 1" makes four columns, so both are passed over, as is the blank line.
    const std::vector<TDiemBL> points = ParseControlPoints(
        "Danh sách điểm khống chế\r\n12 21.1 105.1\r\n12B 21.2 105.2\r\n123 21.3 105.3\r\nA 21.4 105.4\r\n"
        "Mốc 1 21.5 105.5\r\nB x 105.6\r\n\r\n");
    ASSERT_EQ(points.size(), 5u);  // the heading and the four-column line are no points
    EXPECT_EQ(points[4].Ten, QStringLiteral("B"));
    EXPECT_EQ(points[4].B, 0.0);  // a coordinate that is not a number reads as 0
    // Text that begins with digits is looked up by its leading number: "0123" is 123 and finds
    // index 2, while "12A" and "12B" are both 12 and stop at the first point with that number,
    // index 0. Other text must equal the name, case included, once outer blanks are dropped. -1
    // means not found.
    const struct { const char* typed; int found; } cases[] = {
        {"0123", 2}, {"12A", 0}, {"12B", 0}, {"A", 3}, {"a", -1}, {" A ", 3}, {"", -1}, {"   ", -1}, {"99", -1},
        {"00000000000000000000000000000012", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindControlPoint(points, QString::fromUtf8(c.typed)), c.found) << c.typed;

    FakeWebMap map;
    TFrameGoogleMaps f{map};
    // The reference points into the vector, so points has to outlive it.
    const TDiemBL& p = points[size_t(FindControlPoint(points, QStringLiteral("0123")))];
    const TMarker* m = f.MarkerAndPanto(QStringLiteral("0123"), QStringLiteral("PGpsRed.png"), p.B, p.L);
    // The marker carries what was typed, "0123", and not the point's own name "123".
    EXPECT_EQ(m->Title, QStringLiteral("0123"));
    EXPECT_EQ(m->MapLabel.Text, QStringLiteral("0123"));
    EXPECT_EQ(map.center(), (LatLon{21.3, 105.3}));
}

TEST(WebMapFinder, ArchiveReadInMemoryWithThePasswordSetting)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("WGS84.BL")), "123 21.3 105.3\r\n");
    const QString archive = dir.filePath(QStringLiteral("WGS84.dat"));
    // The -j option stores the member under its bare name, without the path of the temporary
    // folder.
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                                                        QStringLiteral("bí mật"), archive, dir.filePath(QStringLiteral("WGS84.BL"))}),
              0);
    // The plain list is removed before the read. If it is there again afterwards, the reader has
    // unpacked it to disk.
    QFile::remove(dir.filePath(QStringLiteral("WGS84.BL")));

    QString error;
    // The password is handed over as UTF-8 bytes; with letters outside ASCII, another encoding
    // would give another key.
    const auto points = ExtractPointArchive(archive, QStringLiteral("bí mật").toUtf8(), &error);
    ASSERT_EQ(points.size(), 1u) << error.toStdString();
    EXPECT_EQ(points[0].Ten, QStringLiteral("123"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("WGS84.BL"))));  // nothing written beside it
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("WGS84.dat")});

    // A wrong password shows as an empty list together with an error, so the caller has to look at
    // the error to tell it from an empty archive.
    EXPECT_TRUE(ExtractPointArchive(archive, "wrong", &error).empty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ExtractPointArchive(dir.filePath(QStringLiteral("none.dat")), {}, &error).empty());
    // The error still held the text of the failed call above, so this also shows that the function
    // clears it.
    EXPECT_TRUE(error.isEmpty());  // a missing list is no fault
}

TEST(WebMapDrawing, HatchScalesHouseFiguresAndArcs)
{
    // Opacities up to 200 fit 510 / opacity, rounded with halves to the even neighbour: 510 / 200
    // = 2.55 gives 3, 510 / 68 = 7.5 gives 8 and 510 / 60 = 8.5 gives 8 as well. Above 200 the
    // scale is 1, and 0 or less means no hatch.
    const struct { int opacity; double scale; } hatches[] = {{0, 0}, {-3, 0}, {255, 1}, {201, 1}, {200, 3},
                                                              {100, 5}, {68, 8}, {60, 8}, {1, 510}};
    for (const auto& h : hatches)
        EXPECT_EQ(HatchScale(h.opacity), h.scale) << h.opacity;

    // Three corners of a house: sides of 10 and 20 m. The fourth corner follows as P0 + P2 - P1 =
    // (20, 0).
    const double X[] = {0, 0, 20}, Y[] = {0, 10, 10};
    const HouseFigure h = HouseFigureOf(X, Y, 3);
    EXPECT_NEAR(h.X[3], 20, 1e-9);
    EXPECT_NEAR(h.Y[3], 0, 1e-9);
    EXPECT_TRUE(h.longIs12);
    // The scale is the long side over 20, here 20 / 20 = 1. The angle runs from the y axis towards
    // the x axis, so a long side along x gives a quarter turn.
    EXPECT_NEAR(h.scale, 1, 1e-12);
    EXPECT_NEAR(h.angle, kPi / 2, 1e-12);
    EXPECT_NEAR(h.CX, 10, 1e-9);
    EXPECT_NEAR(h.CY, 5, 1e-9);
    // The roof line lies on the middle of the house, from (5, 5) to (15, 5): its ends stand 5 m in
    // from the short sides.
    EXPECT_NEAR(h.RAX, 5, 1e-9);
    EXPECT_NEAR(h.RAY, 5, 1e-9);
    EXPECT_NEAR(h.RBX, 15, 1e-9);
    EXPECT_NEAR(h.RBY, 5, 1e-9);
    const double sx[] = {0, 0, 150, 150}, sy[] = {0, 10, 10, 0};
    EXPECT_EQ(HouseFigureOf(sx, sy, 4).scale, 5.0);  // a 150 m long side, not 7.5
    const double eq[] = {0, 0, 10, 10}, eqy[] = {0, 10, 10, 0};
    EXPECT_FALSE(HouseFigureOf(eq, eqy, 4).longIs12);  // equal sides take P0 -> P1

    // many corners: the longest side gives a roof block that is not degenerate
    double scale = 0, angle = 0;
    // The second side, from (0, 10) to (40, 10), is the longest at 40 m, which gives 40 / 20 = 2.
    // The two sides that meet at (20, -5) are about 20.6 m.
    LongSideRule({0, 0, 40, 40, 20}, {0, 10, 10, 0, -5}, scale, angle);
    EXPECT_DOUBLE_EQ(scale, 2.0);
    EXPECT_NEAR(angle, kPi / 2, 1e-12);

    const auto arc = ArcPoints(0, 0, 100, 0.1, 0.698);
    // Points stand 0.0698 radians apart, starting at the first angle. The tenth lies 9 * 0.0698 =
    // 0.6282 further on, so the end of the sweep at 0.698 is not itself a point.
    ASSERT_EQ(arc.size(), 10u);
    EXPECT_NEAR(std::atan2(arc.back().second, arc.back().first), 0.1 + 0.6282, 1e-12);
    // A sweep shorter than one step gives no points, and neither does one that is not a number or
    // is so large that its points could not be counted.
    EXPECT_TRUE(ArcPoints(0, 0, 100, 0.1, 0.03).empty());
    EXPECT_TRUE(ArcPoints(0, 0, 100, 0.1, std::nan("")).empty());
    EXPECT_TRUE(ArcPoints(0, 0, 100, 0.1, 1e300).empty());

    FakeWebMap map;
    TFrameGoogleMaps f{map};
    // Starting at 6.2, the arc runs on to 6.8282 and so past a full turn; it must still have its
    // ten points.
    f.ArcToPlyline(0xFF, 2, 2323000, 500000, 50, 6.2, 0.698);
    ASSERT_EQ(map.Polylines.Count(), 1);
    EXPECT_EQ(map.Polylines[0]->Path.size(), 10u);
    EXPECT_TRUE(map.Polylines[0]->Shown);
    f.PolylineItem = nullptr;
    f.AddPline(21, 105);  // no current polyline: nothing
    EXPECT_EQ(map.Polylines[0]->Path.size(), 10u);
}

TEST(WebMapDrawing, MirroredShapesAsEzdxfReadsThem)
{
    QTemporaryDir dir;
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    platform::cad::CadDocument doc;
    doc.FileNew();
    CadMirror mirror(f, doc, supportFolder());
    int fullRefreshes = 0, plainRefreshes = 0;
    // The conditional yields one of the two counters itself, so the increment lands on the right
    // one.
    mirror.refresh = [&](bool full) { ++(full ? fullRefreshes : plainRefreshes); };
    f.mirror = &mirror;

    // polygons: fill opacity 0 draws no hatch; one style shares "Polygon1", another width makes "Polygon2"
    auto polygon = [&](int opacity, int width) {
        TPolygonItem* pg = map.Polygons.Add();
        pg->Path = {{21.0, 105.0}, {21.001, 105.0}, {21.001, 105.001}};
        pg->BorderColor = 0xFF0000;
        pg->BackgroundColor = 0x00FF00;
        pg->BackgroundOpacity = opacity;
        pg->BorderWidth = width;
        return pg;
    };
    f.PolygonItem = polygon(0, 1);
    mirror.DrawPolyGonToCad();
    f.PolygonItem = polygon(60, 1);
    mirror.hEntPg = mirror.hEntPh = 0;  // a new shape keeps the former one's entities
    mirror.DrawPolyGonToCad();
    EXPECT_EQ(fullRefreshes, 1);
    EXPECT_EQ(plainRefreshes, 1);

    // a closed path of 5 vertices (the fifth repeating the first) is a closed polyline of 4
    TPolylineItem* pl = map.Polylines.Add();
    // The repeated fifth vertex is replaced by the closed flag. The drawing then holds four
    // vertices, read back as eight numbers.
    pl->Path = {{21.0, 105.0}, {21.001, 105.0}, {21.001, 105.001}, {21.0, 105.001}, {21.0, 105.0}};
    pl->Color = 0x0000FF;
    pl->Width = 3;
    f.PolylineItem = pl;
    mirror.DrawPolyLineToCadClose();

    // a GNSS marker becomes the gps1 block on "GPS", another icon a circle and a TCVN3 text on "Marker"
    TMarker* gps = map.Markers.Add();
    gps->Latitude = 21.0;
    gps->Longitude = 105.0;
    gps->Icon = QStringLiteral("PGpsRed.png");
    gps->MapLabel.Text = QStringLiteral("GPS-01");
    f.FMarker.EdName = QStringLiteral("GPS-01");
    // InsertMarkerToCad works on the frame's current marker, so f.Marker is set after the marker
    // is complete.
    f.Marker = gps;
    mirror.InsertMarkerToCad();
    // The handles are cleared so that the next marker is drawn beside this one. With them left
    // set, the insert would take the former marker's entities away, as the renaming below does.
    mirror.hEntP = mirror.hEntVt = 0;
    TMarker* text = map.Markers.Add();
    text->Latitude = 21.0005;
    text->Longitude = 105.0005;
    text->Icon = QStringLiteral("PDtBlack.png0");
    text->MapLabel.Text = QStringLiteral("Cầu");
    f.FMarker.EdName = QStringLiteral("Cầu");
    f.Marker = text;
    mirror.InsertMarkerToCad();
    // renaming redraws: the former text and circle go first
    text->MapLabel.Text = QStringLiteral("Cầu mới");
    // The handles are kept this time, so the new text takes the old one's place and the drawing
    // ends with one TEXT and one CIRCLE. EdName still holds the former name; the text comes from
    // MapLabel.
    mirror.InsertMarkerToCad();

    const QJsonArray all = saved(doc, dir);
    const auto hatches = ofType(all, "HATCH");
    // Two polygons give a single hatch, since the one with opacity 0 has none.
    ASSERT_EQ(hatches.size(), 1);
    EXPECT_EQ(hatches[0].value("pattern").toString(), QStringLiteral("SOLID"));
    // Shapes drawn singly go on the plain "Polygon" layer; the numbered layers come from the bulk
    // export.
    EXPECT_EQ(hatches[0].value("layer").toString(), QStringLiteral("Polygon"));
    const auto polylines = ofType(all, "LWPOLYLINE");
    // Two polygon outlines and the closed path, in the order they were drawn, so index 2 is the
    // path.
    ASSERT_EQ(polylines.size(), 3);
    EXPECT_TRUE(polylines[2].value("closed").toBool());
    EXPECT_EQ(polylines[2].value("p").toArray().size(), 8);
    EXPECT_EQ(polylines[2].value("layer").toString(), QStringLiteral("PLine"));
    const auto inserts = ofType(all, "INSERT");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].value("block").toString(), QStringLiteral("gps1"));
    EXPECT_EQ(inserts[0].value("layer").toString(), QStringLiteral("GPS"));
    EXPECT_EQ(inserts[0].value("attribs").toObject().value("DESC").toString(), QStringLiteral("GPS-01"));
    const auto texts = ofType(all, "TEXT");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].value("layer").toString(), QStringLiteral("Marker"));
    EXPECT_EQ(ofType(all, "CIRCLE").size(), 1);
    // The text is stored in TCVN3 bytes, so it is compared through the document, which turns it
    // back into readable letters.
    EXPECT_EQ(doc.displayText(*doc.entity(mirror.hEntP)), QStringLiteral("Cầu mới"));
}

TEST(WebMapDrawing, BulkExportLayersAndHouses)
{
    QTemporaryDir dir;
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    platform::cad::CadDocument doc;
    doc.FileNew();
    CadMirror mirror(f, doc, supportFolder());
    f.mirror = &mirror;
    {
        platform::ScriptedDialogs dialogs;
        EXPECT_FALSE(mirror.AllObjectToCad());
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không có đổi tượng nào để nhập vào bản vẽ CAD"));
    }
    // Opacities 200, 68 and 255 give hatch scales 3, 8 and 1. Two polygons share width 1 and so
    // one layer; width 2 gets the next.
    const struct { int opacity, width; } polygons[] = {{200, 1}, {68, 1}, {255, 2}};
    for (const auto& p : polygons) {
        TPolygonItem* pg = map.Polygons.Add();
        pg->Path = {{21.0, 105.0}, {21.001, 105.0}, {21.001, 105.001}};
        pg->BorderColor = 0x0000FF;
        pg->BackgroundOpacity = p.opacity;
        pg->BorderWidth = p.width;
    }
    TMarker* m = map.Markers.Add();
    m->Latitude = 21;
    m->Longitude = 105;
    m->MapLabel.Text = QStringLiteral("Nhà");
    f.cc = 2;
    ASSERT_TRUE(mirror.AllObjectToCad());

    // a house of three corners: completed, its outline replaced on the map, a flat roof
    f.PolylineItem = map.Polylines.Add();
    double B = 0, L = 0;
    // The corners are chosen in metres, north before east, and turned into degrees with the page's
    // own settings. The mirror turns them back, so the sides come out as 10 and 20 m.
    for (auto [x, y] : {std::pair{2323000.0, 500000.0}, {2323000.0, 500010.0}, {2323020.0, 500010.0}}) {
        XYtoBL(f.settings, x, y, B, L);
        f.PolylineItem->Path.push_back({B, L});
    }
    // The house type is passed as a variable because DrawNhaToCad may change it; the third house
    // below shows that.
    QString kn = QStringLiteral("3");
    mirror.DrawNhaToCad(kn);
    ASSERT_TRUE(f.currentLine());
    EXPECT_EQ(f.currentLine()->Path.size(), 4u);  // the roof line P0, RA, RB, P2
    // six corners of type "4": the roof block follows the long side
    f.PolylineItem = map.Polylines.Add();
    // The side from 500000 to 500040 east is the longest at 40 m and sets the scale of the roof
    // block.
    for (auto [x, y] : {std::pair{2323100.0, 500000.0}, {2323100.0, 500040.0}, {2323110.0, 500040.0},
                        {2323110.0, 500020.0}, {2323120.0, 500020.0}, {2323120.0, 500000.0}}) {
        XYtoBL(f.settings, x, y, B, L);
        f.PolylineItem->Path.push_back({B, L});
    }
    kn = QStringLiteral("4");
    mirror.DrawNhaToCad(kn);
    QString kn3 = QStringLiteral("3");
    f.PolylineItem = map.Polylines.Add();
    // Five corners do not fit the type "3" that is asked for. The type is changed to "B", the
    // caller sees the change, and the same letter ends up as the last text of the drawing.
    for (auto [x, y] : {std::pair{2323200.0, 500000.0}, {2323200.0, 500010.0}, {2323210.0, 500010.0},
                        {2323210.0, 500005.0}, {2323220.0, 500000.0}}) {
        XYtoBL(f.settings, x, y, B, L);
        f.PolylineItem->Path.push_back({B, L});
    }
    mirror.DrawNhaToCad(kn3);
    EXPECT_EQ(kn3, QStringLiteral("B"));

    const QJsonArray all = saved(doc, dir);
    // The filter leaves out the outlines of the houses, which are polylines too but lie on other
    // layers.
    QStringList polygonLayers;
    for (const auto& e : ofType(all, "LWPOLYLINE"))
        if (e.value("layer").toString().startsWith(QStringLiteral("Polygon")))
            polygonLayers << e.value("layer").toString();
    EXPECT_EQ(polygonLayers, (QStringList{"Polygon1", "Polygon1", "Polygon2"}));
    // a solid fill carries no pattern scale in DXF: the drawing holds it
    EXPECT_EQ(ofType(all, "HATCH").size(), 3);
    QList<double> scales;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Hatch)
            scales << e.shape().sx;
    });
    EXPECT_EQ(scales, (QList<double>{3, 8, 1}));
    const auto texts = ofType(all, "TEXT");
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0].value("layer").toString(), QStringLiteral("Text1"));
    const auto inserts = ofType(all, "INSERT");
    // Three houses were drawn but one roof block: the first has its roof as a line, and the last
    // became type "B".
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].value("block").toString(), QStringLiteral("Ton"));
    // The corners went to degrees and back, so the scale is compared with a tolerance.
    EXPECT_NEAR(inserts[0].value("scale").toDouble(), 2.0, 1e-6);  // the 40 m side
    EXPECT_EQ(texts.last().value("text").toString(), QStringLiteral("B"));
}

TEST(WebMapCommands, FileMenu)
{
    // The suffix is looked for in the last part of the path alone. The dot in the folder "d.x"
    // stays, with slashes of either kind, and a name without a suffix gets one.
    const struct { const char* chosen; const char* written; } names[] = {
        {"/d/a.b.txt", "/d/a.b.kml"}, {"/d.x/a", "/d.x/a.kml"}, {"a.kml", "a.kml"}, {"C:\\d.x\\a", "C:\\d.x\\a.kml"}};
    for (const auto& n : names)
        EXPECT_EQ(TFrameGoogleMaps::ExportFileName(QString::fromLatin1(n.chosen), QStringLiteral(".kml")),
                  QString::fromLatin1(n.written));

    FakeWebMap map;
    TFrameGoogleMaps f{map};
    for (int i = 0; i < 5; ++i) {
        TMarker* m = map.Markers.Add();
        m->Title = QString::number(i);
        m->Latitude = 21 + i * 0.001;
        m->Longitude = 105;
    }
    // The number is a position in the list, not an identity. Removing position 2 twice takes "2"
    // and then "3", which has moved up into its place, and leaves 0, 1 and 4.
    f.DeleteMarker = 2;
    f.DeleteSelectedMarker();
    f.DeleteSelectedMarker();
    QStringList left;
    for (const auto& m : map.Markers)
        left << m->Title;
    EXPECT_EQ(left, (QStringList{"0", "1", "4"}));
    EXPECT_EQ(f.MmEvents.last(), QStringLiteral("DeleteMarker , ID :2"));
    f.DeleteMarker = 7;
    f.DeleteSelectedMarker();  // no such marker: nothing
    EXPECT_EQ(map.Markers.Count(), 3);

    f.GridNhapTF.setRowCount(9);
    f.GridNhapTF.setCell(1, 5, QStringLiteral("x"));
    f.FileName = QStringLiteral("/d/a.txt");
    // A new file forgets the name, goes back to the headings and two numbered rows with their
    // boxes, and counts as unchanged, although the grid has just been altered.
    f.Newfile();
    EXPECT_TRUE(f.FileName.isEmpty());
    EXPECT_EQ(f.GridNhapTF.rowCount(), 3);
    EXPECT_EQ(f.GridNhapTF.cell(0, 2), QStringLiteral("2"));
    EXPECT_TRUE(f.GridNhapTF.hasCheckBox(5, 2));
    EXPECT_FALSE(f.GridNhapTF.modified());

    // the markers and the line out as KML and GPX, well-formed, and back onto a map
    QTemporaryDir dir;
    // These characters have a meaning in XML, so the title tests the escaping. KML gives it back
    // as it was; GPX writes "+" for "&".
    map.Markers[0]->Title = QStringLiteral("A&B<1>");
    TPolylineItem* line = map.Polylines.Add();
    line->Path = {{21, 105}, {21.01, 105.01}};
    for (const char* ext : {".kml", ".gpx"}) {
        const QString path = dir.filePath(QStringLiteral("out") + QLatin1String(ext));
        QString message;
        ASSERT_TRUE(QLatin1String(ext) == QLatin1String(".kml") ? f.SaveFileKML(path, &message) : f.SaveFileGPX(path, &message))
            << message.toStdString();
        // An outside parser judges whether the file is well-formed. Reading it back with the
        // page's own reader could miss a mistake that both sides share.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), 0);
        FakeWebMap back;
        TFrameGoogleMaps g{back};
        // OpenKML reads both formats. With the second argument true, markers without an icon take
        // the page's current symbol, which is what the icon check below rests on.
        ASSERT_TRUE(g.OpenKML(path, true, &message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        ASSERT_EQ(back.Markers.Count(), 3) << ext;
        EXPECT_EQ(back.Polylines.Count(), 1) << ext;
        // The third marker is the former fifth, so its latitude is 21 + 4 * 0.001.
        EXPECT_NEAR(back.Markers[2]->Latitude, 21.004, 1e-12);
        EXPECT_EQ(back.Markers[2]->Icon, g.CurrentSymbol);
        EXPECT_EQ(back.Markers[0]->Title,
                  QLatin1String(ext) == QLatin1String(".kml") ? QStringLiteral("A&B<1>") : QStringLiteral("A+B<1>"));
    }
    QString message;
    EXPECT_FALSE(f.OpenKML(dir.filePath(QStringLiteral("none.kml")), false, &message));
    EXPECT_FALSE(message.isEmpty());
    FakeWebMap nothing;
    TFrameGoogleMaps h{nothing};
    // With nothing on the map the save is refused before a file is made.
    EXPECT_FALSE(h.SaveFileKML(dir.filePath(QStringLiteral("empty.kml")), &message));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.kml"))));
}

namespace {

// A map with one object of each kind, styled apart from the page's defaults.
void fillStyledMap(WebMap& map)
{
    TPolygonItem* pg = map.Polygons.Add();
    // The ring is left open; a KML file repeats the first vertex at the end, and reading has to
    // drop it again.
    pg->Path = {{21.0, 105.0}, {21.0, 105.01}, {21.01, 105.01}, {21.01, 105.0}};
    pg->BorderColor = RGB(0, 0, 255);
    pg->BorderOpacity = 200;
    pg->BackgroundColor = RGB(0, 255, 0);
    pg->BackgroundOpacity = 100;
    pg->BorderWidth = 4;
    TPolylineItem* pl = map.Polylines.Add();
    // The long fractions are there to show a writer that rounds: the round trips allow a
    // difference of 1e-9 degrees.
    pl->Path = {{21.0285110000001, 105.804817123456}, {21.03, 105.81}, {21.04, 105.8}};
    pl->Color = RGB(255, 0, 0);
    pl->Width = 3;
    pl->Opacity = 255;
    // Black is colour value 0, the same that KMLToColor gives for a text of wrong length, so a
    // reader could mistake it for no colour.
    TPolylineItem* black = map.Polylines.Add();
    black->Path = {{21.05, 105.8}, {21.06, 105.81}};
    black->Color = RGB(0, 0, 0);
    black->Width = 1;
    for (const auto& [title, icon] : {std::pair{"Nhà", "PGpsRed.png"}, std::pair{"", ""}}) {
        TMarker* m = map.Markers.Add();
        m->Title = QString::fromUtf8(title);
        m->Icon = QString::fromUtf8(icon);
        // The count is taken after the marker was added, so the latitudes are 21.021 and 21.022.
        m->Latitude = 21.02 + map.Markers.Count() * 0.001;
        m->Longitude = 105.83;
    }
}

} // namespace

// Map -> KML -> map gives the same objects with the same styles; a KMZ of the
// same file is read in memory, leaving its folder as it was.
TEST(WebMapFiles, KmlAndKmzRoundTripKeepObjectsAndStyles)
{
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    fillStyledMap(map);
    // one folder down, so that what a member "../x" would make lands in a folder of this test's own
    QTemporaryDir outer;
    QTemporaryDir dir(outer.path() + QStringLiteral("/work-XXXXXX"));
    const QString kml = dir.filePath(QStringLiteral("site.kml"));
    QString message;
    ASSERT_TRUE(f.SaveFileKML(kml, &message)) << message.toStdString();
    // The bytes are kept to show at the end that opening the file has not changed it.
    const QByteArray written = readBytes(kml);

    const QString kmz = dir.filePath(QStringLiteral("site.kmz"));
    // The archive's first member has a name that points out of its folder and holds an empty
    // document. The objects must come from doc.kml behind it, and the first must not be written
    // out.
    const int zipped = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("import sys, zipfile\n"
                                                         "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                                         "z.writestr('../x', b'<kml/>')\n"
                                                         "z.write(sys.argv[2], 'doc.kml')\n"
                                                         "z.close()\n"),
                                          kmz, kml});
    ASSERT_EQ(zipped, 0);
    // Listed once both files exist, so that anything the reads leave behind makes a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (const QString& path : {kml, kmz}) {
        FakeWebMap back;
        TFrameGoogleMaps g{back};
        ASSERT_TRUE(g.OpenKML(path, false, &message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        ASSERT_EQ(back.Polygons.Count(), 1);
        ASSERT_EQ(back.Polylines.Count(), 2);
        ASSERT_EQ(back.Markers.Count(), 2);
        const TPolygonItem& pg = *back.Polygons[0];
        EXPECT_EQ(pg.Path, map.Polygons[0]->Path);  // the closing vertex the file repeats is dropped
        EXPECT_EQ(pg.BorderColor, RGB(0, 0, 255));
        EXPECT_EQ(pg.BorderOpacity, 200);
        EXPECT_EQ(pg.BackgroundColor, RGB(0, 255, 0));
        EXPECT_EQ(pg.BackgroundOpacity, 100);
        EXPECT_EQ(pg.BorderWidth, 4);
        for (int i = 0; i < 2; ++i) {
            const TPolylineItem& a = *map.Polylines[i];
            const TPolylineItem& b = *back.Polylines[i];
            EXPECT_EQ(b.Color, a.Color) << i;  // black too stays black
            EXPECT_EQ(b.Width, a.Width) << i;
            EXPECT_EQ(b.Opacity, 255) << i;
            ASSERT_EQ(b.Path.size(), a.Path.size()) << i;
            for (size_t k = 0; k < a.Path.size(); ++k) {
                EXPECT_NEAR(b.Path[k].lat, a.Path[k].lat, 1e-9);
                EXPECT_NEAR(b.Path[k].lon, a.Path[k].lon, 1e-9);
            }
        }
        EXPECT_EQ(back.Markers[0]->Title, QStringLiteral("Nhà"));
        EXPECT_EQ(back.Markers[0]->Icon, QStringLiteral("PGpsRed.png"));
        EXPECT_EQ(back.Markers[1]->Icon, QString());  // the map's default marker, the box not ticked
        EXPECT_EQ(back.Markers[1]->MapLabel.FontColor, RGB(255, 0, 0));
        EXPECT_EQ(back.zoom(), 13);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(readBytes(kml), written);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../x"))));

    // With the box ticked, only a marker without an icon of its own takes the page's symbol.
    FakeWebMap ticked;
    TFrameGoogleMaps t{ticked};
    t.CurrentSymbol = QStringLiteral("PGpsBlue.png");
    ASSERT_TRUE(t.OpenKML(kml, true, &message));
    EXPECT_EQ(ticked.Markers[0]->Icon, QStringLiteral("PGpsRed.png"));
    EXPECT_EQ(ticked.Markers[1]->Icon, QStringLiteral("PGpsBlue.png"));
}

// A KMZ of one line of many short vertices ("1,2 ", as hostile files write
// them) is drawn holding its points once beside the map's path: the page
// makes the path at its size and lets the feature's lists go as they are
// read (the path grown by doubling held twice its points besides). A member
// of blanks alone is refused from the one buffer it inflates to.
TEST(WebMapFiles, AKmzOfOneLongLineIsDrawnHoldingItsPointsOnce)
{
    const int n = 1'000'000;
    QByteArray kml = "<kml><Placemark><name>ranh</name><LineString><coordinates>";
    // A vertex takes four bytes, such as "1,1 ", so this room holds the text without growing on
    // the way.
    kml.reserve(4 * n + 200);
    for (int i = 0; i < n; ++i) {
        kml += char('1' + i % 9);
        kml += ',';
        kml += char('1' + i % 7);
        kml += ' ';
    }
    kml += "</coordinates></LineString></Placemark></kml>";
    QTemporaryDir dir;
    // The member is packed under the name doc.kml and its source removed, so the archive alone is
    // left in the folder. Deflate shrinks such repeating text greatly, which is why the memory is
    // compared with the number of vertices and not with the archive's size.
    const auto zipOf = [&](const QString& name, const QByteArray& member) {
        const QString source = dir.filePath(QStringLiteral("member.kml"));
        writeBytes(source, member);
        const QString kmz = dir.filePath(name);
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("import sys, zipfile\n"
                                                    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                                    "z.write(sys.argv[2], 'doc.kml')\n"
                                                    "z.close()\n"),
                                     kmz, source}),
                  0);
        QFile::remove(source);
        return kmz;
    };
    const QString line = zipOf(QStringLiteral("line.kmz"), kml);
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    QString message;
    // The ASSERT inside the lambda leaves only the lambda; the count of polylines that follows
    // stops the test if nothing was drawn.
    const test_support::HeapUse read = test_support::heapUseOf([&] { ASSERT_TRUE(f.OpenKML(line, false, &message)); });
    ASSERT_EQ(map.Polylines.Count(), 1);
    const TPolylineItem& p = *map.Polylines[0];
    ASSERT_EQ(p.Path.size(), size_t(n));
    // KML puts longitude before latitude. The last index, 999,999, divides by both 9 and 7, so
    // both values are 1.
    EXPECT_EQ(p.Path[n - 1].lon, double(1 + (n - 1) % 9));
    EXPECT_EQ(p.Path[n - 1].lat, double(1 + (n - 1) % 7));
    if (test_support::countedHeapWorks()) {
        // the feature's three lists and the map's path: 40 bytes a vertex at
        // the read's peak, with the text and its places before them
        EXPECT_LT(read.peak / n, 36.0) << read.peak / n << " bytes a vertex";
        // A vertex is two doubles, 16 bytes. Less than 17 held after the read means the path has
        // practically no spare room and the feature's lists are gone.
        EXPECT_LT(read.held / n, 17.0) << read.held / n << " bytes a vertex";
    }

    // 16 << 20 is 16,777,216 blanks, so the message has to name the column just behind the last
    // one, 16,777,217.
    const QByteArray blanks(qsizetype(16) << 20, ' ');
    const QString blank = zipOf(QStringLiteral("blank.kmz"), blanks);
    FakeWebMap none;
    TFrameGoogleMaps g{none};
    // It starts as true so that the false checked below can come from the call alone.
    bool opened = true;
    const test_support::HeapUse refused = test_support::heapUseOf([&] { opened = g.OpenKML(blank, false, &message); });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(message.contains(QStringLiteral("tệp trống hoặc không có phần tử gốc ở dòng 1, cột 16777217"))) << message.toStdString();
    EXPECT_EQ(none.Polylines.Count() + none.Markers.Count(), 0);
    if (test_support::countedHeapWorks()) {
        // The limit leaves room for the inflated text and a tenth more; a second copy of it would
        // go past.
        EXPECT_LT(refused.peak, 1.1 * double(blanks.size())) << refused.peak / 1048576 << " MB";
    }
}

// Styles of other viewers' files: a style map's hover colour, inner rings as
// polygons of their own, a stop request that keeps what was drawn.
TEST(WebMapFiles, KmlOfOtherViewers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.kml"));
    writeBytes(path,
               "<?xml version='1.0'?><kml xmlns='http://www.opengis.net/kml/2.2'><Document>"
               "<Style id='r'><LineStyle><color>ff0000ff</color><width>2.5</width></LineStyle></Style>"
               "<Style id='b'><LineStyle><color>80ff0000</color></LineStyle></Style>"
               "<StyleMap id='m'><Pair><key>normal</key><styleUrl>#r</styleUrl></Pair>"
               "<Pair><key>highlight</key><styleUrl>#b</styleUrl></Pair></StyleMap>"
               "<Folder><Placemark><styleUrl>#m</styleUrl><LineString><coordinates>"
               "105,21 105.1,21.1</coordinates></LineString></Placemark>"
               "<Placemark><styleUrl>#m</styleUrl><Polygon><outerBoundaryIs><LinearRing><coordinates>"
               "105,21 105.1,21 105.1,21.1 105,21</coordinates></LinearRing></outerBoundaryIs>"
               "<innerBoundaryIs><LinearRing><coordinates>105.02,21.02 105.05,21.02 105.05,21.05 105.02,21.02"
               "</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>"
               "<Placemark><LineString><coordinates>105,21 105,21.1 x,y</coordinates></LineString></Placemark>"
               "</Folder></Document></kml>");
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    QString message;
    // A pair that is no number does not fail the whole file: the call returns true, the other
    // points are drawn, and the message tells of the pair.
    ASSERT_TRUE(f.OpenKML(path, false, &message));
    EXPECT_FALSE(message.isEmpty());  // the pair that is no number is named
    ASSERT_EQ(map.Polylines.Count(), 2);
    // The style map's normal style gives the line its colour, ff0000ff or red, and the highlight
    // style gives the hover colour, 80ff0000 or blue.
    EXPECT_EQ(map.Polylines[0]->Color, RGB(255, 0, 0));
    EXPECT_EQ(map.Polylines[0]->HoverColor, RGB(0, 0, 255));
    EXPECT_EQ(map.Polylines[0]->Width, 2);  // 2.5 to the even neighbour
    EXPECT_EQ(map.Polylines[1]->Color, f.FPolyline.ColorBorder);  // no style: the page's line colour
    ASSERT_EQ(map.Polygons.Count(), 2);
    // The inner ring has four coordinate pairs, the last repeating the first, and so three
    // vertices.
    EXPECT_EQ(map.Polygons[1]->Path.size(), 3u);
    EXPECT_EQ(map.Polygons[0]->HoverBorderColor, RGB(0, 0, 255));
    // The last line drawn becomes the current one.
    EXPECT_EQ(f.PolylineItem, map.Polylines[1]);

    // The stop button during the read: what was drawn before stays, the user hears why.
    FakeWebMap stopped;
    TFrameGoogleMaps s{stopped};
    // the stop button is pressed while the bar moves on after the second object
    struct StopOnProgress : platform::RecordingStatusSink {
        TFrameGoogleMaps* frame = nullptr;
        void setProgress(int position, int maximum) override
        {
            RecordingStatusSink::setProgress(position, maximum);
            if (position > 0)
                frame->Stop = true;
        }
    } stopper;
    stopper.frame = &s;
    ASSERT_TRUE(s.OpenKML(path, false, &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Dừng giữa chừng"))) << message.toStdString();
    // The whole file gives two lines and two polygons; the stopped read keeps two objects.
    EXPECT_EQ(stopped.Polylines.Count() + stopped.Polygons.Count(), 2);
    EXPECT_EQ(stopper.maximum(), 0);  // the progress bar is hidden again
    EXPECT_EQ(stopper.panel(3), QString());
}

// Map -> GPX -> map: markers and paths to 1e-9 degrees, polygons as lines,
// colours through the receiver's names; files of other receivers.
TEST(WebMapFiles, GpxRoundTripAndReceiversFiles)
{
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    fillStyledMap(map);
    // The clock is fixed just before midnight. Two seconds on, the time is 00:00:01 and the day
    // has to change with it, which the written time is checked for.
    f.GpxClock = [] { return QDateTime::fromString(QStringLiteral("2026-12-17T23:59:59Z"), Qt::ISODate); };
    const struct {
        Colour colour;
        const char* name;
    } colours[] = {{RGB(255, 0, 0), "Red"}, {RGB(255, 128, 0), "Black"}, {RGB(0, 127, 255), "Blue"}};
    // Three more lines join the two of fillStyledMap; with the polygon, written as a line as well,
    // that makes the six that are read back.
    for (const auto& c : colours) {
        TPolylineItem* p = map.Polylines.Add();
        p->Path = {{21.1, 105.1}, {21.2, 105.2}};
        p->Color = c.colour;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.gpx"));
    QString message;
    ASSERT_TRUE(f.SaveFileGPX(path, &message)) << message.toStdString();
    const QString text = QString::fromUtf8(readBytes(path));
    for (const auto& c : colours)
        EXPECT_TRUE(text.contains(QStringLiteral("<gpxx:DisplayColor>%1</gpxx:DisplayColor>").arg(QLatin1String(c.name))))
            << c.name;
    // The marker without a title is written under a number, and that number is its title after
    // reading.
    EXPECT_TRUE(text.contains(QStringLiteral("<name>001</name>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<time>2026-12-18T00:00:01Z</time>")));

    FakeWebMap back;
    TFrameGoogleMaps g{back};
    ASSERT_TRUE(g.OpenKML(path, false, &message)) << message.toStdString();
    ASSERT_EQ(back.Markers.Count(), 2);
    EXPECT_EQ(back.Markers[0]->Title, QStringLiteral("Nhà"));
    EXPECT_EQ(back.Markers[1]->Title, QStringLiteral("001"));
    EXPECT_EQ(back.Markers[0]->MapLabel.Color, RGB(97, 128, 77));
    EXPECT_NEAR(back.Markers[0]->Latitude, map.Markers[0]->Latitude, 1e-9);
    ASSERT_EQ(back.Polylines.Count(), 6);  // the polygon comes back as a line
    // The polygon comes first and keeps its four vertices, so the map's own lines start at index 1
    // after the read.
    EXPECT_EQ(back.Polylines[0]->Path, map.Polygons[0]->Path);
    EXPECT_EQ(back.Polylines[1]->Color, RGB(255, 0, 0));
    // GPX carries no hover colour here, so it is made by swapping red and blue of the line's
    // colour.
    EXPECT_EQ(back.Polylines[1]->HoverColor, RGB(0, 0, 255));
    for (size_t k = 0; k < map.Polylines[0]->Path.size(); ++k) {
        EXPECT_NEAR(back.Polylines[1]->Path[k].lat, map.Polylines[0]->Path[k].lat, 1e-9);
        EXPECT_NEAR(back.Polylines[1]->Path[k].lon, map.Polylines[0]->Path[k].lon, 1e-9);
    }

    const QString other = dir.filePath(QStringLiteral("other.gpx"));
    // A waypoint with its attributes in the other order, a route without points, a track of two
    // segments with one point each, and a route that names no colour.
    writeBytes(other,
               "<gpx><wpt lon='105.5' lat='21.5'><name>W</name></wpt>"
               "<rte><name>R</name></rte>"
               "<trk><extensions><gpxx:TrackExtension xmlns:gpxx='http://www.garmin.com/xmlschemas/GpxExtensions/v3'>"
               "<gpxx:DisplayColor>DarkGreen</gpxx:DisplayColor></gpxx:TrackExtension></extensions>"
               "<trkseg><trkpt lat='21' lon='105'/></trkseg><trkseg><trkpt lat='21.1' lon='105.1'/></trkseg></trk>"
               "<rte><rtept lat='22' lon='106'/><rtept lat='22.1' lon='106.1'/></rte></gpx>");
    FakeWebMap read;
    TFrameGoogleMaps r{read};
    ASSERT_TRUE(r.OpenKML(other, false, &message));
    ASSERT_EQ(read.Markers.Count(), 1);
    EXPECT_EQ(read.Markers[0]->Latitude, 21.5);  // lon before lat read right
    EXPECT_EQ(read.Markers[0]->Longitude, 105.5);
    ASSERT_EQ(read.Polylines.Count(), 2);  // the empty route is skipped
    EXPECT_EQ(read.Polylines[0]->Color, RGB(1, 50, 32));
    EXPECT_EQ(read.Polylines[0]->Path.size(), 2u);  // two segments, one line
    EXPECT_EQ(read.Polylines[1]->Color, RGB(255, 255, 255));
    // White would stay white with red and blue swapped, so its hover colour is red.
    EXPECT_EQ(read.Polylines[1]->HoverColor, RGB(255, 0, 0));
}

TEST(WebMapDrawing, LiveMirrorKeepsFinishedShapes)
{
    FakeWebMap map;
    TFrameGoogleMaps f{map};
    platform::cad::CadDocument doc;
    doc.FileNew();
    CadMirror mirror(f, doc, supportFolder());
    f.mirror = &mirror;
    auto count = [&](platform::cad::EntityType type) {
        int n = 0;
        doc.forEachEntity([&](const platform::cad::Entity& e) { n += e.type == type; });
        return n;
    };
    // two lines, one after the other: the first stays when the second starts
    for (int k = 0; k < 2; ++k) {
        f.DrawingAction(QStringLiteral("VeDuong"));
        map.click(21.0 + k * 0.001, 105.0);
        map.click(21.0 + k * 0.001, 105.001);
        map.click(21.0005 + k * 0.001, 105.002);
        f.EndCommand();
    }
    EXPECT_EQ(count(platform::cad::EntityType::Polyline), 2);
    // the vertex line: one drawing line a segment, every one kept
    f.DrawingAction(QStringLiteral("VeduongChendinh"));
    map.click(21.01, 105.0);
    map.click(21.011, 105.0);
    map.click(21.012, 105.001);
    f.EndCommand();
    // Three clicks make two segments, each a LINE entity. The two polylines drawn before must
    // still be there, since a new command starts shapes of its own.
    EXPECT_EQ(count(platform::cad::EntityType::Line), 2);
    EXPECT_EQ(count(platform::cad::EntityType::Polyline), 2);
}
