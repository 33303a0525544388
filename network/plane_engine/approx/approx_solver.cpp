/*
 * Gives provisional coordinates to the new points of a network by repeatedly finding an unknown
 * point that known points and observations determine. A point-fixing member computes a candidate,
 * most of them first test how far it moves under small angle errors, and place() checks it against
 * the other observations before storing it and raising ComputedCount. Candidates refused or judged
 * weak in the fixed frame are remembered and used when nothing better turns up. The driver works
 * from the fixed points first, then in local systems or a free network that are turned onto the
 * fixed points. frame_, LocalMode and PointStatus say which coordinates may be compared, so they
 * have to change together with the coordinates. tail() comes last, because the reduced distances
 * need final coordinates.
 */
#include "network/plane_engine/approx/approx_solver.h"

#include "platform/core/dialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plane_engine::approx {

ApproxSolver::ApproxSolver(ApproxData& data, ApproxState& state, const ApproxHost& host)
    : d_(data), s_(state), host_(host), index_(data)
{
    // Points are numbered from 1, so the arrays need one element more than there are points.
    // Resizing here only lengthens them: coordinates already present keep their values and the
    // added elements start as not computed.
    const int n = d_.pointCount() + 1;
    if (int(d_.PointX.size()) < n)
        d_.PointX.resize(n, kNotComputed);
    if (int(d_.PointY.size()) < n)
        d_.PointY.resize(n, kNotComputed);
    if (int(d_.FixedX.size()) < n)
        d_.FixedX.resize(n, 0.0);
    if (int(d_.FixedY.size()) < n)
        d_.FixedY.resize(n, 0.0);
    // Element 0 is no point: never known, so no method starts from it.
    d_.PointX[0] = kNotComputed;
    d_.PointY[0] = kNotComputed;
    s_.PlacedBy.assign(n, ApproxMethod::None);
    refused_.assign(n, Refused{});
    isStation_.assign(n, 0);
    stationStart_.assign(size_t(n) + 1, 0);
    // Groups the station angles by the point they were measured at, as one array with slices. This
    // first sweep counts them. The range test has to be the same as in the filling sweep below,
    // otherwise the slices would not match their contents.
    for (int k = 1; k <= d_.stationAngleCount(); ++k) {
        const int at = d_.StationAngleAt[k];
        if (at > 0 && at < n) {
            isStation_[at] = 1;
            ++stationStart_[size_t(at) + 1];
        }
    }
    for (int p = 1; p <= n; ++p)
        stationStart_[size_t(p)] += stationStart_[size_t(p) - 1];
    stationItems_.resize(size_t(stationStart_[size_t(n)]));
    {
        // The next free position in each slice; the last element of stationStart_ is just the end
        // mark and has no slice of its own.
        std::vector<int> fill(stationStart_.begin(), stationStart_.end() - 1);
        for (int k = 1; k <= d_.stationAngleCount(); ++k) {
            const int at = d_.StationAngleAt[k];
            if (at > 0 && at < n)
                stationItems_[size_t(fill[size_t(at)]++)] = k;
        }
    }
}

// Tests a candidate and stores it, returning true only when the point now has coordinates. It does
// not ask whether p is known already, so a caller must do that: placing a known point again would
// count it twice in ComputedCount.
bool ApproxSolver::place(int p, PlanePoint q, ApproxMethod how)
{
    // A zero sine or coincident points give infinite or undefined numbers;
    // such a point stays uncomputed, so the failure report names it instead
    // of the adjustment starting from nonsense.
    if (p < 1 || p > d_.pointCount())
        return false; // an observation with a point number outside the table places nothing
    // A northing equal to kNotComputed is turned away too, since the point would count as placed
    // and still read as unknown.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || q.x == kNotComputed) {
        ++s_.rejectedNonFinite;
        return false;
    }
    // Two observations are enough to fix two coordinates, so a fit has something to balance only
    // from the third one on.
    PlacementCheck check = checkPlacement(p, q);
    if (check.agrees() && check.checks > 2) {
        // More observations reach the point than the member used: the point
        // is fitted to all of them, so errors do not grow from point to point.
        const PlanePoint fitted = fitToObservations(p, q);
        const PlacementCheck refitted = checkPlacement(p, fitted);
        // The fitted position replaces the member's own only when its worst ratio is no larger;
        // otherwise the candidate stays exactly where the member put it.
        if (refitted.agrees() && refitted.worst <= check.worst) {
            q = fitted;
            check = refitted;
        }
    }
    // A refused candidate is kept for placeBestRefused() only in the fixed frame, because
    // coordinates of a local system mean nothing once that system is gone. Of several refusals the
    // smallest worst ratio stays: one at 2.4 replaces one at 3.1, but not the reverse.
    if (!check.agrees()) {
        ++s_.rejectedByCheck;
        if (frame_ == Frame::Fixed && !s_.LocalMode && p <= d_.NewCount
            && (!refused_[p].valid || check.worst < refused_[p].worst))
            refused_[p] = {true, q, how, check.worst};
        return false;
    }
    d_.PointX[p] = q.x;
    d_.PointY[p] = q.y;
    s_.PlacedBy[p] = how;
    ++s_.ComputedCount;
    // The point has a position now, so an older refused candidate must not be offered for it
    // later.
    refused_[p].valid = false;
    return true;
}

// Places two points or neither. The second is checked while the first already has its coordinates,
// so an observation between the two takes part in that check.
bool ApproxSolver::placeBoth(int p, PlanePoint q, int p2, PlanePoint q2, ApproxMethod how)
{
    if (!place(p, q, how))
        return false;
    if (place(p2, q2, how))
        return true;
    // Takes the first point back. unplace() leaves ComputedCount alone, so the count that place()
    // raised is lowered here.
    unplace(p);
    --s_.ComputedCount;
    return false;
}

// Decides between the two mirror solutions of one construction by the other observations that
// reach p. Returns true only when one of them was stored.
bool ApproxSolver::placeByRoot(int p, PlanePoint a, PlanePoint b, ApproxMethod how)
{
    switch (chooseRoot(p, a, b)) {
    case RootChoice::First: return place(p, a, how);
    case RootChoice::Second: return place(p, b, how);
    case RootChoice::NeitherAgrees:
        // Refused either way; the better one is kept as the point's refused placement.
        return place(p, checkPlacement(p, a).worst <= checkPlacement(p, b).worst ? a : b, how);
    case RootChoice::Undecided: break;
    }
    // Both roots fit what is known so far. The point is left open, because a later pass may know
    // another neighbour that tells them apart.
    ++s_.deferredAmbiguous;
    return false;
}

