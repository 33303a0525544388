#include "setup_settings.h"

#include "platform/core/numtext.h"

#include <algorithm>

namespace route_setup {

double GetInFValue(const QString& text, double fallback)
{
    QString s = text.trimmed();
    // One scan from the end: commas become points, every other character
    // that is no digit and no point goes. The rescans the rule describes
    // change nothing more, since a scan deletes every such character.
    QString kept;
    kept.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    }
    if (kept.isEmpty())
        return fallback;
    bool ok = false;
    const double v = platform::parseDouble(kept, &ok);
    return ok ? v : fallback;
}

QString GetStrFValue(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || s.endsWith(QLatin1Char('m')) || s.endsWith(QLatin1Char('M')))
        return s;
    return s + QLatin1Char('m');
}

QString GetStrFValueMm(const QString& text)
{
    QString s = GetStrFValue(text);
    if (s.size() > 1) {
        const QChar c = s.at(s.size() - 2);
        if (c != QLatin1Char('m') && c != QLatin1Char('M'))
            s += QLatin1Char('m');
    }
    return s;
}

void RouteSettings::SetInFValue()
{
    const double extra = RGRkieuDL == 1 ? 100 : 0;
    KCT = GetInFValue(EditKCT, 50) + extra;
    KCP = GetInFValue(EditKCP, 50) + extra;
    // equal half-widths: the right one counts as the larger
    LargestHalfWidth = KCT > KCP ? KCT : KCP;
    SectionReach = RGRkieuDL == 1 ? LargestHalfWidth : LargestHalfWidth + 20;
    KCCoc = GetInFValue(EditKCCoc, 20);
    KCGhiLT = GetInFValue(EditKCGhiLT, 100);
    KCTia = GetInFValue(EditKCTia, 5);
    CCTia = GetInFValue(EditCCTia, 0.3);
    Cochu = GetInFValue(EditCochu, 2);
    CCTN = GetInFValue(EditCCTN, 1.5);
    KcTen = GetInFValue(EditKcTen, 70);
    YTC = GetInFValue(EditYTC, 0);
    DCXTN = GetInFValue(EditDCXTN, 2);
    DCXTD = GetInFValue(EditDCXTD, 0.2);
    CT = GetInFValue(EditCT, 3);
}

bool RouteSettings::stakesDiffer(const RouteSettings& o) const
{
    return KCCoc != o.KCCoc || KCT != o.KCT || KCP != o.KCP || KcTen != o.KcTen || CheckBoxYTC != o.CheckBoxYTC
        || RGRkieuDL != o.RGRkieuDL || CBoxLoadTD != o.CBoxLoadTD;
}

} // namespace route_setup
