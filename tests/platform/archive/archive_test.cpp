/*
 * Checks how members are read out of memory, a folder and zip files, and how zips are written.
 * Reader tests take zips made by the external `zip` program, so a mistake shared by the project's
 * own writer and reader can't hide there. Odd zips start as real ones whose bytes are read,
 * patched in a few header fields and saved under a new name. An absent member comes back as
 * nullopt, while an archive or member that can't be read as asked throws Failure, and the tests
 * keep these two outcomes apart.
 */
#include "platform/archive/archive.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using namespace platform;

namespace {

// A failed ASSERT leaves just this helper, so the calling test runs on with the file absent. The
// file is flushed and closed when `f` goes out of scope, before the caller hands it to another
// program.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a zip with the Info-ZIP tool, independent of the reader.
void makeZip(const QString& zipPath, const QString& folder, const QStringList& members, const QString& password = {})
{
    // -j drops the folder part of the paths, so members are stored under bare names, the form in
    // which the tests ask for them.
    QStringList args{"-q", "-j"};
    if (!password.isEmpty())
        args << "-P" << password;
    args << zipPath;
    for (const QString& m : members)
        args << QDir(folder).filePath(m);
    // execute() returns a negative value if `zip` can't be started or crashes, so a machine
    // without the tool fails here.
    ASSERT_EQ(QProcess::execute("zip", args), 0);
}

} // namespace

TEST(Archive, PlainMemberNamesOnly)
{
    EXPECT_TRUE(isPlainMemberName("CoordinateVN2000-HN72.xy"));
    // The backslash and "C:x" would be legal in a Unix file name, yet they are refused too,
    // because on Windows they lead to another folder or drive.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc/passwd"})
        EXPECT_FALSE(isPlainMemberName(QString::fromLatin1(bad))) << bad;
    MemoryArchive mem;
    mem.add("doc.kml", "<kml/>");
    EXPECT_EQ(mem.readMember("doc.kml"), QByteArray("<kml/>"));
    EXPECT_EQ(mem.readMember("other.kml"), std::nullopt);
}

