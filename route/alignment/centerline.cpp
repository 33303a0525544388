/*
 * Computes the stakes of a road centreline from its apex rows and formats them as lines of the
 * route lists. `ComputeCenterline` checks its input and runs a `Walker`, which slides a window of
 * three rows along the route. For the middle row it works out the angles, the curve elements and
 * the main points, then steps a chainage through tangent, transition and arc and appends a stake
 * at each stop. The tangent length, chainage base and turn side of one apex carry over to the
 * next, so the windows must run in order. `ForEachRouteFileLine` later turns the finished result
 * into text without computing any geometry.
 */
#include "route/alignment/centerline.h"

#include "route/alignment/apex_elements.h"

#include "platform/core/errors.h"

#include <algorithm>
#include <cmath>

namespace route_alignment {

namespace {

const QString kBlank9 = QString(9, QLatin1Char(' '));
const QString kBlank7 = QString(7, QLatin1Char(' ')); // the relation of a first apex or a straight one, shared

// "1 000 000": the count in groups of three digits.
QString groupedCount(real n)
{
    // The fraction is dropped by the cast. For 1000000 the blanks go in at 4 and then at 1;
    // working from the right keeps the positions still to come valid.
    QString digits = QString::number(qulonglong(n));
    for (int k = int(digits.size()) - 3; k > 0; k -= 3)
        digits.insert(k, QLatin1Char(' '));
    return digits;
}

enum class Element { TangentIn, Entry, Arc, Exit, TangentOut };

// A point of the route with the azimuths, in radians, towards its left and right side stakes.
// `kAfter` is the scale correction that the walk takes over for its next point once this one is
// written.
struct Eval {
    RoutePoint c;
    real leftDir = 0;
    real rightDir = 0;
    real kAfter = 0;
};

RoutePoint along(const RoutePoint& p, real azimuth, real d) { return PolarPoint(p, azimuth, d); }

// Serves one run: `run` moves the result out, and the counters and the used marks of the special
// stakes are not reset. It needs at least three rows, since the first window reads rows 0 to 2
// unchecked.
class Walker {
public:
    Walker(const std::vector<ApexRow>& rows, std::vector<SpecialStake> specials, const CenterlineOptions& o)
        : rows_(rows), sp_(std::move(specials)), o_(o), sc_(ScaleCorrection::fromChoice(o.correction))
    {
    }

    CenterlineResult run()
    {
        const int n = int(rows_.size());
        nominal_ = STEP_ = o_.interval;
        CHBASE_ = o_.startChainage;
        lower_ = o_.startChainage;
        res_.chainageLabels = o_.chainageLabels;
        res_.startName = rows_.front().name;
        res_.start = {rows_.front().X, rows_.front().Y};
        res_.endName = rows_.back().name;
        res_.end = {rows_.back().X, rows_.back().Y};
        // an apex result a row between the ends, a leg list an apex and one
        res_.apexes.reserve(size_t(std::max(0, n - 2)));
        res_.legStakes.reserve(size_t(std::max(0, n - 1)));
        // The list of the first leg. Each later window opens one more and the final tangent the
        // last, so 5 rows give 3 apexes and 4 leg lists.
        res_.legStakes.emplace_back();
        readWindow(0);
        apexAngles();
        curveStep();
        stakeApex();
        for (int b = 1; b + 2 < n; ++b) {
            readWindow(b);
            ++curveCounter_;
            res_.legStakes.emplace_back();
            apexAngles();
            // `prevT_` still holds the tangent length of the previous apex here, so the sum is the
            // chainage where that curve ended. `curveStep` replaces `prevT_`, hence the order.
            lower_ = CHBASE_ + prevT_;
            curveStep();
            stakeApex();
        }
        res_.legStakes.emplace_back();
        lastLeg_ = true;
        if (a_.transition)
            finalTangent(a_.NC, a_.chNC);
        else
            finalTangent(a_.TC, a_.chTC);
        // `readWindow` stores an apex only when the next window opens, so the last one has to be
        // stored here.
        res_.apexes.push_back(a_);
        return std::move(res_);
    }

private:
    // ---- messages
    void message(const QString& text)
    {
        res_.messages << text;
        ++res_.errorCount;
    }

    // ---- the apex window
    void readWindow(int b)
    {
        if (b > 0)
            res_.apexes.push_back(a_);
        r0_ = rows_[b];
        r1_ = rows_[b + 1];
        r2_ = rows_[b + 2];
        a_ = ApexResult();
        a_.name = r1_.name;
        P0_ = {r0_.X, r0_.Y};
        a_.P1 = {r1_.X, r1_.Y};
        P2_ = {r2_.X, r2_.Y};
        num_ = ApexNumberText(r1_.name);
        midWritten_ = false;
    }

