/*
 * Turns an adjusted network into its accuracy figures and the texts of its report tables.
 * EvaluateAccuracy drives it: point errors first, then the sides between linked points, then the
 * residuals and adjusted values of the observations. The errors are the unit weight error, which
 * must already be in run.state, times the square root of a quadratic form in Q. Points 1..NewCount
 * are the new ones, and point i owns the unknowns 2i-1 and 2i; points with higher numbers are
 * fixed and have none. Results go into lists of run.data that are indexed from 1, with slot 0
 * unused.
 */
#include "network/plane_engine/accuracy.h"

#include "common/angles.h"

#include "network/plane_engine/accuracy_text.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/row_blocks.h"
#include "platform/report/rtf_escape.h"
#include "platform/core/numtext.h"

#include <cmath>
#include <numbers>

namespace plane_engine {

using platform::report::rtfEscape;

using platform::formatFixed;
using platform::formatInt;

// The leading :: is needed: without it the name would find this function again and recurse without
// end.
void RadToDms(double angle, int* degrees, int* minutes, double* seconds) { ::RadToDms(angle, degrees, minutes, seconds); }

// Splits by floor and leaves the seconds unrounded. For a negative angle only the degrees carry
// the sign: -1 second gives -1 degree, 59 minutes and 59 seconds, which add up to the angle again.
void SplitDms(double angle, int* degrees, int* minutes, double* seconds)
{
    const double totalSeconds = angle * kRho;
    const double d = std::floor(totalSeconds / 3600.0);
    const double m = std::floor((totalSeconds - d * 3600.0) / 60.0);
    *degrees = int(d);
    *minutes = int(m);
    *seconds = totalSeconds - d * 3600.0 - m * 60.0;
}

bool SecondsNeedLeadingZero(double seconds, int decimals)
{
    // The limits are where the printed seconds reach two digits, not where the value does. With
    // one decimal 9.94 prints as 9.9 and needs the zero, while 9.96 prints as 10.0 and must not
    // get it. Decimals outside 0..3 use the nearest entry.
    static const double limits[] = {9.5, 9.95, 9.995, 9.9995};
    return seconds < limits[std::clamp(decimals, 0, 3)];
}

namespace {

// Appends to t without clearing it, so callers clear first unless they want a prefix. Minutes and
// seconds are padded to two digits: 45 degrees, 7 minutes and 3.2 seconds with one decimal read
// "45 07 03.2".
void AddDirectionText(AccuracyText& t, double angle, int A)
{
    int D, M;
    double S;
    RadToDms(angle, &D, &M, &S);
    S = std::fabs(S);
    t.addInt(D, 5);
    t.add(M < 10 ? u" 0" : u" ");
    t.addInt(M);
    t.add(SecondsNeedLeadingZero(S, A) ? u" 0" : u" ");
    t.addFixed(S, A);
}

// Rounds T to the chosen unit, but falls back to a smaller unit when T does not exceed the chosen
// one, so that a small T is not rounded away to 0. With Hundreds 12345 gives 12300; with Thousands
// 870 is rounded to hundreds and gives 900.
int64_t RoundedRelative(double T, RelativeRounding rounding)
{
    double unit = 1;
    switch (rounding) {
    case RelativeRounding::Units:
        unit = 1;
        break;
    case RelativeRounding::Tens:
        unit = T > 10 ? 10 : 1;
        break;
    case RelativeRounding::Hundreds:
        unit = T > 100 ? 100 : T > 10 ? 10 : 1;
        break;
    case RelativeRounding::Thousands:
        unit = T > 1000 ? 1000 : T > 100 ? 100 : T > 10 ? 10 : 1;
        break;
    }
    return platform::roundToInt(T / unit) * int64_t(unit);
}

QString FixedText(AccuracyText& t, double x, int decimals, int width)
{
    t.clear();
    return t.addFixed(x, decimals, width).text();
}

} // namespace

QString FormatDirectionText(double angle, int A)
{
    AccuracyText t;
    AddDirectionText(t, angle, A);
    return t.text();
}

QString RoundRelative(double T, RelativeRounding rounding)
{
    return QString::number(RoundedRelative(T, rounding));
}

// Builds one row per point: the number of entries that follow, the point itself, then its
// neighbours. A single angle at point 2 with ends 1 and 3 gives the rows {2, 1, 2}, {3, 2, 1, 3}
// and {2, 3, 2}, and NeighbourTotal 4. A side is thus counted once from each end, which is what
// EvaluateSides needs to size its lists.
void BuildPointLinks(PlaneRun& run, int count)
{
    const SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    s.PointLinks.assign(count + 1, IntList());
    // Neighbours of each point in order of discovery, found by one pass over
    // each list instead of one scan per point.
    std::vector<IntList> found(count + 1);
    auto add = [&](int i, int j) {
        if (i < 1 || i > count)
            return;
        IntList& row = found[i];
        // A side seen in several observations is kept once, at the place of its first appearance;
        // a link of a point to itself is dropped.
        if (j == i || std::find(row.begin(), row.end(), j) != row.end())
            return;
        row.push_back(j);
    };
    // The neighbours of a point come in this order: the ends of the angles
    // measured at it (left, right), the stations of the angles it is an end
    // of, then the ends of its distances, then of its azimuths: the
    // reciprocal table lists the sides of each point in that order.
    // Collected per kind and merged in that order per point.
    std::vector<IntList> byStation(count + 1), byAngle(count + 1), byDistance(count + 1), byAzimuth(count + 1);
    for (int k = 1; k <= d.AngleCount; ++k) {
        const int l = d.AngleLeft[k], m = d.AngleMiddle[k], r = d.AngleRight[k];
        if (m >= 1 && m <= count) {
            byStation[m].push_back(l);
            byStation[m].push_back(r);
        }
        if (l >= 1 && l <= count)
            byAngle[l].push_back(m);
        // When both ends of an angle are the same point, the station was already noted for it just
        // above.
        if (r >= 1 && r <= count && r != l)
            byAngle[r].push_back(m);
    }
    for (int k = 1; k <= d.DistanceCount; ++k) {
        const int a = d.DistanceFrom[k], b = d.DistanceTo[k];
        if (a >= 1 && a <= count)
            byDistance[a].push_back(b);
        if (b >= 1 && b <= count)
            byDistance[b].push_back(a);
    }
    for (int k = 1; k <= d.AzimuthCount; ++k) {
        const int a = d.AzimuthFrom[k], b = d.AzimuthTo[k];
        if (a >= 1 && a <= count)
            byAzimuth[a].push_back(b);
        if (b >= 1 && b <= count)
            byAzimuth[b].push_back(a);
    }
    s.NeighbourTotal = 0;
    for (int i = 1; i <= count; ++i) {
        for (const IntList* list : {&byStation[i], &byAngle[i], &byDistance[i], &byAzimuth[i]})
            for (int j : *list)
                add(i, j);
        IntList row;
        row.reserve(found[i].size() + 2);
        row.push_back(1 + int(found[i].size()));
        row.push_back(i);
        row.insert(row.end(), found[i].begin(), found[i].end());
        // row[0] counts the point itself as well, hence the minus 1.
        s.NeighbourTotal += row[0] - 1;
        s.PointLinks[i] = std::move(row);
    }
}

namespace {

// The entries of Q among the unknowns of a side's new points, read once for
// the side's two quadratic forms.
struct SideBlock {
    // The m used rows and columns are 0, 2 or 4, for none, one or both ends new. The rest of q is
    // left unset and must not be read.
    bool aNew = false, bNew = false;
    int m = 0;
    double q[4][4];
};

// Packs the unknowns of the new ends only, a before b, x before y. For a = 3 new and b fixed, m is
// 2 and the columns of Q are 5 and 6.
SideBlock ReadSideBlock(const NormalSystem& Q, int a, int b, int n)
{
    SideBlock block;
    int cols[4];
    block.aNew = a <= n;
    block.bNew = b <= n;
    if (block.aNew) {
        cols[block.m++] = 2 * a - 1;
        cols[block.m++] = 2 * a;
    }
    if (block.bNew) {
        cols[block.m++] = 2 * b - 1;
        cols[block.m++] = 2 * b;
    }
    for (int r = 0; r < block.m; ++r)
        for (int c = 0; c < block.m; ++c)
            block.q[r][c] = Q.Q(cols[r], cols[c]);
    return block;
}

// Computes f'Qf for a side. The coefficients are packed in the same order as the columns in
// ReadSideBlock, so the two must change together. A fixed end has no unknowns and its coefficients
// drop out; with both ends fixed the result is 0.
double BlockForm(const SideBlock& block, double f1, double f2, double f3, double f4)
{
    double f[4];
    int m = 0;
    if (block.aNew) {
        f[m++] = f1;
        f[m++] = f2;
    }
    if (block.bNew) {
        f[m++] = f3;
        f[m++] = f4;
    }
    double q = 0;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c)
            q += f[r] * f[c] * block.q[r][c];
    return q;
}

} // namespace

