#include "coordinates/section_files.h"
#include "stake_test_util.h"

#include "common/angles.h"
#include "coordinate_test_util.h"
#include "coordinates/project_files.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <numbers>
#include <utility>

using namespace coordinates;
using coordtest::writeText;
using platform::GridModel;
using staketest::Page;

namespace {

QString readText(const QString& path)
{
    platform::DecodedText t;
    platform::readTextFile(path, &t);
    return t.text;
}

QStringList cells(const QString& rowText) { return RowTextCells(rowText); }

class SectionFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString file(const QString& name, const QString& text) const
    {
        writeText(path(name), text);
        return path(name);
    }
};

} // namespace

TEST_F(SectionFiles, StraightStakesKeepTheirCellsEmptyAndAreWrittenBackTheSame)
{
    const QString pole = "POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t0\tđầu tuyến";
    const QString f = file("a.dcfx", pole + "\r\nL\t\t2.5\t5.10\tmép đường\r\nL\t\t4\t5.0\r\nR\t\t3\t5.3\r\n"
                                            "POLE\tK2\t120\t\t1800000\t0\t0\tNO\t0\r\n");
    Page p;
    EXPECT_EQ(LoadFileTDTN(p.grids, f), 0);
    for (int c = 4; c <= 7; ++c)
        EXPECT_EQ(p.stakes.cell(c, 1), "") << c;
    EXPECT_EQ(p.stakes.cell(8, 1), "đầu tuyến");
    EXPECT_EQ(p.stakes.cell(3, 2), ""); // an empty height keeps its place
    const TTDOTN& k1 = StakeSectionList()[1];
    EXPECT_EQ(k1.Ten, "K1");
    EXPECT_DOUBLE_EQ(k1.LT, 100);
    EXPECT_EQ(cells(k1.LIT[1]), (QStringList{"1", "2.5", "5.10", "mép đường"}));
    EXPECT_EQ(cells(k1.LIT[2]).mid(0, 3), (QStringList{"2", "4", "5.0"}));
    EXPECT_EQ(cells(k1.LIP[1]).mid(0, 3), (QStringList{"1", "3", "5.3"}));
    // Stake 1's entries are shown.
    EXPECT_EQ(p.stakes.row(), 1);
    EXPECT_EQ(p.left.cell(3, 1), "mép đường");

    // An entry holding only its row number, and a row without a name, are not written.
    p.right.setCell(0, 2, "2");
    StakeSectionList()[1].LIP[2] = RowText(p.right, 2);
    p.stakes.setCell(2, 3, "140");
    const QString out = path("b.dcfx");
    SaveFileTDTN(p.grids, out);
    const QStringList lines = readText(out).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], pole);
    EXPECT_EQ(lines[1], "L\t\t2.5\t5.10\tmép đường");
    EXPECT_EQ(lines[2], "L\t\t4\t5.0");
    EXPECT_EQ(lines[3], "R\t\t3\t5.3");
    EXPECT_EQ(lines[4], "POLE\tK2\t120\t\t1800000\t0\t0\tNO\t0");
}

TEST_F(SectionFiles, CurveLinesBecomeCurvesAndSurviveASave)
{
    const QString f = file("c.dcfx", "L 1 2 entry before any stake\r\nPOLE K1 1000 5\r\n"
                                     "P 1250.5 30 15 20 150 40 Đ3\r\nT\t1300\t12\t0\t0\t200\t0\r\nT 1400 5 0\r\n");
    Page p;
    StakeCurveList() = TCurveList(3, TAddC{});
    EXPECT_EQ(LoadFileTDTN(p.grids, f), 1); // the last curve line lacks its radius and transition
    // The entry before any stake is shown but stored in no record.
    EXPECT_EQ(cells(StakeSectionList()[0].LIT[1]).value(1), "");
    ASSERT_EQ(StakeCurveList().size(), 3u);
    const double a = DmsToRad(30, 15, 20);
    const TAddC c = StakeCurveList()[0];
    EXPECT_NEAR(c.Gocc, 2 * std::numbers::pi - a, 1e-12);
    EXPECT_DOUBLE_EQ(c.LT, 1250.5);
    EXPECT_DOUBLE_EQ(c.BK, 150);
    EXPECT_DOUBLE_EQ(c.LN, 40);
    EXPECT_EQ(c.Di, "Đ3");
    EXPECT_NEAR(StakeCurveList()[1].Gocc, DmsToRad(12, 0, 0), 1e-12);
    EXPECT_EQ(StakeCurveList()[1].Di, "");
    EXPECT_DOUBLE_EQ(StakeCurveList()[2].BK, 0);

    const QString out = path("d.dcfx");
    SaveFileTDTN(p.grids, out);
    Page q;
    LoadFileTDTN(q.grids, out);
    ASSERT_EQ(StakeCurveList().size(), 3u);
    EXPECT_NEAR(StakeCurveList()[0].Gocc, 2 * std::numbers::pi - a, 1e-9);
    EXPECT_DOUBLE_EQ(StakeCurveList()[0].LT, 1250.5);
    EXPECT_EQ(StakeCurveList()[0].Di, "Đ3");
    EXPECT_NEAR(StakeCurveList()[2].Gocc, DmsToRad(5, 0, 0), 1e-9);

    // A file without curves read next, after the page's New, has none, and
    // its save writes none of the file before.
    const QString plain = file("g.dcfx", "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\r\n");
    q.grids.NewTDO();
    LoadFileTDTN(q.grids, plain);
    EXPECT_TRUE(StakeCurveList().empty());
    const QString plainOut = path("h.dcfx");
    SaveFileTDTN(q.grids, plainOut);
    EXPECT_EQ(readText(plainOut), "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\r\n");
}

