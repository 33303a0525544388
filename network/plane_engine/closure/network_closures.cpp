// The closures of networks without distances (chains of measured
// triangles) and without angles (chains of triangles intersected from
// measured sides).
#include "network/plane_engine/closure/route_closer.h"

#include "network/plane_engine/closure/closure_texts.h"
#include "platform/report/rtf_document.h"

#include <cmath>
#include <numbers>
#include <unordered_set>

namespace plane_engine::closure {

using platform::report::rtfEscape;

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

// Starts from a side whose two ends are fixed and places each further point from the two before
// it, using the three angles of their triangle. The computed position of the closing point, less
// its given one, is the misclosure. The walk runs forward from P1-P2 or backward from the last two
// points, depending on which pair is fixed.
void RouteCloser::CloseTriangleChain()
{
    Walk w;
    auto& X = d_.TraverseX;
    auto& Y = d_.TraverseY;
    const int N = n();
    const int P1 = P(1), P2 = P(2), Pm = P(N - 1), Pn = P(N);
    int triangles = 0;
    int closingPoint = 0;
    // One triangle r u h: the angle at u gives the direction u->h, the sine
    // rule the side u-h.
    const auto solve = [&](int k, int r, int u, int h, int posR, int posU, int posH) {
        // Counts triangles tried, solved or not; the total sets the limit of the chain angle line.
        ++triangles;
        double atU = 0, atR = 0, atH = 0;
        const bool all = stationAngle(r, u, h, &atU) && stationAngle(h, r, u, &atR) && stationAngle(u, h, r, &atH);
        // A zero X means the point has not been placed, so a triangle cannot be built on one that
        // failed. A sine near zero at h would make the side u-h unbounded.
        if (all && X[r] != 0 && X[u] != 0 && std::fabs(std::sin(atH)) > 1e-12) {
            const double ru = std::hypot(X[u] - X[r], Y[u] - Y[r]);
            // For a base of 100 m with 30° at r and 90° at h, the side u-h is 50 m. The absolute
            // value is needed because an angle taken the other way round, such as 300° for 60°,
            // has a negative sine.
            const double uh = ru * std::fabs(std::sin(atR) / std::sin(atH));
            st_.RouteLengthSum += uh;
            const double az = Azimuth(X[u], Y[u], X[r], Y[r]) + atU;
            X[h] = X[u] + uh * std::cos(az);
            Y[h] = Y[u] + uh * std::sin(az);
            return;
        }
        (void)k;
        // Also reached when all three angles exist but the triangle could not be solved; it counts
        // as missing in the same way.
        if (general_) {
            ++w.missingAngles;
            w.angleLines << text::MissingAngle.in(lang_) + rtfEscape(name(r)) + QStringLiteral(" - ")
                                + rtfEscape(name(u)) + QStringLiteral(" - ") + rtfEscape(name(h))
                                + QStringLiteral("\\par");
            if (dupCheck_) {
                const QString q = text::MissingAngleQuestion(st_.RouteNo, name(r), name(u), name(h));
                run_.host.setErrorText(q);
                if (run_.askYes(kPlaneCaption, q)) {
                    for (int c : {posR, posH, posU})
                        run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, c + st_.RouteColumnOffset);
                    run_.StopBS();
                }
            }
        }
    };
    const auto start = [&] {
        // Coordinates are stored by point number and may hold an earlier route's result, so they
        // are cleared before zero can mean not placed.
        for (int i = 1; i <= N; ++i)
            X[P(i)] = Y[P(i)] = 0;
        st_.RouteLengthSum = 0;
    };
    if (fixed(P1) && fixed(P2)) {
        start();
        X[P1] = d_.FixedX[P1], Y[P1] = d_.FixedY[P1];
        X[P2] = d_.FixedX[P2], Y[P2] = d_.FixedY[P2];
        for (int k = 3; k <= N; ++k)
            solve(k, P(k - 2), P(k - 1), P(k), k - 2, k - 1, k);
        // A chain that ends on a new point has nothing to close on.
        if (fixed(Pn))
            closingPoint = Pn;
    } else if (fixed(P1) && !fixed(P2) && !fixed(Pm) && fixed(Pn)) {
        // Only the two ends are fixed, so there is no side to give a first length and azimuth. No
        // closing point is set, and the route ends below without a closure.
        if (general_) {
            run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, 1 + st_.RouteColumnOffset);
            const QString q = text::NoBaseAzimuthQuestion(st_.RouteNo);
            run_.host.setErrorText(q);
            // Here the answer no stops the run, while in the missing angle question above it is
            // yes.
            if (!run_.askYes(kPlaneCaption, q))
                run_.StopBS();
        }
    } else if (fixed(P1) && !fixed(P2) && fixed(Pm) && fixed(Pn)) {
        // The known side is at the end, so the roles run down the route: the first triangle is
        // P(N), P(N-1), P(N-2), and P1 is reached last and compared.
        start();
        X[Pn] = d_.FixedX[Pn], Y[Pn] = d_.FixedY[Pn];
        X[Pm] = d_.FixedX[Pm], Y[Pm] = d_.FixedY[Pm];
        for (int k = N; k >= 3; --k)
            solve(k, P(k), P(k - 1), P(k - 2), k, k - 1, k - 2);
        closingPoint = P1;
    }
    if (closingPoint == 0) {
        // The mark tells the later name comparisons that this route has no usable coordinates. The
        // held missing-angle lines are dropped with it.
        st_.LoopRouteMark = 1;
        return;
    }
    const double fx = X[closingPoint] - d_.FixedX[closingPoint], fy = Y[closingPoint] - d_.FixedY[closingPoint];
    // The title has to come first, then the held lines, then the misclosures, because lines are
    // appended in report order.
    writeHead(N, true);
    flushHeld(w);
    if (writeMisclosureLines(st_.RouteLengthSum, 0, fx, fy, std::hypot(fx, fy), false, true))
        st_.ClosureLimitExceeded = true;
    // With a fixed side at both ends, the computed azimuth of the last side can be compared with
    // the given one, which tests the angles separately from the position.
    if (fixed(P1) && fixed(P2) && fixed(Pm) && fixed(Pn)) {
        const double W = ReduceAngleByTurns(Azimuth(X[Pm], Y[Pm], X[Pn], Y[Pn])
                                            - Azimuth(d_.FixedX[Pm], d_.FixedY[Pm], d_.FixedX[Pn], d_.FixedY[Pn]));
        writeChainAngleLine(W, triangles);
    }
    duplicateNameCheck(w.missingAngles == 0 && st_.LoopRouteMark == 0, w.missingAngles, 0);
}

