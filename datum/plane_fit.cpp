/*
 * Fits a plane transformation, Helmert or a polynomial of degree 1 to 5, to common points by least
 * squares and applies it to other points. Points collect in a TPlaneFit through addPoint; solving
 * centres them, turns each into two observation rows, sums the rows into normal equations and
 * stores the unknowns in the same TPlaneFit, where applyFit reads them. Giainghiem stops there,
 * while Danhgiadochinhxac goes on to residuals and standard errors. Solving must come before
 * applying, and with the same model, because the models keep their coefficients in different
 * fields or orders. Points, unknowns and coefficients are counted from 1.
 */
#include "datum/plane_fit.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

namespace {

constexpr long double kPiL = 3.1415926535897932385L;
// A pivot this small against its own diagonal element is roundoff: the
// unknown is not determined by the points. The ratio is independent of the
// units and the scaling of the coordinates.
constexpr long double kPivotTolerance = 1e-12L;

} // namespace

// Counts the unknowns of both axes together. Helmert shares its four between X and Y; the other
// models have separate halves, for example 6 + 6 for Affine2.
int unknownCount(FitModel model)
{
    switch (model) {
    case FitModel::Helmert: return 4;
    case FitModel::Affine1: return 6;
    case FitModel::Affine2: return 12;
    case FitModel::Affine3: return 20;
    case FitModel::Affine4: return 30;
    case FitModel::Affine5: return 42;
    }
    return 0;
}

// Each common point gives two equations, one per axis, so half the unknowns is the exact minimum:
// 2 points for Helmert, 3 for Affine1, 21 for Affine5.
int fewestPoints(FitModel model) { return unknownCount(model) / 2; }

// Terms per axis of a full polynomial in two variables: degree 3 gives 4 * 5 / 2 = 10.
int termCount(int degree) { return (degree + 1) * (degree + 2) / 2; }

// Writes exactly `count` values to t[0] onwards, for counts up to 21. Both the fitting rows and
// polynomialApply take their terms from here, so a change of order stays consistent between them,
// but it would break ToadoAffine2, which spells out the first six terms itself.
void polynomialTerms(long double dX, long double dY, int count, long double* t)
{
    // Degree by degree: pure powers first (dX^p, dY^p), then the mixed terms
    // from the highest power of dX down, as the stored coefficients expect.
    int k = 0;
    auto put = [&](long double v) {
        if (k < count)
            t[k++] = v;
    };
    put(1.0L);
    for (int p = 1; p <= 5 && k < count; ++p) {
        put(std::pow(dX, p));
        put(std::pow(dY, p));
        // For p = 4 this gives dX^3·dY, dX·dY^3 and then dX^2·dY^2 once; the i != j test keeps the
        // middle term from being entered twice, which would make the equations singular.
        if (p >= 2) {
            // dX^(p-1)·dY, dX·dY^(p-1), then dX^(p-2)·dY^2, dX^2·dY^(p-2), ...
            for (int i = p - 1, j = 1; i >= j; --i, ++j) {
                put(std::pow(dX, i) * std::pow(dY, j));
                if (i != j)
                    put(std::pow(dX, j) * std::pow(dY, i));
            }
        }
    }
}

// ---------------------------------------------------------------------------

TNormalEquations::TNormalEquations(int unknowns) : u_(unknowns)
{
    // The constant column counts as one more unknown, so the matrix has order u + 1. Just its
    // upper triangle is stored, with slot 0 spare: for Helmert 5 * 6 / 2 + 1 = 16 elements.
    const int m = unknowns + 1;
    NormalMatrix.assign(size_t(m * (m + 1) / 2 + 1), 0.0L);
    newRow();
}

// Slots 1..u hold the coefficients and slot u + 1 the constant term; slot 0 is unused. Zeroing
// matters because the row builder for the affine models fills just the half that belongs to its
// axis.
void TNormalEquations::newRow() { ObservationRow.assign(size_t(u_ + 2), 0.0L); }

// Adds the product of the current row with itself to the sums, with weight 1. The row is left as
// it was, so newRow has to come before the next observation.
void TNormalEquations::NhanMatran()
{
    const int m = u_ + 1;
    const long double* a = ObservationRow.data();
    for (int r = 1; r <= m; ++r) {
        if (a[r] == 0.0L)
            continue;
        for (int t = r; t <= m; ++t)
            if (a[t] != 0.0L)
                NormalMatrix[size_t(index(r, t))] += a[r] * a[t];
    }
}