TEST_F(SectionFiles, TwoSideStakesReadTheirDistances)
{
    Page p(ProjectKind::TwoSideStakes);
    LoadFileTDTN(p.grids, file("e.opex", "POLE\tK1\t10\t2\t1800000\t0\t0\tNO\t3.5\t4\tcống\r\n"));
    ASSERT_EQ(p.stakes.columnCount(), 11);
    EXPECT_EQ(p.stakes.cell(8, 1), "3.5");
    EXPECT_EQ(p.stakes.cell(9, 1), "4");
    EXPECT_EQ(p.stakes.cell(10, 1), "cống");
    const QString out = path("f.opex");
    SaveFileTDTN(p.grids, out);
    EXPECT_EQ(readText(out), "POLE\tK1\t10\t2\t1800000\t0\t0\tNO\t3.5\t4\tcống\r\n");

    // ".ope": the starred right distance, and the description after it.
    Page q(ProjectKind::TwoSideStakes);
    LoadStakeFile(q.grids, file("g.ope", "2\nK5 100 12.3 5 6*\nK6 120 12.5 4 7* cầu nhỏ\n0\n"));
    EXPECT_EQ(q.stakes.cell(8, 1), "5");
    EXPECT_EQ(q.stakes.cell(9, 1), "6");
    EXPECT_EQ(q.stakes.cell(10, 1), "");
    EXPECT_EQ(q.stakes.cell(9, 2), "7");
    EXPECT_EQ(q.stakes.cell(10, 2), "cầu nhỏ");
    EXPECT_EQ(StakeSectionList()[2].Ten, "K6");
}

TEST_F(SectionFiles, StakeTableCurvesGoIntoTheirRowOrTheCurveList)
{
    const QString dpf = file("h.dpf", "3\nK1 1000 5 0\nK2 1250.000 5 0 cầu\nK3 1500 5 0\n2\n"
                                      "T 1250.004 30 0 0 150 40 D1\nP 1250.02 10 0 0 300 0 D2\n");
    file("h.dcf", "K2\n2\n1.5 5.1\n3 5.2 bờ\n1\n2 5.3\n");
    Page p;
    LoadStakeFile(p.grids, dpf);
    EXPECT_EQ(p.stakes.cell(0, 1), "  1");
    EXPECT_EQ(p.stakes.cell(8, 2), "cầu");
    EXPECT_EQ(p.stakes.cell(4, 2), RadToPackedDmsText(DmsToRad(30, 0, 0)));
    EXPECT_EQ(p.stakes.cell(5, 2), "150");
    EXPECT_EQ(p.stakes.cell(6, 2), "40");
    EXPECT_EQ(p.stakes.cell(7, 2), "D1");
    ASSERT_EQ(StakeCurveList().size(), 1u);
    EXPECT_DOUBLE_EQ(StakeCurveList()[0].LT, 1250.02);
    // The ".dcf" beside it filled K2's entries.
    const TTDOTN& k2 = StakeSectionList()[2];
    EXPECT_EQ(cells(k2.LIT[1]).mid(1, 2), (QStringList{"1.5", "5.1"}));
    EXPECT_EQ(cells(k2.LIT[2]).value(3), "bờ");
    EXPECT_EQ(cells(k2.LIP[1]).mid(1, 2), (QStringList{"2", "5.3"}));
}

TEST_F(SectionFiles, ABlockGoesToTheNextStakeOfItsName)
{
    file("i.dpf", "3\nA 100 5\nK 500 5\nA 900 5\n0\n");
    const QString dcf = file("i.dcf", "A\n1\n1 1\n1\n1 1\nK\n1\n2 2\n1\n2 2\nA\n1\n3 3\n1\n3 3\n");
    Page p;
    LoadStakeFile(p.grids, dcf);
    EXPECT_EQ(cells(StakeSectionList()[1].LIT[1]).value(1), "1");
    EXPECT_EQ(cells(StakeSectionList()[2].LIT[1]).value(1), "2");
    EXPECT_EQ(cells(StakeSectionList()[3].LIT[1]).value(1), "3");
    EXPECT_EQ(cells(StakeSectionList()[3].LIP[1]).value(1), "3");
}

TEST_F(SectionFiles, NovaSectionsAndTransitions)
{
    const QString f = file("j.ntd", "SYMBOLS\nSYMBOLS ND TD TC NC\n"
                                    "POLE ND1 100 5.1234 0 0 3.14159265358979\n"
                                    "TARGETL -2 5.2 x bờ trái\nTARGETL -5 5.3 x\nTARGETL -9.5 5.4 x\nTARGETR 1.5 5.0 x\n"
                                    "POLE TD1 150 5.5 0 0 3.14159265358979\n"
                                    "POLE K7 170 5.6 0 300 -0.5\n");
    Page p;
    LoadFileNTD(p.grids, f);
    EXPECT_EQ(p.stakes.cell(2, 1), "100.000");
    EXPECT_EQ(p.stakes.cell(3, 1), "5.123");
    EXPECT_EQ(p.stakes.cell(4, 1), "");
    const TTDOTN& s1 = StakeSectionList()[1];
    EXPECT_EQ(cells(s1.LIT[1]).mid(0, 4), (QStringList{"1", "2.000", "5.200", "bờ trái"}));
    EXPECT_EQ(cells(s1.LIT[2]).value(1), "3.000");
    EXPECT_EQ(cells(s1.LIT[3]).value(1), "4.500");
    EXPECT_EQ(cells(s1.LIP[1]).value(1), "1.500");
    // A stake inside the curve: the angle plus 2π, the radius and the transition
    // from the curve start back to its transition start.
    EXPECT_EQ(p.stakes.cell(4, 3), RadToPackedDmsText(2 * std::numbers::pi - 0.5));
    EXPECT_EQ(p.stakes.cell(5, 3), "300");
    EXPECT_EQ(p.stakes.cell(6, 3), "50.000");
    EXPECT_EQ(p.stakes.cell(7, 3), "");
}

