#pragma once
// What the main window offers of the GNSS import: the readers registered with
// the compiler (their coordinate-system dialog on the window), the RINEX tool
// and the download terminal, each one instance shown modally.

#include <QString>

class QWidget;

namespace gnss_import_ui {

// The folder picker ("Mở thư mục", "Chọn", "Thư mục"); empty when cancelled.
QString PickFolder(QWidget* parent, const QString& start = QString());

void RegisterGnssImportWindows();
void ShowChangeTimeRinex(QWidget* mainWindow);
void ShowPortDrvForm(QWidget* mainWindow);

} // namespace gnss_import_ui
