/*
 * Tests the least-squares fits between two plane systems, from the four-unknown Helmert model to
 * polynomials of degree 5. Synthetic point sets go through Danhgiadochinhxac, which fills the fit
 * with its unknowns, m0 and error texts, and these are compared with a numpy solution of the same
 * points run in a Python process. Further tests cover fits without redundancy, too few points,
 * singular point sets and a Helmert fit with its scale held at one. Point and coefficient arrays
 * in the fit count from 1.
 */
#include "datum/plane_fit.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <random>

#include "support/test_paths.h"

using namespace datum;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Source points scattered over about 6 km, targets by a smooth distortion of
// a rotated, scaled and shifted copy, plus millimetre noise.
TPlaneFit syntheticFit(int n, unsigned seed, double noise = 0.003)
{
    // A fixed seed gives the same points on each run, so the tight tolerances below do not meet
    // new data every time.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(-3000.0, 3000.0);
    std::normal_distribution<double> err(0.0, noise);
    TPlaneFit fit;
    const double c = std::cos(0.01), s = std::sin(0.01), k = 1.00002;
    for (int i = 0; i < n; ++i) {
        const double dx = spread(rng), dy = spread(rng);
        const double sx = 2300000 + dx, sy = 550000 + dy;
        // The bends beyond a similarity are small: at dx = dy = 3000 the product term adds 18 mm
        // and the cubic 2.7 mm, and in Y the square takes off 27 mm. A linear model can therefore
        // still follow the points to a few centimetres.
        const double tx = 2299850 + k * (c * dx - s * dy) + 2e-9 * dx * dy + 1e-13 * dx * dx * dx + err(rng);
        const double ty = 549120 + k * (s * dx + c * dy) - 3e-9 * dx * dx + 1e-13 * dy * dy * dy + err(rng);
        fit.addPoint(sx, sy, tx, ty);
    }
    return fit;
}

// One python run for all cases: numpy's start-up is the slow part.
std::vector<std::vector<double>> numpyOracle(const std::vector<std::pair<const TPlaneFit*, FitModel>>& cases)
{
    QByteArray input;
    for (const auto& [fit, model] : cases) {
        input += QByteArray::number(int(model)) + "\n";
        // Seventeen significant digits bring each double back exactly, so both solvers work on
        // identical coordinates.
        for (int i = 1; i <= fit->FitPointCount; ++i)
            input += QByteArray::number(fit->FitSourceX[i], 'g', 17) + ' '
                     + QByteArray::number(fit->FitSourceY[i], 'g', 17) + ' '
                     + QByteArray::number(fit->FitTargetX[i], 'g', 17) + ' '
                     + QByteArray::number(fit->FitTargetY[i], 'g', 17) + '\n';
        input += "---\n";
    }
    QProcess py;
    py.start("/usr/bin/python3", {testing_support::fixture("datum/plane_fit_oracle.py")});
    py.write(input);
    // Closing the channel gives the script its end of input; without it a script that reads to the
    // end would wait until the time limit.
    py.closeWriteChannel();
    py.waitForFinished(20000);
    // Each separator opens a new block, so one after the last case leaves an empty block at the
    // end; the caller therefore asks for at least as many blocks as cases. Without any output
    // there is a single empty block, and that check fails.
    std::vector<std::vector<double>> out(1);
    for (const QByteArray& line : py.readAllStandardOutput().split('\n')) {
        if (line.trimmed() == "---")
            out.emplace_back();
        else if (!line.trimmed().isEmpty())
            out.back().push_back(line.toDouble());
    }
    return out;
}

double unknownOf(const TPlaneFit& fit, FitModel model, int k)
{
    // k counts from 1 over both coordinates: the first half of the unknowns lies in the X row, the
    // rest in the Y row. With the 6 unknowns of degree 1, k = 4 is B[1]; with the 42 of degree 5,
    // k = 22 is PolyB[1]. The leading 0.0 of the Helmert array only fills place 0.
    const int u = unknownCount(model);
    switch (model) {
    case FitModel::Helmert: return std::array{0.0, fit.HelmertXo, fit.HelmertYo, fit.HelmertC, fit.HelmertD}[size_t(k)];
    case FitModel::Affine1:
    case FitModel::Affine2: return k <= u / 2 ? fit.A[size_t(k)] : fit.B[size_t(k - u / 2)];
    default: return k <= u / 2 ? fit.PolyA[size_t(k)] : fit.PolyB[size_t(k - u / 2)];
    }
}

} // namespace

