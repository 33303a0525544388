#pragma once
// The point table of the conversion page as plain rows of cell texts, its
// column finders, the value readers with their checks and cell marks, and the
// angle formats of source and result.
//
// Rows 0 and 1 are headings (row 1 holds the column headers), data starts in
// row 2, column 0 holds the row number. Angles are packed DDDMMSS.s numbers
// (1053045.5 is 105 degrees 30 minutes 45.5 seconds) unless said otherwise.

#include "datum/case_code.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace datum {

// What a reader returns for an empty or faulty cell. Callers compare with it
// before they use a value.
inline constexpr double kMissingValue = -999999999999.0;
inline bool isMissing(double v) { return v == kMissingValue; }

// Cells as text, rows[r][c]; cells beyond a row's end read as empty.
struct TPointTable {
    QList<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    const QStringList& header() const;  // row 1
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
void DocGocBL(const TPointTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
              double& B, double& L);
// The same and H (0 when empty; faulty H is marked and 0).
void DocGocBLH(const TPointTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
               double& B, double& L, double& H);
// X and Y of a row, with the zone-prefixed eastings (17..20 before the
// easting, or zone x 10^6 + easting) and the range checks.
void DocToadoXY(const TPointTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                double& X, double& Y);
// The same and the third value (H or Z): 0 when empty, with `thirdPresent`
// (may be null) telling whether the cell held a number.
void DocToadoXYH(const TPointTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                 double& X, double& Y, double& H, bool* thirdPresent = nullptr);

// A packed angle from a cell holding a number, or degrees, minutes and seconds
// as three columns ("21 02 33.5", "21˚02'33.5\"N"). Anything else is faulty:
// marked, missing.
double DocGocDPG(const TPointTable& t, int column, int row, TCellMarks& marks);
// Checks a packed angle and converts it to radians. Parts out of range give
// one message each (in `messages`); a negative angle gives 2 pi minus the
// angle, with the parts of the result.
double KiemtraGocDPG(double packed, int& degrees, int& minutes, double& seconds, QStringList& messages);
// Decimal degrees or radians to a packed angle; seconds that come out as 60
// carry into the minutes (and 60 minutes into the degrees). Signed.
double DegToPackedDms(double degrees);
double RadToPackedDms(double radians);
// A signed packed angle to radians (no range check).
double PackedDmsToRad(double packed);
// Removes every character other than blank, "." and digits.
QString CleanNumberText(const QString& text);
// Pads a coordinate text for the outside transfer program: X to 7 and Y to 6
// integer digits ("12345" -> "012345.000" for "Y").
QString Taosothuc(const QString& s, const QString& ma);
// True when the new block has results in its first two data rows.
bool HasKetQua(const TPointTable& t);

// An angle (radians) as result text: packed DDDMMSS.s, marked text
// d˚m's"<mark>, decimal degrees or radians, with the format's decimals.
// Seconds that round to 60 carry into the minutes.
QString formatResultAngle(double radians, const TAngleFormat& format, const QString& mark);

// An angle text of the source format in the result format, with the mark
// ("N", "E") after marked-text results. Packed to packed, degrees to degrees,
// radians to radians, and marked text to packed or marked text, keep the text
// as it stands. Empty when the text does not read as an angle.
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