// Reads the block for one form only. Where a side needs several forms, read the block once and
// call BlockForm on it, as EvaluateSides does.
double SideQuadraticForm(const NormalSystem& Q, int a, int b, int n, double f1, double f2, double f3, double f4)
{
    return BlockForm(ReadSideBlock(Q, a, b, n), f1, f2, f3, f4);
}

void EvaluatePointErrors(PlaneRun& run, const NormalSystem& Q, const QString& warning)
{
    SharedAdjustmentData& d = run.data;
    const double m0 = run.state.UnitWeightErrorResult;
    // The lists also cover FigureNewCount; slots above NewCount keep the error 0.
    const int size = std::max(d.FigureNewCount, d.NewCount) + 1;
    d.PointErrorX.assign(size, 0.0);
    d.PointErrorY.assign(size, 0.0);
    d.PointErrorP.assign(size, 0.0);
    double largest = 0, smallest = 1e16;
    int largestAt = 0, smallestAt = 0;
    for (int i = 1; i <= d.NewCount; ++i) {
        run.StopTest(warning);
        // The max keeps a diagonal entry that rounding has pushed just below zero from turning the
        // root into NaN. The two axis errors combine as a right triangle: 0.003 and 0.004 give a
        // point error of 0.005.
        const double mx = m0 * std::sqrt(std::max(0.0, Q.Q(2 * i - 1, 2 * i - 1)));
        const double my = m0 * std::sqrt(std::max(0.0, Q.Q(2 * i, 2 * i)));
        const double mp = std::sqrt(mx * mx + my * my);
        d.PointErrorX[i] = mx;
        d.PointErrorY[i] = my;
        d.PointErrorP[i] = mp;
        d.LastMx = mx;
        d.LastMy = my;
        d.LastMp = mp;
        // The strict comparisons keep the first of equal points.
        if (mp > largest) {
            largest = mp;
            largestAt = i;
        }
        if (mp < smallest) {
            smallest = mp;
            smallestAt = i;
        }
    }
    // Index 0 means that no point was found and gives an empty name.
    auto name = [&](int i) { return i ? rtfEscape(d.PointName[i].trimmed()) : QString(); };
    const QString largestName = name(largestAt), smallestName = name(smallestAt);
    const int L = d.LengthDecimals;
    // Slot 1 holds the unit weight error, 2 and 3 the largest and smallest point error, 4 to 7 the
    // extremes of the sides. The resize keeps slots that are already filled.
    d.AccuracySummaryText.resize(8);
    d.AccuracySummaryText[2] =
        QStringLiteral("(") + largestName + QStringLiteral(") = ") + formatFixed(largest, L, 4) + QStringLiteral("(m)");
    d.AccuracySummaryText[3] = QStringLiteral("(") + smallestName + QStringLiteral(") = ") +
                               formatFixed(smallest, L, 4) + QStringLiteral("(m)");
}

