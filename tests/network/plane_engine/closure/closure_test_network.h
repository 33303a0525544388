#pragma once
// A small network for the closure tests, given by its true points: angles
// and distances are observed from them (radians and metres, as the closure
// check holds them after its conversion), with an error where a test puts
// one; routes are typed by point names.

#include "network/plane_engine/closure/closure_check.h"
#include "network/plane_engine/closure/station_angles.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "common/plane_geometry.h"

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace plane_engine::testing {

inline constexpr double kSecond = std::numbers::pi / 180.0 / 3600.0;

struct ClosureTestNetwork {
    struct Point {
        QString name;
        double x, y;
        bool fixed;
    };
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    plane_engine::PlaneRun run{data, state, host};
    plane_engine::closure::ClosureState closure;
    std::map<QString, int> number;
    std::vector<Point> truth{Point{}};

    // New points first, then the fixed ones; FixedX/FixedY by point number.
    explicit ClosureTestNetwork(const std::vector<Point>& points)
    {
        std::vector<Point> ordered;
        for (const Point& p : points)
            if (!p.fixed)
                ordered.push_back(p);
        for (const Point& p : points)
            if (p.fixed)
                ordered.push_back(p);
        data.PointName = {QString()};
        data.PointX = data.PointY = data.FixedX = data.FixedY = {0.0};
        for (const Point& p : ordered) {
            truth.push_back(p);
            number[p.name] = int(truth.size()) - 1;
            data.PointName.push_back(p.name);
            data.PointX.push_back(0.0);
            data.PointY.push_back(0.0);
            data.FixedX.push_back(p.fixed ? p.x : 0.0);
            data.FixedY.push_back(p.fixed ? p.y : 0.0);
            (p.fixed ? data.FixedCount : data.NewCount)++;
        }
        data.PointCount = data.NewCount + data.FixedCount;
        data.NoGridReduction = 1;
        data.AngleLeft = data.AngleMiddle = data.AngleRight = {0};
        data.AngleValue = data.AngleSec = {0.0};
        data.AngleDeg = data.AngleMin = {0};
        data.DistanceFrom = data.DistanceTo = {0};
        data.DistanceValue = {0.0};
        data.RouteText = {QString()};
    }
    int id(const QString& name) const { return number.at(name); }
    double trueAngle(const QString& l, const QString& m, const QString& r) const
    {
        const Point &L = truth[id(l)], &M = truth[id(m)], &R = truth[id(r)];
        double b = Azimuth(M.x, M.y, R.x, R.y) - Azimuth(M.x, M.y, L.x, L.y);
        return b < 0 ? b + 2 * std::numbers::pi : b;
    }
    // An angle (radians) with its degrees, minutes and seconds.
    void angle(const QString& l, const QString& m, const QString& r, double radians)
    {
        data.AngleLeft.push_back(id(l));
        data.AngleMiddle.push_back(id(m));
        data.AngleRight.push_back(id(r));
        data.AngleValue.push_back(radians);
        const double s = radians / kSecond;
        const int D = int(std::floor(s / 3600)), M = int(std::floor((s - D * 3600) / 60));
        data.AngleDeg.push_back(D);
        data.AngleMin.push_back(M);
        data.AngleSec.push_back(s - D * 3600.0 - M * 60.0);
        ++data.AngleCount;
    }
    void observedAngle(const QString& l, const QString& m, const QString& r, double errorSeconds = 0)
    {
        angle(l, m, r, trueAngle(l, m, r) + errorSeconds * kSecond);
    }
    void distance(const QString& a, const QString& b, double value)
    {
        data.DistanceFrom.push_back(id(a));
        data.DistanceTo.push_back(id(b));
        data.DistanceValue.push_back(value);
        ++data.DistanceCount;
    }
    void observedDistance(const QString& a, const QString& b, double error = 0)
    {
        const Point &A = truth[id(a)], &B = truth[id(b)];
        distance(a, b, std::hypot(B.x - A.x, B.y - A.y) + error);
    }
    // A traverse observed along its names: the angles at its inner points
    // and its sides (not those between two fixed points).
    void observeTraverse(const QStringList& names)
    {
        for (int i = 1; i + 1 < names.size(); ++i)
            observedAngle(names[i - 1], names[i], names[i + 1]);
        for (int i = 0; i + 1 < names.size(); ++i)
            if (!(truth[id(names[i])].fixed && truth[id(names[i + 1])].fixed))
                observedDistance(names[i], names[i + 1]);
    }
    void route(const QStringList& names)
    {
        QStringList numbers;
        for (const QString& n : names)
            numbers << QString::number(id(n));
        data.RouteText.push_back(numbers.join(u' '));
        ++data.RouteCount;
    }
    // The station angles, then the closures of the routes.
    void close()
    {
        data.EarthRadius = 6371000;
        closure.ClosureDistanceCount = data.DistanceCount;
        data.PointX.assign(data.PointCount + 1, 0.0);
        data.PointY.assign(data.PointCount + 1, 0.0);
        plane_engine::closure::BuildStationAngles(run);
        plane_engine::closure::CheckClosureRoutes(run, closure);
    }
    QString checklist() const { return data.ClosureChecklist.join(u'\n'); }
};

} // namespace plane_engine::testing