// Gaussian elimination in place, without exchanging rows. Example with one unknown and the rows
// (1, -4) and (1, -6): the sums are 2, -10 and 52, the reduction leaves 52 - 5 * 10 = 2 as the
// last element, which is the squared residual sum, and the unknown becomes 10 / 2 = 5. On false
// the matrix is left half reduced and must not be used further.
bool TNormalEquations::GiaihePTC()
{
    const int u = u_, m = u + 1;
    long double* N = NormalMatrix.data();
    // The diagonal is copied before the reduction changes it, since the pivot test compares each
    // pivot with its original size.
    std::vector<long double> diagonal(size_t(m + 1));
    for (int r = 1; r <= u; ++r)
        diagonal[size_t(r)] = N[index(r, r)];

    // Forward reduction: row c1 by every earlier row in ascending order.
    for (int c1 = 2; c1 <= m; ++c1) {
        for (int r = 1; r < c1; ++r) {
            const long double pivot = N[index(r, r)];
            // Row r is fully reduced when it is first needed as a pivot, at c1 = r + 1, so one
            // test per row is enough. With an original diagonal of 1e8 a pivot must exceed 1e-4.
            // The negated comparison also turns away NaN.
            if (r == c1 - 1 && !(std::fabs(pivot) > kPivotTolerance * diagonal[size_t(r)] && pivot != 0.0L))
                return false;
            const long double nrc = N[index(r, c1)];
            if (nrc == 0.0L)
                continue;
            const long double f = nrc / pivot;
            for (int c2 = c1; c2 <= m; ++c2) {
                const long double nr = N[index(r, c2)];
                if (nr != 0.0L)
                    N[index(c1, c2)] -= f * nr;
            }
        }
    }
    // Back substitution; the unknowns take the place of the constant column.
    N[index(u, m)] = -N[index(u, m)] / N[index(u, u)];
    // Runs from the last unknown upwards because row r needs every x_t with t > r, already stored
    // in column m.
    for (int r = u - 1; r >= 1; --r) {
        long double s = 0.0L;
        const long double prr = N[index(r, r)];
        for (int t = r + 1; t <= u; ++t) {
            const long double xt = N[index(t, m)];
            const long double nrt = N[index(r, t)];
            if (xt != 0.0L && nrt != 0.0L)
                s -= xt * nrt / prr;
        }
        N[index(r, m)] = s - N[index(r, m)] / prr;
    }
    solved_ = true;
    return true;
}

// Replaces the reduced triangle by the inverse of the normal matrix, which the error estimates
// need. It expects the output of a successful GiaihePTC and may run once per solution, as a second
// run would take the inverse for a reduced matrix. The unknowns in column u + 1 stay untouched.
void TNormalEquations::Nghichdaomatran()
{
    if (!solved_)
        return;
    const int u = u_;
    long double* R = NormalMatrix.data();
    // The inverse is symmetric but only its upper triangle is stored, so an element below the
    // diagonal is read from its mirror place.
    auto Q = [&](int r, int t) -> long double& { return R[r <= t ? index(r, t) : index(t, r)]; };
    R[index(u, u)] = 1.0L / R[index(u, u)];
    std::vector<long double> W(size_t(u + 1));
    // Row i of the inverse depends on the rows below it, which are finished by then. Its reduced
    // elements are saved in W first, because the loop over j overwrites them.
    for (int i = u - 1; i >= 1; --i) {
        for (int t = i + 1; t <= u; ++t)
            W[size_t(t)] = R[index(i, t)];
        const long double rii = R[index(i, i)];
        // j has to run downwards and end on the diagonal: for j == i, Q(t, i) reads the elements
        // of row i that were inverted just before.
        for (int j = u; j >= i; --j) {
            long double s = 0.0L;
            for (int t = i + 1; t <= u; ++t) {
                const long double q = Q(t, j);
                if (W[size_t(t)] != 0.0L && q != 0.0L)
                    s -= q * W[size_t(t)] / rii;
            }
            R[index(i, j)] = (j == i) ? 1.0L / rii + s : s;
        }
    }
}

// ---------------------------------------------------------------------------

