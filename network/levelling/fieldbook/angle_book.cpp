/*
 * Builds the numbers of an angle and distance field book from a traverse table. Doctuyendon turns
 * the rows into observations, Timtramdo groups the angles into directions per station, and
 * simulateStation and Xulycanh draw random rounds around those values. Work is in whole seconds
 * and millimetres: the last round takes up the remainder so the mean holds, and pairs too far
 * apart are pulled together without changing their sum. Tables count rounds and directions from 1
 * and leave slot 0 unused. The smaller functions convert between packed, radian and second angles.
 */
#include "network/levelling/fieldbook/angle_book.h"

#include "common/angles.h"
#include "common/plane_geometry.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace fieldbook {

// Raised when a balancing loop reaches kMaxPasses. Narrow limits cause it: balancePair leaves an
// even sum 2 apart, so with a limit of 2 the same pair can be found pass after pass.
const QString kBalancingFailed =
    QStringLiteral("Không cân bằng được số đo trong các giới hạn đã chọn, hãy tăng giới hạn rồi tạo lại sổ đo");

namespace {
// A balancing that has not settled after this many passes never will.
constexpr int kMaxPasses = 100000;
} // namespace

void Tachgoc(double goc, int& d, int& p, int& g)
{
    // The digits by arithmetic on the value: its shortest text would be
    // "9e+05" for 90°.
    const PackedDigits parts = SplitPackedNumber(goc);
    // An infinite or NaN value leaves d, p and g as the caller set them, so callers start them at
    // 0.
    if (!std::isfinite(parts.S))
        return;
    g = int(std::trunc(parts.S)); // the fraction of a second is dropped
    p = parts.M;
    d = parts.D;
    // Seconds or minutes of 60 carry upwards: 45°59'60" becomes 46°00'00".
    if (g >= 60) { g -= 60; ++p; }
    if (p >= 60) { p -= 60; ++d; }
    if (d >= 360) d = 0;
    if (goc < 0) {
        // The parts of the magnitude, all of one sign.
        d = -d;
        p = -p;
        g = -g;
    }
}

double DotoRa(double A)
{
    // The parts from the remainders, exact: the fraction of A / 10000 would
    // read 1053000 as 105°30'40".
    const PackedDigits parts = SplitPackedNumber(A);
    double e = DmsToRad(parts.D, parts.M, parts.S);
    // A negative angle is measured the other way round: -900000 gives 270°. Timtramdo uses this to
    // step back from a right-hand direction.
    if (A < 0)
        e = 2 * M_PI - e;
    if (e >= 2 * M_PI)
        e -= 2 * M_PI;
    return e;
}

void RatoDoR(double A, int& d, int& p, int& g)
{
    const double a = A * 180 / M_PI;
    d = T(a);
    p = T((a - d) * 60);
    g = R(((a - d) * 60 - p) * 60);
    // The seconds can come out as 60; the carry runs through minutes to degrees, and 360° becomes
    // 0°.
    if (g >= 60) { g -= 60; ++p; }
    if (p >= 60) { p -= 60; ++d; }
    if (d >= 360) d -= 360;
}

void GitoDPG(int dpg, int& d, int& p, int& g)
{
    // Whole seconds split exactly: the division of the real form can leave
    // 59.9999 seconds where 60 is meant.
    const int sign = dpg < 0 ? -1 : 1;
    // Splits the magnitude and then borrows: -30 gives 0, 0, -30, then 0, -1, 30, then -1, 59, 30
    // and finally 359°59'30". One turn is added or taken away at most, so the input must lie from
    // -1296000 to 2591999.
    const int m = std::abs(dpg);
    d = sign * (m / 3600);
    p = sign * (m % 3600 / 60);
    g = sign * (m % 60);
    if (g < 0) { g += 60; --p; }
    if (p < 0) { p += 60; --d; }
    if (d < 0) d += 360;
    if (d >= 360) d -= 360;
}

QString angleText(int seconds)
{
    // Minutes and seconds are padded to two digits: 162307 gives "45 05 07".
    int d = 0, p = 0, g = 0;
    GitoDPG(seconds, d, p, g);
    return QStringLiteral("%1 %2 %3").arg(d).arg(p, 2, 10, QLatin1Char('0')).arg(g, 2, 10, QLatin1Char('0'));
}

