#pragma once
// Small documents for the profile tests: stakes typed into the profile grid
// and taken into their records, cross-section rows stored as the page's
// editing would store them.

#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace profile_test {

using profile::ProfileDocument;

// Types one stake into row k and takes the row into its record.
inline void typeStake(ProfileDocument& d, int k, const QString& name, const QString& lt, const QString& h,
                      const QStringList& more = {})
{
    auto& g = d.GridTracdoc;
    if (k >= g.rowCount())
        g.setRowCount(k + 1);
    while (d.stakeCount() <= k)
        profile::AddNew(d);
    g.setCell(profile::kColTen, k, name);
    g.setCell(profile::kColLt, k, lt);
    g.setCell(profile::kColH, k, h);
    for (int i = 0; i < more.size(); ++i)
        g.setCell(profile::kColGoc + i, k, more[i]);
    profile::GetRowValues(d, k);
}

// Stores section rows (each a list of cells from column 1) on one side of
// stake k: heights or measured data.
inline void typeRows(ProfileDocument& d, int k, bool left, bool measured, const QList<QStringList>& rows)
{
    auto& s = d.ListTDTN[size_t(k)];
    auto& stored = ProfileDocument::storedRows(s, left, measured);
    const int columns = d.sideGrid(left, measured).columnCount();
    stored.clear();
    stored.push_back(d.sideGrid(left, measured).rowCells(0));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells{QString::number(r + 1)};
        cells += rows[r];
        while (cells.size() < columns)
            cells.append(QString());
        stored.push_back(cells);
    }
    if (left && !rows.isEmpty())
        profile::MarkCrossSection(d, k);
    if (!left && !rows.isEmpty() && !s.CheckTN)
        profile::MarkCrossSection(d, k);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a written file as the program reads them.
inline QStringList fileLines(const QString& path)
{
    aStringList l;
    l.LoadFromFile(path);
    return l;
}

// A copy of the shipped sample `name` in `dir`.
inline QString copyFixture(const QTemporaryDir& dir, const char* name)
{
    const QString to = dir.filePath(QString::fromLatin1(name));
    QFile::copy(QString(BRELKO_FIXTURES_DIR) + "/profile/" + QString::fromLatin1(name), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace profile_test