TEST(PlaneFitTerms, OrderOfThePolynomialTerms)
{
    long double t[21];
    // With x = 2 and y = 3 each term is a different product of powers of two primes, so a value
    // shows its exponents: 12 is x²y and 18 is xy². A swapped pair of terms cannot go unnoticed.
    polynomialTerms(2.0L, 3.0L, 21, t);
    const double expected[21] = {1, 2, 3, 4, 9, 6, 8, 27, 12, 18, 16, 81, 24, 54, 36, 32, 243, 48, 162, 72, 108};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(double(t[i]), expected[i]) << i;
    EXPECT_EQ(termCount(2), 6);
    // Degree 5 has 21 terms for each of the two coordinates, hence 42 unknowns; a point gives one
    // equation per coordinate, so degree 3 with its 10 terms needs 10 points.
    EXPECT_EQ(unknownCount(FitModel::Affine5), 42);
    EXPECT_EQ(fewestPoints(FitModel::Affine3), 10);
}

// Every model against numpy's least squares on the same design rows:
// unknowns, m0 = sqrt([vv]/(2n - u)) and sigma = m0·sqrt(Q(k,k)).
TEST(PlaneFit, AgreesWithNumpyLeastSquares)
{
    struct Case {
        FitModel model;
        int n;
        double unknownTolerance;  // relative
    };
    // Each case has more points than its model needs, so m0 exists: 7 points give Helmert 14
    // equations for 4 unknowns. High powers make the system worse conditioned, and the two solvers
    // then agree to fewer digits.
    const Case cases[] = {
        {FitModel::Helmert, 7, 1e-9},  {FitModel::Affine1, 9, 1e-9},  {FitModel::Affine2, 8, 1e-9},
        {FitModel::Affine3, 16, 1e-6}, {FitModel::Affine4, 25, 1e-4}, {FitModel::Affine5, 40, 1e-3},
    };
    std::vector<TPlaneFit> fits;
    for (const Case& c : cases) {
        fits.push_back(syntheticFit(c.n, 7 + c.n));
        Danhgiadochinhxac(fits.back(), FitOptions{c.model});
    }
    // The requests point into fits, so they are collected only after the last push_back; a growing
    // vector would move its elements and leave the pointers dangling.
    std::vector<std::pair<const TPlaneFit*, FitModel>> requests;
    for (size_t i = 0; i < fits.size(); ++i)
        requests.emplace_back(&fits[i], cases[i].model);
    const std::vector<std::vector<double>> refs = numpyOracle(requests);
    ASSERT_GE(refs.size(), fits.size());
    for (size_t ci = 0; ci < fits.size(); ++ci) {
        const Case& c = cases[ci];
        const TPlaneFit& fit = fits[ci];
        const std::vector<double>& ref = refs[ci];
        const int u = unknownCount(c.model);
        // A block holds the u unknowns, then m0 at index u, then the u sigmas: 9 values for
        // Helmert, 85 for degree 5.
        ASSERT_EQ(int(ref.size()), 2 * u + 1) << int(c.model);
        ASSERT_EQ(fit.FitParamCount, u);
        for (int k = 1; k <= u; ++k) {
            const double mine = unknownOf(fit, c.model, k), theirs = ref[size_t(k - 1)];
            // The tolerance is relative for values above one and absolute below, so coefficients
            // near zero are not held to an impossible precision.
            EXPECT_NEAR(mine, theirs, c.unknownTolerance * std::max(1.0, std::abs(theirs)))
                << "model " << int(c.model) << " unknown " << k;
        }
        ASSERT_TRUE(fit.m0.has_value());
        EXPECT_NEAR(*fit.m0, ref[size_t(u)], 1e-6 * ref[size_t(u)] + 1e-9) << int(c.model);
        EXPECT_EQ(fit.FitM0Text, QString::number(ref[size_t(u)], 'f', 4).rightJustified(4));
        ASSERT_EQ(fit.FitParamErrors.size(), u);
        std::vector<double> sigma(ref.begin() + u + 1, ref.end());
        if (c.model == FitModel::Helmert) {
            // The table gives the rotation (seconds) and the scale: about the
            // centroid a and b are known alike and independently, so the
            // rotation's error is b's over the scale and the scale's is a's.
            const double scale = std::hypot(ref[2], ref[3]);
            sigma[2] = ref[size_t(u + 4)] / scale * 180 * 3600 / M_PI;
            sigma[3] = ref[size_t(u + 3)];
        }
        for (int k = 1; k <= u; ++k)
            EXPECT_NEAR(fit.FitParamErrors[k - 1].toDouble(), sigma[size_t(k - 1)],
                        1e-5 * std::abs(sigma[size_t(k - 1)]) + 1e-10)
                << "model " << int(c.model) << " sigma " << k;
        // The fitted model reproduces the common points to the noise.
        for (int i = 1; i <= fit.FitPointCount; ++i) {
            double X, Y;
            applyFit(fit, c.model, fit.FitSourceX[i], fit.FitSourceY[i], X, Y);
            // Helmert and degree 1 cannot follow the quadratic bends, so 5 cm leaves room for
            // those as well as for the 3 mm noise.
            EXPECT_NEAR(X, fit.FitTargetX[i], 0.05);
            EXPECT_NEAR(Y, fit.FitTargetY[i], 0.05);
        }
    }
}

