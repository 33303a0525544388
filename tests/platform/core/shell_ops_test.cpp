/*
 * Runs real programs and handles real files to check how programs are started, how long they may
 * run, and which paths may be changed. Programs receive their arguments as a list, so names with
 * blanks, semicolons or quotes must arrive whole. Copying, moving and removing take an allowed
 * folder as well as the paths, and the guard table shows which targets lie properly inside it.
 */
#include "platform/core/file_io.h"
#include "platform/core/shell_ops.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

TEST(ShellOps, ArgumentWithBlanksAndSemicolonArrivesAsOne)
{
    const QString argument = QStringLiteral("Lưới A; rm -rf x & echo \"b\"");
    // printf repeats its format for each further argument, so an argument split at its blanks
    // would come out as several bracketed lines. It also turns the passed \n into the line end
    // itself.
    const ProgramResult run = runProgram(QStringLiteral("/usr/bin/printf"),
                                         {QStringLiteral("[%s]\\n"), argument}, {}, 10s);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(run.standardOutput), QLatin1Char('[') + argument + QStringLiteral("]\n"));
}

TEST(ShellOps, DetachedProgramStartsInItsWorkingFolder)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("bản vẽ; 1.txt");
    ASSERT_TRUE(startProgram(QStringLiteral("/usr/bin/touch"), {name}, dir.path()));
    // startProgram() does not wait for touch to finish, so the file is polled for, up to 200 times
    // 10 ms, or about two seconds.
    for (int i = 0; i < 200 && !QFileInfo::exists(dir.filePath(name)); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(name)));
    // One file in the folder shows that the name was not split at its blanks or semicolon.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(startProgram(QStringLiteral("/no/such/program"), {}));
}

TEST(ShellOps, RunProgramTimesOut)
{
    const ProgramResult run = runProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}, {}, 200ms);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.finished);
}

TEST(ShellOps, GuardsRefuseRootsHomeAndOutsidePaths)
{
    QTemporaryDir dir;
    const QString inside = dir.filePath(QStringLiteral("out/report.rtf"));
    struct Case {
        QString path;
        QString allowed;
        bool safe;
    } cases[] = {
        {inside, dir.path(), true},
        {dir.path(), dir.path(), false},                        // the folder itself
        {QStringLiteral("/"), QStringLiteral("/"), false},
        {QDir::homePath(), QDir::homePath() + QStringLiteral("/.."), false},
        {dir.filePath(QStringLiteral("../elsewhere")), dir.path(), false},
        {dir.path() + QStringLiteral("x/file"), dir.path(), false}, // sibling with a longer name
        {QString(), dir.path(), false},
    };
    // The first row's file does not exist, so a target may be approved before it is created. The
    // "x/file" row would pass a plain comparison of leading characters.
    for (const Case& c : cases)
        EXPECT_EQ(isSafeTarget(c.path, c.allowed), c.safe) << c.path.toStdString();
}

TEST(ShellOps, CopyMoveAndRemoveInsideTheTarget)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src + QStringLiteral("/sub"));
    ASSERT_TRUE(writeFileAtomically(src + QStringLiteral("/sub/a.txt"), "A"));

    QString error;
    ASSERT_TRUE(copyPath(src, dir.filePath(QStringLiteral("copy")), dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("copy/sub/a.txt"))));
    // A folder copied into its own subfolder would keep meeting its own output, so this must fail.
    EXPECT_FALSE(copyPath(src, src + QStringLiteral("/sub/inner"), dir.path(), &error));

    ASSERT_TRUE(movePath(dir.filePath(QStringLiteral("copy")), dir.filePath(QStringLiteral("moved")), dir.path()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("copy"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("moved/sub/a.txt"))));

    // The allowed folder is itself no valid target, so a removal reaches what is inside it but not
    // the folder.
    EXPECT_FALSE(removePath(dir.path(), dir.path(), &error));
    EXPECT_TRUE(QFileInfo::exists(dir.path()));
    EXPECT_TRUE(removePath(dir.filePath(QStringLiteral("moved")), dir.path()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("moved"))));
}
