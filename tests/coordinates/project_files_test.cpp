#include "coordinates/project_files.h"
#include "field_test_util.h"
#include "coordinate_test_util.h"

#include "coordinates/coordinate_kinds.h"
#include "coordinates/entry_checks.h"
#include "coordinates/file_table.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

using namespace coordinates;
using fieldtest::Folder;

namespace {

struct Staff {
    GridModel known{6, 20};
    GridModel obs{11, 20};
    Staff()
    {
        // The observation grid's result columns, as the page lays them out.
        obs.setCell(7, 0, QStringLiteral("X(m)"));
        obs.setCell(8, 0, QStringLiteral("Y(m)"));
        obs.setCell(9, 0, QStringLiteral("H(m)"));
    }
    QStringList row(const GridModel& g, int r, int to = 6) const
    {
        QStringList c;
        for (int k = 1; k <= to; ++k)
            c << g.cell(k, r);
        return c;
    }
};

const QStringList kLayout1{"K1 1000.000 2000.000 10.000", "K2 1100.000 2000.000 11.000", "K1 K2 1.450",
                           "P1 1.500 25.340 123.4530 90.1520 NHA*0.0000", "P2 1.500 30.100 140.0000 89.5900 COT"};

void read(Staff& s, ObservationLayout layout, const QString& file)
{
    coordinatePage().setCaption(layoutCaption(layout));
    LoadFiletoadodiemmia(s.known, s.obs, file);
}

} // namespace

TEST(StaffPointFiles, LayoutOneExampleWithItsOrientationReading)
{
    Folder d;
    Staff s;
    read(s, ObservationLayout::DH1, d.write(QStringLiteral("a.sla"), kLayout1));
    EXPECT_EQ(s.row(s.known, 1, 4), (QStringList{"K1", "1000.000", "2000.000", "10.000"}));
    EXPECT_EQ(s.row(s.known, 2, 4), (QStringList{"K2", "1100.000", "2000.000", "11.000"}));
    EXPECT_EQ(s.row(s.obs, 1), (QStringList{"*", "K1", "K2", "1.450", "0.0000", ""}));
    EXPECT_EQ(s.obs.cellColor(1, 1), kStationBackground);
    EXPECT_EQ(s.row(s.obs, 2), (QStringList{"P1", "1.500", "25.340", "123.4530", "90.1520", "NHA"}));
    EXPECT_EQ(s.row(s.obs, 3), (QStringList{"P2", "1.500", "30.100", "140.0000", "89.5900", "COT"}));
    for (const char* suffix : {"NHA*", "NHA*abc"}) {
        Staff t;
        QStringList lines = kLayout1;
        lines[3] = QStringLiteral("P1 1.500 25.340 123.4530 90.1520 ") + QString::fromLatin1(suffix);
        read(t, ObservationLayout::DH1, d.write(QStringLiteral("b.sla"), lines));
        EXPECT_EQ(t.obs.cell(5, 1), QStringLiteral("PV")) << suffix;
        EXPECT_EQ(t.obs.cell(6, 2), QStringLiteral("NHA")) << suffix;
    }
}

TEST(StaffPointFiles, LayoutFiveReadingAndNumberedLayouts)
{
    Folder d;
    Staff s;
    read(s, ObservationLayout::DH5, d.write(QStringLiteral("a.sle"), QStringList{"ST1 1000 2000", "ST2 1100 2000", "ST1 ST2",
                                                                                  "P1 123.4530 25.340 COT*45.3000"}));
    EXPECT_EQ(s.obs.cell(4, 1), QStringLiteral("45.3000"));
    EXPECT_EQ(s.row(s.obs, 2, 4), (QStringList{"P1", "123.4530", "25.340", "COT"}));
    EXPECT_EQ(pageValues().caption, layoutCaption(ObservationLayout::DH5));

    Staff n;
    read(n, ObservationLayout::DH2, d.write(QStringLiteral("a.slb"), QStringList{"K1 1000 2000 10", "K1 K2 1.45", "1.5 10 1 90",
                                                                                  "K2 K1 1.45", "1.5 20 2 90 NHA"}));
    EXPECT_EQ(n.row(n.obs, 2), (QStringList{"1", "1.5", "10", "1", "90", ""}));
    EXPECT_EQ(n.row(n.obs, 4), (QStringList{"2", "1.5", "20", "2", "90", "NHA"}));
}