    void apexAngles()
    {
        const RoutePoint &P0 = P0_, &P1 = a_.P1, &P2 = P2_;
        // Both azimuths look outward from the apex, and `beta` is the clockwise angle from the
        // back leg to the forward leg. A route running north that turns east has 180 and 90, so
        // `beta` is -90 + 360 = 270, a right turn, and the deflection is 180 - 90 = 90.
        a_.az10Deg = AzimuthDeg(P1.X, P1.Y, P0.X, P0.Y);
        a_.az12Deg = AzimuthDeg(P1.X, P1.Y, P2.X, P2.Y);
        // The correction is taken off the grid length here and put back as (1 + k) wherever a
        // point is set out, so chainages run in corrected lengths while coordinates stay on the
        // grid.
        a_.D01 = PlaneDistance(P0, P1) * (1 - sc_.mid(P1.Y, P0.Y));
        a_.D12 = PlaneDistance(P1, P2) * (1 - sc_.mid(P1.Y, P2.Y));
        real beta = a_.az12Deg - a_.az10Deg;
        if (beta < 0)
            beta += 360;
        a_.beta = beta;
        const int previous = turn_;
        a_.relation = kBlank7;
        if (beta > 180) {
            turn_ = 1;
            side_ = QStringLiteral("P");
        } else if (beta < 180) {
            turn_ = 3;
            side_ = QStringLiteral("T");
        }
        // The turn codes 1 and 3 make the difference ±2 for opposite turns and 0 for equal ones. A
        // first apex that turns is compared with 0, which gives 1 or 3, and so keeps the blank
        // relation.
        const int diff = turn_ - previous;
        if (diff == 2 || diff == -2)
            a_.relation = QStringLiteral(" NGHỊCH");
        else if (diff == 0)
            a_.relation = QStringLiteral(" THUẬN ");
        a_.side = side_;
        const real Q = std::fabs(a_.az12Deg - a_.az10Deg);
        a_.alphaDeg = Q < 180 ? 180 - Q : Q - 180;
        // A leg of zero length is reported but does not stop the computation.
        if (PlaneDistance(P0, P1) == 0 || PlaneDistance(P1, P2) == 0)
            message(a_.name + QStringLiteral(": Cánh tuyến ") + (PlaneDistance(P0, P1) == 0 ? r0_.name : a_.name)
                    + QStringLiteral(" - ") + (PlaneDistance(P0, P1) == 0 ? a_.name : r2_.name)
                    + QStringLiteral(" có chiều dài bằng 0"));
    }

    // The curve elements of the apex, with the radius codes and the checks.
    void curveStep()
    {
        const real alpha = DmsToRad(a_.alpha());
        real R = r1_.R, L = r1_.L;
        a_.Tprev = prevT_;
        if (L != 0 && R == 0) {
            message(a_.name + QStringLiteral(": Bán kính (R) bằng 0 mà có đoạn nối (L), đỉnh được tính như điểm góc"));
            L = 0;
        }
        // Code 1001 divides by the deflection below, so an apex without one falls back to an angle
        // point. Both radius codes count only with a transition: when L is 0, a radius of 999 or
        // 1001 is used as it stands.
        if (L != 0 && R == 1001 && !(alpha > 0)) {
            message(a_.name + QStringLiteral(": Góc chuyển hướng bằng 0, không tính được bán kính (R) mã 1001"));
            R = 0;
            L = 0;
        }
        if (L == 0) {
            a_.transition = false;
            a_.curve = CircularCurveElements(R, alpha);
            // The two tangents must fit on the leg they share. With 120 m used by the previous
            // curve, 90 m needed here and a leg of 200 m, 210 > 200 is reported and the walk goes
            // on.
            if (prevT_ + a_.curve.T > a_.D01)
                message(a_.name + QStringLiteral(" Cánh tuyến: ") + r0_.name + QStringLiteral(" - ") + a_.name
                        + QStringLiteral(" Không đủ đoạn nối"));
        } else {
            a_.transition = true;
            if (R == 999) {
                real solved = 0;
                // The tangent may use what the previous curve left of the incoming leg, which is
                // why `prevT_` must not be updated before this.
                if (SolveRadiusForTangent(L, alpha, a_.D01 - prevT_, &solved))
                    R = solved;
                else
                    message(a_.name + QStringLiteral(": Delta < 0, Chọn lại thông số \" Lỗi thông số Delta không hợp lý\""));
            } else if (R == 1001) {
                // With this radius each transition turns by L/2R, half the deflection, so the two
                // take up the whole turn and no circular arc is left between them. L = 60 and a
                // deflection of 0.5 rad give R = 120.
                R = L / alpha;
            }
            // No angle closes a spiral longer than πR: the apex cannot be
            // built and nothing of the route is written.
            if (!ClothoidCanClose(R, L))
                throw platform::Failure(ClothoidTooLongText(a_.name));
            a_.curve = ClothoidCurveElements(R, L, alpha);
            // K holds both transitions and the arc, so K < 2L means an arc of negative length. It
            // is only reported; a spiral that cannot close at all has already thrown above.
            if (2 * L - a_.curve.K > 0)
                message(a_.name + QStringLiteral(":  Chiều dài đường cong K < 2 * L (Không hợp lệ), hãy tăng Bán kính (R), "
                                                 "hoặc giảm (L), Nếu không tọa độ sẽ bị tính sai"));
        }
        const CurveElements& c = a_.curve;
        // The base is the chainage of the previous point measured along this leg. With base 0, a
        // leg of 500, T = 100 and K = 190 the middle of the curve is at 500 - 100 + 95 = 495.
        a_.midChainage = CHBASE_ + a_.D01 - c.T + c.K / 2;
        prevT_ = c.T;
    }

