/*
 * Translates colours between the web map, the 256-entry CAD index palette, GPX colour names and
 * KML hex strings, and converts opacity to and from percent text. ColortoCad() is the centre: it
 * tries an exact palette match, then a table of further colours, then the nearest entry.
 * ColortoColorGPX() works on the index that it returns, so a change to the palette or the table
 * also shifts the GPX names. The palette is computed once and shared.
 */
#include "webmap/colours.h"

#include "platform/core/numtext.h"

#include <limits>

namespace webmap {

namespace {

// Fills 10 fixed colours, 24 hues of 10 shades (10 to 249) and 6 greys, 256 entries in all. Index
// 62 is hue 5, shade 2: green is high, red has fallen to three quarters, and the second brightness
// level gives (141, 189, 0).
std::array<std::array<int, 3>, 256> buildPalette()
{
    std::array<std::array<int, 3>, 256> p{};
    const int fixed[10][3] = {{0, 0, 0},     {255, 0, 0},     {255, 255, 0},   {0, 255, 0},   {0, 255, 255},
                              {0, 0, 255},   {255, 0, 255},   {255, 255, 255}, {65, 65, 65},  {128, 128, 128}};
    for (int i = 0; i < 10; ++i)
        p[size_t(i)] = {fixed[i][0], fixed[i][1], fixed[i][2]};
    // V holds the high component for each of five brightness levels, P the low components of the
    // pale shades at the same levels.
    const int V[5] = {255, 189, 129, 104, 79};
    const int P[5] = {170, 126, 86, 69, 53};
    // Ramp values [quarter, half, three quarters][level].
    const int strong[3][5] = {{63, 46, 31, 25, 19}, {127, 94, 64, 52, 39}, {191, 141, 96, 78, 59}};
    const int pale[3][5] = {{191, 141, 96, 78, 59}, {212, 157, 107, 86, 66}, {234, 173, 118, 95, 73}};
    for (int g = 0; g < 24; ++g) {
        // Which components are high in this sextant, and which one ramps (and how far).
        const int sextant = g / 4, step = g % 4;  // step 0: pure hue
        // high[c]: component at V; ramp: index of the ramping component; rampPos 0..2 or -1.
        bool high[3] = {false, false, false};
        int ramp = -1, rampPos = -1;
        switch (sextant) {
        case 0: high[0] = true; if (step) { ramp = 1; rampPos = step - 1; } break;          // green rises under red
        case 1: high[1] = true; if (step == 0) high[0] = true; else { ramp = 0; rampPos = 3 - step; } break;  // red falls
        case 2: high[1] = true; if (step) { ramp = 2; rampPos = step - 1; } break;          // blue rises under green
        case 3: high[2] = true; if (step == 0) high[1] = true; else { ramp = 1; rampPos = 3 - step; } break;  // green falls
        case 4: high[2] = true; if (step) { ramp = 0; rampPos = step - 1; } break;          // red rises under blue
        default: high[0] = true; if (step == 0) high[2] = true; else { ramp = 2; rampPos = 3 - step; } break; // blue falls
        }
        for (int o = 0; o < 10; ++o) {
            // Even shades are strong and odd ones pale, and each pair shares a brightness level.
            // Index 10 is (255, 0, 0) and index 11 is (255, 170, 170).
            const int j = o / 2;
            const bool isPale = o % 2 == 1;
            std::array<int, 3> c{};
            for (int k = 0; k < 3; ++k) {
                if (high[k])
                    c[size_t(k)] = V[j];
                else if (k == ramp)
                    c[size_t(k)] = isPale ? pale[rampPos][j] : strong[rampPos][j];
                else
                    c[size_t(k)] = isPale ? P[j] : 0;
            }
            p[size_t(10 + 10 * g + o)] = c;
        }
    }
    const int greys[6] = {51, 80, 105, 130, 190, 255};
    for (int i = 0; i < 6; ++i)
        p[size_t(250 + i)] = {greys[i], greys[i], greys[i]};
    return p;
}

// An exact colour and the index it is given, for colours the palette does not hold. (255, 128, 0)
// maps to 30, whose palette entry is (255, 127, 0).
struct Further {
    int r, g, b, index;
};

constexpr Further kFurther[] = {
    {128, 128, 128, 8}, {255, 128, 0, 30},   {0, 128, 192, 150},  {192, 192, 192, 9},  {255, 255, 128, 51},
    {255, 0, 255, 6},   {128, 255, 0, 70},   {255, 128, 128, 11}, {0, 128, 128, 122},  {128, 255, 128, 80},
    {128, 64, 64, 24},  {0, 64, 128, 154},   {0, 255, 64, 90},    {128, 0, 0, 14},     {128, 128, 255, 173},
    {0, 255, 128, 100}, {128, 0, 64, 242},   {0, 64, 64, 126},    {128, 255, 255, 130}, {128, 0, 128, 222},
    {0, 0, 64, 168},    {0, 0, 128, 174},    {128, 128, 192, 171}, {192, 128, 255, 201}, {64, 0, 128, 194},
    {128, 64, 0, 15},   {64, 255, 0, 90},    {128, 0, 255, 192},  {64, 0, 0, 17},      {192, 128, 0, 30},
    {0, 128, 255, 150}, {64, 0, 64, 226},    {192, 128, 128, 241}, {0, 0, 160, 172},   {64, 128, 128, 124},
    {64, 64, 128, 197}, {255, 128, 64, 30},  {0, 128, 64, 102},   {64, 128, 255, 150}, {0, 128, 0, 82},
    {0, 64, 0, 116},    {64, 128, 0, 74},    {128, 128, 64, 54},  {128, 128, 0, 52},   {255, 128, 255, 220},
    {255, 0, 128, 240}, {255, 128, 192, 231}, {160, 0, 0, 242},
};

bool inList(int index, std::initializer_list<int> list)
{
    for (int v : list)
        if (v == index)
            return true;
    return false;
}

} // namespace

const std::array<std::array<int, 3>, 256>& mapPalette()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const auto palette = buildPalette();
    return palette;
}