TEST(PlaneFit, ExactFitsHaveNoAccuracy)
{
    TPlaneFit fit;
    fit.addPoint(1000, 2000, 5000, 7000);
    fit.addPoint(1100, 2000, 5000, 7100);  // rotated 90 degrees
    // Two points give four equations for four unknowns. With no degree of freedom left there is
    // nothing to estimate an error from, and the accuracy texts stay empty.
    Danhgiadochinhxac(fit, FitOptions{FitModel::Helmert});
    EXPECT_TRUE(fit.FitM0Text.isEmpty());
    EXPECT_TRUE(fit.FitParamErrors.isEmpty());
    double X, Y;
    ToadoHelmert(fit, 1000, 2100, fit.Xtb, fit.Ytb, X, Y);
    // The source step of +100 in X became +100 in Y, so a step of +100 in Y must become -100 in X:
    // 5000 - 100 = 4900. The rotation text is 90 · 3600 = 324000 seconds.
    EXPECT_NEAR(X, 4900, 1e-9);
    EXPECT_NEAR(Y, 7000, 1e-9);
    EXPECT_EQ(fit.FitParamValues[2].trimmed(), "324000.0000000\"");

    // Degree 1: three points exact, four give m0 with 2 degrees of freedom.
    TPlaneFit a = syntheticFit(3, 1);
    Danhgiadochinhxac(a, FitOptions{FitModel::Affine1});
    EXPECT_TRUE(a.FitM0Text.isEmpty());
    TPlaneFit b = syntheticFit(4, 1);
    Danhgiadochinhxac(b, FitOptions{FitModel::Affine1});
    EXPECT_FALSE(b.FitM0Text.isEmpty());
    EXPECT_EQ(b.FitParamNames.first(), "A[1]");
    // The names number the unknowns straight through as A[1] to A[6], although the last three are
    // stored in B[1] to B[3].
    EXPECT_EQ(b.FitParamNames.last(), "A[6]");
    // Unknowns in the order dY, dX, 1: A[3], B[3] are the image of the centroid.
    double cx, cy;
    // At the centroid both offsets are zero and only the constant terms remain, so the comparison
    // can be exact.
    ToadoAffine1(b, b.Xtb, b.Ytb, b.Xtb, b.Ytb, cx, cy);
    EXPECT_EQ(cx, b.A[3]);
    EXPECT_EQ(cy, b.B[3]);
    // A[2] belongs to dX and is about 1.00002 · cos 0.01 = 0.99997; A[1] belongs to dY and is
    // about -sin 0.01.
    EXPECT_NEAR(b.A[2], 1.0, 1e-3);
    EXPECT_NEAR(b.A[1], -0.01, 1e-3);
}