    // ---- main points
    void mainPoints()
    {
        const RoutePoint& P1 = a_.P1;
        const CurveElements& c = a_.curve;
        right_ = side_ == QLatin1String("P");
        a10_ = DmsToRad(a_.az10());
        a12_ = DmsToRad(a_.az12());
        // The back azimuth turned round: the direction of travel on the incoming leg, from which
        // the entry points and the normals are set out.
        ain_ = NormalizeRad(a10_ + kPi);
        const real T = c.T;
        const RoutePoint TD0 = along(P1, a10_, T * (1 + sc_.mid(P1.Y, P1.Y + T * std::sin(a10_))));
        const RoutePoint TC0 = along(P1, a12_, T * (1 + sc_.mid(P1.Y, P1.Y + T * std::sin(a12_))));
        // Azimuth of the inner bisector, on which P lies at distance E. For the route that runs
        // north and turns east it is 90 + (90 - 45) = 135, south-east, between the two legs.
        real b = right_ ? a_.az12Deg + (90 - a_.alphaDeg / 2) : a_.az12Deg - (90 - a_.alphaDeg / 2);
        if (b < 0)
            b += 360;
        if (b > 360)
            b -= 360;
        const real bRad = b * kPi / 180;
        a_.P = along(P1, bRad, c.E * (1 + sc_.mid(P1.Y, P1.Y + c.E * std::sin(bRad))));
        nin_ = NormalizeRad(right_ ? ain_ + kPi / 2 : ain_ - kPi / 2);
        nout_ = NormalizeRad(right_ ? a12_ + kPi / 2 : a12_ - kPi / 2);
        // Without transitions the curve begins and ends on the legs themselves, so ND equals TD
        // and NC equals TC.
        if (!a_.transition) {
            a_.TD = a_.ND = TD0;
            a_.TC = a_.NC = TC0;
            return;
        }
        a_.ND = TD0;
        a_.NC = TC0;
        // The end of the spiral in its own axes: x along the leg, y towards the inside of the
        // curve. TD is set out forward from ND, while TC is measured from the apex at T - x, which
        // is the same figure mirrored.
        const ClothoidPoint e = ClothoidXY(c.L, c.R * c.L);
        const RoutePoint foot = along(a_.ND, ain_, e.x * (1 + sc_.mid(a_.ND.Y, a_.ND.Y + e.x * std::sin(ain_))));
        a_.TD = along(foot, nin_, e.y * (1 + sc_.at(foot.Y)));
        const RoutePoint foot2 = along(P1, a12_, (T - e.x) * (1 + sc_.mid(P1.Y, P1.Y + (T - e.x) * std::sin(a12_))));
        a_.TC = along(foot2, nout_, e.y * (1 + sc_.at(foot2.Y)));
    }

    void circularCentre()
    {
        const real R = a_.curve.R;
        dRad_ = NormalizeRad(right_ ? ain_ + kPi / 2 : ain_ - kPi / 2);
        const real k = sc_.mid(a_.TD.Y + R * std::sin(dRad_), a_.TD.Y);
        a_.C = along(a_.TD, dRad_, R * (1 + k));
    }

    void transitionCentre()
    {
        const CurveElements& c = a_.curve;
        const real chord = AzimuthDeg(a_.TD.X, a_.TD.Y, a_.TC.X, a_.TC.Y);
        // Half the angle of the circular arc, in degrees. The tangent at TD differs from the chord
        // TD-TC by this angle, and the centre lies at a right angle to that tangent. With K - 2L =
        // 100 and R = 200 it is 0.25 rad, about 14.32 degrees.
        const real eps = (c.K - 2 * c.L) / (2 * c.R) * 180 / kPi;
        real d = right_ ? chord - eps + 90 : chord + eps - 90;
        if (d < 0)
            d += 360;
        if (d > 360)
            d -= 360;
        dRad_ = d * kPi / 180;
        // The whole arc between transitions uses this one correction, so it must be set after the
        // entry loop, which changes `k_`, and before the arc loops.
        k_ = sc_.mid(a_.TD.Y, a_.TD.Y + c.R * std::sin(dRad_));
        a_.C = along(a_.TD, dRad_, c.R * (1 + k_));
    }

