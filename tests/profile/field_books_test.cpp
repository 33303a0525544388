// Cross-section field books: height sections booked as measured layouts 1
// and 2, the ".dc1"/".dc2" export read back by the page's reader, and the TD
// and TN sheets, the TN sheet also read by Python's csv module.
#include "profile_fixture.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/field_books.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/section_computations.h"

#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/settings.h"
#include "support/oracles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

// Stake 1 "K1" at 1250.5 with the height 10.0; its left side 2, 5, 10 as
// cumulative distances with the heights 10.2, 10.5, 11.0.
struct Book : ::testing::Test {
    // A new, empty folder for each test, which the checks that no file was written rely on.
    QTemporaryDir dir;
    ProfileDocument d;
    void SetUp() override
    {
        // 1 takes typed distances as cumulative from the centre, 0 as steps from point to point.
        // It is set before the rows are typed, so 2, 5, 10 count as cumulative.
        d.settings.sComboBox2 = 1;
        typeStake(d, 1, "K1", "1250.5", "10.0");
        typeRows(d, 1, true, false, {{"2", "10.2"}, {"5", "10.5"}, {"10", "11.0"}});
        // The sheets take their folder and base name from here: road.dcfx gives roadTN.xle and
        // roadTD.xle.
        d.FileNameDCF = dir.filePath("road.dcfx");
    }
    // Gives one side's measured rows as texts, LITC for the left and LIPC for the right. Row 0 and
    // column 0 are passed over and rows with an empty column 1 left out; cells 2.00 and 0.2 become
    // 2.00/0.2.
    QStringList booked(int stake, bool left, int cols = 2)
    {
        QStringList out;
        const StoredRows& rows = left ? d.ListTDTN[size_t(stake)].LITC : d.ListTDTN[size_t(stake)].LIPC;
        for (qsizetype r = 1; r < rows.size(); ++r)
            if (!CellOf(rows[r], 1).isEmpty())
                out << rows[r].mid(1, cols).join('/');
        return out;
    }
    // The file begins with a byte order mark, which does not appear in the first decoded line. The
    // line end that closes the sheet leaves an empty last piece in the list.
    QStringList tnLines()
    {
        return platform::decodeAs(fileBytes(dir.filePath("roadTN.xle")), platform::TextEncoding::Utf16LE)
            .split("\r\n");
    }
};

struct DecimalsOf {
    // The initialiser runs before the body, so saved holds the old number of decimals before the
    // new one replaces it.
    explicit DecimalsOf(int d) : saved(profile_drawing::SoThapPhanTDTN) { profile_drawing::SoThapPhanTDTN = d; }
    // Runs even when an ASSERT leaves the test early, so the global does not carry over into later
    // tests.
    ~DecimalsOf() { profile_drawing::SoThapPhanTDTN = saved; }
    int saved;
};

} // namespace

// Layout 1 books each point against the one before it: 5 - 2 = 3.00 and 10.5 - 10.2 = 0.3. Layout
// 2 books against the stake: 5.00 and 10.5 - 10.0 = 0.5.
TEST_F(Book, HeightsBookedInLayoutsOneAndTwo)
{
    struct {
        int Id, entry;
        QStringList rows;
    } cases[] = {
        {1, 1, {"2.00/0.2", "3.00/0.3", "5.00/0.5"}},
        {2, 1, {"2.00/0.2", "5.00/0.5", "10.00/1.0"}},
        // The same points typed as individual distances 2, 3, 5.
        {1, 0, {"2.00/0.2", "3.00/0.3", "5.00/0.5"}},
        {2, 0, {"2.00/0.2", "5.00/0.5", "10.00/1.0"}},
    };
    for (const auto& c : cases) {
        d.settings.sComboBox2 = c.entry;
        // As steps, 2, 2 + 3 = 5 and 5 + 5 = 10 are the same points, so the booked rows must not
        // depend on how the distances were typed.
        if (c.entry == 0)
            typeRows(d, 1, true, false, {{"2", "10.2"}, {"3", "10.5"}, {"5", "11.0"}});
        // The conversion switches the document to its measured rows, as checked below, so each
        // round goes back to the heights first.
        d.settings.RadioGSLTN = 0;
        ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, c.Id));
        EXPECT_EQ(booked(1, true), c.rows) << c.Id << " " << c.entry;
        EXPECT_EQ(d.settings.RadioGSLTN, 1);
        EXPECT_EQ(d.settings.sComboBox1, c.Id - 1);
        // The column heading has to follow the layout: step distances for 1, cumulative ones for
        // 2.
        EXPECT_EQ(d.TNTCGrid.cell(1, 0), c.Id == 1 ? "K/Cách lẻ" : "K/Cách dồn");
    }
}

