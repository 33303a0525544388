#pragma once
// The levelling network file ".dc" (the current layout, "version 2013") and
// its side file <name>_dc.ini (section "BSDC", the page's settings), where
// <name> is the document path without its last extension. Both are UTF-16 LE
// with a byte-order mark and CR LF line ends; the reader takes any encoding.
//
//   dc      name TAB height [TAB "g" for a ticked "Điểm gốc" of a design]
//   cc      general: from TAB to TAB difference [TAB weighting]
//           design by heights: from TAB to TAB weighting
//           single line: difference TAB weighting TAB point name
//   vk      TAB name TAB name ...: one closure route (written only with routes)
//   [BSDC]  the lines of the side file, to the end
//
// The values are the grid texts as typed, in the input units of the side
// file (Donvidocao, Donvichenhcao). The note column is never stored.

#include "network/levelling/levelling_document.h"
#include "platform/core/ini_file.h"

#include <QString>
#include <QStringList>

namespace levelling {

enum class LevellingLoadResult {
    Loaded,
    Missing,      // no such file: nothing changed
    Compressed,   // an older compressed document, which cannot be read
};

// What LoadFile does with the settings of a file's "[BSDC]" tail when no
// side file stands beside it.
enum class TailSettings {
    WriteSideFile, // the page: the side file is made again from the tail, then read
    ReadOnly,      // the same settings taken from the tail as read; nothing is written
};

// LoadFile: reads `file` into `doc` (a new document of the general layout
// first, then the side file, then the sections; the first difference line's
// field count chooses the layout: 3 single line, 4 general). A side file
// missing beside the file is made again from the "[BSDC]" tail (or, with
// TailSettings::ReadOnly, its settings are applied as they stand). A file
// without a "dc" line is read in the "version 3.22" layout. Sets
// doc.FileName to <name>.dc. Neither asks about unsaved data nor runs
// ShowKieu (the caller does).
LevellingLoadResult LoadFile(LevellingDocument& doc, const QString& file,
                             TailSettings tail = TailSettings::WriteSideFile);
// The message for a file LoadFile did not read (Compressed).
QString LevellingNotReadMessage(LevellingLoadResult result, const QString& file);

// SaveFile: writes the side file, then `file` with the side file's lines at
// its end, each through a temporary file that replaces the old one only when
// whole. A document without fixed heights is written too (its "dc" section
// empty), so typed differences are never lost. False with `error` when
// either could not be written. Clears no modified mark (the caller does).
bool SaveFile(const LevellingDocument& doc, const QString& file, QString* error);
// The lines SaveFile writes to `file`, `settings` (the side file's lines as
// written) at their end.
QStringList LevellingFileLines(const LevellingDocument& doc, const QStringList& settings);

// LoadIni: applies the side file: its "[BSDC]" section, or the settings line
// of an older one. False when it does not exist.
bool LoadIni(LevellingDocument& doc, const QString& iniFile);
// SaveIniF: the keys of "BSDC" in their order (a key this save does not
// write keeps what an earlier one left); the criterion in its shortest exact
// form ("0.5mm" is stored as 0.5).
bool SaveIniF(const LevellingDocument& doc, const QString& iniFile, QString* error);
// The side file SaveIniF writes: `iniFile` as it stands (empty when missing)
// with the document's keys written in.
platform::IniFile SettingsFileOf(const LevellingDocument& doc, const QString& iniFile);

// <name>_dc.ini of a document path.
QString LevellingIniFileOf(const QString& file);

} // namespace levelling
