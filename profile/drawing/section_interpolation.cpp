/*
 * Fills long gaps between ground points on both sides of each ticked stake, extends the sides to a
 * requested range, and writes the result as files named after the document. The lists hold
 * distances from the point before, not offsets from the centre, and entry 0 is a placeholder, so
 * real points start at index 1. One generator per stake serves the left gaps, the right gaps, the
 * left extension and the right extension in that order; changing the order or number of draws
 * changes the varied points. Writing comes after building, since the writer only picks file kinds
 * and computes nothing.
 */
#include "profile/drawing/section_interpolation.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/section_files.h"
#include "profile/editor/profile_document.h"

#include "common/names.h"
#include "platform/core/errors.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace profile_drawing {

namespace {

// The shortest of the three lists decides, less the placeholder: sizes 4, 4 and 3 give 2 points.
// An empty list gives 0, not −1.
int sideCount(std::span<const double> d, std::span<const double> e, const QStringList& k)
{
    return std::max(0, int(std::min({d.size(), e.size(), size_t(k.size())})) - 1);
}

// The step that takes the running distance `a` to point `idx` of a run of
// equal sub-steps `base`, held within 0.4 sub-steps of its even place: the
// variations never reorder points, never make a step zero or negative and
// never reach the measured point that ends the run.
double keepInPlace(double a, double step, int idx, double base, double quantum)
{
    // Neighbouring windows end at idx + 0.4 and begin at idx + 0.6 sub-steps, so 0.2 lie between
    // them. Rounding moves a place by at most 0.05 sub-steps, because a quantum above a tenth of
    // base is ignored, so at least 0.1 is left.
    const double even = idx * base;
    double to = std::clamp(a + step, even - 0.4 * base, even + 0.4 * base);
    // On the decimals of the files, so that the odd distances written add up
    // to the measured point's place again.
    if (quantum > 0 && quantum <= 0.1 * base)
        to = std::round(to / quantum) * quantum;
    // Returns a step, not a place; callers must add it to their running distance before the next
    // call.
    return to - a;
}

double quantumOf(int decimals)
{
    // Two decimals give 0.01. Outside 0 to 9 the result is 0, which turns rounding off in
    // keepInPlace.
    return decimals >= 0 && decimals <= 9 ? std::pow(10.0, -decimals) : 0;
}

// c1 to c3 are taken off in turn, c4 is the depth below the limit at which a step counts as too
// short, and c5 is what it then gains.
struct Clamp {
    double c1, c2, c3, c4, c5;
};

// Each test sees the value the previous one left, so one call can subtract up to three times. This
// is a nudge, not a hard limit: with g 6.25 and the even-side constants, 6.40 becomes 6.2819,
// still above g. The firm bounds come from keepInPlace.
void clampStep(double& s, double g, const Clamp& c)
{
    if (s > g)
        s -= c.c1;
    if (s > g)
        s -= c.c2;
    if (s >= g)
        s -= c.c3;
    if (s < g - c.c4)
        s += c.c5;
}

// With n = 0 every divisor matches, so a side without points takes every correction. d must not be
// 0.
bool divides(int d, int n)
{
    return n % d == 0;
}

QString faultText(const QString& name, const char* what)
{
    return QStringLiteral("Tên cọc ") + name + QString::fromUtf8(what);
}

} // namespace

int SectionRandom::operator()(int x)
{
    // splitmix64: the same numbers on every platform and library.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The state has already advanced when x is zero or negative, so such a call still uses up one
    // number of the sequence.
    return x <= 0 ? 0 : int(z % std::uint64_t(x));
}

// An FNV-1a hash over the raw bytes. Point codes and fill settings are not part of it, so editing
// only a code leaves the varied steps as they were.
std::uint64_t sectionSeed(const profile::TTDTN& t)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto bytes = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 0x100000001B3ull;
    };
    const auto real = [&](double x) {
        if (x == 0)
            x = 0;   // one seed for 0 and −0
        std::uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        bytes(&u, sizeof u);
    };
    bytes(t.Ten.utf16(), size_t(t.Ten.size()) * 2);
    real(t.lt);
    real(t.Hi);
    // Each list's length goes in before its values, so a value moved from the end of one list to
    // the start of the next gives another seed.
    for (const auto* v : {&t.dst, &t.dht, &t.dsp, &t.dhp}) {
        real(double(v->size()));
        for (double x : *v)
            real(x);
    }
    return h;
}

