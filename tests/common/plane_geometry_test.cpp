/*
 * Checks plane survey formulas against hand-worked values and against two independent sources,
 * GeographicLib and PROJ. In the cases taken from geodesy x runs north and y east with a false
 * easting of 500000, and azimuths are radians counted from +x towards +y. The comparisons with
 * GeographicLib share one path: geodetic points go through an exact transverse Mercator in
 * project(), a geodesic gives the true azimuth or length, and the formula under test must explain
 * the difference between that and the plane chord. Failures of the formulas are checked too,
 * through false returns and NaN results.
 */
#include "common/plane_geometry.h"
#include "datum/proj_oracle.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {
constexpr double kPi = std::numbers::pi;
// Multiplying by this turns degrees into radians, and dividing by it turns radians back into
// degrees; both uses occur below.
constexpr double kDeg = kPi / 180.0;
}

// Azimuths lie in [0, 2π), so a direction just short of north comes out near 2π and not as a small
// negative number. Two coincident points give 0, which a caller cannot tell from due north.
TEST(PlaneGeometry, Azimuths)
{
    struct Case {
        double x, y, expected;
    };
    const Case cases[] = {{10, 0, 0},           {0, 10, kPi / 2},      {-10, 0, kPi},
                          {0, -10, 3 * kPi / 2}, {10, -10, 7 * kPi / 4}, {0, 0, 0},
                          {10, 10, kPi / 4},     {-10, 10, 3 * kPi / 4}, {-10, -10, 5 * kPi / 4}};
    for (const Case& c : cases) {
        // Doubles between 4 and 8 are about 8.9e-16 apart, so for the larger azimuths this bound
        // forgives a single rounding step and no more.
        EXPECT_NEAR(Azimuth(0, 0, c.x, c.y), c.expected, 1e-15) << c.x << " " << c.y;
        // An independent formula.
        if (c.x || c.y) {
            // atan2 answers in (-π, π], so a negative result is lifted by a full turn: (10, -10)
            // gives -π/4, which becomes 7π/4.
            double t = std::atan2(c.y, c.x);
            if (t < 0)
                t += 2 * kPi;
            EXPECT_NEAR(AzimuthFromDelta(c.x, c.y), t, 1e-15);
        }
    }
    // Row 0 is a filler and the lookups use rows 1 and 2. These share x = 100 and differ by 100 in
    // y, hence azimuth π/2 and distance 100.
    const double X[] = {0, 100, 100};
    const double Y[] = {0, 500000, 500100};
    const PointTableView points{X, Y};
    EXPECT_NEAR(AzimuthByIndex(points, 1, 2), kPi / 2, 1e-15);
    EXPECT_DOUBLE_EQ(DistanceByIndex(points, 1, 2), 100);
    EXPECT_DOUBLE_EQ(PlaneDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(SafeTan(kPi / 2 + 0.0) == 9E48 || std::fabs(SafeTan(kPi / 2)) > 1e15, true);
    EXPECT_DOUBLE_EQ(RaiseToPower(2, 10), 1024);
    EXPECT_DOUBLE_EQ(RaiseToPower(2, 0), 1);
    // A negative exponent gives 1, just as exponent 0 does, and not the reciprocal 1/8.
    EXPECT_DOUBLE_EQ(RaiseToPower(2, -3), 1);
}

TEST(PlaneGeometry, Intersections)
{
    double X, Y;
    // A is (0, 0) and B is (0, 10), so A->B points east and its right-hand side is south. The
    // point at distance √50 from both ends is therefore (-5, 5), not (5, 5); the order of A and B
    // picks the side.
    EXPECT_TRUE(LinearIntersection(0, 0, 0, 10, std::sqrt(50.0), std::sqrt(50.0), X, Y));
    EXPECT_NEAR(X, -5, 1e-12);
    EXPECT_NEAR(Y, 5, 1e-12);
    EXPECT_TRUE(AngularIntersection(0, 0, 0, 10, kPi / 4, kPi / 4, X, Y));
    EXPECT_NEAR(X, -5, 1e-12);
    EXPECT_NEAR(Y, 5, 1e-12);

    // A real triangle: both methods find the same point right of A->B.
    const double XA = 2318500.25, YA = 567120.5, XB = 2319020.75, YB = 568001.0;
    const double XP = 2318102.0, YP = 568300.0;
    const double dA = std::hypot(XP - XA, YP - YA), dB = std::hypot(XP - XB, YP - YB);
    ASSERT_TRUE(LinearIntersection(XA, YA, XB, YB, dA, dB, X, Y));
    EXPECT_NEAR(X, XP, 1e-6);
    EXPECT_NEAR(Y, YP, 1e-6);
    // alpha is the clockwise turn at A from B to P. Adding 2π before fmod keeps the result from
    // being negative when the two azimuths straddle north. In the small case above it is 3π/4 -
    // π/2 = π/4.
    const double alpha = std::fmod(Azimuth(XA, YA, XP, YP) - Azimuth(XA, YA, XB, YB) + 2 * kPi, 2 * kPi);
    // beta is taken the other way round, clockwise at B from P to A, so that both angles are
    // positive for a point right of A->B. In the small case above it is 3π/2 - 5π/4 = π/4.
    const double beta = std::fmod(Azimuth(XB, YB, XA, YA) - Azimuth(XB, YB, XP, YP) + 2 * kPi, 2 * kPi);
    ASSERT_TRUE(AngularIntersection(XA, YA, XB, YB, alpha, beta, X, Y));
    EXPECT_NEAR(X, XP, 1e-6);
    EXPECT_NEAR(Y, YP, 1e-6);

    // Impossible inputs say so.
    EXPECT_FALSE(LinearIntersection(0, 0, 0, 10, 2, 3, X, Y));
    // With A and B in one place there is no base line to build on. The outputs are then NaN, so a
    // caller that ignores the return value does not go on with stale coordinates.
    EXPECT_FALSE(LinearIntersection(5, 5, 5, 5, 2, 3, X, Y));
    EXPECT_TRUE(std::isnan(X));
    // The two angles add up to π, which makes the rays from A and B parallel, so they have no
    // common point.
    EXPECT_FALSE(AngularIntersection(0, 0, 0, 10, kPi / 3, 2 * kPi / 3, X, Y));
    EXPECT_TRUE(std::isnan(Y));
}

TEST(PlaneGeometry, DistanceReductionAndPolarPoint)
{
    DistanceReductionSettings s;
    s.K = 0.9996;
    double c = 0;
    // At y = 500000 the distance from the central meridian is zero and only the scale acts: 1000 ×
    // 0.9996 = 999.6. The last argument receives the correction, reduced minus measured, here
    // -0.4.
    EXPECT_NEAR(ReduceDistanceToGrid(1000, 500000, s, &c), 999.6, 1e-9);
    EXPECT_NEAR(c, -0.4, 1e-9);
    s.K = 1;
    // With scale 1 only the term y²/2R² is left, y being counted from the false easting. 100 km
    // off the meridian it lengthens 1000 by about 0.123.
    EXPECT_NEAR(ReduceDistanceToGrid(1000, 600000, s, &c), 1000 * (1 + 1e10 / (2 * 6371000.0 * 6371000.0)), 1e-9);
    s.noReduction = true;
    // A value the function could not produce here, so the check after the call shows that
    // noReduction leaves the correction argument untouched and does not set it to zero.
    c = 42;
    EXPECT_EQ(ReduceDistanceToGrid(1000, 600000, s, &c), 1000);
    EXPECT_EQ(c, 42);

    double X, Y;
    DistanceReductionSettings none;
    none.noReduction = true;
    // The first point is the station and the second gives the zero direction. That direction is
    // azimuth 0, so turning π/2 and going 50 leads due east to y = 500050.
    PolarPointReduced(0, 500000, 100, 500000, kPi / 2, 50, none, X, Y);
    EXPECT_NEAR(X, 0, 1e-9);
    EXPECT_NEAR(Y, 500050, 1e-9);
    DistanceReductionSettings k;
    k.K = 0.9996;
    // The station sits at y = 500000, so the laid-off length shrinks by K alone, from 1000 to
    // 999.6.
    PolarPointReduced(0, 500000, 100, 500000, 0, 1000, k, X, Y);
    EXPECT_NEAR(X, 999.6, 1e-9);
}

TEST(PlaneGeometry, TableLookups)
{
    const int from[] = {0, 1, 5, 2};
    const int to[] = {0, 2, 3, 7};
    const double value[] = {0, 10.5, 20.25, 30};
    const PairObservationsView pairs{from, to, value};
    // Rows count from 1 and the last argument is how many of them to search. The pair may be given
    // in either order: row 2 holds 5 to 3 and answers for 3 to 5 as well.
    EXPECT_EQ(FindPairValue(pairs, 3, 5, 3), 20.25);
    EXPECT_EQ(FindPairValue(pairs, 5, 3, 3), 20.25);
    EXPECT_EQ(FindPairValue(pairs, 2, 7, 2), -99999999999.0); // past n
    // Row 1 does hold this pair, but a count of 0 searches nothing. The large negative number is
    // the answer for "not found", so callers have to compare with it before using the value.
    EXPECT_EQ(FindPairValue(pairs, 1, 2, 0), -99999999999.0);
    EXPECT_EQ(FindPairValue(pairs, 2, 7, 99), 30);            // n past the table is bounded

    const int left[] = {0, 4, 1};
    const int station[] = {0, 2, 2};
    const int right[] = {0, 6, 3};
    const double angle[] = {0, 0.5, 1.0};
    // The last member is the number of filled rows after the filler row 0. The station is the
    // middle argument of the lookups.
    const AngleObservationsView angles{left, station, right, angle, 2};
    EXPECT_DOUBLE_EQ(FindAngleValue(angles, 1, 2, 3), 1.0);
    // Asking with left and right swapped gives the rest of the full turn, 2π minus the stored
    // angle.
    EXPECT_DOUBLE_EQ(FindAngleValue(angles, 3, 2, 1), 2 * kPi - 1.0);
    EXPECT_DOUBLE_EQ(FindAngleValue2(angles, 4, 2, 6), 0.5);
    // An angle that is not in the table comes back as 0, unlike a missing pair, so the result
    // alone does not tell it from a stored zero.
    EXPECT_EQ(FindAngleValue(angles, 1, 3, 2), 0.0);
}

namespace {

struct Projected {
    double x, y, gamma;
};

// Exact transverse Mercator of GeographicLib, with our axes: x north, y east
// with the false easting.
Projected project(const GeographicLib::TransverseMercator& tm, double lon0, double lat, double lon)
{
    // Forward returns the easting without a false easting, and gamma, the meridian convergence, in
    // degrees. The point scale k is not needed by the comparisons.
    double e, n, gamma, k;
    tm.Forward(lon0, lat, lon, e, n, gamma, k);
    return {n, e + 500000.0, gamma};
}

} // namespace

TEST(PlaneGeometry, ArcToChordAgreesWithGeographicLibOnBothSides)
{
    const GeographicLib::Geodesic& geod = GeographicLib::Geodesic::WGS84();
    const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                               GeographicLib::Constants::WGS84_f(), 0.9999);
    const double lon0 = 105.0;
    struct Case {
        double lat1, lon1, lat2, lon2;
    };
    // Sides of 5 to 15 km, 50 to 150 km east and west of the meridian, in all directions.
    const Case cases[] = {
        {21.00, 105.50, 21.10, 105.52}, {21.00, 104.50, 21.10, 104.48}, {21.05, 106.40, 20.95, 106.45},
        {21.05, 103.60, 20.95, 103.55}, {10.70, 106.00, 10.78, 105.90}, {10.70, 104.00, 10.78, 104.10},
        {16.00, 106.20, 16.00, 106.30}, {16.00, 103.80, 16.05, 103.70},
    };
    int significant = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lon1) + " " + std::to_string(c.lat1));
        const Projected p1 = project(tm, lon0, c.lat1, c.lon1);
        const Projected p2 = project(tm, lon0, c.lat2, c.lon2);
        double azi1, azi2;
        geod.Inverse(c.lat1, c.lon1, c.lat2, c.lon2, azi1, azi2);
        // Grid direction of the projected geodesic at point 1, and of the chord.
        const double geodesicOnGrid = azi1 - p1.gamma; // degrees
        // x is north, so atan2 takes the easting difference first and yields a bearing clockwise
        // from grid north, comparable with the geodesic's azimuth less the convergence.
        const double chord = std::atan2(p2.y - p1.y, p2.x - p1.x) / kDeg;
        double truth = (chord - geodesicOnGrid) * 3600.0;
        // Both directions lie within ±180°, so near due south their difference can come out close
        // to a full turn. The remainder folds it back: a difference of 359.99° becomes -0.01°,
        // still in seconds here.
        truth = std::remainder(truth, 360.0 * 3600.0);
        // Plane coordinates go in with their false easting and the answer is in seconds. Its sign
        // is such that geodesic direction plus correction gives the chord's direction.
        const double ours = DirectionReductionToGrid(p1.x, p1.y, p2.x, p2.y);
        if (std::fabs(truth) > 0.3)
            ++significant;
        EXPECT_NEAR(ours, truth, 0.01 * std::fabs(truth) + 0.005) << "ours " << ours << " truth " << truth;
    }

    EXPECT_GE(significant, 6); // the test would not see a wrong sign otherwise

    // An angle's correction is the difference of its two directions'.
    const double d1 = DirectionReductionToGrid(2320000, 560000, 2325000, 561000);
    const double d2 = DirectionReductionToGrid(2320000, 560000, 2318000, 566000);
    // The station is the middle point, and the correction is the one for the direction to the
    // first point minus the one for the second.
    EXPECT_DOUBLE_EQ(AngleReductionToGrid(2325000, 561000, 2320000, 560000, 2318000, 566000), d1 - d2);
}