namespace {

// An angle difference (rad) folded into (-pi, pi].
double foldAngle(double a)
{
    // fmod leaves a value strictly between -2*pi and 2*pi, so one correction is enough. For
    // example 6.2 becomes 6.2 - 6.283 = -0.083, a small misfit across the zero direction.
    a = std::fmod(a, kTwoPi);
    if (a > kPi)
        a -= kTwoPi;
    else if (a <= -kPi)
        a += kTwoPi;
    return a;
}

// The clockwise angle at m from the direction to l to the direction to r (rad, [0, 2*pi)).
double angleAt(PlanePoint l, PlanePoint m, PlanePoint r)
{
    // Both azimuths lie in [0, 2*pi), so the difference needs at most one full turn. With 0.5 to
    // the right point and 6.0 to the left one, -5.5 becomes 0.783.
    double a = Azimuth(m, r) - Azimuth(m, l);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

} // namespace

// Measures how well p would fit at q without storing anything. Each usable observation gives
// misfit divided by tolerance, and worst keeps the largest ratio: 0.02 m against a tolerance of
// 0.05 m counts as 0.4.
PlacementCheck ApproxSolver::checkPlacement(int p, PlanePoint q) const
{
    PlacementCheck c;
    // The frame decides what can be compared. Distances mean nothing where the scale came from an
    // assumed base length, and azimuths mean nothing where the orientation was assumed, so those
    // observations are left out there.
    const bool local = frame_ == Frame::LocalTrueScale || frame_ == Frame::LocalFreeScale;
    const bool distances = frame_ != Frame::LocalFreeScale && frame_ != Frame::FreeFreeScale;
    const bool azimuths = frame_ == Frame::Fixed && !s_.LocalMode;
    // In a local system only points of status 0 belong to it. Points of status 1 already stand in
    // the fixed system, and mixing the two would compare coordinates of different frames.
    const auto usable = [&](int o) {
        return o != p && o >= 1 && o <= d_.pointCount() && known(o) && (!local || status(o) == 0);
    };
    const auto at = [&](int o) { return o == p ? q : pt(o); };
    // misfit and tolerance (m) of one observation.
    const auto count = [&](double misfit, double tolerance) {
        ++c.checks;
        c.worst = std::max(c.worst, misfit / tolerance);
    };
    const ObservationErrors& e = d_.errors;
    if (distances) {
        for (int k : index_.distancesAt(p)) {
            const int o = d_.DistanceFrom[k] == p ? d_.DistanceTo[k] : d_.DistanceFrom[k];
            if (!usable(o))
                continue;
            const double S = PlaneDistance(q, pt(o));
            const double D = d_.DistanceValue[k];
            // The tolerance grows with the length: a multiple of the standard error a + b * D,
            // plus a constant slack, plus a part proportional to D that leaves room for errors in
            // the neighbours' own approximate positions.
            count(std::fabs(S - D), kCheckSigmas * (e.distanceA + e.distanceB * D) + kCheckSlack + kCheckSlope * D);
        }
    }
    for (int k : index_.anglesTouching(p)) {
        const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
        if (l == m || r == m)
            continue;
        bool ok = true;
        // usable() says no for p itself, which is why p is let through separately. An angle with
        // one unknown point cannot be evaluated and is skipped, not counted against the candidate.
        for (int o : {l, m, r})
            if (o != p && !usable(o))
                ok = false;
        if (!ok)
            continue;
        const PlanePoint L = at(l), M = at(m), R = at(r);
        const double sl = PlaneDistance(M, L), sr = PlaneDistance(M, R);
        // Coinciding points have no direction between them, so the angle would be meaningless.
        if (sl <= 0.0 || sr <= 0.0)
            continue;
        // The sideways shift of p that explains the misfit.
        const double length = p == m ? 1.0 / (1.0 / sl + 1.0 / sr) : (p == l ? sl : sr);
        // Multiplying by the length turns radians into metres, so angles and distances share one
        // scale. A station 100 m and 300 m from its two targets has the length 1 / (1/100 + 1/300)
        // = 75 m, and 0.0001 rad counts there as 7.5 mm.
        const double misfit = std::fabs(foldAngle(angleAt(L, M, R) - d_.AngleValue[k])) * length;
        count(misfit, kCheckSigmas * e.angle * length + kCheckSlack + kCheckSlope * length);
    }
    if (azimuths) {
        for (int k : index_.azimuthsAt(p)) {
            const int a = d_.AzimuthFrom[k], b = d_.AzimuthTo[k];
            const int o = a == p ? b : a;
            if (!usable(o))
                continue;
            const double S = PlaneDistance(at(a), at(b));
            if (S <= 0.0)
                continue;
            // Folding matters near north: a computed azimuth of 0.001 and an observed one of 6.283
            // differ by about 0.0012 rad, not by almost a full turn.
            const double misfit = std::fabs(foldAngle(Azimuth(at(a), at(b)) - d_.AzimuthValue[k])) * S;
            count(misfit, kCheckSigmas * e.azimuth * S + kCheckSlack + kCheckSlope * S);
        }
    }
    return c;
}

// Finds how far a solution moves when its angles are slightly wrong. Each of the first `count`
// angles, four at most, is changed by plus and minus kCheckSigmas standard errors while the others
// stay put, and the largest movement of a solved point is returned in metres. solve() returns how
// many points it wrote.
double ApproxSolver::angleShift(int count, const Solution& solve) const
{
    double delta[4] = {0.0, 0.0, 0.0, 0.0};
    PlanePoint base[2], moved[2];
    const int n = solve(delta, base);
    const double step = kCheckSigmas * d_.errors.angle;
    double worst = 0.0;
    for (int i = 0; i < count && i < 4; ++i) {
        for (double sign : {-1.0, 1.0}) {
            delta[i] = sign * step;
            // A small change that makes the solution disappear means the geometry is at its limit,
            // so the shift counts as unbounded.
            if (solve(delta, moved) != n)
                return std::numeric_limits<double>::infinity();
            for (int k = 0; k < n; ++k) {
                const double shift = PlaneDistance(base[k], moved[k]);
                // Written with the negation so that an undefined shift gets in as well: a NaN
                // fails the comparison and is then recorded as infinite instead of being passed
                // over.
                if (!(shift <= worst))
                    worst = std::isfinite(shift) ? shift : std::numeric_limits<double>::infinity();
            }
        }
        // Back to zero before the next angle, so the changes do not add up.
        delta[i] = 0.0;
    }
    return worst;
}

// The movement that is still tolerated for p at q. It scales with the distance S to the nearest
// known point among the anchor and those that share a distance or an angle with p, and has
// kLeastWeakShift as its floor.
double ApproxSolver::weakShift(int p, PlanePoint q, int anchor) const
{
    double S = anchor > 0 && known(anchor) ? PlaneDistance(q, pt(anchor)) : std::numeric_limits<double>::infinity();
    for (int k : index_.distancesAt(p)) {
        const int o = d_.DistanceFrom[k] == p ? d_.DistanceTo[k] : d_.DistanceFrom[k];
        if (o != p && known(o))
            S = std::min(S, PlaneDistance(q, pt(o)));
    }
    for (int k : index_.anglesTouching(p))
        for (int o : {d_.AngleLeft[k], d_.AngleMiddle[k], d_.AngleRight[k]})
            if (o != p && known(o))
                S = std::min(S, PlaneDistance(q, pt(o)));
    // With no known neighbour at all S would stay infinite and allow everything; zero makes the
    // floor apply instead.
    if (!std::isfinite(S))
        S = 0.0;
    return std::max(kLeastWeakShift, kWeakFactor * kCheckSigmas * d_.errors.angle * S);
}

// Lets a member skip a configuration already found weak in the fixed frame, before it spends up to
// nine solutions on testing it again in the next pass.
bool ApproxSolver::weakBefore(const WeakKey& key) const
{
    return frame_ == Frame::Fixed && !s_.LocalMode && weak_.count(key) > 0;
}

// Expresses the shift as a multiple of what each point tolerates and takes the worst: a shift of
// 0.6 m against a limit of 0.2 m gives 3. True means the caller must not place the solution now.
bool ApproxSolver::deferIfWeak(double shift, int anchor, std::initializer_list<std::pair<int, PlanePoint>> points,
                               ApproxMethod how, const WeakKey& key)
{
    // Weakness is judged in the fixed frame alone; in local systems and the free network the
    // candidate goes straight on to place().
    if (frame_ != Frame::Fixed || s_.LocalMode)
        return false;
    double ratio = 0.0;
    for (const auto& [p, q] : points)
        ratio = std::max(ratio, shift / weakShift(p, q, anchor));
    return deferIfWeakRatio(ratio, points, how, key);
}

bool ApproxSolver::deferIfWeakRatio(double ratio, std::initializer_list<std::pair<int, PlanePoint>> points,
                                    ApproxMethod how, const WeakKey& key)
{
    // A ratio of 1 or less is acceptable. The separate NaN test is needed because a NaN also fails
    // `ratio > 1.0`, and an undefined ratio has to count as weak.
    if (!(ratio > 1.0) && !std::isnan(ratio))
        return false;
    if (frame_ != Frame::Fixed || s_.LocalMode)
        return false;
    // A solution that is no point at all is refused as such when placed.
    for (const auto& [p, q] : points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return false;
    ++s_.deferredWeak;
    // Remembered under the caller's key, which names the method and the observations or points
    // used, so weakBefore() can recognise the same configuration.
    weak_.insert(key);
    for (const auto& [p, q] : points) {
        // An infinite or undefined ratio is stored as 1e9. That keeps the records comparable, so
        // such a solution ranks behind one whose ratio is, say, 5, and is still there if nothing
        // else exists.
        const double worst = std::isfinite(ratio) ? ratio : 1e9;
        if (p >= 1 && p <= d_.NewCount && !known(p) && std::isfinite(q.x) && std::isfinite(q.y)
            && (!refused_[p].valid || worst < refused_[p].worst))
            refused_[p] = {true, q, how, worst};
    }
    return true;
}

// Improves q by up to five Gauss-Newton steps and returns it unchanged when there is nothing to
// gain or the equations cannot be solved. place() checks the result again and may still discard
// it.
PlanePoint ApproxSolver::fitToObservations(int p, PlanePoint q) const
{
    // Weighted least squares in the two coordinates of p alone, the other
    // points held: distances (m) with weight 1/(a + bS)^2, angles and
    // azimuths (rad) with 1/m^2; gradients by central differences.
    const bool local = frame_ == Frame::LocalTrueScale || frame_ == Frame::LocalFreeScale;
    // These frame rules have to match those of checkPlacement(); otherwise the fit would be pulled
    // by observations that the check does not look at.
    const bool distances = frame_ != Frame::LocalFreeScale && frame_ != Frame::FreeFreeScale;
    const bool azimuths = frame_ == Frame::Fixed && !s_.LocalMode;
    const auto usable = [&](int o) {
        return o != p && o >= 1 && o <= d_.pointCount() && known(o) && (!local || status(o) == 0);
    };
    struct Term {
        int kind; // 0 distance, 1 angle, 2 azimuth
        int k;
        double weight;
    };
    std::vector<Term> terms;
    const ObservationErrors& e = d_.errors;
    if (distances)
        for (int k : index_.distancesAt(p)) {
            const int o = d_.DistanceFrom[k] == p ? d_.DistanceTo[k] : d_.DistanceFrom[k];
            if (usable(o)) {
                // An example: with a = 0.005 m and b = 0.000003, a distance of 1000 m has the
                // error 0.008 m and the weight 1 / 0.000064 = 15625, so long lines pull less than
                // short ones.
                const double sd = e.distanceA + e.distanceB * d_.DistanceValue[k];
                terms.push_back({0, k, 1.0 / (sd * sd)});
            }
        }
    for (int k : index_.anglesTouching(p)) {
        const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
        if (l == m || r == m)
            continue;
        if ((l == p || usable(l)) && (m == p || usable(m)) && (r == p || usable(r)))
            terms.push_back({1, k, 1.0 / (e.angle * e.angle)});
    }
    if (azimuths)
        for (int k : index_.azimuthsAt(p)) {
            const int o = d_.AzimuthFrom[k] == p ? d_.AzimuthTo[k] : d_.AzimuthFrom[k];
            if (usable(o))
                terms.push_back({2, k, 1.0 / (e.azimuth * e.azimuth)});
        }
    // Two observations can be met by the two coordinates without any remainder, so there is
    // nothing to spread.
    if (terms.size() < 3)
        return q;
    // Computed minus observed value with p moved to a trial position and the other points where
    // they stand. Angular differences are folded, so the numerical gradients do not jump by a full
    // turn.
    const auto misfit = [&](const Term& t, PlanePoint at) {
        const auto pos = [&](int o) { return o == p ? at : pt(o); };
        switch (t.kind) {
        case 0: return PlaneDistance(at, pos(d_.DistanceFrom[t.k] == p ? d_.DistanceTo[t.k] : d_.DistanceFrom[t.k]))
                       - d_.DistanceValue[t.k];
        case 1: return foldAngle(angleAt(pos(d_.AngleLeft[t.k]), pos(d_.AngleMiddle[t.k]), pos(d_.AngleRight[t.k]))
                                 - d_.AngleValue[t.k]);
        default: return foldAngle(Azimuth(pos(d_.AzimuthFrom[t.k]), pos(d_.AzimuthTo[t.k])) - d_.AzimuthValue[t.k]);
        }
    };
    PlanePoint x = q;
    // Gradients come from positions 1 mm to either side, which is why the differences below are
    // divided by 2h = 0.002 m.
    const double h = 0.001; // m
    for (int iteration = 0; iteration < 5; ++iteration) {
        double n11 = 0, n12 = 0, n22 = 0, b1 = 0, b2 = 0, largest = 0;
        for (const Term& t : terms) {
            const double f = misfit(t, x);
            largest = std::max(largest, std::fabs(f) * std::sqrt(t.weight));
            const double gx = (misfit(t, {x.x + h, x.y}) - misfit(t, {x.x - h, x.y})) / (2 * h);
            const double gy = (misfit(t, {x.x, x.y + h}) - misfit(t, {x.x, x.y - h})) / (2 * h);
            // Sums the normal equations: n11, n12, n22 form the symmetric 2 by 2 matrix and b1, b2
            // the right-hand side. Multiplying by the weight makes metres and radians free of
            // their units.
            n11 += t.weight * gx * gx;
            n12 += t.weight * gx * gy;
            n22 += t.weight * gy * gy;
            b1 += t.weight * gx * f;
            b2 += t.weight * gy * f;
        }
        if (iteration == 0 && largest < 1e-3)
            return q; // the observations already agree to a thousandth of their errors
        const double det = n11 * n22 - n12 * n12;
        // Compared with n11 * n22 and not with a fixed number, so the test does not depend on the
        // size of the weights. If the observations all constrain x alone, n12 and n22 are 0, the
        // determinant is 0 and q is returned.
        if (!(det > 1e-12 * n11 * n22))
            return q;
        // The solution of the two equations by Cramer's rule, with the sign turned because the
        // step has to cancel the misfits.
        const double dx = -(n22 * b1 - n12 * b2) / det;
        const double dy = -(n11 * b2 - n12 * b1) / det;
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return q;
        x = {x.x + dx, x.y + dy};
        // A step below 0.1 mm ends the iteration. Without that the position after the fifth step
        // is returned as it is, and the check in place() decides about it.
        if (std::hypot(dx, dy) < 1e-4)
            break;
    }
    return x;
}

// Compares two candidate positions for p by the checks they pass, and stores nothing.
ApproxSolver::RootChoice ApproxSolver::chooseRoot(int p, PlanePoint a, PlanePoint b) const
{
    const PlacementCheck ca = checkPlacement(p, a), cb = checkPlacement(p, b);
    const bool close = PlaneDistance(a, b) <= kCloseRoots;
    // When exactly one root agrees with the observations, that one is the answer however small the
    // difference between the ratios.
    if (ca.agrees() != cb.agrees())
        return ca.agrees() ? RootChoice::First : RootChoice::Second;
    if (!ca.agrees())
        return RootChoice::NeitherAgrees;
    // Roots this near to each other are nearly the same point, so taking the better fit can do
    // little harm; roots further apart stay undecided.
    if (close)
        return ca.worst <= cb.worst ? RootChoice::First : RootChoice::Second;
    return RootChoice::Undecided;
}

// Falls back on the least bad refused or weak candidate, one point per call, so that the caller
// can run the normal members from it before the next is forced. With ratios of 1.8 for point 4 and
// 5.2 for point 9, point 4 is taken; on a tie the lower number wins.
bool ApproxSolver::placeBestRefused()
{
    int best = 0;
    for (int p = 1; p <= d_.NewCount; ++p)
        if (!known(p) && refused_[p].valid && (best == 0 || refused_[p].worst < refused_[best].worst))
            best = p;
    if (best == 0)
        return false;
    // Copied first and then invalidated, so the same candidate cannot come up again. The
    // coordinates are written directly because place() has no new reason to accept what was
    // refused or deferred before.
    const Refused r = refused_[best];
    refused_[best].valid = false;
    d_.PointX[best] = r.q.x;
    d_.PointY[best] = r.q.y;
    s_.PlacedBy[best] = r.how;
    ++s_.ComputedCount;
    ++s_.placedAfterRejection;
    return true;
}

// Returns a point to the unknown state. ComputedCount is not lowered here: the caller either
// corrects it or counts the points afresh.
void ApproxSolver::unplace(int p)
{
    if (p < 1 || p >= int(d_.PointX.size()))
        return;
    d_.PointX[p] = kNotComputed;
    d_.PointY[p] = kNotComputed;
    s_.PlacedBy[p] = ApproxMethod::None;
}

// Ends the run when the stop button was pressed. stop() does not return, so points placed up to
// then simply stay in the data.
void ApproxSolver::stopTest()
{
    if (host_.stopRequested())
        host_.stop();
}

// Counts from the coordinates themselves, because seeding, turning and resetting change points
// without going through place() and leave ComputedCount out of step.
int ApproxSolver::CountComputedPoints(int n) const
{
    int count = 0;
    for (int p = 1; p <= n && p < int(d_.PointX.size()); ++p)
        if (d_.PointX[p] != kNotComputed)
            ++count;
    return count;
}

void ApproxSolver::CountFixedEndDistances()
{
    int count = 0;
    // Comparing the two tests with != selects rows with exactly one fixed end. With NewCount = 10,
    // the row 3-12 counts, while 3-4 and 11-12 do not. FreeNetworkSolution() does nothing once
    // there are two such rows.
    for (int k = 1; k <= d_.distanceCount(); ++k)
        if ((d_.DistanceFrom[k] > d_.NewCount) != (d_.DistanceTo[k] > d_.NewCount))
            ++count;
    s_.FixedEndDistanceCount = count;
}

// ---------------------------------------------------------------------------
// Point-fixing members

void ApproxSolver::ApproxFromAzimuths()
{
    // Carries a known direction alpha from a to b over to the other points sighted from a. A right
    // point lies at alpha + beta, a left point at alpha - beta: with alpha = 1.0 and beta = 0.5
    // these are 1.5 and 0.5. The scan ends with the first point it places; later azimuths and
    // passes find the rest.
    const auto scanAngles = [&](int a, int b, double alpha) {
        const PlanePoint pa = pt(a);
        for (int t : index_.anglesAtMiddle(a)) {
            const int l = d_.AngleLeft[t], r = d_.AngleRight[t];
            const double beta = d_.AngleValue[t];
            double dd;
            if (l == b && !known(r)) {
                if (pair(a, r, &dd)) {
                    if (place(r, polarPoint(pa, alpha + beta, dd), ApproxMethod::FromAzimuths))
                        return;
                } else {
                    // Without a distance from a to r, the direction to r still serves as a link: a
                    // second angle at a that starts at r leads on to r2, at alpha + beta plus that
                    // second angle.
                    for (int t2 : index_.anglesLeftMiddle(r, a)) {
                        const int r2 = d_.AngleRight[t2];
                        if (pair(a, r2, &dd) && !known(r2)
                            && place(r2, polarPoint(pa, alpha + beta + d_.AngleValue[t2], dd), ApproxMethod::FromAzimuths))
                            return;
                    }
                }
            }
            if (r == b && !known(l) && pair(a, l, &dd)
                && place(l, polarPoint(pa, alpha + kTwoPi - beta, dd), ApproxMethod::FromAzimuths))
                return;
        }
    };

    for (int k = 1; k <= d_.azimuthCount(); ++k) {
        const int a = d_.AzimuthFrom[k], b = d_.AzimuthTo[k];
        const double alpha = d_.AzimuthValue[k];
        double dd;
        // An azimuth helps when exactly one end is known. The angles at that end are scanned even
        // if the other end could not be placed for want of a distance, since only its direction is
        // needed.
        if (known(a) && !known(b)) {
            if (pair(a, b, &dd))
                place(b, polarPoint(pt(a), alpha, dd), ApproxMethod::FromAzimuths);
            scanAngles(a, b, alpha);
        } else if (!known(a) && known(b)) {
            if (pair(a, b, &dd))
                place(a, polarPoint(pt(b), alpha + kPi, dd), ApproxMethod::FromAzimuths);
            // Seen from the other end the same line points the opposite way, hence the half turn.
            scanAngles(b, a, alpha + kPi);
        }
    }
}

// Places points by direction and distance from a known station with a known backsight. Points
// placed early in the loop can serve as station or backsight for later rows, and the loop ends as
// soon as n points are counted.
void ApproxSolver::PolarFromStationAngles(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int k = 1; k <= d_.stationAngleCount(); ++k) {
        const int l = d_.StationAngleLeft[k], m = d_.StationAngleAt[k], r = d_.StationAngleRight[k];
        const double beta = d_.StationAngleValue[k];
        double dd;
        if (known(l) && known(m) && qualifies(l, m) && !known(r) && pair(m, r, &dd))
            place(r, PolarPointReduced(d_.grid, pt(m), pt(l), beta, dd), ApproxMethod::PolarFromStationAngles);
        // Here the right point is the backsight, so the angle is turned the other way: 2*pi - beta
        // clockwise equals beta anticlockwise.
        if (known(m) && known(r) && qualifies(m, r) && !known(l) && pair(m, l, &dd))
            place(l, PolarPointReduced(d_.grid, pt(m), pt(r), kTwoPi - beta, dd), ApproxMethod::PolarFromStationAngles);
        if (s_.ComputedCount >= n)
            return;
    }
}

// Solves triangles that have all three angles and one known side for their third vertex. It
// returns after the first placement, and the surrounding pass loop calls it again for the next.
void ApproxSolver::TriangleSineRule(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int t = 1; t <= d_.foundTriangleCount(); ++t) {
        const int A = d_.FoundTriangleVertexA[t], B = d_.FoundTriangleVertexB[t], C = d_.FoundTriangleVertexC[t];
        const double a = d_.FoundTriangleAngleA[t], b = d_.FoundTriangleAngleB[t], c = d_.FoundTriangleAngleC[t];
        // The point opposite the known side, from the known vertex `from`
        // towards `to` turned by `turn`, at |from to| * sin(up) / sin(down).
        const auto tryCase = [&](int from, int to, int target, int up, int turn, int down) {
            // The angles are looked up as 0 for a, 1 for b and 2 for c. The same function serves
            // the solution itself, with zero changes, and the shift test, with small ones.
            const Solution solve = [&](const double* e, PlanePoint* out) {
                const double v[3] = {a + e[0], b + e[1], c + e[2]};
                const double s = PlaneDistance(pt(from), pt(to)) * std::sin(v[up]) / std::sin(v[down]);
                out[0] = polarPoint(pt(from), Azimuth(pt(from), pt(to)) + v[turn], s);
                return 1;
            };
            // Triangle and target together name the case, because one triangle can be tried for
            // different vertices.
            const WeakKey key{int(ApproxMethod::TriangleSineRule), t, target, 0};
            if (weakBefore(key))
                return false;
            PlanePoint q;
            const double zero[4] = {0, 0, 0, 0};
            solve(zero, &q);
            if (deferIfWeak(angleShift(3, solve), from, {{target, q}}, ApproxMethod::TriangleSineRule, key))
                return false;
            return place(target, q, ApproxMethod::TriangleSineRule);
        };
        // The known side is A-C and B is wanted: |AB| = |AC| * sin(c) / sin(b), turned by a from
        // the direction A to C. With |AC| = 100 m and angles of 90, 30 and 60 degrees at A, B and
        // C, |AB| = 100 * 0.866 / 0.5 = 173.2 m.
        if (known(A) && known(C) && qualifies(A, C) && !known(B) && tryCase(A, C, B, 2, 0, 1))
            return;
        if (known(B) && known(C) && qualifies(B, C) && !known(A) && tryCase(C, B, A, 1, 2, 0))
            return;
        if (known(A) && known(B) && qualifies(A, B) && !known(C) && tryCase(B, A, C, 0, 1, 2))
            return;
    }
}

