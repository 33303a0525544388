#pragma once
// The route module's commands on the main window's ribbon and its side of
// the profile page's stake-out.
#include <QString>

#include <functional>
#include <map>

namespace route_alignment_ui {

// "Chèn bảng lưới khống chế mặt bằng và độ cao", "Chèn bảng tọa độ đỉnh và
// yếu tố đường cong" (the table form, made on first use), into `commands`
// by the controls' names; installs the profile page's stake-out.
void AddRouteCommands(std::map<QString, std::function<void()>>& commands);

} // namespace route_alignment_ui
