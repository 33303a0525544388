/*
 * Walks the routes of a survey network through their measured angles and distances and reports by
 * how much each fails to meet the given coordinates. Computed positions go to TraverseX and
 * TraverseY by point number and are compared with FixedX and FixedY, except that the loop at a
 * single fixed point is worked out in a local plane of its own. What a walk finds lacking is held
 * in a Walk until the route title is written, then come the coordinate and angle lines. Results
 * needed later, such as limits exceeded and the coordinates for the name comparison, are left in
 * the shared closure state.
 */
#include "network/plane_engine/closure/route_closer.h"

#include "network/plane_engine/closure/closure_check.h"
#include "network/plane_engine/closure/closure_texts.h"
#include "platform/report/rtf_document.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace plane_engine::closure {

using platform::report::F;
using platform::report::rtfEscape;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Tells step that the caller has no mean easting to offer. NaN does not compare equal to itself,
// so step tests for it with std::isnan.
constexpr double kNoMean = std::numeric_limits<double>::quiet_NaN();
double seconds(double radians) { return radians * 180.0 * 3600.0 / kPi; }
} // namespace

// Takes out the nearest whole number of turns, which leaves a value between -π and π. 725° loses
// two turns and becomes 5°; -350° gains one and becomes 10°.
double ReduceAngleByTurns(double W)
{
    const double D = std::nearbyint(std::fabs(W) / kTwoPi);
    if (D >= 1) {
        if (W > 0)
            W -= 2 * D * kPi;
        else if (W < 0)
            W += 2 * D * kPi;
    }
    return W;
}

// A coarser unit is used only when T is larger than that unit, so a small ratio does not round to
// zero. With Thousands, 12345 gives 12000, 870 gives 900, 47 gives 50 and 8 stays 8.
double RoundRelativeClosure(double T, RelativeRounding rounding)
{
    const auto rnd = [](double x) { return std::nearbyint(x); };
    switch (rounding) {
    case RelativeRounding::Units:
        return rnd(T);
    case RelativeRounding::Tens:
        return T > 10 ? rnd(T / 10) * 10 : rnd(T);
    case RelativeRounding::Hundreds:
        return T > 100 ? rnd(T / 100) * 100 : T > 10 ? rnd(T / 10) * 10 : rnd(T);
    case RelativeRounding::Thousands:
        return T > 1000  ? rnd(T / 1000) * 1000
               : T > 100 ? rnd(T / 100) * 100
               : T > 10  ? rnd(T / 10) * 10
                         : rnd(T);
    }
    // Reached for a value outside the listed cases, which is rounded to hundreds whatever its
    // size.
    return rnd(T / 100) * 100;
}

// The grid parameters and the settings are read here, so the data must hold the earth radius,
// scale factor and reduction flag before the object is built.
RouteCloser::RouteCloser(plane_engine::PlaneRun& run, ClosureState& state)
    : run_(run), d_(run.data), st_(state), lang_(run.settings().language),
      general_(run.settings().layout == DataLayout::General), dupCheck_(run.settings().checkDuplicateNames)
{
    grid_.R = d_.EarthRadius;
    grid_.K = d_.GridScaleFactor;
    grid_.noReduction = d_.NoGridReduction == 1;
}

QString RouteCloser::name(int p) const
{
    return p >= 0 && p < int(d_.PointName.size()) ? d_.PointName[p] : QString();
}

// Returns the index of the new line, which the closure records keep so that they can refer to it.
int RouteCloser::addLine(const QString& line)
{
    d_.ClosureChecklist.append(line);
    return int(d_.ClosureChecklist.size()) - 1;
}

// Gives the angle at the middle point from left to right, whichever way it was measured. When both
// ways exist, the one that comes first in the table wins, and a reverse measurement is turned
// round: 90° from right to left is returned as 270°. On failure the value is not touched.
bool RouteCloser::stationAngle(int left, int at, int right, double* value) const
{
    const auto find = [&](int l, int m, int r) { return st_.stationAngleFirst.find(tripleKey(l, m, r)); };
    // Index 0 means not found, since the angle table is 1-based.
    const int forward = find(left, at, right);
    const int reverse = find(right, at, left);
    if (forward == 0 && reverse == 0)
        return false;
    if (forward != 0 && (reverse == 0 || forward <= reverse))
        *value = d_.StationAngleValue[forward];
    else
        *value = kTwoPi - d_.StationAngleValue[reverse];
    return true;
}

