/*
 * Turns a block's name and attributes into a waypoint: the name picks one of four kinds or ends
 * with nothing, one pass collects the name and height texts, and the height is then joined and
 * parsed.
 */
#include "datum/exchange/survey_points.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace datum::exchange {

std::optional<TSurveyWaypoint> surveyWaypoint(const QString& blockName,
                                              const std::vector<std::pair<QString, QString>>& attributes)
{
    const QString block = blockName.trimmed().toUpper();
    enum { Point, Pointx, Pointx1, Control } kind;
    if (block == QLatin1String("POINT") || block == QLatin1String("POINT1") || block == QLatin1String("POINT2")
        || block == QLatin1String("POINT3"))
        kind = Point;
    else if (block == QLatin1String("POINTX"))
        kind = Pointx;
    else if (block == QLatin1String("POINTX1"))
        kind = Pointx1;
    else if (block == QLatin1String("DCC2") || block == QLatin1String("GPS") || block == QLatin1String("DCC2-1")
             || block == QLatin1String("GPS-1") || block == QLatin1String("DCC2H"))
        kind = Control;
    else
        return std::nullopt;
    TSurveyWaypoint w;
    QString heightText, whole, decimals;
    for (const auto& [rawTag, rawValue] : attributes) {
        const QString tag = rawTag.trimmed().toUpper();
        const QString value = rawValue.trimmed();
        if (tag == QLatin1String("POINT") || tag == QLatin1String("NAME")
            || (kind == Control && (tag == QLatin1String("DCC2") || tag == QLatin1String("GPS")))) {
            // The first non-empty value names the point; for the height texts below, the last
            // attribute wins, even an empty one.
            if (w.name.isEmpty())
                w.name = value;
        } else if (tag == QLatin1String("ELEV")) {
            heightText = value;
        } else if (tag == QLatin1String("ELT")) {
            whole = value;
        } else if (kind == Pointx && tag == QLatin1String("RELEV.")) {
            // The last character goes, whatever it is: "12." becomes "12".
            whole = value.left(value.size() - 1);
        } else if (tag == QLatin1String("ELP") || (kind == Pointx && tag == QLatin1String(".LELEV"))) {
            decimals = value;
        }
    }
    // A non-empty ELEV wins over the split parts; decimals without a whole part give no height.
    if (heightText.isEmpty() && !whole.isEmpty()) {
        // POINTX1 keeps "12" and "35" apart (12.35); POINTX's decimals bring their point.
        const bool point = kind == Pointx1 && !decimals.isEmpty() && !decimals.startsWith(u'.');
        // For POINTX, "12" and ".35" join as they stand to "12.35"; an added point would make
        // "12..35".
        heightText = whole + (point ? QStringLiteral(".") : QString()) + decimals;
    }
    bool ok = false;
    const double h = platform::parseDouble(heightText, &ok);
    // When parsing fails or gives no finite number, the height stays unset and the waypoint is
    // still returned.
    if (ok && std::isfinite(h))
        w.height = h;
    return w;
}

} // namespace datum::exchange