// K1 has points only on the left and K2 only on the right, so the round trip also covers sides
// without points.
TEST_F(Book, MeasuredFilesReadBackWithTheirProfileTable)
{
    typeStake(d, 2, "K2", "1270", "11");
    typeRows(d, 2, false, false, {{"1.5", "10.9", "mép đường"}, {"4", "10.75"}});
    for (int Id : {1, 2}) {
        const QString target = dir.filePath(QStringLiteral("road.dc%1").arg(Id));
        ASSERT_TRUE(SaveDCFtoDCx(d, target, Id));
        ASSERT_TRUE(QFileInfo::exists(dir.filePath("road.dpf")));
        // The read starts from a document without stakes, so whatever comes back must come from
        // the two files just written.
        ProfileDocument start;
        auto back = NewDocumentLike(start);
        ReadFaults f;
        ASSERT_TRUE(LoadFileDCX(*back, target, &f));
        EXPECT_TRUE(f.empty()) << f.messages.join('\n').toStdString();
        EXPECT_EQ(back->settings.sComboBox1, Id - 1);
        ASSERT_EQ(back->stakeCount(), d.stakeCount());
        for (int k = 1; k <= 2; ++k)
            for (bool left : {true, false}) {
                const StoredRows& a = left ? d.ListTDTN[size_t(k)].LITC : d.ListTDTN[size_t(k)].LIPC;
                const StoredRows& b = left ? back->ListTDTN[size_t(k)].LITC : back->ListTDTN[size_t(k)].LIPC;
                // Rows are compared at the same index, so a point may not move up or down. Rows
                // the source leaves empty are skipped.
                for (qsizetype r = 1; r < a.size(); ++r) {
                    if (CellOf(a[r], 1).isEmpty())
                        continue;
                    ASSERT_LT(r, b.size());
                    // Trimmed, because blanks used as padding do not count as a difference.
                    for (int c = 1; c <= 3; ++c)
                        EXPECT_EQ(CellOf(b[r], c).trimmed(), CellOf(a[r], c).trimmed()) << Id << " " << k << " " << r;
                }
            }
    }
}

// A surveyor's heights carry millimetres the section texts may not all show:
// the booked points must give every height back, whatever the decimals.
TEST_F(Book, BookedPointsGiveTheHeightsBack)
{
    DecimalsOf three(3);
    // The height stands both in the stake record and in its grid cell; the two are set together so
    // that they agree.
    d.ListTDTN[1].Hi = 10.125;
    d.GridTracdoc.setCell(kColH, 1, "10.125");
    for (int entry : {0, 1}) {
        d.settings.sComboBox2 = entry;
        // Both ways of typing describe the same points: 2.25, 2.25 + 3.25 = 5.5 and 5.5 + 1.625 =
        // 7.125 on the left, 1.5 and 1.5 + 1.5 = 3 on the right.
        typeRows(d, 1, true, false, {{"2.25", "10.35"}, {entry ? "5.5" : "3.25", "10.5"}, {entry ? "7.125" : "1.625", "10.755"}});
        typeRows(d, 1, false, false, {{"1.5", "10"}, {entry ? "3" : "1.5", "9.875"}});
        GetValueAllTN(d);
        // A copy, not a reference, so the conversions below cannot change the values they are
        // measured against.
        const TTDTN want = d.ListTDTN[1];
        for (int Id : {1, 2}) {
            const QString target = dir.filePath(QStringLiteral("mm.dc%1").arg(Id));
            ASSERT_TRUE(SaveDCFtoDCx(d, target, Id));
            ProfileDocument start;
            auto back = NewDocumentLike(start);
            ASSERT_TRUE(LoadFileDCX(*back, target, nullptr));
            // The file brings back height differences. The heights are computed from them first,
            // for the layout just read, and only then taken into the number arrays; in the other
            // order the arrays would miss them.
            Tinhdocaotracngang(*back, Id - 1);
            GetValueAllTN(*back);
            const TTDTN& got = back->ListTDTN[1];
            ASSERT_EQ(got.dht.size(), want.dht.size()) << entry << " " << Id;
            ASSERT_EQ(got.dhp.size(), want.dhp.size());
            for (size_t j = 1; j < want.dht.size(); ++j) {
                // The tolerance lies far below a millimetre. The first difference is 10.35 -
                // 10.125 = 0.225, and booking it with two decimals would already miss by 5 mm.
                EXPECT_NEAR(got.dst[j], want.dst[j], 1e-9) << entry << " " << Id << " left " << j;
                EXPECT_NEAR(got.dht[j], want.dht[j], 1e-9) << entry << " " << Id << " left " << j;
            }
            for (size_t j = 1; j < want.dhp.size(); ++j) {
                EXPECT_NEAR(got.dsp[j], want.dsp[j], 1e-9) << entry << " " << Id << " right " << j;
                EXPECT_NEAR(got.dhp[j], want.dhp[j], 1e-9) << entry << " " << Id << " right " << j;
            }
        }
    }
}