void TPlaneFit::SetlengthsXY(int i)
{
    const size_t n = size_t(std::max(i, 0));
    FitSourceX.resize(n);
    FitSourceY.resize(n);
    FitTargetX.resize(n);
    FitTargetY.resize(n);
    FitPointNames.resize(n);
}

// The count goes up first and the arrays hold one element more than there are points, so the first
// point added to an empty fit lands in slot 1 and slot 0 stays unused.
void TPlaneFit::addPoint(double sx, double sy, double tx, double ty, const QString& name)
{
    ++FitPointCount;
    SetlengthsXY(FitPointCount + 1);
    FitSourceX[size_t(FitPointCount)] = sx;
    FitSourceY[size_t(FitPointCount)] = sy;
    FitTargetX[size_t(FitPointCount)] = tx;
    FitTargetY[size_t(FitPointCount)] = ty;
    FitPointNames[size_t(FitPointCount)] = name;
}

// Proposes the highest polynomial the points can carry, or Helmert for two points, when the wanted
// model needs more. With 7 points and Affine4 the answer is Affine2, since 6 <= 7 < 10. No value
// means that no switch applies; that is also the answer for fewer than two points, which the
// caller must rule out itself.
std::optional<ModelSwitch> modelSwitchFor(int n, FitModel model)
{
    // The enum values serve as degrees, with Helmert below 1, and as indexes into the message
    // tables, whose leading empty strings pad the degrees that cannot reach that branch.
    const int degree = int(model);
    auto msg = [](const char* text) { return QString::fromUtf8(text); };
    if (n == 2 && degree >= 1) {
        static const char* texts[] = {
            "",
            "Không đủ điểm trùng theo phương pháp Affine bậc 1, chuyển sang phương pháp Helmert",
            "Không đủ điểm trùng theo phương pháp Affine bậc 2 (kể cả bậc 1), chuyển sang phương pháp Helmert",
            "Không đủ điểm trùng theo phương pháp Affine bậc 3 (kể cả bậc 1 và bậc 2), chuyển sang phương pháp Helmert",
            "Không đủ điểm trùng theo phương pháp Affine bậc 4 (kể cả bậc 1, bậc 2, bậc 3), chuyển sang phương pháp Helmert",
            "Không đủ điểm trùng theo phương pháp Affine bậc 5 (kể cả bậc 1, bậc 2, bậc 3, bậc 4), chuyển sang phương pháp Helmert",
        };
        return ModelSwitch{FitModel::Helmert, msg(texts[degree])};
    }
    if (n >= 3 && n <= 5 && degree >= 2) {
        static const char* texts[] = {
            "", "",
            "Không đủ điểm trùng theo phương pháp Affine bậc 2, chuyển sang phương pháp Affine bậc 1",
            "Không đủ điểm trùng theo phương pháp Affine bậc 3 (kể cả bậc 2), chuyển sang phương pháp Affine bậc 1",
            "Không đủ điểm trùng theo phương pháp Affine bậc 4 (kể cả bậc 2, bậc 3), chuyển sang phương pháp Affine bậc 1",
            "Không đủ điểm trùng theo phương pháp Affine bậc 5 (kể cả bậc 2, bậc 3, bậc 4), chuyển sang phương pháp Affine bậc 1",
        };
        return ModelSwitch{FitModel::Affine1, msg(texts[degree])};
    }
    if (n >= 6 && n <= 9 && degree >= 3) {
        static const char* texts[] = {
            "", "", "",
            "Không đủ điểm trùng theo phương pháp Affine bậc 3, chuyển sang phương pháp Affine bậc 2",
            "Không đủ điểm trùng theo phương pháp Affine bậc 4 (kể cả bậc 3), chuyển sang phương pháp Affine bậc 2",
            "Không đủ điểm trùng theo phương pháp Affine bậc 5 (kể cả bậc 3, bậc 4), chuyển sang phương pháp Affine bậc 2",
        };
        return ModelSwitch{FitModel::Affine2, msg(texts[degree])};
    }
    if (n >= 10 && n <= 14 && degree >= 4) {
        static const char* texts[] = {
            "", "", "", "",
            "Không đủ điểm trùng theo phương pháp Affine bậc 4, chuyển sang phương pháp Affine bậc 3",
            "Không đủ điểm trùng theo phương pháp Affine bậc 5 (kể cả bậc 4), chuyển sang phương pháp Affine bậc 3",
        };
        return ModelSwitch{FitModel::Affine3, msg(texts[degree])};
    }
    if (n >= 15 && n <= 20 && degree == 5)
        return ModelSwitch{FitModel::Affine4,
                           msg("Không đủ điểm trùng theo phương pháp Affine bậc 5, chuyển sang phương pháp Affine bậc 4")};
    return std::nullopt;
}

