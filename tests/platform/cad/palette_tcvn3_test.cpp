#include "platform/cad/palette.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/shell_ops.h"
#include "tests/support/counted_heap.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace platform::cad;
using namespace std::chrono_literals;

TEST(Palette, MatchesEzdxfForTheHueRange)
{
    // ezdxf's table of the index colours is the oracle for 1..248 (its greys differ among sources)
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("from ezdxf.colors import DXF_DEFAULT_COLORS as C\nprint(' '.join(str(c) for c in C))")},
        {}, 30s);
    ASSERT_EQ(r.exitCode, 0);
    const QStringList values = QString::fromLatin1(r.standardOutput).split(QLatin1Char(' '));
    ASSERT_GE(values.size(), 256);
    int differ = 0;
    for (int i = 1; i <= 248; ++i) {
        // published tables disagree on the two darkest pale shades; ours keeps the pattern
        if (i >= 10 && ((i - 10) % 10 == 7 || (i - 10) % 10 == 9))
            continue;
        if (aciToRgb(i) != values[i].trimmed().toUInt()) {
            ++differ;
            ADD_FAILURE() << "colour " << i << ": " << std::hex << aciToRgb(i) << " vs " << values[i].toUInt();
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(aciToRgb(255), 0xFFFFFFu);
    EXPECT_EQ(nearestAci(0xFF0000), 1);
    EXPECT_EQ(nearestAci(0x00FF00), 3);
}

TEST(Tcvn3, DecodesTheDrawingTitlesAndCapitalsOfTheUpperCaseFont)
{
    // "BẢNG TỌA ĐỘ ĐỈNH TUYẾN" as the drawing tools write it for ".VnArialH"
    const QString bytes = QStringLiteral("B¶NG TäA §é §ØNH TUYÕN");
    EXPECT_EQ(tcvn3ToUnicode(bytes), QStringLiteral("BảNG TọA Độ ĐỉNH TUYếN"));
    EXPECT_EQ(displayTextForFont(bytes, QStringLiteral(".VnArialH")), QStringLiteral("BẢNG TỌA ĐỘ ĐỈNH TUYẾN"));
    EXPECT_EQ(displayTextForFont(QStringLiteral("Cèng"), QStringLiteral("vnArial")), QStringLiteral("Cống"));
    EXPECT_EQ(displayTextForFont(QStringLiteral("Cèng"), QStringLiteral("Arial")), QStringLiteral("Cèng"));
    EXPECT_EQ(displayTextForFont(QStringLiteral("TR¾C DäC"), QStringLiteral("VnshxH")), QStringLiteral("TRẮC DỌC"));
    EXPECT_FALSE(isTcvn3Font(QStringLiteral("VNI-Times")));
}

TEST(Tcvn3, EncodesBackAndAgreesWithIconvOnTheLowerCaseRange)
{
    bool lossless = false;
    EXPECT_EQ(unicodeToTcvn3(QStringLiteral("Cống"), &lossless), QStringLiteral("Cèng"));
    EXPECT_TRUE(lossless);
    // capitals without a code of their own take the lower-case code
    EXPECT_EQ(unicodeToTcvn3(QStringLiteral("BẢNG TỌA ĐỘ")), QStringLiteral("B¶NG TäA §é"));
    unicodeToTcvn3(QStringLiteral("中"), &lossless);
    EXPECT_FALSE(lossless);
    // iconv's TCVN5712-1 shares the lower-case letters of 0xB5..0xFE
    QByteArray bytes;
    QString escapes;
    for (int b = 0xB5; b <= 0xFE; ++b) {
        bytes.append(char(b));
        escapes += QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0'));
    }
    const auto r = platform::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%1' | iconv -f TCVN5712-1 -t UTF-8").arg(escapes)}, {}, 10s);
    if (r.exitCode != 0)
        GTEST_SKIP() << "iconv without TCVN5712-1";
    const QString ours = tcvn3ToUnicode(QString::fromLatin1(bytes));
    const QString theirs = QString::fromUtf8(r.standardOutput);
    ASSERT_EQ(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) {
        const QChar c = theirs[i];
        if (c.isLower()) {  // the slots holding capitals in that code are not TCVN3's
            EXPECT_EQ(ours[i], c) << "byte " << std::hex << (0xB5 + i);
        }
    }
}

TEST(Tcvn3, LegacyFontTextsBecomeUnicodeByTheFontFamily)
{
    auto bytes = [](std::initializer_list<int> codes) {
        QString s;
        for (int c : codes)
            s.append(QChar(char16_t(c)));
        return s;
    };
    struct Case {
        QString font, text, expected;
    };
    const Case cases[] = {
        {QStringLiteral(".VnTime"), QStringLiteral("sè liÖu"), QStringLiteral("Số liệu")},
        {QStringLiteral(".VnTimeH"), QStringLiteral("sè liÖu"), QStringLiteral("SỐ LIỆU")},
        {QStringLiteral("romans.shx"), QStringLiteral("sè liÖu"), QStringLiteral("Số liệu")},
        {QStringLiteral("C:\\Fonts\\ROMANS.SHX"), QStringLiteral("mèc"), QStringLiteral("Mốc")},
        // only cleaned: no family, or a text already in Unicode
        {QStringLiteral("Arial"), QStringLiteral("a<b>&c"), QStringLiteral("ab+c")},
        {QStringLiteral("Arial"), QStringLiteral("sè\rliÖu\t"), QStringLiteral("sè liÖu")},
        {QStringLiteral(".VnTime"), QStringLiteral("điểm ệ <1>"), QStringLiteral("điểm ệ 1")},
        {QStringLiteral(".Vn"), QStringLiteral("sè"), QStringLiteral("sè")},
        // VNI
        {QStringLiteral("VNI-Times"), QStringLiteral("Vieät Nam"), QStringLiteral("Việt Nam")},
        {QStringLiteral("vni.shx"), QStringLiteral("Ñöôøng"), QStringLiteral("Đường")},
        {QStringLiteral("VNI-Helve"), bytes({'a', 234, 'n', ' ', 238}), QStringLiteral("Ăn ỵ")},
        {QStringLiteral("VNI-Times"), bytes({'A', 201}), QStringLiteral("Ắ")},
        // VN: letter and mark, a single at the end
        {QStringLiteral("VnTime"), bytes({'x', 193}), QStringLiteral("XÂ")},
        {QStringLiteral("VnTime"), bytes({195, 214}), QStringLiteral("Ể")},
        {QStringLiteral("VnTime"), bytes({195, 216}), QStringLiteral("Ề")},
        {QStringLiteral("VnTime"), bytes({193, 218}), QStringLiteral("Ấ")},
        {QStringLiteral("VnTime"), bytes({'t', 230, 239, 'c'}), QStringLiteral("Tức")},
        // SVN
        {QStringLiteral("SVN-Arial"), bytes({0x2013}), QStringLiteral("Ă")},
        {QStringLiteral("SVN-Arial"), bytes({'s', 0xF5, 'a'}), QStringLiteral("Sửa")},
        {QStringLiteral("svn-Arial"), bytes({'s', 0xF5, 'a'}), bytes({'s', 0xF5, 'a'})},
        // one character keeps its case
        {QStringLiteral(".VnTime"), bytes({0xE8}), QStringLiteral("ố")},
        {QStringLiteral(".VnTime"), QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCVN3ToUnicode(c.font, c.text), c.expected) << c.font.toStdString() << " " << c.text.toStdString();
    // the drawing's own code page decides what is Unicode already
    EXPECT_EQ(TCVN3ToUnicode(QStringLiteral(".VnTime"), bytes({0x20AC, 0xE8}), QStringLiteral("ANSI_1252")),
              bytes({0x20AC, 0x1ED1}));
}

TEST(Tcvn3, LegacyTextsAgreeWithIconvOnTheSmallLetters)
{
    QByteArray bytes;
    QString escapes;
    for (int b = 0xA1; b <= 0xFE; ++b) {
        bytes.append(char(b));
        escapes += QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0'));
    }
    const auto r = platform::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%1' | iconv -f TCVN5712-1 -t UTF-8").arg(escapes)}, {}, 10s);
    if (r.exitCode != 0)
        GTEST_SKIP() << "iconv without TCVN5712-1";
    const QString theirs = QString::fromUtf8(r.standardOutput);
    ASSERT_EQ(theirs.size(), bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const QChar c = theirs[i];
        const QString ours = TCVN3ToUnicode(QStringLiteral(".VnTime"), QString(QChar(char16_t(uchar(bytes[i])))));
        if (c.isLower() && c.unicode() > 0x7F) {
            EXPECT_EQ(ours, QString(c)) << "byte " << std::hex << int(uchar(bytes[i]));
        }
    }
}

// A long text of a legacy font is converted in one copy of it at a time: the
// capitals' font and the letter tables' fonts alike.
TEST(Tcvn3, ALongTextIsConvertedBesideOneCopyOfIt)
{
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("C\u00b8c \u00ae\u00d6\u00eam ");   // TCVN3 bytes of "Các điểm"
    const double textBytes = double(text.size()) * 2;
    for (const char* font : {".VnTimeH", ".VnTime", "SVN-Arial", "VNI-Times"}) {
        SCOPED_TRACE(font);
        QString out;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        out = platform::cad::TCVN3ToUnicode(QLatin1String(font), text, QStringLiteral("windows-1258"));
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // the code page's check (the text encoded and decoded back), the
        // cleaned copy, the converted text: 3 times the text, 5 while each
        // step copied the one before
        EXPECT_LT(peak / textBytes, 3.2) << peak / 1048576 << " MB";
        EXPECT_EQ(out.size(), text.size());
    }
}
