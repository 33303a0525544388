#include "network/plane_engine/approx/approx_geometry.h"

namespace plane_engine::approx {

PlanePoint PolarPointReduced(const GridReduction& g, PlanePoint p1, PlanePoint p2, double angle, double d)
{
    PlanePoint q;
    ::PolarPointReduced(p1.x, p1.y, p2.x, p2.y, angle, d, g.settings(), q.x, q.y);
    return q;
}

PlanePoint AngularIntersection(PlanePoint p1, PlanePoint p2, double a1, double a2)
{
    PlanePoint q;
    ::AngularIntersection(p1.x, p1.y, p2.x, p2.y, a1, a2, q.x, q.y);
    return q;
}

PlanePoint LinearIntersection(PlanePoint p1, PlanePoint p2, double d1, double d2)
{
    PlanePoint q;
    // False only tells that the sides do not close; the point is still the
    // one the members want.
    (void)::LinearIntersection(p1.x, p1.y, p2.x, p2.y, d1, d2, q.x, q.y);
    return q;
}

} // namespace plane_engine::approx
