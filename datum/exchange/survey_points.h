#pragma once
// Survey and control point blocks as a GPS receiver keeps them: one waypoint
// a point, named by its point number, with its height as the elevation. The
// drawing-to-GPX runs of both programs take their waypoints from here.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace datum::exchange {

struct TSurveyWaypoint {
    QString name;                  // the point number ("POINT", "NAME", "DCC2", "GPS")
    std::optional<double> height;  // the height attribute read as a number; none when it gives none
};

// The block's point, for the survey point blocks "POINT" ("POINT1" to
// "POINT3"), "POINTX", "POINTX1" and the control-point blocks "DCC2", "GPS",
// "DCC2-1", "GPS-1", "DCC2H" (names and tags in any case); nothing for any
// other block. The attributes are (tag, value) in the insert's order.
std::optional<TSurveyWaypoint> surveyWaypoint(const QString& blockName,
                                              const std::vector<std::pair<QString, QString>>& attributes);

} // namespace datum::exchange