TEST(StaffPointFiles, ReadSaveReadGivesTheSameGridsAndEmptyCellsKeepTheirPlace)
{
    Folder d;
    Staff a;
    read(a, ObservationLayout::DH1, d.write(QStringLiteral("a.sla"), kLayout1));
    // A known point without height but with a note, a detail row with a gap.
    a.known.setCell(1, 3, QStringLiteral("K3"));
    a.known.setCell(2, 3, QStringLiteral("1200.000"));
    a.known.setCell(3, 3, QStringLiteral("2000.000"));
    a.known.setCell(5, 3, QStringLiteral("moc cu"));
    a.obs.setCell(3, 3, QString());
    for (const char* name : {"b.sla", "c.slk"}) {
        const QString path = d.path(QString::fromLatin1(name));
        SaveFiletoadodiemmia(a.known, a.obs, path);
        Staff b;
        if (path.endsWith(QLatin1String(".slk"))) {
            // The self-describing lines hold the grid's columns under the page's header.
            pageValues().columns.SetnameItem(0, 1, 2, -1, 3, 4, -1, 5);
            SaveFiletoadodiemmia(a.known, a.obs, path);
            EXPECT_EQ(d.lines(QString::fromLatin1(name))[3], QStringLiteral("Pt Ht Sd Ha Va Desc"));
            LoadFiletoadodiemmiaK(b.known, b.obs, path);
        } else
            read(b, ObservationLayout::DH1, path);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(b.row(b.known, r, 5), a.row(a.known, r, 5)) << name << " known row " << r;
            EXPECT_EQ(b.row(b.obs, r), a.row(a.obs, r)) << name << " observation row " << r;
        }
    }
}

TEST(StaffPointFiles, OneBlockByTheExtension)
{
    Folder d;
    Staff a;
    read(a, ObservationLayout::DH1, d.write(QStringLiteral("a.sla"), kLayout1));
    // Layout 1 under ".slk": the header and the self-describing lines only.
    const QStringList slk = StaffPointLines(a.known, a.obs, d.path(QStringLiteral("x.slk")));
    EXPECT_EQ(slk, (QStringList{"K1\t1000.000\t2000.000\t10.000", "K2\t1100.000\t2000.000\t11.000", "Pt Ha Sd Va Ht Desc",
                                "*\tK1\tK2\t1.450\t0.0000", "P1\t1.500\t25.340\t123.4530\t90.1520\tNHA",
                                "P2\t1.500\t30.100\t140.0000\t89.5900\tCOT"}));
    // Under ".sla": the station's three fields and the reading after the first detail.
    const QStringList sla = StaffPointLines(a.known, a.obs, d.path(QStringLiteral("x.sla")));
    EXPECT_EQ(sla.mid(2), (QStringList{"K1\tK2\t1.450", "P1\t1.500\t25.340\t123.4530\t90.1520\tNHA*0.0000",
                                       "P2\t1.500\t30.100\t140.0000\t89.5900\tCOT"}));
    // A caption of layout 2 saved as ".txt" still gets its observations.
    coordinatePage().setCaption(layoutCaption(ObservationLayout::DH2));
    EXPECT_EQ(StaffPointLines(a.known, a.obs, d.path(QStringLiteral("x.txt"))).size(), 6);
}

