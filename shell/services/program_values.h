#pragma once
// Program-wide values of the shell, set at start-up and when the window first
// shows.

#include <QString>
#include <QTime>

extern double ScreenScaleFactor;             // multiplies design sizes at 96 dpi
extern const QString& SettingsFilePath;      // brelko.ini: the settings module's file (platform/core/settings.h)
extern bool MainWindowShown;                 // false until the main window's first showing
extern bool CommandLinePending;              // the file on the command line is still to open
extern QString CompanionExePath;             // Vostel beside the program
extern QTime ComputationStartTime;           // set by the network pages when they start reading

// Values the ribbon's commands set for the dialogs and pages that read them;
// each keeps the last value set.
extern int TotalStationFormat; // the total-station export: 0 NIKON RAW, 1 SOKKIA SDR, 2 LEICA GSI
extern int GpxKmlSaveKind;     // the conversion page's writer: 1 GPX, 2 KML
extern int IdLoad;             // the route set-up's point loader: 1, 2 or 3
