/*
 * Measures map shapes by projecting their vertices onto one plane and doing ordinary plane
 * geometry there. Each measurement takes its central meridian from the first vertex and keeps it
 * for every other vertex, because coordinates from different meridians cannot be subtracted. The
 * path and ring functions share one projection helper, while the two-point distance projects
 * directly. Nothing is kept between calls, and results stay in metres or square metres until a
 * text function scales them.
 */
#include "webmap/measure.h"

#include "platform/core/numtext.h"
#include "webmap/conversions.h"

#include <cmath>

namespace webmap {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::vector<std::pair<double, double>> projected(const std::vector<LatLon>& path)
{
    std::vector<std::pair<double, double>> xy;
    // front() below needs at least one vertex; an empty result makes the callers' sums 0.
    if (path.empty())
        return xy;
    const double L0 = measuringMeridian(path.front().lon);
    xy.reserve(path.size());
    for (const LatLon& p : path) {
        double X, Y;
        measuringProject(p.lat, p.lon, L0, X, Y);
        xy.emplace_back(X, Y);
    }
    return xy;
}

} // namespace

// Longitude 105.8 gives 106.55 and 108.2 gives 107.45; exactly 108 still goes east, to 108.75.
double measuringMeridian(double lon) { return lon > 108.0 ? lon - 0.75 : lon + 0.75; }

void measuringProject(double lat, double lon, double L0deg, double& X, double& Y)
{
    BLtoXYUTM(lat * kDeg, lon * kDeg, L0deg * kDeg, 0.9999, 0.0, X, Y);
}

double pathLength(const std::vector<LatLon>& path)
{
    const auto xy = projected(path);
    double sum = 0.0;
    // Starting at 1 pairs each vertex with the one before it, so a single vertex adds nothing.
    for (size_t i = 1; i < xy.size(); ++i)
        sum += std::hypot(xy[i].first - xy[i - 1].first, xy[i].second - xy[i - 1].second);
    return sum;
}

double ringPerimeter(const std::vector<LatLon>& path)
{
    const auto xy = projected(path);
    double sum = 0.0;
    for (size_t i = 0; i < xy.size(); ++i) {
        const auto& a = xy[i];
        // The modulo leads the last vertex back to the first. With two vertices the one side is
        // therefore counted there and back.
        const auto& b = xy[(i + 1) % xy.size()];
        sum += std::hypot(b.first - a.first, b.second - a.second);
    }
    return sum;
}

double ringArea(const std::vector<LatLon>& path)
{
    if (path.size() < 3)
        return 0.0;
    const auto xy = projected(path);
    // Shoelace about the first vertex, which keeps the products small.
    const double x0 = xy[0].first, y0 = xy[0].second;
    double twice = 0.0;
    // Adds twice the signed area of each triangle fanned from vertex 0. For (0,0), (0,10),
    // (10,10), (10,0) both steps give 100, so the area is 200 / 2 = 100. The sign follows the
    // drawing direction, hence the abs below; parts of a self-crossing ring that turn opposite
    // ways cancel.
    for (size_t i = 1; i + 1 < xy.size(); ++i)
        twice += (xy[i].second - y0) * (xy[i + 1].first - x0) - (xy[i + 1].second - y0) * (xy[i].first - x0);
    return std::abs(twice) / 2.0;
}

double distanceFrom(const LatLon& base, const LatLon& p)
{
    const double L0 = measuringMeridian(base.lon);
    double X0, Y0, X1, Y1;
    measuringProject(base.lat, base.lon, L0, X0, Y0);
    measuringProject(p.lat, p.lon, L0, X1, Y1);
    return std::hypot(X1 - X0, Y1 - Y0);
}

QString LengthText(double metres, int unit)
{
    return unit == 1 ? QStringLiteral("Chiều dài : ") + platform::formatFixed(metres / 1000.0, 3) + QStringLiteral(" km")
                     : QStringLiteral("Chiều dài : ") + platform::formatFixed(metres, 3) + QStringLiteral(" m");
}

QString PerimeterText(double metres, int unit)
{
    return unit == 1 ? QStringLiteral("Chu vi: ") + platform::formatFixed(metres / 1000.0, 3) + QStringLiteral(" km")
                     : QStringLiteral("Chu vi: ") + platform::formatFixed(metres, 3) + QStringLiteral(" m");
}

QString AreaText(double squareMetres, int unit)
{
    switch (unit) {
    // 12345.679 square metres reads 1.2346 here; a unit other than 1 or 2 falls to square metres.
    case 1: return QStringLiteral("Diện tích: ") + platform::formatFixed(squareMetres / 10000.0, 4) + QStringLiteral("ha");
    case 2:
        return QStringLiteral("Diện tích: ") + platform::formatFixed(squareMetres / 1000000.0, 6) + QStringLiteral("km2");
    default: return QStringLiteral("Diện tích: ") + platform::formatFixed(squareMetres, 3) + QStringLiteral("m2");
    }
}

} // namespace webmap
