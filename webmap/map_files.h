#pragma once
// The small files of the web map page: the marker list read when the page is
// shown, the point text file of the coordinate grid with its document
// settings file, and the map settings file "Googlegmaps.ini" that keeps the
// map's default centre between runs.
//
// Every reader here takes outside text: a line it cannot read ends the read
// with a message (what was read before it stays); nothing throws past the
// functions that say they report.

#include "platform/core/settings.h"
#include "platform/grid/grid_model.h"
#include "webmap/web_map.h"

#include <QString>

#include <optional>

namespace webmap {

// ---- The marker list ("DefaultMarkers.csv" in the program folder): one
// marker a line, ten fields each followed by ";": title; latitude; longitude;
// icon; draggable; visible; clickable; flat; drop animation; z-index.

// A Boolean field: a number (0 false, any other true) or True / False in any case.
std::optional<bool> MarkerBoolean(const QString& text);
// An icon text as the page keeps it: without "://" it gets "file://" and every
// "\" becomes "/". (The page shows only packaged icons and https addresses.)
QString PrepareIconString(const QString& icon);
// Reads one line into `m`; false when a field is missing or does not convert.
bool ParseMarkerLine(QStringView line, TMarker& m);

struct MarkerListResult {
    int lines = 0;     // lines in the file
    int loaded = 0;    // markers put on the map
    QString error;     // empty when every line was read
};
// Replaces the map's markers by those of the file (a missing file leaves the
// map without markers). The first line that does not read ends the load; the
// markers before it stay. `list`, when given, gets a row for each line of the
// file and title, latitude and longitude of each marker in columns 0 to 2 of
// the row of its index; when more than 1,000 lines are left unread and they
// outnumber the markers (a flood), it gets a row for each marker only.
MarkerListResult ReadMarkerList(WebMap& map, const QString& fileName, platform::GridModel* list = nullptr);

// ---- The point text file: one grid row a line, TT, name, X (or B), Y (or L),
// tab-separated; its settings beside it as "<name>.ini".

// Reads the file into the grid: a row for each line that is not blank, after
// the heading row (when more than 1,000 lines hold one column alone and they
// outnumber the lines of two columns or more, those lines get no row), each
// data row with its
// "Kích chuột" button (column 4) and a ticked check box (column 5). A file that
// cannot be read raises platform::Failure "Có lỗi trong khi mở tệp tin: "<name>"".
void Doctoado(platform::GridModel& grid, const QString& fileName);
// Writes grid rows 1 to the last (columns 0 to 3 joined by tabs, trimmed) in the
// legacy code page, as UTF-8 with a byte-order mark when a letter would be lost.
// A failure raises platform::Failure "Chương trình khác đang mở, hoặc có lỗi ...".
void Ghitoado(const platform::GridModel& grid, const QString& fileName);

// The coordinate choices the point file's settings keep (the page's boxes).
struct MapDocumentSettings {
    int IDHetoado = 0;        // coordinate kind 0..3
    int IDTinhthanh = -1;     // province item, -1 none
    QString Kinhtuyentrucdo = QStringLiteral("105");
    QString Kinhtuyentrucphut = QStringLiteral("00");
    int IDMuichieu = 0;       // 0 "3 °", 1 "6 °"
    int IDThamso = 0;         // 0 QĐ05/2007, 1 GeoTool
};
// The settings file of a point file: its last extension replaced by ".ini"
// ("a.b.txt" gives "a.b.ini"; a name without one gets ".ini" added).
QString DocumentIniName(const QString& pointFile);
// Reads what the file holds onto `s` (a missing file changes nothing; an index
// outside its box is left out).
void LoadIni(const QString& fileName, MapDocumentSettings& s);
// Writes the seven lines; a failure raises platform::Failure.
void SaveIni(const QString& fileName, const MapDocumentSettings& s);

// ---- "Googlegmaps.ini": the map's default centre.

// Beside the program when its folder is writable, else in the data folder.
QString GetFileNameIni();
// The stored centre onto the map's options: latitude 8 to 24 (else 21),
// longitude 102 to 110 (else 105). A missing file changes nothing.
void LoadIniCf(const QString& fileName, TMapOptions& options);
// Stores the centre; nothing is written while both are 0 (the mouse never
// moved over the map). False, with the reason, when the file cannot be written.
bool SaveIniCf(const QString& fileName, double lat, double lon, QString* error = nullptr);

// ---- Settings of brelko.ini that the map page reads.
namespace settings {
// The password of the national control point list "Geodata/WGS84.dat".
inline constexpr platform::SettingKey ControlPointPassword{"brelko", "ControlPointPassword", ""};
} // namespace settings

} // namespace webmap
