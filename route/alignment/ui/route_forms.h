#pragma once
// The route forms that live for the whole run and the commands that show
// them: the stake-coordinate settings dialog and the offset dialog.
#include <QString>
#include <memory>

class QWidget;
class TFrameCoordinate;
class TStakeTable;

namespace route_alignment_ui {

void CreateFormtdtd2b(QWidget* mainWindow);
void CreateLTForm(QWidget* mainWindow);

// Shows the offset dialog with `caption` ("Nhập giá trị cộng trừ cao độ tim"
// or "Nhập giá trị cộng trừ lý trình cọc tim"), modeless, restored when it
// is already visible; the cross-section box only with the elevation caption.
void ShowLTForm(const QString& caption);

// The coordinate page's stake grid as the offset dialog changes it (the page
// keeps no stake records or cross-section rows of its own yet).
std::unique_ptr<TStakeTable> CoordinateStakeTable(TFrameCoordinate& frame);

} // namespace route_alignment_ui