TEST_F(Book, SideWhosePointsAndHeightsDifferWritesNothing)
{
    typeStake(d, 2, "K2", "1270", "11");
    struct {
        bool left;
        QList<QStringList> rows;
        const char* message;
    } cases[] = {
        {true, {{"1", "10.9"}, {"2", ""}}, "Số điểm trắc ngang bên trái bảng độ cao và bảng chênh cao không khớp nhau"},
        {false, {{"1", "10.9"}, {"x", "10.8"}}, "Số điểm trắc ngang bên phải bảng độ cao và bảng chênh cao không khớp nhau"},
        // As many points as heights, but the point of row 2 has no height and
        // the height of row 3 no point: a point and its height are one row.
        {true, {{"1", "10.9"}, {"2", ""}, {"", "10.7"}}, "Số điểm trắc ngang bên trái bảng độ cao và bảng chênh cao không khớp nhau"},
    };
    for (const auto& c : cases) {
        // Both sides are emptied first; a bad row left over from the case before could be reported
        // in place of this one.
        typeRows(d, 2, true, false, {});
        typeRows(d, 2, false, false, {});
        typeRows(d, 2, c.left, false, c.rows);
        for (int Id : {3, 5, 1}) {
            // Puts the cursor on stake 1, so that row 2 afterwards shows the failure has moved it
            // to the stake at fault.
            d.GridTracdoc.setCurrentCell(1, 1);
            try {
                SaveDCFtoDCx(d, d.FileNameDCF, Id);
                ADD_FAILURE() << "no fault for kind " << Id;
            } catch (const platform::Failure& f) {
                EXPECT_EQ(f.message(), QString::fromUtf8(c.message));
            }
            EXPECT_EQ(d.GridTracdoc.row(), 2);
            // Stake 1 has nothing wrong with it, yet no file may appear for it either: the sides
            // are checked before the first write.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << Id;
            // The booked rows stay in the document.
            EXPECT_EQ(d.settings.RadioGSLTN, 1);
        }
    }
}

