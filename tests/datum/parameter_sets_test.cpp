/*
 * Checks the stored seven-parameter datum sets as texts and numbers, typed texts that override
 * them, and rotations turned into radians. The texts keep a fixed order that the tests index by:
 * three shifts, three rotations, then the scale K.
 */
#include "datum/parameter_sets.h"

#include <gtest/gtest.h>

using namespace datum;

TEST(ParameterSets, PublishedTextsAndStoredReverses)
{
    const ParameterTexts back = wgs84ToVn2000Texts(Vn2000Set::QD05_2007);
    EXPECT_EQ(back[6], "0.999999747093722");
    EXPECT_EQ(back[4], "-0.01975479");
    EXPECT_EQ(vn2000ToWgs84Texts(Vn2000Set::GeoTools)[0], "-192.87281891234164");
    EXPECT_EQ(wgs84ToUtm75Texts()[0], "-198.00");
    EXPECT_EQ(utm75ToWgs84Texts()[6], "1.0");

    // Each stored reverse is the published set with shifts and rotations
    // negated and the scale 2 - K, to the last digit of the stored text.
    for (Vn2000Set set : {Vn2000Set::QD05_2007, Vn2000Set::GeoTools}) {
        const TThamso7 f = vn2000ToWgs84(set);
        const TThamso7 r = wgs84ToVn2000(set);
        const TThamso7 computed = reversed(f);
        EXPECT_EQ(r.DX, computed.DX);
        EXPECT_EQ(r.RY, computed.RY);
        // Negation is exact, so DX and RY compare equal, while 2 - K rounds in binary and needs a
        // tolerance.
        EXPECT_NEAR(r.K, computed.K, 1e-15);
    }
    EXPECT_EQ(reversed(utm75ToWgs84()), wgs84ToUtm75());
}

TEST(ParameterSets, TypedTextsReplaceOnlyWhatParses)
{
    const TThamso7 base = vn2000ToWgs84(Vn2000Set::QD05_2007);
    ParameterTexts typed = vn2000ToWgs84Texts(Vn2000Set::QD05_2007);
    typed[0] = " -190.5 ";
    typed[3] = "abc";
    typed[6] = "";
    QList<int> bad;
    // The unreadable RX (place 3) and the empty K (place 6) keep the base value and are listed in
    // bad.
    const TThamso7 r = fromTexts(typed, base, &bad);
    EXPECT_EQ(r.DX, -190.5);
    EXPECT_EQ(r.RX, base.RX);
    EXPECT_EQ(r.K, base.K);
    EXPECT_EQ(bad, (QList<int>{3, 6}));
}

TEST(ParameterSets, RotationsToRadians)
{
    // 648000 seconds are 180 degrees, so RX becomes pi.
    const TThamso7 r = toRadians(TThamso7{1, 2, 3, 648000, -324000, 1, 1.5});
    EXPECT_DOUBLE_EQ(r.RX, kPi);
    EXPECT_DOUBLE_EQ(r.RY, -kPi / 2);
    EXPECT_DOUBLE_EQ(r.RZ, kPi / 648000);
    EXPECT_EQ(r.DX, 1);
    EXPECT_EQ(r.K, 1.5);
}
