// The arc-to-chord corrections as the observation equations apply them,
// against GeographicLib: a measured angle (the angle between two geodesics at
// the station) plus the engine's correction must be the angle of the chords
// on the grid, and a measured grid azimuth of the projected geodesic plus its
// correction the chord's azimuth, east and west of the central meridian.
#include "network/plane_engine/equations.h"
#include "scripted_plane_host.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace plane_engine;

namespace {

struct Projected {
    double x, y, gamma; // northing, easting with the false easting (m), convergence (degrees)
};

Projected project(const GeographicLib::TransverseMercator& tm, double lon0, double lat, double lon)
{
    double e, n, gamma, k;
    tm.Forward(lon0, lat, lon, e, n, gamma, k);
    return {n, e + 500000.0, gamma};
}

double wrapDegrees(double a)
{
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

struct Geo {
    double lat, lon;
};

} // namespace

TEST(PlaneGridCorrection, AnglesAndAzimuthsAgreeWithGeographicLibOnBothSidesOfTheMeridian)
{
    const GeographicLib::Geodesic& geod = GeographicLib::Geodesic::WGS84();
    const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                               GeographicLib::Constants::WGS84_f(), 0.9999);
    const double lon0 = 105.0;
    // Station, left and right point; sides of 5 to 15 km, 50 to 150 km east
    // and west of the meridian.
    struct Case {
        Geo station, left, right;
    };
    const Case cases[] = {
        {{21.00, 105.60}, {21.10, 105.62}, {20.95, 105.70}}, // east
        {{21.00, 104.40}, {21.10, 104.38}, {20.95, 104.30}}, // west, mirrored
        {{10.70, 106.30}, {10.78, 106.20}, {10.62, 106.35}}, // east, far
        {{10.70, 103.70}, {10.60, 103.75}, {10.78, 103.80}}, // west, far
        {{16.00, 105.90}, {16.10, 105.95}, {15.93, 105.88}},
        {{16.00, 104.10}, {15.92, 104.15}, {16.08, 104.05}},
    };

    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    plane_engine::testing::ScriptedPlaneHost host;
    host.config.angleGridCorrection = true;
    PlaneRun run(d, s, host);
    d.NoGridReduction = 0;
    d.NewCount = 0;
    d.FixedCount = 3;
    d.PointCount = 3;
    d.PointName = {"", "L", "S", "R"};
    d.AngleCount = 1;
    d.AngleLeft = {0, 1};
    d.AngleMiddle = {0, 2};
    d.AngleRight = {0, 3};
    d.AngleDeg = {0, 0};
    d.AngleMin = {0, 0};
    d.AngleSec = {0, 0};
    d.AzimuthCount = 2;
    d.AzimuthFrom = {0, 2, 2};
    d.AzimuthTo = {0, 1, 3};
    d.AzimuthDeg = {0, 0, 0};
    d.AzimuthMin = {0, 0, 0};
    d.AzimuthSec = {0, 0, 0};

    int significantAngles = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.station.lat) + " " + std::to_string(c.station.lon));
        const Projected pl = project(tm, lon0, c.left.lat, c.left.lon);
        const Projected ps = project(tm, lon0, c.station.lat, c.station.lon);
        const Projected pr = project(tm, lon0, c.right.lat, c.right.lon);
        d.PointX = {0, pl.x, ps.x, pr.x};
        d.PointY = {0, pl.y, ps.y, pr.y};

        double aziLeft, aziRight, back;
        geod.Inverse(c.station.lat, c.station.lon, c.left.lat, c.left.lon, aziLeft, back);
        geod.Inverse(c.station.lat, c.station.lon, c.right.lat, c.right.lon, aziRight, back);

        // The measured angle: clockwise from the geodesic to the left point to
        // the one to the right point.
        d.AngleSec[1] = wrapDegrees(aziRight - aziLeft) * 3600.0;
        double l = 0;
        AngleEquation(run, 1, &l);
        const double correction = d.AngleReduction[1];
        // What the correction should be: the chords' angle minus the measured one.
        const double chordAngle = wrapDegrees((std::atan2(pr.y - ps.y, pr.x - ps.x) - std::atan2(pl.y - ps.y, pl.x - ps.x))
                                              * 180.0 / M_PI);
        const double truth = std::remainder(chordAngle * 3600.0 - d.AngleSec[1], 1296000.0);
        if (std::fabs(truth) > 0.3)
            ++significantAngles;
        EXPECT_NEAR(correction, truth, 0.02 * std::fabs(truth) + 0.01) << "ours " << correction << " truth " << truth;
        // With exact coordinates the free term is the formula's small error only.
        EXPECT_NEAR(l, 0.0, 0.02 * std::fabs(truth) + 0.01);

        // Measured azimuths: the grid directions of the projected geodesics.
        d.AzimuthSec[1] = wrapDegrees(aziLeft - ps.gamma) * 3600.0;
        d.AzimuthSec[2] = wrapDegrees(aziRight - ps.gamma) * 3600.0;
        for (int k = 1; k <= 2; ++k) {
            double la = 0;
            AzimuthEquation(run, k, &la);
            const Projected& target = k == 1 ? pl : pr;
            const double chord = wrapDegrees(std::atan2(target.y - ps.y, target.x - ps.x) * 180.0 / M_PI) * 3600.0;
            const double azTruth = std::remainder(chord - d.AzimuthSec[k], 1296000.0);
            EXPECT_GT(std::fabs(azTruth), 0.3) << k;
            EXPECT_NEAR(d.AzimuthReduction[k], azTruth, 0.01 * std::fabs(azTruth) + 0.005) << k;
            EXPECT_NEAR(la, 0.0, 0.01 * std::fabs(azTruth) + 0.005) << k;
        }
    }
    EXPECT_GE(significantAngles, 4); // a wrong sign or a swapped pair would show
}