QString twoCText(int c)
{
    // Pads the digits and not the sign: 5 gives "05" and -5 gives "-05", while 12 stays "12".
    if (c >= 10)
        return QString::number(c);
    if (c >= 0)
        return QStringLiteral("0%1").arg(c);
    if (c > -10)
        return QStringLiteral("-0%1").arg(-c);
    return QString::number(c);
}

// Reads the rows as a line of stations, each row's distance leading to the next row. The end rows
// take their missing neighbour from the order of `known`: with A, B, C, D known and rows B, 1, 2,
// C, the first angle is A-B-1 and the last 2-C-D.
void Doctuyendon(const std::vector<QString>& known, const std::vector<TraverseRow>& rows,
                 std::vector<AngleObservation>& angles, std::vector<DistanceObservation>& distances)
{
    angles.clear();
    distances.clear();
    // K[0] is the empty name; K[k+1] past the end too.
    std::vector<QString> K{QString()};
    for (const QString& k : known)
        if (!k.isEmpty())
            K.push_back(k);
    // Returns 0 when the name is not known, so 0 must never stand for a real point.
    const auto indexOf = [&](const QString& name) {
        for (int j = 1; j < int(K.size()); ++j)
            if (K[j] == name)
                return j;
        return 0;
    };
    const auto name = [&](int j) { return j >= 0 && j < int(K.size()) ? K[j] : QString(); };
    const int m = int(rows.size());
    for (int r = 0; r < m; ++r) {
        const TraverseRow& row = rows[r];
        // On the end rows an angle of 0 means none was given and is skipped; rows between them are
        // always taken over.
        if (r == 0) {
            if (m > 1 && row.distance > 0)
                distances.push_back({row.name, rows[1].name, row.distance});
            if (row.angle != 0) {
                const int j = indexOf(row.name);
                angles.push_back({j > 0 ? name(j - 1) : QString(), row.name, m > 1 ? rows[1].name : QString(), row.angle});
            }
        } else if (r < m - 1) {
            angles.push_back({rows[r - 1].name, row.name, rows[r + 1].name, row.angle});
            distances.push_back({row.name, rows[r + 1].name, row.distance});
        } else if (row.angle != 0) {
            const int j = indexOf(row.name);
            angles.push_back({rows[r - 1].name, row.name, j > 0 ? name(j + 1) : QString(), row.angle});
        }
    }
}

// Turns angles into directions in seconds, the first at 0. The list starts with an empty station
// in slot 0, so real stations count from 1.
std::vector<TramdoQ0> Timtramdo(const std::vector<AngleObservation>& angles, bool singleTraverse)
{
    std::vector<TramdoQ0> list(1);
    if (singleTraverse) {
        // Each angle stands alone here: its left side is direction 0 and its right side the angle
        // itself. Repeated stations are not merged.
        for (const AngleObservation& a : angles) {
            TramdoQ0 t;
            t.Ih = 2;
            t.tenhd = a.station;
            t.tenhc = {QString(), a.left, a.right};
            int d = 0, p = 0, g = 0;
            Tachgoc(a.packed, d, p, g);
            t.gi = {0, 0, DPGtoGi(d, p, g)};
            list.push_back(t);
        }
        return list;
    }
    std::vector<QString> stations;
    for (const AngleObservation& a : angles)
        if (std::find(stations.begin(), stations.end(), a.station) == stations.end())
            stations.push_back(a.station);
    for (const QString& st : stations) {
        std::vector<QString> names{QString()};
        std::vector<double> x{0}, y{0}, pv{0};
        const auto place = [&](const QString& n, double az) {
            // The direction becomes a point on a circle around the station, so a sum beyond a full
            // turn, such as 420°, lands on the same point as 60°.
            const double px = 500000 * std::cos(az), py = 500000 * std::sin(az);
            names.push_back(n);
            x.push_back(px);
            y.push_back(py);
            pv.push_back(Azimuth(0, 0, px, py));
        };
        const auto highest = [&](const QString& n) {
            for (int k = int(names.size()) - 1; k >= 1; --k)
                if (names[k] == n)
                    return k;
            return 0;
        };
        for (const AngleObservation& a : angles) {
            if (a.station != st)
                continue;
            // The left side of the station's first angle becomes the zero direction from which the
            // others are measured.
            if (names.size() == 1) {
                names.push_back(a.left);
                x.push_back(500000);
                y.push_back(0);
                pv.push_back(0);
                place(a.right, DotoRa(a.packed));
                continue;
            }
            // A later angle must share one side with a direction already placed; the other side is
            // then added or subtracted. With A at 0, an angle of 40° from D to A puts D at 320°.
            // If both sides or neither are placed, the angle adds nothing, so the order of the
            // input matters.
            const int kl = highest(a.left), kr = highest(a.right);
            if (kl > 0 && kr == 0)
                place(a.right, pv[kl] + DotoRa(a.packed));
            else if (kr > 0 && kl == 0)
                place(a.left, pv[kr] + DotoRa(-a.packed));
        }
        TramdoQ0 t;
        t.tenhd = st;
        t.Ih = int(names.size()) - 1;
        t.tenhc = names;
        for (int k = 1; k <= t.Ih; ++k) {
            int d = 0, p = 0, g = 0;
            RatoDoR(Azimuth(0, 0, x[k], y[k]), d, p, g);
            t.gi.push_back(DPGtoGi(d, p, g));
        }
        // Sorts the directions by size, moving each name with its value. Starting at 2 keeps slot
        // 0 out of the comparison.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int k = 2; k <= t.Ih; ++k)
                if (t.gi[k] < t.gi[k - 1]) {
                    std::swap(t.gi[k], t.gi[k - 1]);
                    std::swap(t.tenhc[k], t.tenhc[k - 1]);
                    swapped = true;
                }
        }
        // Three or more directions end with a repeat of the first, closing the round; two are left
        // open.
        if (t.Ih > 2) {
            ++t.Ih;
            t.tenhc.push_back(t.tenhc[1]);
            t.gi.push_back(t.gi[1]);
        }
        list.push_back(t);
    }
    return list;
}

