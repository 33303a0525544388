// The closure routes: their shaping, the traverse and loop closures with
// their checklist lines (the traverse recomputed with numpy), the lines on
// observations that failing routes share, and the questions of a walk.
#include "network/plane_engine/closure/closure_check.h"
#include "tests/network/plane_engine/closure/closure_test_network.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using plane_engine::testing::ClosureTestNetwork;
using Point = ClosureTestNetwork::Point;
using plane_engine::RelativeRounding;

// The rows carry the shaping rule. A leading point is dropped when the walk can start later, from
// B C in "A B C 1 2 D E" or from the first A in "X A 1 2 X A". The route ends with the fixed
// points that close it, so 5 E falls away in the second row. With no second fixed point it returns
// to its first point, as "A 1 2" does to A, and two points alone give no route.
TEST(ClosureRouteShaping, CutAtTheSecondFixedPointOrClosedOnTheFirst)
{
    // New points 1..10; A..E fixed (11..15); X is new (9).
    const std::map<QString, int> no = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"X", 9},
                                       {"A", 11}, {"B", 12}, {"C", 13}, {"D", 14}, {"E", 15}};
    // The offset is how many typed points were dropped at the front, so shaped point i stands in
    // typed column i + offset. In "A B C 1 2 D E" the kept B is shaped point 1 and typed column 2.
    struct Case {
        QString route, shaped;
        bool autoClosed;
        int offset;
    } cases[] = {
        {"A B 1 2 3 C D", "A B 1 2 3 C D", false, 0},
        {"A B 1 2 C D 5 E", "A B 1 2 C D", false, 0},
        {"A B C 1 2 D E", "B C 1 2 D E", false, 1},
        {"1 2 3 4", "1 2 3 4 1", true, 0},
        {"A 1 2 3 A 1", "A 1 2 3 A", false, 0},
        {"X A 1 2 X A", "A 1 2 X A", false, 1},
        {"A 1 2", "A 1 2 A", true, 0},
        {"1 2", "", false, 0},
    };
    for (const Case& c : cases) {
        // Slot 0 is a filler, because route positions count from 1.
        plane_engine::IntList r{0};
        for (const QString& n : c.route.split(u' '))
            r.push_back(no.at(n));
        // The 10 is the number of new points and is what tells the two kinds apart: a number above
        // it belongs to a fixed point.
        const auto s = plane_engine::closure::ShapeClosureRoute(r, 10);
        QStringList names;
        // Numbers go back to names by a search through the map. A result of length 0 leaves the
        // list empty, which joins to the empty text expected in the last row.
        for (int i = 1; i <= s.length(); ++i)
            for (const auto& [name, p] : no)
                if (p == s.points[i])
                    names << name;
        EXPECT_EQ(names.join(u' '), c.shaped) << c.route.toStdString();
        EXPECT_EQ(s.autoClosed, c.autoClosed) << c.route.toStdString();
        EXPECT_EQ(s.columnOffset, c.offset) << c.route.toStdString();
    }
}

// Two rules show in the rows. Halves go to the even neighbour: 1250 is 12.5 hundreds and becomes
// 1200, while 1350 is 13.5 hundreds and becomes 1400. A value smaller than its unit is rounded
// more finely: 57.4 by hundreds gives 60 rather than 100, and 9.6 by thousands gives 10 rather
// than 0.
TEST(ClosureRouteShaping, RelativeMisclosureRounding)
{
    struct Case {
        double T;
        RelativeRounding r;
        double rounded;
    } cases[] = {{123456.7, RelativeRounding::Hundreds, 123500}, {57.4, RelativeRounding::Hundreds, 60},
                 {9.6, RelativeRounding::Thousands, 10},        {1250, RelativeRounding::Hundreds, 1200},
                 {1350, RelativeRounding::Hundreds, 1400},      {12345, RelativeRounding::Thousands, 12000},
                 {15, RelativeRounding::Tens, 20},              {7.5, RelativeRounding::Units, 8}};
    // The expected values are whole numbers that a double holds exactly, so plain equality is
    // enough.
    for (const Case& c : cases)
        EXPECT_EQ(plane_engine::closure::RoundRelativeClosure(c.T, c.r), c.rounded) << c.T;
}

