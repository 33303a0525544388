#include "program_values.h"

#include "platform/core/settings.h"

double ScreenScaleFactor = 1.0;
// A view: the settings module holds the one path.
const QString& SettingsFilePath = platform::chosenSettingsFile();
bool MainWindowShown = false;
bool CommandLinePending = true;
QString CompanionExePath;
QTime ComputationStartTime;
int TotalStationFormat = 0;
int GpxKmlSaveKind = 1;
int IdLoad = 0;
