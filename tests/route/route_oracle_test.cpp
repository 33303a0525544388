// The route geometry against an independent evaluation with numpy and scipy
// (tests/route/route_oracle.py).
#include "route/alignment/centerline.h"
#include "route/alignment/route_geometry.h"

#include "platform/core/shell_ops.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace route_alignment;
using namespace std::chrono_literals;

namespace {

const QString kScript = QString(BRELKO_SOURCE_DIR) + "/tests/route/route_oracle.py";

// Runs the script with the given arguments and returns its output lines. A non-zero exit gives an
// empty list, so each caller asserts the line count before it indexes the result.
QStringList oracle(const QStringList& args)
{
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{kScript} + args, {}, 120s);
    if (r.exitCode != 0)
        return {};
    // Skipping empty parts drops the piece after the last newline, so the list size equals the
    // number of result lines.
    return QString::fromLatin1(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(RouteOracle, ClothoidAgainstScipyFresnel)
{
    // L/R from 0.05 up to π, at the end and inside the transition.
    for (const auto& [R, L] : std::vector<std::pair<real, real>>{{2000, 100}, {300, 150}, {100, 120}, {60, 150}, {50, 157.0796}}) {
        // The script and ClothoidXY both take the product R·L, that is A². 17 significant digits
        // bring a double back exactly.
        QStringList args{QStringLiteral("fresnel"), QString::number(double(R * L), 'g', 17)};
        const std::vector<real> ls{L / 7, L / 2, L};
        for (real l : ls)
            args << QString::number(double(l), 'g', 17);
        const QStringList out = oracle(args);
        ASSERT_EQ(out.size(), 3) << "python3-scipy is needed";
        for (size_t i = 0; i < ls.size(); ++i) {
            const QStringList v = out[int(i)].split(' ');
            const ClothoidPoint p = ClothoidXY(ls[i], R * L);
            EXPECT_NEAR(double(p.x), v[0].toDouble(), 1e-7) << "R " << double(R) << " L " << double(L);
            EXPECT_NEAR(double(p.y), v[1].toDouble(), 1e-7) << "R " << double(R) << " L " << double(L);
        }
    }
}

TEST(RouteOracle, ClothoidFarAlongAgainstScipyFresnel)
{
    // A² = 1, τ from the quadrature's range through its edge at 24 into the
    // expansion at infinity, both signs of l.
    const std::vector<real> taus{7, 23.9L, 24.1L, 31, 250, 9999, 1e4L + 1, 4e6L};
    QStringList args{QStringLiteral("fresnel"), QStringLiteral("1")};
    std::vector<real> ls;
    for (real tau : taus)
        for (real sign : {1, -1}) {
            // With A² = 1 the angle is τ = l²/2, so l = √(2τ): τ = 23.9 gives l ≈ 6.914. Each τ
            // adds +l and then −l, 16 values in all, and the replies are matched to them by index.
            ls.push_back(sign * std::sqrt(2 * tau));
            args << QString::number(double(ls.back()), 'g', 17);
        }
    const QStringList out = oracle(args);
    ASSERT_EQ(out.size(), int(ls.size())) << "python3-scipy is needed";
    for (size_t i = 0; i < ls.size(); ++i) {
        const QStringList v = out[int(i)].split(' ');
        const ClothoidPoint p = ClothoidXY(ls[i], 1);
        EXPECT_NEAR(double(p.x), v[0].toDouble(), 1e-11) << "l " << double(ls[i]);
        EXPECT_NEAR(double(p.y), v[1].toDouble(), 1e-11) << "l " << double(ls[i]);
    }
}

TEST(RouteOracle, CircularElementsAgainstClosedForms)
{
    // The second argument is the deflection. For R = 100 and 90°: T = R·tan 45° = 100, E =
    // R·(1/cos 45° − 1) ≈ 41.42, K = R·π/2 ≈ 157.08.
    const CurveElements c = CircularCurveElements(100, kPi / 2);
    EXPECT_NEAR(double(c.T), 100.0, 1e-12);
    EXPECT_NEAR(double(c.E), 41.42135623730950, 1e-11);
    EXPECT_NEAR(double(c.K), 157.07963267948966, 1e-11);
}

TEST(RouteOracle, GeneratedRoutesAgainstTheIntegratedCurvature)
{
    // The fixed seed repeats the same routes from run to run. All values come from this one
    // generator, so adding, dropping or reordering a draw changes every route after it.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    for (int route = 0; route < 6; ++route) {
        std::vector<ApexRow> rows;
        real X = 2100000, Y = 500000, heading = unit(random) * 2 * kPi;
        rows.push_back({QStringLiteral("A"), X, Y});
        const int apexes = 3 + route % 3;
        for (int i = 0; i < apexes; ++i) {
            const real leg = 900 + 600 * unit(random);
            X += leg * std::cos(heading);
            Y += leg * std::sin(heading);
            const real alpha = (10 + 70 * unit(random)) * kPi / 180;
            const real R = 150 + 1000 * unit(random);
            // Every third apex gets a plain circular arc. Elsewhere the two transitions together
            // turn L/R, at most about 0.45α, so a circular part remains: R = 150 and α = 10° cap L
            // at 11.78, floored to 11.
            const real L = (i + route) % 3 == 0 ? 0 : std::floor(std::min<real>(R * alpha * 0.45L, 40 + 160 * unit(random)));
            rows.push_back({QStringLiteral("D%1").arg(i + 1), X, Y, std::round(R), L});
            // Turned only after the apex is stored, so alpha is the deflection at that apex and
            // the next leg leaves in the new direction.
            heading += (unit(random) < 0.5 ? 1 : -1) * alpha;
        }
        const real leg = 900 + 600 * unit(random);
        rows.push_back({QStringLiteral("B"), X + leg * std::cos(heading), Y + leg * std::sin(heading)});
        CenterlineOptions o;
        o.startChainage = 137.5;
        const CenterlineResult r = ComputeCenterline(rows, {}, o);
        if (r.errorCount > 0)
            continue; // a curve that does not fit its legs; the oracle has no answer for it
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("route.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream s(&f);
        // The default of 6 digits would write 2100123.45 as 2.10012e+06 and lose the metres.
        s.setRealNumberPrecision(17);
        s << "start " << double(o.startChainage) << "\n";
        for (size_t i = 0; i < rows.size(); ++i) {
            const char* kind = i == 0 ? "point" : i + 1 == rows.size() ? "end" : "apex";
            s << kind << ' ' << double(rows[i].X) << ' ' << double(rows[i].Y) << ' ' << double(rows[i].R) << ' '
              << double(rows[i].L) << "\n";
        }
        for (const StakeRecord& st : r.stakes)
            s << "stake " << double(st.L) << ' ' << double(st.centre.X) << ' ' << double(st.centre.Y) << ' ' << double(st.left.X)
              << ' ' << double(st.left.Y) << ' ' << double(st.right.X) << ' ' << double(st.right.Y) << "\n";
        // Closing flushes the stream's buffered text, which must be in the file before the script
        // reads it.
        f.close();
        const QStringList out = oracle({QStringLiteral("route"), f.fileName()});
        ASSERT_EQ(out.size(), 1) << "python3-scipy is needed";
        const QStringList v = out[0].split(' ');
        // The first field of the reply is held to the limit; the second is the stake count, used
        // just in the message.
        EXPECT_LT(v[0].toDouble(), 1e-4) << "route " << route << ": " << v[1].toInt() << " stakes";
        RecordProperty(QStringLiteral("route%1").arg(route).toStdString(), out[0].toStdString());
        ++checked;
    }
    // Skipped routes check nothing, so at least half of the six must have reached the comparison.
    EXPECT_GE(checked, 3);
}
