// Inputs that would make a route run loop without end or past any real road:
// each run refuses them with its message and writes nothing.
#include "route/alignment/centerline_run.h"
#include "route/alignment/route_drawing.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace route_alignment;
using platform::GridModel;

namespace {

const QString kTooManyStakes = QStringLiteral("Số cọc tim tuyến vượt quá 1 000 000");
const QString kSpacing = QStringLiteral("Khoảng cách các cọc phải lớn hơn 0");
const QString kNoClose = QStringLiteral("D1 Không thể đóng cong Clothoid với thông số này");

// X1, R and L are text because they go into grid cells, while the interval and start chainage go
// straight into the run's options. Text also lets a case give values such as 1e300.
struct BadRoute {
    const char* what;
    const char* X1; // the apex's northing; the start is at the origin
    const char* R;
    const char* L;
    double interval;
    double startChainage;
    QString message; // the start of the refusal
};

// A run that returns normally gives "(no refusal)", which matches no expected message, so a
// refusal that never comes fails the caller's check. An exception of another type is not caught
// here.
QString failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const platform::Failure& f) {
        return f.message();
    }
    return QStringLiteral("(no refusal)");
}

} // namespace

TEST(RouteBounds, CentrelineRunRefusesWhatItCannotStake)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With R = 10, a transition of 100 is longer than πR, about 31.4. A spacing of 1e-6 over
    // kilometres needs billions of stakes, and an apex at 1.5e6 makes two legs of about 1.5e6 m
    // each, so three million stakes at 1 m. At 1e22 neighbouring doubles are about two million
    // apart, so adding 20 leaves the chainage where it was.
    const BadRoute cases[] = {
        {"transition longer than pi R", "3000", "10", "100", 20, 0, kNoClose},
        {"huge transition on a small radius", "3000", "1", "1e12", 20, 0, kNoClose},
        {"negative radius with a transition", "3000", "-300", "40", 20, 0, kNoClose},
        {"zero spacing", "3000", "500", "0", 0, 0, kSpacing},
        {"negative spacing", "3000", "500", "0", -5, 0, kSpacing},
        {"NaN spacing", "3000", "500", "0", nan, 0, kSpacing},
        {"infinite spacing", "3000", "500", "0", std::numeric_limits<double>::infinity(), 0, kSpacing},
        {"micrometre spacing", "3000", "500", "0", 1e-6, 0, kTooManyStakes},
        {"apex far out", "1e300", "500", "0", 20, 0, kTooManyStakes},
        {"three million stakes of a metre", "1.5e6", "500", "0", 1, 0, kTooManyStakes},
        {"closing transition of 1e15 m (code 1001)", "3000", "1001", "1e15", 20, 0, kTooManyStakes},
        {"huge radius and transition", "3000", "1e14", "1e13", 20, 0, kTooManyStakes},
        {"chainage past the interval's digits", "3000", "500", "0", 20, 1e22, kTooManyStakes},
    };
    for (const BadRoute& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's output from deciding the file check of
        // another.
        QTemporaryDir dir;
        GridModel apexes(6, 10), specials(4, 10);
        const QString row1[] = {"A", "0", "0"}, row3[] = {"B", "3000", "3000"};
        // The first index picks the field (name, northing, easting, radius, transition) and the
        // second the point. With X1 = 3000 the route runs 3000 m north, then 3000 m east.
        for (int k = 0; k < 3; ++k) {
            apexes.setCell(k + 1, 1, row1[k]);
            apexes.setCell(k + 1, 3, row3[k]);
        }
        apexes.setCell(1, 2, "D1");
        apexes.setCell(2, 2, c.X1);
        apexes.setCell(3, 2, "0");
        apexes.setCell(4, 2, c.R);
        apexes.setCell(5, 2, c.L);
        platform::ScriptedDialogs dialogs;
        platform::RunHost host;
        host.questions = &dialogs;
        CenterlineRunOptions o;
        o.apexFileName = dir.filePath("Route.tdd");
        o.interval = c.interval;
        o.startChainage = c.startChainage;
        const QString message = failureOf([&] { RunCenterlineComputation(apexes, specials, o, host); });
        // Only the start is compared, since a refusal may go on to name the apex, as the stake
        // limit does below.
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        if (c.message == kTooManyStakes) {
            EXPECT_TRUE(message.contains(QStringLiteral("(đỉnh D1)"))) << message.toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("Route.tdt")));
    }
}