TEST(StaffPointFiles, StationNotationsOfTheSelfDescribingLayout)
{
    Folder d;
    Staff tram, star, two;
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::Cancel);
    LoadFiletoadodiemmiaK(tram.known, tram.obs, d.write(QStringLiteral("t.slk"), QStringList{"TRAM ST1 ST2 0.0000 1.450", "P1 25.3 123.4530 90.1520 1.5"}));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không tìm thấy tọa độ gốc trong tệp :  \"") + d.path(QStringLiteral("t.slk")) +
                                           QStringLiteral(" Mở số liệu điểm tọa độ gốc\""));
    d.write(QStringLiteral("s.ini"), QStringList{"[TOADO]", "Kieusolieu=5", "Format=Pt Sd Ha Va Ht Desc"});
    LoadFiletoadodiemmiaK(star.known, star.obs, d.write(QStringLiteral("s.slk"), QStringList{"* ST1 ST2 1.450 0.0000", "P1 25.3 123.4530 90.1520 1.5"}));
    EXPECT_EQ(tram.row(tram.obs, 1, 5), star.row(star.obs, 1, 5));
    EXPECT_EQ(tram.row(tram.obs, 1, 5), (QStringList{"*", "ST1", "ST2", "1.450", "0.0000"}));
    EXPECT_EQ(pageValues().angleFormat, 1);
    EXPECT_EQ(pageValues().verticalCircle, 1);

    // Two-line stations, with their known points from the file the user picks.
    const QString kc = d.write(QStringLiteral("g.kc"), QStringList{"ST1 1000 2000 10", "ST2 1100 2000 11"});
    pageValues().knownPointFile = kc;
    dialogs.queue(platform::DialogAnswer::Ok);
    LoadFiletoadodiemmiaK(two.known, two.obs, d.write(QStringLiteral("w.slk"), QStringList{"ST1 1.450", "ST2", "P1 123.4530 90.1520 25.3 1.5 NHA"}));
    EXPECT_EQ(two.row(two.obs, 1, 4), (QStringList{"*", "ST1", "ST2", "1.450"}));
    EXPECT_EQ(two.row(two.known, 2, 4), (QStringList{"ST2", "1100", "2000", "11"}));
    EXPECT_EQ(pageValues().heightsMode, 1);
}

TEST(StaffPointFiles, NoHeaderNorSideFileAsksForTheLayout)
{
    Folder d;
    Staff s;
    platform::ScriptedDialogs dialogs;
    LoadFiletoadodiemmiaK(s.known, s.obs, d.write(QStringLiteral("n.slk"), QStringList{"K1 1000 2000 10", "* K1 K2 1.5", "P1 1.5 25.3 123.4530 90.1520 NHA"}));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không xác định được kiểu các cột dữ liệu :  \"Hãy chọn kiểu trị đo từng cột theo bảng\""));
    EXPECT_EQ(pageValues().layoutFormShown, 1);
    EXPECT_EQ(s.row(s.obs, 2), (QStringList{"P1", "1.5", "25.3", "123.4530", "90.1520", "NHA"}));
}

TEST(StaffPointFiles, ATopconExportUnderATextNameIsConvertedBesideItNeverOntoIt)
{
    Folder d;
    Staff s;
    const QByteArray gts("_'A1_)1.550_+B1_<+0000000+_+P1_ ?+00010000m0893000+0450000d_,1.500_\r\n\r\n");
    const QString path = d.write(QStringLiteral("g.slk"), gts);
    LoadFiletoadodiemmiaK(s.known, s.obs, path);
    EXPECT_EQ(d.bytes(QStringLiteral("g.slk")), gts);
    EXPECT_EQ(pageValues().fileName, d.path(QStringLiteral("g_GTS.slk")));
    EXPECT_EQ(s.row(s.obs, 2, 5), (QStringList{"P1", "450000", "10", "893000", "1.500"}));
}

