/*
 * Turns the state of a conversion page into numeric settings, a case code and a list of faults.
 * GetMatinh runs numbered steps over three objects: the controls, which step 1 may rewrite, the
 * settings, which are updated in place, and a result that starts as a copy of the previous one.
 * Helpers read one group of texts each and add a fault for a text they cannot use. Order matters,
 * because later steps read what earlier ones stored: zone before meridian and scale, ellipsoids
 * before construction systems, parameter sets before the change to radians.
 */
#include "datum/case_code.h"

#include "common/column_rules.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

// The offsets turn an item index into a number of decimals: item 4 gives packed angles with 4 + 2
// = 6, item 13 marked text with 13 - 11 = 2, item 19 radians with 19 - 13 = 6. Items 6 to 12 equal
// their own decimals. An index outside 0 to 24 falls back to packed with 0 decimals.
TAngleFormat GetDinhdangGoc(int item)
{
    if (item >= 0 && item <= 5)
        return {kDegPacked, item + 2};
    if (item >= 6 && item <= 12)
        return {kDegDecimal, item};
    if (item >= 13 && item <= 18)
        return {kDegMarked, item - 11};
    if (item >= 19 && item <= 24)
        return {kDegRadian, item - 13};
    return {kDegPacked, 0};
}

// An empty result tells GetMatinh to find the ellipsoid elsewhere: typed for kSystemOther, copied
// from the other side for kSystemConstruction. For kSystemCommonPoints step 6 leaves the axis and
// flattening as they came in.
std::optional<Ellipsoid> ellipsoidOfSystem(int system)
{
    switch (system) {
    case kSystemVN2000:
    case kSystemWGS84: return kWgs84;
    case kSystemUTM1975: return kEverest1830;
    case kSystemHN72: return kKrasovsky;
    default: return std::nullopt;
    }
}

