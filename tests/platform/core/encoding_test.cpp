#include "platform/core/encoding.h"
#include "platform/core/file_io.h"
#include "tests/support/counted_heap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// "Mốc Đ1 cao độ" as Vietnamese Windows writes it in windows-1258: the tone
// marks follow their letters as combining bytes.
const QByteArray kCp1258Line("M\xF4\xEC" "c \xD0" "1 cao \xF0\xF4\xF2\r\n");
}

TEST(Encoding, LegacyLineWithoutMarkDecodesToVietnamese)
{
    const DecodedText decoded = decodeText(kCp1258Line);
    EXPECT_EQ(decoded.encoding, TextEncoding::Legacy);
    EXPECT_EQ(decoded.text, QStringLiteral("Mốc Đ1 cao độ\r\n"));
    // A tone after a letter that has a byte of its own stays as written, so
    // that it is written back the same.
    EXPECT_EQ(decodeWindows1258("a\xEC"), QString::fromUtf16(u"a\u0301"));
    EXPECT_EQ(encodeWindows1258(decodeWindows1258("a\xEC")), QByteArray("a\xEC"));
}

TEST(Encoding, LegacyFileWritesBackByteIdentical)
{
    // Every byte value, not only the Vietnamese letters, survives.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (const QByteArray& bytes : {kCp1258Line, all}) {
        bool lossless = false;
        EXPECT_EQ(encodeWindows1258(decodeWindows1258(bytes), &lossless), bytes);
        EXPECT_TRUE(lossless);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeFileAtomically(path, kCp1258Line));
    DecodedText text;
    ASSERT_TRUE(readTextFile(path, &text));
    ASSERT_TRUE(writeTextFile(path, text.text, text.encoding));
    QByteArray back;
    ASSERT_TRUE(readFile(path, &back));
    EXPECT_EQ(back, kCp1258Line);
}

// A file is read into a block of its size: read whole through the device,
// its bytes sat in twice that room. An empty file reads empty.
TEST(Encoding, AFileIsReadIntoRoomOfItsSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kml"));
    const QByteArray bytes = QByteArray("<kml>\r\n").repeated(1 << 20);
    ASSERT_TRUE(writeFileAtomically(path, bytes));
    QByteArray back;
    const test_support::HeapUse read = test_support::heapUseOf([&] { ASSERT_TRUE(readFile(path, &back)); });
    EXPECT_EQ(back, bytes);
    if (test_support::countedHeapWorks()) {
        EXPECT_LT(read.peak, 1.01 * double(bytes.size())) << read.peak / double(bytes.size()) << " times the file";
    }
    ASSERT_TRUE(writeFileAtomically(path, QByteArray()));
    ASSERT_TRUE(readFile(path, &back));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_FALSE(readFile(dir.filePath(QStringLiteral("none.kml")), &back));
}

TEST(Encoding, PrecomposedLettersEncodeAsBaseAndTone)
{
    // Text typed in the program is precomposed; the code page spells "ố" as
    // "ô" + combining acute and "á" with its own byte.
    bool lossless = false;
    EXPECT_EQ(encodeWindows1258(QStringLiteral("Mốc á ẫ"), &lossless), QByteArray("M\xF4\xEC" "c \xE1 \xE2\xDE"));
    EXPECT_TRUE(lossless);
    // Dot below sorts before the circumflex or breve in canonical order.
    EXPECT_EQ(encodeWindows1258(QStringLiteral("độ ặ ợ ự"), &lossless), QByteArray("\xF0\xF4\xF2 \xE3\xF2 \xF5\xF2 \xFD\xF2"));
    EXPECT_TRUE(lossless);
    // Every Vietnamese letter, in both cases, is held by the code page.
    const QString all = QStringLiteral("aàảãáạăằẳẵắặâầẩẫấậeèẻẽéẹêềểễếệiìỉĩíịoòỏõóọôồổỗốộơờởỡớợuùủũúụưừửữứựyỳỷỹýỵđ");
    for (const QString& letters : {all, all.toUpper()}) {
        const QByteArray bytes = encodeWindows1258(letters, &lossless);
        EXPECT_TRUE(lossless) << letters.toStdString();
        EXPECT_EQ(decodeWindows1258(bytes).normalized(QString::NormalizationForm_C), letters);
    }
}

TEST(Encoding, ByteOrderMarksDecide)
{
    const QString text = QStringLiteral("Điểm mốc 12\r\n");
    struct Case {
        TextEncoding encoding;
        const char* mark;
    } cases[] = {
        {TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {TextEncoding::Utf16LE, "\xFF\xFE"},
        {TextEncoding::Utf16BE, "\xFE\xFF"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = encodeText(text, c.encoding);
        EXPECT_TRUE(bytes.startsWith(c.mark));
        const DecodedText decoded = decodeText(bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.text, text);
    }
    const DecodedText plain = decodeText(text.toUtf8());
    EXPECT_EQ(plain.encoding, TextEncoding::Utf8);
    EXPECT_EQ(plain.text, text);
}

TEST(Encoding, TextTheCodePageCannotHoldIsWrittenAsUtf8WithMark)
{
    const QString text = QStringLiteral("Điểm 北京 ∑ 1");
    TextEncoding used = TextEncoding::Legacy;
    const QByteArray bytes = encodeForWrite(text, TextEncoding::Legacy, &used);
    EXPECT_EQ(used, TextEncoding::Utf8Bom);
    EXPECT_EQ(decodeText(bytes).text, text);

    const QByteArray vietnamese = encodeForWrite(QStringLiteral("Điểm"), TextEncoding::Legacy, &used);
    EXPECT_EQ(used, TextEncoding::Legacy);
    EXPECT_EQ(decodeText(vietnamese).text.normalized(QString::NormalizationForm_C), QStringLiteral("Điểm"));
}

TEST(Encoding, Utf8Validation)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {QByteArray("plain ascii"), true},
        {QByteArray("\xC4\x90i\xE1\xBB\x83m"), true},          // Điểm
        {QByteArray("\xF0\x9F\x98\x80"), true},                // 4-byte form
        {QByteArray("\xC0\xAF"), false},                       // overlong
        {QByteArray("\xED\xA0\x80"), false},                   // surrogate
        {QByteArray("\xE1\xBB"), false},                       // cut short
        {QByteArray("M\xF4\xEC" "c"), false},                  // windows-1258
        {QByteArray("12345678\xD0" "1"), false},               // after an ASCII run
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
        // The same verdict when the fault lies far into a large file.
        const QByteArray large = QByteArray(200000, 'a') + c.bytes;
        EXPECT_EQ(decodeText(large).encoding, c.valid ? TextEncoding::Utf8 : TextEncoding::Legacy)
            << c.bytes.toHex().constData();
    }
}
