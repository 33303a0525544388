#pragma once
// The records of an Excel workbook stream: BIFF8 (Excel 97-2003, the
// "Workbook" stream) and BIFF5/7 (Excel 5 and 95, the "Book" stream).
//
// The globals give the sheets (BOUNDSHEET), the shared strings (SST with
// its CONTINUE records), the code page of 8-bit strings (CODEPAGE), the
// date system (DATEMODE) and the number formats that make a number a date
// (FORMAT, XF). A sheet gives its cells: texts (LABELSST, LABEL, RSTRING),
// numbers (NUMBER, RK, MULRK), the cached results of formulas (numbers,
// texts from the STRING record that follows, booleans, errors) and
// booleans and errors (BOOLERR). Every length and offset is checked before
// it is read; what does not hold together is damage, and the workbook is
// refused rather than read in part.

#include "platform/xls/xls_workbook.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform::xls {

enum class BiffFault {
    None,
    NotWorkbook, // the stream is no BIFF5/BIFF8 workbook
    Damaged,
    Encrypted,
};

class BiffWorkbook {
public:
    // Reads the globals of the stream (kept by the reader).
    BiffFault open(QByteArray stream);
    // The worksheets in their order (charts and macro sheets are left out).
    const QStringList& sheetNames() const { return names_; }
    // The cells of worksheet `index` as texts.
    BiffFault readSheet(int index, Sheet* sheet) const;

private:
    struct SheetEntry {
        QByteArray rawName; // BIFF5: decoded once the code page is known
        QString name;
        uint32_t offset = 0;
        uint8_t type = 0;
    };

    QString decode8(QByteArrayView bytes) const;
    QString numberText(double value, uint16_t xf) const;

    QByteArray stream_;
    bool biff8_ = true;
    int codePage_ = 0;      // 0: none given
    bool date1904_ = false;
    QHash<uint16_t, bool> dateFormats_; // format index -> is a date format
    std::vector<uint16_t> xfFormats_;   // XF index -> format index
    QStringList strings_;               // the shared string table
    std::vector<SheetEntry> sheets_;    // worksheets only
    QStringList names_;
};

// The text of an Excel date serial number: "dd/MM/yyyy" for a whole day,
// "HH:mm:ss" for a time of day (below 1), both for the rest; the seconds
// rounded to the nearest one. Empty when the number is no date (negative,
// beyond 9999, or in the 1900 system the days before 1 March 1900, whose
// numbering counts a 29 February that never was).
QString excelDateText(double serial, bool date1904);

// Whether a number format text shows a date or a time: it holds y, m, d,
// h or s outside quotes and brackets, and more of them than digit places.
bool isDateFormatText(const QString& format);

} // namespace platform::xls
