// The network figure file: a round trip to 15 digits, and files that lie
// about their counts or point numbers, or that an older version compressed.
#include "network/plane_engine/network_figure.h"

#include "tests/network/plane/plane_test_support.h"
#include "common/line_text.h"
#include "tests/support/counted_heap.h"

#include <QFile>

#include <QTemporaryDir>

using namespace plane_engine;

namespace {

NetworkFigure sample()
{
    NetworkFigure f;
    f.newCount = 2;
    f.fixedCount = 2;
    f.names = {QStringLiteral("P1"), QStringLiteral("Đ2"), QStringLiteral("GPS-1"), QStringLiteral("K(2)")};
    f.x = {2345678.1234567891, 0.00001, -12.5, 1e20};
    f.y = {501234.98765432109, 0, 123456789012345.6, 3.0};
    f.h = {12.3456, 0, 1e-7, -0.5};
    f.directions = {{1, 2}, {2, 3}, {3, 4}};
    f.angles = {{3, 1, 2}, {1, 2, 4}};
    return f;
}

TEST(NetworkFigure, NumbersInTheGeneralForm)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {{2345678.123, "2345678.123"}, {0, "0"}, {-12.5, "-12.5"}, {0.00001, "1E-5"}, {0.0001, "0.0001"},
                 {1e15, "1E15"}, {123456789012345, "123456789012345"}, {0.1 + 0.2, "0.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(FigureNumber(c.v), QLatin1String(c.text)) << c.text;
}

TEST(NetworkFigure, RoundTripTo15Digits)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("luoi.mb"));
    const NetworkFigure f = sample();
    QString error;
    ASSERT_TRUE(WriteNetworkDrawingData(f, doc, &error)) << error.toStdString();
    NetworkFigure back;
    ASSERT_TRUE(ReadNetworkDrawingFile(dir.filePath(QStringLiteral("luoi.vel")), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.newCount, 2);
    EXPECT_EQ(back.fixedCount, 2);
    EXPECT_EQ(back.names, f.names);
    EXPECT_EQ(back.directions, f.directions);
    EXPECT_EQ(back.angles, f.angles);
    for (int i = 0; i < 4; ++i)
        for (auto [a, b] : {std::pair{f.x[i], back.x[i]}, {f.y[i], back.y[i]}, {f.h[i], back.h[i]}})
            EXPECT_NEAR(b, a, std::fabs(a) * 1e-14) << i;
    const QString text = plane_testing::readText(dir.filePath(QStringLiteral("luoi.vel")));
    EXPECT_TRUE(text.contains(QStringLiteral("Đ2 1E-5 0 0\r\n")));
}

TEST(NetworkFigure, NamesThatWouldSplitAreRefused)
{
    NetworkFigure f = sample();
    f.names[1] = QStringLiteral("P 2");
    QStringList lines;
    QString error;
    EXPECT_FALSE(FigureLines(f, &lines, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("[P 2]")));
}

TEST(NetworkFigure, BadFilesAreRefused)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"3 0\nA 1 2 0\n0\n0", "thiếu tên điểm"},
        {"4 0\nA 1 2 0\n0\n0", "số điểm lớn hơn số dòng"},
        {"2 0\nA 1 2 0\nB 1 2\n5\n1 2\n0", "số cạnh lớn hơn"},
        {"2 0\nA 1 2 0\nB 1 2\n1\n1 3\n0", "số hiệu điểm ngoài 1..2"},
        {"2 0\nA 1 2 0\nB 1 2\n0\n1\n0 1 2", "số hiệu điểm ngoài 1..2"},
        {"2 0\nA 1 2 0\nB\n0\n0", "thiếu tên điểm"},
        {"-1 0\n", "nhỏ hơn 0"},
        {"2000000000 2000000000\n", "số điểm lớn hơn số dòng"},
        {"", "tệp nén"},
        {"a\\\x04\x05\x14" "A\nxx", "tệp nén"},
    };
    for (const auto& c : cases) {
        NetworkFigure f;
        QString error;
        const QStringList lines = QString::fromLatin1(c.text).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_FALSE(ReadNetworkDrawingText(lines, &f, &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(NetworkFigure, ShortFilesReadWhatTheyHave)
{
    NetworkFigure f;
    QString error;
    ASSERT_TRUE(ReadNetworkDrawingText({QStringLiteral("1 1"), QStringLiteral("A 1 2"), QStringLiteral("B 3 4 5")}, &f, &error));
    EXPECT_EQ(f.h[0], 0);
    EXPECT_EQ(f.h[1], 5);
    EXPECT_TRUE(f.directions.empty());
}

TEST(NetworkFigure, FigureOfARunAndBack)
{
    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    FigureToShared(sample(), d, s);
    d.FigureNewCount = 2;
    const NetworkFigure f = FigureOfRun(d, s);
    EXPECT_EQ(f.names, sample().names);
    EXPECT_EQ(f.directions, sample().directions);
    EXPECT_EQ(f.angles, sample().angles);
}

} // namespace

// A figure followed by a flood of empty lines: the lines are held once, as
// the file's text and where each line starts, and not copied by the read.
TEST(NetworkFigure, AFloodAfterTheFigureIsHeldOnce)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("luoi.mb"));
    QString error;
    ASSERT_TRUE(WriteNetworkDrawingData(sample(), doc, &error)) << error.toStdString();
    const QString vel = dir.filePath(QStringLiteral("luoi.vel"));
    QFile f(vel);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(1000000, '\n'));
    const double bytes = double(f.size());
    f.close();
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    NetworkFigure back;
    ASSERT_TRUE(ReadNetworkDrawingFile(vel, &back, &error)) << error.toStdString();
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // the text (two bytes a character) and four bytes a line, and a little
    EXPECT_LT(peak / bytes, 8.0) << peak / 1048576 << " MB";
    EXPECT_EQ(back.angles, sample().angles);
}

// A figure file of one 2 MB line: the read looks at its first line where it
// lies in the file's text (for the older compressed form's marker and the two
// counts), not at a copy of it, and refuses it for its counts.
TEST(NetworkFigure, AOneLineFileIsReadWithoutACopyOfTheLine)
{
    QString text;
    while (text.size() < 2 * 1024 * 1024)
        text += QStringLiteral("7 9 1 2 ");
    aLineText lines(text);
    QString error;
    NetworkFigure back;
    bool read = true;
    const double peak = test_support::peakBytesOf([&] { read = ReadNetworkDrawingText(lines, &back, &error); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_FALSE(read);
    EXPECT_TRUE(error.contains(QStringLiteral("số điểm lớn hơn số dòng của tệp"))) << error.toStdString();
    // the line is 4 MB as text; its copy was as much
    EXPECT_LT(peak / double(text.size() * 2), 0.5) << peak / 1048576 << " MB";
}
