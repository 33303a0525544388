/*
 * Runs the levelling computations, heights import and table files on small grids and compares
 * cells, marks, hook calls and output files with values worked out by hand. Readings are typed in
 * millimetres and heights in metres; a grid goes through TinhDCCT (detail) or TinhDCTQ (general),
 * which writes results back into its cells and into files named after the path passed in, with
 * other extensions. Warnings and row selections come out through hooks, while bad input arrives as
 * platform::Failure. Results are read from the grid after the run, so the computing call has to
 * come before the checks.
 */
#include "profile_fixture.h"

#include "profile/editor/levelling.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

using namespace profile;
using namespace profile_test;
using platform::GridModel;

namespace {

// Row 0 and column 0 belong to the headers and row numbers, so rows[0][0] lands in cell (1, 1) and
// the grid has one row more than the data. A detail table has 7 columns and a general one 8. The
// row count is set again after the header call, so the size does not depend on what that call does
// to it. Cells are only filled here; no colours are set.
struct Table : GridModel {
    Table(bool detail, const QList<QStringList>& rows) : GridModel(detail ? 7 : 8, int(rows.size()) + 1)
    {
        detail ? ShowDCCT(*this) : ShowDCTQ(*this);
        setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                setCell(c + 1, r + 1, rows[r][c]);
    }
};

// The lines of a UTF-16 LE file with its byte-order mark.
QStringList utf16Lines(const QString& path)
{
    // A missing byte-order mark is only recorded as a failure; two bytes are dropped either way
    // before decoding.
    const QByteArray b = fileBytes(path);
    EXPECT_TRUE(b.startsWith("\xFF\xFE")) << path.toStdString();
    QStringDecoder dec(QStringDecoder::Utf16LE);
    QString t = dec(b.mid(2));
    QStringList l = t.split(QStringLiteral("\r\n"));
    // The line end that closes the file leaves one empty piece after the split. Only that piece
    // goes, so empty lines before it still count, and a file holding nothing but its mark gives an
    // empty list.
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

// The hooks capture this object's address, so it must outlive every call made through them.
// Entries add up over several runs when one object is shared.
struct Recorded {
    QStringList warnings;
    QList<QPair<int, int>> selected;
    LevellingHooks hooks()
    {
        // A selection is stored as column first, then row, the same order as in cell(c, r).
        return {[this](const QString& m) { warnings << m; }, [this](int c, int r) { selected.append({c, r}); }};
    }
};

} // namespace

// name, back, side, fore, height
TEST(DetailLevelling, OneSetUpSharesTheMisclosureBetweenBackAndFore)
{
    QTemporaryDir dir;
    // The side shot is taken from the corrected instrument height: 11.55 - 1.2 = 10.350. Without
    // the correction, 11.5 - 1.2 would give 10.300.
    Table g(true, {{"A", "1500", "", "", "10.000"}, {"P1", "", "1200"}, {"B", "", "", "1000", "10.600"}});
    Recorded rec;
    TinhDCCT(g, dir.filePath("DocaoCTTQ.prn"), rec.hooks());
    // f = 1.5 + 10 - 1 - 10.6 = -0.1, v = -0.05: HI = 11.55.
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("10.350"));
    EXPECT_EQ(g.cellColor(5, 2), kLevelRose);
    EXPECT_EQ(g.cell(6, 3), QStringLiteral("Sai số khép mốc (A - B) fh = -0.100"));
    EXPECT_TRUE(rec.warnings.isEmpty());
    const QByteArray cdo = fileBytes(dir.filePath("DocaoCTTQ.cdo"));
    // Only the side shot goes to the .cdo, as name, tab and height; the benchmarks A and B are
    // left out. The comparison is on raw bytes, so a byte-order mark here would break it.
    EXPECT_EQ(cdo, QByteArray("P1\t10.350\r\n"));
    // The .ktr repeats the closure text of the grid word for word, so a change of its wording
    // changes the file too.
    EXPECT_EQ(utf16Lines(dir.filePath("DocaoCTTQ.ktr")), QStringList{g.cell(6, 3)});
}

