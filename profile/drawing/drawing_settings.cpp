/*
 * Keeps the one shared set of drawing numbers and turns the texts of the settings form into
 * numbers, header block names and presets. Apart from drawingValues, the functions keep no state
 * and depend only on their arguments.
 */
#include "profile/drawing/drawing_settings.h"

#include "platform/core/numtext.h"

namespace profile_drawing {

// Returns a reference to a single object, created with the header's defaults on the first call, so
// a change made by one caller is seen by all.
DrawingValues& drawingValues()
{
    static DrawingValues v;
    return v;
}

double GetLengthValue(const QString& text, double fallback)
{
    QString s = text.trimmed();
    bool removed = true;
    // Scans from the right and starts again after each removal, until a full pass removes nothing.
    // Commas become points before the test and so survive it: "7,625 m" loses the m, then the
    // space, and reads as 7.625.
    while (removed) {
        removed = false;
        for (int i = s.size() - 1; i >= 0; --i) {
            if (s[i] == QLatin1Char(','))
                s[i] = QLatin1Char('.');
            const QChar c = s[i];
            // isDigit also accepts digits of other scripts, so the test against 128 limits it to 0
            // to 9.
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')) {
                s.remove(i, 1);
                removed = true;
                break;
            }
        }
    }
    s = s.trimmed();
    if (s.isEmpty())
        return fallback;
    bool ok = false;
    const double v = platform::parseDouble(s, &ok);
    return ok ? v : fallback;
}

QString AppendMetreUnit(const QString& text)
{
    QString s = text.trimmed();
    // An empty text stays empty and does not become a bare "m".
    if (!s.isEmpty() && s.back().toUpper() != QLatin1Char('M'))
        s += QLatin1Char('m');
    return s;
}

double numberOr(const QString& text, double fallback)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    return ok ? v : fallback;
}

QString profileHeaderBlock(int languageItem, const QString& groundBand)
{
    const bool standard = groundBand.trimmed() == QLatin1String("12");
    static const char* const standardNames[] = {"DauVE.dwg", "DauE.dwg", "DauV.dwg"};
    static const char* const a1Names[] = {"DauVEA1.dwg", "DauEA1.dwg", "DauVA1.dwg"};
    // An item outside 0 to 2, such as -1 for no selection, falls back to the last name in the
    // list.
    const int i = languageItem < 0 || languageItem > 2 ? 2 : languageItem;
    return QString::fromLatin1(standard ? standardNames[i] : a1Names[i]);
}

QString sectionHeaderBlock(int languageItem, bool a1, bool cumulative)
{
    static const char* const names[2][2][3] = {
        {{"DauTNVE.dwg", "DauTNE.dwg", "DauTNV.dwg"}, {"DauTNVE2.dwg", "DauTNE2.dwg", "DauTNV2.dwg"}},
        {{"DauTNVEA1.dwg", "DauTNEA1.dwg", "DauTNVA1.dwg"}, {"DauTNVEA2.dwg", "DauTNEA2.dwg", "DauTNVA2.dwg"}}};
    const int i = languageItem < 0 || languageItem > 2 ? 2 : languageItem;
    return QString::fromLatin1(names[a1 ? 1 : 0][cumulative ? 1 : 0][i]);
}

std::optional<Preset> presetFor(const QString& groundBand)
{
    const QString t = groundBand.trimmed();
    // The three lists run in parallel: entry i of standard and of a1 is the text for fields[i], so
    // Edit2 gets "7" or "15". A new field needs an entry at the same place in all three, and the
    // loop count below raised.
    static const char* const fields[] = {"Edit2", "Edit3", "Edit4", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12",
                                         "Edit13", "Edit14", "Edit15", "Edit16", "Edit17", "Edit18", "Edit20"};
    static const char* const standard[] = {"7", "12", "5", "5", "20", "2", "2", "2", "2", "30", "14", "10", "35", "3", "2"};
    static const char* const a1[] = {"15", "25", "18", "10", "20", "4", "6", "3.5", "3", "75", "15", "15", "40", "3.5", "3"};
    if (t != QLatin1String("12") && t != QLatin1String("15"))
        return std::nullopt;
    Preset p;
    p.a1 = t == QLatin1String("15");
    for (int i = 0; i < 15; ++i)
        p.fields.emplace_back(QString::fromLatin1(fields[i]), QString::fromLatin1(p.a1 ? a1[i] : standard[i]));
    return p;
}

} // namespace profile_drawing
