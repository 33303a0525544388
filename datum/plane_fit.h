#pragma once
// Common-point plane transformations fitted by least squares: the
// four-parameter Helmert similarity and polynomials of degree 1 to 5 (called
// affine on the page), with their accuracy, and the 12-coefficient quadratic
// of the VN2000-HN72 local fit.
//
// Coordinates are plane metres, X north and Y east. Source coordinates are
// reduced to the centroid (Xtb, Ytb) of the source common points before the
// powers are formed. The normal equations are held packed (upper triangle,
// element (r, t) at t(t-1)/2 + r, index 0 unused) in extended precision; the
// unknowns and accuracies are handed out as double.
//
// A fit that cannot be made is a failure (platform::Failure with the message
// for the user), never a result: too few points for the model, or normal
// equations that are singular (points repeated, all on one line, ...).

#include "platform/core/errors.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace datum {

enum class FitModel { Helmert = 0, Affine1 = 1, Affine2 = 2, Affine3 = 3, Affine4 = 4, Affine5 = 5 };

// Number of unknowns u: 4, 6, 12, 20, 30, 42.
int unknownCount(FitModel model);
// Fewest common points of a model: u/2 (2, 3, 6, 10, 15, 21).
int fewestPoints(FitModel model);
// Polynomial terms per coordinate of degree p (1, 3, 6, 10, 15, 21 for p = 0..5).
int termCount(int degree);
// The polynomial terms of (dX, dY) in the program's order: 1, dX, dY, dX^2,
// dY^2, dX·dY, dX^3, dY^3, dX^2·dY, dX·dY^2, ... (the first `count` of them).
void polynomialTerms(long double dX, long double dY, int count, long double* terms);

// The packed normal equations of u unknowns with the constant column:
// the work storage ObservationRow / NormalMatrix / NormalMatrixSize.
class TNormalEquations {
public:
    explicit TNormalEquations(int unknowns);

    int unknowns() const { return u_; }
    int NormalMatrixSize() const { return int(NormalMatrix.size()) - 1; }  // Q = m(m+1)/2
    static int index(int r, int t) { return t * (t - 1) / 2 + r; }         // r <= t, 1-based

    // The current observation row, elements 1..u+1 (u coefficients, then the
    // constant term: minus the observed target coordinate); element 0 unused.
    std::vector<long double> ObservationRow;
    std::vector<long double> NormalMatrix;

    // Starts a new zeroed observation row.
    void newRow();
    // Adds the products of ObservationRow into the normal equations (zeros skipped).
    void NhanMatran();
    // Reduces and solves in place: unknown k replaces the constant of row k and
    // the last element becomes [vv], the sum of squared residuals. Returns false
    // (and leaves no solution) when a pivot falls to roundoff level relative to
    // its diagonal element: the fit is singular.
    bool GiaihePTC();
    // After GiaihePTC: the upper triangle of the inverse normal matrix in place.
    void Nghichdaomatran();

    double unknown(int k) const { return double(NormalMatrix[size_t(index(k, u_ + 1))]); }
    long double vv() const { return NormalMatrix.back(); }
    // After Nghichdaomatran: Q(k, k).
    long double inverseDiagonal(int k) const { return NormalMatrix[size_t(index(k, k))]; }
    // After Nghichdaomatran: Q(r, c), either order.
    long double inverse(int r, int c) const { return NormalMatrix[size_t(r <= c ? index(r, c) : index(c, r))]; }

private:
    int u_;
    bool solved_ = false;
};

// The fit state: the common points of the last fit and the coefficients of the
// last fit of each model, with the parameter table the reports print. A plain
// value the caller owns (the page, the drawing tools, the DXF conversion).
struct TPlaneFit {
    // Common points, indexed 1..FitPointCount (element 0 unused).
    int FitPointCount = 0;
    std::vector<double> FitSourceX{0.0}, FitSourceY{0.0}, FitTargetX{0.0}, FitTargetY{0.0};
    double Xtb = 0.0, Ytb = 0.0;  // centroid of the source common points

    // Helmert: X2 = Xo + C·dX - D·dY, Y2 = Yo + C·dY + D·dX.
    double HelmertXo = 0.0, HelmertYo = 0.0, HelmertC = 1.0, HelmertD = 0.0;
    // Degree 1 (A[1..3], B[1..3] as dY, dX, 1) and degree 2 (A[1..6], B[1..6] on
    // the terms 1, dX, dY, dX^2, dY^2, dX·dY); index 0 unused.
    std::array<double, 7> A{}, B{};
    // Degrees 3 to 5: coefficients 1..k of the terms (k = 10, 15, 21); index 0 unused.
    std::vector<double> PolyA, PolyB;

