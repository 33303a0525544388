#pragma once
// The levelling tables of the profile page's third tab: detail levelling
// (set-ups between benchmarks with side shots) and general levelling
// (sections between named points, written as a levelling network file).
// Readings are millimetres, heights metres. No widget: a `LevellingHooks`
// carries the page's answers (the message box, the cell to select).

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace profile {

class ProfileDocument;

const QString kDetailLevellingCaption = QStringLiteral("Tính độ cao chi tiết");
const QString kGeneralLevellingCaption = QStringLiteral("Tính độ cao tổng quát");

// Columns of the detail table (0 holds the row number) and of the general table.
enum LevellingDetailColumn { dName = 1, dBack = 2, dSide = 3, dFore = 4, dHeight = 5, dNote = 6 };
enum LevellingGeneralColumn { gName = 1, gBack = 2, gFore = 3, gKnown = 4, gSection = 5, gDh = 6, gNote = 7 };

// Cell marks of the levelling grid.
inline constexpr platform::GridColor kLevelRed = 0x0000FF;
inline constexpr platform::GridColor kLevelHighlight = platform::kGridHighlight;
inline constexpr platform::GridColor kLevelSkyBlue = 0xF0CAA6;
inline constexpr platform::GridColor kLevelRose = 0xCCCCFF;
inline constexpr platform::GridColor kLevelGreen = 0xE7FDD7;
inline constexpr platform::GridColor kLevelYellow = 0x00FFFF;

struct LevellingHooks {
    // A modal message box "TRẮC DỌC, TRẮC NGANG" with the error icon; the
    // computation goes on after it.
    std::function<void(const QString&)> warn;
    // Makes the levelling tab active and selects the cell.
    std::function<void(int col, int row)> select;
};

// A height or closure as the tables show it: fixed-point with `decimals`
// places, "." as the decimal point, no "-0.000".
QString LevellingFixed(long double v, int decimals);

// The headers of the two layouts (7 and 8 columns).
void ShowDCCT(platform::GridModel& g);
void ShowDCTQ(platform::GridModel& g);

// A number cell: 0 when empty. Other text marks the cell red, selects it and
// fails with `label` + " nhập không đúng số thực".
long double GetDoubleG(platform::GridModel& g, int col, const QString& label, int row, const LevellingHooks& h);

// Detail levelling: closes every loop, writes the side-shot heights, then the
// ".cdo" heights and ".ktr" closures beside `fileNameDC`. A bad row stops the
// run with its message (platform::Failure) before any file is written.
void TinhDCCT(platform::GridModel& g, const QString& fileNameDC, const LevellingHooks& h);
// One loop from start row S to closing row E; returns the misclosure.
long double sskhepT(platform::GridModel& g, int S, QString* name, int E, const LevellingHooks& h);
// The side shots of a last loop without a closing benchmark.
void Tinhcaodo(platform::GridModel& g, int S, const LevellingHooks& h);

// General levelling: section differences, closures between benchmarks, the
// ".dc" levelling network file and the ".khc" closures.
void TinhDCTQ(platform::GridModel& g, const QString& fileNameDC, const LevellingHooks& h);
void ChenhcaoT(platform::GridModel& g, int S, int E, const LevellingHooks& h);
void sskhep1T(platform::GridModel& g, int B, int E, const LevellingHooks& h);

// The result files.
void GhicaodochitietGrid(const platform::GridModel& g, const QString& fileName); // ".cdo"
void Ghicaodokhep(const platform::GridModel& g, const QString& fileName);        // ".ktr"
void GhicaodokhepTQ(const platform::GridModel& g, const QString& fileName);      // ".khc"
// The lines of the ".dc" levelling network file, and the file itself.
QStringList LevellingNetworkLines(platform::GridModel& g, const LevellingHooks& h);
void GhichenhcaoTQ(platform::GridModel& g, const QString& fileName, const LevellingHooks& h);

// A section text reversed: end name, a tab, start name.
QString Daochuoi(const QString& section);
// A route's key for finding copies and the key read from its other end.
QString Laychuoivongkhep(const QString& route);
QString Daochuoivongkhep(const QString& route);

// While typing: the closure of the detail loop ending on row E (0 when it has
// no start), the general closure ending on E, and the section difference
// ending on E (`dh` empty when there is no start row).
long double sskhepTDong(platform::GridModel& g, int E, QString* name, const LevellingHooks& h);
long double sskhep1TDong(platform::GridModel& g, int E, QString* name, const LevellingHooks& h);
void ChenhcaoDong(platform::GridModel& g, int E, QString* dh, QString* section, const LevellingHooks& h);

// Carries the heights of ".cdo" lines (name, tab, height) into the stakes of
// the same name, the first matching line for each; returns how many stakes
// took a height.
int ApplyDetailHeights(ProfileDocument& d, const QStringList& lines);
// Reads a ".cdo" file and applies it; false when it cannot be read.
bool OpenFiledocaoCTtoTD(ProfileDocument& d, const QString& fileName);

} // namespace profile

namespace profile {

// The levelling table files: a fixed-width ".prn" of 8-character fields
// (written and read) or a tab- or comma-separated table (read). Readers give
// the grid one row a line with the marks of the cells they fill; a file that
// cannot be read fails with the page's read message.
void LoadFileDCCT(platform::GridModel& g, const QString& fileName);
void LoadFileDCTQ(platform::GridModel& g, const QString& fileName);
// The fixed-width lines of a table; a name longer than a field holds fails
// with a message naming it (it would run into the reading after it).
QStringList LevellingTableLines(const platform::GridModel& g, bool detail);
void SaveFileDCCT(const platform::GridModel& g, const QString& fileName);
void SaveFileDCTQ(const platform::GridModel& g, const QString& fileName);

} // namespace profile

namespace profile {

// The kind of a levelling table given without one: 1 detail, 2 general, 0
// when its lines do not tell (the caller asks). The first non-blank line's
// length decides (17 to 24 characters detail, 25 to 37 general); a line of
// another length, or a delimited one, is told by its number of fields.
int LevellingTableKind(const QStringList& lines);

} // namespace profile