// Intersects two rays from the ends of a known base, for either list of angles. The angle at m
// comes from row k, and the one at the other end is looked up by angles.valueOf in the same list.
// If both are 45 degrees, with m at (0, 0) and l at (100, 0), the point r falls at (50, 50).
void ApproxSolver::forwardIntersection(int n, const AngleList& angles, bool localOnly, ApproxMethod how)
{
    if (s_.ComputedCount >= n)
        return;
    for (int k = 1; k < int(angles.value.size()); ++k) {
        const int l = angles.left[k], m = angles.at[k], r = angles.right[k];
        const double beta = angles.value[k];
        // The angle at the other known point, from the same list.
        const auto gammaOf = [&](int i, int j, int kk) { return (index_.*angles.valueOf)(i, j, kk); };
        // The intersection of the rays from p1 and p2 with the angles a1, a2.
        const auto intersect = [&](int target, int p1, int p2, double a1, double a2) {
            // Only the two angles are varied; the base points are taken as given.
            const Solution solve = [&](const double* e, PlanePoint* out) {
                out[0] = AngularIntersection(pt(p1), pt(p2), a1 + e[0], a2 + e[1]);
                return 1;
            };
            const WeakKey key{int(how), k, target, 0};
            if (weakBefore(key))
                return;
            PlanePoint q;
            const double zero[4] = {0, 0, 0, 0};
            solve(zero, &q);
            if (!deferIfWeak(angleShift(2, solve), p1, {{target, q}}, how, key))
                place(target, q, how);
        };
        if (known(l) && known(m) && (!localOnly || qualifies(l, m)) && !known(r)) {
            const double gamma = gammaOf(r, l, m);
            // Zero is how the look-up reports an angle that was not measured, so no intersection
            // is attempted.
            if (gamma != 0.0)
                intersect(r, m, l, beta, gamma);
        }
        // The mirrored case, with the left point unknown. The base runs from r to m here so that
        // the target again lies to its right, where AngularIntersection() puts it.
        if (known(m) && known(r) && (!localOnly || qualifies(m, r)) && !known(l)) {
            const double gamma = gammaOf(m, r, l);
            if (gamma != 0.0)
                intersect(l, r, m, gamma, beta);
        }
        if (s_.ComputedCount >= n)
            return;
    }
}

void ApproxSolver::ForwardIntersectionStation(int n)
{
    // The base must also satisfy qualifies() for this list, which the `true` asks for.
    forwardIntersection(n,
                        {d_.StationAngleLeft, d_.StationAngleAt, d_.StationAngleRight, d_.StationAngleValue,
                         &ApproxIndex::stationAngleValue},
                        true, ApproxMethod::ForwardIntersectionStation);
}

void ApproxSolver::ForwardIntersectionMeasured(int n)
{
    // The measured angles go through the same routine, but without asking qualifies() for the
    // base.
    forwardIntersection(n,
                        {d_.AngleLeft, d_.AngleMiddle, d_.AngleRight, d_.AngleValue, &ApproxIndex::measuredAngleValue},
                        false, ApproxMethod::ForwardIntersectionMeasured);
}

namespace {

// Hansen's construction in an auxiliary frame (the first station at
// (-100, 0), the second at the origin) from the angles p, q, r, s (rad) of
// the two stations, then the two stations themselves seen from the known
// points L and R: out[0] the first, out[1] the second.
void hansenStations(PlanePoint L, PlanePoint R, double p, double q, double r, double s, PlanePoint* out)
{
    // The length of 100 m drops out of the result: only the angle rho is taken over from the
    // auxiliary frame, and the real size comes from the base L-R further down.
    const PlanePoint auxFirst{-100.0, 0.0};
    const PlanePoint auxOrigin{0.0, 0.0};
    const PlanePoint first = AngularIntersection(auxFirst, auxOrigin, p + q, kPi - (p + q + r));
    const PlanePoint r1 = AngularIntersection(first, auxFirst, r + s, q);
    const double rho = kPi - Azimuth(auxOrigin, r1);
    // rho, sigma and p are the three angles of the triangle formed by L, R and the first station,
    // so they add up to pi.
    const double sigma = kPi - (rho + p);
    out[0] = AngularIntersection(L, R, rho, sigma);
    out[1] = AngularIntersection(L, R, rho - (kPi - (p + q + r)), sigma + kPi - (q + r + s));
}

} // namespace