int ColortoCad(Colour colour)
{
    const int r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
    if (isRgb(colour)) {
        const auto& p = mapPalette();
        // The lowest matching index wins where the palette repeats a colour: pure red is both 1
        // and 10 and gives 1. Index 9 is reported as 8.
        for (int i = 0; i < 256; ++i)
            if (p[size_t(i)][0] == r && p[size_t(i)][1] == g && p[size_t(i)][2] == b)
                return i == 9 ? 8 : i;
    }
    for (const Further& f : kFurther)
        if (isRgb(colour) && f.r == r && f.g == g && f.b == b)
            return f.index;
    if (!isRgb(colour))
        return 7;
    // Not in either table: the nearest entry, so a drawing never gets a meaningless index.
    const auto& p = mapPalette();
    int best = 7;
    long bestD = std::numeric_limits<long>::max();
    // Takes the smallest squared distance in RGB, and the lower index on a tie. (250, 5, 5) is 75
    // away from both 1 and 10 and gives 1. Starting at 1 keeps index 0 from being chosen as a
    // nearest colour.
    for (int i = 1; i < 256; ++i) {
        const long dr = p[size_t(i)][0] - r, dg = p[size_t(i)][1] - g, db = p[size_t(i)][2] - b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Names the colour by its CAD index rather than its RGB value. White has index 7 and is named
// "Black", and an index in none of the lists, such as 0, ends there too.
QString ColortoColorGPX(Colour colour)
{
    const int i = ColortoCad(colour);
    if (inList(i, {1, 10, 20}))
        return QStringLiteral("Red");
    if (inList(i, {2, 40, 50, 51, 61}))
        return QStringLiteral("Yellow");
    if (inList(i, {3, 70, 71, 73, 80, 81, 83, 90, 91, 93, 100, 101, 103, 110, 111, 113, 120}))
        return QStringLiteral("Green");
    if (inList(i, {4, 121, 130, 131, 141}))
        return QStringLiteral("Cyan");
    if (inList(i, {5, 150, 160, 170}))
        return QStringLiteral("Blue");
    if (inList(i, {6, 200, 201, 210, 211, 212, 220, 221, 231, 241}))
        return QStringLiteral("Magenta");
    if (inList(i, {7, 255}))
        return QStringLiteral("Black");
    if (inList(i, {8, 251, 252, 253}))
        return QStringLiteral("DarkGray");
    if (inList(i, {9, 254}))
        return QStringLiteral("LightGray");
    if (inList(i, {12, 14, 15, 16, 17, 22, 24, 26, 32, 34, 36, 234, 244}))
        return QStringLiteral("DarkRed");
    if (inList(i, {33, 43, 45, 54, 55}))
        return QStringLiteral("DarkYellow");
    if (inList(i, {46, 56, 62, 64, 66, 72, 74, 76, 78, 82, 84, 86, 88, 92, 94, 96, 98, 102, 104, 106, 108, 112, 114,
                   116, 118, 122, 124, 126, 128, 132, 136, 138, 146, 148}))
        return QStringLiteral("DarkGreen");
    if (inList(i, {123, 133, 134, 142, 143, 144}))
        return QStringLiteral("DarkCyan");
    if (inList(i, {147, 151, 152, 153, 154, 156, 157, 159, 161, 162, 164, 166, 167, 169, 174, 176, 177, 179, 180, 182,
                   184, 186, 187, 189, 197, 199}))
        return QStringLiteral("DarkBlue");
    if (inList(i, {171, 181, 183, 185, 191, 192, 193, 194, 195, 202, 203, 204, 205, 206, 207, 209, 213, 214, 215, 216,
                   217, 219, 223, 224, 225, 226, 227, 229, 233, 235, 236, 237, 239, 243, 245, 247, 249}))
        return QStringLiteral("DarkMagenta");
    return QStringLiteral("Black");
}

// Matches the name exactly, case included. "Black" is not in the table, so it comes back as white,
// as an unknown name does.
Colour ColorGPXtoColor(const QString& name)
{
    static const std::pair<const char*, Colour> table[] = {
        {"DarkRed", RGB(139, 0, 0)},        {"DarkGreen", RGB(1, 50, 32)},     {"DarkYellow", RGB(155, 135, 12)},
        {"DarkBlue", RGB(0, 0, 139)},       {"DarkMagenta", RGB(139, 0, 139)}, {"DarkCyan", RGB(0, 139, 139)},
        {"LightGray", RGB(211, 211, 211)},  {"DarkGray", RGB(169, 169, 169)},  {"Red", RGB(255, 0, 0)},
        {"Yellow", RGB(255, 255, 0)},       {"Green", RGB(0, 128, 0)},         {"Cyan", RGB(0, 255, 255)},
        {"Blue", RGB(0, 0, 255)},           {"Magenta", RGB(255, 0, 255)},
    };
    for (const auto& [n, c] : table)
        if (name == QLatin1String(n))
            return c;
    return RGB(255, 255, 255);
}

// Reads two hex digits of alpha and six of colour: "7f0000ff" gives alpha 127 and colour 0x0000FF.
// Text of another length gives colour 0 and unreadable digits give no value; alpha is left
// untouched in both cases, so the caller has to set it beforehand.
std::optional<Colour> KMLToColor(const QString& text, int& alpha)
{
    const QString t = text.trimmed();
    if (t.size() != 8)
        return Colour(0);
    bool okA = false, okC = false;
    const int a = t.left(2).toInt(&okA, 16);
    const uint c = t.mid(2).toUInt(&okC, 16);
    if (!okA || !okC)
        return std::nullopt;
    alpha = a;
    return Colour(c);
}

QString ColorToKML(Colour colour, int alpha)
{
    // Padding to six digits keeps the string at the fixed length KMLToColor() expects: alpha 127
    // with colour 0x0000FF gives "7f0000ff".
    const QString c = QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0')).left(6);
    const QString a = QStringLiteral("%1").arg(alpha & 0xFF, 2, 16, QLatin1Char('0'));
    return (a + c).toLower();
}

// Swaps red and blue, so red turns blue and a second call restores the colour. Greys and pure
// green look the same afterwards.
Colour ColorHover(Colour colour)
{
    if (!isRgb(colour))
        return colour;
    return RGB(blueOf(colour), greenOf(colour), redOf(colour));
}

// Reads an optional sign and the digits after it and stops at the first other character: "12abc"
// gives 12, while empty text or text without leading digits gives 0.
int leadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    long long v = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII test.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        v = v * 10 + (t[i].unicode() - '0');
        if (v > 1000000000)
            break;
    }
    return int(negative ? -v : v);
}

// Scales percent to the 0-255 range, so "20%" and "20" both give 51. Text without a number counts
// as 0.
int OpacityFromText(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(u'%'))
        t.chop(1);
    const int percent = leadingInt(t);
    return int(platform::roundToInt(percent * 255.0 / 100.0));
}

// Whole percents are coarser than the 256 steps, so a round trip can shift the value: 254 becomes
// "100%", which reads back as 255.
QString OpacityToText(int opacity)
{
    return QString::number(platform::roundToInt(opacity * 100.0 / 255.0)) + QLatin1Char('%');
}

} // namespace webmap