AngleBookSettings clampedSettings(AngleBookSettings s)
{
    // A limit of 0 would put even equal readings out of limits, so balancing could never end, and
    // 0 rounds would divide by zero in simulateStation.
    for (int* v : {&s.Khephuongmodau, &s.Biendong2C, &s.Chenhhuongquy0, &s.Chenhcanh, &s.Sovongdo})
        *v = std::max(1, *v);
    return s;
}

namespace {
RoundTable table(int n, int Ih) { return RoundTable(n + 1, std::vector<int>(Ih + 1, 0)); }

// A pair of values replaced by two values of the same sum that differ by
// two (one for an odd sum), so the mean of the rounds stays where it was.
void balancePair(int& a, int& b)
{
    // 10 and 16 become 12 and 14; 10 and 17 become 13 and 14. The smaller value always ends up in
    // `a`.
    const int sum = a + b;
    if (sum % 2 == 0) {
        a = sum / 2 - 1;
        b = sum / 2 + 1;
    } else {
        a = (sum - 1) / 2;
        b = sum - a;
    }
}
} // namespace

// Produces the rounds of one station in stages: reduced directions with the right mean, offsets
// for each round's place on the circle, the 2C values, and last the left and right readings
// derived from them. The stages build on each other, so their order is fixed.
StationRounds simulateStation(const TramdoQ0& st, const AngleBookSettings& settings, BookRandom& rnd)
{
    const AngleBookSettings s = clampedSettings(settings);
    const int n = s.Sovongdo, Ih = st.Ih;
    const int L2 = s.Chenhhuongquy0, L3 = s.Biendong2C;
    const int H1 = R(s.Khephuongmodau / 2.0), H2 = R(L2 / 2.0), d0 = R(180.0 / n);
    const bool closed = st.closed();
    // The first direction and its closing repeat equal st.gi in all rounds, so their differences
    // are 0 and balancing leaves them alone.
    const auto fixedDirection = [&](int k) { return k == 1 || (closed && k == Ih); };
    StationRounds out;
    out.n = n;
    out.Tramd = table(n, Ih);
    for (int p = 1; p < n; ++p) {
        const int Q = rnd.U(H2);
        for (int k = 1; k <= Ih; ++k) {
            const int S = rnd.U(H2);
            out.Tramd[p][k] = fixedDirection(k) ? st.gi[k] : st.gi[k] + S - Q;
        }
    }
    // The last round takes what is missing from n times the direction: for 1000 with rounds of
    // 1002 and 997 the third is 1001. With one round it is the direction itself.
    for (int k = 1; k <= Ih; ++k) {
        int sum = 0;
        for (int p = 1; p < n; ++p)
            sum += out.Tramd[p][k];
        out.Tramd[n][k] = fixedDirection(k) ? st.gi[k] : n * st.gi[k] - sum;
    }
    for (int pass = 0;; ++pass) {
        if (pass == kMaxPasses)
            platform::fail(kBalancingFailed);
        // Fixing one pair can push another out of limits, so the whole table is checked again
        // until a pass finds nothing.
        bool found = false;
        for (int p = 1; p <= n; ++p)
            for (int k = 1; k <= Ih; ++k)
                for (int q = 1; q <= n; ++q)
                    if (std::abs(out.Tramd[p][k] - out.Tramd[q][k]) >= L2) {
                        balancePair(out.Tramd[p][k], out.Tramd[q][k]);
                        found = true;
                    }
        if (!found)
            break;
    }
    out.Tramdc = table(n, Ih);
    out.HaiC = table(n, Ih);
    out.Bandotrai = table(n, Ih);
    out.Bandophai = table(n, Ih);
    out.dau.assign(n + 1, 0);
    for (int p = 1; p <= n; ++p) {
        const int O = rnd.U(H1);
        // Each round starts d0 degrees further on: with d0 = 45, round 3 starts at 2 * 45 * 3600 =
        // 324000 seconds.
        const int base = (p - 1) * d0 * 3600;
        if (!closed) {
            const int Q = rnd.U(H1);
            for (int k = 1; k <= Ih; ++k)
                out.Tramdc[p][k] = out.Tramd[p][k] + base + O - Q;
        } else {
            // A closed round gets one offset at its start and another at its end; the directions
            // between share M, half the sum of the two.
            const int P = rnd.U(H1), Q = rnd.U(H1);
            const int Rr = O - P, S = Q - O;
            int M = 0;
            if ((Rr + S) % 2 == 0)
                M = (Rr + S) / 2;
            else {
                // An odd sum is halved and then moved away from zero to an even number: 7 gives 3,
                // then 4, and -7 gives -4.
                M = (Rr + S) / 2;
                if (M % 2 != 0)
                    M += M > 0 ? 1 : -1;
            }
            for (int k = 1; k <= Ih; ++k)
                out.Tramdc[p][k] = out.Tramd[p][k] + base + (k == 1 ? Rr : k == Ih ? S : M);
        }
    }
    for (int p = 1; p <= n; ++p) {
        const int B = rnd.U(L3);
        // All directions of a round share B, so within the round they differ only by their second
        // draws.
        for (int k = 1; k <= Ih; ++k)
            out.HaiC[p][k] = B - rnd.U(L3);
    }
    // One shift for the whole table gives the values the chosen sign and keeps their differences.
    // With 1 selected and a lowest value of -7, that lowest value becomes 1 + rnd.U(14); option 2
    // mirrors this for the highest.
    if (s.RadioGroup2C != 0) {
        int lo = out.HaiC[1][1], hi = lo;
        for (int p = 1; p <= n; ++p)
            for (int k = 1; k <= Ih; ++k) {
                lo = std::min(lo, out.HaiC[p][k]);
                hi = std::max(hi, out.HaiC[p][k]);
            }
        int shift = 0;
        if (s.RadioGroup2C == 1 && lo < 0)
            shift = 1 + rnd.U(14) + -lo;
        if (s.RadioGroup2C == 2 && hi > 0)
            shift = -(1 + rnd.U(14)) - hi;
        for (int p = 1; p <= n; ++p)
            for (int k = 1; k <= Ih; ++k)
                out.HaiC[p][k] += shift;
    }
    for (int p = 1; p <= n; ++p) {
        out.dau[p] = (p - 1) * 3600 * d0;
        for (int k = 1; k <= Ih; ++k) {
            const int M = out.Tramdc[p][k];
            int C = out.HaiC[p][k];
            // FR lies 180° (648000 seconds) from FL, less C, so FL - FR + 648000 gives C again.
            int FL = R(C / 2.0) + M;
            const int FR = FL + 648000 - C;
            // An odd M must be the exact mean of both faces. With M = 101, C = 5 and FL = 104, FR
            // is 648099 and the mean 101.5; lowering FL and C by one gives 101. FR stays, so C
            // still matches the readings.
            if (M % 2 != 0) {
                const double t = (FL + FR - 648000) / 2.0;
                if (M > t) { ++FL; ++C; }
                else if (M < t) { --FL; --C; }
            }
            out.Bandotrai[p][k] = FL;
            out.Bandophai[p][k] = FR;
            out.HaiC[p][k] = C;
        }
        // Turns the round so that its first left reading is exactly dau[p]. Both faces and Tramdc
        // move together, which leaves the 2C values and the angles unchanged.
        if (s.CheckBoxQuy0) {
            const int shift = out.dau[p] - out.Bandotrai[p][1];
            for (int k = 1; k <= Ih; ++k) {
                out.Bandotrai[p][k] += shift;
                out.Bandophai[p][k] += shift;
                out.Tramdc[p][k] += shift;
            }
        }
    }
    return out;
}

