/*
 * Reads single columns out of a report's lines, splitting a line only when one of its columns is
 * asked for. layout() keeps the last line split under each of the two column rules; the other
 * methods check the line index, take that layout and copy out the piece wanted. LinesOf() builds
 * such an object from the folder's cached files.
 */
#include "gnss/import/report_lines.h"

#include <QFileInfo>

namespace gnss_import {

const ColumnLayout& TReportLines::layout(int m, ColumnRule rule) const
{
    const int i = rule == ColumnRule::DC ? 1 : 0;
    if (cachedLine_[i] != m) {
        ComputeColumns(view(m), rule, cache_[i]);
        cachedLine_[i] = m;
    }
    // Valid only until a call with the same rule and another line overwrites this slot, so callers
    // copy their text out at once.
    return cache_[i];
}

QString TReportLines::column(int m, int k, ColumnRule rule) const
{
    if (m < 0 || m >= Count())
        return {};
    const ColumnLayout& l = layout(m, rule);
    if (k < 0 || k > l.lastIndex())
        return {};
    return l.column(view(m), k).toString();
}

QString TReportLines::last(int m) const
{
    if (m < 0 || m >= Count())
        return {};
    const ColumnLayout& l = layout(m, ColumnRule::Normal);
    return l.column(view(m), l.lastIndex()).toString();
}

QString TReportLines::lastDC(int m) const
{
    if (m < 0 || m >= Count())
        return {};
    const ColumnLayout& l = layout(m, ColumnRule::DC);
    return l.column(view(m), l.lastIndex()).toString();
}

QString TReportLines::tail(int m, int k) const
{
    if (m < 0 || m >= Count())
        return {};
    const ColumnLayout& l = layout(m, ColumnRule::Normal);
    if (k < 0 || k > l.lastIndex())
        return {};
    return l.tail(view(m), k).toString();
}

TReportLines LinesOf(TReportFiles& files, const QString& name)
{
    // Set before loading, so the name is known even when load() returns null.
    SetLogFileName(name);
    return TReportLines(files.load(name), name);
}

bool IsHtmlReport(const QString& name)
{
    const QString e = UpperExtension(name);
    return (e == QLatin1String(".HTML") || e == QLatin1String(".HTM")) && QFileInfo(name).isFile();
}

} // namespace gnss_import