// Rounding comes before the split: 1999.996 at two decimals is 2000.00 and gives 2+000.00, where
// splitting first would give 1+1000.00. Metres are padded to three digits, 20 to 020, and a minus
// sign stands before the kilometre.
TEST(FieldBookChainage, LabelsRoundBeforeTheKilometre)
{
    struct {
        double lt;
        int d;
        const char* label;
    } cases[] = {
        {1250.5, 2, "1+250.50"}, {999.999, 2, "1+000.00"}, {1999.996, 2, "2+000.00"}, {0, 2, "0+000.00"},
        {20, 0, "0+020"},        {1005.5, 1, "1+005.5"},   {-250.5, 2, "-0+250.50"}, {12345.678, 3, "12+345.678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldBookChainage(c.lt, c.d), QString::fromLatin1(c.label)) << c.lt;
}

// Each side lists step distance, distance from the centre, difference from the stake and height.
// For K1's third point that is 10 - 5 = 5.00, 10.00, 11.0 - 10.0 = 1.0 and 11.0.
TEST_F(Book, KindFiveFieldBook)
{
    // Typed in lower case on purpose: both sheets must show K2.
    typeStake(d, 2, "k2", "1270", "11.5");
    typeRows(d, 2, true, false, {{"2", "11.4"}, {"4.5", "11.3", "bờ"}, {"6", "11.25"}});
    typeRows(d, 2, false, false, {{"3", "11.6"}});
    FieldBookOptions o;
    // Given by the test, so the expected date line does not depend on the day it runs.
    o.year = 2031;
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 5, o));
    const QByteArray raw = fileBytes(dir.filePath("roadTN.xle"));
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    const QStringList l = tnLines();
    // Stake 1's block carries the title and the date line of this run.
    EXPECT_EQ(l[0], "\t\t\t\t\tSỔ ĐO TRẮC NGANG");
    EXPECT_EQ(l[6], "  Tên cọc: K1\t\t\t\t\t\t\t\t Ngày   tháng    năm 2031");
    EXPECT_EQ(l[7], "  Lý trình: Km1+250.50\t\t\t\t\t\t\t\t Dụng cụ đo: ");
    EXPECT_EQ(l[8], "  Cao độ tim cọc: 10.00\t\t\t\t\t\t\t\t Người đo: ");
    EXPECT_EQ(l[12], "\t Lẻ (m)\t Dồn (m)\t từ tim(m)\t (m) \t\t \t Lẻ (m)\t Dồn (m)\t từ tim(m)\t (m) \t");
    EXPECT_EQ(l[13], "1\t2.00\t2.00\t0.2\t10.2\t     \t     \t     ");
    EXPECT_EQ(l[15], "3\t5.00\t10.00\t1.0\t11.0\t     \t     \t     ");
    EXPECT_EQ(l.mid(16, 4), (QStringList{"", "", "", ""}));
    // Searched for rather than counted, because the start of K2's block depends on how many points
    // K1 has.
    const int k2 = int(l.indexOf("  Tên cọc: K2"));
    ASSERT_GT(k2, 0);
    EXPECT_EQ(l[k2 + 1], "  Lý trình: Km1+270.00");
    EXPECT_EQ(l[k2 + 2], "  Cao độ tim cọc: 11.50");
    EXPECT_EQ(l[k2 + 6], "1\t2.00\t2.00\t-0.1\t11.4\t\t1\t3.00\t3.00\t0.1\t11.6");
    // K2 has three points on the left and one on the right, so its second and third lines carry
    // blank cells where the right side has run out.
    for (int row : {k2 + 7, k2 + 8})
        EXPECT_EQ(l[row].split('\t').mid(5), (QStringList{"     ", "     ", "     "})) << l[row].toStdString();
    // The step is 4.5 - 2 = 2.50 and the difference 11.3 - 11.5 = -0.2, taken from the stake and
    // not from the point before.
    EXPECT_EQ(l[k2 + 7].split('\t').mid(0, 5), (QStringList{"2", "2.50", "4.5", "-0.2", "11.3"}));
    // The TD sheet: the legacy code page, one line per named stake.
    const QStringList td = platform::decodeText(fileBytes(dir.filePath("roadTD.xle"))).text.split("\r\n");
    EXPECT_EQ(td.mid(0, 4), (QStringList{"Station\tStake name\tCoor-dinate\t\t\tRemark", "\t\tN(m)\tE(m)\tElevation(m)",
                                         "1+250.50\tK1       \t0\t0\t10", "1+270.00\tK2       \t0\t0\t11.5"}));
}

TEST_F(Book, KindsThreeAndFourTheirHeadersAndMissingLeftPoints)
{
    // Stake 1 has no section: the inspection sheet's title goes with K2's block.
    typeStake(d, 2, "K2", "1270", "11");
    typeRows(d, 2, false, false, {{"3", "11.1"}, {"6", "11.2"}});
    // Takes stake 1 out of the sheet although its typed rows are still in the document.
    d.ListTDTN[1].CheckTN = false;
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 4));
    QStringList l = tnLines();
    EXPECT_EQ(l.mid(0, 8), (QStringList{"\t\tINSPECTION SHEET FOR CROSS-SECTION SURVEY",
                                        "\t\t(Biên bản kiểm tra khảo sát mặt cắt ngang địa hình)", "", "",
                                        "  Time and Date (Giờ và ngày):", "  Location Survey (Vị trí khảo sát): Km1+270.00",
                                        "  Stake name (Tên cọc): K2", ""}));
    EXPECT_EQ(l[8], "\t\tLevel at Center road: 11.00");
    // The missing left side is written as blank cells, which keep the right side in its own
    // columns.
    EXPECT_EQ(l[11], "\t     \t     \t    \t1\t3.00\t0.1\t11.1");
    EXPECT_EQ(l.count("\t\tINSPECTION SHEET FOR CROSS-SECTION SURVEY"), 1);
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 3));
    l = tnLines();
    EXPECT_EQ(l.mid(0, 5), (QStringList{"  Stake name (Tên cọc): K2 KM1+270.00", "", "\t\tLevel at Center road: 11.00",
                                        "\tLeft Side(Bên trái)\t\t\t\tRight Side(Bên phải)",
                                        "No\tDistance\tReading\tLevel\tNo\tDistance\tReading\tLevel"}));
    // Kind 3 books from point to point: 6 - 3 = 3.00 and 11.2 - 11.1 = 0.1.
    EXPECT_EQ(l[6], "\t     \t     \t    \t2\t3.00\t0.1\t11.2");
}

