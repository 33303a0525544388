/*
 * Pins down how numbers become text and text becomes numbers: rounding at ties, fixed, shortest,
 * general and plain forms, and strict parsing. Most tests run a table of inputs with exact
 * expected results, since a single digit or last bit of difference matters here. The parser is
 * also compared with std::from_chars on a fixed list and on 200,000 generated decimals. The
 * closing test checks that the string form and the buffer form of the significant-digit formatter
 * give the same text.
 */
#include "platform/core/numtext.h"

#include <cmath>
#include <random>
#include <charconv>
#include <bit>
#include <vector>
#include <string>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

TEST(NumberText, HalvesGoToEven)
{
    // Ties are judged on the decimal as written, not on the stored binary value: 2.675 is held
    // slightly below 2.675, yet both roundings give 2.68. At a true tie the two part: 0.125 to two
    // places gives 0.12 (2 is even) or 0.13.
    struct Case {
        double x;
        int decimals;
        double even;
        double away;
    } cases[] = {
        {2.5, 0, 2, 3}, {3.5, 0, 4, 4}, {-2.5, 0, -2, -3}, {0.125, 2, 0.12, 0.13},
        {0.135, 2, 0.14, 0.14}, {2.675, 2, 2.68, 2.68}, {1.0049, 2, 1.0, 1.0}, {9.995, 2, 10.0, 10.0},
        {123456.78945, 4, 123456.7894, 123456.7895},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.x, c.decimals), c.even) << c.x;
        EXPECT_EQ(roundHalfAway(c.x, c.decimals), c.away) << c.x;
    }
    EXPECT_EQ(roundToInt(2.5), 2);
    EXPECT_EQ(roundToInt(3.5), 4);
    EXPECT_EQ(roundToInt(-0.5), 0);
    // Beyond int64 (and NaN) the rounding is defined and says so.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    // The first value is the largest double below 2^63. The range is open at both ends: -2^63 is
    // reported as not fitting although the result equals kMin. Results outside it stop at the
    // nearer limit and NaN gives 0, so only roundsToInt tells a limit from a real value.
    const struct {
        double x;
        bool fits;
        int64_t rounded;
    } ends[] = {{9223372036854774784.0, true, 9223372036854774784}, {9223372036854775808.0, false, kMax},
                {-9223372036854775808.0, false, kMin}, {1e300, false, kMax}, {-1e300, false, kMin},
                {std::numeric_limits<double>::infinity(), false, kMax}, {-std::numeric_limits<double>::infinity(), false, kMin},
                {std::nan(""), false, 0}};
    for (const auto& c : ends) {
        EXPECT_EQ(roundsToInt(c.x), c.fits) << c.x;
        EXPECT_EQ(roundToInt(c.x), c.rounded) << c.x;
    }
}

