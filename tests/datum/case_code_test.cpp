/*
 * Feeds form states to GetMatinh and checks what comes back in three places: the returned
 * TCaseCode, the TConversionSettings filled by reference, and the controls, which the call may
 * rewrite. Each state starts from pair(), which sets the two systems, their coordinate kinds and
 * the job; a test then changes only the fields it is about. Settings are reused between calls
 * inside a test, so values loaded by one call are still present in the next, and some checks rely
 * on that. Edits that can't be used come back as entries in faults, not as exceptions.
 */
#include "datum/case_code.h"

#include <gtest/gtest.h>

using namespace datum;

namespace {

TConversionControls pair(int oldSys, int newSys, int oldKind = kKindXY, int newKind = kKindXY, int job = 0)
{
    TConversionControls c;
    c.CBoxHeTDCu = oldSys;
    c.CBoxHeTDMoi = newSys;
    c.CBoxKieuTDcu = oldKind;
    c.CBoxKieuTDmoi = newKind;
    c.IDChuyen = job;
    return c;
}

} // namespace

TEST(CaseCode, PrefixedEastingSetsTheOldZone)
{
    struct Case {
        const char* y2;
        const char* y3;
        int zone;
        const char* degrees;
    };
    // The digits before the last six hold the zone number n, and the central meridian is 6n - 3:
    // 19 gives 111, 20 gives 117, 18 gives 105. 17 changes nothing, while 21 selects zone choice 1
    // but leaves the meridian at 106. The second row's Y counts when the first is empty, and a
    // space inside the number is accepted.
    const Case cases[] = {
        {"19500000.000", "", 1, "111"},  {"20 500000", "", 1, "117"},   {"", "18512345.678", 1, "105"},
        {"17800000", "", 0, "106"},      {"21000001", "", 1, "106"},    {"512345.678", "", 0, "106"},
    };
    for (const Case& k : cases) {
        TConversionControls c = pair(kSystemVN2000, kSystemVN2000);
        // Start values that differ from the expected ones, so that a 1, a new degree or minutes of
        // "00" can only come from the call.
        c.RGroupMuichieuCu = 0;
        c.EKTDoCu = "106";
        c.EKTPhutCu = "30";
        c.firstRowY = QString::fromLatin1(k.y2);
        c.secondRowY = QString::fromLatin1(k.y3);
        TConversionSettings s;
        const TCaseCode r = GetMatinh(c, s);
        EXPECT_EQ(c.RGroupMuichieuCu, k.zone) << k.y2 << k.y3;
        EXPECT_EQ(c.EKTDoCu, QString::fromLatin1(k.degrees)) << k.y2 << k.y3;
        if (QString::fromLatin1(k.degrees) != "106") {
            EXPECT_EQ(c.EKTPhutCu, "00");
            EXPECT_DOUBLE_EQ(r.L0, QString::fromLatin1(k.degrees).toDouble() * kRadiansPerDegree);
            EXPECT_EQ(r.Heso, kScale6DegreeZone);
            EXPECT_TRUE(r.oldSideChanged);
        }
    }
}

TEST(CaseCode, FormatsScalesAndSameSystemCodes)
{
    TConversionControls c = pair(kSystemHN72, kSystemHN72, kKindBL, kKindXYZ);
    // One decimal in this text gives Tpdai 1; the default text gives 3 further down.
    c.CBoxDinhdangtoado = "0.0m";
    c.RGroupMuichieuCu = 0;
    c.EditHCcu = 250;
    c.EditHCMoi = -30;
    // Only the minutes are set, so the default degrees remain: 105 + 45/60 = 105.75.
    c.EKTPhutCu = "45";
    TConversionSettings s;
    TCaseCode r = GetMatinh(c, s);
    EXPECT_EQ(r.Matinh, "BLtoXYZ");
    EXPECT_EQ(r.Heso, 1.0) << "HN72 has scale 1 whatever the zone";
    EXPECT_EQ(r.Tpdai, 1);
    EXPECT_EQ(s.HCCu, 250);
    EXPECT_EQ(s.HCMoi, -30);
    EXPECT_EQ(s.BKCu, kKrasovsky.a);
    // Krasovsky's squared eccentricity, 2f - f * f with f = 1/298.3.
    EXPECT_DOUBLE_EQ(s.E2Moi, 0.006693421622965943);
    EXPECT_DOUBLE_EQ(r.L0, (105.75) * kRadiansPerDegree);
    EXPECT_EQ(r.L0D, r.L0);
    EXPECT_EQ(s.Thamso7, kIdentity7);

    c = pair(kSystemVN2000, kSystemVN2000);
    r = GetMatinh(c, s);
    EXPECT_EQ(r.Tpdai, 3);
    EXPECT_EQ(r.Matinh, "XYtoXY");
    // Each side has its own zone choice: by default the old side gets the 6-degree scale and the
    // new side the 3-degree one.
    EXPECT_EQ(r.Heso, kScale6DegreeZone);
    EXPECT_EQ(r.Heso1, kScale3DegreeZone);

    EXPECT_EQ(GetDinhdangGoc(6), (TAngleFormat{kDegDecimal, 6}));
    EXPECT_EQ(GetDinhdangGoc(4), (TAngleFormat{kDegPacked, 6}));
    EXPECT_EQ(GetDinhdangGoc(13), (TAngleFormat{kDegMarked, 2}));
    EXPECT_EQ(GetDinhdangGoc(24), (TAngleFormat{kDegRadian, 11}));

    // HN72 with UTM before 1975: no step covers the pair.
    c = pair(kSystemHN72, kSystemUTM1975);
    r = GetMatinh(c, s);
    // An empty code is the only sign of an uncovered pair that is checked here; callers must test
    // for it before converting.
    EXPECT_TRUE(r.Matinh.isEmpty());
}

