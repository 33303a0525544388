/*
 * Tests that small alignment reports, SoftDesk listings and LTEC pairs, written into a temporary
 * folder, end up as the right grid cells, stake records, vertex files and fault messages. A
 * typical test sets the conversion values, writes its input, calls one reader on a document, then
 * compares literal texts cell by cell. The conversion values, the point options and the stake name
 * counter are shared by the whole process, so tests set them before they read, and some put the
 * defaults back at the end. Row and record 0 are not stakes: the stakes are read from index 1.
 */
#include "profile_fixture.h"

#include "profile/editor/foreign_files.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "common/angles.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace profile;
using namespace profile_test;

namespace {

// A start PI, a spiral vertex, a simple vertex and the end PI.
const QByteArray kReport = "HORIZONTAL ALIGNMENT REPORT\r\n"
                           "PI 0+000.00 1000.000 2000.000\r\n"
                           "PI 0+250.00 1100.000 2200.000\r\n"
                           "TS 0+100.00\r\n"
                           "SPI 0+150.00\r\n"
                           "SC 0+200.00\r\n"
                           "SC 0+300.00\r\n"
                           "SPI 0+350.00\r\n"
                           "PC 0+400.00\r\n"
                           "DELTA 30-15-20\r\n"
                           "LENGTH 50.000\r\n"
                           "RADIUS 300.000\r\n"
                           "PI 0+550.00 1000.000 2400.000\r\n"
                           "PC 0+500.00\r\n"
                           "CC 0+550.00\r\n"
                           "PT 0+600.00\r\n"
                           "DELTA 20-00-00\r\n"
                           "DELTA 20-00-00 LT LEFT\r\n"
                           "RADIUS 150.000\r\n"
                           "PI 1+000.00 1000.000 3000.000\r\n";

// Splitting on CR LF also pins the line ends: a file written with bare LF would come back as one
// long entry. Empty parts are dropped, so the line end after the last line adds no entry, but a
// stray blank line would go unnoticed too.
QStringList textLines(const QString& path)
{
    return QString::fromUtf8(fileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST(AlignmentReport, VertexFileAndCurvePoints)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("road.rpt"), kReport);
    // The vertex number runs on from one report to the next, so the values are confirmed before
    // the first report to have its vertices start at D1.
    ConfirmDTSSDK(TDTSSDKValues{});
    ProfileDocument d;
    ASSERT_TRUE(GetYtcSD(d, dir.filePath("road.rpt"), 0));
    // The first PI becomes DD and the last one DC; those between are numbered and carry their
    // radius and spiral length. D2 has no LENGTH line in the report, hence its 0.
    EXPECT_EQ(textLines(dir.filePath("road.tdd")),
              (QStringList{"TOA DO DINH", "0\t20", "DD\t1000.000\t2000.000", "D1\t1100\t2200\t300\t50", "D2\t1000\t2400\t150\t0",
                           "DC\t1000\t3000"}));
    // The interior angle is 180° less the deflection: 179°59'60" - 30°15'20" = 149°44'40". The
    // side agrees with the coordinates: the legs (100, 200) and (-100, 200) have the cross product
    // 100*200 + 200*100 = 40000, which is positive, so P.
    const auto& b = d.GridBYTC;
    // The spiral vertex sits at the middle of ND 100 and NC 400.
    EXPECT_EQ((QStringList{b.cell(1, 1), b.cell(2, 1), b.cell(3, 1), b.cell(4, 1), b.cell(5, 1), b.cell(6, 1), b.cell(7, 1), b.cell(8, 1)}),
              (QStringList{"P", "250", "149", "44", "40", "300", "50", "D1"}));
    // The simple curve from 500 to 600 has its vertex at 550 and the angle 180 - 20 = 160. Its
    // legs (-100, 200) and (0, 600) give a cross product of -60000, so it turns the other way, T.
    EXPECT_EQ((QStringList{b.cell(1, 2), b.cell(2, 2), b.cell(3, 2), b.cell(8, 2)}), (QStringList{"T", "550", "160", "D2"}));
    // A second report continues the vertex numbers.
    writeFile(dir.filePath("two.rpt"), "PI 0+000 0 0\r\nPI 0+100 100 0\r\nPI 0+200 100 100\r\n");
    ASSERT_TRUE(GetYtcSD(d, dir.filePath("two.rpt"), 1));
    // The number after D2 is D4, not D3: the first report, with two inner vertices and an end
    // point, moved the counter on by three. No curve data follows this PI, so radius and spiral
    // length are both 0.
    EXPECT_EQ(textLines(dir.filePath("two.tdd")).value(3), QStringLiteral("D4\t100\t0\t0\t0"));
}

TEST(AlignmentReport, StakesAreRenamedAndTakeTheirVertex)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("road.rpt"), kReport);
    ConfirmDTSSDK(TDTSSDKValues{});
    ProfileDocument d;
    // The values 200 and 300 are also SC points of the report, yet the names expected are H2 and
    // H3: a full hundred metres wins over a curve point. 999 is neither, so it gets a running
    // number.
    const QStringList lts{"0", "200", "250", "300", "550", "999", "1000", "1000"};
    for (int k = 0; k < lts.size(); ++k)
        typeStake(d, k + 1, QStringLiteral("X%1").arg(k), lts[k], "10");
    // Spare records behind the typed stakes would make one of them the last. Cutting the list to
    // the unused record 0 plus eight stakes makes X7 the last record, which is the case tested.
    while (d.stakeCount() > lts.size() + 1)
        d.ListTDTN.pop_back();
    // Records were removed from the list directly, so the grid has to be brought back to the same
    // count by hand.
    d.GridTracdoc.setRowCount(d.stakeCount());
    ASSERT_TRUE(GetYtcSD(d, dir.filePath("road.rpt"), 0));
    const auto& g = d.GridTracdoc;
    QStringList names;
    for (int r = 1; r <= lts.size(); ++r)
        names << g.cell(kColTen, r);
    // The last record keeps its name.
    EXPECT_EQ(names, (QStringList{"KM0", "H2", "P1", "H3", "P2", "1", "KM1", "X7"}));
    const double a = DmsToRad(149, 44, 40);
    // A right turn is stored as the full circle less the interior angle, here 360° - 149°44'40" =
    // 210°15'20". The left turn at row 5 keeps its 160° as it is.
    EXPECT_EQ(g.cell(kColGoc, 3), RadToPackedDmsText(2 * M_PI - a));
    EXPECT_EQ(g.cell(kColBK, 3), QStringLiteral("300"));
    EXPECT_EQ(g.cell(kColDi, 3), QStringLiteral("D1"));
    EXPECT_EQ(g.cell(kColGoc, 5), RadToPackedDmsText(DmsToRad(160, 0, 0)));
}

