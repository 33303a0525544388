#pragma once
// Grids laid out as the conversion page lays them out, and small file helpers
// for the tests of the page's files, reports and drawings.

#include "datum/grid_values.h"
#include "platform/grid/grid_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

// The point grid: 10 columns, group titles in row 0, headers in row 1.
inline std::unique_ptr<platform::GridModel> pageGrid(int rows, int oldKind = datum::kKindXY,
                                                     int newKind = datum::kKindXY,
                                                     datum::SourceAngleFormat form = datum::kSourcePacked)
{
    auto g = std::make_unique<platform::GridModel>(10, rows);
    g->setFixedRows(2);
    g->setRowCells(0, {"TT", "Hệ cũ", "", "", "", "Hệ mới", "", "", "", ""});
    QStringList h{"TT", datum::kHeaderName};
    h << datum::kindHeaders(oldKind, form) << datum::kHeaderName << datum::kindHeaders(newKind, form)
      << datum::kHeaderNote;
    g->setRowCells(1, h);
    return g;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Lines of a UTF-8 file without its byte-order mark.
inline QStringList linesOf(const QString& path)
{
    QString t = QString::fromUtf8(readAll(path));
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    QStringList l = t.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace testing_support