// Takes a copy of values from the drawing parameters, the run host and the drawing values; later
// changes to those do not reach the returned fill.
SectionFill sectionFillOfRun()
{
    const ProfileDrawingParameters& p = DrawingParameters();
    SectionFill f;
    f.interpolate = p.interpolate;
    f.InterpolationMaxGap = p.interpolationLimit;
    f.ExtrapolationRange = p.extrapolationRange;
    f.ExtrapolationDistance = p.extrapolationDistance;
    f.flat = runHost().extendFlat;
    f.varied = runHost().variedSteps;
    f.decimals = drawingValues().DrawingDecimals;
    return f;
}

// Walks the side gap by gap and copies short gaps unchanged. On a fault `out` holds just the
// points before the failing gap, so the caller must not use it.
std::optional<SectionFault> InterpolateSectionSide(const QString& name, std::span<const double> ds,
                                                   std::span<const double> es, const QStringList& ks, double hi,
                                                   const SectionFill& f, SectionRandom& random, SectionSide& out)
{
    out = SectionSide();
    const int n = sideCount(ds, es, ks);
    const double G = f.InterpolationMaxGap;
    // The parity of the measured point count picks one family of constants for the whole side.
    const bool even = n % 2 == 0;
    const double quantum = quantumOf(f.decimals);
    const Clamp clamp = even ? Clamp{0.0081, 0.058, 0.052, 0.27, 0.23} : Clamp{0.075, 0.086, 0.045, 0.28, 0.26};
    int k = 0;   // slot number over the whole side
    const auto add = [&](double d, double e, const QString& c) {
        out.d.push_back(d);
        out.e.push_back(e);
        out.k.append(c);
        ++k;
    };
    for (int i = 1; i <= n; ++i) {
        const double d = ds[size_t(i)], h = es[size_t(i)];
        // A gap of exactly G stays as it is. The negated test also passes a NaN distance through
        // and keeps a zero or negative G out of the division.
        if (!(G > 0 && d > G)) {
            add(d, h, ks[i]);
            continue;
        }
        const double ratio = d / G;
        // Checked before the conversion to int, which an infinite ratio would make undefined. A
        // ratio of exactly 100 is refused too.
        if (!(ratio < 100))
            return SectionFault{faultText(name, " ,khoảng cách lẻ quá dài, tính số điểm nội suy vượt 100"), i};
        // m is the number of points to add. With G 6.25, a gap of 15 has ratio 2.4 and gets 2
        // points 5 apart; a gap of 12.5 has ratio exactly 2 and needs only 1, at 6.25.
        int m = int(std::trunc(ratio));
        if (ratio == std::trunc(ratio))
            --m;
        const double base = d / (m + 1);
        // The first gap starts at the centre line, whose height is hi; entry 0 of the heights is
        // only a placeholder.
        const double p = i == 1 ? hi : es[size_t(i - 1)];
        const double r = h - p;
        double s = base, a = 0, step = 0;
        // Once per gap.
        if (f.varied) {
            s += random(17) / 100.0;
        } else {
            // The second test sees the changed s: on an even side with G 6.25, a base of 6.24
            // rises to 6.265 and then drops to 6.227.
            if (s < G)
                s += even ? 0.025 : 0.013;
            if (s > G)
                s -= even ? 0.038 : 0.025;
        }
        // The first added point.
        if (f.varied || even)
            step = s < G ? s + 0.01 : s - 0.01;
        else
            step = s < G ? s + 0.0052 : s - 0.005;
        step = keepInPlace(a, step, 1, base, quantum);
        a += step;
        // The height lies on the straight line between the two measured points at the distance
        // really reached, so a shifted step does not bend the ground.
        add(step, p + r * a / d + (f.varied && p == 0 ? 0.006 : 0), QString());
        // Point j + 1 of the gap is placed here. The varied branch leaves s alone and draws around
        // it, while the fixed branch changes s cumulatively from point to point.
        for (int j = 1; j < m; ++j) {
            if (f.varied) {
                step = s <= G ? s + random(11) / 100.0 : s - random(12) / 100.0;
            } else {
                if (even)
                    s = s > G ? s - 0.037 * j : s + 0.032 * j;
                else
                    s = s > G ? s - 0.024 * j : s + 0.026 * j;
                clampStep(s, G, clamp);
                step = s;
            }
            step = keepInPlace(a, step, j + 1, base, quantum);
            a += step;
            // The index this point will get in `out`, counted over the whole side rather than the
            // gap. The corrections add up: slot 12 is divisible by 2, 3 and 4, giving −0.003 +
            // 0.01 − 0.012 + 0.013 = 0.008.
            const int slot = k + 1;
            double e = p + r * a / d - 0.003;
            if (slot % 2 == 0)
                e += 0.01;
            if (slot % 3 == 0)
                e -= 0.012;
            if (slot % 4 == 0)
                e += 0.013;
            if (slot % 5 == 0)
                e -= 0.008;
            add(step, e, QString());
        }
        // The measured point itself, at its own place.
        add(d - a, h, ks[i]);
    }
    return std::nullopt;
}

