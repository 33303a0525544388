#pragma once
// The point table of the conversion page, its column finders, the value
// readers with their checks and cell marks, and the angle formats of source
// and result.
//
// Rows 0 and 1 are headings (row 1 holds the column headers), data starts in
// row 2, column 0 holds the row number. Angles are packed DDDMMSS.s numbers
// (1053045.5 is 105 degrees 30 minutes 45.5 seconds) unless said otherwise;
// packed numbers go to radians with the program's PackedDmsToRad
// (common/angles.h), and text is cut into columns by the program's column
// rule (common/column_rules.h).
//
// The readers and the engines work on a TCellTable: either the page's grid
// model (TGridTable) or plain rows of cell texts (TPointTable, for work
// without a grid). Marks are collected in a TCellMarks; ApplyCellMarks shows
// them on a grid, and the program's ClearGridErrorMarks (common/grid_cells.h)
// clears them before the next run.

#include "common/angles.h"
#include "platform/core/numtext.h"
#include "datum/case_code.h"
#include "platform/grid/grid_model.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace datum {

// What a reader returns for an empty or faulty cell. Callers compare with it
// before they use a value.
inline constexpr double kMissingValue = -999999999999.0;
inline bool isMissing(double v) { return v == kMissingValue; }

// Cells as text, addressed (column, row) from 0; cells outside read as empty.
class TCellTable {
public:
    virtual ~TCellTable() = default;
    virtual int rowCount() const = 0;
    virtual QString cell(int column, int row) const = 0;
    // Writes a cell; a table grows to hold a cell written outside it.
    virtual void setCell(int column, int row, const QString& text) = 0;
    // Row 1, the column headers (empty when the table has fewer rows).
    virtual QStringList header() const = 0;
    // Room for `rows` rows, for a writer that knows how many it will write;
    // a table may ignore it.
    virtual void reserveRows(int rows) { (void)rows; }
    // A number cell: fixedText(v, decimals, width) written with setCell. A
    // table may keep the text without an allocation of its own.
    virtual void setNumberCell(int column, int row, double v, int decimals, int width);
    // A table that keeps its cells as UTF-8 bytes gives a cell's bytes here
    // (valid until the cell is written again), so a reader needs no text of
    // it; the others return false and are read through cell().
    virtual bool utf8Cell(int column, int row, QByteArrayView& bytes) const
    {
        (void)column, (void)row, (void)bytes;
        return false;
    }
    // A result angle cell: formatResultAngle(radians, format, mark), its
    // decimal degrees and radians through setNumberCell.
    void setAngleCell(int column, int row, double radians, const TAngleFormat& format, const QString& mark);

protected:
    TCellTable() = default;
    TCellTable(const TCellTable&) = default;
    TCellTable& operator=(const TCellTable&) = default;
};

// Plain rows of cell texts, rows[r][c]; cells beyond a row's end read as empty.
struct TPointTable final : TCellTable {
    QList<QStringList> rows;

    int rowCount() const override { return int(rows.size()); }
    QString cell(int column, int row) const override;
    void setCell(int column, int row, const QString& text) override;
    QStringList header() const override;
    void reserveRows(int count) override;
};

// The page's grid (GridToado, GridDiemTrung) as a table. Results are the
// program's own changes: written with setCell, outside the undo history. A
// cell written outside the grid grows it, as a row table grows.
class TGridTable final : public TCellTable {
public:
    explicit TGridTable(platform::GridModel& grid) : grid_(&grid) {}
    int rowCount() const override { return grid_->rowCount(); }
    QString cell(int column, int row) const override { return grid_->cell(column, row); }
    void setCell(int column, int row, const QString& text) override;
    QStringList header() const override;
    platform::GridModel& grid() const { return *grid_; }

private:
    platform::GridModel* grid_;
};

// A faulty cell: red, with the message as its comment. `select` moves the
// grid's cursor to it (a reading fault); otherwise it is only marked.
struct TCellMark {
    int column = 0;
    int row = 0;
    QString message;
    bool select = false;
    friend bool operator==(const TCellMark&, const TCellMark&) = default;
};
struct TCellMarks {
    QList<TCellMark> list;
    void select(int column, int row, const QString& message) { list << TCellMark{column, row, message, true}; }
    void mark(int column, int row, const QString& message) { list << TCellMark{column, row, message, false}; }
    // The message of a cell's last mark, empty when none.
    QString at(int column, int row) const;
};
// Shows the marks, from index `from` on, on a grid: the cell's background red
// (platform::kGridRed) and the message as its comment; a reading fault also
// makes the cell the current one, so after a run the cursor stands on the
// last faulty cell read.
void ApplyCellMarks(const TCellMarks& marks, platform::GridModel& grid, int from = 0);

