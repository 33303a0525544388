/*
 * Checks the shell's file helpers against real files in a temporary folder that is removed when
 * the test ends. writeFile and readAll set up and read back the contents, so the copy checks
 * compare bytes on disk. The steps build on one another: the folder copied first supplies the file
 * that is copied to x and then renamed to y. The application version set near the end applies to
 * the whole process and is not put back.
 */
#include "shell/core/file_utils.h"

#include "platform/core/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(FileUtils, CopiesSizesAndVersions)
{
    QTemporaryDir dir;
    const QString support = dir.filePath(QStringLiteral("P/Support"));
    QDir().mkpath(support + QStringLiteral("/blocks"));
    writeFile(support + QStringLiteral("/blocks/point.dxf"), "new");
    const QString acad = dir.filePath(QStringLiteral("Acad"));
    QDir().mkpath(acad + QStringLiteral("/Support/blocks"));
    writeFile(acad + QStringLiteral("/Support/blocks/point.dxf"), "old");
    // The source folder lands under the target with its own name, so P/Support goes to
    // Acad/Support, and a file already there is overwritten.
    ASSERT_TRUE(shell::copyfolder(support, acad));
    EXPECT_EQ(readAll(acad + QStringLiteral("/Support/blocks/point.dxf")), QByteArray("new"));

    EXPECT_EQ(shell::FileSize(dir.filePath(QStringLiteral("none"))), -1);
    writeFile(dir.filePath(QStringLiteral("empty")), "");
    EXPECT_EQ(shell::FileSize(dir.filePath(QStringLiteral("empty"))), 0);
    // A missing source counts as success and leaves no target behind, so true alone does not prove
    // that a copy was made.
    EXPECT_TRUE(shell::copybigfile(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    ASSERT_TRUE(shell::copybigfile(support + QStringLiteral("/blocks/point.dxf"), dir.filePath(QStringLiteral("x"))));
    ASSERT_TRUE(shell::renamebigfile(dir.filePath(QStringLiteral("x")), dir.filePath(QStringLiteral("y"))));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("y"))), QByteArray("new"));

    platform::setDataHomeOverride(dir.filePath(QStringLiteral("home")));
    // A path outside the data folder keeps only its file name and moves into that folder; a path
    // already inside it gives an empty result.
    EXPECT_EQ(shell::GetfileName(QStringLiteral("/readonly/place/out.txt")),
              QDir(platform::dataFolder()).filePath(QStringLiteral("out.txt")));
    EXPECT_EQ(shell::GetfileName(QDir(platform::dataFolder()).filePath(QStringLiteral("out.txt"))), QString());
    platform::setDataHomeOverride(QString());

    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.6"));
    shell::TVersionNumber v;
    shell::GetProgramVersion(v);
    // The third part of 3.0.6 goes to Release, and Build is 0 because there is no fourth part.
    EXPECT_EQ(v.Major, 3);
    EXPECT_EQ(v.Release, 6);
    EXPECT_EQ(v.Build, 0);
    shell::TVersionNumber untouched;
    shell::GetFileVersion(QStringLiteral("/bin/sh"), untouched);
    EXPECT_EQ(untouched.Major, 0);
}