TEST(PlaneGeometry, AngleReductionIsSubtractedFromTheClockwiseAngleFromPoint1To2)
{
    const GeographicLib::Geodesic& geod = GeographicLib::Geodesic::WGS84();
    const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                               GeographicLib::Constants::WGS84_f(), 0.9999);
    const double lon0 = 105.0;
    struct Case {
        double latS, lonS, lat1, lon1, lat2, lon2;
    };
    // Stations 60 to 150 km east and west of the meridian, sides of 8 to 15 km.
    const Case cases[] = {
        {21.00, 106.00, 21.10, 106.02, 20.95, 106.12}, {21.00, 104.00, 21.10, 103.98, 20.95, 103.88},
        {10.70, 106.40, 10.80, 106.30, 10.60, 106.35}, {16.00, 103.60, 16.08, 103.70, 15.95, 103.50},
    };
    int significant = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latS) + " " + std::to_string(c.lonS));
        const Projected S = project(tm, lon0, c.latS, c.lonS);
        const Projected p1 = project(tm, lon0, c.lat1, c.lon1);
        const Projected p2 = project(tm, lon0, c.lat2, c.lon2);
        double azi1, azi2, back;
        geod.Inverse(c.latS, c.lonS, c.lat1, c.lon1, azi1, back);
        geod.Inverse(c.latS, c.lonS, c.lat2, c.lon2, azi2, back);
        // Clockwise from the ray S->1 to the ray S->2: measured (the projection
        // keeps angles) and between the grid chords, in seconds.
        const double measured = std::remainder(azi2 - azi1, 360.0) * 3600.0;
        // No convergence is needed in this test: it is the same for both rays at S and drops out
        // of the difference.
        const double grid = std::remainder(std::atan2(p2.y - S.y, p2.x - S.x) - std::atan2(p1.y - S.y, p1.x - S.x),
                                           2 * kPi)
                          / kDeg * 3600.0;
        const double ours = AngleReductionToGrid(p1.x, p1.y, S.x, S.y, p2.x, p2.y);
        if (std::fabs(grid - measured) > 0.3)
            ++significant;
        // Each grid direction is the geodesic one plus its correction d, so the grid angle is
        // measured + d2 - d1. The function returns d1 - d2, hence the minus.
        EXPECT_NEAR(measured - ours, grid, 0.01 * std::fabs(ours) + 0.005) << "ours " << ours;
        // The angle clockwise from point 2 to point 1 takes it with a plus.
        EXPECT_NEAR(-measured + ours, -grid, 0.01 * std::fabs(ours) + 0.005);
        EXPECT_DOUBLE_EQ(AngleReductionToGrid(p2.x, p2.y, S.x, S.y, p1.x, p1.y), -ours);
    }
    EXPECT_GE(significant, 3); // a wrong sign would show
}