// Finds two stations that see each other and the same two known points, which neither could be
// fixed from alone. Each row with a known left and right point and an unknown station M is
// combined with the angles that bring in a second station N.
void ApproxSolver::TwoStationResection(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int i = 1; i <= d_.angleCount(); ++i) {
        const int L = d_.AngleLeft[i], M = d_.AngleMiddle[i], R = d_.AngleRight[i];
        const double bi = d_.AngleValue[i];
        if (!(known(L) && known(R) && qualifies(L, R) && !known(M)))
            continue;
        // One arrangement of angle j: the stations `a` and `b` (b may be
        // known) by Hansen's construction on the angles p, q, r, s.
        const auto arrangement = [&](int a, int b, int j, int tag, double p, double q, double r, double s) {
            // When b is known already the construction still uses it, but only a is tested for
            // weakness and placed, so the known point does not move.
            const bool both = !known(b);
            const Solution solve = [&](const double* e, PlanePoint* out) {
                hansenStations(pt(L), pt(R), p + e[0], q + e[1], r + e[2], s + e[3], out);
                return both ? 2 : 1;
            };
            // The tag gives the two arrangements different keys, and adding 1 for a known b
            // separates that case too: the values are 1 to 4.
            const WeakKey key{int(ApproxMethod::TwoStationResection), i, j, tag + (both ? 0 : 1)};
            if (weakBefore(key))
                return false;
            PlanePoint at[2];
            const double zero[4] = {0, 0, 0, 0};
            solve(zero, at);
            // Near the circle through the four points the two stations are
            // barely determined: such a solution waits for a better way.
            const double shift = angleShift(4, solve);
            if (both ? deferIfWeak(shift, L, {{a, at[0]}, {b, at[1]}}, ApproxMethod::TwoStationResection, key)
                     : deferIfWeak(shift, L, {{a, at[0]}}, ApproxMethod::TwoStationResection, key))
                return false;
            // Two unknown stations depend on the same four angles, so a contradiction at one
            // discredits the other as well; hence both or neither.
            return both ? placeBoth(a, at[0], b, at[1], ApproxMethod::TwoStationResection)
                        : place(a, at[0], ApproxMethod::TwoStationResection);
        };
        bool placed = false;
        // First arrangement: j = (N, M, L) with N unknown, k = (R, N, M), m = (L, N, R).
        for (int j : index_.anglesMiddleRight(M, L)) {
            const int N = d_.AngleLeft[j];
            if (known(N))
                continue;
            // Both angles at N have to be measured with exactly these triples. Zero means there is
            // no such row, and the next j is tried.
            const int k = index_.firstMeasuredAngle(R, N, M);
            const int m = index_.firstMeasuredAngle(L, N, R);
            if (k == 0 || m == 0)
                continue;
            // Success makes M known, so the search for this row has to end there.
            placed = arrangement(N, M, j, 1, d_.AngleValue[m], d_.AngleValue[k], d_.AngleValue[j], bi);
            if (placed)
                break;
        }
        // Second arrangement: j = (R, M, N), k = (M, N, L), m = (L, N, R); N may be known.
        if (!placed) {
            for (int j : index_.anglesLeftMiddle(R, M)) {
                const int N = d_.AngleRight[j];
                const int k = index_.firstMeasuredAngle(M, N, L);
                const int m = index_.firstMeasuredAngle(L, N, R);
                if (k == 0 || m == 0)
                    continue;
                if (arrangement(M, N, j, 3, bi, d_.AngleValue[j], d_.AngleValue[k], d_.AngleValue[m]))
                    break;
            }
        }
        if (s_.ComputedCount >= n)
            return;
    }
}

int ApproxSolver::angleAndDistanceRoots(PlanePoint nearP, PlanePoint farP, double beta, double dd, bool nearIsRight,
                                        PlanePoint* roots) const
{
    // Sine rule in the triangle M, near, far: the angle at `far` has the sine
    // sin(beta) * dd / |near far|. Its two roots give two stations on the
    // circle of radius dd about `near`; a root is a solution only when the
    // angle at its station is beta again.
    const double b = PlaneDistance(nearP, farP);
    // For example sin(beta) = 0.5, dd = 150 m and a base of 100 m give 0.75. The angle at `far` is
    // then 48.6 or 131.4 degrees, and both can belong to a real station.
    double x = std::sin(beta) * dd / b;
    if (std::fabs(x) > 1.0 && std::fabs(x) <= 1.0 + 1e-9)
        x = x > 0 ? 1.0 : -1.0; // the tangent case, rounded past 1
    // A sine above 1 means the distance is too long for this angle and no station exists. The
    // negated test also turns away the undefined value that coinciding known points can give.
    if (!(std::fabs(x) <= 1.0))
        return 0;
    int found = 0;
    const double g = std::asin(x);
    for (double gamma : {g < 0.0 ? g + kTwoPi : g, kPi - g}) {
        const double rho = kPi - (gamma + beta); // the angle at `near`
        // Seen from `near`, the station lies clockwise of the line to `far` when `near` is the
        // left point of the angle, and anticlockwise when it is the right one.
        const double a = nearIsRight ? Azimuth(nearP, farP) + kTwoPi - rho : Azimuth(nearP, farP) + rho;
        const PlanePoint provisional = polarPoint(nearP, a, dd);
        const PlanePoint L = nearIsRight ? farP : nearP;
        const PlanePoint R = nearIsRight ? nearP : farP;
        // The sine cannot tell an angle from its supplement, so a root may belong to another angle
        // at the station. Measuring the angle afresh at the provisional point weeds such roots
        // out.
        if (std::fabs(foldAngle(angleAt(L, provisional, R) - beta)) > 1e-7)
            continue;
        // The reduction depends on the mean easting of the line, which is known only once a
        // provisional station exists. The direction stays the same and only the length changes.
        const double D = ReduceDistanceToGrid(d_.grid, dd, (nearP.y + provisional.y) / 2.0);
        const PlanePoint station = polarPoint(nearP, a, D);
        if (found == 1 && PlaneDistance(roots[0], station) <= 1e-6)
            continue; // the tangent case: one root
        roots[found++] = station;
    }
    return found;
}

// Solves for M, settles which of the two roots is meant, and then tests the chosen one for
// weakness against both the measurements and the known points before placing it.
void ApproxSolver::stationByAngleAndDistance(int M, int near, int far, double beta, double dd, bool nearIsRight)
{
    const WeakKey key{int(ApproxMethod::StationByAngleAndDistance), M, near, far};
    if (weakBefore(key))
        return;
    PlanePoint roots[2];
    const int found = angleAndDistanceRoots(pt(near), pt(far), beta, dd, nearIsRight, roots);
    if (found == 0)
        return;
    int chosen = 0;
    if (found == 2) {
        // With two roots the other observations at M must decide. If they cannot, M stays open and
        // a later pass tries again.
        switch (chooseRoot(M, roots[0], roots[1])) {
        case RootChoice::First: chosen = 0; break;
        case RootChoice::Second: chosen = 1; break;
        case RootChoice::NeitherAgrees:
            // Refused either way; the better one is kept as the point's refused placement.
            place(M, checkPlacement(M, roots[0]).worst <= checkPlacement(M, roots[1]).worst ? roots[0] : roots[1],
                  ApproxMethod::StationByAngleAndDistance);
            return;
        case RootChoice::Undecided: ++s_.deferredAmbiguous; return;
        }
    }
    // Near the tangent case the station moves far for a small change of the
    // angle or the distance, and it multiplies the errors of the two known
    // points' own approximate positions: such a station waits for a better way.
    const PlanePoint q = roots[chosen];
    // Solves again with changed input and measures to whichever root lies nearest the chosen
    // station, so a change in the order of the roots does not look like a large movement. If no
    // root is left the result stays infinite.
    const auto nearest = [&](PlanePoint nearP, PlanePoint farP, double b, double d) {
        PlanePoint moved[2];
        const int n = angleAndDistanceRoots(nearP, farP, b, d, nearIsRight, moved);
        double shift = std::numeric_limits<double>::infinity();
        for (int k = 0; k < n; ++k)
            shift = std::min(shift, PlaneDistance(q, moved[k]));
        return shift;
    };
    double shift = 0.0;
    const double dStep = kCheckSigmas * (d_.errors.distanceA + d_.errors.distanceB * dd);
    const double aStep = kCheckSigmas * d_.errors.angle;
    // The angle and the distance are changed one at a time, in both directions, and the largest
    // movement counts.
    for (const auto& [db, dd2] : {std::pair{aStep, 0.0}, std::pair{-aStep, 0.0}, std::pair{0.0, dStep}, std::pair{0.0, -dStep}})
        shift = std::max(shift, nearest(pt(near), pt(far), beta + db, dd + dd2));
    double amplification = 0.0;
    // Moves each known point by kPositionStep north, south, east and west in turn. Dividing the
    // largest movement of the station by that step gives the factor by which errors are passed on:
    // 0.3 m for a step of 0.1 m would be 3.
    for (const auto& [ex, ey] : {std::pair{1.0, 0.0}, std::pair{-1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0}}) {
        const PlanePoint moved{ex * kPositionStep, ey * kPositionStep};
        amplification = std::max(amplification, nearest({pt(near).x + moved.x, pt(near).y + moved.y}, pt(far), beta, dd));
        amplification = std::max(amplification, nearest(pt(near), {pt(far).x + moved.x, pt(far).y + moved.y}, beta, dd));
    }
    amplification /= kPositionStep;
    // Both measures are divided by their own limit first, so the larger of the two can be judged
    // against 1.
    if (deferIfWeakRatio(std::max(shift / weakShift(M, q, near), amplification / kWeakAmplification), {{M, q}},
                         ApproxMethod::StationByAngleAndDistance, key))
        return;
    place(M, q, ApproxMethod::StationByAngleAndDistance);
}

void ApproxSolver::StationByAngleAndDistance(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int k = 1; k <= d_.angleCount(); ++k) {
        const int L = d_.AngleLeft[k], M = d_.AngleMiddle[k], R = d_.AngleRight[k];
        const double beta = d_.AngleValue[k];
        if (!(known(L) && known(R) && qualifies(L, R) && !known(M)))
            continue;
        double dd;
        // The distance to the right point is tried first. The one to the left point is used if M
        // is still unknown afterwards.
        if (pair(M, R, &dd))
            stationByAngleAndDistance(M, R, L, beta, dd, true);
        if (!known(M) && pair(M, L, &dd))
            stationByAngleAndDistance(M, L, R, beta, dd, false);
    }
}

// Fixes a station M from its own angle between L and R together with the angles at L and R towards
// a third known point C. M is placed from L, so its direction needs the angle at L and its
// distance either a measurement or the formula below.
void ApproxSolver::StationByThreeAngles(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int i = 1; i <= d_.angleCount(); ++i) {
        const int L = d_.AngleLeft[i], M = d_.AngleMiddle[i], R = d_.AngleRight[i];
        const double bi = d_.AngleValue[i];
        if (!(known(L) && known(R) && qualifies(L, R) && !known(M)))
            continue;
        // j = (C, L, M) with C known, then k = (M, R, C): first in nested order.
        for (int j : index_.anglesMiddleRight(L, M)) {
            const int C = d_.AngleLeft[j];
            if (!known(C))
                continue;
            const int k = index_.firstMeasuredAngle(M, R, C);
            if (k == 0)
                continue;
            const double bj = d_.AngleValue[j], bk = d_.AngleValue[k];
            double measured;
            // A measured distance from L to M is preferred to the computed one. In that case the
            // angles at M and R no longer influence the result.
            const bool side = pair(L, M, &measured);
            const Solution solve = [&](const double* e, PlanePoint* out) {
                const double Bi = bi + e[0], Bj = bj + e[1], Bk = bk + e[2];
                // The distance of L from the line M-R, reached by way of C and divided by sin(Bi).
                // In a square with sides of 100 m the three angles are 90 degrees, and D = (100 *
                // 1 + 100 * 0) / 1 = 100 m.
                const double D = side ? measured
                                      : (PlaneDistance(pt(R), pt(C)) * std::sin(Bk)
                                         + PlaneDistance(pt(L), pt(C)) * std::sin(Bi + Bj))
                                            / std::sin(Bi);
                out[0] = polarPoint(pt(L), Azimuth(pt(L), pt(C)) + Bj, D);
                return 1;
            };
            const WeakKey key{int(ApproxMethod::StationByThreeAngles), i, j, 0};
            // Another angle at L may bring in a better point C, so a weak combination ends this
            // try and not the search for M.
            if (weakBefore(key))
                continue;
            PlanePoint q;
            const double zero[4] = {0, 0, 0, 0};
            solve(zero, &q);
            if (deferIfWeak(angleShift(3, solve), L, {{M, q}}, ApproxMethod::StationByThreeAngles, key))
                continue;
            if (place(M, q, ApproxMethod::StationByThreeAngles))
                break;
        }
        if (s_.ComputedCount >= n)
            return;
    }
}