// Reads the number behind the first occurrence of the label. A missing label gives NaN, which
// fails EXPECT_NEAR, EXPECT_EQ and EXPECT_LT alike, so a line that was not printed cannot pass as
// zero.
double numberAfter(const QString& text, const QString& label)
{
    // The labels hold brackets, dots and RTF backslashes that would act as pattern syntax if they
    // were not escaped.
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?[0-9.]+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// A fixed pair at each end gives a starting direction A-B and a closing direction C-D, with three
// new points between them. The network numbers new points first, so 1, 2, 3 keep their numbers and
// A, B, C, D become 4 to 7.
std::vector<Point> traversePoints()
{
    return {{"A", 1000, 1000, true},  {"B", 1500, 1200, true},  {"1", 1700, 1650, false}, {"2", 1650, 2150, false},
            {"3", 1900, 2600, false}, {"C", 2300, 2900, true}, {"D", 2800, 2750, true}};
}

// Puts one known error in an angle and one in a side, then compares the printed misclosures with a
// separate calculation from the same observations.
TEST(TraverseClosures, BetweenFixedDirectionsAgreesWithNumpy)
{
    ClosureTestNetwork n(traversePoints());
    const QStringList route{"A", "B", "1", "2", "3", "C", "D"};
    // Angles are taken at the five inner points, B and C included, since those two tie the
    // traverse to the fixed directions. The one at point 2 is 10" too large, so Wa must come out
    // as 10.00".
    for (int i = 1; i + 1 < route.size(); ++i)
        n.observedAngle(route[i - 1], route[i], route[i + 1], route[i] == "2" ? 10.0 : 0.0);
    // Covers the four sides from B to C. A-B and C-D join fixed points and are not measured. The
    // second side, 1-2, is half a metre too long.
    for (int i = 1; i + 2 < route.size(); ++i)
        n.observedDistance(route[i], route[i + 1], i == 2 ? 0.5 : 0.0);
    n.route(route);
    // Four printed decimals are what make the 1e-4 comparisons with the reference possible.
    n.data.LengthDecimals = 4;
    n.close();
    const QString lines = n.checklist();
    EXPECT_TRUE(lines.contains(QStringLiteral("\\fi0\\wpparflg96\\plain\\fs24 4. Sai số khép phương vị: Wa = 10.00\""
                                              "\\tab\\cf0 W(g/h) =  44.72\"\\par")))
        << lines.toStdString();
    // numpy's traverse of the same observations.
    QString input = QStringLiteral("A 1000 1000\nB 1500 1200\nC 2300 2900\nD 2800 2750\nangles");
    // Seventeen significant digits carry a double through text without loss. The values go out in
    // the order they were observed, which is the order of the route.
    for (int k = 1; k <= n.data.AngleCount; ++k)
        input += u' ' + QString::number(n.data.AngleValue[k], 'g', 17);
    input += QStringLiteral("\nsides");
    for (int k = 1; k <= n.data.DistanceCount; ++k)
        input += u' ' + QString::number(n.data.DistanceValue[k], 'g', 17);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QString(BRELKO_SOURCE_DIR) +
                                                   QStringLiteral("/tests/network/plane_engine/closure/traverse_reference.py")});
    ASSERT_TRUE(py.waitForStarted());
    py.write(input.toUtf8());
    // Closing the channel gives the script its end of input. A script that reads to the end would
    // otherwise wait until the 20 second limit runs out.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(20000));
    const QStringList ref = QString::fromUtf8(py.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    // Stops here when the script failed, since the lines below index all five values. Its error
    // output goes into the message.
    ASSERT_EQ(ref.size(), 5) << py.readAllStandardError().toStdString();
    EXPECT_NEAR(ref[0].toDouble(), 10.0, 1e-6);
    const double fx = ref[1].toDouble(), fy = ref[2].toDouble(), fs = ref[3].toDouble(), S = ref[4].toDouble();
    EXPECT_NEAR(numberAfter(lines, "a. Fx(m)="), fx, 1e-4);
    EXPECT_NEAR(numberAfter(lines, "b. Fy(m)="), fy, 1e-4);
    EXPECT_NEAR(numberAfter(lines, "c. Fs(m)="), fs, 1e-4);
    EXPECT_NEAR(numberAfter(lines, "[S]="), S, 1e-4);
    // The reference ratio passes through the same rounding function, so this compares the printed
    // figure and leaves the rounding itself to RelativeMisclosureRounding. With about 2010 m of
    // sides and a misclosure near half a metre, T lies around 4000.
    const double T = plane_engine::closure::RoundRelativeClosure(S / fs, RelativeRounding::Hundreds);
    // The colour switch \cf1 is part of the label, so finding the number also proves that it is
    // red.
    EXPECT_EQ(numberAfter(lines, "Fs/[s]= 1/\\cf1 "), T) << lines.toStdString();
    // The relative misclosure fails its limit of 1/5000 here, and is red.
    EXPECT_LT(T, 5000);
    EXPECT_TRUE(lines.contains(QStringLiteral("Fs/[s]= 1/\\cf1 ") + QString::number(T) + QStringLiteral("\\cf0     Fs/[s](g/h)=1/5000")));
}