    // Parameter table of the last fit.
    QStringList FitParamNames, FitParamValues, FitParamErrors;
    int FitParamCount = 0;
    QString FitM0Text;
    std::optional<double> m0;  // unit-weight mean square error, when over-determined
    // The names of the common points (index 1..FitPointCount; empty when not
    // known) and, after the accuracy step, each point's residual: the fitted
    // minus the given target coordinate.
    std::vector<QString> FitPointNames{QString()};
    std::vector<double> FitResidualX{0.0}, FitResidualY{0.0};

    // Sets the length of the four point arrays to i, keeping existing points below i
    // (FitPointCount is the caller's to keep).
    void SetlengthsXY(int i);
    // Appends one common point (source X, Y; target X, Y; its name) as point FitPointCount + 1.
    void addPoint(double sx, double sy, double tx, double ty, const QString& name = {});
};

// The model the page switches to when `n` points are too few for `model`, with
// the message it shows; nothing when the model can be fitted.
struct ModelSwitch {
    FitModel model;
    QString message;
};
std::optional<ModelSwitch> modelSwitchFor(int n, FitModel model);

// The failure raised when too few points force a lower model; the page checks
// `model` and the user runs again.
class ModelSwitchFailure : public platform::Failure {
public:
    ModelSwitchFailure(FitModel model, const QString& message) : platform::Failure(message), model_(model) {}
    FitModel model() const { return model_; }

private:
    FitModel model_;
};

// Texts of the fit's failures.
inline const QString kTooFewCommonPoints = QStringLiteral("Không đủ số điểm trùng, để tính theo bất cứ phương pháp nào");
inline const QString kSingularFit = QStringLiteral(
    "Không giải được hệ phương trình: các điểm trùng trùng nhau hoặc nằm trên một đường thẳng, không xác định được phép chuyển đổi");

// Options of a fit.
struct FitOptions {
    FitModel model = FitModel::Helmert;
    bool keepScale = false;  // "Giữ nguyên tỷ lệ chiều dài" (Helmert only)
    bool english = false;    // report language: names of the parameter table
};

// Fits the model to the common points held in `fit` (centroid, unknowns,
// parameter table). Throws kTooFewCommonPoints for fewer than 2 points, a
// ModelSwitchFailure when the model needs more points, and kSingularFit when
// the points do not determine the model.
void Giainghiem(TPlaneFit& fit, const FitOptions& options);
// Giainghiem, then m0 = sqrt([vv] / (2n - u)) and the mean square error of
// every unknown (m0·sqrt(Q(k,k))) when n > u/2; an exact fit leaves both empty.
// [vv] is summed from the residuals of the fitted model at the common points.
void Danhgiadochinhxac(TPlaneFit& fit, const FitOptions& options);

// Applying the last fit of a model to a source point (x1, y1) with the
// centroid (Xtb, Ytb): system-2 coordinates (X2, Y2). They change no state.
void ToadoHelmert(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
void ToadoAffine1(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
void ToadoAffine2(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
void ToadoAffine3(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
void ToadoAffine4(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
void ToadoAffine5(const TPlaneFit& fit, double x1, double y1, double Xtb, double Ytb, double& X2, double& Y2);
// The apply function of `model`, with the fit's own centroid.
void applyFit(const TPlaneFit& fit, FitModel model, double x1, double y1, double& X2, double& Y2);

// Observation rows of common point i (1-based) of `fit`: the X row or the Y
// row of a model, into eq.ObservationRow (u coefficients and the constant
// -(X2 - targetOffset) or -(Y2 - targetOffset)). The fit driver passes the
// target centroid as offset so the constant column stays small, and adds it
// back to the constant unknown; other callers leave it 0.
void buildObservationRow(const TPlaneFit& fit, FitModel model, bool yRow, int i, double Xtb, double Ytb,
                         TNormalEquations& eq, double targetOffset = 0.0);
// The named row builders of the models.
inline void PtshcHelmertX(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Helmert, false, i, Xtb, Ytb, eq); }
inline void PtshcHelmertY(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Helmert, true, i, Xtb, Ytb, eq); }
inline void PtshcAffineX(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine1, false, i, Xtb, Ytb, eq); }
inline void PtshcAffineY(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine1, true, i, Xtb, Ytb, eq); }
inline void PtshcVN2000X(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine2, false, i, Xtb, Ytb, eq); }
inline void PtshcVN2000Y(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine2, true, i, Xtb, Ytb, eq); }
inline void PtshcAffineX3(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine3, false, i, Xtb, Ytb, eq); }
inline void PtshcAffineY3(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine3, true, i, Xtb, Ytb, eq); }
inline void PtshcAffineX4(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine4, false, i, Xtb, Ytb, eq); }
inline void PtshcAffineY4(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine4, true, i, Xtb, Ytb, eq); }
inline void PtshcAffineX5(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine5, false, i, Xtb, Ytb, eq); }
inline void PtshcAffineY5(const TPlaneFit& f, int i, double Xtb, double Ytb, TNormalEquations& eq) { buildObservationRow(f, FitModel::Affine5, true, i, Xtb, Ytb, eq); }

} // namespace datum