// Writes one equation in the form coefficients times unknowns minus target, so that multiplying it
// by the solution gives computed minus given. The order of the terms must match the Toado function
// of the model. `targetOffset` is subtracted from the target here and has to be added back to the
// constant unknown.
void buildObservationRow(const TPlaneFit& fit, FitModel model, bool yRow, int i, double Xtb, double Ytb,
                         TNormalEquations& eq, double targetOffset)
{
    eq.newRow();
    long double* a = eq.ObservationRow.data();
    const long double dX = (long double)fit.FitSourceX[size_t(i)] - Xtb;
    const long double dY = (long double)fit.FitSourceY[size_t(i)] - Ytb;
    const int u = unknownCount(model);
    switch (model) {
    case FitModel::Helmert:
        // Both rows use the same four unknowns: X = Xo + C·dX - D·dY and Y = Yo + C·dY + D·dX, the
        // form ToadoHelmert evaluates.
        if (!yRow) {
            a[1] = 1; a[2] = 0; a[3] = dX; a[4] = -dY;
        } else {
            a[1] = 0; a[2] = 1; a[3] = dY; a[4] = dX;
        }
        break;
    case FitModel::Affine1: {
        // Unlike the higher degrees, this model puts dY first and the constant last, so its
        // constants are unknowns 3 and 6.
        const int o = yRow ? 3 : 0;
        a[o + 1] = dY; a[o + 2] = dX; a[o + 3] = 1;
        break;
    }
    default: {
        const int k = u / 2;
        polynomialTerms(dX, dY, k, a + 1 + (yRow ? k : 0));
        break;
    }
    }
    a[u + 1] = -((long double)(yRow ? fit.FitTargetY[size_t(i)] : fit.FitTargetX[size_t(i)]) - targetOffset);
}

