/*
 * Checks the way from a typed cell to a number and back to text: finding the columns by their
 * headings, reading eastings and angles, and writing result angles and fixed decimals. Angles pass
 * between these steps in packed form, degrees × 10000 + minutes × 100 + seconds, so 210233.5 is
 * 21°02'33.5". A reader that can't use a cell leaves a mark in TCellMarks and gives kMissingValue,
 * while the bare conversions give NaN. Zone prefixes also change the TCaseCode that the read
 * context points to, so there the order of the rows read matters.
 */
#include "datum/grid_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/core/numtext.h"
#include "support/packed_angle_cases.h"

using namespace datum;

namespace {

// A point table with the standard layout: old block XY (or the given kinds), new block.
TPointTable table(int oldKind, int newKind, SourceAngleFormat form = kSourcePacked)
{
    // The table begins with its two heading rows only; tests write points from row 2 on.
    TPointTable t;
    t.rows << QStringList{"", "old", "", "", "", "new", "", "", "", ""};
    QStringList h{"TT", kHeaderName};
    h << kindHeaders(oldKind, form) << kHeaderName << kindHeaders(newKind, form) << kHeaderNote;
    t.rows << h;
    return t;
}

} // namespace

TEST(GridColumns, FindersFollowTheHeaders)
{
    const TPointTable t = table(kKindBL, kKindXYZ, kSourceDegrees);
    const TBlockColumns cu = FineColCu(t.header());
    EXPECT_EQ(cu.name, 1);
    // X and Y name the first and second value column whatever the kind, so for this geodetic block
    // they are latitude and longitude.
    EXPECT_EQ(cu.X, 2);
    EXPECT_EQ(cu.Y, 3);
    EXPECT_EQ(cu.H, 4);
    EXPECT_EQ(cu.newBlock, 5);
    const TBlockColumns moi = FineColMoi(t.header());
    EXPECT_EQ(moi.X, 6);
    EXPECT_EQ(moi.H, 8);
    const TNameHeightColumns nh = FineColNH(t.header());
    EXPECT_EQ(nh.CN1, 1);
    EXPECT_EQ(nh.CN2, 5);
    EXPECT_EQ(nh.CH1, 4);
    // 0 means no such column. It can't be confused with a real one, since column 0 holds the row
    // number.
    EXPECT_EQ(nh.CH2, 0) << "the new block is geocentric: Z, not H";
    const TPlaneColumns pc = FineColT(table(kKindXY, kKindXY).header());
    EXPECT_EQ(pc.CX, 2);
    EXPECT_EQ(pc.CX1, 6);
    EXPECT_EQ(pc.CY1, 7);
    EXPECT_EQ(kindHeaders(kKindBL, kSourceMarked)[0], QString::fromUtf8("B-Lat(\u02DA ' \")"));
}

