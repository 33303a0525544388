/*
 * Estimates how accurate a plane network will be before it is measured. Planned observations,
 * typed or computed from design coordinates, are weighted by their a-priori errors and summed into
 * normal equations, whose inverse, scaled by the a-priori unit-weight error, gives the errors of
 * points and sides. The constrained design holds the base points, while the free design makes
 * every point unknown and adds datum rows to locate the network. Both work on run.data and
 * run.state and depend on the order: counts, observations, weights, accumulation, solution,
 * inversion, evaluation, report. The constrained design can hand over to the free one when there
 * is no new point.
 */
#include "network/plane_engine/network_design.h"

#include "common/angles.h"
#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/design_matrix_files.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/free_adjustment.h"
#include "network/plane_engine/free_datum.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/numtext.h"
#include "platform/report/rtf_escape.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <cmath>
#include <numbers>

namespace plane_engine {

using platform::formatFixed;
using platform::formatInt;
using platform::report::rtfEscape;

namespace {

const QString kConstrainedDesignCaption = QStringLiteral("THIẾT KẾ LƯỚI MẶT BẰNG PHỤ THUỘC");

QString nameOf(const SharedAdjustmentData& d, int p)
{
    // The lists are 1-based, so point 0, which stands for "not found" here, gets an empty name, as
    // does a number past the end.
    return p >= 1 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString();
}

bool hasCoordinates(const SharedAdjustmentData& d, int p)
{
    // A point counts only when both coordinates are finite and neither is the kNotComputed marker;
    // a marker taken for a coordinate would give a plausible but meaningless distance.
    return p >= 1 && p < int(d.PointX.size()) && p < int(d.PointY.size()) && std::isfinite(d.PointX[p]) &&
           std::isfinite(d.PointY[p]) && d.PointX[p] != kNotComputed && d.PointY[p] != kNotComputed;
}

QString matrixFile(const PlaneRun& run, const QString& suffix)
{
    return StripFileExt(run.settings().fileName) + suffix;
}

// One turn is added or taken once, which is enough for the difference of two azimuths that each
// lie within a single turn.
double foldTurn(double a)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    if (a < 0)
        a += twoPi;
    else if (a >= twoPi)
        a -= twoPi;
    return a;
}

// Folding happens before the rounding, so an angle just under a full turn can still round up to
// 360 degrees. It is then written as 0 0 0, which is the same direction.
void splitPlanned(double angle, int* D, int* M, double* S)
{
    ::RadToDmsRounded(foldTurn(angle), D, M, S);
    if (*D >= 360) {
        *D = 0;
        *M = 0;
        *S = 0;
    }
}

void setReportDate(PlaneRun& run)
{
    // An unset or invalid date in the settings means today.
    const QDate date = run.settings().reportDate.isValid() ? run.settings().reportDate : QDate::currentDate();
    run.data.ReportDate = date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The planned observations of the design, each with its weight; angles by
// `angleEquation` (the design's own or the adjustment's).
template <class AngleFn>
void accumulateDesign(PlaneRun& run, NormalSystem& system, int u, AngleFn angleEquation)
{
    SharedAdjustmentData& d = run.data;
    system.begin(run, u);
    // Each equation function leaves its coefficients in the shared row of run.state, so addRow has
    // to follow at once, before the next equation overwrites them. The 3 and 2 passed match the
    // points involved: three for an angle, two for a distance or an azimuth.
    for (int k = 1; k <= d.AngleCount; ++k) {
        angleEquation(k);
        system.addRow(run, 3, d.AngleWeight[k]);
    }
    for (int k = 1; k <= d.DistanceCount; ++k) {
        DistanceEquation(run, k);
        system.addRow(run, 2, d.DistanceWeight[k]);
    }
    // The constrained design does not size this list itself. It is only ever lengthened here, with
    // zeros, so that index AzimuthCount exists and reductions already present are kept.
    d.AzimuthReduction.resize(std::max<size_t>(d.AzimuthReduction.size(), d.AzimuthCount + 1), 0.0);
    for (int k = 1; k <= d.AzimuthCount; ++k) {
        AzimuthEquation(run, k, nullptr);
        system.addRow(run, 2, d.AzimuthWeight[k]);
    }
}

// The ".Q" file: the weight coefficients of the unknowns, then the
// corrections and [pvv] of the solution.
void dumpWeightCoefficients(PlaneRun& run, const NormalSystem& system, const std::vector<double>& Q)
{
    const int u = system.unknowns();
    // Rows and columns count from 1 while Q is a row-wise u by u array from 0: with u = 4, row 2
    // and column 3 are read from Q[6]. Column u + 1 holds the corrections, and its last element
    // [pvv].
    DumpNormalMatrix(matrixFile(run, QStringLiteral(".Q")), u, [&](int r, int c) {
        if (c <= u)
            return Q[size_t(r - 1) * u + (c - 1)];
        if (r <= u)
            return system.correction(r);
        return system.pvv();
    });
}

// False on a stopped run or failed approximate coordinates; refuses a data
// file whose folder cannot take the results.
bool beginDesign(PlaneRun& run, int method)
{
    // A false return makes the caller leave before it has changed any counts or observations. The
    // folder is tested this early so that a long computation does not end with results that cannot
    // be written.
    if (run.host.stopRequested() || run.state.ApproxFailed)
        return false;
    if (const QString refusal = ResultFolderRefusal(run.settings().fileName); !refusal.isEmpty())
        StopWithError(run, refusal);
    run.state.EngineMethod = method;
    return true;
}

void refuseUnknownPoints(PlaneRun& run)
{
    // All points without usable coordinates are gathered first, so that one message names them all
    // instead of stopping at the first.
    SharedAdjustmentData& d = run.data;
    QStringList missing;
    for (int p = 1; p <= d.PointCount; ++p)
        if (!hasCoordinates(run.data, p))
            missing << nameOf(d, p);
    if (!missing.isEmpty())
        StopWithError(run, QStringLiteral("Lỗi: Trị đo thiết kế có điểm không có trong bảng tọa độ thiết kế: ") +
                               missing.join(QStringLiteral(", ")) +
                               QStringLiteral(", không thể thiết kế lưới theo tọa độ"));
}

} // namespace

// Returns the angle computed by AngleEquation and applies a pending reduction to its free term.
// The reduction is used up: after it is folded into the row it is set to 0, so forming the same
// equation again does not add the stored value twice. A zero reduction leaves the row untouched.
double DesignAngleEquation(PlaneRun& run, int k, double* freeTerm)
{
    SharedAdjustmentData& d = run.data;
    double l = 0;
    const double beta = AngleEquation(run, k, &l);
    if (k < int(d.AngleReduction.size()) && d.AngleReduction[k] != 0) {
        l = FoldSeconds(l + d.AngleReduction[k]);
        // The adjusted free term has to go back into the shared row, because addRow takes the
        // equation from there and not from the local value.
        run.state.EquationRow[7] = l;
        d.AngleReduction[k] = 0;
    }
    if (freeTerm)
        *freeTerm = l;
    return beta;
}

// Replaces the observed values by those that the design coordinates imply, and the point names by
// point numbers. It needs the coordinates and the three observation counts to be set, and it
// refuses an observation with a point that has no coordinates.
void PlannedObservationsFromCoordinates(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    // Slot 0 is unused, hence the extra element. The lists are resized and not reassigned because
    // point numbers already in them are the fallback when the names are gone.
    d.AngleLeft.resize(d.AngleCount + 1, 0);
    d.AngleMiddle.resize(d.AngleCount + 1, 0);
    d.AngleRight.resize(d.AngleCount + 1, 0);
    d.AngleDeg.resize(d.AngleCount + 1, 0);
    d.AngleMin.resize(d.AngleCount + 1, 0);
    d.AngleSec.resize(d.AngleCount + 1, 0.0);
    d.AngleWeight.resize(d.AngleCount + 1, 0.0);
    d.DistanceFrom.resize(d.DistanceCount + 1, 0);
    d.DistanceTo.resize(d.DistanceCount + 1, 0);
    d.DistanceValue.resize(d.DistanceCount + 1, 0.0);
    d.DistanceWeight.resize(d.DistanceCount + 1, 0.0);
    d.AzimuthFrom.resize(d.AzimuthCount + 1, 0);
    d.AzimuthTo.resize(d.AzimuthCount + 1, 0);
    d.AzimuthDeg.resize(d.AzimuthCount + 1, 0);
    d.AzimuthMin.resize(d.AzimuthCount + 1, 0);
    d.AzimuthSec.resize(d.AzimuthCount + 1, 0.0);
    d.AzimuthWeight.resize(d.AzimuthCount + 1, 0.0);
    // Names to numbers; the last point of a name wins.
    QHash<QString, int> number;
    // Points without coordinates are left out, so a name that belongs only to such points is
    // refused below like an unknown one.
    for (int p = 1; p <= d.PointCount; ++p)
        if (hasCoordinates(d, p))
            number.insert(nameOf(d, p), p);
    // By the names when the lists hold them; else the numbers the data check
    // gave (it releases the names once it has indexed them).
    auto index = [&](const NameList& names, const IntList& numbers, int k, const QString& kind, const QStringList& all) {
        // 0 remains the sign of failure through all branches. The last branch looks up a name only
        // for the message, since a number without coordinates is no more usable than an unknown
        // name.
        int p = 0;
        QString n;
        if (k < int(names.size())) {
            n = names[k].trimmed();
            p = number.value(n, 0);
        } else if (k < int(numbers.size()) && hasCoordinates(d, numbers[k])) {
            p = numbers[k];
        } else if (k < int(numbers.size())) {
            n = nameOf(d, numbers[k]);
        }
        if (p == 0)
            StopWithError(run, QStringLiteral("Lỗi: Trị đo thiết kế %1 %2 (thứ %3) có tên điểm \"%4\" không có trong "
                                              "bảng tọa độ thiết kế, không thể thiết kế lưới theo tọa độ")
                                   .arg(kind, all.join(QStringLiteral("-")), QString::number(k), n));
        return p;
    };
    // Builds the full name of the observation for the error message. It runs before the point
    // numbers of that observation are replaced, so the message shows what was entered, even when
    // only one of the points is wrong.
    auto names = [&](std::initializer_list<std::pair<const NameList*, const IntList*>> lists, int k) {
        QStringList all;
        for (const auto& [l, numbers] : lists)
            all << (k < int(l->size()) ? (*l)[k].trimmed()
                                       : nameOf(d, k < int(numbers->size()) ? (*numbers)[k] : 0));
        return all;
    };
    for (int k = 1; k <= d.AngleCount; ++k) {
        const QStringList all =
            names({{&d.AngleLeftName, &d.AngleLeft}, {&d.AngleMiddleName, &d.AngleMiddle}, {&d.AngleRightName, &d.AngleRight}}, k);
        d.AngleLeft[k] = index(d.AngleLeftName, d.AngleLeft, k, QStringLiteral("góc"), all);
        d.AngleMiddle[k] = index(d.AngleMiddleName, d.AngleMiddle, k, QStringLiteral("góc"), all);
        d.AngleRight[k] = index(d.AngleRightName, d.AngleRight, k, QStringLiteral("góc"), all);
        // The angle at the middle point runs from the left side to the right side. With the left
        // side at azimuth 350 degrees and the right side at 20 the difference is -330, which
        // splitPlanned folds to 30.
        const double beta =
            AzimuthByIndex(d, d.AngleMiddle[k], d.AngleRight[k]) - AzimuthByIndex(d, d.AngleMiddle[k], d.AngleLeft[k]);
        splitPlanned(beta, &d.AngleDeg[k], &d.AngleMin[k], &d.AngleSec[k]);
    }
    for (int k = 1; k <= d.DistanceCount; ++k) {
        const QStringList all = names({{&d.DistanceFromName, &d.DistanceFrom}, {&d.DistanceToName, &d.DistanceTo}}, k);
        d.DistanceFrom[k] = index(d.DistanceFromName, d.DistanceFrom, k, QStringLiteral("cạnh"), all);
        d.DistanceTo[k] = index(d.DistanceToName, d.DistanceTo, k, QStringLiteral("cạnh"), all);
        d.DistanceValue[k] = DistanceByIndex(d, d.DistanceFrom[k], d.DistanceTo[k]);
    }
    for (int k = 1; k <= d.AzimuthCount; ++k) {
        const QStringList all = names({{&d.AzimuthFromName, &d.AzimuthFrom}, {&d.AzimuthToName, &d.AzimuthTo}}, k);
        d.AzimuthFrom[k] = index(d.AzimuthFromName, d.AzimuthFrom, k, QStringLiteral("phương vị"), all);
        d.AzimuthTo[k] = index(d.AzimuthToName, d.AzimuthTo, k, QStringLiteral("phương vị"), all);
        splitPlanned(AzimuthByIndex(d, d.AzimuthFrom[k], d.AzimuthTo[k]), &d.AzimuthDeg[k], &d.AzimuthMin[k],
                     &d.AzimuthSec[k]);
    }
    // Distances computed from plane coordinates are already grid distances, so both lists hold the
    // same values. The constrained design relies on this when it skips EnsureGridDistances and the
    // swap for this kind of input.
    d.DistanceGridValue = d.DistanceValue;
}

// Needs Q already inverted, UnitWeightErrorResult set, and the unknown points numbered 1 to n;
// higher numbers are fixed points. It fills the point errors, the table of sides with its red
// marks, and the summary lines with the extreme values, as text ready for the report.
void EvaluateDesignAccuracy(PlaneRun& run, const NormalSystem& Q, int n, const QString& unit)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const Thongso1& lim = d.Thongso1Current;
    const double m0 = s.UnitWeightErrorResult;
    const int L = d.LengthDecimals, A = d.AngleDecimals;
    const bool cadastral = run.settings().networkClass == 4;
    const RelativeRounding rounding = run.settings().relativeRounding;

