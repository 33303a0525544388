// The single-traverse check, the general-layout check and indexing, and the
// derived levelling file.

#include "network/plane_engine/checks/data_checks.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace plane_engine::checks {
namespace {

using plane_engine::PlaneGrid;
using plane_engine::PlaneRun;
using plane_engine::PlaneRunStopped;
using plane_engine::SharedAdjustmentData;
using platform::DialogAnswer;

using Mark = plane_engine::testing::MarkedCell;
using RecordingHost = plane_engine::testing::ScriptedPlaneHost;

// The tests fill the observation tables by hand, run the checks against a scripted host, and
// compare the resulting arrays, questions and marked cells. The lists count from 1, with a
// placeholder in slot 0. For a single traverse, one call to CheckAngleDistanceTable numbers the
// points and builds the angles, distances and routes. In the general layout
// CheckHangingObservations must run first, because it builds the point table in which
// IndexObservations looks up the names. Both layouts can end by writing a levelling file beside
// the data file, and further tests call its writer and line builders directly.
class DataCheckTest : public ::testing::Test {
protected:
    // The run works on the fixture's own data, state and host, so a test can go on filling them
    // after construction and the checks see the changes.
    DataCheckTest() : run(data, state, host) {}

    // Replaces the whole fixed-point list, so a second call does not append. The coordinates stay
    // 0 because these tests compare names, numbers and heights, not positions.
    void fixedPoints(const QStringList& names)
    {
        data.FixedCount = int(names.size());
        data.FixedName = {QString()};
        data.FixedX = {0};
        data.FixedY = {0};
        data.FixedH = {0};
        double h = 10;
        for (const QString& n : names) {
            data.FixedName.push_back(n);
            data.FixedX.push_back(0);
            data.FixedY.push_back(0);
            data.FixedH.push_back(h);
            // The step gives each point its own height: four names get 10, 11.25, 12.5 and 13.75,
            // so a height written beside the wrong name shows up in the levelling file.
            h += 1.25;
        }
    }
    // Single-traverse rows: angle, distance, name (5 columns).
    void traverseRow(const QString& angle, const QString& distance, const QString& name)
    {
        if (grids.traverseRows.empty())
            grids.traverseRows.push_back({});
        // The row number is the list size before the push. With the blank row 0 in place, the
        // first call writes "1" and the stored row has that same index.
        grids.traverseRows.push_back({QString::number(grids.traverseRows.size()), angle, distance, name, QString()});
        // The count leaves out the blank row 0, so the last valid row index equals
        // TraverseRowCount.
        data.TraverseRowCount = int(grids.traverseRows.size()) - 1;
    }
    // Drops the placeholder in slot 0 so that expected lists hold real entries alone. The empty
    // case is handled apart because begin() + 1 is not valid on an empty vector.
    template <typename T>
    static std::vector<T> tail(const std::vector<T>& v)
    {
        return v.empty() ? std::vector<T>{} : std::vector<T>(v.begin() + 1, v.end());
    }

