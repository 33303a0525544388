#pragma once
// The coordinate table of the report from coordinates: the point grid and the
// baseline grid, their file ".slxyh" and its settings side file (INI section
// "XYHto7Bang").
//
// File: one record per line, fields separated by one TAB. A point line starts
// with a TAB: name, X, Y, h (cell texts as typed), then "Fxy" when the point
// is fixed in position and "Fh" when fixed in height. A baseline line: start
// name, TAB, end name. Lines without a TAB (other programs' point lists,
// ".xyh") are split by the column rule: four columns or more are a point, two
// or three a baseline. Flag fields read in any letter case: "FH" fixes the
// height; "FX", "FXY", "FY", "G" or "*" the position.
//
// Grids: row 0 the headings, column 0 the row numbers. Point grid columns
// 1 name, 2 X (northing, m), 3 Y (easting, m), 4 normal height h (m),
// 5 "Fix X Y" and 6 "Fix h" (check boxes). Baseline grid columns 1 start,
// 2 end, 3 "Cạnh trùng" (check box: measured twice; not stored).

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringView>

namespace platform {
class IniFile;
}

namespace gnss_report {

using platform::GridModel;

inline constexpr int kXyhStartRows = 30;

// Headings, sizes and check texts of the two grids.
void SetupXyhPointGrid(GridModel& grid);
void SetupXyhBaselineGrid(GridModel& grid);

// PrepareGridRows: row numbers where column 0 is empty; unticked check boxes
// on rows without data.
void PrepareXyhPointRows(GridModel& grid);
void PrepareXyhBaselineRows(GridModel& grid);

// Appends a row with its check boxes (and its number).
void AppendXyhPointRow(GridModel& grid);
void AppendXyhBaselineRow(GridModel& grid);

// The trimmed text of a cell.
QString XyhCell(const GridModel& grid, int col, int row);
bool XyhChecked(const GridModel& grid, int col, int row);

// The file's text from the grids (CR LF after every line).
QString XyhTableText(const GridModel& points, const GridModel& baselines);
// Reads a file's text into the grids from row 1 on (the grids grow as needed;
// nothing is cleared first). Returns the number of point and baseline lines.
struct TXyhReadCount {
    int points = 0, baselines = 0;
};
TXyhReadCount ReadXyhTableText(QStringView text, GridModel& points, GridModel& baselines);

// Reads the file; false (nothing changed) when it cannot be read.
bool LoadXyhTableFile(const QString& path, GridModel& points, GridModel& baselines, QString* error = nullptr);
// Writes the file through a temporary file; false with the reason.
bool SaveXyhTableFile(const QString& path, const GridModel& points, const GridModel& baselines, QString* error = nullptr);

// The settings side file: the table's name with ".ini".
QString XyhIniFileName(const QString& tablePath);

// The form's settings as their controls hold them (texts; the two choices as
// item indexes).
struct TXyhSettings {
    QString SSMX = QStringLiteral("5"), SSMY = QStringLiteral("5"), SSMH = QStringLiteral("15");
    QString SSMS = QStringLiteral("6"), SSRMS = QStringLiteral("10");
    QString SSRatioMin = QStringLiteral("3"), SSRatioMax = QStringLiteral("100");
    QString SSPdopMin = QStringLiteral("1.0"), SSPdopMax = QStringLiteral("3.99");
    QString SSPv = QStringLiteral("2");
    QString Combobox4 = QStringLiteral("105"), Combobox5 = QStringLiteral("00");
    int Combobox12 = 19;   // province; -1 when the file's text is no whole number
    int RadioGroup1 = 0;   // zone: 0 the 3 degree zone, 1 the 6 degree zone
};

inline const QString kXyhSection = QStringLiteral("XYHto7Bang");

// Reads the keys of section "XYHto7Bang" with their fallbacks.
void ReadXyhSettings(const platform::IniFile& ini, TXyhSettings& s);
void WriteXyhSettings(platform::IniFile& ini, const TXyhSettings& s);
// LoadIniFile: false (settings unchanged) when the file does not exist.
bool LoadXyhSettingsFile(const QString& iniPath, TXyhSettings& s);
bool SaveXyhSettingsFile(const QString& iniPath, const TXyhSettings& s, QString* error = nullptr);

} // namespace gnss_report