TEST(DetailLevelling, TurningBenchmarkTakesItsHeightAndALastOpenLoopIsNotCorrected)
{
    QTemporaryDir dir;
    // B stands twice in a row: row 3 closes the loop from A and row 4 opens the next one. That
    // second loop has no closing benchmark.
    Table g(true, {{"A", "1500", "", "", "10"},
                               {"", "1400", "", "1300"}, // turning point
                               {"B", "", "", "1200", "10.380"},
                               {"B", "2000"},
                               {"P2", "", "500"}});
    Recorded rec;
    TinhDCCT(g, dir.filePath("t.prn"), rec.hooks());
    // Loop A-B: 1.5 + 1.4 + 10 - 1.3 - 1.2 - 10.38 = 0.02 over two set-ups.
    EXPECT_EQ(g.cell(6, 3), QStringLiteral("Sai số khép mốc (A - B) fh = 0.020"));
    // Row 4 was typed without a height. The 10.380 found here was carried over from the closing
    // row above it.
    EXPECT_EQ(g.cell(5, 4), QStringLiteral("10.380"));
    EXPECT_EQ(g.cell(5, 5), QStringLiteral("11.880")); // 10.38 + 2 - 0.5, no correction
}

TEST(DetailLevelling, BadRowsStopTheRunWithTheirMessageAndWriteNoFile)
{
    // Each case pairs a table with the row expected to be blamed and the text expected there. A
    // benchmark row without its height stops the run, as does a back sight sharing its row with a
    // side shot or with a fore sight.
    const struct {
        QList<QStringList> rows;
        int row;
        QString message;
    } cases[] = {
        // The first start benchmark without its height is reported too.
        {{{"A", "1500"}, {"P", "", "1000"}}, 1, QStringLiteral("Lỗi dòng này: nhập không đúng: Chưa nhập độ cao gốc")},
        {{{"A", "1500", "", "", "10"}, {"B", "", "", "1000"}}, 2,
         QStringLiteral("Lỗi dòng này: nhập không đúng: Chưa nhập độ cao gốc")},
        {{{"A", "1500", "20", "", "10"}}, 1, QStringLiteral("Lỗi dòng này: nhập không đúng: tên điểm, số dọc sau, số đọc tỏa")},
        {{{"A", "1500", "", "20", "10"}}, 1,
         QStringLiteral("Lỗi dòng này: nhập không đúng: tên điểm, số dọc sau, số đọc trước")},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that the check for a missing .cdo cannot be upset by
        // an earlier run.
        QTemporaryDir dir;
        Table g(true, c.rows);
        Recorded rec;
        try {
            TinhDCCT(g, dir.filePath("x.prn"), rec.hooks());
            // Reached only when no exception came, so a run that accepts the bad row fails the
            // test.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), c.message);
        }
        // The same text is given twice, in the exception and in column 6 of the faulty row, which
        // also turns red.
        EXPECT_EQ(g.cell(6, c.row), c.message);
        EXPECT_EQ(g.cellColor(6, c.row), kLevelRed);
        // An assertion, because back() on an empty list is undefined. Only the last selection is
        // compared; earlier ones are allowed.
        ASSERT_FALSE(rec.selected.isEmpty());
        EXPECT_EQ(rec.selected.back(), qMakePair(1, c.row));
        EXPECT_FALSE(QFile::exists(dir.filePath("x.cdo")));
    }
}

