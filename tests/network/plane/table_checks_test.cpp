// The table checks of a run: faults marked on their cells, the table's
// message, and what reaches the run's tables.
#include "network/plane/table_checks.h"

#include "tests/network/plane/plane_test_support.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

using namespace plane;
using plane_engine::run::PlaneNetworkTables;
using plane_testing::row;

namespace {

// Fills the grids of a PlaneDocument by hand, runs a check of TableChecks over them and looks at
// what comes out: the message of the failure thrown, the marks left in the grid and the rows
// passed on to PlaneNetworkTables. The checks write into the document they are given, adding
// colours, comments, a note column at the end or changed settings, so the tests read the marks
// back from doc after the call. Cases in a loop each start from a new document and new tables. The
// last test leaves the grids aside and turns the settings boxes into engine settings.
void known(PlaneDocument& doc)
{
    row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("2300000"), QStringLiteral("500000")});
    row(doc.Gridtoadogoc, 2, {QStringLiteral("B"), QStringLiteral("2300100"), QStringLiteral("500100")});
}

// Turns a thrown platform::Failure into its message and a normal return into an empty string, so
// good and faulty input can share one comparison. Other exceptions pass through and fail the test.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.message();
    }
    return QString();
}

TEST(TableChecks, DistanceLimitInAdjustMode)
{
    const struct {
        // The limit itself passes and a hundredth more does not. Zero is accepted, while a
        // negative value and a decimal comma are faults.
        const char* distance;
        bool fault;
    } cases[] = {{"100000", false}, {"100000.01", true}, {"0", false}, {"-1", true}, {"12,5", true}};
    for (const auto& c : cases) {
        PlaneDocument doc;
        known(doc);
        row(doc.Gridcanh, 1, {QStringLiteral("A"), QStringLiteral("P"), QLatin1String(c.distance)});
        TableChecks checks(doc, {});
        PlaneNetworkTables t;
        const QString m = failureOf([&] { checks.Kiemtracanh(t); });
        EXPECT_EQ(m, c.fault ? kDistanceTableFault : QString()) << c.distance;
        if (c.fault) {
            // The mark goes on the distance cell itself, and the note column is added after the
            // last one, which is why its index is taken from the column count after the check.
            EXPECT_EQ(doc.Gridcanh.cellColor(3, 1), platform::kGridRed);
            EXPECT_EQ(HeaderOf(doc.Gridcanh, doc.Gridcanh.columnCount() - 1), kFaultHeader);
        } else {
            ASSERT_EQ(t.distances.size(), 1u);
            EXPECT_EQ(t.distances[0].to, QStringLiteral("P"));
        }
    }
}

TEST(TableChecks, IncompleteDistanceRowsAreFaults)
{
    // Each of the three cells is left empty in turn; any one of them missing makes the row a fault
    // and keeps it out of the tables.
    for (const QStringList& cells : {QStringList{QString(), QStringLiteral("P"), QStringLiteral("100")},
                                     QStringList{QStringLiteral("A"), QString(), QStringLiteral("100")},
                                     QStringList{QStringLiteral("A"), QStringLiteral("P"), QString()}}) {
        PlaneDocument doc;
        row(doc.Gridcanh, 1, cells);
        TableChecks checks(doc, {});
        PlaneNetworkTables t;
        EXPECT_EQ(failureOf([&] { checks.Kiemtracanh(t); }), kDistanceTableFault) << cells.join(u'|').toStdString();
        EXPECT_TRUE(t.distances.empty());
    }
    // The design kind also reads the third column: 1o0, with a letter in place of the zero, must
    // be a fault there too.
    PlaneDocument design;
    design.TaoMoiKieu(0, 1, 0);
    design.settings.sButton27 = kDesignByAnglesAndSides;
    row(design.Gridcanh, 1, {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("1o0")});
    TableChecks checks(design, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtracanh(t); }), kDistanceTableFault);
}

