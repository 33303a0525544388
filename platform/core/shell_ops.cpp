/*
 * Starts other programs through QProcess and changes files under a folder guard. The public file
 * operations first put the paths they will write or delete through isSafeTarget(), then hand over
 * to copyTree() or a removal; copyTree() checks nothing itself, so callers must have done so.
 * Failures return false with a text in the optional error, and work done before a failure is not
 * rolled back.
 */
#include "shell_ops.h"

#include "progress.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder)
{
    const QString p = cleanAbsolute(path);
    QString f = cleanAbsolute(folder);
    // The added slash makes the prefix test stop at a folder boundary: "/data/ab" is not inside
    // "/data/a", and "/data/a" is not inside itself.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f) && p.size() > f.size();
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Calls itself for each entry and stops at the first failure, leaving what was already copied. A
// target folder that exists is merged into: files the source lacks stay there.
bool copyTree(const QString& source, const QString& target, QString* error)
{
    QFileInfo info(source);
    if (info.isDir()) {
        if (!QDir().mkpath(target)) {
            setError(error, QStringLiteral("Không tạo được thư mục %1").arg(target));
            return false;
        }
        const QDir dir(source);
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isSymLink())
                continue; // never follow links out of the tree
            if (!copyTree(entry.absoluteFilePath(), target + QLatin1Char('/') + entry.fileName(), error))
                return false;
        }
        return true;
    }
    // QFile::copy never overwrites, so an existing target has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        setError(error, QStringLiteral("Không ghi đè được %1").arg(target));
        return false;
    }
    if (!QFile::copy(source, target)) {
        setError(error, QStringLiteral("Không chép được %1").arg(source));
        return false;
    }
    return true;
}

} // namespace

bool openWithDesktop(const QString& pathOrUrl)
{
    // AssumeLocalFile turns a name without a scheme into a file path under the current folder even
    // when no such file exists, instead of guessing a web address. The result tells only whether
    // xdg-open started, not whether the document opened.
    const QUrl url = QUrl::fromUserInput(pathOrUrl, QDir::currentPath(), QUrl::AssumeLocalFile);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

bool showInFolder(const QString& path)
{
    const QFileInfo info(path);
    // For "/a/b.txt" this opens "/a"; for a folder, the folder itself.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return openWithDesktop(folder);
}

bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder, qint64* processId)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The child runs detached, so it outlives this local QProcess object.
    return process.startDetached(processId);
}

// Waits in slices of 50 ms, pumping events between them so that the window stays alive and a stop
// request can arrive. The timeout counts from the moment the program has started and is checked
// once per slice, so the wait can run somewhat over it.
ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QString& workingFolder, std::chrono::milliseconds timeout,
                         const StopFlag* stop)
{
    ProgramResult result;
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(50)) {
        // waitForFinished() also returns false for a process that has already ended; without this
        // test such a run would be treated as still going until the timeout.
        if (process.state() == QProcess::NotRunning)
            break;
        pumpEvents();
        if ((stop && stop->requested()) || clock.elapsed() >= timeout.count()) {
            // Output gathered so far is still returned, while finished stays false and exitCode
            // stays -1.
            process.kill();
            process.waitForFinished(2000);
            result.standardOutput = process.readAllStandardOutput();
            result.standardError = process.readAllStandardError();
            return result;
        }
    }
    // A crash leaves finished false too, so that value alone does not mean a timeout or a stop.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool isSafeTarget(const QString& path, const QString& allowedFolder)
{
    if (path.trimmed().isEmpty() || allowedFolder.trimmed().isEmpty())
        return false;
    const QString p = cleanAbsolute(path);
    // Needed beside the inside test: with "/home" as the allowed folder, a home of "/home/x" would
    // otherwise pass.
    if (QDir(p).isRoot() || p == cleanAbsolute(QDir::homePath()))
        return false;
    const QString folder = cleanAbsolute(allowedFolder);
    // Everything lies inside a root, so allowing one would switch the guard off.
    if (QDir(folder).isRoot())
        return false;
    return isInside(p, folder);
}

bool removePath(const QString& path, const QString& allowedFolder, QString* error)
{
    if (!isSafeTarget(path, allowedFolder)) {
        setError(error, QStringLiteral("Từ chối xóa %1").arg(path));
        return false;
    }
    const QFileInfo info(path);
    // A path that is already gone counts as removed. exists() follows links, so the isSymLink()
    // test keeps a dangling link from being taken for a missing file.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder skips this branch and is removed as a link, leaving the folder it points
    // to untouched.
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(path).removeRecursively()) {
            setError(error, QStringLiteral("Không xóa được %1").arg(path));
            return false;
        }
        return true;
    }
    if (!QFile::remove(path)) {
        setError(error, QStringLiteral("Không xóa được %1").arg(path));
        return false;
    }
    return true;
}

bool copyPath(const QString& source, const QString& target, const QString& allowedFolder, QString* error)
{
    if (!isSafeTarget(target, allowedFolder)) {
        setError(error, QStringLiteral("Từ chối ghi vào %1").arg(target));
        return false;
    }
    if (!QFileInfo::exists(source)) {
        setError(error, QStringLiteral("Không có %1").arg(source));
        return false;
    }
    // Otherwise copyTree() could meet its own output while walking the source and descend into it
    // again.
    if (QFileInfo(source).isDir() && isInside(target, source)) {
        setError(error, QStringLiteral("Từ chối chép %1 vào chính nó").arg(source));
        return false;
    }
    return copyTree(source, target, error);
}

bool movePath(const QString& source, const QString& target, const QString& allowedFolder, QString* error)
{
    if (!isSafeTarget(source, allowedFolder) || !isSafeTarget(target, allowedFolder)) {
        setError(error, QStringLiteral("Từ chối chuyển %1").arg(source));
        return false;
    }
    if (QFileInfo::exists(target) && !removePath(target, allowedFolder, error))
        return false;
    if (QDir().rename(source, target))
        return true;
    // Reached when the rename fails, as it can between file systems. The source is removed only
    // after the whole copy has succeeded.
    return copyTree(source, target, error) && removePath(source, allowedFolder, error);
}

} // namespace platform