TEST(DetailLevelling, TextInAReadingIsNamedAndUnevenCountsAreWarned)
{
    QTemporaryDir dir;
    Table g(true, {{"A", "15x0", "", "", "10"}, {"B", "", "", "1000", "10.5"}});
    Recorded rec;
    // The inner handler checks the text and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                TinhDCCT(g, dir.filePath("x.prn"), rec.hooks());
            } catch (const platform::Failure& f) {
                EXPECT_EQ(f.message(), QStringLiteral("Số đọc mia sau nhập không đúng số thực"));
                throw;
            }
        },
        platform::Failure);
    // For text that is not a number the red mark goes on the reading itself, here the back sight
    // in column 2, and not on column 6.
    EXPECT_EQ(g.cellColor(2, 1), kLevelRed);

    // One back sight stands against two fore sights. The closure is still worked out: 1.5 + 10 - 1
    // - 1 - 9.5 = 0, so the warning does not stop the run.
    Table u(true, {{"A", "1500", "", "", "10"}, {"", "", "", "1000"}, {"B", "", "", "1000", "9.5"}});
    TinhDCCT(u, dir.filePath("y.prn"), rec.hooks());
    // The recorder is shared with the failed run above, so a count of one also shows that the
    // failed run gave no warning.
    ASSERT_EQ(rec.warnings.size(), 1);
    EXPECT_EQ(rec.warnings[0], QStringLiteral("Trong vòng khép mốc: <A -> B> tổng số đọc trước lớn hơn tổng số đọc sau"));
    EXPECT_EQ(u.cell(6, 3), QStringLiteral("Sai số khép mốc (A - B) fh = 0.000"));
}