// A stake takes the first curve point and the first vertex within 0.011 m
// of its chainage, both rounded to the centimetre: the next centimetre
// either side still matches, two centimetres do not; a profile of many
// stakes is matched as one of few.
TEST(AlignmentReport, AStakeTakesTheFirstPointWithinACentimetre)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("road.rpt"), kReport);
    // Against the vertex at 250, 249.99 and 250.01 are 0.01 off and match, while 250.02 is 0.02
    // off and gets a running number. 550.004 rounds to 550.00 and matches. 300.01 is no full
    // hundred, so here the curve point gives its name, TC1, but no vertex.
    const QStringList lts{"249.99", "250.01", "250.02", "550.004", "549.98", "250", "300.01", "0.5"};
    // The second pass repeats the eight chainages 400 times, 3200 stakes in all, so they are
    // neither sorted nor unique. The first eight rows must come out as in the short profile.
    for (int copies : {1, 400}) {
        SCOPED_TRACE(copies);
        // Confirming inside the loop puts the vertex counter back, so that both passes can expect
        // D1 and D2.
        ConfirmDTSSDK(TDTSSDKValues{});
        ProfileDocument d;
        for (int c = 0; c < copies; ++c)
            for (int k = 0; k < lts.size(); ++k)
                typeStake(d, c * int(lts.size()) + k + 1, QStringLiteral("X%1").arg(k), lts[k], "10");
        d.GridTracdoc.setRowCount(d.stakeCount());
        ASSERT_TRUE(GetYtcSD(d, dir.filePath("road.rpt"), 0));
        const auto& g = d.GridTracdoc;
        QStringList names, vertices;
        for (int r = 1; r <= lts.size(); ++r) {
            names << g.cell(kColTen, r);
            vertices << g.cell(kColDi, r);
        }
        EXPECT_EQ(names, (QStringList{"P1", "P1", "1", "P2", "2", "P1", "TC1", "3"}));
        EXPECT_EQ(vertices, (QStringList{"D1", "D1", "", "D2", "", "D1", "", ""}));
    }
}

