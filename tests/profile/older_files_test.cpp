/*
 * Checks how the paired stake (.dpf) and section (.dcf) files are read and written. The tests
 * write small files by hand or save a typed document into a temporary folder, load them through
 * readPair, and compare the grids, the stored rows and the reported faults. Either file of a pair
 * can be given to the reader: most tests pass the .dpf and one passes the .dcf. In the stored rows
 * and grids row 0 holds the headings, so stakes and points count from 1.
 */
#include "profile_fixture.h"

#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace profile;
using namespace profile_test;

namespace {

// Loads into a document made like a default one, so no setting of an earlier test leaks in.
// EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value; after a
// failed load the test goes on with whatever was read. The faults are left in f for the caller to
// judge.
std::unique_ptr<ProfileDocument> readPair(const QString& path, ReadFaults* f)
{
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    EXPECT_TRUE(LoadFileTDTNDCF_OLD(*d, path, f));
    return d;
}

} // namespace

// The curve at 250.004 is 4 mm off the stake at 250.000 and still fills that stake's cells. The
// one at 650.000 has no stake near it and goes to ListAddC.
TEST(DpfFile, CurveLinesFillTheirStakeOrBecomeElements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dpf");
    writeFile(path, "3\r\nP1\t0.000\t10.000\t0.000\t\r\nP3\t250.000\t11.000\t0.000\t\r\nP5\t500.000\t12.000\t0.000\t\r\n"
                    "2\r\nP\t250.004\t30\t15\t20.000\t300.000\t50.000\r\nP\t650.000\t30\t15\t20.000\t300.000\t50.000\r\n");
    ReadFaults f;
    auto d = readPair(path, &f);
    const auto& g = d->GridTracdoc;
    // A "P" line gives the angle on the other side of the vertex: 360° − 30°15'20" = 329°44'40",
    // written with degrees, minutes and seconds run together.
    EXPECT_EQ(g.cell(kColGoc, 2), QStringLiteral("3294440.00"));
    EXPECT_EQ(g.cell(kColBK, 2), QStringLiteral("300.000"));
    EXPECT_EQ(g.cell(kColLN, 2), QStringLiteral("50.000"));
    EXPECT_EQ(g.cell(kColDi, 2), QStringLiteral("D3"));
    ASSERT_TRUE(d->ListAddC);
    ASSERT_EQ(d->ListAddC->size(), 1u);
    // The same angle in radians, about 0.52806, so the stored value is 2π less that, about
    // 5.75513.
    const double a = (30 + 15 / 60.0 + 20 / 3600.0) * M_PI / 180;
    EXPECT_NEAR(d->ListAddC->front().Gocc, 2 * M_PI - a, 1e-12);
    EXPECT_TRUE(d->ListAddC->front().Di.isEmpty());
    EXPECT_EQ(d->GridBYTC.cell(1, 1), QStringLiteral("P"));
    EXPECT_EQ(d->GridBYTC.cell(7, 1), QStringLiteral("50.000"));
    EXPECT_EQ(d->IdSave, 1);
}

// No s.dcf is written beside the file: the pair loads with its stakes alone, and the stake is then
// not marked as having a section.
TEST(DpfFile, StakeLineDescriptionLosesItsMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.dpf");
    writeFile(path, "1\r\nC5\t120.000\t15.300\t0.000\truộng lúa\t*\r\n0\r\n");
    ReadFaults f;
    auto d = readPair(path, &f);
    EXPECT_EQ(d->GridTracdoc.cell(kColDesp, 1), QStringLiteral("ruộng lúa"));
    EXPECT_EQ(d->GridTracdoc.cell(kColLt, 1), QStringLiteral("120.000"));
    EXPECT_FALSE(d->ListTDTN[1].CheckTN);
}

TEST(DpfFile, EmptyLinesAroundItsStakesMakeNoRows)
{
    // 200,000 empty lines after the count, between the stakes and after the
    // curves: the stakes and the curve read as without them, and the grid
    // holds its first 21 rows, not a row a line.
    QTemporaryDir dir;
    const QString path = dir.filePath("e.dpf");
    const QByteArray empty = QByteArray("\r\n").repeated(50000);
    writeFile(path, "3\r\n" + empty + "P1\t0.000\t10.000\t0.000\t\r\n" + empty + "P3\t250.000\t11.000\t0.000\t\r\n"
                        "P5\t500.000\t12.000\t0.000\t\r\n" + empty + "1\r\nP\t250.004\t30\t15\t20.000\t300.000\t50.000\r\n"
                        + empty);
    ReadFaults f;
    auto d = readPair(path, &f);
    const auto& g = d->GridTracdoc;
    EXPECT_EQ(g.rowCount(), 22);
    EXPECT_LE(d->stakeCount(), 22);
    EXPECT_EQ(g.cell(kColTen, 3), QStringLiteral("P5"));
    EXPECT_EQ(g.cell(kColBK, 2), QStringLiteral("300.000"));
    EXPECT_TRUE(g.cell(kColTen, 4).isEmpty());
    // Six lines: the stake count, three stakes, the curve count and the curve, which is written
    // from stake 2, where the reader put it.
    EXPECT_EQ(DPFFileLines(*d).Count(), 6);
}