TEST(PlaneFit, TooFewPointsSwitchTheModel)
{
    struct Case {
        int n;
        FitModel asked, switchedTo;
        const char* message;
    };
    // The failure names the highest degree the points still allow, not simply the next lower one:
    // 5 points are too few for degree 4, and also for degrees 3 and 2 with their 10 and 6 terms,
    // so it proposes degree 1.
    const Case cases[] = {
        {9, FitModel::Affine3, FitModel::Affine2,
         "Không đủ điểm trùng theo phương pháp Affine bậc 3, chuyển sang phương pháp Affine bậc 2"},
        {2, FitModel::Affine1, FitModel::Helmert,
         "Không đủ điểm trùng theo phương pháp Affine bậc 1, chuyển sang phương pháp Helmert"},
        {20, FitModel::Affine5, FitModel::Affine4,
         "Không đủ điểm trùng theo phương pháp Affine bậc 5, chuyển sang phương pháp Affine bậc 4"},
        {5, FitModel::Affine4, FitModel::Affine1,
         "Không đủ điểm trùng theo phương pháp Affine bậc 4 (kể cả bậc 2, bậc 3), chuyển sang phương pháp Affine bậc 1"},
    };
    for (const Case& c : cases) {
        TPlaneFit fit = syntheticFit(c.n, 3);
        try {
            Danhgiadochinhxac(fit, FitOptions{c.asked});
            ADD_FAILURE() << "no switch for " << c.n;
        } catch (const ModelSwitchFailure& e) {
            EXPECT_EQ(e.model(), c.switchedTo);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // One point is below even Helmert's two, and no simpler model is left to propose, so the plain
    // failure is expected.
    TPlaneFit one = syntheticFit(1, 3);
    try {
        Giainghiem(one, FitOptions{FitModel::Helmert});
        ADD_FAILURE();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kTooFewCommonPoints);
    }
    // 21 points suit degree 5 exactly: no switch, no m0.
    TPlaneFit exact = syntheticFit(21, 5);
    Danhgiadochinhxac(exact, FitOptions{FitModel::Affine5});
    EXPECT_TRUE(exact.FitM0Text.isEmpty());
}

TEST(PlaneFit, SingularPointSetsAreRefused)
{
    // True only for the singular-fit failure; a model switch, another failure or a successful fit
    // gives false. The fit is taken by value, so one point set can be tried with several models.
    auto refuses = [](TPlaneFit fit, FitModel model) {
        try {
            Danhgiadochinhxac(fit, FitOptions{model});
        } catch (const ModelSwitchFailure&) {
            return false;
        } catch (const platform::Failure& e) {
            return e.message() == kSingularFit;
        }
        return false;
    };
    TPlaneFit same;
    same.addPoint(100, 200, 300, 400);
    same.addPoint(100, 200, 300, 400);
    EXPECT_TRUE(refuses(same, FitModel::Helmert));

    TPlaneFit line;  // all on one line: degree 1 is not determined
    for (int i = 0; i < 6; ++i)
        line.addPoint(1000 + 10 * i, 2000 + 20 * i, 5 * i, 7 * i);
    // Here dY is always 2 · dX, so the two columns are dependent and the slopes across the line
    // stay undetermined.
    EXPECT_TRUE(refuses(line, FitModel::Affine1));
    EXPECT_FALSE(refuses(line, FitModel::Helmert)) << "a similarity is determined by two distinct points";

    // Eight rows pass the count check for degree 2, which needs six, but points 6 to 8 repeat the
    // fifth. Five distinct points cannot fix six terms, so the solver itself has to detect it.
    TPlaneFit repeated;  // eight rows but only five distinct points
    const TPlaneFit five = syntheticFit(5, 11);
    for (int i = 1; i <= 8; ++i) {
        const int j = std::min(i, 5);
        repeated.addPoint(five.FitSourceX[j], five.FitSourceY[j], five.FitTargetX[j], five.FitTargetY[j]);
    }
    EXPECT_TRUE(refuses(repeated, FitModel::Affine2));
}

TEST(PlaneFit, HelmertRotationBeyondNinetyDegreesAndFixedScale)
{
    TPlaneFit fit;
    const double phi = 120.0 * kPi / 180.0, k = 1.0003;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-500, 500);
    for (int i = 0; i < 6; ++i) {
        const double dx = d(rng), dy = d(rng);
        fit.addPoint(1000 + dx, 2000 + dy, 10 + k * (std::cos(phi) * dx - std::sin(phi) * dy),
                     20 + k * (std::sin(phi) * dx + std::cos(phi) * dy));
    }
    TPlaneFit free = fit;
    Danhgiadochinhxac(free, FitOptions{FitModel::Helmert});
    // The cosine of 120 degrees is negative, and an arctangent of the bare ratio would give -60
    // degrees; 432000 seconds come out only when both signs count. The last character, the seconds
    // mark, is cut off before reading the number.
    EXPECT_NEAR(free.FitParamValues[2].chopped(1).toDouble(), 120.0 * 3600.0, 1e-4);
    EXPECT_NEAR(free.FitParamValues[3].toDouble(), k, 1e-7);

    // With the scale held, C and D are a pure cosine and sine, so their squares must sum to one
    // although the points were made with 1.0003.
    Danhgiadochinhxac(fit, FitOptions{FitModel::Helmert, true});
    EXPECT_NEAR(fit.HelmertC * fit.HelmertC + fit.HelmertD * fit.HelmertD, 1.0, 1e-15);
    EXPECT_EQ(fit.FitParamValues[3].trimmed(), "1.0000000");
    double X, Y;
    ToadoHelmert(fit, 1100, 2000, fit.Xtb, fit.Ytb, X, Y);
    // 100 m along X rotated by 120 degrees at unit scale, from the centroid's image.
    double X0, Y0;
    // Subtracting two images cancels the shift and leaves the turned 100 m: -50 in X and 86.60 in
    // Y. A leftover scale of 1.0003 would show as 15 mm in X, far above the tolerance.
    ToadoHelmert(fit, 1000, 2000, fit.Xtb, fit.Ytb, X0, Y0);
    EXPECT_NEAR(X - X0, 100 * std::cos(phi), 1e-9);
    EXPECT_NEAR(Y - Y0, 100 * std::sin(phi), 1e-9);
}
