/*
 * Checks how the polar report pads and carries angles, how its RTF reads to programs that share no
 * code with the writer, and what a write that cannot succeed leaves behind. The reading test
 * computes one report with heights and one without from the same three points, inspects the RTF
 * source of the first, then passes both through unrtf and the first through LibreOffice.
 */
#include "coordinates/polar_report.h"
#include "coordinates/traverse.h"
#include "coordinate_test_util.h"
#include "support/oracles.h"
#include "tests/platform/report/rtf_structure.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace coordinates;
using coordtest::fill;

namespace {

using namespace std::chrono_literals;

QString reportOf(bool heights, const QString& folder)
{
    platform::GridModel g(6, 2);
    // The braces in the first name need escaping in RTF, and the second name is not plain ASCII.
    // From (1000, 2000) to (900, 2000) the differences are -100 and 0, which gives the bearing 180
    // 00 00 looked for later.
    fill(g, {{"K{1}", "1000", "2000", "10"}, {"Mốc-2", "900", "2000", "12"}, {"P3", "900", "1900", "11"}});
    TraverseOptions o;
    o.heightsMode = heights ? 1 : 0;
    return ComputePolarElements(g, QDir(folder).filePath(heights ? QStringLiteral("cuc8.xyh") : QStringLiteral("cuc7.xyh")), o);
}

// A run that does not finish gives an empty string, so the caller's text checks fail instead of
// reading partial output.
QString unrtf(const QString& file, const QString& mode)
{
    const auto r = platform::runProgram(QStringLiteral("unrtf"), {mode, file}, {}, 60s);
    return r.finished ? QString::fromUtf8(r.standardOutput) : QString();
}

} // namespace

TEST(PolarReport, AnglesCarryAndPad)
{
    EXPECT_EQ(polarAngleText(5, 7, 9), QStringLiteral("  5 07 09"));
    // Sixty seconds carry into the minutes, 60 minutes into the degrees, and the resulting 360
    // wraps to 0.
    EXPECT_EQ(polarAngleText(359, 59, 60), QStringLiteral("  0 00 00"));
    EXPECT_EQ(polarAngleText(245, 59, 59), QStringLiteral("245 59 59"));
}

TEST(PolarReport, OutsideReadersFindTitleHeadersColumnsAndEscapedNames)
{
    QTemporaryDir dir;
    const QString with = reportOf(true, dir.path()), without = reportOf(false, dir.path());
    const QString text = coordtest::readText(with);
    // Escaped braces are text, not groups, so they are subtracted before the opening and closing
    // counts are compared.
    EXPECT_EQ(text.count(QLatin1Char('{')) - text.count(QStringLiteral("\\{")),
              text.count(QLatin1Char('}')) - text.count(QStringLiteral("\\}")));
    EXPECT_TRUE(text.contains(QStringLiteral("K\\{1\\}")));
    // The title goes to the page of the table's head.
    const auto paragraphs = report_test::paragraphs(text);
    EXPECT_EQ(report_test::keptWithWhatFollows(paragraphs, report_test::paragraphStarting(paragraphs, QStringLiteral("BẢNG KẾT QUẢ"))),
              QString());
    for (const QString& file : {with, without}) {
        // unrtf's HTML, its character references decoded.
        QString plain = unrtf(file, QStringLiteral("--html"));
        static const QRegularExpression ref(QStringLiteral("&#([0-9]+);"));
        // Each replacement shortens the text and shifts later offsets, so the search starts again;
        // "&#7889;" becomes "ố".
        for (auto m = ref.match(plain); m.hasMatch(); m = ref.match(plain))
            plain.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
        for (const auto& [entity, letter] : {std::pair{"&ecirc;", u'ê'}, {"&oacute;", u'ó'}, {"&agrave;", u'à'}, {"&deg;", u'°'}})
            plain.replace(QLatin1String(entity), QChar(letter));
        EXPECT_TRUE(plain.contains(QStringLiteral("BẢNG KẾT QUẢ TỌA ĐỘ CỰC"))) << plain.toStdString();
        for (const char* h : {"Số", "Tên", "Tọa độ", "Phương vị", "Chiều dài", "Góc kẹp", "K{1}", "Mốc-2"})
            EXPECT_TRUE(plain.contains(QString::fromUtf8(h))) << h;
        EXPECT_TRUE(plain.contains(QStringLiteral("180 00 00"))); // the first leg, due south
        // The columns of the first data row, as unrtf's HTML lays them out.
        const QString html = unrtf(file, QStringLiteral("--html"));
        const QStringList rows = html.split(QStringLiteral("<tr>"));
        // The piece before the first <tr> is rows[0], so rows[3] is the third table row and needs
        // at least four pieces.
        ASSERT_GT(rows.size(), 3);
        // Heights add one column.
        EXPECT_EQ(rows[3].count(QStringLiteral("<td")), file == with ? 8 : 7);
        EXPECT_TRUE(rows[3].contains(QStringLiteral("K{1}")));
    }
    // LibreOffice opens it and reads the same texts.
    const auto r = testing_support::convertWithOffice({with}, QStringLiteral("txt:Text"), dir.filePath(QStringLiteral("out")), {}, 180s);
    ASSERT_TRUE(r.finished);
    const QString converted = coordtest::readText(dir.filePath(QStringLiteral("out/cuc8.txt")));
    EXPECT_TRUE(converted.contains(QStringLiteral("BẢNG KẾT QUẢ TỌA ĐỘ CỰC"))) << converted.toStdString();
    EXPECT_TRUE(converted.contains(QStringLiteral("K{1}")));
    EXPECT_TRUE(converted.contains(QStringLiteral("Góc kẹp")));
}

TEST(PolarReport, AFailedWriteSaysSoAndShowsNoOlderReport)
{
    QTemporaryDir dir;
    // A folder stands where the report should go: nothing can be written.
    const QString file = dir.filePath(QStringLiteral("cuc.rtf"));
    QDir().mkpath(file);
    PolarRun run;
    try {
        WritePolarReport(run, file);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Có lỗi trong việc ghi kết quả, có thể Microsoft Word đang mở, không thể ghi đè được"));
    }
    EXPECT_TRUE(QFileInfo(file).isDir());
    // QDir::Files leaves out the folder standing at the report's path, so only a stray file would
    // be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0); // no temporary left behind
}
