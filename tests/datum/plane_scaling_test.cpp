#include "datum/plane_scaling.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace datum;

TEST(PlaneScaling, HeightChangeScalesAboutTheCentre)
{
    double X, Y;
    const double x1 = 2322925.843, y1 = 551980.496;
    ChuyenToado2Dcamui(0, 500000, x1, y1, 6378137.0, 100.0, X, Y);
    const double d1 = std::hypot(x1, y1 - 500000), d2 = std::hypot(X, Y - 500000);
    EXPECT_NEAR(d2 / d1, 1 + 100.0 / 6378137.0, 1e-15);
    EXPECT_NEAR((Y - 500000) / X, (y1 - 500000) / x1, 1e-15) << "same line through the centre";
    ChuyenToado2Dcamui(0, 500000, 0, 500000, 6378137.0, 100.0, X, Y);
    EXPECT_EQ(X, 0.0);
    EXPECT_EQ(Y, 500000.0);
}

TEST(PlaneScaling, ConstructionSystems)
{
    double X, Y;
    // Origin at Y 600000, point 10 km east on the origin's X line: e = 105000 m.
    XY_XYCT(1000000, 600000, 1000000, 610000, 6372000, 1.0, 0.0, X, Y);
    EXPECT_NEAR(X, 1000000, 1e-9);
    EXPECT_NEAR(610000 - Y, 10000 * 105000.0 * 105000.0 / (2 * 6372000.0 * 6372000.0), 1e-9);
    EXPECT_NEAR(610000 - Y, 1.358, 0.0005);
    // And back: the formulas are inverse to first order (0.2 mm over 10 km here).
    double X2, Y2;
    XYCT_XY(1000000, 600000, X, Y, 6372000, 1.0, 0.0, X2, Y2);
    EXPECT_NEAR(Y2, 610000, 0.001);

    // Height change between construction systems: 100/(6372000 + HC) of the distance.
    XYCT_XYCT(0, 500000, 3000, 504000, 6372000 + 20, 0.0, 100.0, X, Y);
    EXPECT_NEAR(std::hypot(X, Y - 500000), 5000 * (1 + 100.0 / 6372020.0), 1e-9);
    // The origin maps onto itself.
    XY_XYCT(5, 7, 5, 7, 6372000, 0.9999, 50, X, Y);
    EXPECT_EQ(X, 5.0);
    EXPECT_EQ(Y, 7.0);
}
