#pragma once
// Total-station field files read into the coordinate page: Leica GSI-8 and
// GSI-16, IDX exchange files, Topcon GTS-6 streams and text records, Sokkia
// SDR33 and Nikon RAW V2.00. A reader does not fill grids: it converts the
// field file into a self-describing staff-point file (".slk", one TAB between
// fields) beside it, which the page then reads like any ".slk".
//
// Rows of the converted file, in order: known points (name, X north, Y east,
// H), the header of role codes "Pt Ha Sd Va Ht Desc" ("Pt Ha Hd Vd Ht Desc"
// for Topcon horizontal distances), then station rows ("*", station,
// backsight, instrument height[, reading set on the backsight]) and
// observation rows (point, horizontal angle, slope distance, zenith angle,
// target height[, description]) in file order. Angles are packed
// DDDMMSS[.s] text, lengths metres, "." the decimal point.
//
// A record cut short or unreadable (a GSI word shorter than its block's, a
// Topcon block cut off, text where a number belongs, a missing column, a unit
// the reader cannot convert) stops the read: the input-error window opens at
// the file's line with the reason, nothing is written and platform::Abort is
// raised (platform::Failure with the reason when no window is installed).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>

namespace coordinates::field {

// A named point. X north, Y east, H height, metres.
struct TXYZ {
    double X = 0;
    double Y = 0;
    double H = 0;
    QString P; // name
    QString T; // description, asterisks removed
    QString M; // "*" when the description ended with an asterisk
};

// What a conversion produced, before anything is written.
struct Conversion {
    QString fieldFile;
    QString slkPath;       // field file without its last extension + ".slk"
    QStringList rows;      // the converted file's lines
    int incomplete = 0;    // records written with fields left empty
    int skipped = 0;       // records skipped or left incomplete, reported
    QStringList notes;     // what the user is told about them
};

// ---- Converters: read a field file into rows (nothing is written). A file
// that does not exist gives an empty `slkPath`.
Conversion ConvertGSI(const QString& path);
Conversion ConvertIDX(const QString& path);
Conversion ConvertGTS(const QString& path); // stream form, or text records by LoadFileGPT's rules
Conversion ConvertGPT(const QString& path); // text records only
Conversion ConvertSDR33(const QString& path);
Conversion ConvertRAW(const QString& path);
// By the upper-cased extension: ".GSI", ".IDX", ".SDR", ".RAW"; ".TOP",
// ".TXT", ".GT6" and anything else go to the Topcon reader.
Conversion ConvertFieldFile(const QString& path);

// ---- The page's readers: convert, then write the ".slk". A ".slk" that
// already exists and differs from the fresh conversion is overwritten only
// when the user says so ("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin
// ..."; No stops with platform::Abort). Skipped and incomplete records are
// reported in one box after the write. Returns the ".slk" path; empty when
// the field file does not exist.
QString LoadFileGSI(const QString& path);
QString LoadFileIDX(const QString& path);
QString LoadFileGTS(const QString& path);
QString LoadFileGPT(const QString& path);
QString LoadFileSDR33(const QString& path);
QString LoadFileRAW(const QString& path);
QString LoadFieldFile(const QString& path);

// Writes a conversion (the overwrite question and the report included).
void WriteConversion(const Conversion& c);

// Work, counted for the tests that guard it: the characters a Topcon
// stream's searches for its markers read (each block is searched within
// itself, so a stream is read about once), every stream's together.
std::uint64_t TopconCharsSearched();

// ---- Helpers of the readers.
// The word trimmed; below 3 characters 0; else its first two characters as an integer (0 when not).
int GsiWordIndex(const QString& word);
// 1-based position of the first "+" or "-"; 0 when there is none.
int SignPos(const QString& text);
// The text without its leading zeros ("" for zeros only).
QString StripLeadingZeros(const QString& text);
// IDX point definition: the text before the first comma, and the text between
// the fifth and sixth commas without one pair of enclosing double quotes.
void IdxSplitFields(const QString& line, QString* first, QString* sixth);
// Decimal degrees as packed DDDMMSS text with `secondDecimals` decimals of
// the second (rounded, carried into minutes and degrees), padded to at least
// six characters: 87.12345 -> "870724", 5.5 -> "053000".
QString DegreesToPackedText(double degrees, int secondDecimals = 0);
// A D.MMSS text as packed DDDMMSS text by moving the decimal point in the
// text, so no binary rounding can turn 0.5700 into 56'99.99": "0.5700" ->
// "5700", "359.595960" -> "3595959.60", "-10.3015" -> 360° less 10°30'15".
// Empty when the text is not a number.
QString DotDmsTextToPacked(const QString& dotted);

// ---- Instrument exports: simulated observations from a point file with
// station lines (TFXYHtoToandac's fields in `ExportOptions`).
struct ExportOptions {
    QString job = QStringLiteral("HANOI");
    double targetHeight = 1.3;        // HT, metres
    int measureDay = 1, measureMonth = 1, measureYear = 2021;
    int startHour = 0, startMinute = 0, startSecond = 0;    // start of measuring
    int downloadDay = 1, downloadMonth = 1, downloadYear = 2021;
    int downloadHour = 0, downloadMinute = 0, downloadSecond = 0;
    // Marks the file as simulated (a comment record where the format has one).
    bool markSimulated = true;
};

// The one random source of the exports and the dialog: whole numbers from 0
// to n inclusive. Seeded, so a test gets the same file twice.
class ExportRandom {
public:
    explicit ExportRandom(unsigned seed = std::random_device{}()) : engine_(seed) {}
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(engine_); }

private:
    std::mt19937 engine_;
};

// The simulated download time of the dialog: now plus 0..58 seconds and
// minutes, moved into working hours. Hour, minute, second in and out.
void SimulatedDownloadTime(int* hour, int* minute, int* second, ExportRandom& random);

// What an export wrote.
struct ExportResult {
    QString path;        // the field file, or empty when nothing was written
    QStringList lines;
    int skipped = 0;     // observations not written (a point on the station)
    QStringList notes;   // the first ten of them, as the closing box tells them
};

// Builds the lines of each format from a point file (not written). A point
// file that does not exist gives an empty path.
ExportResult BuildRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random);
ExportResult BuildSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random);
ExportResult BuildGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random);
// The same records, each handed to `record` as it is made and none kept
// (`lines` stays empty): an export is many times its point file.
using ExportRecord = std::function<void(const QString&)>;
ExportResult BuildRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& record);
ExportResult BuildSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& record);
ExportResult BuildGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& record);
// Write beside the point file (".raw", ".sdr", ".gsi"); an existing file of
// that name is replaced only when the user says so. Then the "TẠO TỆP MÁY TOÀN
// ĐẠC ĐIỆN TỬ" box; OK opens the file in the input-error window. Returns the
// written path (empty when nothing was written).
QString XYZtoRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random);
QString XYZtoSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random);
QString XYZtoGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random);

// Work, counted for the tests that guard it: the names compared to find a
// station, a backsight or a known point among the points (each a slot of a
// name index, so a look-up costs a few, not a scan of the points), every
// export's together.
std::uint64_t ExportNamesCompared();

} // namespace coordinates::field
