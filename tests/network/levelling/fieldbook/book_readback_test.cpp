// Both books read back by independent RTF readers: unrtf and LibreOffice.

#include "network/levelling/fieldbook/angle_book_rtf.h"
#include "network/levelling/fieldbook/level_book_rtf.h"
#include "support/oracles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace fieldbook;

namespace {

// Waits up to 120 s and gives back the program's standard output as UTF-8 text. A program that
// doesn't start yields an empty string, so the failure shows up in the caller's contains checks
// and not here.
QString run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    // Lets the callers pass a bare file name such as A_sdo.rtf, which the program resolves inside
    // the temporary folder.
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The books as LibreOffice reads them, all in one start of the office.
QStringList libreOfficeTexts(const QStringList& rtfs, const QString& dir)
{
    // The office leaves its .txt files in dir, and the next call picks them up by the same RTF
    // names. The callers index the result by the position of the RTF in rtfs.
    testing_support::convertWithOffice(rtfs, QStringLiteral("txt:Text (encoded):UTF8"), dir, {}, std::chrono::seconds(120));
    return testing_support::convertedTexts(rtfs, dir, QStringLiteral("txt"));
}

// Returns the path so that the call can be nested where a file name is wanted. The QFile closes as
// the function returns, so the bytes are on disk before a reader starts.
QString write(const platform::report::ReportDocument& book, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(book.toBytes());
    return path;
}

} // namespace

TEST(FieldBookReadback, AngleBookReadsBackWithItsNamesAndTexts)
{
    QTemporaryDir dir;
    // The braces in the point names open and close groups in RTF. Written unescaped they would
    // upset the nesting of the book, and the names would not come back whole.
    const std::vector<AngleObservation> a{{"A{1", "TRẠM}2", "B", 451020}, {"B", "TRẠM}2", "C", 744945}};
    AngleBookSettings s;
    // A fixed seed makes the random part of the book repeat from run to run, so a failure can be
    // reproduced.
    BookRandom rnd(11);
    const auto book = angleBook(Timtramdo(a, false), {{"TRẠM}2", "B", 321.5}}, s, rnd);
    const QString rtf = write(book, dir.path() + "/A_sdo.rtf");
    const QString u = run("unrtf", {"--text", "A_sdo.rtf"}, dir.path());
    EXPECT_TRUE(u.contains("A{1")) << qPrintable(u.left(2000));
    // value(0) turns an empty list into an empty string, so the assertion below ends the test
    // instead of an index running out of range.
    const QString lo = libreOfficeTexts({rtf}, dir.path()).value(0);
    ASSERT_FALSE(lo.isEmpty());
    EXPECT_TRUE(lo.contains(QStringLiteral("TRẠM ĐO: TRẠM}2")));
    EXPECT_TRUE(lo.contains(QStringLiteral("Điểm ngắm")));
    EXPECT_TRUE(lo.contains(QStringLiteral("Chiều dài cạnh thuận kính (m)")));
    EXPECT_TRUE(lo.contains(QStringLiteral("A{1")));
    EXPECT_TRUE(lo.contains(QStringLiteral("321.500")));
    // Two rounds of four directions: the round numbers head their rows.
    EXPECT_TRUE(lo.contains(QStringLiteral("0 00 00")));
    EXPECT_TRUE(lo.contains(QStringLiteral("90 00 00")));
}

TEST(FieldBookReadback, LevelBooksReadBack)
{
    QTemporaryDir dir;
    const std::vector<LevelSection> sections{{"M{1", "MỐC 2", 1.234, 800, 0}, {"MỐC 2", "M3", -0.5, 600, 0}};
    QStringList rtfs;
    // Kind 0 is the full book on the mm page, kind 1 the short book on the mm page, and kind 2 the
    // short book on the hundredth page.
    for (int kind = 0; kind < 3; ++kind) {
        LevelBookSettings s = kind == 2 ? hundredthPageDefaults() : mmPageDefaults();
        s.shortBook = kind > 0;
        BookRandom rnd(4);
        const QString name = QStringLiteral("L%1_sdo.rtf").arg(kind);
        // The paths are gathered here so that one office start after the loop converts the three
        // books together.
        rtfs << write(levelBook(sections, s, rnd), dir.path() + "/" + name);
        const QString u = run("unrtf", {"--text", name}, dir.path());
        EXPECT_TRUE(u.contains("M{1")) << kind;
    }
    const QStringList texts = libreOfficeTexts(rtfs, dir.path());
    for (int kind = 0; kind < 3; ++kind) {
        const QString& lo = texts[kind];
        EXPECT_TRUE(lo.contains(QStringLiteral("SỔ ĐO THỦY CHUẨN"))) << kind;
        EXPECT_TRUE(lo.contains(QStringLiteral("MỐC 2"))) << kind;
        EXPECT_TRUE(lo.contains(QStringLiteral("Tổng"))) << kind;
        if (kind == 0) {
            EXPECT_TRUE(lo.contains(QStringLiteral("Đo từ: M{1"))) << qPrintable(lo.left(1500));
        }
    }
}
