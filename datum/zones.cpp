/*
 * Finds central meridians in two ways: by province name in a fixed table, and by longitude through
 * zone arithmetic. A province text is normalised by key, sought by findProvince among the names
 * and then the aliases, and the row found gives its VN2000 or HN72 columns. Longitudes go through
 * GetL0AndZone, which takes degrees and returns radians; GetL0 drops its zone label. The tables
 * are constant, so no call affects a later one.
 */
#include "datum/zones.h"

#include "datum/projection/ellipsoid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace datum {

namespace {

// The row order is also the item order of provinceNames, and kAliases refers to rows by index, so
// inserting or moving a row means adjusting the aliases and kDefaultProvinceIndex as well.
struct Province {
    const char* name;
    int vnDeg, vnMin, hnDeg, hnMin;
};

// Item text, VN2000 meridian, HN72 meridian.
const Province kProvinces[63] = {
    {"Lai Châu", 103, 0, 103, 0},      {"Điện Biên", 103, 0, 103, 0},     {"Sơn La", 104, 0, 104, 0},
    {"Lào Cai", 104, 45, 104, 0},      {"Yên Bái", 104, 45, 104, 30},     {"Hà Giang", 105, 30, 105, 0},
    {"Tuyên Quang", 106, 0, 105, 0},   {"Phú Thọ", 104, 45, 105, 0},      {"Vĩnh Phúc", 105, 0, 105, 0},
    {"Cao Bằng", 105, 45, 106, 0},     {"Lạng Sơn", 107, 15, 107, 0},     {"Bắc Cạn", 106, 30, 106, 0},
    {"Thái Nguyên", 106, 30, 106, 0},  {"Bắc Giang", 107, 0, 106, 30},    {"Bắc Ninh", 105, 30, 106, 0},
    {"Quảng Ninh", 107, 45, 107, 0},   {"Hải Phòng", 105, 45, 107, 0},    {"Hải Dương", 105, 30, 106, 0},
    {"Hưng Yên", 105, 30, 106, 0},     {"Hà Nội", 105, 0, 105, 45},       {"Hòa Bình", 106, 0, 105, 0},
    {"Hà Nam", 105, 0, 106, 0},        {"Nam Định", 105, 30, 106, 0},     {"Thái Bình", 105, 30, 106, 0},
    {"Ninh Bình", 105, 0, 106, 0},     {"Thanh Hóa", 105, 0, 105, 0},     {"Nghệ An", 104, 45, 105, 0},
    {"Hà Tĩnh", 105, 30, 106, 0},      {"Quảng Bình", 106, 0, 106, 30},   {"Quảng Trị", 106, 15, 107, 0},
    {"Thừa Thiên - Huế", 107, 0, 107, 30}, {"Đà Nẵng", 107, 45, 108, 0},  {"Quảng Nam", 107, 45, 108, 0},
    {"Quảng Ngãi", 108, 0, 109, 0},    {"Bình Định", 108, 15, 109, 0},    {"Kon Tum", 107, 30, 108, 0},
    {"Gia Lai", 108, 30, 108, 0},      {"Đắk Lắk", 108, 30, 108, 0},      {"Đắc Nông", 108, 30, 108, 0},
    {"Phú Yên", 108, 30, 109, 0},      {"Khánh Hòa", 108, 15, 109, 0},    {"Ninh Thuận", 108, 15, 109, 0},
    {"Bình Thuận", 108, 30, 108, 0},   {"Lâm Đồng", 107, 45, 108, 0},     {"Bình Dương", 105, 45, 107, 0},
    {"Bình Phước", 106, 15, 107, 0},   {"Đồng Nai", 107, 45, 107, 0},     {"Bà Rịa - Vũng Tàu", 107, 45, 107, 0},
    {"Tây Ninh", 105, 30, 106, 0},     {"Long An", 105, 45, 106, 0},      {"Tiền Giang", 105, 45, 106, 0},
    {"Bến Tre", 105, 45, 106, 0},      {"Đồng Tháp", 105, 0, 106, 0},     {"Vĩnh Long", 105, 30, 106, 0},
    {"Trà Vinh", 105, 30, 106, 0},     {"An Giang", 104, 45, 105, 0},     {"Kiên Giang", 104, 30, 105, 0},
    {"Cần Thơ", 105, 0, 106, 0},       {"Hậu Giang", 105, 0, 106, 0},     {"Sóc Trăng", 105, 30, 106, 0},
    {"Bạc Liêu", 105, 0, 106, 0},      {"Cà Mau", 104, 30, 105, 0},       {"Hồ Chí Minh", 105, 45, 105, 0},
};

struct Alias {
    const char* spelling;  // upper case
    int province;
    // When true, only the VN2000 look-up accepts the spelling; for HN72 the same text finds no
    // province.
    bool vn2000Only;
};

const Alias kAliases[] = {
    {"TP HÀ NỘI", 19, false},
    {"THỪA THIÊN-HUẾ", 30, false},
    {"THỪA THIÊN- HUẾ", 30, false},
    {"THỪA THIÊN -HUẾ", 30, true},
    {"THỪA THIÊN HUẾ", 30, false},
    {"BÀ RỊA-VŨNG TÀU", 47, false},
    {"BÀ RỊA -VŨNG TÀU", 47, false},
    {"BÀ RỊA- VŨNG TÀU", 47, false},
    {"BÀ RỊA VŨNG TÀU", 47, false},
    {"TP HỒ CHÍ MINH", 62, false},
};

// Upper case in composed form, so a name typed with combining marks matches too.
QString key(const QString& text) { return text.trimmed().normalized(QString::NormalizationForm_C).toUpper(); }

std::optional<int> findProvince(const QString& text, bool vn2000)
{
    // Case and outer spaces do not matter, inner spaces do: a name typed without the spaces around
    // its hyphen misses the table and is found only through an alias.
    const QString k = key(text);
    for (int i = 0; i < 63; ++i)
        if (key(QString::fromUtf8(kProvinces[i].name)) == k)
            return i;
    for (const Alias& a : kAliases)
        if ((vn2000 || !a.vn2000Only) && key(QString::fromUtf8(a.spelling)) == k)
            return a.province;
    return std::nullopt;
}

} // namespace

