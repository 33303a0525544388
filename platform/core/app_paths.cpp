/*
 * Works out where the program keeps its settings, data and fonts, and where a file dialog should
 * open. Settings sit beside the program if that folder can be written, otherwise in the user's
 * data folder, while the registry file is always in the latter. The data home override and the
 * last dialog folder are process-wide and held in memory only.
 */
#include "app_paths.h"
#include "dialog_start.h"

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
    // A value already in the environment wins.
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
    // Tried in order: the override, Qt's data location, then .local/share in the home folder. An
    // empty override means none is set.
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
    // Creates a real file, since that tests the folder itself rather than its permission bits; the
    // file goes when probe is destroyed.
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

namespace {
QString& lastDialogFolder()
{
    static QString folder;
    return folder;
}

// The folder of `path` when `path` is absolute and that folder exists.
QString existingFolderOf(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QFileInfo info(path);
    if (info.isDir())
        return info.absoluteFilePath();
    return info.absoluteDir().exists() ? info.absolutePath() : QString();
}
} // namespace

// Folders are tried in turn: that of name, of document, the last remembered, then home. With name
// a.dxf and document /p/b.dxf the result is /p/a.dxf if /p exists.
QString dialogStartPath(const QString& name, const QString& document)
{
    QString folder = existingFolderOf(name);
    if (!folder.isEmpty() && !QFileInfo(name).isDir())
        return QFileInfo(name).absoluteFilePath();
    if (folder.isEmpty())
        folder = existingFolderOf(document);
    if (folder.isEmpty() && !lastDialogFolder().isEmpty() && QDir(lastDialogFolder()).exists())
        folder = lastDialogFolder();
    if (folder.isEmpty())
        folder = QDir::homePath();
    // A name whose folder is gone keeps only its last part, placed in the folder chosen above.
    const QString file = name.isEmpty() || QFileInfo(name).isDir() ? QString() : QFileInfo(name).fileName();
    return file.isEmpty() ? folder : QDir(folder).filePath(file);
}

void rememberDialogChoice(const QString& path)
{
    const QString folder = existingFolderOf(path);
    // A path without an existing folder leaves the remembered one as it was.
    if (!folder.isEmpty())
        lastDialogFolder() = folder;
}

void forgetDialogChoice() { lastDialogFolder().clear(); }

} // namespace platform
