#pragma once
// The files of the conversion page: point files of every job kind, the
// common-point job (".sl"), the common-point tables (".xyt", and the transfer
// program's ".rpt" and ".tpt"), the job's side file (section "TCTD"), Excel
// tables, and the refusal of the compressed projects of older versions.
//
// Grids are the page's grid models laid out as the page lays them out: row 0
// the group titles, row 1 the column headers (the column finders of
// grid_values.h), data from row 2, column 0 the row number. Point files are
// UTF-8 with a byte-order mark, one point a line, tab-separated; they are read
// by the program's encoding rule and its wide column rule (blanks, tabs and
// commas separate), so foreign layouts read too. Every writer writes through
// a temporary file and a rename: a failed write leaves the old file whole and
// reaches the caller as a Failure.

#include "datum/engines.h"
#include "datum/parameter_sets.h"
#include "platform/grid/grid_model.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform {
class StopFlag;
}

namespace datum {

// ---- Messages -----------------------------------------------------------------

// "Có lỗi trong khi mở tệp tin: "<file>"".
QString openErrorMessage(const QString& fileName);
// "Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: "<file>"".
QString writeErrorMessage(const QString& fileName);
// The refusal of an older version's compressed project.
QString compressedProjectMessage(const QString& fileName);

// ---- Compressed projects of older versions -----------------------------------

// True when the file begins with the six bytes 61 5C 04 05 14 41 of the
// compressed projects of older versions. Their format is not ours to read:
// the readers refuse them with compressedProjectMessage.
bool isCompressedProject(const QString& fileName);

// ---- Point files ---------------------------------------------------------------

// What reading a point file found besides the points.
struct TPointFileLoad {
    int lines = 0;  // lines of the file; rows 2 .. lines + 1 were filled
    // The height column is locked (heights not typed: lines of name, X, Y)
    // or unlocked; the last line that decides, nothing when none did.
    std::optional<bool> heightLocked;
    // A line with a Gauss-Krueger zone 18, 19 or 20 before its easting: the
    // old side becomes a 6 degree zone on this meridian (105, 111, 117). The
    // page applies it once; nothing is written back to the side file.
    std::optional<int> zoneMeridian;
    QList<int> centredRows;  // rows whose height cells are centred
};

// `LoadFileToado`: reads a point file into the grid (lines n from 0 into rows
// n + 2), by the layouts of the page: the centre-line file (".tdt"), name X Y
// H of ".xyh" and ".blh" files (with a fifth field "*"), name X Y, and the
// numbered line (number, name, X, then Y or a zone and the easting, then the
// height). A file that does not exist leaves the grid as it was (nothing
// read). Throws Failure(openErrorMessage) when the read fails, the rows read
// so far kept; a compressed project is refused with its own message.
TPointFileLoad LoadFileToado(platform::GridModel& grid, const QString& fName);

// A point file converted into a result file in one pass, without the page's
// grid: the lines are read by the rules of LoadFileToado into rows of a table
// whose row 1 is `header` (the page grid's header row, its full width), a
// block of at most `blockLines` rows at a time; `engine` converts the block
// (rows 2 on, as it converts the grid), and each row's `resultColumns` go to
// the result file, tab-separated, each row ended by CR LF, in UTF-8 with a
// byte-order mark. Memory follows one block, not the file. The cells and the
// marks are those LoadFileToado and the engine give on the grid (marks count
// rows as the grid does: line n of the file is row n + 2). The result file
// is written through a temporary file: a run the engine stops or cannot do
// (NothingToDo) leaves it as it was. Throws Failure as LoadFileToado does,
// or Failure(writeErrorMessage) when the result cannot be written.
using TBlockEngine = std::function<RunResult(TCellTable& table, TCellMarks& marks, TRunState& run)>;
struct TPointFileRun {
    RunResult result = RunResult::NothingToDo;  // NothingToDo also for a missing file or a header without the columns
    int lines = 0;
    int converted = 0;  // rows laid out with both coordinates; none makes the run NothingToDo, nothing written
    TPointFileLoad load;
    TCellMarks marks;
};
TPointFileRun ConvertPointFile(const QString& fName, const QString& resultName, const QStringList& header,
                               const QList<int>& resultColumns, const TBlockEngine& engine, int blockLines = 8192);
// The same with the blocks converted on `threads` threads at once (0: on
// the calling thread, as above), each with an engine `makeEngine` made for
// it on the calling thread. An engine of its own thread touches nothing
// outside its table and its marks: no events, no questions, no stop check.
// The calling thread takes the blocks back in the order of the file, so the
// result file and the marks are those of one thread, and polls `stop`
// (pumping events) while it waits: a stop leaves the result file as it was.
using TBlockEngineMaker = std::function<TBlockEngine()>;
TPointFileRun ConvertPointFile(const QString& fName, const QString& resultName, const QStringList& header,
                               const QList<int>& resultColumns, const TBlockEngineMaker& makeEngine, int threads,
                               const platform::StopFlag* stop = nullptr, int blockLines = 8192);

// The columns of a result file on a page grid's header row, as the report's
// result file has them: the number, the name, and the `values` columns of the
// new system after the second name (2 for plane and geodetic, 3 with heights).
QList<int> resultFileColumns(const QStringList& header, int values);
// The rows 2 .. lines + 1 of a page grid whose old side holds both
// coordinates (X and Y, or B and L): the points a run can convert.
int RowsWithCoordinates(const platform::GridModel& grid, int lines);
// The result file of a converted grid, rows 2 .. lines + 1, byte for byte as
// ConvertPointFile writes the same rows. Throws Failure(writeErrorMessage).
void SaveResultFile(const platform::GridModel& grid, const QString& fName, int lines, const QList<int>& columns);

// `SaveData`: the old side of the point grid: number, name (the number when
// blank), X, Y (geodetic cells as packed angles), and the height when typed
// ("0" for a blank height of job kind 1). Writing stops at the first row
// without name, X and Y; rows missing X or Y are skipped.
void SaveData(const platform::GridModel& grid, const QString& fName, int job, int oldKind);

// `SavedataF`: the common-point job: the common points (number, name, X, Y of
// system 1, then X, Y of system 2 when typed), then the points to convert.
void SavedataF(const platform::GridModel& common, const platform::GridModel& points, const QString& fName);

// `Opentext`: reads a common-point job into both grids (6 or 5 fields: a
// common point; 4 or 3: a point to convert) up to its first blank line.
// Returns the number of common points read. A missing file reads nothing.
int Opentext(platform::GridModel& common, platform::GridModel& points, const QString& fName);
// `OpentextNew`: the points to convert alone (lines of 3 to 6 fields).
int OpentextNew(platform::GridModel& points, const QString& fName);

// ---- Common-point tables ----------------------------------------------------------

// Group titles of the common-point grid.
inline const QString kTitlePlane1 = QStringLiteral("Hệ tọa độ phẳng 1");
inline const QString kTitlePlane2 = QStringLiteral("Hệ tọa độ phẳng 2");
inline const QString kTitleVN2000 = QStringLiteral("Hệ tọa độ phẳng VN-2000");
inline const QString kTitleHN72 = QStringLiteral("Hệ tọa độ phẳng HN-72");

struct TCommonPointRead {
    int points = 0;          // common points read
    QString title1, title2;  // the group titles the file's extension gives
};
// `OpenDiemtrung`: common points from a ".xyt" file (6 or 5 columns a point),
// or from the transfer program's ".rpt"/".tpt" report (the points under the
// heading "Name ID X72 Y72" or "… X2000 Y2000", never on the first line, up to
// a blank line or "The result above is calculated by"). A missing file reads nothing.
TCommonPointRead OpenDiemtrung(platform::GridModel& common, const QString& fName);
// The same on text already read (the fuzz target and the report reader).
TCommonPointRead readCommonPointText(platform::GridModel& common, const QString& text, const QString& upperExt);
// `SavedataFTrung`: the common points as a ".xyt" file.
void SavedataFTrung(const platform::GridModel& common, const QString& fName);

// ---- Excel tables -----------------------------------------------------------------

inline const QString kSheetPoints = QStringLiteral("Bảng tọa độ");
inline const QString kSheetCommon = QStringLiteral("Bảng tọa độ các điểm trùng");
// An Excel sheet name holds at most 31 characters: the sheet of the points to
// convert is named in 28.
inline const QString kSheetToConvert = QStringLiteral("Bảng tọa độ điểm tính chuyển");

// `OpenXLS`: the workbook's first sheet into the point grid. Throws
// Failure("Mở file: <file>, có lỗi") when it cannot be read.
void OpenXLS(platform::GridModel& points, const QString& fName);
// `OpenXLSf`: the first sheet into the common-point grid, the second (when
// there is one) into the point grid.
void OpenXLSf(platform::GridModel& common, platform::GridModel& points, const QString& fName);
// `SaveXLS`, `SaveXLSf`: the grids as sheets; an old workbook of that name is
// replaced only once the new one is written.
void SaveXLS(const platform::GridModel& points, const QString& fName);
void SaveXLSf(const platform::GridModel& common, const platform::GridModel& points, const QString& fName);

// ---- The job's side file -----------------------------------------------------------

// The page's settings a job keeps beside its point file (section "TCTD",
// and "PageControl" of section "MAIN"), under the controls' names. Whole
// numbers are combo and radio items; texts are what the boxes hold.
struct TJobSettings {
    int PageControl = 6;
    int CBoxHeTDCu = 0, CBoxHeTDMoi = 0;
    int CBoxKieuTDcu = 1, CBoxKieuTDmoi = 1;
    int CBoxDiaphuongCu = 19, CBoxDiaphuongMoi = 19;
    QString EKTDoCu = QStringLiteral("105"), EKTPhutCu = QStringLiteral("00");
    QString EKTdoMoi = QStringLiteral("105"), EKTPhutMoi = QStringLiteral("00");
    int EditHCcu = 0, EditHCMoi = 0;
    int RGroupMuichieuCu = 1, RGroupMuichieuMoi = 0;
    int CBoxDinhdanggocSL = 0, CBoxDinhdanggocKQ = 4, CBoxDinhdangtoado = 2;
    int RGroupLanguage = 0;
    int RGroupTSTCWGS84_VN2000UTM = 0, RGroupTSTCWGS84_VN2000 = 0;
    bool CheckBoxSuaW84_UTM = false, CheckBoxSuaW84_VN2000 = false;
    ParameterTexts EditW84_UTM, EditW84_VN2000, EditOther;
    QString EditBKCu, EditDodetcu, EditBKmoi, EditDodetmoi;
    QString EditDX2000 = QStringLiteral("0.0004"), EditDY2000 = QStringLiteral("0.0004");
    QString GBoxPPtinhsongtrung;  // "1" Helmert, "2".."6" affine degree 1..5
    int RGroupTrongtamHct = 1;
    QString EditTTX = QStringLiteral("0"), EditTTY = QStringLiteral("500000");
};

// The side file of a point file: its name with the last extension ".ini".
QString sideFileName(const QString& pointFile);
// `LoadIni`: a whole-number key that is missing takes its default, one that
// is not a whole number reads -1; a text key that is missing or empty keeps
// what `settings` holds. A missing file changes nothing (false).
bool LoadIni(const QString& iniName, TJobSettings& settings);
// `SaveIni`: every key the job keeps (the conditional ones by the job kind
// and the boxes); the rest of the file stays. Throws Failure when it cannot write.
void SaveIni(const QString& iniName, const TJobSettings& settings, int job);

} // namespace datum