void EvaluateSides(PlaneRun& run, const NormalSystem& Q)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const Thongso1& lim = d.Thongso1Current;
    const double m0 = s.UnitWeightErrorResult;
    const int L = d.LengthDecimals;
    const int A = d.AngleDecimals;
    const bool cadastral = run.settings().networkClass == 4;
    const RelativeRounding rounding = run.settings().relativeRounding;

    BuildPointLinks(run, d.PointCount);
    s.DirectionCount = 0;
    s.DirectionFrom.assign(1, 0);
    s.DirectionTo.assign(1, 0);
    d.ReciprocalCount = 0;
    for (NameList* list : {&d.ReciprocalFromName, &d.ReciprocalToName, &d.ReciprocalDistanceText,
                           &d.ReciprocalMsText, &d.ReciprocalRatioText, &d.ReciprocalAzimuthText,
                           &d.ReciprocalMaText})
        list->assign(1, QString());

    // Each list gets one text per direction: NeighbourTotal of them.
    const size_t directions = size_t(s.NeighbourTotal) + 1;
    s.DirectionFrom.reserve(directions);
    s.DirectionTo.reserve(directions);
    for (NameList* list : {&d.ReciprocalFromName, &d.ReciprocalToName, &d.ReciprocalDistanceText,
                           &d.ReciprocalMsText, &d.ReciprocalRatioText, &d.ReciprocalAzimuthText,
                           &d.ReciprocalMaText})
        list->reserve(directions);

    // The directions in their order: point p, then its neighbours q.
    std::vector<int> directionPoint;
    directionPoint.reserve(directions);
    for (int p = 1; p <= d.PointCount; ++p) {
        const IntList& row = s.PointLinks[p];
        // Neighbours start at index 2, after the row's count and the point itself.
        for (size_t c = 2; c < row.size(); ++c) {
            directionPoint.push_back(p);
            s.DirectionTo.push_back(row[c]); // q for now; the side's (a, b) below
        }
    }
    const int count = int(directionPoint.size());
    s.DirectionCount = count;
    s.DirectionFrom.resize(size_t(count) + 1, 0);
    d.ReciprocalCount = count;
    // All lists get their full length before the blocks run, so each block can write its own slots
    // without a list growing under another block.
    for (NameList* list : {&d.ReciprocalFromName, &d.ReciprocalToName, &d.ReciprocalDistanceText,
                           &d.ReciprocalMsText, &d.ReciprocalRatioText, &d.ReciprocalAzimuthText,
                           &d.ReciprocalMaText})
        list->resize(size_t(count) + 1);

    // The extremes of a block of directions, each the first of its value;
    // the sides (a, b) of the extremes; their names are escaped once at the end.
    struct Extremes {
        double largestMa = 0, smallestMa = 1e16, smallestT = 1e16, largestT = 0;
        int largestMaAt[2] = {0, 0}, smallestMaAt[2] = {0, 0}, smallestTAt[2] = {0, 0}, largestTAt[2] = {0, 0};
    };
    std::vector<Extremes> byBlock(size_t(RowBlockCount(count)));
    const QString stopWarning = QStringLiteral("Cảnh báo: Dừng tính toán bình sai !");

    // Each block writes only to the slots of its own directions and to its own Extremes, so the
    // result does not depend on the order in which blocks finish.
    ForEachRowBlock(run, count, &stopWarning, [&](PlaneRun&, int block, int first, int last) {
        Extremes& e = byBlock[size_t(block)];
        AccuracyText t;
        for (int i = first; i < last; ++i) {
            const size_t slot = size_t(i) + 1;
            const int p = directionPoint[size_t(i)];
            // q must be read before DirectionTo is overwritten with b below. After that only
            // directionPoint still tells which way the direction runs.
            const int q = s.DirectionTo[slot];
            // Both directions of a side use the same ordered pair, so p to q and q to p show the
            // same length and errors; only the printed azimuth differs.
            const int a = std::min(p, q), b = std::max(p, q);
            s.DirectionFrom[slot] = a;
            s.DirectionTo[slot] = b;
            const double S = DistanceByIndex(d, a, b);
            const double alpha = AzimuthByIndex(d, a, b);
            const double ca = std::cos(alpha), sa = std::sin(alpha);
            const SideBlock side = ReadSideBlock(Q, a, b, d.NewCount);
            // The coefficients are the derivatives of the length by the coordinates of a and b:
            // moving b along the side lengthens it, moving a along it shortens it.
            const double qS = BlockForm(side, -ca, -sa, ca, sa);
            const double mS = m0 * std::sqrt(std::max(0.0, qS));
            // The derivatives of the azimuth, in seconds because of kRho. For a side of 1000 along
            // x they are about 206 seconds per unit of y, so a sideways shift of 0.01 at one end
            // turns the side by about 2 seconds.
            const double qA = BlockForm(side, kRho * sa / S, -kRho * ca / S, -kRho * sa / S, kRho * ca / S);
            const double mA = m0 * std::sqrt(std::max(0.0, qA));
            // Testing a is enough: it is the smaller number, so if it is above NewCount, b is too.
            const bool bothFixed = a > d.NewCount;

            QString ratio, msText, maText;
            double T = 0;
            if (bothFixed) {
                ratio = QStringLiteral("    ----   ");
                msText = QStringLiteral(" ---- ");
                maText = QStringLiteral(" ---- ");
            } else {
                // With no length error the ratio S / mS does not exist: asterisks are shown and
                // the side stays out of the ratio extremes. Otherwise S = 500 with mS = 0.01 gives
                // T = 50000.
                if (mS != 0) {
                    T = S / mS;
                    // MsM chooses the length check: when it is 0, sides from 400 up are held to
                    // the ratio limit MsY; otherwise sides under 400 are held to MsM itself. The
                    // test uses T before it is rounded for printing.
                    const bool red = lim.MsM == 0 && S >= 400 && T < lim.MsY && lim.Check;
                    t.clear();
                    if (red)
                        t.add(kRedMark);
                    t.add(u"1/ ").addInt(RoundedRelative(T, rounding)).add(u' ', 8);
                    ratio = t.text();
                } else {
                    ratio = QStringLiteral("    ****   ");
                }
                t.clear();
                if (lim.MsM != 0 && S < 400 && lim.Check && mS > lim.MsM)
                    t.add(kRedMark);
                msText = t.addFixed(mS, L, 7).text();
                // Only short sides, under 400, of network class 4 get the separate limit Mpv1.
                const double maLimit = S >= 400 ? lim.Mpv : (cadastral ? lim.Mpv1 : lim.Mpv);
                t.clear();
                if (lim.Check && mA > maLimit)
                    t.add(kRedMark);
                maText = t.addFixed(mA, A, 7).text();
            }
            QString lengthText = FixedText(t, S, L, 9);
            t.clear();
            // Taken from p to q, not from a to b, since the row shows the azimuth as seen from its
            // own point.
            AddDirectionText(t, AzimuthByIndex(d, p, q), A);
            d.ReciprocalFromName[slot] = d.PointName[p];
            d.ReciprocalToName[slot] = d.PointName[q];
            d.ReciprocalRatioText[slot] = std::move(ratio);
            d.ReciprocalDistanceText[slot] = std::move(lengthText);
            d.ReciprocalMsText[slot] = std::move(msText);
            d.ReciprocalAzimuthText[slot] = t.text();
            d.ReciprocalMaText[slot] = std::move(maText);
            // Sides between fixed points have a row in the table but no errors, so they must not
            // reach the extremes, where their mA of 0 would win as the smallest.
            if (bothFixed)
                continue;
            if (mA > e.largestMa) {
                e.largestMa = mA;
                e.largestMaAt[0] = a;
                e.largestMaAt[1] = b;
            }
            if (mA < e.smallestMa) {
                e.smallestMa = mA;
                e.smallestMaAt[0] = a;
                e.smallestMaAt[1] = b;
            }
            if (mS != 0) {
                if (T < e.smallestT) {
                    e.smallestT = T;
                    e.smallestTAt[0] = a;
                    e.smallestTAt[1] = b;
                }
                if (T > e.largestT) {
                    e.largestT = T;
                    e.largestTAt[0] = a;
                    e.largestTAt[1] = b;
                }
            }
        }
    });
    // The links served only to list the directions; clearing them leaves no stale rows for a later
    // reader.
    s.PointLinks.clear();
    s.NeighbourTotal = 0;

    // The blocks in order keep the first side of each extreme value.
    Extremes all;
    // Strict comparison lets an earlier block win a tie. A block without a usable side still holds
    // its starting values, 0 or 1e16, which equal those of the total and so never replace
    // anything.
    const auto take = [](double value, const int at[2], double& best, int bestAt[2], bool larger) {
        if (larger ? value > best : value < best) {
            best = value;
            bestAt[0] = at[0];
            bestAt[1] = at[1];
        }
    };
    for (const Extremes& e : byBlock) {
        take(e.largestMa, e.largestMaAt, all.largestMa, all.largestMaAt, true);
        take(e.smallestMa, e.smallestMaAt, all.smallestMa, all.smallestMaAt, false);
        take(e.smallestT, e.smallestTAt, all.smallestT, all.smallestTAt, false);
        take(e.largestT, e.largestTAt, all.largestT, all.largestTAt, true);
    }
    const double largestMa = all.largestMa, smallestMa = all.smallestMa;
    const double smallestT = all.smallestT, largestT = all.largestT;
    const int(&largestMaAt)[2] = all.largestMaAt;
    const int(&smallestMaAt)[2] = all.smallestMaAt;
    const int(&smallestTAt)[2] = all.smallestTAt;
    const int(&largestTAt)[2] = all.largestTAt;

    // Rounds to hundreds above 100, whatever rounding the table uses: 48260 is shown as 48300.
    // Smaller values are shown as whole numbers.
    auto tText = [](double T) {
        if (T > 100)
            return formatInt(platform::roundToInt(T / 100.0) * 100, 5);
        return formatFixed(T, 0, 4);
    };
    // The summary texts are RTF (they carry red marks): names join them escaped.
    auto name = [&](int i) { return i ? rtfEscape(d.PointName[i].trimmed()) : QString(); };
    // When no side qualified, both indexes are 0 and the names come out empty.
    auto pair = [&](const int at[2]) {
        return QStringLiteral("(") + name(at[0]) + QStringLiteral(" - ") + name(at[1]) + QStringLiteral(") = ");
    };
    d.AccuracySummaryText.resize(8);
    d.AccuracySummaryText[4] = pair(smallestTAt) + QStringLiteral("1/ ") + tText(smallestT);
    d.AccuracySummaryText[5] = pair(largestTAt) + QStringLiteral("1/ ") + tText(largestT);
    d.AccuracySummaryText[6] = pair(largestMaAt) + formatFixed(largestMa, A, 3) + QStringLiteral("(\")");
    d.AccuracySummaryText[7] = pair(smallestMaAt) + formatFixed(smallestMa, A, 3) + QStringLiteral("(\")");
}