TEST(TableChecks, AngleValues)
{
    // A packed angle is degrees times 10000 plus minutes times 100 plus seconds, so 1206100 is 120
    // degrees and 61 minutes. Sixty is still accepted for minutes and for seconds, anything above
    // it is not. A negative angle is taken from the full circle: 360 less 30 degrees gives 330,
    // packed as 3300000.
    const struct {
        const char* text;
        bool fault;
        double packed;
    } cases[] = {
        {"3600000", false, 3600000},   // 360° is 0°
        {"3610000", true, 0},          // 361°
        {"1206000", false, 1206000},   // 60 minutes pass
        {"1206100", true, 0},
        {"1203060", false, 1203060},
        {"1203060.5", true, 0},
        {"120 30 15", false, 1203015},
        {"120 30 1x5", false, 1203015}, // a stray letter in the seconds
        {"120 30", false, 1203000},     // two parts: no seconds
        {"-300000", false, 3300000},    // its complement, stored
    };
    for (const auto& c : cases) {
        PlaneDocument doc;
        row(doc.Gridgoc, 1, {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("C"), QLatin1String(c.text)});
        TableChecks checks(doc, {});
        PlaneNetworkTables t;
        const QString m = failureOf([&] { checks.Kiemtragoc(t); });
        EXPECT_EQ(m, c.fault ? kAngleTableFault : QString()) << c.text;
        if (!c.fault) {
            ASSERT_EQ(t.angles.size(), 1u) << c.text;
            // The value is passed on as packed, without being normalised: 3600000 stays as it is
            // and does not become 0.
            EXPECT_DOUBLE_EQ(t.angles[0].packed, c.packed) << c.text;
            // The name was typed as a small a; names reach the tables in capitals.
            EXPECT_EQ(t.angles[0].left, QStringLiteral("A"));
        }
    }
}

TEST(TableChecks, AngleSecondsWithoutDigitsMarkTheCell)
{
    PlaneDocument doc;
    // A stray letter among digits is dropped from the seconds, but here no digit is left to make a
    // number from.
    row(doc.Gridgoc, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("120 30 x")});
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtragoc(t); }), kAngleTableFault);
    EXPECT_EQ(doc.Gridgoc.comment(4, 1), QStringLiteral("Giá trị góc không đúng số thực"));
}

TEST(TableChecks, OneNameOnTwoKnownPointsGivesTwoFaults)
{
    PlaneDocument doc;
    row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    // Names are compared without regard to case, so a and A are one point.
    row(doc.Gridtoadogoc, 2, {QStringLiteral("a"), QStringLiteral("3"), QStringLiteral("4")});
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtratoadogoc(t); }), kFixedTableFault);
    // The pair counts once for each of its rows, and each row's note names the other row.
    EXPECT_EQ(checks.soloi, 2);
    // Taken after the check, because the check appends the note column; before it, this would be
    // the last data column.
    const int note = doc.Gridtoadogoc.columnCount() - 1;
    EXPECT_EQ(doc.Gridtoadogoc.cell(note, 1), QStringLiteral(" Cột 1, tên điểm gốc dòng : 1 trùng với tên điểm gốc dòng: 2"));
    EXPECT_EQ(doc.Gridtoadogoc.cell(note, 2), QStringLiteral(" Cột 1, tên điểm gốc dòng : 2 trùng với tên điểm gốc dòng: 1"));
    EXPECT_EQ(HeaderOf(doc.Gridtoadogoc, note), kFaultHeader);
}

TEST(TableChecks, KnownPointWithoutXIsMarkedAndLeftOut)
{
    PlaneDocument doc;
    row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QString(), QStringLiteral("2")});
    row(doc.Gridtoadogoc, 2, {QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("4")});
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtratoadogoc(t); }), kFixedTableFault);
    // The good row is in the tables although the check threw, so the failure is raised only after
    // the whole table has been gone through.
    EXPECT_EQ(t.fixedPoints.size(), 1u);
    EXPECT_EQ(doc.Gridtoadogoc.comment(2, 1), QStringLiteral("Chưa nhập tọa độ X điểm gốc"));
}

