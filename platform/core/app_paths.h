#pragma once
// Where the programs keep things. The program folder is the executable's
// folder (the run-time folders "Support", "Geodata", ... lie beside it). The
// data folder "brelko2019" lies under the user's data home; the settings file
// lives beside the program when that folder is writable, else in the data
// folder. The registry value of the current user is kept in an INI file in
// the data folder.

#include <QString>

namespace platform {

QString programFolder();
// A run-time folder or file beside the program ("Support", "Geodata/x.dat").
QString programPath(const QString& relative);
// The data folder, created when missing.
QString dataFolder();
bool isProgramFolderWritable();
// The full path of brelko.ini by the rule above.
QString settingsFilePath();
// The INI file that stands in for the current user's registry.
QString registryFilePath();

// Points fontconfig at the programs' own configuration ("Fonts/fonts.conf"
// beside the executable), which gives the families the reports and forms name
// faces that hold every Vietnamese letter. Called before the application
// object exists; a FONTCONFIG_FILE the user set is kept.
void useProgramFontConfig();

// For tests: use `folder` in place of the data home.
void setDataHomeOverride(const QString& folder);

} // namespace platform
