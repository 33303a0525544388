/*
 * Simulates the readings of a levelling section so that they agree with its length and height
 * difference, and holds small helpers for the page. Xaydungdoan works in a fixed order: set-ups,
 * back and fore totals, sights, height differences, readings, outer wires, then last corrections;
 * later stages rely on sums that earlier ones settled. Sights are in tenths of a metre, heights in
 * millimetres or, on page 1, in hundredths of a millimetre. LevelBookState links successive calls,
 * so sections must be passed in book order.
 */
#include "network/levelling/fieldbook/level_book.h"

#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace fieldbook {

LevelBookSettings mmPageDefaults()
{
    return LevelBookSettings{};
}

// Staff constants and lower-wire limits are in hundredths of a millimetre here, so 50000 acts as
// 500 mm on the wires.
LevelBookSettings hundredthPageDefaults()
{
    LevelBookSettings s;
    s.page = 1;
    s.Kcmiamay = 50;
    s.Kcmiamay1 = 5;
    s.ChenhS = 1;
    s.ChenhTS = 2;
    s.Kdendo = 50;
    s.Hsmia1 = s.Hsmia2 = 301500;
    s.Caotiangam = 50000;
    s.Caotiangam1 = 30000;
    return s;
}

int SectionSetups::sumDh() const
{
    // Skips the unused entry 0, so dh must already be sized when this is called.
    return std::accumulate(dh.begin() + 1, dh.end(), 0);
}

// Takes the larger of a count from the length and one from the height difference, made even so
// that the staff which starts a section also ends it. L = 480, Kmax = 50, dH = 3 and Caomia = 3
// give nA = 5 + 1 and nB = 2 + 1, so n = 6.
int setupsByLength(double L, double dH, int Kmax, int Caomia, int* nAout, int* nBout)
{
    const int nA = R(L / Kmax / 2) + 1;
    const int nB = R(std::fabs(2.2 * dH / Caomia)) + 1;
    int n = 0;
    if (nA > nB)
        n = nA;
    else {
        n = nB;
        // Where height decides but set-ups would be shorter than 30 m, the factor 2 in place of
        // 2.2 allows fewer of them.
        if (T(L / nB) < 30)
            n = R(std::fabs(2 * dH / Caomia)) + 1;
    }
    if (n % 2 != 0)
        ++n;
    if (nAout) *nAout = nA;
    if (nBout) *nBout = nB;
    return n;
}

namespace {
// Swaps which sight is longer and narrows the gap to 2s: 300 and 260 with s = 3 become 277 and
// 283. Halving an odd sum rounds, so b + f can change by one.
void exchange(int& b, int& f, int D1, BookRandom& rnd)
{
    const int s = rnd.U(D1);
    const int h = R((b + f) / 2.0);
    if (b < f) { b = h + s; f = h - s; }
    else if (b > f) { b = h - s; f = h + s; }
}
} // namespace