// Gives the first recorded length as measured, not yet reduced to the grid. On failure the value
// is not touched.
bool RouteCloser::distance(int a, int b, double* value) const
{
    const int k = st_.distanceFirst.find(pairKey(a, b));
    if (k == 0)
        return false;
    *value = d_.DistanceValue[k];
    return true;
}

double RouteCloser::reduce(double d, double ym) const { return ReduceDistanceToGrid(d, ym, grid_); }

// The limit grows with the root of the number of angles: a KhGoc of 10 and 9 angles give 30. A
// negative count is taken as 0 so that the root stays real.
double RouteCloser::angleLimit(int m) const { return d_.Thongso1Current.KhGoc * std::sqrt(double(std::max(m, 0))); }

// A walk also writes over the fixed points it passes, so their given coordinates are put back
// before the next one. Positions of new points are left as they are.
void RouteCloser::copyFixedIntoTraverse()
{
    for (int p = d_.NewCount + 1; p <= d_.PointCount; ++p) {
        d_.TraverseX[p] = d_.FixedX[p];
        d_.TraverseY[p] = d_.FixedY[p];
    }
}

// Begins a route's part of the report. The caller chooses the last position to list, so a final
// point that only repeats the start of a loop can be left out of the title.
void RouteCloser::writeHead(int last, bool autoClosedLine)
{
    if (st_.RouteNo > 1)
        addLine(text::kRouteSeparator);
    QString title = d_.RouteCount < 2 ? text::RouteTitleSingle.in(lang_)
                                      : text::RouteTitleNumbered.in(lang_) + QString::number(st_.RouteNo)
                                            + QStringLiteral(":");
    for (int i = 1; i <= last; ++i)
        title += QStringLiteral("  ") + rtfEscape(name(P(i)).trimmed());
    addLine(title + QStringLiteral("\\par"));
    if (autoClosedLine && st_.RouteAutoClosed)
        addLine(text::AutoClosed.in(lang_));
}

// Counts the gap in every case, while the report line and the question are chosen by the caller.
// The line is held in the Walk because the route title has not been written yet.
void RouteCloser::missingAngle(Walk& w, int i, int left, int at, int right, bool line, bool ask)
{
    ++w.missingAngles;
    if (line)
        w.angleLines << text::MissingAngle.in(lang_) + rtfEscape(name(left)) + QStringLiteral(" - ")
                            + rtfEscape(name(at)) + QStringLiteral(" - ") + rtfEscape(name(right))
                            + QStringLiteral("\\par");
    // Asking also needs the duplicate name setting. Answering yes marks the three cells of the
    // angle and stops the run.
    if (ask && dupCheck_) {
        const QString q = text::MissingAngleQuestion(st_.RouteNo, name(left), name(at), name(right));
        run_.host.setErrorText(q);
        if (run_.askYes(kPlaneCaption, q)) {
            for (int c : {i - 1, i + 1, i})
                run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, c + st_.RouteColumnOffset);
            run_.StopBS();
        }
    }
}

// The counterpart for a side. Positions i and j may come in either order, as in a backward walk,
// so the lower one is marked first.
void RouteCloser::missingDistance(Walk& w, int i, int j, bool line, bool ask)
{
    ++w.missingDistances;
    const int a = P(i), b = P(j);
    if (line)
        w.distanceLines << text::MissingDistance.in(lang_) + rtfEscape(name(a)) + QStringLiteral(" - ")
                               + rtfEscape(name(b)) + QStringLiteral("\\par");
    if (ask && dupCheck_) {
        const QString q = text::MissingDistanceQuestion(st_.RouteNo, name(a), name(b));
        run_.host.setErrorText(q);
        if (run_.askYes(kPlaneCaption, q)) {
            run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, std::min(i, j) + st_.RouteColumnOffset);
            run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, std::max(i, j) + st_.RouteColumnOffset);
            run_.StopBS();
        }
    }
}

