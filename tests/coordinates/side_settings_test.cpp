/*
 * Writes side settings to an .ini file and reads them back, for a fixed layout, a custom column
 * format and a hand-written file with absent or out-of-range keys. LoadIniF fills the same
 * settings struct that SaveIniF writes, plus the column roles and an optional custom flag. The
 * last test covers the lookups that need no file.
 */
#include "coordinates/coordinate_kinds.h"
#include "coordinates/side_settings.h"
#include "coordinate_test_util.h"

#include <gtest/gtest.h>

using namespace coordinates;

TEST(SideSettings, FixedLayoutReopensWithItsCaptionAndCustomLayoutGivesPositions)
{
    QTemporaryDir dir;
    const QString ini = sideSettingsFileName(dir.filePath(QStringLiteral("job.slc")));
    EXPECT_TRUE(ini.endsWith(QLatin1String("job.ini")));
    SideSettings s;
    s.kind = 0;
    s.correction = 1;
    s.layoutCaption = layoutCaption(ObservationLayout::DH3);
    // A format text is passed although the caption names a fixed layout, so it must leave no
    // Format key behind and no roles on reload.
    SaveIniF(ini, s, QStringLiteral("ignored"));
    SideSettings back;
    back.layoutCaption = designedLayoutCaption();
    ColumnRoles roles;
    // Starts true so that the false expected below has to come from LoadIniF.
    bool custom = true;
    ASSERT_TRUE(LoadIniF(ini, back, roles, &custom));
    EXPECT_EQ(back.layoutCaption, layoutCaption(ObservationLayout::DH3));
    EXPECT_EQ(back.correction, 1);
    EXPECT_FALSE(custom);
    EXPECT_EQ(roles.pt, -1);
    EXPECT_FALSE(coordtest::readText(ini).contains(QLatin1String("Format")));

    s.layoutCaption = QStringLiteral("Định dạng (Pt, Ha, Sd, Va, Ht, Desc)");
    SaveIniF(ini, s, QStringLiteral("Pt Ha Sd Va Ht Desc"));
    // back and roles are reused, so the load must replace the old -1 roles with zero-based
    // positions in the format text.
    ASSERT_TRUE(LoadIniF(ini, back, roles, &custom));
    EXPECT_TRUE(custom);
    EXPECT_EQ(roles.pt, 0);
    EXPECT_EQ(roles.ha, 1);
    EXPECT_EQ(roles.sd, 2);
    EXPECT_EQ(roles.va, 3);
    EXPECT_EQ(roles.ht, 4);
    EXPECT_EQ(roles.de, 5);
    EXPECT_EQ(roles.hd, -1);
}

TEST(SideSettings, MissingCorrectionKeyNeverSwitchesAReductionOnAndIndicesAreClamped)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    // No correction key is written here, so the 3 already in s must survive the load.
    coordtest::writeText(ini, QStringLiteral("[TOADO]\nTinhtoado=9\nRadioGroup19=7\nRGBddung=-4\n"));
    SideSettings s; // correction 3, "Không cải chính"
    s.kind = 3;
    ColumnRoles roles;
    ASSERT_TRUE(LoadIniF(ini, s, roles));
    EXPECT_EQ(s.correction, 3);
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(s.angleFormat, 3);
    EXPECT_EQ(s.verticalCircle, -1);
    EXPECT_FALSE(LoadIniF(dir.filePath(QStringLiteral("none.ini")), s, roles));
}

TEST(SideSettings, FieldIndexAndKinds)
{
    // Field names match without regard to case: "sd" finds the third field, index 2.
    EXPECT_EQ(GetNumCol(QStringLiteral("Pt Ht Sd"), QStringLiteral("sd")), 2);
    EXPECT_EQ(GetNumCol(QStringLiteral("Pt Ht Sd"), QStringLiteral("va")), -1);
    EXPECT_TRUE(isNeverSaved(ProjectKind::Traverse, QStringLiteral("/x/Toadocuc.xyh")));
    EXPECT_TRUE(isNeverSaved(ProjectKind::StaffPoints, QString()));
    EXPECT_FALSE(isNeverSaved(ProjectKind::StaffPoints, QStringLiteral("/x/job.slk")));
    EXPECT_EQ(layoutIndexOfCaption(designedLayoutCaption()), 5);
    EXPECT_EQ(layoutExtension(layoutIndexOfCaption(layoutCaption(ObservationLayout::DH5))), QStringLiteral(".sle"));
}