TEST(GridValues, EastingsWithZonePrefixes)
{
    TPointTable t = table(kKindXY, kKindXY);
    struct Case {
        const char* y;
        double Y;
        double L0deg;
        double heso;
        const char* mark;
    };
    // Digits in front of the six of the easting are a zone number, whose central meridian is 6 ×
    // zone - 3 degrees: 18 gives 105, 19 gives 111, 17 gives 99. "18512345.678" thus splits into
    // zone 18 and 512345.678. In the rows that end as faulty, the meridian and scale are the
    // page's own.
    const Case cases[] = {
        {"18512345.678", 512345.678, 105, 0.9996, ""},
        {"512345.678", 512345.678, 106.5, 0.9999, ""},  // the next plain row restores the page's values
        {"19 500100.5", 500100.5, 111, 0.9996, ""},
        {"17600000", 600000, 99, 0.9996, ""},
        {"99999", 99999, 106.5, 0.9999, "Tọa độ Y (Đông) nằm ngoài phạm vi múi chiếu"},
        {"21000000", kMissingValue, 106.5, 0.9999, "Tọa độ Y (Đông) nằm ngoài phạm vi múi chiếu"},
        {"18 abc", kMissingValue, 106.5, 0.9999, "Giá trị tọa độ Y, không đúng số thực"},
        {"25 500000", kMissingValue, 106.5, 0.9999, "Giá trị tọa độ Y, không đúng số thực"},
    };
    // One code serves all the rows. The first leaves L0 at 105 degrees and Heso at 0.9996, so the
    // second passes only if the reader copies L0D and HesoD back before it looks for a prefix.
    TCaseCode code;
    code.L0 = code.L0D = 106.5 * kRadiansPerDegree;
    code.Heso = code.HesoD = 0.9999;
    const TReadContext ctx{kSystemVN2000, kSourcePacked, &code};
    int row = 2;
    for (const Case& c : cases) {
        t.setCell(2, row, "2300000");
        t.setCell(3, row, QString::fromLatin1(c.y));
        // The marks are new for each row, so a text found below belongs to this case.
        TCellMarks marks;
        double X, Y;
        DocToadoXY(t, row, FineColCu(t.header()), ctx, marks, X, Y);
        EXPECT_EQ(X, 2300000.0);
        EXPECT_DOUBLE_EQ(Y, c.Y) << c.y;
        EXPECT_DOUBLE_EQ(code.L0, c.L0deg * kRadiansPerDegree) << c.y;
        EXPECT_EQ(code.Heso, c.heso) << c.y;
        EXPECT_EQ(marks.at(3, row), QString::fromUtf8(c.mark)) << c.y;
        ++row;
    }
    // HN72 keeps its scale of 1 with a zone prefix.
    TCaseCode hn;
    hn.Heso = hn.HesoD = 1.0;
    TCellMarks marks;
    double X, Y, H;
    t.setCell(3, 2, "18512345.678");
    t.setCell(4, 2, "abc");
    DocToadoXYH(t, 2, FineColCu(t.header()), TReadContext{kSystemHN72, kSourcePacked, &hn}, marks, X, Y, H);
    EXPECT_EQ(hn.Heso, 1.0);
    // An unreadable height is marked and read as 0, unlike an unreadable easting, which gives
    // kMissingValue.
    EXPECT_EQ(H, 0.0);
    EXPECT_EQ(marks.at(4, 2), kMsgHeightBad);
    // Poles.
    t.setCell(2, 3, "10000000");
    DocToadoXY(t, 3, FineColCu(t.header()), ctx, marks, X, Y);
    EXPECT_EQ(X, 10000000.0);
    EXPECT_EQ(marks.at(2, 3), kMsgNorthPole);
    // Row 3 still has its valid easting from the loop, so the pole mark is the last one in the
    // list.
    EXPECT_FALSE(marks.list.last().select) << "a pole mark does not move the cursor";
}

