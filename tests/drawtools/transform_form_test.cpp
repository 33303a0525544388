// The drawing transformation form's rules for each pair of systems, without widgets.

#include "drawtools/transform_form_logic.h"

#include <gtest/gtest.h>

using namespace drawtools;

TEST(TransformFormRules, GroupsLimitsOriginAndWidthFollowTheSystems)
{
    // oldS and newS are system numbers: 0 is VN2000, 1 WGS-84, 2 HN72 and 4 construction. origin
    // is the choice passed last to RefreshSystemControls.
    struct Row {
        int oldS, newS, origin;
        bool limit, originShown, originValues;
        int width, button;
    };
    // Construction on either side swaps the limit group for the origin group and widens the form
    // from 452 to 552. In these rows the origin values show only with choice 2.
    const Row rows[] = {
        {0, 0, 1, true, false, false, 452, 345}, {2, 1, 1, true, false, false, 452, 345},
        {4, 0, 1, false, true, false, 552, 460}, {0, 4, 2, false, true, true, 552, 460},
        {4, 4, 2, false, true, true, 552, 460},  {4, 3, 0, false, true, false, 552, 460},
    };
    for (const Row& r : rows) {
        const TTransformFormState s = RefreshSystemControls(r.oldS, "Hà Nội", r.newS, "Hải Phòng", r.origin);
        EXPECT_EQ(s.limitVisible, r.limit) << r.oldS << r.newS;
        EXPECT_EQ(s.originVisible, r.originShown) << r.oldS << r.newS;
        EXPECT_EQ(s.originValuesVisible, r.originValues) << r.oldS << r.newS;
        EXPECT_EQ(s.formWidth, r.width);
        EXPECT_EQ(s.buttonLeft, r.button);
        EXPECT_EQ(s.labelLeft, r.button - 5);
    }
    // VN2000 fills the meridian from the province; HN72 too, with its zone group disabled.
    const TTransformFormState vn = RefreshSystemControls(0, "Hà Nội", 2, "Hải Phòng", 1);
    EXPECT_EQ(vn.oldGroup.degrees, "105");
    EXPECT_EQ(vn.oldGroup.minutes, "00");
    EXPECT_TRUE(vn.oldGroup.provinceEnabled);
    EXPECT_TRUE(vn.oldGroup.zoneEnabled);
    // A province's meridian depends on the system: Hải Phòng gives 107 in HN72 but 105 45 in
    // VN2000.
    EXPECT_EQ(vn.newGroup.degrees, "107");
    EXPECT_FALSE(vn.newGroup.zoneEnabled);
    EXPECT_TRUE(vn.newGroup.zoneVisible);
    // WGS-84 keeps the typed meridian; construction hides the zone and shows its height.
    const TTransformFormState w = RefreshSystemControls(1, "Hà Nội", 4, "Hải Phòng", 1);
    // Empty degrees tell the form to leave its box as typed, not to blank it.
    EXPECT_TRUE(w.oldGroup.degrees.isEmpty());
    EXPECT_FALSE(w.oldGroup.provinceEnabled);
    EXPECT_FALSE(w.newGroup.zoneVisible);
    EXPECT_FALSE(w.newGroup.meridianEnabled);
    EXPECT_TRUE(w.newGroup.heightVisible);
}

TEST(TransformFormRules, TypedProvinceTextsAreMended)
{
    // Case and outer spaces do not matter; the accented vowel decides, à for Cà Mau and â or ầ for
    // Cần Thơ. A full name passes unchanged.
    EXPECT_EQ(fixProvinceBoxText(" caà "), "Cà Mau");
    EXPECT_EQ(fixProvinceBoxText("CAÂ"), "Cần Thơ");
    EXPECT_EQ(fixProvinceBoxText("caầ"), "Cần Thơ");
    EXPECT_EQ(fixProvinceBoxText("Hà Nội"), "Hà Nội");
    // The meridian boxes then follow the mended province.
    const TTransformFormState s = RefreshSystemControls(0, fixProvinceBoxText("CAÀ"), 0, fixProvinceBoxText("CAÂ"), 1);
    EXPECT_EQ(s.oldGroup.degrees + s.oldGroup.minutes, "10430");
    EXPECT_EQ(s.newGroup.degrees + s.newGroup.minutes, "10500");
    EXPECT_EQ(transformProvinces().size(), 63);
    // The index counts from 0, so this pins the order of the list as well as its length.
    EXPECT_EQ(transformProvinces()[19], "Hà Nội");
}