// Measured sides leave two mirror positions for each new point. The route is first solved with one
// turning rule, and if it ends far off, it is solved again with the opposite rule, whose result is
// then kept.
void RouteCloser::CloseTrilaterationRoute()
{
    st_.RouteSideCount = 0;
    const int N = n();
    SolveDistanceRouteOdd();
    // Picks F, where the misclosure is taken, and G, the known point its size is judged against.
    // The last case comes after the others because that chain runs backward and arrives at P1.
    const auto choose = [&](int* F, int* G) {
        const int P1 = P(1), P2 = P(2), Pm = P(N - 1), Pn = P(N);
        if (fixed(P2) && fixed(Pm))
            *G = P2, *F = Pm;
        if (!fixed(P2) && !fixed(Pm))
            *G = P1, *F = Pn;
        if (fixed(P2) && !fixed(Pm))
            *G = P2, *F = Pn;
        if (fixed(P1) && !fixed(P2) && fixed(Pm) && fixed(Pn))
            *G = Pn, *F = P1;
    };
    int F = P(N), G = P(1);
    choose(&F, &G);
    const auto misclosure = [&](double* fx, double* fy) {
        *fx = d_.TraverseX[F] - d_.FixedX[F];
        *fy = d_.TraverseY[F] - d_.FixedY[F];
        return std::hypot(*fx, *fy);
    };
    double fx = 0, fy = 0;
    double fs = misclosure(&fx, &fy);
    // With F and G 1000 m apart, a misclosure above 500 m is taken as a chain laid on the wrong
    // side, not as measuring error.
    if (fs > std::hypot(d_.FixedX[F] - d_.FixedX[G], d_.FixedY[F] - d_.FixedY[G]) / 2) {
        SolveDistanceRouteEven();
        choose(&F, &G);
        fs = misclosure(&fx, &fy);
    }
    writeHead(N, true);
    if (writeMisclosureLines(st_.RouteLengthSum, st_.RouteSideCount, fx, fy, fs, true, false))
        st_.ClosureLimitExceeded = true;
    // The count is cleared only after it has been printed above.
    st_.RouteSideCount = 0;
    duplicateNameCheck(!st_.RouteAutoClosed && st_.LoopRouteMark == 0, 0, 0);
}

