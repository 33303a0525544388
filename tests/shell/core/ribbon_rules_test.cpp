// The design toggles' looks, the File panel's lines and the sheet layers.

#include "shell/core/ribbon_rules.h"

#include <gtest/gtest.h>

using namespace shell;

// A look carries caption, image and hint together, and the caption also tells the state:
// positioningOf must turn it back into the same value. A caption it does not know gives no value
// instead of a default.
TEST(RibbonRules, PositioningTogglesBetweenTwoLooks)
{
    const ToggleLook point = positioningLook(PlanePositioning::ByPointPosition);
    EXPECT_EQ(point.caption, QStringLiteral("Định vị lưới theo vị trí điểm"));
    EXPECT_EQ(point.image, 0);
    const ToggleLook direction = positioningLook(PlanePositioning::ByDirection);
    EXPECT_EQ(direction.caption, QStringLiteral("Định vị lưới theo hướng"));
    EXPECT_EQ(direction.image, 58);
    EXPECT_EQ(direction.hint, QStringLiteral("Hiện tại đang định vị lưới theo Hướng, ấn chuột để chọn định vị lưới theo vị trí điểm"));
    EXPECT_EQ(positioningOf(point.caption), PlanePositioning::ByPointPosition);
    EXPECT_EQ(positioningOf(direction.caption), PlanePositioning::ByDirection);
    EXPECT_EQ(positioningOf(QStringLiteral("khác")), std::nullopt);
}