// To be called after writeHead, so that the held lines stand under the title of their route.
void RouteCloser::flushHeld(Walk& w)
{
    for (const QString& l : w.angleLines)
        addLine(l);
    for (const QString& l : w.distanceLines)
        addLine(l);
}

// Places point f from station s: the azimuth to the back point b plus the angle beta, less the
// share v of the angle misclosure. An azimuth of 200° to b and an angle of 90° give 290° to f.
// Both s and b must already have positions. Returns the reduced length for the caller's sum.
double RouteCloser::step(int s, int b, int f, double beta, double dist, double v, double ym)
{
    auto& X = d_.TraverseX;
    auto& Y = d_.TraverseY;
    const double alpha = Azimuth(X[s], Y[s], X[b], Y[b]) + beta - v;
    // The reduction depends on the mean easting of the side, whose far end is not known yet, so
    // the unreduced length is used to estimate it.
    const double provisionalY = Y[s] + dist * std::sin(alpha);
    dist = reduce(dist, std::isnan(ym) ? (provisionalY + Y[s]) / 2 : ym);
    X[f] = X[s] + dist * std::cos(alpha);
    Y[f] = Y[s] + dist * std::sin(alpha);
    return dist;
}

// Writes the coordinate misclosures and fills the route's closure record. Returns true when the
// relative closure is poorer than the limit, even if limits are not being checked; the check
// setting affects only the red marks and the limit texts.
bool RouteCloser::writeMisclosureLines(double sum, int sides, double fx, double fy, double fs,
                                       bool lengthAndRelative, bool chainNumbering)
{
    const Thongso1& lim = d_.Thongso1Current;
    const int L = d_.LengthDecimals;
    const auto mark = [&](const QString& t, bool over) {
        return lim.Check && over ? QStringLiteral("\\cf1 ") + t + QStringLiteral("\\cf0 ") : t;
    };
    const PlaneEngineSettings& cfg = run_.settings();
    if (lengthAndRelative) {
        const QString S = mark(F(sum, 4, L), sum > lim.DsGocMax);
        const QString N = mark(QString::number(sides), sides > 15);
        const QString limit =
            lim.Check ? text::LengthLimit.in(lang_) + cfg.criteriaDsGocMaxText + QStringLiteral("(m)") : QString();
        addLine(text::LengthLine.in(lang_) + S + QStringLiteral("(m)") + limit + text::SideCount.in(lang_) + N
                + QStringLiteral("\\par"));
    }
    addLine(chainNumbering ? text::CoordinateLineChain.in(lang_) : text::CoordinateLine.in(lang_));
    addLine(text::kFxLead + F(fx, 8, L) + QStringLiteral(" (m)\\par"));
    addLine(text::kFyLead + F(fy, 8, L) + QStringLiteral(" (m)\\par"));
    const int fsLine = addLine(text::kFsLead + F(fs, 8, L) + QStringLiteral(" (m)\\par"));
    // The closure is expressed as one part in T: 1200 m with a misclosure of 0.1 m gives 12000. A
    // misclosure of exactly zero has no ratio and takes a huge value that stands for a perfect
    // fit.
    const double T = fs != 0 ? RoundRelativeClosure(sum / fs, cfg.relativeRounding) : 1e33;
    // The rounded ratio is compared, so the decision agrees with the printed figure.
    const bool fails = T < lim.Msk;
    TktraKhep& r = record();
    r.kh = T;
    r.khgh = lim.Msk;
    if (lengthAndRelative) {
        // Asterisks stand in for the ratio when the misclosure is zero, since the huge value is
        // not meant to be read.
        const QString Ttext = mark(fs == 0 ? QStringLiteral("**********") : F(T, 4, 0), fails);
        const QString limit = lim.Check ? text::RelativeLimit.in(lang_) + cfg.criteriaMskText : QString();
        r.d = addLine(text::RelativeLine.in(lang_) + Ttext + limit + QStringLiteral("\\par"));
    } else {
        // With no relative closure line to point to, the record refers to the line of the total
        // misclosure.
        r.d = fsLine;
    }
    return fails;
}