    // 1. Points.
    d.PointErrorX.assign(n + 1, 0.0);
    d.PointErrorY.assign(n + 1, 0.0);
    d.PointErrorP.assign(n + 1, 0.0);
    double largestMp = 0, smallestMp = 1e16;
    QString largestMpName, smallestMpName;
    for (int v = 1; v <= n; ++v) {
        // Point v owns the unknowns 2v - 1 (X) and 2v (Y). Rounding can leave a tiny negative
        // diagonal element, which would turn the root into NaN, so it is cut at 0. With mx = 0.010
        // and my = 0.015 the point error is about 0.018.
        const double mx = m0 * std::sqrt(std::max(0.0, Q.Q(2 * v - 1, 2 * v - 1)));
        const double my = m0 * std::sqrt(std::max(0.0, Q.Q(2 * v, 2 * v)));
        const double mp = std::sqrt(mx * mx + my * my);
        d.PointErrorX[v] = mx;
        d.PointErrorY[v] = my;
        d.PointErrorP[v] = mp;
        // The comparisons are strict, so among points with equal errors the first one is named.
        // The start values 0 and 1e16 let the first ordinary error replace them.
        if (mp > largestMp) {
            largestMp = mp;
            largestMpName = rtfEscape(nameOf(d, v));
        }
        if (mp < smallestMp) {
            smallestMp = mp;
            smallestMpName = rtfEscape(nameOf(d, v));
        }
    }
    // 2. Sides.
    BuildPointLinks(run, d.PointCount);
    // These lists are 1-based as well and start with one empty slot, so that entry k of each
    // belongs to side k.
    s.DirectionCount = 0;
    s.DirectionFrom.assign(1, 0);
    s.DirectionTo.assign(1, 0);
    d.ReciprocalCount = 0;
    for (NameList* list : {&d.ReciprocalFromName, &d.ReciprocalToName, &d.ReciprocalDistanceText,
                           &d.ReciprocalMsText, &d.ReciprocalRatioText, &d.ReciprocalAzimuthText,
                           &d.ReciprocalMaText})
        list->assign(1, QString());
    double largestMa = 0, smallestMa = 1e16, smallestT = 1e16, largestT = 0;
    QString names[4][2];
    for (int p = 1; p <= d.PointCount; ++p) {
        const IntList& row = s.PointLinks[p];
        for (size_t c = 2; c < row.size(); ++c) {
            const int q = row[c];
            // The smaller number comes first because new points precede fixed ones: a > n then
            // means that both ends are fixed. The errors are the same in both directions, so the
            // order does not affect them.
            const int a = std::min(p, q), b = std::max(p, q);
            ++s.DirectionCount;
            s.DirectionFrom.push_back(a);
            s.DirectionTo.push_back(b);
            const double S = DistanceByIndex(d, a, b);
            const double alpha = AzimuthByIndex(d, a, b);
            const double ca = std::cos(alpha), sa = std::sin(alpha);
            // The four factors are the derivatives of the side length by X and Y of both ends.
            // Those of the azimuth are divided by S and multiplied by kRho to give seconds: at
            // 1000 m an error of 0.01 m across the side turns it by about 2.1 seconds.
            const double mS = m0 * std::sqrt(std::max(0.0, SideQuadraticForm(Q, a, b, n, -ca, -sa, ca, sa)));
            const double mA = m0 * std::sqrt(std::max(0.0, SideQuadraticForm(Q, a, b, n, kRho * sa / S, -kRho * ca / S,
                                                                             -kRho * sa / S, kRho * ca / S)));
            QString ratio;
            double T = 0;
            if (mS != 0) {
                // T is the denominator of the relative error: 500 m with an error of 0.01 m gives
                // 1/50000. A zero error has no such ratio and must not be divided by.
                T = S / mS;
                const QString R = RoundRelative(T, rounding);
                // A side is judged by its ratio only when there is no absolute limit MsM and it is
                // at least 400 m long. The rounded ratio is compared, so the mark agrees with the
                // number printed. With MsY = 5000 a ratio of 1/4000 is marked.
                const bool red = lim.MsM == 0 && S >= 400 && R.toDouble() < lim.MsY && lim.Check;
                ratio = (red ? kRedMark : QString()) + QStringLiteral("1/ ") + R + QStringLiteral("        ");
            } else if (a <= n) {
                ratio = QStringLiteral("    ****   ");
            }
            QString msText = formatFixed(mS, L, 6);
            if (lim.MsM != 0 && S < 400 && lim.Check && mS > lim.MsM)
                msText = kRedMark + msText;
            QString maText = formatFixed(mA, A, 6);
            // Only the cadastral class has a separate azimuth limit for sides under 400 m: 10
            // seconds in place of 5. The other classes use Mpv for any length.
            const double maLimit = S >= 400 ? lim.Mpv : (cadastral ? lim.Mpv1 : lim.Mpv);
            if (lim.Check && mA > maLimit)
                maText = kRedMark + maText;
            int D = 0, M = 0;
            double sec = 0;
            // The azimuth is printed from p to q, in the direction of the table row, and not in
            // the sorted order used for the errors.
            RadToDms(AzimuthByIndex(d, p, q), &D, &M, &sec);
            const QString azimuthText = formatInt(D, 4) + formatInt(M, 3) + formatFixed(sec, A, 6);
            const bool bothFixed = a > n && b > n;
            if (bothFixed) {
                ratio = QStringLiteral("    ----   ");
                msText = QStringLiteral(" ---- ");
                maText = QStringLiteral(" ---- ");
            }
            ++d.ReciprocalCount;
            d.ReciprocalFromName.push_back(d.PointName[p]);
            d.ReciprocalToName.push_back(d.PointName[q]);
            d.ReciprocalDistanceText.push_back(formatFixed(S, L, 8));
            d.ReciprocalMsText.push_back(msText);
            d.ReciprocalRatioText.push_back(ratio);
            d.ReciprocalAzimuthText.push_back(azimuthText);
            d.ReciprocalMaText.push_back(maText);
            // A side between two fixed points has no error from this network. It stays in the
            // table with dashes but is kept out of the extremes, where its zero would always be
            // the smallest azimuth error.
            if (bothFixed)
                continue;
            const QString na = rtfEscape(nameOf(d, a)), nb = rtfEscape(nameOf(d, b));
            // The slots hold the sides with 0 the largest and 1 the smallest azimuth error, 2 the
            // smallest and 3 the largest T. The summary lines below take them in a different
            // order.
            auto keep = [&](int which) {
                names[which][0] = na;
                names[which][1] = nb;
            };
            if (mA > largestMa) {
                largestMa = mA;
                keep(0);
            }
            if (mA < smallestMa) {
                smallestMa = mA;
                keep(1);
            }
            if (mS != 0) {
                if (T < smallestT) {
                    smallestT = T;
                    keep(2);
                }
                if (T > largestT) {
                    largestT = T;
                    keep(3);
                }
            }
        }
    }
    // The links were built for this table alone and are released once it is complete.
    s.PointLinks.clear();
    s.NeighbourTotal = 0;
    // The summary texts.
    auto pair = [&](int which) {
        return QStringLiteral("(") + names[which][0] + QStringLiteral(" - ") + names[which][1] + QStringLiteral(") = ");
    };
    d.AccuracySummaryText.assign(8, QString());
    // A unit-weight error in metres is printed with the decimals of lengths, one in seconds with
    // those of angles.
    d.AccuracySummaryText[1] =
        QStringLiteral("Mo = ") + formatFixed(m0, unit == QStringLiteral("(m)") ? L : A, 3) + unit;
    d.AccuracySummaryText[2] =
        QStringLiteral("(") + largestMpName + QStringLiteral(") = ") + formatFixed(largestMp, L, 4) + QStringLiteral("(m)");
    d.AccuracySummaryText[3] = QStringLiteral("(") + smallestMpName + QStringLiteral(") = ") +
                               formatFixed(smallestMp, L, 4) + QStringLiteral("(m)");
    // The smallest T is the weakest side, since it stands under the 1: 1/5000 is worse than
    // 1/50000.
    d.AccuracySummaryText[4] = pair(2) + QStringLiteral("1/") + formatFixed(smallestT, 0, 4);
    d.AccuracySummaryText[5] = pair(3) + QStringLiteral("1/") + formatFixed(largestT, 0, 4);
    d.AccuracySummaryText[6] = pair(0) + formatFixed(largestMa, A, 3) + kSecondsUnit;
    d.AccuracySummaryText[7] = pair(1) + formatFixed(smallestMa, A, 3) + kSecondsUnit;
}

