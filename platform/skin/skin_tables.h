#pragma once
// What a skin's name decides beyond the skin's own colours: the colour style
// of the data grids (24 to 35), whether it is a dark skin, and which of the
// two icon sets the ribbon takes. A name matches as written and with
// " (internal)" behind it (the same skin built into the program); case counts.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::skin {

// Colours here are 0xRRGGBB.
using Rgb = uint32_t;

// The grid colour styles of the program: 24 gsSteel ... 35 gsACAD. Values
// below 24 are the grid component's own looks, which nothing uses.
enum GridStyle : int {
    gsDefault = 0,
    gsSteel = 24,
    gsBlue = 25,
    gsBlack = 26,
    gsDarkGray = 27,
    gsBRELKO2019 = 28,
    gsBRELKO2019Black1 = 29,
    gsBRELKO2019Black = 30,
    gsBRELKO2019Black2 = 31,
    gsBRELKO2019Black3 = 32,
    gsBRELKO2019Black4 = 33,
    gsBRELKO2019C = 34,
    gsACAD = 35,
};

// The properties one grid style sets.
struct GridStyleColors {
    int style = 0;
    Rgb border = 0;           // border colour, no border line style
    Rgb base = 0;             // header gradient (all four ends), search footer
    Rgb fixedFill = 0;        // fixed cells' fill
    std::optional<Rgb> fixedUpper; // header gradient, upper half (from = to)
    Rgb fixedLower = 0;       // header gradient, lower half (from = to)
    Rgb fixedFont = 0;
    Rgb fixedLine = 0;
    Rgb normalLine = 0;
    Rgb sortHeader = 0;
    Rgb selectionFill = 0;
    Rgb selectionText = 0;
    Rgb selectionRect = 0;
    Rgb activeFrom = 0;
    Rgb activeTo = 0;
    Rgb activeFont = 0;
    bool activeBold = false;  // false: the font style is left as it was
    bool autoSizeColumns = false; // true: on; false: left as it was
    // Common to all styles: the hover and pressed looks of fixed cells.
    Rgb hoverFill = 0xE8EFF7;
    Rgb hoverBorder = 0xA4CEF9;
    Rgb downFill = 0xC9E0F7;
    Rgb downBorder = 0x62A2E4;
};

// The style's properties; nullopt for a style outside 24..35.
std::optional<GridStyleColors> gridStyleColors(int style);

// The skin name without a trailing " (internal)".
QString baseSkinName(const QString& name);
// The grid style of a skin (GetStyleGrid). A skin outside the table takes
// gsBRELKO2019, the program's own light look, so every grid still has a
// complete style.
int GetStyleGrid(const QString& skinName);
// True for the twelve skins of the style table.
bool isNamedSkin(const QString& skinName);
// Dark skins (GetSkinNameB).
bool GetSkinNameB(const QString& skinName);
// True when the skin takes the light-skin icon set; the standard set otherwise.
bool usesLightSkinIcons(const QString& skinName);

// The names of the built-in skins, in the order the skin list shows them.
QStringList builtInSkinNames();

// The quick skin menu: each column holds up to 20 entries; a new column
// starts with the 21st, 41st, ... entry. The sizes of the columns for n entries.
std::vector<int> menuColumns(int entries, int perColumn = 20);

// The skin and its image indexes of the title bar and the File page.
struct TitleBarImages {
    int image[8];    // buttons 1, 3, 5, 7, 9, 11, 13, 14; -1 unchanged
    int hot[10];     // buttons 1, 3, 5, 7, 9, 11, 13, 14, 20, 22; -1 unchanged
    int filePage[5]; // BTopen, BtSave, BTsaveAS, BTPrint, BTclose
    int backButton;  // BTBack, in the 35-pixel list
};
TitleBarImages titleBarImages(const QString& skinName);

} // namespace platform::skin
