// The automatic closure routes of the levelling page: walks from fixed
// points, loops from junction points, the clean-up and the grid it writes.
#include "network/levelling/levelling_routes.h"

#include "tests/network/plane/plane_test_support.h"

#include "platform/core/errors.h"

#include <QSet>

using namespace levelling;
using plane_testing::row;

namespace {

// Reads the route grid back as one text per row, its names joined by blanks. Row 0 and column 0
// are left out, empty cells close up and rows without a name drop out, so the tests compare routes
// and not the places they stand in.
QStringList written(const LevellingDocument& doc)
{
    QStringList out;
    const platform::GridModel& g = doc.Gridvongkhep;
    for (int r = 1; r < g.rowCount(); ++r) {
        QStringList names;
        for (int c = 1; c < g.columnCount(); ++c)
            if (!g.cell(c, r).isEmpty())
                names << g.cell(c, r);
        if (!names.isEmpty())
            out << names.join(QLatin1Char(' '));
    }
    return out;
}

// Fills the grids of fixed points and observations from row 1 down. The values are the same in
// each row, so the sections differ by nothing but their names.
void network(LevellingDocument& doc, const QStringList& fixed, const std::vector<std::pair<const char*, const char*>>& obs)
{
    for (int k = 0; k < fixed.size(); ++k)
        row(doc.Gridcaodogoc, k + 1, {fixed[k], QStringLiteral("10")});
    int r = 0;
    for (const auto& [a, b] : obs)
        row(doc.Gridtridochenhcao, ++r, {QString::fromLatin1(a), QString::fromLatin1(b), QStringLiteral("0.1"), QStringLiteral("1")});
}

// A host that gives the same answer to each yes/no question. The answer is captured by value
// because the lambda outlives this call; tests that need `tell` or `stopRequested` set them on the
// returned copy.
RouteSearchHost quiet(bool answerYes = true)
{
    RouteSearchHost h;
    h.askYes = [answerYes](const QString&) { return answerYes; };
    return h;
}

TEST(LevellingRoutes, OutAndBackFromAFixedPointNeedsTheForwardRule)
{
    // A-B and B-A are one section measured both ways. With the box ticked this gives the route A B
    // A, without it no route at all; the grid counts as modified in both cases, even when nothing
    // was written.
    for (bool forward : {true, false}) {
        LevellingDocument doc;
        doc.settings.sCheckBox1 = forward;
        network(doc, {QStringLiteral("A")}, {{"A", "B"}, {"B", "A"}});
        Tutaotuyenkhep(doc, quiet());
        EXPECT_EQ(written(doc), forward ? QStringList{QStringLiteral("A B A")} : QStringList{}) << forward;
        EXPECT_TRUE(doc.Gridvongkhep.modified());
    }
}

TEST(LevellingRoutes, RoutesBetweenFixedPointsAndLoopsAreWrittenOnce)
{
    LevellingDocument doc;
    // A to C through P1, C back to A through P2, and a loop P1 Q R P1.
    network(doc, {QStringLiteral("A"), QStringLiteral("C")},
            {{"A", "P1"}, {"P1", "C"}, {"C", "P2"}, {"P2", "A"}, {"P1", "Q"}, {"Q", "R"}, {"R", "P1"}});
    Tutaotuyenkhep(doc, quiet());
    const QStringList routes = written(doc);
    // The three routes are looked for one by one, as this test fixes neither their order nor their
    // number.
    EXPECT_TRUE(routes.contains(QStringLiteral("A P1 C"))) << routes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(routes.contains(QStringLiteral("C P2 A")));
    EXPECT_TRUE(routes.contains(QStringLiteral("P1 Q R P1")));
    // Each set of points once, whatever the direction.
    QStringList canonical;
    // A route and its reverse get the same key, the smaller of the two texts: "A P1 C" and "C P1
    // A" both become "A P1 C". If removing duplicates shortens the list, some route was written in
    // both directions.
    for (const QString& r : routes) {
        QStringList n = r.split(QLatin1Char(' '));
        QStringList rev(n.rbegin(), n.rend());
        canonical << std::min(n.join(QLatin1Char(' ')), rev.join(QLatin1Char(' ')));
    }
    canonical.removeDuplicates();
    EXPECT_EQ(canonical.size(), routes.size());
}

// The routes are a basis of the network's conditions: as many as the
// redundant observations, each closed (loop) or between fixed points, none
// over a section twice, each with a section no earlier route has.
TEST(LevellingRoutes, OneIndependentRoutePerRedundantObservation)
{
    // The expected number is sections less the heights they must determine. The sample has 7 - 3 =
    // 4. In the second case 10 sections meet four new points, and the part X Y Z, having no fixed
    // point, determines only two heights relative to the third: 10 - 4 - 2 = 4. The grid of
    // squares has 12 - 8 = 4.
    struct Case {
        QStringList fixed;
        std::vector<std::pair<const char*, const char*>> obs;
        int routes;
    };
    const Case cases[] = {
        // The program's sample: 7 sections, 3 new points.
        {{"A", "B"}, {{"A", "P1"}, {"P1", "P2"}, {"P2", "B"}, {"B", "P3"}, {"P3", "A"}, {"P1", "P3"}, {"P3", "P2"}}, 4},
        // Three fixed points on one line, a loop hanging off it, a part with no fixed point.
        {{"A", "B", "C"}, {{"A", "P1"}, {"P1", "B"}, {"B", "P2"}, {"P2", "C"}, {"P1", "Q"}, {"Q", "R"}, {"R", "P1"},
                           {"X", "Y"}, {"Y", "Z"}, {"Z", "X"}}, 4},
        // A grid of four squares with one fixed corner.
        {{"M1"}, {{"M1", "M2"}, {"M2", "M3"}, {"M4", "M5"}, {"M5", "M6"}, {"M7", "M8"}, {"M8", "M9"},
                  {"M1", "M4"}, {"M4", "M7"}, {"M2", "M5"}, {"M5", "M8"}, {"M3", "M6"}, {"M6", "M9"}}, 4},
    };
    for (const Case& c : cases) {
        LevellingDocument doc;
        network(doc, c.fixed, c.obs);
        Tutaotuyenkhep(doc, quiet());
        const QStringList routes = written(doc);
        SCOPED_TRACE(routes.join(QLatin1Char('|')).toStdString());
        // A wrong count ends the test here; the trace set above shows the routes that were
        // written.
        ASSERT_EQ(routes.size(), c.routes);
        // The key ignores the direction of a section: A to B and B to A both give "A-B".
        const auto section = [](const QString& a, const QString& b) { return a < b ? a + "-" + b : b + "-" + a; };
        QSet<QString> observed, covered;
        for (const auto& [a, b] : c.obs)
            observed.insert(section(QString::fromLatin1(a), QString::fromLatin1(b)));
        for (const QString& r : routes) {
            const QStringList n = r.split(QLatin1Char(' '));
            EXPECT_TRUE(n.front() == n.back() || (c.fixed.contains(n.front()) && c.fixed.contains(n.back()))) << r.toStdString();
            QSet<QString> own;
            // Becomes true once the route uses a section that no earlier route covered. Routes
            // that each pass this test in turn cannot be combinations of the ones before them.
            bool fresh = false;
            for (int k = 0; k + 1 < n.size(); ++k) {
                const QString s = section(n[k], n[k + 1]);
                EXPECT_TRUE(observed.contains(s)) << s.toStdString();
                EXPECT_FALSE(own.contains(s)) << "section twice: " << r.toStdString();
                own.insert(s);
                fresh = fresh || !covered.contains(s);
            }
            EXPECT_TRUE(fresh) << "no section of its own: " << r.toStdString();
            // Joined only after the whole route is walked, so that `covered` speaks of earlier
            // routes while `fresh` is being worked out.
            covered.unite(own);
        }
    }
}

TEST(LevellingRoutes, APointThatOnlyEndsObservationsIsNoJunction)
{
    LevellingRouteInput in;
    // J ends three observations and starts one; K also ends three but starts none. Only J may come
    // back, so the number of observations at a point is not enough to make it a junction.
    in.observations = {{"A", "J"}, {"B", "J"}, {"C", "J"}, {"J", "D"}, {"D", "K"}, {"E", "K"}, {"F", "K"}};
    const std::vector<TDiemN> j = FindJunctions(in);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].Ten, QStringLiteral("J"));
    EXPECT_EQ(j[0].Ida, 1);
}