TEST(ApexFiles, RoundTripInUtf16WithTheSpecialStakes)
{
    Folder d;
    GridModel apexes(6, 20), special(4, 20);
    apexHeader() = {QStringLiteral("Tuyen duong A"), QStringLiteral("0"), QStringLiteral("20")};
    const QStringList rows[] = {{"A", "1000.000", "2000.000"}, {"D1", "1100.000", "2100.000", "300", "50"}, {"B", "1200.000", "2000.000"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            apexes.setCell(c + 1, r + 1, rows[r][c]);
    special.setCell(1, 1, QStringLiteral("C1"));
    special.setCell(2, 1, QStringLiteral("150.5"));
    const QString tdd = d.path(QStringLiteral("r.tdd"));
    SaveFiletoadodinh(apexes, special, tdd);
    EXPECT_TRUE(d.bytes(QStringLiteral("r.tdd")).startsWith(QByteArray("\xFF\xFE")));
    GridModel a2(6, 5), s2(4, 5);
    apexHeader() = {};
    LoadFiletoadodinh(a2, s2, tdd);
    EXPECT_EQ(apexHeader().name, QStringLiteral("Tuyen duong A"));
    EXPECT_EQ(apexHeader().interval, QStringLiteral("20"));
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(a2.cell(c, r), apexes.cell(c, r)) << r << "," << c;
    EXPECT_EQ(a2.rowCount(), 20);
    EXPECT_EQ(s2.cell(2, 1), QStringLiteral("150.5"));
    EXPECT_EQ(apexHeader().specialChoice, 1);
    // Saved again without special stakes, the old side file does not come back.
    GridModel empty(4, 20);
    SaveFiletoadodinh(apexes, empty, tdd);
    EXPECT_FALSE(QFile::exists(d.path(QStringLiteral("r.ltb"))));
    // A TAB-separated ".tdd" in the code page reads the same.
    GridModel a3(6, 5), s3(4, 5);
    LoadFiletoadodinh(a3, s3, d.write(QStringLiteral("t.tdd"), QStringList{"TOA DO DINH", "0\t20", "A\t1000.000\t2000.000",
                                                                            "D1\t1100.000\t2100.000\t300\t50", "B\t1200.000\t2000.000"}));
    EXPECT_EQ(a3.cell(4, 2), QStringLiteral("300"));
}

TEST(PolarAndTraverseFiles, NotesStayNotesAndTheOriginMarkRoundTrips)
{
    Folder d;
    GridModel polar(5, 4);
    polar.setCell(1, 1, QStringLiteral("P1"));
    polar.setCell(2, 1, QStringLiteral("1000"));
    polar.setCell(3, 1, QStringLiteral("2000"));
    polar.setCell(4, 1, QStringLiteral("cot dien"));
    const QString xyh = d.path(QStringLiteral("p.xyh"));
    Ghiteptoadocuc(polar, xyh);
    GridModel back(5, 4);
    LoadFiletoadocuc(back, xyh);
    EXPECT_EQ(back.cell(4, 1), QStringLiteral("cot dien"));
    EXPECT_EQ(pageValues().heightsMode, 0);
    GridModel gaps(6, 4);
    LoadFiletoadocuc(gaps, d.write(QStringLiteral("g.xyh"), QStringList{"P1 1000 2000 10", "", "P2 1100 2000 11 note"}));
    EXPECT_EQ(gaps.cell(0, 2), QStringLiteral(" 3"));
    EXPECT_EQ(gaps.cell(5, 2), QStringLiteral("note"));
    EXPECT_EQ(pageValues().heightsMode, 1);

    GridModel trav(6, 6);
    const QStringList rows[] = {{"A", "1000", "2000", "Điểm gốc"}, {"B", "1100", "2000", "Điểm gốc"}, {"C", "1800000", "50"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            trav.setCell(c + 1, r + 1, rows[r][c]);
    const QString slg = d.path(QStringLiteral("t.slg"));
    SaveFiletinhchuyentoado(trav, slg);
    EXPECT_EQ(d.lines(QStringLiteral("t.slg"))[0], QStringLiteral("A 1000 2000 *"));
    GridModel t2(5, 2); // widened to the heights layout by the read
    LoadFilechuyentoado(t2, slg);
    EXPECT_EQ(t2.cell(4, 1), QStringLiteral("*"));
    EXPECT_EQ(t2.cell(5, 3), QStringLiteral("Bắt đầu điểm đo"));
    EXPECT_EQ(pageValues().heightsMode, 1);
}

TEST(OlderProjects, TheCompressedMarkerIsRefusedNamingTheFile)
{
    Folder d;
    const QString path = d.write(QStringLiteral("old.sla"), QByteArray("a\\\x04\x05\x14" "A\r\nPK...", 12));
    Staff s;
    InstallProjectFiles();
    try {
        coordinateFiles().LoadFiletoadodiemmiaNen(s.known, s.obs, path);
        FAIL() << "read as text";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains(path));
    }
    EXPECT_FALSE(coordinateFiles().LoadFiletoadodiemmiaNen(s.known, s.obs, d.write(QStringLiteral("new.sla"), kLayout1)));
    GridModel g(11, 4);
    g.setCell(3, 1, QStringLiteral("x"));
    MarkStationRows(g, 2);
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(g.cellColor(2, 2), kStationBackground);
    EXPECT_NE(g.cellColor(2, 1), kStationBackground);
    resetCoordinateFiles();
}

// A fixed layout and a self-describing file, each with 400,000 empty lines
// and 400,000 lines of one word among its points: the grids read as the
// file without them, no row for a line that fills none, and the read holds
// little more than the file's text (a list entry, a line's fields and a grid
// row for each line were over 150 times the file).
TEST(StaffPointFiles, AFloodOfEmptyAndOneWordLinesReadsAsTheFileWithoutThem)
{
    const QByteArray flood = coordtest::emptyAndOneWordFlood();
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"a.sla", kLayout1},
        {"b.slk", {"K1 1000 2000 10", "K2 1100 2000 11", "* K1 K2 1.5", "P1 1.5 25.3 123.4530 90.1520 NHA", "P2 1.5 30.1 140.0000 89.5900"}},
    };
    for (const auto& c : cases) {
        Folder d;
        const QString name = QString::fromLatin1(c.name);
        const QString plain = d.write(QStringLiteral("plain_") + name, c.lines);
        QByteArray bytes;
        for (int i = 0; i < c.lines.size(); ++i)
            bytes += (i == 2 || i == 4 ? flood : QByteArray()) + c.lines[i].toUtf8() + "\r\n";
        bytes += flood;
        const QString flooded = d.write(name, bytes);
        const auto load = [&](Staff& s, const QString& path) {
            platform::ScriptedDialogs dialogs;
            if (name.endsWith(QLatin1String(".slk")))
                LoadFiletoadodiemmiaK(s.known, s.obs, path);
            else
                read(s, ObservationLayout::DH1, path);
        };
        Staff want, got;
        load(want, plain);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        load(got, flooded);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(bytes.size()), 6.0) << c.name << ": " << peak / 1048576 << " MB";
        for (const auto& [a, b] : {std::pair{&want.known, &got.known}, std::pair{&want.obs, &got.obs}}) {
            ASSERT_EQ(a->rowCount(), b->rowCount()) << c.name;
            for (int r = 0; r < a->rowCount(); ++r)
                EXPECT_EQ(a->rowCells(r), b->rowCells(r)) << c.name << " row " << r;
        }
        EXPECT_EQ(got.obs.cell(1, 2), QStringLiteral("P1")) << c.name;
    }
}