// The minutes, 55555555555515, do not fit a 32-bit int, so the text must be refused rather than
// converted. The line in the message counts from 1, and the DELTA is the third line of the file.
TEST(AlignmentReport, ADeflectionThatIsNoAngleIsRefusedAtItsLine)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("bad.rpt"), "PI 0+000 1000 2000\r\nPI 0+100 1100 2000\r\nDELTA 30-55555555555515-20\r\n"
                                       "RADIUS 300\r\nPI 0+200 1100 2100\r\n");
    ProfileDocument d;
    QString message;
    // The exception is caught by hand because its text is compared. If nothing is thrown, the
    // message stays empty and the comparison below fails.
    try {
        GetYtcSD(d, dir.filePath("bad.rpt"), 0);
    } catch (const platform::Failure& e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Tệp tin \"bad.rpt\", dòng 3: góc chuyển hướng \"30-55555555555515-20\" không phải là độ-phút-giây, "
                                      "tệp tọa độ đỉnh không được ghi."));
    EXPECT_FALSE(QFileInfo(dir.filePath("bad.tdd")).exists());
}

TEST(AlignmentReport, FewerThanTwoVerticesIsRefusedWithoutVertexFile)
{
    QTemporaryDir dir;
    // One PI gives a start but no end, so there is no alignment to write, even though a RADIUS
    // line follows.
    writeFile(dir.filePath("one.rpt"), "PI 0+000 1000 2000\r\nRADIUS 100\r\n");
    ProfileDocument d;
    EXPECT_THROW(GetYtcSD(d, dir.filePath("one.rpt"), 0), platform::Failure);
    EXPECT_FALSE(QFileInfo(dir.filePath("one.tdd")).exists());
}

TEST(AlignmentReport, SmallHelpers)
{
    // Kilometres and metres are joined at the plus sign: 1 * 1000 + 234.56. A text without a
    // number gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(GetLytrinhSD("1+234.56"), 1234.56);
    EXPECT_DOUBLE_EQ(GetLytrinhSD("STA"), 0);
    int D, M;
    double S;
    GetGocDinh("30-15-20", &D, &M, &S);
    EXPECT_EQ((std::vector<double>{double(D), double(M), S}), (std::vector<double>{149, 44, 40}));
    // A deflection of zero gives the straight angle, 180 degrees.
    GetGocDinh("0-0-0", &D, &M, &S);
    EXPECT_EQ(D, 180);
    // No angle: the parts are left as they were.
    for (const char* bad : {"30-55555555555515-20", "1e12-0-0", "361-0-0", "30-61-0", "30-15-61"}) {
        // The sevens are markers put back before each case, so a parser that stores the degrees
        // and only then rejects the minutes is caught. The cases cover overflow, exponent
        // notation, and degrees, minutes and seconds past their limits.
        D = M = 7;
        S = 7;
        EXPECT_FALSE(GetGocDinh(QString::fromLatin1(bad), &D, &M, &S)) << bad;
        EXPECT_EQ((std::vector<double>{double(D), double(M), S}), (std::vector<double>{7, 7, 7})) << bad;
    }
    // North, then east: a right turn.
    EXPECT_EQ(GetHuongRe(0, 0, 100, 0, 100, 100), QStringLiteral("P"));
    EXPECT_EQ(GetHuongRe(0, 0, 100, 0, 100, -100), QStringLiteral("T"));
    // GetTenCoc draws running numbers from this shared counter, so it is cleared of what earlier
    // tests left. The order of the calls below matters and is fixed, as a braced list is evaluated
    // from left to right: 2020 gets 1 again because it comes after KM2.
    DemTenCoc() = 0;
    EXPECT_EQ((QStringList{GetTenCoc(20), GetTenCoc(40), GetTenCoc(1300), GetTenCoc(2000), GetTenCoc(2020)}),
              (QStringList{"1", "2", "H3", "KM2", "1"}));
}