    // ---- side directions
    void incomingDirs(Eval& e) const
    {
        // The azimuth points backwards along the route, so the left side is at +90 degrees. In
        // `outgoingDirs` it points forwards and the two sides change places.
        const real az = AzimuthRad(a_.P1, P0_);
        e.leftDir = az + kPi / 2;
        e.rightDir = az + 3 * kPi / 2;
    }
    void outgoingDirs(Eval& e) const
    {
        const real az = AzimuthRad(a_.P1, P2_);
        e.leftDir = az + 3 * kPi / 2;
        e.rightDir = az + kPi / 2;
    }
    void radialDirs(Eval& e) const
    {
        // In a right turn the centre lies on the right of travel, in a left turn on the left. The
        // point therefore must not coincide with the centre if the directions are to mean
        // anything.
        const real theta = AzimuthRad(e.c, a_.C);
        e.leftDir = right_ ? theta + kPi : theta;
        e.rightDir = right_ ? theta : theta + kPi;
    }
    real tangentAngle(real l) const { return l * l / (2 * a_.curve.R * a_.curve.L); }
    void entryDirs(Eval& e, real l) const
    {
        // The back tangent at the point: the exact clothoid turns by l²/2RL.
        const real psi = ain_ + kPi + (right_ ? 1 : -1) * tangentAngle(l);
        e.leftDir = psi + kPi / 2;
        e.rightDir = psi + 3 * kPi / 2;
    }
    void exitDirs(Eval& e, real l) const
    {
        // Here l runs back from NC, so the turn still to come is taken off the outgoing azimuth.
        // With R = 200 and L = 50 it is 0 at NC and 0.125 rad at TC.
        const real psi = a12_ - (right_ ? 1 : -1) * tangentAngle(l);
        e.leftDir = psi + 3 * kPi / 2;
        e.rightDir = psi + kPi / 2;
    }

    // ---- the point of an element at chainage ch, with the current k
    Eval evaluate(Element element, real ch) const
    {
        Eval e;
        const CurveElements& c = a_.curve;
        switch (element) {
        case Element::TangentIn:
            e.c = along(P0_, ain_, (ch - CHBASE_) * (1 + k_));
            incomingDirs(e);
            e.kAfter = sc_.mid(P0_.Y, e.c.Y);
            break;
        case Element::Entry: {
            const real l = ch - a_.chND;
            const ClothoidPoint p = ClothoidXY(l, c.R * c.L);
            const RoutePoint foot = along(a_.ND, ain_, p.x * (1 + k_));
            e.c = along(foot, nin_, p.y * (1 + sc_.at(foot.Y)));
            entryDirs(e, l);
            e.kAfter = sc_.mid(foot.Y, a_.ND.Y);
            break;
        }
        case Element::Arc: {
            const real phi = (ch - a_.chTD) / c.R;
            // `dRad_` points from TD to the centre; turned round it points from the centre to TD,
            // and the arc angle is added for a right turn. With R = 200 a point 50 m past TD lies
            // 0.25 rad further round.
            const real omega = NormalizeRad(dRad_ + kPi + (right_ ? phi : -phi));
            const real k = a_.transition ? k_ : sc_.mid(a_.C.Y, a_.C.Y + c.R * std::sin(omega));
            e.c = along(a_.C, omega, c.R * (1 + k));
            radialDirs(e);
            e.kAfter = a_.transition ? sc_.mid(e.c.Y, a_.C.Y) : k_;
            break;
        }
        case Element::Exit: {
            const real l = a_.chNC - ch;
            const ClothoidPoint p = ClothoidXY(l, c.R * c.L);
            const RoutePoint foot = along(a_.P1, a12_, (c.T - p.x) * (1 + k_));
            e.c = along(foot, nout_, p.y * (1 + sc_.at(foot.Y)));
            exitDirs(e, l);
            e.kAfter = sc_.mid(foot.Y, a_.P1.Y);
            break;
        }
        case Element::TangentOut:
            e.c = along(origin_, a12_, (ch - originCh_) * (1 + k_));
            outgoingDirs(e);
            e.kAfter = sc_.mid(origin_.Y, e.c.Y);
            break;
        }
        return e;
    }

    // The element that holds chainage ch in the part of the route being walked.
    Element elementAt(real ch) const
    {
        if (lastLeg_)
            return Element::TangentOut;
        if (a_.transition) {
            if (ch < a_.chND)
                return Element::TangentIn;
            if (ch < a_.chTD)
                return Element::Entry;
            // TC belongs to the arc and not to the exit transition, hence the closed bound.
            // Without transitions everything from TD onwards counts as arc, up to the end of the
            // walk.
            if (ch <= a_.chTC)
                return Element::Arc;
            return Element::Exit;
        }
        return ch < a_.chTD ? Element::TangentIn : Element::Arc;
    }
    real walkEnd() const
    {
        if (lastLeg_)
            return CHEND_;
        return a_.transition ? a_.chNC : a_.chTC;
    }

    // ---- the writer
    void append(const QString& name, real L, const RoutePoint& c, real leftDir, real rightDir)
    {
        // Each later apex starts walking from its base, which lies before the end of the previous
        // curve. Stakes in that stretch are dropped here and use up no number.
        if (L < lower_)
            return;
        StakeRecord s;
        s.number = counter_++;
        s.name = name;
        s.L = L;
        s.centre = c;
        s.left = along(c, leftDir, o_.offset);
        s.right = along(c, rightDir, o_.offset);
        // The index is taken before the stake is added, so it is the position the stake is about
        // to get. Leg lists refer to stakes by index, and the order of `stakes` must not change
        // afterwards.
        res_.legStakes.back().push_back(int(res_.stakes.size()));
        res_.stakes.push_back(std::move(s));
    }
    void append(const QString& name, real L, const Eval& e) { append(name, L, e.c, e.leftDir, e.rightDir); }