// Splits the distance from L to the range into near-equal steps, varies all but the last, and sets
// heights from the accumulated distance. It only fills the two output lists; the caller appends
// them to the side.
std::optional<SectionFault> ExtrapolateSectionSide(const QString& name, int n, double e, double h, double q,
                                                   double L, const SectionFill& f, SectionRandom& random,
                                                   std::vector<double>& steps, std::vector<double>& heights)
{
    steps.assign(1, 0.0);
    heights.assign(1, 0.0);
    const double R = f.ExtrapolationRange, E = f.ExtrapolationDistance;
    // Nothing to extend is not a fault: the outputs then hold just their placeholder, and the
    // caller's loop from index 1 appends nothing.
    if (!(R > L) || !(E > 0))
        return std::nullopt;
    // A hair's tolerance, so that a range an exact number of steps away does
    // not get one more, tiny step from rounding.
    const double count = std::ceil((R - L) / E - 1e-9);
    if (!(count < 200))
        return SectionFault{faultText(name, " ,khoảng cách ngoại suy thêm quá dài, tính số điểm ngoại suy vượt 200"),
                            n};
    // From 10 to 30 with E 6.25 the ratio 3.2 gives 4 steps of 5. The lower bound of 1 matters
    // when the remainder is so tiny that the tolerance rounds it to 0, which would divide by zero
    // below.
    const int c = std::max(1, int(count));
    const double base = (R - L) / c;
    const double quantum = quantumOf(f.decimals);
    double s = base, a = 0;
    // These tables are indexed by the divisor of n, so entries 0 and 1 are fillers that the loops
    // from 2 never read.
    static constexpr std::array<double, 10> once{0, 0, 0.054, 0.062, 0.087, 0.077, 0.093, 0.059, 0.109, 0.0819};
    static constexpr std::array<double, 13> longer{0, 0, -0.235, 0.148, -0.311, 0.165, -0.268, 0.359 - 0.449,
                                                   0.539, -0.429, 0.229, -0.341, -0.131};
    static constexpr std::array<double, 13> shorter{0, 0, 0.334, -0.227, 0.423, -0.118, 0.128, -0.229,
                                                    0.327, 0.131, -0.117, -0.31, 0.411};
    static constexpr std::array<Clamp, 10> clamps{{{0, 0, 0, 0, 0},
                                                   {0, 0, 0, 0, 0},
                                                   {0.22, 0.095, 0.05, 0.2, 0.19},
                                                   {0.12, 0.075, 0.06, 0.23, 0.21},
                                                   {0.182, 0.098, 0.04, 0.19, 0.17},
                                                   {0.127, 0.096, 0.008, 0.18, 0.16},
                                                   {0.117, 0.092, 0.024, 0.17, 0.15},
                                                   {0.124, 0.091, 0.018, 0.19, 0.17},
                                                   {0.134, 0.101, 0.038, 0.29, 0.27},
                                                   {0.104, 0.0801, 0.048, 0.26, 0.21}}};
    if (f.varied) {
        s += random(15) / 100.0;
    } else {
        // s starts at about E at most, so this applies when the remainder is a whole number of
        // steps: 25 m at 6.25 starts from 6.166.
        if (s >= E)
            s -= 0.084;
        for (int dv = 2; dv <= 9; ++dv)
            if (divides(dv, n) && s >= E)
                s -= once[size_t(dv)];
    }
    for (int i = 1; i <= c; ++i) {
        double step;
        if (i < c) {
            if (f.varied) {
                // Unlike in the gaps, s carries over from step to step: above E it shrinks by up
                // to 0.12, otherwise it grows by up to 0.11.
                s = s > E ? s - random(13) / 100.0 : s + random(12) / 100.0;
            } else {
                // Decided once per step, so all corrections come from one table even if s crosses
                // E on the way.
                const bool over = s > E;
                s += over ? -0.008 : 0.013;
                for (int dv = 2; dv <= 12; ++dv)
                    if (divides(dv, n))
                        s += over ? longer[size_t(dv)] : shorter[size_t(dv)];
                clampStep(s, E, Clamp{0.197, 0.089, 0.037, 0.12, 0.11});
                for (int dv = 2; dv <= 9; ++dv)
                    if (divides(dv, n))
                        clampStep(s, E, clamps[size_t(dv)]);
            }
            step = keepInPlace(a, s, i, base, quantum);
        } else {
            // The last step ends the side exactly at the range.
            step = R - L - a;
        }
        a += step;
        // Along the last segment's slope over the whole distance out from
        // the last point, not over each step alone.
        double height = h;
        const bool slope = !f.flat;
        // A last distance of 0 has no slope and would divide by zero, so the height is carried on
        // level, without the small offsets.
        if (slope && e == 0) {
            steps.push_back(step);
            heights.push_back(h);
            continue;
        }
        // With h 12, q 11.5 and a last distance of 5, a point 10 m further out lies at 13.
        if (slope)
            height = h + (h - q) * a / e;
        double off = f.varied ? -0.003 : (f.flat ? -0.006 : -0.007);
        static constexpr double variedFlat[] = {0.01, -0.015, 0.009, -0.008};
        static constexpr double variedSlope[] = {0.006, -0.007, 0.008, -0.007};
        static constexpr double fixedFlat[] = {0.012, -0.007, 0.008, -0.007};
        static constexpr double fixedSlope[] = {0.008, -0.006, 0.007, -0.008};
        const double* table = f.varied ? (f.flat ? variedFlat : variedSlope) : (f.flat ? fixedFlat : fixedSlope);
        // The largest matching divisor wins and replaces the earlier choice, nothing is summed: i
        // + n = 6 matches 2 and 3 and takes table[1].
        for (int dv = 2; dv <= 5; ++dv)
            if ((i + n) % dv == 0)
                off = table[dv - 2];
        steps.push_back(step);
        heights.push_back(height + off);
    }
    return std::nullopt;
}