TEST(SoftDeskListing, SectionsThinnedAndReported)
{
    QTemporaryDir dir;
    QByteArray text = "Project: road\r\n\r\nStation       Offset     Elevation      Description\r\n";
    for (int i = 0; i < 6; ++i)
        text += "\r\n";
    text += "1+020.00\r\nExisting ground\r\n-12.000 10.15 bờ\r\n-5.000 10.10\r\n-2.000 10.00\r\n0.000 10.00 tim\r\n"
            "3.000 10.20\r\n"
            "STA\r\nExisting ground\r\n4.000 10.60\r\n";
    writeFile(dir.filePath("sd.prn"), text);
    DTSSDKValues() = TDTSSDKValues{};
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    ReadFaults f;
    ASSERT_TRUE(LoadFileSoftDesk(*d, dir.filePath("sd.prn"), &f));
    const auto& g = d->GridTracdoc;
    EXPECT_EQ((QStringList{g.cell(kColTen, 1), g.cell(kColLt, 1), g.cell(kColH, 1), g.cell(kColOff, 1)}),
              (QStringList{"1", "1020.00", "10.00", "0.000"}));
    // The left points run from the centre outwards, each with its distance from the point before.
    // The point at 2 m is level with the centre and is thinned out, so the first distance kept is
    // 5.00 and the next is 12 - 5 = 7.00.
    const auto& s = d->ListTDTN[1];
    ASSERT_GE(s.LIT.size(), 3u);
    EXPECT_EQ((QStringList{s.LIT[1][1], s.LIT[1][2], s.LIT[2][1], s.LIT[2][2], s.LIT[2][3]}),
              (QStringList{"5.00", "10.10", "7.00", "10.15", "bờ"}));
    EXPECT_TRUE(s.CheckTN);
    // The second section keeps the chainage before (its station is no
    // number), has no left and no centre point, and is not marked.
    EXPECT_EQ(g.cell(kColLt, 2), QStringLiteral("1020.00"));
    EXPECT_FALSE(d->ListTDTN[2].CheckTN);
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_EQ(f.messages[0], QStringLiteral("  1. Trắc ngang tại lý trình STA, dòng 17, bên trái không có điểm nội suy"));
    EXPECT_TRUE(f.messages[1].endsWith(QStringLiteral(", không có điểm tim (điểm trắc dọc)")));
    EXPECT_EQ(f.lines.value(0), 16);

    // With thinning off the same listing keeps the point at 2 m, and the distances become 2, 5 - 2
    // = 3 and 12 - 5 = 7.
    DTSSDKValues().thin = false;
    auto all = NewDocumentLike(start);
    ASSERT_TRUE(LoadFileSoftDesk(*all, dir.filePath("sd.prn"), nullptr));
    const auto& t = all->ListTDTN[1].LIT;
    EXPECT_EQ((QStringList{t[1][1], t[2][1], t[3][1]}), (QStringList{"2.00", "3.00", "7.00"}));
    DTSSDKValues() = TDTSSDKValues{};
}