// Prints an angle misclosure in arc seconds against the limit for m angles and records both.
// Exceeding the limit sets the shared flag whether or not limits are checked; only the red colour
// depends on that setting.
void RouteCloser::writeAngleLine(const QString& lead, const QString& limitLead, double W, int m, bool closeMark)
{
    const double Ls = angleLimit(m);
    const double Ws = seconds(W);
    QString wText = F(Ws, 6, d_.AngleDecimals).trimmed() + QLatin1Char('"');
    const bool fails = Ls < std::fabs(Ws);
    // With closeMark the red ends after the value; without it the colour runs on into the text
    // that follows.
    if (d_.Thongso1Current.Check && fails)
        wText = QStringLiteral("\\cf1 ") + wText + (closeMark ? QStringLiteral("\\cf0 ") : QString());
    TktraKhep& r = record();
    r.d = addLine(lead + wText + limitLead + F(Ls, 6, d_.AngleDecimals) + QStringLiteral("\"\\par"));
    r.kpv = std::fabs(Ws);
    r.kpvgh = Ls;
    if (fails)
        st_.ClosureLimitExceeded = true;
}

void RouteCloser::writeAzimuthLine(double W, int m)
{
    writeAngleLine(text::AzimuthLine.in(lang_), text::AngleLimit.in(lang_), W, m, true);
}

void RouteCloser::writeChainAngleLine(double W, int m)
{
    writeAngleLine(text::ChainAngleLine.in(lang_), text::ChainAngleLimit.in(lang_), W, m, false);
}

// Takes its limit from LoopAngleCount, so the loop angles must have been counted before this call.
void RouteCloser::WriteLoopAngleClosureLine(double W)
{
    writeAngleLine(text::LoopAngleLine.in(lang_), text::AngleLimit.in(lang_), W, st_.LoopAngleCount, false);
}

// Adds the angle at the first point to the sum of the others and compares the total with that of a
// closed polygon. Returns false, leaving W and the count alone, when that last angle was not
// measured.
bool RouteCloser::ClosingAngleMisclosure(int left, int at, int right, double sum, double* W)
{
    // The route names its first point twice, so it has n - 1 corners. The route A B C D A has n =
    // 5, and its inner angles should add up to 2π. Outer angles add up to 4π more, which the
    // reduction by turns removes.
    double a = 0;
    if (!stationAngle(left, at, right, &a))
        return false;
    *W = ReduceAngleByTurns(sum + a - (n() - 3) * kPi);
    ++st_.LoopAngleCount;
    return true;
}

// Stores the route's coordinates for later comparison, and looks in earlier routes for the same
// point at a clearly different place, a sign that one name was given to two points. It must run
// after the walk, while TraverseX and TraverseY still hold this route's results.
void RouteCloser::duplicateNameCheck(bool eligible, int loig, int loic)
{
    if (!dupCheck_ || st_.RouteNo >= int(st_.Traverses.size()))
        return;
    TXYKH& mine = st_.Traverses[st_.RouteNo];
    // Zero counts as not computed, like the explicit mark.
    const auto computed = [](double v) { return v != kNotComputed && v != 0; };
    for (int v = 1; v <= n(); ++v) {
        const int p = P(v);
        if (st_.RouteNo > 1 && eligible && computed(d_.TraverseX[p]) && computed(d_.TraverseY[p])) {
            for (int i = 1; i < st_.RouteNo; ++i) {
                const TXYKH& other = st_.Traverses[i];
                // Earlier routes with missing angles or sides, or without a closure, have no
                // dependable coordinates and are passed over.
                if (other.loig != 0 || other.loic != 0 || other.vongtron != 0)
                    continue;
                for (int K = 1; K <= other.td && K < int(other.id.size()); ++K) {
                    if (other.id[K] != p || !computed(other.X[K]) || !computed(other.Y[K]))
                        continue;
                    // Two positions up to 100 m apart are put down to measuring error and raise no
                    // question.
                    if (std::hypot(d_.TraverseX[p] - other.X[K], d_.TraverseY[p] - other.Y[K]) <= 100.0)
                        continue;
                    const QString q = text::DuplicateNameQuestion(st_.RouteNo, v, name(p).trimmed(), i, K);
                    run_.host.setErrorText(q);
                    if (run_.askYes(kPlaneCaption, q)) {
                        run_.host.markGridCell(PlaneGrid::Routes, i, K);
                        run_.host.markGridCell(PlaneGrid::Routes, st_.RouteNo, v + st_.RouteColumnOffset);
                        run_.StopBS();
                    }
                }
            }
        }
        // Done for routes that are not eligible too; the counts and marks stored below keep them
        // out of later comparisons.
        if (v < int(mine.X.size())) {
            mine.X[v] = d_.TraverseX[p];
            mine.Y[v] = d_.TraverseY[p];
            mine.id[v] = p;
        }
    }
    mine.loig = loig;
    mine.loic = loic;
    mine.vongtron = st_.LoopRouteMark;
    mine.treo = st_.RouteAutoClosed;
}

