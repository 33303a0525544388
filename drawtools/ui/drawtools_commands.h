#pragma once
// The ribbon commands of the drawing transformation and the control-point
// cards, added to the drawing page's row.

#include <QString>
#include <functional>
#include <map>

namespace drawtools_ui {

// "CBV1" "Chuyển hệ tọa độ bản vẽ", "MNVeghichudiem" "Vẽ sơ họa mốc lưới khống chế tọa độ".
void AddTransformAndCardCommands(std::map<QString, std::function<void()>>& commands);

} // namespace drawtools_ui
