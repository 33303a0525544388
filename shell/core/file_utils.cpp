/*
 * Small file helpers built on Qt's file classes and the platform copy routine. They share no state
 * and can be called in any order. A missing source counts as success for the single-file copy and
 * the rename, so a false result there means the operation itself failed.
 */
#include "file_utils.h"

#include "platform/core/app_paths.h"
#include "platform/core/shell_ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace shell {

bool copybigfile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return true;
    return platform::copyPath(source, target, QFileInfo(target).absolutePath());
}

bool renamebigfile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return true;
    // QFile::rename does not overwrite, so an existing target gives false.
    return QFile::rename(source, target);
}

bool copyfolder(const QString& source, const QString& target)
{
    // cleanPath drops a trailing slash; without it "a/b/" would yield an empty name instead of
    // "b".
    const QString name = QFileInfo(QDir::cleanPath(source)).fileName();
    return platform::copyPath(source, QDir(target).filePath(name), target);
}

int64_t FileSize(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? int64_t(info.size()) : -1;
}

QString GetfileName(const QString& path)
{
    const QString folder = platform::dataFolder();
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
    if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == QDir::cleanPath(target))
        return {};
    return target;
}

void GetProgramVersion(TVersionNumber& version)
{
    // Missing or non-numeric parts become 0 and parts after the fourth are ignored: "2.1" gives
    // 2.1.0.0.
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    uint16_t* fields[4] = {&version.Major, &version.Minor, &version.Release, &version.Build};
    for (int i = 0; i < 4; ++i)
        *fields[i] = i < parts.size() ? uint16_t(parts.at(i).toUInt()) : 0;
}

void GetFileVersion(const QString&, TVersionNumber&) {}

} // namespace shell
