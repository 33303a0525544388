#pragma once
// The coordinate page's run of the route-apex project ("Tính tọa độ tim
// tuyến"): reads the page's controls into the run's options, runs the
// centreline computation over the apex and special-stake grids, and shows
// the stake table and the report, or the collected messages.
#include <QString>
#include <functional>

class TFrameCoordinate;

namespace route_alignment_ui {

void RunCoordinateCenterline(TFrameCoordinate& frame);

// Told of the run's curve-element file (.bdc) when "Load bảng đường cong vào
// bảng để chèn lên bản vẽ" is ticked: the table form shows it. Unset: nothing.
std::function<void(const QString& bdcFile)>& CurveTableHook();

// A number of one of the page's boxes; a text that is not a number raises
// platform::Failure naming the box.
double PageNumber(const QString& label, const QString& text);

} // namespace route_alignment_ui
