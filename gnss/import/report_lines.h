#pragma once
// The lines of one package report with the column rule of all text reading
// (columns from 0; common/column_rules.h). Lines or columns outside the file
// read as empty text, so a reader's fixed offsets never run past the end.

#include "common/column_rules.h"
#include "gnss/import/report_files.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace gnss_import {

class TReportLines {
public:
    // The lines of a loaded report (none for a null one).
    TReportLines(std::shared_ptr<const TReportText> text, QString file)
        : text_(std::move(text)), file_(std::move(file))
    {
    }

    const QString& file() const { return file_; }
    int Count() const { return text_ ? text_->Count() : 0; }
    QString line(int m) const { return view(m).toString(); }
    QString trimmed(int m) const { return line(m).trimmed(); }

    // NumberOfColumn / NumberOfColumnDC.
    int columns(int m) const { return layout(m, ColumnRule::Normal).count; }
    int columnsDC(int m) const { return layout(m, ColumnRule::DC).count; }
    // The number of column indexes (0 .. n - 1): one more than the count of
    // runs on a line that begins with a separator (a tag).
    int indexes(int m) const { return m >= 0 && m < Count() ? int(layout(m, ColumnRule::Normal).spans.size()) : 0; }
    int indexesDC(int m) const { return m >= 0 && m < Count() ? int(layout(m, ColumnRule::DC).spans.size()) : 0; }
    // Column k; empty past the last.
    QString col(int m, int k) const { return column(m, k, ColumnRule::Normal); }
    QString colDC(int m, int k) const { return column(m, k, ColumnRule::DC); }
    // The last column (to the end of the line).
    QString last(int m) const;
    QString lastDC(int m) const;
    // The line from the start of column k to its end (GetString1).
    QString tail(int m, int k) const;

private:
    QStringView view(int m) const { return m >= 0 && m < Count() ? text_->line(m) : QStringView(); }
    const ColumnLayout& layout(int m, ColumnRule rule) const;
    QString column(int m, int k, ColumnRule rule) const;

    std::shared_ptr<const TReportText> text_;
    QString file_;
    mutable int cachedLine_[2] = {-1, -1};
    mutable ColumnLayout cache_[2];
};

// The lines of a file of `files` (none when it cannot be read); the input-
// error window is told the file.
TReportLines LinesOf(TReportFiles& files, const QString& name);
// True for an existing ".HTM" or ".HTML" file.
bool IsHtmlReport(const QString& name);

} // namespace gnss_import