TEST(Archive, DirectoryMembersStayInsideTheFolder)
{
    // secret.txt really exists one level above the opened folder, so nullopt for "../secret.txt"
    // comes from refusing the name and not from a missing file.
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

    // Constructing with a wrong or absent password succeeds; the refusal comes when the encrypted
    // member is read. A file that is no zip, or is missing, already fails in the constructor, as
    // checked further down.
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

namespace {

// `zip` with the uncompressed size its headers declare for its one member set to `declared`.
QByteArray withDeclaredSize(QByteArray zip, quint32 declared)
{
    // Zip numbers are little-endian, so the lowest byte goes first: 10 is stored as 0a 00 00 00.
    auto put = [&](qsizetype at) {
        for (int b = 0; b < 4; ++b) zip[at + b] = char((declared >> (8 * b)) & 0xff);
    };
    // The size stands 22 bytes into the local header and 24 bytes into the central directory
    // entry. Both are patched so that the two headers agree. indexOf finds the first signature,
    // which is enough for a zip of one member.
    put(zip.indexOf("PK\x03\x04") + 22);
    put(zip.indexOf("PK\x01\x02") + 24);
    return zip;
}

} // namespace

TEST(Archive, ZipMemberSizeIsCountedNotTrusted)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("doc.kml"), QByteArray(5000, 'k'));
    makeZip(dir.filePath("real.zip"), dir.path(), {"doc.kml"});
    QFile real(dir.filePath("real.zip"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray bytes = real.readAll();

    // a tiny archive that claims 4 GB: refused by its claim, under every limit
    writeFile(dir.filePath("huge.zip"), withDeclaredSize(bytes, 0xfffffff0u));
    // 0xfffffff0 is 4294967280, just below 0xffffffff, which in a zip header means that the real
    // size is kept in a Zip64 field. Opening such an archive works; reading the member is what
    // fails.
    const ZipArchive huge(dir.filePath("huge.zip"));
    // -1 selects readMember, which takes no limit from the caller; the other pass sets a limit of
    // 1048576 bytes.
    for (qint64 limit : {qint64(-1), qint64(1) << 20}) {
        try {
            limit < 0 ? huge.readMember("doc.kml") : huge.readMemberAtMost("doc.kml", limit);
            ADD_FAILURE() << "a 4 GB member was read";
        } catch (const Failure& f) {
            // The text is compared because a bare Failure could as well come from a damaged
            // archive.
            EXPECT_TRUE(f.message().contains("\"doc.kml\" trong tệp nén quá lớn")) << f.message().toStdString();
        }
    }

    // claims within the limit that are wrong either way: what inflates is counted
    const ZipArchive plain(dir.filePath("real.zip"));
    // The limit is inclusive: 5000 bytes fail at 4999 and pass at 5000.
    EXPECT_THROW(plain.readMemberAtMost("doc.kml", 4999), Failure);
    EXPECT_EQ(plain.readMemberAtMost("doc.kml", 5000)->size(), 5000);
    writeFile(dir.filePath("under.zip"), withDeclaredSize(bytes, 10));
    // The claim of 10 bytes lies under the limit of 4999, so the claimed size alone gives no
    // ground for going over the limit; the 5000 bytes that come out do.
    EXPECT_THROW(ZipArchive(dir.filePath("under.zip")).readMemberAtMost("doc.kml", 4999), Failure);
}

// A member is read into room of its size, not grown to more block by block;
// a size stated beyond what inflates leaves no room beside what did.
TEST(Archive, AMemberComesBackInRoomOfItsSize)
{
    QTemporaryDir dir;
    QByteArray text;
    // Running numbers make a text without repeated blocks, so a lost or swapped block would show
    // in the comparison.
    for (int i = 0; text.size() < 3'000'000; ++i)
        text += QByteArray::number(i) + ',';
    writeFile(dir.filePath("doc.kml"), text);
    makeZip(dir.filePath("real.zip"), dir.path(), {"doc.kml"});
    const std::optional<QByteArray> read = ZipArchive(dir.filePath("real.zip")).readMemberAtMost("doc.kml", 1 << 24);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
    // A buffer that grew by doubling would end at 4194304 bytes for these 3 million; the slack
    // allowed here is 64.
    EXPECT_LE(read->capacity(), text.size() + 64);

    writeFile(dir.filePath("small.kml"), QByteArray(5000, 'k'));
    makeZip(dir.filePath("small.zip"), dir.path(), {"small.kml"});
    QFile small(dir.filePath("small.zip"));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    // A claim of 900000 for 5000 real bytes is no error while it is under the limit, but the
    // result may hold at most 70536 bytes of room.
    writeFile(dir.filePath("over.zip"), withDeclaredSize(small.readAll(), 900'000));
    const std::optional<QByteArray> over = ZipArchive(dir.filePath("over.zip")).readMemberAtMost("small.kml", 1 << 24);
    ASSERT_TRUE(over);
    EXPECT_EQ(*over, QByteArray(5000, 'k'));
    EXPECT_LE(over->capacity(), 5000 + 65536);
}

TEST(Archive, AMemberOfAnUnknownMethodIsRefusedBeforeItIsOpened)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("doc.kml"), QByteArray(500, 'k'));
    makeZip(dir.filePath("real.zip"), dir.path(), {"doc.kml"});
    QFile real(dir.filePath("real.zip"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    QByteArray zip = real.readAll();
    // The method is a two-byte field, 8 bytes into the local header and 10 into the central entry;
    // both are changed so that they agree.
    for (qsizetype at : {zip.indexOf("PK\x03\x04") + 8, zip.indexOf("PK\x01\x02") + 10})
        zip[at] = zip[at + 1] = char(0xff);   // compression method 65535
    writeFile(dir.filePath("odd.zip"), zip);
    const ZipArchive odd(dir.filePath("odd.zip"));
    try {
        odd.readMember("doc.kml");
        ADD_FAILURE() << "read";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().endsWith("cách nén hay mã hoá không được hỗ trợ.")) << f.message().toStdString();
    }
}

TEST(Archive, ZipWriterPutsTheArchiveInPlaceOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Site.kmz");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString image = dir.filePath("photo.png");
    QFile img(image);
    ASSERT_TRUE(img.open(QIODevice::WriteOnly));
    img.write(QByteArray(5000, 'x'));
    img.close();
    {
        // This writer is never committed. Leaving the block destroys it, and the old file must
        // still be there untouched, even after two failed additions.
        platform::ZipWriter dropped(path);
        dropped.addBytes("Site.kml", "new");
        EXPECT_THROW(dropped.addBytes("../evil.kml", "x"), platform::Failure);
        // A missing source file is reported when it is added, not put off until commit.
        EXPECT_THROW(dropped.addFile("gone.png", dir.filePath("gone.png")), platform::Failure);
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    // QDir::Hidden makes a leftover temporary file count as well, even one whose name begins with
    // a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // Site.kmz, photo.png

    platform::ZipWriter writer(path);
    writer.addBytes("Site.kml", "<kml/>");
    writer.addFile("photo.png", image);
    writer.commit();
    // The writer is still alive here, so commit() itself must have finished the file. value_or
    // turns an absent member into a failed comparison instead of reading an empty optional.
    const platform::ZipArchive archive(path);
    EXPECT_EQ(archive.readMember("Site.kml").value_or(QByteArray()), QByteArray("<kml/>"));
    EXPECT_EQ(archive.readMember("photo.png").value_or(QByteArray()), QByteArray(5000, 'x'));
    // `unzip` is a second reader, independent of ZipArchive.
    QProcess unzip;
    unzip.start("unzip", {"-l", path});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(unzip.exitCode(), 0);
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("photo.png"));
}

// The level asked for is the level used: the fastest packs a long text larger
// than the highest, and both read back the same.
TEST(Archive, ZipWriterDeflatesAtTheLevelAsked)
{
    QTemporaryDir dir;
    QByteArray text;
    // The remainders scatter the digits between repeated tags, which gives the levels something to
    // differ on. The largest product, 19999 * 104729 = 2094475271, still fits a 32-bit int; an i
    // above 20505 would overflow.
    for (int i = 0; i < 20000; ++i)
        text += "<Placemark><name>M" + QByteArray::number(i * 7919 % 100003) + "</name><coordinates>105."
                + QByteArray::number(i * 104729 % 1000003) + ",21." + QByteArray::number(i * 31 % 9973) + ",0</coordinates></Placemark>\r\n";
    qint64 sizes[3] = {};
    const int levels[3] = {1, platform::ZipWriter::kDefaultLevel, platform::ZipWriter::kHighestLevel};
    for (int k = 0; k < 3; ++k) {
        const QString path = dir.filePath(QStringLiteral("level%1.kmz").arg(levels[k]));
        platform::ZipWriter writer(path, levels[k]);
        writer.addBytes("doc.kml", text);
        writer.commit();
        EXPECT_EQ(platform::ZipArchive(path).readMember("doc.kml").value_or(QByteArray()), text) << levels[k];
        sizes[k] = QFileInfo(path).size();
    }
    EXPECT_GT(sizes[0], sizes[1]);
    // Equality is allowed here because the highest level need not gain anything over the default
    // one.
    EXPECT_GE(sizes[1], sizes[2]);
}