TEST(SoftDeskListing, ShortListingStillReadsItsAlignmentReport)
{
    QTemporaryDir dir;
    // The listing and the report share the base name x, and opening the .con has to deal with
    // both. This listing is too short to give a stake, which must not stop the report from filling
    // the curve grid.
    writeFile(dir.filePath("x.prn"), "Project\r\n1+000\r\nExisting\r\n0 10\r\n");
    writeFile(dir.filePath("x.con"), kReport);
    ConfirmDTSSDK(TDTSSDKValues{});
    auto current = std::make_unique<ProfileDocument>();
    const OpenPlan plan = PlanLoadFileByExt(dir.filePath("x.con"), ".CON");
    ReadFaults f;
    ASSERT_TRUE(RunOpenPlan(current, plan, &f));
    EXPECT_EQ(current->GridBYTC.cell(8, 1), QStringLiteral("D1"));
    EXPECT_TRUE(current->GridTracdoc.cell(kColTen, 1).isEmpty());
}

TEST(SoftDeskStationOffset, PointsBecomeStakes)
{
    QTemporaryDir dir;
    // The first line checks that commas and brackets around the columns are dropped, and that
    // 0+020.000 loses only its plus sign. The third has a station without a plus and makes no
    // stake.
    writeFile(dir.filePath("os.prn"), "Point Station Offset Elevation Description\r\n12, (0+020.000), -3.500, 101.234, EP\r\n"
                                      "13 0+040.000 2.0 100.5\r\n14 40.0 1 1\r\n");
    // With byOrder off the description names the stake. The second point has no description, so it
    // is named 2 in both passes.
    for (bool byOrder : {true, false}) {
        LuachonTDValues().byOrder = byOrder;
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ASSERT_TRUE(LoadFileSoftOS(*d, dir.filePath("os.prn"), nullptr));
        const auto& g = d->GridTracdoc;
        EXPECT_EQ((QStringList{g.cell(kColTen, 1), g.cell(kColLt, 1), g.cell(kColOff, 1), g.cell(kColH, 1)}),
                  (QStringList{byOrder ? "1" : "EP", "0020.000", "-3.500", "101.234"}));
        EXPECT_EQ(g.cell(kColTen, 2), QStringLiteral("2"));
        EXPECT_TRUE(g.cell(kColTen, 3).isEmpty());
        EXPECT_NEAR(d->ListTDTN[1].Off(), -3.5, 1e-12);
    }
    LuachonTDValues() = TLuachonTDValues{};
}

TEST(SoftDeskListings, EmptyLinesAfterTheirPointsMakeNoRows)
{
    // Both listings followed by 200,000 empty lines: the stakes read as
    // without them, and the grid never grows a row for each line.
    QTemporaryDir dir;
    const QByteArray empty = QByteArray("\r\n").repeated(200000);
    writeFile(dir.filePath("sd.prn"), "Project\r\n" + QByteArray("\r\n").repeated(16) +
                                          "1+020.00\r\nExisting ground\r\n-2.000 10.00\r\n0.000 10.00\r\n3.000 10.20\r\n" +
                                          empty);
    writeFile(dir.filePath("os.prn"), "Point Station Offset Elevation Description\r\n12, (0+020.000), -3.500, 101.234, EP\r\n" +
                                          empty);
    DTSSDKValues() = TDTSSDKValues{};
    for (bool station : {false, true}) {
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        auto& g = d->GridTracdoc;
        const int stakes = d->stakeCount();
        int most = 0;
        // The listener notes the highest row count seen at any change, because a grid that grew
        // and was cut back would look right at the end.
        g.setChangeListener([&](const platform::GridChange&) { most = std::max(most, g.rowCount()); });
        ASSERT_TRUE(station ? LoadFileSoftOS(*d, dir.filePath("os.prn"), nullptr)
                            : LoadFileSoftDesk(*d, dir.filePath("sd.prn"), nullptr));
        // The listener refers to a local that is destroyed before the document, so it is taken off
        // as soon as the reader returns.
        g.setChangeListener({});
        EXPECT_LE(most, std::max(stakes, 2)) << (station ? "station-offset" : "sections");
        EXPECT_EQ(g.rowCount(), d->stakeCount());
        EXPECT_EQ(g.cell(kColLt, 1), station ? QStringLiteral("0020.000") : QStringLiteral("1020.00"));
        EXPECT_TRUE(g.cell(kColLt, 2).isEmpty());
    }
}