namespace {

// The height flag changes BL and XY only; XYZ has its third coordinate already, and an unknown
// kind also reads as XYZ.
QString kindName(int kind, bool withHeight)
{
    switch (kind) {
    case kKindBL: return withHeight ? QStringLiteral("BLH") : QStringLiteral("BL");
    case kKindXY: return withHeight ? QStringLiteral("XYH") : QStringLiteral("XY");
    default: return QStringLiteral("XYZ");
    }
}

// Step 1: the zone carried by a prefixed easting in the first data row.
bool zoneFromPrefixedEasting(TConversionControls& c)
{
    QString y = c.firstRowY.trimmed();
    // The second row counts only when the first is blank; a filled first row that fails the tests
    // below is not replaced by it.
    if (y.isEmpty())
        y = c.secondRowY.trimmed();
    if (y.isEmpty())
        return false;
    ColumnLayout cols;
    ComputeColumns(y, ColumnRule::Normal, cols);
    std::optional<int> meridian;
    bool zoneOnly = false;
    if (cols.count == 2) {
        bool ok = false;
        const int prefix = int(platform::parseInt(cols.column(y, 0), &ok));
        if (!ok || prefix < 18 || prefix > 20)
            return false;
        // Prefix 18 stands for 105 degrees and each further zone adds 6, so 19 gives 111 and 20
        // gives 117.
        meridian = 105 + 6 * (prefix - 18);
    } else if (cols.count == 1) {
        bool ok = false;
        const double v = platform::parseDouble(cols.column(y, 0), &ok);
        if (!ok || v < 18000000.0)
            return false;
        // A joined prefix is cut off by the division: 19500000 gives int(1.5) = 1, hence 111
        // degrees. From 21000000 up, the zone width is still set but the meridian texts stay as
        // typed.
        if (v < 21000000.0)
            meridian = 105 + 6 * int((v - 18000000.0) / 1000000.0);
        else
            zoneOnly = true;
    } else {
        return false;
    }
    // Written into the controls because steps 3 and 5 of GetMatinh read the meridian and the zone
    // width from there. The minutes go to "00" with the degrees, so that old minutes do not shift
    // the new meridian.
    c.RGroupMuichieuCu = 1;
    if (!zoneOnly && meridian) {
        c.EKTDoCu = QString::number(*meridian);
        c.EKTPhutCu = QStringLiteral("00");
    }
    return true;
}

// Reads both parts before deciding, so two bad texts give two faults, and either one keeps
// `previous`. Blank minutes count as zero; 105 and 45 give 105.75 degrees, returned in radians.
double meridianOf(const QString& degrees, const QString& minutes, const QString& degName, const QString& minName,
                  double previous, QList<TControlFault>& faults)
{
    bool okD = false, okM = true;
    const int64_t d = platform::parseInt(degrees.trimmed(), &okD);
    double m = 0.0;
    if (!minutes.trimmed().isEmpty())
        m = platform::parseDouble(minutes.trimmed(), &okM);
    if (!okD)
        faults << TControlFault{degName, QStringLiteral("Kinh tuyến trục: phần độ không đúng số nguyên")};
    if (!okM)
        faults << TControlFault{minName, QStringLiteral("Kinh tuyến trục: phần phút không đúng số thực")};
    if (!okD || !okM)
        return previous;
    return (double(d) + m / 60.0) * kRadiansPerDegree;
}

// The two values are judged separately, so a good axis is stored even when the flattening is
// refused. The text holds 1/f: 298.257 is stored as about 0.0033528, and zero is refused before
// the division.
void typedEllipsoid(const QString& aText, const QString& rfText, const QString& aName, const QString& rfName,
                    double& a, double& f, QList<TControlFault>& faults)
{
    bool okA = false, okF = false;
    const double av = platform::parseDouble(aText.trimmed(), &okA);
    const double rf = platform::parseDouble(rfText.trimmed(), &okF);
    if (okA && av > 0)
        a = av;
    else
        faults << TControlFault{aName, QStringLiteral("Bán trục lớn của elipxoit không đúng số thực")};
    if (okF && rf != 0.0)
        f = 1.0 / rf;
    else
        faults << TControlFault{rfName, QStringLiteral("Độ dẹt (1/f) của elipxoit không đúng số thực")};
}

TThamso7 typedSet(const ParameterTexts& texts, const TThamso7& base, const QString& prefix, const QString& suffix,
                  QList<TControlFault>& faults)
{
    // Indexed by the positions fromTexts reports, and joined into control names such as
    // "EditRXW84_UTM", so the order here must match that of the parameter set.
    static const char* names[7] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "K"};
    QList<int> bad;
    const TThamso7 r = fromTexts(texts, base, &bad);
    for (int i : bad)
        faults << TControlFault{prefix + QString::fromLatin1(names[i]) + suffix,
                                QStringLiteral("Tham số %1 nhập không đúng số thực").arg(QString::fromLatin1(names[i]))};
    return r;
}

} // namespace

