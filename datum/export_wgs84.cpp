/*
 * Turns result rows of the new coordinate system into WGS-84 latitude and longitude texts. The
 * settings are loaded in reverse of a normal run: the new system fills the old-side slots and
 * WGS-84 the new side, so the shared geodesy steps run from the user's system towards WGS-84. That
 * load must come first, because each row conversion reads the ellipsoid, seven-parameter set,
 * central meridian and scale it leaves behind. Rows are reduced to radians by coordinate kind,
 * then formatted directly or taken through the datum shift.
 */
#include "datum/export_wgs84.h"

#include "datum/grid_values.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

TCaseCode GetThamsoHeMoiWGS84(const TConversionControls& c, TConversionSettings& s, const TCaseCode& previous)
{
    // Starting from the previous code means an unreadable central meridian leaves the earlier L0
    // in place, with a fault added.
    TCaseCode r = previous;
    r.faults.clear();
    bool okD = false, okM = true;
    const int64_t d = platform::parseInt(c.EKTdoMoi.trimmed(), &okD);
    // Blank minutes count as 0, which is why okM starts true. Degrees 105 with minutes 45 give
    // 105.75 degrees, stored as about 1.8457 radians.
    const double m = c.EKTPhutMoi.trimmed().isEmpty() ? 0.0 : platform::parseDouble(c.EKTPhutMoi.trimmed(), &okM);
    if (okD && okM)
        r.L0 = (double(d) + m / 60.0) * kRadiansPerDegree;
    else
        r.faults << TControlFault{okD ? "EKTPhutMoi" : "EKTdoMoi", QStringLiteral("Kinh tuyến trục không đúng số")};
    // XYtoBL is given HCCu below, so the new system's surface height has to sit in the old-side
    // slot.
    s.HCCu = c.EditHCMoi;
    r.Heso = c.CBoxHeTDMoi == kSystemHN72 ? kScaleHN72
                                           : (c.RGroupMuichieuMoi == 0 ? kScale3DegreeZone : kScale6DegreeZone);
    s.BKMoi = kWgs84.a;
    s.DodetMoi = kWgs84.f;
    if (const auto e = ellipsoidOfSystem(c.CBoxHeTDMoi)) {
        s.BKCu = e->a;
        s.DodetCu = e->f;
    } else if (c.CBoxHeTDMoi == kSystemConstruction) {
        s.BKCu = kWgs84.a;
        s.DodetCu = kWgs84.f;
    } else if (c.CBoxHeTDMoi == kSystemOther) {
        bool okA = false, okF = false;
        const double a = platform::parseDouble(c.EditBKmoi.trimmed(), &okA);
        const double rf = platform::parseDouble(c.EditDodetmoi.trimmed(), &okF);
        if (okA && a > 0)
            s.BKCu = a;
        else
            r.faults << TControlFault{"EditBKmoi", QStringLiteral("Bán trục lớn của elipxoit không đúng số thực")};
        // The field holds 1/f, so a typed 298.3 is stored as about 0.00335233. Zero is refused
        // because it cannot be inverted; a refused text leaves the slot as it was.
        if (okF && rf != 0)
            s.DodetCu = 1.0 / rf;
        else
            r.faults << TControlFault{"EditDodetmoi", QStringLiteral("Độ dẹt (1/f) của elipxoit không đúng số thực")};
    }
    QList<int> bad;
    QString prefix, suffix;
    switch (c.CBoxHeTDMoi) {
    case kSystemVN2000: {
        const Vn2000Set set = c.RGroupTSTCWGS84_VN2000 == 1 ? Vn2000Set::GeoTools : Vn2000Set::QD05_2007;
        s.Thamso7 = vn2000ToWgs84(set);
        if (c.CheckBoxSuaW84_VN2000) {
            s.Thamso7 = fromTexts(c.EditW84_VN2000, s.Thamso7, &bad);
            suffix = "W84_VN2000";
        }
        break;
    }
    case kSystemUTM1975:
        s.Thamso7 = utm75ToWgs84();
        if (c.CheckBoxSuaW84_UTM) {
            s.Thamso7 = fromTexts(c.EditW84_UTM, s.Thamso7, &bad);
            suffix = "W84_UTM";
        }
        break;
    case kSystemHN72:
    case kSystemOther:
        s.Thamso7 = fromTexts(c.EditOther, TThamso7{}, &bad);
        break;
    default:
        s.Thamso7 = kIdentity7;
        break;
    }
    // The order must match the indices collected in bad. Index 0 with the VN2000 suffix names the
    // control EditDXW84_VN2000; without a suffix it is EditDX.
    static const char* names[7] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "K"};
    for (int i : bad)
        r.faults << TControlFault{"Edit" + QString::fromLatin1(names[i]) + suffix,
                                  QStringLiteral("Tham số %1 nhập không đúng số thực").arg(QString::fromLatin1(names[i]))};
    // Done once, after the switch, so that published and typed sets both pass through it. A second
    // conversion would shrink the rotations to almost nothing.
    s.Thamso7 = toRadians(s.Thamso7);
    // Needs the final flattenings: XYtoBL takes E2Cu, which would otherwise still belong to the
    // previous ellipsoid.
    s.deriveE2();
    // L0D and HesoD keep the defaults that the grid readers restore after a row with a zone prefix
    // has changed L0 and Heso.
    r.L0D = r.L0;
    r.HesoD = r.Heso;
    return r;
}