TEST(TableChecks, Routes)
{
    PlaneDocument doc;
    // Two points are too few to compute a closure from.
    row(doc.Gridvongkhep, 1, {QStringLiteral("A"), QStringLiteral("B")});
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtravongkhep(t); }), kRouteTableFault);
    const int note = doc.Gridvongkhep.columnCount() - 1;
    EXPECT_EQ(HeaderOf(doc.Gridvongkhep, note), kFaultHeader);
    EXPECT_EQ(doc.Gridvongkhep.cell(note, 1), QStringLiteral(" Dòng: 1 không đủ số điểm để tính khép"));
    // A second failing check leaves one note column.
    row(doc.Gridvongkhep, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    EXPECT_EQ(failureOf([&] { checks.Kiemtravongkhep(t); }), kRouteTableFault);
    EXPECT_EQ(doc.Gridvongkhep.columnCount(), note + 1);
    EXPECT_EQ(doc.Gridvongkhep.cell(note, 1), QStringLiteral(" Dòng: 1, cột 3 điểm trái và điểm phải trùng nhau"));
    // A good route reaches the tables, numbers first.
    row(doc.Gridvongkhep, 1, {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")});
    // The same document and the same checks object are used again, so faults of the earlier calls
    // must not carry over.
    EXPECT_EQ(failureOf([&] { checks.Kiemtravongkhep(t); }), QString());
    ASSERT_EQ(t.grids.routeRows.size(), 2u);
    // The route sits at index 1, as in the grid, and its names start at index 1 of the row, after
    // the number. The small a has become a capital.
    EXPECT_EQ(t.grids.routeRows[1].value(1), QStringLiteral("A"));
}

TEST(TableChecks, OneKnownPointAndOneAzimuthSwitchReductionsOff)
{
    PlaneDocument doc;
    // Starts at 0 so that the change to 2 can be seen.
    doc.settings.RadioGroup3 = 0;
    row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("2300000"), QStringLiteral("500000")});
    row(doc.Gridpv, 1, {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("450000")});
    platform::ScriptedDialogs dialogs;
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    // Called without failureOf: this input is valid, and a failure thrown here would end the test.
    checks.Docsolieu(t);
    // These are the values LocalCoordinatesCheck sets for a Y outside the projection. Here Y is
    // 500000, well inside, so the switch comes from having a single known point with an azimuth.
    EXPECT_EQ(doc.settings.RadioGroup3, 2);
    EXPECT_EQ(doc.settings.RadioGroup4, 3);
}

TEST(TableChecks, SingleTraverseZeros)
{
    PlaneDocument doc;
    doc.TaoMoiKieu(1, 0, 0);
    // In this kind one grid holds the angle, the distance and the point name in columns 1 to 3.
    // The zeros are placed so that the same value is a fault in the middle of the traverse and
    // allowed at its end.
    row(doc.Gridgoc, 1, {QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("A")});
    row(doc.Gridgoc, 2, {QStringLiteral("1800000"), QStringLiteral("0"), QStringLiteral("P1")});
    row(doc.Gridgoc, 3, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("B")});
    TableChecks checks(doc, {});
    PlaneNetworkTables t;
    EXPECT_EQ(failureOf([&] { checks.Kiemtragoccanh(t); }), kTraverseTableFault);
    EXPECT_EQ(doc.Gridgoc.cellColor(2, 2), platform::kGridRed);  // a zero distance before an angle
    EXPECT_NE(doc.Gridgoc.cellColor(2, 3), platform::kGridRed);  // the last one passes
    EXPECT_NE(doc.Gridgoc.cellColor(1, 3), platform::kGridRed);  // the last angle may be 0
}

TEST(TableChecks, SettingsBoxWithoutNumberNamesTheBox)
{
    PlaneSettings s;
    s.RadioGroup3 = 1;
    // With RadioGroup3 at 1 this box is read as a number, and the message has to name the box so
    // that the user can find it.
    s.Edit26 = QStringLiteral("abc");
    EXPECT_EQ(failureOf([&] { SettingBsMb(s, QStringLiteral("/tmp/a.mb")); }),
              QStringLiteral("Độ cao mặt quy chiếu (m) nhập không đúng số thực"));
    s.Edit26 = QStringLiteral("12.5");
    const plane_engine::PlaneEngineSettings e = SettingBsMb(s, QStringLiteral("/tmp/a.mb"));
    EXPECT_DOUBLE_EQ(e.reductionSurfaceHeight, 12.5);
    // The error file takes the network file's path with its extension replaced.
    EXPECT_EQ(e.fileNameErr, QStringLiteral("/tmp/a.err"));
}

} // namespace
