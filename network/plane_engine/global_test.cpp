/*
 * Judges a finished adjustment in two ways: the error of unit weight against a chi-square limit,
 * and each observation's residual against its own standard deviation. TestAdjustedNetwork forms
 * the observation equations again on the adjusted coordinates, combines each row with the Q of the
 * solved system, and leaves limits, verdict and flagged observations in AdjustmentTest. The
 * chi-square limit comes from bisecting the incomplete gamma function. FlaggedObservationName
 * turns one flagged entry into readable text.
 */
#include "network/plane_engine/global_test.h"

#include "network/plane_engine/equations.h"
#include "network/plane_engine/row_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plane_engine {

double RegularizedGammaP(double a, double x)
{
    if (x <= 0.0)
        return 0.0;
    // Logarithms keep large degrees of freedom in range: for 400 degrees a = 200, and its gamma
    // value, 199!, would overflow a double.
    const double logPrefix = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1.0) {
        // Series: gamma(a, x) = e^-x x^a sum x^n / (a (a+1) ... (a+n)).
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < 100000; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * 1e-16)
                break;
        }
        return std::min(1.0, sum * std::exp(logPrefix));
    }
    // Continued fraction of the upper function (modified Lentz).
    const double tiny = 1e-300;
    double b = x + 1.0 - a, c = 1.0 / tiny, dd = 1.0 / b, h = dd;
    for (int n = 1; n < 100000; ++n) {
        const double an = -n * (n - a);
        b += 2.0;
        dd = an * dd + b;
        if (std::fabs(dd) < tiny)
            dd = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        dd = 1.0 / dd;
        const double delta = dd * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16)
            break;
    }
    return std::max(0.0, 1.0 - std::exp(logPrefix) * h);
}