// ---- Traverses between fixed directions and points -----------------------------

void RouteCloser::CloseTraverseFixedDirections()
{
    Walk w;
    copyFixedIntoTraverse();
    const int N = n();
    const int A = P(1), B = P(2), C = P(N - 1), D = P(N);
    // The angles are walked first on their own, carrying the azimuth of the first fixed side to
    // the last one. This gives the angle misclosure before any coordinate is computed, so that it
    // can be spread over the angles.
    double alpha = Azimuth(d_.FixedX[A], d_.FixedY[A], d_.FixedX[B], d_.FixedY[B]);
    // The leading zero lines the list up with the route: with no angle missing, found[i - 1] is
    // the angle at P(i).
    std::vector<double> found{0.0};
    for (int i = 2; i <= N - 1; ++i) {
        double beta = 0;
        if (stationAngle(P(i - 1), P(i), P(i + 1), &beta))
            found.push_back(beta);
        else
            missingAngle(w, i, P(i - 1), P(i), P(i + 1), general_, true);
        // Turning back along the side and adding the angle gives the next azimuth: 50° with an
        // angle of 170° makes 400°, that is 40°. Turns still left over are taken out when W is
        // formed.
        alpha += kPi + found.back();
        if (alpha >= kTwoPi)
            alpha -= kTwoPi;
        else if (alpha < 0)
            alpha += kTwoPi;
    }
    const int angles = int(found.size()) - 1;
    const double W = ReduceAngleByTurns(alpha - Azimuth(d_.FixedX[C], d_.FixedY[C], d_.FixedX[D], d_.FixedY[D]));
    // No angle found: nothing to spread.
    const double v = angles > 0 ? W / angles : 0.0;
    if (P(N) == P(1))
        st_.RouteClosingAngleDone = true;
    double sum = 0, dist = 0;
    int sides = 0;
    for (int i = 2; i <= N - 1; ++i) {
        double measured = 0;
        if (distance(P(i), P(i + 1), &measured)) {
            dist = measured;
            ++sides;
        } else if (!(fixed(P(i)) && fixed(P(i + 1)))) {
            // A side between two fixed points needs no measurement and is not reported.
            missingDistance(w, i, i + 1, true, true);
        }
        // The last step goes along the fixed side C-D, so its length comes from the given
        // coordinates. It is not part of the traverse and stays out of the sum.
        if (i == N - 1)
            dist = std::hypot(d_.FixedX[D] - d_.FixedX[C], d_.FixedY[D] - d_.FixedY[C]);
        const double beta = i - 1 < int(found.size()) ? found[i - 1] : 0.0;
        const double reduced = step(P(i), P(i - 1), P(i + 1), beta, dist, v, kNoMean);
        if (i < N - 1)
            sum += reduced;
    }
    // The traverse proper ends at C, the first point of the closing fixed side, so the misclosure
    // is taken there and not at D.
    const double fx = d_.TraverseX[C] - d_.FixedX[C], fy = d_.TraverseY[C] - d_.FixedY[C];
    writeHead(N, true);
    flushHeld(w);
    if (w.missingDistances == 0)
        writeMisclosureLines(sum, sides, fx, fy, std::hypot(fx, fy), true, false);
    if (w.missingAngles == 0)
        writeAzimuthLine(W, N - 2);
    duplicateNameCheck(w.missingAngles == 0 && w.missingDistances == 0 && st_.LoopRouteMark == 0,
                       w.missingAngles, w.missingDistances);
}