namespace {

// The circle through P and Q on which the chord P-Q is seen under the
// clockwise angle th (rad) from P to Q: its centre, as (Y, X).
std::pair<double, double> chordCircleCentre(PlanePoint P, PlanePoint Q, double th)
{
    // c is the cotangent of the angle. At 90 degrees it is 0 and the centre is the middle of the
    // chord; near 0 or pi the centre runs off to infinity, and the result is then rejected further
    // on.
    const double c = std::cos(th) / std::sin(th);
    return {(P.y + Q.y) / 2 + c / 2 * (Q.x - P.x), (P.x + Q.x) / 2 - c / 2 * (Q.y - P.y)};
}

// The station that sees B at the clockwise angle tAB from A and C at tAC from
// A: the second meeting point of the two circles through A, which is A
// mirrored in the line of their centres. Not finite on the danger circle.
PlanePoint resectFromAngles(PlanePoint A, PlanePoint B, PlanePoint C, double tAB, double tAC)
{
    const auto [u1, v1] = chordCircleCentre(A, B, tAB);
    const auto [u2, v2] = chordCircleCentre(A, C, tAC);
    const double wu = u2 - u1, wv = v2 - v1;
    // s is the position along the line of centres where the perpendicular from A meets it.
    // Coinciding centres make the divisor 0 and the result undefined.
    const double s = ((A.y - u1) * wu + (A.x - v1) * wv) / (wu * wu + wv * wv);
    // Mirroring means twice the foot minus A: with A at (0, 0) and the foot at (40, 30) the
    // station is (80, 60). The centres were given as (Y, X), so v belongs to x and u to y.
    return {2 * (v1 + s * wv) - A.x, 2 * (u1 + s * wu) - A.y};
}

// Where the rays from p1 along the azimuth a1 and from p2 along a2 meet,
// when that is ahead of both; false for parallel rays or a meeting behind.
bool rayMeeting(PlanePoint p1, double a1, PlanePoint p2, double a2, PlanePoint* out)
{
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    // This is sin(a1 - a2), so it approaches 0 as the rays become parallel, regardless of how far
    // apart the stations are.
    const double det = s1 * c2 - c1 * s2;
    if (!(std::fabs(det) > 1e-12))
        return false;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // t1 and t2 are the distances along the two rays. From (0, 0) at 45 degrees and (100, 0) at
    // 135 degrees both are 70.7 m and the rays meet at (50, 50). A negative value would mean a
    // meeting behind the station.
    const double t1 = (dy * c2 - dx * s2) / det;
    const double t2 = (dy * c1 - dx * s1) / det;
    if (!(t1 > 0 && t2 > 0))
        return false;
    *out = {p1.x + t1 * c1, p1.y + t1 * s1};
    return true;
}

} // namespace

void ApproxSolver::directionsAt(int m, int start, std::vector<std::pair<int, double>>& out)
{
    // Directions (rad, clockwise from `start`) of the points sighted from m
    // that the angles at m chain to `start`, in the order they are reached.
    out.clear();
    const int N = d_.pointCount();
    if (start < 1 || start > N || m < 1 || m > N)
        return;
    // The scratch arrays are sized once for the network. Raising the stamp makes all earlier marks
    // out of date, so nothing has to be cleared between calls.
    if (int(directionSeen_.size()) < N + 1) {
        directionSeen_.assign(N + 1, 0);
        directionScratch_.assign(N + 1, 0.0);
    }
    ++directionStamp_;
    directionSeen_[start] = directionStamp_;
    directionScratch_[start] = 0.0;
    out.push_back({start, 0.0});
    const auto& measured = index_.anglesAtMiddle(m);
    const ApproxIndex::List stations = stationsAt(m);
    const auto visit = [&](int l, int r, double beta) {
        if (l < 1 || r < 1 || l > N || r > N || l == m || r == m)
            return false;
        const bool hasL = directionSeen_[l] == directionStamp_, hasR = directionSeen_[r] == directionStamp_;
        // An angle is of use only if exactly one of its sides has a direction. If both have one,
        // the first direction found stays, and the extra angle is not averaged in.
        if (hasL == hasR)
            return false;
        const int to = hasL ? r : l;
        // If the angle from `start` to A is 1.2 and the one from B to A is 0.5, A gets the
        // direction 1.2 and B gets 1.2 - 0.5 = 0.7. The sums are not brought back into one turn,
        // which the sines and cosines that use them do not need.
        const double dir = hasL ? directionScratch_[l] + beta : directionScratch_[r] - beta;
        directionSeen_[to] = directionStamp_;
        directionScratch_[to] = dir;
        out.push_back({to, dir});
        return true;
    };
    // An angle early in the list may become usable only through a later one, so the sweeps repeat
    // until one adds nothing. Each repetition has added at least one point, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (int k : measured)
            grew |= visit(d_.AngleLeft[k], d_.AngleRight[k], d_.AngleValue[k]);
        for (int k : stations)
            grew |= visit(d_.StationAngleLeft[k], d_.StationAngleRight[k], d_.StationAngleValue[k]);
    }
}

// Places a point that was sighted from two or more known stations, even when no single angle joins
// it to a known backsight, because directionsAt() chains the angles at a station together.
void ApproxSolver::RayIntersection(int n)
{
    if (s_.ComputedCount >= n)
        return;
    const int N = d_.pointCount();
    struct Ray {
        int station, backsight;
        double azimuth;
    };
    std::vector<Ray> rays;
    std::vector<int> stations;
    std::vector<std::pair<int, double>> dirs;
    for (int p = 1; p <= N; ++p) {
        if (known(p))
            continue;
        // The known stations that sighted p, in the order of the angle lists.
        stations.clear();
        // Keeps a station once however many angles it has to p; a second ray from the same place
        // would not give an intersection.
        const auto addStation = [&](int m) {
            if (m != p && known(m) && std::find(stations.begin(), stations.end(), m) == stations.end())
                stations.push_back(m);
        };
        // Angles measured at p itself are left out here: they are p's own sightings and belong to
        // the resection.
        for (int k : index_.anglesTouching(p))
            if (d_.AngleMiddle[k] != p)
                addStation(d_.AngleMiddle[k]);
        for (int k : index_.stationAnglesLeftOrRight(p))
            addStation(d_.StationAngleAt[k]);
        if (stations.size() < 2)
            continue;
        // Each oriented on the first known point its angles chain p to.
        rays.clear();
        for (int m : stations) {
            directionsAt(m, p, dirs);
            for (const auto& [v, dir] : dirs)
                if (v != p && known(v) && qualifies(m, v)) {
                    // Directions are counted from p, so the azimuth to p is the one to the
                    // backsight minus the backsight's direction. If the backsight has the azimuth
                    // 2.0 and the direction 0.8, p lies at 1.2.
                    rays.push_back({m, v, Azimuth(pt(m), pt(v)) - dir});
                    break;
                }
        }
        bool placed = false;
        for (size_t i = 0; i < rays.size() && !placed; ++i)
            for (size_t j = i + 1; j < rays.size() && !placed; ++j) {
                const Ray a = rays[i], b = rays[j];
                const Solution solve = [&](const double* e, PlanePoint* out) {
                    return rayMeeting(pt(a.station), a.azimuth + e[0], pt(b.station), b.azimuth + e[1], out) ? 1 : 0;
                };
                const WeakKey key{int(ApproxMethod::RayIntersection), p, a.station, b.station};
                if (weakBefore(key))
                    continue;
                PlanePoint q;
                const double zero[4] = {0, 0, 0, 0};
                // No common point ahead of both stations: this pair says nothing about p, and the
                // next is tried.
                if (solve(zero, &q) == 0)
                    continue;
                if (deferIfWeak(angleShift(2, solve), a.station, {{p, q}}, ApproxMethod::RayIntersection, key))
                    continue;
                placed = place(p, q, ApproxMethod::RayIntersection);
            }
        if (s_.ComputedCount >= n)
            return;
    }
}

// Places a point from the angles measured at the point itself, provided they link at least three
// known points. No distance and no sighting towards it from elsewhere is needed.
void ApproxSolver::ResectionFromOwnAngles(int n)
{
    if (s_.ComputedCount >= n)
        return;
    const int N = d_.pointCount();
    std::vector<std::pair<int, double>> dirs, targets;
    for (int p = 1; p <= N; ++p) {
        if (known(p))
            continue;
        const auto& measured = index_.anglesAtMiddle(p);
        const ApproxIndex::List stations = stationsAt(p);
        if (measured.empty() && stations.empty())
            continue;
        // The directions of p's rounds, from the first known point sighted.
        int start = 0;
        // The first known target becomes the zero direction. The measured angles are searched
        // before the station angles, and the first hit is kept.
        for (int k : measured)
            for (int v : {d_.AngleLeft[k], d_.AngleRight[k]})
                if (start == 0 && v != p && known(v))
                    start = v;
        for (int k : stations)
            for (int v : {d_.StationAngleLeft[k], d_.StationAngleRight[k]})
                if (start == 0 && v != p && known(v))
                    start = v;
        if (start == 0)
            continue;
        directionsAt(p, start, dirs);
        targets.clear();
        for (const auto& [v, dir] : dirs)
            if (v != p && known(v) && qualifies(v, v))
                targets.push_back({v, dir});
        // Three targets give two independent angles, just enough for two coordinates.
        if (targets.size() < 3)
            continue;
        // The first three known points, the first one kept, that give a
        // placement which is not weak; a few of them are enough.
        const size_t limit = std::min<size_t>(targets.size(), 8);
        bool placed = false;
        // A stays the first target while B and C vary, which with eight targets makes at most 21
        // combinations. A combination that is weak or refused makes room for the next.
        for (size_t j = 1; j < limit && !placed; ++j)
            for (size_t k = j + 1; k < limit && !placed; ++k) {
                const int A = targets[0].first, B = targets[j].first, C = targets[k].first;
                const double tAB = targets[j].second, tAC = targets[k].second;
                const Solution solve = [&](const double* e, PlanePoint* out) {
                    out[0] = resectFromAngles(pt(A), pt(B), pt(C), tAB + e[0], tAC + e[1]);
                    return std::isfinite(out[0].x) && std::isfinite(out[0].y) ? 1 : 0;
                };
                const WeakKey key{int(ApproxMethod::OwnAngleResection), p, B, C};
                if (weakBefore(key))
                    continue;
                PlanePoint q;
                const double zero[4] = {0, 0, 0, 0};
                if (solve(zero, &q) == 0)
                    continue;
                if (deferIfWeak(angleShift(2, solve), A, {{p, q}}, ApproxMethod::OwnAngleResection, key))
                    continue;
                placed = place(p, q, ApproxMethod::OwnAngleResection);
            }
        if (s_.ComputedCount >= n)
            return;
    }
}

int ApproxSolver::AskTriangleOrientation(const QString& text)
{
    const QString full = text + QStringLiteral(" ?\n\n") + QStringLiteral("Yes:       Cùng chiều kim đồng hồ.\n")
                         + QStringLiteral("No:       Ngược chiều kim đồng hồ.\n") + QStringLiteral("Cancel: Dừng tính.");
    // The answer is passed on as a number: 6 for clockwise, 7 for anticlockwise, 2 for stopping
    // and 0 for anything else, and distanceIntersectionFor() acts on these values.
    switch (host_.ask(kTriangleCaption, full, platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question)) {
    case platform::DialogAnswer::Yes: return 6;
    case platform::DialogAnswer::No: return 7;
    case platform::DialogAnswer::Cancel: return 2;
    default: return 0;
    }
}