    void writeMidpoint()
    {
        midWritten_ = true;
        const QString apexStake = QStringLiteral(" D") + num_;
        a_.ytcChainage = a_.chP;
        Eval e;
        e.c = a_.P;
        if (a_.curve.R > 0) {
            radialDirs(e);
            append(QStringLiteral(" P") + num_, a_.chP, e);
            return;
        }
        // The inside of the corner lies halfway between the two legs.
        const real a = AzimuthRad(a_.P1, P0_), b = AzimuthRad(a_.P1, P2_);
        const real delta = NormalizeRad(b - a);
        // Halfway clockwise from the back leg to the forward leg, turned by half a circle when
        // that lands outside the corner. For legs at 180 and 90 degrees, delta is 270, and 180 +
        // 135 + 180 = 495, which is 135.
        const real inside = a + delta / 2 + (delta > kPi ? kPi : 0);
        e.leftDir = right_ ? inside + kPi : inside;
        e.rightDir = right_ ? inside : inside + kPi;
        append(apexStake, a_.chP, e);
    }

    // ---- special stakes
    bool specialAvailable() const
    {
        // Special stakes are taken strictly in list order: only the one at `next_` is looked at,
        // so one that is never reached holds back all those after it.
        return !sp_.empty() && next_ <= int(sp_.size()) && !sp_[next_ - 1].used;
    }

    // Moves the walk onto the special stake. `pending_` keeps its name from being replaced by a
    // kilometre name and stays set until `applyBreak`.
    void place(SpecialStake& s, real chainage)
    {
        name_ = s.name + QStringLiteral("_Ltdb");
        CH_ = chainage;
        s.used = true;
        s.chainage = chainage;
        pending_ = true;
    }

    real hookByChainage()
    {
        if (!specialAvailable())
            return 0;
        SpecialStake& s = sp_[next_ - 1];
        // Takes a stake in the interval just stepped over, open at its start and closed at its
        // end, so a chainage on a regular stop is caught once. With CH_ = 120 and a step of 20 a
        // stake at 113.4 is taken, one at 100 is not.
        if (CH_ - STEP_ < s.chainage && s.chainage <= CH_ && s.chainage >= lower_) {
            STEP_ = CH_ - s.chainage;
            place(s, s.chainage);
            return s.chainage;
        }
        return 0;
    }

    real distanceTo(real ch, const RoutePoint& w) const { return PlaneDistance(evaluate(elementAt(ch), ch).c, w); }

    // A special stake given by its point: the chainage of the route point
    // nearest to it within one interval of the current stake, found by a scan
    // and a golden-section search (to 1e-7 m).
    real hookByPoint(Element element)
    {
        if (!specialAvailable())
            return 0;
        SpecialStake& s = sp_[next_ - 1];
        // A chainage that is not 0 means the stake is not given by its point, so it is passed over
        // here.
        if (s.chainage != 0)
            return 0;
        const RoutePoint W{s.X, s.Y};
        const Eval S = evaluate(element, CH_);
        if (PlaneDistance(W, S.c) > STEP_)
            return 0;
        const real lo = std::max(CH_ - STEP_, lower_);
        const real hi = std::min(CH_ + STEP_, walkEnd());
        if (!(hi > lo))
            return 0;
        // The scan finds the right dip before the search refines it, since the distance may have
        // more than one minimum along a curve. A step of 20 m gives a range of up to 40 m and
        // samples 0.625 m apart.
        const int samples = 64;
        real best = lo, bestD = distanceTo(lo, W);
        for (int i = 1; i <= samples; ++i) {
            const real ch = lo + (hi - lo) * i / samples;
            const real d = distanceTo(ch, W);
            if (d < bestD) {
                bestD = d;
                best = ch;
            }
        }
        real a = std::max(lo, best - (hi - lo) / samples), b = std::min(hi, best + (hi - lo) / samples);
        const real g = (std::sqrt(5.0L) - 1) / 2;
        real x1 = b - g * (b - a), x2 = a + g * (b - a);
        real f1 = distanceTo(x1, W), f2 = distanceTo(x2, W);
        // Far out along the chainage 1e-7 m may lie below the spacing of the
        // numbers: 160 steps take an interval of 10^4 km below it anyway.
        for (int step = 0; step < 160 && b - a > 1e-7L; ++step) {
            // The golden ratio lets one inner point serve again in the shortened interval, so each
            // step costs one new distance. The two branches must move points and distances
            // together.
            if (f1 < f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                f1 = distanceTo(x1, W);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                f2 = distanceTo(x2, W);
            }
        }
        const real found = (a + b) / 2;
        if (distanceTo(found, W) > STEP_)
            return 0;
        // A point beyond the current stop is placed only after the regular stake at that stop is
        // written, which keeps the chainages in rising order.
        if (found <= CH_) {
            STEP_ = CH_ - found;
        } else {
            writeRegular(element);
            STEP_ = found - CH_;
        }
        place(s, found);
        return found;
    }

