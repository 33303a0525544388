/*
 * Labels and flattens the groups read from a file: placePoints asks groupLabelBase once per group,
 * then numbers that group's points from 1, starting anew at each group.
 */
#include "datum/exchange/exchange.h"

#include "platform/core/numtext.h"

namespace datum::exchange {

// Of the degrees' 15 significant digits: what was typed prints as typed.
QString coordinateText(double degrees)
{
    return platform::formatFixedSignificant(degrees, 15).left(18);
}

QString groupLabelBase(const TLine1& group)
{
    if (!group.Ten.isEmpty())
        return group.Ten;
    // An empty group gets "PL" too, but placePoints makes no point from it.
    return group.B.size() == 1 ? QStringLiteral("P") : QStringLiteral("PL");
}

std::vector<TPlacedPoint> placePoints(const std::vector<TLine1>& groups)
{
    size_t total = 0;
    for (const TLine1& g : groups)
        total += g.B.size();
    std::vector<TPlacedPoint> points;
    points.reserve(total);
    for (const TLine1& g : groups) {
        const QString base = groupLabelBase(g) + u'_';
        // B, L and H are indexed together, so they must have equal lengths.
        for (size_t k = 0; k < g.B.size(); ++k)
            points.push_back(TPlacedPoint{base + QString::number(k + 1), g.description, g.B[k], g.L[k], g.H[k]});
    }
    return points;
}

} // namespace datum::exchange
