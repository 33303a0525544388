// Both books read back by independent RTF readers: unrtf and LibreOffice.

#include "network/levelling/fieldbook/angle_book_rtf.h"
#include "network/levelling/fieldbook/level_book_rtf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace fieldbook;

namespace {

QString run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString libreOfficeText(const QString& rtf, const QString& dir)
{
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/lo"), QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), dir, rtf},
        dir);
    QFile f(dir + QStringLiteral("/") + QFileInfo(rtf).completeBaseName() + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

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
    const std::vector<AngleObservation> a{{"A{1", "TRẠM}2", "B", 451020}, {"B", "TRẠM}2", "C", 744945}};
    AngleBookSettings s;
    BookRandom rnd(11);
    const auto book = angleBook(Timtramdo(a, false), {{"TRẠM}2", "B", 321.5}}, s, rnd);
    const QString rtf = write(book, dir.path() + "/A_sdo.rtf");
    const QString u = run("unrtf", {"--text", "A_sdo.rtf"}, dir.path());
    EXPECT_TRUE(u.contains("A{1")) << qPrintable(u.left(2000));
    const QString lo = libreOfficeText(rtf, dir.path());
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
    for (int kind = 0; kind < 3; ++kind) {
        LevelBookSettings s = kind == 2 ? hundredthPageDefaults() : mmPageDefaults();
        s.shortBook = kind > 0;
        BookRandom rnd(4);
        const QString name = QStringLiteral("L%1_sdo.rtf").arg(kind);
        const QString rtf = write(levelBook(sections, s, rnd), dir.path() + "/" + name);
        const QString u = run("unrtf", {"--text", name}, dir.path());
        EXPECT_TRUE(u.contains("M{1")) << kind;
        const QString lo = libreOfficeText(rtf, dir.path());
        EXPECT_TRUE(lo.contains(QStringLiteral("SỔ ĐO THỦY CHUẨN"))) << kind;
        EXPECT_TRUE(lo.contains(QStringLiteral("MỐC 2"))) << kind;
        EXPECT_TRUE(lo.contains(QStringLiteral("Tổng"))) << kind;
        if (kind == 0) {
            EXPECT_TRUE(lo.contains(QStringLiteral("Đo từ: M{1"))) << qPrintable(lo.left(1500));
        }
    }
}