namespace {

// Shared core of both public solvers. It fills the parameters of `fit` and returns the solved
// equations, so that the caller can go on to invert them. `vvOut`, when given, receives the sum of
// squared residuals of the free solution, before keepScale alters it.
TNormalEquations solve(TPlaneFit& fit, const FitOptions& options, long double* vvOut = nullptr)
{
    const int n = fit.FitPointCount;
    if (n < 2)
        platform::fail(kTooFewCommonPoints);
    // The model is not changed here: the exception carries the proposed model and its message, and
    // the caller decides whether to try again.
    if (const auto sw = modelSwitchFor(n, options.model))
        throw ModelSwitchFailure(sw->model, sw->message);

    // Sums are kept in long double, and the centroid is then rounded to double. The rows use that
    // same rounded value, as applyFit does later, so the rounding does not shift the result.
    long double sx = 0, sy = 0, tx = 0, ty = 0;
    for (int i = 1; i <= n; ++i) {
        sx += fit.FitSourceX[size_t(i)];
        sy += fit.FitSourceY[size_t(i)];
        tx += fit.FitTargetX[size_t(i)];
        ty += fit.FitTargetY[size_t(i)];
    }
    fit.Xtb = double(sx / n);
    fit.Ytb = double(sy / n);
    // Targets are taken about their centroid too: with national coordinates of
    // millions of metres the constant column would otherwise swamp residuals
    // of millimetres. Every model has a constant term that takes the offset back.
    const double txm = double(tx / n), tym = double(ty / n);

    const int u = unknownCount(options.model);
    TNormalEquations eq(u);
    for (int i = 1; i <= n; ++i) {
        buildObservationRow(fit, options.model, false, i, fit.Xtb, fit.Ytb, eq, txm);
        eq.NhanMatran();
        buildObservationRow(fit, options.model, true, i, fit.Xtb, fit.Ytb, eq, tym);
        eq.NhanMatran();
    }
    if (!eq.GiaihePTC())
        platform::fail(kSingularFit);
    // Position of each axis's constant term, where the target centroid must be added back. For
    // Affine2 these are unknowns 1 and 7.
    int constantX = 1, constantY = u / 2 + 1;
    if (options.model == FitModel::Helmert) {
        constantX = 1;
        constantY = 2;
    } else if (options.model == FitModel::Affine1) {
        constantX = 3;
        constantY = 6;
    }
    if (vvOut) {
        // [vv] from the residuals of the least-squares solution itself, which
        // keeps its digits where the reduced last element of the normal
        // equations has lost them to cancellation.
        long double vv = 0.0L;
        for (int i = 1; i <= n; ++i) {
            for (bool yRow : {false, true}) {
                buildObservationRow(fit, options.model, yRow, i, fit.Xtb, fit.Ytb, eq, yRow ? tym : txm);
                // The unknowns are read raw from the solution column, without the centroid added,
                // because the rows were built with the reduced targets. Rebuilding the rows does
                // not touch the sums, as NhanMatran is not called.
                long double v = eq.ObservationRow[size_t(u + 1)];
                for (int k = 1; k <= u; ++k)
                    v += eq.ObservationRow[size_t(k)] * (long double)eq.NormalMatrix[size_t(TNormalEquations::index(k, u + 1))];
                vv += v * v;
            }
        }
        *vvOut = vv;
    }
    auto unknown = [&](int k) {
        return eq.unknown(k) + (k == constantX ? txm : 0.0) + (k == constantY ? tym : 0.0);
    };

    // Clears the results of an earlier fit, since the lists below are appended to. Error texts and
    // m0 stay empty unless Danhgiadochinhxac fills them afterwards.
    fit.FitParamNames.clear();
    fit.FitParamValues.clear();
    fit.FitParamErrors.clear();
    fit.FitM0Text.clear();
    fit.m0.reset();
    fit.FitParamCount = u;
    switch (options.model) {
    case FitModel::Helmert: {
        fit.HelmertXo = unknown(1);
        fit.HelmertYo = unknown(2);
        fit.HelmertC = unknown(3);
        fit.HelmertD = unknown(4);
        // atan2 keeps the quadrant, so rotations beyond 90 degrees come out right.
        const long double phi = std::atan2((long double)fit.HelmertD, (long double)fit.HelmertC);
        double scale = std::hypot(fit.HelmertC, fit.HelmertD);
        // Forces scale 1 but keeps the angle: C = 3, D = 4 has scale 5 and becomes 0.6 and 0.8.
        // The shifts can stay as solved because the source points are centred, which makes them
        // independent of rotation and scale.
        if (options.keepScale) {
            scale = 1.0;
            fit.HelmertC = double(std::cos(phi));
            fit.HelmertD = double(std::sin(phi));
        }
        fit.FitParamNames << QStringLiteral("Xo") << QStringLiteral("Yo")
                          << (options.english ? QStringLiteral("Corner phi") : QStringLiteral("Góc phi"))
                          << QStringLiteral("m");
        fit.FitParamValues << platform::formatFixed(fit.HelmertXo, 7, 10) << platform::formatFixed(fit.HelmertYo, 7, 10)
                           << platform::formatFixed(double(phi * 180.0L * 3600.0L / kPiL), 7, 10) + u'"'
                           << platform::formatFixed(scale, 7, 10);
        break;
    }
    case FitModel::Affine1:
        for (int k = 1; k <= 3; ++k) {
            fit.A[size_t(k)] = unknown(k);
            fit.B[size_t(k)] = unknown(k + 3);
        }
        break;
    case FitModel::Affine2:
        for (int k = 1; k <= 6; ++k) {
            fit.A[size_t(k)] = unknown(k);
            fit.B[size_t(k)] = unknown(k + 6);
        }
        break;
    default: {
        // One spare slot in front keeps the coefficients counted from 1; polynomialApply checks
        // this size before it reads them.
        const int k = u / 2;
        fit.PolyA.assign(size_t(k + 1), 0.0);
        fit.PolyB.assign(size_t(k + 1), 0.0);
        for (int j = 1; j <= k; ++j) {
            fit.PolyA[size_t(j)] = unknown(j);
            fit.PolyB[size_t(j)] = unknown(j + k);
        }
        break;
    }
    }
    if (options.model != FitModel::Helmert) {
        // The names run on through both axes, so the second half, from A[u/2 + 1], lists the
        // values stored as B or PolyB.
        for (int k = 1; k <= u; ++k) {
            fit.FitParamNames << QStringLiteral("A[%1]").arg(k);
            fit.FitParamValues << platform::formatFixed(unknown(k), 8, 10);
        }
    }
    return eq;
}

} // namespace