TEST(LevellingRoutes, SingleLineNeedsNoRoutes)
{
    LevellingDocument doc;
    // Turns the document into a single line. The search must then end with a message to the user
    // instead of an exception.
    doc.NewKind(0, 0, 1);
    QString told;
    RouteSearchHost h = quiet();
    h.tell = [&](const QString& t) { told = t; };
    Tutaotuyenkhep(doc, h);
    EXPECT_EQ(told, QStringLiteral("Tuyến đơn không cần tạo tuyến khép \"OK thoát\"?"));
}

TEST(LevellingRoutes, KeptRoutesStayFirstAndAStopPutsTheGridBack)
{
    LevellingDocument doc;
    network(doc, {QStringLiteral("A")}, {{"A", "B"}, {"B", "A"}});
    row(doc.Gridvongkhep, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    row(doc.Gridvongkhep, 2, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("X")});
    // The answer no keeps the rows already in the grid. X Y Z X stays although no observation has
    // these points, and A B A does not appear a second time.
    Tutaotuyenkhep(doc, quiet(false));
    EXPECT_EQ(written(doc), (QStringList{QStringLiteral("A B A"), QStringLiteral("X Y Z X")}));

    RouteSearchHost stop = quiet(false);
    // Asks for the stop from the first query on. The search must end with its own failure message
    // and leave the grid as it stood before the call.
    stop.stopRequested = [] { return true; };
    try {
        Tutaotuyenkhep(doc, stop);
        FAIL() << "the search should stop";
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dừng xử lý tạo tuyến khép"));
    }
    EXPECT_EQ(written(doc), (QStringList{QStringLiteral("A B A"), QStringLiteral("X Y Z X")}));
}

TEST(LevellingRoutes, PassLimitZeroStillEndsAndBoxesWithoutNumbersAreRefused)
{
    LevellingDocument doc;
    network(doc, {QStringLiteral("A"), QStringLiteral("C")}, {{"A", "P1"}, {"P1", "C"}, {"P1", "P2"}, {"P2", "C"}});
    // With "0" in this box the search must still end and still find the direct route A P1 C.
    doc.settings.sEdit2 = QStringLiteral("0");
    Tutaotuyenkhep(doc, quiet());
    EXPECT_TRUE(written(doc).contains(QStringLiteral("A P1 C")));
    // The "0" in the other box was accepted just above, so the failure expected now comes from
    // this text.
    doc.settings.sEdit1 = QStringLiteral("nhiều");
    EXPECT_THROW(Tutaotuyenkhep(doc, quiet()), platform::Failure);
}

} // namespace
