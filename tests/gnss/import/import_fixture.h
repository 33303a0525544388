#pragma once
// Shared by the import tests: fixture folders copied into a temporary place,
// a scripted run host, and files written from lines.

#include "gnss/import/reader_context.h"
#include "platform/core/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace import_test {

inline QString fixture(const QString& relative) { return QStringLiteral(BRELKO_FIXTURES_DIR "/gnss/import/") + relative; }

inline void writeLines(const QString& path, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies fixture folder `from` (recursively) to `to`.
inline void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), QDir(to).filePath(f));
    for (const QString& d : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(src.filePath(d), QDir(to).filePath(d));
}

struct FileAtLine {
    QString file;
    int line = 0;
};

struct RecordingErrors : platform::InputErrorWindow {
    std::vector<FileAtLine> shown;
    void showFileAtLine(const QString& fileName, int line, const QString&, bool) override { shown.push_back({fileName, line}); }
    void addMessages(const QStringList&) override {}
    void showMessages(const QStringList&) override {}
};

struct Host {
    platform::ScriptedDialogs dialogs;
    RecordingErrors errors;
    platform::RunHost host;
    Host()
    {
        host.questions = &dialogs;
        host.errors = &errors;
    }
};

} // namespace import_test