// Tries to fix the unknown end U of distance row i. First a third distance decides between the two
// mirror solutions, then other observations at U, and last the user, if questions are allowed.
// Returns whether U was placed, and false at once when both ends are known or both unknown.
bool ApproxSolver::distanceIntersectionFor(int i, int n)
{
    (void)n;
    const int from = d_.DistanceFrom[i], to = d_.DistanceTo[i];
    if (known(from) == known(to))
        return false;
    const int K = known(from) ? from : to;
    const int U = known(from) ? to : from;
    const double d1 = d_.DistanceValue[i];
    const auto& atU = index_.distancesAt(U);

    for (int j : atU) {
        if (known(U))
            break;
        const int K2 = d_.DistanceFrom[j] == U ? d_.DistanceTo[j] : d_.DistanceFrom[j];
        if (K2 == K || K2 == U || !known(K2))
            continue;
        const double d2 = d_.DistanceValue[j];
        // Two distances leave two points, mirrored in the line K-K2. P1 lies to the right of K to
        // K2, and swapping the ends gives P2 on the other side.
        const PlanePoint P1 = LinearIntersection(pt(K), pt(K2), d1, d2);
        const PlanePoint P2 = LinearIntersection(pt(K2), pt(K), d2, d1);
        const double a0 = Azimuth(pt(K2), pt(K));
        for (int k : atU) {
            const int S = d_.DistanceFrom[k] == U ? d_.DistanceTo[k] : d_.DistanceFrom[k];
            if (S == U || S == K || S == K2 || !known(S))
                continue;
            const double d3 = d_.DistanceValue[k];
            const PlanePoint Q1 = LinearIntersection(pt(K2), pt(S), d2, d3);
            const PlanePoint Q2 = LinearIntersection(pt(S), pt(K2), d3, d2);
            // The true position is among the solutions of both distance pairs, so the two that lie
            // closest together mark it. The candidate itself is taken from the first pair, that is
            // P1 or P2.
            const PlanePoint cands[4][2] = {{P1, Q1}, {P2, Q1}, {P1, Q2}, {P2, Q2}};
            int best = 0;
            double bestDist = PlaneDistance(P1, Q1);
            for (int c = 1; c < 4; ++c) {
                const double dist = PlaneDistance(cands[c][0], cands[c][1]);
                if (dist < bestDist) {
                    bestDist = dist;
                    best = c;
                }
            }
            const PlanePoint candidate = cands[best][0];
            bool accepted = false;
            if (d_.DistanceFrom[k] == U && bestDist < 2.0 && (!s_.LocalMode || (status(U) == 0 && status(K2) == 0)))
                accepted = place(U, candidate, ApproxMethod::DistanceIntersection);
            if (!accepted && d_.DistanceTo[k] == U && bestDist < 2.0) {
                double h = Azimuth(pt(K2), pt(S)) - a0;
                if (h > kPi / 2.0)
                    h -= kTwoPi;
                const double ah = std::fabs(h);
                if (ah > 0.017453292519943295769 && ah < 3.1241393610698499428
                    && (!s_.LocalMode || (status(S) == 0 && status(K2) == 0)))
                    accepted = place(U, candidate, ApproxMethod::DistanceIntersection);
            }
            if (accepted)
                return true;
        }
    }

    // No third distance decided: the other observations reaching U (an
    // angle, an azimuth, a distance from further off) may.
    for (int j : atU) {
        if (known(U))
            return true;
        const int K2 = d_.DistanceFrom[j] == U ? d_.DistanceTo[j] : d_.DistanceFrom[j];
        if (K2 == K || K2 == U || !known(K2) || (s_.LocalMode && (status(K) != 0 || status(K2) != 0)))
            continue;
        const double d2 = d_.DistanceValue[j];
        // In a local system the members reach this line only with both known points in that
        // system, because the test above skips the rest. A third distance has not settled the
        // side, so chooseRoot() looks at what else reaches U.
        placeByRoot(U, LinearIntersection(pt(K), pt(K2), d1, d2), LinearIntersection(pt(K2), pt(K), d2, d1),
                    ApproxMethod::DistanceIntersection);
    }
    // The question is reserved for the stage in which askOrientation_ is on, and is not asked when
    // the data has routes.
    if (known(U) || d_.RouteCount != 0 || !askOrientation_)
        return known(U);
    for (int j : atU) {
        const int K2 = d_.DistanceFrom[j] == U ? d_.DistanceTo[j] : d_.DistanceFrom[j];
        if (K2 == K || K2 == U || !known(K2))
            continue;
        const double d2 = d_.DistanceValue[j];
        const QString text = QStringLiteral("Xác định chiều của ba điểm sau: ") + d_.PointName[K] + QStringLiteral(" -> ")
                             + d_.PointName[K2] + QStringLiteral(" -> ") + d_.PointName[U];
        // The text is handed to the host before the dialog opens, so it is already in place while
        // the question is shown.
        host_.setPendingMessage(text);
        const int answer = AskTriangleOrientation(text);
        const bool allowed = !s_.LocalMode || (status(K) == 0 && status(K2) == 0);
        if (answer == 2)
            host_.stop();
        if (answer == 6 && allowed) {
            // Clockwise K, K2, U means that U lies to the right of K to K2, which is the side
            // LinearIntersection() returns. For the other answer the two known points are swapped.
            place(U, LinearIntersection(pt(K), pt(K2), d1, d2), ApproxMethod::DistanceIntersection);
            return known(U);
        }
        if (answer == 7 && allowed) {
            place(U, LinearIntersection(pt(K2), pt(K), d2, d1), ApproxMethod::DistanceIntersection);
            return known(U);
        }
    }
    return false;
}

void ApproxSolver::DistanceIntersection(int n)
{
    if (s_.ComputedCount >= n)
        return;
    for (int i = 1; i <= d_.distanceCount(); ++i) {
        distanceIntersectionFor(i, n);
        if (s_.ComputedCount >= n)
            return;
    }
}

// ---------------------------------------------------------------------------
// Local systems and the free solution

bool ApproxSolver::SeedLocalSystem(int S)
{
    // Starts a system of its own from one fixed point and one unknown neighbour. The return value
    // tells whether a measured distance set the scale, which TransformLocalSystem() needs to know;
    // it stays false for a start from angles.
    bool result = false;
    // One fixed point serves as the origin and another is needed afterwards to turn the system, so
    // fewer than two cannot work.
    if (d_.FixedCount < 2)
        return false;
    s_.LocalOrigin = 0;
    s_.SecondFixed = d_.NewCount + d_.FixedCount;
    // The neighbour must be a new point that is neither placed nor turned already, since its
    // position is about to be assumed.
    const auto candidate = [&](int p) { return p >= 1 && p <= d_.NewCount && !known(p) && status(p) == 0; };
    int origin = 0, neighbour = 0;
    double D = 0.0;

    const auto searchFrom = [&](int s) {
        // Where the data has distances, a start needs one, because it supplies the scale. Angles
        // are searched only in a network without distances, and there D = 100 m is merely an
        // assumed length.
        if (d_.distanceCount() > 0) {
            for (int k : index_.distancesAt(s)) {
                if (d_.DistanceFrom[k] == s && candidate(d_.DistanceTo[k])) {
                    origin = s, neighbour = d_.DistanceTo[k], D = d_.DistanceValue[k];
                    return true;
                }
                if (d_.DistanceTo[k] == s && candidate(d_.DistanceFrom[k])) {
                    origin = s, neighbour = d_.DistanceFrom[k], D = d_.DistanceValue[k];
                    return true;
                }
            }
            return false;
        }
        for (int k : index_.anglesTouching(s)) {
            const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
            int nb = 0;
            if (m == s && candidate(l))
                nb = l;
            else if (l == s && candidate(m))
                nb = m;
            else if (r == s && candidate(m))
                nb = m;
            if (nb) {
                origin = s, neighbour = nb, D = 100.0;
                return true;
            }
        }
        return false;
    };
    // The last fixed point is kept out as origin because it is set aside as the second point for
    // the rotation.
    const auto usableFixed = [&](int p) { return isFixed(p) && p <= d_.pointCount() && p != s_.SecondFixed; };

    bool hit = false;
    // The start point suggested by the previous cycle or by computeAll() gets the first try; a
    // search through the rows follows if it leads nowhere.
    if (usableFixed(S)) {
        hit = searchFrom(S);
        result = hit && d_.distanceCount() > 0;
    }
    if (!hit) {
        if (d_.distanceCount() > 0) {
            for (int k = 1; k <= d_.distanceCount() && !hit; ++k) {
                const int a = d_.DistanceFrom[k], b = d_.DistanceTo[k];
                if (usableFixed(a) && candidate(b))
                    origin = a, neighbour = b, D = d_.DistanceValue[k], hit = true;
                else if (usableFixed(b) && candidate(a))
                    origin = b, neighbour = a, D = d_.DistanceValue[k], hit = true;
            }
            result = hit;
        } else {
            for (int k = 1; k <= d_.angleCount() && !hit; ++k) {
                const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
                if (usableFixed(m) && candidate(l))
                    origin = m, neighbour = l, hit = true;
                else if (usableFixed(l) && candidate(m))
                    origin = l, neighbour = m, hit = true;
                else if (usableFixed(r) && candidate(m))
                    origin = r, neighbour = m, hit = true;
            }
            D = 100.0;
        }
    }
    if (!hit)
        return result;

    s_.LocalMode = true;
    frame_ = d_.distanceCount() > 0 ? Frame::LocalTrueScale : Frame::LocalFreeScale;
    s_.LocalOrigin = origin;
    s_.LocalOriginX = d_.FixedX[origin];
    s_.LocalOriginY = d_.FixedY[origin];
    // The fixed points lose their coordinates for now. Reaching them again in local coordinates is
    // what later ties the local system to the fixed one.
    for (int p = d_.NewCount + 1; p <= d_.pointCount(); ++p) {
        unplace(p);
        if (p < int(s_.PointStatus.size()))
            s_.PointStatus[p] = 0;
    }
    d_.PointX[origin] = s_.LocalOriginX;
    d_.PointY[origin] = s_.LocalOriginY;
    s_.PlacedBy[origin] = ApproxMethod::LocalSeed;
    // The neighbour is put due north of the origin: from (1000, 500) and D = 80 it gets (1080,
    // 500). The direction is arbitrary and is corrected by the rotation.
    d_.PointX[neighbour] = s_.LocalOriginX + D;
    d_.PointY[neighbour] = s_.LocalOriginY;
    s_.PlacedBy[neighbour] = ApproxMethod::LocalSeed;
    // The two seed points are the whole system so far, and localCycles() recognises a system that
    // did not grow by this count of 2.
    if (s_.ComputedCount == 0)
        s_.ComputedCount = 2;
    return result;
}

