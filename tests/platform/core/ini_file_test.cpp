#include "platform/core/file_io.h"
#include "platform/core/ini_file.h"
#include "tests/support/counted_heap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
QByteArray readAll(const QString& path)
{
    QByteArray bytes;
    readFile(path, &bytes);
    return bytes;
}
} // namespace

TEST(IniFile, WritingAKeyLeavesTheRestOfTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("X.ini"));
    const QByteArray original = "; side settings\r\n[BSMB]\r\nSaisogoc=2.5\r\nTen=Lưới A\r\n\r\n[Other]\r\nK=1\r\n";
    ASSERT_TRUE(writeFileAtomically(path, original));

    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("bsmb"), QStringLiteral("TEN")), QStringLiteral("Lưới A"));
    ini.writeString(QStringLiteral("BSMB"), QStringLiteral("Saisogoc"), QStringLiteral("3"));
    ini.writeString(QStringLiteral("BSMB"), QStringLiteral("Moi"), QStringLiteral("x"));
    ini.writeInteger(QStringLiteral("New"), QStringLiteral("N"), 7);
    ASSERT_TRUE(ini.save());

    EXPECT_EQ(readAll(path), QByteArray("; side settings\r\n[BSMB]\r\nSaisogoc=3\r\nTen=Lưới A\r\nMoi=x\r\n\r\n"
                                        "[Other]\r\nK=1\r\n[New]\r\nN=7\r\n"));
}

TEST(IniFile, TypedReadsWithDefaults)
{
    IniFile ini;
    ini.parse(QStringLiteral("[s]\nint=42\nhex=0x1F\nneg=-3\nbool1=1\nbool0=0\nboolT=True\n"
                             "f=0.1234567890123456789\nbad=abc\nblank=\n"));
    struct Case {
        const char* key;
        int asInt;
        bool asBool;
    } cases[] = {
        {"int", 42, true}, {"hex", 31, true}, {"neg", -3, true}, {"bool1", 1, true},
        {"bool0", 0, false}, {"boolT", -9, true}, {"bad", -9, false}, {"missing", -9, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readInteger(QStringLiteral("s"), QString::fromLatin1(c.key), -9), c.asInt) << c.key;
        EXPECT_EQ(ini.readBool(QStringLiteral("s"), QString::fromLatin1(c.key), false), c.asBool) << c.key;
    }
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("s"), QStringLiteral("f")), 0.1234567890123456789);
    EXPECT_EQ(ini.readFloat(QStringLiteral("s"), QStringLiteral("bad"), 2.5), 2.5);
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("blank"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.keys(QStringLiteral("S")).size(), 9);
}

TEST(IniFile, RealsRoundTripExactly)
{
    IniFile ini;
    for (double v : {0.1, 1.0 / 3.0, -123456.789, 1e-12, 6378137.0}) {
        ini.writeFloat(QStringLiteral("f"), QStringLiteral("v"), v);
        EXPECT_EQ(ini.readFloat(QStringLiteral("f"), QStringLiteral("v")), v);
    }
}

TEST(IniFile, Utf16FileStaysUtf16AndEveryWriteModeSavesAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.ini"));
    {
        IniFile ini(path, IniFile::SaveMode::EveryWrite, TextEncoding::Utf16LE);
        ini.writeString(QStringLiteral("BSDC"), QStringLiteral("Ten"), QStringLiteral("Thủy chuẩn hạng IV"));
        EXPECT_TRUE(ini.lastError().isEmpty());
    }
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    IniFile back(path);
    EXPECT_EQ(back.encoding(), TextEncoding::Utf16LE);
    EXPECT_EQ(back.readString(QStringLiteral("BSDC"), QStringLiteral("Ten")), QStringLiteral("Thủy chuẩn hạng IV"));
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    IniFile ini;
    ini.parse(QStringLiteral("[a]\nx=1\ny=2\n[b]\nz=3\n"));
    ini.deleteKey(QStringLiteral("A"), QStringLiteral("X"));
    ini.eraseSection(QStringLiteral("b"));
    EXPECT_EQ(ini.text(), QStringLiteral("[a]\r\ny=2\r\n"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("b")));
}

