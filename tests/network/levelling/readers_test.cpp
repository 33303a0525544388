// The readers of the levelling page's grids: units, the faults they mark and
// the message that names the faulty table, the candidate names, the single
// line's observations and routes, and the design by heights.
#include "network/levelling/levelling_readers.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <gtest/gtest.h>

using namespace levelling;
using levelling::testing::LevellingGrids;
using levelling::testing::ScriptedLevellingHost;
using platform::DialogAnswer;

namespace {

// `run` works on the very `data`, `state` and host declared before it, so a test changes the
// settings through `scripted`, reads, and then looks at the results in `data` and `state`. The
// order of the members matters, as they are built from top to bottom.
struct ReaderFixture : ::testing::Test {
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};
    LevellingGrids grids;

    // The run gets pointers to the grids. Tests therefore change the contents and layout of
    // `grids` in place and never put another set of grids in their stead.
    ReaderFixture() { run.setGrids(&grids.fixedHeights, &grids.differences, &grids.routes); }

    // Reads the grids as the run does; the failure's text, or empty.
    QString read()
    {
        // The failure is turned into its text, so one comparison covers both outcomes: an empty
        // string means that the reading went through.
        return levelling::testing::FailureText(
            [&] { Docsolieu(run, grids.fixedHeights, grids.differences, grids.routes); });
    }
    QStringList candidates() const
    {
        // Names are stored from index 1, and the count comes from `CandidateCount`, not from the
        // length of the array.
        QStringList c;
        for (int k = 1; k <= state.CandidateCount; ++k)
            c << state.CandidateName[k];
        return c;
    }
    QStringList observations() const
    {
        // Writes each observation as "from>to", which lets a test compare order and direction in a
        // single list.
        QStringList o;
        for (int i = 1; i <= data.ObservationCount; ++i)
            o << data.DistanceFromName[i] + QStringLiteral(">") + data.DistanceToName[i];
        return o;
    }
};

TEST_F(ReaderFixture, FixedHeightsAndDifferencesInTheUnitOfTheMethod)
{
    // The method sets the stored unit, the page's boxes the unit of the input. The constrained
    // method stores metres, the free method millimetres: 12.5 typed in millimetres becomes 0.0125,
    // and 10.000 typed in metres becomes 10000. The two boxes have the same value within each case
    // here.
    struct Case {
        QString height, difference;
        bool heightsInMm, differencesInMm;
        LevellingMethod method;
        double storedHeight, storedDifference;
    };
    const Case cases[] = {
        {"10.000", "0.125", false, false, LevellingMethod::Constrained, 10.0, 0.125},
        {"10.000", "0.125", false, false, LevellingMethod::Free, 10000.0, 125.0},
        {"12.5", "125", true, true, LevellingMethod::Constrained, 0.0125, 0.125},
        {"12500", "125", true, true, LevellingMethod::Free, 12500.0, 125.0},
    };
    for (const Case& c : cases) {
        scripted.config.adjustmentMethod = c.method;
        // The design method box does not count in adjustment mode.
        scripted.config.designMethod = LevellingMethod::Free;
        scripted.config.fixedHeightsInMm = c.heightsInMm;
        scripted.config.differencesInMm = c.differencesInMm;
        grids.setFixed({{"A", c.height}});
        grids.setDifferences({{"A", "P1", c.difference, "1.2"}});
        ASSERT_EQ(read(), QString()) << c.height.toStdString();
        EXPECT_DOUBLE_EQ(data.FixedH[1], c.storedHeight);
        EXPECT_DOUBLE_EQ(data.HeightDifference[1], c.storedDifference);
        EXPECT_DOUBLE_EQ(data.DistanceValue[1], 1.2); // kilometres until the closure check
    }
}