// Skin names are compared whole and with case: STEEL gives image 30, while steel and
// BRELKO2019Black get 103. The suffix (internal) makes no difference to the skins tried with it.
TEST(RibbonRules, DesignByCoordinatesTakesItsImageFromTheSkin)
{
    struct Case {
        const char* skin;
        int image;
    };
    const Case cases[] = {{"STEEL", 30},     {"STEEL (internal)", 30}, {"BLUE", 30},  {"BRELKO2019", 30},
                          {"Dark Gray", 30}, {"Dark Gray (internal)", 30}, {"ACAD", 103}, {"BRELKO2019Black", 103},
                          {"steel", 103},    {"", 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        const ToggleLook look = designInputLook(PlaneDesignInput::ByCoordinates, QString::fromUtf8(c.skin));
        EXPECT_EQ(look.caption, QStringLiteral("Thiết kế lưới theo tọa độ"));
        EXPECT_EQ(look.image, c.image);
    }
    // The other input mode is checked with ACAD, a skin that gives 103 above, and still has its
    // own image, 29.
    const ToggleLook angles = designInputLook(PlaneDesignInput::ByAnglesAndSides, QStringLiteral("ACAD"));
    EXPECT_EQ(angles.caption, QStringLiteral("Thiết kế lưới theo góc cạnh"));
    EXPECT_EQ(angles.image, 29);
    EXPECT_EQ(designInputOf(angles.caption), PlaneDesignInput::ByAnglesAndSides);
}

// Sizes are divided by 1024 and exact halves go to the even number: 1536 bytes are 1.5 and 2560
// are 2.5, both shown as 2, while 3584 are 3.5 and give 4. The last case rounds up to 1024 KB and
// does not change to a larger unit.
TEST(RibbonRules, FileSizesInKilobytesHalvesToEven)
{
    struct Case {
        int64_t bytes;
        const char* line;
    };
    const Case cases[] = {{1536, "Dung lượng: 2 KB"}, {2560, "Dung lượng: 2 KB"}, {3584, "Dung lượng: 4 KB"},
                          {0, "Dung lượng: 0 KB"},    {511, "Dung lượng: 0 KB"},  {1023 * 1024 + 600, "Dung lượng: 1024 KB"}};
    for (const Case& c : cases)
        EXPECT_EQ(fileSizeLine(c.bytes), QString::fromUtf8(c.line)) << c.bytes;
}

// The extension decides, whatever its case, except that .prn has a line only with the levelling
// flag set. A number outside the known ones, as in dcx7, gives no line. The texts are compared
// exactly, including the two blanks after the colon in some of them.
TEST(RibbonRules, FileKindsByExtensionInAnyCase)
{
    struct Case {
        const char* name;
        bool levelling;
        const char* line;
    };
    const Case cases[] = {
        {"/d/a.dcx3", false, "Thể loại: Số liệu tính độ cao trắc ngang"},
        {"/d/A.DC6", false, "Thể loại: Số liệu tính độ cao trắc ngang"},
        {"/d/a.DcFx", false, "Thể loại:  Số liệu vẽ trắc dọc, trắc ngang"},
        {"/d/a.rtf", false, "Thể loại: Microsoft Word rich text format"},
        {"/d/luoi.mb", false, "Thể loại: Bình sai mặt bằng"},
        {"/d/luoi.dc", false, "Thể loại: Bình sai độ cao"},
        {"/d/a.slc", false, "Thể loại:  Tính tọa độ điểm mia"},
        {"/d/a.xyz", false, "Thể loại: Số liệu tọa độ địa tâm"},
        {"/d/a.slg", false, "Thể loại: Số liệu góc cạnh, tính chuyền tọa độ"},
        {"/d/a.prn", true, "Thể loại: Tính độ cao chi tiết, tổng quát"},
        {"/d/a.prn", false, ""},
        {"/d/a.dcx7", false, ""},
        {"/d/a.txt", false, ""},
        {"/d/noext", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileKindLine(QString::fromUtf8(c.name), c.levelling), QString::fromUtf8(c.line));
    }
}

// Blanks around the layer name are ignored, and the sheet name ends at the last "_", so A_B_KhungN
// gives A_B. No value means that the layer belongs to no sheet; an empty name is a different
// answer, a sheet without a name.
TEST(RibbonRules, SheetLayers)
{
    struct Case {
        const char* layer;
        std::optional<QString> sheet;
    };
    const Case cases[] = {
        {"Manh: A_B_KhungN", QStringLiteral("A_B")},
        {"  Manh: F-48-68-D_TextTieuDe ", QStringLiteral("F-48-68-D")},
        {"Manh: X", std::nullopt},            // too short, and no "_"
        {"Manh: XYZWVU", std::nullopt},       // long enough, no "_"
        {"M_nh: KhungNT", std::nullopt},      // the only "_" before the sixth character
        {"Manh:_KhungN", QString()},          // a "_" at the sixth: an unnamed sheet
        {"Lớp: A_B_KhungN", std::nullopt},    // not "h:" at the fourth and fifth
        {"Manh: _KhungNxx", QString()},
        // the layers new sheets get: "Manh_" + sheet + "_" + part
        {"Manh_2346 567-9-(16)_KhungN", QStringLiteral("2346 567-9-(16)")},
        {"Manh_F-48-68-(256-k-IV)_TextLuoi", QStringLiteral("F-48-68-(256-k-IV)")},
        {"Manh_KhungNxx", std::nullopt},      // the prefix's "_" only: no sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(sheetOfLayer(QString::fromUtf8(c.layer)), c.sheet);
    }
}

TEST(RibbonRules, SheetListSize)
{
    // The arguments are the number of rows, the row height and one further height that is added
    // once: 66 + 24 + 5 = 95.
    EXPECT_EQ(sheetListSize(3, 22, 24).height, 3 * 22 + 24 + 5);
    EXPECT_EQ(sheetListSize(3, 22, 24).width, 318);
    // Twelve rows would need 264 + 24 + 5 = 293, which is over the limit of 240, so the height
    // stops there and the width grows by 20.
    const SheetListSize big = sheetListSize(12, 22, 24);
    EXPECT_EQ(big.width, 338);
    EXPECT_EQ(big.height, 240);
    EXPECT_EQ(sheetListSize(9, 23, 24).height, 236); // 9 x 23 + 24 + 5 = 236: still fits
}