TEST(IniFile, FailedSaveReachesTheCaller)
{
    IniFile ini;
    ini.parse(QStringLiteral("[a]\nx=1\n"));
    QTemporaryDir dir;
    ini.load(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    ini.writeString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("2"));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, ManySectionsAndKeysAreFoundWithoutAScanAndKeepTheFirstOfAName)
{
    // 2,000 sections of two keys and one section of 4,000 keys, each looked
    // up in other letter case, in a few names looked at each (a scan for
    // each is two million and more, at once; at 50,000 and 100,000 it took
    // minutes).
    {
        const int n = 2000, keys = 4000;
        QString text;
        for (int s = 0; s < n; ++s)
            text += QStringLiteral("[S%1]\r\nA=%1\r\n").arg(s);
        text += QStringLiteral("[Big]\r\n");
        for (int k = 0; k < keys; ++k)
            text += QStringLiteral("K%1=%1\r\n").arg(k);
        IniFile ini;
        ini.parse(text);
        const uint64_t before = IniFile::namesLookedAt();
        for (int s = 0; s < n; ++s)
            ASSERT_EQ(ini.readInteger(QStringLiteral("s%1").arg(s), QStringLiteral("a"), -1), s);
        for (int k = 0; k < keys; ++k)
            ASSERT_EQ(ini.readInteger(QStringLiteral("BIG"), QStringLiteral("k%1").arg(k), -1), k);
        const double looked = double(IniFile::namesLookedAt() - before);
        ASSERT_LT(looked, 16.0 * (2 * n + 2 * keys)) << looked << " names looked at";
    }
    // 50,000 sections of two keys, then one section of 100,000 keys, looked
    // up as above. A name given twice finds its first section and key, also
    // after writes, deletions and erasures move what lies behind them.
    const int n = 50000, keys = 100000;
    QString text;
    for (int s = 0; s < n; ++s)
        text += QStringLiteral("[S%1]\r\nA=%1\r\nB=b%1\r\n").arg(s);
    text += QStringLiteral("[Big]\r\n");
    for (int k = 0; k < keys; ++k)
        text += QStringLiteral("K%1=%1\r\n").arg(k);
    text += QStringLiteral("k7=second\r\n[s3]\r\nA=second\r\n\r\n");
    IniFile ini;
    ini.parse(text);
    for (int s = 0; s < n; s += 997) {
        EXPECT_EQ(ini.readInteger(QStringLiteral("s%1").arg(s), QStringLiteral("a"), -1), s);
        EXPECT_EQ(ini.readString(QStringLiteral("S%1").arg(s), QStringLiteral("b")), QStringLiteral("b%1").arg(s));
    }
    for (int k = 0; k < keys; k += 991)
        EXPECT_EQ(ini.readInteger(QStringLiteral("BIG"), QStringLiteral("k%1").arg(k), -1), k);
    EXPECT_EQ(ini.readString(QStringLiteral("big"), QStringLiteral("K7")), QStringLiteral("7"));
    EXPECT_EQ(ini.readString(QStringLiteral("S3"), QStringLiteral("A")), QStringLiteral("3"));

    for (int k = 0; k < keys; k += 10)
        ini.writeInteger(QStringLiteral("New"), QStringLiteral("N%1").arg(k), k);
    ini.writeString(QStringLiteral("big"), QStringLiteral("k5"), QStringLiteral("five"));
    ini.writeString(QStringLiteral("big"), QStringLiteral("Added"), QStringLiteral("x"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("new"), QStringLiteral("n99990"), -1), 99990);
    EXPECT_EQ(ini.readString(QStringLiteral("Big"), QStringLiteral("K5")), QStringLiteral("five"));
    EXPECT_EQ(ini.readString(QStringLiteral("Big"), QStringLiteral("added")), QStringLiteral("x"));
    ini.deleteKey(QStringLiteral("big"), QStringLiteral("K7"));
    EXPECT_EQ(ini.readString(QStringLiteral("Big"), QStringLiteral("k7")), QStringLiteral("second"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Big"), QStringLiteral("k8"), -1), 8);
    ini.eraseSection(QStringLiteral("S3"));
    EXPECT_EQ(ini.readString(QStringLiteral("S3"), QStringLiteral("A")), QStringLiteral("second"));
    EXPECT_EQ(ini.readString(QStringLiteral("S4"), QStringLiteral("B")), QStringLiteral("b4"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("New"), QStringLiteral("N10"), -1), 10);
    EXPECT_EQ(ini.sections().size(), n + 2);

    IniFile again;
    again.parse(ini.text());
    EXPECT_EQ(again.sections(), ini.sections());
    EXPECT_EQ(again.keys(QStringLiteral("New")).size(), keys / 10);
}

// A file of a few sections among a million empty lines, a million lines of
// one word and 300,000 keys: each line was three strings of its own, the
// file read held over 20 times its size. The same values are read, the first
// of a name winning, and the file is written back as it was but for the key
// written.
TEST(IniFile, AFileFloodedWithLinesHoldsLittleMoreThanItsText)
{
    QByteArray bytes = "; made by hand\r\n[Top]\r\nA = 1 \r\nB=x=y\r\n";
    bytes.reserve(16 << 20);
    for (int i = 0; i < 1000000; ++i)
        bytes += "\r\n";
    bytes += "[Words]\n";
    for (int i = 0; i < 1000000; ++i)
        bytes += "w\n";
    bytes += "  [ Keys ]  \r\n";
    for (int i = 0; i < 300000; ++i)
        bytes += "K" + QByteArray::number(i) + "=" + QByteArray::number(i % 97) + "\r\n";
    bytes += "k5=second\r\n; end\r\n\r\n[top]\r\nA=2\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.ini"));
    ASSERT_TRUE(writeFileAtomically(path, bytes));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("KEYS"), QStringLiteral("k299999"), -1), 299999 % 97);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // The file's bytes and its text (two bytes a character) while it is
    // decoded, then the text and a small record for each key's line.
    EXPECT_LT(peak / double(bytes.size()), 5.0) << peak / 1048576 << " MB";

    EXPECT_EQ(ini.sections(), QStringList({"Top", "Words", "Keys", "top"}));
    EXPECT_EQ(ini.readInteger(QStringLiteral("top"), QStringLiteral("a"), -1), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("Top"), QStringLiteral("B")), QStringLiteral("x=y"));
    EXPECT_EQ(ini.readString(QStringLiteral("Keys"), QStringLiteral("K5")), QStringLiteral("5"));
    EXPECT_TRUE(ini.keys(QStringLiteral("Words")).isEmpty());
    EXPECT_EQ(ini.keys(QStringLiteral("keys")).size(), 300001);
    ini.writeString(QStringLiteral("Keys"), QStringLiteral("K7"), QStringLiteral("seven"));
    ini.writeString(QStringLiteral("Keys"), QStringLiteral("New"), QStringLiteral("n"));
    ini.writeString(QStringLiteral("Words"), QStringLiteral("W"), QStringLiteral("1"));
    ASSERT_TRUE(ini.save());
    QByteArray expected = bytes;
    expected.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
    expected.replace("\r\nK7=7\r\n", "\r\nK7=seven\r\n");
    expected.replace("k5=second\r\n; end\r\n", "k5=second\r\n; end\r\nNew=n\r\n");
    expected.replace("w\r\n  [ Keys ]", "w\r\nW=1\r\n  [ Keys ]");
    EXPECT_TRUE(readAll(path) == expected);
}

