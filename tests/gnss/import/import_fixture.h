#pragma once
// Shared by the import tests: fixture folders copied into a temporary place,
// a scripted run host, and files written from lines.

#include "gnss/import/reader_context.h"
#include "gnss/import/report_files.h"
#include "platform/core/dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace import_test {

inline QString fixture(const QString& relative) { return QString(BRELKO_FIXTURES_DIR) + "/gnss/import/" + relative; }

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

// A fixture folder copied into a temporary folder, and a reader context on it.
struct Reader : ::testing::Test {
    QTemporaryDir dir;
    Host h;
    gnss_report::TGnssOptions o;
    std::unique_ptr<gnss_import::TReportFiles> files;
    std::unique_ptr<gnss_import::TReaderContext> ctx;
    gnss_report::TGnssResults r;

    // `folder` (under the copy) is the report folder.
    void open(const QString& fixtureFolder, const QString& folder = QString())
    {
        copyTree(fixture(fixtureFolder), dir.path());
        o.Efolder = folder.isEmpty() ? dir.path() : dir.filePath(folder);
        reopen();
    }
    void reopen()
    {
        files = std::make_unique<gnss_import::TReportFiles>(o.Efolder);
        ctx = std::make_unique<gnss_import::TReaderContext>(o, h.host, *files);
    }
    // Replaces the first occurrence of `from` in `file` of the copy.
    void edit(const QString& file, const QString& from, const QString& to)
    {
        QString text = QString::fromUtf8(bytesOf(dir.filePath(file)));
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(text.indexOf(from), from.size(), to);
        QFile f(dir.filePath(file));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        reopen();
    }
};

// Latitude and longitude (degrees) of grid northing x, easting y by PROJ's
// cs2cs on `grid` ("+proj=tmerc ..."); false when cs2cs cannot be run.
inline bool projInverse(double x, double y, const QString& grid, double& lat, double& lon)
{
    QProcess p;
    QStringList args{"-f", "%.10f"};
    args << grid.split(' ') << "+to" << "+proj=longlat" << (grid.contains("krass") ? "+ellps=krass" : "+ellps=WGS84");
    p.start("cs2cs", args);
    if (!p.waitForStarted())
        return false;
    p.write(QString("%1 %2\n").arg(y, 0, 'f', 6).arg(x, 0, 'f', 6).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() < 2)
        return false;
    lon = parts[0].toDouble();
    lat = parts[1].toDouble();
    return true;
}

} // namespace import_test