TEST_F(Book, OwnMeasuredRowsAreReplacedOnlyWhenAsked)
{
    // Nothing measured yet, or what is there is what the conversion gives.
    EXPECT_FALSE(MeasuredDataWouldBeReplaced(d, 1));
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 1));
    // Kinds 1 and 3 both book from point to point, so the rows already there are the ones a new
    // run would give. Kind 2 books from the stake, with 5.00/0.5 in place of 3.00/0.3, and would
    // replace them.
    EXPECT_FALSE(MeasuredDataWouldBeReplaced(d, 3));
    EXPECT_TRUE(MeasuredDataWouldBeReplaced(d, 2));
    // Staff readings of layout 3 typed by the user.
    d.settings.sComboBox1 = 2;
    d.settings.RadioGSLTN = 0;
    // Shows the left table in layout 3 before its rows are typed, since they have more cells than
    // those of layout 1.
    ShowTNCC(d, d.TNTCGrid);
    typeRows(d, 1, true, true, {{"2", "1.45", "89.3", "1.5", "bờ", ""}});
    const StoredRows own = d.ListTDTN[1].LITC;
    // Cleared so that the flag shows which of the two exports below changes the document.
    d.Modified = false;
    ASSERT_TRUE(MeasuredDataWouldBeReplaced(d, 3));
    FieldBookOptions keep;
    keep.keepMeasured = true;
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 3, keep));
    // With keepMeasured the sheet is still made from the heights: 5 - 2 = 3.00 and 10.5 - 10.2 =
    // 0.3. Rows, layout and entry must afterwards be the user's again.
    EXPECT_TRUE(tnLines().contains("2\t3.00\t0.3\t10.5\t     \t     \t     "));
    EXPECT_EQ(d.ListTDTN[1].LITC, own);
    EXPECT_EQ(d.settings.sComboBox1, 2);
    EXPECT_EQ(d.settings.RadioGSLTN, 0);
    EXPECT_FALSE(d.Modified);
    // The same call without the option replaces the typed staff readings and marks the document as
    // changed.
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 3));
    EXPECT_EQ(booked(1, true), (QStringList{"2.00/0.2", "3.00/0.3", "5.00/0.5"}));
    EXPECT_TRUE(d.Modified);
}