TEST(CaseCode, DatumSetsOfEachPair)
{
    TConversionSettings s;
    // Job 1 carries heights, hence the H on both sides of the code.
    TConversionControls c = pair(kSystemVN2000, kSystemWGS84, kKindBL, kKindXY, 1);
    TCaseCode r = GetMatinh(c, s);
    EXPECT_EQ(r.Matinh, "BLHtoXYH");
    EXPECT_EQ(s.Thamso7, toRadians(vn2000ToWgs84(Vn2000Set::QD05_2007)));
    EXPECT_FALSE(r.UTM);

    // Edits are ignored unless "Sửa các hệ số" is ticked.
    c = pair(kSystemWGS84, kSystemVN2000, kKindXY, kKindXY, 1);
    c.RGroupTSTCWGS84_VN2000 = 1;
    c.EditW84_VN2000 = {"1", "2", "3", "4", "5", "6", "7"};
    r = GetMatinh(c, s);
    EXPECT_EQ(s.Thamso7, toRadians(wgs84ToVn2000(Vn2000Set::GeoTools)));
    c.CheckBoxSuaW84_VN2000 = true;
    // The boxes run from DX at index 0 to K at index 6. An unreadable box is reported under its
    // control's name and only that parameter falls back to the chosen set; DX still takes the
    // typed 1.
    c.EditW84_VN2000[6] = "x";
    r = GetMatinh(c, s);
    EXPECT_EQ(s.Thamso7.DX, 1.0);
    EXPECT_EQ(s.Thamso7.K, wgs84ToVn2000(Vn2000Set::GeoTools).K);
    ASSERT_EQ(r.faults.size(), 1);
    EXPECT_EQ(r.faults[0].control, "EditKW84_VN2000");

    // VN2000 -> UTM before 1975 in two steps; the second set of UTM -> VN2000
    // comes from the UTM box's own choice.
    c = pair(kSystemVN2000, kSystemUTM1975, kKindXY, kKindBL, 1);
    // This choice belongs to the WGS84 to VN2000 direction, so the first step below must stay at
    // the default 2007 set.
    c.RGroupTSTCWGS84_VN2000 = 1;
    r = GetMatinh(c, s);
    EXPECT_TRUE(r.UTM);
    EXPECT_EQ(s.Thamso7, toRadians(vn2000ToWgs84(Vn2000Set::QD05_2007)));
    EXPECT_EQ(s.Thamso7Step2, wgs84ToUtm75());
    EXPECT_EQ(s.BKMoi, kEverest1830.a);
    c = pair(kSystemUTM1975, kSystemVN2000, kKindXY, kKindBL, 1);
    c.RGroupTSTCWGS84_VN2000UTM = 1;
    r = GetMatinh(c, s);
    EXPECT_TRUE(r.UTM);
    EXPECT_EQ(s.Thamso7, utm75ToWgs84());
    EXPECT_EQ(s.Thamso7Step2, toRadians(wgs84ToVn2000(Vn2000Set::GeoTools)));

    // Sets loaded in an earlier call are not converted to radians again.
    const TThamso7 before = s.Thamso7Step2;
    // No step covers this pair, so the second set stays as the previous call left it. Scaling it
    // again would shrink its rotations about 206265 times.
    c = pair(kSystemHN72, kSystemUTM1975);
    GetMatinh(c, s);
    EXPECT_EQ(s.Thamso7Step2, before);
}

TEST(CaseCode, ConstructionAndOtherSystems)
{
    TConversionSettings s;
    TConversionControls c = pair(kSystemHN72, kSystemConstruction);
    TCaseCode r = GetMatinh(c, s);
    EXPECT_EQ(r.Matinh, "KXYtoCTXY");
    EXPECT_EQ(s.BKMoi, kKrasovsky.a);
    c = pair(kSystemConstruction, kSystemConstruction);
    c.CBoxHeTDCu = kSystemConstruction;
    // A wrong axis on purpose: the WGS84 value below then proves that the call wrote it.
    s.BKCu = 1;
    r = GetMatinh(c, s);
    EXPECT_EQ(r.Matinh, "CTXYtoCTXY");
    EXPECT_EQ(s.BKCu, kWgs84.a);
    EXPECT_EQ(s.BKMoi, kWgs84.a);

    c = pair(kSystemOther, kSystemWGS84, kKindBL, kKindBL, 1);
    c.EditBKCu = "6378245";
    c.EditDodetcu = "0";
    // Rotations are typed in arc seconds and stored in radians; K is a full factor near 1, not
    // parts per million.
    c.EditOther = {"-191", "-39", "-111", "0.1", "0.2", "0.3", "1.000001"};
    r = GetMatinh(c, s);
    EXPECT_EQ(s.BKCu, 6378245.0);
    EXPECT_EQ(s.DodetCu, kWgs84.f) << "1/f of 0 keeps the flattening";
    ASSERT_EQ(r.faults.size(), 1);
    EXPECT_EQ(r.faults[0].control, "EditDodetcu");
    EXPECT_DOUBLE_EQ(s.Thamso7.RZ, 0.3 * kRadiansPerArcSecond);
    EXPECT_EQ(s.Thamso7.K, 1.000001);

    // VN2000 -> HN72: tolerances must be positive.
    c = pair(kSystemVN2000, kSystemHN72);
    c.EditDX2000 = "0";
    c.EditDY2000 = "0.001";
    r = GetMatinh(c, s);
    ASSERT_EQ(r.faults.size(), 1);
    EXPECT_EQ(r.faults[0].control, "EditDX2000");
    EXPECT_EQ(r.DYLap, 0.001);
    EXPECT_EQ(r.HesoHN72, 1.0);
}