    void applyBreak(real s)
    {
        const real N = ChainageFromStakeName(sp_[next_ - 1].name, s);
        // The name of a special stake may state a new chainage. If it lies at 1250 and its name
        // gives 1300, all chainages still in use move by 50 and the points stay where they are,
        // because each is found from a difference of two chainages.
        const real shift = N - s;
        CH_ = CH_ == s ? N : CH_ + shift;
        for (real* v : {&a_.chP, &a_.chTD, &a_.chND, &a_.chTC, &a_.chNC, &CHBASE_, &lower_, &CHEND_, &originCh_})
            *v += shift;
        // The full interval starts again from the special stake: after one at 113.4 with no shift,
        // a 20 m interval stops next at 133.4.
        STEP_ = nominal_;
        name_ = QString(4, QLatin1Char(' '));
        // The index stays on the last stake instead of running past the list; its `used` mark then
        // tells `specialAvailable` that none is left.
        if (next_ < int(sp_.size()))
            ++next_;
        ++specialCounter_;
        pending_ = false;
    }

    // ---- the stake step
    // Writes the stake at CH on `element`; false when the midpoint took its place.
    bool writeAt(Element element)
    {
        const Eval e = evaluate(element, CH_);
        // The first stop at or past the middle of the arc writes the midpoint before itself, so
        // the order is kept. A regular stop exactly on the middle is replaced by it, while a
        // special stake there is written as well.
        if (element == Element::Arc && CH_ >= a_.chP && !midWritten_) {
            writeMidpoint();
            if (CH_ == a_.chP && !pending_)
                return false;
        }
        append(name_, CH_, e);
        k_ = e.kAfter;
        return true;
    }

    void writeRegular(Element element)
    {
        name_ = KmStakeName(CH_);
        writeAt(element);
    }

    void stakeStep(Element element)
    {
        const real brk = o_.mode == SpecialStakeMode::Coordinates ? hookByPoint(element) : hookByChainage();
        if (!pending_)
            name_ = KmStakeName(CH_);
        // A special stake may have moved the walk back or forward onto another element than the
        // one the loop is on, so its element is looked up again.
        writeAt(pending_ ? elementAt(CH_) : element);
        // A special stake at chainage 0 returns 0, the same value as no stake at all; `pending_`
        // tells the two apart.
        if (brk != 0 || pending_)
            applyBreak(brk);
        const real before = CH_;
        CH_ += STEP_;
        if (!(CH_ > before)) // the interval is lost in the chainage's digits
            refuseStakeCount();
    }

    // A walk past the stakes a road can hold is refused before it writes
    // them, so that a damaged apex file costs neither minutes nor gigabytes.
    [[noreturn]] void refuseStakeCount() const
    {
        throw platform::Failure(QStringLiteral("Số cọc tim tuyến vượt quá ") + groupedCount(o_.maxStakes)
                                + QStringLiteral(", không tính tọa độ tim tuyến (đỉnh ") + a_.name
                                + QStringLiteral("): kiểm tra khoảng cách các cọc, tọa độ đỉnh và thông số đường cong"));
    }

    // The stakes a loop up to chainage `until` writes are counted before it runs.
    void boundTo(real until) const
    {
        // From 0 to 10000 in steps of 20 needs room for 500 more stakes. The test is a negated ≤,
        // so a quotient that is not a number is refused too.
        if (until > CH_ && !((until - CH_) / STEP_ <= o_.maxStakes - real(res_.stakes.size())))
            refuseStakeCount();
    }

    // ---- one apex
    void startStake()
    {
        name_ = QStringLiteral("  ") + r0_.name;
        CH_ = CHBASE_;
        if (curveCounter_ == 0) {
            Eval e;
            e.c = P0_;
            incomingDirs(e);
            append(name_, CHBASE_, e);
        }
        // The first multiple of the interval after the base: 1234 with an interval of 20 gives
        // 1240, and a base of 1240 gives 1260.
        CH_ = std::trunc((CH_ + STEP_) / STEP_) * STEP_;
    }