TEST(PlaneGeometry, TransverseMercatorAgreesWithProj)
{
    struct Case {
        double latDeg, lonDeg, lon0Deg, k0, h;
    };
    const Case cases[] = {
        {21.0, 105.8, 105.0, 0.9999, 0.0},    {10.5, 107.9, 105.0, 0.9996, 0.0},  {16.2, 104.5, 107.75, 0.9999, 0.0},
        {22.9, 102.4, 104.5, 0.9999, 350.0}, {8.7, 104.9, 105.0, 0.9996, 120.0}, {12.0, 108.5, 108.5, 0.9999, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latDeg) + " " + std::to_string(c.lonDeg));
        // std::to_string writes six decimals, which holds the meridians and scales used here
        // exactly. The height h enlarges the semi-major axis while the flattening stays as it is.
        const std::string def = "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(c.lon0Deg) + " +k_0=" + std::to_string(c.k0)
                              + " +x_0=500000 +y_0=0 +a=" + std::to_string(6378137.0 + c.h) + " +rf=298.257223563";
        const testing_support::ProjOracle proj(def);
        // PROJ is given longitude first, whereas the function under test takes latitude first;
        // both are in radians here.
        const PJ_COORD out = proj.run(c.lonDeg * kDeg, c.latDeg * kDeg);
        double X, Y;
        GeographicToTransverseMercator(c.latDeg * kDeg, c.lonDeg * kDeg, c.lon0Deg * kDeg, c.k0, c.h, X, Y);
        EXPECT_NEAR(X, out.enu.n, 0.001);
        EXPECT_NEAR(Y, out.enu.e, 0.001);
        double lat, lon;
        // The central meridian goes in as radians but the latitude and longitude come back in
        // degrees. The 1e-8° allowed below is about a millimetre on the ground.
        TransverseMercatorToGeographic(X, Y, c.lon0Deg * kDeg, c.k0, c.h, lat, lon);
        EXPECT_NEAR(lat, c.latDeg, 1e-8);
        EXPECT_NEAR(lon, c.lonDeg, 1e-8);
    }
    double X, Y;
    // A point on the equator and on its own central meridian must land on the origin, with y
    // exactly the false easting, whatever the scale and height. The longitudes are 1.8 radians.
    GeographicToTransverseMercator(0, 1.8, 1.8, 0.9996, 250, X, Y);
    EXPECT_NEAR(X, 0, 1e-9);
    EXPECT_EQ(Y, 500000);
}

