#pragma once
// Excel 97-2003 (.xls, BIFF8) workbooks as sheets of cell texts.
//
// Reading goes through FreeXL. Numbers come back in their shortest text
// ("12.5", "1e-07"), dates as dd/mm/yyyy, times as HH:MM:SS.
// Writing is our own BIFF8 writer (compound document, shared strings, one
// record per cell). A cell whose text is exactly the shortest text of a number
// is written as a number, so it reads back as the same text; anything else is
// written as text, Vietnamese letters included. Limits of the format: 65536
// rows and 256 columns per sheet, 31 characters per sheet name.

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::xls {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

struct Sheet {
    QString name;
    std::vector<QStringList> rows; // rows[r][c]; rows may differ in length
};

// ---- Reading. Each returns false with a message in `error` on failure.
bool readSheetNames(const QString& path, QStringList* names, QString* error = nullptr);
// The sheet at `index` (from 0).
bool readSheet(const QString& path, int index, Sheet* sheet, QString* error = nullptr);
// The sheet named `name`; an empty name reads the first sheet.
bool readSheet(const QString& path, const QString& name, Sheet* sheet, QString* error = nullptr);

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