TEST(TraverseClosures, EveryTraverseShapeClosesAnExactNetwork)
{
    // Exact observations: every member closes to nothing.
    struct Case {
        // A route whose first and last names agree is a loop and must also print an angle
        // misclosure. For the open routes the angle line is left empty and is not tested.
        QStringList route;
        QString angleLine; // empty: none
    } cases[] = {
        {{"B", "A", "1", "2", "C"}, {}},                   // from the fixed direction B-A to C
        {{"A", "1", "2", "C", "D"}, {}},                   // from A to the fixed direction C-D
        {{"A", "1", "2", "3", "C"}, {}},                   // between A and C, no direction known
        {{"B", "A", "1", "2", "3", "B"}, "4. Sai số khép góc: Wg = 0.00\""}, // a loop through the fixed side B-A
        {{"A", "1", "2", "3", "A"}, "4. Sai số khép góc: Wg = 0.00\""},      // a loop at A
    };
    for (const Case& c : cases) {
        ClosureTestNetwork n(traversePoints());
        // This observes inner points only and skips sides between two fixed points, so B-A is
        // walked without a measured length.
        n.observeTraverse(c.route);
        // A loop needs one more angle, at the point where it starts and ends: 3-A-1 for the loop
        // at A, 3-B-A for the one through B-A. Without it the angle sum would lack a corner.
        if (c.route.first() == c.route.last())
            n.observedAngle(c.route[c.route.size() - 2], c.route[0], c.route[1]);
        n.route(c.route);
        n.data.LengthDecimals = 4;
        n.close();
        const QString lines = n.checklist();
        const QString name = c.route.join(u' ');
        EXPECT_TRUE(lines.contains(QStringLiteral("c. Fs(m)=  0.0000 (m)"))) << name.toStdString() << "\n"
                                                                            << lines.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Fs/[s]= 1/")));
        if (!c.angleLine.isEmpty()) {
            EXPECT_TRUE(lines.contains(c.angleLine)) << name.toStdString() << "\n" << lines.toStdString();
        }
        // "Không" begins the messages about observations that were not found, so its absence shows
        // that each route had what it needed.
        EXPECT_FALSE(lines.contains(QStringLiteral("Không"))) << name.toStdString() << "\n" << lines.toStdString();
    }
}

// A regular polygon of new points about (0, 0), observed exactly, as one
// auto-closed route.
std::unique_ptr<ClosureTestNetwork> polygon(int sides, double radius)
{
    std::vector<Point> points;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * i / sides;
        points.push_back({QStringLiteral("P%1").arg(i + 1), radius * std::cos(a), radius * std::sin(a), false});
    }
    // Held on the heap because the run inside the network refers to the network's own data, which
    // has to stay in place when the caller takes ownership.
    auto n = std::make_unique<ClosureTestNetwork>(points);
    QStringList names;
    for (const Point& p : points)
        names << p.name;
    // The repeated first name makes observeTraverse measure the closing side from the last point
    // back to the first.
    QStringList loop = names;
    loop << names.first();
    // The corner at the first point is not an inner point of that list, so its angle is added
    // separately.
    n->observedAngle(names.last(), names.first(), names[1]);
    n->observeTraverse(loop);
    // The route is typed without the repeated name, which leaves the closing to the shaping step
    // and brings out the auto-closed line.
    n->route(names);
    return n;
}

