/*
 * Checks province meridian lookups and longitude zoning against fixed tables, then compares the
 * VN2000 province list with the EPSG definitions held by PROJ. The comparison reduces names from
 * both sides to plain ASCII keys, collects the EPSG meridians in a map, and looks up each province
 * there. Zone cases take degrees and expect radians, plus a label returned through a reference.
 */
#include "datum/zones.h"

#include "datum/projection/ellipsoid.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QRegularExpression>
#include <cmath>
#include <map>

using namespace datum;

TEST(Provinces, LookUpsWithSpellings)
{
    struct Case {
        const char* text;
        std::optional<TProvinceMeridian> vn, hn;
    };
    // The first two rows show that the lookups accept different spellings: the hyphenated form is
    // found for VN2000 but not for HN72. Case and outer spaces do not matter, but marks do, so
    // "Hanoi" finds nothing.
    const Case cases[] = {
        {" thừa thiên -huế ", TProvinceMeridian{107, 0}, std::nullopt},
        {"THỪA THIÊN HUẾ", TProvinceMeridian{107, 0}, TProvinceMeridian{107, 30}},
        {"TP Hồ Chí Minh", TProvinceMeridian{105, 45}, TProvinceMeridian{105, 0}},
        {"Hà Nội", TProvinceMeridian{105, 0}, TProvinceMeridian{105, 45}},
        {"tp hà nội", TProvinceMeridian{105, 0}, TProvinceMeridian{105, 45}},
        {"Bà Rịa- Vũng Tàu", TProvinceMeridian{107, 45}, TProvinceMeridian{107, 0}},
        {"Lạng Sơn", TProvinceMeridian{107, 15}, TProvinceMeridian{107, 0}},
        {"Hanoi", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetkinhtuyenVN2000(QString::fromUtf8(c.text)), c.vn) << c.text;
        EXPECT_EQ(GetkinhtuyenHN72(QString::fromUtf8(c.text)), c.hn) << c.text;
    }
    // Typed with combining marks (decomposed form), it still matches.
    EXPECT_EQ(GetkinhtuyenVN2000(QStringLiteral("Lâm Đồng").normalized(QString::NormalizationForm_D)),
              (TProvinceMeridian{107, 45}));
    EXPECT_EQ((TProvinceMeridian{105, 0}).minutesText(), "00");
    EXPECT_EQ((TProvinceMeridian{107, 45}).degreesText(), "107");
    EXPECT_EQ(provinceNames().size(), 63);
    EXPECT_EQ(provinceNames()[kDefaultProvinceIndex], QStringLiteral("Hà Nội"));
    // Shorthand is expanded whatever its case or leading space; text that is no shorthand comes
    // back unchanged.
    EXPECT_EQ(fixProvinceText(QStringLiteral(" caâ")), QStringLiteral("Cần Thơ"));
    EXPECT_EQ(fixProvinceText(QStringLiteral("CAÀ")), QStringLiteral("Cà Mau"));
    EXPECT_EQ(fixProvinceText(QStringLiteral("Huế")), QStringLiteral("Huế"));
}

namespace {

// Province name without marks, letters only, lower case ("Thừa Thiên - Huế" -> "thuathienhue").
QString plain(QString s)
{
    // Đ has no canonical decomposition, so it must be replaced first; otherwise the ASCII filter
    // would drop it and "Đồng" would become "ong".
    s.replace(u'Đ', u'D').replace(u'đ', u'd');
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : s)
        if (c.isLetter() && c.unicode() < 128)
            out += c.toLower();
    // EPSG's spellings of two provinces.
    if (out == "backan") out = "baccan";
    // Map keys and lookups both pass through here, so either spelling yields the same key.
    if (out == "daknong") out = "dacnong";
    return out;
}

} // namespace