// Minutes are sixtieths: 104 degrees 45 minutes is 104.75 degrees before the change to radians.
double TProvinceMeridian::radians() const { return (degrees + minutes / 60.0) * kRadiansPerDegree; }

const QStringList& provinceNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Province& p : kProvinces)
            list << QString::fromUtf8(p.name);
        return list;
    }();
    return names;
}

std::optional<TProvinceMeridian> GetkinhtuyenVN2000(const QString& provinceText)
{
    if (const auto i = findProvince(provinceText, true))
        return TProvinceMeridian{kProvinces[*i].vnDeg, kProvinces[*i].vnMin};
    return std::nullopt;
}

std::optional<TProvinceMeridian> GetkinhtuyenHN72(const QString& provinceText)
{
    if (const auto i = findProvince(provinceText, false))
        return TProvinceMeridian{kProvinces[*i].hnDeg, kProvinces[*i].hnMin};
    return std::nullopt;
}

QString fixProvinceText(const QString& provinceText)
{
    const QString k = key(provinceText);
    // Compared through key, so lower-case or untrimmed forms are mended too. The replacements are
    // spelled as in kProvinces, which lets the look-up find them afterwards.
    if (k == key(QStringLiteral("CAÂ")) || k == key(QStringLiteral("CAẦ")))
        return QStringLiteral("Cần Thơ");
    if (k == key(QStringLiteral("CAÀ")))
        return QStringLiteral("Cà Mau");
    return provinceText;
}

double GetL0AndZone(double Lo, int Id, int& UTMZone)
{
    if (Id != 0 && Id != 1)
        return 0.0;
    // A longitude that is no number has no zone: refused before any conversion to int.
    if (!std::isfinite(Lo))
        return std::numeric_limits<double>::quiet_NaN();
    // Into [-180, 180), whatever turn the longitude was given in.
    double Lw = std::fmod(Lo + 180.0, 360.0);
    // fmod keeps the sign of its first operand, so longitudes below -180 leave a negative
    // remainder: -190 gives -10, then 350 here, and 170 after the shift back.
    if (Lw < 0.0)
        Lw += 360.0;
    Lw -= 180.0;
    // The cap at 59 is for rounding: a tiny negative remainder plus 360 can become exactly 360,
    // whose quotient of 60 would otherwise make a zone 61.
    const int z = std::min(int(std::floor((Lw + 180.0) / 6.0)), 59) + 1;
    // Central meridian of 6 degree zone z: longitude 105.5 gives z = 48 and e = 47 * 6 - 177 =
    // 105, and with Id 0 it falls in the middle zone, label 482.
    const double e = (z - 1) * 6.0 - 177.0;
    double meridian = 0.0;
    if (Id == 1) {
        meridian = e;
        UTMZone = z;
    } else if (Lw < e - 1.5) {
        meridian = e - 3.0;
        UTMZone = 10 * z + 1;
    } else if (Lw <= e + 1.5) {
        meridian = e;
        UTMZone = 10 * z + 2;
    } else {
        meridian = e + 3.0;
        // The eastern edge of zone z is the western edge of zone z + 1 and takes that zone's
        // label, so both approaches agree: 101 (z = 47, e = 99) and 102 (z = 48, e = 105) both
        // give meridian 102 and label 481.
        UTMZone = 10 * (z + 1) + 1;
    }
    return meridian * kRadiansPerDegree;
}

double GetL0(double Lo, int Id)
{
    int zone = 0;
    return GetL0AndZone(Lo, Id, zone);
}

std::optional<int> meridianOfZonePrefix(int zone)
{
    // The prefix is 30 less than the zone number in GetL0AndZone, so the meridian is 6 * zone - 3:
    // prefix 18 is zone 48, on 105. The result is in degrees, not in radians as from GetL0.
    switch (zone) {
    case 17: return 99;
    case 18: return 105;
    case 19: return 111;
    case 20: return 117;
    default: return std::nullopt;
    }
}

} // namespace datum