// Apexes, a traverse and polar points, each with 400,000 empty lines and
// 400,000 lines of one word (of blanks for the polar points, where a word
// alone is a point): the grid reads as the file without them (a traverse's
// lines keep their rows and a polar point its line's number, so their floods
// end the file), and the read holds little more than the file's text.
TEST(ProjectFiles, FloodsOfEmptyAndOneWordLinesGrowNoRows)
{
    const auto flood = [](const char* word) {
        QByteArray f;
        f.reserve(2000000);
        for (int i = 0; i < 400000; ++i)
            f += "\r\n";
        for (int i = 0; i < 400000; ++i)
            f += QByteArray(word) + "\r\n";
        return f;
    };
    using Read = void (*)(GridModel&, const QString&);
    const struct {
        const char* name;
        QStringList lines;
        int floodAt; // the line the flood goes before, inside the file
        const char* word;
        Read read;
    } cases[] = {
        {"t.tdd", {"TOA DO DINH", "0 20", "A 1000 2000", "D1 1100 2100 300 50", "B 1200 2000"}, 3, "w",
         [](GridModel& g, const QString& p) {
             GridModel special(4, 20);
             LoadFiletoadodinh(g, special, p);
         }},
        {"p.xyh", {"P1 1000 2000 10", "P2 1100 2000 11 note"}, -1, "  ", [](GridModel& g, const QString& p) { LoadFiletoadocuc(g, p); }},
        {"t.slg", {"K1 1000 2000", "K2 1100 2000", "P1 1200 2100"}, -1, "w",
         [](GridModel& g, const QString& p) { LoadFilechuyentoado(g, p); }},
    };
    for (const auto& c : cases) {
        Folder d;
        const QString name = QString::fromLatin1(c.name);
        QByteArray bytes;
        for (int i = 0; i < c.lines.size(); ++i)
            bytes += (i == c.floodAt ? flood(c.word) : QByteArray()) + c.lines[i].toUtf8() + "\r\n";
        bytes += flood(c.word);
        GridModel want(6, 28), got(6, 28);
        c.read(want, d.write(QStringLiteral("plain_") + name, c.lines));
        const QString flooded = d.write(name, bytes);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        c.read(got, flooded);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(bytes.size()), 6.0) << c.name << ": " << peak / 1048576 << " MB";
        ASSERT_EQ(want.rowCount(), got.rowCount()) << c.name;
        for (int r = 0; r < want.rowCount(); ++r)
            EXPECT_EQ(want.rowCells(r), got.rowCells(r)) << c.name << " row " << r;
    }
}

