#pragma once
// Excel 97-2003 (.xls, BIFF8) workbooks as sheets of cell texts.
//
// Reading is our own: the compound document and the BIFF8 records (BIFF5
// workbooks of Excel 5 and 95 too), every length checked, so a damaged file
// is refused with a message and never read in part. Numbers come back in
// their shortest text ("12.5", "1e-07"); numbers formatted as dates as
// dd/mm/yyyy, times of day as HH:MM:SS, both for a date with a time;
// booleans as TRUE and FALSE, errors as Excel writes them ("#DIV/0!"). The
// cached results of formulas are read, not the formulas. Charts and macro
// sheets are not sheets here.
//
// Writing is our own BIFF8 writer (compound document, shared strings, one
// record per cell). A cell whose text is exactly the shortest text of a number
// is written as a number, so it reads back as the same text; anything else is
// written as text, Vietnamese letters included. Limits of the format: 65536
// rows and 256 columns per sheet, 31 characters per sheet name.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform::xls {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

struct Sheet {
    QString name;
    std::vector<QStringList> rows; // rows[r][c]; rows may differ in length
};

// ---- Reading. Each returns false with a message in `error` on failure:
// "Không đọc được tệp <file>: <why>" when the file is no workbook we can read.
bool readSheetNames(const QString& path, QStringList* names, QString* error = nullptr);
// The sheet at `index` (from 0).
bool readSheet(const QString& path, int index, Sheet* sheet, QString* error = nullptr);
// The sheet named `name`; an empty name reads the first sheet.
bool readSheet(const QString& path, const QString& name, Sheet* sheet, QString* error = nullptr);

// A workbook read once and its sheets taken as wanted.
class WorkbookReader {
public:
    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    bool open(const QString& path, QString* error = nullptr);
    // A workbook's bytes; `fileName` names it in messages.
    bool openBytes(const QByteArray& bytes, const QString& fileName, QString* error = nullptr);
    // The worksheets of the workbook opened last.
    const QStringList& sheetNames() const;
    // The sheet at `index` (from 0).
    bool readSheet(int index, Sheet* sheet, QString* error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxWorkbookBytes = qint64(1) << 30;

// ---- Writing.
class Writer {
public:
    // Adds a sheet; false (with the reason) when it is beyond the format's
    // limits or its name is taken or not allowed.
    bool addSheet(const Sheet& sheet, QString* error = nullptr);
    int sheetCount() const { return int(sheets_.size()); }
    // The workbook's bytes.
    QByteArray workbookBytes() const;
    // Writes the file through a temporary file; the old file stays whole on failure.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    std::vector<Sheet> sheets_;
};

} // namespace platform::xls
