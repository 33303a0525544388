/*
 * Settles the sign of the orientation and in-circle determinants without rounding error. Values
 * are held as expansions, lists of doubles from smallest to largest whose exact sum is the value:
 * difference makes them from coordinates, sum, scale and product combine them, and estimateSign
 * reads the result. The functions share no state, but they rely on strict IEEE rounding, since a
 * compiler allowed to reassociate arithmetic could reduce the error terms of twoSum to 0.
 */
#include "terrain/predicates.h"

#include <cmath>
#include <vector>

namespace terrain {
namespace {

using Expansion = std::vector<double>;

// a + b = x + y exactly, |y| <= ulp(x)/2.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    // Recovers what rounding lost, whichever operand is larger: a = 1 and b = 2^-60 give x = 1, bv
    // = 0, av = 1 and y = 2^-60.
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// a * b = x + y exactly (fused multiply-add gives the low part).
inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// e + b, e non-overlapping with components in increasing magnitude; zeros dropped.
Expansion growExpansion(const Expansion& e, double b)
{
    Expansion h;
    h.reserve(e.size() + 1);
    double q = b;
    for (double ei : e) {
        double sum, err;
        twoSum(q, ei, sum, err);
        q = sum;
        if (err != 0) h.push_back(err);
    }
    // Zero is kept as one 0.0 component, so the result is not empty.
    if (q != 0 || h.empty()) h.push_back(q);
    return h;
}

Expansion sum(const Expansion& e, const Expansion& f)
{
    Expansion h = e;
    for (double fi : f) h = growExpansion(h, fi);
    return h;
}

Expansion negate(Expansion e)
{
    for (double& v : e) v = -v;
    return e;
}

// e * b for one double b.
Expansion scale(const Expansion& e, double b)
{
    Expansion h;
    h.reserve(2 * e.size());
    if (e.empty()) return {0.0};
    double q, hh;
    twoProduct(e[0], b, q, hh);
    if (hh != 0) h.push_back(hh);
    for (size_t i = 1; i < e.size(); ++i) {
        double p1, p0;
        twoProduct(e[i], b, p1, p0);
        double s, t;
        twoSum(q, p0, s, t);
        if (t != 0) h.push_back(t);
        double s2, t2;
        // p1 + s: p1 is at least as large as the running sum's part
        twoSum(p1, s, s2, t2);
        if (t2 != 0) h.push_back(t2);
        q = s2;
    }
    if (q != 0 || h.empty()) h.push_back(q);
    return h;
}

Expansion product(const Expansion& e, const Expansion& f)
{
    Expansion h{0.0};
    for (double fi : f) h = sum(h, scale(e, fi));
    return h;
}

Expansion difference(double a, double b)
{
    double x, y;
    twoSum(a, -b, x, y);
    // The low part goes first to keep the order of increasing magnitude that growExpansion needs.
    if (y == 0) return {x};
    return {y, x};
}

// The sign of an expansion is that of its largest non-zero component.
double estimateSign(const Expansion& e)
{
    // Smaller components cannot outweigh the top one because they do not overlap: {-2^-60, 1} is
    // positive.
    for (size_t i = e.size(); i-- > 0;)
        if (e[i] != 0) return e[i];
    return 0;
}

double orientExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    const Expansion acx = difference(ax, cx), acy = difference(ay, cy);
    const Expansion bcx = difference(bx, cx), bcy = difference(by, cy);
    return estimateSign(sum(product(acx, bcy), negate(product(acy, bcx))));
}

double inCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const Expansion adx = difference(ax, dx), ady = difference(ay, dy);
    const Expansion bdx = difference(bx, dx), bdy = difference(by, dy);
    const Expansion cdx = difference(cx, dx), cdy = difference(cy, dy);
    const Expansion alift = sum(product(adx, adx), product(ady, ady));
    const Expansion blift = sum(product(bdx, bdx), product(bdy, bdy));
    const Expansion clift = sum(product(cdx, cdx), product(cdy, cdy));
    // The three minors follow the cycle a, b, c, as in the inline filter; swapping one pair would
    // flip that term's sign and break the agreement with incircle.
    const Expansion bc = sum(product(bdx, cdy), negate(product(bdy, cdx)));
    const Expansion ca = sum(product(cdx, ady), negate(product(cdy, adx)));
    const Expansion ab = sum(product(adx, bdy), negate(product(ady, bdx)));
    return estimateSign(sum(sum(product(alift, bc), product(blift, ca)), product(clift, ab)));
}

} // namespace

double orient2dExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    return orientExact(ax, ay, bx, by, cx, cy);
}

double incircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    return inCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

} // namespace terrain