TEST(NumberText, FixedFieldsWidenAndUseADot)
{
    // Width is a minimum, padded with spaces on the left: -12.3456 to two places is the six
    // characters -12.35, so width 8 adds two spaces. NaN is padded the same way. Ties go to even
    // here, while formatFixedAway below turns the same 0.125 into 0.13.
    struct Case {
        double x;
        int decimals;
        int width;
        const char* text;
    } cases[] = {
        {1.5, 3, 10, "     1.500"},
        {1234567.891, 3, 6, "1234567.891"}, // widens, never cuts
        {-0.0004, 3, 0, "0.000"},           // no "-0.000"
        {-12.3456, 2, 8, "  -12.35"},
        {0.125, 2, 0, "0.12"},
        {2.5, 0, 3, "  2"},
        {1e21, 1, 0, "1000000000000000000000.0"},
        {std::numeric_limits<double>::quiet_NaN(), 2, 5, "  NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.x, c.decimals, c.width), QString::fromLatin1(c.text)) << c.x;
    EXPECT_EQ(formatFixedAway(0.125, 2), QStringLiteral("0.13"));
    EXPECT_EQ(formatInt(25, 4), QStringLiteral("  25"));
}

TEST(NumberText, ShortestAndGeneralForms)
{
    // The shortest form keeps the digits needed to read back the same double, so the error in 0.1
    // + 0.2 shows; the general form rounds it away.
    EXPECT_EQ(formatShortest(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(formatShortest(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(formatGeneral(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(formatGeneral(2306543.1234), QStringLiteral("2306543.1234"));
    EXPECT_EQ(formatShortest(-1e-7), QStringLiteral("-1e-07"));
}

TEST(NumberText, PlainFormNeverTakesAnExponent)
{
    // By default the digits are rounded to 15 significant ones and the places behind them filled
    // with zeros: 123456789012345678 becomes 123456789012346000, and 5699.999999999999 becomes
    // 5700.
    const struct {
        double x;
        const char* text;
    } cases[] = {{900000, "900000"},           {1e6, "1000000"},     {3000000, "3000000"}, {895959.99, "895959.99"},
                 {0.00005, "0.00005"},         {-1e-7, "-0.0000001"}, {1e15, "1000000000000000"},
                 {0.1 + 0.2, "0.3"},           {0.0, "0"},           {-210233.5, "-210233.5"},
                 {5699.999999999999, "5700"},  {123456789012345678.0, "123456789012346000"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPlain(c.x), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(formatPlain(std::nan("")), QStringLiteral("NAN"));
    // A second argument of 0 lifts the 15-digit rounding and gives the shortest digits that read
    // back exactly, still without an exponent.
    EXPECT_EQ(formatPlain(0.1, 0), QStringLiteral("0.1"));
    EXPECT_EQ(formatPlain(0.1 + 0.2, 0), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(formatPlain(1e-5, 0), QStringLiteral("0.00001"));
    EXPECT_EQ(formatPlain(9e5, 0), QStringLiteral("900000"));
    // Blanks around the number and a bare point at either end are accepted, but there must be a
    // digit, and no blank inside.
    for (const char* t : {"12", " -0.5 ", "+7.", ".25", "0001"})
        EXPECT_TRUE(isPlainDecimal(QString::fromLatin1(t))) << t;
    for (const char* t : {"9e+05", "1e3", "", "-", ".", "1.2.3", "1,5", "0x10", "inf", "1 2"})
        EXPECT_FALSE(isPlainDecimal(QString::fromLatin1(t))) << t;
}

TEST(NumberText, PlainDecimalsReadAsFromCharsReadsThemBitForBit)
{
    // Decimals of every length up to and past the short way's 15 digits,
    // with the point anywhere, leading and trailing zeros, signs, zeros of
    // either sign and values beside the halves of a double's last place.
    std::mt19937_64 rng(20261219);
    std::uniform_int_distribution<int> length(1, 19), digit(0, 9), coin(0, 3);
    const auto fromChars = [](const std::string& t) {
        double v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
        return v;
    };
    // 9007199254740993 is 2^53 + 1, which lies halfway between two doubles. Some texts are
    // malformed on purpose, so that refusals are compared as well.
    std::vector<std::string> texts = {"0", "-0", "0.000", "-0.000", "00012.50", "-000.0001", "9007199254740993",
                                      "999999999999999", "-999999999999999.", "0.1", "2345678.125", "575000.125",
                                      "1e5", ".5", "5.", "1.5.2", "-", "+3.25", "1234567890123456.5"};
    for (int k = 0; k < 200000; ++k) {
        std::string t = coin(rng) == 0 ? "-" : "";
        // A point drawn as 0 or n is never written, which leaves a whole number.
        const int n = length(rng), point = std::uniform_int_distribution<int>(0, n)(rng);
        for (int i = 0; i < n; ++i) {
            if (i == point && i > 0)
                t += '.';
            // Three times in four the first digit is forced to 1..9; otherwise it may be 0, which
            // produces leading zeros.
            t += char('0' + (i == 0 && coin(rng) != 0 ? 1 + digit(rng) % 9 : digit(rng)));
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        bool ok = false;
        const double v = parseDouble(QString::fromLatin1(t.data(), qsizetype(t.size())), &ok);
        // std::from_chars takes no leading plus sign while parseDouble does, so the sign is
        // removed for the reference only.
        std::string plain = t.front() == '+' ? t.substr(1) : t;
        double expected = 0;
        const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        // from_chars stops quietly at the first character it cannot use, so 1.5.2 yields 1.5.
        // Requiring the end of the text makes that a refusal.
        const bool valid = !plain.empty() && r.ec == std::errc() && r.ptr == plain.data() + plain.size();
        ASSERT_EQ(ok, valid) << t;
        if (valid) {
            // Comparing bits tells -0 from 0, which == would treat as equal.
            ASSERT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(fromChars(plain))) << t;
        }
    }
}

TEST(NumberText, ParsingIsStrictAndFullPrecision)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"123.456", true, 123.456}, {"  -0.5 ", true, -0.5}, {"+2", true, 2}, {"1e3", true, 1000},
        {".25", true, 0.25}, {"1,5", false, 0}, {"12a", false, 0}, {"", false, 0}, {"inf", false, 0}, {"+-5", false, 0}, {"1.5e", false, 0},
        {"0.1000000000000000055511151231257827", true, 0.1},
        {"2306543.123456789", true, 2306543.123456789},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a parser that leaves it unset fails the
        // test.
        bool ok = !c.ok;
        const double v = parseDouble(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(parseDoubleOr(QStringLiteral("x"), 7.0), 7.0);
    bool ok = false;
    EXPECT_EQ(parseInt(QStringLiteral(" 42 "), &ok), 42);
    EXPECT_TRUE(ok);
    // A fraction is refused, not cut to 4.
    parseInt(QStringLiteral("4.2"), &ok);
    EXPECT_FALSE(ok);
}

// A decimal of up to 15 significant digits carried through a conversion is
// written as that decimal; past 15 digits the places are zeros.
TEST(NumberText, FixedOfSignificantDigitsPrintsWhatWasTyped)
{
    // The value is first rounded to 15 significant digits, then filled with zeros to the places
    // asked for: 21.0285110000001234 keeps 21.0285110000001 and gains two zeros. Whole digits are
    // kept even past 15, and fewer places round as usual, 2.345678 giving 2.35.
    const struct {
        double in;
        int decimals;
        const char* text;
    } cases[] = {
        {21 + 1 / 60.0 + 48 / 3600.0, 15, "21.030000000000000"},  // 21.029999999999998 as summed
        {105.8542 * M_PI / 180 * 180 / M_PI, 15, "105.854200000000000"},
        {-20.990000000000002, 15, "-20.990000000000000"},
        {21.0285110000001234, 15, "21.028511000000100"},
        {0.123456789012345678, 15, "0.123456789012346"},
        {0.0, 15, "0.000000000000000"},
        {1234567890123456.0, 3, "1234567890123456.000"},  // the whole part stays whole
        {2.345678, 2, "2.35"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::formatFixedSignificant(c.in, c.decimals), QLatin1String(c.text)) << c.in;
        char16_t out[platform::kFixedTextRoom];
        const int n = platform::fixedTextCharsSignificant(c.in, c.decimals, 15, out);
        // Must stop here on failure: QString takes a negative length to mean text ended by a null
        // character.
        ASSERT_GT(n, 0) << c.in;
        EXPECT_EQ(QString(reinterpret_cast<const QChar*>(out), n), QLatin1String(c.text)) << c.in;
    }
    EXPECT_EQ(platform::formatFixedSignificant(std::nan(""), 15), QStringLiteral("NAN"));
}
