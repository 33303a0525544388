#pragma once
// Random plane networks of our own, observed from their true points: a
// jittered grid of points about `spacing` apart; distances on a share of the
// sides to the eight grid neighbours (at least three at every new point, and
// the side of the first azimuth); angles between neighbours next to each
// other by azimuth at a share of the new stations and at every fixed point;
// a few azimuths from the fixed corners; two to four fixed corner points.
// Exact or with Gaussian noise. Units: m, seconds.

#include "tests/network/plane_engine/run/table_network.h"

#include <random>

namespace plane_engine::testing {

struct RandomNetworkOptions {
    int points = 200;
    int fixed = 2;              // 2..4 corner points
    int azimuths = 2;
    double spacing = 300;       // m
    double distanceShare = 0.7; // of the sides
    double stationShare = 0.75; // of the new points, occupied with angles
    double angleShare = 0.9;    // of the angles at an occupied station
    double angleNoise = 0;      // s (standard deviation)
    double distanceNoise = 0;   // m
    double azimuthNoise = 0;    // s
    unsigned seed = 1;
};

struct RandomNetwork {
    std::vector<TruePoint> points;
    plane_engine::run::PlaneNetworkTables tables;
};

inline RandomNetwork BuildRandomNetwork(const RandomNetworkOptions& o)
{
    std::mt19937 rng(o.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double rho = 206264.806247096363;
    const int nx = std::max(3, int(std::lround(std::sqrt(double(o.points)))));
    const int ny = (o.points + nx - 1) / nx;
    const int count = nx * ny;
    const int corners[4] = {0, count - 1, nx - 1, count - nx};
    std::vector<bool> fixed(count, false);
    for (int c = 0; c < std::clamp(o.fixed, 2, 4); ++c)
        fixed[corners[c]] = true;

    RandomNetwork net;
    for (int g = 0; g < count; ++g) {
        const double x = 2300000.0 + (g / nx + 0.7 * (unit(rng) - 0.5)) * o.spacing;
        const double y = 560000.0 + (g % nx + 0.7 * (unit(rng) - 0.5)) * o.spacing;
        net.points.push_back({(fixed[g] ? QStringLiteral("GPS") : QStringLiteral("P")) + QString::number(g + 1), x, y,
                              bool(fixed[g])});
    }
    const auto& p = net.points;
    auto& t = net.tables;
    for (const TruePoint& q : p)
        if (q.fixed)
            t.fixedPoints.push_back({q.name, q.x, q.y});
    std::vector<std::vector<int>> neighbours(count);
    std::vector<std::pair<int, int>> sides;
    for (int g = 0; g < count; ++g) {
        const int ix = g % nx, iy = g / nx;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            const int jx = ix + dx, jy = iy + dy;
            if (jx < 0 || jx >= nx || jy >= ny)
                continue;
            const int h = jy * nx + jx;
            neighbours[g].push_back(h);
            neighbours[h].push_back(g);
            sides.push_back({g, h});
        }
    }
    // A share of the sides measured, at least three at every new point and
    // the sides of the azimuths, so every point can be reached.
    std::vector<int> measuredAt(count, 0);
    std::vector<bool> measured(sides.size(), false);
    for (size_t k = 0; k < sides.size(); ++k)
        if (!(fixed[sides[k].first] && fixed[sides[k].second]) && unit(rng) < o.distanceShare) {
            measured[k] = true;
            ++measuredAt[sides[k].first];
            ++measuredAt[sides[k].second];
        }
    for (size_t k = 0; k < sides.size(); ++k) {
        const auto [g, h] = sides[k];
        const bool short3 = (!fixed[g] && measuredAt[g] < 3) || (!fixed[h] && measuredAt[h] < 3);
        const bool azimuthSide = (g == corners[0] && h == neighbours[corners[0]][0]) || (h == corners[0] && g == neighbours[corners[0]][0]);
        if (!measured[k] && !(fixed[g] && fixed[h]) && (short3 || azimuthSide)) {
            measured[k] = true;
            ++measuredAt[g];
            ++measuredAt[h];
        }
        if (measured[k])
            t.distances.push_back({p[g].name, p[h].name,
                                   PlaneDistance(p[g].x, p[g].y, p[h].x, p[h].y) + o.distanceNoise * gauss(rng)});
    }
    for (int g = 0; g < count; ++g) {
        if (!fixed[g] && unit(rng) >= o.stationShare)
            continue;
        std::vector<int> list = neighbours[g];
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return Azimuth(p[g].x, p[g].y, p[a].x, p[a].y) < Azimuth(p[g].x, p[g].y, p[b].x, p[b].y);
        });
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            if (!fixed[g] && unit(rng) >= o.angleShare)
                continue;
            const TruePoint &l = p[list[k]], &s = p[g], &r = p[list[k + 1]];
            double beta = Azimuth(s.x, s.y, r.x, r.y) - Azimuth(s.x, s.y, l.x, l.y);
            if (beta < 0)
                beta += 2 * std::numbers::pi;
            t.angles.push_back({l.name, s.name, r.name, packedAngle(beta + o.angleNoise * gauss(rng) / rho)});
        }
    }
    for (int a = 0; a < o.azimuths; ++a) {
        const int g = corners[a % 4];
        const int h = neighbours[g][0];
        double alpha = Azimuth(p[g].x, p[g].y, p[h].x, p[h].y) + o.azimuthNoise * gauss(rng) / rho;
        alpha = std::fmod(alpha + 2 * std::numbers::pi, 2 * std::numbers::pi);
        t.azimuths.push_back({p[g].name, p[h].name, packedAngle(alpha)});
    }
    return net;
}