// A traverse from the fixed direction P1-P2 to the fixed point Pn, walked
// forward; or its mirror, from the fixed direction Pn-Pn-1 to P1, walked
// backward. A route that comes back to its first point is a loop through
// that fixed side: its angle misclosure is spread over its angles.
void RouteCloser::closeTraverseFromOneDirection(bool backward)
{
    Walk w;
    copyFixedIntoTraverse();
    // The count belongs to one route and sets the limit of the loop angle line, so it starts from
    // zero.
    st_.LoopAngleCount = 0;
    const int N = n();
    const bool loop = P(N) == P(1);
    // Position i's back and fore points in the direction of the walk.
    const auto back = [&](int i) { return backward ? P(i + 1) : P(i - 1); };
    const auto fore = [&](int i) { return backward ? P(i - 1) : P(i + 1); };
    // Both directions share the loops below. Adding the stride to last gives the stop value, so
    // the last station is still visited.
    const int first = backward ? N - 1 : 2, last = backward ? 2 : N - 1, stride = backward ? -1 : 1;
    double v = 0, W = 0;
    bool closing = false;
    // A loop needs an extra pass over its angles, because the correction v must be known before
    // the first point is placed.
    if (loop) {
        double sum = 0;
        int found = 0, missing = 0;
        for (int i = first; i != last + stride; i += stride) {
            double beta = 0;
            ++st_.LoopAngleCount;
            if (stationAngle(back(i), P(i), fore(i), &beta)) {
                sum += beta;
                ++found;
            } else {
                ++missing;
            }
        }
        // The sum means something only when every angle is there. Walking backward swaps the two
        // outer points of the closing angle, so that it is measured in the same sense as the
        // others.
        if (missing == 0) {
            closing = backward ? ClosingAngleMisclosure(P(2), P(1), P(N - 1), sum, &W)
                               : ClosingAngleMisclosure(P(N - 1), P(1), P(2), sum, &W);
            // The closing angle takes its share too: 12" over three walked angles and the closing
            // one makes 3" each.
            if (closing)
                v = W / (found + 1);
        }
    }
    // Backward, only the general layout counts what is missing, and a side
    // between two fixed points needs no measurement.
    const bool count = !backward || general_;
    double sum = 0, beta = 0, dist = 0;
    int sides = 0;
    for (int i = first; i != last + stride; i += stride) {
        double value = 0;
        if (stationAngle(back(i), P(i), fore(i), &value))
            beta = value;
        else if (count)
            missingAngle(w, i, back(i), P(i), fore(i), general_, true);
        if (distance(P(i), fore(i), &value)) {
            dist = value;
            ++sides;
        } else if (count && !(backward && fixed(P(i)) && fixed(fore(i)))) {
            missingDistance(w, i, i + stride, true, true);
        }
        sum += step(P(i), back(i), fore(i), beta, dist, v, kNoMean);
    }
    // In a loop this is also the starting point, whose given position has been overwritten by the
    // last step of the walk.
    const int Q = backward ? P(1) : P(N);
    const double fx = d_.TraverseX[Q] - d_.FixedX[Q], fy = d_.TraverseY[Q] - d_.FixedY[Q];
    writeHead(N, true);
    flushHeld(w);
    if (w.missingDistances == 0 && writeMisclosureLines(sum, sides, fx, fy, std::hypot(fx, fy), true, false))
        st_.ClosureLimitExceeded = true;
    if (loop && w.missingAngles == 0 && closing) {
        st_.RouteClosingAngleDone = true;
        WriteLoopAngleClosureLine(W);
    }
    duplicateNameCheck(w.missingAngles == 0 && w.missingDistances == 0 && st_.LoopRouteMark == 0,
                       w.missingAngles, w.missingDistances);
}

void RouteCloser::CloseTraverseFromFixedDirection() { closeTraverseFromOneDirection(false); }

void RouteCloser::CloseTraverseToFixedDirection() { closeTraverseFromOneDirection(true); }