// Every VN2000 province meridian equals the meridian of the EPSG provincial
// system whose area of use names that province; the provinces no provincial
// system names lie on the standard 3 degree meridians 105 and 108 (EPSG 5897, 5898).
TEST(Provinces, Vn2000MeridiansEqualEpsgProvincialSystems)
{
    PJ_CONTEXT* ctx = proj_context_create();
    std::map<QString, double> epsgMeridian;
    QList<int> codes{5897, 5898, 5899};
    for (int c = 9205; c <= 9218; ++c)
        codes << c;
    for (int code : codes) {
        PJ* crs = proj_create(ctx, ("EPSG:" + std::to_string(code)).c_str());
        ASSERT_NE(crs, nullptr) << code;
        const char* areaName = nullptr;
        proj_get_area_of_use(ctx, crs, nullptr, nullptr, nullptr, nullptr, &areaName);
        // Both PROJ strings belong to crs, so they are copied into QString before proj_destroy.
        const QString projString = QString::fromUtf8(proj_as_proj_string(ctx, crs, PJ_PROJ_5, nullptr));
        const auto m = QRegularExpression("lon_0=([0-9.]+)").match(projString);
        ASSERT_TRUE(m.hasMatch()) << code;
        const double lon0 = m.captured(1).toDouble();
        if (code == 5897) {
            EXPECT_EQ(lon0, 105.0);
        }
        if (code == 5898) {
            EXPECT_EQ(lon0, 108.0);
        }
        if (code != 5897 && code != 5898) {
            QString area = QString::fromUtf8(areaName).section(" - ", 1);
            // The plural comes before the singular: replacing "province" first would turn
            // "provinces" into ";s" and leave a false name "s" in the map.
            for (const char* w : {"provinces", "province", "municipality", "cities", "city"})
                area.replace(QString::fromLatin1(w), ";");
            area.replace(" and ", ";").replace(",", ";").replace(".", ";");
            for (const QString& part : area.split(';', Qt::SkipEmptyParts))
                if (!plain(part).isEmpty())
                    epsgMeridian[plain(part)] = lon0;
        }
        proj_destroy(crs);
    }
    proj_context_destroy(ctx);

    int named = 0;
    for (const QString& name : provinceNames()) {
        const auto mine = GetkinhtuyenVN2000(name);
        ASSERT_TRUE(mine.has_value()) << name.toStdString();
        // Quarter degrees are exact in binary, for example 107 + 45 / 60.0 = 107.75, so exact
        // comparison works.
        const double ours = mine->degrees + mine->minutes / 60.0;
        const auto it = epsgMeridian.find(plain(name));
        if (it != epsgMeridian.end()) {
            ++named;
            EXPECT_EQ(ours, it->second) << name.toStdString();
        } else {
            EXPECT_TRUE(ours == 105.0 || ours == 108.0) << name.toStdString() << " " << ours;
        }
    }
    EXPECT_EQ(named, int(epsgMeridian.size())) << "every province EPSG names is one of ours";
    // The equality above would also hold for an empty map, so this lower bound catches area names
    // that failed to parse.
    EXPECT_GE(named, 40);
}

TEST(Zones, MeridianAndLabelOfALongitude)
{
    struct Case {
        double Lo;
        int Id;
        double meridian;
        int label;
    };
    // Id 1 selects six degree zones and Id 0 three degree ones, whose label appends 1 or 2 to the
    // six degree number. Both edges of the 105 zone, 103.5 and 106.5, belong to it, so ties do not
    // round in one direction. A six degree zone owns its lower edge: 102 gives 105, and 180 wraps
    // to -177.
    const Case cases[] = {
        {105.5, 1, 105, 48},    {103.5, 0, 105, 482},   {103.4999, 0, 102, 481}, {106.5, 0, 105, 482},
        {106.5001, 0, 108, 491}, {-0.5, 1, -3, 30},     {108.0, 0, 108, 491},    {111.0, 1, 111, 49},
        {102.0, 1, 105, 48},    {179.9, 1, 177, 60},    {180.0, 1, -177, 1},
        // any turn of the circle gives the zone of the same meridian
        {465.5, 1, 105, 48},    {-254.5, 1, 105, 48},   {-256.5001, 0, 102, 481},  {466.5001, 0, 108, 491},
        {-180.0, 1, -177, 1},   {-540.5, 1, 177, 60},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a label that was never written fails the check.
        int label = -1;
        EXPECT_DOUBLE_EQ(GetL0AndZone(c.Lo, c.Id, label), c.meridian * kRadiansPerDegree) << c.Lo;
        EXPECT_EQ(label, c.label) << c.Lo << " Id " << c.Id;
        EXPECT_DOUBLE_EQ(GetL0(c.Lo, c.Id), c.meridian * kRadiansPerDegree);
    }
    // An unknown Id returns zero and leaves the label untouched, which the sentinel 77 reveals.
    int label = 77;
    EXPECT_EQ(GetL0AndZone(105.0, 2, label), 0.0);
    EXPECT_EQ(label, 77);
    for (const double Lo : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
        for (const int Id : {0, 1}) {
            // NaN never equals itself, so isnan is needed here.
            EXPECT_TRUE(std::isnan(GetL0AndZone(Lo, Id, label))) << Lo << " Id " << Id;
            EXPECT_EQ(label, 77) << Lo << " Id " << Id;
            EXPECT_TRUE(std::isnan(GetL0(Lo, Id)));
        }
    }
    // These prefixes are numbered differently from the labels above: 111 is 6 * 19 - 3 here, but
    // has label 49 there.
    EXPECT_EQ(meridianOfZonePrefix(19), 111);
    EXPECT_EQ(meridianOfZonePrefix(21), std::nullopt);
}