// Turns the local system about its origin onto the fixed points. Returns false, with the points
// unchanged, when no second fixed point was reached locally.
bool ApproxSolver::TransformLocalSystem(bool seededByDistance)
{
    s_.StartPoint = 0;
    s_.SavedSecond = d_.NewCount + d_.FixedCount;
    // If the intended second point was not reached, the first other fixed point that was reached
    // takes its place. It also becomes the next start point, and SavedSecond restores the original
    // choice at the end.
    if (!known(s_.SecondFixed)) {
        for (int b = d_.NewCount + 1; b <= d_.pointCount(); ++b) {
            if (b != s_.LocalOrigin && known(b)) {
                s_.SavedSecond = s_.SecondFixed;
                s_.SecondFixed = b;
                s_.StartPoint = b;
                break;
            }
        }
    }
    if (s_.LocalOrigin <= 0 || !known(s_.LocalOrigin) || !known(s_.SecondFixed))
        return false;
    const PlanePoint origin{s_.LocalOriginX, s_.LocalOriginY};
    const PlanePoint givenSecond = given(s_.SecondFixed);
    const PlanePoint localSecond = pt(s_.SecondFixed);
    // The rotation is the given azimuth minus the local one: 0.4 - 1.0 = -0.6, which becomes 5.683
    // after adding a full turn.
    double rot = Azimuth(origin, givenSecond) - Azimuth(origin, localSecond);
    if (rot < 0.0)
        rot += kTwoPi;
    else if (rot > kTwoPi)
        rot -= kTwoPi;
    // A distance seed already has true scale. Otherwise the assumed length is corrected by the
    // ratio of the two fixed-point distances: 250 m given against 125 m local doubles every
    // length.
    const double scale = seededByDistance ? 1.0 : PlaneDistance(origin, givenSecond) / PlaneDistance(origin, localSecond);
    // Only points of status 0 are turned, and they are marked 1 afterwards. Without the mark the
    // next cycle would turn them a second time.
    for (int p = 1; p <= d_.NewCount; ++p) {
        if (!known(p) || status(p) != 0)
            continue;
        const double r = scale * PlaneDistance(origin, pt(p));
        const double a = Azimuth(origin, pt(p)) + rot;
        const PlanePoint q = polarPoint(origin, a, r);
        if (std::isfinite(q.x) && std::isfinite(q.y)) {
            d_.PointX[p] = q.x;
            d_.PointY[p] = q.y;
            if (p < int(s_.PointStatus.size()))
                s_.PointStatus[p] = 1;
        } else {
            ++s_.rejectedNonFinite;
            unplace(p);
        }
    }
    ResetUnlessStation(s_.SecondFixed);
    ResetUnlessStation(s_.LocalOrigin);
    s_.SecondFixed = s_.SavedSecond;
    frame_ = Frame::Fixed;
    return true;
}

void ApproxSolver::ResetUnlessStation(int p)
{
    // Without station angles nothing is reset. Otherwise a fixed point at which no station angle
    // was measured loses its local coordinates.
    if (d_.stationAngleCount() == 0 || p <= 0 || p >= int(isStation_.size()))
        return;
    if (!isStation_[p]) {
        d_.PointX[p] = kNotComputed;
        d_.PointY[p] = kNotComputed;
    }
}

// Computes the network without the fixed points, from two assumed positions, and then shifts and
// turns it onto the fixed points it reached. It is skipped when two or more distances join new and
// fixed points.
void ApproxSolver::FreeNetworkSolution()
{
    if (s_.FixedEndDistanceCount >= 2)
        return;
    const int N = d_.NewCount + d_.FixedCount;
    s_.TargetCount = N;
    for (int p = 1; p <= N; ++p)
        unplace(p);
    int S1 = 0, S2 = 0;
    double D = 0.0;
    bool byAngle = false;
    // The first distance row gives the seed pair and the true scale. Without distances the first
    // angle gives it, with an assumed 100 m that has to be scaled later.
    if (d_.distanceCount() > 0) {
        S1 = d_.DistanceFrom[1], S2 = d_.DistanceTo[1], D = d_.DistanceValue[1];
    } else if (d_.angleCount() > 0) {
        S1 = d_.AngleMiddle[1], S2 = d_.AngleLeft[1], D = 100.0, byAngle = true;
    }
    if (S1 == 0 || S2 == 0) {
        const QString text = QStringLiteral("Không tính được tọa độ gần đúng, với đồ hình lưới này  ") + QChar('"')
                             + QStringLiteral(" Dừng tính toán") + QChar('"') + QChar('?');
        host_.setPendingMessage(text);
        if (host_.ask(kApproxCaption, text, platform::DialogButtons::YesNo, platform::DialogIcon::Question)
            == platform::DialogAnswer::Yes)
            host_.stop();
    }
    if (S1 > 0) {
        // An easting of 500000 is the value at which the easting part of the distance reduction
        // vanishes. The second seed is put due north, at the distance D.
        d_.PointX[S1] = 2000000.0, d_.PointY[S1] = 500000.0;
        s_.PlacedBy[S1] = ApproxMethod::FreeSeed;
    }
    if (S2 > 0) {
        d_.PointX[S2] = 2000000.0 + D, d_.PointY[S2] = 500000.0;
        s_.PlacedBy[S2] = ApproxMethod::FreeSeed;
    }
    s_.ComputedCount = 2;
    // The frame has to be set before the members run, since it tells the checks whether distances
    // can be compared.
    frame_ = byAngle ? Frame::FreeFreeScale : Frame::FreeTrueScale;
    FreePropagation();

    // Moved onto the fixed points the free solution reached, whether or not
    // it reached every point: a point it left out is named by the failure
    // report, and the others are in the fixed system all the same.
    freeRan_ = true;
    freeMoved_ = false;
    int F1 = 0, F2 = 0, reached = 0;
    for (int p = d_.NewCount + 1; p <= N; ++p) {
        // F1 becomes the first and F2 the last fixed point reached, which gives the pair for the
        // shift and the rotation.
        if (d_.PointX[p] != kNotComputed && d_.PointY[p] != kNotComputed) {
            if (F1 == 0)
                F1 = p;
            F2 = p;
            ++reached;
        }
    }
    freeReachedFixed_ = reached;
    // A single common point would settle the shift but not the rotation, so the free coordinates
    // are left as they are.
    if (reached < 2)
        return;
    // The shift brings F1 onto its given position. After that the system only has to be turned,
    // and scaled if it began from an angle, about that point.
    const double dX = d_.FixedX[F1] - d_.PointX[F1];
    const double dY = d_.FixedY[F1] - d_.PointY[F1];
    const PlanePoint g1 = given(F1);
    const PlanePoint f2moved{d_.PointX[F2] + dX, d_.PointY[F2] + dY};
    const double scale = byAngle ? PlaneDistance(g1, given(F2)) / PlaneDistance(g1, f2moved) : 1.0;
    double rot = Azimuth(g1, given(F2)) - Azimuth(g1, f2moved);
    if (rot >= kTwoPi)
        rot -= kTwoPi;
    else if (rot < 0.0)
        rot += kTwoPi;
    for (int p = 1; p <= d_.NewCount; ++p) {
        if (!known(p))
            continue;
        const PlanePoint moved{d_.PointX[p] + dX, d_.PointY[p] + dY};
        const double r = scale * PlaneDistance(g1, moved);
        const double a = Azimuth(g1, moved) + rot;
        const PlanePoint q = polarPoint(g1, a, r);
        if (std::isfinite(q.x) && std::isfinite(q.y)) {
            d_.PointX[p] = q.x;
            d_.PointY[p] = q.y;
        } else {
            ++s_.rejectedNonFinite;
            unplace(p);
        }
    }
    // The fixed points reached stand at their given coordinates again, and
    // every point placed is in the fixed system now: a local system that a
    // later cycle seeds for the points left out neither starts from them
    // nor turns them.
    for (int p = d_.NewCount + 1; p <= N; ++p)
        if (known(p)) {
            d_.PointX[p] = d_.FixedX[p];
            d_.PointY[p] = d_.FixedY[p];
        }
    for (int p = 1; p <= N && p < int(s_.PointStatus.size()); ++p)
        if (known(p))
            s_.PointStatus[p] = 1;
    freeMoved_ = true;
}

// Spreads coordinates from the two seeds in three phases: directions with distances, then
// triangles, then the general members. A phase repeats until a pass adds nothing, so cheap
// constructions are used up before the next kind begins.
void ApproxSolver::FreePropagation()
{
    const int N = d_.NewCount + d_.FixedCount;
    host_.showProgress(kProgressFree);

    // A pass that places nothing leaves the state as it found it, so every
    // later pass would repeat it exactly: such a pass ends the loop early.
    for (int pass = 1; s_.ComputedCount < N && pass <= N + 1; ++pass) {
        stopTest();
        host_.processEvents();
        const int before = s_.ComputedCount;
        for (int p = 1; p <= N; ++p) {
            if (known(p))
                continue;
            for (int k : index_.stationAnglesLeftOrRight(p)) {
                const int l = d_.StationAngleLeft[k], m = d_.StationAngleAt[k], r = d_.StationAngleRight[k];
                const double beta = d_.StationAngleValue[k];
                double dd;
                if (r == p && known(l) && known(m) && pair(m, p, &dd)) {
                    // p has its position now, and further rows for it would place and count it
                    // again.
                    if (place(p, polarPoint(pt(m), Azimuth(pt(m), pt(l)) + beta, dd), ApproxMethod::FreePolar))
                        break;
                }
                if (l == p && known(r) && known(m) && pair(m, p, &dd)) {
                    if (place(p, polarPoint(pt(m), Azimuth(pt(m), pt(r)) + kTwoPi - beta, dd), ApproxMethod::FreePolar))
                        break;
                }
            }
        }
        if (s_.ComputedCount == before)
            break;
    }

    for (int pass = 1; s_.ComputedCount < N && pass <= N + 1; ++pass) {
        stopTest();
        host_.processEvents();
        const int before = s_.ComputedCount;
        for (int p = 1; p <= N; ++p) {
            if (known(p))
                continue;
            // Looks for a triangle with p as the left point of the angle at A and as the right
            // point of the angle at B, where both A and B must be known.
            for (int m : index_.stationAnglesLeft(p)) {
                const int A = d_.StationAngleAt[m];
                const int h = index_.firstStationAngle(A, d_.StationAngleRight[m], p);
                if (h == 0)
                    continue;
                const int B = d_.StationAngleAt[h];
                if (!known(A) || !known(B))
                    continue;
                const double bm = d_.StationAngleValue[m], bh = d_.StationAngleValue[h];
                // The sine rule for the side from B to p; the third angle is what the other two
                // leave of pi. With |AB| = 100 m, 90 degrees at A and 45 degrees at B it is 100 *
                // 1 / 0.7071 = 141.4 m.
                const double s = PlaneDistance(pt(A), pt(B)) * std::sin(bm) / std::sin(kPi - bm - bh);
                if (place(p, polarPoint(pt(B), Azimuth(pt(B), pt(A)) + bh, s), ApproxMethod::FreeTriangle))
                    break;
            }
        }
        if (s_.ComputedCount == before)
            break;
    }

    for (int pass = 1; s_.ComputedCount < N && pass <= N + 1; ++pass) {
        stopTest();
        host_.processEvents();
        const int before = s_.ComputedCount;
        // These members get N as their target, so the fixed points count as points still to be
        // reached here.
        ForwardIntersectionMeasured(N);
        StationByThreeAngles(N);
        DistanceIntersection(N);
        TwoStationResection(N);
        StationByAngleAndDistance(N);
        RayIntersection(N);
        ResectionFromOwnAngles(N);
        if (s_.ComputedCount == before)
            break;
    }
}

// ---------------------------------------------------------------------------
// The driver

void ApproxSolver::angleMembers()
{
    // The order matters: a point goes to the first member that can place it, and the following
    // members can already build on it. A member returns at once when the target count has been
    // met.
    PolarFromStationAngles(s_.TargetCount);
    TriangleSineRule(s_.TargetCount);
    ForwardIntersectionStation(s_.TargetCount);
    TwoStationResection(s_.TargetCount);
    StationByAngleAndDistance(s_.TargetCount);
    StationByThreeAngles(s_.TargetCount);
    RayIntersection(s_.TargetCount);
    ResectionFromOwnAngles(s_.TargetCount);
}

// Repeats a group of members until they report an end, a pass adds no point, the target is reached
// or `bound` passes are done. Counts of 5, 8 and 8 end it after the third pass.
void ApproxSolver::passLoop(int bound, const std::function<bool()>& members)
{
    s_.LastCount = 0;
    for (int n = 1;; ++n) {
        stopTest();
        host_.processEvents();
        if (members())
            return;
        s_.ComputedCount = CountComputedPoints(s_.TargetCount);
        // With no point placed yet this test does not apply, so an empty start is ended by the
        // members themselves or by the bound.
        if (s_.LastCount > 0 && s_.ComputedCount == s_.LastCount)
            return;
        s_.LastCount = s_.ComputedCount;
        if (s_.ComputedCount == s_.TargetCount)
            return;
        if (n >= bound)
            return;
    }
}