// Only the end points are fixed, so the first side has no known azimuth. The route is walked in a
// provisional direction, turned about P1 until its end lies on the given line, and walked again
// with the final eastings.
void RouteCloser::CloseTraverseWithoutDirections()
{
    Walk w;
    copyFixedIntoTraverse();
    const int N = n();
    auto& X = d_.TraverseX;
    auto& Y = d_.TraverseY;
    const int P1 = P(1), P2 = P(2), Pn = P(N);
    double d12 = 0;
    int sides = 0;
    if (distance(P1, P2, &d12))
        ++sides;
    else if (general_)
        missingDistance(w, 1, 2, true, true);
    // The first side is laid due north: X grows by its length and Y stays the same.
    X[P2] = X[P1] + reduce(d12, Y[P1]);
    Y[P2] = Y[P1];
    // Orientation pass: the walk due north from P1, every side at the mean
    // easting of the fixed points.
    double beta = 0, dist = 0;
    for (int i = 2; i <= N - 1; ++i) {
        double value = 0;
        if (stationAngle(P(i - 1), P(i), P(i + 1), &value))
            beta = value;
        else if (general_)
            missingAngle(w, i, P(i - 1), P(i), P(i + 1), true, true);
        if (distance(P(i), P(i + 1), &value)) {
            dist = value;
            ++sides;
        } else if (general_) {
            missingDistance(w, i, i + 1, true, true);
        }
        // Eastings are provisional until the route is turned, so one common value is used for the
        // reduction. The angles are not corrected, because there is no second direction to test
        // them against.
        step(P(i), P(i - 1), P(i + 1), beta, dist, 0.0, d_.FixedMeanY);
    }
    // The turn that carries the provisional line P1-Pn onto the given one.
    const double theta = Azimuth(d_.FixedX[P1], d_.FixedY[P1], d_.FixedX[Pn], d_.FixedY[Pn])
                         - Azimuth(X[P1], Y[P1], X[Pn], Y[Pn]);
    for (int i = 2; i <= N; ++i) {
        const int p = P(i);
        // P1 is the centre of the rotation and keeps its given position.
        if (p == P1)
            continue;
        const double r = std::hypot(X[p] - X[P1], Y[p] - Y[P1]);
        const double phi = Azimuth(X[P1], Y[P1], X[p], Y[p]);
        X[p] = X[P1] + r * std::cos(phi + theta);
        Y[p] = Y[P1] + r * std::sin(phi + theta);
    }
    // Final pass from the turned start.
    double sum = reduce(d12, (Y[P1] + Y[P2]) / 2);
    // Cleared so that the second walk starts from the same state as the first.
    beta = dist = 0;
    // Gaps were counted and reported in the first walk, and the sides were counted there, so this
    // walk does neither again.
    for (int i = 2; i <= N - 1; ++i) {
        double value = 0;
        if (stationAngle(P(i - 1), P(i), P(i + 1), &value))
            beta = value;
        if (distance(P(i), P(i + 1), &value))
            dist = value;
        // The first step takes its azimuth from the turned P1-P2, and each side is now reduced at
        // its own mean easting.
        sum += step(P(i), P(i - 1), P(i + 1), beta, dist, 0.0, kNoMean);
    }
    const double fx = X[Pn] - d_.FixedX[Pn], fy = Y[Pn] - d_.FixedY[Pn];
    writeHead(N, true);
    flushHeld(w);
    if (w.missingDistances == 0 && writeMisclosureLines(sum, sides, fx, fy, std::hypot(fx, fy), true, false))
        st_.ClosureLimitExceeded = true;
    duplicateNameCheck(w.missingAngles == 0 && w.missingDistances == 0 && st_.LoopRouteMark == 0,
                       w.missingAngles, w.missingDistances);
}

