#pragma once
// The Enter key in the two grids of the report from coordinates: it walks
// the cells, checks names and numbers, and proposes the next point name. The
// caret is the grid model's current cell; a message (empty when none) is for
// the caller to show with the caption "Tọa độ X Y H -> 7 bảng GPS", after
// which the caret stays where it was.

#include "platform/grid/grid_model.h"

#include <QString>

namespace gnss_report {

QString GridtoadoEnterKey(platform::GridModel& points);
QString GridtencanhEnterKey(platform::GridModel& baselines);

} // namespace gnss_report