// Clears the new points and puts the fixed ones at their given coordinates, so results left from
// an earlier run cannot act as known points.
void ApproxSolver::startFromFixedPoints()
{
    s_.ComputedCount = 0;
    s_.TargetCount = 0;
    s_.LocalMode = false;
    for (int p = 1; p <= d_.NewCount; ++p)
        unplace(p);
    for (int p = d_.NewCount + 1; p <= d_.pointCount(); ++p) {
        d_.PointX[p] = d_.FixedX[p];
        d_.PointY[p] = d_.FixedY[p];
        s_.PlacedBy[p] = ApproxMethod::Given;
    }
}

void ApproxSolver::continueInFixedFrame()
{
    // The turned points and the fixed points at their given coordinates are
    // one frame now: what they fix together (a point seen from a turned
    // point and a fixed point the local system never reached) is placed
    // there before another local system is started.
    for (int p = d_.NewCount + 1; p <= d_.pointCount(); ++p) {
        d_.PointX[p] = d_.FixedX[p];
        d_.PointY[p] = d_.FixedY[p];
        s_.PlacedBy[p] = ApproxMethod::Given;
    }
    // passLoop() overwrites LastCount, which localCycles() uses to see whether its own rounds
    // still make progress; so it is saved here and put back below.
    const int lastCount = s_.LastCount;
    const bool asks = askOrientation_;
    s_.LocalMode = false;
    // No questions are asked in this intermediate step; the earlier setting returns at the end.
    askOrientation_ = false;
    frame_ = Frame::Fixed;
    passLoop(s_.TargetCount, [&] {
        ApproxFromAzimuths();
        angleMembers();
        return false;
    });
    if (s_.ComputedCount < s_.TargetCount)
        passLoop(s_.TargetCount, [&] {
            DistanceIntersection(s_.TargetCount);
            return false;
        });
    // Whatever is known now stands in the fixed system. Status 1 keeps the next local system from
    // seeding on these points or turning them.
    for (int p = 1; p <= d_.pointCount() && p < int(s_.PointStatus.size()); ++p)
        if (known(p))
            s_.PointStatus[p] = 1;
    s_.LocalMode = true;
    askOrientation_ = asks;
    // the cycles' own count of progress goes on as before
    s_.LastCount = lastCount;
}

// Runs rounds of seeding a local system, growing it, turning it onto the fixed points and carrying
// on there. With distanceOnly the growth uses distance intersections alone and one more round is
// allowed.
void ApproxSolver::localCycles(bool distanceOnly)
{
    const int T = s_.TargetCount;
    const int lastCycle = distanceOnly ? T + 1 : T;
    // A count of 2 after a pass means that nothing was added to the two seeds. Setting it to 0
    // ends the passes and also makes the round skip the transformation.
    const auto localEnd = [&]() {
        if (s_.ComputedCount == 2) {
            s_.ComputedCount = 0;
            return true;
        }
        return false;
    };
    for (int r = 1;; ++r) {
        stopTest();
        const bool ok = SeedLocalSystem(s_.StartPoint);
        if (s_.LocalMode) {
            if (!distanceOnly) {
                passLoop(T, [&] {
                    angleMembers();
                    return localEnd();
                });
                // In a network without angles the angle members cannot extend the seeds, so
                // distance intersections take over.
                if (d_.angleCount() == 0 && s_.ComputedCount < s_.TargetCount)
                    passLoop(T, [&] {
                        DistanceIntersection(s_.TargetCount);
                        return false;
                    });
            } else {
                passLoop(T + 1, [&] {
                    DistanceIntersection(s_.TargetCount);
                    return localEnd();
                });
            }
            // Only a system that was really turned may be merged with the fixed points; otherwise
            // its coordinates would be mixed with those of another frame.
            if (s_.ComputedCount > 0 && TransformLocalSystem(ok))
                continueInFixedFrame();
        } else {
            // No local system has been started, so the network is solved free and placed onto the
            // fixed points as a whole.
            s_.ComputedCount = 0;
            FreeNetworkSolution();
        }
        s_.ComputedCount = CountComputedPoints(s_.TargetCount);
        // Progress is judged over a full round, by a fresh count that includes the effect of the
        // transformation.
        if (s_.LastCount > 0 && s_.ComputedCount == s_.LastCount)
            break;
        s_.LastCount = s_.ComputedCount;
        if (s_.ComputedCount == s_.TargetCount)
            break;
        if (r >= lastCycle)
            break;
    }
}

// Runs the stages from the most reliable start to the least, going on only while points are
// missing: from the fixed points, with refused candidates, with questions to the user, and in
// local systems. Points still missing at the end are reported.
void ApproxSolver::computeAll()
{
    // 3. Start (startFromFixedPoints resets the counts and the local mode).
    stopTest();
    frame_ = Frame::Fixed;
    startFromFixedPoints();
    // Counted before anything else, because the free solution later depends on this number.
    CountFixedEndDistances();
    ApproxFromAzimuths();

    // For the first stages only the new points count as the target, as the fixed ones are known
    // already.
    s_.TargetCount = d_.NewCount;
    const auto fromFixedPoints = [&] {
        // 4. Stage 1, from the fixed points.
        passLoop(s_.TargetCount, [&] {
            ApproxFromAzimuths();
            angleMembers();
            // A complete pass that placed nothing although angles exist ends this stage at once.
            return s_.ComputedCount == 0 && d_.angleCount() > 0;
        });
        // 5. Stage 2, intersections of distances.
        if (s_.ComputedCount < s_.TargetCount && (d_.angleCount() == 0 || s_.ComputedCount > 0))
            passLoop(s_.TargetCount, [&] {
                DistanceIntersection(s_.TargetCount);
                return false;
            });
    };
    // The orientation of a distance triangle is asked only once nothing
    // else places its point: first the stages without the question, then
    // points that only refused or weak placements reached take the best of
    // those (and the stages go on from them), then the distance
    // intersections once more with the question.
    askOrientation_ = false;
    fromFixedPoints();
    // One forced placement at a time: the normal stages run again after each, because a single
    // point may open the way to several others that need no forcing.
    while (s_.ComputedCount < s_.TargetCount && placeBestRefused()) {
        s_.ComputedCount = CountComputedPoints(s_.TargetCount);
        fromFixedPoints();
    }
    askOrientation_ = true;
    if (d_.RouteCount == 0 && s_.ComputedCount < s_.TargetCount && (d_.angleCount() == 0 || s_.ComputedCount > 0))
        passLoop(s_.TargetCount, [&] {
            DistanceIntersection(s_.TargetCount);
            return false;
        });

    if (s_.ComputedCount < s_.TargetCount) {
        // 7. Stage 3, local systems.
        s_.TargetCount = d_.NewCount + d_.FixedCount;
        // From here on the fixed points count as well, since a local system has to reach them. The
        // status array must cover both groups before seeding reads it.
        s_.PointStatus.assign(s_.TargetCount + 1, 0);
        if (s_.ComputedCount == 0) {
            s_.StartPoint = d_.NewCount + 1;
        } else {
            for (int p = 1; p <= s_.TargetCount; ++p)
                s_.PointStatus[p] = known(p) ? 1 : 0;
            s_.StartPoint = 0;
            // Looks for a fixed point joined by a distance to a point still missing, so that the
            // first local system grows where it is needed.
            for (int b = 1; b <= d_.NewCount && s_.StartPoint == 0; ++b) {
                if (known(b))
                    continue;
                for (int k : index_.distancesAt(b)) {
                    if (d_.DistanceFrom[k] == b && isFixed(d_.DistanceTo[k])) {
                        s_.StartPoint = d_.DistanceTo[k];
                        break;
                    }
                    if (d_.DistanceTo[k] == b && isFixed(d_.DistanceFrom[k])) {
                        s_.StartPoint = d_.DistanceFrom[k];
                        break;
                    }
                }
            }
            // If no distance leads from a missing point to a fixed one, an angle is accepted as
            // the link: the fixed point must lie at the other end of one of its rays.
            for (int b = 1; b <= d_.NewCount && s_.StartPoint == 0; ++b) {
                if (known(b))
                    continue;
                for (int k : index_.anglesTouching(b)) {
                    const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
                    if ((b == l || b == r) && isFixed(m)) {
                        s_.StartPoint = m;
                        break;
                    }
                    if (b == m && isFixed(l)) {
                        s_.StartPoint = l;
                        break;
                    }
                    if (b == m && isFixed(r)) {
                        s_.StartPoint = r;
                        break;
                    }
                }
            }
        }
        localCycles(false);

        // 8. Stage 4, distance intersections in local systems.
        if (s_.ComputedCount > 0 && s_.ComputedCount < s_.TargetCount) {
            int m = 0;
            // Counts the new points that already stand in the fixed system. Another series of
            // rounds is worth starting only if some are not among them.
            for (int p = 1; p <= d_.NewCount; ++p)
                if (known(p) && status(p) == 1)
                    ++m;
            s_.LastCount = m;
            if (d_.NewCount > m)
                localCycles(true);
        }
        if (s_.LocalMode)
            ReportApproxFailures();
        // The status marks belong to the local systems alone and are dropped when these are
        // finished.
        s_.PointStatus.clear();
    }

    // 9.
    if (s_.ComputedCount < s_.TargetCount) {
        s_.LocalMode = false;
        ReportApproxFailures();
    }
}

// Finishes the data after either way of getting coordinates. The fixed points are set to their
// given values whatever the solution left in them, and this has to come before the distances are
// reduced, because their eastings are used.
void ApproxSolver::tail()
{
    for (int p = d_.NewCount + 1; p <= d_.pointCount(); ++p) {
        d_.PointX[p] = d_.FixedX[p];
        d_.PointY[p] = d_.FixedY[p];
    }
    const int D = d_.distanceCount();
    d_.DistanceGridValue.resize(D + 1, 0.0);
    d_.DistanceGridCorrection.resize(D + 1, 0.0);
    for (int k = 1; k <= D; ++k) {
        const int a = d_.DistanceFrom[k], b = d_.DistanceTo[k];
        // The reduction needs the eastings of both ends. If it is switched off, or an end is not
        // in the point table, the distance is copied without a change.
        if (!d_.grid.off && a >= 1 && b >= 1 && a <= d_.pointCount() && b <= d_.pointCount()) {
            const double ym = (d_.PointY[a] + d_.PointY[b]) / 2.0;
            d_.DistanceGridValue[k] = ReduceDistanceToGrid(d_.grid, d_.DistanceValue[k], ym, &d_.DistanceGridCorrection[k]);
        } else {
            d_.DistanceGridValue[k] = d_.DistanceValue[k];
        }
    }
    if (int(d_.HeightReducedDistance.size()) > D) {
        for (int k = 1; k <= D; ++k) {
            // The measured value is the height-reduced distance less its height correction:
            // 250.010 m with a correction of 0.010 m gives 250.000 m. The grid values above were
            // already formed from the previous DistanceValue, so the order of the two loops
            // matters.
            const double corr = k < int(d_.DistanceHeightCorrection.size()) ? d_.DistanceHeightCorrection[k] : 0.0;
            d_.DistanceValue[k] = d_.HeightReducedDistance[k] - corr;
        }
    }
}

void ApproxSolver::run(const ApproxOptions& options)
{
    // Coordinates read from a file replace the computation altogether. Without new points there is
    // nothing to compute either, but tail() is still needed for the fixed points and the
    // distances.
    if (options.useFile)
        ReadApproxCoordinatesFile(options.dataFileName);
    else if (d_.NewCount > 0)
        computeAll();
    tail();
}

void computeApproximateCoordinates(ApproxData& data, ApproxState& state, const ApproxHost& host,
                                   const ApproxOptions& options)
{
    // The solver, with its index and its memory of weak and refused candidates, lives for this one
    // call, so nothing is carried over to a later run. A stop leaves through here as an exception,
    // before tail() has run.
    ApproxSolver solver(data, state, host);
    solver.run(options);
}

} // namespace plane_engine::approx
