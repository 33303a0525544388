/*
 * Gives tests a scratch directory, a recording error window and an outside parser to compare
 * results with. Folder writes inputs and reads outputs back by bare name, and resets the
 * coordinate page on entry and exit so that page state does not pass between tests. ErrorWindow
 * stands in as the installed window for its own lifetime. The tops function needs a full path,
 * such as the one Folder::write returns.
 */
#pragma once
// Field files written into a temporary folder, the input-error window as a
// recorder, and the converted file's lines.

#include "common/input_error_window.h"
#include "coordinates/file_table.h"
#include "coordinates/project_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Stays in the global namespace, where QString lives, because googletest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fieldtest {

struct ErrorWindow : platform::InputErrorWindow {
    // Installing returns the window replaced, which the destructor puts back; nested recorders
    // must therefore be destroyed in reverse order.
    ErrorWindow() { previous = installInputErrorWindow(this); }
    ~ErrorWindow() override { installInputErrorWindow(previous); }
    void showFileAtLine(const QString& f, int l, const QString&, bool) override
    {
        // Only the latest position is kept, while shown counts the calls.
        file = f;
        line = l;
        ++shown;
    }
    void addMessages(const QStringList& m) override { messages << m; }
    void showMessages(const QStringList& m) override { messages << m; }
    QString file;
    int line = 0;
    int shown = 0;
    QStringList messages;
    platform::InputErrorWindow* previous = nullptr;
};

struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        coordinates::resetCoordinatePage();
    }
    ~Folder() { coordinates::resetCoordinatePage(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path(name);
    }
    QString write(const QString& name, const QStringList& lines) const
    {
        // The last line is terminated too: "a", "b" becomes "a\r\nb\r\n", and an empty list still
        // writes one line break.
        return write(name, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    QByteArray bytes(const QString& name) const
    {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QStringList lines(const QString& name) const
    {
        QString t = QString::fromUtf8(bytes(name));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList l = t.split(QLatin1Char('\n'));
        // Splitting "a\nb\n" leaves an empty third piece. Only that one is dropped, so real blank
        // lines at the end survive and an empty file gives an empty list.
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

// Total Open Station's parser, run on `file` in `format`; its GeoJSON text,
// or empty when it is not installed or fails.
inline QByteArray tops(const QString& file, const QString& format, bool raw)
{
    const QString exe = QStringLiteral("/usr/bin/totalopenstation-cli-parser");
    if (!QFile::exists(exe))
        return {};
    const QString out = file + QStringLiteral(".geojson");
    // Clears an earlier run's result, so it can't be read as this run's output.
    QFile::remove(out);
    QProcess p;
    QStringList args{exe, QStringLiteral("-i"), file, QStringLiteral("-o"), out, QStringLiteral("-f"), format,
                     QStringLiteral("-t"), QStringLiteral("geojson"), QStringLiteral("--overwrite")};
    if (raw)
        args << QStringLiteral("-r");
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The wait, at most 60 seconds, also returns false if the process failed to start.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("tops: %s", p.readAllStandardError().constData());
        return {};
    }
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace fieldtest
