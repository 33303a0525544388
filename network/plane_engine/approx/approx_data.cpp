/*
 * Fills the working tables of the approximate coordinates. The point table is sized in one go and
 * its fixed points are then set by number, while observations are appended one at a time. Each
 * append touches every list of its group, so one index k addresses the same observation in all of
 * them, and the counts can be read from a single list.
 */
#include "network/plane_engine/approx/approx_data.h"

namespace plane_engine::approx {

namespace {
// The first push also creates the unused element 0, so the first value lands at index 1 and size()
// - 1 is the count.
template <typename T>
void pushOneBased(std::vector<T>& v, T value)
{
    if (v.empty())
        v.push_back(T{});
    v.push_back(value);
}
} // namespace

const char* methodName(ApproxMethod m)
{
    // There is no default label, so a compiler can warn when a new enumerator has no name here.
    switch (m) {
    case ApproxMethod::None: return "None";
    case ApproxMethod::Given: return "Given";
    case ApproxMethod::FromAzimuths: return "ApproxFromAzimuths";
    case ApproxMethod::PolarFromStationAngles: return "PolarFromStationAngles";
    case ApproxMethod::TriangleSineRule: return "TriangleSineRule";
    case ApproxMethod::ForwardIntersectionStation: return "ForwardIntersectionStation";
    case ApproxMethod::ForwardIntersectionMeasured: return "ForwardIntersectionMeasured";
    case ApproxMethod::TwoStationResection: return "TwoStationResection";
    case ApproxMethod::StationByAngleAndDistance: return "StationByAngleAndDistance";
    case ApproxMethod::StationByThreeAngles: return "StationByThreeAngles";
    case ApproxMethod::DistanceIntersection: return "DistanceIntersection";
    case ApproxMethod::LocalSeed: return "LocalSeed";
    case ApproxMethod::FreeSeed: return "FreeSeed";
    case ApproxMethod::FreePolar: return "FreePolar";
    case ApproxMethod::FreeTriangle: return "FreeTriangle";
    case ApproxMethod::FromFile: return "FromFile";
    case ApproxMethod::RayIntersection: return "RayIntersection";
    case ApproxMethod::OwnAngleResection: return "OwnAngleResection";
    }
    return "?";
}

void ApproxData::addAngle(int left, int middle, int right, double value)
{
    pushOneBased(AngleLeft, left);
    pushOneBased(AngleMiddle, middle);
    pushOneBased(AngleRight, right);
    pushOneBased(AngleValue, value);
}

void ApproxData::addDistance(int from, int to, double value)
{
    pushOneBased(DistanceFrom, from);
    pushOneBased(DistanceTo, to);
    pushOneBased(DistanceValue, value);
    // Until a caller stores a separate height-reduced value, this equals the distance itself, with
    // zero correction.
    pushOneBased(HeightReducedDistance, value);
    pushOneBased(DistanceHeightCorrection, 0.0);
    pushOneBased(DistanceGridValue, 0.0);
    pushOneBased(DistanceGridCorrection, 0.0);
}

void ApproxData::addAzimuth(int from, int to, double value)
{
    pushOneBased(AzimuthFrom, from);
    pushOneBased(AzimuthTo, to);
    pushOneBased(AzimuthValue, value);
}

void ApproxData::addStationAngle(int left, int at, int right, double value)
{
    pushOneBased(StationAngleLeft, left);
    pushOneBased(StationAngleAt, at);
    pushOneBased(StationAngleRight, right);
    pushOneBased(StationAngleValue, value);
}

void ApproxData::addFoundTriangle(int a, int b, int c, double angleA, double angleB, double angleC)
{
    pushOneBased(FoundTriangleVertexA, a);
    pushOneBased(FoundTriangleVertexB, b);
    pushOneBased(FoundTriangleVertexC, c);
    pushOneBased(FoundTriangleAngleA, angleA);
    pushOneBased(FoundTriangleAngleB, angleB);
    pushOneBased(FoundTriangleAngleC, angleC);
}

// Clears whatever the table held, so call it before setFixed or before copying coordinates in.
// With 3 new and 2 fixed points n is 6: element 0 and points 1..5, the fixed ones being 4 and 5.
void ApproxData::resizePoints(int newCount, int fixedCount)
{
    NewCount = newCount;
    FixedCount = fixedCount;
    const int n = newCount + fixedCount + 1;
    PointName.assign(n, QString());
    for (int p = 1; p < n; ++p)
        PointName[p] = QStringLiteral("P%1").arg(p);
    PointX.assign(n, kNotComputed);
    PointY.assign(n, kNotComputed);
    FixedX.assign(n, 0.0);
    FixedY.assign(n, 0.0);
}

// pointNo is the number in the whole point table, not 1..FixedCount. Writing PointX and PointY as
// well makes the point count as computed from the start.
void ApproxData::setFixed(int pointNo, double x, double y)
{
    FixedX[pointNo] = x;
    FixedY[pointNo] = y;
    PointX[pointNo] = x;
    PointY[pointNo] = y;
}

} // namespace plane_engine::approx
