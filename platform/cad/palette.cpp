/*
 * Computes a 256-entry colour table once and answers look-ups in both directions from it. aciToRgb
 * is a plain array read, while nearestAci scans the entries and so costs a full pass per call.
 * Both reach the table through palette(), which builds it on first use and keeps it until the
 * program ends.
 */
#include "palette.h"

#include <array>

namespace platform::cad {
namespace {

std::array<std::uint32_t, 256> buildPalette()
{
    std::array<std::uint32_t, 256> p{};
    const std::uint32_t first[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                     0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    for (int i = 0; i < 10; ++i)
        p[i] = first[i];
    // 10..249: 24 hues of 15 degrees, each in five brightness steps, full and
    // half saturation; the classic palette truncates its channels.
    const double values[5] = {255, 255 * 0.65, 255 * 0.5, 255 * 0.3, 255 * 0.15};
    // HSV to RGB. Index 34 has hueIndex 2 and shade 4, so v = 127.5, s = 1, h = 0.5, sector 0 and
    // t = 63.75, which gives 0x7F3F00.
    for (int i = 10; i < 250; ++i) {
        const int hueIndex = (i - 10) / 10;
        const int shade = (i - 10) % 10;
        const double v = values[shade / 2];
        const double s = (shade % 2) ? 0.5 : 1.0;
        const double h = hueIndex * 15.0 / 60.0;
        const int sector = static_cast<int>(h) % 6;
        const double f = h - static_cast<int>(h);
        const double pch = v * (1 - s);
        const double q = v * (1 - s * f);
        const double t = v * (1 - s * (1 - f));
        double r = 0, g = 0, b = 0;
        switch (sector) {
        case 0: r = v; g = t; b = pch; break;
        case 1: r = q; g = v; b = pch; break;
        case 2: r = pch; g = v; b = t; break;
        case 3: r = pch; g = q; b = v; break;
        case 4: r = t; g = pch; b = v; break;
        default: r = v; g = pch; b = q; break;
        }
        p[i] = (std::uint32_t(int(r)) << 16) | (std::uint32_t(int(g)) << 8) | std::uint32_t(int(b));
    }
    const std::uint32_t greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
    for (int i = 0; i < 6; ++i)
        p[250 + i] = greys[i];
    return p;
}

const std::array<std::uint32_t, 256>& palette()
{
    static const std::array<std::uint32_t, 256> p = buildPalette();
    return p;
}

} // namespace

std::uint32_t aciToRgb(int index)
{
    if (index < 1 || index > 255)
        return 0xFFFFFF;
    return palette()[index];
}

int nearestAci(std::uint32_t rgb)
{
    // The scan starts at 1 because index 0 means by block, so pure black cannot match it and comes
    // out as 18 (0x260000).
    int best = 7;
    long bestD = -1;
    for (int i = 1; i < 256; ++i) {
        const std::uint32_t c = palette()[i];
        const long dr = long((c >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        const long dg = long((c >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        const long db = long(c & 0xFF) - long(rgb & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie: pure red gives 1, not 10, and
        // white gives 7, not 255.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

} // namespace platform::cad