// Apexes, a traverse and polar points whose one point line holds 300,000
// words: the point reads (a polar point's note is the rest of its line) and
// the read holds a small multiple of the file (each line's words were a list
// of strings, read twice, 23 to 26 times the file).
TEST(ProjectFiles, ALineOfManyWordsHoldsASmallMultipleOfTheFile)
{
    QString words;
    for (int i = 0; i < 300000; ++i)
        words += QStringLiteral(" ab");
    using Read = void (*)(GridModel&, const QString&);
    const struct {
        const char* name;
        QStringList lines;
        Read read;
        int row, col; // the cell of the first point's name
        double bound; // peak over the file's size (the polar point holds its note too)
    } cases[] = {
        {"t.tdd", {"TOA DO DINH", "0 20", "A 1000 2000" + words, "B 1200 2000"},
         [](GridModel& g, const QString& p) {
             GridModel special(4, 20);
             LoadFiletoadodinh(g, special, p);
         },
         1, 1, 8.0},
        {"p.xyh", {"P1 1000 2000 10" + words}, [](GridModel& g, const QString& p) { LoadFiletoadocuc(g, p); }, 1, 1, 10.0},
        {"t.slg", {"K1 1000 2000" + words, "K2 1100 2000", "P1 1200 2100"},
         [](GridModel& g, const QString& p) { LoadFilechuyentoado(g, p); }, 1, 1, 8.0},
    };
    for (const auto& c : cases) {
        Folder d;
        const QString file = d.write(QString::fromLatin1(c.name), c.lines);
        const double bytes = double(QFileInfo(file).size());
        GridModel got(6, 28);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        c.read(got, file);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / bytes, c.bound) << c.name << ": " << peak / 1048576 << " MB";
        EXPECT_EQ(got.cell(c.col, c.row), c.lines[0].startsWith(QLatin1String("TOA")) ? "A" : c.lines[0].left(2)) << c.name;
    }
    GridModel polar(6, 28);
    Folder d;
    LoadFiletoadocuc(polar, d.write(QStringLiteral("q.xyh"), QStringList{"P1 1000 2000 10" + words}));
    EXPECT_EQ(polar.cell(5, 1), words.trimmed());
}

// Staff point files in the fixed and the self-describing layouts whose one
// observation line holds 300,000 words: the points read and the read holds a
// small multiple of the file (every word of a line was a string of its own,
// 28 to 32 times the file; a word of three bytes costs the most, its bounds
// beside its text and the note made from the line's tail).
TEST(StaffPointFiles, ALineOfManyWordsHoldsASmallMultipleOfTheFile)
{
    QString words;
    for (int i = 0; i < 300000; ++i)
        words += QStringLiteral(" ab");
    QStringList lines = kLayout1;
    lines[3] += words;
    for (const bool tabs : {false, true}) {
        Folder d;
        QStringList l = lines;
        if (tabs)
            for (QString& line : l)
                line.replace(QLatin1Char(' '), QLatin1Char('\t'));
        const QString file = d.write(QStringLiteral("long.txt"), l);
        const double bytes = double(QFileInfo(file).size());
        Staff s;
        platform::ScriptedDialogs dialogs;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        read(s, ObservationLayout::DH1, file);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // A TAB-separated line keeps the bounds of its first cells only,
        // not eight bytes a cell (9.8-11.2 -> 6.9 times the file).
        EXPECT_LT(peak / bytes, tabs ? 8.5 : 14.0) << tabs << ": " << peak / 1048576 << " MB, " << peak / bytes << "x";
        EXPECT_EQ(s.known.cell(1, 1), "K1") << tabs;
    }
}

