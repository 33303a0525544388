/*
 * Computes allowed errors from a standard's index and a length, and writes them into baselines,
 * sides and loop variants. The loop limits come from formulas or, for standard 0, from tables of
 * nodes joined by straight lines. The setters only store limits, leaving the comparison to the
 * caller, and the lengths they read must be filled in beforehand, except the DS that
 * SetBaselineLimit derives itself.
 */
#include "gnss/report/limits.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace gnss_report {

namespace {
// No check: maxima nothing reaches and a ratio every baseline passes.
constexpr double kNoLimit = 1e24;

// Nodes must stand in rising order of S, as brokenLine searches them from the front.
struct Node {
    double S, N; // perimeter (m) and divisor: allowed closure S/N
};
// Standard 0. The nodes the standard gives twice (6000 m for triangles,
// 400 m for quadrilaterals) take the divisor the interpolation on both sides
// runs through, so the allowed closure has no step at the node.
constexpr Node kTriangleNodes[] = {{300, 8160},    {450, 12200},   {600, 16300},   {1500, 40600},
                                   {3000, 80000},  {6000, 151000}, {9000, 210000}, {12000, 255000}};
constexpr Node kQuadrilateralNodes[] = {{400, 9430},   {600, 14100},   {800, 18800},    {2000, 46900},
                                        {4000, 92400}, {8000, 175000}, {12000, 242500}, {16000, 294500}};

// Interpolates the allowed closures S/N, not the divisors. Outside the table the ratio of the
// nearest end node holds.
template <size_t n>
double brokenLine(const Node (&nodes)[n], double S)
{
    if (S <= nodes[0].S)
        return S / nodes[0].N;
    if (S >= nodes[n - 1].S)
        return S / nodes[n - 1].N;
    for (size_t k = 0; k + 1 < n; ++k) {
        const Node& a = nodes[k];
        const Node& b = nodes[k + 1];
        if (S == a.S)
            return S / a.N;
        if (S < b.S) {
            const double va = a.S / a.N, vb = b.S / b.N;
            // A triangle of 4500 m lies midway between 3000/80000 = 0.0375 and 6000/151000 =
            // 0.0397, so it is allowed about 0.0386 m.
            return va + (vb - va) * (S - a.S) / (b.S - a.S);
        }
    }
    // Only a NaN perimeter gets here, and it gives NaN.
    return S / nodes[n - 1].N;
}
} // namespace

TThongsogh GetGioihanchung(int standard)
{
    switch (standard) {
    // The values are matched to the fields of TThongsogh by position.
    case 0: return {2, 6, 0.01, 0.05};
    case 1: return {1.5, 4, 0.05, 0.1};
    case 2: return {1.5, 4, 0.07, 0.14};
    case 3: return {-1, 1e23, 1e23, 1e23};
    default: return {};
    }
}

double BaselineRmsLimit(int standard, double S, double unchanged)
{
    switch (standard) {
    case 0:
        if (S < 200)
            return 0.02;
        // A constant 10 mm and 10 mm per km are combined as a root of squares: 1000 m allows about
        // 0.0141 m.
        return std::sqrt(std::pow(10.0 * S / 1000000.0, 2) + 0.0001);
    case 1:
    case 2: return 4.0 * S / 1000000.0 + 0.01;
    case 3: return kNoLimit;
    default: return unchanged;
    }
}

void SetBaselineLimit(int standard, TTridocanhB1& b)
{
    b.DS = std::sqrt(b.DX * b.DX + b.DY * b.DY + b.DZ * b.DZ);
    // DS has to be renewed first, since the limit depends on it. Passing the present RmsCF keeps
    // it for an unknown standard.
    b.RmsCF = BaselineRmsLimit(standard, b.DS, b.RmsCF);
}

void SetSideLimits(int standard, TTridocanhB7& s)
{
    switch (standard) {
    case 0: s.mstcf = s.DS / 45000.0; s.mpvcf = 2; break;
    case 1: s.mstcf = s.DS / 50000.0; s.mpvcf = s.DS >= 400 ? 5 : 10; break;
    case 2: s.mstcf = s.DS / 25000.0; s.mpvcf = 10; break;
    case 3: s.mstcf = kNoLimit; s.mpvcf = kNoLimit; break;
    default: break;
    }
}

void TinhdhTC(TGnssResults& r)
{
    if (!hasItems(r.ListB7) || !hasItems(r.ListPointGPS))
        return;
    for (TTridocanhB7& side : *r.ListB7) {
        // Reset for each side, so a height found for the previous side cannot leak into this one.
        double h1 = MissingValue, h2 = MissingValue;
        for (const TPointGPS& p : *r.ListPointGPS) {
            if (p.T1 == side.T1)
                h1 = p.Htc;
            if (p.T1 == side.T2)
                h2 = p.Htc;
            // Both heights are needed before DH is written. Until then, a later point of the same
            // name replaces the height found earlier.
            if (!isMissing(h1) && !isMissing(h2)) {
                side.DH = h2 - h1;
                break;
            }
        }
    }
}

double LoopLinearLimit(int standard, int sides, double S)
{
    switch (standard) {
    // Any count of sides other than 4 uses the triangle table.
    case 0: return sides == 4 ? brokenLine(kQuadrilateralNodes, S) : brokenLine(kTriangleNodes, S);
    // The two branches meet at 5000 m, where S / 100000 is just 0.05.
    case 1: return S >= 5000 ? S / 100000.0 : 0.05;
    case 2: return S / 50000.0;
    default: return kNoLimit;
    }
}

double LoopLinearLimitLeast(int standard, int sides, double from, double to)
{
    // A broken line is least at an end or at a node between; the other
    // standards' limits do not fall as the perimeter grows.
    double least = std::min(LoopLinearLimit(standard, sides, from), LoopLinearLimit(standard, sides, to));
    // The end points alone are not enough, because the triangle line dips: from 400 to 700 m the
    // ends allow 0.03685 and 0.03683, but the node at 600 m only 0.03681.
    if (standard == 0)
        for (const Node& n : sides == 4 ? std::span<const Node>(kQuadrilateralNodes) : std::span<const Node>(kTriangleNodes))
            if (n.S > from && n.S < to)
                least = std::min(least, LoopLinearLimit(standard, sides, n.S));
    return least;
}

double LoopHeightLimit(int standard, double S)
{
    switch (standard) {
    case 0:
    // Grows with the root of the length in km: 4000 m allows 0.06 m.
    case 1: return 0.03 * std::sqrt(S / 1000.0);
    case 2: return 0.05 * std::sqrt(S / 1000.0);
    default: return kNoLimit;
    }
}

void GetGioihanLoop(int standard, TLoop& loop)
{
    for (TLoopVariant& v : loop.variants) {
        // Each variant has its own perimeter Ca, so variants of one loop can get different limits.
        v.Ks = LoopLinearLimit(standard, loop.sideCount(), v.Ca);
        v.Kh = LoopHeightLimit(standard, v.Ca);
    }
}

} // namespace gnss_report