TEST_F(ReaderFixture, AFaultyCellIsMarkedAndTheTableNamed)
{
    // Row 1 has a decimal comma, row 2 is sound and row 3 has a height but no name. Both faults
    // must be marked in one reading, so the reader may not stop at the first.
    grids.setFixed({{"A", "12,5"}, {"B", "20.0"}, {"", "3"}});
    EXPECT_EQ(read(), QStringLiteral("Bảng độ cao gốc có lỗi, xem phần thông báo lỗi"));
    const auto& g = grids.fixedHeights;
    EXPECT_EQ(g.cellColor(2, 1), platform::kGridRed);
    EXPECT_EQ(g.comment(2, 1), QStringLiteral("Độ cao điểm gốc không đúng số thực"));
    // The fault shows in three places: the cell's colour, its comment and the note in column 4,
    // whose header changes to the error title.
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("Ô màu đỏ, độ cao điểm gốc không đúng số thực"));
    EXPECT_EQ(g.comment(1, 3), QStringLiteral("Chưa nhập tên điểm"));
    EXPECT_EQ(g.cell(4, 0), QStringLiteral("Báo lỗi"));
    EXPECT_EQ(scripted.errorColumns, std::vector<LevellingGrid>{LevellingGrid::FixedHeights});
    // Two faulty rows still lead to a single stop, made after the table has been gone through.
    EXPECT_EQ(scripted.stops, 1);
    // The grid's own calls take column before row, but this record holds row before column: 3, 1
    // is the missing name in row 3, the last fault marked.
    EXPECT_EQ(scripted.marks.back(), (levelling::testing::MarkedCell{LevellingGrid::FixedHeights, 3, 1}));

    // The next reading starts from a clean grid.
    grids.setFixed({{"A", "12.5"}, {"B", "20.0"}});
    // Empties row 3 apart from its number, so that the nameless height of the first table takes no
    // part in the second reading.
    grids.fixedHeights.setRowCells(3, {"3", "", "", "", ""});
    // Needed now because a sound table of fixed heights lets the reading go on to the differences.
    grids.setDifferences({{"A", "B", "7.5", "1"}});
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(grids.fixedHeights.cellColor(2, 1), platform::kGridWindow);
    EXPECT_EQ(grids.fixedHeights.cell(4, 1), QString());
    EXPECT_EQ(grids.fixedHeights.cell(4, 0), QStringLiteral("Ghi chú"));
}

TEST_F(ReaderFixture, DifferenceRowsAndTheirFaults)
{
    grids.setFixed({{"A", "10"}});
    // Each row holds one fault. `column` is the cell that must carry the comment; the longer note,
    // which repeats the column number, goes into column 5.
    struct Case {
        QStringList row;
        int column;
        QString comment, note;
    };
    const Case cases[] = {
        {{"A", "", "0.5", "1.2"}, 2, "Tên điểm cuối, chưa nhập", "Cột 2, Tên điểm cuối, chưa nhập"},
        {{"A", "B", "", "1.2"}, 3, "Chưa nhập chênh cao", "Cột 3, Chưa nhập chênh cao"},
        {{"A", "B", "0,5", "1.2"}, 3, "Chênh cao không đúng số thực", "Cột 3, Chênh cao không đúng số thực"},
        {{"A", "B", "0.5", ""}, 4, "Chưa nhập chiều dài", "Cột 4, Chưa nhập chiều dài"},
        {{"A", "B", "0.5", "1.2km"}, 4, "Chiều dài không đúng số thực", "Cột 4, Chiều dài không đúng số thực"},
        {{"A", "B", "0.5", "0"}, 4, "Chiều dài phải lớn hơn 0", "Cột 4, Chiều dài phải lớn hơn 0"},
    };
    for (const Case& c : cases) {
        grids.setDifferences({c.row});
        EXPECT_EQ(read(), QStringLiteral("Bảng trị đo chênh cao có lỗi, xem phần thông báo lỗi"))
            << c.comment.toStdString();
        EXPECT_EQ(grids.differences.comment(c.column, 1), c.comment);
        EXPECT_EQ(grids.differences.cell(5, 1), c.note);
    }
    // A faulty row still counts as an observation and has its start point read.
    grids.setDifferences({{"A", "", "0.5", "1.2"}});
    // The failure is expected and its text was checked above, so the result is dropped and only
    // the stored data matter.
    read();
    EXPECT_EQ(data.ObservationCount, 1);
    EXPECT_EQ(data.DistanceFromName[1], QStringLiteral("A"));

    // A start point alone is skipped without a word; set-ups must be whole.
    scripted.config.weighting = Weighting::BySetups;
    // Row 1 has only a start point and must leave no note. The failure comes from row 2, where
    // 12.5 would be a valid length but is no whole number of set-ups.
    grids.setDifferences({{"a", "", "", ""}, {"A", "B", "0.5", "12.5"}});
    EXPECT_NE(read(), QString());
    EXPECT_EQ(grids.differences.comment(4, 2), QStringLiteral("Trạm đo không đúng số nguyên"));
    EXPECT_EQ(grids.differences.cell(5, 1), QString());
}