void RouteCloser::SolveDistanceRouteOdd() { distanceRoute(true); }
void RouteCloser::SolveDistanceRouteEven() { distanceRoute(false); }

// Chooses the start of the chain from the points that are fixed. Any arrangement other than the
// three handled here leaves the route's coordinates at zero.
void RouteCloser::distanceRoute(bool odd)
{
    auto& X = d_.TraverseX;
    auto& Y = d_.TraverseY;
    const int N = n();
    if (N < 1)
        return;
    for (int i = 1; i <= N; ++i)
        X[P(i)] = Y[P(i)] = 0;
    const int P1 = P(1);
    const bool f1 = fixed(P1), f2 = N >= 2 && fixed(P(2)), fm = N >= 2 && fixed(P(N - 1)), fn = fixed(P(N));
    // After a missing side the forward chain of the even rule asks whether
    // to go on; the other chains ask whether to stop.
    if (f1 && f2) {
        X[P1] = d_.FixedX[P1], Y[P1] = d_.FixedY[P1];
        X[P(2)] = d_.FixedX[P(2)], Y[P(2)] = d_.FixedY[P(2)];
        chain(true, odd, !odd);
        return;
    }
    if (f1 && !f2 && fn && !fm) {
        X[P1] = d_.FixedX[P1], Y[P1] = d_.FixedY[P1];
        double d12 = 0;
        // With no fixed side to start from, P2 is laid along the X axis from P1. The chain then
        // has the right shape but a provisional direction, which the rotation below corrects.
        if (distance(P1, P(2), &d12))
            X[P(2)] = X[P1] + d12, Y[P(2)] = Y[P1];
        chain(true, odd, !odd);
        const int Pn = P(N);
        const double X1 = d_.FixedX[P1], Y1 = d_.FixedY[P1];
        // The turn that brings the computed line P1-Pn onto the given one. For a given azimuth of
        // 30° and a computed one of 350° it is -320°, then 40°. What remains at Pn is a difference
        // in length along that line.
        double omega = Azimuth(X1, Y1, d_.FixedX[Pn], d_.FixedY[Pn]) - Azimuth(X1, Y1, X[Pn], Y[Pn]);
        if (omega >= kTwoPi)
            omega -= kTwoPi;
        if (omega < 0)
            omega += kTwoPi;
        // A point that occurs twice in the route has one stored position, and turning it twice
        // would misplace it. P1 is the pivot and stays.
        std::unordered_set<int> turned;
        for (int k = 1; k <= N; ++k) {
            const int p = P(k);
            if (p == P1 || !turned.insert(p).second)
                continue;
            const double rho = std::hypot(X[p] - X1, Y[p] - Y1);
            const double alpha = Azimuth(X1, Y1, X[p], Y[p]);
            X[p] = X1 + rho * std::cos(alpha + omega);
            Y[p] = Y1 + rho * std::sin(alpha + omega);
        }
        return;
    }
    if (f1 && !f2 && fm && fn)
        chain(false, odd, false);
}