    // Members are constructed in the order of declaration, so data, state and host must stay above
    // run, whose constructor receives them.
    SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    RecordingHost host;
    PlaneRun run;
    PlaneCheckGrids grids;
    QTemporaryDir dir;
};

TEST_F(DataCheckTest, SingleTraverseExample)
{
    fixedPoints({"A", "B", "C", "D"});
    // The blanks and the lower case are deliberate: " b " must still match the fixed point B, and
    // "p2" below must come out as P2.
    traverseRow("1203040", "150.25", " b ");
    traverseRow("1800000", "200.5", "P1");
    traverseRow("1795959", "175.75", "p2");
    // The closing station has an angle but no side after it, which is why four rows give four
    // angles and three distances.
    traverseRow("2100000", "", "C");
    CheckAngleDistanceTable(run, grids);
    EXPECT_EQ(data.NewCount, 2);
    EXPECT_EQ(data.PointCount, 6);
    EXPECT_EQ(tail(data.PointName), (std::vector<QString>{"P1", "P2", "A", "B", "C", "D"}));
    EXPECT_EQ(data.AngleCount, 4);
    EXPECT_EQ(tail(data.AngleValue), (std::vector<double>{1203040, 1800000, 1795959, 2100000}));
    // New points are numbered first, then the fixed ones: P1 is 1, P2 is 2, and A to D are 3 to 6.
    // The first angle stands at B (4), sights P1 (1) on the right, and takes A (3) as its left
    // point from the fixed list, since A is in no traverse row. D (6) closes the last angle in the
    // same way.
    EXPECT_EQ(tail(data.AngleLeft), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(tail(data.AngleMiddle), (std::vector<int>{4, 1, 2, 5}));
    EXPECT_EQ(tail(data.AngleRight), (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(data.DistanceCount, 3);
    EXPECT_EQ(tail(data.DistanceFrom), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(tail(data.DistanceTo), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(tail(data.DistanceValue), (std::vector<double>{150.25, 200.5, 175.75}));
    EXPECT_EQ(data.RouteCount, 1);
    EXPECT_EQ(data.RouteText[1], "3 4 1 2 5 6");
    EXPECT_EQ(tail(data.OutputNames), (std::vector<QString>{"A", "B", "P1", "P2", "C", "D"}));
    EXPECT_EQ(data.OutputNameCount, 6);
    EXPECT_EQ(data.AzimuthCount, 0);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(DataCheckTest, SingleTraverseWithoutOpeningAndClosingAngles)
{
    fixedPoints({"B", "C"});
    // An empty angle here and "0" in the last row both mean that no angle was measured. Three rows
    // therefore leave one angle, at P1, and the route starts and ends on B and C without outer
    // orientation points.
    traverseRow("", "150", "B");
    traverseRow("1800000", "200", "P1");
    traverseRow("0", "", "C");
    CheckAngleDistanceTable(run, grids);
    EXPECT_EQ(data.AngleCount, 1);
    // With one new point, P1 is 1, B is 2 and C is 3, so the remaining angle reads 2, 1, 3.
    EXPECT_EQ(tail(data.AngleLeft), (std::vector<int>{2}));
    EXPECT_EQ(tail(data.AngleMiddle), (std::vector<int>{1}));
    EXPECT_EQ(tail(data.AngleRight), (std::vector<int>{3}));
    EXPECT_EQ(data.RouteText[1], "2 1 3");
    EXPECT_EQ(tail(data.OutputNames), (std::vector<QString>{"B", "P1", "C"}));
}

TEST_F(DataCheckTest, SingleTraverseThroughIntermediateFixedStations)
{
    fixedPoints({"A", "B", "C", "E", "F"});
    traverseRow("1000000", "100", "B");
    traverseRow("1800000", "100", "P1");
    // C is a fixed station in the middle of the table and cuts the traverse into two sections, B
    // to C and C to E.
    traverseRow("1800000", "100", "C");
    traverseRow("1800000", "100", "P2");
    traverseRow("1000000", "", "E");
    CheckAngleDistanceTable(run, grids);
    EXPECT_EQ(data.RouteCount, 3); // 2K - 1 with K = 2
    // P1 and P2 are 1 and 2, and A, B, C, E, F are 3 to 7. The first route is A B P1 C, the second
    // C P2 E F, and the last runs through the whole table.
    EXPECT_EQ(data.RouteText[1], "3 4 1 5");
    EXPECT_EQ(data.RouteText[2], "5 2 6 7");
    EXPECT_EQ(data.RouteText[3], "3 4 1 5 2 6 7");
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(DataCheckTest, SingleTraverseDuplicateNameAndOpenEnd)
{
    fixedPoints({"A", "B"});
    traverseRow("1000000", "100", "B");
    traverseRow("1800000", "100", "P1");
    // After trimming and ignoring case this is P1 again, which raises the first question. The last
    // row ends on P3, which is not a fixed point, and raises the second.
    traverseRow("1800000", "100", "p1 ");
    traverseRow("1800000", "", "P3");
    // No lets the run go on after each question, so the arrays it builds from the doubtful table
    // can be compared below.
    host.answers = {DialogAnswer::No, DialogAnswer::No};
    CheckAngleDistanceTable(run, grids);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, QStringLiteral("Tên điểm dòng: 3 trùng tên điểm dòng: 2 \"Dừng chạy\"?"));
    EXPECT_EQ(host.asked[1].text,
              QStringLiteral("Vòng khép không đúng, tên điểm [các điểm gốc] nhập ở bảng góc cạnh không khớp với tên "
                             "điểm gốc của bảng tọa độ gốc \"Dừng chạy\"?"));
    // A mark is grid, row, column. The question names the later row first, 3 against 2, while the
    // marked cell is the name in the earlier row 2.
    EXPECT_EQ(host.marks[0], (Mark{PlaneGrid::Angles, 2, 4}));
    EXPECT_EQ(host.marks[1], (Mark{PlaneGrid::Angles, 4, 3}));
    // The repeated new name is numbered twice (the name search starts at the
    // last new point used, so both pairs find its first number); the open
    // traverse has no route to close.
    EXPECT_EQ(data.NewCount, 3);
    // The three new entries push A and B to numbers 4 and 5, hence the first distance starts at 5.
    EXPECT_EQ(tail(data.PointName), (std::vector<QString>{"P1", "P1", "P3", "A", "B"}));
    EXPECT_EQ(tail(data.DistanceFrom), (std::vector<int>{5, 1, 1}));
    EXPECT_EQ(tail(data.DistanceTo), (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(data.RouteCount, 0);

    // Yes stops the run.
    SharedAdjustmentData data2;
    plane_engine::PlaneAdjustmentState state2;
    RecordingHost host2;
    PlaneRun run2(data2, state2, host2);
    data2.FixedCount = 2;
    data2.FixedName = {"", "A", "B"};
    data2.TraverseRowCount = data.TraverseRowCount;
    // One answer is enough, because Yes to the duplicate name must end the run before the second
    // question.
    host2.answers = {DialogAnswer::Yes};
    EXPECT_THROW(CheckAngleDistanceTable(run2, grids), PlaneRunStopped);
}

TEST_F(DataCheckTest, SlopeDistancesAndTheDerivedLevellingFile)
{
    fixedPoints({"A", "B", "C", "D"});
    host.config.fileName = dir.filePath("tuyen.mb");
    host.config.lengthDecimals = 3;
    grids.traverseColumns = 8;
    // Row 0 stays blank here too. The rows are pushed directly because these have eight cells,
    // where traverseRow makes five.
    grids.traverseRows = {{}};
    // The cells after the row number are angle, slope distance, vertical angle, instrument height,
    // target height and station name, with a last cell left empty.
    const auto row = [&](QString a, QString d, QString v, QString ih, QString th, QString name) {
        grids.traverseRows.push_back({QString(), a, d, v, ih, th, name, QString()});
    };
    row("1000000", "100.0", "900000", "1.5", "1.2", "B");
    row("1800000", "200.0", "850000", "1.4", "1.6", "P1");
    row("1000000", "", "", "", "", "C");
    data.TraverseRowCount = 3;
    // The text holds no number, and the header expected below carries 30, the value GetInFValue
    // also gives for a text without a number when 30 is its default.
    grids.levellingCriterionText = "cc";
    CheckAngleDistanceTable(run, grids);
    // The vertical angle is packed as degrees, minutes and seconds, so 850000 is 85°. It counts
    // from the zenith: the horizontal distance is the slope distance times the sine, and 90°
    // leaves 100.0 unchanged.
    const double v2 = 85.0 * M_PI / 180.0;
    EXPECT_NEAR(data.DistanceValue[1], 100.0, 1e-12);
    EXPECT_NEAR(data.DistanceValue[2], 200.0 * std::sin(v2), 1e-12);
    EXPECT_TRUE(data.HeightDifference.empty()); // freed by the writer
    // The fixed heights are gone from data after this check as well, so a step that needs them has
    // to read them earlier.
    EXPECT_TRUE(data.FixedH.empty());

    platform::DecodedText text;
    ASSERT_TRUE(platform::readTextFile(dir.filePath("tuyen.dc"), &text));
    // The legacy code page decodes tone marks as combining characters.
    text.text = text.text.normalized(QString::NormalizationForm_C);
    // The height difference is the slope distance times the cosine, plus instrument height, minus
    // target height. For the first side that is 0 + 1.5 - 1.2 = 0.3, for the second about 17.431 +
    // 1.4 - 1.6 = 17.231.
    const QString h1 = platform::formatFixed(100.0 * std::cos(M_PI / 2) + 0.3, 3, 8);
    const QString h2 = platform::formatFixed(200.0 * std::cos(v2) - 0.2, 3, 8);
    // Side lengths are written in kilometres: 100 m becomes 0.100, and the second side, 200 · sin
    // 85° = 199.239 m, becomes 0.199.
    const QString expected = QStringLiteral("LƯỚI KHỐNG CHẾ MẶT BẰNG\r\n3\t30\t1\r\nA\t10.000\r\nB\t11.250\r\nC\t12.500\r\n"
                                            "D\t13.750\r\n")
                             + h1 + "\t0.100\tB\r\n" + h2 + "\t" + platform::formatFixed(200.0 * std::sin(v2) / 1000, 3, 3)
                             + "\tP1\r\nC\r\n";
    EXPECT_EQ(text.text, expected);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(DataCheckTest, LevellingFileNeverReplacesAnotherDocumentUnasked)
{
    host.config.fileName = dir.filePath("luoi.mb");
    const QString path = dir.filePath("luoi.dc");
    // This stands for a levelling file that the user made under the very name the derived file
    // would take.
    ASSERT_TRUE(platform::writeTextFile(path, "my own levelling network\r\n", platform::TextEncoding::Utf8));
    host.answers = {DialogAnswer::No};
    // On No the writer returns false and leaves the file as it was. The question must name the
    // path, so the user can tell which file is at stake.
    EXPECT_FALSE(WriteLevellingFile(run, path, {"derived"}));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(host.asked[0].text.contains(path));
    platform::DecodedText text;
    ASSERT_TRUE(platform::readTextFile(path, &text));
    EXPECT_EQ(text.text, "my own levelling network\r\n");

    host.answers = {DialogAnswer::Yes};
    EXPECT_TRUE(WriteLevellingFile(run, path, {"derived"}));
    ASSERT_TRUE(platform::readTextFile(path, &text));
    EXPECT_EQ(text.text, "derived\r\n");
    // Writing the same contents again asks nothing.
    host.asked.clear();
    // No question is expected because the file already holds exactly these lines. The list of
    // questions was cleared first, since it still held those from the two earlier calls.
    EXPECT_TRUE(WriteLevellingFile(run, path, {"derived"}));
    EXPECT_TRUE(host.asked.empty());
}

TEST(LevellingFile, CriterionAndRoutes)
{
    EXPECT_EQ(GetInFValue("30mm", 30), 30);
    // A decimal comma is accepted like a point and the unit after the number is ignored. The
    // second argument comes back when the text has no number, as in the next case.
    EXPECT_EQ(GetInFValue("12,5 mm", 30), 12.5);
    EXPECT_EQ(GetInFValue("không", 30), 30);

    SharedAdjustmentData d;
    d.NewCount = 2;
    d.FixedCount = 4;
    d.PointCount = 6;
    d.PointName = {"", "P1", "P2", "A", "B", "C", "D"};
    // The outer fixed points A and D drop out, so the levelling route runs from B to C. The blank
    // that stood before B remains, while a route that already starts at B has none.
    EXPECT_EQ(LevellingRouteText(d, {"A", "B", "P1", "P2", "C", "D"}), " B P1 P2 C");
    EXPECT_EQ(LevellingRouteText(d, {"B", "P1", "P2", "C"}), "B P1 P2 C");

    d.FixedName = {"", "A", "B", "C", "D"};
    d.FixedH = {0, 1, 2, 3, 4};
    d.DistanceCount = 1;
    d.DistanceFromName = {"", "B"};
    d.DistanceToName = {"", "P1"};
    d.HeightDifference = {0, -1.23456};
    d.DistanceValue = {0, 345.678};
    d.RouteCount = 0;
    const QStringList noRoutes = NetworkLevellingLines(d, "T", "25mm", 0, {});
    // The header is fixed points, distances, criterion and new points: 4, 1, 25, 2. With 0
    // decimals the height 1 is padded to three characters, and 345.678 m, or 0.346 km, rounds to
    // 0. A route count of 0 adds no line at all.
    EXPECT_EQ(noRoutes, (QStringList{"T", "4\t1\t25\t2", "A\t  1", "B\t  2", "C\t  3", "D\t  4", "B\tP1\t -1\t  0"}));
    d.RouteCount = 1;
    const QStringList withRoutes = NetworkLevellingLines(d, "T", "25mm", 2, {"", " B P1 P2 C"});
    // The title, the header and four fixed points fill the first six lines, so index 6 is the
    // first observation. Two decimals now give -1.23 and 0.35, followed by the route count and the
    // route text.
    EXPECT_EQ(withRoutes.mid(6), (QStringList{"B\tP1\t-1.23\t0.35", "1", " B P1 P2 C"}));
}

// General layout --------------------------------------------------------------

class GeneralLayoutTest : public DataCheckTest {
protected:
    void angle(const QString& l, const QString& m, const QString& r, double value = 1000000, double own = 0)
    {
        // The five lists run in parallel, so the first call must give each of them its slot 0.
        // Otherwise names and values would be one place apart.
        if (data.AngleLeftName.empty()) {
            data.AngleLeftName = data.AngleMiddleName = data.AngleRightName = {QString()};
            data.AngleValue = data.AngleErrorOwn = {0};
        }
        data.AngleLeftName.push_back(l);
        data.AngleMiddleName.push_back(m);
        data.AngleRightName.push_back(r);
        data.AngleValue.push_back(value);
        data.AngleErrorOwn.push_back(own);
        ++data.AngleCount;
    }
    void distance(const QString& a, const QString& b, double value, double own = 0, double dh = 0)
    {
        if (data.DistanceFromName.empty()) {
            data.DistanceFromName = data.DistanceToName = {QString()};
            data.DistanceValue = data.DistanceErrorOwn = data.HeightDifference = {0};
            data.DistanceNewName = {QString()};
        }
        data.DistanceFromName.push_back(a);
        data.DistanceToName.push_back(b);
        data.DistanceValue.push_back(value);
        data.DistanceErrorOwn.push_back(own);
        data.HeightDifference.push_back(dh);
        ++data.DistanceCount;
        // Ends that are not fixed also go into DistanceNewName, with TraverseRowCount as its
        // length. Repeats are kept, so two sides from P1 list it twice. Call fixedPoints before
        // this, or fixed names would be taken for new ones.
        for (const QString& n : {a, b}) {
            bool fixed = false;
            for (int j = 1; j <= data.FixedCount; ++j)
                fixed |= data.FixedName[j] == n;
            if (!fixed) {
                data.DistanceNewName.push_back(n);
                ++data.TraverseRowCount;
            }
        }
    }
    void azimuth(const QString& a, const QString& b)
    {
        if (data.AzimuthFromName.empty()) {
            data.AzimuthFromName = data.AzimuthToName = {QString()};
            data.AzimuthValue = data.AzimuthErrorOwn = {0};
        }
        data.AzimuthFromName.push_back(a);
        data.AzimuthToName.push_back(b);
        // The value is packed like the angles, so 450000 is 45°.
        data.AzimuthValue.push_back(450000);
        data.AzimuthErrorOwn.push_back(0);
        ++data.AzimuthCount;
    }
};

TEST_F(GeneralLayoutTest, PointTableOrderAndIndices)
{
    fixedPoints({"A", "B"});
    angle("A", "P1", "P2");
    angle("P1", "P2", "B");
    distance("P3", "P1", 100);
    azimuth("P4", "A");
    azimuth("B", "P5");
    CheckHangingObservations(run);
    // New points enter in the order angle stations, distance ends, azimuth ends, and the fixed
    // points follow. P1 and P2 come from the angles, P3 from the distance, P4 and P5 from the
    // azimuths, which leaves A and B with 6 and 7.
    EXPECT_EQ(tail(data.PointName), (std::vector<QString>{"P1", "P2", "P3", "P4", "P5", "A", "B"}));
    EXPECT_EQ(data.NewCount, 5);
    // The list of distance ends is working data: once the point table is built it is emptied and
    // its count goes back to 0.
    EXPECT_TRUE(data.DistanceNewName.empty());
    EXPECT_EQ(data.TraverseRowCount, 0);
    IndexObservations(run, grids);
    EXPECT_EQ(tail(data.AngleLeft), (std::vector<int>{6, 1}));
    EXPECT_EQ(tail(data.AngleMiddle), (std::vector<int>{1, 2}));
    EXPECT_EQ(tail(data.AngleRight), (std::vector<int>{2, 7}));
    EXPECT_EQ(tail(data.DistanceFrom), (std::vector<int>{3}));
    EXPECT_EQ(tail(data.AzimuthFrom), (std::vector<int>{4, 7}));
    EXPECT_EQ(tail(data.AzimuthTo), (std::vector<int>{6, 5}));
    // Indexing replaces the names by numbers and empties the name lists, so a second indexing
    // would have nothing to look up.
    EXPECT_TRUE(data.AngleLeftName.empty());
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(GeneralLayoutTest, HangingChecks)
{
    // Without this setting the hanging questions are not asked, and the other general-layout tests
    // rely on that when they expect few or no questions.
    host.config.checkInvalidObservations = true;
    fixedPoints({"A", "B"});
    angle("A", "S", "B");
    angle("B", "S", "A");
    angle("A", "S", "Q");   // Q: one angle (as right point) and one distance: reported twice
    distance("S", "Q", 100);
    distance("S", "A", 50); // A occurs once more: fixed, never reported
    distance("S", "T", 70); // T: a distance end sighted as a left point, never a station
    angle("T", "S", "B");
    angle("T", "S", "A");
    CheckHangingObservations(run);
    const QStringList texts = host.questionTexts();
    // The hanging points are asked about first, angles before distances, and then the points that
    // were never a station. T has one side and two angles, so it draws no hanging question, only
    // one missing-station question for each angle that sights it.
    EXPECT_EQ(texts, (QStringList{
                         "Tên góc (điểm phải) dòng: 3, không hợp lệ hoặc treo \"Dừng chạy\"?",
                         "Tên cạnh (điểm sau) dòng: 1, không hợp lệ hoặc treo \"Dừng chạy\"?",
                         "Tên góc (điểm phải) dòng: 3, thiếu điểm đặt máy \"Q\" \"Dừng chạy\"?",
                         "Tên góc (điểm trái) dòng: 4, thiếu điểm đặt máy \"T\" \"Dừng chạy\"?",
                         "Tên góc (điểm trái) dòng: 5, thiếu điểm đặt máy \"T\" \"Dừng chạy\"?",
                     }));
    EXPECT_EQ(host.marks[0], (Mark{PlaneGrid::Angles, 3, 3}));
    EXPECT_EQ(host.marks[1], (Mark{PlaneGrid::Distances, 1, 2}));
    EXPECT_EQ(host.marks[3], (Mark{PlaneGrid::Angles, 4, 1}));

    // Yes stops the run.
    SharedAdjustmentData d2 = data;
    RecordingHost host2;
    host2.config.checkInvalidObservations = true;
    host2.answers = {DialogAnswer::Yes};
    plane_engine::PlaneAdjustmentState s2;
    PlaneRun run2(d2, s2, host2);
    // The run already refers to d2, so its lists can still be replaced here. The counts decide how
    // much is read: one angle, and no distances or azimuths left over from the copy.
    d2.AngleLeftName = {"", "A"};
    d2.AngleMiddleName = {"", "S"};
    d2.AngleRightName = {"", "Q"};
    d2.AngleCount = 1;
    d2.DistanceCount = 0;
    d2.AzimuthCount = 0;
    EXPECT_THROW(CheckHangingObservations(run2), PlaneRunStopped);
}

TEST_F(GeneralLayoutTest, LeftOutObservationsTakeTheirValuesWithThem)
{
    fixedPoints({"A", "B"});
    angle("A", "P1", "B", 1111111, 1.5);
    angle("A", "XX", "B", 2222222, 2.5); // XX is no station... it is: the station joins the table
    angle("A", "P1", "ZZ", 3333333, 3.5); // ZZ only as a right point: no number
    angle("B", "P1", "A", 4444444, 4.5);
    distance("P1", "A", 100.0, 0.01, 1.1);
    distance("P1", "NOPE", 200.0, 0.02, 2.2);
    distance("B", "P1", 300.0, 0.03, 3.3);
    CheckHangingObservations(run);
    // NOPE is a distance end, so it is in the table: take it out to test the question.
    data.PointName[3] = "NOPE-RENAMED";
    // No to these questions means go on without the observation, not keep it.
    host.answers = {DialogAnswer::No, DialogAnswer::No};
    IndexObservations(run, grids);
    EXPECT_EQ(host.questionTexts(), (QStringList{"Tên góc (điểm phải) dòng: 3, cột: 3 không hợp lệ \"Dừng kiểm tra điểm\"?",
                                                 "Tên cạnh (điểm sau) dòng: 2, cột: 2 không hợp lệ \"Dừng kiểm tra điểm\"?"}));
    EXPECT_EQ(host.marks[0], (Mark{PlaneGrid::Angles, 3, 3}));
    EXPECT_EQ(host.marks[1], (Mark{PlaneGrid::Distances, 2, 2}));
    EXPECT_EQ(data.AngleCount, 3);
    // The third angle must leave both its value and its own error behind. If one list were not
    // closed up, 4444444 would be paired with the error 3.5.
    EXPECT_EQ(tail(data.AngleValue), (std::vector<double>{1111111, 2222222, 4444444}));
    EXPECT_EQ(tail(data.AngleErrorOwn), (std::vector<double>{1.5, 2.5, 4.5}));
    EXPECT_EQ(tail(data.AngleMiddle), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(data.DistanceCount, 2);
    EXPECT_EQ(tail(data.DistanceValue), (std::vector<double>{100.0, 300.0}));
    EXPECT_EQ(tail(data.DistanceErrorOwn), (std::vector<double>{0.01, 0.03}));
    EXPECT_EQ(tail(data.HeightDifference), (std::vector<double>{1.1, 3.3}));
    // P1 is 1, XX is 2, the renamed entry is 3, A is 4 and B is 5. The remaining sides P1 to A and
    // B to P1 therefore read 1, 4 and 5, 1.
    EXPECT_EQ(tail(data.DistanceFrom), (std::vector<int>{1, 5}));
    EXPECT_EQ(tail(data.DistanceTo), (std::vector<int>{4, 1}));
}

TEST_F(GeneralLayoutTest, RoutesAndTheNetworkLevellingFile)
{
    fixedPoints({"A", "B", "C", "D"});
    host.config.fileName = dir.filePath("net.mb");
    host.config.lengthDecimals = 2;
    angle("A", "B", "P1");
    angle("B", "P1", "P2");
    angle("P1", "P2", "C");
    angle("P2", "C", "D");
    distance("B", "P1", 100.0, 0, 0.5);
    distance("P1", "P2", 120.0, 0, -0.25);
    distance("P2", "C", 130.0, 0, 1.0);
    CheckHangingObservations(run);
    data.RouteCount = 2;
    grids.distanceColumns = 9;
    // Row 0 is blank and the first cell of each row is the route number. The lower-case "a" must
    // match A, and NOWHERE is a name that no table knows.
    grids.routeRows = {{}, {"1", "a", "B", "P1", "P2", "C", "D"}, {"2", "B", "P1", "NOWHERE", "C"}};
    IndexObservations(run, grids);
    EXPECT_EQ(data.RouteText[1], " 3 4 1 2 5 6");
    // The unknown name is left out of the numbered route, B P1 C, but the levelling file below
    // keeps it as it was typed.
    EXPECT_EQ(data.RouteText[2], " 4 1 5");
    platform::DecodedText text;
    ASSERT_TRUE(platform::readTextFile(dir.filePath("net.dc"), &text));
    // The legacy code page decodes tone marks as combining characters.
    text.text = text.text.normalized(QString::NormalizationForm_C);
    const QStringList lines = text.text.split("\r\n");
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"LƯỚI KHỐNG CHẾ MẶT BẰNG", "4\t3\t30\t2"}));
    // Six lines come before the observations: title, header and four fixed points. The last, empty
    // entry comes from splitting after the final line end.
    EXPECT_EQ(lines.mid(6), (QStringList{"B\tP1\t0.50\t0.10", "P1\tP2\t-0.25\t0.12", "P2\tC\t1.00\t0.13", "2",
                                         " B P1 P2 C", "B P1 NOWHERE C", ""}));
}

} // namespace
} // namespace plane_engine::checks