TEST_F(ReaderFixture, CandidatesInReadingOrder)
{
    grids.setFixed({{"A", "10"}});
    // The second row spells its start point in small letters. It must be taken for the B of the
    // first row, and the fixed point A must not become a candidate.
    grids.setDifferences({{"A", "B", "1", "1"}, {"b", "C", "1", "1"}, {"C", "A", "-2", "1"}});
    ASSERT_EQ(read(), QString());
    EXPECT_EQ(candidates(), (QStringList{"B", "C"}));
    grids.setDifferences({{"A", "B", "1", "1"}, {"C", "B", "1", "1"}});
    ASSERT_EQ(read(), QString());
    // The list may hold a name twice: B ends both rows and stands there two times, ahead of C. The
    // number of candidates is therefore not the number of new points.
    EXPECT_EQ(candidates(), (QStringList{"B", "B", "C"}));
}

TEST_F(ReaderFixture, ASingleLineThroughThreeFixedPoints)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "10"}, {"B", "12"}, {"C", "15"}});
    // In this layout a row holds difference, length and point, and its values belong to the leg
    // that leads to the next row's point. Five rows thus give four observations, and the zeros of
    // the last row are not used for a leg.
    grids.setDifferences(
        {{"1.0", "1", "A"}, {"1.0", "1", "P1"}, {"1.5", "1", "B"}, {"1.5", "1", "P2"}, {"0", "0", "C"}});
    ASSERT_EQ(read(), QString());
    EXPECT_EQ(observations(), (QStringList{"A>P1", "P1>B", "B>P2", "P2>C"}));
    // The fixed point B inside the line cuts it in two, so each pair of neighbouring fixed points
    // gets a route of its own without any row in the route grid.
    EXPECT_EQ(data.RouteCount, 2);
    EXPECT_EQ(data.RouteText[1], QStringLiteral("A P1 B"));
    EXPECT_EQ(data.RouteText[2], QStringLiteral("B P2 C"));
    EXPECT_EQ(candidates(), (QStringList{"P1", "P2"}));
}

TEST_F(ReaderFixture, ASingleLineMayCloseOnItsFirstPointOnly)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "10"}});
    // The line returns to its starting point A, which is allowed, and its differences add up to 1
    // + 1 - 2 = 0.
    grids.setDifferences({{"1", "1", "A"}, {"1", "1", "P1"}, {"-2", "1", "P2"}, {"0", "0", "A"}});
    ASSERT_EQ(read(), QString());
    // Here P1 stands in rows 2 and 3, inside the line. Each of the two rows gets a comment that
    // names the other, and the note goes into column 4, since this layout has one column fewer
    // than the general one.
    grids.setDifferences({{"1", "1", "A"}, {"1", "1", "P1"}, {"-2", "1", "P1"}, {"0", "0", "A"}});
    EXPECT_EQ(read(), QStringLiteral("Bảng trị đo chênh cao có lỗi, xem phần thông báo lỗi"));
    EXPECT_EQ(grids.differences.comment(3, 3), QStringLiteral("Trùng tên điểm dòng: 2"));
    EXPECT_EQ(grids.differences.comment(3, 2), QStringLiteral("Trùng tên điểm dòng: 3"));
    EXPECT_EQ(grids.differences.cell(4, 3), QStringLiteral(" Tên điểm dòng: 3 trùng tên điểm dòng 2"));
}