int distanceLimit(const AngleBookSettings& s, double D)
{
    if (s.RadioButton1)
        return s.Chenhcanh;
    // The sum is in metres, the constant part in centimetres and the other in centimetres per
    // kilometre: 0.3 and 0.5 at 200 m give 0.003 + 0.001, a limit of 4 mm.
    return R(1000 * (s.AprioriDistanceA / 100 + D * s.AprioriDistanceB / 100000));
}

// Does for a side what simulateStation does for directions: rounds in millimetres that average to
// the distance, each split into a forward and a backward value. The side is found whichever way it
// was recorded.
bool Xulycanh(int n, const QString& a, const QString& b, const std::vector<DistanceObservation>& distances,
              const AngleBookSettings& settings, BookRandom& rnd, DistanceRounds& out)
{
    const auto it = std::find_if(distances.begin(), distances.end(), [&](const DistanceObservation& d) {
        return (d.from == a && d.to == b) || (d.from == b && d.to == a);
    });
    // Written as !(x > 0) so that NaN is refused along with zero and negative lengths; `out` is
    // untouched then.
    if (it == distances.end() || !(it->metres > 0))
        return false;
    n = std::max(1, n);
    const double D = it->metres;
    const int c = R(1000 * D);
    // At least 1, since with a limit of 0 even equal rounds would count as too far apart.
    const int s = std::max(1, distanceLimit(settings, D));
    out.measured = D;
    std::vector<int> one(n + 1, 0), diff(n + 1, 0);
    const int P = rnd.U(s);
    int sum = 0;
    for (int k = 1; k < n; ++k) {
        one[k] = c + P - rnd.U(s);
        sum += one[k];
    }
    // The last round closes the sum: with c = 125340, n = 2 and a first round of 125342, the
    // second is 125338.
    one[n] = n * c - sum;
    for (int pass = 0;; ++pass) {
        if (pass == kMaxPasses)
            platform::fail(kBalancingFailed);
        bool found = false;
        for (int k = 1; k <= n; ++k)
            for (int q = 1; q <= n; ++q)
                if (q != k && std::abs(one[k] - one[q]) >= s) {
                    // Same sum again, so the rounds still average to the distance.
                    const int total = one[k] + one[q];
                    one[k] = R(total / 2.0);
                    one[q] = total - one[k];
                    found = true;
                }
        if (!found)
            break;
    }
    const int P2 = rnd.U(s);
    out.thuan.assign(n + 1, 0);
    out.dao.assign(n + 1, 0);
    out.chenh.assign(n + 1, 0);
    out.motlan = one;
    for (int k = 1; k <= n; ++k) {
        // The difference between forward and backward is drawn separately from the round's mean;
        // odd means are then made exact by the same one-unit correction as in simulateStation.
        diff[k] = P2 - rnd.U(s);
        int FL = R(diff[k] / 2.0) + one[k];
        const int FR = FL - diff[k];
        if (one[k] % 2 != 0) {
            const double t = (FL + FR) / 2.0;
            if (one[k] > t) { ++FL; ++diff[k]; }
            else if (one[k] < t) { --FL; --diff[k]; }
        }
        out.thuan[k] = FL;
        out.dao[k] = FR;
        out.chenh[k] = diff[k];
    }
    return true;
}

} // namespace fieldbook