void EvaluateObservationTables(PlaneRun& run, const QString& warning)
{
    SharedAdjustmentData& d = run.data;
    const int L = d.LengthDecimals;
    const int A = d.AngleDecimals;
    ReserveReductionSlots(run);
    // An angle's or azimuth's residual and adjusted value, as texts.
    const auto directionTexts = [&](int count, double (*equation)(PlaneRun&, int, double*), NameList& residual,
                                    NameList& adjusted) {
        ForEachRowBlock(run, count, &warning, [&](PlaneRun& local, int, int first, int last) {
            AccuracyText t;
            // Blocks count rows from 0 and observations from 1: first = 0 and last = 3 cover k =
            // 1, 2, 3.
            for (int k = first + 1; k <= last; ++k) {
                double l = 0;
                // The equation works on the block's own run, while the texts go to the shared
                // lists, each k to its own slot. The lists must therefore be sized before this is
                // called.
                const double value = equation(local, k, &l);
                residual[k] = FixedText(t, l, A, 8);
                t.clear();
                AddDirectionText(t, value, A);
                adjusted[k] = t.text();
            }
        });
    };
    d.AngleResidualText.assign(d.AngleCount + 1, QString());
    d.AngleAdjustedText.assign(d.AngleCount + 1, QString());
    directionTexts(d.AngleCount, &AngleEquation, d.AngleResidualText, d.AngleAdjustedText);
    auto R = [L](double x) { return platform::roundHalfEven(x, L); };
    // A correction list that is too short for k counts as a correction of 0.
    auto at = [](const RealList& list, int k) { return k < int(list.size()) ? list[k] : 0.0; };
    d.DistanceResidualText.assign(d.DistanceCount + 1, QString());
    d.DistanceAdjustedText.assign(d.DistanceCount + 1, QString());
    ForEachRowBlock(run, d.DistanceCount, &warning, [&](PlaneRun& local, int, int first, int last) {
        AccuracyText t;
        for (int k = first + 1; k <= last; ++k) {
            const double S = DistanceEquation(local, k);
            // Each term is rounded before subtracting, so that the residual agrees with the
            // rounded figures. With three decimals and no corrections, S = 100.0046 against
            // 100.0004 gives 100.005 - 100.000 = 0.005, where the plain difference would print as
            // 0.004.
            const double v = R(S) - R(at(d.DistanceHeightCorrection, k)) - R(at(d.DistanceGridCorrection, k)) -
                             R(at(d.DistanceGridValue, k));
            d.DistanceResidualText[k] = FixedText(t, v, L, 8);
            d.DistanceAdjustedText[k] = FixedText(t, S, L, 10);
        }
    });
    d.AzimuthResidualText.assign(d.AzimuthCount + 1, QString());
    d.AzimuthAdjustedText.assign(d.AzimuthCount + 1, QString());
    // Otherwise the azimuth lists keep their full length with empty texts, so they can still be
    // indexed up to AzimuthCount.
    if (d.OrientationAzimuthOnly == 0)
        directionTexts(d.AzimuthCount, &AzimuthEquation, d.AzimuthResidualText, d.AzimuthAdjustedText);
}

void EvaluateAccuracy(PlaneRun& run, const NormalSystem& Q, const QString& warning)
{
    SharedAdjustmentData& d = run.data;
    const double m0 = run.state.UnitWeightErrorResult;
    EvaluatePointErrors(run, Q, warning);
    EvaluateSides(run, Q);
    QString m0Text = formatFixed(m0, 4, 4);
    // The limit is tested on the full value, not on the four printed decimals, so a value just
    // above Mb is marked even if it prints as equal.
    if (m0 > d.Thongso1Current.Mb && d.Thongso1Current.Check)
        m0Text = kRedMark + m0Text;
    // Slot 1 exists only because the two calls above have resized the list, so this must stay
    // after them.
    d.AccuracySummaryText[1] = QStringLiteral("Mo = ") + m0Text;
    EvaluateObservationTables(run, warning);
}

} // namespace plane_engine
