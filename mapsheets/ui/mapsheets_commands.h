#pragma once
// The drawing page's commands of the map sheets: "Tạo khung bản vẽ".

#include <QString>
#include <functional>
#include <map>

namespace mapsheets_ui {

void AddSheetCommands(std::map<QString, std::function<void()>>& commands);

} // namespace mapsheets_ui