TEST(PlaneGeometry, DistanceReductionAgreesWithGeographicLib)
{
    // Grid distance of a geodesic against the distance our reduction gives
    // for the measured (ellipsoid) length, 3° zone of scale 0.9999.
    const GeographicLib::Geodesic& geod = GeographicLib::Geodesic::WGS84();
    const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                               GeographicLib::Constants::WGS84_f(), 0.9999);
    DistanceReductionSettings settings;
    settings.K = 0.9999;
    struct Case {
        double lat1, lon1, lat2, lon2;
    };
    // The cases lie east and west of the meridian, and the last runs along it, where the y²/2R²
    // term vanishes and the scale alone has to match.
    const Case cases[] = {{21.0, 105.9, 21.01, 105.92}, {21.0, 104.1, 21.02, 104.11}, {10.8, 106.5, 10.79, 106.52},
                          {16.0, 105.0, 16.01, 105.0}};
    for (const Case& c : cases) {
        const Projected p1 = project(tm, 105.0, c.lat1, c.lon1);
        const Projected p2 = project(tm, 105.0, c.lat2, c.lon2);
        double s12;
        geod.Inverse(c.lat1, c.lon1, c.lat2, c.lon2, s12);
        const double grid = PlaneDistance(p1.x, p1.y, p2.x, p2.y);
        // The scale changes along the line, so the mean easting of its two ends stands for the
        // whole line.
        const double ours = ReduceDistanceToGrid(s12, (p1.y + p2.y) / 2, settings);
        // The y²/2R² form with a mean radius: about 1e-6 of the length.
        EXPECT_NEAR(ours, grid, 2e-6 * s12) << c.lon1;
    }
}