void Giainghiem(TPlaneFit& fit, const FitOptions& options) { solve(fit, options); }

// Solves the fit and then adds residuals, m0 and the error of each parameter. Without redundancy,
// as with 3 points for Affine1 (2 * 3 - 6 = 0), m0 stays unset and the error list empty, while the
// residuals are still filled.
void Danhgiadochinhxac(TPlaneFit& fit, const FitOptions& options)
{
    long double vv = 0.0L;
    TNormalEquations eq = solve(fit, options, &vv);
    const int u = unknownCount(options.model);
    const int n = fit.FitPointCount;
    // Each common point's residual under the fit as it will be applied.
    fit.FitResidualX.assign(size_t(n + 1), 0.0);
    fit.FitResidualY.assign(size_t(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        double X = 0, Y = 0;
        applyFit(fit, options.model, fit.FitSourceX[size_t(i)], fit.FitSourceY[size_t(i)], X, Y);
        // The sign is computed minus given, the same as in the observation rows.
        fit.FitResidualX[size_t(i)] = X - fit.FitTargetX[size_t(i)];
        fit.FitResidualY[size_t(i)] = Y - fit.FitTargetY[size_t(i)];
    }
    if (options.keepScale && options.model == FitModel::Helmert) {
        // Rotation and shift only: three unknowns, the residuals of the fit as
        // applied (scale 1), the shifts known to m0/sqrt(n) and the rotation
        // to m0/sqrt([dX^2 + dY^2]) (in seconds of arc, as the table gives it).
        long double rr = 0.0L, spread = 0.0L;
        for (int i = 1; i <= n; ++i) {
            double X = 0, Y = 0;
            applyFit(fit, FitModel::Helmert, fit.FitSourceX[size_t(i)], fit.FitSourceY[size_t(i)], X, Y);
            const long double vx = (long double)X - fit.FitTargetX[size_t(i)], vy = (long double)Y - fit.FitTargetY[size_t(i)];
            rr += vx * vx + vy * vy;
            const long double dx = (long double)fit.FitSourceX[size_t(i)] - fit.Xtb, dy = (long double)fit.FitSourceY[size_t(i)] - fit.Ytb;
            spread += dx * dx + dy * dy;
        }
        // The solver has already refused fewer than two points, so the divisor 2n - 3 is at least
        // 1.
        if (2 * n > 3) {
            const long double m0 = std::sqrt(rr / (2 * n - 3));
            fit.m0 = double(m0);
            fit.FitM0Text = platform::formatFixed(double(m0), 4, 4);
            const QString shift = platform::formatFixed(double(m0 / std::sqrt((long double)n)), 10, 3);
            // The last, empty text stands for the fixed scale and keeps the errors aligned with
            // the four parameter names.
            fit.FitParamErrors << shift << shift
                               << (spread > 0 ? platform::formatFixed(double(m0 / std::sqrt(spread) * 180.0L * 3600.0L / kPiL), 10, 3)
                                              : QString())
                               << QString();
        }
        return;
    }
    if (2 * n > u) {
        // Four points with Affine1 leave 8 - 6 = 2 degrees of freedom, so m0 = sqrt([vv] / 2).
        const long double m0 = std::sqrt(vv / (2 * n - u));
        fit.m0 = double(m0);
        fit.FitM0Text = platform::formatFixed(double(m0), 4, 4);
        // The inversion must precede the reads below: before it, the diagonal holds pivots and not
        // cofactors. The absolute value there keeps a tiny negative cofactor from roundoff out of
        // the square root.
        eq.Nghichdaomatran();
        for (int k = 1; k <= u; ++k)
            fit.FitParamErrors << platform::formatFixed(double(m0 * std::sqrt(std::fabs(eq.inverseDiagonal(k)))), 10, 3);
        if (options.model == FitModel::Helmert) {
            // The table gives the rotation and the scale, not a and b: their
            // errors follow from those of a and b, phi = atan2(b, a) and
            // m = sqrt(a^2 + b^2); the rotation's in seconds of arc.
            const long double a = fit.HelmertC, b = fit.HelmertD, m2 = a * a + b * b;
            if (m2 > 0) {
                const long double qaa = eq.inverse(3, 3), qbb = eq.inverse(4, 4), qab = eq.inverse(3, 4);
                // Error propagation with dphi = (a·db - b·da) / m^2 and dm = (a·da + b·db) / m.
                // For a = 1, b = 0 it reduces to qPhi = qbb and qM = qaa. The covariance qab
                // enters the two with opposite signs.
                const long double qPhi = (b * b * qaa - 2 * a * b * qab + a * a * qbb) / (m2 * m2);
                const long double qM = (a * a * qaa + 2 * a * b * qab + b * b * qbb) / m2;
                fit.FitParamErrors[2] =
                    platform::formatFixed(double(m0 * std::sqrt(std::fabs(qPhi)) * 180.0L * 3600.0L / kPiL), 10, 3);
                fit.FitParamErrors[3] = platform::formatFixed(double(m0 * std::sqrt(std::fabs(qM))), 10, 3);
            }
        }
    }
}

// ---------------------------------------------------------------------------

void ToadoHelmert(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    // Xtb and Ytb must be the centroid the fit was solved with. With C = 0 and D = 1, a quarter
    // turn, a point 10 ahead in X of the centroid goes to (Xo, Yo + 10).
    const double dX = x1 - Xtb, dY = y1 - Ytb;
    X2 = f.HelmertXo + f.HelmertC * dX - f.HelmertD * dY;
    Y2 = f.HelmertYo + f.HelmertC * dY + f.HelmertD * dX;
}

void ToadoAffine1(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    const double dX = x1 - Xtb, dY = y1 - Ytb;
    X2 = f.A[1] * dY + f.A[2] * dX + f.A[3];
    Y2 = f.B[1] * dY + f.B[2] * dX + f.B[3];
}

void ToadoAffine2(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    const double dX = x1 - Xtb, dY = y1 - Ytb;
    // Same order as the first six values of polynomialTerms, which built the rows; the two have to
    // change together.
    X2 = f.A[1] + f.A[2] * dX + f.A[3] * dY + f.A[4] * dX * dX + f.A[5] * dY * dY + f.A[6] * dX * dY;
    Y2 = f.B[1] + f.B[2] * dX + f.B[3] * dY + f.B[4] * dX * dX + f.B[5] * dY * dY + f.B[6] * dX * dY;
}

namespace {

void polynomialApply(const TPlaneFit& f, int k, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    // Room for the 21 terms of degree 5, the largest k passed in.
    long double t[21];
    polynomialTerms((long double)x1 - Xtb, (long double)y1 - Ytb, k, t);
    long double sx = 0, sy = 0;
    // Too few coefficients, as when no fit of this degree was solved, give NaN in both results
    // instead of a read past the end.
    if (int(f.PolyA.size()) < k + 1 || int(f.PolyB.size()) < k + 1) {
        X2 = Y2 = std::nan("");
        return;
    }
    for (int j = 1; j <= k; ++j) {
        sx += f.PolyA[size_t(j)] * t[j - 1];
        sy += f.PolyB[size_t(j)] * t[j - 1];
    }
    X2 = double(sx);
    Y2 = double(sy);
}

} // namespace

void ToadoAffine3(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    polynomialApply(f, 10, x1, y1, Xtb, Ytb, X2, Y2);
}
void ToadoAffine4(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    polynomialApply(f, 15, x1, y1, Xtb, Ytb, X2, Y2);
}
void ToadoAffine5(const TPlaneFit& f, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2)
{
    polynomialApply(f, 21, x1, y1, Xtb, Ytb, X2, Y2);
}

// Supplies the stored centroid to the function of the given model. `model` has to be the one last
// solved, as nothing here compares it with the contents of `fit`.
void applyFit(const TPlaneFit& fit, FitModel model, double x1, double y1, double& X2, double& Y2)
{
    switch (model) {
    case FitModel::Helmert: ToadoHelmert(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    case FitModel::Affine1: ToadoAffine1(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    case FitModel::Affine2: ToadoAffine2(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    case FitModel::Affine3: ToadoAffine3(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    case FitModel::Affine4: ToadoAffine4(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    case FitModel::Affine5: ToadoAffine5(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2); break;
    }
}

} // namespace datum