// A profile without stakes is not treated as a fault: the call returns false, throws nothing and
// leaves the folder empty.
TEST_F(Book, EmptyProfileWritesNothing)
{
    ProfileDocument empty;
    empty.FileNameDCF = dir.filePath("e.dcfx");
    EXPECT_FALSE(SaveDCFtoDCx(empty, empty.FileNameDCF, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// Python's csv module reads the TN sheet as UTF-16 with tabs, cell for cell.
TEST_F(Book, TNSheetReadByPythonCsv)
{
    typeRows(d, 1, false, false, {{"3", "10.4", "mép đường"}});
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 4));
    QProcess py;
    // With utf-16 Python takes the byte order from the mark at the start of the file, and
    // newline='' leaves the line ends to the csv module.
    py.start("/usr/bin/python3", {"-c",
                                  "import csv,sys\n"
                                  "rows=list(csv.reader(open(sys.argv[1],encoding='utf-16',newline=''),delimiter='\\t'))\n"
                                  "print(len(rows));print('|'.join(rows[11]));print('|'.join(rows[12]))",
                                  dir.filePath("roadTN.xle")});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    // Splitting leaves an empty piece after the last line end, which csv does not count as a row,
    // hence the minus one.
    EXPECT_EQ(out[0].toInt(), int(tnLines().size()) - 1);
    // Kind 4 books from the stake: 10.4 - 10.0 = 0.4 on the right, and 5.00 with 0.5 for the
    // second left point on the next line.
    EXPECT_EQ(out[1], "1|2.00|0.2|10.2|1|3.00|0.4|10.4");
    EXPECT_EQ(out[2], "2|5.00|0.5|10.5|     |     |     ");
}

// LibreOffice opens the TN sheet as a spreadsheet of the same cells.
TEST_F(Book, TNSheetOpenedByLibreOffice)
{
    // A machine without LibreOffice skips the test instead of failing it.
    if (!testing_support::haveOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(SaveDCFtoDCx(d, d.FileNameDCF, 5));
    // Each filter string begins with the character codes of separator and quote: the tab (9) for
    // reading the sheet, the comma (44) for the result, and the double quote (34) in both.
    const auto lo = testing_support::convertWithOffice({dir.filePath("roadTN.xle")}, "csv:Text - txt - csv (StarCalc):44,34,76",
                                                       dir.filePath("out"), "Text - txt - csv (StarCalc):9,34,65535",
                                                       std::chrono::seconds(120));
    ASSERT_TRUE(lo.finished);
    const QByteArray csv = fileBytes(dir.filePath("out/roadTN.csv"));
    ASSERT_FALSE(csv.isEmpty()) << lo.standardError.toStdString();
    const QStringList rows = QString::fromUtf8(csv).split(QRegularExpression("\r?\n"));
    // Calc pads the rows to the widest and shows the numbers as numbers.
    ASSERT_GT(rows.size(), 15);
    EXPECT_TRUE(rows[0].startsWith(",,,,,SỔ ĐO TRẮC NGANG")) << rows[0].toStdString();
    EXPECT_TRUE(rows[13].startsWith("1,2,2,0.2,10.2,     ,     ,     ")) << rows[13].toStdString();
    EXPECT_TRUE(rows[15].startsWith("3,5,10,1,11,     ,     ,     ")) << rows[15].toStdString();
}

TEST_F(Book, SheetThatCannotBeWrittenIsAFailure)
{
    // A folder where the TN sheet should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("roadTN.xle"));
    try {
        SaveDCFtoDCx(d, d.FileNameDCF, 3);
        ADD_FAILURE() << "the write did not fail";
    } catch (const platform::Failure& f) {
        // The full path must be in the message, so the user can tell which of the sheets failed.
        EXPECT_TRUE(f.message().contains(dir.filePath("roadTN.xle"))) << f.message().toStdString();
    }
}

// The setting first; else LibreOffice Calc on PATH, never a shell line.
TEST(FieldBookSpreadsheet, ProgramFromTheSettingOrPath)
{
    QTemporaryDir dir;
    // Points the settings at a file in the temporary folder and keeps the former path for the end
    // of the test.
    const QString saved = platform::useSettingsFile(dir.filePath("brelko.ini"));
    const QByteArray path = qgetenv("PATH");
    // Writes a small script and sets its execute bit, since a search of PATH passes over files
    // that cannot be run.
    auto tool = [&](const char* name) {
        const QString p = dir.filePath(QString::fromLatin1(name));
        writeFile(p, "#!/bin/sh\n");
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::ExeOwner);
        return p;
    };
    // PATH is cut down to the temporary folder, so an installed LibreOffice cannot change the
    // result.
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_TRUE(GetExcelPath().program.isEmpty());
    const QString soffice = tool("soffice");
    SpreadsheetProgram p = GetExcelPath();
    EXPECT_EQ(p.program, soffice);
    // soffice starts the whole suite and needs the argument to open Calc; localc, tried next, is
    // Calc itself and takes none.
    EXPECT_EQ(p.arguments, QStringList{"--calc"});
    const QString localc = tool("localc");
    // soffice is still in the folder, so this also shows that localc is preferred.
    EXPECT_EQ(GetExcelPath().program, localc);
    EXPECT_TRUE(GetExcelPath().arguments.isEmpty());
    platform::Settings s;
    // The blank in the name checks that a configured path stays one program and is not split into
    // program and argument.
    s.setText(platform::settings::SpreadsheetProgram, tool("my calc"));
    ASSERT_TRUE(s.save());
    EXPECT_EQ(GetExcelPath().program, dir.filePath("my calc"));
    s.setText(platform::settings::SpreadsheetProgram, dir.filePath("gone"));
    ASSERT_TRUE(s.save());
    // A setting that names a missing program gives an empty answer; localc on PATH is not taken in
    // its place.
    EXPECT_TRUE(GetExcelPath().program.isEmpty());
    // PATH and the settings file hold for the whole process, so both are put back for the tests
    // that follow.
    qputenv("PATH", path);
    platform::useSettingsFile(saved);
}
