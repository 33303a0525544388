/*
 * Answers questions about a skin from its name: grid style, darkness, icon and image numbers; it
 * also gives the grid colours of a style. Names lose their internal suffix and are then matched
 * exactly, case included, against one constant table. The style number found there can be passed
 * on to get the grid colours, which sit in parallel arrays. Unknown names get defaults rather than
 * an error.
 */
#include "skin_tables.h"

namespace platform::skin {

namespace {

struct Named {
    const char* name;
    int style;
    bool dark;
    bool lightIcons;
};

// WHITE has no row here although it is a built-in skin, so it counts as not named: it gets the
// default grid style and is reported neither as dark nor as using light icons.
const Named kSkins[] = {
    {"STEEL", gsSteel, false, true},
    {"BLUE", gsBlue, false, true},
    {"BLACK", gsBlack, true, false},
    {"Dark Gray", gsDarkGray, false, true},
    {"BRELKO2019", gsBRELKO2019, false, true},
    {"BRELKO2019Black1", gsBRELKO2019Black1, true, false},
    {"BRELKO2019Black", gsBRELKO2019Black, true, false},
    {"BRELKO2019Black2", gsBRELKO2019Black2, true, false},
    {"BRELKO2019Black3", gsBRELKO2019Black3, true, false},
    {"BRELKO2019Black4", gsBRELKO2019Black4, true, false},
    {"BRELKO2019C", gsBRELKO2019C, true, false},
    {"ACAD", gsACAD, true, false},
};

// The result points into the constant table, so it stays valid and must not be deleted; nullptr
// means no row has that name.
const Named* find(const QString& skinName)
{
    const QString base = baseSkinName(skinName);
    for (const Named& n : kSkins)
        if (base == QLatin1String(n.name))
            return &n;
    return nullptr;
}

// Columns of the style table, 24 to 35.
constexpr Rgb kBorder[12] = {0xBDC3CD, 0xD9D9D9, 0xCAC6C6, 0xCAC6C6, 0x8195AF, 0x9BA2AD,
                             0xCAC6C6, 0xCAC6C6, 0xCAC6C6, 0xCAC6C6, 0x9198A3, 0xCAC6C6};
// This and the arrays around it share one index, the style minus gsSteel. A new style needs an
// entry at the same place in each of them, and the range check in gridStyleColors has to cover it.
constexpr Rgb kBase[12] = {0xE3E4E7, 0xE7E7E7, 0x444444, 0x666666, 0xB6C2D1, 0xB6C2D1,
                           0x333C4E, 0x546B7A, 0x363636, 0x383635, 0x4C566A, 0x3B4453};
constexpr Rgb kFixedFill[12] = {0xE3E4E7, 0xE7E7E7, 0x444444, 0x666666, 0xADBACB, 0x9BA2AD,
                                0x444444, 0x546B7A, 0x546B7A, 0x546B7A, 0x444444, 0x3B4453};
constexpr Rgb kFixedLower[12] = {0xE3E4E7, 0xE7E7E7, 0x444444, 0x666666, 0xADBACB, 0x9BA2AD,
                                 0x333C4E, 0x546B7A, 0x363636, 0x383635, 0x4C566A, 0x3B4453};
constexpr Rgb kFixedFont[12] = {0x000080, 0x2B579A, 0xFFFFFF, 0xFFFFFF, 0x2B579A, 0x000000,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
constexpr Rgb kFixedLine[12] = {0xBDC3CD, 0xC4C4C4, 0x393939, 0x616161, 0x8195AF, 0x9198A3,
                                0x2E3646, 0x526877, 0x4D4D4D, 0x4D4D4D, 0x464F62, 0x393939};
constexpr Rgb kNormalLine[12] = {0xDADBDC, 0xE7E7E7, 0xEBEBEB, 0xEBEBEB, 0xE7E7E7, 0xE7E7E7,
                                 0xEBEBEB, 0xEBEBEB, 0xEBEBEB, 0xEBEBEB, 0xEBEBEB, 0xEBEBEB};
constexpr Rgb kSort[12] = {0xF5F6F7, 0xF5F6F7, 0xF5F6F7, 0xF5F6F7, 0xB6C2D1, 0xB6C2D1,
                           0xF5F6F7, 0xF5F6F7, 0xF5F6F7, 0xF5F6F7, 0xF5F6F7, 0xF5F6F7};
constexpr Rgb kSelFill[12] = {0xBDC3CD, 0xC6C6C6, 0xC8C8C8, 0xC8C8C8, 0x8195AF, 0xC8C8C8,
                              0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8};
constexpr Rgb kSelText[12] = {0x000000, 0x2B579A, 0x000000, 0x000000, 0xFFFFFF, 0x000000,
                              0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000};
constexpr Rgb kSelRect[12] = {0x004040, 0x004040, 0x004040, 0x004040, 0xFFFFFF, 0xFFFFFF,
                              0x004040, 0x004040, 0x004040, 0x004040, 0x004040, 0x004040};
constexpr Rgb kActFrom[12] = {0xBDC3CD, 0xD2D2D2, 0x606060, 0x616161, 0xADBACB, 0x9BA2AD,
                              0x434E66, 0x697D8A, 0x4D4D4D, 0x4D4D4D, 0x727D93, 0x252B34};
constexpr Rgb kActTo[12] = {0xFFFFFF, 0xD2D2D2, 0x606060, 0x616161, 0xADBACB, 0x9BA2AD,
                            0x434E66, 0x697D8A, 0x4D4D4D, 0x4D4D4D, 0x9AA2B2, 0x252B34};
constexpr Rgb kActFont[12] = {0x000000, 0x103469, 0xFFFFFF, 0xFFFFFF, 0xB60101, 0xB60101,
                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF};
constexpr bool kActBold[12] = {false, false, true, true, false, false, true, true, true, true, true, true};

} // namespace

std::optional<GridStyleColors> gridStyleColors(int style)
{
    if (style < gsSteel || style > gsACAD)
        return std::nullopt;
    // The check above keeps this within the 12 entries. gsSteel gives 0, so its border is
    // 0xBDC3CD.
    const int i = style - gsSteel;
    GridStyleColors c;
    c.style = style;
    c.border = kBorder[i];
    c.base = kBase[i];
    c.fixedFill = kFixedFill[i];
    // Set for this one style; the others keep the value a new GridStyleColors starts with.
    if (style == gsBRELKO2019Black1)
        c.fixedUpper = 0x9BA2AD;
    c.fixedLower = kFixedLower[i];
    c.fixedFont = kFixedFont[i];
    c.fixedLine = kFixedLine[i];
    c.normalLine = kNormalLine[i];
    c.sortHeader = kSort[i];
    c.selectionFill = kSelFill[i];
    c.selectionText = kSelText[i];
    c.selectionRect = kSelRect[i];
    c.activeFrom = kActFrom[i];
    c.activeTo = kActTo[i];
    c.activeFont = kActFont[i];
    c.activeBold = kActBold[i];
    c.autoSizeColumns = style == gsBRELKO2019;
    return c;
}

// Removes one suffix, and just at the end of the name: `BLUE (internal)` gives `BLUE`, and a name
// without it comes back unchanged.
QString baseSkinName(const QString& name)
{
    static const QString internal = QStringLiteral(" (internal)");
    return name.endsWith(internal) ? name.left(name.size() - internal.size()) : name;
}

int GetStyleGrid(const QString& skinName)
{
    const Named* n = find(skinName);
    return n ? n->style : gsBRELKO2019;
}

bool isNamedSkin(const QString& skinName) { return find(skinName) != nullptr; }

bool GetSkinNameB(const QString& skinName)
{
    const Named* n = find(skinName);
    return n && n->dark;
}

bool usesLightSkinIcons(const QString& skinName)
{
    const Named* n = find(skinName);
    return n && n->lightIcons;
}

QStringList builtInSkinNames()
{
    QStringList out;
    for (const Named& n : kSkins)
        out << QString::fromLatin1(n.name);
    // Added by hand because kSkins has no row for it.
    out << QStringLiteral("WHITE");
    return out;
}

// Splits the entries into full columns and a last one with the rest: 25 entries at 10 per column
// give 10, 10, 5. Zero or fewer entries give an empty list. `perColumn` must be positive, since
// the loop ends by subtracting it.
std::vector<int> menuColumns(int entries, int perColumn)
{
    std::vector<int> out;
    for (int left = entries; left > 0; left -= perColumn)
        out.push_back(std::min(left, perColumn));
    return out;
}

// Two separate tests choose the numbers: whether the name is in kSkins, and whether it is WHITE.
// WHITE therefore takes the `other` title images, starting at 41, and back button 2, but its own
// file page images, starting at 17. BRELKO2019 gets 131 and 3, with file page images starting at
// 7.
TitleBarImages titleBarImages(const QString& skinName)
{
    TitleBarImages t{};
    const bool named = isNamedSkin(skinName);
    static const int namedImage[8] = {131, 132, 133, 134, 137, 129, 130, 138};
    static const int namedHot[10] = {147, 146, 143, 144, 145, 139, 140, 142, 8, 141};
    static const int otherImage[8] = {41, 31, 45, 46, 42, 53, 54, 119};
    static const int otherHot[10] = {-1, -1, -1, -1, -1, -1, -1, -1, 8, 141};
    for (int i = 0; i < 8; ++i)
        t.image[i] = named ? namedImage[i] : otherImage[i];
    for (int i = 0; i < 10; ++i)
        t.hot[i] = named ? namedHot[i] : otherHot[i];
    static const int white[5] = {17, 18, 19, 20, 21};
    static const int other[5] = {7, 5, 6, 12, 8};
    const bool isWhite = baseSkinName(skinName) == QLatin1String("WHITE");
    for (int i = 0; i < 5; ++i)
        t.filePage[i] = isWhite ? white[i] : other[i];
    t.backButton = named ? 3 : 2;
    return t;
}

} // namespace platform::skin
