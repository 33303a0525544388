/*
 * Keeps a short list of paths in memory and mirrors it to a text file: the constructor loads it,
 * and RecentAdd and remove rewrite the whole file after a change.
 */
#include "recent_files.h"

#include "platform/core/app_paths.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QFileInfo>

namespace platform::cad {

RecentFiles::RecentFiles(QString filePath, int limit)
    : path_(filePath.isEmpty() ? QDir(platform::dataFolder()).filePath(QStringLiteral("recent.txt")) : std::move(filePath)),
      limit_(limit > 0 ? limit : 10)
{
    platform::DecodedText text;
    if (platform::readTextFile(path_, &text))
        for (const QString& line : text.text.split(QLatin1Char('\n'))) {
            const QString p = line.trimmed();
            // Of two equal lines the first stays, which is the newer one; lines past the limit are
            // dropped.
            if (!p.isEmpty() && !files_.contains(p) && files_.size() < limit_)
                files_ << p;
        }
}

void RecentFiles::RecentAdd(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    // Taken out before the prepend, as the other order would delete the new entry too. The
    // comparison is case-sensitive.
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > limit_)
        files_.removeLast();
    save();
}

QString RecentFiles::RecentGetFileName(int index) const { return index >= 0 && index < files_.size() ? files_[index] : QString(); }

void RecentFiles::remove(const QString& path)
{
    files_.removeAll(path);
    save();
}

bool RecentFiles::save(QString* error) const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    return platform::writeTextFile(path_, files_.join(QLatin1Char('\n')) + QLatin1Char('\n'), platform::TextEncoding::Utf8, error);
}

} // namespace platform::cad
