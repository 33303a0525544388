#pragma once
// What the programs ask of the desktop: open a document or folder with the
// program the desktop chooses, start a program, and copy, move or delete files
// under guards. Programs are started with an argument vector, never through a
// shell command line, so no argument can change what runs.

#include <QString>
#include <QStringList>
#include <chrono>

namespace platform {

class StopFlag;

// Opens a document, folder or address with the desktop's choice of program.
bool openWithDesktop(const QString& pathOrUrl);
// Opens the folder that holds `path` (with the file shown where the desktop can).
bool showInFolder(const QString& path);

// Starts `program` with `arguments` in `workingFolder` (empty: the current
// one) and does not wait. False when it cannot be started.
bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder = {}, qint64* processId = nullptr);

struct ProgramResult {
    bool started = false;
    bool finished = false;    // false on timeout or stop
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs `program` and waits for it, at most `timeout`, pumping events; a stop
// through `stop` (may be null) ends the wait and the program.
ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QString& workingFolder, std::chrono::milliseconds timeout,
                         const StopFlag* stop = nullptr);

// Guards for destructive file operations: a path that is a root, the home
// folder itself, or not strictly inside `allowedFolder` is refused.
bool isSafeTarget(const QString& path, const QString& allowedFolder);

// Deletes a file or a folder tree inside `allowedFolder`. False (with the
// reason) when refused or when something could not be removed.
bool removePath(const QString& path, const QString& allowedFolder, QString* error = nullptr);
// Copies a file or folder tree to `target`, which must lie inside
// `allowedFolder`; existing files are replaced.
bool copyPath(const QString& source, const QString& target, const QString& allowedFolder,
              QString* error = nullptr);
// Moves (renames, or copies and removes) `source` to `target`; both must lie
// inside `allowedFolder`.
bool movePath(const QString& source, const QString& target, const QString& allowedFolder,
              QString* error = nullptr);

} // namespace platform
