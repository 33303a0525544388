#include "platform/archive/archive.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace platform;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a zip with the Info-ZIP tool, independent of the reader.
void makeZip(const QString& zipPath, const QString& folder, const QStringList& members, const QString& password = {})
{
    QStringList args{"-q", "-j"};
    if (!password.isEmpty())
        args << "-P" << password;
    args << zipPath;
    for (const QString& m : members)
        args << QDir(folder).filePath(m);
    ASSERT_EQ(QProcess::execute("zip", args), 0);
}

} // namespace

TEST(Archive, PlainMemberNamesOnly)
{
    EXPECT_TRUE(isPlainMemberName("CoordinateVN2000-HN72.xy"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc/passwd"})
        EXPECT_FALSE(isPlainMemberName(QString::fromLatin1(bad))) << bad;
    MemoryArchive mem;
    mem.add("doc.kml", "<kml/>");
    EXPECT_EQ(mem.readMember("doc.kml"), QByteArray("<kml/>"));
    EXPECT_EQ(mem.readMember("other.kml"), std::nullopt);
}

TEST(Archive, DirectoryMembersStayInsideTheFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("inner");
    writeFile(dir.filePath("inner/a.txt"), "A");
    writeFile(dir.filePath("secret.txt"), "S");
    DirectoryArchive folder(dir.filePath("inner"));
    EXPECT_EQ(folder.readMember("a.txt"), QByteArray("A"));
    EXPECT_EQ(folder.readMember("../secret.txt"), std::nullopt);
    EXPECT_EQ(folder.readMember("missing.txt"), std::nullopt);
}

TEST(Archive, ZipWithAndWithoutPassword)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("points.xy"), "Ten X2 Y2 X7 Y7\nA 1 2 3 4\n");
    writeFile(dir.filePath("other.txt"), QByteArray(200000, 'x'));
    makeZip(dir.filePath("plain.zip"), dir.path(), {"points.xy", "other.txt"});
    makeZip(dir.filePath("locked.dat"), dir.path(), {"points.xy"}, "s3cret");

    const ZipArchive plain(dir.filePath("plain.zip"));
    EXPECT_EQ(plain.readMember("points.xy"), QByteArray("Ten X2 Y2 X7 Y7\nA 1 2 3 4\n"));
    EXPECT_EQ(plain.readMember("other.txt")->size(), 200000);
    EXPECT_EQ(plain.readMember("nothere"), std::nullopt);

    const ZipArchive locked(dir.filePath("locked.dat"), "s3cret");
    EXPECT_EQ(locked.readMember("points.xy"), QByteArray("Ten X2 Y2 X7 Y7\nA 1 2 3 4\n"));

    const ZipArchive wrong(dir.filePath("locked.dat"), "guess");
    EXPECT_THROW(wrong.readMember("points.xy"), Failure);
    const ZipArchive none(dir.filePath("locked.dat"));
    EXPECT_THROW(none.readMember("points.xy"), Failure);

    writeFile(dir.filePath("broken.dat"), "this is not a zip file");
    EXPECT_THROW(ZipArchive(dir.filePath("broken.dat")), Failure);
    EXPECT_THROW(ZipArchive(dir.filePath("missing.dat")), Failure);
    // No member was ever written beside the archive.
    EXPECT_FALSE(QFile::exists(dir.filePath("points.xy.tmp")));
}