TEST(SoftDeskExtended, WrittenCumulativeAndReadBack)
{
    QTemporaryDir dir;
    ProfileDocument d;
    typeStake(d, 1, "K 1", "0", "10");
    typeStake(d, 2, "", "20", "11");
    typeStake(d, 3, "K3", "40", "12");
    // The rows are typed as distances from the point before: 2, 3 and 7. The file must hold the
    // running sums 2, 5 and 12, negative on the left and listed from the outermost point inwards.
    typeRows(d, 1, true, false, {{"2", "10.1"}, {"3", "10.2"}, {"7", "10.3"}});
    typeRows(d, 1, false, false, {{"4", "9.9"}});
    // 0 means that section distances are steps from the point before. The reader sets 1, distances
    // from the centre, so the rows read back as 2, 5 and 12 and not as the 2, 3 and 7 typed.
    d.settings.sComboBox2 = 0;
    SaveToFileSDMR(d, dir.filePath("p_S.dpf"), dir.filePath("p_S.prn"));
    EXPECT_EQ(fileBytes(dir.filePath("p_S.prn")),
              QByteArray(" 0.00\r\nS EG\r\n-12.00         10.30\r\n-5.00         10.20\r\n-2.00         10.10\r\n0.00         10.00\r\n"
                         "4.00          9.90\r\nE\r\n"));
    ProfileDocument start;
    auto r = NewDocumentLike(start);
    // No answer is queued: the chainages rise, so the reader has nothing to ask.
    platform::ScriptedDialogs dialogs;
    ReadFaults f;
    ASSERT_TRUE(LoadFileSDMR(*r, dir.filePath("p_S.dpf"), dir.filePath("p_S.prn"), &f));
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(r->settings.sComboBox2, 1);
    const auto& g = r->GridTracdoc;
    // The unnamed stake is skipped; a name with a blank survives.
    EXPECT_EQ((QStringList{g.cell(kColTen, 1), g.cell(kColTen, 2)}), (QStringList{"K 1", "K3"}));
    const auto& s = r->ListTDTN[1];
    EXPECT_EQ((QStringList{s.LIT[1][1], s.LIT[2][1], s.LIT[3][1], s.LIP[1][1]}), (QStringList{"2", "5", "12", "4"}));
    EXPECT_TRUE(s.CheckTN);
}

TEST(SoftDeskExtended, OrderQuestionAndStationTolerance)
{
    QTemporaryDir dir;
    // C at 20 follows B at 40, which brings up the question about the order. A section belongs to
    // a stake when their chainages differ by 0.015 at most, so the file has one block just inside
    // that limit and one just outside it.
    writeFile(dir.filePath("o.dpf"), "0.00 10.00 A\r\n40.00 10.00 B\r\n20.00 10.00 C\r\n60.00 10.00 D\r\n");
    writeFile(dir.filePath("o.prn"), "20.015\r\nS EG\r\n-1.00 10.50\r\n0.00 10.00\r\nE\r\n"
                                     "40.016\r\nS EG\r\n-1.00 10.50\r\nE\r\n"
                                     "60.00\r\nS EG\r\n0.00 10.20 tim\r\nE\r\n");
    for (bool sort : {true, false}) {
        platform::ScriptedDialogs dialogs;
        dialogs.queue(sort ? platform::DialogAnswer::Yes : platform::DialogAnswer::No);
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        ReadFaults f;
        ASSERT_TRUE(LoadFileSDMR(*d, dir.filePath("o.dpf"), dir.filePath("o.prn"), &f));
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Dòng thứ: 3, Lý trình cọc: C, Lt=20 nhỏ hơn lý trình cọc trước: B, Lt=40")));
        const auto& g = d->GridTracdoc;
        QStringList names;
        for (int r = 1; r <= 4; ++r)
            names << g.cell(kColTen, r);
        if (sort) {
            EXPECT_EQ(names, (QStringList{"A", "C", "B", "D"}));
            EXPECT_TRUE(f.empty());
            // 20.015 matches C; 40.016 is too far from B; D's centre point
            // differs from the profile and becomes a left point at 0.
            EXPECT_TRUE(d->ListTDTN[2].CheckTN);
            EXPECT_FALSE(d->ListTDTN[3].CheckTN);
            EXPECT_EQ(d->ListTDTN[4].LIT[1].mid(1, 3), (QStringList{"0", "10.2", "tim"}));
        } else {
            EXPECT_EQ(names, (QStringList{"A", "B", "C", "D"}));
            // When the user declines sorting, the stakes stay in file order and the offending line
            // is reported instead. It counts from 0, so 2 is the third line, the one the question
            // calls 3.
            EXPECT_EQ(f.lines, QList<int>{2});
            EXPECT_EQ(f.IdEr, 73);
        }
    }
}

