// The closure checks: misclosures and limits of the routes and of the single
// line, their paragraphs, the sections shared by failing routes, the
// questions, and the numbering they leave for the adjustment.
#include "network/levelling/levelling_closures.h"
#include "network/levelling/run/levelling_run.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <gtest/gtest.h>

using namespace levelling;
using levelling::testing::LevellingGrids;
using levelling::testing::ScriptedLevellingHost;
using platform::DialogAnswer;

namespace {

// The run member is built from data, state and the host, so it has to stay declared after them.
// One fixture serves several checks in a row, and the tests rely on each check replacing the
// closures of the one before.
struct ClosureFixture : ::testing::Test {
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};
    LevellingGrids grids;

    // The run ends after the closure checks, so the tests can look at the network in data as the
    // checks leave it.
    ClosureFixture() { scripted.config.checkOnlyRun = true; }

    QString check()
    {
        return levelling::testing::FailureText([&] {
            levelling::run::RunLevellingNetwork(run, {grids.fixedHeights, grids.differences, grids.routes});
        });
    }
    QString lines() const { return data.LevellingClosureLines.join(u'\n'); }
};

TEST_F(ClosureFixture, ALoopInMetresAndInMillimetres)
{
    grids.setFixed({{"A", "100"}});
    // The loop sums to 1.000 + 2.000 - 3.004 = -0.004 m. The limit grows with the root of the
    // length: 30 mm times √3 km is 51.96 mm, shown as 0.052 m or 52 mm.
    grids.setDifferences({{"A", "B", "1.000", "1"}, {"B", "C", "2.000", "1"}, {"C", "A", "-3.004", "1"}});
    grids.setRoutes({{"A", "B", "C", "A"}});
    struct Case {
        bool mm;
        int decimals;
        QString wh, limit;
    };
    for (const Case& c : {Case{false, 3, "-0.004 (m)", "0.052 (m)"}, Case{true, 0, "-4 (mm)", "52 (mm)"}}) {
        scripted.config.errorsInMm = c.mm;
        scripted.config.errorDecimals = c.decimals;
        ASSERT_EQ(check(), QString());
        ASSERT_EQ(state.results.closures.size(), 1u);
        // The stored misclosure is in the unit chosen for the errors, not in a fixed one, so the
        // expected number changes with the setting.
        EXPECT_NEAR(state.results.closures[0].misclosure, c.mm ? -4.0 : -0.004, 1e-9);
        EXPECT_FALSE(state.results.closures[0].failed);
        const QStringList expected = {
            QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf0 Tuyến: A → B → C → A\\par"),
            QStringLiteral("\\wpparflg96\\plain\\fs24 a. Số đoạn đo\\tab\\tab :  N\\tab\\tab = 3\\par"),
            QStringLiteral("\\wpparflg96\\plain\\fs24 b. Chiều dài đoạn tuyến\\tab :  [S]\\tab\\tab = 3.000 (Km)\\par"),
            QStringLiteral("\\wpparflg96\\plain\\fs24 c. Sai số khép độ cao\\tab :  Wh\\tab\\tab = ") + c.wh
                + QStringLiteral("\\par"),
            QStringLiteral("\\wpparflg96\\plain\\fs24 d. Sai số khép giới hạn\\tab :  Wh(gh)\\tab = ±") + c.limit
                + QStringLiteral("\\par")};
        EXPECT_EQ(data.LevellingClosureLines, expected);
    }
    // The check leaves the network numbered, with lengths in metres.
    EXPECT_EQ(data.NewCount, 2);
    EXPECT_DOUBLE_EQ(data.DistanceValue[1], 1000.0);
    EXPECT_DOUBLE_EQ(data.PointH[3], 100.0);
}

TEST_F(ClosureFixture, TheForwardObservationOfASectionMeasuredBothWays)
{
    grids.setFixed({{"A", "100"}, {"C", "103"}});
    grids.setDifferences({{"B", "A", "-1.000", "1"}, {"A", "B", "1.010", "1"}, {"B", "C", "2.000", "1"}});
    grids.setRoutes({{"A", "B", "C"}});
    scripted.config.errorDecimals = 0;
    for (bool forward : {true, false}) {
        scripted.config.preferForward = forward;
        ASSERT_EQ(check(), QString());
        // Preferring the forward row gives 1.010 + 2.000 - 3.000 = 10 mm. Otherwise the row B-A is
        // used with its sign turned round, 1.000 + 2.000 - 3.000 = 0. The two rows are not
        // averaged, which would give 5 mm.
        EXPECT_NEAR(state.results.closures[0].misclosure, forward ? 10.0 : 0.0, 1e-9) << forward;
    }
}