TEST(PlaneGeometry, NaNCoordinatesGiveNoAzimuth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double X1, Y1, X2, Y2;
    };
    // NaN in each place, with the other difference zero, positive or negative,
    // so every branch of the quadrant rule is met.
    const Case cases[] = {
        {0, 0, nan, 10}, {0, 0, nan, -10}, {0, 0, nan, 0}, {nan, 0, 0, 10}, {0, 0, 0, nan},
        {0, 0, 10, nan}, {0, 0, -10, nan}, {0, nan, 0, 0}, {nan, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X1) + " " + std::to_string(c.Y1) + " " + std::to_string(c.X2) + " "
                     + std::to_string(c.Y2));
        // Each comparison with NaN is false, so a quadrant rule made of comparisons can fall
        // through to a branch that returns an ordinary angle. The result must stay NaN so that a
        // missing coordinate is not taken for a direction.
        EXPECT_TRUE(std::isnan(Azimuth(c.X1, c.Y1, c.X2, c.Y2)));
        EXPECT_TRUE(std::isnan(AzimuthFromDelta(c.X2 - c.X1, c.Y2 - c.Y1)));
    }
    const double X[] = {0, 100, nan};
    const double Y[] = {0, 500000, 500100};
    EXPECT_TRUE(std::isnan(AzimuthByIndex(PointTableView{X, Y}, 1, 2)));
}
