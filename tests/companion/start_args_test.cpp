/*
 * Checks what the companion works out at its start: the tokens of a command line, the drawing its
 * arguments name, and the page asked for in a small hint file beside the drawing. The hint's path
 * is derived from the drawing's, and reading it also deletes it, so a second read finds nothing
 * and gives page 0. Files are made in a temporary directory for each test that needs them. The
 * last test bounds the heap used on a very long hint line.
 */
#include "companion/start_args.h"

#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The file is
// closed, and so flushed, on return.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(CompanionStart, GetParamStr)
{
    QString token;
    const QString line = QStringLiteral("  \"/opt/v/Vostel\" Tuyen A.dwg");
    // The returned index is just past the closing quote, so the blank before the rest is kept.
    const int next = companion::GetParamStr(line, 0, &token);
    EXPECT_EQ(token, QStringLiteral("/opt/v/Vostel"));
    EXPECT_EQ(line.mid(next), QStringLiteral(" Tuyen A.dwg"));
    // The empty pair of quotes is passed over like a leading blank. Then ab, the quoted "c d" and
    // e join into one token, which ends at the first blank outside quotes.
    companion::GetParamStr(QStringLiteral("\"\" ab\"c d\"e f"), 0, &token);
    EXPECT_EQ(token, QStringLiteral("abc de"));
}

TEST(CompanionStart, DrawingFromArguments)
{
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("Tuyen A.dxf"));
    writeBytes(drawing, "0\nEOF\n");
    const auto exists = [](const QString& p) { return QFileInfo(p).isFile(); };
    // Quoted or not, the whole rest of the command line is one path.
    EXPECT_EQ(companion::drawingFromArguments(drawing.split(QLatin1Char(' ')), exists), drawing);
    EXPECT_EQ(companion::drawingFromArguments({QLatin1Char('"') + drawing + QLatin1Char('"')}, exists), drawing);
    // Two paths name no file.
    EXPECT_EQ(companion::drawingFromArguments({drawing, drawing}, exists), QString());
    EXPECT_EQ(companion::drawingFromArguments({}, exists), QString());
}

TEST(CompanionStart, PageHintIsReadOnceAndDeleted)
{
    QTemporaryDir dir;
    // A dot in a directory name is no suffix, so .64 is appended; below, only the last suffix is
    // replaced.
    EXPECT_EQ(companion::pageHintFilePath(dir.filePath(QStringLiteral("a.b/ban"))), dir.filePath(QStringLiteral("a.b/ban.64")));
    EXPECT_EQ(companion::pageHintFilePath(QStringLiteral("Tuyen.01.dwg")), QStringLiteral("Tuyen.01.64"));

    struct Case { QByteArray bytes; int page; };
    const Case cases[] = {
        {"2\r\n", 2},
        {"1", 1},
        {"\xEF\xBB\xBF" "2\r\n9\r\n", 2},
        {"1 2\r\n", 0},   // two columns: no page
        {"\r\n2\r\n", 0}, // empty first line
        {"x\r\n", 0},
        {" ;2,\t\r\n", 2},
        {"4294967298\r\n", 0}, // past the range of a page, not page 2
    };
    const QString hint = dir.filePath(QStringLiteral("khung.64"));
    for (const Case& c : cases) {
        writeBytes(hint, c.bytes);
        // Starts opposite to the expected answer, so a flag never written fails. A hint without a
        // usable page still counts as existing and is deleted.
        bool existed = false;
        EXPECT_EQ(companion::takePageHint(hint, &existed), c.page) << c.bytes.toStdString();
        EXPECT_TRUE(existed);
        EXPECT_FALSE(QFile::exists(hint));
    }
    bool existed = true;
    EXPECT_EQ(companion::takePageHint(hint, &existed), 0);
    EXPECT_FALSE(existed);
}

TEST(CompanionStart, APageHintOfAMillionColumnsCostsLittleMoreThanItsFile)
{
    // Its columns are counted, not made: a string a column was 30 times the file.
    QTemporaryDir dir;
    const QString hint = dir.filePath(QStringLiteral("khung.64"));
    QByteArray bytes;
    bytes.reserve(2000010);
    for (int i = 0; i < 1000000; ++i)
        bytes += "7 ";
    bytes += "\r\n2\r\n";
    writeBytes(hint, bytes);
    // Restarted only after the test's own buffer and file are made, so the peak measures the
    // reading alone.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    EXPECT_EQ(companion::takePageHint(hint), 0);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // The file has 2000005 bytes, so the limit is about 12 MB.
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    // Four million separators around one number still make a single column, so the page is
    // accepted.
    writeBytes(hint, QByteArray(2000000, ' ') + "2" + QByteArray(2000000, ';'));
    EXPECT_EQ(companion::takePageHint(hint), 2);
}