double ChiSquareQuantile(double probability, int degrees)
{
    const double k = degrees;
    const double a = k / 2.0;
    // Bracket around the Wilson-Hilferty approximation, then bisect.
    double lo = 0.0, hi = std::max(10.0, 2.0 * k + 40.0 * std::sqrt(k));
    // The probability must not exceed 1, the function's largest value, or hi would double without
    // end; degrees must be positive. For 0.95 and 10 degrees hi starts at about 146.5 and the
    // result is 18.31.
    while (RegularizedGammaP(a, hi / 2.0) < probability)
        hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (RegularizedGammaP(a, mid / 2.0) < probability)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

namespace {

// a Q a^T of the current equation row (k row points).
double rowQuadraticForm(const PlaneRun& run, const NormalSystem& q, int k)
{
    const SharedAdjustmentData& d = run.data;
    const PlaneAdjustmentState& s = run.state;
    int column[6];
    double coefficient[6];
    int n = 0;
    for (int t = 1; t <= k; ++t) {
        const int p = s.RowPoints[t];
        if (p < 1 || p > d.NewCount)
            continue; // a fixed point has no unknowns
        column[n] = 2 * p - 1;
        coefficient[n++] = s.EquationRow[2 * t - 1];
        column[n] = 2 * p;
        coefficient[n++] = s.EquationRow[2 * t];
    }
    // Where Q is symmetric to the bit each element is looked up once; the
    // sum is taken in the order of the whole square either way.
    double element[6][6];
    const bool symmetric = q.symmetricQ();
    for (int i = 0; i < n; ++i)
        for (int j = symmetric ? i : 0; j < n; ++j) {
            element[i][j] = q.Q(column[i], column[j]);
            if (symmetric)
                element[j][i] = element[i][j];
        }
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sum += coefficient[i] * coefficient[j] * element[i][j];
    return sum;
}

} // namespace

void TestAdjustedNetwork(PlaneRun& run, const NormalSystem& q, int redundancy)
{
    SharedAdjustmentData& d = run.data;
    AdjustmentTestResult t;
    // Without redundancy there is no chi-square distribution to compare with, and without an
    // a-priori error no scale. The result is stored all the same, so an earlier verdict does not
    // linger.
    t.evaluated = redundancy > 0 && d.UnitWeightError > 0;
    t.redundancy = redundancy;
    t.apriori = d.UnitWeightError;
    t.m0 = run.state.UnitWeightErrorResult;
    t.residualLimit = kStandardisedResidualLimit;
    if (!t.evaluated) {
        d.AdjustmentTest = t;
        return;
    }
    // At a probability of 0.95 and redundancy 10 the quantile is 18.31, so an a-priori error of 2
    // gives the limit 2 * sqrt(1.831) = 2.71. The test is one-sided: a very small m0 passes.
    t.m0Limit = t.apriori * std::sqrt(ChiSquareQuantile(kGlobalTestProbability, redundancy) / redundancy);
    t.passed = t.m0 <= t.m0Limit;

    const double mu = t.apriori;
    const auto test = [&](const PlaneRun& local, std::vector<FlaggedObservation>& flagged, FlaggedObservation::Kind kind,
                          int index, int rowPoints, double weight, double v) {
        if (!(weight > 0.0))
            return;
        // The residual's cofactor is the observation's own less that of its adjusted value. With
        // weight 0.25 and a quadratic form of 3, qvv = 4 - 3 = 1 and the redundancy share is 0.25
        // * 1 = 0.25.
        const double qvv = 1.0 / weight - rowQuadraticForm(local, q, rowPoints);
        // An observation that hardly anything else checks has a residual near zero whatever its
        // error, and rounding can push qvv to zero or below. The negated test also skips NaN
        // before the square root.
        if (!(weight * qvv >= kLeastTestedRedundancy))
            return;
        const double w = v / (mu * std::sqrt(qvv));
        if (std::fabs(w) > t.residualLimit || !std::isfinite(w))
            flagged.push_back({kind, index, v, w});
    };
    // Each block flags its own observations; the blocks in order give the
    // list of one pass.
    ReserveReductionSlots(run);
    const auto testEach = [&](int count, const auto& testOne) {
        std::vector<std::vector<FlaggedObservation>> byBlock(size_t(RowBlockCount(count)));
        ForEachRowBlock(run, count, nullptr, [&](PlaneRun& local, int block, int first, int last) {
            for (int k = first + 1; k <= last; ++k)
                testOne(local, byBlock[size_t(block)], k);
        });
        for (const auto& flagged : byBlock)
            t.flagged.insert(t.flagged.end(), flagged.begin(), flagged.end());
    };
    testEach(d.AngleCount, [&](PlaneRun& local, std::vector<FlaggedObservation>& flagged, int k) {
        double l = 0;
        // The equation must be formed first: it fills the row of local.state that test reads, and
        // its absolute term on the adjusted coordinates serves as the residual.
        AngleEquation(local, k, &l);
        test(local, flagged, FlaggedObservation::Angle, k, 3, d.AngleWeight[k], l);
    });
    testEach(d.DistanceCount, [&](PlaneRun& local, std::vector<FlaggedObservation>& flagged, int k) {
        DistanceEquation(local, k);
        test(local, flagged, FlaggedObservation::Distance, k, 2, d.DistanceWeight[k], local.state.EquationRow[5]);
    });
    testEach(d.AzimuthCount, [&](PlaneRun& local, std::vector<FlaggedObservation>& flagged, int k) {
        double l = 0;
        AzimuthEquation(local, k, &l);
        test(local, flagged, FlaggedObservation::Azimuth, k, 2, d.AzimuthWeight[k], l);
    });
    // Largest first; equal values keep the order angles, distances, azimuths, each by index.
    std::stable_sort(t.flagged.begin(), t.flagged.end(), [](const FlaggedObservation& a, const FlaggedObservation& b) {
        return std::fabs(a.standardised) > std::fabs(b.standardised);
    });
    d.AdjustmentTest = std::move(t);
}

QString FlaggedObservationName(const SharedAdjustmentData& d, const FlaggedObservation& f)
{
    // A point number outside the name list gives an empty name, but f.index itself must be valid.
    const auto name = [&](int p) { return p >= 0 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString(); };
    const int k = f.index;
    switch (f.kind) {
    case FlaggedObservation::Angle:
        return QStringLiteral("góc ") + name(d.AngleLeft[k]) + QStringLiteral("-") + name(d.AngleMiddle[k])
               + QStringLiteral("-") + name(d.AngleRight[k]);
    case FlaggedObservation::Distance:
        return QStringLiteral("cạnh ") + name(d.DistanceFrom[k]) + QStringLiteral("-") + name(d.DistanceTo[k]);
    case FlaggedObservation::Azimuth:
        return QStringLiteral("phương vị ") + name(d.AzimuthFrom[k]) + QStringLiteral("-") + name(d.AzimuthTo[k]);
    }
    return QString();
}

} // namespace plane_engine