TEST(LtecPair, SortedStakesSearchForwardFromTheBlockUsedLast)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("l.dpf"), "0 10 A\r\n40 10 B\r\n20 10 C\r\n60.016 10 D\r\n");
    // The blocks lie in the order 0, 40, 20.015, 60, while the sorted stakes ask for 0, 20, 40,
    // 60.016. Finding the block for 20 passes over the one for 40, which is how B loses its
    // section.
    writeFile(dir.filePath("l.ltec"), "0\r\n-12 10.1\r\n-5 10.2 bờ\r\n-2 10.3\r\n0 10\r\n3 9.9\r\n8 9.8\r\n"
                                      "40\r\n-1 10.5\r\n"
                                      "20.015\r\n4 10.4\r\n1250.5 10\r\n"
                                      "60\r\n-1 10\r\n");
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::Yes);
    auto current = std::make_unique<ProfileDocument>();
    ReadFaults f;
    // Only an .ltec file lies beside the .dpf, and the caption of the question shows that the plan
    // chose the LTEC reader.
    ASSERT_TRUE(RunOpenPlan(current, PlanLoadFileByExt(dir.filePath("l.dpf"), ".DPF"), &f));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("ĐỌC SỐ LIỆU LTEC"));
    const ProfileDocument& d = *current;
    QStringList names;
    for (int r = 1; r <= 4; ++r)
        names << d.GridTracdoc.cell(kColTen, r);
    EXPECT_EQ(names, (QStringList{"A", "C", "B", "D"}));
    const auto& a = d.ListTDTN[1];
    EXPECT_EQ((QStringList{a.LIT[1][1], a.LIT[2][1], a.LIT[3][1], a.LIT[2][3], a.LIP[1][1], a.LIP[2][1]}),
              (QStringList{"2", "5", "12", "bờ", "3", "8"}));
    // C (20) takes the block at 20.015, with right points only; B's block
    // lies before it and is not found again; 60 is too far from 60.016.
    EXPECT_FALSE(d.ListTDTN[2].CheckTN);
    EXPECT_EQ(d.ListTDTN[2].LIP[1][1], QStringLiteral("4"));
    EXPECT_FALSE(d.ListTDTN[3].CheckTN);
    EXPECT_FALSE(d.ListTDTN[4].CheckTN);
    EXPECT_EQ(d.settings.sComboBox2, 1);
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_EQ(f.messages[0], QStringLiteral("* Dòng thứ 11, Khoảng cách bên trái > 0, S = 4"));
    EXPECT_EQ(f.messages[1], QStringLiteral("* Dòng thứ 12, khoảng cách quá lớn =1250.5; hoặc lý trình cọc nhập lớn hơn 1 cột"));
    EXPECT_EQ(f.IdEr, 73);
    EXPECT_EQ(f.fileName, dir.filePath("l.ltec"));
}

#include "profile/editor/option_values.h"