// Places each point C from the two before it, A and B, by intersecting the sides A-C and B-C.
// Going forward, the caller must have placed the first two points; going backward, they are set
// here from the fixed coordinates.
void RouteCloser::chain(bool forward, bool oddFar, bool askContinue)
{
    auto& X = d_.TraverseX;
    auto& Y = d_.TraverseY;
    const int N = n();
    // Both totals start again, since a route may be solved a second time with the other rule.
    st_.RouteLengthSum = 0;
    st_.RouteSideCount = 0;
    if (!forward) {
        for (int p : {P(N), P(N - 1)}) {
            X[p] = d_.FixedX[p];
            Y[p] = d_.FixedY[p];
        }
    }
    if (N < 3)
        return;
    for (int step = 0; step < N - 2; ++step) {
        // For N = 5 going backward, i runs 5, 4, 3 and C is P3, P2, P1; going forward, i runs 3,
        // 4, 5 and C is P(i).
        const int i = forward ? 3 + step : N - step;
        const int posC = forward ? i : i - 2;
        const int A = forward ? P(i - 2) : P(i);
        const int B = P(i - 1);
        const int C = P(posC);
        double a = 0, b = 0;
        bool placed = false;
        if (distance(A, C, &a) && distance(B, C, &b)) {
            // The position of C is not known yet, so each side is reduced at the Y of its known
            // end.
            a = reduce(a, Y[A]);
            b = reduce(b, Y[B]);
            const double dd = std::hypot(X[B] - X[A], Y[B] - Y[A]);
            // Chooses the end the new side is set off from. Turning clockwise at A from A-B, or at
            // B from B-A, puts C on opposite sides of the base, so neighbouring triangles
            // alternate and the other rule gives the mirror image.
            const bool far = (i % 2 == 1) == oddFar;
            const double len = far ? a : b;
            const double other = far ? b : a;
            // A degenerate triangle (coincident points, sides that break the
            // triangle inequality) places nothing.
            if (dd > 0 && len > 0) {
                // Cosine rule for the angle at the chosen end: dd = 4, len = 3 and other = 5 give
                // 0, which is 90°.
                const double c = (dd * dd + len * len - other * other) / (2 * dd * len);
                // The small tolerance accepts a flat triangle whose cosine passes 1 by rounding;
                // the max below then keeps the root real.
                if (std::fabs(c) <= 1 + 1e-12) {
                    const double s = std::sqrt(std::max(0.0, 1 - c * c));
                    const double gamma = std::atan2(s, c);
                    const double theta = far ? Azimuth(X[A], Y[A], X[B], Y[B]) : Azimuth(X[B], Y[B], X[A], Y[A]);
                    const int from = far ? A : B;
                    X[C] = X[from] + len * std::cos(theta + gamma);
                    Y[C] = Y[from] + len * std::sin(theta + gamma);
                    st_.RouteLengthSum += len;
                    ++st_.RouteSideCount;
                    placed = true;
                }
            }
        }
        // No question is asked for a point that already has coordinates, for a layout other than
        // the general one, or for the last point when the one before it is fixed as well.
        if (placed || X[C] != 0 || Y[C] != 0 || !general_ || (fixed(P(N - 1)) && C == P(N)))
            continue;
        const int column = posC + st_.RouteColumnOffset;
        run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, column);
        const QString message = text::ChainMissingSideText(name(B), name(C), st_.RouteNo, column);
        run_.host.setErrorText(message);
        if (askContinue) {
            if (!run_.askYes(kPlaneCaption, message + text::kContinueRunTail))
                run_.StopBS();
        } else if (run_.AskStopRun(message)) {
            run_.StopBS();
        }
    }
}

} // namespace plane_engine::closure