TEST_F(ReaderFixture, TheFreeMethodNeedsTheGeneralLayout)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    scripted.config.adjustmentMethod = LevellingMethod::Free;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "10"}, {"B", "12"}});
    // The data are sound, with 2 equal to 12 - 10, so the only reason left for the failure is the
    // free method together with the single-line layout.
    grids.setDifferences({{"2", "1", "A"}, {"0", "0", "B"}});
    EXPECT_EQ(read(), QStringLiteral("Bình sai tự do cần số liệu định dạng chung"));
}

TEST_F(ReaderFixture, ACriterionOfZeroIsAskedFor)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    grids.setLayout(LevellingLayout::SingleLine, false);
    grids.setFixed({{"A", "10"}, {"B", "12"}});
    grids.setDifferences({{"2", "1", "A"}, {"0", "0", "B"}});
    // A criterion of zero, with or without its unit, leads to a question whose proposed default
    // depends on the weighting: 5 mm by length, 30 mm by set-ups. An empty text leads to no
    // question, so the answer given in the last case is never used.
    struct Case {
        Weighting weighting;
        QString criterion;
        DialogAnswer answer;
        QString question, failure;
        double criterionAfter;
    };
    const Case cases[] = {
        {Weighting::ByLength, "0mm", DialogAnswer::Yes, "Đặt mặc định = 5mm: Ấn Yes; hay đặt lại: Ấn No", "", 5},
        {Weighting::BySetups, "0mm", DialogAnswer::Yes, "Đặt mặc định = 30mm: Ấn Yes; hay đặt lại: Ấn No", "", 30},
        {Weighting::ByLength, "0", DialogAnswer::No, "Đặt mặc định = 5mm: Ấn Yes; hay đặt lại: Ấn No",
         "Dừng và đặt lại chỉ tiêu sai số khép", 0},
        {Weighting::ByLength, "", DialogAnswer::No, "", "", 30},
    };
    for (const Case& c : cases) {
        // One scripted host serves all the cases. Its records must be emptied each time, or the
        // count of questions would include those of earlier cases.
        scripted.asked.clear();
        scripted.criterionTexts.clear();
        scripted.markedCriterion = 0;
        scripted.config.weighting = c.weighting;
        scripted.config.criterionText = c.criterion;
        scripted.answers = {c.answer};
        EXPECT_EQ(read(), c.failure);
        if (c.question.isEmpty()) {
            EXPECT_TRUE(scripted.asked.empty());
        } else {
            ASSERT_EQ(scripted.asked.size(), 1u);
            EXPECT_EQ(scripted.asked[0].text,
                      QStringLiteral("Chỉ tiêu sai số khép  = 0  \"") + c.question + QStringLiteral("\"?"));
            EXPECT_EQ(scripted.asked[0].caption, scripted.host.mainCaption);
        }
        // A refused default ends the reading with a failure, so the criterion is compared only for
        // readings that went through.
        if (c.failure.isEmpty()) {
            EXPECT_EQ(state.Criterion, c.criterionAfter);
        }
        if (c.answer == DialogAnswer::Yes) {
            // The accepted default must also go back to the page as text with its unit, not only
            // into the state.
            EXPECT_EQ(scripted.criterionTexts, QStringList{c.weighting == Weighting::ByLength ? "5mm" : "30mm"});
        }
        // The box is marked only when the question was really asked and answered with no. The last
        // case also has the answer no but no question, and expects no mark.
        EXPECT_EQ(scripted.markedCriterion, c.answer == DialogAnswer::No && !c.question.isEmpty() ? 1 : 0);
    }
}