TEST(TraverseClosures, LoopsOfNewPoints)
{
    // A square closes exactly in the local plane: no T to show.
    auto squareNetwork = polygon(4, 70.710678118654755);
    ClosureTestNetwork& square = *squareNetwork;
    square.close();
    // The radius is 100/√2, which makes the sides 100 m. With no misclosure to divide by, the
    // ratio has no value to print and asterisks stand in its place.
    EXPECT_TRUE(square.checklist().contains(QStringLiteral("1/**********"))) << square.checklist().toStdString();
    EXPECT_TRUE(square.checklist().contains(QStringLiteral("Đường chuyền treo. Tự động khép vòng...\\par")));
    EXPECT_TRUE(square.checklist().contains(QStringLiteral("4. Sai số khép góc: Wg = 0.00\"")))
        << square.checklist().toStdString();
    // Sixteen sides and more are red; fifteen are not.
    for (int sides : {15, 16}) {
        auto network = polygon(sides, 300);
        ClosureTestNetwork& n = *network;
        n.close();
        // The two sizes sit on either side of the limit: 16 is wrapped in the red switch, 15 is
        // printed plain.
        const QString expected = sides == 16 ? QStringLiteral("N= \\cf1 16\\cf0 \\par") : QStringLiteral("N= 15\\par");
        EXPECT_TRUE(n.checklist().contains(expected)) << n.checklist().toStdString();
    }
    // The English auto-closed line is a whole paragraph.
    auto enNetwork = polygon(5, 100);
    ClosureTestNetwork& en = *enNetwork;
    // Set before close(), because the checklist lines are written in that call.
    en.host.config.language = platform::report::ReportLanguage::English;
    en.close();
    EXPECT_TRUE(en.checklist().contains(QStringLiteral("Unclosed travese. Automatic closing...\\par")));
    // P1 stands at both ends although the route was typed with five names: the line shows the
    // shaped route.
    EXPECT_TRUE(en.checklist().contains(QStringLiteral("Tranvese:  P1  P2  P3  P4  P5  P1\\par")));
}

TEST(TraverseClosures, FailingRoutesNameTheAnglesTheyShare)
{
    ClosureTestNetwork n(traversePoints());
    const QStringList forward{"A", "B", "1", "2", "3", "C", "D"};
    // The 60" at point 2 exceeds the 44.72" printed as the limit for these same five angles in the
    // first traverse test, so both routes fail.
    for (int i = 1; i + 1 < forward.size(); ++i)
        n.observedAngle(forward[i - 1], forward[i], forward[i + 1], forward[i] == "2" ? 60.0 : 0.0);
    for (int i = 1; i + 2 < forward.size(); ++i)
        n.observedDistance(forward[i], forward[i + 1]);
    n.route(forward);
    // The same observations walked backwards. Each angle is then read as its explement, so the
    // error changes sign and this route's Wa is -60".
    n.route({"D", "C", "3", "2", "1", "B", "A"});
    n.close();
    const QStringList& lines = n.data.ClosureChecklist;
    EXPECT_EQ(lines.filter(QStringLiteral("KIỂM TRA CÁC TRỊ ĐO SAU:")).size(), 2);
    // The search compares whole lines and returns -1 when there is none. Each route names the
    // shared angle in its own walking order, 1 2 3 and then 3 2 1, with a count of 2 for the two
    // routes.
    const int first = lines.indexOf(QStringLiteral("\\wpparflg96\\plain\\fs24\\cf1 Góc: \\cf1 1  2  3\\cf1 , lần xuất hiện: 2\\par"));
    const int second = lines.indexOf(QStringLiteral("\\wpparflg96\\plain\\fs24\\cf1 Góc: \\cf1 3  2  1\\cf1 , lần xuất hiện: 2\\par"));
    ASSERT_GE(first, 0) << n.checklist().toStdString();
    ASSERT_GT(second, first);
    // Each follows its own route's angle line.
    EXPECT_TRUE(lines.mid(0, first).join(u'\n').contains(QStringLiteral("Wa = \\cf1 60.00\"\\cf0 ")))
        << n.checklist().toStdString();
    // The slice between the two shared-angle lines has to hold the second route's own angle line.
    EXPECT_TRUE(lines.mid(first, second - first).join(u'\n').contains(QStringLiteral("Wa = \\cf1 -60.00\"\\cf0 ")));
}