// Staff points, apexes, a traverse and polar points followed by 30,000 notes
// of one long word (of blanks for the polar points), in UTF-8 and in the
// legacy code page: the grids read as the file without the notes, and the read
// holds the file's bytes, decoding a line when it reads it (the decoded text
// beside the bytes was 3.0 times the file at the peak, now 1.05).
TEST(ProjectFiles, APointFileIsHeldAsItsBytesWhileItsLinesAreRead)
{
    using Read = void (*)(GridModel&, GridModel&, const QString&);
    const struct {
        const char* name;
        QStringList lines;
        char note; // the note's character
        Read read;
    } cases[] = {
        {"a.sla", kLayout1, 'n', [](GridModel& k, GridModel& o, const QString& p) {
             coordinatePage().setCaption(layoutCaption(ObservationLayout::DH1));
             LoadFiletoadodiemmia(k, o, p);
         }},
        {"b.slk",
         {"K1 1000 2000 10", "K2 1100 2000 11", "* K1 K2 1.5", "P1 1.5 25.3 123.4530 90.1520 nhà",
          "P2 1.5 30.1 140.0000 89.5900"},
         'n',
         [](GridModel& k, GridModel& o, const QString& p) { LoadFiletoadodiemmiaK(k, o, p); }},
        {"t.tdd", {"TOA ĐỘ ĐỈNH", "0 20", "A 1000 2000", "D1 1100 2100 300 50", "B 1200 2000"}, 'n',
         [](GridModel& g, GridModel& special, const QString& p) { LoadFiletoadodinh(g, special, p); }},
        {"p.xyh", {"P1 1000 2000 10", "P2 1100 2000 11 ghi chú"}, ' ',
         [](GridModel& g, GridModel&, const QString& p) { LoadFiletoadocuc(g, p); }},
        {"t.slg", {"K1 1000 2000", "K2 1100 2000", "P1 1200 2100 Điểm gốc"}, 'n',
         [](GridModel& g, GridModel&, const QString& p) { LoadFilechuyentoado(g, p); }},
    };
    for (const auto& c : cases) {
        const QByteArray note = QByteArray(60, c.note) + "\r\n";
        for (const bool legacy : {false, true}) {
            Folder d;
            const QString name = QString::fromLatin1(c.name);
            const QString text = c.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            const QByteArray head = legacy ? platform::encodeLegacy(text) : text.toUtf8();
            QByteArray bytes = head;
            for (int i = 0; i < 30000; ++i)
                bytes += note;
            platform::ScriptedDialogs dialogs;
            resetCoordinatePage();
            GridModel wantA(11, 20), wantB(6, 20);
            c.read(wantA, wantB, d.write(QStringLiteral("plain_") + name, head));
            const QString flooded = d.write(name, bytes);
            resetCoordinatePage();
            GridModel gotA(11, 20), gotB(6, 20);
            const double peak = test_support::peakBytesOf([&] { c.read(gotA, gotB, flooded); });
            if (peak >= 0) {
                EXPECT_LT(peak / double(bytes.size()), 2.0)
                    << c.name << " " << legacy << ": " << peak / 1048576 << " MB";
            }
            for (const auto& [a, b] : {std::pair{&wantA, &gotA}, std::pair{&wantB, &gotB}}) {
                ASSERT_EQ(a->rowCount(), b->rowCount()) << c.name << " " << legacy;
                for (int r = 0; r < a->rowCount(); ++r)
                    EXPECT_EQ(a->rowCells(r), b->rowCells(r)) << c.name << " " << legacy << " row " << r;
            }
            EXPECT_FALSE(gotA.cell(1, 1).isEmpty()) << c.name << " " << legacy;
        }
    }
}

namespace {

// Each cell of `rows` typed and ended by Enter through the grid's own check,
// along the row, as a user types a table in.
void typeRows(GridModel& g, const std::vector<QStringList>& rows, bool (*check)(GridModel&, const EntryContext&),
              const EntryContext& x)
{
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            g.setCurrentCell(c + 1, r + 1);
            g.setCell(c + 1, r + 1, rows[r][c]);
            ASSERT_TRUE(check(g, x)) << rows[r][c].toStdString();
        }
}

} // namespace