    void stakeApex()
    {
        mainPoints();
        const CurveElements& c = a_.curve;
        startStake();
        k_ = sc_.at(P0_.Y);
        Eval e;
        if (!a_.transition) {
            a_.chTD = a_.chND = CHBASE_ + a_.D01 - c.T;
            a_.chTC = a_.chNC = a_.chTD + c.K;
            a_.chP = (a_.chTD + a_.chTC) / 2;
            boundTo(a_.chTD);
            while (CH_ < a_.chTD)
                stakeStep(Element::TangentIn);
            // An angle point has no start or end of curve to mark; its only stake is the one
            // `writeMidpoint` sets on the corner.
            if (c.R > 0)
                mainStake("TD", a_.TD, a_.chTD, &Walker::incomingDirs);
            circularCentre();
            arcLoops();
            if (c.R > 0)
                mainStake("TC", a_.TC, a_.chTC, &Walker::outgoingDirs);
            // The chainage the next apex would have if the route ran straight to it. The curve end
            // lies beyond it when T is longer than the outgoing leg, which is reported next.
            CHEND_ = a_.chTC + a_.D12 - c.T;
            if (a_.chTC > CHEND_)
                message(QStringLiteral("Đỉnh: ") + a_.name + QStringLiteral(",  Đoạn cong vượt tuyến: ")
                        + Str(a_.chTC - CHEND_, 8, 4) + QStringLiteral("  m"));
        } else {
            a_.chND = CHBASE_ + a_.D01 - c.T;
            a_.chTD = a_.chND + c.L;
            a_.chTC = a_.chND + c.K - c.L;
            a_.chNC = a_.chND + c.K;
            a_.chP = (a_.chTD + a_.chTC) / 2;
            boundTo(a_.chND);
            while (CH_ < a_.chND)
                stakeStep(Element::TangentIn);
            if (c.R > 0)
                mainStake("ND", a_.ND, a_.chND, &Walker::incomingDirs);
            k_ = sc_.at(a_.ND.Y);
            boundTo(a_.chTD);
            while (CH_ < a_.chTD)
                stakeStep(Element::Entry);
            e.c = a_.TD;
            entryDirs(e, c.L);
            append(QStringLiteral("TD") + num_, a_.chTD, e);
            transitionCentre();
            arcLoops();
            mainStake("TC", a_.TC, a_.chTC, &Walker::radialDirs);
            k_ = sc_.at(a_.TC.Y);
            boundTo(a_.chTC + c.L);
            while (CH_ - a_.chTC < c.L)
                stakeStep(Element::Exit);
            if (c.R > 0)
                mainStake("NC", a_.NC, a_.chNC, &Walker::outgoingDirs);
            CHEND_ = a_.chNC + a_.D12 - c.T;
            if (a_.chNC > CHEND_)
                message(QStringLiteral("Đỉnh: ") + a_.name + QStringLiteral(",  Đoạn cong vượt cánh tuyến")
                        + Str(a_.chNC - CHEND_, 10, 3) + QStringLiteral(" m  !!!"));
        }
        // Puts this apex on the chainage line of the next leg. With the curve end at 690, T = 100
        // and a leg of 400, CHEND_ is 990 and the base 590, so the curve end is again at 590 +
        // 100.
        CHBASE_ = CHEND_ - a_.D12;
    }

    // A main point's stake: its code and the apex number, the side stakes by `dirs`.
    void mainStake(const char* code, const RoutePoint& p, real ch, void (Walker::*dirs)(Eval&) const)
    {
        Eval e;
        e.c = p;
        (this->*dirs)(e);
        append(QString::fromLatin1(code) + num_, ch, e);
    }

    void arcLoops()
    {
        boundTo(a_.chTC);
        while (CH_ < a_.chP)
            stakeStep(Element::Arc);
        while (CH_ < a_.chTC)
            stakeStep(Element::Arc);
        // When no stop fell between the middle and the end of the arc, the midpoint has not been
        // written yet. This also covers an arc of no length, for which neither loop runs.
        if (!midWritten_)
            writeMidpoint();
    }

    void finalTangent(const RoutePoint& origin, real originCh)
    {
        // `evaluate` measures the last tangent from the end of the last curve, so the origin and
        // its chainage must be set before the loop.
        origin_ = origin;
        originCh_ = originCh;
        k_ = sc_.at(origin.Y);
        boundTo(CHEND_);
        while (CH_ < CHEND_)
            stakeStep(Element::TangentOut);
        Eval e;
        e.c = P2_;
        outgoingDirs(e);
        append(QStringLiteral("  ") + r2_.name, CHEND_, e);
    }

    // Held by reference: the caller's rows must outlive the walker.
    const std::vector<ApexRow>& rows_;
    std::vector<SpecialStake> sp_;
    CenterlineOptions o_;
    ScaleCorrection sc_;
    CenterlineResult res_;

    ApexRow r0_, r1_, r2_;
    RoutePoint P0_, P2_; // the points before and after the apex
    ApexResult a_;
    QString num_;
    QString side_ = QStringLiteral("P");
    int turn_ = 0;
    real prevT_ = 0;
    int curveCounter_ = 0;
    bool lastLeg_ = false;

    // `nominal_` keeps the interval asked for, while `STEP_` may change when a special stake is
    // placed. Except for `CH_` itself, the chainages among these move together in `applyBreak`; a
    // new one that is kept between stakes must be added there.
    real CH_ = 0, STEP_ = 20, nominal_ = 20, CHBASE_ = 0, CHEND_ = 0, k_ = 0, lower_ = 0;
    bool midWritten_ = false;
    QString name_;
    int counter_ = 1;

    int next_ = 1, specialCounter_ = 1;
    bool pending_ = false;