TEST_F(ClosureFixture, TwoFailingLoopsShareASection)
{
    grids.setFixed({{"A", "100"}});
    // Both loops miss by 100 mm: 1.0 + 2.1 - 3.0 and 2.1 + 1.0 - 3.0. With 0.3 km each the limit
    // is only about 16 mm, so both fail, and B-C is the one section they have in common. The
    // second loop needs no fixed point, because it returns to its own start.
    grids.setDifferences({{"A", "B", "1.000", "0.1"},
                          {"B", "C", "2.100", "0.1"},
                          {"C", "A", "-3.000", "0.1"},
                          {"C", "D", "1.000", "0.1"},
                          {"D", "B", "-3.000", "0.1"}});
    grids.setRoutes({{"A", "B", "C", "A"}, {"B", "C", "D", "B"}});
    scripted.config.errorDecimals = 1;
    ASSERT_EQ(check(), QString());
    ASSERT_EQ(state.results.closures.size(), 2u);
    EXPECT_TRUE(state.results.closures[0].failed);
    EXPECT_TRUE(state.results.closures[1].failed);
    const QStringList& l = data.LevellingClosureLines;
    const QString section = QStringLiteral("\\plain\\fs24\\cf1Đoạn: \\cf1 B → C\\cf1 , lần xuất hiện: 2\\par");
    ASSERT_EQ(l.count(section), 2);
    // Each after its own route's limit line, behind the rule and the heading.
    const qsizetype first = l.indexOf(section);
    EXPECT_TRUE(l[first - 3].contains(QStringLiteral("Wh(gh)")));
    EXPECT_EQ(l[first - 2],
              QStringLiteral("\\plain\\fs24\\cf1 ....................................................\\par"));
    EXPECT_EQ(l[first - 1], QStringLiteral("\\plain\\fs24\\cf1 KIỂM TRA CÁC ĐOẠN ĐO SAU:\\par"));
    EXPECT_TRUE(l[l.lastIndexOf(section) - 3].contains(QStringLiteral("Wh(gh)")));
    // Only the shared section is listed, once under each route. The others belong to a single
    // failing route and don't appear.
    EXPECT_EQ(l.filter(QStringLiteral("Đoạn: ")).size(), 2);
    // Several routes: numbered headers, the misclosure in red, a separator between.
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf0 1. Tuyến: A → B")));
    EXPECT_TRUE(lines().contains(QStringLiteral("Wh\\tab\\tab = \\cf1 100.0\\cf0  (mm)\\par")));
    // Two routes have one separator between them and none after the last.
    EXPECT_EQ(l.filter(QStringLiteral("\\fs16___")).size(), 1);
}