TEST(GridValues, AnglesInEveryFormat)
{
    struct Case {
        SourceAngleFormat form;
        const char* text;
        double packed;
        bool marked;
    };
    // 21.5 degrees is 21°30'00", packed 213000, and 0.3752457891787809 is the same angle in
    // radians. For 1e18 degrees the packed value is 1e22; doubles of that size lie far more than
    // 1e-7 apart, so the tolerance below demands exactly that number.
    const Case cases[] = {
        {kSourcePacked, "210233.5", 210233.5, false},
        {kSourcePacked, "21 02 33.5", 210233.5, false},
        {kSourceMarked, "21\u02DA02'33.5\"N", 210233.5, false},
        {kSourceMarked, "105\u02DA30'45.25\"E", 1053045.25, false},
        {kSourcePacked, "21 02", kMissingValue, true},  // never a silent 0
        {kSourcePacked, "abc", kMissingValue, true},
        {kSourceDegrees, "21.5", 213000, false},
        {kSourceDegrees, "21.5\u02DA", 213000, false},  // units are cleaned off
        {kSourceDegrees, "x", kMissingValue, true},
        {kSourceRadians, "0.3752457891787809", 213000, false},
        // Numbers no angle can be: their degrees do not fit the split.
        {kSourceRadians, "8.9e20", kMissingValue, true},
        {kSourceRadians, "1e307", kMissingValue, true}, // infinite degrees
        {kSourceDegrees, "-1e19", kMissingValue, true},
        {kSourceDegrees, "1e18", 1e22, false},         // large, but splits
    };
    for (const Case& c : cases) {
        TPointTable t = table(kKindBL, kKindXY, c.form);
        t.setCell(2, 2, QString::fromUtf8(c.text));
        t.setCell(3, 2, "1053000");
        TCellMarks marks;
        double B, L;
        // The case code is null here: reading angles needs no zone, meridian or scale from it.
        DocGocBL(t, 2, FineColCu(t.header()), TReadContext{kSystemVN2000, c.form, nullptr}, marks, B, L);
        EXPECT_NEAR(B, c.packed, 1e-7) << c.text;
        EXPECT_EQ(!marks.at(2, 2).isEmpty(), c.marked) << c.text;
        // The packed form has a message of its own for a bad angle, kMsgAngleBad, so only the
        // degree and radian forms are held to this text.
        if (c.marked && (c.form == kSourceDegrees || c.form == kSourceRadians)) {
            EXPECT_EQ(marks.at(2, 2), kMsgLatitudeBad) << c.text;
        }
    }
    // A number that can't be split into degrees, minutes and seconds gives NaN, so callers must
    // test for it before using the result.
    EXPECT_TRUE(std::isnan(RadToPackedDms(8.9e20)));
    EXPECT_TRUE(std::isnan(DegToPackedDms(-std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(DegToPackedDms(std::nan(""))));
    EXPECT_DOUBLE_EQ(DegToPackedDms(21.5), 213000.0);
    EXPECT_DOUBLE_EQ(DegToPackedDms(-21.5), -213000.0);
    // 21 59' 59.9999999999999" carries to 22 00' 00" instead of giving 60 seconds.
    EXPECT_DOUBLE_EQ(DegToPackedDms(22.0 - 1e-15), 220000.0);
    // 0.5125 degrees is 30.75 minutes, hence 30'45" and 1053045 packed.
    EXPECT_NEAR(DegToPackedDms(105.5125), 1053045.0, 1e-8);
    EXPECT_NEAR(PackedDmsToRad(1053045.0), 105.5125 * kRadiansPerDegree, 1e-15);
    EXPECT_NEAR(PackedDmsToRad(-210000.0), -21 * kRadiansPerDegree, 1e-15);

    int d, m;
    double s;
    QStringList messages;
    // The digits are cut into 105, 60 and 60. Minutes and seconds are each reported, minutes
    // first, and the angle is still computed with the parts as typed: 105 + 1 + 1/60 degrees.
    const double r = KiemtraGocDPG(1056060, d, m, s, messages);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Góc nhập vào phần phút = 60 (≥ 60 phút)");
    EXPECT_NEAR(r, (105 + 1 + 1 / 60.0) * kRadiansPerDegree, 1e-15);
    messages.clear();
    // A negative angle is taken from a full turn: 360 - 180 = 180, so the result is plus pi and d
    // is 180.
    EXPECT_NEAR(KiemtraGocDPG(-1800000, d, m, s, messages), kPi, 1e-15);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(d, 180);
    messages.clear();
    KiemtraGocDPG(3600000, d, m, s, messages);
    EXPECT_EQ(messages, QStringList{"Góc nhập vào phần độ = 360 (≥ 360 độ)"});
    // A number of fewer than three digits has no minutes or degrees to cut off; it is all seconds.
    KiemtraGocDPG(5, d, m, s, messages);
    EXPECT_EQ(s, 5.0);
}

TEST(GridValues, ResultAngleTexts)
{
    const double B = DegToPackedDms(21.0 + 2 / 60.0 + 33.456 / 3600.0);
    const double rad = PackedDmsToRad(B);
    // The number beside the format counts decimals: of the seconds in packed and marked texts, of
    // the whole value in degrees and radians. The letter is used by the marked form only.
    EXPECT_EQ(formatResultAngle(rad, {kDegPacked, 2}, "N"), "210233.46");
    EXPECT_EQ(formatResultAngle(rad, {kDegMarked, 3}, "N"), QString::fromUtf8("21\u02DA2'33.456\"N"));
    EXPECT_EQ(formatResultAngle(rad, {kDegDecimal, 6}, "N"), "21.042627");
    EXPECT_EQ(formatResultAngle(rad, {kDegRadian, 9}, "N"), "0.367263119");
    // 5 seconds with a leading zero; 59.9999" rounds up into the next minute.
    EXPECT_EQ(formatResultAngle(PackedDmsToRad(1050105.0), {kDegPacked, 2}, ""), "1050105.00");
    EXPECT_EQ(formatResultAngle(PackedDmsToRad(1050959.9999), {kDegPacked, 2}, ""), "1051000.00");
    // The carry can run through two places: 59.9999 seconds round to 60, which makes the minutes
    // 60, which makes the degrees 106.
    EXPECT_EQ(formatResultAngle(PackedDmsToRad(1055959.9999), {kDegMarked, 2}, "E"),
              QString::fromUtf8("106\u02DA0'0.00\"E"));
}

TEST(GridValues, SmallTextHelpers)
{
    // Letters are dropped, but the blank stays, also at the end. Code that needs a bare number has
    // to trim the result.
    EXPECT_EQ(CleanNumberText("a1b2.3 c"), "12.3 ");
    // The whole part is filled with zeros to six digits for Y and seven for X. Three decimals are
    // added only to a text that has none, so "2345678.5" stays as it is.
    EXPECT_EQ(Taosothuc("12345", "Y"), "012345.000");
    EXPECT_EQ(Taosothuc("12345.678", "Y"), "012345.678");
    EXPECT_EQ(Taosothuc("2345678.5", "X"), "2345678.5");
    EXPECT_EQ(Taosothuc("345678", "X"), "0345678.000");
    TPointTable t = table(kKindXY, kKindXY);
    for (int r = 2; r < 5; ++r)
        t.setCell(0, r, QString::number(r - 1));
    EXPECT_FALSE(HasKetQua(t));
    // The row numbers written above are no results; one value in the new block's Y column is.
    t.setCell(7, 3, "551980.496");
    EXPECT_TRUE(HasKetQua(t));
}

TEST(GridValues, AngleTextsBetweenFormats)
{
    struct Case {
        SourceAngleFormat source;
        const char* text;
        TAngleFormat result;
        const char* expected;
    };
    // When source and result form agree, the typed text comes back as it stands, "210233.5" and
    // not "210233.50". A marked text asked for in packed form is also handed back unchanged.
    // Otherwise the angle is read and written anew, and an unreadable text gives an empty one.
    const Case cases[] = {
        {kSourcePacked, "210233.5", {kDegPacked, 2}, "210233.5"},
        {kSourcePacked, "210233.5", {kDegDecimal, 6}, "21.042639"},
        {kSourcePacked, "210233.5", {kDegMarked, 1}, "21\u02DA2'33.5\"N"},
        {kSourceRadians, "0.3752457891787809", {kDegPacked, 2}, "213000.00"},
        {kSourceDegrees, "21.5", {kDegRadian, 9}, "0.375245789"},
        {kSourceMarked, "21\u02DA02'33.5\"N", {kDegPacked, 2}, "21\u02DA02'33.5\"N"},
        {kSourceMarked, "21\u02DA02'33.5\"N", {kDegDecimal, 4}, "21.0426"},
        {kSourcePacked, "abc", {kDegDecimal, 4}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGocKQ(QString::fromUtf8(c.text), c.source, c.result, "N"), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(GridValues, CellTextsByTheProgramsColumnRule)
{
    struct Case {
        const char* text;
        double packed;  // kMissingValue: faulty
    };
    const Case cases[] = {
        {"21°02'33.5\"", 210233.5},       // the degree sign separates like the ring
        {"21 02 33.5\"", 210233.5},       // the last column keeps the quote; it is cleaned off
        {"21;02;33.5", 210233.5},         // any separator of the rule
        {"-21 02 33.5", -210233.5},
        {"21 02 33.5 N", 210233.5},       // more than three columns: the first three
        {"21/02/33.5", kMissingValue},    // "/" is a column character: one column
        {"21 62", kMissingValue},
        {"21 02 x", kMissingValue},
    };
    for (const Case& c : cases) {
        // A faulty text gives an empty optional, not a number. Where a number is expected,
        // value_or(0) turns an empty one into 0, which is near none of the expected values, so the
        // check fails without throwing.
        const std::optional<double> v = PackedAngleOfText(QString::fromUtf8(c.text));
        if (isMissing(c.packed))
            EXPECT_FALSE(v) << c.text;
        else
            EXPECT_NEAR(v.value_or(0), c.packed, 1e-9) << c.text;
    }
    EXPECT_EQ(PackedNumberText(1000000), "1000000") << "100 degrees, not 1e+06";
    EXPECT_EQ(PackedNumberText(-210233.5), "-210233.5");
    EXPECT_EQ(PackedNumberText(0.00001), "0.00001");

    // 100 degrees: the digits are cut from "1000000", not from an exponent form.
    int d, m;
    double s;
    QStringList messages;
    EXPECT_NEAR(KiemtraGocDPG(1000000, d, m, s, messages), 100 * kRadiansPerDegree, 1e-15);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(d, 100);
    // A negative angle gives whole parts of 360 degrees minus it.
    KiemtraGocDPG(-1053045, d, m, s, messages);
    // 360° less 105°30'45" is 254°29'15".
    EXPECT_EQ(d, 254);
    EXPECT_EQ(m, 29);
    EXPECT_NEAR(s, 15.0, 1e-8);
    EXPECT_TRUE(messages.isEmpty());
}

TEST(GridValues, AngleTextsOnTheProgramsConversions)
{
    struct Case {
        SourceAngleFormat source;
        const char* text;
        TAngleFormat result;
        const char* expected;
    };
    // FormatGocKQ keeps the sign of a negative angle, -0.367263332 here, where KiemtraGocDPG would
    // turn it into 360 degrees minus the angle.
    const Case cases[] = {
        // Typed as columns in a packed column: read as the readers read it.
        {kSourcePacked, "21 02 33.5", {kDegDecimal, 6}, "21.042639"},
        {kSourcePacked, "21 02 33.5", {kDegMarked, 2}, "21\u02DA2'33.50\"N"},
        {kSourcePacked, "-210233.5", {kDegRadian, 9}, "-0.367263332"},
        // 59.99999" carried before rounding: never 60 seconds.
        {kSourceDegrees, "21.99999999", {kDegPacked, 2}, "220000.00"},
        {kSourceDegrees, "21.5", {kDegMarked, 0}, "21\u02DA30'0\"N"},
        {kSourceRadians, "0.3752457891787809", {kDegDecimal, 8}, "21.50000000"},
        {kSourceRadians, "0.3752457891787809", {kDegMarked, 1}, "21\u02DA30'0.0\"N"},
        {kSourceMarked, "21\u02DA02'33.5\"N", {kDegRadian, 9}, "0.367263332"},
        {kSourceDegrees, "x", {kDegPacked, 2}, ""},
        {kSourceRadians, "", {kDegDecimal, 6}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGocKQ(QString::fromUtf8(c.text), c.source, c.result, "N"), QString::fromUtf8(c.expected))
            << c.text;
    // The page's marked text: ring, no zero in front of minutes or seconds;
    // a seconds value that rounds to 60 carries into the minutes.
    EXPECT_EQ(formatResultAngle(PackedDmsToRad(210203.05), {kDegMarked, 2}, "N"), QString::fromUtf8("21\u02DA2'3.05\"N"));
    // The sign stays in front and the letter is added as given: a minus does not change E.
    // 9'59.996" rounds to 60.00 seconds and so becomes 10'0.00".
    EXPECT_EQ(formatResultAngle(-PackedDmsToRad(210959.996), {kDegMarked, 2}, "E"),
              QString::fromUtf8("-21\u02DA10'0.00\"E"));
}

// platform::formatFixed is the reference here, and fixedText has to give the same text for each
// value, number of decimals and width tried, infinities, NaN and negative zero included.
TEST(FixedText, GivesFormatFixedsTextForEveryKindOfNumber)
{
    // A fixed seed repeats the same numbers on every run of one build, so a failure can be
    // reproduced.
    std::mt19937_64 rng(68);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-14, 12), places(0, 14), width(-1, 16);
    // 0.5, 2.5 and 0.125 are stored exactly and are true ties at some number of places. 1.005 and
    // 2.675 are stored slightly below the half they seem to be, so rounding by the written digits
    // would go wrong.
    std::vector<double> values{0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1.005, 2.675, 9.9995, 99.95, 999999.9995,
                               0.0005, -0.0005, 0.00049, 5e-324, 1e-300, 1e300, 123456789012345678.0, 0.1, 0.7,
                               2345678.1255, 105.75, 21.0271234565, 1e21, -1e-7,
                               std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (int k = 0; k < 20000; ++k)
        values.push_back(unit(rng) * std::pow(10.0, exponent(rng)));
    // Multiples of 1/1024 are stored exactly and need at most ten decimals, so true ties turn up
    // among them: 512/1024 is 0.5, a tie at 0 places.
    for (int k = 0; k < 2000; ++k)
        values.push_back(double(std::uniform_int_distribution<int>(-400000, 400000)(rng)) / 1024.0);  // exact halves
    for (double v : values)
        for (int d : {0, 1, 3, 4, 6, 8, 10, 12, places(rng), 31, -1}) {
            // The width goes down to -1, and the places include -1 and 31, so arguments outside
            // the usual range must match as well. ASSERT ends the test at the first difference,
            // which keeps one fault from printing thousands of lines.
            const int w = width(rng);
            ASSERT_EQ(fixedText(v, d, w), platform::formatFixed(v, d, w)) << v << ' ' << d << ' ' << w;
        }
    // Numbers at and beside a half of the last place, and numbers of just as
    // many places as asked for or one more: where the shortest digits and the
    // binary value could round apart.
    std::uniform_int_distribution<long long> whole(0, 99999999);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int k = 0; k < 20000; ++k) {
        const int p = std::uniform_int_distribution<int>(1, 14)(rng);
        // The shift by 0 to 26 bits makes whole parts of very different lengths, from 0 up to
        // eight digits.
        std::string text = std::to_string(whole(rng) >> std::uniform_int_distribution<int>(0, 26)(rng)) + '.';
        for (int i = 1; i < p; ++i)
            text += char('0' + digit(rng));
        // Every second number ends in 5 at place p, so at p - 1 places its written form is a tie,
        // such as 12.345 at two places.
        text += k % 2 ? '5' : char('0' + digit(rng));
        const double v = (k % 3 ? 1 : -1) * std::stod(text);
        // The next double below and above v lie just beside that tie, where the rounding has to go
        // clearly one way.
        for (double u : {v, std::nextafter(v, -1e300), std::nextafter(v, 1e300)})
            for (int d : {p - 1, p, p - 2, p + 1}) {
                // p of 1 makes p - 2 negative; negative places are covered by the loop above.
                if (d < 0)
                    continue;
                ASSERT_EQ(fixedText(u, d, 12), platform::formatFixed(u, d, 12)) << text << ' ' << d;
            }
    }
}

TEST(GridValues, PackedAnglesOfTheTableAreCheckedByTheirDigits)
{
    using namespace packedcases;
    for (const Case& c : cases()) {
        int d, m;
        double s;
        QStringList messages;
        const double r = KiemtraGocDPG(c.value, d, m, s, messages);
        // 360 degrees is told as a fault, and still read.
        EXPECT_EQ(messages.size(), c.d == 360 ? 1 : 0) << c.text.toStdString();
        EXPECT_NEAR(turnDifference(r, radians(c.degrees())), 0, kTolerance) << c.text.toStdString();
    }
}
