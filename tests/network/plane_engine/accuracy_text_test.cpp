// The accuracy tables' text builder gives exactly the characters of the
// number formatting it stands in for.

#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/accuracy_text.h"
#include "platform/core/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using plane_engine::AccuracyText;

namespace {

// Each call builds its own AccuracyText, so nothing from an earlier number can be left in the text
// compared.
QString fixed(double x, int decimals, int width)
{
    AccuracyText t;
    return t.addFixed(x, decimals, width).text();
}

} // namespace

TEST(AccuracyText, FixedEqualsFormatFixedOnTiesSignsAndEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves such as 0.5 and 0.125 are exact in binary and are true ties, while 2.675 and 1.005
    // are stored slightly below their decimal form.
    const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, 2.675, 1.005, 9.995, 9.9995,
                             59.995, 99.95, 999.5, -0.0004, -0.00049, -0.0005, 0.0005, 0.0015, 1e-12, -1e-12,
                             123456789.125, 1e15 + 0.5, 9.999999999, 0.05, 0.15, 0.25, 0.35, 5e-324,
                             1e300, -1e300, 1e-30, nan, inf, -inf};
    for (double x : values)
        for (int decimals = 0; decimals <= 9; ++decimals)
            for (int width : {0, 3, 7, 12})
                EXPECT_EQ(fixed(x, decimals, width), platform::formatFixed(x, decimals, width))
                    << x << " " << decimals << " " << width;
}

TEST(AccuracyText, FixedEqualsFormatFixedOnRandomValues)
{
    // A constant seed, so a failure comes back on the next run.
    std::mt19937_64 random(79);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 9), places(0, 6);
    for (int k = 0; k < 200000; ++k) {
        double x = unit(random) * std::pow(10.0, exponent(random));
        const int decimals = places(random);
        // For example 3.14159 at 2 decimals gives 314, then 314.5, then 3.145.
        if (k % 3 == 0) // a decimal half at the rounding place
            x = (std::round(x * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        // ASSERT stops at the first difference instead of reporting up to 200000 of them.
        ASSERT_EQ(fixed(x, decimals, 8), platform::formatFixed(x, decimals, 8)) << x << " " << decimals;
    }
}

TEST(AccuracyText, IntsAndPiecesJoin)
{
    // The smallest value is written as a subtraction because its positive counterpart does not fit
    // a 64-bit literal. Width 25 pads even this 20-character number, and width 2 is too narrow for
    // it.
    for (int64_t v : {int64_t(0), int64_t(-7), int64_t(12345), int64_t(-9223372036854775807LL - 1),
                      int64_t(9223372036854775807LL)})
        for (int width : {0, 2, 5, 25}) {
            AccuracyText t;
            EXPECT_EQ(t.addInt(v, width).text(), platform::formatInt(v, width));
        }
    AccuracyText t;
    t.add(QStringLiteral("\\cf1 ")).add(u"1/ ").addInt(4500).add(u' ', 8);
    EXPECT_EQ(t.text(), QStringLiteral("\\cf1 1/ 4500        "));
    // The same object is used again after clear. The rounded zero carries no minus sign and is
    // padded to seven characters.
    t.clear();
    EXPECT_EQ(t.addFixed(-0.0001, 3, 7).text(), QStringLiteral("  0.000"));
}