TCaseCode GetMatinh(TConversionControls& c, TConversionSettings& s, const TCaseCode& previous)
{
    // The copy supplies the meridians and tolerances that stay when a text is refused; the fields
    // reset below must not carry over from an earlier run.
    TCaseCode r = previous;
    r.faults.clear();
    r.UTM = false;
    r.Matinh.clear();
    r.oldSideChanged = false;
    const int oldSys = c.CBoxHeTDCu, newSys = c.CBoxHeTDMoi;
    // Only the sets this call loads are in arc seconds; a set left from an
    // earlier call is already in radians and must not be converted again.
    bool loaded1 = false, loaded2 = false;

    // 1. Zone from a prefixed easting of the first data row.
    {
        // The snapshot lets oldSideChanged mean a real difference: a prefixed easting that agrees
        // with the controls leaves it false.
        const TConversionControls before = c;
        if (zoneFromPrefixedEasting(c))
            r.oldSideChanged = before.RGroupMuichieuCu != c.RGroupMuichieuCu || before.EKTDoCu != c.EKTDoCu
                               || before.EKTPhutCu != c.EKTPhutCu;
    }
    // 2. Heights of the projection surfaces.
    s.HCCu = c.EditHCcu;
    s.HCMoi = c.EditHCMoi;
    // 3. Central meridians.
    r.L0 = meridianOf(c.EKTDoCu, c.EKTPhutCu, "EKTDoCu", "EKTPhutCu", r.L0, r.faults);
    r.L01 = meridianOf(c.EKTdoMoi, c.EKTPhutMoi, "EKTdoMoi", "EKTPhutMoi", r.L01, r.faults);
    // 4. Formats.
    r.angle = GetDinhdangGoc(c.CBoxDinhdanggocKQ);
    // One zero stands before the decimal point, so "0.000m" has four zeros and gives 3 decimals. A
    // text with no zero gives 0 instead of -1.
    r.Tpdai = std::max(0, int(c.CBoxDinhdangtoado.count(u'0')) - 1);
    // 5. Scale factors.
    auto scaleOf = [](int system, int zone) {
        return system == kSystemHN72 ? kScaleHN72 : (zone == 0 ? kScale3DegreeZone : kScale6DegreeZone);
    };
    r.Heso = scaleOf(oldSys, c.RGroupMuichieuCu);
    r.Heso1 = scaleOf(newSys, c.RGroupMuichieuMoi);
    // 6. Ellipsoids.
    if (const auto e = ellipsoidOfSystem(oldSys)) {
        s.BKCu = e->a;
        s.DodetCu = e->f;
    } else if (oldSys == kSystemOther) {
        typedEllipsoid(c.EditBKCu, c.EditDodetcu, "EditBKCu", "EditDodetcu", s.BKCu, s.DodetCu, r.faults);
    }
    if (const auto e = ellipsoidOfSystem(newSys)) {
        s.BKMoi = e->a;
        s.DodetMoi = e->f;
    } else if (newSys == kSystemOther) {
        typedEllipsoid(c.EditBKmoi, c.EditDodetmoi, "EditBKmoi", "EditDodetmoi", s.BKMoi, s.DodetMoi, r.faults);
    }
    // 7. Construction systems take the ellipsoid of the other side.
    if (oldSys == kSystemConstruction && newSys != kSystemConstruction) {
        // Relies on step 6 having settled the new side; moved above it, this would copy values of
        // an earlier call.
        s.BKCu = s.BKMoi;
        s.DodetCu = s.DodetMoi;
        r.Matinh = QStringLiteral("CTXYtoKXY");
    } else if (oldSys == kSystemConstruction && newSys == kSystemConstruction) {
        // With no national side to copy from, both sides take WGS-84.
        s.BKCu = s.BKMoi = kWgs84.a;
        s.DodetCu = s.DodetMoi = kWgs84.f;
        r.Matinh = QStringLiteral("CTXYtoCTXY");
    } else if (newSys == kSystemConstruction) {
        s.BKMoi = s.BKCu;
        s.DodetMoi = s.DodetCu;
        r.Matinh = QStringLiteral("KXYtoCTXY");
    }
    // 8. One national system on both sides.
    if (oldSys == newSys && oldSys <= kSystemHN72) {
        // The upper bound of the test relies on kSystemHN72 being the last national index in
        // SystemIndex.
        s.Thamso7 = kIdentity7;
        loaded1 = true;
        r.Matinh = kindName(c.CBoxKieuTDcu, false) + QStringLiteral("to") + kindName(c.CBoxKieuTDmoi, false);
    }
    // 9. VN2000 <-> WGS-84.
    const auto vnSet = [](int item) { return item == 1 ? Vn2000Set::GeoTools : Vn2000Set::QD05_2007; };
    if ((oldSys == kSystemVN2000 && newSys == kSystemWGS84) || (oldSys == kSystemWGS84 && newSys == kSystemVN2000)) {
        const Vn2000Set set = vnSet(c.RGroupTSTCWGS84_VN2000);
        s.Thamso7 = oldSys == kSystemVN2000 ? vn2000ToWgs84(set) : wgs84ToVn2000(set);
        loaded1 = true;
        // The stock set is loaded first because typedSet takes it as the base for the typed texts.
        if (c.CheckBoxSuaW84_VN2000)
            s.Thamso7 = typedSet(c.EditW84_VN2000, s.Thamso7, "Edit", "W84_VN2000", r.faults);
    }
    // 10. UTM before 1975.
    const bool utmEdits = c.CheckBoxSuaW84_UTM;
    if (oldSys == kSystemWGS84 && newSys == kSystemUTM1975) {
        s.Thamso7 = wgs84ToUtm75();
        loaded1 = true;
        if (utmEdits)
            s.Thamso7 = typedSet(c.EditW84_UTM, s.Thamso7, "Edit", "W84_UTM", r.faults);
    } else if (oldSys == kSystemUTM1975 && newSys == kSystemWGS84) {
        s.Thamso7 = utm75ToWgs84();
        loaded1 = true;
        if (utmEdits)
            s.Thamso7 = typedSet(c.EditW84_UTM, s.Thamso7, "Edit", "W84_UTM", r.faults);
    } else if (oldSys == kSystemVN2000 && newSys == kSystemUTM1975) {
        r.UTM = true;
        s.Thamso7 = vn2000ToWgs84(vnSet(c.RGroupTSTCWGS84_VN2000UTM));
        loaded1 = true;
        s.Thamso7Step2 = wgs84ToUtm75();
        loaded2 = true;
        // The typed set belongs to the WGS-84 and UTM leg, which is the second step in this
        // direction and the first one in the opposite branch below.
        if (utmEdits)
            s.Thamso7Step2 = typedSet(c.EditW84_UTM, s.Thamso7Step2, "Edit", "W84_UTM", r.faults);
    } else if (oldSys == kSystemUTM1975 && newSys == kSystemVN2000) {
        r.UTM = true;
        s.Thamso7 = utm75ToWgs84();
        loaded1 = true;
        s.Thamso7Step2 = wgs84ToVn2000(vnSet(c.RGroupTSTCWGS84_VN2000UTM));
        loaded2 = true;
        if (utmEdits)
            s.Thamso7 = typedSet(c.EditW84_UTM, s.Thamso7, "Edit", "W84_UTM", r.faults);
    }
    // 11. WGS-84 <-> HN72 goes through VN2000 and the local fit.
    if (oldSys == kSystemWGS84 && newSys == kSystemHN72) {
        r.UTM = false;
        s.Thamso7 = wgs84ToVn2000(vnSet(c.RaGroup7thamsoWGS84toHN72));
        loaded1 = true;
    } else if (oldSys == kSystemHN72 && newSys == kSystemWGS84) {
        r.UTM = false;
        s.Thamso7 = vn2000ToWgs84(vnSet(c.RaGroup7thamsoHN72toWGS84));
        loaded1 = true;
    }
    // 12. Typed parameters of "Hệ tọa độ khác".
    if ((oldSys == kSystemOther && newSys != kSystemConstruction)
        || (oldSys != kSystemConstruction && newSys == kSystemOther)) {
        // Thamso7 may still be in radians from an earlier call, so unless this call loaded it the
        // base is a fresh TThamso7. Setting loaded1 then makes step 15 convert the typed
        // rotations.
        s.Thamso7 = typedSet(c.EditOther, loaded1 ? s.Thamso7 : TThamso7{}, "Edit", "", r.faults);
        loaded1 = true;
    }
    // 13. Tolerances of the VN2000 -> HN72 iteration.
    if (oldSys == kSystemVN2000 && newSys == kSystemHN72) {
        bool okX = false, okY = false;
        const double dx = platform::parseDouble(c.EditDX2000.trimmed(), &okX);
        const double dy = platform::parseDouble(c.EditDY2000.trimmed(), &okY);
        // Zero and negative tolerances are refused like unreadable text, and the earlier DXLap
        // stays.
        if (okX && dx > 0)
            r.DXLap = dx;
        else
            r.faults << TControlFault{"EditDX2000", QStringLiteral("Độ chính xác tính lặp Dx phải là số dương")};
        if (okY && dy > 0)
            r.DYLap = dy;
        else
            r.faults << TControlFault{"EditDY2000", QStringLiteral("Độ chính xác tính lặp Dy phải là số dương")};
        r.HesoHN72 = r.Heso1;
    }
    // 14. Cross-datum case code.
    if (c.IDChuyen == 1)
        r.Matinh = kindName(c.CBoxKieuTDcu, true) + QStringLiteral("to") + kindName(c.CBoxKieuTDmoi, true);
    // 15. Rotations to radians, e2, the page's meridian and scale.
    if (loaded1)
        s.Thamso7 = toRadians(s.Thamso7);
    if (loaded2)
        s.Thamso7Step2 = toRadians(s.Thamso7Step2);
    // Has to follow steps 6 and 7, which may both change the axis and flattening of a side.
    s.deriveE2();
    r.L0D = r.L0;
    r.HesoD = r.Heso;
    return r;
}

} // namespace datum