TEST(DcfFile, CumulativeDistancesAreWrittenIndividually)
{
    QTemporaryDir dir;
    ProfileDocument d;
    d.settings.sComboBox2 = 1;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2.50", "10"}, {"5.00", "10"}, {"9.25", "10"}});
    const QString path = dir.filePath("c.dcf");
    SaveFileDCF(d, path);
    aStringList l;
    l.LoadFromFile(path);
    // Distances from the centre 2.50, 5.00 and 9.25 become the steps 2.50, 2.50 and 9.25 − 5.00 =
    // 4.25. The last "0" is the count of the empty right side.
    EXPECT_EQ(l, (QStringList{"K1", "3", "2.50\t10", "2.50\t10", "4.25\t10", "0"}));
}

TEST(DcfFile, PairRoundTripIsByteIdenticalAndKeepsNames)
{
    QTemporaryDir dir;
    ProfileDocument d;
    typeStake(d, 1, "Đ1", "0", "10.5");
    typeStake(d, 2, "K 1", "20", "11.2", {"1503020", "300", "50", "D1", "0.5", "ruộng lúa"});
    typeStake(d, 3, "K2", "40", "12");
    // Individual distances that grow: a table with counts stays individual.
    typeRows(d, 2, true, false, {{"2", "11.1", "bờ ruộng"}, {"3", "11.0"}, {"5", "10.9"}});
    typeRows(d, 2, false, false, {{"3", "11.3"}, {"6", "11.5"}});
    typeRows(d, 3, false, false, {{"4", "12.3", "taluy"}});
    TAddC c;
    c.lt = 650;
    c.BK = 250;
    c.Gocc = 160 * M_PI / 180;
    d.ListAddC = std::vector<TAddC>{c};
    const QString a = dir.filePath("a.dpf"), b = dir.filePath("b.dpf");
    SaveFileDPF(d, a);
    SaveFileDCF(d, a);
    ReadFaults f;
    auto r = readPair(a, &f);
    EXPECT_TRUE(f.empty()) << f.messages.join('\n').toStdString();
    EXPECT_EQ(r->settings.sComboBox2, 0);
    EXPECT_EQ(r->ListTDTN[2].Ten, QStringLiteral("K 1"));
    EXPECT_EQ(r->ListTDTN[1].Ten, QStringLiteral("Đ1"));
    EXPECT_TRUE(r->ListTDTN[3].CheckTN);
    EXPECT_EQ(r->ListTDTN[3].LIP[1][1], QStringLiteral("4"));
    SaveFileDPF(*r, b);
    SaveFileDCF(*r, b);
    EXPECT_EQ(fileBytes(a), fileBytes(b));
    EXPECT_EQ(fileBytes(dir.filePath("a.dcf")), fileBytes(dir.filePath("b.dcf")));
}

TEST(DcfFile, BadHeightsAreFaultsAtTheirLines)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("h.dpf"), "2\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t10.000\t0.000\t\r\n0\r\n");
    writeFile(dir.filePath("h.dcf"), "K1\r\n2\r\n2\tcao\r\n3\t10\r\n0\r\nK2\r\n1\r\n2\tthấp\r\n0\r\nK9\r\n0\r\n0\r\n");
    ReadFaults f;
    auto d = readPair(dir.filePath("h.dpf"), &f);
    ASSERT_EQ(f.messages.size(), 3);
    EXPECT_EQ(f.messages[0], QStringLiteral("* Kiểm tra, độ cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: 3"));
    EXPECT_EQ(f.messages[1], QStringLiteral("* Kiểm tra, độ cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: 8"));
    EXPECT_TRUE(f.messages[2].startsWith(QStringLiteral("* Tên cọc trắc ngang K9, không có trong trắc dọc")));
    EXPECT_EQ(f.lines, (QList<int>{2, 7, 9}));
    EXPECT_EQ(f.lastLine, 10);
    EXPECT_EQ(f.IdEr, 72);
    EXPECT_EQ(d->ListTDTN[1].LIT[1][2], QStringLiteral("cao")); // the word stays in the cell
}

TEST(DcfFile, DistanceKindGuessOfOlderTables)
{
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2", "10"}, {"5", "10"}, {"9", "10"}});
    typeRows(d, 1, false, false, {{"3", "10"}, {"6", "10"}});
    EXPECT_EQ(GetKieuKC(d), 1);
    // The fall from 5 to 3 rules out distances measured from the centre, so the guess changes to
    // 0.
    typeRows(d, 1, true, false, {{"2", "10"}, {"5", "10"}, {"3", "10"}});
    EXPECT_EQ(GetKieuKC(d), 0);
    ProfileDocument none;
    EXPECT_EQ(GetKieuKC(none), 0);
}

TEST(DcfFile, OlderLayoutWithAnEmptySeparatorLine)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("o.dpf"), "1\r\nK1\t0.000\t10.000\t0.000\t\r\n0\r\n");
    // No counts here, and blanks in place of TABs: the empty line alone ends the left side, so the
    // point at 4 belongs to the right.
    writeFile(dir.filePath("o.dcf"), "K1\r\n2 10.1\r\n3 10.2\r\n\r\n4 10.3\r\n");
    ReadFaults f;
    auto d = readPair(dir.filePath("o.dcf"), &f);
    EXPECT_TRUE(f.empty());
    ASSERT_GE(d->ListTDTN[1].LIP.size(), 2u);
    EXPECT_EQ(d->ListTDTN[1].LIP[1][1], QStringLiteral("4"));
    EXPECT_EQ(d->ListTDTN[1].LIT[2][2], QStringLiteral("10.2"));
}
