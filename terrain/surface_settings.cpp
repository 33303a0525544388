/*
 * Turns the form's box texts and list positions into numbers and colour indices, and picks the
 * colour of a TIN edge by height. The settings object is one static instance handed out by
 * reference, so a change made through it reaches all later readers.
 */
#include "terrain/surface_settings.h"

#include "platform/core/numtext.h"

#include <algorithm>

namespace terrain {

SurfaceSettings& CurrentSurfaceSettings()
{
    static SurfaceSettings settings;
    return settings;
}

double GetInFValue(const QString& text, double fallback)
{
    const QString s = text.trimmed();
    // The sign is remembered here, in either the hyphen or the U+2212 form, because the loop drops
    // it.
    const bool negative = s.startsWith(QLatin1Char('-')) || s.startsWith(QChar(0x2212));
    QString kept;
    for (QChar c : s) {
        if (c == QLatin1Char(',')) c = QLatin1Char('.');
        // Digits on both sides of a dropped character join up: "1m2" reads as 12.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) kept += c;
    }
    if (kept.isEmpty()) return fallback;
    bool ok = false;
    const double v = platform::parseDouble(kept, &ok);
    if (!ok) return fallback;
    return negative ? -v : v;
}

QString GetStrFValue(const QString& text)
{
    QString s = text.trimmed();
    if (!s.isEmpty() && s.back().toUpper() != QLatin1Char('M')) s += QLatin1Char('m');
    return s;
}

double MajorIntervalFrom(const QString& intervalText, const QString& frequencyText)
{
    const double interval = GetInFValue(intervalText, 1);
    bool ok = false;
    int frequency = frequencyText.trimmed().toInt(&ok);
    // The whole text must be an integer: "2m" with "4" gives 8, while "2m" with "4x" falls back to
    // 5 and gives 10.
    if (!ok || frequency == 0) frequency = 5;
    return interval * frequency;
}

int Getcolor(int position)
{
    static constexpr int kStandard[16] = {0, 16, 86, 42, 178, 216, 136, 8, 9, 1, 3, 2, 5, 6, 4, 7};
    if (position >= 0 && position < 16) return kStandard[position];
    if (position == 34) return 30;
    return 0;
}

int GetNumberLamtron(int position)
{
    static constexpr int kCodes[10] = {0, 1, 2, 3, 4, 5, 6, 8, 99, 202};
    return position >= 0 && position < 10 ? kCodes[position] : 0;
}

int ElevationClassColor(const SurfaceSettings& s, double h1, double h2, int current)
{
    if (!s.ColourByElevation) return 256;
    const double h = std::max(h1, h2);
    const auto& L = s.ClassLimits;
    if (h < L[0]) return 8;
    // With the default limits, a higher end at 120 lies between 100 and 150 and takes
    // ClassColors[1], 42.
    for (int k = 0; k < 9; ++k)
        if (L[size_t(k)] <= h && h < L[size_t(k) + 1]) return s.ClassColors[size_t(k)];
    if (h >= L[9]) return s.ClassColors[9];
    return current;
}

} // namespace terrain
