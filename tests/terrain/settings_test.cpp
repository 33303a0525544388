// The rules that read the settings boxes.
#include "terrain/surface_settings.h"

#include <gtest/gtest.h>

using namespace terrain;

TEST(Settings, BoxValues)
{
    struct Case { const char* text; double fallback, value; };
    // The unit is dropped without scaling, so "2mm" reads as 2. A comma serves as the decimal
    // point, and text without a number gives the fallback.
    const Case cases[] = {{"1m", 1, 1},     {"2mm", 2, 2},   {"2,5m", 1, 2.5}, {"-5m", 0, -5},
                          {"abc", 100, 100}, {"", 0.02, 0.02}, {" 12.5 m ", 0, 12.5}};
    for (const Case& c : cases) EXPECT_EQ(GetInFValue(QString::fromUtf8(c.text), c.fallback), c.value) << c.text;
    // The major interval is the minor one times the frequency, 0.5 × 4 = 2. A frequency of 0 or
    // one that cannot be read counts as 5, so 1 × 5 = 5 below.
    EXPECT_EQ(MajorIntervalFrom(QStringLiteral("0.5m"), QStringLiteral("4")), 2);
    EXPECT_EQ(MajorIntervalFrom(QStringLiteral("1m"), QStringLiteral("0")), 5);
    EXPECT_EQ(MajorIntervalFrom(QStringLiteral("1m"), QStringLiteral("x")), 5);
    EXPECT_EQ(GetStrFValue(QStringLiteral("3")), QStringLiteral("3m"));
    EXPECT_EQ(GetStrFValue(QStringLiteral("3M")), QStringLiteral("3M"));
}

TEST(Settings, ColoursAndCodes)
{
    SurfaceSettings s;
    // Colour 256 means "by layer" in DXF.
    EXPECT_EQ(ElevationClassColor(s, 120, 160, 7), 256); // colouring off: by layer
    s.ColourByElevation = true;
    EXPECT_EQ(ElevationClassColor(s, 120, 160, 7), 86);
    EXPECT_EQ(ElevationClassColor(s, 20, 40, 7), 8);
    EXPECT_EQ(ElevationClassColor(s, 800, 800, 7), 1);
    EXPECT_EQ(Getcolor(1), 16);
    EXPECT_EQ(Getcolor(34), 30);
    EXPECT_EQ(Getcolor(7), 8);
    EXPECT_EQ(Getcolor(20), 0);
    EXPECT_EQ(GetNumberLamtron(7), 8);
    EXPECT_EQ(GetNumberLamtron(0), 0);
    EXPECT_EQ(GetNumberLamtron(9), 202);
}
