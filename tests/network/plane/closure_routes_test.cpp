// Closure routes from the observations: traverses between known directions,
// loops around junction points, repeats removed, and a stop that gives the
// route grid back as it was.
#include "network/plane/closure_routes.h"

#include "tests/network/plane/plane_test_support.h"

#include "platform/core/errors.h"

using namespace plane;
using plane_testing::row;

namespace {

// Reads row r from column 1 on and skips empty cells, so a gap between two names does not show. A
// row without a route gives an empty list, which is how the tests check that nothing was written.
QStringList routeRow(const PlaneDocument& doc, int r)
{
    QStringList out;
    for (int c = 1; c < doc.Gridvongkhep.columnCount(); ++c)
        if (!Cleaned(doc.Gridvongkhep, c, r).isEmpty())
            out << Cleaned(doc.Gridvongkhep, c, r);
    return out;
}

// Splits at every single space, so a doubled space would add an empty name.
QStringList names(const char* text) { return QString::fromUtf8(text).split(u' '); }

// Four known points, A to D, and two new ones, P and Q. Each angle shares two points with the
// next, so A B P, B P Q, P Q C and Q C D chain into A B P Q C D.
void traverseNetwork(PlaneDocument& doc)
{
    for (int k = 0; k < 4; ++k)
        row(doc.Gridtoadogoc, k + 1, {QString(QChar(u"ABCD"[k])), QString::number(k), QString::number(k)});
    const char* angles[] = {"A B P", "B P Q", "P Q C", "Q C D"};
    for (int k = 0; k < 4; ++k)
        row(doc.Gridgoc, k + 1, names(angles[k]));
    // A-B and C-D have no side: both ends are known there, and the route is still expected to run
    // through them.
    const char* sides[] = {"B P", "P Q", "Q C"};
    for (int k = 0; k < 3; ++k)
        row(doc.Gridcanh, k + 1, names(sides[k]));
}

TEST(ClosureRoutes, TraverseBetweenKnownDirections)
{
    PlaneDocument doc;
    traverseNetwork(doc);
    Tutaotuyenkhep(doc, {});
    EXPECT_EQ(routeRow(doc, 1), names("A B P Q C D"));
    EXPECT_TRUE(routeRow(doc, 2).isEmpty());
    EXPECT_EQ(doc.Gridvongkhep.cell(6, 0), QStringLiteral("Điểm 6"));
    EXPECT_TRUE(doc.Gridvongkhep.modified());
    EXPECT_GE(doc.Gridvongkhep.rowCount(), 30);
}

TEST(ClosureRoutes, WithoutDistancesNothingGrows)
{
    PlaneDocument doc;
    traverseNetwork(doc);
    // Only the sides are blanked. Coordinates and angles stay, so the empty result is due to the
    // sides alone.
    for (int r = 1; r < 4; ++r)
        row(doc.Gridcanh, r, {QString(), QString()});
    Tutaotuyenkhep(doc, {});
    EXPECT_TRUE(routeRow(doc, 1).isEmpty());
}

TEST(ClosureRoutes, LoopAroundAJunction)
{
    PlaneDocument doc;
    row(doc.Gridtoadogoc, 1, {QStringLiteral("K"), QStringLiteral("1"), QStringLiteral("1")});
    // K is in no angle or side, so no route can start from it. N carries two angles, S N R and R N
    // S, and the triangle closes there; the same loop backwards, N S R N, must not appear in row
    // 2.
    const char* angles[] = {"S N R", "R N S", "N R S", "R S N"};
    for (int k = 0; k < 4; ++k)
        row(doc.Gridgoc, k + 1, names(angles[k]));
    const char* sides[] = {"N R", "R S", "S N"};
    for (int k = 0; k < 3; ++k)
        row(doc.Gridcanh, k + 1, names(sides[k]));
    Tutaotuyenkhep(doc, {});
    EXPECT_EQ(routeRow(doc, 1), names("N R S N"));
    EXPECT_TRUE(routeRow(doc, 2).isEmpty());
}

TEST(ClosureRoutes, NamesCompareAsTyped)
{
    PlaneDocument doc;
    traverseNetwork(doc);
    // The angles say P, so a side named p leaves the step from P to Q without a distance and
    // breaks the chain.
    row(doc.Gridcanh, 2, names("p Q"));
    Tutaotuyenkhep(doc, {});
    EXPECT_TRUE(routeRow(doc, 1).isEmpty());
}

TEST(ClosureRoutes, KeptRoutesComeFirstAndRepeatsGo)
{
    PlaneDocument doc;
    traverseNetwork(doc);
    row(doc.Gridvongkhep, 1, names("D C Q P B A")); // the new route reversed
    row(doc.Gridvongkhep, 2, names("X Y Z"));
    RouteSearchHost host;
    // Answering no keeps the old rows in front.
    host.askYes = [](const QString& text) {
        EXPECT_EQ(text, QStringLiteral("Đã tồn tại các tuyến khép tại bảng tuyến kiểm tra khép \"Có toàn bộ không\"?"));
        return false;
    };
    Tutaotuyenkhep(doc, host);
    EXPECT_EQ(routeRow(doc, 1), names("D C Q P B A"));
    EXPECT_EQ(routeRow(doc, 2), names("X Y Z"));
    EXPECT_TRUE(routeRow(doc, 3).isEmpty());
}

TEST(ClosureRoutes, StopInTheCleanUpGivesTheOldRoutesBack)
{
    PlaneDocument doc;
    traverseNetwork(doc);
    row(doc.Gridvongkhep, 1, names("X Y Z W"));
    // The flag goes up at the first clean-up message, so the stop falls in that phase and not at
    // the start of the search.
    bool stop = false;
    RouteSearchHost host;
    host.askYes = [](const QString&) { return true; };
    host.status = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("Đang xử lý loại bỏ")))
            stop = true;
    };
    host.stopRequested = [&] { return stop; };
    try {
        Tutaotuyenkhep(doc, host);
        FAIL() << "the search went on";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Dừng xử lý tạo tuyến khép"));
    }
    EXPECT_EQ(routeRow(doc, 1), names("X Y Z W"));
}

TEST(ClosureRoutes, RouteLengthLimitAndPassesOfZero)
{
    // A traverse of 8 points with a limit of 5: not written on an empty grid.
    PlaneDocument doc;
    traverseNetwork(doc);
    doc.settings.sEdit1 = QStringLiteral("5");
    doc.settings.sEdit2 = QStringLiteral("0"); // at least one pass
    Tutaotuyenkhep(doc, {});
    EXPECT_TRUE(routeRow(doc, 1).isEmpty());
}

TEST(ClosureRoutes, SingleTraverseNeedsNoRoutes)
{
    PlaneDocument doc;
    doc.TaoMoiKieu(1, 0, 0);
    QString told;
    RouteSearchHost host;
    host.tell = [&](const QString& t) { told = t; };
    Tutaotuyenkhep(doc, host);
    EXPECT_EQ(told, QStringLiteral("Tuyến đơn không cần tạo tuyến khép \"OK thoát\"?"));
}

} // namespace
