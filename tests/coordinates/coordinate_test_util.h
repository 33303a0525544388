#pragma once
// Grids, temporary folders and the numpy oracle of the coordinate tests.

#include "platform/core/shell_ops.h"
#include "platform/grid/grid_model.h"
#include "support/test_paths.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <map>

namespace coordtest {

// A grid with a header row and the rows given (cells from column 1).
inline void fill(platform::GridModel& grid, const std::vector<QStringList>& rows)
{
    grid.setRowCount(int(rows.size()) + 2);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCell(c + 1, r + 1, rows[r][c]);
}

inline void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

// 400,000 empty lines, then 400,000 lines of one word, each ended by CR LF:
// a flood that fills no row of the page's files.
inline QByteArray emptyAndOneWordFlood()
{
    QByteArray flood;
    flood.reserve(2000000);
    for (int i = 0; i < 400000; ++i)
        flood += "\r\n";
    for (int i = 0; i < 400000; ++i)
        flood += "w\r\n";
    return flood;
}

inline QString readText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Runs tests/fixtures/coordinates/survey_oracle.py; the output's lines split on tabs.
inline std::vector<QStringList> oracle(const QString& kind, const QString& input, const QString& output, double k0,
                                       bool reduce, bool heights, double* seconds = nullptr)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {testing_support::fixture(QStringLiteral("coordinates/survey_oracle.py")), kind, input, output, QString::number(k0, 'g', 10),
         reduce ? QStringLiteral("1") : QStringLiteral("0"), heights ? QStringLiteral("1") : QStringLiteral("0")},
        {}, 120s);
    std::vector<QStringList> rows;
    if (!r.finished || r.exitCode != 0) {
        qWarning("oracle: %s", r.standardError.constData());
        return rows;
    }
    if (seconds)
        *seconds = QString::fromUtf8(r.standardOutput).trimmed().toDouble();
    for (const QString& line : readText(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

} // namespace coordtest