void DesignPlaneNetwork(PlaneRun& run, PlaneMethod method)
{
    if (method == PlaneMethod::Free)
        DesignPlaneNetworkFree(run);
    else
        DesignPlaneNetworkConstrained(run);
}

// Designs the network with the base points held at their coordinates, so only the new points,
// numbered 1 to n, have unknowns. The solved corrections are not added to the coordinates here;
// what counts is the inverse and the errors drawn from it.
void DesignPlaneNetworkConstrained(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const PlaneEngineSettings& cfg = run.settings();
    const bool byCoordinates = cfg.designInput == DesignInput::ByCoordinates;

    // 1.-2.
    if (!beginDesign(run, 2))
        return;
    d.ProjectName = cfg.networkTitle.trimmed();
    s.HeldUnknowns.clear();
    // 3. Counts.
    if (byCoordinates) {
        refuseUnknownPoints(run);
        // Here FixedCount still counts all rows of the coordinate table, ticked or not, so
        // NewCount has to be taken before it is overwritten: 10 rows with 3 ticked give 7 new and
        // 3 fixed points.
        d.NewCount = d.FixedCount - d.TickedFixedCount;
        d.FigureNewCount = d.NewCount;
        d.FixedCount = d.TickedFixedCount;
    } else {
        d.FigureNewCount = d.NewCount;
        d.FixedCount = d.FixedRowCount;
    }
    // 4. No new point: offer the free design.
    if (d.FigureNewCount <= 0) {
        const QString err =
            QStringLiteral("Lỗi: Cảnh báo: DĐang chọn phương pháp thiết kế lưới phụ thuộc, tuy nhiên có số điểm mới "
                           "lập = 0, không thể thiết kế lưới được bằng phương pháp này");
        run.host.setErrorText(err);
        // On yes the method is changed both in the host and in the settings, and the free design
        // does the whole job, so this method must return afterwards. On no the run's data are
        // reset before it is stopped.
        if (run.askYes(kConstrainedDesignCaption,
                       err + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Có tiếp tục thiết kế lưới theo phương pháp tự do")))) {
            run.host.setMethodFree(PlaneTask::Design);
            run.host.settings.designMethod = PlaneMethod::Free;
            DesignPlaneNetworkFree(run);
        } else {
            run.host.setErrorText(QStringLiteral("Cảnh báo: Dừng tính toán thiết kế lưới"));
            ResetPlaneAdjustment(d, s);
            run.StopBS();
        }
        return;
    }
    // 5.
    if (d.FigureNewCount + d.FixedCount != d.PointCount)
        StopWithError(run, QStringLiteral("Lỗi: Tổng số dòng trong bảng tọa độ gốc và tọa độ cần tính không khớp với số "
                                          "điểm gốc nhập vào cộng với số điểm tính nhập vào tại các ô tương ứng"));
    if (d.FixedCount <= 0)
        StopWithError(run, QStringLiteral("Lỗi: Lưới không có điểm gốc nào (chưa đánh dấu điểm gốc trong bảng tọa độ), "
                                          "không thể thiết kế lưới theo phương pháp phụ thuộc"));
    // 6.-7. Planned observations and weights.
    const double a = d.DistanceErrorA, b = d.DistanceErrorB;
    QString unit = kSecondsUnit;
    double mu = d.AngleError;
    if (byCoordinates)
        PlannedObservationsFromCoordinates(run);
    // The check follows the planning, so that it meets observations that already have values and
    // point numbers.
    CheckAdjustmentInput(run);
    if (!byCoordinates) {
        if (d.AngleCount == 0 && d.AzimuthCount == 0) {
            // Without angles and azimuths no observation is in seconds, so a length in metres
            // takes the place of the angle error as unit weight: a = 1 and b = 1 give 0.02 m. The
            // unit text changes with it, and the summary picks its decimals by that text.
            mu = a / 100.0 + b * 1000.0 / 100000.0;
            unit = QStringLiteral("(m)");
        }
        EnsureGridDistances(d);
    }
    d.UnitWeightError = mu;
    // The angle error itself is the unit-weight error whenever there are angles, which makes their
    // weight exactly 1.
    d.AngleWeight.assign(d.AngleCount + 1, 1.0);
    d.AngleReduction.assign(d.AngleCount + 1, 0.0);
    d.DistanceWeight.assign(d.DistanceCount + 1, 0.0);
    for (int k = 1; k <= d.DistanceCount; ++k) {
        // S is read before the swap, so the weight comes from the distance as entered, while the
        // equations afterwards find the grid distance in DistanceValue. The entered one is kept in
        // DistanceGridValue.
        const double S = d.DistanceValue[k];
        if (!byCoordinates)
            std::swap(d.DistanceValue[k], d.DistanceGridValue[k]);
        const double ms = DistanceStandardError(a, b, S, DistanceErrorFormula::Linear);
        // With mu = 5 seconds and ms = 0.01 m the weight is 250000, which brings metres and
        // seconds to one scale. An error of 0 gives weight 0 instead of a division by zero.
        d.DistanceWeight[k] = ms > 0 ? (mu / ms) * (mu / ms) : 0.0;
    }
    d.AzimuthWeight.assign(d.AzimuthCount + 1, d.AzimuthError > 0 ? (mu / d.AzimuthError) * (mu / d.AzimuthError) : 0.0);
    d.AzimuthWeight[0] = 0;
    if (byCoordinates && cfg.saveMatrices)
        WriteDistanceWeightList(matrixFile(run, QStringLiteral(".PC")), d);
    // 8.-10. One accumulation.
    const int n = d.FigureNewCount;
    const int u = 2 * n;
    // The packed triangle has u + 1 columns, the last for the free terms: three new points give u
    // = 6 and 28 elements. The cast comes before the product, so that a large network does not
    // overflow int.
    s.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
    s.FirstFillCount = 0;
    s.FirstFillPositions.clear();
    s.IterationNo = 0;
    run.StopTest(QStringLiteral("Cảnh báo: Dừng tính toán độ chính xác"), false);
    // Saving the matrices forces the dense system whatever solver is set, because the dump reads
    // the whole packed matrix.
    std::unique_ptr<NormalSystem> system =
        cfg.saveMatrices ? MakeDenseNormalSystem() : MakeNormalSystem(cfg.solver, u);
    accumulateDesign(run, *system, u, [&](int k) { DesignAngleEquation(run, k, nullptr); });
    // 11.-15.
    if (cfg.saveMatrices)
        DumpNormalMatrix(matrixFile(run, QStringLiteral(".R")), u, s);
    // The .R file shows the normals as accumulated, so it is written before this step works on
    // them.
    system->solve(run);
    // Nothing has been measured, so there are no real residuals to estimate an error from; the
    // a-priori value serves as the result and scales all errors below.
    s.UnitWeightErrorResult = mu;
    run.host.showStatus(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    std::vector<double> fullQ;
    if (cfg.saveMatrices)
        fullQ = FullWeightCoefficients(*system);
    if (!system->isSparse())
        KeepZeroFillPositions(s);
    system->invert(run);
    if (cfg.saveMatrices)
        dumpWeightCoefficients(run, *system, fullQ);
    // 16.-17.
    EvaluateDesignAccuracy(run, *system, n, unit);
    // 18.
    setReportDate(run);
    // The report date and all accuracy texts must be in run.data by now, because the host is given
    // only the run.
    run.host.writeDesignReport(run);
    s.RunEndTime = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    run.host.writeNetworkDrawingData(run, cfg.fileName);
    d.PointH.assign(d.PointCount + 1, 0.0);
}

// Designs the network with base points as unknowns too. The observations alone do not fix its
// position, so datum rows on the base points supply what is lacking. It is also reached from the
// constrained design when that has no new points, hence the method is set again here.
void DesignPlaneNetworkFree(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    run.host.settings.designMethod = PlaneMethod::Free;
    const PlaneEngineSettings& cfg = run.settings();
    const bool byCoordinates = cfg.designInput == DesignInput::ByCoordinates;

    // 1.-2.
    if (!beginDesign(run, 3))
        return;
    s.HeldUnknowns.clear();
    d.OrientationAzimuthOnly = 0;
    d.OrientationAzimuthText.clear();
    d.ObservationCount = d.AngleCount + d.DistanceCount + d.AzimuthCount;
    // The number of base points is remembered from before MakeEveryPointUnknown regroups the
    // points; the test for a single base point near the end needs it.
    const int F0 = d.FixedRowCount;
    if (byCoordinates)
        refuseUnknownPoints(run);
    d.PointCount = d.NewCount + d.FixedRowCount;
    d.FixedCount = d.FixedRowCount;
    d.ProjectName = cfg.networkTitle.trimmed();
    // 3. Planned observations.
    if (byCoordinates)
        PlannedObservationsFromCoordinates(run);
    d.UnitWeightError = d.AngleError;
    // 4.-5. Every point unknown; one base point and one azimuth located by
    // direction hold the azimuth's far end.
    const bool farEndHeld = MakeEveryPointUnknown(run);
    // 6. Weights (the typed distances are kept).
    const double mu = d.AngleError;
    d.AngleWeight.assign(d.AngleCount + 1, 1.0);
    d.AngleReduction.assign(d.AngleCount + 1, 0.0);
    d.DistanceWeight.assign(d.DistanceCount + 1, 0.0);
    for (int k = 1; k <= d.DistanceCount; ++k) {
        // The distance error follows the formula chosen in the settings here, whereas the
        // constrained design always takes the linear one.
        const double ms = DistanceStandardError(d.DistanceErrorA, d.DistanceErrorB, d.DistanceValue[k], cfg.distanceFormula);
        d.DistanceWeight[k] = ms > 0 ? (mu / ms) * (mu / ms) : 0.0;
    }
    if (d.DistanceCount > 0 && cfg.saveMatrices)
        WriteDistanceWeightList(matrixFile(run, QStringLiteral(".PC")), d);
    d.AzimuthWeight.assign(d.AzimuthCount + 1, d.AzimuthError > 0 ? (mu / d.AzimuthError) * (mu / d.AzimuthError) : 0.0);
    d.AzimuthWeight[0] = 0;
    d.AzimuthReduction.assign(d.AzimuthCount + 1, 0.0);
    // 7.-8.
    const int P = d.NewCount;
    // NewCount is read only after MakeEveryPointUnknown, so that the base points get their two
    // unknowns each as well.
    const int u = 2 * P;
    s.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
    s.FirstFillCount = 0;
    s.FirstFillPositions.clear();
    s.IterationNo = 0;
    run.StopTest(QStringLiteral("Cảnh báo: Dừng tính toán ước tính đánh giá độ chính xác"), false);
    // 9.-12. Centred on the base points; the observations, then the datum.
    const DatumCentre centre = CentreOnBasePoints(d, s);
    // The equations are formed with the coordinates already centred, and the datum rows use the
    // same centre, so the two must not be separated by Uncentre.
    FreeNormalSystem system(cfg.saveMatrices ? MakeDenseNormalSystem() : MakeNormalSystem(cfg.solver, u));
    accumulateDesign(run, system, u, [&](int k) { AngleEquation(run, k, nullptr); });
    SetDatumTypes(s, d.DistanceCount);
    // Location by position needs at least two base points; with a single one the direction datum
    // is used even if the settings ask for position.
    std::vector<DatumRow> datum = cfg.location == LocationMode::ByPosition && d.FixedCount > 1
                                      ? PositionDatum(d, s, d.PointCount, centre.R, centre.k)
                                      : DirectionDatum(d, s, d.PointCount, centre.R);
    // 13. The matrix as formed: the normals and the datum rows of weight w.
    if (cfg.saveMatrices)
        DumpNormalMatrix(matrixFile(run, QStringLiteral(".R")), u, [&](int r, int c) {
            // The datum is not yet part of the stored normals, so its share, weight times the
            // product of both coefficients, is added for the file only. The free-term column is
            // left alone, as the datum rows add nothing to it.
            double v = s.NormalMatrix[PackedPosition(c, r)];
            if (c <= u)
                for (const DatumRow& row : datum)
                    v += kDatumWeight * row[r - 1] * row[c - 1];
            return v;
        });
    // The rows are moved away here, so the dump above, which still reads them, has to come first.
    system.setDatum(run, std::move(datum));
    // 14. One correction.
    system.solve(run);
    // The coordinates are still centred while the corrections are added; Uncentre brings them back
    // to their own origin later, before sides and azimuths are evaluated.
    for (int i = 1; i <= P; ++i) {
        d.PointX[i] += system.correction(2 * i - 1);
        d.PointY[i] += system.correction(2 * i);
    }
    // 15.-16.
    s.UnitWeightErrorResult = d.AngleError;
    run.host.showStatus(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    std::vector<double> fullQ;
    if (cfg.saveMatrices)
        fullQ = FullWeightCoefficients(system);
    if (!system.isSparse())
        KeepZeroFillPositions(s);
    system.invert(run);
    if (cfg.saveMatrices)
        dumpWeightCoefficients(run, system, fullQ);
    // 17.-19.
    Uncentre(d, centre);
    // The far end of the azimuth was held only to make the solution possible, so it is released
    // once the inversion is done and before the results are drawn up.
    if (farEndHeld)
        ReleaseAzimuthFarEnd(run);
    // With one base point and one azimuth the orientation rests on that azimuth alone, which the
    // flag and text pass on. F0 makes sure that there was a single base point from the start.
    if (d.AzimuthCount == 1 && d.FixedCount == 1 && F0 == 1) {
        d.OrientationAzimuthOnly = 1;
        d.OrientationAzimuthText = OrientationAzimuthTextOf(d);
    }
    // 20.-22.
    EvaluateDesignAccuracy(run, system, d.NewCount, kSecondsUnit);
    setReportDate(run);
    run.host.writeDesignReport(run);
    s.RunEndTime = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    run.host.writeNetworkDrawingData(run, cfg.fileName);
    // A plane design yields no heights, so the list is sized to the points and filled with zeros.
    d.PointH.assign(d.PointCount + 1, 0.0);
}

} // namespace plane_engine