namespace {

// Degrees of a result angle text, by the result format; nothing when it does not read.
std::optional<double> degreesOf(const QString& text, const TAngleFormat& f)
{
    bool ok = false;
    if (f.Deg == kDegDecimal || f.Deg == kDegRadian) {
        const double v = platform::parseDouble(text.trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        return f.Deg == kDegRadian ? v * kDegreesPerRadian : v;
    }
    // Accepts a packed number or separate columns: 1053000 and "105 30 00" both become 105.5.
    const std::optional<double> packed = PackedAngleOfText(text);
    if (!packed)
        return std::nullopt;
    // By the digits of its text, so a written 1053000.00 comes back as
    // exactly 105.5 degrees in the export's 15 decimals.
    return PackedDmsTextToRad(PackedNumberText(*packed)) * kDegreesPerRadian;
}

// Of the degrees' 15 significant digits: a latitude typed prints as typed.
QString degreesText(double degrees) { return platform::formatFixedSignificant(degrees, 15); }

} // namespace

std::optional<TWgs84Point> TranAlltoBLWGS84(const QString& sX, const QString& sY, const QString& sH, int newSystem,
                                            int newKind, const TAngleFormat& fmt, const TConversionSettings& s,
                                            const TCaseCode& code)
{
    // The loader's default case gives these systems the identity set, so their coordinates would
    // come out unshifted yet labelled WGS-84.
    if (newSystem == kSystemConstruction || newSystem == kSystemCommonPoints)
        return std::nullopt;
    bool okX = false, okY = false;
    TWgs84Point p;
    double Brad = 0, Lrad = 0, H = 0;
    // A blank third text leaves H at 0 for BL and XY rows, while an unreadable one rejects the
    // row.
    bool hasH = !sH.trimmed().isEmpty();
    if (hasH) {
        bool okH = false;
        H = platform::parseDouble(sH.trimmed(), &okH);
        if (!okH)
            return std::nullopt;
    }
    if (newKind == kKindBL) {
        const auto b = degreesOf(sX, fmt), l = degreesOf(sY, fmt);
        if (!b || !l)
            return std::nullopt;
        Brad = *b * kRadiansPerDegree;
        Lrad = *l * kRadiansPerDegree;
    } else if (newKind == kKindXY) {
        const double X = platform::parseDouble(sX.trimmed(), &okX), Y = platform::parseDouble(sY.trimmed(), &okY);
        if (!okX || !okY)
            return std::nullopt;
        double B, L;
        // B and L come back in degrees, hence the conversion below.
        XYtoBL(s.BKCu, s.E2Cu, X, Y, code.L0, code.Heso, s.HCCu, B, L);
        Brad = B * kRadiansPerDegree;
        Lrad = L * kRadiansPerDegree;
    } else {
        const double X = platform::parseDouble(sX.trimmed(), &okX), Y = platform::parseDouble(sY.trimmed(), &okY);
        if (!okX || !okY || !hasH)
            return std::nullopt;
        // Earth-centred coordinates of the result system, on its own ellipsoid.
        geocentricToGeodetic(s.BKCu, s.DodetCu, X, Y, H, Brad, Lrad, H);
    }
    if (newSystem == kSystemWGS84) {
        p.BB = Brad * kDegreesPerRadian;
        p.LL = Lrad * kDegreesPerRadian;
        // For an XYZ row sH is the Z coordinate, so the computed height is written instead.
        p.sH1 = newKind == kKindXYZ ? platform::formatFixed(H, 4) : sH;
        if (newKind == kKindBL && fmt.Deg == kDegDecimal) {
            p.sX1 = sX;
            p.sY1 = sY;
        } else {
            p.sX1 = degreesText(p.BB);
            p.sY1 = degreesText(p.LL);
        }
    } else {
        double X, Y, Z, x1, y1, z1, B1, L1, H1;
        s.BLHtoXYZ(Brad, Lrad, H, X, Y, Z);
        s.XYZtoXYZ(X, Y, Z, x1, y1, z1);
        s.XYZtoBLH(x1, y1, z1, B1, L1, H1);
        p.BB = B1 * kDegreesPerRadian;
        p.LL = L1 * kDegreesPerRadian;
        p.sX1 = degreesText(p.BB);
        p.sY1 = degreesText(p.LL);
        // Without an input height, H1 only reflects the assumed 0 carried through the shift, so a
        // plain zero is written.
        p.sH1 = hasH ? platform::formatFixed(H1, 4) : QStringLiteral("0.0000");
    }
    p.sX1 = p.sX1.left(18);
    p.sY1 = p.sY1.left(18);
    return p;
}

} // namespace datum