// Header texts of the point table. The ring is U+02DA, not the degree sign.
inline const QString kHeaderName = QStringLiteral("Tên điểm");
inline const QString kHeaderX = QStringLiteral("X-North(m)");
inline const QString kHeaderY = QStringLiteral("Y-East(m)");
inline const QString kHeaderH = QStringLiteral("H-Height(m)");
inline const QString kHeaderGeoX = QStringLiteral("X(m)");
inline const QString kHeaderGeoY = QStringLiteral("Y(m)");
inline const QString kHeaderGeoZ = QStringLiteral("Z(m)");
inline const QString kHeaderBMarked = QStringLiteral("B-Lat(˚ ' \")");
inline const QString kHeaderLMarked = QStringLiteral("L-Lon(˚ ' \")");
inline const QString kHeaderBDegrees = QStringLiteral("B-Lat(˚)");
inline const QString kHeaderLDegrees = QStringLiteral("L-Lon(˚)");
inline const QString kHeaderBRadians = QStringLiteral("B-Lat(Rad)");
inline const QString kHeaderLRadians = QStringLiteral("L-Lon(Rad)");
inline const QString kHeaderNote = QStringLiteral("Ghi chú");

// Source angle formats (items of the source angle combo).
enum SourceAngleFormat { kSourcePacked = 0, kSourceDegrees = 1, kSourceMarked = 2, kSourceRadians = 3 };

// The three headers (X/B, Y/L, H/Z) of a coordinate kind; `angleForm` is
// the angle form for geodetic kinds: packed or marked text, degrees, radians.
QStringList kindHeaders(int kind, SourceAngleFormat angleForm);

// Column finders over header row 1 (exact comparison after trimming).
struct TBlockColumns {
    int name = 1, X = 2, Y = 3, H = 0, newBlock = 5;
};
TBlockColumns FineColCu(const QStringList& header);   // old block, stops at the second name column
TBlockColumns FineColMoi(const QStringList& header);  // X, Y, H only beyond the second name column
struct TNameHeightColumns {
    int CN1 = 0, CN2 = 0, CH1 = 0, CH2 = 0;
};
TNameHeightColumns FineColNH(const QStringList& header);
struct TPlaneColumns {
    int CX = 0, CY = 0, CX1 = 0, CY1 = 0;
};
TPlaneColumns FineColT(const QStringList& header);

// What the readers need of the run: the old system (for the zone and pole
// checks), the source angle format, and the meridian and scale of the old side,
// which a zone-prefixed easting changes for its row.
struct TReadContext {
    int oldSystem = kSystemVN2000;
    SourceAngleFormat angleFormat = kSourcePacked;
    TCaseCode* code = nullptr;  // L0, Heso changed per row; L0D, HesoD restore them
};

// B and L of a row as packed numbers (missing when empty or faulty).
void DocGocBL(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
              double& B, double& L);
// The same and H (0 when empty; faulty H is marked and 0).
void DocGocBLH(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
               double& B, double& L, double& H);
// X and Y of a row, with the zone-prefixed eastings (17..20 before the
// easting, or zone x 10^6 + easting) and the range checks.
void DocToadoXY(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                double& X, double& Y);
// The same and the third value (H or Z): 0 when empty, with `thirdPresent`
// (may be null) telling whether the cell held a number.
void DocToadoXYH(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                 double& X, double& Y, double& H, bool* thirdPresent = nullptr);