SectionSetups Xaydungdoan(const LevelSection& sec, const LevelBookSettings& s, LevelBookState& state, BookRandom& rnd)
{
    SectionSetups out;
    const int Kmax = std::max(1, s.Kcmiamay), Kmin = std::max(1, s.Kcmiamay1);
    const int D1 = std::max(1, s.ChenhS);
    int DT = std::max(1, s.ChenhTS); // per section: a one set-up section narrows only itself
    const int Kd = std::max(1, s.Kdendo);
    const bool p1 = s.page == 1;
    // Must be read before the state moves on, since it compares with the previous section's end.
    const bool continues = !state.first && sec.from == state.lastEnd;
    const bool firstSection = state.first;
    state.first = false;
    state.lastEnd = sec.to;

    int n = 0, nA = 0, nB = 0;
    double L = sec.length;
    if (!s.bySetups)
        n = setupsByLength(L, sec.dH, Kmax, s.Caomia, &nA, &nB);
    else {
        n = sec.setups;
        L = 0;
        for (int i = 0; i < 2 * n; ++i) {
            // With Kmin = 5 and Kmax = 50 the draw gives 5 to 47, and 5 is then raised to 6.
            int k = Kmin + rnd.U(Kmax - Kmin - 2);
            if (k <= Kmin) k = Kmin + 1;
            if (k >= Kmax) k = Kmax - 2;
            L += k;
        }
    }
    out.n = n;
    // A set-up holds two sights, so its mean length must exceed twice the shortest sight. With a
    // given count, n alone is tested and a zero never reaches the division.
    const bool goesOn = s.bySetups ? n >= 1 : 2 * Kmin < T(L / n);
    if (!goesOn) {
        out.tooShort = true;
        return out;
    }
    if (n == 1)
        DT = D1;
    const int S = R(10 * L);
    // For S = 960 and DT = 2, B falls in 471..489, so B and F differ by at most 18, under the
    // limit of 20.
    int B = R(S / 2.0) + rnd.U(5 * DT) - rnd.U(5 * DT);
    int F = S - B;
    if (std::abs(F - B) >= 10 * DT) {
        B = R(S / 2.0) + rnd.U(DT);
        F = S - B;
    }
    const int H = p1 ? R(100000 * sec.dH) : R(1000 * sec.dH);
    out.H = H;
    const int O = R(double(H) / n);
    // N set-ups will run against the section's slope. V(1, n) excludes n, so the last one is never
    // reversed; steep sections reverse fewer.
    int N = rnd.U(R(n / 2.0));
    if (std::abs(O) >= (p1 ? 20000 : 200) && n >= 3)
        N = rnd.U(R(n / 3.0));
    std::vector<bool> reversed(n + 1, false);
    for (int chosen = 0; chosen < N && chosen < n - 1;) {
        const int k = rnd.V(1, n);
        if (!reversed[k]) {
            reversed[k] = true;
            ++chosen;
        }
    }
    auto& dh = out.dh;
    auto& b = out.b;
    auto& f = out.f;
    for (auto* v : {&out.dh, &out.dhc, &out.dhp, &out.b, &out.f, &out.MB, &out.MF, &out.RB, &out.RF, &out.KB,
                    &out.KF, &out.oB, &out.oF, &out.uB, &out.uF})
        v->assign(n + 1, 0);
    int sumB = 0, sumF = 0;
    if (n > 1) {
        // Rr is the sum of back minus fore so far. Its sign decides which sight is drawn longer
        // next, steering the sum back towards zero.
        int Rr = 0;
        const int P = R(double(B) / n), Q = R(double(F) / n);
        for (int i = 1; i <= n; ++i) {
            const int r = nB > nA ? rnd.V(R(-O / 4.0), R(O / 4.0)) : rnd.V(R(-O / 2.0), R(O / 2.0));
            dh[i] = reversed[i] ? -(O + r) : O + r;
            const int a1 = rnd.U(2 * D1), a2 = rnd.U(2 * D1), a3 = rnd.U(2 * D1), a4 = rnd.U(2 * D1);
            if (Rr == 0) { b[i] = P + a1 - a2; f[i] = Q + a3 - a4; }
            else if (Rr < 0) { b[i] = P + a1 + a2; f[i] = Q - a3 - a4; }
            else { b[i] = P - a1 - a2; f[i] = Q + a3 + a4; }
            if (b[i] <= 10 * Kmin) b[i] = Rr > 0 ? P : P + rnd.U(10);
            if (f[i] <= 10 * Kmin) f[i] = Rr > 0 ? Q + rnd.U(10) : Q;
            if (std::abs(b[i] - f[i]) >= 10 * D1)
                exchange(b[i], f[i], D1, rnd);
            // The last set-up stays out of the sums because it takes what remains of B and F.
            if (i < n) {
                Rr += b[i] - f[i];
                sumB += b[i];
                sumF += f[i];
            }
        }
    }
    {
        // Spreads the misclosure evenly and leaves the rounding to the last set-up. With H = 1000,
        // a sum of 985 and n = 4, each gains 4 and the last then loses 1.
        const int c = R(double(H - out.sumDh()) / n);
        for (int i = 1; i <= n; ++i)
            dh[i] += c;
        dh[n] += H - out.sumDh();
    }
    b[n] = B - sumB;
    f[n] = F - sumF;
    if (std::abs(b[n] - f[n]) >= 10 * D1) {
        exchange(b[n], f[n], D1, rnd);
        // exchange may have rounded the pair's sum, so f[n] is taken from S again; the length
        // stays exact while B and F change shares.
        f[n] = S - b[n] - sumB - sumF;
        B = b[n] + sumB;
        F = f[n] + sumF;
    }
    // A set-up whose back and fore sights differ too much is evened out.
    // The section's back and fore totals stay as drawn: what one set-up's
    // back sight gives up, another set-up's back sight takes (each set-up
    // keeps its own length), the one whose difference it brings nearest to
    // nought among those whose sights stay above the shortest.
    for (int pass = 0; pass <= n + 1; ++pass) {
        bool changed = false;
        int Rr = 0;
        for (int i = 1; i <= n; ++i) {
            Rr += b[i] - f[i];
            const int z = rnd.U(2 * D1);
            if (std::abs(b[i] - f[i]) < 10 * D1)
                continue;
            const int length = b[i] + f[i];
            const int h = R(length / 2.0);
            // For sights 260 and 220 with z = 1 and Rr >= 0, h is 240 and the shift is -21, giving
            // 239 and 241; the partner's back sight gains the 21.
            const int shift = (Rr >= 0 ? h - z : h + z) - b[i]; // b[i] gains this
            int best = 0;
            for (int j = 1; j <= n; ++j) {
                if (j == i || b[j] - shift <= 10 * Kmin || f[j] + shift <= 10 * Kmin)
                    continue;
                if (best == 0 || std::abs(b[j] - f[j] - 2 * shift) < std::abs(b[best] - f[best] - 2 * shift))
                    best = j;
            }
            // Without a partner the set-up stays as it is.
            if (best == 0 || shift == 0)
                continue;
            b[i] += shift;
            f[i] = length - b[i];
            b[best] -= shift;
            f[best] += shift;
            changed = true;
        }
        if (!changed)
            break;
    }
    out.B = B;
    out.F = F;
    const int w = rnd.U(2);
    int K1 = s.Hsmia1, K2 = s.Hsmia2;
    for (int i = 1; i <= n; ++i) {
        const bool odd = i % 2 != 0;
        const int x = rnd.U(R(Kd / 2.0));
        const int y = rnd.U(R(Kd / 2.0));
        int& dhc = out.dhc[i];
        dhc = dh[i] - x + y;
        const int base = p1 ? 145000 + rnd.U(15000) : 1450 + rnd.U(150);
        out.MB[i] = R(dhc / 2.0) + base;
        // Taken from MB rather than rounded separately, so MB - MF equals dhc exactly even when
        // dhc is odd.
        out.MF[i] = out.MB[i] - dhc;
        int& KB = out.KB[i];
        int& KF = out.KF[i];
        if (!s.twoFace) {
            // With one face the second readings differ from the first by a common offset of 51 to
            // 195 mm, up or down, which cancels in the height difference.
            const int g = rnd.U(100);
            int v = 51 + rnd.U(145);
            if (g % 2 == 0) v = -v;
            if (p1) v *= 100;
            KB = KF = v;
        } else {
            // A section that continues from the last one must start with the staff still standing
            // on the shared point, whose constant is state.kn. Otherwise w picks the order at
            // random.
            int first = K1, second = K2; // back staff of the odd set-ups, and the other
            if (!firstSection && continues) {
                if (K2 == state.kn && K1 != state.kn)
                    std::swap(first, second);
                // neither constant left on the point: the staffs start as in the first section
            } else if (!firstSection && w == 1)
                std::swap(first, second);
            KB = odd ? first : second;
            KF = odd ? second : first;
        }
        if (i == n)
            state.kn = KF;
        int e1 = rnd.U(Kd);
        e1 -= rnd.U(Kd);
        int e2 = rnd.U(Kd);
        e2 -= rnd.U(Kd);
        // dhp equals dhc + e1 - e2, so keeping this difference below Kd keeps the two height
        // differences within the limit.
        if (std::abs(e1 - e2) >= Kd) {
            const int t = T(Kd / 2.0);
            e1 = odd ? t - 1 : t + 1;
            e2 = t;
        }
        out.RB[i] = out.MB[i] + KB + e1;
        out.RF[i] = out.MF[i] + KF + e2;
        if (std::abs(out.RB[i] - out.MB[i] - KB) >= Kd)
            out.RB[i] = out.MB[i] + KB + (odd ? rnd.U(Kd - 1) : -rnd.U(Kd - 1));
        if (std::abs(out.RF[i] - out.MF[i] - KF) >= Kd)
            out.RF[i] = out.MF[i] + KF + (odd ? rnd.U(Kd - 1) : -rnd.U(Kd - 1));
        out.dhp[i] = (out.RB[i] - KB) - (out.RF[i] - KF);
        dh[i] = R((dhc + out.dhp[i]) / 2.0);
    }
    {
        // Averaging the faces has moved the sum off H. Y = 11 over n = 4 gives q = 2 and k = 3, so
        // the losses are 3, 3, 3 and 2.
        const int Y = out.sumDh() - H;
        std::vector<int> loss(n + 1, 0);
        if (std::abs(Y) > n) {
            const int q = T(double(Y) / n), k = Y - n * q;
            for (int i = 1; i <= n; ++i)
                loss[i] = i <= std::abs(k) ? (k > 0 ? q + 1 : q - 1) : q;
        } else {
            for (int i = 1; i <= std::abs(Y); ++i)
                loss[i] = Y > 0 ? 1 : -1;
        }
        for (int i = 1; i <= n; ++i) {
            if (loss[i] == 0)
                continue;
            out.dhc[i] -= loss[i];
            out.dhp[i] -= loss[i];
            // Both back readings move by the same amount, so the fore readings and the gap between
            // the faces are untouched.
            out.MB[i] -= loss[i];
            out.RB[i] -= loss[i];
            dh[i] -= loss[i];
            const int gap = 2 * dh[i] - out.dhc[i] - out.dhp[i];
            // Keeps the mean of the faces rounding to dh. For dh = 301 with 300 and 301, the mean
            // 300.5 would round to the even 300; raising dhc to 301 restores 301.
            if (dh[i] % 2 != 0 && gap != 0) {
                out.dhc[i] += gap;
                out.MB[i] += gap;
            }
        }
    }
    const int e0 = rnd.U(Kd);
    const auto wire = [&](int M, bool odd) {
        int wv = M + e0 - rnd.U(Kd);
        if (std::abs(wv - M) >= Kd)
            wv = odd ? M - rnd.U(Kd - 1) : M + rnd.U(Kd - 1);
        return wv;
    };
    for (int i = 1; i <= n; ++i) {
        const bool odd = i % 2 != 0;
        const int wB = wire(out.MB[i], odd);
        const int wF = wire(out.MF[i], odd);
        // The outer wires lie b[i] mm apart around the middle reading, a stadia factor of 100: 250
        // tenths of a metre, or 25 m, spans 250 mm.
        out.oB[i] = (p1 ? R(wB / 100.0) : wB) - R(b[i] / 2.0);
        out.oF[i] = (p1 ? R(wF / 100.0) : wF) - R(f[i] / 2.0);
        out.uB[i] = out.oB[i] + b[i];
        out.uF[i] = out.oF[i] + f[i];
    }
    // Shifts all readings of a set-up together, so its sights and height differences do not
    // change. On page 1 a wire millimetre is 100 reading units.
    const auto move = [&](int i, int wires) {
        const int readings = p1 ? 100 * wires : wires;
        out.oB[i] += wires; out.uB[i] += wires; out.oF[i] += wires; out.uF[i] += wires;
        out.MB[i] += readings; out.RB[i] += readings; out.MF[i] += readings; out.RF[i] += readings;
    };
    bool settled = false;
    // Raising a low wire can push an upper one off the staff, and the reverse, so passes repeat
    // until nothing moves or the count runs out.
    for (int pass = 1; pass <= n + 1 && !settled; ++pass) {
        bool moved = false;
        for (int i = 1; i <= n; ++i) {
            for (int side = 0; side < 2; ++side) {
                const int o = side == 0 ? out.oB[i] : out.oF[i];
                const int sight = side == 0 ? b[i] : f[i];
                const int c = sight < 300 ? s.Caotiangam1 : s.Caotiangam;
                if (!p1 && o <= c) {
                    move(i, c + rnd.U(50) - o);
                    moved = true;
                } else if (p1 && o <= R(c / 100.0)) {
                    move(i, R((c + rnd.U(5000)) / 100.0) - o);
                    moved = true;
                }
            }
            for (int side = 0; side < 2; ++side) {
                const int u = side == 0 ? out.uB[i] : out.uF[i];
                // An upper wire at or above the staff top is brought 100 to 149 mm below it.
                if (u >= 1000 * s.Caomia) {
                    if (!p1)
                        move(i, 1000 * s.Caomia - 100 - rnd.U(50) - u);
                    else
                        move(i, R((100000 * s.Caomia - 10000 - rnd.U(5000)) / 100.0) - u);
                    moved = true;
                }
            }
        }
        settled = !moved;
    }
    out.failed = !settled;
    {
        // Sums doubled means to stay in whole units, as the mean of two faces can end in a half.
        int twiceM = 0;
        std::vector<int> twice(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            twice[i] = (out.MB[i] - out.MF[i]) + (out.RB[i] - out.KB[i]) - (out.RF[i] - out.KF[i]);
            twiceM += twice[i];
        }
        const int gap = twiceM - 2 * H; // 1 or -1: the total is off by half a unit
        if (gap == 1 || gap == -1)
            for (int i = 1; i <= n; ++i)
                if (twice[i] - 2 * dh[i] == gap) {
                    // The unit goes to the side whose two faces agree more closely, which has more
                    // room within the tolerance.
                    const bool fore = std::abs(out.KF[i] + out.MF[i] - out.RF[i]) <
                                      std::abs(out.KB[i] + out.MB[i] - out.RB[i]);
                    if (fore) out.MF[i] += gap;
                    else out.MB[i] -= gap;
                    out.dhc[i] -= gap;
                    break;
                }
    }
    if (s.shortBook) {
        out.kcs.assign(n + 1, 0);
        out.kct.assign(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            // Lengths become centimetres. The random part lengthens the shorter sight and shortens
            // the longer, so it does not widen their difference.
            if (b[i] < f[i]) {
                out.kcs[i] = 10 * b[i] + rnd.U(9);
                out.kct[i] = 10 * f[i] - rnd.U(9);
            } else {
                out.kcs[i] = 10 * b[i] - rnd.U(9);
                out.kct[i] = 10 * f[i] + rnd.U(9);
            }
        }
        // Makes the first-face differences alone add up to H by correcting the last back reading.
        if (p1) {
            const int sum = std::accumulate(out.dhc.begin() + 1, out.dhc.end(), 0);
            if (sum != H) {
                out.MB[n] -= sum - H;
                for (int i = 1; i <= n; ++i)
                    out.dhc[i] = out.MB[i] - out.MF[i];
            }
        }
    }
    return out;
}

// Finds the most characters after a point among the first 20 cells: "12.345" counts 3, while cells
// without a point count nothing.
int Getsaudauphay(const QStringList& cells)
{
    int best = 0;
    for (int r = 0; r < std::min<int>(int(cells.size()), 20); ++r) {
        const QString c = cells[r].trimmed();
        const int dot = c.indexOf(QLatin1Char('.'));
        if (!c.isEmpty() && dot >= 0)
            best = std::max(best, int(c.size()) - dot - 1);
    }
    return best;
}

// Text that is not a number comes back unchanged, as does a value of zero or less when stepping
// down.
QString spinTenth(const QString& text, bool up)
{
    bool ok = false;
    double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        return text;
    if (up)
        v += 0.1;
    else if (v > 0)
        v -= 0.1;
    else
        return text;
    return platform::formatFixed(v, 1);
}

} // namespace fieldbook