// A file of 400,000 sections of a header each, read as text: a section is
// a small record beside its header's, its index of keys made only when it
// is looked in (a section held room for an index of its own, 40 bytes in
// all: the text read at 10.3 times its size, now 5.9). Its sections are
// found, the first of a name winning, and a key written goes to the section
// named.
TEST(IniFile, AFileOfManySmallSectionsHoldsNoIndexUntilOneIsRead)
{
    const int n = 400000;
    QString text;
    text.reserve(8 * n);
    for (int i = 0; i < n; ++i)
        text += i % 2 ? QStringLiteral("[S%1]\n").arg(i % 1000) : QStringLiteral("[s]\n");
    text += QStringLiteral("[Last]\nK=v\n");
    const double input = double(text.toUtf8().size());
    IniFile ini;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ini.parse(text);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // Each header a line's record and its section's, 32 bytes for 5 or 7.
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    EXPECT_EQ(ini.sections().size(), n + 1);
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("s999")));
    EXPECT_EQ(ini.readString(QStringLiteral("last"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("S"), QStringLiteral("K")));
    ini.writeString(QStringLiteral("S7"), QStringLiteral("A"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("S7"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("s7"), QStringLiteral("b"), -1), 2);
    const QString back = ini.text();
    EXPECT_TRUE(back.startsWith(QStringLiteral("[s]\r\n[S1]\r\n[s]\r\n[S3]\r\n[s]\r\n[S5]\r\n[s]\r\n[S7]\r\nA=1\r\nB=2\r\n[s]\r\n")))
        << back.left(80).toStdString();
    EXPECT_TRUE(back.endsWith(QStringLiteral("[Last]\r\nK=v\r\n")));
    EXPECT_EQ(back.size(), text.size() + text.count(u'\n') + 10);
    // A copy of the file reads as the first.
    const IniFile copy = ini;
    EXPECT_EQ(copy.readInteger(QStringLiteral("S7"), QStringLiteral("A"), -1), 1);
    EXPECT_EQ(copy.text(), back);
}

// A save writes the bytes of the text as it makes them, a block of lines at a
// time (the text and its bytes were held whole at once, some two to three
// times the file), and writes the bytes it always wrote: the text in the
// file's own encoding, or UTF-8 with a mark when the code page cannot hold it.
TEST(IniFile, ASaveOfManyKeysWritesItsBytesAPieceAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    struct Case {
        TextEncoding encoding;
        QString extra; // a value the legacy code page cannot hold, or none
        TextEncoding written;
    };
    const Case cases[] = {
        {TextEncoding::Legacy, {}, TextEncoding::Legacy},
        {TextEncoding::Legacy, QStringLiteral("東京"), TextEncoding::Utf8Bom},
        {TextEncoding::Utf8, {}, TextEncoding::Utf8},
        {TextEncoding::Utf8Bom, {}, TextEncoding::Utf8Bom},
        {TextEncoding::Utf16LE, {}, TextEncoding::Utf16LE},
        {TextEncoding::Utf16BE, {}, TextEncoding::Utf16BE},
    };
    QString text;
    for (int s = 0; s < 40; ++s) {
        text += QStringLiteral("; trạm %1\r\n[Tram%1]\r\n").arg(s);
        for (int k = 0; k < 2500; ++k)
            text += QStringLiteral("Diem%1 = Mốc đường chuyền cấp 2, cao độ %2\r\n").arg(k).arg(12.5 + k);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        ASSERT_TRUE(writeFileAtomically(path, encodeText(text, c.encoding)));
        IniFile ini(path);
        ASSERT_EQ(ini.encoding(), c.encoding == TextEncoding::Utf8Bom ? TextEncoding::Utf8Bom : c.encoding);
        ini.writeString(QStringLiteral("Tram7"), QStringLiteral("Diem9"), QStringLiteral("Đã sửa"));
        if (!c.extra.isEmpty())
            ini.writeString(QStringLiteral("Tram39"), QStringLiteral("Ten"), c.extra);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        QString error;
        ASSERT_TRUE(ini.save(&error)) << error.toStdString();
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        const QByteArray bytes = readAll(path);
        EXPECT_LT(peak / double(bytes.size()), 0.3) << peak / 1048576 << " MB of " << bytes.size() / 1048576.0;
        TextEncoding used;
        EXPECT_EQ(bytes, encodeForWrite(ini.text(), c.encoding, &used));
        EXPECT_EQ(used, c.written);
    }
    // No line at all: the encoding's empty text, mark and all where it has one.
    for (TextEncoding e : {TextEncoding::Legacy, TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                           TextEncoding::Utf16BE}) {
        const QString empty = dir.filePath(QStringLiteral("empty%1.ini").arg(int(e)));
        IniFile ini(empty, IniFile::SaveMode::OnSave, e);
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(readAll(empty), encodeText(QString(), e)) << int(e);
    }
}