// A packed angle from a cell holding a number, or degrees, minutes and seconds
// as three or more columns by the column rule ("21 02 33.5", "21˚02'33.5\"N";
// a seconds column with a sign after it is cleaned with CleanNumberText).
// Anything else is faulty, also one or two columns that are no number:
// marked, missing.
double DocGocDPG(const TCellTable& t, int column, int row, TCellMarks& marks);
// The same reading of one text, without a mark: nothing when it is faulty.
std::optional<double> PackedAngleOfText(QStringView text);
// A packed number as text for the program's angle texts, which cut the digits
// from it: 15 significant digits, never an exponent ("1000000", "210233.5").
QString PackedNumberText(double packed);
// Checks a packed angle and converts it to radians. The digits are the
// number's (SplitPackedNumber); no carries. Parts out of range give
// one message each, collected in `messages` for the caller to show (the
// program's PackedDmsToRadChecked shows them itself). A negative angle gives
// 2 pi minus the angle, with the parts of the result, whose seconds are
// rounded to 10 decimals and carried, so 360 - 105 30' 45" reads 254 29' 15"
// rather than 254 29' 14.99999999".
double KiemtraGocDPG(double packed, int& degrees, int& minutes, double& seconds, QStringList& messages);
// Decimal degrees or radians to a packed angle (signed). The page's own
// conversion: seconds within 1e-14 of a whole minute are 0, and seconds that
// come out as 60 at 12 decimals carry into the minutes (and 60 minutes into
// the degrees); there is no wrap at 360 degrees. 64-bit degrees: a value
// whose whole degrees do not fit (from 2^63 on, infinities, NaN) is no angle
// and gives NaN, which the readers mark as a faulty cell.
double DegToPackedDms(double degrees);
double RadToPackedDms(double radians);
// Removes every character other than blank, "." and digits (the program's
// text helpers have no such cleaner).
QString CleanNumberText(const QString& text);
// Pads a coordinate text for the outside transfer program: X to 7 and Y to 6
// integer digits ("12345" -> "012345.000" for "Y").
QString Taosothuc(const QString& s, const QString& ma);
// True when the new block has results in its first two data rows.
bool HasKetQua(const TCellTable& t);

// An angle (radians) as result text, with the format's decimals; halves of
// the last decimal go to the even neighbour, and seconds that round to 60
// carry into the minutes.
//   packed          DDDMMSS.ss, the program's RadToPackedDmsTextDec;
//   marked text     the page's own form d˚m's.ss"<mark>: the ring U+02DA of
//                   its headings, minutes and seconds without a zero in front
//                   ("21˚2'3.50\"N"), where the program's mark text writes
//                   21°02'03.50"; built on RadToDmsTexts;
//   decimal degrees and radians with the decimals, nothing more.
QString formatResultAngle(double radians, const TAngleFormat& format, const QString& mark);
// The numbers' texts a conversion writes by the million (platform/core/numtext.h).
using platform::fixedText;
using platform::fixedTextChars;
using platform::kFixedTextRoom;

// An angle text of the source format in the result format, with the mark
// ("N", "E") after marked-text results. Packed to packed, degrees to degrees,
// radians to radians, and marked text to packed or marked text, keep the text
// as it stands. Empty when the text does not read as an angle. The other
// conversions are the program's angle texts (DegTextToPackedDmsText,
// PackedDmsTextToDegText, ...) on the value the readers see; results in
// marked text take the page's form of formatResultAngle, so a column of
// marked results reads the same whichever engine wrote it.
QString FormatGocKQ(const QString& text, SourceAngleFormat source, const TAngleFormat& result, const QString& mark);

// Texts of the readers' marks.
inline const QString kMsgAngleBad = QStringLiteral("Giá trị góc không đúng số thực");
inline const QString kMsgLatitudeBad = QStringLiteral("Giá trị góc vĩ độ B, không đúng số thực");
inline const QString kMsgLongitudeBad = QStringLiteral("Giá trị góc kinh độ L, không đúng số thực");
inline const QString kMsgHeightBad = QStringLiteral("Giá trị độ cao H, không đúng số thực");
inline const QString kMsgXBad = QStringLiteral("Giá trị tọa độ X, không đúng số thực");
inline const QString kMsgYBad = QStringLiteral("Giá trị tọa độ Y, không đúng số thực");
inline const QString kMsgYOutOfZone = QStringLiteral("Tọa độ Y (Đông) nằm ngoài phạm vi múi chiếu");
inline const QString kMsgNorthPole = QStringLiteral("Tọa độ X (Bắc) vượt qua Bắc cực");
inline const QString kMsgSouthPole = QStringLiteral("Tọa độ X (Bắc) vượt qua Nam cực");

} // namespace datum
