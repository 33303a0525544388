/*
 * Checks the conversions between radians, decimal degrees and angles written as packed digits,
 * dotted digits or marked text, along with the messages some readers raise. Expected values mostly
 * come from dms(), which adds up separate parts and so shares none of the digit splitting it is
 * used to judge. Early tests pin single values, carries and signs; later ones send one shared
 * table of cases through a list of readers and compare the angles within a turn. Output variables
 * are often reused from call to call, so the order of calls and checks within a test matters.
 * Where a reader may raise a message, a ScriptedDialogs object is created first and its record is
 * inspected or cleared between calls.
 */
#include "common/angles.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "support/packed_angle_cases.h"

#include <functional>

#include <QProcess>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {
constexpr double kPi = std::numbers::pi;
// The parts are simply added, so minutes of 60 are accepted, as in dms(190, 60, 30). A negative
// angle is written -dms(123, 45, 30.5); a minus on the degrees alone would let the minutes pull
// the other way and give about -122.24 degrees.
double dms(double d, double m, double s) { return (d + m / 60.0 + s / 3600.0) * kPi / 180.0; }
// One arc second in radians: 180 degrees hold 180 * 3600 = 648000 seconds.
constexpr double kSecond = kPi / 648000.0;
}

TEST(Angles, PackedNumbersByArithmetic)
{
    struct Case {
        // The digits are DDDMMSS with optional decimals of a second: 1203000 is 120 * 10000 + 30 *
        // 100 + 0, or 120°30'00".
        double packed;
        double expected;
    };
    // Whole turns drop out, so 3605959 (360°59'59") gives 0°59'59". A negative input keeps its
    // sign here instead of being turned into 0 to 360 degrees. In 1235960 the 60 seconds fill the
    // 59 minutes to 60, which in turn makes 124 degrees.
    const Case cases[] = {
        {1203000, dms(120, 30, 0)},
        {3595960, 0.0},           // seconds come out as 60; the carries make 360°, which wraps
        {3605959, dms(0, 59, 59)},
        {1234530.5, dms(123, 45, 30.5)},
        {-1234530.5, -dms(123, 45, 30.5)},
        {1235960, dms(124, 0, 0)},
        {10000, dms(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_NEAR(PackedDmsToRad(c.packed), c.expected, 1e-4 * kSecond);
    }
    // The size of the number chooses its reading: 90 is taken as degrees, 3 comes back unchanged
    // as radians, and 900000 is read as packed 90°00'00".
    EXPECT_DOUBLE_EQ(PackedOrDegToRad(90), kPi / 2);
    EXPECT_DOUBLE_EQ(PackedOrDegToRad(3), 3.0);
    EXPECT_NEAR(PackedOrDegToRad(900000), kPi / 2, 1e-12);

    // Three sizes, three readings: 45.7 loses its fraction and means 45 degrees, 9030 is degrees
    // and minutes, and 901530 has seconds as well.
    EXPECT_NEAR(AngleNumberToRad(45.7), dms(45, 0, 0), 1e-12);
    EXPECT_NEAR(AngleNumberToRad(9030), dms(90, 30, 0), 1e-12);
    EXPECT_NEAR(AngleNumberToRad(901530), dms(90, 15, 30), 1e-9);
    EXPECT_NEAR(DmsToRad(12, 30, 36), dms(12, 30, 36), 1e-15);
    // After the dot come two digits of minutes, two of seconds, then decimals of a second, so
    // .45305 is 45' 30.5". Blanks around the text are accepted.
    EXPECT_NEAR(DotDmsTextToRad(u" 123.45305 "), dms(123, 45, 30.5), 1e-4 * kSecond);
    // A decimal comma is refused with an exception, not read as 12 or 12.5.
    EXPECT_THROW(DotDmsTextToRad(u"12,5"), platform::Failure);
}

TEST(Angles, DotDmsTextIsReadByItsDigits)
{
    // Fractions that binary holds just below their text once lost a minute
    // and gained 99.99 seconds.
    struct Case {
        const char16_t* text;
        double expected;
    };
    // Missing digits count as zeros on the right: 12.3 is 30 minutes, not 3, and 12.305 is 30
    // minutes 50 seconds. Working on the binary value would go wrong at 0.29, since 0.29 * 100
    // gives 28.999999999999996 and cuts to 28. An exponent is worked out before the digits are
    // read, so 1.2e1 is 12 degrees.
    const Case cases[] = {
        {u"0.29", dms(0, 29, 0)},
        {u"12.3", dms(12, 30, 0)},
        {u"12.305", dms(12, 30, 50)},
        {u"45.0030", dms(45, 0, 30)},
        {u"359.5959", dms(359, 59, 59)},
        {u"33.5807", dms(33, 58, 7)},
        {u"-0.29", -dms(0, 29, 0)},
        {u"90", dms(90, 0, 0)},
        {u"1.2e1", dms(12, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_NEAR(DotDmsTextToRad(c.text), c.expected, 1e-12);
    }
}

TEST(Angles, AgreesWithPython)
{
    // An independent reading of the same angles.
    QProcess python;
    // repr prints enough digits for the same double to be read back, so passing the result through
    // text costs no precision.
    python.start("/usr/bin/python3", {"-c", "import math; print(repr(math.radians(123 + 45/60 + 30.5/3600)))"});
    // The wait is in milliseconds. It also returns false when the interpreter cannot be started,
    // so the test needs python3 at this path; the assertion stops it before empty output could be
    // parsed as 0.
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0);
    const double expected = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble();
    EXPECT_NEAR(PackedDmsToRad(1234530.5), expected, 1e-9);
    // The text reader is held to a far tighter bound than the number reader above, because it has
    // the typed digits to work from.
    EXPECT_NEAR(PackedDmsTextToRad(u"1234530.5"), expected, 1e-14);
    EXPECT_NEAR(DotDmsTextToRad(u"123.45305"), expected, 1e-9);
}

TEST(Angles, VerticalAngleFaultsAreShownButReturned)
{
    // Has to exist before the call below, whose messages it records for the checks.
    platform::ScriptedDialogs dialogs;
    int D, M;
    double S;
    // 1906030 splits into 190, 60 and 30, which breaks both the minute limit and the degree limit.
    const double r = VerticalAngleToRad(1906030, &D, &M, &S);
    EXPECT_EQ(D, 190);
    EXPECT_EQ(M, 60);
    // The faulty parts are neither clamped nor replaced: the angle is still 190° + 60' + 30", and
    // the out-parameters hold the parts as entered.
    EXPECT_NEAR(r, dms(190, 60, 30), 1e-9);
    // The size is asserted before indexing. The order is part of the expectation: the minutes
    // message comes before the degrees message.
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].caption, "BRELKO");
    EXPECT_EQ(dialogs.asked()[0].text, "Góc đứng phần phut là: 60 quy định nhỏ hơn 60");
    EXPECT_EQ(dialogs.asked()[1].text, "Góc đứng nhập vào phần độ: \"190\", quy định nhỏ hơn 180 độ");
    // Without clearing, the two earlier messages would make the check for a valid angle fail.
    dialogs.clear();
    VerticalAngleToRad(901530, &D, &M, &S);
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(Angles, PackedByTextWithSignRules)
{
    // Start values that no check expects, so a part the call failed to write would show.
    int D = -1, M = -1;
    double S = -1;
    EXPECT_NEAR(PackedDmsToRadSigned(1235960, &D, &M, &S), dms(124, 0, 0), 1e-12);
    EXPECT_EQ(D, 124);
    EXPECT_EQ(M, 0);
    EXPECT_EQ(S, 0.0);
    // The sign goes onto each part, not just the degrees, so an angle such as -0°05' can still
    // show its sign in the minutes.
    EXPECT_NEAR(PackedDmsToRadSigned(-1234530.5, &D, &M, &S), -dms(123, 45, 30.5), 1e-12);
    EXPECT_EQ(D, -123);
    EXPECT_EQ(M, -45);
    EXPECT_DOUBLE_EQ(S, -30.5);
    // 360 degrees comes back as 0, and the part pointers may be left out.
    EXPECT_NEAR(PackedDmsToRadSigned(3600000), 0.0, 1e-15);

    // -100 is minus one minute; measured from north it becomes 360° - 0°01' = 359°59'00".
    EXPECT_NEAR(PackedDmsToRadFromNorth(-100, &D, &M, &S), 2 * kPi - dms(0, 1, 0), 1e-12);
    EXPECT_EQ(D, 359);
    EXPECT_EQ(M, 59);
    EXPECT_NEAR(S, 0.0, 1e-6);

    // Text: the digits are cut from the text, so 0.1 seconds stay 0.1.
    EXPECT_NEAR(PackedDmsTextToRad(u" 530 ", &D, &M, &S), dms(0, 5, 30), 1e-15);
    EXPECT_EQ(M, 5);
    // A marker value: unreadable text returns 0 and must leave the outputs alone, so a caller
    // cannot tell it from a zero angle by the return value.
    D = 7;
    EXPECT_EQ(PackedDmsTextToRad(u"abc", &D, &M, &S), 0.0);
    EXPECT_EQ(D, 7); // left as it was

    platform::ScriptedDialogs dialogs;
    int faults = 0;
    // 3656070 splits into 365, 60 and 70, so each part breaks its limit; each fault is counted and
    // gets its own message, in the order degrees, minutes, seconds.
    PackedDmsToRadChecked(3656070, &D, &M, &S, &faults);
    EXPECT_EQ(faults, 3);
    ASSERT_EQ(dialogs.asked().size(), 3u);
    EXPECT_EQ(dialogs.asked()[0].text, "Góc nhập vào phần độ = 365 (≥ 360 độ)");
    EXPECT_EQ(dialogs.asked()[1].text, "Góc nhập vào phần phút = 60 (≥ 60 phút)");
    EXPECT_EQ(dialogs.asked()[2].text, "Góc nhập vào phần giây = 70 (≥ 60 giây)");
    // The counter still holds 3 from the call before, so the 0 checked next shows that the call
    // resets it. The negative angle is returned as 360° - 100° = 260° and is not a fault.
    EXPECT_NEAR(PackedDmsToRadChecked(-1000000, &D, &M, &S, &faults), 2 * kPi - dms(100, 0, 0), 1e-12);
    EXPECT_EQ(faults, 0);

    QString text;
    NormalizePackedDms(1235960.25, &D, &M, &S, &text);
    EXPECT_EQ(text, "1235960.25"); // 60.25 is not exactly 60: no carry
    // Exactly 60 seconds do carry: 123°59'60" becomes 124°00'00".
    NormalizePackedDms(1235960, &D, &M, &S, &text);
    EXPECT_EQ(text, "1240000");
    // Minus ten seconds is brought into the positive turn, giving 359°59'50".
    NormalizePackedDms(-10, &D, &M, &S, &text);
    EXPECT_EQ(text, "3595950");
    dialogs.clear();
    // This one reports and does not carry: the 60 minutes count as one fault and the text keeps
    // them, where NormalizePackedDms above rewrote its 60 seconds.
    CheckPackedDms(1236000, &D, &M, &S, &text, &faults);
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(text, "1236000");
}

TEST(Angles, PartsWithTheirCarries)
{
    int D, M;
    double S;
    // Seconds this close to 60 count as a full minute, and the carry runs on through 59 minutes
    // into the degrees. The 0.004 is the distance 60 - 59.996, stored as a positive number.
    RadToDms(dms(10, 59, 59.996), &D, &M, &S);
    EXPECT_EQ(D, 11);
    EXPECT_EQ(M, 0);
    EXPECT_NEAR(S, 0.004, 1e-6); // the carried seconds keep their absolute value
    // Rounding to whole seconds turns 59.6 into 60, which must carry on to 11°00' and not stay as
    // 60 seconds.
    RadToDmsRounded(dms(10, 59, 59.6), &D, &M, &S);
    EXPECT_EQ(D, 11);
    EXPECT_EQ(M, 0);
    // The angle is 0.00036 seconds short of a full turn, so the carry reaches 360 degrees and
    // wraps to 0.
    DegToDms(359.9999999, &D, &M, &S);
    EXPECT_EQ(D, 0);
    EXPECT_EQ(M, 0);
    double r;
    DegToDmsSigned(-12.5, &D, &M, &S, &r);
    EXPECT_EQ(D, -12);
    EXPECT_EQ(M, -30);
    EXPECT_EQ(S, 0.0);
    EXPECT_DOUBLE_EQ(r, -12.5 * kPi / 180);
}

TEST(Angles, TextForms)
{
    QString d, m, s;
    // Rounding happens at the requested decimals before the carry: 59.96 to one decimal is 60.0,
    // which moves the angle to 11 degrees.
    RadToDmsTexts(dms(10, 59, 59.96), 1, &d, &m, &s);
    EXPECT_EQ(d + "|" + m + "|" + s, "11|00|00.0");
    // Minutes and seconds are padded to two digits, but the degrees are not.
    RadToDmsTexts(dms(5, 7, 3.25), 2, &d, &m, &s);
    EXPECT_EQ(d + "|" + m + "|" + s, "5|07|03.25");

    struct Case {
        QString got;
        QString expected;
    };
    // Unreadable input has two outcomes, depending on the function: some return the text
    // unchanged, as with "abc" or "nope", others return an empty text. The dotted complement
    // applies to negative angles only: 360° - 10°30'15" = 349°29'45", written 349.29450, while
    // 10.3015 passes through. Joining pads minutes and seconds, so 12, 5 and 3.5 become 120503.5
    // and not 1253.5.
    const Case cases[] = {
        {RadToPackedDmsText(dms(123, 45, 30.5)), "1234530.50"},
        {RadToPackedDmsTextDec(dms(5, 7, 3.25), 1), "50703.2"}, // 3.25 to one decimal, half to even
        {RadTextToPackedDmsText(QString::number(dms(1, 2, 3), 'g', 17), 0), "10203"},
        {RadTextToPackedDmsText(u"x", 2), "x"},
        {RadTextToDmsSignText(QString::number(dms(5, 7, 3.25), 'g', 17), 2), "5°07'03.25\""},
        {RadTextToDegText(QString::number(kPi / 4, 'g', 17), 3), "45.000"},
        {DegTextToRadText(u"180", 5), "3.14159"},
        {DegTextToRadText(u"abc", 5), "abc"},
        {DegTextToPackedDmsText(u"123.7584722222", 2), "1234530.50"},
        {DegTextToDmsSignText(u"5.1175694444", 2), "5°07'03.25\""},
        // 59.9999 seconds print as the next minute, never as "60.00".
        {DegTextToPackedDmsText(u"10.99999999", 2), "110000.00"},
        {PackedDmsTextToRadText(u"1800000", 6), "3.141593"},
        {PackedDmsTextToRadText(u"-900000", 4), "-1.5708"},
        {PackedDmsTextToRadText(u"nope", 4), "nope"},
        {PackedDmsTextToDegText(u"105°30'00\"E", 3), "105.500"},
        {PackedDmsTextToDegText(u"30000", 1), "3.0"},
        {PackedDmsTextToDegText(u"x", 1), ""},
        {PackedDmsTextToSignText(u"1234530.5", 2), "123°45'30.50\""},
        {PackedDmsToSpacedText(u"1234530.5"), "123 45 30.5"},
        {PackedDmsToSpacedText(u"-1234530.5"), "-123 45 30.5"},
        {PackedDmsToSpacedText(u"530"), "00 05 30"},
        {PackedDmsToSpacedText(u"a"), ""},
        {SpacedDmsToPacked(u"12 5 3.5"), "120503.5"},
        {SpacedDmsToPacked(u"12 30"), "1230"},
        {SpacedDmsToPacked(u"125"), "125"},
        {JoinDmsParts(u" 12 ", u"5", u"3.50"), "120503.50"},
        {JoinDmsParts(u"12", u"30", u"45.5"), "123045.5"},
        {DotDmsComplementText(u"-10.3015"), "349.29450"},
        {DotDmsComplementText(u"10.3015"), "10.3015"},
        {DotDmsComplementText(u"abc"), "abc"},
        {DotDmsToPackedText(u"10.3015"), "103015"},
        {DotDmsToPackedText(u"1.3015"), "013015"},
        {DotDmsToPackedText(u"-10.3015"), "3492945"},
        {DotDmsToPackedText(u"x"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // A decimal comma in a part raises the failure, so it cannot end up inside a packed text.
    EXPECT_THROW(JoinDmsParts(u"12", u"30", u"4,5"), platform::Failure);
}

TEST(Angles, DirectionsFromDifferences)
{
    QString d, m, s;
    // The first argument is the difference along the zero direction, the second the one across it.
    // The angle is returned in radians and also written out in parts.
    const double a = DeltaToDmsTexts(1, 1, 1, &d, &m, &s);
    EXPECT_DOUBLE_EQ(a, kPi / 4);
    EXPECT_EQ(d + "|" + m + "|" + s, "45|00|00.0");
    // With a first difference of 1, the tangent of the wanted angle is the second difference.
    // Degrees are padded here, "05", unlike in RadToDmsTexts.
    DeltaToDmsTexts(1, std::tan(dms(5, 7, 3.25)), 2, &d, &m, &s);
    EXPECT_EQ(d + "|" + m + "|" + s, "05|07|03.25");
    // A first difference of zero would make the quotient dY/dX a division by zero; the direction
    // has to be a quarter turn.
    EXPECT_DOUBLE_EQ(DeltaToDmsTexts(0, 5, 0, &d, &m, &s), kPi / 2);
    EXPECT_DOUBLE_EQ(DeltaToDmsTexts(-1, 0, 0, &d, &m, &s), kPi);
    // The last two arguments are total width and decimals: "05.000" has six characters and gets
    // two blanks in front. Width 0 adds none.
    EXPECT_EQ(DeltaToDegText(1, std::tan(5 * kPi / 180), 8, 3), "  05.000");
    EXPECT_EQ(DeltaToDegText(-1, 0, 0, 1), "180.0");
}

TEST(PackedAngles, MinutesAndSecondsComeOutExact)
{
    // The packed value's own digits, not a rounded fraction of it.
    struct Case {
        // The parts are listed beside the packed value so DmsToRad can build the expected angle
        // without any splitting.
        double packed;
        int d, m;
        double s;
    } cases[] = {
        {1053000, 105, 30, 0}, {1054500, 105, 45, 0}, {3585959.49, 358, 59, 59.49},
        {212533.5, 21, 25, 33.5}, {100.25, 0, 1, 0.25}, {1080000, 108, 0, 0},
    };
    for (const Case& c : cases) {
        // Whole values come out bit for bit; fractional seconds within the
        // packed number's own representation (1e-9 arc second).
        if (c.s == std::trunc(c.s))
            EXPECT_EQ(PackedDmsToRad(c.packed), DmsToRad(c.d, c.m, c.s)) << c.packed;
        else
            EXPECT_NEAR(PackedDmsToRad(c.packed), DmsToRad(c.d, c.m, c.s), 5e-15) << c.packed;
    }
}

TEST(Angles, DegreesBeyondAnIntGiveNaNSeconds)
{
    // A cell holding 1e12 must not reach an int conversion: the parts come
    // back as 0, 0 and NaN seconds, which the caller can test.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2147483647.9999998 would carry its seconds into one degree past the int.
    const double tooBig[] = {1e12, -1e12, 2147483648.0, -2147483649.0, 2147483647.9999998, 1e300, inf, -inf, nan};
    for (const double deg : tooBig) {
        SCOPED_TRACE(deg);
        // Non-zero start values, so the zeros checked below must have been written by the call.
        int D = 7, M = 7;
        double S = 7, r = 7;
        DegToDmsSigned(deg, &D, &M, &S, &r);
        EXPECT_EQ(D, 0);
        EXPECT_EQ(M, 0);
        EXPECT_TRUE(std::isnan(S));
        // The radians need no int and are still delivered for large finite angles. NaN is unequal
        // even to itself, so a comparison there could not pass.
        if (std::isfinite(deg)) {
            EXPECT_DOUBLE_EQ(r, deg * kPi / 180);
        }
        // The call before left zeros behind; the marks are set again so that each function has to
        // write its own.
        D = M = 7;
        DegToDms(deg, &D, &M, &S);
        EXPECT_EQ(D, 0);
        EXPECT_EQ(M, 0);
        EXPECT_TRUE(std::isnan(S));
        D = M = 7;
        RadToDms(deg * kPi / 180, &D, &M, &S);
        EXPECT_EQ(D, 0);
        EXPECT_TRUE(std::isnan(S));
        D = M = 7;
        RadToDmsRounded(deg * kPi / 180, &D, &M, &S);
        EXPECT_EQ(D, 0);
        EXPECT_TRUE(std::isnan(S));
    }
    // Near the limit the parts come as before (360 lost once).
    int D, M;
    double S, r;
    // Only one turn is taken off, not every turn: 2147483646 - 360 = 2147483286. The result is an
    // int but not an angle below 360.
    DegToDmsSigned(-2147483646.5, &D, &M, &S, &r);
    EXPECT_EQ(D, -2147483286);
    EXPECT_EQ(M, -30);
    DegToDms(2147483646.5, &D, &M, &S);
    EXPECT_EQ(D, 2147483286);
    EXPECT_EQ(M, 30);

    // The texts built on the same parts say plainly that there is no angle.
    EXPECT_EQ(RadTextToDmsSignText(u"1e12", 2), "0°00'NAN\"");
    EXPECT_EQ(DegTextToPackedDmsText(u"1e12", 2), "000NAN");
    EXPECT_EQ(DotDmsComplementText(u"-1e12"), "NAN");
    EXPECT_EQ(DotDmsToPackedText(u"-1e12"), "");

    // VerticalAngleToRad can raise messages, so the recorder stands ready before the call.
    platform::ScriptedDialogs dialogs;
    D = M = 7;
    // Read as packed, 1e25 has 1e21 degrees, far beyond an int, so the parts follow the same rule
    // of 0, 0 and NaN.
    VerticalAngleToRad(1e25, &D, &M, &S);
    EXPECT_EQ(D, 0);
    EXPECT_EQ(M, 0);
    EXPECT_TRUE(std::isnan(S));
}

TEST(Angles, MarkedTextsToDegreesReadTheRingAndUnpaddedParts)
{
    struct Case {
        const char16_t* text;
        const char* expected;
    };
    // The marks divide the parts, so 2' is two minutes without a leading zero: 21 + 2/60 +
    // 3.5/3600 = 21.03430556. Missing seconds count as zero, which makes 8°5' 8.08333333. A part
    // that is not a number makes the whole result empty.
    const Case cases[] = {
        // The conversion page's own marked texts: the ring U+02DA, no zeros in front.
        {u"21˚2'3.50\"N", "21.03430556"},
        {u"105˚30'0\"E", "105.50000000"},
        {u"21˚02'03.50\"N", "21.03430556"},
        {u"-21˚2'3.5\"", "-21.03430556"},
        // The degree sign reads the same way.
        {u"21°2'3.50\"", "21.03430556"},
        {u"21° 02' 03.50\"", "21.03430556"},
        {u"8°5'", "8.08333333"},
        // Packed and padded texts as before.
        {u"210203.5", "21.03430556"},
        {u"105°30'00\"E", "105.50000000"},
        {u"21˚x'3\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(PackedDmsTextToDegText(c.text, 8), QString::fromUtf8(c.expected));
    }
}

TEST(Angles, NaNDifferencesGiveNoDirection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pair 0 and NaN matters most: a first difference of zero has its own rule giving π/2,
    // which must not hide the NaN in the second.
    const double cases[][2] = {{0, nan}, {nan, 0}, {nan, 5}, {5, nan}, {nan, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]));
        QString d, m, s;
        EXPECT_TRUE(std::isnan(DeltaToDmsTexts(c[0], c[1], 2, &d, &m, &s)));
        EXPECT_EQ(s, "NAN");
        EXPECT_EQ(DeltaToDegText(c[0], c[1], 8, 3), "     NAN");
    }
    // dX = 0 with a real dY is still π/2 by the rule.
    EXPECT_DOUBLE_EQ(DeltaToDmsTexts(0, -5, 2, nullptr, nullptr, nullptr), kPi / 2);
}

TEST(Angles, VerticalAngleNumbersAreReadBySizeAlone)
{
    // The zenith-angle rule of the slope tables: whole degrees up to 180
    // (negative values included), DDDMM above 180, packed above 18000.
    struct Case {
        double value;
        double expected;
    };
    // 180.5 is just over the limit, so it is read as 1 degree and 80.5 minutes, which is 2°20'30".
    // 18000 is still degrees and minutes, 180°00', because packed reading starts above it.
    // Negative values stay whole degrees whatever their size, so -53030 is not split.
    const Case cases[] = {
        {45.7, dms(45, 0, 0)},         {180, dms(180, 0, 0)},         {0.9, 0.0},
        {-45.7, dms(-45, 0, 0)},       {-53030, dms(-53030, 0, 0)},   {180.5, dms(2, 20, 30)},
        {9030, dms(90, 30, 0)},        {18000, dms(180, 0, 0)},       {901530, dms(90, 15, 30)},
        {905959.99999, dms(90, 59, 59.99999)}, {3600000, dms(360, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(AngleNumberToRad(c.value), c.expected, 1e-4 * kSecond);
    }
}

// Every reader of packed angles on the one table: the angle it means, and
// the parts where it gives them.
TEST(PackedAngles, EveryReaderReadsTheTable)
{
    using namespace packedcases;
    platform::ScriptedDialogs dialogs;
    int D, M, faults;
    double S;
    QString text;
    // Wrapping each reader as a function from case to radians lets one loop compare them all. The
    // lambdas that need parts write into the variables declared above, which hold only the latest
    // call's values.
    const struct Reader {
        const char* name;
        std::function<double(const Case&)> read; // radians; NaN: the reader does not take this case
    } readers[] = {
        {"PackedDmsToRad", [](const Case& c) { return PackedDmsToRad(c.value); }},
        {"PackedDmsToRadSigned", [](const Case& c) { return PackedDmsToRadSigned(c.value); }},
        {"PackedDmsToRadFromNorth", [](const Case& c) { return PackedDmsToRadFromNorth(c.value); }},
        {"PackedDmsTextToRad", [](const Case& c) { return PackedDmsTextToRad(c.text); }},
        {"PackedDmsToRadChecked",
         [&](const Case& c) {
             const double r = PackedDmsToRadChecked(c.value, &D, &M, &S, &faults);
             return faults == 0 ? r : std::nan(""); // 360 degrees is a fault here, and told
         }},
        {"NormalizePackedDms",
         [&](const Case& c) {
             NormalizePackedDms(c.value, &D, &M, &S, &text);
             // The text and the parts are two outputs of one call and must describe the same
             // angle, so the text is read back and compared with the parts.
             EXPECT_NEAR(PackedDmsTextToRad(text), DmsToRad(D, M, S), kTolerance) << text.toStdString();
             return DmsToRad(D, M, S);
         }},
        {"PackedDmsTextToRadText",
         [](const Case& c) { return PackedDmsTextToRadText(c.text, 14).toDouble(); }},
        {"PackedDmsTextToDegText",
         [](const Case& c) {
             // "E" and "N" are marks of east and north there, taken off first.
             return c.text.contains(u'E') ? std::nan("") : radians(PackedDmsTextToDegText(c.text, 12).toDouble());
         }},
        {"PackedDmsToSpacedText",
         [](const Case& c) {
             const QStringList f = PackedDmsToSpacedText(c.text).split(u' ');
             // The degrees are taken without their sign, and the sign is read from the text below.
             // With -00 degrees the number is a negative zero, and adding the minutes would lose
             // the minus.
             const double deg = std::fabs(f[0].toDouble()) + f[1].toDouble() / 60 + f[2].toDouble() / 3600;
             return radians(f[0].startsWith(u'-') ? -deg : deg);
         }},
        {"PackedDmsTextToSignText",
         [](const Case& c) {
             const QString t = PackedDmsTextToSignText(c.text, 2);
             const qsizetype a = t.indexOf(u'°'), b = t.indexOf(u'\'');
             // Minutes are the characters between the two marks; seconds run from after the minute
             // mark to before the closing quote. In 5°07'03.25" the marks are at 1 and 4 of 11
             // characters, so the lengths are 2 and 5.
             const double deg = std::fabs(t.left(a).toDouble()) + t.mid(a + 1, b - a - 1).toDouble() / 60
                              + t.mid(b + 1, t.size() - b - 2).toDouble() / 3600;
             return radians(t.startsWith(u'-') ? -deg : deg);
         }},
        {"AngleNumberToRad (packed range)",
         [](const Case& c) { return c.value > 18000 && c.value <= 1800000 ? AngleNumberToRad(c.value) : std::nan(""); }},
        {"VerticalAngleToRad (packed range)",
         [&](const Case& c) {
             // Up to 18000 the number has other meanings, and 180 degrees breaks the reader's own
             // limit and would raise a message, so both ends are left out.
             if (!(c.value > 18000 && c.value < 1800000))
                 return std::nan("");
             // Clearing for each case ties any message found below to this case alone.
             dialogs.clear();
             const double r = VerticalAngleToRad(c.value, &D, &M, &S);
             EXPECT_TRUE(dialogs.asked().empty()) << c.text.toStdString();
             EXPECT_EQ(D, c.d) << c.text.toStdString();
             EXPECT_EQ(M, c.m) << c.text.toStdString();
             EXPECT_NEAR(S, c.s, 1e-9) << c.text.toStdString();
             return r;
         }},
    };
    for (const Reader& reader : readers)
        for (const Case& c : cases()) {
            const double r = reader.read(c);
            if (std::isnan(r))
                continue;
            // Readers differ in range: minus one minute stays negative in one and becomes 359°59'
            // in another. Taking the difference within a turn accepts both as the same angle.
            EXPECT_NEAR(turnDifference(r, radians(c.degrees())), 0.0, kTolerance)
                << reader.name << " of \"" << c.text.toStdString() << "\"";
        }
    // The splits: the digits where they stand, the seconds as typed.
    for (const Case& c : cases()) {
        const std::string t = c.text.toStdString();
        // The number and the text of a case must split into identical parts, so both go through
        // the same checks.
        for (const PackedDigits& p : {SplitPackedNumber(c.value), SplitPackedDigits(c.text)}) {
            EXPECT_EQ(p.D, c.d) << t;
            EXPECT_EQ(p.M, c.m) << t;
            EXPECT_EQ(p.S, c.s) << t; // bit for bit: 59.99 is the 59.99 typed
        }
    }
}

TEST(PackedAngles, TypedDigitsAndNumbersSplitAlike)
{
    // A typed text keeps the decimals typed; a number has the ones its value
    // holds, and a plain text of it, never an exponent.
    PackedDigits p = SplitPackedDigits(u"1234530.50");
    EXPECT_EQ(p.sText, "30.50");
    p = SplitPackedNumber(1234530.5);
    EXPECT_EQ(p.dText + p.mText + p.sText, "1234530.5");
    p = SplitPackedNumber(530);
    EXPECT_EQ(p.dText + u' ' + p.mText + u' ' + p.sText, "00 05 30");
    EXPECT_EQ(PackedDmsToSpacedText(u"9e5"), "90 00 00");
    EXPECT_EQ(PackedDmsToSpacedText(u"530"), "00 05 30");
    // Seconds of 99.999999999999... are the digits' 100: a carry of digits.
    p = SplitPackedNumber(1235999.99999999999);
    EXPECT_EQ(p.D, 123);
    EXPECT_EQ(p.M, 60);
    EXPECT_EQ(p.S, 0.0);
    // Degrees an int cannot hold: no part, and no wrapped int either.
    for (const PackedDigits& q : {SplitPackedNumber(1e20), SplitPackedDigits(u"123456789012340000")}) {
        EXPECT_EQ(q.D, 0);
        EXPECT_TRUE(std::isnan(q.S));
    }
    // The digit text is not bound by int and keeps the degrees that D cannot hold.
    EXPECT_EQ(SplitPackedNumber(1e20).dText, "10000000000000000");
    // Tiny seconds, whose general form takes an exponent.
    QString text;
    int D, M;
    double S;
    // The written form must be plain digits: no degrees, 00 minutes and 00.00005 seconds, with
    // nothing like 5e-05 in the text.
    NormalizePackedDms(0.00005, &D, &M, &S, &text);
    EXPECT_EQ(text, "00000.00005");
    EXPECT_EQ(SpacedDmsToPacked(u"12 5 0.00001"), "120500.00001");
    // The point is moved within the text, with zeros added on the right as needed, so no binary
    // multiplication can disturb the digits. Text that is not a number comes back unchanged.
    EXPECT_EQ(ShiftDecimalPoint(u"45.3", 4), "453000");
    EXPECT_EQ(ShiftDecimalPoint(u"9e1", 4), "900000");
    EXPECT_EQ(ShiftDecimalPoint(u"-1.5", 2), "-150");
    EXPECT_EQ(ShiftDecimalPoint(u"abc", 2), "abc");
    // The digits 57 are minutes and the seconds fill with zeros. In doubles 0.57 * 100 falls just
    // below 57 and would cut to 56.
    EXPECT_EQ(DotDmsToPackedText(u"0.57"), "005700");
}

TEST(PackedAngles, RadiansToPackedTextCarryAtTheLastDecimal)
{
    // 90 and 360 degrees, and seconds that round up to a minute.
    EXPECT_EQ(RadToPackedDmsTextDec(kPi / 2, 2), "900000.00");
    EXPECT_EQ(RadToPackedDmsTextDec(kPi / 2, 0), "900000");
    // A full turn is written as zero, with a single digit for the degrees and two each for minutes
    // and seconds.
    EXPECT_EQ(RadToPackedDmsTextDec(2 * kPi, 2), "00000.00");
    EXPECT_EQ(RadToPackedDmsTextDec(dms(0, 59, 59.995), 2), "10000.00");
    EXPECT_EQ(RadToPackedDmsTextDec(dms(89, 59, 59.9951), 2), "900000.00");
    // The seconds round to 60.00, the carry reaches 360 degrees, and the wrap comes last; wrapping
    // before the rounding would leave 3600000.00.
    EXPECT_EQ(RadToPackedDmsTextDec(dms(359, 59, 59.996), 2), "00000.00");
    // The counterpart of the carries: 59.994 rounds down to 59.99, so minutes and degrees stay.
    EXPECT_EQ(RadToPackedDmsTextDec(dms(12, 59, 59.994), 2), "125959.99");
    EXPECT_EQ(DegTextToPackedDmsText(u"90", 2), "900000.00");
    EXPECT_EQ(DegTextToPackedDmsText(u"359.99999999", 2), "00000.00");
    // Every text written reads back as its angle, within its last decimal.
    for (double deg = 0; deg < 360; deg += 7.123456789) {
        const QString t = RadToPackedDmsTextDec(deg * kPi / 180, 3);
        // Three decimals allow an error of half the last one, 0.0005 seconds. The difference is
        // taken within a turn because an angle just under 360 degrees may be written as 0.
        EXPECT_NEAR(packedcases::turnDifference(PackedDmsTextToRad(t), deg * kPi / 180), 0, 0.0005 * kSecond) << t.toStdString();
        EXPECT_LT(SplitPackedDigits(t).M, 60) << t.toStdString();
        EXPECT_LT(SplitPackedDigits(t).S, 60) << t.toStdString();
    }
}