TEST(TraverseClosures, ShortRoutesAndRoutesWithoutAnAngleToSpread)
{
    ClosureTestNetwork n(traversePoints());
    // This keeps the angle list from being empty while giving the first route nothing it can use.
    n.observedAngle("1", "2", "3"); // an angle elsewhere: the route's own are missing
    n.observedDistance("B", "1");
    n.observedDistance("1", "C");
    n.route({"A", "B", "1", "C", "D"});
    n.route({"1", "2"});
    n.close();
    const QString lines = n.checklist();
    // Spreading a misclosure over zero angles would divide by zero and print nan.
    EXPECT_FALSE(lines.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Không tìm thấy góc: A - B - 1\\par")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Không tìm thấy góc: B - 1 - C\\par")));
    // An angle misclosure needs the angles of the route, so with some missing the line is left out
    // altogether.
    EXPECT_FALSE(lines.contains(QStringLiteral("Wa =")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Tuyến thứ 2:  1  2\\par\n\\wpparid0\\plain\\fs24\\cf1 Tuyến có ít hơn 3 điểm")))
        << lines.toStdString();
}

// Route 1 places point 1 at its true place; route 2 reaches it from X over
// a side `error` metres too long.
std::unique_ptr<ClosureTestNetwork> duplicateNameNetwork(double error)
{
    // B, X, 1 and C lie on one straight line. A side that is too long therefore moves point 1
    // along that line by exactly the error, with no change of direction.
    auto network = std::make_unique<ClosureTestNetwork>(std::vector<Point>{{"A", 0, 0, true}, {"B", 1000, 0, true}, {"X", 1000, 500, false}, {"1", 1000, 1000, false},
                                                                            {"C", 1000, 2000, true}, {"D", 0, 2000, true}});
    ClosureTestNetwork& n = *network;
    // The angle at C and the side 1-C serve both routes, as both arrive at C from point 1.
    n.observeTraverse({"A", "B", "1", "C", "D"});
    n.observedAngle("A", "B", "X");
    n.observedAngle("B", "X", "1");
    n.observedAngle("X", "1", "C");
    n.observedDistance("B", "X");
    n.observedDistance("X", "1", error);
    // The order matters: the route walked first supplies the place that the second one is compared
    // with.
    n.route({"A", "B", "1", "C", "D"});
    n.route({"A", "B", "X", "1", "C", "D"});
    n.host.config.checkDuplicateNames = true;
    return network;
}

TEST(TraverseClosures, APointFarFromItsPlaceInAnEarlierRouteIsAsked)
{
    // The limit is tested from both sides: 100 m apart raises no question, 100.01 m does.
    auto nearNetwork = duplicateNameNetwork(100.0);
    nearNetwork->close();
    EXPECT_TRUE(nearNetwork->host.asked.empty());
    auto farNetwork = duplicateNameNetwork(100.01);
    ClosureTestNetwork& far = *farNetwork;
    far.close();
    // Point 1, and the fixed points C and D the walk goes on to from it.
    ASSERT_EQ(far.host.asked.size(), 3u);
    EXPECT_EQ(far.host.asked[0].caption, QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG"));
    // Columns are positions in the typed routes: point 1 is the fourth name of A B X 1 C D and the
    // third of A B 1 C D.
    EXPECT_EQ(far.host.asked[0].text,
              QStringLiteral(" Đang kiểm tra tuyến (dòng) thứ 2, cột thứ: 4, tên điểm: 1 có lẽ là điểm khác , nhưng "
                             "tên trùng nhau với điểm thuộc tuyến (dòng) thứ: 1, cột thứ: 3 \" Dừng tính toán \"?"));
}

} // namespace