// Enter after a row's last value moves on and proposes the next point's name
// ("T5"); that row is no data, and the project files leave it out. A name
// typed alone that is not the proposal is kept.
TEST(ProjectFiles, TheNameTheGridProposesLastIsNotWritten)
{
    platform::ScriptedDialogs dialogs;
    Folder d;
    EntryContext x;
    x.direction = 1;
    x.heightsMode = 0;

    x.kind = ProjectKind::Traverse;
    GridModel trav(5, 3);
    typeRows(trav, {{"T1", "0", "0"}, {"T2", "100", "0"}, {"T3", "900000", "50"}, {"T4", "1800000", "40"}},
             CheckTraverseCell, x);
    ASSERT_EQ(trav.cell(1, 5), QStringLiteral("T5")); // the proposal
    SaveFiletinhchuyentoado(trav, d.path(QStringLiteral("t.slg")));
    EXPECT_EQ(d.lines(QStringLiteral("t.slg")),
              (QStringList{"T1 0 0", "T2 100 0", "T3 900000 50", "T4 1800000 40"}));

    x.kind = ProjectKind::Polar;
    GridModel polar(5, 3);
    typeRows(polar, {{"P1", "1000", "2000"}, {"P2", "1100", "2000"}}, CheckTraverseCell, x);
    ASSERT_EQ(polar.cell(1, 3), QStringLiteral("P3"));
    Ghiteptoadocuc(polar, d.path(QStringLiteral("p.xyh")));
    EXPECT_EQ(d.lines(QStringLiteral("p.xyh")), (QStringList{"P1 1000 2000", "P2 1100 2000"}));
    polar.setCell(1, 3, QStringLiteral("MOC7")); // typed, not proposed: kept
    Ghiteptoadocuc(polar, d.path(QStringLiteral("p.xyh")));
    EXPECT_EQ(d.lines(QStringLiteral("p.xyh")).last(), QStringLiteral("MOC7"));

    GridModel apexes(6, 3), special(4, 3);
    typeRows(apexes, {{"D0", "1000", "2000"}, {"D1", "1100", "2000", "0", "0"}, {"D2", "1100", "2100", "0", "0"}},
             CheckApexCell, x);
    ASSERT_EQ(apexes.cell(1, 4), QStringLiteral("D3"));
    SaveFiletoadodinh(apexes, special, d.path(QStringLiteral("a.tdd")));
    const QByteArray tdd = d.bytes(QStringLiteral("a.tdd"));
    const QString apexText = QString::fromUtf16(reinterpret_cast<const char16_t*>(tdd.constData()), tdd.size() / 2);
    EXPECT_TRUE(apexText.contains(QStringLiteral("D2 1100 2100 0 0")));
    EXPECT_FALSE(apexText.contains(QStringLiteral("D3")));

    Staff s;
    s.known.setCell(5, 0, QStringLiteral("Chú ý"));
    typeRows(s.known, {{"K1", "1000", "2000", "10", ""}, {"K2", "1100", "2000", "11", ""}}, CheckKnownPointCell, x);
    ASSERT_EQ(s.known.cell(1, 3), QStringLiteral("K3"));
    const std::vector<QStringList> obs{{"*", "K1", "K2", "1.450"}, {"1", "1.500", "25.340", "123.4530", "90.1520", "NHA"}, {"2"}};
    for (int r = 0; r < int(obs.size()); ++r)
        for (int c = 0; c < obs[r].size(); ++c)
            s.obs.setCell(c + 1, r + 1, obs[r][c]);
    coordinatePage().setCaption(layoutCaption(ObservationLayout::DH1));
    SaveFiletoadodiemmia(s.known, s.obs, d.path(QStringLiteral("m.sla")));
    EXPECT_EQ(d.lines(QStringLiteral("m.sla")),
              (QStringList{"K1\t1000\t2000\t10", "K2\t1100\t2000\t11", "K1\tK2\t1.450", "1\t1.500\t25.340\t123.4530\t90.1520\tNHA"}));
}