TEST(LtecPair, EmptyLinesAfterTheProfileMakeNoRows)
{
    // Both pair readers on a profile of two stakes followed by 200,000 empty
    // lines: the stakes and their sections read as without them, and the
    // grid never grows a row for each line.
    QTemporaryDir dir;
    writeFile(dir.filePath("l.dpf"), "0 10 A\r\n40 10 B\r\n" + QByteArray("\r\n").repeated(200000));
    writeFile(dir.filePath("l.ltec"), "0\r\n-2 10.3\r\n3 9.9\r\n40\r\n-1 10.5\r\n");
    // The same two sections as in the .ltec file, but framed by S EG and E lines, so both readers
    // can be held to the same expectations.
    writeFile(dir.filePath("l.prn"), "0\r\nS EG\r\n-2 10.3\r\n3 9.9\r\nE\r\n40\r\nS EG\r\n-1 10.5\r\nE\r\n");
    for (bool ltec : {true, false}) {
        ProfileDocument start;
        auto d = NewDocumentLike(start);
        auto& g = d->GridTracdoc;
        const int stakes = d->stakeCount();
        int most = 0;
        g.setChangeListener([&](const platform::GridChange&) { most = std::max(most, g.rowCount()); });
        ReadFaults f;
        ASSERT_TRUE(ltec ? LoadFileLTec(*d, dir.filePath("l.dpf"), dir.filePath("l.ltec"), &f)
                         : LoadFileSDMR(*d, dir.filePath("l.dpf"), dir.filePath("l.prn"), &f));
        g.setChangeListener({});
        EXPECT_LE(most, std::max(stakes, 3)) << ltec;
        // The grid keeps at least two rows, even where the document holds fewer stake records.
        EXPECT_EQ(g.rowCount(), std::max(2, d->stakeCount()));
        EXPECT_EQ(g.cell(kColTen, 2), QStringLiteral("B"));
        EXPECT_TRUE(g.cell(kColTen, 3).isEmpty());
        EXPECT_EQ(d->ListTDTN[1].LIT[1][1], QStringLiteral("2"));
        EXPECT_EQ(d->ListTDTN[2].LIT[1][1], QStringLiteral("1"));
    }
}

TEST(ConversionValuesDialog, TextsStoredOnOk)
{
    struct Case {
        const char *edit1, *edit2, *edit3;
        double thinHeight;   // previous value 0.7
        int firstVertex;     // the counter starts at firstVertex - 1
        double thinDistance; // previous value 8
        bool error;
    };
    const Case cases[] = {
        {"0", "1", "0", 0.3, 1, 5, false},       // 0 becomes the default; vertex 1 is index 0
        {"abc", "5", "x", 0.7, 5, 8, false},     // no number keeps the previous value
        {"0.25", "", "2.5", 0.25, 1, 2.5, false}, // empty: index 0
        {"0.5", "0", "4", 0.5, 1, 4, false},
        {"0.5", "2.5", "4", 0.5, 3, 4, true},    // no whole number: told, the rest before it stored
        {"0.5", "abc", "4", 0.5, 3, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit2);
        TDTSSDKValues v;
        // None of the previous values equals a default expected in the table, so a value that was
        // kept can be told from one that was replaced. The vertex number 3 shows up again only in
        // the two rows with an error.
        v.CcTiaSD = 0.7;
        v.KcTiaSD = 8;
        v.firstVertex = 3;
        // The first and last flags and the text 3 are the same in every case. They are checked in
        // the error cases too, since a bad vertex number must not keep the other inputs from being
        // stored.
        const QString error = ApplyDTSSDK({false, c.edit1, c.edit2, c.edit3, "3", true}, v);
        EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
        EXPECT_DOUBLE_EQ(v.CcTiaSD, c.thinHeight);
        EXPECT_DOUBLE_EQ(v.KcTiaSD, c.thinDistance);
        EXPECT_EQ(v.firstVertex, c.firstVertex);
        EXPECT_EQ(v.SoThapPhanSD, 3);
        EXPECT_FALSE(v.thin);
        EXPECT_TRUE(v.showCurves);
    }
}
