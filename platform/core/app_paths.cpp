#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {
namespace {
QString dataHomeOverride;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void useProgramFontConfig()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    // No application object yet: the executable's folder from the system.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString file = QDir(folder).filePath(QStringLiteral("Fonts/fonts.conf"));
    if (!folder.isEmpty() && QFileInfo::exists(file))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(file));
}

QString programPath(const QString& relative)
{
    return QDir(programFolder()).filePath(relative);
}

QString dataFolder()
{
    QString home = dataHomeOverride;
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir(home).filePath(QStringLiteral("brelko2019"));
    QDir().mkpath(folder);
    return folder;
}

bool isProgramFolderWritable()
{
    QTemporaryFile probe(QDir(programFolder()).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

QString settingsFilePath()
{
    const QString folder = isProgramFolderWritable() ? programFolder() : dataFolder();
    return QDir(folder).filePath(QStringLiteral("brelko.ini"));
}

QString registryFilePath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("registry.ini"));
}

void setDataHomeOverride(const QString& folder) { dataHomeOverride = folder; }

} // namespace platform