// Both settings are checked before the first stake is touched, so a bad value leaves every list as
// it was.
void BuildInterpolatedSectionSet(profile::ProfileDocument& d, const SectionFill& f)
{
    if (f.interpolate && !(f.InterpolationMaxGap > 0))
        platform::fail(QStringLiteral("Khoảng cách nội suy điểm trắc ngang phải lớn hơn 0."));
    if (f.ExtrapolationRange > 0 && !(f.ExtrapolationDistance > 0))
        platform::fail(QStringLiteral("Khoảng cách ngoại suy phải lớn hơn 0."));
    // The cell must be marked before the failure is raised, because raising it ends the run.
    const auto stop = [&](int side, int stake, const SectionFault& fault) {
        if (runHost().MarkSectionCellError)
            runHost().MarkSectionCellError(side, stake, fault.message, fault.row, 1);
        platform::fail(fault.message);
    };
    // Entry 0 of the stake list is skipped, and stakes without CheckTN keep whatever drawing lists
    // they had.
    for (int i = 1; i < int(d.ListTDTN.size()); ++i) {
        profile::TTDTN& t = d.ListTDTN[size_t(i)];
        if (!t.CheckTN)
            continue;
        // Seeding afresh for each stake keeps its points independent of which other stakes are
        // ticked.
        SectionRandom random(sectionSeed(t));
        struct Sides {
            const profile::GroundList& md;
            const profile::GroundList& me;
            const QStringList& mk;
            std::vector<double>& d;
            std::vector<double>& e;
            QStringList& k;
        };
        Sides sides[] = {{t.dst, t.dht, t.Cdt, t.drawing().dsnst, t.drawing().dhnst, t.drawing().Cdnst},
                         {t.dsp, t.dhp, t.Cdp, t.drawing().dsnsp, t.drawing().dhnsp, t.drawing().Cdnsp}};
        // Both sides interpolated first, then both extended.
        for (int s = 0; s < 2; ++s) {
            Sides& x = sides[s];
            SectionSide side;
            if (f.interpolate) {
                if (const auto fault = InterpolateSectionSide(t.Ten, x.md, x.me, x.mk, t.Hi, f, random, side))
                    stop(s, i, *fault);
            } else {
                // Copies: what is added to them never reaches the measured lists.
                if (!x.md.empty() && !x.me.empty() && !x.mk.isEmpty()) {
                    // Trims the three lists to their common length, placeholder included. If one
                    // of them is empty the side keeps only its placeholder.
                    const int n = sideCount(x.md, x.me, x.mk);
                    side.d.assign(x.md.begin(), x.md.begin() + n + 1);
                    side.e.assign(x.me.begin(), x.me.begin() + n + 1);
                    side.k = x.mk.mid(0, n + 1);
                }
            }
            // Reached only without a fault, so a failing side keeps its old lists; a left side
            // already replaced stays replaced when the right one fails.
            x.d = std::move(side.d);
            x.e = std::move(side.e);
            x.k = std::move(side.k);
        }
        for (int s = 0; s < 2; ++s) {
            Sides& x = sides[s];
            // Counts the added points too, so the divisor patterns and the slope used for the
            // extension come from the filled side, not the measured one.
            const int n = sideCount(x.d, x.e, x.k);
            double L = 0;
            for (int j = 1; j <= n; ++j)
                L += x.d[size_t(j)];
            if (!(f.ExtrapolationRange > L))
                continue;
            // A side without points goes on from the centre line at its height.
            const double h = n >= 1 ? x.e[size_t(n)] : t.Hi;
            // The height one point further in. With a single point that is the centre height,
            // since entry 0 is a placeholder; for flat runs and empty sides it equals h, giving no
            // slope.
            const double q = f.flat || n < 1 ? h : n == 1 ? t.Hi : x.e[size_t(n - 1)];
            const double last = n >= 1 ? x.d[size_t(n)] : 0;
            std::vector<double> steps, heights;
            if (const auto fault = ExtrapolateSectionSide(t.Ten, n, last, h, q, L, f, random, steps, heights))
                stop(s, i, *fault);
            for (size_t j = 1; j < steps.size(); ++j) {
                x.d.push_back(steps[j]);
                x.e.push_back(heights[j]);
                x.k.append(QString());
            }
        }
    }
}

// The kind comes from the extension in either case, and a document of another kind writes nothing
// and raises no error. For DCF and DPF the profile table depends on the host's hook, but the
// section list is written regardless.
void WriteInterpolatedSet(profile::ProfileDocument& d)
{
    const QString base = ::StripFileExt(d.FileNameDCF);
    const QString kind = QFileInfo(d.FileNameDCF).suffix().toUpper();
    if (kind == QLatin1String("DCF") || kind == QLatin1String("DPF")) {
        if (runHost().saveProfileTable)
            runHost().saveProfileTable(d, base + QStringLiteral("_NS.dpf"), 0);
        WriteSectionListDcf(d, base + QStringLiteral("_NS.dcf"), 1);
    } else if (kind == QLatin1String("DCFX")) {
        WriteSectionFileDcfx(d, base + QStringLiteral("_NS.dcfx"), 1, false);
    } else if (kind == QLatin1String("NTD")) {
        WriteSectionFileNtd(d, base + QStringLiteral("_NS.ntd"), 1);
    }
}

} // namespace profile_drawing