TEST_F(SectionFiles, CompressedCopiesAreRefused)
{
    const QByteArray marker("a\\\x04\x05\x14" "A\r\n\x01\x02", 10);
    for (const QString name : {"k.dpf", "k.ope", "k.dcfx"}) {
        QFile out(path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(marker);
        out.close();
    }
    file("k.dcf", "K1\n1\n1 1\n");
    Page p;
    p.stakes.setCell(1, 1, "giữ");
    for (const QString name : {"k.dpf", "k.dcf", "k.ope", "k.dcfx"}) {
        try {
            LoadStakeFile(p.grids, path(name));
            ADD_FAILURE() << name.toStdString();
        } catch (const platform::Failure& f) {
            const QString archive = name == "k.dcf" ? path("k.dpf") : path(name);
            EXPECT_EQ(f.message(), compressedOlderProjectText(archive));
        }
    }
    EXPECT_EQ(p.stakes.cell(1, 1), "giữ");
    // A plain table is no compressed copy.
    EXPECT_FALSE(LoadFileNenDPFDCF(p.grids, file("l.dpf", "1\nK1 0 0\n")));
}

// A count or an angle part beyond what its field holds stops the read at its
// line and leaves the page as it was; in-range neighbours still read.
TEST_F(SectionFiles, NumbersOutsideTheirFieldAreBadCellsOfTheirLine)
{
    const struct {
        const char* name;
        const char* text;
        const char* detail;
    } cases[] = {
        {"count.dpf", "K0 0 0 0 0\n3e9\nK1 100 5 0\n", "Dòng 2 cột 1: số cọc \"3e9\" nằm ngoài phạm vi 0 đến 2147483647"},
        {"deg.dpf", "1\nK1 100 5 0\n1\nT 100 1e10 0 0 150 40 D1\n",
         "Dòng 4 cột 3: độ của góc đường cong \"1e10\" nằm ngoài phạm vi 0 đến 360"},
        {"min.dcfx", "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\r\nT\t150\t30\t-3e9\t0\t300\t0\tD1\r\n",
         "Dòng 2 cột 4: phút của góc đường cong \"-3e9\" nằm ngoài phạm vi 0 đến 59"},
        {"sec.opex", "P\t150\t30\t10\t90\t300\t0\tD1\r\n", "Dòng 1 cột 5: giây của góc đường cong \"90\" nằm ngoài phạm vi 0 đến 60"},
    };
    for (const auto& c : cases) {
        const QString f = file(QString::fromLatin1(c.name), QString::fromUtf8(c.text));
        Page p;
        p.stakes.setCell(1, 1, "giữ");
        try {
            LoadStakeFile(p.grids, f);
            ADD_FAILURE() << c.name;
        } catch (const platform::Failure& e) {
            EXPECT_EQ(e.message(), stakeReadFailureText(f) + "\n" + QString::fromUtf8(c.detail)) << c.name;
        }
        EXPECT_EQ(p.stakes.cell(1, 1), "giữ") << c.name;
    }
    // The edges of each range read.
    Page p;
    LoadStakeFile(p.grids, file("edge.dpf", "1\nK1 100 5 0\n2\nT 100 360 59 60 150 40 D1\nP 50 0 0 0 100 0 D2\n"));
    EXPECT_EQ(p.stakes.cell(1, 1), "K1");
    EXPECT_EQ(StakeCurveList().size(), 1u);
}

// Stake files with 400,000 empty and 400,000 one-word lines among their lines
// (at the end of a ".dpf", whose count line numbers the stakes after it): the
// stakes, their cross sections and the grids read as the file without them,
// and the read holds little more than the file's text (a list entry and the
// fields of each line, and a stake grid row for each, were over 100 times the
// file).
TEST_F(SectionFiles, FloodsOfEmptyAndOneWordLinesReadAsTheFileWithoutThem)
{
    // Two floods: empty and one-word lines, and two million bare line ends
    // (where each line's place took four bytes, seven times the file in all).
    const struct {
        const char* what;
        QByteArray bytes;
        double bound; // peak over the file's size
    } floods[] = {{"empty and one-word lines", coordtest::emptyAndOneWordFlood(), 6.0},
                  {"bare line ends", QByteArray(2000000, '\n'), 5.5}};
    for (const auto& fl : floods) {
        const QByteArray& flood = fl.bytes;
        const struct {
            const char* name;
            QStringList lines;
            bool inside; // floods between the lines too
            const char* second; // the second stake's name
        } cases[] = {
            {"a.dcfx",
             {"POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t0\tđầu tuyến", "L\t\t2.5\t5.10\tmép đường", "R\t\t3\t5.3",
              "POLE\tK2\t120\t5.5\t1800000\t0\t0\tNO\t0"},
             true, "K2"},
            {"b.dpf", {"3", "K1 1000 5 0", "K2 1250.000 5 0 cầu", "K3 1500 5 0", "2", "T 1250.004 30 0 0 150 40 D1"}, false, "K2"},
            {"c.ntd",
             {"SYMBOLS", "SYMBOLS ND TD TC NC", "POLE ND1 100 5.1234 0 0 3.14159265358979", "TARGETL -2 5.2 x bờ trái",
              "TARGETR 1.5 5.0 x", "POLE K7 170 5.6 0 300 -0.5"},
             true, "K7"},
        };
        for (const auto& c : cases) {
            const QString name = QString::fromLatin1(c.name);
            const QString plain = file(QStringLiteral("plain_") + name, c.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            QByteArray bytes;
            for (int i = 0; i < c.lines.size(); ++i)
                bytes += (c.inside && i > 0 ? flood : QByteArray()) + c.lines[i].toUtf8() + "\r\n";
            bytes += flood;
            const QString flooded = path(name);
            {
                QFile f(flooded);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            Page want, got;
            LoadStakeFile(want.grids, plain);
            const size_t stakes = StakeSectionList().size();
            if (!test_support::restartHeapPeak())
                GTEST_SKIP() << "the heap is not counted here";
            const long before = test_support::heapKb(test_support::Heap::Peak);
            LoadStakeFile(got.grids, flooded);
            const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
            EXPECT_LT(peak / double(bytes.size()), fl.bound) << c.name << ", " << fl.what << ": " << peak / 1048576 << " MB";
            EXPECT_EQ(StakeSectionList().size(), stakes) << c.name;
            for (const auto& [a, b] : {std::pair{&want.stakes, &got.stakes}, std::pair{&want.left, &got.left},
                                       std::pair{&want.right, &got.right}}) {
                ASSERT_EQ(a->rowCount(), b->rowCount()) << c.name;
                for (int r = 0; r < a->rowCount(); ++r)
                    EXPECT_EQ(a->rowCells(r), b->rowCells(r)) << c.name << " row " << r;
            }
            EXPECT_EQ(got.stakes.cell(1, 2), QString::fromLatin1(c.second)) << c.name;
        }
    }
}

// A NOVA file of 40,000 stakes, every other one with a left point, and stake
// files of each kind whose one stake line holds 300,000 words: the stakes and
// their points read as the small file of the same lines does, and the read
// holds a small multiple of the file (every record built its own list of
// blank entries, 40 times the file, and every word of a line was a string of
// its own, 23 to 27 times it). A stake of a 50-byte line holds its record
// (168 bytes), its row's text in the grid and in the record, and once it has
// a point its own list of the entry grid's 20 rows (496 bytes): under 20
// times its line.
TEST_F(SectionFiles, ManyStakesAndLongLinesHoldASmallMultipleOfTheFile)
{
    QByteArray nova = "SYMBOLS\r\nSYMBOLS ND TD TC NC\r\n";
    for (int i = 0; i < 20000; ++i)
        nova += "POLE K" + QByteArray::number(2 * i) + " " + QByteArray::number(10 * i) + " 5.5 0 0 3.14159265358979\r\n"
                + "TARGETL -2 5.2 x\r\nPOLE K" + QByteArray::number(2 * i + 1) + " " + QByteArray::number(10 * i + 5)
                + " 5.6 0 0 3.14159265358979\r\n";
    QByteArray words;
    for (int i = 0; i < 300000; ++i)
        words += " ab";
    const struct {
        const char* name;
        QByteArray bytes;
        double bound; // peak over the file's size (a word of three bytes costs the most)
        int stakes;
        const char* first;
    } cases[] = {
        {"many.ntd", nova, 20.0, 40000, "K0"},
        {"long.ntd", "SYMBOLS\r\nPOLE K1 100 5 0 0 3.14159265358979" + words + "\r\n", 8.0, 1, "K1"},
        {"long.dcfx", "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\t" + words + "\r\n", 12.0, 1, "K1"},
        {"long.dpf", "1\r\nK1 100 5 0" + words + "\r\n0\r\n", 12.0, 1, "K1"},
    };
    for (const auto& c : cases) {
        const QString f = path(QString::fromLatin1(c.name));
        {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        // The program-wide lists start empty, not with the room earlier reads left in them.
        TStakeList().swap(StakeSectionList());
        TCurveList().swap(StakeCurveList());
        Page p;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        LoadStakeFile(p.grids, f);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(c.bytes.size()), c.bound) << c.name << ": " << peak / 1048576 << " MB";
        EXPECT_GE(int(StakeSectionList().size()), c.stakes + 1) << c.name;
        EXPECT_EQ(p.stakes.cell(1, 1), QString::fromLatin1(c.first)) << c.name;
    }
}

// A stake line whose description is 900,000 characters, written back: the
// file's text is made as the stake line is, each cell read in place and the
// line itself becoming the text: three times the file at the peak (each cell
// was copied out of its row and the line into the text, six times). What is
// written is the file read.
TEST_F(SectionFiles, ALongLineIsReadBesideItsTextAndTheCellsAndRowTextItMakes)
{
    // One line of 400,000 short words: the description of a stake of the own
    // format, and an entry of a ".dcf". The read holds the file's text, the
    // cell and the row text it makes, each about the text again; the line's
    // field bounds (more bytes than its text) go before the cell is made, and
    // a stake's row text is not held twice while it is made again.
    QByteArray words;
    for (int i = 0; i < 400000; ++i)
        words += i ? " ab" : "ab";
    struct Case {
        const char* name;
        QByteArray text;
    };
    // Times the text at two bytes a character: 4.90-5.84 before, 3.3-4.4 now
    // (the heap earlier tests leave moves it).
    const Case cases[] = {
        {"stake.dcfx", "POLE K1 100 5 1800000 0 0 NO 0 " + words + "\r\n"},
        {"entry.dcf", "K1\r\n2.5 5.1 " + words + "\r\n"},
    };
    for (const Case& c : cases) {
        const QString f = path(QString::fromLatin1(c.name));
        {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.text);
        }
        const bool stake = QString::fromLatin1(c.name).endsWith(QLatin1String(".dcfx"));
        const auto read = [&](Page& p) {
            p.stakes.setRowCells(1, {" 1", "K1", "100"});
            if (stake)
                LoadFileTDTN(p.grids, f);
            else
                LoadFileDCF(p.grids, f);
        };
        // The program-wide lists start empty, not with the room earlier reads left in them.
        TStakeList().swap(StakeSectionList());
        TCurveList().swap(StakeCurveList());
        Page p;
        const double peak = test_support::peakBytesOf([&] { read(p); });
        if (peak < 0)
            GTEST_SKIP() << "the heap is not counted here";
        EXPECT_EQ(p.stakes.cell(1, 1), QStringLiteral("K1")) << c.name;
        const QString tail = QString::fromLatin1(words);
        EXPECT_EQ(stake ? p.stakes.cell(8, 1) : p.left.cell(3, 1), tail) << c.name;
        EXPECT_LT(peak / (2.0 * double(c.text.size())), 4.65) << c.name << ": " << peak / 1048576 << " MB at the peak";
    }
}

// A stake line of 300,000 TAB-separated words, read and written back, and a
// file of 40,000 stakes read: the line keeps the bounds of its first cells
// only; its description is joined straight into the row's text the grid
// takes, not held as a cell beside it nor copied again when its blanks are
// trimmed; the line is written from its cells as they stand, not made whole
// beside them; each record keeps its row's text a byte a character with one
// mark a cell, not two bytes a character with CR LF a cell. Each peak over
// the file's bytes.
TEST_F(SectionFiles, LongTabbedLinesAndManyStakesHoldASmallMultipleOfTheFile)
{
    QByteArray words;
    for (int i = 0; i < 300000; ++i)
        words += i ? "\tab" : "ab";
    const QByteArray tabbed = "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\t" + words + "\r\n";
    QByteArray nova = "SYMBOLS\r\nSYMBOLS ND TD TC NC\r\n";
    for (int i = 0; i < 40000; ++i)
        nova += "POLE K" + QByteArray::number(i) + " " + QByteArray::number(10 * i) + " 5.5 0 0 3.14159265358979\r\n";
    const struct {
        const char* name;
        const QByteArray& bytes;
        bool write;
        double bound;
        const char* first;
    } cases[] = {
        // before -> after: read 9.3 -> 5.3 times, written 3.0 -> 2.1, many 10.2 -> 9.0
        {"tabbed.dcfx", tabbed, false, 7.0, "K1"},
        {"tabbed.dcfx", tabbed, true, 2.6, "K1"},
        {"many.ntd", nova, false, 9.7, "K0"},
    };
    for (const auto& c : cases) {
        const QString f = path(QString::fromLatin1(c.name));
        {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        TStakeList().swap(StakeSectionList());
        TCurveList().swap(StakeCurveList());
        Page p;
        double peak = 0;
        QByteArray written;
        if (c.write) {
            LoadStakeFile(p.grids, f);
            peak = test_support::peakBytesOf([&] { written = StakeFileBytes(p.grids, f); });
        } else {
            peak = test_support::peakBytesOf([&] { LoadStakeFile(p.grids, f); });
        }
        if (peak < 0)
            GTEST_SKIP() << "the heap is not counted here";
        EXPECT_LT(peak / double(c.bytes.size()), c.bound) << c.name << " " << c.write << ": " << peak / 1048576 << " MB";
        EXPECT_EQ(p.stakes.cell(1, 1), QString::fromLatin1(c.first)) << c.name;
        if (c.write) {
            EXPECT_EQ(written, QByteArray("POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\t") + QByteArray(words).replace('\t', ' ') + "\r\n");
        }
    }
}

// A description past the short-line length is joined into its row as a
// short one is set as a cell: its cells joined by blanks and trimmed, a
// cell separator of the grid's a blank, blank cells at the end no fields,
// the cells before it and the stake record as for any line.
TEST_F(SectionFiles, ALongDescriptionReadsAsAShortOneDoes)
{
    QByteArray many;
    for (int i = 0; i < 30000; ++i)
        many += i % 7 == 3 ? "\t \t" : i % 1000 == 5 ? "\tcầu\x1F" "bê tông" : "\tđoạn";
    const QByteArray head = "POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t3.5\t4";
    const struct {
        const char* name;
        ProjectKind kind;
        QByteArray tail;
        int descField, descCol;
    } cases[] = {
        {"long.dcfx", ProjectKind::SectionStakes, "\t  " + many + "  \t\t \t", 9, 8},
        {"long.opex", ProjectKind::TwoSideStakes, "\t\t" + many + "\t", 10, 10},
        {"short.dcfx", ProjectKind::SectionStakes, "\t  x\x1Fy \t z\t\t", 9, 8},
    };
    for (const auto& c : cases) {
        const QByteArray line = head + c.tail;
        const QString f = path(QString::fromLatin1(c.name));
        {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(line + "\r\n");
        }
        QStringList cells = QString::fromUtf8(line).split(QLatin1Char('\t'));
        while (!cells.isEmpty() && cells.back().trimmed().isEmpty())
            cells.removeLast();
        const QString description = cells.mid(c.descField).join(QLatin1Char(' ')).trimmed().replace(QChar(0x1F), QLatin1Char(' '));
        Page p(c.kind);
        LoadFileTDTN(p.grids, f);
        EXPECT_EQ(p.stakes.cell(c.descCol, 1), description) << c.name;
        EXPECT_EQ(p.stakes.cell(0, 1), "1") << c.name;
        EXPECT_EQ(p.stakes.cell(1, 1), "K1") << c.name;
        EXPECT_EQ(p.stakes.cell(3, 1), "5.25") << c.name;
        EXPECT_EQ(p.stakes.cell(4, 1), "") << c.name;
        if (c.kind == ProjectKind::TwoSideStakes) {
            EXPECT_EQ(p.stakes.cell(8, 1) + "/" + p.stakes.cell(9, 1), "3.5/4") << c.name;
        }
        EXPECT_EQ(StakeSectionList()[1].Line.text(), RowText(p.stakes, 1)) << c.name;
        EXPECT_EQ(StakeSectionList()[1].Ten, "K1") << c.name;
    }
}

TEST_F(SectionFiles, AStakeOfALongDescriptionIsWrittenInASmallMultipleOfIt)
{
    QByteArray words;
    for (int i = 0; i < 300000; ++i)
        words += i ? " ab" : "ab";
    const QByteArray line = "POLE\tK1\t100\t5\t1800000\t0\t0\tNO\t0\t" + words;
    const QString f = path(QStringLiteral("long.dcfx"));
    {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(line + "\r\n");
    }
    Page p;
    LoadFileTDTN(p.grids, f);
    ASSERT_EQ(p.stakes.cell(1, 1), QStringLiteral("K1"));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const QByteArray written = StakeFileBytes(p.grids, f);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(line.size()), 4.0) << peak / 1048576 << " MB at the peak";
    EXPECT_EQ(written, line + "\r\n");
}

// A file of many stakes, their cross sections and curves, written back in
// each encoding it may have been read in: the bytes are those of its lines
// joined and encoded whole by the writing rule (a legacy file whose lines hold
// a character the code page lacks goes out as UTF-8 with its mark), and the
// writer holds its bytes and a line, not the whole text beside them (the text
// and its encoding were 3.6 to 5.6 times the bytes at the peak, now 2.6).
TEST_F(SectionFiles, AFileOfManyStakesIsWrittenLineByLineInEachEncoding)
{
    using platform::TextEncoding;
    QByteArray many;
    for (int i = 0; i < 15000; ++i)
        many += "POLE\tK" + QByteArray::number(i) + "\t" + QByteArray::number(20 * i) +
                "\t5.25\t1800000\t0\t0\tNO\t0\tmép đường\r\nL\t\t2.5\t5.10\tbờ trái\r\nR\t\t3\t5.3\r\n";
    many += "T\t1250.5\t30\t15\t20\t150\t40\tĐ3\r\n";
    const QString f = path(QStringLiteral("many.dcfx"));
    {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(many);
    }
    TStakeList().swap(StakeSectionList());
    TCurveList().swap(StakeCurveList());
    Page p;
    LoadFileTDTN(p.grids, f);
    ASSERT_EQ(p.stakes.cell(1, 15000), QStringLiteral("K14999"));
    const struct {
        TextEncoding encoding;
        QString extra; // a stake name put in before the write
    } cases[] = {{TextEncoding::Utf8, {}},
                 {TextEncoding::Utf8Bom, {}},
                 {TextEncoding::Legacy, {}},
                 {TextEncoding::Legacy, QStringLiteral("K\u4E2D")},
                 {TextEncoding::Utf16LE, {}}};
    for (const auto& c : cases) {
        p.grids.encoding = c.encoding;
        p.stakes.setCell(1, 7000, c.extra.isEmpty() ? QStringLiteral("K6999") : c.extra);
        QString text = StakeFileLines(p.grids, f).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        const QByteArray want = platform::encodeForWrite(text, c.encoding);
        text = QString();
        QByteArray written;
        const double peak = test_support::peakBytesOf([&] { written = StakeFileBytes(p.grids, f); });
        EXPECT_EQ(written, want) << int(c.encoding) << " " << c.extra.toStdString();
        if (peak >= 0 && c.encoding != TextEncoding::Utf16LE) {
            EXPECT_LT(peak / double(written.size()), 3.2)
                << int(c.encoding) << ": " << peak / 1048576 << " MB, " << peak / double(written.size()) << "x";
        }
    }
    EXPECT_TRUE(platform::encodeForWrite(QStringLiteral("K\u4E2D"), TextEncoding::Legacy).startsWith("\xEF\xBB\xBF"));
}

// Stake files of each reader whose stakes stand among many lines of one long
// word (notes the readers pass over), in UTF-8, UTF-8 with its mark and the
// legacy code page: the read holds the file's bytes and decodes a line when it
// reads it (the decoded text beside the bytes was 3.0 times the file at the
// peak, now 1.05), and reads what the file of the stakes alone reads. A file
// with a line too long to be held so, and a two-byte one, read as before.
TEST_F(SectionFiles, AStakeFileIsHeldAsItsBytesWhileItsLinesAreRead)
{
    const QByteArray note = QByteArray(60, 'n') + "\r\n";
    QByteArray notes;
    for (int i = 0; i < 30000; ++i)
        notes += note;
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"a.dcfx",
         {"POLE\tK1\t100\t5.25\t1800000\t0\t0\tNO\t0\tđầu tuyến", "L\t\t2.5\t5.10\tmép đường", "R\t\t3\t5.3",
          "POLE\tK2\t120\t5.5\t1800000\t0\t0\tNO\t0", "T\t1250.5\t30\t15\t20\t150\t40\tĐ3"}},
        {"b.dpf", {"3", "K1 1000 5 0", "K2 1250.000 5 0 cầu", "K3 1500 5 0", "1", "T 1250.004 30 0 0 150 40 Đ1"}},
        {"c.ntd",
         {"SYMBOLS", "SYMBOLS ND TD TC NC", "POLE ND1 100 5.1234 0 0 3.14159265358979", "TARGETL -2 5.2 x bờ trái",
          "TARGETR 1.5 5.0 x", "POLE K7 170 5.6 0 300 -0.5"}},
    };
    const auto encoded = [](const QString& text, int form) {
        switch (form) {
        case 0: return text.toUtf8();
        case 1: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case 2: return platform::encodeLegacy(text);
        default: return platform::encodeText(text, platform::TextEncoding::Utf16LE);
        }
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        for (int form = 0; form < 4; ++form) {
            QString text;
            for (int i = 0; i < c.lines.size(); ++i)
                text += c.lines[i] + QStringLiteral("\r\n");
            const QString plain = path(QStringLiteral("plain_") + name);
            {
                QFile f(plain);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(encoded(text, form));
            }
            // The notes go after the last line of a ".dpf" (its counts number
            // the lines after them) and after the first line elsewhere.
            const bool pdf = name.endsWith(QLatin1String(".dpf"));
            QString noted;
            for (int i = 0; i < c.lines.size(); ++i)
                noted += c.lines[i] + QStringLiteral("\r\n") +
                         ((pdf ? i == c.lines.size() - 1 : i == 0) ? QString::fromLatin1(notes) : QString());
            if (form == 0)
                noted += QString(100000, QLatin1Char('w')) + QStringLiteral("\r\n"); // a line read as before
            const QByteArray bytes = encoded(noted, form);
            noted = QString();
            const QString flooded = path(name);
            {
                QFile f(flooded);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            Page want, got;
            LoadStakeFile(want.grids, plain);
            const TStakeList stakes = StakeSectionList();
            const TCurveList curves = StakeCurveList();
            const double peak = test_support::peakBytesOf([&] { LoadStakeFile(got.grids, flooded); });
            if (peak >= 0 && (form == 1 || form == 2)) {
                EXPECT_LT(peak / double(bytes.size()), 2.0) << c.name << " " << form << ": " << peak / 1048576 << " MB";
            }
            EXPECT_EQ(got.grids.encoding, want.grids.encoding) << c.name << " " << form;
            for (const auto& [a, b] : {std::pair{&want.stakes, &got.stakes}, std::pair{&want.left, &got.left},
                                       std::pair{&want.right, &got.right}}) {
                ASSERT_EQ(a->rowCount(), b->rowCount()) << c.name << " " << form;
                for (int r = 0; r < a->rowCount(); ++r)
                    EXPECT_EQ(a->rowCells(r), b->rowCells(r)) << c.name << " " << form << " row " << r;
            }
            ASSERT_EQ(StakeSectionList().size(), stakes.size()) << c.name << " " << form;
            for (size_t s = 0; s < size_t(stakes.size()); ++s) {
                EXPECT_EQ(StakeSectionList()[s].Line, stakes[s].Line) << c.name << " " << form << " stake " << s;
                EXPECT_EQ(StakeSectionList()[s].LIT, stakes[s].LIT) << c.name << " " << form << " stake " << s;
                EXPECT_EQ(StakeSectionList()[s].LIP, stakes[s].LIP) << c.name << " " << form << " stake " << s;
            }
            ASSERT_EQ(StakeCurveList().size(), curves.size()) << c.name << " " << form;
            for (size_t k = 0; k < size_t(curves.size()); ++k)
                EXPECT_EQ(StakeCurveList()[k].Di, curves[k].Di) << c.name << " " << form;
        }
    }
}

// Files of 20,000 stakes whose cross sections are alike but for every
// thousandth stake's, in the three readers of entries: each stake reads its
// entries, the alike ones hold one list between them and a stake of other
// entries keeps its own. Each stake had a list of its own, 20 texts a side
// however few it filled: 18, 23 and 44 times the file at the peak, now 5.4,
// 6.3 and 15.
TEST_F(SectionFiles, StakesOfAlikeCrossSectionsHoldOneListOfThem)
{
    const auto many = [](auto line) {
        QByteArray b;
        for (int i = 0; i < 20000; ++i)
            b += line(i, i % 1000 == 7 ? QByteArray("9") : QByteArray("2"));
        return b;
    };
    QByteArray dpf = "20000\r\n";
    for (int i = 0; i < 20000; ++i)
        dpf += "K" + QByteArray::number(i) + " " + QByteArray::number(10 * i) + " 5 0\r\n";
    dpf += "0\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        double bound; // peak over the file's size (and the ".dpf"'s beside a ".dcf")
    } cases[] = {
        {"alike.ntd", "SYMBOLS\r\nSYMBOLS ND TD TC NC\r\n" + many([](int i, const QByteArray& d) {
             return "POLE K" + QByteArray::number(i) + " " + QByteArray::number(10 * i) + " 5.5 0 0 3.14159265358979\r\n"
                    + "TARGETL -" + d + " 5.2 x\r\nTARGETL -5 5.3 y\r\nTARGETR 1.5 5.0 z\r\n";
         }),
         9.0},
        {"alike.dcfx", many([](int i, const QByteArray& d) {
             return "POLE\tK" + QByteArray::number(i) + "\t" + QByteArray::number(10 * i) + "\t5\t1800000\t0\t0\tNO\t0\r\n"
                    + "L\t\t" + d + "\t5.1\tbờ\r\nL\t\t4\t5\r\nR\t\t3\t5.3\r\n";
         }),
         10.0},
        {"alike.dcf", many([](int i, const QByteArray& d) {
             return "K" + QByteArray::number(i) + "\r\n5\r\n" + d + " 5.1\r\n4 5\r\n1\r\n3 5.3\r\n";
         }),
         22.0},
    };
    for (const auto& c : cases) {
        const QString f = path(QString::fromLatin1(c.name));
        {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        if (QString::fromLatin1(c.name).endsWith(".dcf")) {
            QFile out(path("alike.dpf"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(dpf);
        }
        TStakeList().swap(StakeSectionList());
        TCurveList().swap(StakeCurveList());
        Page p;
        const double peak = test_support::peakBytesOf([&] { LoadStakeFile(p.grids, f); });
        const TStakeList& list = StakeSectionList();
        ASSERT_GE(list.size(), 20001) << c.name;
        const TTDOTN& first = list[1];
        int sharedLeft = 0, sharedRight = 0;
        for (int s = 1; s <= 20000; ++s) {
            const TTDOTN& k = list[s];
            ASSERT_EQ(k.LIT.size(), 20) << c.name << " " << s;
            const bool other = (s - 1) % 1000 == 7;
            ASSERT_EQ(cells(k.LIT[1]).value(1).toDouble(), other ? 9.0 : 2.0) << c.name << " " << s;
            ASSERT_EQ(cells(k.LIP[1]).value(1).toDouble(), c.name == QByteArray("alike.ntd") ? 1.5 : 3.0) << c.name << " " << s;
            ASSERT_EQ(k.LIT[3], first.LIT[3]) << c.name << " " << s;
            ASSERT_EQ(k.LIP, first.LIP) << c.name << " " << s;
            if (!other) {
                ASSERT_EQ(k.LIT, first.LIT) << c.name << " " << s;
            }
            sharedLeft += k.LIT.constData() == first.LIT.constData();
            sharedRight += k.LIP.constData() == first.LIP.constData();
        }
        EXPECT_EQ(sharedLeft, 19980) << c.name;
        EXPECT_EQ(sharedRight, 20000) << c.name;
        // An entry edited is the edited stake's alone.
        const QStringList before = list[3].LIT;
        p.stakes.setCurrentCell(1, 2);
        p.grids.ShowEntries(2);
        p.left.setCell(2, 1, "7.5");
        p.grids.StoreEntry(true, 2, 1);
        EXPECT_EQ(cells(StakeSectionList()[2].LIT[1]).value(2), "7.5") << c.name;
        EXPECT_EQ(StakeSectionList()[3].LIT, before) << c.name;
        EXPECT_EQ(StakeSectionList()[3].LIT.constData(), first.LIT.constData()) << c.name;
        // A ".dcf" is read after the ".dpf" beside it, which makes the stakes.
        const double bytes = double(c.bytes.size()) + (f.endsWith(".dcf") ? double(dpf.size()) : 0.0);
        if (peak >= 0) {
            EXPECT_LT(peak / bytes, c.bound) << c.name << ": " << peak / 1048576 << " MB";
        }
    }
}

// A read that fails puts the page back as it was. What it keeps for that are
// the page's lists themselves, shared until the read changes them, and each
// grid row's text as the grid stores it: for a page of 30,000 stakes and as
// many curves, 16 MB to make, that is 2.8 MB (the lists were copied and each
// row kept as a list of its cells: 22 MB, more than the page itself). The
// page put back is the page, its lists the very ones it had.
TEST_F(SectionFiles, AFailedReadPutsThePageBackFromWhatItSharesWithIt)
{
    TStakeList().swap(StakeSectionList());
    TCurveList().swap(StakeCurveList());
    Page p;
    const int n = 30000;
    const double made = test_support::peakBytesOf([&] {
        p.stakes.setRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
            p.stakes.setRowCells(r, {QString::number(r), "K" + QString::number(r), QString::number(10 * r), "5.25", "", "", "",
                                     "", "cọc số " + QString::number(r)});
        p.grids.FollowStakeRows();
        for (int i = 0; i < n; ++i) {
            TAddC c;
            c.LT = 5.0 * i;
            c.BK = 300;
            c.Gocc = 0.5;
            c.Di = "Đ" + QString::number(i);
            StakeCurveList().push_back(c);
        }
    });
    p.grids.ShowFirstStake();
    p.left.setRowCells(1, {"1", "2.5", "5.1", "mép"});
    p.grids.StoreEntry(true, 1, 1);
    const TStakeList stakes = StakeSectionList();
    const TCurveList curves = StakeCurveList();
    std::vector<QStringList> rows;
    for (const GridModel* g : {&p.stakes, &p.left, &p.right})
        for (int r = 0; r < g->rowCount(); ++r)
            rows.push_back(g->rowCells(r));
    const double kept = test_support::peakBytesOf([&] { const TStakeSnapshot snapshot(p.grids); });
    if (made > 0 && kept >= 0) {
        EXPECT_LT(kept / made, 0.35) << kept / 1048576 << " MB kept, " << made / 1048576 << " MB made";
    }

    QString bad;
    for (int i = 0; i < 50; ++i)
        bad += "POLE\tN" + QString::number(i) + "\t" + QString::number(i) + "\t1\t1800000\t0\t0\tNO\t0\r\nL\t\t1\t1\r\n";
    bad += "T\t150\t30\t-3e9\t0\t300\t0\tD1\r\n";
    EXPECT_THROW(LoadFileTDTN(p.grids, file("bad.dcfx", bad)), platform::Failure);
    EXPECT_EQ(std::as_const(StakeSectionList()).data(), stakes.data());
    EXPECT_EQ(std::as_const(StakeCurveList()).data(), curves.data());
    ASSERT_EQ(StakeSectionList().size(), n + 1);
    EXPECT_EQ(StakeSectionList()[1].LIT[1], RowText(p.left, 1));
    EXPECT_EQ(StakeSectionList()[n].Line.text(), RowText(p.stakes, n));
    size_t k = 0;
    for (const GridModel* g : {&p.stakes, &p.left, &p.right}) {
        for (int r = 0; r < g->rowCount(); ++r)
            ASSERT_EQ(g->rowCells(r), rows[k++]) << r;
    }
    EXPECT_EQ(k, rows.size());
}