// name, back, fore, known height
TEST(GeneralLevelling, SectionsBothWaysGiveOneMeanAndARouteBackIsOneRoute)
{
    QTemporaryDir dir;
    // A section adds back minus fore over its set-ups: A-B is (1.5 - 1.0) + (1.3 - 1.1) = 0.7.
    // Here the end of a section and the start of the next are separate rows with the same name.
    Table g(false, {{"A", "1500", "", "100"},
                                {"", "1300", "1000"},
                                {"B", "", "1100"}, // A-B: +0.7
                                {"B", "1200"},
                                {"C", "", "1000", "100.9"}, // B-C: +0.2
                                {"C", "1000", "", "100.9"},
                                {"B", "", "1190"}, // C-B: -0.19
                                {"B", "1400"},
                                {"A", "", "2110", "100"}}); // B-A: -0.71
    Recorded rec;
    TinhDCTQ(g, dir.filePath("DocaoCTTQ.prn"), rec.hooks());
    // Section name and height difference are written on the row that ends the section, the two
    // point names joined by a tab.
    EXPECT_EQ(g.cell(5, 3), QStringLiteral("A\tB"));
    EXPECT_EQ(g.cell(6, 3), QStringLiteral("0.7000"));
    // From A to C: 100 + 0.7 + 0.2 - 100.9 = 0. The way back gives 100.9 - 0.19 - 0.71 - 100 = 0,
    // reported on row 9.
    EXPECT_EQ(g.cell(7, 5), QStringLiteral("Khép mốc (A - C): fh = 0.000"));
    EXPECT_EQ(g.cell(7, 9), QStringLiteral("Khép mốc (C - A): fh = 0.000"));
    EXPECT_EQ(g.cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(g.cellColor(4, 5), kLevelSkyBlue);
    const QStringList dc = utf16Lines(dir.filePath("DocaoCTTQ.dc"));
    // The return run enters the mean with its sign turned: A-B is (0.7 + 0.71) / 2 = 0.7050 and
    // B-C is (0.2 + 0.19) / 2 = 0.1950. The routes A B C and C B A count as one, listed as C B A.
    EXPECT_EQ(dc, (QStringList{"LƯỚI ĐỘ CAO", "2\t2\t30\t2", "C\t100.9", "A\t100", "A\tB\t0.7050\t0.200",
                               "B\tC\t0.1950\t0.200", "1", "C B A"}));
    EXPECT_EQ(utf16Lines(dir.filePath("DocaoCTTQ.khc")), (QStringList{g.cell(7, 5), g.cell(7, 9)}));
}

TEST(GeneralLevelling, ATableWithoutSectionsAndShortRoutesKeptApart)
{
    QTemporaryDir dir;
    Table empty(false, {{"A", "", "", ""}});
    Recorded rec;
    TinhDCTQ(empty, dir.filePath("e.prn"), rec.hooks());
    // With no section to write, the network file still gets its title line and zero counts.
    EXPECT_EQ(utf16Lines(dir.filePath("e.dc")), (QStringList{"LƯỚI ĐỘ CAO", "0\t0\t30\t2", "0"}));
    // The closure file is created as well, holding only its byte-order mark, which utf16Lines
    // checks.
    EXPECT_TRUE(utf16Lines(dir.filePath("e.khc")).isEmpty());

    // Two different two-point routes are two routes; the same one twice is one.
    Table g(false, {{"A", "1500", "", "100"}, {"B", "", "1000", "100.5"},
                                {"C", "1500", "", "50"}, {"D", "", "1000", "50.5"},
                                {"A", "1500", "", "100"}, {"B", "", "1000", "100.5"}});
    // The comma operator runs TinhDCTQ first and then passes the same grid on, so the network
    // lines are built from a computed table.
    const QStringList dc = LevellingNetworkLines((TinhDCTQ(g, dir.filePath("r.prn"), rec.hooks()), g), rec.hooks());
    // Keeps the start position given to mid() from going below zero.
    ASSERT_GE(dc.size(), 3);
    // A B was typed twice but appears once, after C D, under a count of 2.
    EXPECT_EQ(dc.mid(dc.size() - 3), (QStringList{"2", "C D", "A B"}));
    // From five names the middle one drops out. Daochuoivongkhep drops it too, but also reverses
    // the order and turns the names to capitals.
    EXPECT_EQ(Laychuoivongkhep("A B C D E"), QStringLiteral("A B D E"));
    EXPECT_EQ(Daochuoivongkhep("a b c d e"), QStringLiteral("E D B A"));
    EXPECT_EQ(Daochuoi("K1\tK2"), QStringLiteral("K2\tK1"));
}

TEST(LevellingEntry, RowWiseClosuresWhileTyping)
{
    Recorded rec;
    Table d(true, {{"A", "1500", "", "", "10.000"}, {"P1", "", "1200"}, {"B", "", "", "1000", "10.600"}});
    QString name;
    // The same table as in the one set-up test, so the same -0.1 is expected, this time returned
    // as a number. The tolerance is there because these decimals have no exact binary form.
    EXPECT_NEAR(double(sskhepTDong(d, 3, &name, rec.hooks())), -0.1, 1e-12);
    EXPECT_EQ(name, QStringLiteral("A - B"));
    EXPECT_EQ(d.cell(5, 2), QStringLiteral("10.350"));
    // While typing, the side shot gets its height but not the rose mark that a full TinhDCCT run
    // leaves.
    EXPECT_NE(d.cellColor(5, 2), kLevelRose);
    Table none(true, {{"", "", "1200"}});
    // Row 1 has no benchmark to start from, and the closure is then exactly 0.
    EXPECT_EQ(sskhepTDong(none, 1, &name, rec.hooks()), 0);

    Table g(false, {{"A", "1500", "", "100"}, {"", "1300", "1000"}, {"B", "", "1100", "100.7"}});
    QString dh, section;
    ChenhcaoDong(g, 3, &dh, &section, rec.hooks());
    // The text has no padding zeros here, whereas the full run writes 0.7000 for the same section.
    EXPECT_EQ(dh, QStringLiteral("0.7"));
    EXPECT_EQ(section, QStringLiteral("A\tB"));
    // The difference is put into column 6 by the test itself before the closure is asked for: 100
    // + 0.7 - 100.7 = 0.
    g.setCell(6, 3, dh);
    EXPECT_NEAR(double(sskhep1TDong(g, 3, &name, rec.hooks())), 0, 1e-12);
    EXPECT_EQ(name, QStringLiteral("(A - B)"));
}

TEST(DetailHeights, CdoLinesGoToTheStakesOfTheirNameFirstLineFirst)
{
    QTemporaryDir dir;
    ProfileDocument d;
    // Heights start as 5, 6 and 7, so a changed cell can be told from one left alone.
    typeStake(d, 1, "K1", "0", "5");
    typeStake(d, 2, "k2", "20", "6");
    typeStake(d, 3, "K3", "40", "7");
    d.GridTracdoc.setCell(kColdH, 2, "0.3");
    // X9 matches no stake. K2 finds the stake typed as k2, and its second line, 11.000, is not
    // used. The K1 line without a height does not use up the name, so 9.5 still arrives.
    writeFile(dir.filePath("a.cdo"), "X9\t1.000\r\nK2\t10.350\r\nK2\t11.000\r\nK1\r\nK1\t9.5\r\n");
    ASSERT_TRUE(OpenFiledocaoCTtoTD(d, dir.filePath("a.cdo")));
    EXPECT_EQ(d.GridTracdoc.cell(kColH, 2), QStringLiteral("10.350"));
    // The 0.3 typed before is emptied when the new height comes in.
    EXPECT_EQ(d.GridTracdoc.cell(kColdH, 2), QString());
    // The height has to reach the stake list as a number too, not just the grid's text.
    EXPECT_DOUBLE_EQ(d.ListTDTN[2].Hi, 10.35);
    EXPECT_EQ(d.GridTracdoc.cell(kColH, 1), QStringLiteral("9.5"));
    EXPECT_EQ(d.GridTracdoc.cell(kColH, 3), QStringLiteral("7")); // no line: kept
}

TEST(LevellingFiles, FixedWidthTablesComeBackWholeWithoutTheirMarks)
{
    QTemporaryDir dir;
    // Detail: start benchmark, turning point, side shots (one with a decimal
    // point in its reading), closing benchmark; readings of six characters.
    Table d(true, {{"A", "1234.5", "", "", "10.000"}, {"", "1400", "", "1300.5"}, {"P1", "", "1200"},
                   {"B", "", "", "1000", "10.380"}});
    const QString dp = dir.filePath("d.prn");
    SaveFileDCCT(d, dp);
    // Each field is padded to eight characters. The third one serves both side shots and heights:
    // next to a back or fore sight it is a height (10.000, 10.380), alone after the name it is a
    // side shot (1200). Columns must not shift, or the meaning changes.
    EXPECT_EQ(fileBytes(dp), QByteArray("A       1234.5  10.000\r\n        1400            1300.5\r\n"
                                        "P1              1200\r\nB               10.380  1000\r\n"));
    Table back(true, {});
    LoadFileDCCT(back, dp);
    ASSERT_EQ(back.rowCount(), 5);
    // Cells are trimmed because a field may keep its padding when read.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(back.cell(c, r).trimmed(), d.cell(c, r)) << r << "," << c;
    // The file carries no colours, so these marks have to be worked out again from the rows during
    // loading.
    EXPECT_EQ(back.cellColor(5, 1), kLevelSkyBlue);
    EXPECT_EQ(back.cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(back.cellColor(3, 3), kLevelRose);

    // General: a known height typed on a row without any mark is saved.
    Table g(false, {{"A", "1500", "", "100.25"}, {"", "1300", "1000"}, {"B", "", "1100", "1234.567"}});
    const QString gp = dir.filePath("g.prn");
    SaveFileDCTQ(g, gp);
    Table gb(false, {});
    LoadFileDCTQ(gb, gp);
    EXPECT_EQ(gb.cell(4, 1).trimmed(), QStringLiteral("100.25"));
    EXPECT_EQ(gb.cell(4, 3).trimmed(), QStringLiteral("1234.567"));
    EXPECT_EQ(gb.cell(3, 2).trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(gb.cellColor(1, 3), kLevelHighlight);
}

TEST(LevellingFiles, ALongNameIsRefusedAndDelimitedTablesAreReadByPosition)
{
    QTemporaryDir dir;
    // Eight characters would fill the whole name field and leave no blank before the reading.
    Table d(true, {{"MOC12345", "1500", "", "", "10"}});
    try {
        SaveFileDCCT(d, dir.filePath("x.prn"));
        ADD_FAILURE();
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("MOC12345")));
    }
    // The refusal must not leave a half-written table behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.prn")));

    // Commas and tabs both separate fields, and empty fields keep their place, so the position
    // alone tells a side shot from a fore sight.
    writeFile(dir.filePath("t.csv"), "A,1500,,,10\r\nP1\t\t1200\t\t\r\n,1400,,1300,\r\nB,,,1000,10.4\r\nC,1500\r\n");
    Table t(true, {});
    LoadFileDCCT(t, dir.filePath("t.csv"));
    ASSERT_EQ(t.rowCount(), 6);
    EXPECT_EQ(t.cell(5, 1), QStringLiteral("10"));
    EXPECT_EQ(t.cell(3, 2), QStringLiteral("1200"));
    EXPECT_EQ(t.cell(2, 3), QStringLiteral("1400"));
    EXPECT_EQ(t.cell(4, 4), QStringLiteral("1000"));
    EXPECT_EQ(t.cell(1, 5), QString()); // too few fields: the row stays empty
    EXPECT_EQ(t.cell(0, 5), QStringLiteral("5"));
    try {
        LoadFileDCCT(t, dir.filePath("missing.prn"));
        ADD_FAILURE();
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc đọc")));
    }
}

TEST(LevellingFiles, EmptyLinesAfterATableMakeNoRowsPastItsFirst21)
{
    // Both kinds followed by 200,000 empty lines: the table reads and saves
    // as without them, and the grid holds its first 21 rows, not a row a
    // line; empty lines within a table and after a short one stay rows.
    QTemporaryDir dir;
    // The second line is empty on purpose: it must stay a row, which puts the reading 1400 in row
    // 3.
    const QByteArray table = "A       1234.5  10.000\r\n\r\n        1400            1300.5\r\nB               10.380  1000\r\n";
    writeFile(dir.filePath("t.prn"), table + QByteArray("\r\n").repeated(200000));
    writeFile(dir.filePath("s.prn"), table + "\r\n\r\n");
    for (bool detail : {true, false}) {
        Table t(detail, {});
        detail ? LoadFileDCCT(t, dir.filePath("t.prn")) : LoadFileDCTQ(t, dir.filePath("t.prn"));
        // 21 rows and the header.
        EXPECT_EQ(t.rowCount(), 22) << detail;
        EXPECT_EQ(t.cell(2, 3).trimmed(), QStringLiteral("1400"));
        EXPECT_EQ(t.cell(0, 21), QStringLiteral("21"));
        Table s(detail, {});
        detail ? LoadFileDCCT(s, dir.filePath("s.prn")) : LoadFileDCTQ(s, dir.filePath("s.prn"));
        EXPECT_EQ(s.rowCount(), 7);
        const QString again = dir.filePath("again.prn"), short_ = dir.filePath("short.prn");
        detail ? SaveFileDCCT(t, again) : SaveFileDCTQ(t, again);
        detail ? SaveFileDCCT(s, short_) : SaveFileDCTQ(s, short_);
        // The long file keeps 21 rows and the short one has 4 + 2 = 6, so the saved files differ
        // by 15 empty lines.
        EXPECT_EQ(fileBytes(again), fileBytes(short_) + QByteArray("\r\n").repeated(15));
        if (detail) {
            // The text is laid out as a detail table, so only that kind is expected to give the
            // same bytes back.
            EXPECT_EQ(fileBytes(short_), table + "\r\n\r\n");
        }
    }
}

TEST(LevellingFiles, TheKindOfATableGivenWithoutOne)
{
    // 1 stands for detail, 2 for general and 0 for undecided. In fixed-width lines the place of
    // the height decides: character 16 for detail, 24 for general. Delimited lines are told by
    // their fields, five or four, and a mix of both gives 0.
    const struct {
        QStringList lines;
        int kind;
    } cases[] = {
        {{"", "A       1500    10.000"}, 1},
        {{"A       1500            100.25"}, 2},
        {{"A 1500"}, 0}, // too short to tell: asked
        {{"A,1500,,,10", "B,,,1000,10.4"}, 1},
        {{"A\t1500\t\t100", "B\t\t1000\t"}, 2},
        {{"A,1500,,,10", "B,,1000,10.4"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevellingTableKind(c.lines), c.kind) << c.lines.join('|').toStdString();
}
