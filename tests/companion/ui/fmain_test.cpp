// Vostel as Brelko starts it: the drawing's bare name in the drawing's folder
// and a page hint beside it.

#include "companion/ui/fmain.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(VostelStart, HintTwoShowsTheTransformationPageAndIsRemoved)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ban.ve"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/Tuyen A.dxf"), "0\nEOF\n");
    writeFile(folder + QStringLiteral("/Tuyen A.64"), "2\r\n");

    // As Brelko starts it: working folder = the drawing's folder, one bare name.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    TFMain window({QStringLiteral("Tuyen A.dxf")});
    QDir::setCurrent(previous);
    EXPECT_EQ(window.PageMain->currentIndex(), 2);
    EXPECT_EQ(window.PageMain->tabText(2), QStringLiteral("Chuyển bản vẽ"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Tuyen A.64")));
    EXPECT_EQ(window.FileName, QStringLiteral("Tuyen A.dxf"));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("[Tuyen A.dxf]")));
}

TEST(VostelStart, WithoutHintOrWithABadOneThePageStaysOnCadToKml)
{
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("khung"));
    writeFile(drawing, "0\nEOF\n");
    {
        TFMain window({drawing});
        EXPECT_EQ(window.PageMain->currentIndex(), 1);
        EXPECT_EQ(window.PageMain->tabText(1), QStringLiteral("CAD sang KML"));
        EXPECT_FALSE(window.PageMain->isTabVisible(0));
    }
    writeFile(drawing + QStringLiteral(".64"), "1 2\r\n");
    {
        TFMain window({QLatin1Char('"') + drawing + QLatin1Char('"')});
        EXPECT_EQ(window.FileName, drawing);
        EXPECT_EQ(window.PageMain->currentIndex(), 1);
        EXPECT_FALSE(QFile::exists(drawing + QStringLiteral(".64")));
    }
    // A name that is no file opens nothing and leaves a hint alone.
    writeFile(dir.filePath(QStringLiteral("none.64")), "2");
    TFMain window({dir.filePath(QStringLiteral("none.dwg"))});
    EXPECT_TRUE(window.FileName.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("none.64"))));

    // A dropped file shows page 1, then its hint.
    const QString dropped = dir.filePath(QStringLiteral("map.kmz"));
    writeFile(dropped, "PK");
    writeFile(dir.filePath(QStringLiteral("map.64")), "2\r\n");
    window.PageMain->setCurrentIndex(2);
    window.DropFiles({dropped, drawing});
    EXPECT_EQ(window.FileName, dropped);
    EXPECT_EQ(window.PageMain->currentIndex(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("map.64"))));
}