    bool right_ = true;
    real a10_ = 0, a12_ = 0, ain_ = 0, nin_ = 0, nout_ = 0, dRad_ = 0;
    RoutePoint origin_;
    real originCh_ = 0;
};

} // namespace

QString YtcLine(const QString& side, real midChainage, const DmsParts& apexAngle, real R, real L, const QString& apexName)
{
    const DmsParts a = RoundedDms(apexAngle, 1);
    return side + kBlank9 + Str(midChainage, 13, 3) + Str(a.D, 4, 0) + Str(a.M, 3, 0) + Str(a.S, 5, 1)
         + Str(R, 11, 3) + Str(L, 11, 3) + QStringLiteral(" D") + ApexNumberText(apexName) + kBlank9;
}

namespace {

// The lines of one stake in the stake files, as the walk writes them.
QString stakeLine(const StakeRecord& s, RouteList list, bool chainageLabels)
{
    // Names are cut to ten characters, and `trimmed` is made from the cut label, so the lists that
    // trim lose the tail of a long name as well.
    const QString label10 = s.name.left(10).leftJustified(10, QLatin1Char(' '));
    const QString trimmed = label10.trimmed();
    const QString n3 = QString::number(s.number).rightJustified(3, QLatin1Char(' '));
    const real L = s.L;
    const RoutePoint& c = s.centre;
    switch (list) {
    case RouteList::Tdt:
        return (chainageLabels ? ChainageText(L) : n3) + Str(L, 12, 3) + Str(c.X, 12, 3) + Str(c.Y, 11, 3)
             + QLatin1Char(' ') + label10;
    case RouteList::Asc:
        return n3 + Str(c.X, 12, 3) + Str(c.Y, 11, 3) + Str(0, 6, 3) + QLatin1Char(' ') + label10;
    case RouteList::Dpf:
        return chainageLabels ? ChainageText(L) + Str(L, 12, 3) + QStringLiteral("  0   0  ") + trimmed + QString(10, QLatin1Char(' '))
                              : trimmed + QString(10, QLatin1Char(' ')) + Str(L, 12, 3) + QStringLiteral("  0  0");
    case RouteList::OfsT:
        return n3 + Str(L, 12, 3) + Str(s.left.X, 12, 3) + Str(s.left.Y, 11, 3) + QLatin1Char(' ')
             + (trimmed.isEmpty() ? QString() : trimmed + QLatin1Char('T'));
    case RouteList::OfsP:
        return n3 + Str(L, 12, 3) + Str(s.right.X, 12, 3) + Str(s.right.Y, 11, 3) + QLatin1Char(' ')
             + (trimmed.isEmpty() ? QString() : trimmed + QLatin1Char('P'));
    // These two list apexes and not stakes; a stake has no line in them and gives an empty string.
    case RouteList::Bdc:
    case RouteList::Ytc:
        break;
    }
    return QString();
}

// The curve-element line of one apex.
QString bdcLine(const ApexResult& a)
{
    const CurveElements& c = a.curve;
    const DmsParts shown = RoundedDms(a.apexAngle(), 1);
    return a.name.trimmed() + Str(a.midChainage, 12, 3) + Str(a.P1.X, 12, 3) + Str(a.P1.Y, 11, 3) + QLatin1Char(' ')
         + a.side + QLatin1Char(' ') + Str(shown.D, 4, 0) + Str(shown.M, 4, 0) + Str(shown.S, 6, 1) + Str(c.R, 9, 2)
         + Str(c.L, 8, 2) + Str(c.T, 9, 3) + Str(c.E, 9, 3) + Str(c.K, 9, 3);
}

} // namespace

// Hands over one line at a time, so a caller that writes them out need not hold the whole list in
// memory.
void ForEachRouteFileLine(const CenterlineResult& r, RouteList list, const std::function<void(const QString&)>& f)
{
    if (list == RouteList::Bdc || list == RouteList::Ytc) {
        for (const ApexResult& a : r.apexes)
            f(list == RouteList::Bdc ? bdcLine(a) : YtcLine(a.side, a.ytcChainage, a.apexAngle(), a.curve.R, a.curve.L, a.name));
        return;
    }
    for (const StakeRecord& s : r.stakes)
        f(stakeLine(s, list, r.chainageLabels));
}

QStringList RouteFileLines(const CenterlineResult& r, RouteList list)
{
    QStringList lines;
    lines.reserve(qsizetype(list == RouteList::Bdc || list == RouteList::Ytc ? r.apexes.size() : r.stakes.size()));
    ForEachRouteFileLine(r, list, [&](const QString& line) { lines << line; });
    return lines;
}

CenterlineResult ComputeCenterline(const std::vector<ApexRow>& rows, std::vector<SpecialStake> specials,
                                   const CenterlineOptions& options)
{
    // Without a row between the ends there is no apex to walk, and the result is empty rather than
    // an error.
    if (rows.size() < 3)
        return {};
    // A step of 0 would be divided by and would never advance the walk. The negated comparison
    // also refuses a value that is not a number.
    if (!(options.interval > 0) || !std::isfinite(options.interval))
        throw platform::Failure(QStringLiteral("Khoảng cách các cọc phải lớn hơn 0"));
    Walker w(rows, std::move(specials), options);
    return w.run();
}

void RebaseThroughChainages(std::vector<SpecialStake>& specials)
{
    // Each shift is worked out from the chainages as typed, so a stake already moved does not feed
    // into the next. If the first is typed 1250 and named for 1300, a second typed 1400 becomes
    // 1450.
    std::vector<real> typed;
    for (const SpecialStake& s : specials)
        typed.push_back(s.chainage);
    for (size_t j = 1; j < specials.size(); ++j)
        specials[j].chainage = typed[j] + ChainageFromStakeName(specials[j - 1].name, typed[j - 1]) - typed[j - 1];
}

} // namespace route_alignment