// Both drawing functions must refuse the same curve: a transition of 1e12 m at a step of 1 m would
// need about 1e12 points.
TEST(RouteBounds, DrawingRefusesCurvesAndGridsItCannotBound)
{
    RouteApexTable t;
    t.StartPoint = {0, 0};
    t.EndPoint = {1000, 1000};
    RouteApexEntry e;
    e.ApexName = QStringLiteral("D1");
    e.Apex = {1000, 0};
    e.Radius = 1e12;
    e.TransitionLength = 1e12;
    e.TurnSide = QStringLiteral("P");
    t.apexes.push_back(e);
    StakeSettings s;
    s.transitionStep = 1;
    platform::cad::CadDocument doc;
    doc.FileNew();
    EXPECT_TRUE(failureOf([&] { DrawApexFileCenterline(&doc, t, s); }).contains(QStringLiteral("quá lớn")));
    EXPECT_TRUE(failureOf([&] { DrawRouteCenterline(&doc, t, s, {}); }).contains(QStringLiteral("quá lớn")));
    t.apexes[0].closes = false;
    // The numbers are still too large here, yet the message is the one for a curve that does not
    // close, so that flag decides first.
    EXPECT_EQ(failureOf([&] { DrawRouteCenterline(&doc, t, s, {}); }), kNoClose);

    s.gridSpacingX = s.gridSpacingY = 1e-6;
    // The grid is drawn by itself, so the shared extents are set by hand to a box of 1000 by 1000.
    // At a spacing of 1e-6 that is about 1e9 lines each way.
    CurrentRouteDrawingExtents().reset({0, 0});
    CurrentRouteDrawingExtents().widen({1000, 1000});
    EXPECT_TRUE(failureOf([&] { DrawRouteGrid(&doc, t, s, {}); }).startsWith(QStringLiteral("Khoảng cách lưới quá nhỏ")));
}

TEST(RouteBounds, ClothoidFarAlongWindsOntoItsLimitPoint)
{
    // A² = 1: the limit point is (√π/2, √π/2); past τ = 24 the expansion
    // at infinity takes over from the quadrature without a step.
    const real A2 = 1, edge = std::sqrt(2 * 24.0L);
    // τ is l²/(2A²), so l = √48 gives 24. The two lengths differ by about 1.4e-11, and the points
    // can be no further apart than that, well inside the tolerance.
    const ClothoidPoint below = ClothoidXY(edge * (1 - 1e-12L), A2), above = ClothoidXY(edge * (1 + 1e-12L), A2);
    EXPECT_NEAR(double(below.x), double(above.x), 1e-10);
    EXPECT_NEAR(double(below.y), double(above.y), 1e-10);
    const ClothoidPoint far = ClothoidXY(1e12L, A2), back = ClothoidXY(-1e12L, A2);
    // At l = 1e12 the curve's radius A²/l is 1e-12, so what is left of the winding is far below
    // the 1e-9 allowed.
    EXPECT_NEAR(double(far.x), std::sqrt(M_PI) / 2, 1e-9);
    EXPECT_NEAR(double(far.y), std::sqrt(M_PI) / 2, 1e-9);
    // The clothoid is odd in its length: going backwards negates both coordinates.
    EXPECT_DOUBLE_EQ(double(back.x), -double(far.x));
    EXPECT_DOUBLE_EQ(double(back.y), -double(far.y));
    const ClothoidPoint lost = ClothoidXY(std::numeric_limits<real>::infinity(), A2);
    // An infinite length must give an infinite x, not the limit point; NaN would fail this check
    // too.
    EXPECT_TRUE(std::isinf(lost.x));
}
