// Job kinds, the pairing of the system combos, grid headings and job names.

#include "datum/job.h"

#include <gtest/gtest.h>

using namespace datum;

TEST(JobKind, OfEveryPairAsTheRulesGiveIt)
{
    // o and n are the old and new system, kind the job expected. Direction counts for system 3
    // against 0 and 1: 0 to 3 is job 2, 3 to 0 is job 3. The other pairs listed both ways give one
    // job. Equal systems alone don't make job 0, as {6, 6} gives 1.
    struct Case {
        int o, n, kind;
    } cases[] = {
        {0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 2, 1}, {2, 1, 1}, {0, 2, 1}, {2, 0, 1},
        {0, 3, 2}, {1, 3, 2}, {3, 0, 3}, {3, 1, 3}, {4, 0, 4}, {0, 4, 4}, {6, 4, 4},
        {5, 5, 5}, {6, 0, 1}, {3, 6, 1}, {6, 6, 1},
        // HN72 with UTM before 1975 has no case: the same-system kind, which converts nothing.
        {3, 2, 0}, {2, 3, 0},
        // A common-point side with a national system.
        {5, 0, 0}, {0, 5, 0}, {5, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIDChuyen(c.o, c.n), c.kind) << c.o << " -> " << c.n;
}

TEST(JobPairing, OldCommonPointsSetsTheNewSideToCommonPoints)
{
    // The four values are old system, new system, old kind and new kind. SetHeTDCu keeps the old
    // side as chosen and changes the new one to fit. Here it also sets both kinds to plane, as
    // common points are plane coordinates on both sides.
    const TSystemPair p = SetHeTDCu({kSystemCommonPoints, kSystemVN2000, kKindBL, kKindXYZ});
    EXPECT_EQ(p.newSystem, kSystemCommonPoints);
    EXPECT_EQ(newSystemTexts()[p.newSystem], QStringLiteral("Hệ phẳng 2 song trùng"));
    EXPECT_EQ(p.oldKind, kKindXY);
    EXPECT_EQ(p.newKind, kKindXY);
    // Another old system while the new side is 5 moves the new side along.
    EXPECT_EQ(SetHeTDCu({kSystemWGS84, kSystemCommonPoints}).newSystem, kSystemWGS84);
}

TEST(JobPairing, OtherSystemPairsWithItselfOrWgs84)
{
    // The system kSystemOther accepts itself or WGS84 as partner, so VN2000 is replaced while
    // WGS84 is kept. When the old side leaves it for VN2000, the new side follows.
    EXPECT_EQ(SetHeTDCu({kSystemOther, kSystemVN2000}).newSystem, kSystemOther);
    EXPECT_EQ(SetHeTDCu({kSystemOther, kSystemWGS84}).newSystem, kSystemWGS84);
    EXPECT_EQ(SetHeTDCu({kSystemVN2000, kSystemOther}).newSystem, kSystemVN2000);
    // SetHeTDMoi works the other way round: the new side stays as chosen and the old one gives
    // way.
    EXPECT_EQ(SetHeTDMoi({kSystemHN72, kSystemOther}).oldSystem, kSystemOther);
    EXPECT_EQ(SetHeTDMoi({kSystemOther, kSystemVN2000}).oldSystem, kSystemVN2000);
}

TEST(JobPairing, Hn72NeverPairsWithUtmBefore1975)
{
    // The side just chosen is HN72 in both calls, so UTM before 1975 is what gets replaced.
    EXPECT_EQ(SetHeTDCu({kSystemHN72, kSystemUTM1975}).newSystem, kSystemHN72);
    EXPECT_EQ(SetHeTDMoi({kSystemUTM1975, kSystemHN72}).oldSystem, kSystemHN72);
}

TEST(JobHeights, PassThroughForEqualConstructionAndVn2000Hn72Pairs)
{
    EXPECT_TRUE(isHeightFree({0, 0, 1, 1}));
    EXPECT_TRUE(isHeightFree({0, 3, 1, 1}));
    EXPECT_TRUE(isHeightFree({4, 1, 1, 1}));
    EXPECT_FALSE(isHeightFree({0, 1, 1, 1}));
    // The systems are equal, as in the first line, but the kinds 0 and 2 differ, so the kinds
    // decide as well as the systems.
    EXPECT_FALSE(isHeightFree({0, 0, 0, 2}));
    // Equal systems are no guarantee either: 6 with itself does not pass heights through.
    EXPECT_FALSE(isHeightFree({6, 6, 1, 1}));
}

TEST(JobHeadings, FollowTheKindsOfBothSides)
{
    // "105" and "45" are the degrees and minutes of the central meridian and appear as L0 =
    // 105°45' in plane headings. Geodetic and geocentric headings leave out meridian and zone.
    TSideHeading o{kSystemVN2000, kKindXY, "VN2000 quốc gia", "105", "45", 0, 0};
    TSideHeading n = o;
    n.kind = kKindBL;
    QString a, b;
    ShowTieudeGrid(o, n, false, {}, a, b);
    EXPECT_EQ(a, QStringLiteral("Tọa độ phẳng, VN2000 quốc gia, L0  = 105°45', Múi 3°"));
    EXPECT_EQ(b, QStringLiteral("Tọa độ trắc địa, VN2000 quốc gia"));
    o.kind = kKindBL;
    ShowTieudeGrid(o, n, false, {}, a, b);
    // The new heading also depends on the old side's kind: two blanks follow the comma when both
    // sides are geodetic, one when the old side is plane. The texts are compared exactly, so the
    // blanks count.
    EXPECT_EQ(b, QStringLiteral("Tọa độ trắc địa,  VN2000 quốc gia"));
    n.kind = kKindXYZ;
    o.kind = kKindXY;
    ShowTieudeGrid(o, n, false, {}, a, b);
    EXPECT_EQ(b, QStringLiteral("Tọa độ địa tâm,  VN2000 quốc gia"));
    // A construction side, with its surface height.
    n = o;
    n.system = kSystemConstruction;
    n.HC = 25;
    ShowTieudeGrid(o, n, false, {}, a, b);
    // A construction side drops the name, the meridian and the zone and shows its height instead.
    EXPECT_EQ(b, QStringLiteral("Tọa độ phẳng công trình, HC=25m"));
    // HN72 carries no zone.
    o.system = kSystemHN72;
    o.name = "HN72";
    EXPECT_EQ(planeHeading(o), QStringLiteral("Tọa độ phẳng, HN72, L0  = 105°45'"));
    EXPECT_EQ(wgsAutomaticHeading(true, 482, 0, 0), QStringLiteral("Hệ tọa độ phẳng, WGS 84 toàn cầu, múi thứ 482, Múi 3°"));
}

TEST(JobNames, TemplatesSavesAndExtensions)
{
    // The extension follows from the pair of kinds, old then new, so swapping them changes it from
    // dtg to dtp.
    EXPECT_EQ(sameSystemTemplate(kKindXY, kKindBL), QStringLiteral("Transfer.dtg"));
    EXPECT_EQ(sameSystemTemplate(kKindBL, kKindXY), QStringLiteral("Transfer.dtp"));
    EXPECT_EQ(sameSystemTemplate(kKindXY, kKindXY), QStringLiteral("Transfer.dtl"));
    EXPECT_EQ(sameSystemTemplate(kKindBL, kKindXYZ), QStringLiteral("Transfer.blh"));
    EXPECT_TRUE(isTemplateName("Transfer.dtl"));
    // An empty name counts as a template too, while the same file name with a folder in front does
    // not.
    EXPECT_TRUE(isTemplateName(""));
    EXPECT_FALSE(isTemplateName("/data/Transfer.dtl"));
    // Upper and lower case make no difference, as .GPX and .Kml show.
    for (const char* name : {"/d/a.GPX", "/d/a.tdt", "/d/a.xls", "/d/a.Kml", "/d/a.kmz", "/d/a.dxf", "/d/a.rpt"})
        EXPECT_TRUE(saveNeedsDialog(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(saveNeedsDialog("/d/a.dtl"));
    // Save As to A.xls of job 2 names the job A.vn2.
    EXPECT_EQ(pointExtension(kJobVN2000toHN72, kKindXY, kKindXY), QStringLiteral(".vn2"));
    // One job can have different extensions by purpose: from HN72 to VN2000 it is .t72 for points
    // but .h72 for reports.
    EXPECT_EQ(pointExtension(kJobHN72toVN2000, kKindXY, kKindXY), QStringLiteral(".t72"));
    EXPECT_EQ(pointExtension(kJobOtherDatum, kKindBL, kKindXY), QStringLiteral(".blh"));
    EXPECT_EQ(reportJobExtension(kJobHN72toVN2000, kKindXY, kKindXY), QStringLiteral(".h72"));
    EXPECT_EQ(reportJobExtension(kJobConstruction, kKindXY, kKindXY), QStringLiteral(".xyct"));
    // An export names a VN2000 job as a VN2000 file, never as an HN72 one.
    EXPECT_EQ(exportJobExtension(kJobVN2000toHN72, kKindXY, kKindXY), QStringLiteral(".vn2"));
    EXPECT_EQ(exportJobExtension(kJobOtherDatum, kKindBL, kKindXY), QStringLiteral(".blh"));
    // Common points have no export extension, so the result is empty.
    EXPECT_EQ(exportJobExtension(kJobCommonPoints, kKindXY, kKindXY), QString());
}

TEST(JobNames, DeleteCharRemovesQuotesSlashesAndMarks)
{
    EXPECT_EQ(deleteChar("a/b=c"), QStringLiteral("abc"));
    // The decimal point is kept, so a number within quotes and brackets stays readable.
    EXPECT_EQ(deleteChar("\"<21.5>\""), QStringLiteral("21.5"));
}

TEST(JobNames, ManualEntryProposesTheNextNameOfTheSeries)
{
    // Two names give the direction of the series: P11 after P12 goes down to P10, P12 after P11
    // goes up to P13. With one name the count goes up by one, and P09 carries to P10.
    EXPECT_EQ(proposeRowName(4, "P11", "P12"), QStringLiteral("P10"));
    EXPECT_EQ(proposeRowName(4, "P12", "P11"), QStringLiteral("P13"));
    EXPECT_EQ(proposeRowName(3, "P09", ""), QStringLiteral("P10"));
}