TEST_F(ReaderFixture, TheShortLineTurnsMillimetreHeightsIntoMetres)
{
    scripted.config.layout = LevellingLayout::SingleLine;
    scripted.config.fixedHeightsInMm = true;
    grids.setLayout(LevellingLayout::SingleLine, false);
    // The start is typed as "a" here and "A" in the line. The name must be stored in capitals and
    // the heights divided by 1000: 12500 becomes 12.5 and 14500.5 becomes 14.5005.
    grids.setFixed({{"a", "12500"}, {"B", "14500.5"}});
    grids.setDifferences({{"1.0", "1.5", "A"}, {"1.0", "2.5", "P1"}, {"0", "7", "B"}});
    ASSERT_EQ(read(), QString());
    EXPECT_EQ(state.LineStartName, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(state.LineStartHeight, 12.5);
    EXPECT_DOUBLE_EQ(state.LineEndHeight, 14.5005);
    // The last row's weighting belongs to no leg.
    EXPECT_DOUBLE_EQ(data.LevellingTotalLength, 4.0);
}

TEST_F(ReaderFixture, ARouteOfTwoNamesIsStoredAndReported)
{
    grids.setFixed({{"A", "10"}, {"B", "12"}});
    grids.setDifferences({{"A", "B", "2", "1"}});
    grids.setRoutes({{"a", "b"}, {"A", "B", "A"}});
    // Taken before the reading. As columns count from 0, this number is also the index that the
    // added error column will have.
    const int columns = grids.routes.columnCount();
    EXPECT_EQ(read(), QStringLiteral("Bảng kiểm tra vòng khép có lỗi, xem phần thông báo lỗi"));
    // The faulty route is stored all the same, so the route numbers still agree with the rows of
    // the grid.
    EXPECT_EQ(data.RouteCount, 2);
    EXPECT_EQ(data.RouteText[1], QStringLiteral(" A B"));
    EXPECT_EQ(grids.routes.columnCount(), columns + 1);
    EXPECT_EQ(grids.routes.cell(columns, 0), QStringLiteral("Báo lỗi"));
    // The colour goes to column 3, the first cell where a name is missing, while the comment
    // stands on the route's first cell.
    EXPECT_EQ(grids.routes.cellColor(3, 1), platform::kGridRed);
    EXPECT_EQ(grids.routes.comment(1, 1), QStringLiteral("Vòng khép không đủ điểm, ít nhất 3 điểm"));
    EXPECT_EQ(grids.routes.cell(columns, 1),
              QStringLiteral(" Vòng khép dòng: 1 , không đủ điểm để tính khép (ít nhất 3 điểm)"));
    // The next reading drops the error column again.
    grids.setRoutes({{"A", "B", "A"}});
    // Clears the second route of the first table, leaving a single closed route that passes the
    // check.
    grids.routes.setRowCells(2, {});
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(grids.routes.columnCount(), columns);
}

TEST_F(ReaderFixture, TheDesignByHeightsHoldsTheTickedPoints)
{
    scripted.config.task = LevellingTask::Design;
    scripted.config.designBasis = DesignBasis::Heights;
    grids.setLayout(LevellingLayout::General, true);
    grids.setFixed({{"M1", "10"}, {"A", "12"}, {"M2", "11"}, {"B", "13"}});
    // Ticks the rows of A and B as fixed. M1 and M2 stay new although they have heights too, since
    // in this kind of design every point comes with one.
    grids.tick(2);
    grids.tick(4);
    grids.setDifferences({{"A", "M1", "1.2"}, {"M1", "M2", "0.8"}, {"M2", "B", "1"}});
    ASSERT_EQ(read(), QString());
    EXPECT_EQ(data.PointCount, 4);
    EXPECT_EQ(data.FixedCount, 2);
    EXPECT_EQ(data.NewCount, 2);
    // New points come first and ticked points after them, each group in the order of the grid. A
    // moves from row 2 to index 3, which is why its height 12 is looked up there.
    const NameList expected{QString(), "M1", "M2", "A", "B"};
    EXPECT_EQ(data.PointName, expected);
    EXPECT_DOUBLE_EQ(data.PointH[3], 12.0);
    // The design turns kilometres into metres while reading, 1.2 into 1200; an adjustment still
    // holds 1.2 at this stage.
    EXPECT_DOUBLE_EQ(data.DistanceValue[1], 1200.0);

    // A tick counts only under the exact header.
    grids.fixedHeights.setCell(3, 0, QStringLiteral("Điểm gốc?"));
    ASSERT_EQ(read(), QString());
    EXPECT_EQ(data.FixedCount, 0);
}

TEST_F(ReaderFixture, AnEmptySetupCellOfTheDesignIsReportedOnce)
{
    scripted.config.task = LevellingTask::Design;
    scripted.config.designBasis = DesignBasis::Heights;
    scripted.config.weighting = Weighting::BySetups;
    grids.setLayout(LevellingLayout::General, true, false);
    grids.setFixed({{"A", "10"}, {"B", "12"}});
    grids.tick(1);
    // The design table has no column for the difference, so the set-ups stand in column 3 and the
    // note in column 4.
    grids.setDifferences({{"A", "B", ""}});
    EXPECT_EQ(read(), QStringLiteral("Bảng trị đo có lỗi, xem phần thông báo lỗi"));
    EXPECT_EQ(grids.differences.comment(3, 1), QStringLiteral("Chưa nhập trạm đo"));
    // The whole text of the note is compared, so a second message added to the same cell would
    // show.
    EXPECT_EQ(grids.differences.cell(4, 1), QStringLiteral(" Cột 3,  chưa nhập số trạm đo"));
}

TEST_F(ReaderFixture, TwoFixedRowsOfOneNameAreAFault)
{
    // Rows 1 and 3 differ in the case of the name and in the height. They still count as one name,
    // and each of them gets a comment with the other's row number.
    grids.setFixed({{"A", "10"}, {"B", "12"}, {"a", "10.5"}});
    grids.setDifferences({{"A", "B", "2", "1"}});
    EXPECT_EQ(read(), QStringLiteral("Bảng độ cao gốc có lỗi, xem phần thông báo lỗi"));
    EXPECT_EQ(grids.fixedHeights.comment(1, 3), QStringLiteral("Trùng tên điểm dòng: 1"));
    EXPECT_EQ(grids.fixedHeights.comment(1, 1), QStringLiteral("Trùng tên điểm dòng: 3"));
}

TEST_F(ReaderFixture, TheSettingsOfTheRun)
{
    scripted.config.projectName = QStringLiteral("  LƯỚI CẦU RỒNG ");
    scripted.config.adjustmentMethod = LevellingMethod::Free;
    struct Case {
        QString limit, days;
        double limitRead;
        QString failure;
    };
    // Zero and an empty text both give the limit 1.0. A decimal comma is refused, the number of
    // days must be a whole number, and each failure quotes the text that was typed.
    const Case cases[] = {
        {"2.5", "7", 2.5, ""},
        {"0", "7", 1.0, ""},
        {"", "7", 1.0, ""},
        {"1,5", "7", 0, "Tiêu chuẩn độ ổn định CS không đúng số thực: [1,5]"},
        {"1.0", "bảy", 0, "T.gian tạo tệp chu kỳ mới (ngày) không đúng số nguyên: [bảy]"},
    };
    for (const Case& c : cases) {
        scripted.config.stabilityLimitText = c.limit;
        scripted.config.cycleFileDaysText = c.days;
        EXPECT_EQ(levelling::testing::FailureText([&] { SettingBsDC(run); }), c.failure);
        // After a failure the limit is not compared, so the zeros in the last two cases are never
        // looked at.
        if (c.failure.isEmpty()) {
            EXPECT_EQ(state.StabilityLimit, c.limitRead);
        }
    }
    // The blanks around the name are cut off, while those inside it stay.
    EXPECT_EQ(data.ProjectName, QStringLiteral("LƯỚI CẦU RỒNG"));
    EXPECT_EQ(data.ReportDate, QStringLiteral("05/09/2024"));
}

} // namespace
