#pragma once
// The test of an adjusted network before its results are written.
//
// Global test of the model: with mu the a-priori unit-weight error (the
// weights are p = (mu / m)^2) and r the redundancy, [pvv] / mu^2 follows a
// chi-square law with r degrees of freedom when the a-priori errors hold and
// no observation is grossly wrong. The test fails when m0 = sqrt([pvv] / r)
// exceeds mu * sqrt(chi2(95 %, r) / r), one-sided: a network that fits better
// than its a-priori errors promised is no wrong network.
//
// Standardised residuals (data snooping with the a-priori mu): for each
// observation v = l at the adjusted coordinates, qvv = 1/p - a Q a^T and
// w = v / (mu * sqrt(qvv)); |w| > 3.29 (the two-sided 0.1 % limit of the
// normal law) flags the observation. An observation with a redundancy
// number p * qvv below 0.001 is not controlled by the others and not tested.

#include "network/plane_engine/normal_solver.h"

namespace plane_engine {

inline constexpr double kGlobalTestProbability = 0.95;
inline constexpr double kStandardisedResidualLimit = 3.29;
inline constexpr double kLeastTestedRedundancy = 0.001;

// Regularised lower incomplete gamma function P(a, x) = gamma(a, x) / Gamma(a),
// a > 0, x >= 0; series below a + 1, continued fraction above; about 1e-14.
double RegularizedGammaP(double a, double x);
// The quantile x of the chi-square law with `degrees` (>= 1) degrees of
// freedom: P(X <= x) = probability (0 < probability < 1); by bisection on
// RegularizedGammaP, to a relative 1e-12.
double ChiSquareQuantile(double probability, int degrees);

// Fills data.AdjustmentTest after the inversion: m0 (UnitWeightErrorResult)
// against its a-priori value data.UnitWeightError with `redundancy`, and the
// standardised residual of every observation at the adjusted coordinates
// (Q from `q`); residuals of angles and azimuths in seconds, of distances
// in metres.
void TestAdjustedNetwork(PlaneRun& run, const NormalSystem& q, int redundancy);

// "cạnh A-B", "góc L-M-R", "phương vị A-B": the observation as the user named it.
QString FlaggedObservationName(const SharedAdjustmentData& data, const FlaggedObservation& f);

} // namespace plane_engine