// A jittered grid of new points `spacing` apart, its sides (east, north,
// north-east) sighted with angles at every grid station and only two of them
// measured, and four corner points outside the grid, two to four of them
// fixed. A corner of the first kind is sighted from two grid points that do
// not sight each other and measures the one angle between them; one of the second kind
// measures angles to three grid points and nobody sights it. So the corners
// are reached only by rays from stations oriented on other points or by a
// resection from their own angles, and the fixed ones only so by the free
// solution. Units: m, seconds.
struct CornerNetworkOptions {
    int nx = 5, ny = 5;
    int fixed = 2;          // 2..4 corners
    unsigned sightedKinds = 0b0101; // bit c: corner c sighted (else it resects)
    double spacing = 300;
    double angleNoise = 0;    // s
    double distanceNoise = 0; // m
    unsigned seed = 1;
};

inline RandomNetwork BuildCornerNetwork(const CornerNetworkOptions& o)
{
    std::mt19937 rng(o.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double rho = 206264.806247096363;
    const int nx = std::max(4, o.nx), ny = std::max(4, o.ny), count = nx * ny;
    RandomNetwork net;
    for (int g = 0; g < count; ++g)
        net.points.push_back({QStringLiteral("P") + QString::number(g + 1),
                              2300000.0 + (g / nx + 0.5 * (unit(rng) - 0.5)) * o.spacing,
                              560000.0 + (g % nx + 0.5 * (unit(rng) - 0.5)) * o.spacing, false});
    const auto grid = [&](int ix, int iy) { return iy * nx + ix; };
    // The corners, their two sighting stations (two steps along the edges
    // from the grid's corner) and, for a resecting corner, its three targets.
    struct Corner { int ix, iy, sx, sy; };
    const Corner cornerAt[4] = {{0, 0, 1, 1}, {nx - 1, ny - 1, -1, -1}, {nx - 1, 0, -1, 1}, {0, ny - 1, 1, -1}};
    std::vector<std::vector<int>> sights(count + 4); // the points each station sights
    for (int g = 0; g < count; ++g) {
        const int ix = g % nx, iy = g / nx;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            if (ix + dx >= nx || iy + dy >= ny)
                continue;
            const int h = grid(ix + dx, iy + dy);
            sights[g].push_back(h);
            sights[h].push_back(g);
        }
    }
    for (int c = 0; c < 4; ++c) {
        const Corner& k = cornerAt[c];
        const int self = count + c;
        const bool fixed = c < std::clamp(o.fixed, 2, 4);
        net.points.push_back({(fixed ? QStringLiteral("GPS") : QStringLiteral("G")) + QString::number(c + 1),
                              2300000.0 + (k.iy - 0.7 * k.sy + 0.2 * (unit(rng) - 0.5)) * o.spacing,
                              560000.0 + (k.ix - 0.7 * k.sx + 0.2 * (unit(rng) - 0.5)) * o.spacing, fixed});
        const int a = grid(k.ix + 2 * k.sx, k.iy), b = grid(k.ix, k.iy + 2 * k.sy), e = grid(k.ix, k.iy);
        if (o.sightedKinds & (1u << c)) {
            sights[a].push_back(self);
            sights[b].push_back(self);
            sights[self] = {a, b}; // its own angle between the two: a station, yet no resection
        } else {
            sights[self] = {a, e, b};
        }
    }
    const auto& p = net.points;
    auto& t = net.tables;
    for (const TruePoint& q : p)
        if (q.fixed)
            t.fixedPoints.push_back({q.name, q.x, q.y});
    for (size_t g = 0; g < sights.size(); ++g) {
        std::vector<int> list = sights[g];
        if (list.size() < 2)
            continue;
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return Azimuth(p[g].x, p[g].y, p[a].x, p[a].y) < Azimuth(p[g].x, p[g].y, p[b].x, p[b].y);
        });
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const TruePoint &l = p[list[k]], &s = p[g], &r = p[list[k + 1]];
            double beta = Azimuth(s.x, s.y, r.x, r.y) - Azimuth(s.x, s.y, l.x, l.y);
            if (beta < 0)
                beta += 2 * std::numbers::pi;
            t.angles.push_back({l.name, s.name, r.name, packedAngle(beta + o.angleNoise * gauss(rng) / rho)});
        }
    }
    // Two sides measured in the whole network, both inside the grid.
    for (int g : {grid(nx / 2, ny / 2), grid(nx / 2 - 1, ny / 2 - 1)}) {
        const int h = g + 1;
        t.distances.push_back({p[g].name, p[h].name,
                               PlaneDistance(p[g].x, p[g].y, p[h].x, p[h].y) + o.distanceNoise * gauss(rng)});
    }
    return net;
}

} // namespace plane_engine::testing