// Closes a loop that hangs on one point, where no outside direction is available. The walk runs in
// a local plane with the first side along X, so only its shape is tested and the stored traverse
// coordinates are not touched.
void RouteCloser::CloseLoopAtFixedPoint()
{
    Walk w;
    st_.LoopAngleCount = 0;
    const int N = n();
    // True when the route ends by stepping back, as in A B C A B A with N = 6, where the first
    // side is walked a second time.
    const bool back = N >= 3 && P(N - 2) == P(N);
    // A local plane, by point number.
    std::unordered_map<int, std::pair<double, double>> at;
    for (int i = 1; i <= N; ++i)
        at[P(i)] = {0.0, 0.0};
    // Arbitrary start of the local plane; it is subtracted again when the misclosure is formed.
    constexpr double X0 = 2000000, Y0 = 500000;
    double sum = 0;
    int sides = 0;
    double d12 = 0;
    if (distance(P(1), P(2), &d12))
        ++sides;
    else if (general_)
        missingDistance(w, 1, 2, true, false);
    at[P(1)] = {X0, Y0};
    at[P(2)] = {X0 + d12, Y0};
    sum = d12;
    std::vector<double> found{0.0};
    double angleSum = 0;
    for (int i = 2; i <= N - 1; ++i) {
        double beta = 0;
        if (stationAngle(P(i - 1), P(i), P(i + 1), &beta)) {
            found.push_back(beta);
            angleSum += beta;
            ++st_.LoopAngleCount;
        } else if (general_ && !back) {
            missingAngle(w, i, P(i - 1), P(i), P(i + 1), true, false);
        }
    }
    double W = 0, v = 0;
    bool closing = false;
    // The closing angle is looked up only when no other angle is missing. The divisor is the
    // number of angles found plus the closing one.
    if (w.missingAngles == 0 && (closing = ClosingAngleMisclosure(P(N - 1), P(1), P(2), angleSum, &W)))
        v = W / (int(found.size()) - 1 + 1);
    std::pair<double, double> rememberedA{0, 0}, rememberedB{0, 0};
    double dist = d12;
    for (int i = 2; i <= N - 1; ++i) {
        const int a = P(i), b = P(i + 1);
        double value = 0;
        // Between two fixed points the given coordinates supply the length; a measured one only
        // adds to the side count.
        if (fixed(a) && fixed(b)) {
            dist = reduce(std::hypot(d_.FixedX[b] - d_.FixedX[a], d_.FixedY[b] - d_.FixedY[a]),
                          (d_.FixedY[a] + d_.FixedY[b]) / 2);
            if (distance(a, b, &value))
                ++sides;
        } else if (distance(a, b, &value)) {
            dist = value;
            ++sides;
        } else if (general_) {
            missingDistance(w, i, i + 1, true, false);
        }
        // Stepping straight back to the point just left retraces a side that is already in the
        // sum.
        if (b != P(i - 1))
            sum += dist;
        const double beta = i - 1 < int(found.size()) ? found[i - 1] : 0.0;
        // Taken as copies, so storing the new point below cannot change the values in use.
        const auto [xs, ys] = at[a];
        const auto [xb, yb] = at[P(i - 1)];
        const double alpha = Azimuth(xs, ys, xb, yb) + beta - v;
        at[b] = {xs + dist * std::cos(alpha), ys + dist * std::sin(alpha)};
        // These two positions are kept aside because the last point has the same number as P(N-2),
        // and storing it replaces that entry.
        if (back && i + 1 == N - 2)
            rememberedA = at[b];
        if (back && i + 1 == N - 1)
            rememberedB = at[b];
    }
    const auto [xn, yn] = at[P(N)];
    const double fx = xn - X0, fy = yn - Y0;
    if (back) {
        // The second run along the first side is compared with its original direction, and the
        // difference is the angle misclosure of the loop.
        W = Azimuth(rememberedA.first, rememberedA.second, rememberedB.first, rememberedB.second)
            - Azimuth(X0, Y0, X0 + d12, Y0);
        // Azimuths on either side of north differ by almost a turn: 359°59'55" becomes -5".
        if (std::fabs(W) >= 1.5 * kPi)
            W += W <= 0 ? kTwoPi : -kTwoPi;
        closing = true;
    }
    // The repeated last point is left out of the title when the route steps back.
    writeHead(back ? N - 1 : N, !back);
    flushHeld(w);
    if (w.missingDistances == 0 && writeMisclosureLines(sum, sides, fx, fy, std::hypot(fx, fy), true, false))
        st_.ClosureLimitExceeded = true;
    if (closing && w.missingAngles == 0)
        WriteLoopAngleClosureLine(W);
}

} // namespace plane_engine::closure