TEST_F(ClosureFixture, RouteHeadersByTheirKnownEnds)
{
    grids.setFixed({{"A", "100"}, {"B", "101"}});
    grids.setDifferences({{"A", "P", "0.5", "1"}, {"P", "B", "0.5", "1"}, {"P", "Q", "0.1", "1"}});
    struct Case {
        QStringList route;
        QString header;
    };
    const Case cases[] = {
        {{"A", "P", "B"}, "\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf0 Tuyến: A → P → B\\par"},
        {{"Q", "P", "B"},
         "\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf1 Tuyến:  (Lỗi -> không có điểm gốc đầu)Q → P → B\\par"},
        {{"A", "P", "Q"},
         "\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf1 Tuyến:  (Lỗi -> không có điểm gốc cuối)A → P → Q\\par"},
    };
    // An end without a known height marks the header in the error colour and says which end it is,
    // but the check itself goes on without a failure. The route Q-P-B also shows that a section
    // entered as P-Q can be walked the other way.
    for (const Case& c : cases) {
        grids.setRoutes({c.route});
        ASSERT_EQ(check(), QString());
        ASSERT_FALSE(data.LevellingClosureLines.isEmpty()) << c.header.toStdString();
        EXPECT_EQ(data.LevellingClosureLines[0], c.header);
    }
    scripted.config.language = ReportLanguage::English;
    grids.setRoutes({{"A", "P", "B"}});
    ASSERT_EQ(check(), QString());
    EXPECT_EQ(data.LevellingClosureLines[0],
              QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf0  Tranvese: A → P → B\\par"));
}

TEST_F(ClosureFixture, AMissingSection)
{
    grids.setFixed({{"A", "100"}, {"B", "101"}});
    grids.setDifferences(
        {{"A", "P", "0.5", "1"}, {"P", "B", "0.5", "1"}, {"A", "Q", "0.2", "1"}, {"Q", "B", "0.8", "1"}});
    // No row joins P and Q, so the first route breaks at its second section, while the second
    // route is complete.
    grids.setRoutes({{"A", "P", "Q", "B"}, {"A", "Q", "B"}});
    // No: the section is skipped; both routes are reported.
    scripted.answers = {DialogAnswer::No};
    ASSERT_EQ(check(), QString());
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(
        scripted.asked[0].text,
        QStringLiteral(" Vòng khép thứ 1, điểm đầu: P điểm cuối: Q không đúng đường dẫn (không có trị đo trong bảng "
                       "trị đo chênh cao) \" -> Ấn [Yes] dừng chạy; Ấn [No] bỏ qua đến điểm tiếp theo; Ấn [Cancel] bỏ "
                       "qua không tính khép\"?"));
    EXPECT_EQ(scripted.asked[0].buttons, platform::DialogButtons::YesNoCancel);
    // The cell is given as column, then row: P and Q stand in columns 2 and 3 of the first route.
    EXPECT_EQ(grids.routes.cellColor(2, 1), platform::kGridRed);
    EXPECT_EQ(grids.routes.cellColor(3, 1), platform::kGridRed);
    EXPECT_EQ(state.results.closures.size(), 2u);
    EXPECT_EQ(data.LevellingClosureLines.filter(QStringLiteral("Tuyến: ")).size(), 2);
    // Cancel: no closure of that route or of any after it; the check goes on.
    scripted.asked.clear();
    // The broken route comes first, so cancelling there also drops the sound second one. The
    // points P and Q are numbered all the same.
    scripted.answers = {DialogAnswer::Cancel};
    ASSERT_EQ(check(), QString());
    EXPECT_TRUE(data.LevellingClosureLines.isEmpty());
    EXPECT_EQ(data.NewCount, 2);
    // Yes ends the run.
    scripted.answers = {DialogAnswer::Yes};
    EXPECT_EQ(check(), QStringLiteral("Dừng chạy"));
    // The count covers all three checks of this test, so the answers No and Cancel have caused no
    // stop.
    EXPECT_EQ(scripted.stops, 1);
}

TEST_F(ClosureFixture, EveryCheckStartsAFreshListOfParagraphs)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "100"}, {"B", "103"}});
    // In this layout a row holds the difference, the length and the name of the point where the
    // section starts. The last row only names the end of the line, with zeros for its values.
    grids.setDifferences({{"1.000", "1", "A"}, {"2.010", "2", "P1"}, {"0", "0", "B"}});
    data.LevellingClosureLines = {QStringLiteral("\\par an old check")};
    ASSERT_EQ(check(), QString());
    // A header and four lines of figures, with the old paragraph gone. Appending to the list would
    // have left six.
    EXPECT_EQ(data.LevellingClosureLines.size(), 5);
    EXPECT_EQ(data.LevellingClosureLines[0],
              QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24 Tuyến: A → P1 → B\\par"));
    EXPECT_NEAR(state.results.closures[0].misclosure, 10.0, 1e-9);
    // The line numbered for the adjustment: P1, then the start and the end.
    EXPECT_EQ(data.PointName, (NameList{QString(), "P1", "A", "B"}));
    // Section 1 runs from A (2) to P1 (1), section 2 from P1 (1) to B (3). Entry 0 is a filler in
    // each of these lists.
    EXPECT_EQ(data.DistanceFrom, (IntList{0, 2, 1}));
    EXPECT_EQ(data.DistanceTo, (IntList{0, 1, 3}));
    // The height of the new point is carried along the line from its start: 100 + 1.000. Lengths
    // change from kilometres to metres.
    EXPECT_DOUBLE_EQ(data.PointH[1], 101.0);
    EXPECT_DOUBLE_EQ(data.DistanceValue[2], 2000.0);
}

TEST_F(ClosureFixture, ASingleLineEnteredFromItsEnd)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "100"}, {"B", "103"}});
    grids.setDifferences({{"-2.000", "1", "B"}, {"-1.000", "1", "P1"}, {"0", "0", "A"}});
    ASSERT_EQ(check(), QString());
    // The line falls 3 m from B to A, just as the given heights do. Start and end keep the order
    // of the line and not that of the fixed points grid, so B is numbered before A.
    EXPECT_NEAR(state.results.closures[0].misclosure, 0.0, 1e-9);
    EXPECT_EQ(data.PointName, (NameList{QString(), "P1", "B", "A"}));
    // A line that does not start at a fixed point carries no fixed height.
    grids.setDifferences({{"-2.000", "1", "X"}, {"-1.000", "1", "P1"}, {"0", "0", "A"}});
    EXPECT_EQ(check(), QStringLiteral("Tuyến đơn phải bắt đầu và kết thúc tại hai điểm gốc A và B (dòng 1)"));
    // Column 3 holds the names in this layout, so the mark falls on the wrong start point X.
    EXPECT_EQ(grids.differences.cellColor(3, 1), platform::kGridRed);
}

