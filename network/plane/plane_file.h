#pragma once
// The plane network file ".mb" ("version 2013"): tagged sections of
// tab-separated lines in UTF-16 LE with a byte-order mark, and its two side
// files, <name>.ini (section "BSMB", the page's settings) and <name>.h (point
// heights). <name> is the document path without its extension.
//
//   td      name, X, Y [, "g" for a ticked "Điểm gốc" | height | direction]
//   gc      single traverse: angle, distance [, vertical angle, instrument
//           height, target height], point name
//   g       left, station, right, angle, angle error
//   c       from, to, distance [, vertical angle, instrument height, target
//           height], distance error
//   pv      from, to, azimuth, azimuth error
//   vk      the names of one closure route
//   [BSMB]  the lines of the settings file, to its end
//
// Readers take any encoding the column list reads and tags in any letter case.

#include "network/plane/plane_document.h"

#include <QString>
#include <QStringList>

namespace plane {

enum class LoadResult {
    Loaded,
    Missing,        // no such file: nothing changed
    OlderLayout,    // no "td" line: an older or foreign layout, not read here
    Compressed,     // an older compressed document, which cannot be read
};

// Reads `file` into `doc` (grids cleared first, settings from <name>.ini or
// from the file's "[BSMB]" tail when the side file is missing). A bad number
// asks whether to stop ("UASTRINGLIST"); Yes shows the file at that line in
// the input-error window and raises platform::Failure("Đã dừng và mở lại").
// Sets doc.FileName to <name>.mb when read. Neither asks about unsaved data
// nor lays the grids out (the caller runs ShowKieu).
LoadResult LoadFile(PlaneDocument& doc, const QString& file);

// The message for a file LoadFile did not read (OlderLayout, Compressed).
QString NotReadMessage(LoadResult result, const QString& file);

// Writes <name>.ini, `file` and, when the heights grid holds data, <name>.h,
// each through a temporary file that replaces the old one only when whole.
// False with `error` set when any of them could not be written; doc.OpenIP
// becomes 0 on success. Writes no mark: the caller clears the modified marks.
bool SaveFile(PlaneDocument& doc, const QString& file, QString* error);

// The settings section of <name>.ini into doc.settings; false when there is
// no such file.
bool LoadIniF(PlaneDocument& doc, const QString& iniFile);
// Writes every key of "BSMB" into the file (other keys kept), UTF-16 LE.
bool SaveIniF(const PlaneDocument& doc, const QString& iniFile, QString* error);

// The a-priori error boxes as the settings file stores them: the text up to
// its unit sign; the distance parts in centimetres, shortest exact form
// ("3mm" -> "0.3", "0.1mm" -> "0.01"). And back ("0.3" -> "3mm").
QString AngleBoxToIni(const QString& box);
QString DistanceBoxToIni(const QString& box);
QString AngleIniToBox(const QString& value);
QString DistanceIniToBox(const QString& value);

// After an open: a first known point whose Y lies outside 150000 .. 900000
// holds local coordinates, so both reductions are switched off. True when
// they were.
bool LocalCoordinatesCheck(PlaneDocument& doc);

// The fields of a line of the network documents: split on tabs when the
// line holds one (a leading tab is no field; empty fields between tabs stay),
// else by the wider column rule; trailing empty fields dropped.
QStringList DocumentFields(const QString& line);
// The first `want` of those fields as views of the line, and how many there
// are, counted up to `want`, without a string for every field of a long line.
int DocumentFieldsUpTo(QStringView line, QStringView* fields, int want);

// An older compressed document of either network page (its marker line
// first): such files are recognised and refused.
bool IsCompressedOlderDocument(const QStringList& lines);
bool IsCompressedOlderFirstLine(QStringView firstLine);

// The side files of a document path.
QString IniFileOf(const QString& file);
QString HeightsFileOf(const QString& file);
// Reads a heights side file (name, height a line) into the heights grid;
// nothing when it does not exist.
void LoadHeightsFile(PlaneDocument& doc, const QString& heights);

} // namespace plane