TEST_F(ClosureFixture, ASingleLineThroughThreeFixedPointsIsCheckedLegByLeg)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "100"}, {"B", "102"}, {"C", "105"}});
    grids.setDifferences(
        {{"1.0", "1", "A"}, {"1.002", "1", "P1"}, {"1.5", "1", "B"}, {"1.5", "1", "P2"}, {"0", "0", "C"}});
    ASSERT_EQ(check(), QString());
    ASSERT_EQ(state.results.closures.size(), 2u);
    // The fixed point B in the middle splits the line. The first leg gives 1.0 + 1.002 - 2 = 2 mm
    // and the second 1.5 + 1.5 - 3 = 0, so an error in one leg can't hide in the other.
    EXPECT_NEAR(state.results.closures[0].misclosure, 2.0, 1e-9);
    EXPECT_NEAR(state.results.closures[1].misclosure, 0.0, 1e-9);
    EXPECT_EQ(data.LevellingClosureLines[0],
              QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24\\cf0 1. Tuyến: A → P1 → B\\par"));
    EXPECT_EQ(data.NewCount, 2);
}

TEST_F(ClosureFixture, ALineClosedOnItsOnlyFixedPoint)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "100"}});
    grids.setDifferences({{"1.000", "1", "A"}, {"2.000", "1", "P1"}, {"-3.002", "1", "P2"}, {"0", "0", "A"}});
    ASSERT_EQ(check(), QString());
    EXPECT_TRUE(scripted.asked.empty());
    EXPECT_EQ(data.LevellingClosureLines[0],
              QStringLiteral("\\fi142\\sb60\\wpparflg96\\plain\\fs24 Tuyến: A → P1 → P2 → A\\par"));
    EXPECT_TRUE(data.LevellingClosureLines[1].endsWith(QStringLiteral("= 3\\par")));
    EXPECT_NEAR(state.results.closures[0].misclosure, -2.0, 1e-9);
    // The A in the last row is the same point as the A in the first and gets no number of its own.
    // The third section therefore ends at 3, after P1 and P2.
    EXPECT_EQ(data.PointCount, 3);
    EXPECT_EQ(data.DistanceTo[3], 3);
    // Another last name asks whether the data is a closed line.
    grids.setDifferences({{"1.000", "1", "A"}, {"2.000", "1", "P1"}, {"-3.002", "1", "P2"}, {"0", "0", "P3"}});
    scripted.answers = {DialogAnswer::Yes};
    EXPECT_EQ(check(), QStringLiteral("Dừng chạy"));
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].text,
              QStringLiteral("Dạng số liệu vòng tròn, tên điểm, dòng 1 và dòng 4 phải giống nhau \"Dừng chạy\"?"));
}

TEST_F(ClosureFixture, HangingObservations)
{
    scripted.config.checkInvalidObservations = true;
    grids.setFixed({{"A", "100"}});
    // A to B is measured both ways and ties B to the fixed point. X occurs in one row only, so
    // that row hangs. The last row names C twice and draws three questions: for the equal names,
    // for an invalid name and for hanging.
    grids.setDifferences(
        {{"A", "B", "1.0", "1"}, {"B", "A", "-1.0", "1"}, {"B", "X", "2.0", "1"}, {"C", "C", "0", "1"}});
    // The outcome is left aside on purpose, as only the questions and their order count. No answer
    // is scripted, and the run still goes on from one question to the next.
    check();
    EXPECT_EQ(
        scripted.questionTexts(),
        (QStringList{
            "Trị đo B - X dòng 3, treo. Muốn tính dạng treo bỏ kiểm tra chênh cao đo treo \"Dừng chạy\"?",
            "Tên điểm trước dòng 4, Trùng điểm sau \"Dừng chạy\"?",
            "Tên điểm trước dòng 4, không hợp lệ, muốn tính dạng treo bỏ kiểm tra chênh cao đo treo \"Dừng chạy\"?",
            "Trị đo C - C dòng 4, treo. Muốn tính dạng treo bỏ kiểm tra chênh cao đo treo \"Dừng chạy\"?"}));
}

TEST_F(ClosureFixture, ADesignComputesNoClosures)
{
    scripted.config.task = LevellingTask::Design;
    scripted.config.designBasis = DesignBasis::Differences;
    grids.setFixed({{"A", "100"}});
    // The two rows differ by 0.1 m, so the route would have a misclosure to report if this were an
    // adjustment. For a design only the numbering of the network remains, with B as its one new
    // point.
    grids.setDifferences({{"A", "B", "1.0", "1"}, {"B", "A", "-1.1", "1"}});
    grids.setRoutes({{"A", "B", "A"}});
    ASSERT_EQ(check(), QString());
    EXPECT_TRUE(data.LevellingClosureLines.isEmpty());
    EXPECT_EQ(data.NewCount, 1);
}

} // namespace
